// The wireless symbol: its geometry, its colours and what it puts on a bitmap.
#include <gtest/gtest.h>

#include "engine/moduletypes/WirelessDrawing.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"

namespace {

TEST(WirelessSymbol, GeometryOfOutputAndInput) {
  const WirelessSymbolGeometry out = GetWirelessSymbolGeometry(Gdiplus::PointF(2, 4), 10.0f, true);
  EXPECT_FLOAT_EQ(out.outer.X, 75.0f);
  EXPECT_FLOAT_EQ(out.outer.Y, 42.5f);
  EXPECT_FLOAT_EQ(out.outer.Width, 10.0f);
  EXPECT_FLOAT_EQ(out.outer.Height, 15.0f);
  EXPECT_FLOAT_EQ(out.outerStart, 280.0f);
  EXPECT_FLOAT_EQ(out.innerStart, 275.0f);
  EXPECT_FLOAT_EQ(out.inner.X, 76.0f);
  EXPECT_FLOAT_EQ(out.inner.Width, 5.0f);
  EXPECT_FLOAT_EQ(out.dot.Width, 0.3f * 9.0f);
  // The output's dot is placed from the right edge of the inner rectangle, 76 + 5, less its width
  // 2.7 and a gap of 2.75, which gives 75.55.
  EXPECT_FLOAT_EQ(out.dot.X, 76.0f + 5.0f - 2.7f - 2.75f);
  EXPECT_FLOAT_EQ(out.penWidth, 2.0f);
  // The input mirrors the output: its arcs start 180 degrees away, 100 against 280, and its dot is
  // placed from the left edge, 19 + 2.75.
  const WirelessSymbolGeometry in = GetWirelessSymbolGeometry(Gdiplus::PointF(2, 4), 10.0f, false);
  EXPECT_FLOAT_EQ(in.outer.X, 15.0f);
  EXPECT_FLOAT_EQ(in.outerStart, 100.0f);
  EXPECT_FLOAT_EQ(in.innerStart, 95.0f);
  EXPECT_FLOAT_EQ(in.inner.X, 19.0f);
  EXPECT_FLOAT_EQ(in.dot.X, 19.0f + 2.75f);
}

TEST(WirelessSymbol, ColoursComeFromTheThemeWithDefaults) {
  EXPECT_EQ(GetWirelessSymbolColour(false), 0xFF8C8C8Cu);
  EXPECT_EQ(GetWirelessSymbolColour(true), 0xFF96FF96u);
  // A theme answer of 0 means no entry, so the default stays. Only id 266, the active colour, is
  // replaced here.
  SetWirelessThemeLookup([](int id) -> uint32_t { return id == 266 ? 0xFF010203u : 0u; });
  EXPECT_EQ(GetWirelessSymbolColour(true), 0xFF010203u);
  EXPECT_EQ(GetWirelessSymbolColour(false), 0xFF8C8C8Cu);
  // The lookup outlives the test. Clearing it brings back the defaults that the drawing test below
  // expects.
  SetWirelessThemeLookup(nullptr);
}

TEST(WirelessSymbol, ConnectedSymbolIsDrawnInTheActiveColour) {
  Gdiplus::Bitmap bitmap(120, 60);
  {
    // The inner block ends the Graphics object before the bitmap is read.
    Gdiplus::Graphics g(&bitmap);
    // Opaque black makes every pixel of another value count as drawn.
    g.Clear(Gdiplus::Color(0xFF000000));
    DrawWirelessSymbol(&g, Gdiplus::PointF(0, 0), 20.0f, true, true);
  }
  // The dot lies inside the inner arc's rectangle.
  const WirelessSymbolGeometry s = GetWirelessSymbolGeometry(Gdiplus::PointF(0, 0), 20.0f, true);
  Gdiplus::Color pixel;
  bitmap.GetPixel(static_cast<int>(s.dot.X + s.dot.Width / 2), static_cast<int>(s.dot.Y + s.dot.Height / 2), &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFF96FF96u);
  int lit = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      bitmap.GetPixel(x, y, &pixel);
      if (pixel.GetValue() != 0xFF000000u) {
        ++lit;
        EXPECT_GE(x, 100);  // everything right of the output's body
      }
    }
  // Keeps the position check above from passing on an empty picture.
  EXPECT_GT(lit, 20);
}

}  // namespace
