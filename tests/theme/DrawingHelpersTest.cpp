// The shared drawing helpers: shapes by their pixels, rectangle and colour arithmetic, scopes,
// faded images, the off-screen buffer and the theme label.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/DrawingTestSupport.h"
#include "theme/drawing/DrawingImages.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/drawing/OffscreenBuffer.h"
#include "theme/drawing/ThemeLabel.h"

namespace {

using namespace Gdiplus;

// Tests the shared drawing helpers by drawing into bitmaps in memory and reading single pixels,
// and tests the rectangle and colour arithmetic against worked values. A drawing case hands out
// the bitmaps and keeps them for the length of a test. White is the blank canvas in most places,
// so a pixel of another colour means that something was drawn there. Several tests end the
// Graphics in an inner block before they read pixels, and one compares a whole picture with a
// stored image.
constexpr ARGB kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;

// Alpha is ignored and the faintest tint counts as filled, so a false result means that not even a
// smoothed edge touched the pixel.
bool Filled(Bitmap* b, int x, int y) { return (b->GetPixel(x, y).GetValue() & 0x00FFFFFF) != 0x00FFFFFF; }

TEST(DrawingShapes, RoundRectCornersAndSquareLowerLeft) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  SolidBrush black{Color(kBlack)};
  Bitmap* round = drawing.NewBitmap("round", 60, 40);
  Bitmap* top = drawing.NewBitmap("roundtop", 60, 40);
  {
    Graphics g(round), h(top);
    // The rectangle covers columns 10 to 49 and rows 10 to 29, so the corner pixels read below are
    // its outermost ones.
    FillRoundRect(&g, &black, RectF(10, 10, 40, 20), 12);
    FillRoundTopRect(&h, &black, RectF(10, 10, 40, 20), 12);
  }
  for (Bitmap* b : {round, top}) {
    EXPECT_FALSE(Filled(b, 10, 10));  // upper corners round in both
    EXPECT_FALSE(Filled(b, 49, 10));
    EXPECT_FALSE(Filled(b, 49, 29));  // lower-right always round
    EXPECT_TRUE(Filled(b, 30, 20));
    EXPECT_TRUE(Filled(b, 30, 10));   // straight top edge (width > 2d)
  }
  EXPECT_FALSE(Filled(round, 10, 29));
  EXPECT_TRUE(Filled(top, 10, 29));  // square lower-left

  // Narrower than two corners: the arcs join directly, and the shape stays inside its rectangle.
  GraphicsPath narrow, wide;
  // 20 is less than 2 × 12 = 24, so no side has room for a straight piece; the 40 wide path below
  // has one on each side.
  AddRoundRectPath(&narrow, RectF(0, 0, 20, 20), 12, false);
  AddRoundRectPath(&wide, RectF(0, 0, 40, 40), 12, false);
  EXPECT_EQ(narrow.GetPointCount() + 8, wide.GetPointCount());  // four straight segments (two points each) fewer
}

TEST(DrawingShapes, ArrowsByDirection) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  SolidBrush black{Color(kBlack)};
  // The Graphics ends with each call, so the drawing is complete before a caller reads the bitmap.
  auto draw = [&](const char* name, int direction) {
    Bitmap* b = drawing.NewBitmap(name, 40, 40);
    Graphics g(b);
    FillArrow(&g, &black, RectF(0, 0, 40, 40), direction, 0.65f, 0.35f);
    return b;
  };
  Bitmap* down = draw("down", 8);
  Bitmap* up = draw("up", 2);
  Bitmap* right = draw("right", 4);
  Bitmap* left = draw("left", 1);
  // Codes other than 1, 2 and 4 draw the same arrow as 8. The comparison samples every third pixel
  // in both directions.
  for (int other : {0, 3, 5}) {
    Bitmap* b = draw("other", other);
    for (int y = 0; y < 40; y += 3)
      for (int x = 0; x < 40; x += 3) ASSERT_EQ(Filled(b, x, y), Filled(down, x, y)) << other << " " << x << "," << y;
  }
  EXPECT_TRUE(Filled(down, 20, 37));   // tip at the bottom
  EXPECT_FALSE(Filled(down, 2, 2));    // beside the shaft
  EXPECT_TRUE(Filled(down, 20, 2));    // shaft 0.35 of the breadth
  // The shaft is 0.35 × 40 = 14 wide and centred, so it runs from 13 to 27 and column 12 lies just
  // outside.
  EXPECT_FALSE(Filled(down, 12, 2));
  EXPECT_TRUE(Filled(down, 2, 16));    // head spans the breadth
  EXPECT_TRUE(Filled(up, 20, 2));    // tip at the top, shaft at the bottom
  EXPECT_TRUE(Filled(up, 20, 38));
  EXPECT_FALSE(Filled(up, 2, 38));
  EXPECT_TRUE(Filled(right, 37, 20));
  EXPECT_TRUE(Filled(left, 2, 20));
  EXPECT_FALSE(Filled(left, 39, 39));
}

