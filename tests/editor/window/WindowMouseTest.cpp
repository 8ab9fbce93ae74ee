// The schematic window's mouse headless: the wheel's zoom and scroll, what reaches components
// outside the editor (a module's GUI alone: press, release, wheel), and in the editor the press,
// release and double-click decisions with the gestures they start: a link from an output, an
// input's link picked up, a move kept inside the module's extent and recorded once.
#include <cmath>

#include "editor/undo/Action.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/GuiMouseEvent.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

// A module whose whole box is GUI: it notes the mouse records that reach it.
class GuiModule : public CInstCustom {
 public:
  GuiModule(CInstCustom* parent, int x, int y) : CInstCustom(1, parent->GetSynth(), parent, x, y) {}
  int HitTestGui(Gdiplus::PointF) override { return 7; }
  void OnMouseEvent(CGuiMouseEvent* event) override {
    kinds.push_back(event->kind);
    event->handled = true;
  }
  std::vector<int32_t> kinds;
};

// A value component whose body is GUI.
class GuiValue : public ProbeInst {
 public:
  using ProbeInst::ProbeInst;
};

class WindowMouseTest : public WindowTest {
 protected:
  CPoint Centre(CInst* inst) {
    const Gdiplus::RectF r =
        wnd->GetView().SchematicRectToClient(CInstHandle(inst).GetScaledRect(wnd->GetView().GetGridSize()));
    return CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
  }
  CPoint Pin(CInst* inst, int pin) {
    const Gdiplus::PointF p =
        wnd->GetView().SchematicToClient(CInstHandle(inst).GetPinPosition(pin, wnd->GetView().GetGridSize()));
    return CPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
  }
  Gdiplus::PointF Scroll() {
    Gdiplus::PointF s;
    wnd->GetView().GetScroll(s);
    return s;
  }
  void Drag(CPoint from, CPoint to, UINT keys = 0) {
    HeadlessInput::MouseMove(W(), from, keys);
    HeadlessInput::MouseDown(W(), from, HeadlessInput::Button::Left, keys);
    HeadlessInput::MouseMove(W(), CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), keys | MK_LBUTTON);
    HeadlessInput::MouseMove(W(), to, keys | MK_LBUTTON);
    HeadlessInput::MouseUp(W(), to, HeadlessInput::Button::Left, keys);
  }
};

// Ctrl+wheel zooms by a fifth up (rounded up) or down (rounded down) within 1 .. 200, bringing the
// schematic point under the pointer to the window's centre; the scroll is
// round((S + P) x N / g) - C, at least 0.
TEST_F(WindowMouseTest, CtrlWheelZoomsAboutThePointer) {
  Open();
  WindowSystem::Instance().SetFocus(W());
  struct Case {
    float grid;
    float sx, sy;
    int px, py, delta;
    float grid2, sx2, sy2;
  };
  const Case cases[] = {
      {8, 0, 0, 400, 300, 120, 10, 100, 75},     // 8 -> 10
      {8, 0, 0, 400, 300, -120, 6, 0, 0},        // 8 -> 6; the scroll stays at 0
      {8, 800, 400, 100, 50, 120, 10, 725, 263},  // round(900 x 10 / 8) - 400, round(562.5) - 300
      {8, 800, 400, 100, 50, -120, 6, 275, 38},   // round(675) - 400, round(337.5) - 300
      {199, 0, 0, 400, 300, 120, 200, 2, 2},      // ceil(238.8) is limited to 200
      {200, 16, 16, 400, 300, 120, 200, 16, 16},  // at the limit nothing changes
      {2, 0, 0, 400, 300, -120, 1, 0, 0},
      {1, 8, 8, 400, 300, -120, 1, 8, 8},         // floor(1 / 1.2) = 0 is raised to 1: no change
  };
  for (const Case& c : cases) {
    wnd->GetView().SetGridSize(c.grid, false);
    wnd->GetView().SetScroll(c.sx, c.sy, false);
    HeadlessInput::Wheel(W(), CPoint(c.px, c.py), c.delta, MK_CONTROL);
    EXPECT_EQ(wnd->GetView().GetGridSize(), c.grid2) << c.grid << " " << c.delta;
    EXPECT_EQ(Scroll().X, c.sx2) << c.grid << " " << c.delta;
    EXPECT_EQ(Scroll().Y, c.sy2) << c.grid << " " << c.delta;
  }
}

