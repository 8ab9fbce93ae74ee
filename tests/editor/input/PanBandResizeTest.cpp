// The schematic window's view gestures headless: the pan with Alt held (its snapshot of the whole
// module area at small zoom only, the scroll following the pointer, clamped and given back on the
// release), the selection band in both directions with and without Shift, and the resize grip
// (grows only past the edge, shrinks at once, one undoable step).
#include <cmath>

#include "editor/undo/Action.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

// A module whose box (with a front panel, any height) takes the sizes the grip gives it.
class PbrSizedModule : public CInstCustom {
 public:
  PbrSizedModule(CInstCustom* parent, int x, int y) : CInstCustom(1, parent->GetSynth(), parent, x, y) {}
  bool IsResizable() override { return true; }
};

class PanBandResizeTest : public WindowTest {
 protected:
  void TearDown() override {
    for (UINT key : {VK_MENU, VK_SHIFT, VK_CONTROL}) HeadlessInput::KeyUp(key);
    WindowTest::TearDown();
  }
  Gdiplus::PointF Scroll() {
    Gdiplus::PointF s;
    wnd->GetView().GetScroll(s);
    return s;
  }
  // Client pixels of a point in grid units.
  CPoint At(float gx, float gy) {
    const float g = wnd->GetView().GetGridSize();
    const Gdiplus::PointF c = wnd->GetView().SchematicToClient(Gdiplus::PointF(gx * g, gy * g));
    return CPoint(int(std::lround(c.X)), int(std::lround(c.Y)));
  }
  void Drag(CPoint from, std::initializer_list<CPoint> path) {
    HeadlessInput::MouseMove(W(), from);
    HeadlessInput::MouseDown(W(), from);
    CPoint last = from;
    for (CPoint p : path) {
      HeadlessInput::MouseMove(W(), p, MK_LBUTTON);
      last = p;
    }
    HeadlessInput::MouseUp(W(), last);
  }
  std::vector<CInst*> Selected() {
    std::vector<CInst*> out;
    for (const CInstHandle& h : wnd->GetView().GetSelection()) out.push_back(h.inst);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// At 4 pixels per grid unit the pan paints from one picture of the whole area and its margin
// (4 x 1024 + 8 + 4 pixels square); at 5 it repaints live. The scroll follows the pointer from the
// press, never below zero, and the picture goes with the release.
TEST_F(PanBandResizeTest, AnAltDragPansFromASnapshotAtGridFourAndLiveAtFive) {
  struct Row {
    float grid;
    int side;  // 0: no snapshot
  };
  for (const Row& row : {Row{4.0f, 4108}, Row{5.0f, 0}}) {
    SCOPED_TRACE(row.grid);
    root->SetZoom(row.grid);
    Open();
    WindowSystem::Instance().SetFocus(W());
    wnd->GetView().SetScroll(100, 60, true);
    HeadlessInput::KeyDown(VK_MENU);
    HeadlessInput::MouseDown(W(), CPoint(400, 300));
    ASSERT_EQ(wnd->GetDragMode(), DragPan);
    if (row.side) {
      ASSERT_NE(wnd->GetPanSnapshot(), nullptr);
      EXPECT_EQ(int(const_cast<Gdiplus::Bitmap*>(wnd->GetPanSnapshot())->GetWidth()), row.side);
      EXPECT_EQ(int(const_cast<Gdiplus::Bitmap*>(wnd->GetPanSnapshot())->GetHeight()), row.side);
    } else {
      EXPECT_EQ(wnd->GetPanSnapshot(), nullptr);
    }
    HeadlessInput::MouseMove(W(), CPoint(370, 320), MK_LBUTTON);
    EXPECT_EQ(Scroll().X, 130.0f);
    EXPECT_EQ(Scroll().Y, 40.0f);
    HeadlessInput::MouseMove(W(), CPoint(600, 500), MK_LBUTTON);
    EXPECT_EQ(Scroll().X, 0.0f);
    EXPECT_EQ(Scroll().Y, 0.0f);
    HeadlessInput::MouseUp(W(), CPoint(600, 500));
    HeadlessInput::KeyUp(VK_MENU);
    EXPECT_EQ(wnd->GetDragMode(), DragNone);
    EXPECT_EQ(wnd->GetPanSnapshot(), nullptr);
    EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());
    wnd.reset();
  }
}

// The snapshot shows the module where the window shows it: a pixel of a component reads the same
// in the window painted from the snapshot as in the window painted live.
TEST_F(PanBandResizeTest, TheSnapshotPaintsTheModuleAtItsScrolledPlace) {
  root->SetZoom(4.0f);
  Value(root, 60, 40);
  Open();
  WindowSystem::Instance().SetFocus(W());
  wnd->GetView().SetScroll(40, 20, true);
  wnd->RedrawAll();
  Gdiplus::Bitmap live(800, 600, Gdiplus::PixelFormat32bppPARGB), panned(800, 600, Gdiplus::PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(&live);
    wnd->GetView().DrawPlainRegion(&g, Gdiplus::RectF(0, 0, 800, 600));
  }
  HeadlessInput::KeyDown(VK_MENU);
  HeadlessInput::MouseDown(W(), CPoint(400, 300));
  ASSERT_NE(wnd->GetPanSnapshot(), nullptr);
  {
    Gdiplus::Graphics g(&panned);
    wnd->DrawPanSnapshot(&g, Gdiplus::RectF(0, 0, 800, 600));
  }
  HeadlessInput::MouseUp(W(), CPoint(400, 300));
  int differing = 0;
  for (int y = 0; y < 600; y += 3)
    for (int x = 0; x < 800; x += 3) {
      Gdiplus::Color a, b;
      live.GetPixel(x, y, &a);
      panned.GetPixel(x, y, &b);
      if (a.GetValue() != b.GetValue()) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

// Rightwards a band takes what lies wholly inside it, leftwards what it touches, whichever way it
// goes vertically; with Shift it toggles against the selection it started from.
TEST_F(PanBandResizeTest, BandsTakeInsideOrTouchingByDirectionAndShiftToggles) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 30, 10);
  ValueInst* c = Value(root, 50, 10);
  Open();
  WindowSystem::Instance().SetFocus(W());
  const Gdiplus::RectF box = CInstHandle(b).GetScaledRect(8.0f);
  const float bx = box.X / 8, by = box.Y / 8, bw = box.Width / 8, bh = box.Height / 8;
  // Corners: from left of a's middle to the middle of b; and around b only.
  const float midA = (CInstHandle(a).GetScaledRect(8.0f).X + CInstHandle(a).GetScaledRect(8.0f).Width / 2) / 8;
  struct Row {
    const char* name;
    std::vector<CInst*> before;
    bool shift;
    CPoint from, to;
    std::vector<CInst*> after;
  };
  const std::vector<Row> rows = {
      {"rightwards around b", {}, false, At(bx - 1, by - 1), At(bx + bw + 1, by + bh + 1), {b}},
      {"rightwards over half of a and b", {}, false, At(midA, by - 1), At(bx + bw + 1, by + bh + 1), {b}},
      {"leftwards over half of a and b", {}, false, At(bx + bw + 1, by + bh + 1), At(midA, by - 1), {a, b}},
      {"leftwards upwards from inside b", {}, false, At(bx + bw / 2, by + bh + 1), At(midA, by - 1), {a, b}},
      {"rightwards upwards around b", {}, false, At(bx - 1, by + bh + 1), At(bx + bw + 1, by - 1), {b}},
      {"without Shift a band replaces the selection", {c}, false, At(bx - 1, by - 1), At(bx + bw + 1, by + bh + 1), {b}},
      {"Shift adds b to c", {c}, true, At(bx - 1, by - 1), At(bx + bw + 1, by + bh + 1), {b, c}},
      {"Shift takes b out", {b, c}, true, At(bx - 1, by - 1), At(bx + bw + 1, by + bh + 1), {c}},
      {"Shift leftwards toggles a and b", {b}, true, At(bx + bw + 1, by + bh + 1), At(midA, by - 1), {a}},
      {"a click on empty space clears", {a, c}, false, At(bx - 2, by - 3), At(bx - 2, by - 3), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    wnd->GetView().ClearSelection();
    for (CInst* i : row.before) wnd->GetView().SetSelected(CInstHandle(i), true);
    if (row.shift) HeadlessInput::KeyDown(VK_SHIFT);
    const CPoint mid((row.from.x + row.to.x) / 2, (row.from.y + row.to.y) / 2);
    HeadlessInput::MouseMove(W(), row.from);
    HeadlessInput::MouseDown(W(), row.from);
    ASSERT_EQ(wnd->GetDragMode(), DragBand);
    HeadlessInput::MouseMove(W(), mid, MK_LBUTTON);
    HeadlessInput::MouseMove(W(), row.to, MK_LBUTTON);
    // The band's width keeps its sign while it runs.
    if (row.to.x != row.from.x) {
      EXPECT_EQ(wnd->GetBandRect().Width < 0, row.to.x < row.from.x);
    }
    HeadlessInput::MouseUp(W(), row.to);
    if (row.shift) HeadlessInput::KeyUp(VK_SHIFT);
    Advance(1000);  // no double-click with the next press
    std::vector<CInst*> want = row.after;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Selected(), want);
    EXPECT_EQ(wnd->GetDragMode(), DragNone);
  }
  EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());
}

