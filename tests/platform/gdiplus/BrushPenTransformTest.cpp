// Brush and pen transforms, blend shapes, copies of brushes and pen fills, and custom-cap
// settings, checked through the pixels they paint and the values libgdiplus reads back.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

namespace brushpentransform {

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kGreen = 0xFF00FF00;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kBlack = 0xFF000000;

class BrushPenTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestFonts(); }

  // A 2 x 2 texture: red, green on top, blue, black below.
  static std::unique_ptr<Bitmap> Quad() {
    auto quad = std::make_unique<Bitmap>(2, 2);
    quad->SetPixel(0, 0, Color(kRed));
    quad->SetPixel(1, 0, Color(kGreen));
    quad->SetPixel(0, 1, Color(kBlue));
    quad->SetPixel(1, 1, Color(kBlack));
    return quad;
  }

  Bitmap* Fill(const std::string& name, const Brush& brush, int size = 16) {
    Bitmap* b = m_case.NewBitmap(name, size, size);
    Graphics g(b);
    EXPECT_EQ(g.FillRectangle(&brush, 0.0f, 0.0f, static_cast<REAL>(size), static_cast<REAL>(size)), Ok);
    return b;
  }

  twtest::DrawingCase m_case;
};

TEST_F(BrushPenTransformTest, TextureTransformsMoveTheTexels) {
  std::unique_ptr<Bitmap> quad = Quad();
  struct Case {
    const char* name;
    void (*apply)(Brush&);
    ARGB topLeft, topRight, bottomLeft;  // pixels (1, 1), (5, 1), (1, 5)
  };
  const Case cases[] = {
      {"scale4", [](Brush& b) { b.ScaleTransform(4, 4); }, kRed, kGreen, kBlue},
      // Prepended: the texture is rotated first, then scaled; a quarter turn takes blue to the top left.
      {"scale4rotate90",
       [](Brush& b) {
         b.ScaleTransform(4, 4);
         b.RotateTransform(90);
       },
       kBlue, kRed, kBlack},
      {"scale4translate1",
       [](Brush& b) {
         b.ScaleTransform(4, 4);
         b.TranslateTransform(1, 0);
       },
       kGreen, kRed, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureBrush texture(quad.get());
    c.apply(texture);
    Bitmap* b = Fill(c.name, texture);
    // Scaled texels are filtered at their edges; the probes lie well inside them.
    EXPECT_PIXEL_NEAR(b, 1, 1, c.topLeft, 64);
    EXPECT_PIXEL_NEAR(b, 5, 1, c.topRight, 64);
    EXPECT_PIXEL_NEAR(b, 1, 5, c.bottomLeft, 64);
  }
  // Reset: identity again, the texels repeat every 2 pixels.
  TextureBrush texture(quad.get());
  texture.ScaleTransform(4, 4);
  ASSERT_EQ(static_cast<Brush&>(texture).ResetTransform(), Ok);
  Bitmap* b = Fill("reset", texture);
  EXPECT_PIXEL_NEAR(b, 0, 0, kRed, 0);
  EXPECT_PIXEL_NEAR(b, 1, 0, kGreen, 0);
  EXPECT_PIXEL_NEAR(b, 0, 1, kBlue, 0);
  EXPECT_PIXEL_NEAR(b, 5, 5, kBlack, 0);
}

TEST_F(BrushPenTransformTest, GradientTransformsScaleTheGradient) {
  // A red-to-blue gradient over 8 pixels, scaled by 2: one run over the whole bitmap (unscaled,
  // it would start again at x = 8).
  LinearGradientBrush linear(RectF(0, 0, 8, 8), Color(kRed), Color(kBlue), 0.0f);
  linear.ScaleTransform(2, 2);
  Bitmap* b = Fill("linear", linear);
  EXPECT_PIXEL_NEAR(b, 0, 4, kRed, 48);
  EXPECT_PIXEL_NEAR(b, 15, 4, kBlue, 48);
  EXPECT_PIXEL_NEAR(b, 8, 4, 0xFF800080, 40);

  // A path gradient over the square (0, 0, 4, 4), red centre, blue rim, scaled by 4: it covers the
  // whole bitmap with red in the middle.
  const PointF square[] = {PointF(0, 0), PointF(4, 0), PointF(4, 4), PointF(0, 4)};
  for (bool focus : {false, true}) {
    SCOPED_TRACE(focus);
    PathGradientBrush path(square, 4);
    path.SetCenterColor(Color(kRed));
    INT one = 1;
    Color rim(kBlue);
    path.SetSurroundColors(&rim, &one);
    // Unequal focus scales are painted through a texture here; it must follow the transform too.
    if (focus) path.SetFocusScales(0.5f, 0.25f);
    path.ScaleTransform(4, 4);
    Bitmap* p = Fill(focus ? "pathfocus" : "path", path);
    EXPECT_PIXEL_NEAR(p, 8, 8, kRed, 24);
    // The focus keeps the centre colour out to half the width (its stand-in texture is coarser at
    // the rim).
    EXPECT_PIXEL_NEAR(p, 15, 8, kBlue, focus ? 100 : 48);
    if (focus) EXPECT_PIXEL_NEAR(p, 11, 8, kRed, 40);
  }
}

TEST_F(BrushPenTransformTest, SolidAndHatchHaveNoTransform) {
  SolidBrush solid{Color(kRed)};
  HatchBrush hatch(HatchStyleCross, Color(kRed), Color(kBlue));
  for (Brush* brush : {static_cast<Brush*>(&solid), static_cast<Brush*>(&hatch)}) {
    EXPECT_EQ(brush->ScaleTransform(2, 2), NotImplemented);
    EXPECT_EQ(brush->GetLastStatus(), NotImplemented);
    EXPECT_EQ(brush->GetWrapMode(), WrapModeTile);
  }
}

TEST_F(BrushPenTransformTest, CopiesKeepTheirKindAndAreIndependent) {
  const PointF triangle[] = {PointF(0, 0), PointF(16, 0), PointF(8, 16)};
  PathGradientBrush path(triangle, 3);
  path.SetWrapMode(WrapModeTileFlipX);
  std::unique_ptr<PathGradientBrush> pathCopy(path.Clone());
  ASSERT_NE(pathCopy, nullptr);
  EXPECT_EQ(pathCopy->GetPointCount(), 3);
  EXPECT_EQ(pathCopy->GetWrapMode(), WrapModeTileFlipX);
  // Surround colours set on the source travel with the copy and read back in order.
  const Color rim[] = {Color(kRed), Color(kGreen), Color(kBlue)};
  INT three = 3;
  ASSERT_EQ(path.SetSurroundColors(rim, &three), Ok);
  std::unique_ptr<PathGradientBrush> rimCopy(path.Clone());
  Color read[3];
  INT count = 3;
  ASSERT_EQ(rimCopy->GetSurroundColors(read, &count), Ok);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(read[0].GetValue(), kRed);
  EXPECT_EQ(read[2].GetValue(), kBlue);
  count = 0;
  EXPECT_EQ(rimCopy->GetSurroundColors(read, &count), InvalidParameter);

  // Through the base class, too: a copy is of the same kind, and scaling it leaves the source.
  LinearGradientBrush linear(RectF(0, 0, 8, 8), Color(kRed), Color(kBlue), 0.0f);
  const Brush& asBase = linear;
  std::unique_ptr<Brush> copy(asBase.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), BrushTypeLinearGradient);
  ASSERT_EQ(copy->ScaleTransform(3, 3), Ok);
  Matrix source, copied;
  ASSERT_EQ(linear.GetTransform(&source), Ok);
  ASSERT_EQ(copy->GetTransform(&copied), Ok);
  REAL s[6], c[6];
  source.GetElements(s);
  copied.GetElements(c);
  EXPECT_FLOAT_EQ(s[0], 1.0f);
  EXPECT_FLOAT_EQ(c[0], 3.0f);
}