TEST(DrawingMath, RectanglesPointsAndColours) {
  const RectF box(10, 20, 100, 50), item(0, 0, 20, 10);
  // 0 aligns to the near edge and 2 to the far edge; the other values tried here centre. Centred,
  // x is 10 + (100 - 20) / 2 = 50 and y is 20 + (50 - 10) / 2 = 40.
  for (int centre : {1, 7, -3}) EXPECT_EQ(AlignRectInRect(item, box, centre, centre), RectF(50, 40, 20, 10));
  // The horizontal choice comes first: x stays at 10, and y becomes 20 + 50 - 10 = 60.
  EXPECT_EQ(AlignRectInRect(item, box, 0, 2), RectF(10, 60, 20, 10));
  EXPECT_EQ(AlignRectInRect(item, box, 2, 0), RectF(90, 20, 20, 10));
  // A negative width runs to the left of x: from 10 back to 6, which becomes x 6 with width 4.
  EXPECT_EQ(NormalizeRectF(RectF(10, 10, -4, 5)), RectF(6, 10, 4, 5));
  EXPECT_EQ(NormalizeRect(Rect(10, 10, 4, -5)), Rect(10, 5, 4, 5));
  // A null window gives an all-zero rectangle, so callers need no check of their own.
  const CRect none = GetWndClientRect(nullptr);
  EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
  // A rectangle with a zero side is left out instead of being joined by its position. In the first
  // row a plain bounding box would run from 0, 0 to 5, 5, but the result is just b.
  const struct {
    Rect a, b, expected;
  } unions[] = {
      {Rect(0, 0, 0, 5), Rect(3, 3, 2, 2), Rect(3, 3, 2, 2)},
      {Rect(0, 0, 0, 5), Rect(7, 7, 0, 0), Rect(7, 7, 0, 0)},  // b returned even when empty too
      {Rect(1, 1, 2, 2), Rect(9, 9, 5, 0), Rect(1, 1, 2, 2)},
      {Rect(0, 0, 2, 2), Rect(5, 1, 1, 4), Rect(0, 0, 6, 5)},
      {Rect(0, 0, -2, 2), Rect(5, 1, 1, 4), Rect(0, 0, 6, 5)},  // negative width is not empty
  };
  for (const auto& u : unions) EXPECT_EQ(UnionRect(u.a, u.b), u.expected);
  EXPECT_EQ(UnionRectF(RectF(0, 0, 1, 1), RectF(2, 2, 1, 1)), RectF(0, 0, 3, 3));
  // Unlike UnionRect, an empty rectangle still counts with its position: the origin and the point
  // 4, -2 span x 0..4 and y -2..0.
  EXPECT_EQ(UnionRectPoint(RectF(0, 0, 0, 0), PointF(4, -2)), RectF(0, -2, 4, 2));
  // The last argument decides whether the position is scaled along with the size.
  EXPECT_EQ(ScaleRectF(RectF(1, 2, 3, 4), 2, false), RectF(1, 2, 6, 8));
  EXPECT_EQ(ScaleRectF(RectF(1, 2, 3, 4), 2, true), RectF(2, 4, 6, 8));
  EXPECT_EQ(ScalePointXY(PointF(2, 3), PointF(4, 5)), PointF(8, 15));
  std::vector<PointF> points{PointF(1, 2), PointF(-1, 0.5f)};
  ScalePoints(points, 4);
  EXPECT_EQ(points[1], PointF(-4, 2));

  // Hue is in degrees, saturation and value run to 255, and alpha plays no part. Greys have hue 0.
  // 0xFFFF0001 has a hue of about 359.8, which rounds to 360 and is not folded back to 0, so
  // callers can meet both ends of the circle.
  const struct {
    ARGB colour;
    int h, s, v;
  } hsv[] = {
      {0xFF000000, 0, 0, 0},     {0xFFFF0000, 0, 255, 255},   {0xFF808080, 0, 0, 128},  {0x00FFFF00, 60, 255, 255},
      {0xFF00FFFF, 180, 255, 255}, {0xFFFF00FF, 300, 255, 255}, {0xFFFF0001, 360, 255, 255},
  };
  for (const auto& c : hsv) {
    // Starts from -1, which no row expects, so an output that was not written cannot pass.
    int32_t h = -1, s = -1, v = -1;
    RgbToHsv(c.colour, h, s, v);
    EXPECT_EQ(h, c.h) << std::hex << c.colour;
    EXPECT_EQ(s, c.s) << std::hex << c.colour;
    EXPECT_EQ(v, c.v) << std::hex << c.colour;
  }
  // The factor may lie outside 0 to 1 and the channels are then limited: 2 × 128 = 256 becomes
  // 255.
  EXPECT_EQ(InterpolateColor(0xFF000000, 0xFF808080, 2.0f), 0xFFFFFFFFu);
  EXPECT_EQ(InterpolateColor(0xFF000000, 0xFF808080, 0.5f), 0xFF404040u);
  // Going backwards, alpha is 128 - (255 - 128) = 1, and red is 255 + 255 = 510, limited to 255.
  EXPECT_EQ(InterpolateColor(0x80FF0000, 0xFF000000, -1.0f), 0x01FF0000u);
}