// Moving the pointer back shrinks the selection again: every step starts from the selection
// before the band.
TEST_F(PanBandResizeTest, ABandMovedBackLetsGoOfWhatItLeaves) {
  Value(root, 10, 10);
  ValueInst* b = Value(root, 30, 10);
  Open();
  WindowSystem::Instance().SetFocus(W());
  const CPoint from = At(5, 5);
  HeadlessInput::MouseMove(W(), from);
  HeadlessInput::MouseDown(W(), from);
  HeadlessInput::MouseMove(W(), At(45, 25), MK_LBUTTON);
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 2u);
  HeadlessInput::MouseMove(W(), At(25, 25), MK_LBUTTON);
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 1u);
  HeadlessInput::MouseUp(W(), At(25, 25));
  EXPECT_FALSE(wnd->GetView().IsSelected(CInstHandle(b)));
}

// What a band step repaints is what a whole repaint shows: the window after each step equals the
// window painted whole at that moment from the same layers (the band's sides, the components that
// came and went).
TEST_F(PanBandResizeTest, EachBandStepLeavesTheWindowAsAWholeRepaintWould) {
  std::vector<CInst*> row;
  for (int k = 0; k < 6; ++k) row.push_back(Value(root, 6 + 10 * k, 8 + 3 * k));
  for (int k = 0; k + 1 < 6; ++k) root->LinkChildren(row[k], 0, row[k + 1], 0);
  Open();
  WindowSystem::Instance().SetFocus(W());
  const CPoint from = At(2, 4);
  HeadlessInput::MouseMove(W(), from);
  HeadlessInput::MouseDown(W(), from);
  ASSERT_EQ(wnd->GetDragMode(), DragBand);
  const CPoint path[] = {At(20, 16), At(33, 20), At(47, 27), At(30, 14), At(58, 30), At(12, 10)};
  for (CPoint p : path) {
    SCOPED_TRACE(p.x);
    HeadlessInput::MouseMove(W(), p, MK_LBUTTON);
    std::unique_ptr<Gdiplus::Bitmap> stepped = W()->Snapshot();
    wnd->RedrawRect(0, 0, 800, 600);
    std::unique_ptr<Gdiplus::Bitmap> whole = W()->Snapshot();
    int bad = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if (stepped->GetPixel(x, y).GetValue() != whole->GetPixel(x, y).GetValue()) ++bad;
    EXPECT_EQ(bad, 0);
  }
  HeadlessInput::MouseUp(W(), At(12, 10));
}

