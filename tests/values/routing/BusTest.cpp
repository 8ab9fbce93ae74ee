// Bus create and bus extract on the value rig: names, values asked by name across the Bus link,
// bus triggers once per id, pins that follow the names with spares, and the record.
#include <string>

#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstBus.h"
#include "values/support/RoutingText.h"

namespace bus_test {

namespace CreateIn = BusCreatePins::In;
namespace ExtractIn = BusExtractPins::In;
constexpr int kCreate = 134;
constexpr int kExtract = 200;

class BusTest : public ValuesTest {
 public:
  // A create and an extract with their names on linked sources, the Bus linked between them.
  void MakePair(const char* createNames, const char* extractNames) {
    create = Make<CInstBusCreate>(kCreate);
    createNamesSource = FeedString(create, CreateIn::kNames, createNames);
    extract = Make<CInstBusExtract>(kExtract);
    extractNamesSource = FeedString(extract, ExtractIn::kNames, extractNames);
    Connect(create, 0, extract, ExtractIn::kBus);
  }
  static std::vector<std::string> PinNames(const std::vector<CConnectorIn*>& pins, size_t from) {
    std::vector<std::string> names;
    for (size_t k = from; k < pins.size(); ++k) names.push_back(pins[k]->GetOwnName().str());
    return names;
  }
  static std::vector<std::string> PinNames(const std::vector<CConnectorOut*>& pins) {
    std::vector<std::string> names;
    for (CConnectorOut* pin : pins) names.push_back(pin->GetOwnName().str());
    return names;
  }

  CInstBusCreate* create = nullptr;
  CInstBusExtract* extract = nullptr;
  Probe* createNamesSource = nullptr;
  Probe* extractNamesSource = nullptr;
};

TEST(BusNamesTest, SplitLikeTheNamesInput) {
  const struct {
    const char* text;
    std::vector<std::string> names;
  } rows[] = {
      {"x, y\r\nz", {"x", "y", "z"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a,\r\nb", {"a", "b"}},
      {"x,,y", {"x", "", "y"}},
      {"a,", {"a", ""}},
      {" a b , c ", {"a b", "c"}},
      {"\r\na", {"", "a"}},
      {"", {}},
      {"  \r\n ", {}},
  };
  for (const auto& row : rows) {
    std::vector<CString> pieces;
    SplitRoutingText(row.text, pieces);
    std::vector<std::string> names;
    for (const CString& p : pieces) names.push_back(p.str());
    EXPECT_EQ(names, row.names) << row.text;
  }
}

TEST_F(BusTest, ValuesTravelByName) {
  MakePair("a, s, arr", "arr\r\ns,a,missing");
  EXPECT_EQ(PinNames(create->GetInputs(), 1), (std::vector<std::string>{"a", "s", "arr"}));
  EXPECT_EQ(PinNames(extract->GetOutputs()), (std::vector<std::string>{"arr", "s", "a", "missing"}));
  Probe* a = FeedFloat(create, 1, 2.5f);
  FeedString(create, 2, "text");
  FeedArray(create, 3, {1.0f, 2.0f});
  EXPECT_EQ(extract->R2L_GetFloat(NewId(), 2), 2.5f);
  EXPECT_EQ(extract->R2L_GetInt(NewId(), 2), 2);
  EXPECT_TRUE(extract->R2L_GetBoolean(NewId(), 2));
  EXPECT_EQ(extract->R2L_GetString(NewId(), 1), "text");
  ASSERT_NE(extract->R2L_GetFloatArray(NewId(), 0), nullptr);
  EXPECT_EQ(*extract->R2L_GetFloatArray(NewId(), 0), (FloatArray{1.0f, 2.0f}));
  // The producer pulls with an id of its own, not the one of the request.
  const TriggerId id = NewId();
  extract->R2L_GetFloat(id, 2);
  EXPECT_NE(a->pulls.back(), id);
  // Unknown names and outputs beyond the names answer defaults.
  EXPECT_EQ(extract->R2L_GetFloat(NewId(), 3), 0.0f);
  EXPECT_EQ(extract->R2L_GetString(NewId(), 3), "");
  EXPECT_EQ(extract->R2L_GetFloatArray(NewId(), 3), nullptr);
  EXPECT_EQ(extract->R2L_GetFloat(NewId(), 9), 0.0f);
  // An element input without a source gives its default.
  EXPECT_EQ(create->R2L_BusGetInt("s", NewId(), 0), 0);
  BusNameList names;
  create->R2L_BusGetNames(NewId(), &names, 0);
  EXPECT_EQ(names, (BusNameList{"a", "s", "arr"}));
}

TEST_F(BusTest, DuplicateNames) {
  MakePair("a,a", "a,a");
  FeedFloat(create, 1, 1.0f);
  FeedFloat(create, 2, 5.0f);
  // The first input of the name answers; both outputs of the name ask for it.
  EXPECT_EQ(extract->R2L_GetFloat(NewId(), 0), 1.0f);
  EXPECT_EQ(extract->R2L_GetFloat(NewId(), 1), 1.0f);
  Probe* sink = Watch(extract);
  const TriggerId id = Fire(create, 2);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
  EXPECT_EQ(sink->fired.back().second, id);
}

TEST_F(BusTest, BusTriggersFireOncePerId) {
  MakePair("x, y", "y, x");
  Probe* sink = Watch(extract);
  const TriggerId id = Fire(create, 1);  // x
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{1}));
  extract->L2R_BusTriggerId(id, "x", ExtractIn::kBus);
  EXPECT_EQ(sink->fired.size(), 1u);
  extract->L2R_BusTriggerId(id, "nothing", ExtractIn::kBus);
  EXPECT_EQ(sink->fired.size(), 1u);
  // Reading the names again forgets the ids.
  Fire(extract, ExtractIn::kNames);  // fires both named outputs with the incoming id
  sink->fired.clear();
  extract->L2R_BusTriggerId(id, "x", ExtractIn::kBus);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{1}));
  // A plain trigger on the Bus input fires every named output.
  sink->fired.clear();
  Fire(extract, ExtractIn::kBus);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
}

