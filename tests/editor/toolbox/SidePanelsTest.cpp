// The navigation and zoom panels on a schematic window's view: tile geometry, scrolling, the module
// pictures, the zoom slider's mapping and layout, the empty state and zooming from the slider.
#include <cmath>

#include "editor/toolbox/NavigationPanel.h"
#include "editor/toolbox/ZoomPanel.h"
#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/StringTable.h"
#include "theme/themes/Theme.h"
#include "tests/editor/window/WindowTestKit.h"

using Gdiplus::RectF;

namespace {

class SidePanelsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    a = Module(root, 10, 10);
    b = Module(a, 20, 5);
    c = Module(b, 30, 8);
    Value(c, 4, 4);
    Open();
  }
  void TearDown() override {
    nav.reset();
    zoom.reset();
    WindowTest::TearDown();
  }
  CSchematicView& View() { return wnd->GetView(); }
  // A navigation panel of the size inside the host, attached to the window's view.
  void MakeNav(int w, int h) {
    nav = std::make_unique<CNavigationPanel>();
    ASSERT_TRUE(nav->Create(host, CRect(0, 600 - h, w, 600)));
    View().SetNavigationPanel(nav.get());
  }
  void OpenAll() {
    View().RebuildHistory();
    ASSERT_TRUE(View().OpenModule(CInstHandle(a)));
    ASSERT_TRUE(View().OpenModule(CInstHandle(b)));
    ASSERT_TRUE(View().OpenModule(CInstHandle(c)));
  }
  // Opaque pixels of a picture: how many and their horizontal extent.
  static int Opaque(Gdiplus::Bitmap& bmp, int* minX = nullptr, int* maxX = nullptr) {
    int n = 0, lo = 1 << 30, hi = -1;
    for (UINT y = 0; y < bmp.GetHeight(); ++y)
      for (UINT x = 0; x < bmp.GetWidth(); ++x) {
        Gdiplus::Color px;
        bmp.GetPixel(x, y, &px);
        if (px.GetA() > 0) ++n, lo = std::min<int>(lo, x), hi = std::max<int>(hi, x);
      }
    if (minX) *minX = lo;
    if (maxX) *maxX = hi;
    return n;
  }
  CInstCustom *a = nullptr, *b = nullptr, *c = nullptr;
  std::unique_ptr<CNavigationPanel> nav;
  std::unique_ptr<CZoomPanel> zoom;
};

TEST_F(SidePanelsTest, TileGeometry) {
  MakeNav(200, 60);
  OpenAll();
  ASSERT_EQ(nav->EntryCount(), 4);
  EXPECT_EQ(nav->Step(), 79.0f);
  const float tiles[] = {10, 89, 168}, slots[] = {5, 84, 163};
  nav->ScrollBy(1000.0f);  // back to the start
  for (int i = 0; i < 3; ++i) {
    const RectF t = nav->TileRect(i), s = nav->SlotRect(i);
    EXPECT_EQ(t.X, tiles[i]);
    EXPECT_EQ(t.Y, 15.0f);
    EXPECT_EQ(t.Width, 69.0f);
    EXPECT_EQ(t.Height, 37.0f);
    EXPECT_EQ(s.X, slots[i]);
    EXPECT_EQ(s.Width, 79.0f);
    EXPECT_EQ(s.Height, 60.0f);
  }
  EXPECT_EQ(nav->ContentWidth(), 321.0f);
  const RectF bar = nav->GetScrollBar().GetRect();
  EXPECT_EQ(bar.Y, 50.0f);
  EXPECT_EQ(bar.Width, 200.0f);
  EXPECT_EQ(bar.Height, 10.0f);
  EXPECT_FLOAT_EQ(nav->GetScrollBar().thumbRatio, 200.0f / 321.0f);
  // Tile scales: the module's contents at least 55 x 39 grid units; outside the path 0.1.
  EXPECT_FLOAT_EQ(nav->TileScale(3), std::min(69.0f / 55.0f, 37.0f / 39.0f));
  EXPECT_FLOAT_EQ(nav->TileScale(-1), 0.1f);
  EXPECT_FLOAT_EQ(nav->TileScale(4), 0.1f);
  // Where the next module sits: its rectangle at the tile scale, grown by 5 x scale.
  const RectF br = b->GetRect(1.0f);
  const float s = nav->TileScale(1);
  const RectF child = nav->ChildRect(1);
  EXPECT_FLOAT_EQ(child.X, br.X * s - 5 * s);
  EXPECT_FLOAT_EQ(child.Width, br.Width * s + 10 * s);
  EXPECT_TRUE(nav->ChildRect(3).IsEmptyArea());
}

