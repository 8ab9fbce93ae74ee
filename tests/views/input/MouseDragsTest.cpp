// Drag components behind a mouse area under a real front panel: accumulation from the start value
// and the whole travel, clamping with the minimum winning, scale changes in mid-drag, set
// triggers, output order, stored values, pointer hiding and re-centring at the work area's edge
// (headless pointer and work area), and the absolute drag taking the mouse at its left-down.
#include <tuple>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/Pointer.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/input/InstMouseDrags.h"
#include "views/input/InstMouseEvents.h"

namespace {

namespace Acu = MouseDragAcuPins;

// Places a mouse area of 40 by 30 units under the panel and links drag components behind it. The
// tests send events to the panel, so a drag sees them after the area has passed them on.
class MouseDragTest : public MouseInputTest {
 public:
  MouseDragTest() {
    area = Below(65);
    FeedArea(area, MouseAreaPins::In::kArea, Gdiplus::RectF(0, 0, 40, 30));
  }
  // The work area set by a test outlives the fixture, so it is cleared here before the next test
  // can meet it.
  ~MouseDragTest() override { ClearHeadlessWorkArea(); }

  template <typename T>
  T* Drag(int type) {
    T* drag = Make<T>(type);
    Connect(area->GetOutputAt(0), drag->GetInput(0));
    return drag;
  }
  // An accumulating X drag with its range and scale fed by probes.
  CInstMouseDragAcu* AcuX(float minimum, float maximum, float scale, int cursorMode = 0) {
    auto* drag = Drag<CInstMouseDragAcu>(110);
    FeedFloat(drag, Acu::In::kMinimum, minimum);
    FeedFloat(drag, Acu::In::kMaximum, maximum);
    // Holds the scale probe of the latest drag made here; a second call in the same test replaces
    // it.
    scaleFeed = FeedFloat(drag, Acu::In::kScale, scale);
    FeedInt(drag, Acu::In::kCursorMode, cursorMode);
    return drag;
  }
  void SetValue(CInst* drag, int input, float value) {
    ViewProbe* feed = FeedFloat(drag, input, value);
    // Sends the value under a new trigger id, since the component acts once per id and would
    // ignore a repeated one.
    feed->GetOutputAt(0)->Trigger(NewId());
  }

