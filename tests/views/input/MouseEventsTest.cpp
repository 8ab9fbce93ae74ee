// Mouse event components under a real front panel and real links: the mouse area's half-open
// event test and closed hit test, delivery order and the stop flag, the kind-3 copy of drags,
// the capture component, the one-event family, mouse-over and wheel.
#include <tuple>

#include "catalogue/PrimitivePins.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/input/InstMouseDrags.h"
#include "views/input/InstMouseEvents.h"

namespace {

// Input 0's data type is checked along with the counts because the other tests wire components by
// index, for example output 0 of an area into input 0 of a click component.
TEST_F(MouseInputTest, InputTypesAreMadeWithTheirPins) {
  // (type, inputs, outputs, type of input 0)
  const std::tuple<int, int, int, int> types[] = {
      {65, 3, 1, CT_View},   {426, 3, 1, CT_Mouse},  {89, 1, 3, CT_Mouse},   {213, 1, 3, CT_Mouse},
      {209, 1, 3, CT_Mouse}, {333, 1, 3, CT_Mouse},  {334, 1, 3, CT_Mouse},  {335, 1, 3, CT_Mouse},
      {222, 1, 2, CT_Mouse}, {225, 2, 1, CT_View},   {499, 2, 1, CT_Mouse},  {1111, 1, 1, CT_Mouse},
      {55, 2, 4, CT_Mouse},  {102, 1, 2, CT_Mouse},  {110, 6, 5, CT_Mouse},  {108, 6, 5, CT_Mouse},
      {111, 10, 6, CT_Mouse}, {662, 5, 5, CT_View},  {253, 2, 1, CT_String}, {329, 2, 0, CT_Boolean},
  };
  for (const auto& [type, inputs, outputs, first] : types) {
    CInst* inst = Make(type);
    // A fatal check, since the next lines call through the pointer; the type number in the message
    // says which row failed.
    ASSERT_NE(inst, nullptr) << type;
    EXPECT_EQ(inst->GetInputCount(), inputs) << type;
    EXPECT_EQ(inst->GetOutputCount(), outputs) << type;
    EXPECT_EQ(inst->GetInput(0)->GetDataType(), first) << type;
  }
}

TEST_F(MouseInputTest, AreaPassesHalfOpenEventsAndAnswersClosedHitQueries) {
  CInst* area = Below(65);
  // The rectangle is x, y, width, height, so it covers 2 to 12 across and 3 to 8 down. For events
  // the left and top edges belong to it and the right and bottom edges do not: (2, 3) passes,
  // while (12, 5) and (5, 8) are dropped.
  FeedArea(area, MouseAreaPins::In::kArea, Gdiplus::RectF(2, 3, 10, 5));
  // The text fed here holds a backslash and an n as two characters; the hit query below must
  // return them as one real line break.
  FeedString(area, MouseAreaPins::In::kTooltip, "first\\nsecond");
  ViewProbe* behind = NewProbe();
  Connect(area->GetOutputAt(MouseAreaPins::Out::kMouse), behind->AddIn(CT_Mouse));
  // (kind, x, y, passes)
  const std::tuple<int, float, float, bool> cases[] = {
      {GMEK_LeftDown, 2, 3, true},    {GMEK_LeftDown, 11.9f, 7.9f, true}, {GMEK_LeftDown, 12, 5, false},
      {GMEK_LeftDown, 5, 8, false},   {GMEK_RightUp, 1.9f, 5, false},     {GMEK_Wheel, 5, 5, true},
      {GMEK_FilesDropped, 5, 5, true},
  };
  for (const auto& [kind, x, y, passes] : cases) {
    // The probe keeps adding to its record, so it is emptied for each case and the count below
    // belongs to one event.
    behind->mousePositions.clear();
    Send(kind, x, y);
    EXPECT_EQ(behind->mousePositions.size(), passes ? 1u : 0u) << kind << " at " << x << ", " << y;
  }
  // The right and bottom edges count for hit queries, with the tooltip's line break expanded.
  for (Gdiplus::PointF p : {Gdiplus::PointF(12, 8), Gdiplus::PointF(2, 3)}) {
    // The point (12, 8) is the far corner, which an event would miss, but a hit query there must
    // still be answered.
    const GuiHitInfo* hit = AsHitInfo(panel->L2R_GetMousePositionInfo(NewId(), p, 0));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->cursor, 0);
    EXPECT_STREQ(hit->tooltip.GetString(), "first\nsecond");
  }
  // Just past the closed right edge, and the probe behind has no answer of its own yet, so the
  // result is null.
  EXPECT_EQ(panel->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(12.01f, 8), 0), nullptr);
  // A component behind the area that answers wins.
  GuiHitInfo own{7, "own"};
  behind->hit = AsPositionInfo(&own);
  // The point lies outside the area's rectangle, so the answer can only come from behind it.
  // Comparing addresses shows that the probe's own object is handed through, so that object has to
  // outlive the query.
  EXPECT_EQ(AsHitInfo(panel->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(30, 20), 0)), &own);
}

