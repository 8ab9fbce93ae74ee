// Bitmap drawing at 8 and 16 pixels per grid unit: the natural size and where it sits for the
// plain and the colour-matrix component, opacity, a stretched source rectangle, and the identity
// matrix giving the same picture as no matrix.
#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstDrawBitmaps.h"

namespace {

// A 100 x 50 bitmap: red with a blue 20 x 20 square at (10, 10).
std::unique_ptr<Gdiplus::Bitmap> TestBitmap() {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(100, 50, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(bitmap.get());
  g.Clear(Gdiplus::Color(0xFFFF0000u));
  Gdiplus::SolidBrush blue(Gdiplus::Color(0xFF0000FFu));
  g.FillRectangle(&blue, 10.0f, 10.0f, 20.0f, 20.0f);
  return bitmap;
}

ViewProbe* FeedBitmap(ViewsTest& t, CInst* target, int i) {
  return t.Feed(target, i, CT_Bitmap, [](ViewProbe& p) { p.bitmap = TestBitmap(); });
}

TEST_F(ViewsTest, NaturalSizeAndPlaceWithoutABox) {
  // At scale 16 a 100 x 50 bitmap covers 200 x 100 pixels; drawn with the origin (-40, -24) the
  // plain component puts it at (40, 24), the colour-matrix one at (0, 0).
  for (int type : {106, 372}) {
    CInst* draw = Make(type);
    ViewProbe* above = ProbeAbove(draw);
    FeedBitmap(*this, draw, type == 106 ? static_cast<int>(DrawBitmapPins::In::kBitmap) : static_cast<int>(DrawBitmapMatrixPins::In::kBitmap));
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = drawing.NewBitmap("natural", 320, 200);
    Gdiplus::Graphics g(b);
    above->GetOutputAt(0)->L2R_TriggerId4(NewId(), &g, -40.0f, -24.0f, 16.0f, nullptr);
    const int x0 = type == 106 ? 40 : 0;
    const int y0 = type == 106 ? 24 : 0;
    EXPECT_PIXEL_NEAR(b, x0 + 2, y0 + 2, 0xFFFF0000u, 8);
    EXPECT_PIXEL_NEAR(b, x0 + 197, y0 + 97, 0xFFFF0000u, 8);
    EXPECT_PIXEL_NEAR(b, x0 + 40, y0 + 40, 0xFF0000FFu, 8);  // the square, doubled
    EXPECT_PIXEL_NEAR(b, x0 + 203, y0 + 50, kOpaqueWhite, 0);
    EXPECT_PIXEL_NEAR(b, x0 + 50, y0 + 103, kOpaqueWhite, 0);
  }
}

TEST_F(ViewsTest, OpacityScalesAlpha) {
  struct Case {
    int opacity;  // -1: unlinked
    int red;      // expected red over white
  } cases[] = {{-1, 255}, {255, 255}, {128, 255}, {0, 255}};
  for (const Case& c : cases) {
    CInst* draw = Below(106);
    FeedBitmap(*this, draw, DrawBitmapPins::In::kBitmap);
    FeedArea(draw, DrawBitmapPins::In::kArea, {0, 0, 10, 5});
    if (c.opacity >= 0) FeedInt(draw, DrawBitmapPins::In::kOpacity, c.opacity);
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "opacity", 8.0f);
    // Red over white: green and blue show how much white is left.
    const int alpha = c.opacity < 0 ? 255 : c.opacity;
    const int white = 255 - alpha;
    SCOPED_TRACE(c.opacity);
    EXPECT_PIXEL_NEAR(b, 70, 30, Gdiplus::Color(255, 255, white, white).GetValue(), 3);
    draw->DetachLinks();
  }
}

TEST_F(ViewsTest, SourceRectangleStretchesIntoTheBox) {
  // Source (10, 10, 20, 20) is the blue square; a 5 x 5 box at (2, 2) is 40 x 40 pixels at zoom 1.
  CInst* draw = Below(172);
  FeedBitmap(*this, draw, DrawBitmapAreaPins::In::kBitmap);
  FeedArea(draw, DrawBitmapAreaPins::In::kSource, {10, 10, 20, 20});
  FeedArea(draw, DrawBitmapAreaPins::In::kDestination, {2, 2, 5, 5});
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "part", 8.0f);
  EXPECT_PIXEL_NEAR(b, 17, 17, 0xFF0000FFu, 8);
  EXPECT_PIXEL_NEAR(b, 54, 54, 0xFF0000FFu, 8);
  EXPECT_PIXEL_NEAR(b, 58, 58, kOpaqueWhite, 0);
  EXPECT_PIXEL_NEAR(b, 14, 14, kOpaqueWhite, 0);
}

TEST_F(ViewsTest, IdentityMatrixDrawsAsNoMatrixAndASwapSwaps) {
  auto paint = [&](int mode) {  // 0 no matrix, 1 identity, 2 red and blue swapped
    CInst* draw = Below(372);
    FeedBitmap(*this, draw, DrawBitmapMatrixPins::In::kBitmap);
    FeedArea(draw, DrawBitmapMatrixPins::In::kArea, {0, 0, 10, 5});
    if (mode) {
      Feed(draw, DrawBitmapMatrixPins::In::kColourMatrix, CT_ColourMatrix, [mode](ViewProbe& p) {
        p.hasMatrix = true;
        for (int k = 0; k < 5; ++k) p.matrix.m[k][k] = 1.0f;
        if (mode == 2) {
          p.matrix.m[0][0] = p.matrix.m[2][2] = 0.0f;
          p.matrix.m[0][2] = p.matrix.m[2][0] = 1.0f;
        }
      });
    }
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "matrix", 8.0f);
    const uint32_t square = b->GetPixel(20, 20).GetValue();
    const uint32_t rest = b->GetPixel(60, 30).GetValue();
    draw->DetachLinks();
    return std::make_pair(square, rest);
  };
  const auto plain = paint(0);
  EXPECT_EQ(paint(1), plain);
  const auto swapped = paint(2);
  EXPECT_TRUE(twtest::ColorNear(swapped.first, 0xFFFF0000u, 4));
  EXPECT_TRUE(twtest::ColorNear(swapped.second, 0xFF0000FFu, 4));
}

}  // namespace
