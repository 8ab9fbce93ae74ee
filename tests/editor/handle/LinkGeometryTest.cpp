// Link geometry through the link handle: distances at tension 0 against python3's point-to-polyline
// distance, segment hits and inserted bend points, clamps, and the empty handle.
#include <cmath>
#include <sstream>

#include "editor/handle/LinkHandle.h"
#include "engine/component/Link.h"
#include "engine/component/LinkPoints.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/WindowMessages.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

using Gdiplus::PointF;

// Gives each test a fresh link from a down to the right to b, without bend points. Tests add their
// own through Bend or the handle.
class LinkGeometryTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    a = Value(root, 2, 2);
    b = Value(root, 40, 30);
    link = root->LinkChildren(a, 0, b, 0);
    ASSERT_NE(link, nullptr);
  }
  // Appends bend points in whole grid units directly to the link, past the handle's rounding and
  // clamping. EnsurePoints provides the point list if the link has none yet.
  void Bend(std::initializer_list<Gdiplus::Point> points) {
    for (const Gdiplus::Point& p : points) link->EnsurePoints()->Add(p);
  }
  ValueInst* a = nullptr;
  ValueInst* b = nullptr;
  CLink* link = nullptr;
};

// Writes the points as "x,y;" for the script's command line. A stream prints six significant
// digits by default, so path points may be slightly rounded; the tolerances below leave room for
// that.
std::string Join(const std::vector<PointF>& points) {
  std::ostringstream out;
  for (const PointF& p : points) out << p.X << ',' << p.Y << ';';
  return out.str();
}

TEST_F(LinkGeometryTest, DistanceAtTensionZeroIsThePolylineDistance) {
  Bend({{20, 4}, {20, 20}, {30, 32}});
  // Only a straight link follows the polyline through its points; a curved one would not match the
  // script's distances.
  link->SetStraight(true);
  const CLinkHandle h(link);
  const float scale = 8.0f;
  std::vector<PointF> line = h.GetPathPoints();
  // Path points are in grid units while Distance takes and returns pixels, so the line is scaled
  // before it goes to the script.
  for (PointF& p : line) p = PointF(p.X * scale, p.Y * scale);
  std::vector<PointF> queries;
  // Eleven columns by eleven rows, 121 queries, spread over and around the link's area in pixels.
  for (int x = 0; x <= 400; x += 37)
    for (int y = 0; y <= 300; y += 29) queries.emplace_back(static_cast<float>(x), static_cast<float>(y));
  std::string out;
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/editor/handle/polyline_oracle.py", Join(line),
                                Join(queries)},
                               &out),
            0);
  std::istringstream lines(out);
  for (const PointF& q : queries) {
    double expected = 0;
    // The script answers one distance per query in the same order; stopping at the first missing
    // one avoids comparing against stale values.
    ASSERT_TRUE(lines >> expected);
    PointF nearest, normal;
    const float d = h.Distance(q, scale, &nearest, &normal);
    // The tolerance grows with distance: 0.05 pixels near the line, 0.08 at 300 pixels.
    EXPECT_NEAR(d, expected, 0.05 + expected * 1e-4) << q.X << "," << q.Y;
    EXPECT_NEAR(std::hypot(normal.X, normal.Y), 1.0, 1e-4);
    // Only the distance to the nearest point is compared, since two segments can be equally near
    // and either point is then right.
    EXPECT_NEAR(std::hypot(nearest.X - q.X, nearest.Y - q.Y), expected, 0.05 + expected * 1e-4) << q.X << "," << q.Y;
  }
}

TEST_F(LinkGeometryTest, InsertedPointsGoWhereTheSegmentIs) {
  const CLinkHandle h(link);
  const float scale = 8.0f;
  // No bend points: the one segment between the pins; bounds are the pins' rectangle.
  const PointF from = h.GetSourcePinPos(), to = h.GetTargetPinPos();
  const Gdiplus::RectF bounds = h.GetBounds(scale);
  EXPECT_FLOAT_EQ(bounds.X, std::min(from.X, to.X) * scale);
  EXPECT_FLOAT_EQ(bounds.Width, std::fabs(to.X - from.X) * scale);
  const PointF middle((from.X + to.X) * scale / 2, (from.Y + to.Y) * scale / 2);
  EXPECT_EQ(h.HitSegment(middle, scale), 0);
  // The result is the new point's index among the bend points, which equals the number of the
  // segment it splits.
  EXPECT_EQ(h.InsertPointAt(middle, scale), 0);
  ASSERT_TRUE(h.HasBendPoints());
  EXPECT_FALSE(h.IsStraight());
  h.RemovePoint(0);
  EXPECT_FALSE(h.HasBendPoints());
  // Two bend points, straight: a point on the second segment lands between them.
  link->SetStraight(true);
  Bend({{20, 4}, {20, 28}});
  // Pixel (160.4, 128) lies 0.4 beside the vertical segment 1. Divided by 8 it is (20.05, 16),
  // stored as (20, 16).
  const PointF onSecond(20.0f * scale + 0.4f, 16.0f * scale);
  EXPECT_EQ(h.InsertPointAt(onSecond, scale), 1);
  ASSERT_EQ(link->GetPoints()->GetCount(), 3);
  EXPECT_EQ(link->GetPoints()->GetX(1), 20);
  EXPECT_EQ(link->GetPoints()->GetY(1), 16);
  // Too far from the link to hit a segment, so nothing is inserted.
  EXPECT_EQ(h.InsertPointAt(PointF(1000, 1000), scale), -1);
  PointF at;
  // The points are now (20, 4), (20, 16) and (20, 28). The query is one pixel off the last on both
  // axes, yet `at` gets the point's exact position, not the query.
  EXPECT_EQ(h.HitBendPoint(PointF(20.0f * scale + 1, 28.0f * scale - 1), scale, &at), 2);
  EXPECT_EQ(at.Y, 28.0f * scale);
}

