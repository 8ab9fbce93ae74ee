// Rotate, scale and clip: mapping tables of mouse positions, hit queries and repaint areas through
// real links, pixels drawn behind them, the world transform and clip given back after the pass, and
// values that are not finite leaving the graphics usable.
#include <limits>

#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstDrawTransforms.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(RotateMapping, PositionsTurnBackAboutTheCentre) {
  struct Case {
    Gdiplus::PointF in;
    float cx, cy, angle;
    Gdiplus::PointF out;
  } cases[] = {
      {{10, 5}, 10, 10, 90, {5, 10}},     // a quarter turn back
      {{12, 10}, 10, 10, 180, {8, 10}},
      {{10, 10}, 10, 10, 45, {10, 10}},   // on the centre: unchanged
      {{3, 4}, kNaN, 10, 90, {3, 4}},     // not finite: unchanged
      {{3, 4}, 10, 10, kInf, {3, 4}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(PointIs(CInstDrawRotate::MapBack(c.in, c.cx, c.cy, c.angle), c.out.X, c.out.Y, 1e-4f));
  EXPECT_TRUE(RectIs(CInstDrawRotate::RotatedBounds({10, 9, 2, 2}, 10, 10, 90), 9, 10, 2, 2, 1e-5f));
  EXPECT_TRUE(RectIs(CInstDrawRotate::RotatedBounds({10, 9, 2, 2}, 10, 10, kNaN), 10, 9, 2, 2));
}

TEST_F(ViewsTest, RotateAndScaleMapTheMouseAndRepaintsThroughLinks) {
  CInst* rotate = Below(107);
  FeedFloat(rotate, DrawRotatePins::In::kCentreX, 10);
  FeedFloat(rotate, DrawRotatePins::In::kCentreY, 10);
  FeedFloat(rotate, DrawRotatePins::In::kAngle, 90);
  ViewProbe* behindRotate = ProbeBelow(rotate);
  CInst* scale = Below(162);
  ViewProbe* fx = FeedFloat(scale, DrawScalePins::In::kFactorX, 2);
  FeedFloat(scale, DrawScalePins::In::kFactorY, 1);
  ViewProbe* behindScale = ProbeBelow(scale);

  CGuiMouseEvent event;
  event.kind = 1;
  event.position = Gdiplus::PointF(10, 5);
  panel->L2R_TriggerId3(NewId(), &event, 0);
  ASSERT_EQ(behindRotate->mousePositions.size(), 1u);
  EXPECT_TRUE(PointIs(behindRotate->mousePositions[0], 5, 10));
  EXPECT_TRUE(PointIs(event.position, 10, 5));  // given back
  event.position = Gdiplus::PointF(8, 4);
  panel->L2R_TriggerId3(NewId(), &event, 0);
  ASSERT_EQ(behindScale->mousePositions.size(), 2u);
  EXPECT_TRUE(PointIs(behindScale->mousePositions[1], 4, 4));

  // A factor of 0 leaves the point as it is (hit queries too).
  fx->value = 0.0f;
  scale->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(8, 4), 0);
  EXPECT_TRUE(PointIs(behindScale->hitPoints.back(), 8, 4));

  // Repaint areas from behind: rotated bounds; scaled by both factors.
  ViewProbe* aboveRotate = ProbeAbove(rotate);
  Gdiplus::RectF area(10, 9, 2, 2);
  behindRotate->GetInput(0)->R2L_RedrawViewArea(NewId(), &area);
  ASSERT_EQ(aboveRotate->redraws.size(), 1u);
  EXPECT_TRUE(RectIs(aboveRotate->redraws[0], 9, 10, 2, 2, 1e-5f));
  fx->value = -2.0f;
  ViewProbe* aboveScale = ProbeAbove(scale);
  Gdiplus::RectF small(1, 1, 2, 2);
  behindScale->GetInput(0)->R2L_RedrawViewArea(NewId(), &small);
  ASSERT_EQ(aboveScale->redraws.size(), 1u);
  EXPECT_TRUE(RectIs(aboveScale->redraws[0], -6, 1, 4, 2));
}

TEST_F(ViewsTest, TransformsDrawTurnedAndScaledAndGiveTheTransformBack) {
  // A filled box (12, 4, 4, 2) rotated by 90 degrees about (14, 5) becomes (13, 3, 2, 4).
  CInst* rotate = Below(107);
  FeedFloat(rotate, DrawRotatePins::In::kCentreX, 14);
  FeedFloat(rotate, DrawRotatePins::In::kCentreY, 5);
  FeedFloat(rotate, DrawRotatePins::In::kAngle, 90);
  CInst* fill = Below(218, rotate);
  FeedArea(fill, DrawFillPins::In::kArea, {12, 4, 4, 2});
  FeedColour(fill, DrawFillPins::In::kColour, 0xFFFF0000u);
  // Scaled by (2, 1): a filled box (2, 20, 4, 2) lands on (4, 20, 8, 2).
  CInst* scale = Below(162);
  FeedFloat(scale, DrawScalePins::In::kFactorX, 2);
  FeedFloat(scale, DrawScalePins::In::kFactorY, 1);
  CInst* fill2 = Below(218, scale);
  FeedArea(fill2, DrawFillPins::In::kArea, {2, 20, 4, 2});
  FeedColour(fill2, DrawFillPins::In::kColour, 0xFF0000FFu);
  // Drawn after both: untouched by either transform.
  CInst* after = Below(218);
  FeedArea(after, DrawFillPins::In::kArea, {30, 20, 2, 2});
  FeedColour(after, DrawFillPins::In::kColour, 0xFF00FF00u);

  for (float s : {8.0f, 16.0f}) {
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "turned", s);
    auto at = [&](float x, float y) { return b->GetPixel(static_cast<int>(x * s), static_cast<int>(y * s)).GetValue(); };
    EXPECT_EQ(at(14, 3.2f), 0xFFFF0000u) << s;
    EXPECT_EQ(at(14, 6.8f), 0xFFFF0000u) << s;
    EXPECT_EQ(at(12.5f, 5), kOpaqueWhite) << s;
    EXPECT_EQ(at(11, 21), 0xFF0000FFu) << s;
    EXPECT_EQ(at(3, 21), kOpaqueWhite) << s;
    EXPECT_EQ(at(31, 21), 0xFF00FF00u) << s;
  }
}

