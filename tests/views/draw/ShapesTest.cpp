// Shapes, graphs, text and the loop drawn through a real panel at 8 and 16 pixels per grid unit,
// checked by pixel probes computed here from the grid geometry, and one golden picture of a panel
// with every shape.
#include <cmath>

#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstDrawGraphs.h"
#include "views/draw/InstDrawLoop.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstDrawText.h"

namespace {

constexpr uint32_t kShapeRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int Px(float units, float scale) { return static_cast<int>(std::floor(units * scale)); }

class ShapesTest : public ViewsTest, public ::testing::WithParamInterface<float> {};

TEST_P(ShapesTest, SimpleShapesLandOnTheirPixelBoxes) {
  const float s = GetParam();
  // Filled rectangle (2, 2, 4, 3), filled ellipse (10, 2, 4, 4), outlined rectangle (18, 2, 4, 4)
  // with a pen a quarter unit wide, line (26, 2)-(30, 6), filled rounded rectangle with the
  // default radius (2, 10, 6, 6), arc of the ellipse (10, 10, 4, 4) from 0 over 90 degrees.
  CInst* fill = Below(218);
  FeedArea(fill, DrawFillPins::In::kArea, {2, 2, 4, 3});
  FeedColour(fill, DrawFillPins::In::kColour, kShapeRed);
  CInst* ellipse = Below(220);
  FeedArea(ellipse, DrawFillPins::In::kArea, {10, 2, 4, 4});
  FeedColour(ellipse, DrawFillPins::In::kColour, kShapeRed);
  CInst* rect = Below(219);
  FeedArea(rect, DrawOutlinePins::In::kArea, {18, 2, 4, 4});
  FeedPen(rect, DrawOutlinePins::In::kPen, kBlue, 0.25f);
  CInst* line = Below(62);
  FeedArea(line, DrawOutlinePins::In::kArea, {26, 2, 4, 4});
  FeedPen(line, DrawOutlinePins::In::kPen, kBlue, 0.25f);
  CInst* round = Below(53);
  FeedArea(round, FillRoundRectPins::In::kArea, {2, 10, 6, 6});
  FeedColour(round, FillRoundRectPins::In::kColour, kShapeRed);
  CInst* arc = Below(109);
  FeedArea(arc, DrawArcPins::In::kArea, {10, 10, 4, 4});
  FeedPen(arc, DrawArcPins::In::kPen, kBlue, 0.25f);
  FeedFloat(arc, DrawArcPins::In::kSweepAngle, 90.0f);

  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "shapes", s);
  struct Probe {
    float x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {4, 3.5f, kShapeRed},    {1.5f, 3, kWhite},     {6.5f, 3, kWhite},     // filled rectangle
      {12, 4, kShapeRed},      {10.3f, 2.3f, kWhite},                        // ellipse centre, box corner
      {18.05f, 4, kBlue}, {20, 4, kWhite},                              // rectangle edge and inside
      {28, 4, kBlue},     {28, 3, kWhite},                              // line middle, beside it
      {5, 13, kShapeRed},      {2.15f, 10.15f, kWhite}, {2.6f, 10.6f, kShapeRed},                        // rounded rectangle corner
      {12 + 2 * 0.7071f, 12 + 2 * 0.7071f, kBlue}, {12 - 2 * 0.7071f, 12 - 2 * 0.7071f, kWhite},  // arc
  };
  for (const Probe& p : probes) EXPECT_PIXEL_NEAR(b, Px(p.x, s), Px(p.y, s), p.colour, 60);
}