// Without Ctrl a notch scrolls 2 grid units against the wheel: vertically, with Shift horizontally.
TEST_F(WindowMouseTest, TheWheelScrollsTwoGridUnitsANotch) {
  Open();
  WindowSystem::Instance().SetFocus(W());
  struct Case {
    int delta;
    UINT keys;
    float sx, sy;
  };
  for (const Case& c : {Case{120, 0, 80, 64}, Case{-120, 0, 80, 96}, Case{240, 0, 80, 48}, Case{120, MK_SHIFT, 64, 80},
                        Case{-360, MK_SHIFT, 128, 80}}) {
    wnd->GetView().SetScroll(80, 80, false);
    HeadlessInput::Wheel(W(), CPoint(500, 500), c.delta, c.keys);
    EXPECT_EQ(Scroll().X, c.sx) << c.delta << " " << c.keys;
    EXPECT_EQ(Scroll().Y, c.sy) << c.delta << " " << c.keys;
  }
  // At the top the scroll stays at 0.
  wnd->GetView().SetScroll(0, 0, false);
  HeadlessInput::Wheel(W(), CPoint(500, 500), 120);
  EXPECT_EQ(Scroll().Y, 0.0f);
}

// Outside the editor only a module's GUI hears the mouse: a press as kind 0, its release as kinds
// 2 and 1 (then the engine lets go of what waits for the release), the wheel as kind 9, moves over
// it as kind 3. A component that is not a module hears nothing, and nothing is selected or moved.
TEST_F(WindowMouseTest, InThePluginOnlyAModulesGuiHearsTheMouse) {
  RunModeScope mode(ERunMode::Vst2Plugin);
  auto* module = Add(root, new GuiModule(root, 10, 10));
  GuiValue* value = static_cast<GuiValue*>(Add(root, new GuiValue(root, 40, 10)));
  Open();
  WindowSystem::Instance().SetFocus(W());
  const CPoint m = Centre(module);
  engine->AddMouseUpWaiter(module);
  HeadlessInput::MouseMove(W(), m);
  HeadlessInput::MouseDown(W(), m);
  EXPECT_EQ(wnd->GetCaptureHandle().inst, module);
  HeadlessInput::MouseUp(W(), m);
  EXPECT_TRUE(engine->GetMouseUpWaiters().empty());
  HeadlessInput::Wheel(W(), m, 120);
  EXPECT_EQ(module->kinds, (std::vector<int32_t>{GMEK_Move, GMEK_LeftDown, GMEK_CaptureEnd, GMEK_LeftUp, GMEK_Wheel}));

  const CPoint v = Centre(value);
  const int x = value->GetX();
  HeadlessInput::MouseMove(W(), v);
  HeadlessInput::MouseDown(W(), v);
  HeadlessInput::MouseMove(W(), CPoint(v.x + 40, v.y), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), CPoint(v.x + 40, v.y));
  HeadlessInput::Wheel(W(), v, 120);
  HeadlessInput::DoubleClick(W(), v);
  EXPECT_TRUE(value->events.empty());
  EXPECT_EQ(value->GetX(), x);
  EXPECT_TRUE(wnd->GetView().GetSelection().empty());
  EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());
  // Empty space: no band, no gesture.
  HeadlessInput::MouseDown(W(), CPoint(700, 500));
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
  HeadlessInput::MouseUp(W(), CPoint(700, 500));
}