TEST_F(MouseInputTest, AreaWithoutAnAreaPassesOnlyMovesAndCaptureEvents) {
  CInst* area = Below(65);
  ViewProbe* behind = NewProbe();
  Connect(area->GetOutputAt(MouseAreaPins::Out::kMouse), behind->AddIn(CT_Mouse));
  // Set before a plain move is sent through the panel; the clicks in these tests are sent without
  // it.
  FeedBool(panel, FrontPanelPins::In::kMouseMoves, true);
  Send(GMEK_LeftDown, 1, 1);
  EXPECT_TRUE(behind->mousePositions.empty());
  Send(GMEK_Move, 1, 1);
  EXPECT_EQ(behind->mousePositions.size(), 1u);
  // The same point that just let a move through gives no hit answer: without a rectangle there is
  // nothing to hit, whatever events pass.
  EXPECT_EQ(panel->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(1, 1), 0), nullptr);
}

TEST_F(MouseInputTest, LaterAreaSeesTheClickFirstAndAHandledClickStopsThere) {
  CInst* earlier = Below(65);
  CInst* later = Below(65);
  // Both areas get the same rectangle, so position cannot decide who receives the click; creation
  // order and the handled state do.
  for (CInst* a : {earlier, later}) FeedArea(a, MouseAreaPins::In::kArea, Gdiplus::RectF(0, 0, 10, 10));
  CInst* earlierDown = Make(89);
  Connect(earlier->GetOutputAt(0), earlierDown->GetInput(0));
  ViewProbe* earlierFired = Watch(earlierDown, {MouseClickPins::Out::kTrigger});
  // Only a move component behind the later area: it does not take the click.
  CInst* move = Make(222);
  Connect(later->GetOutputAt(0), move->GetInput(0));
  // The later area lets the click in, but the move component behind it leaves the event unhandled,
  // so delivery goes on to the earlier area.
  Send(GMEK_LeftDown, 4, 5);
  EXPECT_EQ(earlierFired->triggers.size(), 1u);
  // A click component behind the later area takes it; the earlier area never sees it.
  CInst* laterDown = Make(89);
  Connect(later->GetOutputAt(0), laterDown->GetInput(0));
  ViewProbe* laterFired = Watch(laterDown, {MouseClickPins::Out::kX, MouseClickPins::Out::kY, MouseClickPins::Out::kTrigger});
  const CGuiMouseEvent event = Send(GMEK_LeftDown, 4, 5);
  // All three watched outputs fire for one click, in the order X, Y, trigger.
  EXPECT_EQ(Fired(laterFired), std::vector<int>({0, 1, 2}));
  EXPECT_TRUE(event.handled);
  EXPECT_TRUE(event.stop);
  // This probe is not cleared between the clicks, so a count still at 1 means the second click did
  // not reach the earlier area.
  EXPECT_EQ(earlierFired->triggers.size(), 1u);
  EXPECT_FLOAT_EQ(laterDown->R2L_GetFloat(NewId(), MouseClickPins::Out::kX), 4.0f);
  EXPECT_FLOAT_EQ(laterDown->R2L_GetFloat(NewId(), MouseClickPins::Out::kY), 5.0f);
}