TEST_F(SidePanelsTest, ScrollingIsClamped) {
  MakeNav(200, 60);
  OpenAll();
  // Opening the last entry scrolled it into view with the animation: W - (slot x + step).
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), 200.0f - 321.0f);
  EXPECT_FLOAT_EQ(nav->ScrollBy(1000.0f), 121.0f);
  EXPECT_EQ(nav->GetScrollOffset(), 0.0f);
  EXPECT_EQ(nav->GetScrollBar().position, 0.0f);
  EXPECT_FLOAT_EQ(nav->ScrollBy(-500.0f), -126.0f);  // limit 200 - 321 - 5
  EXPECT_EQ(nav->GetScrollBar().position, 1.0f);
  nav->ScrollBy(1000.0f);
  nav->EnsureVisible(3, false);
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), -121.0f);
  nav->EnsureVisible(3, false);  // wholly visible now: nothing
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), -121.0f);
  nav->EnsureVisible(0, false);  // starts left of 0 (at -116): scrolled by minus its x
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), -5.0f);
  EXPECT_EQ(nav->SlotRect(0).X, 0.0f);
  nav->EnsureVisible(7, false);  // outside the path
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), -5.0f);
  nav->ScrollBy(1000.0f);
  nav->AnimatedScroll(-20.0f);  // -10, -5, -2.5, -1.25, -0.625, -0.625
  EXPECT_EQ(nav->GetLastAnimationFrames(), 6);
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), -20.0f);
  // A strip that fits: the only offset is 0.
  nav->GetWindow()->Move(CRect(0, 540, 400, 600));
  nav->ScrollBy(-50.0f);
  EXPECT_EQ(nav->GetScrollOffset(), 0.0f);
  EXPECT_EQ(nav->GetScrollBar().position, 0.0f);
}

TEST_F(SidePanelsTest, EmptyModulePicture) {
  MakeNav(200, 60);
  CInstCustom* empty = Module(root, 60, 10);
  View().RebuildHistory();
  ASSERT_TRUE(View().OpenModule(CInstHandle(empty)));
  struct Case {
    float w, h;
    unsigned text;  // 0: nothing
  };
  const Case cases[] = {{100, 40, 19233}, {120, 40, 19234}, {50, 40, 0}, {100, 11, 0}};
  int widths[2] = {0, 0};
  for (const Case& k : cases) {
    Gdiplus::Bitmap bmp(static_cast<int>(k.w), static_cast<int>(k.h), Gdiplus::PixelFormat32bppPARGB);
    {
      Gdiplus::Graphics g(&bmp);
      nav->DrawModulePicture(g, 1, RectF(0, 0, k.w, k.h));
    }
    int lo = 0, hi = 0;
    const int n = Opaque(bmp, &lo, &hi);
    if (!k.text) {
      EXPECT_EQ(n, 0) << k.w << "x" << k.h;
      continue;
    }
    ASSERT_GT(n, 0) << k.w;
    // Centred both ways; the longer text for the wider tile.
    EXPECT_NEAR((lo + hi) / 2.0f, k.w / 2.0f, 3.0f);
    widths[k.text - 19233] = hi - lo;
  }
  EXPECT_GT(widths[1], widths[0] + 10);
  EXPECT_FALSE(LoadResString(19232).empty());
}

TEST_F(SidePanelsTest, AttachingIsMutualAndEndsWithTheView) {
  MakeNav(300, 60);
  EXPECT_EQ(nav->GetView(), &View());
  CNavigationPanel other;
  ASSERT_TRUE(other.Create(host, CRect(0, 0, 100, 60)));
  other.SetView(&View());  // takes the view from the first panel
  EXPECT_EQ(View().GetNavigationPanel(), &other);
  EXPECT_EQ(nav->GetView(), nullptr);
  zoom = std::make_unique<CZoomPanel>();
  ASSERT_TRUE(zoom->Create(host, CRect(0, 560, 800, 600)));
  zoom->SetView(&View());
  EXPECT_EQ(View().GetZoomPanel(), zoom.get());
  wnd.reset();  // the view's end detaches both panels
  EXPECT_EQ(other.GetView(), nullptr);
  EXPECT_EQ(zoom->GetView(), nullptr);
  EXPECT_STREQ(zoom->Percent().GetText(), "---");
}

TEST_F(SidePanelsTest, NavigationPanelPaintsTilesAndClicksShowModules) {
  MakeNav(400, 80);
  OpenAll();
  EXPECT_FLOAT_EQ(nav->GetScrollOffset(), 400.0f - 429.0f);  // step 106: the last tile scrolled into view
  nav->EnsureVisible(0, false);
  auto shot = nav->GetWindow()->GetTopLevel()->Snapshot();
  ASSERT_TRUE(shot);
  // The first tile's fill near its lower-left (above the scroll bar), the background left of it.
  const RectF cur = nav->ScreenTileRect(3), first = nav->ScreenTileRect(0);
  Gdiplus::Color px;
  shot->GetPixel(static_cast<int>(first.X) + 1, 520 + static_cast<int>(first.Y + first.Height) - 12, &px);
  EXPECT_EQ(px.GetValue(), 0xFFFFFFFFu);
  shot->GetPixel(static_cast<int>(first.X) + 1, 520 + 8, &px);
  EXPECT_EQ(px.GetValue(), GetUiThemeValue(458).m_argb);
  EXPECT_GT(cur.X, 0.0f);
  // A click on the first tile shows the root.
  const CPoint at(static_cast<int>(first.X) + 5, static_cast<int>(first.Y) + 5);
  nav->GetWindow()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(View().GetShownModule().inst, root);
  EXPECT_EQ(View().GetHistoryIndex(), 0);
}

