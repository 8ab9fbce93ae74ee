// A component's default drawing: the shadow pass of its symbol parts, the outlines for errors and
// superseded types, the label tag and the outline path.
#include <gtest/gtest.h>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/support/OutlinePen.h"
#include "tests/engine/kit/EngineTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kDrawCanvas = 0xFFD8D8D8;
ARGB ThemeArgb(int id) { return GetSchematicThemeValue(id).m_argb; }

// A standard body 8 × 6 at (0, 0) with one Float input and output; flags as given.
int DefineDrawnSymbol(int flags, bool withBody) {
  CPrimitiveSymbolTable* table = GetPrimitiveSymbolTable();
  int id = 1199;
  while (id > 1 && table->Get(id)) --id;
  CPrimitiveSymbol* s = table->AddSymbol(id);
  s->SetBounds(-1, 0, 10, 6);
  s->AddFlags(flags);
  AddSymbolInput(s, 3, CT_Float, "", "");
  AddSymbolOutput(s, 3, CT_Float, "", "");
  s->m_outputs[0]->m_x = 8;
  if (withBody) s->m_parts.push_back(new CGOStdPrimitiveBackground(RectF(0, 0, 8, 6)));
  return id;
}

class CErrorInst : public CTestInst {
 public:
  using CTestInst::CTestInst;
  bool HasError() override { return error; }
  bool error = false;
};

struct DrawFixture {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  ~DrawFixture() { delete root; }
};

// Counts pixels near a colour inside a pixel rectangle.
int CountNear(Bitmap* b, const RectF& r, ARGB colour, int tolerance) {
  int n = 0;
  for (int y = static_cast<int>(r.Y); y < static_cast<int>(r.Y + r.Height); ++y)
    for (int x = static_cast<int>(r.X); x < static_cast<int>(r.X + r.Width); ++x)
      n += twtest::ColorNear(b->GetPixel(x, y).GetValue(), colour, tolerance);
  return n;
}

TEST(InstDrawing, ShadowPassOfPartsAndConnectorsFollowsTheSwitch) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  DrawFixture f;
  CTestInst inst(f.root, static_cast<uint16_t>(DefineDrawnSymbol(0, true)), 2, 1);
  for (bool shadows : {true, false}) {
    Bitmap* b = drawing.NewBitmap(shadows ? "shadows" : "plain", 120, 80, kDrawCanvas);
    CInst::DrawShadows = shadows;
    {
      Graphics g(b);
      inst.PaintBody(&g, 8, nullptr);
    }
    CInst::DrawShadows = true;
    // Body (16..80, 8..56), its shadow below by 0.4 units, the input symbol at (16, 32) with its
    // shadow centred at (19.2, 35.2).
    EXPECT_PIXEL_NEAR(b, 40, 30, ThemeArgb(132), 2);
    const ARGB under = b->GetPixel(40, 58).GetValue();
    EXPECT_EQ(!twtest::ColorNear(under, kDrawCanvas, 2), shadows) << twtest::ColorText(under);
    const ARGB pinShadow = b->GetPixel(14, 41).GetValue();
    EXPECT_EQ(!twtest::ColorNear(pinShadow, kDrawCanvas, 2), shadows) << twtest::ColorText(pinShadow);
  }
}

TEST(InstDrawing, ErrorAndSupersededOutlinesHatchTheBodyEdge) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  DrawFixture f;
  struct Case {
    const char* name;
    int flags;
    bool error;
    ARGB ground;  // expected in the edge band
    ARGB absent;
  } cases[] = {
      {"error", 0, true, ThemeArgb(103), ThemeArgb(110)},
      {"superseded", PSF_Superseded, true, ThemeArgb(110), ThemeArgb(103)},  // superseded wins
      {"superseded-only", PSF_Superseded, false, ThemeArgb(110), ThemeArgb(103)},
  };
  for (const Case& c : cases) {
    CErrorInst inst(f.root, static_cast<uint16_t>(DefineDrawnSymbol(c.flags, true)), 2, 1);
    inst.error = c.error;
    Bitmap* b = drawing.NewBitmap(c.name, 120, 80, kDrawCanvas);
    {
      Graphics g(b);
      inst.PaintBody(&g, 16, nullptr);
    }
    // The band of 0.25 units (4 pixels) inside the top edge between the pins: ground and stripes.
    const RectF band(60, 16, 60, 4);
    EXPECT_GT(CountNear(b, band, c.ground, 30), 20) << c.name;
    EXPECT_GT(CountNear(b, band, ThemeArgb(102), 30), 20) << c.name;
    EXPECT_EQ(CountNear(b, band, c.absent, 30), 0) << c.name;
    // Nothing outside the body.
    EXPECT_PIXEL_NEAR(b, 60, 14, kDrawCanvas, 2);
  }
  // Neither: no outline.
  CErrorInst plain(f.root, static_cast<uint16_t>(DefineDrawnSymbol(0, true)), 2, 1);
  Bitmap* b = drawing.NewBitmap("none", 120, 80, kDrawCanvas);
  {
    Graphics g(b);
    plain.PaintBody(&g, 16, nullptr);
  }
  EXPECT_EQ(CountNear(b, RectF(60, 16, 60, 4), ThemeArgb(102), 30), 0);
}

