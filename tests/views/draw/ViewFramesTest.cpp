// View scale and view section through real links: the scale of draw calls, mouse events and hit
// queries going down, view areas, window areas and repaint areas going up, the repaint area and
// world transform of a section, and GUI items carrying both frame mappings.
#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstViewFrames.h"

namespace {

TEST_F(ViewsTest, ViewScaleConvertsBothWays) {
  for (float factor : {2.0f, -2.0f}) {
    SCOPED_TRACE(factor);
    auto* scale = Make<CInstViewScale>(1109);
    ViewProbe* above = ProbeAbove(scale);
    above->viewArea = Gdiplus::RectF(0, 0, 40, 20);
    FeedFloat(scale, ViewScalePins::In::kFactor, factor);
    ViewProbe* below = ProbeBelow(scale);
    above->wholeRedraws = 0;

    Gdiplus::Bitmap bitmap(8, 8);
    Gdiplus::Graphics g(&bitmap);
    above->GetOutputAt(0)->L2R_TriggerId4(NewId(), &g, 3, 4, 8.0f, nullptr);
    ASSERT_EQ(below->draws.size(), 1u);
    EXPECT_EQ(below->draws[0].scale, 16.0f);
    EXPECT_EQ(below->draws[0].x, 3.0f);

    CGuiMouseEvent event;
    event.position = Gdiplus::PointF(10, 6);
    above->GetOutputAt(0)->L2R_TriggerId3(NewId(), &event);
    EXPECT_TRUE(PointIs(below->mousePositions.at(0), 5, 3));
    EXPECT_TRUE(PointIs(event.position, 10, 6));
    above->GetOutputAt(0)->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(4, 2));
    EXPECT_TRUE(PointIs(below->hitPoints.at(0), 2, 1));

    Gdiplus::RectF area(1, 1, 2, 2);
    below->GetInput(0)->R2L_RedrawViewArea(NewId(), &area);
    EXPECT_TRUE(RectIs(above->redraws.at(0), 2, 2, 4, 4));
    EXPECT_TRUE(RectIs(*below->GetInput(0)->R2L_GetViewArea(NewId()), 0, 0, 20, 10));
    Gdiplus::RectF wnd(1, 2, 3, 4);
    below->GetInput(0)->R2L_GetWndArea(NewId(), &wnd, 1.5f);
    EXPECT_TRUE(RectIs(above->wndRects.at(0), 2, 4, 6, 8));
    EXPECT_EQ(above->wndScales.at(0), 3.0f);
    // A new factor asks for a whole repaint.
    scale->L2R_TriggerId(NewId(), ViewScalePins::In::kFactor);
    EXPECT_EQ(above->wholeRedraws, 1);
    scale->DetachLinks();
  }
  // Unlinked or 0: factor 1.
  auto* lone = Make<CInstViewScale>(1109);
  EXPECT_TRUE(RectIs(lone->InnerToOuter({1, 2, 3, 4}), 1, 2, 3, 4));
}

TEST_F(ViewsTest, ViewSectionPlacesAndLimitsTheChainBehindIt) {
  auto* section = Below<CInstViewSection>(84);
  FeedFloat(section, ViewSectionPins::In::kX, 5);
  FeedFloat(section, ViewSectionPins::In::kY, 3);
  CInst* fill = Below(218, section);
  FeedArea(fill, DrawFillPins::In::kArea, {0, 0, 1, 1});
  FeedColour(fill, DrawFillPins::In::kColour, 0xFFFF0000u);
  ViewProbe* below = ProbeBelow(section);
  for (float s : {8.0f, 16.0f}) {
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Paint(drawing, "section", s);
    EXPECT_PIXEL_NEAR(b, static_cast<int>(5.5f * s), static_cast<int>(3.5f * s), 0xFFFF0000u, 0);
    EXPECT_PIXEL_NEAR(b, static_cast<int>(0.5f * s), static_cast<int>(0.5f * s), kOpaqueWhite, 0);
  }
  // The repaint area behind: the section's own content (40 x 30 units at scale 16) within the
  // panel's repaint area (the whole panel) moved by the offset (80, 48).
  ASSERT_TRUE(below->draws.back().hasRepaint);
  EXPECT_TRUE(RectIs(below->draws.back().repaint, 0, 0, 560, 432));

  CGuiMouseEvent event;
  event.position = Gdiplus::PointF(6, 4);
  panel->L2R_TriggerId3(NewId(), &event, 0);
  EXPECT_TRUE(PointIs(below->mousePositions.at(0), 1, 1));
  below->hit = reinterpret_cast<CMousePositionInfo*>(0x30);
  EXPECT_EQ(section->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(4, 4), 0), nullptr);
  EXPECT_EQ(section->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(16, 4), 0), below->hit);

  // Width 10 linked: the view area narrows and hits beyond it miss.
  FeedFloat(section, ViewSectionPins::In::kWidth, 10);
  EXPECT_TRUE(RectIs(*below->GetInput(0)->R2L_GetViewArea(NewId()), 0, 0, 10, 30));
  EXPECT_EQ(section->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(16, 4), 0), nullptr);
  ViewProbe* above = ProbeAbove(section);
  Gdiplus::RectF area(1, 1, 20, 2);
  below->GetInput(0)->R2L_RedrawViewArea(NewId(), &area);
  EXPECT_TRUE(RectIs(above->redraws.at(0), 6, 4, 10, 2));
}

TEST_F(ViewsTest, GuiItemsCarryTheFrameMappingsInnermostFirst) {
  auto* section = Below<CInstViewSection>(84);
  FeedFloat(section, ViewSectionPins::In::kX, 5);
  FeedFloat(section, ViewSectionPins::In::kY, 3);
  auto* scale = Below<CInstViewScale>(1109, section);
  FeedFloat(scale, ViewScalePins::In::kFactor, 2);
  ViewProbe* item = ProbeBelow(scale);
  item->guiItem = panel;  // any panel stands for the item
  CGuiItemList items;
  panel->GetOutputAt(0)->L2R_GetGuiItems(NewId(), &items);
  ASSERT_EQ(items.GetCount(), 1u);
  const std::vector<IGuiItemTransform*>& transforms = items.Items()[0].transforms;
  ASSERT_EQ(transforms.size(), 2u);
  EXPECT_EQ(transforms[0], static_cast<IGuiItemTransform*>(scale));
  Gdiplus::RectF r(1, 1, 1, 1);
  r = transforms[0]->InnerToOuter(r);
  EXPECT_TRUE(RectIs(r, 2, 2, 2, 2));
  r = transforms[1]->InnerToOuter(r);
  EXPECT_TRUE(RectIs(r, 7, 5, 2, 2));
  r = transforms[1]->OuterToInner(r);
  EXPECT_TRUE(RectIs(transforms[0]->OuterToInner(r), 1, 1, 1, 1));
}

}  // namespace