TEST_F(SidePanelsTest, ZoomMapping) {
  struct Case {
    float g, position;
  };
  const Case cases[] = {{1, 0}, {8, 0.32585f}, {200, 1}, {400, 1}, {0.5f, 0}, {0, 0}};
  for (const Case& k : cases) EXPECT_NEAR(CZoomPanel::SliderPosition(k.g), k.position, 1e-4f) << k.g;
  for (float g : {1.0f, 8.0f, 33.0f, 200.0f}) EXPECT_NEAR(CZoomPanel::GridSizeAt(CZoomPanel::SliderPosition(g)), g, 1e-3f);
}

TEST_F(SidePanelsTest, ZoomPanelLayout) {
  zoom = std::make_unique<CZoomPanel>();
  ASSERT_TRUE(zoom->Create(host, CRect(0, 560, 800, 600)));
  zoom->SetView(&View());
  zoom->Layout();
  // Content box (10, 2, 780, 37), filled from the right.
  struct Expect {
    RectF r;
    RectF want;
  };
  const Expect checks[] = {
      {zoom->Icon().GetRect(), RectF(778, 12.5f, 12, 16)},
      {zoom->Percent().GetRect(), RectF(558, 2, 210, 35)},
      {zoom->Slider().GetRect(), RectF(416, 11.5f, 132, 18)},
      {zoom->Text().GetRect(), RectF(10, 2, 396, 37)},
  };
  for (const Expect& e : checks) EXPECT_TRUE(e.r.Equals(e.want)) << e.r.X << "," << e.r.Y << " " << e.r.Width;
  // Without the icon and the percentage block the slider moves to the right end.
  zoom->SetPresent(false, false, true);
  zoom->Layout();
  EXPECT_TRUE(zoom->Slider().GetRect().Equals(RectF(658, 11.5f, 132, 18)));
  EXPECT_TRUE(zoom->Text().GetRect().Equals(RectF(10, 2, 638, 37)));
}

TEST_F(SidePanelsTest, ZoomPanelFollowsAndZoomsTheView) {
  zoom = std::make_unique<CZoomPanel>();
  ASSERT_TRUE(zoom->Create(host, CRect(0, 560, 800, 600)));
  // Empty: "---", no icon, the slider's parts disabled.
  EXPECT_STREQ(zoom->Percent().GetText(), "---");
  EXPECT_FALSE(zoom->Icon().IsIconOn());
  EXPECT_TRUE(zoom->Slider().IsDisabled(CGOZoomSlider::Track));
  View().SetZoomPanel(zoom.get());
  EXPECT_EQ(zoom->GetView(), &View());
  EXPECT_FALSE(zoom->Slider().IsDisabled(CGOZoomSlider::Track));
  EXPECT_TRUE(zoom->Icon().IsIconOn());
  EXPECT_NEAR(zoom->Slider().GetPosition(), CZoomPanel::SliderPosition(8), 1e-6f);
  // The window's zoom commands move the slider.
  wnd->ZoomIn();
  EXPECT_NEAR(zoom->Slider().GetPosition(), CZoomPanel::SliderPosition(9), 1e-6f);
  // A click on the track zooms the view to the grid size there; the icons step by one.
  const RectF track = zoom->Slider().GetTrack();
  const int y = static_cast<int>(track.Y + track.Height / 2);
  auto click = [&](float x) {
    zoom->GetWindow()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<int>(x), y));
    zoom->GetWindow()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<int>(x), y));
  };
  for (float x : {track.X + track.Width - 1, track.X + track.Width / 2, track.X}) {
    click(x);
    const float want = std::round(CZoomPanel::GridSizeAt((std::floor(x) - track.X) / track.Width));
    EXPECT_EQ(View().GetGridSize(), want) << x;
    EXPECT_NEAR(zoom->Slider().GetPosition(), CZoomPanel::SliderPosition(want), 1e-6f);
  }
  click(track.X + track.Width / 2);
  const float g = View().GetGridSize();
  const RectF left = zoom->Slider().GetLeftIcon();
  click(left.X + 6);
  EXPECT_EQ(View().GetGridSize(), g - 1);
  View().SetZoomPanel(nullptr);
  EXPECT_EQ(zoom->GetView(), nullptr);
  EXPECT_TRUE(zoom->Slider().IsDisabled(CGOZoomSlider::LeftIcon));
  click(left.X + 6);  // disabled: nothing
  EXPECT_EQ(View().GetGridSize(), g - 1);
}

}  // namespace
