// Shapes, pens, brushes and clipping drawn into bitmaps and checked at chosen pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kBlack = 0xFF000000;

class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestFonts(); }
  twtest::DrawingCase m_case;
};

TEST_F(ShapesTest, FilledEllipseCoversInsideOnly) {
  Bitmap* b = m_case.NewBitmap("ellipse", 40, 40);
  Graphics g(b);
  SolidBrush red{Color(kRed)};
  ASSERT_EQ(g.FillEllipse(&red, 10.0f, 10.0f, 20.0f, 20.0f), Ok);
  EXPECT_PIXEL_NEAR(b, 20, 20, kRed, 0);
  EXPECT_PIXEL_NEAR(b, 11, 11, kWhite, 0);  // corner of the bounding box lies outside the circle
  EXPECT_PIXEL_NEAR(b, 5, 20, kWhite, 0);
}

TEST_F(ShapesTest, PathFillModesDifferInOverlap) {
  // Two nested squares of the same direction: alternate leaves the inner one empty, winding fills it.
  for (FillMode mode : {FillModeAlternate, FillModeWinding}) {
    Bitmap* b = m_case.NewBitmap(mode == FillModeAlternate ? "alternate" : "winding", 40, 40);
    Graphics g(b);
    GraphicsPath path(mode);
    path.AddRectangle(RectF(0, 0, 40, 40));
    path.AddRectangle(RectF(10, 10, 20, 20));
    SolidBrush blue{Color(kBlue)};
    ASSERT_EQ(g.FillPath(&blue, &path), Ok);
    EXPECT_PIXEL_NEAR(b, 5, 5, kBlue, 0);
    EXPECT_PIXEL_NEAR(b, 20, 20, mode == FillModeAlternate ? kWhite : kBlue, 0);
  }
}

