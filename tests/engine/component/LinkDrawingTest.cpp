// Links drawn: curves through bend points, straight wires, the dash of each limit flag, order
// ticks, the clear circles around both pins and the clip test.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "catalogue/ConnectorSymbol.h"
#include "engine/component/Link.h"
#include "engine/component/LinkPoints.h"
#include "tests/engine/kit/EngineTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kLinkCanvas = 0xFFD8D8D8;

// A theme colour painted over the canvas.
ARGB Over(int themeId) {
  const ARGB c = GetSchematicThemeValue(themeId).m_argb;
  const float a = static_cast<float>(c >> 24) / 255.0f;
  ARGB out = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const float v = a * static_cast<float>((c >> shift) & 0xFF) + (1 - a) * static_cast<float>((kLinkCanvas >> shift) & 0xFF);
    out |= static_cast<ARGB>(v + 0.5f) << shift;
  }
  return out;
}

struct LinkScene {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  std::vector<std::unique_ptr<CTestInst>> parts;
  LinkScene() { SetConnectorThemeColourLookup(&GetSchematicThemeColour); }
  ~LinkScene() {
    parts.clear();
    delete root;
    SetConnectorThemeColourLookup(nullptr);
  }
  // A component at (x, y) with n Float inputs (pins x, y + 3 + 2k) and outputs (x + 4).
  CTestInst* Add(uint16_t x, uint16_t y, int n = 1) {
    parts.push_back(std::make_unique<CTestInst>(root, 0, x, y));
    for (int k = 0; k < n; ++k) {
      parts.back()->AddIn(CT_Float);
      parts.back()->AddOut(CT_Float);
    }
    return parts.back().get();
  }
  void DrawAll(Graphics* g, float s, const RectF* clip = nullptr) {
    for (CLink* link : root->GetContents()->GetLinks()) link->Draw(g, s, clip, false, 0, 0, 0);
  }
};

TEST(LinkDrawing, GoldenCurvesStraightDashesAndTicks) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  LinkScene scene;
  // Row 1: a curve through two bend points, the same marked straight, and one without points.
  CTestInst* a = scene.Add(0, 0);
  CTestInst* b = scene.Add(22, 0);
  CLink* curved = Connect(scene.root, a, 0, b, 0);
  curved->EnsurePoints()->Add(Point(10, 10));
  curved->GetPoints()->Add(Point(16, 1));
  CTestInst* c = scene.Add(0, 10);
  CTestInst* d = scene.Add(22, 10);
  CLink* straight = Connect(scene.root, c, 0, d, 0);
  straight->EnsurePoints()->Add(Point(10, 20));
  straight->GetPoints()->Add(Point(16, 11));
  straight->SetStraight(true);
  // Row 2: the three limit looks, from one source to three inputs of one target.
  CTestInst* e = scene.Add(0, 20);
  CTestInst* f = scene.Add(22, 20, 3);
  Connect(scene.root, e, 0, f, 0)->SetLimitFlag(true, false);
  Connect(scene.root, e, 0, f, 1)->SetLimitFlag(true, true);
  CLink* both = Connect(scene.root, e, 0, f, 2);
  both->SetLimitFlag(true, false);
  both->SetLimitFlag(true, true);
  // Row 3: four sources into one input: the last link carries three ticks at the target; one
  // source with four links carries three at its last link's start.
  CTestInst* g1 = scene.Add(0, 32, 1);
  CTestInst* sink = scene.Add(40, 34, 1);
  for (int k = 0; k < 3; ++k) Connect(scene.root, scene.Add(static_cast<uint16_t>(k * 4), 40), 0, sink, 0);
  Connect(scene.root, g1, 0, sink, 0);
  for (int k = 0; k < 4; ++k) Connect(scene.root, g1, 0, scene.Add(20, static_cast<uint16_t>(28 + 4 * k)), 0);

  Bitmap* bitmap = drawing.NewBitmap("links", 400, 400, kLinkCanvas);
  {
    Graphics g(bitmap);
    g.SetSmoothingMode(SmoothingModeHighQuality);
    scene.DrawAll(&g, 8);
  }
  const twtest::GoldenResult r = twtest::CompareWithGolden(*bitmap, "drawing/links.png", 24, 300);
  EXPECT_TRUE(r.ok) << r.message;
}