TEST_P(ShapesTest, GraphsPlaceTheirValuesInTheBox) {
  const float s = GetParam();
  // Dots at (2, 2, 16, 8): bipolar when unlinked, so 0 in the middle, 1 on top, -1 at the bottom.
  CInst* dots = Below(618);
  Feed(dots, GraphDotsPins::In::kValues, CT_FloatArray, [](ViewProbe& p) { p.floats = {0.0f, 1.0f, -1.0f}; });
  FeedArea(dots, GraphDotsPins::In::kArea, {2, 2, 16, 8});
  FeedColour(dots, GraphDotsPins::In::kColour, kShapeRed);
  FeedFloat(dots, GraphDotsPins::In::kRadius, 0.75f);
  // Lines at (2, 14, 16, 8), not bipolar when unlinked: 0.5 halfway up, filled solid below.
  CInst* lines = Below(230);
  Feed(lines, GraphLinesPins::In::kValues, CT_FloatArray, [](ViewProbe& p) { p.floats = {0.5f, 0.5f}; });
  FeedArea(lines, GraphLinesPins::In::kArea, {2, 14, 16, 8});
  FeedPen(lines, GraphLinesPins::In::kPen, kBlue, 0.25f);
  FeedInt(lines, GraphLinesPins::In::kFillMode, 1);
  // Point-array lines at (22, 2, 16, 8) from (0, 0) to (1, 1): the box's diagonal up to the right.
  CInst* pa = Below(241);
  FeedArea(pa, PointArrayLinesPins::In::kArea, {22, 2, 16, 8});
  Feed(pa, PointArrayLinesPins::In::kPoints, CT_PointArray, [](ViewProbe& p) { p.points = {{0, 0}, {1, 1}}; });
  FeedPen(pa, PointArrayLinesPins::In::kPen, kShapeRed, 0.25f);

  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "graphs", s);
  EXPECT_PIXEL_NEAR(b, Px(2.2f, s), Px(6, s), kShapeRed, 60);     // 0 in the middle at the left edge
  EXPECT_PIXEL_NEAR(b, Px(10, s), Px(2.3f, s), kShapeRed, 60);    // 1 on top in the middle
  EXPECT_PIXEL_NEAR(b, Px(17.8f, s), Px(9.7f, s), kShapeRed, 60); // -1 at the bottom right
  EXPECT_PIXEL_NEAR(b, Px(10, s), Px(6, s), kWhite, 0);
  EXPECT_PIXEL_NEAR(b, Px(10, s), Px(18, s), kBlue, 60);     // the line halfway up
  EXPECT_PIXEL_NEAR(b, Px(10, s), Px(20, s), kBlue, 60);     // its solid fill below
  EXPECT_PIXEL_NEAR(b, Px(10, s), Px(16, s), kWhite, 0);     // nothing above
  EXPECT_PIXEL_NEAR(b, Px(30, s), Px(6, s), kShapeRed, 60);       // the diagonal's middle
  EXPECT_PIXEL_NEAR(b, Px(26, s), Px(4, s), kWhite, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, ShapesTest, ::testing::Values(8.0f, 16.0f));

TEST_F(ViewsTest, GraphLineModesMapValuesAsTabled) {
  // One pass per case over a box (0, 0, 32, 16) at scale 8; the pixel that must be coloured.
  struct Case {
    const char* name;
    FloatArray values;
    bool bipolar, logX;
    float x, y;  // grid units
  };
  const Case cases[] = {
      {"bipolar 0.5 a quarter down", {0.5f, 0.5f}, true, false, 16, 4},
      {"bipolar -1 at the bottom", {-1.0f, -1.0f}, true, false, 16, 15.9f},
      // With 1025 values on a log axis the second value sits at the left edge (t = 0).
      {"log x puts value 1 at the left edge", [] { FloatArray v(1025, 0.0f); v[1] = 1.0f; return v; }(), false, true,
       0.1f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInst* lines = Below(230);
    Feed(lines, GraphLinesPins::In::kValues, CT_FloatArray, [&](ViewProbe& p) { p.floats = c.values; });
    FeedArea(lines, GraphLinesPins::In::kArea, {0, 0, 32, 16});
    FeedPen(lines, GraphLinesPins::In::kPen, kBlue, 0.25f);
    FeedBool(lines, GraphLinesPins::In::kBipolar, c.bipolar);
    FeedBool(lines, GraphLinesPins::In::kLogX, c.logX);
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "lines", 8.0f);
    EXPECT_PIXEL_NEAR(b, Px(c.x, 8), Px(c.y, 8), kBlue, 80);
    lines->DetachLinks();
  }
}

TEST_F(ViewsTest, TextWithoutFontIsOneGridUnitHighAndCentred) {
  CInst* text = Below(96);
  FeedArea(text, DrawTextPins::In::kArea, {10, 10, 20, 6});
  FeedColour(text, DrawTextPins::In::kColour, 0xFF000000u);
  FeedString(text, DrawTextPins::In::kText, "MMMM");
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "text", 16.0f);
  int left = 10000, right = -1, top = 10000, bottom = -1;
  for (int y = 0; y < static_cast<int>(b->GetHeight()); ++y)
    for (int x = 0; x < static_cast<int>(b->GetWidth()); ++x)
      if (b->GetPixel(x, y).GetR() < 128) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "no text drawn";
  // The box is (160, 160, 320, 96) pixels: ink centred in it, capitals under one grid unit high.
  EXPECT_NEAR((left + right) / 2.0, 320.0, 3.0);
  EXPECT_NEAR((top + bottom) / 2.0, 208.0, 3.0);
  EXPECT_LE(bottom - top + 1, 16);
  EXPECT_GE(bottom - top + 1, 8);
}

