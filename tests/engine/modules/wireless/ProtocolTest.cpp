// Notices fanned out from a wireless output, pulls merged at a wireless input, and the stream and
// bus compilation passes.
#include "tests/engine/modules/wireless/WirelessTestKit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A wireless output in the root fed by a probe, and n wireless inputs in a sub-module, each
// feeding a target probe.
class FanOut : public WirelessTest {
 protected:
  // Builds the chain source, wireless output, n wireless inputs, n targets. The inputs sit in a
  // sub-module because an output does not reach inputs beside it. Linking comes last, when both
  // ends exist.
  void Build(int receivers, int type = CT_Float) {
    source = Add(root, new Probe(root));
    source->AddOut(type);
    out = AddOut(root, "w", type);
    Connect(root, source->GetOutputAt(0), out->GetInput(0));
    module = AddModule(root);
    for (int k = 0; k < receivers; ++k) {
      CInstWirelessIn* in = AddIn(module, "w", type);
      auto* target = Add(module, new Probe(module));
      // The names t0, t1 and so on show up in the shared log, which makes the order of calls
      // across targets visible.
      target->name.Format("t%d", k);
      target->log = &log;
      target->AddIn(type);
      Connect(module, in->GetOutputAt(0), target->GetInput(0));
      inputs.push_back(in);
      targets.push_back(target);
    }
    UpdateAll();
  }

  Probe* source = nullptr;
  CInstWirelessOut* out = nullptr;
  CInstCustom* module = nullptr;
  std::vector<CInstWirelessIn*> inputs;
  std::vector<Probe*> targets;
  std::vector<CString> log;
};

TEST_F(FanOut, TriggerReachesEveryReceiversTargets) {
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    // Each count needs a new tree. TearDown and SetUp are called by hand between the framework's
    // own calls, and the two lists are emptied because their pointers belong to the old tree.
    TearDown();
    SetUp();
    inputs.clear();
    targets.clear();
    Build(n);
    for (Probe* target : targets) target->triggers.clear();  // the link changes fired once
    source->GetOutputAt(0)->Trigger(77);
    for (Probe* target : targets) EXPECT_THAT(target->triggers, ElementsAre(77));
    EXPECT_EQ(out->L2R_StreamIsActive(5, 0), false);
  }
}

TEST_F(FanOut, MouseGoesLastToFirstAndRulesAskTheFirstReceiverOnly) {
  Build(3);
  out->L2R_TriggerId3(1, nullptr, 0);
  // Mouse notices go to the receivers in reverse order, so the last one gets them first.
  EXPECT_THAT(log, ElementsAre("t2:mouse", "t1:mouse", "t0:mouse"));
  log.clear();
  // A made-up address that is handed through and compared; there is no object behind it.
  auto* info = reinterpret_cast<CMousePositionInfo*>(0x10);
  targets[1]->hit = info;
  EXPECT_EQ(out->L2R_GetMousePositionInfo(2, Gdiplus::PointF(1, 1), 0), info);
  // The hit test also runs from last to first but ends at the first answer: t1 gives one, so t0 is
  // not asked.
  EXPECT_THAT(log, ElementsAre("t2:hit", "t1:hit"));
  log.clear();
  out->L2R_GetRule(3, 0);
  EXPECT_THAT(log, ElementsAre("t0:rule"));
  log.clear();
  targets[1]->active = true;
  EXPECT_TRUE(out->L2R_StreamIsActive(4, 0));
  // The activity query runs from first to last and ends at the first yes, so t2 is not asked.
  EXPECT_THAT(log, ElementsAre("t0:active", "t1:active"));
}

// With an empty receiver list the queries must still return: null for pointers and false for the
// activity.
TEST_F(FanOut, WithoutReceiversTheQueriesGiveNeutralAnswers) {
  Build(0);
  EXPECT_EQ(out->L2R_GetRule(1, 0), nullptr);
  EXPECT_EQ(out->L2R_GetMousePositionInfo(1, Gdiplus::PointF(), 0), nullptr);
  EXPECT_FALSE(out->L2R_StreamIsActive(1, 0));
}

TEST_F(FanOut, GetWirelessOutsListsTheOutputOncePerTriggerId) {
  Build(1);
  WirelessOutList list;
  out->L2R_GetWirelessOuts(9, &list, 0);
  out->L2R_GetWirelessOuts(9, &list, 0);
  EXPECT_THAT(list, ElementsAre(out));
  out->L2R_GetWirelessOuts(10, &list, 0);
  // The TriggerId decides, not the content of the list: a new id adds the same output a second
  // time.
  EXPECT_EQ(list.size(), 2u);
}

