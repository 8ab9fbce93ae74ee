// Paths, regions and matrices: geometry answered without drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

namespace {

// Builds paths, regions and matrices in memory and checks the answers GDI+ gives about them:
// bounds, hit tests, point types, coordinates and status codes. No test creates a bitmap or a
// Graphics, so expected values follow from the coordinates alone. The fixture calls UseTestFonts
// before each test and holds no geometry; each test makes its own objects. Several calls, such as
// Flatten, Widen, Outline, Combine and Invert, change their object in place, so the checks after
// them see the new shape.
class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { twtest::UseTestFonts(); }
};

TEST_F(GeometryTest, PathBoundsAndHitTests) {
  GraphicsPath path;
  path.AddEllipse(10.0f, 20.0f, 40.0f, 20.0f);
  RectF bounds;
  ASSERT_EQ(path.GetBounds(&bounds), Ok);
  EXPECT_NEAR(bounds.X, 10, 0.01);
  EXPECT_NEAR(bounds.Y, 20, 0.01);
  EXPECT_NEAR(bounds.Width, 40, 0.01);
  EXPECT_NEAR(bounds.Height, 20, 0.01);
  EXPECT_TRUE(path.IsVisible(30, 30));
  // Inside the bounding box but outside the ellipse: with centre (30,30) and radii 20 and 10,
  // (19/20)² + (9/10)² is about 1.71, above 1.
  EXPECT_FALSE(path.IsVisible(11, 21));
  Pen pen(Color(Color::Black), 4.0f);
  // The pen reaches 2 to each side of the outline. (10,30) is the leftmost point of the ellipse,
  // while the centre is 10 away from the nearest edge.
  EXPECT_TRUE(path.IsOutlineVisible(10, 30, &pen));
  EXPECT_FALSE(path.IsOutlineVisible(30, 30, &pen));
}