// The grip: outward moves do nothing until the pointer passes the right or bottom edge, inward
// moves shrink at once (never below two units), and the release records the whole change once.
TEST_F(PanBandResizeTest, TheGripGrowsPastTheEdgeShrinksAtOnceAndRecordsOneStep) {
  auto* m = Add(root, new PbrSizedModule(root, 10, 10));
  AddFrontPanel(m);
  CInstHandle(m).ResizeBy(Gdiplus::PointF(4, 4));
  Open();
  WindowSystem::Instance().SetFocus(W());
  wnd->GetView().SetSelected(CInstHandle(m), true);
  const SIntRect start = CInstHandle(m).GetRect();
  const float right = float(start.x + start.width), bottom = float(start.y + start.height);
  const CPoint grip = At(right - 0.5f, bottom - 0.5f);
  HeadlessInput::MouseMove(W(), grip);
  HeadlessInput::MouseDown(W(), grip);
  ASSERT_EQ(wnd->GetDragMode(), DragResize);
  // Outward but still inside the box's last unit: nothing.
  HeadlessInput::MouseMove(W(), CPoint(grip.x + 3, grip.y + 3), MK_LBUTTON);
  EXPECT_EQ(CInstHandle(m).GetRect(), start);
  // Past the edges by three units: grown by about that.
  HeadlessInput::MouseMove(W(), At(right + 3, bottom + 3), MK_LBUTTON);
  SIntRect now = CInstHandle(m).GetRect();
  EXPECT_GE(now.width, start.width + 2);
  EXPECT_GE(now.height, start.height + 2);
  // Back inward by five units: smaller than at the start straight away.
  HeadlessInput::MouseMove(W(), At(right - 2, bottom - 2), MK_LBUTTON);
  now = CInstHandle(m).GetRect();
  EXPECT_LT(now.width, start.width);
  EXPECT_LT(now.height, start.height);
  // Far inward: the least size the component keeps.
  HeadlessInput::MouseMove(W(), At(float(start.x) - 20, float(start.y) - 20), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), At(float(start.x) - 20, float(start.y) - 20));
  const SIntRect shrunk = now;
  now = CInstHandle(m).GetRect();
  EXPECT_LT(now.width, shrunk.width);
  EXPECT_LT(now.height, shrunk.height);
  EXPECT_GE(now.width, 2);
  EXPECT_GE(now.height, 2);
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  wnd->Undo();
  EXPECT_EQ(CInstHandle(m).GetRect(), start);
  wnd->Redo();
  EXPECT_EQ(CInstHandle(m).GetRect(), now);
  // A grip pressed and released in place records nothing.
  const SIntRect small = CInstHandle(m).GetRect();
  const CPoint again = At(float(small.x + small.width) - 0.5f, float(small.y + small.height) - 0.5f);
  HeadlessInput::MouseMove(W(), again);
  HeadlessInput::MouseDown(W(), again);
  ASSERT_EQ(wnd->GetDragMode(), DragResize);
  HeadlessInput::MouseUp(W(), again);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
}

}  // namespace