TEST_F(WindowMouseTest, AnOutputDragsANewLinkThatTheReleaseOnAnInputMakes) {
  ValueInst* a = Value(root, 4, 4);
  ValueInst* b = Value(root, 30, 10);
  Open();
  WindowSystem::Instance().SetFocus(W());
  HeadlessInput::MouseDown(W(), Pin(a, 1));
  EXPECT_EQ(wnd->GetDragMode(), DragLink);
  HeadlessInput::MouseMove(W(), CPoint(200, 200), MK_LBUTTON);
  HeadlessInput::MouseMove(W(), Pin(b, 0), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), Pin(b, 0));
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
  ASSERT_TRUE(b->GetInputAt(0)->HasLinks());
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  // Released on nothing: no link, no action.
  Drag(Pin(b, 1), CPoint(700, 550));
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  EXPECT_FALSE(b->GetOutputAt(0)->HasLinks());
  // An input's link picked up and dropped on nothing is deleted; undo brings it back.
  Drag(Pin(b, 0), CPoint(700, 550));
  EXPECT_FALSE(b->GetInputAt(0)->HasLinks());
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 2u);
  wnd->GetUndoStack().Undo();
  EXPECT_TRUE(b->GetInputAt(0)->HasLinks());
  // Dropped on an output, a picked-up link stays where it was and a new link is not made.
  Drag(Pin(b, 0), Pin(a, 1));
  Drag(Pin(a, 1), Pin(b, 1));
  EXPECT_TRUE(b->GetInputAt(0)->HasLinks());
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  // Dropped back on its own input: a reorder to the end of the input's links, one step.
  const size_t done = wnd->GetUndoStack().GetDone().size();
  Drag(Pin(b, 0), Pin(b, 0));
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), done + 1);
  EXPECT_TRUE(b->GetInputAt(0)->HasLinks());
  // An input without links starts no link drag: it is a component press.
  ValueInst* c = Value(root, 30, 30);
  HeadlessInput::MouseDown(W(), Pin(c, 0));
  EXPECT_NE(wnd->GetDragMode(), DragLink);
  HeadlessInput::MouseUp(W(), Pin(c, 0));
}

// A move is shown while it runs and recorded at the release as one offset; it stays within the
// module's 1024 grid units.
TEST_F(WindowMouseTest, AMoveIsRecordedOnceAndKeptInsideTheExtent) {
  ValueInst* a = Value(root, 10, 10);
  Open();
  WindowSystem::Instance().SetFocus(W());
  Drag(Centre(a), CPoint(Centre(a).x + 3 * 8, Centre(a).y + 2 * 8));
  EXPECT_EQ(a->GetX(), 13);
  EXPECT_EQ(a->GetY(), 12);
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  wnd->GetUndoStack().Undo();
  EXPECT_EQ(a->GetX(), 10);
  EXPECT_EQ(a->GetY(), 12 - 2);
  // No offset, no action.
  Drag(Centre(a), Centre(a));
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 0u);
  // Against the left and top edges its bounds (pins and label included) stop at 0.
  Drag(Centre(a), CPoint(1, 1));
  Gdiplus::RectF bounds = wnd->GetView().GetSelectionBounds(false, true, false);
  EXPECT_GE(bounds.X, 0.0f);
  EXPECT_LT(bounds.X, 8.0f);
  EXPECT_GE(bounds.Y, 0.0f);
  EXPECT_LT(bounds.Y, 8.0f);
  // Against the far edge at 1024 grid units minus its width (the view scrolled to the far corner).
  a->SetPosition(1012, 1012);
  wnd->GetView().SetScroll(1010 * 8, 1010 * 8, true);
  wnd->RedrawAll();
  const CPoint from = Centre(a);
  Drag(from, CPoint(from.x + 300, from.y + 200));
  bounds = wnd->GetView().GetSelectionBounds(false, true, false);
  EXPECT_LE(bounds.X + bounds.Width, 1024.0f * 8);
  EXPECT_GT(bounds.X + bounds.Width, 1023.0f * 8);
  EXPECT_LE(bounds.Y + bounds.Height, 1024.0f * 8);
  EXPECT_GT(bounds.Y + bounds.Height, 1023.0f * 8);
}

TEST_F(WindowMouseTest, PressesOnEmptySpaceBandSelectAndADoubleClickThereLeavesTheModule) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 20, 10);
  CInstCustom* inner = Module(root, 40, 40);
  Open();
  WindowSystem::Instance().SetFocus(W());
  // A band drawn rightwards around both selects them.
  Drag(CPoint(Centre(a).x - 60, Centre(a).y - 40), CPoint(Centre(b).x + 60, Centre(b).y + 40));
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 2u);
  // Into the module and out again by a double-click on empty space.
  engine->SetCurrentModule(inner);
  wnd->RedrawAll();
  HeadlessInput::DoubleClick(W(), CPoint(700, 500));
  EXPECT_EQ(engine->GetCurrentModule(), root);
}

}  // namespace