TEST(DrawingScopes, EachRestoresWhatItChanged) {
  twtest::UseTestFonts();
  Bitmap bitmap(20, 20);
  Graphics g(&bitmap);
  g.SetSmoothingMode(SmoothingModeNone);
  g.SetTextRenderingHint(TextRenderingHintSystemDefault);
  {
    CGraphicsQualityScope quality(&g, false);
    // libgdiplus reports high quality as anti-alias.
    EXPECT_TRUE(g.GetSmoothingMode() == SmoothingModeHighQuality || g.GetSmoothingMode() == SmoothingModeAntiAlias);
    EXPECT_EQ(g.GetTextRenderingHint(), TextRenderingHintAntiAlias);
    {
      CCrispGraphicsScope crisp(&g, true);
      EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeNone);
      EXPECT_EQ(g.GetTextRenderingHint(), TextRenderingHintClearTypeGridFit);
    }
    // The inner scope must bring back the mode of the scope around it, not the one from before
    // both.
    EXPECT_NE(g.GetSmoothingMode(), SmoothingModeNone);
  }
  EXPECT_EQ(g.GetSmoothingMode(), SmoothingModeNone);
  EXPECT_EQ(g.GetTextRenderingHint(), TextRenderingHintSystemDefault);
  {
    CInterpolationScope interpolation(&g, InterpolationModeNearestNeighbor);
    EXPECT_EQ(g.GetInterpolationMode(), InterpolationModeNearestNeighbor);
  }
  EXPECT_NE(g.GetInterpolationMode(), InterpolationModeNearestNeighbor);

  g.SetClip(RectF(0, 0, 10, 10));
  {
    // Exclude works on the 10 by 10 clip set before: 2, 2 is cut out, while 7, 7 stays visible.
    CClipScope exclude(&g, Rect(0, 0, 5, 5), CombineModeExclude);
    EXPECT_FALSE(g.IsVisible(2, 2));
    EXPECT_TRUE(g.IsVisible(7, 7));
    GraphicsPath path;
    path.AddRectangle(RectF(15, 15, 3, 3));
    // Replace puts the existing clip aside, so 16, 16 becomes visible although it lies outside the
    // 10 by 10 area. This scope ends before the exclude scope, so each one puts back the clip it
    // found.
    CClipScope replace(&g, &path, CombineModeReplace);
    EXPECT_TRUE(g.IsVisible(16, 16));
  }
  EXPECT_TRUE(g.IsVisible(2, 2));
  EXPECT_FALSE(g.IsVisible(16, 16));
}