TEST_F(LinkGeometryTest, FirstPointWithShiftAndCtrlMakesTheLinkStraight) {
  const CLinkHandle h(link);
  // The factor 4 is the scale 8 halved: the middle between the pins, in pixels.
  const PointF middle = PointF((h.GetSourcePinPos().X + h.GetTargetPinPos().X) * 4, (h.GetSourcePinPos().Y + h.GetTargetPinPos().Y) * 4);
  struct Case {
    bool shift, ctrl, straight;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    // The keys count only for a link's first point, so the point and the straight flag left by the
    // previous case must go.
    link->SetStraight(false);
    link->DeletePoints();
    if (c.shift) HeadlessInput::KeyDown(VK_SHIFT);
    if (c.ctrl) HeadlessInput::KeyDown(VK_CONTROL);
    EXPECT_EQ(h.InsertPointAt(middle, 8.0f), 0);
    EXPECT_EQ(h.IsStraight(), c.straight) << c.shift << c.ctrl;
    // Key state outlives the loop body, so each key is released before the next case. The checks
    // above are EXPECTs, which do not return early and skip this.
    if (c.shift) HeadlessInput::KeyUp(VK_SHIFT);
    if (c.ctrl) HeadlessInput::KeyUp(VK_CONTROL);
  }
}

TEST_F(LinkGeometryTest, PointsAreRoundedAndClamped) {
  const CLinkHandle h(link);
  Bend({{5, 5}});
  // Pixels are divided by 8, rounded and held within 0 to 32767: -40 gives -5 and then 0, 40000
  // stops at 32767, 2.5 becomes 3 and 7.49 becomes 7.
  struct Case {
    PointF pixels;
    int x, y;
  } cases[] = {{{-40, -3}, 0, 0}, {{8 * 40000.0f, 8 * 2.5f}, 32767, 3}, {{8 * 1.5f, 8 * 7.49f}, 2, 7}};
  for (const Case& c : cases) {
    h.SetPoint(0, c.pixels, 8.0f);
    EXPECT_EQ(link->GetPoints()->GetX(0), c.x);
    EXPECT_EQ(link->GetPoints()->GetY(0), c.y);
  }
  h.SetPoint(1, PointF(8, 8), 8.0f);  // out of range: ignored
  // Replaces the whole list. Unlike SetPoint it keeps negative coordinates, and halves round away
  // from zero: 2.5 to 3, -2.5 to -3.
  h.SetPoints({PointF(8 * 2.5f, 8 * -2.5f), PointF(16, 24)}, 8.0f);
  ASSERT_EQ(link->GetPoints()->GetCount(), 2);
  EXPECT_EQ(link->GetPoints()->GetX(0), 3);
  EXPECT_EQ(link->GetPoints()->GetY(0), -3);
  // Offsets are in grid units and lose their fraction: (2, 3) moves by (1, -1) to (3, 2), where
  // rounding would give (4, 1).
  h.OffsetPoints(1.9f, -1.9f);
  EXPECT_EQ(link->GetPoints()->GetX(1), 3);
  EXPECT_EQ(link->GetPoints()->GetY(1), 2);
  h.SetPoints({}, 8.0f);
  EXPECT_FALSE(h.HasBendPoints());
}

TEST(LinkHandleEmpty, AnswersTheNeutralValues) {
  const CLinkHandle h;
  // Starting at 5 shows that the outputs are written even when there is no link.
  PointF nearest(5, 5), normal(5, 5);
  // A huge distance instead of an error value, so an empty handle loses any search for the nearest
  // link.
  EXPECT_EQ(h.Distance(PointF(1, 1), 8.0f, &nearest, &normal), 1e38f);
  EXPECT_EQ(nearest.X, 0.0f);
  EXPECT_EQ(normal.Y, 1.0f);
  const Gdiplus::RectF r = h.GetBounds(8.0f);
  EXPECT_EQ(r.Width, 0.0f);
  EXPECT_EQ(h.HitSegment(PointF(0, 0), 8.0f), -1);
  EXPECT_FALSE(h.HitTestInCurrentModule(PointF(0, 0), 8.0f));
  EXPECT_EQ(h.HitBendPoint(PointF(0, 0), 8.0f, nullptr), -1);
  EXPECT_EQ(h.InsertPointAt(PointF(0, 0), 8.0f), -1);
  EXPECT_TRUE(h.GetPathPoints().empty());
  SLinkCandidate c;
  EXPECT_EQ(c.sourceIndex, -1);
  SLinkCandidate d;
  // Both handles are empty, as in c, so the indices alone make d differ; Reset brings it back to
  // the state of a new candidate.
  d.Set(CInstHandle(), 2, CInstHandle(), 0);
  EXPECT_FALSE(c.Equals(d));
  d.Reset();
  EXPECT_TRUE(c.Equals(d));
}

}  // namespace