// Two outputs of one key feeding one input that a target pulls from.
class Merge : public WirelessTest {
 protected:
  // Both outputs sit in root under one key and the input in a module below, so the input collects
  // two sources, in the order s0, s1. The merge tests depend on that order.
  void Build(int type) {
    for (int k = 0; k < 2; ++k) {
      sources[k] = Add(root, new Probe(root));
      sources[k]->AddOut(type);
      sources[k]->name.Format("s%d", k);
      sources[k]->log = &log;
      outs[k] = AddOut(root, "m", type);
      Connect(root, sources[k]->GetOutputAt(0), outs[k]->GetInput(0));
    }
    CInstCustom* m = AddModule(root);
    in = AddIn(m, "m", type);
    target = Add(m, new Probe(m));
    target->AddIn(type);
    Connect(m, in->GetOutputAt(0), target->GetInput(0));
    UpdateAll();
    // With fewer than two sources the tests would check a plain pass-through instead of a merge.
    ASSERT_EQ(in->GetSources().size(), 2u);
  }
  Probe* sources[2] = {};
  CInstWirelessOut* outs[2] = {};
  CInstWirelessIn* in = nullptr;
  Probe* target = nullptr;
  std::vector<CString> log;
};

TEST_F(Merge, FloatsAddAndIntsAdd) {
  Build(CT_Float);
  sources[0]->value = 1.5f;
  sources[1]->value = 2.25f;
  // 1.5 + 2.25 = 3.75, pulled by the target through the wireless input.
  EXPECT_FLOAT_EQ(target->GetInput(0)->GetFloat(1), 3.75f);
  // One source: its value unchanged.
  root->GetContents()->RemoveChild(outs[1]);
  EXPECT_FLOAT_EQ(target->GetInput(0)->GetFloat(2), 1.5f);
  delete outs[1];  // taken out of the module, so no longer owned by it
}

TEST_F(Merge, BooleansOr) {
  Build(CT_Boolean);
  EXPECT_FALSE(target->GetInput(0)->GetBoolean(1));
  sources[1]->flag = true;
  // One true source is enough, whichever place it has.
  EXPECT_TRUE(target->GetInput(0)->GetBoolean(2));
}

TEST_F(Merge, StringsJoinInSourceOrder) {
  Build(CT_String);
  sources[0]->text = "ab";
  sources[1]->text = "cd";
  EXPECT_EQ(target->GetInput(0)->GetString(1), CString("abcd"));
}

TEST_F(Merge, FloatArraysAddElementWiseToTheLongest) {
  Build(CT_FloatArray);
  sources[0]->floats = {1, 2, 3};
  sources[1]->floats = {10, 20, 30, 40, 50};
  FloatArray* sum = target->GetInput(0)->GetFloatArray(1);
  ASSERT_NE(sum, nullptr);
  // The shorter array counts as ended after three elements: 1 + 10, 2 + 20, 3 + 30, then 40 and 50
  // unchanged.
  EXPECT_THAT(*sum, ElementsAre(11, 22, 33, 40, 50));
  sources[0]->floats.clear();  // a source giving null is skipped
  EXPECT_THAT(*target->GetInput(0)->GetFloatArray(2), ElementsAre(10, 20, 30, 40, 50));
}

TEST_F(Merge, StringArraysJoinElementWise) {
  Build(CT_StringArray);
  sources[0]->strings = {"a", "b"};
  sources[1]->strings = {"x"};
  // The first elements join to "ax"; the second source has no second element, so "b" stays as it
  // is.
  EXPECT_THAT(*target->GetInput(0)->GetStringArray(1), ElementsAre(CString("ax"), CString("b")));
}

TEST_F(Merge, FirstSourceOnlyOrEverySource) {
  Build(CT_Area);
  in->R2L_GetArea(1, 0);
  // An area cannot be merged, so the first source answers alone. A redraw is a notice and goes to
  // both.
  EXPECT_THAT(log, ElementsAre("s0:area"));
  log.clear();
  in->R2L_RedrawView(2, 0);
  EXPECT_THAT(log, ElementsAre("s0:redraw", "s1:redraw"));
}

TEST_F(Merge, WithoutSourcesTheAnswersAreNeutral) {
  Build(CT_Float);
  // Taking an output out of its module also takes it off the sources of the input, which leaves
  // the input with none.
  for (CInstWirelessOut* o : outs) root->GetContents()->RemoveChild(o);
  EXPECT_THAT(in->GetSources(), IsEmpty());
  EXPECT_EQ(in->R2L_GetFloat(1, 0), 0.0f);
  EXPECT_EQ(in->R2L_GetString(1, 0), CString());
  EXPECT_EQ(in->R2L_GetFloatArray(1, 0), nullptr);
  EXPECT_EQ(in->R2L_GetArea(1, 0), nullptr);
  EXPECT_EQ(in->R2L_GetOffset(1, 0), 0);
  for (CInstWirelessOut* o : outs) delete o;  // taken out of the module, so no longer owned by it
}