TEST_F(BrushPenTransformTest, BlendShapesAndCounts) {
  // Triangular with the focus in the middle: end colour in the middle, start colour at both ends.
  LinearGradientBrush triangular(RectF(0, 0, 16, 16), Color(kRed), Color(kBlue), 0.0f);
  ASSERT_EQ(triangular.SetBlendTriangularShape(0.5f, 1.0f), Ok);
  EXPECT_GE(triangular.GetBlendCount(), 3);
  Bitmap* b = Fill("triangular", triangular);
  EXPECT_PIXEL_NEAR(b, 0, 8, kRed, 48);
  EXPECT_PIXEL_NEAR(b, 8, 8, kBlue, 48);
  EXPECT_PIXEL_NEAR(b, 15, 8, kRed, 48);

  LinearGradientBrush bell(RectF(0, 0, 16, 16), Color(kRed), Color(kBlue), 0.0f);
  ASSERT_EQ(bell.SetBlendBellShape(0.5f, 1.0f), Ok);
  EXPECT_GT(bell.GetBlendCount(), 3);

  const PointF square[] = {PointF(0, 0), PointF(16, 0), PointF(16, 16), PointF(0, 16)};
  PathGradientBrush path(square, 4);
  ASSERT_EQ(path.SetBlendTriangularShape(0.5f, 1.0f), Ok);
  EXPECT_GE(path.GetBlendCount(), 3);
  ASSERT_EQ(path.SetBlendBellShape(0.5f, 1.0f), Ok);
  EXPECT_GT(path.GetBlendCount(), 3);
  EXPECT_EQ(path.GetPointCount(), 4);
}

