// ScaledDrawStyle made from pens and brushes of each kind: what is copied and scaled (a pen's
// width and gradient or texture fill by the factor, gradient brushes by the factor, texture
// brushes by the factor / 8) and what is used as it is; the sources never change.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyDrawStyle.h"
#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

namespace rubyviewdrawstyletest {

struct Elements {
  REAL m[6] = {};
};
Elements TransformOf(const Brush& brush) {
  Matrix matrix;
  Elements e;
  EXPECT_EQ(brush.GetTransform(&matrix), Ok);
  matrix.GetElements(e.m);
  return e;
}

TEST(RubyViewDrawStyleTest, ClassNamesAreMatchedExactly) {
  EXPECT_EQ(DrawStyleSourceOf("Pen"), EDrawStyleSource::Pen);
  EXPECT_EQ(DrawStyleSourceOf("TextureBrush"), EDrawStyleSource::TextureBrush);
  for (const char* other : {"pen", "Pen ", "MyPen", "Color", "", "BrushX"})
    EXPECT_EQ(DrawStyleSourceOf(other), EDrawStyleSource::None) << other;
  EXPECT_EQ(DrawStyleSourceOf(nullptr), EDrawStyleSource::None);
}

TEST(RubyViewDrawStyleTest, PenIsACopyWithWidthAndFillScaled) {
  Pen solid(Color(0xFFFF0000), 2.0f);
  ScaledDrawStyle style;
  MakeScaledDrawStyleFrom(EDrawStyleSource::Pen, &solid, nullptr, 8.0f, style);
  ASSERT_NE(style.pen, nullptr);
  EXPECT_NE(style.pen, &solid);
  EXPECT_TRUE(style.owned);
  EXPECT_EQ(style.brush, nullptr);
  EXPECT_EQ(style.penFill, nullptr);  // a solid fill stays as it is
  EXPECT_FLOAT_EQ(style.pen->GetWidth(), 16.0f);
  EXPECT_FLOAT_EQ(solid.GetWidth(), 2.0f);

  // A texture fill of a pen is scaled by the factor itself, not by the factor / 8.
  Bitmap tile(4, 4, PixelFormat32bppARGB);
  TextureBrush texture(&tile);
  Pen textured(&texture, 1.0f);
  MakeScaledDrawStyleFrom(EDrawStyleSource::Pen, &textured, nullptr, 16.0f, style);
  ASSERT_NE(style.pen, nullptr);
  ASSERT_NE(style.penFill, nullptr);
  std::unique_ptr<Brush> fill(style.pen->GetBrush());
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(TransformOf(*fill).m[0], 16.0f);
  EXPECT_FLOAT_EQ(TransformOf(*fill).m[3], 16.0f);
  std::unique_ptr<Brush> sourceFill(textured.GetBrush());
  EXPECT_FLOAT_EQ(TransformOf(*sourceFill).m[0], 1.0f);
}

TEST(RubyViewDrawStyleTest, BrushesByKind) {
  SolidBrush solid{Color(0xFF00FF00)};
  HatchBrush hatch(HatchStyleCross, Color(0xFF000000));
  ScaledDrawStyle style;
  for (auto [source, brush] : {std::pair<EDrawStyleSource, Brush*>{EDrawStyleSource::Brush, &solid},
                               {EDrawStyleSource::HatchBrush, &hatch}}) {
    MakeScaledDrawStyleFrom(source, nullptr, brush, 16.0f, style);
    EXPECT_EQ(style.brush, brush);  // used as it is
    EXPECT_FALSE(style.owned);
    EXPECT_EQ(style.pen, nullptr);
  }

  Bitmap tile(4, 4, PixelFormat32bppARGB);
  TextureBrush texture(&tile);
  MakeScaledDrawStyleFrom(EDrawStyleSource::TextureBrush, nullptr, &texture, 16.0f, style);
  ASSERT_NE(style.brush, nullptr);
  EXPECT_NE(style.brush, &texture);
  EXPECT_TRUE(style.owned);
  EXPECT_FLOAT_EQ(TransformOf(*style.brush).m[0], 2.0f);  // 16 / 8
  EXPECT_FLOAT_EQ(TransformOf(texture).m[0], 1.0f);

  LinearGradientBrush linear(RectF(1, 2, 4, 3), Color(0xFFFF0000), Color(0xFF0000FF), 30.0f);
  const Elements before = TransformOf(linear);
  MakeScaledDrawStyleFrom(EDrawStyleSource::LinearGradientBrush, nullptr, &linear, 16.0f, style);
  ASSERT_NE(style.brush, nullptr);
  const Elements after = TransformOf(*style.brush);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(after.m[i], before.m[i] * 16.0f, 1e-3f) << i;  // appended scale
  EXPECT_EQ(TransformOf(linear).m[4], before.m[4]);

  const PointF triangle[] = {PointF(0, 0), PointF(4, 0), PointF(2, 3)};
  PathGradientBrush path(triangle, 3);
  MakeScaledDrawStyleFrom(EDrawStyleSource::PathGradientBrush, nullptr, &path, 8.0f, style);
  ASSERT_NE(style.brush, nullptr);
  EXPECT_FLOAT_EQ(TransformOf(*style.brush).m[0], 8.0f);

  // A kind without its native object, and no kind at all: an empty style.
  MakeScaledDrawStyleFrom(EDrawStyleSource::Pen, nullptr, &solid, 8.0f, style);
  EXPECT_TRUE(style.IsEmpty());
  Pen pen(Color(0xFF000000), 1.0f);
  MakeScaledDrawStyleFrom(EDrawStyleSource::None, &pen, &solid, 8.0f, style);
  EXPECT_TRUE(style.IsEmpty());
}

}  // namespace rubyviewdrawstyletest