TEST_F(MouseInputTest, DragInsideAnAreaReachesTheDragAndAMoveCopyReachesMoveComponents) {
  CInst* area = Below(65);
  FeedArea(area, MouseAreaPins::In::kArea, Gdiplus::RectF(0, 0, 10, 10));
  auto* drag = Make<CInstMouseDrag>(55);
  auto* move = Make<CInstMouseMove>(222);
  // Both components hang on the same area output, so one event sent through the panel can show
  // what each of them receives.
  Connect(area->GetOutputAt(0), move->GetInput(0));
  Connect(area->GetOutputAt(0), drag->GetInput(0));
  ViewProbe* dragFired = Watch(drag, {MouseDragPins::Out::kX, MouseDragPins::Out::kY, MouseDragPins::Out::kDragging,
                                      MouseDragPins::Out::kTrigger});
  EXPECT_TRUE(Send(GMEK_LeftDown, 2, 2).handled);
  // The press sets the position and starts the drag, so X, Y, the dragging state and the trigger
  // all fire.
  EXPECT_EQ(Fired(dragFired), std::vector<int>({0, 1, 2, 3}));
  // The capture is recorded in two places, the holder in the synth and the link in the panel; the
  // release further down must clear both.
  EXPECT_EQ(synth->GetCaptureHolder(), drag);
  EXPECT_NE(panel->GetCaptureLink(), nullptr);
  dragFired->triggers.clear();
  // Outside the area the drag still follows; the move component sees the plain-move copy.
  const CGuiMouseEvent moved = Send(GMEK_CapturedMove, 15, -3);
  // The point (15, -3) is outside the 10 by 10 area, so the event gets through because of the
  // capture and not the rectangle.
  EXPECT_TRUE(moved.handled);
  // The sender's event keeps its kind even though the move component was given a plain move, so
  // the conversion must work on a copy.
  EXPECT_EQ(moved.kind, GMEK_CapturedMove);
  // Output 2 is missing because the drag was already on: the dragging state fires when it changes,
  // not on each move.
  EXPECT_EQ(Fired(dragFired), std::vector<int>({0, 1, 3}));
  EXPECT_FLOAT_EQ(drag->R2L_GetFloat(NewId(), MouseDragPins::Out::kX), 15.0f);
  EXPECT_EQ(drag->R2L_GetInt(NewId(), MouseDragPins::Out::kY), -3);
  EXPECT_FLOAT_EQ(move->R2L_GetFloat(NewId(), MouseClickPins::Out::kX), 15.0f);
  dragFired->triggers.clear();
  Release(15, -3);
  // The release is at the last dragged position; X and Y stay quiet and just the dragging state
  // and the trigger fire.
  EXPECT_EQ(Fired(dragFired), std::vector<int>({2, 3}));
  EXPECT_FALSE(drag->R2L_GetBoolean(NewId(), MouseDragPins::Out::kDragging));
  EXPECT_EQ(synth->GetCaptureHolder(), nullptr);
  EXPECT_TRUE(synth->GetMouseUpWaiters().empty());
  EXPECT_EQ(panel->GetCaptureLink(), nullptr);
  // No capture left: a further drag move reaches nobody.
  dragFired->triggers.clear();
  Send(GMEK_CapturedMove, 3, 3);
  EXPECT_TRUE(dragFired->triggers.empty());
}