TEST(InstDrawing, HatchedPenTileHasThreeStripes) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("tile", 40, 40, kDrawCanvas);
  {
    Graphics g(b);
    auto pen = CreateHatchedOutlinePen(0xFF0000FF, 0xFFFFFF00, 1.0f, 40.0f);
    g.DrawLine(pen.get(), 0.0f, 20.0f, 40.0f, 20.0f);
  }
  // The tile repeats every 10 pixels: the stripes run down to the right, so (x, y) and
  // (x + 10, y) and (x + 1, y + 1) match.
  for (int y = 2; y < 28; y += 5)
    for (int x = 2; x < 28; x += 3) {
      const ARGB c = b->GetPixel(x, y).GetValue();
      EXPECT_EQ(c, b->GetPixel(x + 10, y).GetValue()) << x << "," << y;
      EXPECT_EQ(c, b->GetPixel(x, y + 10).GetValue()) << x << "," << y;
    }
  EXPECT_GT(CountNear(b, RectF(0, 0, 40, 40), 0xFF0000FF, 0), 100);
  EXPECT_GT(CountNear(b, RectF(0, 0, 40, 40), 0xFFFFFF00, 0), 100);
}

TEST(InstDrawing, LabelTagAboveTheComponent) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  DrawFixture f;
  CTestInst inst(f.root, static_cast<uint16_t>(DefineDrawnSymbol(0, true)), 2, 4);
  Bitmap* b = drawing.NewBitmap("label", 120, 80, kDrawCanvas);
  {
    Graphics g(b);
    inst.PaintBody(&g, 8, nullptr);
  }
  const ARGB caption = 0xFFE3E3E3;  // the top of the caption gradient over the canvas
  EXPECT_EQ(CountNear(b, RectF(8, 16, 80, 14), caption, 3), 0);
  inst.SetLabel("Volume");
  {
    Graphics g(b);
    inst.PaintBody(&g, 8, nullptr);
  }
  // The tag spans y 2.5..4.5 units above the body top at 4: its gradient fill shows there.
  EXPECT_GT(CountNear(b, RectF(8, 20, 80, 12), caption, 3), 20);
}

TEST(InstDrawing, OutlinePathFromTheBodyOrTheBounds) {
  DrawFixture f;
  CTestInst body(f.root, static_cast<uint16_t>(DefineDrawnSymbol(0, true)), 2, 1);
  CTestInst bare(f.root, static_cast<uint16_t>(DefineDrawnSymbol(0, false)), 2, 1);
  RectF r;
  GraphicsPath a;
  body.GetOutlinePath(&a, PointF(2, 1), 8);
  a.GetBounds(&r);
  EXPECT_NEAR(r.X, 16, 0.01);
  EXPECT_NEAR(r.Width, 64, 0.01);
  GraphicsPath c;
  bare.GetOutlinePath(&c, PointF(2, 1), 8);
  c.GetBounds(&r);
  EXPECT_NEAR(r.X, 8, 0.01);  // the bounds start one unit left of the position
  EXPECT_NEAR(r.Width, 80, 0.01);
  EXPECT_NEAR(r.Height, 48, 0.01);
  // Rounded corners: the corner point itself is outside.
  EXPECT_FALSE(c.IsVisible(8.2f, 8.2f));
  EXPECT_TRUE(c.IsVisible(12.0f, 12.0f));
}

}  // namespace
