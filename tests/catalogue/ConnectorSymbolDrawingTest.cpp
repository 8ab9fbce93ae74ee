// Connector type symbols drawn: every shape and glyph against golden pictures, the colours of body,
// border and shadow by pixel, and no shadow when the theme's offsets are both 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/ConnectorSymbol.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"
#include "theme/themes/Theme.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kWhite = 0xFFFFFFFF;

// Every connector type that has a symbol, 13 to a row, 3 grid units apart.
void DrawAllSymbols(Graphics* g, float scale, bool shadows) {
  int slot = 0;
  for (unsigned id = 0; id < 52; ++id) {
    CGOConnectorSymbol* symbol = GetConnectorSymbol(id);
    if (!symbol) continue;
    const PointF pin(1.5f + 3.0f * static_cast<float>(slot % 13), 1.5f + 3.0f * static_cast<float>(slot / 13));
    if (shadows) symbol->DrawShadow(g, scale, pin);
    symbol->Draw(g, scale, pin);
    ++slot;
  }
}

TEST(ConnectorSymbolDrawing, GoldenAtScales8And16) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  for (int scale : {8, 16}) {
    const std::string name = "connectors-" + std::to_string(scale);
    Bitmap* b = drawing.NewBitmap(name, 39 * scale, 12 * scale);
    {
      Graphics g(b);
      g.SetSmoothingMode(SmoothingModeHighQuality);
      DrawAllSymbols(&g, static_cast<float>(scale), true);
    }
    const twtest::GoldenResult r = twtest::CompareWithGolden(*b, "drawing/" + name + ".png", 24, 3 * scale * scale);
    EXPECT_TRUE(r.ok) << r.message;
  }
}

TEST(ConnectorSymbolDrawing, BodyBorderGlyphAndShadowColours) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("float", 64, 64);
  const float s = 16;
  const PointF pin(2, 2);
  {
    Graphics g(b);
    CGOConnectorSymbol* flt = GetConnectorSymbol(CT_Float);
    flt->DrawShadow(&g, s, pin);
    flt->Draw(&g, s, pin);
  }
  auto px = [s](float gx) { return static_cast<int>(gx * s); };
  // Left of the F's stem: body colour; on the stem: icon colour.
  EXPECT_PIXEL_NEAR(b, px(1.5f), px(2.0f), GetSchematicThemeValue(598).m_argb, 8);
  EXPECT_PIXEL_NEAR(b, px(1.9f), px(2.25f), GetSchematicThemeValue(686).m_argb, 40);
  // On the ring 0.1 inside the symbol's edge: border colour.
  EXPECT_PIXEL_NEAR(b, px(2.0f), px(1.1f), GetSchematicThemeValue(642).m_argb, 40);
  // Below right, outside the body but inside the shadow moved by (0.4, 0.4): the shadow over white.
  EXPECT_PIXEL_NEAR(b, px(3.3f), px(2.4f), 0xFFC3C3C3u, 10);
  // Outside both.
  EXPECT_PIXEL_NEAR(b, px(0.5f), px(3.5f), kWhite, 0);
}

TEST(ConnectorSymbolDrawing, ShapeNoneDrawsNothing) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("none", 32, 32);
  {
    Graphics g(b);
    for (unsigned id : {CT_None, CT_Invisible}) {
      CGOConnectorSymbol* symbol = GetConnectorSymbol(id);
      ASSERT_NE(symbol, nullptr);
      GraphicsPath path;
      EXPECT_FALSE(symbol->BuildShapePath(&path, symbol->GetShape(), 8, PointF(2, 2), false));
      symbol->DrawShadow(&g, 8, PointF(2, 2));
      symbol->Draw(&g, 8, PointF(2, 2));
    }
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(b->GetPixel(x, y).GetValue(), kWhite) << x << "," << y;
}

// The user's schematic theme is read once per process: each offset case runs in its own.
void UseShadowOffsets(const char* x, const char* y) {
  const std::string appData = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick";
  SetThemeAppDataFolder(appData.c_str());
  std::filesystem::create_directories(appData + "/Settings");
  const std::string text = std::string("ColorPrimitiveShadowX = ") + x + "\r\nColorPrimitiveShadowY = " + y + "\r\n";
  twtest::WriteFileBytes(appData + "/Settings/schematic.setting", std::vector<uint8_t>(text.begin(), text.end()));
  SetThemeUserFilesRead(true);
}

int ShadowPixels(bool arrayShape) {
  Bitmap b(48, 48, PixelFormat32bppARGB);
  {
    Graphics g(&b);
    g.Clear(Color(kWhite));
    GetConnectorSymbol(arrayShape ? CT_FloatArray : CT_Float)->DrawShadow(&g, 16, PointF(1.5f, 1.5f));
  }
  int count = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) count += b.GetPixel(x, y).GetValue() != kWhite;
  return count;
}

TW_CHILD_TEST(ConnectorShadowChild, BothOffsetsZero) {
  UseShadowOffsets("0", "0");
  GraphicsPath path;
  EXPECT_FALSE(GetConnectorSymbol(CT_Float)->BuildShapePath(&path, CSK_Plain, 16, PointF(1, 1), true));
  EXPECT_EQ(path.GetPointCount(), 0);
  EXPECT_EQ(ShadowPixels(false), 0);
  EXPECT_EQ(ShadowPixels(true), 0);
}

TW_CHILD_TEST(ConnectorShadowChild, OneOffsetIsEnough) {
  UseShadowOffsets("0", "0.5");
  EXPECT_GT(ShadowPixels(false), 100);
  EXPECT_GT(ShadowPixels(true), 100);
}

TEST(ConnectorSymbolDrawing, ShadowFollowsTheThemeOffsets) {
  twtest::RunChildTest("ConnectorShadowChild", "BothOffsetsZero");
  twtest::RunChildTest("ConnectorShadowChild", "OneOffsetIsEnough");
}

}  // namespace
