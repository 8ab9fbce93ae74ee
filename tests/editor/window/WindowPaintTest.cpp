// The schematic window's painting headless: the window shows what the view draws of the shown
// module, a paint during a gesture waits and the window is whole after it, quick redraws mark the
// window buffer stale and cover only their area (with its margin by zoom), and temporary pictures
// stay within the client area at the largest zoom.
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

constexpr Gdiplus::ARGB kMarker = 0xFFFF00FFu;

class WindowPaintTest : public WindowTest {
 protected:
  // Paints the marker over the whole window, as something drawn outside its buffer.
  void Mark() {
    W()->DrawNow(nullptr, [](Gdiplus::Graphics& g) {
      Gdiplus::SolidBrush marker{Gdiplus::Color(kMarker)};
      g.FillRectangle(&marker, 0, 0, 800, 600);
    });
  }
  // The bounds of the pixels in the area (client pixels) that no longer show the marker.
  CRect Unmarked(const CRect& area) {
    std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
    CRect found;
    bool any = false;
    for (int y = std::max(0, int(area.top)); y < std::min(600, int(area.bottom)); ++y)
      for (int x = std::max(0, int(area.left)); x < std::min(800, int(area.right)); ++x) {
        if (shot->GetPixel(x, y).GetValue() == kMarker) continue;
        if (!any) found = CRect(x, y, x + 1, y + 1);
        found.UnionRect(found, CRect(x, y, x + 1, y + 1));
        any = true;
      }
    return found;
  }
  // The view's drawing of the shown module without the selection, then the selection's overlays:
  // what the window composes from its cached contents.
  std::unique_ptr<Gdiplus::Bitmap> Expected() {
    auto picture = std::make_unique<Gdiplus::Bitmap>(800, 600, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(picture.get());
    wnd->GetView().DrawShownModule(&g, Gdiplus::RectF(0, 0, 800, 600));
    wnd->GetView().DrawOverlays(&g, Gdiplus::RectF(0, 0, 800, 600), false, false, true);
    return picture;
  }
  void ExpectShowsTheSchematic(int tolerance = 2) {
    std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
    std::unique_ptr<Gdiplus::Bitmap> expected = Expected();
    int bad = 0;
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 800; x += 3)
        if (!twtest::ColorNear(shot->GetPixel(x, y).GetValue(), expected->GetPixel(x, y).GetValue(), tolerance)) ++bad;
    EXPECT_EQ(bad, 0);
    twtest::KeepBitmapIfFailed(*shot, "window");
    twtest::KeepBitmapIfFailed(*expected, "expected");
  }
  CPoint ClientOf(const Gdiplus::PointF& schematic) {
    const Gdiplus::PointF c = wnd->GetView().SchematicToClient(schematic);
    return CPoint(static_cast<int>(c.X), static_cast<int>(c.Y));
  }
};

TEST_F(WindowPaintTest, TheWindowShowsTheShownModuleWithItsSelection) {
  ValueInst* a = Value(root, 4, 4);
  ValueInst* b = Value(root, 20, 6);
  root->LinkChildren(a, 0, b, 0);
  Module(root, 8, 20);
  Open();
  wnd->GetView().SetSelected(CInstHandle(b), true);
  wnd->RedrawAll();
  ExpectShowsTheSchematic();
  // Scrolled and zoomed, through the paint message alone.
  wnd->GetView().SetGridSize(13.0f, false);
  wnd->GetView().SetScroll(30.0f, 20.0f, true);
  wnd->RebuildBackBuffer();
  W()->Invalidate();
  host->UpdateWindow();
  ExpectShowsTheSchematic();
}