TEST_F(BusTest, PinsFollowTheNamesAndKeepLinks) {
  MakePair("a, b, c", "a, b, c");
  CConnectorIn* c = create->GetInputs()[3];
  Probe* source = FeedFloat(create, 3, 4.0f);
  Probe* sink = Watch(extract);
  // Names removed: linked pins stay as "*not applicable"; unlinked ones behind them would go.
  createNamesSource->text = "a";
  Fire(create, CreateIn::kNames);
  EXPECT_EQ(PinNames(create->GetInputs(), 1), (std::vector<std::string>{"a", "*not applicable", "*not applicable"}));
  EXPECT_EQ(create->R2L_BusGetFloat("c", NewId(), 0), 0.0f);
  extractNamesSource->text = "";
  Fire(extract, ExtractIn::kNames);
  EXPECT_EQ(extract->GetOutputCount(), 3);  // every output is linked to the sink
  EXPECT_EQ(extract->R2L_GetFloat(NewId(), 0), 0.0f);
  // Once the link goes, the next trim moves the pins to the spare list ...
  Unlink(source->GetOutputs()[0]->GetLinks()[0]);
  Fire(create, CreateIn::kNames);
  EXPECT_EQ(create->GetInputCount(), 2);
  EXPECT_EQ(create->GetSpareCount(), 2u);
  // ... and a later name in that position reuses the same connector.
  createNamesSource->text = "a, b, z";
  Fire(create, CreateIn::kNames);
  ASSERT_EQ(create->GetInputCount(), 4);
  EXPECT_EQ(create->GetInputs()[3], c);
  EXPECT_EQ(c->GetOwnName(), "z");
  EXPECT_EQ(c->GetPinY(), 9);
  (void)sink;
}

TEST_F(BusTest, PinsStopAtTheStoredLimit) {
  std::string names;
  for (int k = 0; k < 300; ++k) names += (k ? "," : "") + std::to_string(k);
  MakePair(names.c_str(), names.c_str());
  EXPECT_EQ(create->GetInputCount(), 1 + CInstBusBase::kMaxDynamicPins);
  EXPECT_EQ(extract->GetOutputCount(), CInstBusBase::kMaxDynamicPins);
  EXPECT_EQ(StateBytes(create)[0], 255);
  EXPECT_EQ(StateBytes(extract)[0], 255);
  // A name beyond the pins has no input to answer from.
  EXPECT_EQ(create->R2L_BusGetFloat("299", NewId(), 0), 0.0f);
}

TEST_F(BusTest, RecordsRestorePinsAndWidth) {
  for (int type : {kCreate, kExtract}) {
    auto* bus = Make<CInstBusBase>(type);
    const float least = bus->GetOutputPinX();
    std::vector<uint8_t> record{3};
    PutF32(record, least + 4.0f);
    auto* loaded = Make<CInstBusBase>(type);
    EXPECT_EQ(LoadStateBytes(loaded, record), 0u);
    const bool isCreate = type == kCreate;
    EXPECT_EQ(isCreate ? loaded->GetInputCount() - 1 : loaded->GetOutputCount(), 3);
    EXPECT_EQ(loaded->GetOutputPinX(), least + 4.0f);
    EXPECT_EQ(loaded->GetOutputs().back()->GetPinX(), static_cast<int16_t>(least + 4.0f));
    EXPECT_EQ(StateBytes(loaded), record);
    ExpectRoundTrip(loaded, type);
    ExpectDamagedRecordsFail(type, record, {});
    // Version 90 and older: the count alone, the constructor's width kept.
    auto* old = Make<CInstBusBase>(type);
    EXPECT_EQ(LoadStateBytes(old, {2}, 90), 0u);
    EXPECT_EQ(isCreate ? old->GetInputCount() - 1 : old->GetOutputCount(), 2);
    EXPECT_EQ(old->GetOutputPinX(), least);
    // A narrow stored width is raised to the symbol's.
    std::vector<uint8_t> narrow{0};
    PutF32(narrow, least - 3.0f);
    auto* small = Make<CInstBusBase>(type);
    LoadStateBytes(small, narrow);
    EXPECT_EQ(small->GetOutputPinX(), least);
  }
}

TEST_F(BusTest, LoadedPinsKeepTheirPlaceUntilTrimmed) {
  auto* loaded = Make<CInstBusCreate>(kCreate);
  std::vector<uint8_t> record{3};
  PutF32(record, loaded->GetOutputPinX());
  LoadStateBytes(loaded, record);
  Probe* names = Adopt(new Probe(root));
  names->text = "only";
  root->LinkConnectors(names->AddOut(CT_String), loaded->GetInput(0));  // as loading links: no trigger
  loaded->RefreshLinks();
  EXPECT_EQ(PinNames(loaded->GetInputs(), 1), (std::vector<std::string>{"only", "*not applicable", "*not applicable"}));
  Fire(loaded, CreateIn::kNames);
  EXPECT_EQ(loaded->GetInputCount(), 2);
}

}  // namespace bus_test