TEST_F(ViewsTest, ValuesThatAreNotFiniteLeaveTheGraphicsUsable) {
  for (int type : {107, 162}) {
    CInst* turn = Below(type);
    FeedFloat(turn, 1, kNaN);
    FeedFloat(turn, 2, kInf);
    if (type == 107) FeedFloat(turn, 3, kNaN);
    CInst* fill = Below(218, turn);
    FeedArea(fill, DrawFillPins::In::kArea, {2, 2, 2, 2});
    FeedColour(fill, DrawFillPins::In::kColour, 0xFFFF0000u);
    CInst* after = Below(218);
    FeedArea(after, DrawFillPins::In::kArea, {10, 2, 2, 2});
    FeedColour(after, DrawFillPins::In::kColour, 0xFF0000FFu);
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "nan", 8.0f);
    EXPECT_PIXEL_NEAR(b, 24, 24, 0xFFFF0000u, 0);  // drawn untransformed
    EXPECT_PIXEL_NEAR(b, 88, 24, 0xFF0000FFu, 0);  // and the rest of the panel still draws
    turn->DetachLinks();
    after->DetachLinks();
  }
}

TEST_F(ViewsTest, ClipCombinesByTheModeTableAndIsGivenBack) {
  EXPECT_EQ(CInstDrawClip::CombineModeOf(-3), Gdiplus::CombineModeIntersect);
  EXPECT_EQ(CInstDrawClip::CombineModeOf(0), Gdiplus::CombineModeIntersect);
  EXPECT_EQ(CInstDrawClip::CombineModeOf(1), Gdiplus::CombineModeUnion);
  EXPECT_EQ(CInstDrawClip::CombineModeOf(2), Gdiplus::CombineModeComplement);
  EXPECT_EQ(CInstDrawClip::CombineModeOf(3), Gdiplus::CombineModeExclude);
  EXPECT_EQ(CInstDrawClip::CombineModeOf(9), Gdiplus::CombineModeXor);

  // Clip (0, 0, 20, 20) with an unlinked mode inside clip (10, 10, 20, 20) with mode 0: a full
  // fill behind both shows only in (10, 10, 10, 10).
  CInst* outer = Below(428);
  FeedArea(outer, DrawClipPins::In::kArea, {10, 10, 20, 20});
  FeedInt(outer, DrawClipPins::In::kCombineMode, 0);
  CInst* inner = Below(428, outer);
  FeedArea(inner, DrawClipPins::In::kArea, {0, 0, 20, 20});
  CInst* fill = Below(218, inner);
  FeedArea(fill, DrawFillPins::In::kArea, {0, 0, 40, 30});
  FeedColour(fill, DrawFillPins::In::kColour, 0xFFFF0000u);
  ViewProbe* after = ProbeBelow(outer);  // linked after the inner clip: sees the outer clip only
  Gdiplus::RectF seen;
  after->onDraw = [&](Gdiplus::Graphics* g, float, float, float) { g->GetClipBounds(&seen); };
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "clip", 8.0f);
  EXPECT_PIXEL_NEAR(b, 15 * 8, 15 * 8, 0xFFFF0000u, 0);
  EXPECT_PIXEL_NEAR(b, 5 * 8, 5 * 8, kOpaqueWhite, 0);
  EXPECT_PIXEL_NEAR(b, 25 * 8, 15 * 8, kOpaqueWhite, 0);
  EXPECT_TRUE(RectIs(seen, 80, 80, 160, 160, 1.0f));

  // Exclude: the current clip outside the box.
  CInst* exclude = Below(428);
  FeedArea(exclude, DrawClipPins::In::kArea, {30, 0, 5, 30});
  FeedInt(exclude, DrawClipPins::In::kCombineMode, 3);
  CInst* fill2 = Below(218, exclude);
  FeedArea(fill2, DrawFillPins::In::kArea, {25, 0, 15, 5});
  FeedColour(fill2, DrawFillPins::In::kColour, 0xFF0000FFu);
  b = Paint(drawing, "exclude", 8.0f);
  EXPECT_PIXEL_NEAR(b, 27 * 8, 2 * 8, 0xFF0000FFu, 0);
  EXPECT_PIXEL_NEAR(b, 32 * 8, 2 * 8, kOpaqueWhite, 0);
  EXPECT_PIXEL_NEAR(b, 37 * 8, 2 * 8, 0xFF0000FFu, 0);
}

}  // namespace