// What a gesture drew stays while it runs; after it the window is painted whole.
TEST_F(WindowPaintTest, APaintDuringAGestureWaitsAndTheWindowIsWholeAfterIt) {
  ValueInst* a = Value(root, 4, 4);
  Value(root, 30, 4);
  Open();
  wnd->RedrawAll();
  const CInstHandle h(a);
  const CPoint out = ClientOf(h.GetPinPosition(1, 8.0f));
  WindowSystem::Instance().SetFocus(W());  // a press that takes the focus paints once regardless
  HeadlessInput::MouseDown(W(), out);
  ASSERT_EQ(wnd->GetDragMode(), DragLink);
  Mark();
  W()->Invalidate();
  host->UpdateWindow();
  EXPECT_FALSE(W()->HasDirtyArea());  // no paint is waiting: nothing spins
  EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)), CRect());
  // A whole repaint during the gesture still shows the module: a missing contents picture is made.
  wnd->RedrawAll();
  ExpectShowsTheSchematic();
  // The drag's own repaints draw from that picture: away from the line the window is the module.
  HeadlessInput::MouseMove(W(), CPoint(700, 500), MK_LBUTTON);
  {
    std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
    std::unique_ptr<Gdiplus::Bitmap> expected = Expected();
    for (const CPoint p : {CPoint(600, 60), CPoint(650, 200), CPoint(400, 90), CPoint(690, 300)})
      EXPECT_PIXEL_NEAR(shot, p.x, p.y, expected->GetPixel(p.x, p.y).GetValue(), 2);
  }
  HeadlessInput::MouseUp(W(), CPoint(700, 500));
  host->UpdateWindow();
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
  ExpectShowsTheSchematic();
}

TEST_F(WindowPaintTest, AQuickRedrawMarksTheBufferStaleAndTheNextPaintRebuildsIt) {
  ValueInst* a = Value(root, 4, 4);
  Open();
  wnd->RedrawAll();
  EXPECT_FALSE(wnd->IsWindowBufferStale());
  Mark();
  wnd->RedrawComponent(CInstHandle(a));
  EXPECT_TRUE(wnd->IsWindowBufferStale());
  // Only the component's area was drawn.
  const Gdiplus::RectF r = CInstHandle(a).GetScaledRect(8.0f);
  const CRect drawn = Unmarked(CRect(0, 0, 800, 600));
  EXPECT_GE(drawn.left, int(r.X) - 3);
  EXPECT_LE(drawn.right, int(r.X + r.Width) + 8);
  W()->Invalidate();
  host->UpdateWindow();
  EXPECT_FALSE(wnd->IsWindowBufferStale());
  ExpectShowsTheSchematic();
}

// The area redraw grows its rectangle by an eighth of the grid size (at least 1 pixel) and keeps
// to the component's rectangle.
TEST_F(WindowPaintTest, AreaRedrawMarginsFollowTheGridSize) {
  struct Case {
    float grid;
    int margin;
  };
  ValueInst* a = Value(root, 4, 4);
  Open();
  for (const Case& c : {Case{8.0f, 1}, Case{24.0f, 3}, Case{4.0f, 1}, Case{17.0f, 2}}) {
    wnd->GetView().SetGridSize(c.grid, false);
    wnd->GetView().SetScroll(0.0f, 0.0f, true);
    wnd->RedrawAll();
    const Gdiplus::RectF r = wnd->GetView().SchematicRectToClient(CInstHandle(a).GetScaledRect(c.grid));
    const int cx = int(r.X + r.Width / 2), cy = int(r.Y + r.Height / 2);
    const CRect area(cx - 2, cy - 2, cx + 2, cy + 2);
    Mark();
    wnd->RedrawComponentArea(CInstHandle(a), area);
    EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)),
              CRect(area.left - c.margin, area.top - c.margin, area.right + c.margin, area.bottom + c.margin))
        << c.grid;
    // An area beside the component draws nothing and leaves the stale flag as it was.
    W()->Invalidate();
    host->UpdateWindow();
    Mark();
    const CRect beside(int(r.X + r.Width) + 40, cy, int(r.X + r.Width) + 50, cy + 4);
    wnd->RedrawComponentArea(CInstHandle(a), beside);
    EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)), CRect());
    EXPECT_FALSE(wnd->IsWindowBufferStale());
  }
}