TEST_F(ShapesTest, ClipCombineModes) {
  struct Case {
    CombineMode mode;
    bool inFirstOnly, inBoth, inSecondOnly, outside;
  };
  // First clip (0,0,30,40), then the mode with (20,0,40,40) on a 60 x 40 bitmap.
  const Case cases[] = {
      {CombineModeReplace, false, true, true, false},  {CombineModeIntersect, false, true, false, false},
      {CombineModeUnion, true, true, true, false},     {CombineModeXor, true, false, true, false},
      {CombineModeExclude, true, false, false, false}, {CombineModeComplement, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Bitmap* b = m_case.NewBitmap("clip" + std::to_string(c.mode), 70, 40);
    Graphics g(b);
    ASSERT_EQ(g.SetClip(RectF(0, 0, 30, 40)), Ok);
    ASSERT_EQ(g.SetClip(RectF(20, 0, 40, 40), c.mode), Ok);
    SolidBrush red{Color(kRed)};
    g.FillRectangle(&red, 0.0f, 0.0f, 70.0f, 40.0f);
    EXPECT_PIXEL_NEAR(b, 10, 20, c.inFirstOnly ? kRed : kWhite, 0);
    EXPECT_PIXEL_NEAR(b, 25, 20, c.inBoth ? kRed : kWhite, 0);
    EXPECT_PIXEL_NEAR(b, 45, 20, c.inSecondOnly ? kRed : kWhite, 0);
    EXPECT_PIXEL_NEAR(b, 65, 20, c.outside ? kRed : kWhite, 0);
  }
}

TEST_F(ShapesTest, SaveAndRestoreKeepClipAndTransform) {
  Bitmap* b = m_case.NewBitmap("state", 40, 40);
  Graphics g(b);
  GraphicsState state = g.Save();
  g.SetClip(RectF(0, 0, 10, 10));
  g.TranslateTransform(100, 100);
  g.Restore(state);
  SolidBrush red{Color(kRed)};
  g.FillRectangle(&red, 20.0f, 20.0f, 10.0f, 10.0f);
  EXPECT_PIXEL_NEAR(b, 25, 25, kRed, 0);
  Matrix m;
  g.GetTransform(&m);
  EXPECT_TRUE(m.IsIdentity());
}

TEST_F(ShapesTest, ClipKeptInARegionComesBack) {
  Bitmap* b = m_case.NewBitmap("clipregion", 40, 20);
  Graphics g(b);
  g.SetClip(RectF(0, 0, 20, 20));
  Region saved;
  ASSERT_EQ(g.GetClip(&saved), Ok);
  g.SetClip(RectF(30, 0, 10, 20), CombineModeExclude);  // a scope narrows the clip ...
  GraphicsPath circle;
  circle.AddEllipse(0.0f, 0.0f, 20.0f, 20.0f);
  g.SetClip(&circle, CombineModeIntersect);
  RectF bounds;
  g.GetClipBounds(&bounds);
  EXPECT_NEAR(bounds.Width, 20, 1);
  g.SetClip(&saved, CombineModeReplace);  // ... and puts the saved one back
  SolidBrush red{Color(kRed)};
  g.FillRectangle(&red, 0.0f, 0.0f, 40.0f, 20.0f);
  EXPECT_PIXEL_NEAR(b, 1, 1, kRed, 0);
  EXPECT_PIXEL_NEAR(b, 25, 10, kWhite, 0);
  EXPECT_FALSE(g.IsClipEmpty());
  EXPECT_TRUE(g.IsVisible(5, 5));
  EXPECT_FALSE(g.IsVisible(25, 5));
}

TEST_F(ShapesTest, LinearGradientEndsHaveTheirColours) {
  Bitmap* b = m_case.NewBitmap("gradient", 101, 10);
  Graphics g(b);
  LinearGradientBrush brush(RectF(0, 0, 101, 10), Color(kRed), Color(kBlue), LinearGradientModeHorizontal);
  g.FillRectangle(&brush, 0.0f, 0.0f, 101.0f, 10.0f);
  EXPECT_PIXEL_NEAR(b, 0, 5, kRed, 8);
  EXPECT_PIXEL_NEAR(b, 100, 5, kBlue, 8);
  EXPECT_PIXEL_NEAR(b, 50, 5, 0xFF800080, 12);
  Color ends[2];
  ASSERT_EQ(brush.GetLinearColors(ends), Ok);
  EXPECT_EQ(ends[0].GetValue(), kRed);
  EXPECT_EQ(ends[1].GetValue(), kBlue);
}

TEST_F(ShapesTest, PathGradientRunsFromCentreToEdge) {
  Bitmap* b = m_case.NewBitmap("pathgradient", 60, 60);
  Graphics g(b);
  GraphicsPath path;
  path.AddEllipse(0.0f, 0.0f, 60.0f, 60.0f);
  PathGradientBrush brush(&path);
  brush.SetCenterColor(Color(kRed));
  Color surround(kBlue);
  INT count = 1;
  ASSERT_EQ(brush.SetSurroundColors(&surround, &count), Ok);
  g.FillPath(&brush, &path);
  EXPECT_PIXEL_NEAR(b, 30, 30, kRed, 16);
  Color edge = b->GetPixel(30, 2);
  EXPECT_GT(edge.GetB(), 200) << twtest::ColorText(edge.GetValue());
  EXPECT_PIXEL_NEAR(b, 1, 1, kWhite, 0);
}

TEST_F(ShapesTest, HatchAndTextureRepeatTheirPatterns) {
  // libgdiplus renders hatch tiles with some resampling, so the pattern is checked by its share of
  // foreground pixels: about one column in eight for a vertical hatch, and none in any row mostly.
  Bitmap* b = m_case.NewBitmap("hatch", 32, 32);
  {
    Graphics g(b);
    HatchBrush hatch(HatchStyleVertical, Color(kBlack), Color(kWhite));
    EXPECT_EQ(hatch.GetHatchStyle(), HatchStyleVertical);
    Color fore, back;
    hatch.GetForegroundColor(&fore);
    hatch.GetBackgroundColor(&back);
    EXPECT_EQ(fore.GetValue(), kBlack);
    EXPECT_EQ(back.GetValue(), kWhite);
    g.FillRectangle(&hatch, 0.0f, 0.0f, 32.0f, 32.0f);
  }
  int dark = 0;
  int darkColumns = 0;
  for (int x = 0; x < 32; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 32; ++y) inColumn += b->GetPixel(x, y).GetR() < 128 ? 1 : 0;
    dark += inColumn;
    darkColumns += inColumn > 16 ? 1 : 0;
  }
  EXPECT_GE(darkColumns, 3);
  EXPECT_LE(darkColumns, 5);
  EXPECT_GT(dark, 32 * 32 / 16);
  EXPECT_LT(dark, 32 * 32 / 4);

  Bitmap tile(2, 2, PixelFormat32bppARGB);
  tile.SetPixel(0, 0, Color(kRed));
  tile.SetPixel(1, 0, Color(kBlue));
  tile.SetPixel(0, 1, Color(kBlue));
  tile.SetPixel(1, 1, Color(kRed));
  Bitmap* t = m_case.NewBitmap("texture", 8, 8);
  Graphics g(t);
  TextureBrush texture(&tile);
  g.FillRectangle(&texture, 0.0f, 0.0f, 8.0f, 8.0f);
  EXPECT_PIXEL_NEAR(t, 4, 4, kRed, 0);
  EXPECT_PIXEL_NEAR(t, 5, 4, kBlue, 0);
  EXPECT_PIXEL_NEAR(t, 7, 7, kRed, 0);
}