int CountNotCanvas(Bitmap* b, int cx, int cy, float radius) {
  int n = 0;
  for (int y = 0; y < static_cast<int>(b->GetHeight()); ++y)
    for (int x = 0; x < static_cast<int>(b->GetWidth()); ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius)
        n += b->GetPixel(x, y).GetValue() != kLinkCanvas;
  return n;
}

TEST(LinkDrawing, WireKeepsClearOfBothPinsAndHonoursTheClip) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  LinkScene scene;
  CTestInst* a = scene.Add(0, 0);
  CTestInst* b = scene.Add(20, 0);
  CLink* link = Connect(scene.root, a, 0, b, 0);
  const float s = 10;
  // Solid, dashed, dotted and dash-dotted wires alike.
  const struct {
    const char* name;
    bool trigger, value;
  } looks[] = {{"solid", false, false}, {"dash", true, false}, {"dot", false, true}, {"dashdot", true, true}};
  for (const auto& look : looks) {
    link->SetLimitFlag(look.trigger, false);
    link->SetLimitFlag(look.value, true);
    Bitmap* plain = drawing.NewBitmap(look.name, 260, 60, kLinkCanvas);
    {
      Graphics g(plain);
      scene.DrawAll(&g, s);
    }
    // Start (40, 30), end (200, 30).
    EXPECT_EQ(CountNotCanvas(plain, 40, 30, 1.2f * s - 1), 0) << look.name;
    // Near the end only the arrow (from 1.19 to 2.04 units before it) shows, never beyond it.
    EXPECT_EQ(CountNotCanvas(plain, 200, 30, 1.1f * s), 0) << look.name;
    EXPECT_GT(CountNotCanvas(plain, 200, 30, 2.05f * s), 0) << look.name;
    // The wire's colour: the Float link colour, or the error colour with either limit.
    if (!look.trigger && !look.value) EXPECT_PIXEL_NEAR(plain, 120, 30, Over(452), 8);
    if (look.trigger || look.value) {
      int error = 0, gaps = 0;
      for (int x = 60; x < 180; ++x) {
        error += twtest::ColorNear(plain->GetPixel(x, 30).GetValue(), Over(594), 8);
        gaps += plain->GetPixel(x, 30).GetValue() == kLinkCanvas;
      }
      EXPECT_GT(error, 10) << look.name;
      EXPECT_GT(gaps, 10) << look.name;  // broken, not solid
    }
  }
  link->SetLimitFlag(false, false);
  link->SetLimitFlag(false, true);

  // A clip that the wire's box (widened by one unit) does not meet: nothing.
  Bitmap* clipped = drawing.NewBitmap("clipped", 260, 60, kLinkCanvas);
  {
    Graphics g(clipped);
    const RectF away(0, 45, 260, 15);
    scene.DrawAll(&g, s, &away);
    link->EnsurePoints();  // a curve: its bounds decide
    scene.DrawAll(&g, s, &away);
  }
  EXPECT_EQ(CountNotCanvas(clipped, 130, 30, 300), 0);
}

TEST(LinkDrawing, DragColourAndEndPoint) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  LinkScene scene;
  CLink* link = Connect(scene.root, scene.Add(0, 0), 0, scene.Add(20, 0), 0);
  Bitmap* b = drawing.NewBitmap("drag", 260, 120, kLinkCanvas);
  {
    Graphics g(b);
    link->Draw(&g, 10, nullptr, true, 200, 100, 0);
  }
  // The wire runs from (40, 30) towards the drag point, not towards the target pin.
  EXPECT_EQ(CountNotCanvas(b, 200, 30, 15), 0);
  const float t = 0.5f;
  const int x = static_cast<int>(40 + t * 160), y = static_cast<int>(30 + t * 70);
  int hits = 0;
  for (int dy = -3; dy <= 3; ++dy)
    hits += twtest::ColorNear(b->GetPixel(x, y + dy).GetValue(), Over(584), 8);
  EXPECT_GT(hits, 0);
}

}  // namespace