  CInst* area = nullptr;
  ViewProbe* scaleFeed = nullptr;
};

TEST_F(MouseDragTest, AccumulatesFromTheStartValueAndTheWholeTravel) {
  CInstMouseDragAcu* drag = AcuX(0, 10, 0.5f);
  SetValue(drag, Acu::In::kSetValue, 4);
  ASSERT_FLOAT_EQ(drag->GetValue(), 4.0f);
  Send(GMEK_LeftDown, 2, 5);
  // (pointer x, value): clamped values do not become the base of later moves.
  for (auto [x, value] : {std::pair{8.0f, 7.0f}, {18.0f, 10.0f}, {16.0f, 10.0f}, {12.0f, 9.0f}}) {
    // Each value is the start value plus the whole travel times the scale, then clamped. At x 18
    // that is 4 + 16 * 0.5 = 12, cut to 10; at x 12 it is 4 + 10 * 0.5 = 9. Building on the
    // clamped 10 from x 16 would give 8 instead. The 20 units of travel in y must have no effect.
    Send(GMEK_CapturedMove, x, 25);
    EXPECT_FLOAT_EQ(drag->R2L_GetFloat(NewId(), Acu::Out::kValue), value) << x;
  }
  Release(12, 25);
  EXPECT_FALSE(drag->R2L_GetBoolean(NewId(), Acu::Out::kDragging));
  // The next drag starts from where the value stands.
  Send(GMEK_LeftDown, 0, 0);
  // Starts from the 9 left by the last drag: 9 - 4 * 0.5 = 7.
  Send(GMEK_CapturedMove, -4, 0);
  EXPECT_FLOAT_EQ(drag->GetValue(), 7.0f);
  Release(-4, 0);
}

TEST_F(MouseDragTest, MinimumWinsAndAScaleChangeRebasesTheValue) {
  CInstMouseDragAcu* crossed = AcuX(5, 2, 1);
  Send(GMEK_LeftDown, 1, 1);
  for (float x : {-30.0f, 1.0f, 30.0f}) {
    // With the minimum 5 above the maximum 2, the raw values run from -31 to 29. The high one is
    // cut to 2 and must then still be raised to 5, so the minimum has to be applied last.
    Send(GMEK_CapturedMove, x, 1);
    EXPECT_FLOAT_EQ(crossed->GetValue(), 5.0f) << x;
  }
  Release(30, 1);

  CInstMouseDragAcu* drag = AcuX(0, 100, 1);
  Send(GMEK_LeftDown, 0, 0);
  Send(GMEK_CapturedMove, 4, 0);
  EXPECT_FLOAT_EQ(drag->GetValue(), 4.0f);
  scaleFeed->value = 2;
  // The result is 4 + 5 * 2 = 14. Keeping the old base would give 10, and measuring from the last
  // move would give 6.
  Send(GMEK_CapturedMove, 5, 0);  // base 4, travel still measured from the start point
  EXPECT_FLOAT_EQ(drag->GetValue(), 14.0f);
  Release(5, 0);
}

TEST_F(MouseDragTest, OutputsFireInOrderAndTheYVariantFollowsY) {
  CInstMouseDragAcu* drag = AcuX(-100, 100, 1);
  ViewProbe* fired = Watch(drag, {Acu::Out::kValue, Acu::Out::kBeforeMove, Acu::Out::kAfterMove, Acu::Out::kEnded,
                                  Acu::Out::kDragging});
  const CGuiMouseEvent down = Send(GMEK_LeftDown, 3, 3);
  EXPECT_TRUE(down.handled);
  // Pressing the button starts the drag without moving the value, so the value and move outputs
  // stay quiet.
  EXPECT_EQ(Fired(fired), std::vector<int>({Acu::Out::kDragging}));
  EXPECT_TRUE(drag->R2L_GetBoolean(NewId(), Acu::Out::kDragging));
  fired->triggers.clear();
  Send(GMEK_CapturedMove, 5, 9);
  EXPECT_EQ(Fired(fired), std::vector<int>({Acu::Out::kBeforeMove, Acu::Out::kValue, Acu::Out::kAfterMove}));
  fired->triggers.clear();
  Release(5, 9);
  // The release makes one last move before it reports the end, so a chain on the ended output
  // reads the final value. The dragging output comes after everything else.
  EXPECT_EQ(Fired(fired), std::vector<int>({Acu::Out::kBeforeMove, Acu::Out::kValue, Acu::Out::kAfterMove, Acu::Out::kEnded,
                                            Acu::Out::kDragging}));
  EXPECT_FLOAT_EQ(drag->GetValue(), 2.0f);
  EXPECT_EQ(synth->GetCaptureHolder(), nullptr);

  auto* vertical = Drag<CInstMouseDragAcu>(108);
  FeedFloat(vertical, Acu::In::kMinimum, -100);
  FeedFloat(vertical, Acu::In::kMaximum, 100);
  FeedFloat(vertical, Acu::In::kScale, 1);
  Send(GMEK_LeftDown, 3, 3);
  Send(GMEK_CapturedMove, 20, 1);
  // Only y counts for this type: 1 - 3 = -2, whatever the 17 units of travel in x.
  EXPECT_FLOAT_EQ(vertical->GetValue(), -2.0f);
  Release(20, 1);
}

TEST_F(MouseDragTest, SetTriggersClampAndActOncePerId) {
  CInstMouseDragAcu* drag = AcuX(0, 10, 1);
  ViewProbe* fired = Watch(drag, {Acu::Out::kValue, Acu::Out::kBeforeMove, Acu::Out::kAfterMove});
  ViewProbe* set = FeedFloat(drag, Acu::In::kSetValue, 25);
  fired->triggers.clear();  // linking triggers the input once
  const TriggerId id = NewId();
  set->GetOutputAt(0)->Trigger(id);
  EXPECT_FLOAT_EQ(drag->GetValue(), 10.0f);
  // Setting a value fires the value output alone, under the id of the trigger; the before and
  // after outputs belong to drags in this component.
  ASSERT_EQ(fired->triggers.size(), 1u);
  EXPECT_EQ(fired->triggers[0], std::make_pair(0, id));
  // The same id on another input first, then on the set input: only the first counts.
  set->value = 3;
  const TriggerId twice = NewId();
  // Triggering the minimum uses up the id, so the set input ignores it and the 3 now on the probe
  // is not taken.
  drag->L2R_TriggerId(twice, Acu::In::kMinimum);
  drag->L2R_TriggerId(twice, Acu::In::kSetValue);
  EXPECT_FLOAT_EQ(drag->GetValue(), 10.0f);

  namespace XY = MouseDragAcuXYPins;
  auto* xy = Drag<CInstMouseDragAcuXY>(111);
  FeedFloat(xy, XY::In::kMaximumX, 10);
  FeedFloat(xy, XY::In::kMaximumY, 5);
  ViewProbe* xyFired = Watch(xy, {XY::Out::kValueX, XY::Out::kValueY, XY::Out::kBeforeMove});
  ViewProbe* setY = FeedFloat(xy, XY::In::kSetY, 9);
  xyFired->triggers.clear();
  const TriggerId yId = NewId();
  setY->GetOutputAt(0)->Trigger(yId);
  setY->GetOutputAt(0)->Trigger(yId);
  // The second trigger with the same id adds nothing. Unlike the one-axis drag, setting y here
  // also fires the before-move output, while x stays quiet.
  EXPECT_EQ(Fired(xyFired), std::vector<int>({XY::Out::kValueY, XY::Out::kBeforeMove}));
  EXPECT_FLOAT_EQ(xy->R2L_GetFloat(NewId(), XY::Out::kValueY), 5.0f);
}

TEST_F(MouseDragTest, XYDragMovesBothValuesAndStoresThem) {
  namespace XY = MouseDragAcuXYPins;
  auto* xy = Drag<CInstMouseDragAcuXY>(111);
  for (int i : {XY::In::kMinimumX, XY::In::kMinimumY}) FeedFloat(xy, i, -50);
  for (int i : {XY::In::kMaximumX, XY::In::kMaximumY}) FeedFloat(xy, i, 50);
  FeedFloat(xy, XY::In::kScaleX, 2);
  FeedFloat(xy, XY::In::kScaleY, -1);
  Send(GMEK_LeftDown, 10, 10);
  Send(GMEK_CapturedMove, 13, 14);
  Release(13, 14);
  // Each axis has its own scale: (13 - 10) * 2 = 6 and (14 - 10) * -1 = -4. The two differ, so a
  // mix-up of the axes on loading would show below.
  EXPECT_FLOAT_EQ(xy->R2L_GetFloat(NewId(), XY::Out::kValueX), 6.0f);
  EXPECT_FLOAT_EQ(xy->R2L_GetFloat(NewId(), XY::Out::kValueY), -4.0f);

  CMemFile file;
  {
    // The inner scope closes the archive, which flushes its buffer into the file; the length is
    // right only after that.
    CArchive out(&file, CArchive::store);
    xy->SaveState(out);
  }
  ASSERT_EQ(file.GetLength(), 8u);
  // Writing left the file position at the end, so reading has to start over from the beginning.
  file.Seek(0, CFile::begin);
  auto* copy = Make<CInstMouseDragAcuXY>(111);
  {
    CArchive in(&file, CArchive::load);
    copy->LoadState(in, 161);
  }
  EXPECT_FLOAT_EQ(copy->R2L_GetFloat(NewId(), XY::Out::kValueX), 6.0f);
  EXPECT_FLOAT_EQ(copy->R2L_GetFloat(NewId(), XY::Out::kValueY), -4.0f);
}

TEST_F(MouseDragTest, CursorModeOneRecentresAtTheWorkAreaEdgeAndRestoresThePointer) {
  SetHeadlessWorkArea(CRect(0, 0, 200, 100));
  SetCursorPos(100, 50);
  const int shown = GetCursorShowCount();
  CInstMouseDragAcu* drag = AcuX(0, 1000, 1, 1);
  Send(GMEK_LeftDown, 10, 10);
  EXPECT_EQ(GetCursorShowCount(), shown - 1);
  // The headless pointer does not follow the sent events, so the test moves it by hand. Its
  // position is in screen pixels, while the events carry view units.
  SetCursorPos(150, 50);
  Send(GMEK_CapturedMove, 16, 10);
  EXPECT_FLOAT_EQ(drag->GetValue(), 6.0f);
  CPoint p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 150);  // not at an edge yet
  SetCursorPos(196, 50);  // past right - 5
  Send(GMEK_CapturedMove, 20, 10);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 100);  // back where the drag began
  // The pointer came back to the start point: the value carries on from 10.
  Send(GMEK_CapturedMove, 13, 10);
  // Before the jump the value was 20 - 10 = 10, which becomes the new base: 10 + (13 - 10) = 13.
  // Without the new base the value would fall back to 3.
  EXPECT_FLOAT_EQ(drag->GetValue(), 13.0f);
  // Moves the pointer off the start point, so that finding it there after the release proves it
  // was put back.
  SetCursorPos(120, 60);
  Release(13, 10);
  GetCursorPos(&p);
  EXPECT_EQ(p, CPoint(100, 50));
  EXPECT_EQ(GetCursorShowCount(), shown);
}