TEST(DrawingImages, FadedImageAndClearedArea) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap source(4, 4);
  {
    Graphics g(&source);
    g.Clear(Color(0xFFC86400));  // red 200, green 100, blue 0
  }
  Bitmap* target = drawing.NewBitmap("faded", 20, 10, 0xFF000000);
  {
    Graphics g(target);
    DrawImageFaded(&g, &source, 0, 0, 2.0f, 0.5f);  // each channel 0.5 itself + 0.25 each other
    DrawImageFaded(&g, &source, 6, 0, 1.0f, 0.0f);  // plain
    DrawImageFaded(&g, &source, 12, 0, 0.0f, 0.5f); // nothing
    // A missing image is ignored. It is aimed at the same place as the draw above, so the one
    // black pixel at 13, 1 covers both.
    DrawImageFaded(&g, nullptr, 12, 0, 1.0f, 0.0f);
    // Clearing makes the area fully transparent, which is why the check below reads alpha and not
    // a colour.
    ClearRect(&g, RectF(0, 6, 20, 4));
  }
  // From 200, 100, 0: red is 100 + 25 + 0 = 125, green 50 + 50 + 0 = 100, and blue 0 + 50 + 25 =
  // 75, which is 7D, 64, 4B.
  EXPECT_PIXEL_NEAR(target, 1, 1, 0xFF7D644Bu, 2);
  EXPECT_PIXEL_NEAR(target, 7, 1, 0xFFC86400u, 0);
  EXPECT_PIXEL_NEAR(target, 13, 1, 0xFF000000u, 0);
  EXPECT_EQ(target->GetPixel(3, 8).GetAlpha(), 0);
}

TEST(OffscreenBuffer, EmptyRenderedCachedAndClippedBlits) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* screen = drawing.NewBitmap("screen", 40, 30);
  Graphics target(screen);

  COffscreenBuffer buffer;
  EXPECT_EQ(buffer.GetGraphics(), nullptr);  // no size: nothing made
  buffer.SetSize(0, 100);
  // With a zero width there is nothing to draw, and true tells the caller that no rendering is
  // needed.
  EXPECT_TRUE(buffer.DrawTo(&target));
  EXPECT_FALSE(buffer.HasBitmap());

  buffer.SetSize(20, 10);
  EXPECT_FALSE(buffer.DrawTo(&target));  // made ready; the caller renders and draws again
  ASSERT_TRUE(buffer.HasBitmap());
  EXPECT_EQ(buffer.GetGraphics()->Native() != nullptr, true);  // a second call replaces (and frees) the first
  buffer.GetGraphics()->Clear(Color(kRed));
  // Lies wholly outside the 20 by 10 buffer. That still counts as done, and the screen stays
  // white.
  const Rect miss(30, 20, 5, 5);
  EXPECT_TRUE(buffer.DrawTo(&target, &miss));
  EXPECT_PIXEL_NEAR(screen, 5, 5, kWhite, 0);
  // Reaches to 25, 15, but the buffer ends at 20, 10, so only columns 15 to 19 and rows 5 to 9 are
  // copied.
  const Rect part(15, 5, 10, 10);
  EXPECT_TRUE(buffer.DrawTo(&target, &part));
  EXPECT_PIXEL_NEAR(screen, 16, 6, kRed, 0);
  EXPECT_PIXEL_NEAR(screen, 14, 6, kWhite, 0);
  EXPECT_PIXEL_NEAR(screen, 21, 6, kWhite, 0);  // outside the buffer
  // The two clipped draws made no cached copy; the draw of the whole buffer below does.
  EXPECT_FALSE(buffer.HasCachedBitmap());

  EXPECT_TRUE(buffer.DrawTo(&target));
  EXPECT_TRUE(buffer.HasCachedBitmap());
  EXPECT_PIXEL_NEAR(screen, 1, 1, kRed, 0);
  EXPECT_PIXEL_NEAR(screen, 19, 9, kRed, 0);
  EXPECT_PIXEL_NEAR(screen, 20, 10, kWhite, 0);
  // Drops only the copy. The rendered bitmap stays, so the content need not be rendered again.
  buffer.DropCachedBitmap();
  EXPECT_FALSE(buffer.HasCachedBitmap());
  EXPECT_TRUE(buffer.HasBitmap());
  buffer.SetSize(20, 10);  // same size keeps the content
  EXPECT_TRUE(buffer.HasBitmap());
  // A changed size throws the content away, so the caller has to render it again.
  buffer.SetSize(30, 10);
  EXPECT_FALSE(buffer.HasBitmap());
}