TEST_F(Merge, StreamsMixIntoOneSlotAllocatedOncePerPass) {
  Build(CT_Mono);
  RecordingSnippets snippets;
  int32_t next = 100;
  in->R2L_AllocateOffsets(7, &next, 0);
  in->R2L_AllocateOffsets(7, &next, 0);
  // The input takes 100 to 115 for its mix, then each source takes 16: 116 and 132, ending at 148.
  // The second call has the same TriggerId and adds nothing.
  EXPECT_EQ(next, 100 + 16 + 16 + 16);
  EXPECT_EQ(in->R2L_GetOffset(7, 0), 100);
  EXPECT_EQ(sources[0]->offset, 116);
  EXPECT_EQ(sources[1]->offset, 132);
  uint8_t code[64] = {};
  int32_t size = 0;
  in->R2L_Compile(7, 1, code, &size, 0);
  in->R2L_Compile(7, 1, code, &size, 0);  // once per TriggerId and stage
  // The first source is loaded and stored in the mix slot; the second is merged with it and stored
  // there again. A repeated pass would list these four requests twice.
  EXPECT_THAT(snippets.requests, ElementsAre("load 6>6 @116 ->-1", "store 6 @100", "merge 6>6 @132 ->-1", "store 6 @100"));
  // Two bytes come before the snippets, then four snippets of two bytes each: load at 2, store at
  // 4, merge at 6, store at 8.
  EXPECT_EQ(size, 2 + 4 * 2);
  EXPECT_EQ(code[0], 0xC0);
  EXPECT_EQ(code[2], 0xA1);
  EXPECT_EQ(code[4], 0xA3);
  EXPECT_EQ(code[6], 0xA2);
}

TEST_F(Merge, StreamPassesSkipValueTypes) {
  Build(CT_Float);
  int32_t next = 0;
  in->R2L_AllocateOffsets(1, &next, 0);
  // Float is pulled as a value and needs no stream slot, so the counter stays where it was.
  EXPECT_EQ(next, 0);
  EXPECT_EQ(in->R2L_GetOffset(1, 0), 0);
}

TEST_F(Merge, BusElementsGetSlotsAndMixThroughTheBusScratch) {
  Build(CT_Bus);
  RecordingSnippets snippets;
  // Both sources carry "b", so the input needs three element slots for the four source elements.
  sources[0]->busNames = {"a", "b"};
  sources[1]->busNames = {"b", "c"};
  int32_t next = 0;
  in->R2L_AllocateOffsets2("", 3, &next, 0);
  // Sources take 0..63, then the scratch slot 64, then a, b, c at 96, 128, 160.
  EXPECT_EQ(next, 192);
  EXPECT_EQ(in->R2L_GetOffset2("b", 3, 0), 128);
  EXPECT_EQ(in->R2L_GetOffset2("zz", 3, 0), 0);  // unmapped: the first source's answer
  uint8_t code[64] = {};
  int32_t size = 0;
  in->R2L_Compile2("b", 3, 0, code, &size, 0);
  // Source s0 has a at 0 and b at 16; s1 has b at 32 and c at 48. Both b elements are mixed in the
  // scratch slot 64, and the sum goes to the slot of b at 128.
  EXPECT_THAT(snippets.requests,
              ElementsAre("load 6>6 @16 ->64", "merge 6>6 @32 ->64", "store 6 @128"));
}

}  // namespace

namespace {

TEST_F(FanOut, RefreshResendsValuesButNotStreams) {
  Build(2);
  for (Probe* target : targets) target->triggers.clear();
  out->RefreshLinksGuarded();
  // One refresh of the output gives each target exactly one more trigger; refreshing one input
  // then adds one for its own target alone.
  for (Probe* target : targets) EXPECT_EQ(target->triggers.size(), 1u);
  inputs[0]->RefreshLinksGuarded();
  EXPECT_EQ(targets[0]->triggers.size(), 2u);
  // The guard has to release the engine as often as it suspends it.
  EXPECT_EQ(engine.suspend, 0);
}

TEST_F(FanOut, StreamWiringIsNotRetriggered) {
  Build(1, CT_Mono);
  targets[0]->triggers.clear();
  out->RefreshLinksGuarded();
  inputs[0]->RefreshLinksGuarded();
  // Stream links carry no value to send again, so neither end may trigger on a refresh.
  EXPECT_THAT(targets[0]->triggers, IsEmpty());
}

TEST_F(WirelessTest, UnnamedEndLinkedToAPropertiesPanelTakesTheLabelProperties) {
  for (int panelType : {1192, 400}) {
    SCOPED_TRACE(panelType);
    auto* panel = Add(root, new Probe(root, static_cast<uint16_t>(panelType)));
    ASSERT_EQ(panel->GetTypeId(), panelType);
    CConnectorOut* view = panel->AddOut(CT_View);
    CConnectorIn* viewIn = panel->AddIn(CT_View);
    CInstWirelessOut* out = AddOut(root, "", CT_View);
    Connect(root, view, out->GetInput(0));
    // Making the connection sets the label, with no relink in between. It works at both ends: a
    // view going into a wireless output and a wireless input feeding the panel.
    EXPECT_EQ(out->GetLabel(), CString("Properties"));
    CInstWirelessIn* in = AddIn(root, "", CT_View);
    Connect(root, in->GetOutputAt(0), viewIn);
    EXPECT_EQ(in->GetLabel(), CString("Properties"));
  }
  auto* other = Add(root, new Probe(root));
  CInstWirelessOut* named = AddOut(root, "", CT_View);
  Connect(root, other->AddOut(CT_View), named->GetInput(0));
  // A probe of another type leaves the unnamed end unnamed.
  EXPECT_EQ(named->GetLabel(), CString());
}

}  // namespace