TEST_F(MouseDragTest, OtherCursorModesHideWithoutJumps) {
  SetHeadlessWorkArea(CRect(0, 0, 200, 100));
  SetCursorPos(100, 50);
  const int shown = GetCursorShowCount();
  auto* drag = Drag<CInstMouseDrag>(55);
  FeedInt(drag, MouseDragPins::In::kCursorMode, 2);
  Send(GMEK_LeftDown, 1, 1);
  EXPECT_EQ(GetCursorShowCount(), shown - 1);
  // This lies past the same edge that made mode 1 jump, but here the pointer must stay at 199
  // through the move and after the release.
  SetCursorPos(199, 50);
  Send(GMEK_CapturedMove, 9, 1);
  Release(9, 1);
  CPoint p;
  GetCursorPos(&p);
  EXPECT_EQ(p, CPoint(199, 50));
  EXPECT_EQ(GetCursorShowCount(), shown);
}

TEST_F(MouseDragTest, AbsoluteDragTakesTheMouseUnlessAnotherHoldsIt) {
  auto* abs = Drag<CInstMouseDragAbs>(102);
  ViewProbe* fired = Watch(abs, {MouseDragAbsPins::Out::kX, MouseDragAbsPins::Out::kY});
  ViewProbe* above = NewProbe();  // stands in for whoever held the mouse before
  synth->SetCaptureHolder(above);
  Send(GMEK_LeftDown, 2, 2);
  Send(GMEK_CapturedMove, 7, 8);
  // The left-down came while another held the mouse, so no drag began and the move has nothing to
  // report.
  EXPECT_TRUE(fired->triggers.empty());
  synth->SetCaptureHolder(nullptr);
  Send(GMEK_LeftDown, 2, 2);
  EXPECT_EQ(synth->GetCaptureHolder(), abs);
  Send(GMEK_CapturedMove, 7, 8);
  // The list covers the left-down as well: taking the mouse fires neither output, and the first
  // move fires x, then y.
  EXPECT_EQ(Fired(fired), std::vector<int>({0, 1}));
  EXPECT_FLOAT_EQ(abs->R2L_GetFloat(NewId(), MouseDragAbsPins::Out::kX), 7.0f);
  EXPECT_EQ(abs->R2L_GetInt(NewId(), MouseDragAbsPins::Out::kY), 8);
  Release(7, 8);
  fired->triggers.clear();
  // The release ended the drag, so a later move must not reach the outputs.
  Send(GMEK_CapturedMove, 9, 9);
  EXPECT_TRUE(fired->triggers.empty());
}

}  // namespace