TEST_F(ShapesTest, PenDashesCapsAndAlignment) {
  Bitmap* b = m_case.NewBitmap("pen", 100, 60);
  Graphics g(b);
  Pen dashed(Color(kBlack), 2.0f);
  dashed.SetDashStyle(DashStyleDash);  // dashes 3 widths long, gaps 1 width
  EXPECT_EQ(dashed.GetDashStyle(), DashStyleDash);
  g.DrawLine(&dashed, 0.0f, 5.0f, 100.0f, 5.0f);
  int on = 0;
  for (int x = 0; x < 100; ++x) on += b->GetPixel(x, 5).GetR() < 128 ? 1 : 0;
  EXPECT_GT(on, 55);
  EXPECT_LT(on, 90);

  // An arrow anchor is wider than the line that carries it.
  Pen arrow(Color(kRed), 4.0f);
  arrow.SetEndCap(LineCapArrowAnchor);
  EXPECT_EQ(arrow.GetEndCap(), LineCapArrowAnchor);
  g.DrawLine(&arrow, 10.0f, 30.0f, 80.0f, 30.0f);
  EXPECT_PIXEL_NEAR(b, 40, 30, kRed, 0);
  EXPECT_PIXEL_NEAR(b, 40, 34, kWhite, 0);
  bool wideNearTip = false;
  for (int x = 66; x < 82; ++x) wideNearTip = wideNearTip || b->GetPixel(x, 34).GetValue() != kWhite;
  EXPECT_TRUE(wideNearTip) << "no arrow head beside the end of the line";

  // An inset pen stays inside the shape it outlines; a centred one straddles the edge.
  Pen inset(Color(kBlue), 4.0f);
  inset.SetAlignment(PenAlignmentInset);
  EXPECT_EQ(inset.GetAlignment(), PenAlignmentInset);
  g.DrawRectangle(&inset, 4.0f, 40.0f, 30.0f, 16.0f);
  EXPECT_PIXEL_NEAR(b, 5, 48, kBlue, 0);
  EXPECT_PIXEL_NEAR(b, 3, 48, kWhite, 0);
  EXPECT_PIXEL_NEAR(b, 19, 48, kWhite, 0);
  Pen centred(Color(kBlue), 4.0f);
  g.DrawEllipse(&centred, 50.0f, 40.0f, 30.0f, 16.0f);
  EXPECT_PIXEL_NEAR(b, 49, 48, kBlue, 0);
  Pen custom(Color(kBlue), 2.0f);
  AdjustableArrowCap cap(3.0f, 3.0f, true);
  EXPECT_EQ(custom.SetCustomEndCap(&cap), Ok);
  EXPECT_EQ(custom.GetLastStatus(), Ok);
}