namespace {

class WindowLinkPressTest : public WindowMouseTest {
 protected:
  void SetUp() override {
    WindowMouseTest::SetUp();
    a = Value(root, 4, 4);
    b = Value(root, 40, 20);
    link = root->LinkChildren(a, 0, b, 0);
    Open();
    WindowSystem::Instance().SetFocus(W());
  }
  // A client point on the link's curve halfway between its ends.
  CPoint OnLink() {
    const CLinkHandle h(link);
    const Gdiplus::PointF from = CInstHandle(a).GetPinPosition(1, 8.0f), to = CInstHandle(b).GetPinPosition(0, 8.0f);
    Gdiplus::PointF nearest, normal;
    h.Distance(Gdiplus::PointF((from.X + to.X) / 2, (from.Y + to.Y) / 2), 8.0f, &nearest, &normal);
    const Gdiplus::PointF c = wnd->GetView().SchematicToClient(nearest);
    return CPoint(int(std::lround(c.X)), int(std::lround(c.Y)));
  }
  ValueInst* a = nullptr;
  ValueInst* b = nullptr;
  CLink* link = nullptr;
};

// A plain press on a link drags a new bend point on its curve; the release records the change
// once, and undo takes the point away again.
TEST_F(WindowLinkPressTest, APlainPressDragsABendPointInsertedOnTheCurve) {
  const CPoint at = OnLink();
  HeadlessInput::MouseDown(W(), at);
  ASSERT_EQ(wnd->GetDragMode(), DragBendPoint);
  HeadlessInput::MouseMove(W(), CPoint(at.x, at.y + 40), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), CPoint(at.x, at.y + 40));
  const CLinkHandle h(link);
  ASSERT_TRUE(h.HasBendPoints());
  const std::vector<Gdiplus::PointF> points = h.GetScaledBendPoints(8.0f);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].Y, wnd->GetView().ClientToSchematic(Gdiplus::PointF(0, float(at.y + 40))).Y, 8.0f);
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  wnd->GetUndoStack().Undo();
  EXPECT_FALSE(h.HasBendPoints());
  wnd->GetUndoStack().Redo();
  EXPECT_TRUE(h.HasBendPoints());
  // Shift takes every bend point away as one step; Ctrl deletes the link.
  HeadlessInput::MouseDown(W(), CPoint(at.x, at.y + 40), HeadlessInput::Button::Left, MK_SHIFT);
  HeadlessInput::MouseUp(W(), CPoint(at.x, at.y + 40), HeadlessInput::Button::Left, MK_SHIFT);
  EXPECT_FALSE(h.HasBendPoints());
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 2u);
  const CPoint again = OnLink();
  HeadlessInput::MouseDown(W(), again, HeadlessInput::Button::Left, MK_CONTROL);
  HeadlessInput::MouseUp(W(), again, HeadlessInput::Button::Left, MK_CONTROL);
  EXPECT_FALSE(b->GetInputAt(0)->HasLinks());
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 3u);
  wnd->GetUndoStack().Undo();
  EXPECT_TRUE(b->GetInputAt(0)->HasLinks());
}

// The arrow keys' step: one grid unit, dropped at the extent's edge.
TEST_F(WindowLinkPressTest, NudgingMovesTheSelectionOneGridUnitWithinTheExtent) {
  wnd->GetView().SetSelected(CInstHandle(b), true);
  wnd->NudgeSelection(VK_RIGHT);
  wnd->NudgeSelection(VK_DOWN);
  EXPECT_EQ(b->GetX(), 41);
  EXPECT_EQ(b->GetY(), 21);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 2u);
  wnd->GetView().ClearSelection();
  wnd->GetView().SetSelected(CInstHandle(a), true);
  a->SetPosition(0, 4);
  const Gdiplus::RectF before = wnd->GetView().GetSelectionBounds(false, true, false);
  wnd->NudgeSelection(VK_LEFT);
  EXPECT_EQ(wnd->GetView().GetSelectionBounds(false, true, false).X, before.X);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 2u);
}

}  // namespace
