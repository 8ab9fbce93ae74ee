// The selector on the rig: growing and trimming with spares, the common type, the selection clamp,
// triggers and pass-through requests, and its record.
#include <string>

#include "engine/component/Link.h"
#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstSelector.h"

namespace {

TEST_F(ValuesTest, SelectorGrowsTakesTheFirstTypeAndTrims) {
  auto* sel = Make<CInstSelector>(444);
  EXPECT_EQ(sel->GetTypeId(), 137);
  ASSERT_EQ(sel->GetInputCount(), 2);
  FeedFloat(sel, 1, 1.0f);
  EXPECT_EQ(sel->GetCommonType(), CT_Float);
  ASSERT_EQ(sel->GetInputCount(), 3);
  EXPECT_EQ(sel->GetInput(1)->GetDataType(), CT_Float);
  EXPECT_EQ(sel->GetInput(2)->GetDataType(), CT_Template);
  EXPECT_EQ(sel->GetOutputAt(0)->GetDataType(), CT_Float);
  FeedString(sel, 2, "2.5");  // shows the common type; the value is the connector's conversion
  EXPECT_EQ(sel->GetInput(2)->GetDataType(), CT_Float);
  CLink* third = (FeedFloat(sel, 3, 3.0f), lastLink);
  CLink* second = sel->GetInput(2)->GetLinks().front();
  ASSERT_EQ(sel->GetInputCount(), 5);
  const std::vector<CConnectorIn*> before = sel->GetInputs();
  // Unlinking inputs 2 and 3: trailing unlinked inputs go to the spares, one free input is left.
  third->Disconnect(true);
  second->Disconnect(true);
  EXPECT_EQ(sel->GetInputCount(), 3);
  EXPECT_EQ(sel->GetSpareCount(), 2u);
  // Undo: the links return to their connectors, taken back from the spares in order.
  second->Reattach();
  third->Reattach();
  EXPECT_EQ(sel->GetInputs(), before);
  // Removing every link returns the type to Template.
  auto* lone = Make<CInstSelector>(137);
  FeedInt(lone, 1, 1);
  Unlink(lastLink);
  EXPECT_EQ(lone->GetCommonType(), CT_Template);
  EXPECT_EQ(lone->GetInputCount(), 2);
}

TEST_F(ValuesTest, SelectorClampsTheIndexAndPassesRequestsAndTriggers) {
  auto* sel = Make<CInstSelector>(137);
  Probe* index = FeedInt(sel, 0, 0);
  for (int k = 1; k <= 3; ++k) FeedFloat(sel, k, 10.0f * static_cast<float>(k));
  Probe* sink = Watch(sel);
  struct Case {
    int index;
    float expected;
  };
  for (const Case& c : {Case{5, 30.0f}, Case{-1, 10.0f}, Case{1, 20.0f}}) {
    index->number = c.index;
    EXPECT_EQ(sel->R2L_GetFloat(NewId(), 0), c.expected) << c.index;
  }
  sink->fired.clear();
  // An index trigger that changes the selection fires with a new id; an unchanged one is silent.
  index->number = 2;
  const TriggerId changed = Fire(sel, 0);
  Fire(sel, 0);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_NE(sink->fired[0].second, changed);
  // Value inputs: the selected one passes its id on, the others are dropped.
  const TriggerId selected = Fire(sel, 3);
  Fire(sel, 1);
  EXPECT_EQ(sink->fired.back().second, selected);
  EXPECT_EQ(sink->fired.size(), 2u);
  EXPECT_EQ(sel->GetSelectedIndex(), 2);
  // Only the free input: requests answer what an unlinked input gives.
  EXPECT_EQ(Make<CInstSelector>(137)->R2L_GetFloat(NewId(), 0), 0.0f);
}

TEST_F(ValuesTest, SelectorRecordAndItsPinGuard) {
  auto* sel = Make<CInstSelector>(137);
  FeedInts(sel, 1, {1});
  FeedInts(sel, 2, {2});
  const std::vector<uint8_t> bytes = StateBytes(sel);
  EXPECT_EQ(bytes, I32Bytes({2, CT_IntArray}));
  auto* copy = Make<CInstSelector>(137);
  EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
  EXPECT_EQ(copy->GetInputCount(), 4);
  EXPECT_EQ(copy->GetInput(2)->GetDataType(), CT_IntArray);
  EXPECT_EQ(copy->GetInput(3)->GetDataType(), CT_Template);
  EXPECT_TRUE(LoadFails(137, I32Bytes({509, CT_Float}), 161));
  ExpectDamagedRecordsFail(137, bytes, {});
  // The editor asks for an input beyond the free one before it links it.
  auto* grown = Make<CInstSelector>(137);
  CConnectorIn* fourth = grown->GetInputAt(4);
  EXPECT_EQ(fourth, grown->GetInput(4));
  EXPECT_EQ(grown->GetInputCount(), 6);
}

// A source answering bus requests and a sink recording bus notices.
class BusProbe : public Probe {
 public:
  using Probe::Probe;
  float R2L_BusGetFloat(const CString& name, TriggerId, int) override { return name == "gain" ? value : -1.0f; }
  void L2R_BusTriggerId(TriggerId id, const CString& name, int i) override { notices.push_back({i, name, id}); }
  struct Notice {
    int input;
    CString name;
    TriggerId id;
  };
  std::vector<Notice> notices;
};

TEST_F(ValuesTest, SelectorPassesBusRequestsAndNoticesOfTheSelectedInputOnly) {
  auto* sel = Make<CInstSelector>(137);
  Probe* index = FeedInt(sel, 0, 1);
  BusProbe* sources[2];
  for (int k = 0; k < 2; ++k) {
    sources[k] = Adopt(new BusProbe(root));
    sources[k]->value = 5.0f + static_cast<float>(k);
    Connect(sources[k]->AddOut(CT_Bus), sel->GetInputAt(static_cast<int16_t>(k + 1)));
  }
  auto* sink = Adopt(new BusProbe(root));
  Connect(sel->GetOutputAt(0), sink->AddIn(CT_Bus));
  EXPECT_EQ(sel->R2L_BusGetFloat("gain", NewId(), 0), 6.0f);
  for (int k = 0; k < 2; ++k) sources[k]->GetOutputAt(0)->L2R_BusTriggerId(100 + k, CString(k ? "b" : "a"));
  ASSERT_EQ(sink->notices.size(), 1u);
  EXPECT_EQ(sink->notices[0].name, CString("b"));
  EXPECT_EQ(sink->notices[0].id, 101);
  index->number = 0;  // the notice re-reads the selection with its own id
  sources[0]->GetOutputAt(0)->L2R_BusTriggerId(102, CString("a"));
  EXPECT_EQ(sink->notices.size(), 2u);
}

// Stream probes recording the passes that reach them.
class StreamProbe : public Probe {
 public:
  using Probe::Probe;
  void R2L_AllocateOffsets(TriggerId id, int32_t*, int) override { log.push_back("alloc " + std::to_string(id)); }
  void R2L_Compile(TriggerId id, int stage, uint8_t*, int32_t*, int) override {
    log.push_back("compile " + std::to_string(id) + "/" + std::to_string(stage));
  }
  void L2R_OffsetChange(TriggerId id, CInst*, int) override { log.push_back("offset " + std::to_string(id)); }
  void L2R_ReLink(TriggerId, int) override { log.push_back("relink"); }
  std::vector<std::string> log;
};

TEST_F(ValuesTest, SelectorRoutesStreamPassesOncePerIdToTheSelectedInput) {
  auto* sel = Make<CInstSelector>(137);
  Probe* index = FeedInt(sel, 0, 0);
  StreamProbe* sources[2];
  for (int k = 0; k < 2; ++k) {
    sources[k] = Adopt(new StreamProbe(root));
    Connect(sources[k]->AddOut(CT_Stream), sel->GetInputAt(static_cast<int16_t>(k + 1)));
  }
  ASSERT_EQ(sel->GetCommonType(), CT_Stream);
  auto* sink = Adopt(new StreamProbe(root));
  Connect(sel->GetOutputAt(0), sink->AddIn(CT_Stream));
  int32_t next = 0;
  sel->R2L_AllocateOffsets(500, &next, 0);
  sel->R2L_AllocateOffsets(500, &next, 0);
  EXPECT_EQ(sources[0]->log, (std::vector<std::string>{"alloc 500"}));
  EXPECT_EQ(sources[1]->log, (std::vector<std::string>{"alloc 500"}));
  sel->R2L_Compile(501, 1, nullptr, nullptr, 0);
  sel->R2L_Compile(501, 1, nullptr, nullptr, 0);
  EXPECT_EQ(sources[0]->log.back(), "compile 501/1");
  EXPECT_EQ(sources[0]->log.size(), 2u);
  EXPECT_EQ(sources[1]->log.size(), 1u);
  // Changing the index after allocation: an offset change and a relink through the output.
  index->number = 1;
  const TriggerId id = Fire(sel, 0);
  EXPECT_EQ(sink->log, (std::vector<std::string>{"offset " + std::to_string(id), "relink"}));
  sel->R2L_Compile(502, 1, nullptr, nullptr, 0);
  EXPECT_EQ(sources[1]->log.back(), "compile 502/1");
}

}  // namespace
