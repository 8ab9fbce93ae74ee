// The routers' variable pins through the same pin-count change: links added one pin at a time,
// trailing links removed (their pins wait as spares), then put back as an undo does. The same
// connectors must return with their links, and the stored record must round-trip at every step.
#include <string>

#include "engine/component/Link.h"
#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstBus.h"
#include "values/routing/InstModMatrix.h"
#include "values/routing/InstMultiplexer.h"
#include "values/routing/InstSelector.h"

namespace router_pins_test {

class RouterPinsTest : public ValuesTest {
 public:
  // A fresh component of the type loads the record to the same pin count and saves it unchanged.
  void ExpectRecordRoundTrip(int typeId, bool inputs, const std::vector<uint8_t>& bytes, int count,
                             const std::string& where) {
    CInst* copy = Make(typeId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LoadStateBytes(copy, bytes), 0u) << where;
    EXPECT_EQ(inputs ? copy->GetInputCount() : copy->GetOutputCount(), count) << where;
    EXPECT_EQ(StateBytes(copy), bytes) << where;
  }
};

TEST_F(RouterPinsTest, EveryRouterKeepsItsConnectorsAndLinksThroughTrimAndUndo) {
  struct Row {
    const char* name;
    int typeId;
    bool inputs;  // the side whose pins vary
    int first;    // its first variable pin
    int linkType;
  };
  const Row rows[] = {
      {"selector", 137, true, 1, CT_Float},
      {"multiplexer", 149, false, 0, CT_Float},
      {"matrix sources", 541, true, 1, CT_Stream},
      {"matrix destinations", 541, false, 0, CT_Stream},
  };
  for (const Row& row : rows) {
    CInst* router = Make(row.typeId);
    ASSERT_NE(router, nullptr) << row.name;
    auto count = [&] { return row.inputs ? router->GetInputCount() : router->GetOutputCount(); };
    auto pins = [&] {
      std::vector<CConnectorBase*> list;
      for (int k = 0; k < count(); ++k)
        list.push_back(row.inputs ? static_cast<CConnectorBase*>(router->GetInputs()[static_cast<size_t>(k)])
                                  : router->GetOutputs()[static_cast<size_t>(k)]);
      return list;
    };
    Probe* other = Adopt(new Probe(root));
    std::vector<CLink*> links;
    for (int k = 0; k < 4; ++k) {
      const auto at = static_cast<int16_t>(row.first + k);
      links.push_back(row.inputs ? Connect(other->AddOut(row.linkType), router->GetInputAt(at))
                                 : Connect(router->GetOutputAt(at), other->AddIn(row.linkType)));
    }
    ASSERT_EQ(count(), row.first + 5) << row.name;  // the fixed pins, four linked and a free one
    EXPECT_EQ(pins().back()->GetDataType(), CT_Template) << row.name;  // the free pin
    const std::vector<CConnectorBase*> full = pins();
    const std::vector<uint8_t> fullRecord = StateBytes(router);
    ExpectRecordRoundTrip(row.typeId, row.inputs, fullRecord, row.first + 5, row.name);

    // The last two links go: their pins and the free one leave, one unlinked pin stays free.
    links[3]->Disconnect(true);
    links[2]->Disconnect(true);
    EXPECT_EQ(count(), row.first + 3) << row.name;
    EXPECT_EQ(pins().back(), full[static_cast<size_t>(row.first + 2)]) << row.name;
    ExpectRecordRoundTrip(row.typeId, row.inputs, StateBytes(router), row.first + 3, row.name);

    // Undo: the same connectors come back in order, each with its link.
    links[2]->Reattach();
    links[3]->Reattach();
    EXPECT_EQ(pins(), full) << row.name;
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(full[static_cast<size_t>(row.first + k)]->HasLinks()) << row.name << k;
    EXPECT_EQ(StateBytes(router), fullRecord) << row.name;
  }
}

// The bus pins follow names; pins parked after their names and links went come back with their
// links when an undo links them again while they wait.
TEST_F(RouterPinsTest, BusPinsParkedWithoutNamesReturnWhenRelinked) {
  auto* create = Make<CInstBusCreate>(134);
  auto* extract = Make<CInstBusExtract>(200);
  ASSERT_NE(create, nullptr);
  ASSERT_NE(extract, nullptr);
  Probe* createNames = FeedString(create, BusCreatePins::In::kNames, "a, b, c");
  Probe* extractNames = FeedString(extract, BusExtractPins::In::kNames, "a, b, c");
  Probe* other = Adopt(new Probe(root));
  CLink* inB = Connect(other->AddOut(CT_Float), create->GetInput(2));
  CLink* inC = Connect(other->AddOut(CT_Float), create->GetInput(3));
  CLink* outB = Connect(extract->GetOutputAt(1), other->AddIn(CT_Float));
  CLink* outC = Connect(extract->GetOutputAt(2), other->AddIn(CT_Float));
  const std::vector<CConnectorIn*> inputs = create->GetInputs();
  const std::vector<CConnectorOut*> outputs = extract->GetOutputs();
  const std::vector<uint8_t> createRecord = StateBytes(create);
  const std::vector<uint8_t> extractRecord = StateBytes(extract);

  createNames->text = "a";
  extractNames->text = "a";
  Fire(create, BusCreatePins::In::kNames);
  Fire(extract, BusExtractPins::In::kNames);
  EXPECT_EQ(create->GetInputCount(), 4);  // linked pins stay
  inC->Disconnect(true);
  inB->Disconnect(true);
  outC->Disconnect(true);
  outB->Disconnect(true);
  EXPECT_EQ(create->GetInputCount(), 2);
  EXPECT_EQ(create->GetSpareCount(), 2u);
  EXPECT_EQ(extract->GetOutputCount(), 1);
  EXPECT_EQ(extract->GetSpareCount(), 2u);
  ExpectRecordRoundTrip(134, true, StateBytes(create), 2, "create trimmed");
  ExpectRecordRoundTrip(200, false, StateBytes(extract), 1, "extract trimmed");

  for (CLink* link : {inB, inC, outB, outC}) link->Reattach();
  EXPECT_EQ(create->GetInputs(), inputs);
  EXPECT_EQ(extract->GetOutputs(), outputs);
  EXPECT_EQ(create->GetSpareCount(), 0u);
  EXPECT_EQ(extract->GetSpareCount(), 0u);
  // Back without a name: "not applicable" and Template until a name covers them.
  EXPECT_EQ(create->GetInputs()[3]->GetDataType(), CT_Template);
  EXPECT_EQ(std::string(create->GetInputs()[3]->GetOwnName().GetString()), "*not applicable");
  EXPECT_EQ(StateBytes(create), createRecord);
  EXPECT_EQ(StateBytes(extract), extractRecord);
}

}  // namespace router_pins_test
