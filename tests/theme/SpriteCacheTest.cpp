// Drawings copied from kept pictures against the same drawings made directly: equal to within
// rounding at every sub-pixel position, under clips and whole-pixel moves, also when a picture
// made at one place is copied to another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/drawing/SpriteCache.h"

namespace {

using namespace Gdiplus;

// A small antialiased drawing: a translucent ellipse under an opaque stroked triangle.
void Figure(Graphics* g, PointF at) {
  SolidBrush fill{Color(0x8000A0FF)};
  g->FillEllipse(&fill, RectF(at.X, at.Y, 13.3f, 9.7f));
  Pen pen{Color(0xFF202020), 1.6f};
  const PointF triangle[] = {{at.X + 2.2f, at.Y + 8.1f}, {at.X + 6.5f, at.Y + 0.7f}, {at.X + 11.9f, at.Y + 8.4f}};
  g->DrawPolygon(&pen, triangle, 3);
}

int LargestDifference(Bitmap* a, Bitmap* b) {
  int most = 0;
  for (UINT y = 0; y < a->GetHeight(); ++y)
    for (UINT x = 0; x < a->GetWidth(); ++x) {
      const ARGB p = a->GetPixel(x, y).GetValue(), q = b->GetPixel(x, y).GetValue();
      for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
    }
  return most;
}

struct SpriteCase {
  float x, y;       // where the figure starts (world units)
  float tx, ty;     // the graphics' move
  RectF clip;       // a clip cutting through the figure (world units; empty: none)
  SmoothingMode smoothing;
};

TEST(SpriteCache, CopiesMatchDirectDrawing) {
  twtest::DrawingCase drawing;
  const SpriteCase cases[] = {
      {10.0f, 10.0f, 0, 0, {}, SmoothingModeAntiAlias},
      {10.25f, 11.5f, 0, 0, {}, SmoothingModeAntiAlias},
      {10.3f, 10.7f, 7, -3, {}, SmoothingModeAntiAlias},
      {33.3f, 20.7f, 0, 0, RectF(37, 19, 40, 7), SmoothingModeAntiAlias},  // whole-pixel clip edges
      {33.3f, 20.7f, 0, 0, RectF(37.3f, 18.7f, 40, 7), SmoothingModeAntiAlias},  // edges inside pixels
      {20.125f, 5.875f, -4, 9, RectF(24.5f, 3, 40, 7), SmoothingModeNone},
      {12.6f, 14.4f, 0, 0, RectF(2, 2, 60, 44), SmoothingModeAntiAlias},  // a clip around all of it
      {12.6f, 14.4f, 0.5f, 0, {}, SmoothingModeAntiAlias},  // half-pixel move: drawn directly
  };
  SSpriteKey key;
  key.owner = &drawing;
  key.scale = 1.0f;
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " moved " << c.tx << "," << c.ty);
    Bitmap* direct = drawing.NewBitmap("direct", 64, 48, 0xFFF0E8D0);
    Bitmap* copied = drawing.NewBitmap("copied", 64, 48, 0xFFF0E8D0);
    for (Bitmap* b : {direct, copied}) {
      Graphics g(b);
      g.SetSmoothingMode(c.smoothing);
      g.TranslateTransform(c.tx, c.ty);
      if (c.clip.Width > 0) g.SetClip(c.clip);
      const PointF at(c.x, c.y);
      if (b == direct) {
        Figure(&g, at);
      } else {
        DrawThroughSprite(&g, key, RectF(c.x - 1.0f, c.y - 1.0f, 15.5f, 12.0f), [&](Graphics* t) { Figure(t, at); });
      }
    }
    EXPECT_LE(LargestDifference(direct, copied), 2);
    // A second drawing at the same place comes from the kept picture and leaves the same pixels.
    Bitmap* again = drawing.NewBitmap("again", 64, 48, 0xFFF0E8D0);
    {
      Graphics g(again);
      g.SetSmoothingMode(c.smoothing);
      g.TranslateTransform(c.tx, c.ty);
      if (c.clip.Width > 0) g.SetClip(c.clip);
      const PointF at(c.x, c.y);
      DrawThroughSprite(&g, key, RectF(c.x - 1.0f, c.y - 1.0f, 15.5f, 12.0f), [&](Graphics* t) { Figure(t, at); });
    }
    EXPECT_EQ(LargestDifference(copied, again), 0);
  }
}

// Another compositing mode or a scaling transform is drawn directly, pixel for pixel.
TEST(SpriteCache, WhatACopyCannotMatchIsDrawnDirectly) {
  twtest::DrawingCase drawing;
  SSpriteKey key;
  key.owner = &drawing;
  for (int variant = 0; variant < 2; ++variant) {
    Bitmap* direct = drawing.NewBitmap("direct", 64, 48, 0xFF405060);
    Bitmap* through = drawing.NewBitmap("through", 64, 48, 0xFF405060);
    for (Bitmap* b : {direct, through}) {
      Graphics g(b);
      g.SetSmoothingMode(SmoothingModeAntiAlias);
      if (variant == 0) g.SetCompositingMode(CompositingModeSourceCopy);
      if (variant == 1) g.ScaleTransform(1.5f, 1.5f);
      if (b == direct)
        Figure(&g, PointF(5.5f, 6.25f));
      else
        DrawThroughSprite(&g, key, RectF(4.5f, 5.25f, 15.5f, 12.0f), [&](Graphics* t) { Figure(t, PointF(5.5f, 6.25f)); });
    }
    EXPECT_EQ(LargestDifference(direct, through), 0) << "variant " << variant;
  }
}

}  // namespace
