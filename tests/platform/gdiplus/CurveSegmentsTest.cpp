// A cardinal spline drawn over a part of its points (offset and segment count), and the arguments
// that would reach outside the points refused before the drawing library sees them.
#include <gtest/gtest.h>

#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

namespace curvesegmentstest {

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kRed = 0xFFFF0000;

// Four points on one line: the spline is that line, so each segment covers one stretch of it.
const PointF kPoints[] = {PointF(10, 20), PointF(30, 20), PointF(50, 20), PointF(70, 20)};

TEST(CurveSegmentsTest, DrawsOnlyTheChosenSegments) {
  twtest::DrawingCase drawing;
  struct Case {
    int offset, segments;
    bool first, middle, last;  // stretches 10-30, 30-50, 50-70
  };
  const Case cases[] = {{0, 3, true, true, true}, {1, 1, false, true, false}, {2, 1, false, false, true},
                        {0, 2, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " segments " << c.segments);
    Bitmap* b = drawing.NewBitmap("curve" + std::to_string(c.offset) + std::to_string(c.segments), 80, 40);
    Graphics g(b);
    Pen pen(Color(kRed), 3.0f);
    ASSERT_EQ(g.DrawCurve(&pen, kPoints, 4, c.offset, c.segments, 0.5f), Ok);
    EXPECT_PIXEL_NEAR(b, 20, 20, c.first ? kRed : kWhite, 0);
    EXPECT_PIXEL_NEAR(b, 40, 20, c.middle ? kRed : kWhite, 0);
    EXPECT_PIXEL_NEAR(b, 60, 20, c.last ? kRed : kWhite, 0);
  }
}

TEST(CurveSegmentsTest, ArgumentsOutsideThePointsAreRefused) {
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("refused", 80, 40);
  Graphics g(b);
  Pen pen(Color(kRed), 3.0f);
  const std::pair<int, int> refused[] = {{-1, 1}, {0, 0}, {0, 4}, {3, 1}, {2, 2}, {0, -5}, {1 << 30, 1 << 30}};
  for (auto [offset, segments] : refused) {
    EXPECT_EQ(g.DrawCurve(&pen, kPoints, 4, offset, segments, 0.5f), InvalidParameter) << offset << "," << segments;
    EXPECT_EQ(g.GetLastStatus(), InvalidParameter);
  }
  for (int x : {20, 40, 60}) EXPECT_PIXEL_NEAR(b, x, 20, kWhite, 0);
}

}  // namespace curvesegmentstest