// The label's box starts at the measured text's left edge, 0.3 h above it; a label wider than its
// place moves left by half the excess.
TEST(ThemeLabel, ScaleEightAndCentring) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* empty = drawing.NewBitmap("empty", 60, 30);
  {
    Graphics g(empty);
    // An empty text draws nothing at all, not even the label's box.
    DrawThemeLabel(&g, "", PointF(1, 1), 4, 8);
  }
  for (int y = 0; y < 30; y += 2)
    for (int x = 0; x < 60; x += 2) ASSERT_FALSE(Filled(empty, x, y));

  const CString text = "Label";
  Bitmap* probe = drawing.NewBitmap("probe", 10, 10);
  Graphics pg(probe);
  // 1.1 × the scale of 8. The measurement must use the font size the label draws with, or the
  // positions worked out from it would not match.
  std::unique_ptr<Font> arial(CreateFontFromName("Arial", 8.8f, 0));
  EXPECT_FLOAT_EQ(arial->GetSize(), 8.8f);
  const RectF m = MeasureText(&pg, text, arial.get(), 1000);
  // The narrow place below is the text width less 10 pixels, so it has to be more than 10 to leave
  // a positive width.
  ASSERT_GT(m.Width, 10.0f);

  // Goes column by column, so the first pixel that is not white gives the left edge; -1 means a
  // blank bitmap.
  auto leftmost = [](Bitmap* b) {
    for (int x = 0; x < static_cast<int>(b->GetWidth()); ++x)
      for (int y = 0; y < static_cast<int>(b->GetHeight()); ++y)
        if (b->GetPixel(x, y).GetValue() != kWhite) return x;
    return -1;
  };
  Bitmap* fits = drawing.NewBitmap("fits", 200, 60);
  Bitmap* wider = drawing.NewBitmap("wider", 200, 60);
  {
    Graphics g(fits), h(wider);
    DrawThemeLabel(&g, text, PointF(10, 2), 20, 8);                           // place 160 px: fits
    DrawThemeLabel(&h, text, PointF(10, 2), (m.Width - 10.0f) / 8.0f, 8);     // 10 px narrower than the text
  }
  const int x0 = leftmost(fits);
  // The position is scaled as well: 10 × 8 = 80, plus the measured offset of the text. The
  // tolerance allows for a smoothed edge.
  EXPECT_NEAR(x0, 80 + m.X, 1.5);
  // The text is 10 pixels wider than its place, and half of that moves it 5 to the left.
  EXPECT_NEAR(leftmost(wider), x0 - 5, 1.5);
  // Box filled with the caption gradient: top near #e6e6e6, bottom near #d2d2d2 over the canvas.
  const int cx = x0 + 3;
  // The label's y is 2 × 8 = 16. The pixel read is 2 rows below the top of the box, where the
  // gradient is still near its light end.
  EXPECT_PIXEL_NEAR(fits, cx, static_cast<int>(16 + m.Y - 0.3f * m.Height) + 2, 0xFFEAEAEAu, 8);
}

TEST(ThemeLabel, GoldenLabelsAndShapes) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("golden", 200, 80, 0xFFD8D8D8);
  {
    Graphics g(b);
    // Here the label sits at 8, 8 with a place of 6 × 8 = 48 pixels. The next one, at scale 16,
    // sits at 32, 64 with a place of 64.
    DrawThemeLabel(&g, "Gain", PointF(1, 1), 6, 8);
    DrawThemeLabel(&g, "Long component label", PointF(2, 4), 4, 16);
    SolidBrush blue{Color(0xFF3269C3)};
    // Direction 4 points right, as in the arrow test.
    FillArrow(&g, &blue, RectF(170, 10, 20, 20), 4, 0.65f, 0.35f);
    Pen pen(Color(0xFF404040), 1.0f);
    DrawRoundTopRect(&g, &pen, RectF(170, 40, 24, 30), 8);
  }
  const twtest::GoldenResult r = twtest::CompareWithGolden(*b, "theme/label-golden.png", 24, 40);
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