TEST_F(MouseInputTest, CaptureComponentTurnsDragsIntoMovesAndActsOncePerId) {
  CInst* area = Below(65);
  FeedArea(area, MouseAreaPins::In::kArea, Gdiplus::RectF(0, 0, 10, 10));
  auto* capture = Make<CInstMouseCapture>(426);
  Connect(area->GetOutputAt(0), capture->GetInput(0));
  ViewProbe* behind = NewProbe();
  Connect(capture->GetOutputAt(0), behind->AddIn(CT_Mouse));
  // A left-up component tells whether the capture end arrived as a left-up.
  auto* up = Make<CInstMouseLUp>(213);
  // The left-up component shares the output with the probe. It fires for left-up alone, so its
  // trigger reveals which kind the capture component passed on.
  Connect(capture->GetOutputAt(0), up->GetInput(0));
  ViewProbe* upFired = Watch(up, {MouseClickPins::Out::kTrigger});

  const TriggerId id = NewId();
  capture->L2R_TriggerId(id, MouseCapturePins::In::kCapture);
  EXPECT_TRUE(capture->IsCapturing());
  EXPECT_EQ(synth->GetCaptureHolder(), capture);
  EXPECT_EQ(synth->GetMouseUpWaiters().size(), 1u);
  // The component acts once per trigger id, so a release with the id that started the capture has
  // no effect. A caller that wants to release must use a new id, as the end of this test does.
  capture->L2R_TriggerId(id, MouseCapturePins::In::kRelease);  // same id: ignored
  EXPECT_TRUE(capture->IsCapturing());

  // The point (20, 20) lies outside the area, so this move arrives through the capture.
  Send(GMEK_CapturedMove, 20, 20);
  ASSERT_EQ(behind->mousePositions.size(), 1u);
  Send(GMEK_CaptureEnd, 20, 20);
  EXPECT_EQ(upFired->triggers.size(), 1u);  // arrived as a left-up
  // The button-up notice empties the waiter list but leaves the component's own capturing state
  // alone; the two are separate.
  synth->OnLButtonUp();
  EXPECT_TRUE(synth->GetMouseUpWaiters().empty());
  EXPECT_TRUE(capture->IsCapturing());  // only the release input ends capturing
  capture->L2R_TriggerId(NewId(), MouseCapturePins::In::kRelease);
  EXPECT_FALSE(capture->IsCapturing());
}

TEST_F(MouseInputTest, OneEventComponentsFireForTheirKindsOnly) {
  // (type, kinds that fire, takes the event)
  const std::tuple<int, std::vector<int>, bool> cases[] = {
      {89, {GMEK_LeftDown}, true},           {213, {GMEK_LeftUp}, true},
      {209, {GMEK_RightDown}, true},         {333, {GMEK_RightUp}, true},
      {334, {GMEK_LeftDoubleClick}, true},   {335, {GMEK_RightDoubleClick}, true},
      {222, {GMEK_Move, GMEK_CapturedMove}, false},
  };
  FeedBool(panel, FrontPanelPins::In::kMouseMoves, true);
  for (const auto& [type, kinds, takes] : cases) {
    CInst* c = Make(type);
    // Outputs 0 and 1 are the position. Type 222 has just these two, while the others add a
    // trigger as output 2.
    std::vector<int> outs = {0, 1};
    if (type != 222) outs.push_back(2);
    ViewProbe* fired = Watch(c, outs);
    // Kinds outside a component's list are sent too, to prove that they neither fire an output nor
    // mark the event handled.
    for (int kind = 0; kind <= 13; ++kind) {
      fired->triggers.clear();
      CGuiMouseEvent event;
      event.kind = kind;
      event.position = Gdiplus::PointF(-1.5f, 2.75f);
      c->L2R_TriggerId3(NewId(), &event, 0);  // straight in: links hold back kinds 2 and 4 without a capture
      const bool match = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
      EXPECT_EQ(Fired(fired), match ? outs : std::vector<int>()) << type << " kind " << kind;
      EXPECT_EQ(event.handled, match && takes) << type << " kind " << kind;
      if (match) {
        EXPECT_FLOAT_EQ(c->R2L_GetFloat(NewId(), 0), -1.5f);
        EXPECT_FLOAT_EQ(c->R2L_GetFloat(NewId(), 1), 2.75f);
        // Index 2 is the trigger output, or one past the last output for type 222; reading it as a
        // float gives 0 in both cases.
        EXPECT_FLOAT_EQ(c->R2L_GetFloat(NewId(), 2), 0.0f);
      }
    }
    // Each fire carries a fresh id.
    if (fired->triggers.size() >= 2) {
      EXPECT_NE(fired->triggers[0].second, fired->triggers[1].second);
    }
  }
  auto* move = Make<CInstMouseMove>(222);
  ViewProbe* src = ProbeAbove(move);
  CGuiMouseEvent event;
  event.kind = GMEK_Move;
  event.position = Gdiplus::PointF(-2.9f, 3e10f);
  src->GetOutputAt(0)->L2R_TriggerId3(NewId(), &event);
  // Conversion cuts toward zero: -2.9 reads as -2, where rounding down would give -3.
  EXPECT_EQ(move->R2L_GetInt(NewId(), 0), -2);
  EXPECT_EQ(move->R2L_GetInt(NewId(), 1), 2147483647);  // saturated, not wrapped
}