TEST_F(GeometryTest, FiguresLinesArcsAndClose) {
  GraphicsPath path;
  path.AddLine(0.0f, 0.0f, 10.0f, 0.0f);
  // Angles run clockwise from the x axis, so this arc goes from (10,0), where the line ended, to
  // (20,10) and continues the same figure.
  path.AddArc(RectF(0, 0, 20, 20), 270, 90);
  path.CloseFigure();
  // CloseFigure has already ended the first figure, so this call must not produce an extra start
  // point; the count of two starts below depends on it.
  path.StartFigure();
  path.AddBezier(PointF(0, 50), PointF(10, 60), PointF(20, 60), PointF(30, 50));
  std::vector<BYTE> types = path.GetPathTypes();
  ASSERT_FALSE(types.empty());
  // The low bits of a type byte hold the kind of point and the higher ones flags such as close, so
  // the kind is masked out before comparing.
  EXPECT_EQ(types[0] & PathPointTypePathTypeMask, PathPointTypeStart);
  int starts = 0, closes = 0;
  for (BYTE t : types) {
    starts += (t & PathPointTypePathTypeMask) == PathPointTypeStart;
    closes += (t & PathPointTypeCloseSubpath) != 0;
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(closes, 1);
  PointF last;
  ASSERT_EQ(path.GetLastPoint(&last), Ok);
  EXPECT_NEAR(last.X, 30, 0.01);
  EXPECT_NEAR(last.Y, 50, 0.01);
}

TEST_F(GeometryTest, CardinalCurvePassesThroughItsPointsAndFlattens) {
  const PointF pts[] = {PointF(0, 0), PointF(20, 30), PointF(40, 0), PointF(60, 30)};
  GraphicsPath path;
  ASSERT_EQ(path.AddCurve(pts, 4, 0.5f), Ok);
  path.Flatten(nullptr, 0.1f);
  std::vector<PointF> flat = path.GetPathPoints();
  for (BYTE t : path.GetPathTypes()) EXPECT_NE(t & PathPointTypePathTypeMask, PathPointTypeBezier);
  for (const PointF& p : pts) {
    // Larger than any distance here, so an empty flattened path would fail the check instead of
    // passing it.
    double best = 1e9;
    for (const PointF& q : flat) best = std::min(best, std::hypot(double(p.X - q.X), double(p.Y - q.Y)));
    EXPECT_LT(best, 0.5) << p.X << "," << p.Y;
  }
  // Zero tension gives straight lines between the points.
  GraphicsPath straight;
  straight.AddCurve(pts, 4, 0.0f);
  straight.Flatten();
  for (const PointF& q : straight.GetPathPoints()) {
    // Looks at the first segment only, from (0,0) to (20,30), whose slope is 30 / 20 = 1.5; later
    // segments have other slopes or offsets.
    if (q.X > 0 && q.X < 20) {
      EXPECT_NEAR(q.Y, q.X * 1.5, 0.3);
    }
  }
}

TEST_F(GeometryTest, CurveSegmentRangeAddsThoseSegmentsOnly) {
  const PointF pts[] = {PointF(0, 0), PointF(20, 30), PointF(40, 0), PointF(60, 30)};
  GraphicsPath path;
  // Segments 1 and 2: from the second point to the last, one start and two Bézier thirds.
  ASSERT_EQ(path.AddCurve(pts, 4, 1, 2, 0.5f), Ok);
  std::vector<PointF> points = path.GetPathPoints();
  // One start plus three points for each of two Bézier segments gives 7. Indexes 0, 3 and 6 lie on
  // the curve, the others are control points.
  ASSERT_EQ(points.size(), 7u);
  EXPECT_NEAR(points[0].X, 20, 0.01);
  EXPECT_NEAR(points[3].X, 40, 0.01);
  EXPECT_NEAR(points[6].X, 60, 0.01);
  // Ranges outside the points are refused and add nothing.
  const int bad[][2] = {{-1, 2}, {0, 0}, {2, 2}, {3, 1}, {0, 4}};
  for (const auto& r : bad) {
    GraphicsPath none;
    EXPECT_EQ(none.AddCurve(pts, 4, r[0], r[1], 0.5f), InvalidParameter) << r[0] << "," << r[1];
    EXPECT_EQ(none.GetPointCount(), 0);
  }
}

TEST_F(GeometryTest, WidenAndWindingOutline) {
  GraphicsPath line;
  line.AddLine(0.0f, 10.0f, 40.0f, 10.0f);
  Pen pen(Color(Color::Black), 6.0f);
  // Widen replaces the line by the outline of its stroke: y 10 with a 6 wide pen becomes the band
  // from 7 to 13, so 12 is inside and 14 is not.
  ASSERT_EQ(line.Widen(&pen), Ok);
  RectF bounds;
  line.GetBounds(&bounds);
  EXPECT_NEAR(bounds.Height, 6, 0.5);
  EXPECT_TRUE(line.IsVisible(20, 12));
  EXPECT_FALSE(line.IsVisible(20, 14));

  // In alternate mode an area covered twice counts as outside, so the shared square from (10,10)
  // to (20,20) starts as a hole.
  GraphicsPath overlap(FillModeAlternate);
  overlap.AddRectangle(RectF(0, 0, 20, 20));
  overlap.AddRectangle(RectF(10, 10, 20, 20));
  EXPECT_FALSE(overlap.IsVisible(15, 15));
  ASSERT_EQ(overlap.Outline(), Ok);
  EXPECT_TRUE(overlap.IsVisible(15, 15));
  EXPECT_TRUE(overlap.IsVisible(5, 5));
  EXPECT_FALSE(overlap.IsVisible(25, 5));
}

TEST_F(GeometryTest, RegionCombineModes) {
  struct Case {
    CombineMode mode;
    bool left, middle, right;
  };
  // Region A = (0,0,20,10), B = (10,0,20,10); probes at x 5 (A only), 15 (both), 25 (B only).
  const Case cases[] = {
      {CombineModeReplace, false, true, true}, {CombineModeIntersect, false, true, false},
      {CombineModeUnion, true, true, true},    {CombineModeXor, true, false, true},
      {CombineModeExclude, true, false, false}, {CombineModeComplement, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Combine changes the region in place, so A is rebuilt for each mode. Exclude keeps A without
    // B, Complement keeps B without A.
    Region r(RectF(0, 0, 20, 10));
    ASSERT_EQ(r.Combine(RectF(10, 0, 20, 10), c.mode), Ok);
    EXPECT_EQ(r.IsVisible(5, 5), c.left);
    EXPECT_EQ(r.IsVisible(15, 5), c.middle);
    EXPECT_EQ(r.IsVisible(25, 5), c.right);
  }
  Region infinite;
  EXPECT_TRUE(infinite.IsInfinite(nullptr));
  infinite.MakeEmpty();
  EXPECT_TRUE(infinite.IsEmpty(nullptr));
  GraphicsPath circle;
  circle.AddEllipse(0.0f, 0.0f, 10.0f, 10.0f);
  Region round(&circle);
  RectF bounds;
  ASSERT_EQ(round.GetBounds(&bounds, nullptr), Ok);
  EXPECT_NEAR(bounds.Width, 10, 0.6);
}

TEST_F(GeometryTest, MatrixTransformsAndInverts) {
  Matrix m;
  m.Translate(10, 20);
  // Matrix calls prepend by default, so the rotation acts on the point first: (1,0) turns to
  // (0,1), then moves to (10,21). The appended order would give (-20,11).
  m.Rotate(90);
  PointF p(1, 0);
  m.TransformPoints(&p);
  EXPECT_NEAR(p.X, 10, 1e-4);
  EXPECT_NEAR(p.Y, 21, 1e-4);
  ASSERT_TRUE(m.IsInvertible());
  m.Invert();
  // p still holds the transformed point, so the inverse must bring it back to (1,0).
  m.TransformPoints(&p);
  EXPECT_NEAR(p.X, 1, 1e-4);
  EXPECT_NEAR(p.Y, 0, 1e-4);
  // The determinant is 0, and the offsets of 1 play no part in whether a matrix can be inverted.
  Matrix singular(0, 0, 0, 0, 1, 1);
  EXPECT_FALSE(singular.IsInvertible());
  REAL e[6];
  Matrix scale(2, 0, 0, 3, 4, 5);
  scale.GetElements(e);
  EXPECT_EQ(e[0], 2);
  EXPECT_EQ(e[3], 3);
  EXPECT_EQ(scale.OffsetX(), 4);
  EXPECT_EQ(scale.OffsetY(), 5);
}

}  // namespace
