// The drawing layer's text measurer: symbol texts measured with the theme fonts on a small bitmap.
#include <gtest/gtest.h>

#include "catalogue/TextMeasurer.h"
#include "plugin/classes/DrawingLayer.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

TEST(DrawingLayer, MeasuresTextWithTheRoleFont) {
  twtest::UseTestFonts();
  SetTextMeasurer(nullptr);
  StartDrawingLayer();
  ITextMeasurer* measurer = GetTextMeasurer();
  ASSERT_NE(measurer, nullptr);
  Gdiplus::Graphics* g = measurer->CreateMeasureGraphics();
  ASSERT_NE(g, nullptr);
  const Gdiplus::SizeF wide = measurer->MeasureText(g, "WWWW", 8, 8.8f, 1000.0f);
  const Gdiplus::SizeF narrow = measurer->MeasureText(g, "iiii", 8, 8.8f, 1000.0f);
  const Gdiplus::SizeF larger = measurer->MeasureText(g, "WWWW", 8, 17.6f, 1000.0f);
  EXPECT_GT(narrow.Width, 0.0f);
  EXPECT_GT(wide.Width, 2.0f * narrow.Width);
  EXPECT_NEAR(larger.Width, 2.0f * wide.Width, 0.25f * wide.Width);
  EXPECT_GT(wide.Height, 8.0f);
  EXPECT_LT(wide.Height, 16.0f);
  // A narrow layout box holds the text to its width.
  EXPECT_LE(measurer->MeasureText(g, "WWWW WWWW WWWW", 8, 8.8f, 20.0f).Width, 20.0f);
  measurer->DeleteMeasureGraphics(g);
  // A measurer installed before stays.
  StartDrawingLayer();
  EXPECT_EQ(GetTextMeasurer(), measurer);
}

}  // namespace