TEST_F(MouseInputTest, MouseOverFiresOnChangesAndKeepsItsStateWithoutAnArea) {
  auto* over = Make<CInstMouseOver>(499);
  ViewProbe* source = ProbeAbove(over);
  // The returned probe is kept so that the area can be taken away later in the test.
  ViewProbe* areaFeed = FeedArea(over, MouseOverPins::In::kArea, Gdiplus::RectF(0, 0, 4, 4));
  ViewProbe* fired = Watch(over, {MouseOverPins::Out::kOver});
  auto move = [&](int kind, float x, float y) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(x, y);
    source->GetOutputAt(0)->L2R_TriggerId3(NewId(), &event);
    EXPECT_FALSE(event.handled);
  };
  move(GMEK_Move, 1, 1);
  move(GMEK_CapturedMove, 2, 2);
  // Two moves inside the area give one trigger, because the second does not change the state.
  EXPECT_EQ(fired->triggers.size(), 1u);
  EXPECT_TRUE(over->R2L_GetBoolean(NewId(), 0));
  move(GMEK_LeftDown, 9, 9);  // not a move
  EXPECT_TRUE(over->R2L_GetBoolean(NewId(), 0));
  move(GMEK_Move, 4, 1);  // right edge is outside
  EXPECT_EQ(fired->triggers.size(), 2u);
  EXPECT_FALSE(over->R2L_GetBoolean(NewId(), 0));
  move(GMEK_Move, 1, 1);
  areaFeed->hasArea = false;
  move(GMEK_Move, 9, 9);
  // With no area the move to (9, 9) cannot be judged, so the last state, true, stays. The total of
  // 3 triggers below is enter, leave and enter again.
  EXPECT_TRUE(over->R2L_GetBoolean(NewId(), 0));
  EXPECT_EQ(fired->triggers.size(), 3u);
}

TEST_F(MouseInputTest, WheelStoresNotchesOfBothWheelKinds) {
  auto* wheel = Make<CInstMouseWheel>(1111);
  ViewProbe* source = ProbeAbove(wheel);
  ViewProbe* fired = Watch(wheel, {MouseWheelPins::Out::kWheel});
  // The plain move carries 9 notches and comes last, so the final reading of 2 shows that its
  // value was not stored. The captured wheel's 2 has replaced the earlier -1.5.
  for (auto [kind, notches, fires] : {std::tuple{GMEK_Wheel, -1.5f, true}, std::tuple{GMEK_CapturedWheel, 2.0f, true},
                                      std::tuple{GMEK_Move, 9.0f, false}}) {
    fired->triggers.clear();
    CGuiMouseEvent event;
    event.kind = kind;
    event.wheel = notches;
    source->GetOutputAt(0)->L2R_TriggerId3(NewId(), &event);
    EXPECT_EQ(event.handled, fires);
    EXPECT_EQ(fired->triggers.size(), fires ? 1u : 0u);
  }
  EXPECT_FLOAT_EQ(wheel->R2L_GetFloat(NewId(), 0), 2.0f);
  EXPECT_EQ(wheel->R2L_GetInt(NewId(), 0), 2);
}

}  // namespace