TEST_F(ViewsTest, LoopDrawsTheChainOncePerValue) {
  struct Case {
    float start, step, end;
    size_t passes;
  };
  const Case cases[] = {{0, 1, 3, 3}, {0, -1, 3, CInstDrawLoop::kMaxPasses}, {0, 0, 3, 0}, {3, 1, 3, 0}};
  for (const Case& c : cases) {
    auto* loop = Below<CInstDrawLoop>(116);
    FeedFloat(loop, DrawLoopPins::In::kStart, c.start);
    FeedFloat(loop, DrawLoopPins::In::kStep, c.step);
    FeedFloat(loop, DrawLoopPins::In::kEnd, c.end);
    ViewProbe* below = ProbeBelow(loop);
    // The component behind the loop pulls the loop value while it draws.
    ViewProbe* reader = NewProbe();
    Connect(loop->GetOutputAt(DrawLoopPins::Out::kValue), reader->AddIn(CT_Float));
    std::vector<float> seen;
    below->onDraw = [&](Gdiplus::Graphics*, float, float, float) { seen.push_back(reader->GetInput(0)->GetFloat(NewId())); };
    twtest::DrawingCase drawing;
    Paint(drawing, "loop", 8.0f);
    EXPECT_EQ(below->draws.size(), c.passes) << c.start << " " << c.step << " " << c.end;
    EXPECT_EQ(reader->triggers.size(), c.passes);
    if (c.passes == 3) {
      EXPECT_EQ(seen, (std::vector<float>{0, 1, 2}));
    }
    loop->DetachLinks();
  }
}

TEST_F(ViewsTest, PanelWithEveryShapeMatchesItsGoldenPicture) {
  const struct {
    int type;
    Gdiplus::RectF area;
    bool pen;
  } shapes[] = {
      {62, {1, 1, 8, 6}, true},   {219, {11, 1, 8, 6}, true}, {218, {21, 1, 8, 6}, false},
      {98, {31, 1, 8, 6}, true},  {53, {1, 9, 8, 6}, false},  {221, {11, 9, 8, 6}, true},
      {220, {21, 9, 8, 6}, false}, {109, {31, 9, 8, 6}, true},
  };
  for (const auto& shape : shapes) {
    CInst* inst = Below(shape.type);
    FeedArea(inst, 1, shape.area);
    if (shape.pen)
      FeedPen(inst, 2, 0xFF203080u, 0.3f);
    else
      FeedColour(inst, 2, 0xFFD04020u);
    if (shape.type == 109) {
      FeedFloat(inst, DrawArcPins::In::kStartAngle, 30.0f);
      FeedFloat(inst, DrawArcPins::In::kSweepAngle, 240.0f);
    }
  }
  CInst* dots = Below(618);
  Feed(dots, GraphDotsPins::In::kValues, CT_FloatArray, [](ViewProbe& p) { p.floats = {0.2f, 0.8f, -0.4f, 0.5f, -0.9f}; });
  FeedArea(dots, GraphDotsPins::In::kArea, {1, 17, 18, 5});
  FeedColour(dots, GraphDotsPins::In::kColour, 0xFF208020u);
  FeedFloat(dots, GraphDotsPins::In::kRadius, 0.4f);
  CInst* lines = Below(230);
  Feed(lines, GraphLinesPins::In::kValues, CT_FloatArray, [](ViewProbe& p) { p.floats = {0.1f, 0.7f, 0.4f, 0.9f, 0.3f}; });
  FeedArea(lines, GraphLinesPins::In::kArea, {21, 17, 18, 5});
  FeedPen(lines, GraphLinesPins::In::kPen, 0xFF802080u, 0.2f);
  FeedBool(lines, GraphLinesPins::In::kCurve, true);
  FeedInt(lines, GraphLinesPins::In::kFillMode, 2);
  CInst* pa = Below(241);
  FeedArea(pa, PointArrayLinesPins::In::kArea, {1, 23, 18, 6});
  Feed(pa, PointArrayLinesPins::In::kPoints, CT_PointArray,
       [](ViewProbe& p) { p.points = {{-1, -1}, {-0.5f, 0.8f}, {0, -0.2f}, {0.5f, 0.9f}, {1, 0}}; });
  FeedPen(pa, PointArrayLinesPins::In::kPen, 0xFF206080u, 0.2f);
  FeedBool(pa, PointArrayLinesPins::In::kBipolar, true);
  CInst* text = Below(96);
  FeedArea(text, DrawTextPins::In::kArea, {21, 23, 18, 6});
  FeedColour(text, DrawTextPins::In::kColour, 0xFF000000u);
  FeedString(text, DrawTextPins::In::kText, "Views");

  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "every-shape", 8.0f);
  const twtest::GoldenResult golden = twtest::CompareWithGolden(*b, "drawing/views-shapes.png", 48, 120);
  EXPECT_TRUE(golden.ok) << golden.message;
}

}  // namespace