// At zoom 200 a large module is far wider than any window: its quick redraws still draw, through
// pictures of the window's size.
TEST_F(WindowPaintTest, QuickRedrawsAtTheLargestZoomDrawWithinTheClientArea) {
  CInstCustom* big = Module(root, 0, 0);
  CInstHandle(big).SetSize(SIntRect{0, 0, 1000, 1000});
  Open();
  wnd->GetView().SetGridSize(200.0f, false);
  wnd->GetView().SetScroll(0.0f, 0.0f, true);
  ASSERT_GT(CInstHandle(big).GetScaledRect(200.0f).Width, 100000.0f);
  wnd->RedrawAll();
  Mark();
  wnd->RedrawComponent(CInstHandle(big));
  // The module is 200,000 pixels wide and three grid units (600 pixels) high, with a quarter grid
  // unit of margin above it.
  EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)), CRect(0, 0, 800, 600));
  Mark();
  wnd->RedrawComponentSides(CInstHandle(big));
  EXPECT_FALSE(Unmarked(CRect(0, 0, 800, 600)).IsRectEmpty());
  Mark();
  wnd->RedrawComponentArea(CInstHandle(big), CRect(-100000, -100000, 100000, 100000));
  const Gdiplus::RectF body = CInstHandle(big).GetScaledRect(200.0f);
  EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)), CRect(0, 0, 800, std::min(600, int(body.Y + body.Height))));
}

TEST_F(WindowPaintTest, ARedrawRectOfNoSizeOrBeforeAnyPaintDrawsNothing) {
  Value(root, 4, 4);
  Open();
  wnd->RedrawAll();
  Mark();
  wnd->RedrawRect(10, 10, 0, 50);
  wnd->RedrawRect(10, 10, 50, 0);
  EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)), CRect());
  // A negative size is drawn from the other edge.
  wnd->RedrawRect(60, 60, -20, -10);
  EXPECT_EQ(Unmarked(CRect(0, 0, 800, 600)), CRect(40, 50, 60, 60));
}

}  // namespace

namespace {

// The square of a connector's type symbol (two grid units around the pin) in client pixels at zoom 8.
CRect SymbolSquare(CInst* owner, const CConnectorBase* c) {
  const int x = (owner->GetX() + c->GetPinX() - 1) * 8, y = (owner->GetY() + c->GetPinY() - 1) * 8;
  return CRect(x, y, x + 16, y + 16);
}

void SetCode(CInstStreamCode* code, const char* text) {
  CMultiLineStateData state;
  state.text = text;
  code->SetStateData(&state);
}

TEST_F(WindowPaintTest, NewConnectorsOfAShownCodeComponentShowTheirTypeSymbolsAtOnce) {
  CInstCustom* other = Module(root, 60, 40);
  auto* shown = Add(root, new CInstStreamCode(CInstStreamCode::kDspTypeId, engine.get(), root, 10, 10));
  auto* elsewhere = Add(other, new CInstStreamCode(CInstStreamCode::kDspTypeId, engine.get(), other, 10, 10));
  Open();
  const CRect all(0, 0, 800, 600);

  Mark();
  SetCode(shown, "streamin a, b;\r\nstreamout y;\r\n");
  ASSERT_EQ(shown->GetInputCount(), 2);
  ASSERT_EQ(shown->GetOutputCount(), 2);
  // Each new connector's square was drawn before any paint, and nothing beyond the squares.
  CRect squares;
  for (const CConnectorBase* c : {static_cast<const CConnectorBase*>(shown->GetInputs()[0]),
                                  static_cast<const CConnectorBase*>(shown->GetInputs()[1]),
                                  static_cast<const CConnectorBase*>(shown->GetOutputs()[1])}) {
    const CRect square = SymbolSquare(shown, c);
    EXPECT_FALSE(Unmarked(square).IsRectEmpty()) << square.left << "," << square.top;
    squares.UnionRect(squares, square);
  }
  const CRect drawn = Unmarked(all);
  EXPECT_TRUE(squares.PtInRect(drawn.TopLeft()) && drawn.right <= squares.right && drawn.bottom <= squares.bottom);

  // A component in a module that is not shown draws nothing; connectors taken back from the
  // spares draw nothing either (the component's next paint shows them).
  Mark();
  SetCode(elsewhere, "streamin a;\r\nstreamout y;\r\n");
  EXPECT_TRUE(Unmarked(all).IsRectEmpty());
  SetCode(shown, "streamout y;\r\n");
  ASSERT_EQ(shown->GetInputCount(), 0);
  Mark();
  SetCode(shown, "streamin a, b;\r\nstreamout y;\r\n");
  EXPECT_EQ(shown->GetInputCount(), 2);
  EXPECT_TRUE(Unmarked(all).IsRectEmpty());
}

}  // namespace