TEST_F(BrushPenTransformTest, PenFillTypeCopyAndTransform) {
  auto source = std::make_unique<Pen>(Color(kRed), 4.0f);
  EXPECT_EQ(source->GetPenType(), PenTypeSolidColor);
  {
    HatchBrush hatch(HatchStyleCross, Color(kGreen), Color(kGreen));
    ASSERT_EQ(source->SetBrush(&hatch), Ok);
  }  // the pen keeps its own copy of the fill
  EXPECT_EQ(source->GetPenType(), PenTypeHatchFill);
  std::unique_ptr<Brush> first(source->GetBrush());
  std::unique_ptr<Brush> second(source->GetBrush());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->Native(), second->Native());
  EXPECT_EQ(first->GetType(), BrushTypeHatchFill);
  first.reset();
  // A clone outlives its source (whose fill the native copy would otherwise share).
  std::unique_ptr<Pen> clone(source->Clone());
  ASSERT_NE(clone, nullptr);
  source.reset();
  Pen& pen = *clone;
  EXPECT_EQ(pen.GetPenType(), PenTypeHatchFill);
  Bitmap* b = m_case.NewBitmap("penfill", 16, 16);
  {
    Graphics g(b);
    ASSERT_EQ(g.DrawLine(&pen, 0.0f, 8.0f, 16.0f, 8.0f), Ok);
  }
  EXPECT_PIXEL_NEAR(b, 8, 8, kGreen, 0);
  EXPECT_PIXEL_NEAR(b, 8, 2, kWhite, 0);

  ASSERT_EQ(pen.ScaleTransform(2, 3), Ok);
  Matrix m;
  REAL e[6];
  ASSERT_EQ(pen.GetTransform(&m), Ok);
  m.GetElements(e);
  EXPECT_FLOAT_EQ(e[0], 2.0f);
  EXPECT_FLOAT_EQ(e[3], 3.0f);
  ASSERT_EQ(pen.ResetTransform(), Ok);
  ASSERT_EQ(pen.GetTransform(&m), Ok);
  EXPECT_TRUE(m.IsIdentity());

  EXPECT_EQ(pen.SetDashCap(DashCapTriangle), Ok);
  EXPECT_EQ(pen.GetDashCap(), DashCapTriangle);
}

TEST_F(BrushPenTransformTest, CustomCapSettings) {
  GraphicsPath shape;
  shape.AddRectangle(RectF(-1, -1, 2, 2));
  CustomLineCap cap(nullptr, &shape);
  ASSERT_EQ(cap.SetWidthScale(2.5f), Ok);
  EXPECT_FLOAT_EQ(cap.GetWidthScale(), 2.5f);
  ASSERT_EQ(cap.SetStrokeCaps(LineCapRound, LineCapTriangle), Ok);
  LineCap start = LineCapFlat, end = LineCapFlat;
  ASSERT_EQ(cap.GetStrokeCaps(&start, &end), Ok);
  EXPECT_EQ(start, LineCapRound);
  EXPECT_EQ(end, LineCapTriangle);
  ASSERT_EQ(cap.SetStrokeJoin(LineJoinBevel), Ok);
  EXPECT_EQ(cap.GetStrokeJoin(), LineJoinBevel);

  // A cap without any path fails; its setters then fail quietly with the status kept.
  CustomLineCap empty(nullptr, nullptr);
  EXPECT_EQ(empty.Native(), nullptr);
  EXPECT_NE(empty.SetWidthScale(2.0f), Ok);
  EXPECT_NE(empty.GetLastStatus(), Ok);
}

}  // namespace brushpentransform
