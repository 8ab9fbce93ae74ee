// Any-type switches and trigger gates on the rig: latching, selecting, sampling and gating, the
// send guard in both trigger-limit modes, retired ids and records.
#include "engine/component/RuntimeContext.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "tests/values/ValuesTestKit.h"
#include "values/any/InstAllSwitches.h"

namespace {

using Notices = std::vector<std::pair<int, TriggerId>>;

TEST_F(ValuesTest, LSwitchLatchesTheInputTriggeredLast) {
  CInst* sw = Make(1054);
  Probe* in0 = FeedFloat(sw, 0, 1.0f);
  Probe* in1 = FeedFloat(sw, 1, 2.0f);
  Probe* sink = Watch(sw);
  const TriggerId id = Fire(sw, 1);
  EXPECT_EQ(sw->R2L_GetFloat(NewId(), 0), 2.0f);
  sw->L2R_TriggerId(id, 1);  // a repeat on the selected input copies nothing
  EXPECT_EQ(sink->fired.size(), 1u);
  EXPECT_NE(sink->fired[0].second, id);  // renewed
  in0->value = 5.0f;
  sw->L2R_TriggerId(id, 0);  // the same id on the other input selects it
  EXPECT_EQ(sink->fired.size(), 2u);
  EXPECT_EQ(sw->R2L_GetFloat(NewId(), 0), 5.0f);
  in0->value = 6.0f;  // latched: requests do not refresh the value
  EXPECT_EQ(sw->R2L_GetFloat(NewId(), 0), 5.0f);
  EXPECT_EQ(sw->R2L_GetInt(NewId(), 0), 0);
  (void)in1;
}

TEST_F(ValuesTest, LSwitchLoopIsGuardedInTheStandardModeOnly) {
  for (int mode : {0, 1}) {
    synth->GetRuntimeContext()->SetTriggerLimitMode(mode);
    CInst* sw = Make(1054);
    FeedInt(sw, 0, 3);
    Connect(sw, 0, sw, 1);  // the output loops back into In 1
    Probe* sink = Watch(sw);
    Fire(sw, 0);
    // Standard: the looped trigger is ignored. Extended: it selects In 1 and fires once more; the
    // next pass is a repeat on the selected input.
    EXPECT_EQ(sink->fired.size(), mode == 0 ? 1u : 2u) << mode;
    EXPECT_EQ(static_cast<CInstAllLSwitch*>(sw)->GetSelectedInput(), mode == 0 ? 0 : 1) << mode;
  }
  synth->GetRuntimeContext()->SetTriggerLimitMode(0);
}

TEST_F(ValuesTest, LSwitchRecordKeepsTheSelectionAndRereadsAfterLoading) {
  CInst* sw = Make(97);  // retired Float L-switch
  EXPECT_EQ(sw->GetTypeId(), 1054);
  FeedFloat(sw, 1, 7.5f);
  Fire(sw, 1);
  const std::vector<uint8_t> bytes = StateBytes(sw);
  std::vector<uint8_t> expected = I32Bytes({2, CT_Float, CT_Float, 1, CT_Float, 1, 0, 0});
  expected.push_back(1);
  EXPECT_EQ(bytes, expected);
  CInst* copy = Make(1054);
  FeedFloat(copy, 1, 9.0f);
  LoadStateBytes(copy, bytes);
  EXPECT_EQ(copy->R2L_GetFloat(NewId(), 0), 9.0f);  // the first request reads the selected input
  ExpectDamagedRecordsFail(1054, bytes, {0, 12, 20, 28});
}

TEST_F(ValuesTest, SelectPassesAOrBAndReadsOncePerId) {
  CInst* sel = Make(1057);
  FeedInt(sel, 0, 1);
  Probe* b = FeedInt(sel, 1, 2);
  Probe* selector = FeedBool(sel, 2, false);
  Probe* sink = Watch(sel);
  EXPECT_EQ(sel->GetOutputAt(0)->GetDataType(), CT_Int);
  EXPECT_EQ(sel->R2L_GetInt(NewId(), 0), 1);
  selector->flag = true;
  const TriggerId id = NewId();
  EXPECT_EQ(sel->R2L_GetInt(id, 0), 2);
  b->number = 20;
  EXPECT_EQ(sel->R2L_GetInt(id, 0), 2);
  EXPECT_EQ(sel->R2L_GetInt(NewId(), 0), 20);
  // Triggers: B fires while the selector is true, A does not; the selector fires on changes only.
  sink->fired.clear();
  const TriggerId fromB = Fire(sel, 1);
  Fire(sel, 0);
  const TriggerId toggled = Fire(sel, 2);
  Fire(sel, 2);
  EXPECT_EQ(sink->fired, (Notices{{0, fromB}, {0, toggled}}));
  // Record: the base record (148 read as 147), then the selector byte.
  std::vector<uint8_t> bytes = StateBytes(sel);
  EXPECT_EQ(bytes.back(), 1);
  ExpectRoundTrip(sel, 1057);
  std::vector<uint8_t> middle{1};
  PutI32(middle, CT_String);
  middle.push_back(2);
  CInst* old = Make(1057);
  EXPECT_EQ(LoadStateBytes(old, middle, 148), 0u);
  EXPECT_EQ(old->GetInput(0)->GetDataType(), CT_String);
  CInst* retired = Make(101);
  EXPECT_EQ(retired->GetInput(1)->GetDataType(), CT_Float);
}

TEST_F(ValuesTest, TriggerSwitchAndBlockerPassValuesAndGateTriggers) {
  CInst* sw = Make(1060);
  FeedFloat(sw, 0, 4.0f);
  Probe* gate = FeedBool(sw, 1, false);
  Probe* sink = Watch(sw);
  Fire(sw, 0);
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_EQ(sw->R2L_GetFloat(NewId(), 0), 4.0f);
  gate->flag = true;
  const TriggerId id = Fire(sw, 0);
  Fire(sw, 1);
  EXPECT_EQ(sink->fired, (Notices{{0, id}}));  // same id, only from In
  EXPECT_EQ(Make(259)->GetInput(0)->GetDataType(), CT_Trigger);

  CInst* blocker = Make(1056);
  FeedStrings(blocker, 0, {"a", "b"});
  Probe* silent = Watch(blocker);
  Fire(blocker, 0);
  EXPECT_TRUE(silent->fired.empty());
  ASSERT_NE(blocker->R2L_GetStringArray(NewId(), 0), nullptr);
  EXPECT_EQ(blocker->R2L_GetStringArray(NewId(), 0)->size(), 2u);
  EXPECT_EQ(blocker->R2L_GetFloatArray(NewId(), 0), nullptr);
  EXPECT_EQ(Make(563)->GetInput(0)->GetDataType(), CT_Boolean);
}

TEST_F(ValuesTest, TSwitchSamplesEveryKindOnItsTrigger) {
  Gdiplus::Pen pen(Gdiplus::Color(0xFF112233u), 3.0f);
  pen.SetDashStyle(Gdiplus::DashStyleDash);
  Gdiplus::Font font("DejaVu Sans", 12.0f, 1, Gdiplus::UnitPixel);
  struct Case {
    int type;
    std::function<void(Probe&)> setup;
    std::function<void(CInst*)> check;
  };
  const Case cases[] = {
      {CT_Float, [](Probe& p) { p.value = 1.5f; }, [](CInst* c) { EXPECT_EQ(c->R2L_GetFloat(1, 0), 1.5f); }},
      {CT_Int, [](Probe& p) { p.number = -4; }, [](CInst* c) { EXPECT_EQ(c->R2L_GetInt(1, 0), -4); }},
      {CT_String, [](Probe& p) { p.text = "t"; }, [](CInst* c) { EXPECT_EQ(c->R2L_GetString(1, 0), CString("t")); }},
      {CT_Boolean, [](Probe& p) { p.flag = true; }, [](CInst* c) { EXPECT_TRUE(c->R2L_GetBoolean(1, 0)); }},
      {CT_Colour, [](Probe& p) { p.colour = 0x80FF0000u; }, [](CInst* c) { EXPECT_EQ(*c->R2L_GetColor(1, 0), 0x80FF0000u); }},
      {CT_Area, [](Probe& p) { p.area = {1, 2, 3, 4}; }, [](CInst* c) { EXPECT_EQ(c->R2L_GetArea(1, 0)->Width, 3.0f); }},
      {CT_Pen, [&pen](Probe& p) { p.pen = &pen; },
       [](CInst* c) {
         Gdiplus::Pen* served = c->R2L_GetPen(1, 2.0f, 0);
         ASSERT_NE(served, nullptr);
         EXPECT_FLOAT_EQ(served->GetWidth(), 6.0f);
         EXPECT_EQ(served->GetDashStyle(), Gdiplus::DashStyleDash);
       }},
      {CT_Font, [&font](Probe& p) { p.font = &font; },
       [](CInst* c) {
         Gdiplus::Font* served = c->R2L_GetFont(1, 2.0f, 0);
         ASSERT_NE(served, nullptr);
         EXPECT_FLOAT_EQ(served->GetSize(), 24.0f);
       }},
      {CT_StringFormat, [](Probe&) {}, [](CInst* c) { EXPECT_NE(c->R2L_GetStringFormat(1, 0), nullptr); }},
      {CT_FloatArray, [](Probe& p) { p.floats = {1, 2}; }, [](CInst* c) { EXPECT_EQ(c->R2L_GetFloatArray(1, 0)->size(), 2u); }},
      {CT_IntArray, [](Probe& p) { p.ints = {3}; }, [](CInst* c) { EXPECT_EQ(*c->R2L_GetIntArray(1, 0), IntArray{3}); }},
      {CT_StringArray, [](Probe& p) { p.hasArray = false; }, [](CInst* c) { EXPECT_TRUE(c->R2L_GetStringArray(1, 0)->empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CInst* ts = Make(1053);
    Feed(ts, 0, c.type, c.setup);
    Probe* sink = Watch(ts);
    Fire(ts, 0);  // the value input passes nothing on
    EXPECT_TRUE(sink->fired.empty());
    Fire(ts, 1);
    EXPECT_EQ(sink->fired.size(), 1u);
    c.check(ts);
    ExpectRoundTrip(ts, 1053);
  }
  // Nothing linked: the sample holds nothing and the output still fires.
  CInst* empty = Make(1053);
  Probe* sink = Watch(empty);
  Fire(empty, 1);
  EXPECT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(empty->R2L_GetFloat(NewId(), 0), 0.0f);
}

TEST_F(ValuesTest, TSwitchRecordsByVersion) {
  CInst* ts = Make(90);
  EXPECT_EQ(ts->GetTypeId(), 1053);
  EXPECT_EQ(LoadStateBytes(ts, I32Bytes({5}), 100), 0u);  // an old record: the value alone
  EXPECT_EQ(ts->R2L_GetInt(NewId(), 0), 5);
  FeedInt(ts, 0, 12);
  Fire(ts, 1);
  std::vector<uint8_t> expected = I32Bytes({2, CT_Int, CT_Trigger, 1, CT_Int, 0, 0, 12});  // loading empties the fixed list
  EXPECT_EQ(StateBytes(ts), expected);
  // Version 149: the middle layout of the base record; an area before 128 stays empty.
  std::vector<uint8_t> middle{1};
  PutI32(middle, CT_Float);
  PutF32(middle, 2.5f);
  CInst* mid = Make(1053);
  EXPECT_EQ(LoadStateBytes(mid, middle, 149), 0u);
  EXPECT_EQ(mid->R2L_GetFloat(NewId(), 0), 2.5f);
  CInst* area = Make(129);
  EXPECT_EQ(LoadStateBytes(area, {}, 127), 0u);
  ASSERT_NE(area->R2L_GetArea(NewId(), 0), nullptr);
  EXPECT_EQ(area->R2L_GetArea(NewId(), 0)->Width, 0.0f);
  // Damaged records of an array-holding T-switch.
  CInst* arrays = Make(497);
  FeedInts(arrays, 0, {1, 2});
  Fire(arrays, 1);
  const std::vector<uint8_t> good = StateBytes(arrays);
  ExpectDamagedRecordsFail(1053, good, {0, 12, 20, 28, 32});
}

}  // namespace