TEST_F(ShapesTest, TransformMovesDrawing) {
  Bitmap* b = m_case.NewBitmap("transform", 40, 40);
  Graphics g(b);
  g.TranslateTransform(20, 0);
  g.ScaleTransform(2, 2);
  SolidBrush red{Color(kRed)};
  g.FillRectangle(&red, 0.0f, 0.0f, 5.0f, 5.0f);  // lands on (20,0)-(30,10)
  EXPECT_PIXEL_NEAR(b, 25, 5, kRed, 0);
  EXPECT_PIXEL_NEAR(b, 3, 3, kWhite, 0);
  EXPECT_PIXEL_NEAR(b, 25, 15, kWhite, 0);
}

TEST_F(ShapesTest, QualityModesAreKept) {
  Bitmap b(4, 4);
  Graphics g(&b);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  g.SetCompositingMode(CompositingModeSourceCopy);
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeAntiAlias);
  EXPECT_EQ(g.GetTextRenderingHint(), TextRenderingHintClearTypeGridFit);
  EXPECT_EQ(g.GetCompositingMode(), CompositingModeSourceCopy);
  EXPECT_EQ(g.GetInterpolationMode(), InterpolationModeNearestNeighbor);
  // Source copy writes transparent pixels instead of blending them away.
  SolidBrush clear(Color(0x00FFFFFF));
  g.FillRectangle(&clear, 0.0f, 0.0f, 2.0f, 2.0f);
  EXPECT_EQ(b.GetPixel(1, 1).GetA(), 0);
}

}  // namespace

// The centre colour covers the outline scaled by the focus about the centre; past it the colour runs
// to the surround colour at the outline. Expected colours are worked out from that geometry here;
// between focus and outline libgdiplus's own ramp is not linear, so equal scales are probed inside.
TEST_F(ShapesTest, PathGradientFocusScalesWidenTheCentreColour) {
  struct Case {
    const char* name;
    bool ellipse;
    REAL fx, fy;
    int px, py;    // probe, centre at (30, 30), outline 60 x 60
    double share;  // expected share of the surround colour
  };
  const Case cases[] = {
      {"equal_inside", true, 0.5f, 0.5f, 42, 30, 0.0},       // 12 of 30 out, focus reaches 15
      {"equal_inside_y", true, 0.5f, 0.5f, 30, 19, 0.0},
      {"wide_along_x", false, 1.0f, 0.2f, 55, 30, 0.0},      // the focus spans the whole width
      {"wide_along_y", false, 1.0f, 0.2f, 30, 55, 0.78},     // (25.5 - 6) / 24
      {"wide_inside_y", false, 1.0f, 0.2f, 30, 34, 0.0},
      {"full_focus", true, 1.0f, 1.0f, 55, 30, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap* b = m_case.NewBitmap(c.name, 60, 60);
    Graphics g(b);
    GraphicsPath path;
    if (c.ellipse)
      path.AddEllipse(0.0f, 0.0f, 60.0f, 60.0f);
    else
      path.AddRectangle(RectF(0.0f, 0.0f, 60.0f, 60.0f));
    PathGradientBrush brush(&path);
    brush.SetCenterColor(Color(kRed));
    Color surround(kBlue);
    INT count = 1;
    ASSERT_EQ(brush.SetSurroundColors(&surround, &count), Ok);
    ASSERT_EQ(brush.SetFocusScales(c.fx, c.fy), Ok);
    ASSERT_EQ(g.FillPath(&brush, &path), Ok);
    const Color got = b->GetPixel(c.px, c.py);
    EXPECT_NEAR(got.GetB() / 255.0, c.share, 0.12) << twtest::ColorText(got.GetValue());
    EXPECT_NEAR(got.GetR() / 255.0, 1.0 - c.share, 0.12) << twtest::ColorText(got.GetValue());
  }
}

TEST_F(ShapesTest, PathGradientRefusesFocusScalesThatAreNotFinite) {
  GraphicsPath path;
  path.AddEllipse(0.0f, 0.0f, 10.0f, 10.0f);
  PathGradientBrush brush(&path);
  EXPECT_EQ(brush.SetFocusScales(NAN, 0.5f), InvalidParameter);
  EXPECT_EQ(brush.SetFocusScales(0.5f, INFINITY), InvalidParameter);
}
