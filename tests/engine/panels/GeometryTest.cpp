// Panel geometry: frame and frameless limits, clamping, placement in the parent's panel, anchors.
#include "tests/engine/panels/PanelTestKit.h"

namespace {

TEST_F(PanelTest, FrameFollowsInputTwo) {
  CInstModuleGui* panel = AddPanel(module);
  EXPECT_TRUE(RectIs(panel->GetPanelViewRect(), 1, 1, 2, 1));
  EXPECT_EQ(module->GetBoxWidth(), 6.0f);
  EXPECT_TRUE(module->PanelHasFrame());
  ViewProbe* frameless = AddBoolean(panel, 2, true);
  EXPECT_FALSE(panel->HasFrame());
  EXPECT_TRUE(RectIs(panel->GetPanelViewRect(), -1, 0, 6, 3));
  EXPECT_EQ(panel->GetEdgeFlags(), 15);
  frameless->flag = false;
  panel->L2R_TriggerId(panel->NewTriggerId(), 2);
  EXPECT_TRUE(RectIs(panel->GetPanelViewRect(), 1, 1, 2, 1));
  // A properties panel always has a frame and has no input 2.
  CInstModuleGui* properties = AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  EXPECT_TRUE(properties->HasFrame());
  EXPECT_EQ(properties->GetInputCount(), 2);
}

TEST_F(PanelTest, ResizeRoundsAndClampsIntoTheBox) {
  struct Case {
    bool frameless;
    float boxWidth, boxHeight;
    Gdiplus::RectF asked;
    Gdiplus::RectF expected;
  };
  const Case cases[] = {
      // Halves round to even; inside the framed area nothing else changes.
      {false, 20, 10, {2.5f, 1.5f, 3.5f, 2.5f}, {2, 2, 4, 2}},
      // Too large: the second clamp settles on the whole framed area.
      {false, 20, 10, {0, 0, 30, 30}, {1, 1, 16, 8}},
      // A box smaller than its margins still leaves at least 1 x 1.
      {false, 2, 1, {1, 1, 2, 1}, {1, 1, 1, 1}},
      // Without a frame the box itself is the limit.
      {true, 6, 3, {-3, -2, 4, 2}, {-1, 0, 2, 1}},
      {true, 6, 3, {0, 0, 9, 9}, {-1, 0, 6, 3}},
  };
  for (const Case& c : cases) {
    CInstCustom* m = AddModule(root);
    CInstModuleGui* panel = AddPanel(m);
    if (c.frameless) AddBoolean(panel, 2, true);
    panel->SetBoxSize(c.boxWidth, c.boxHeight);
    panel->ResizePanel(c.asked, false);
    EXPECT_TRUE(RectIs(panel->GetPanelViewRect(), c.expected.X, c.expected.Y, c.expected.Width, c.expected.Height))
        << c.asked.X << " " << c.asked.Y << " " << c.asked.Width << " " << c.asked.Height;
  }
}

TEST_F(PanelTest, ResizeWithNotifySetsEdgesAndTellsThePrimitivesBelow) {
  CInstModuleGui* panel = AddPanel(module);
  ViewProbe* below = AddBelow(panel);
  panel->SetBoxSize(20, 10);
  panel->ResizePanel(Gdiplus::RectF(1, 3, 16, 6), true);
  EXPECT_EQ(panel->GetEdgeFlags(), 1 | 4 | 8);
  EXPECT_EQ(below->areaChanges, 1);
  engine.viewAreaNotification = false;  // an engine built from an exported payload
  panel->ResizePanel(Gdiplus::RectF(2, 3, 4, 5), true);
  EXPECT_EQ(panel->GetEdgeFlags(), 0);
  EXPECT_EQ(below->areaChanges, 1);
  // The module resizes its current panel with notification.
  module->SetPanelRect(Gdiplus::RectF(1, 1, 16, 8));
  EXPECT_EQ(panel->GetEdgeFlags(), 15);
}

TEST_F(PanelTest, ViewRectPlacesThePanelAndSizesTheBox) {
  CInstModuleGui* panel = AddPanel(module);
  ViewProbe* above = AddAbove(panel);
  panel->SetViewRect(false, Gdiplus::RectF(3, 4, 10, 5));
  EXPECT_TRUE(RectIs(panel->GetViewRect(), 3, 4, 10, 5));
  EXPECT_TRUE(RectIs(module->GetPanelRect(), 3, 4, 10, 5));
  EXPECT_EQ(module->GetBoxWidth(), 14.0f);  // 1 + 10 + 3
  EXPECT_EQ(module->GetBoxHeight(), 7.0f);  // 1 + 5 + 1
  EXPECT_EQ(panel->GetEdgeFlags(), 15);
  EXPECT_EQ(engine.resized, std::vector<CInstModuleGui*>{panel});  // the host editor may follow
  EXPECT_FALSE(panel->GetAnchors().has_value());
  // With notify the offsets from the parent's far edges are stored instead.
  panel->SetViewRect(true, Gdiplus::RectF(30, 20, 6, 4));
  ASSERT_TRUE(panel->GetAnchors().has_value());
  EXPECT_TRUE(RectIs(*panel->GetAnchors(), -10, -10, 6, 4));
  EXPECT_EQ(engine.resized.size(), 1u);
  // Without a parent area no anchors are kept.
  above->hasViewArea = false;
  panel->StoreAnchors();
  EXPECT_FALSE(panel->GetAnchors().has_value());
}

TEST_F(PanelTest, AnchoredEdgesFollowTheParentArea) {
  using E = Gdiplus::RectEdgeBool;
  struct Case {
    uint8_t bits;
    Gdiplus::RectF expected;
  };
  // Parent 40 x 30 grows to 50 x 36; the panel sits at (30, 20, 6, 4): anchors (-10, -10, 6, 4).
  const Case cases[] = {
      {E::Left | E::Right, {40, 20, 6, 4}},  // moves with the right edge
      {E::Left, {35, 20, 1, 4}},             // left edge follows, right edge stays, width at least 1
      {E::Right, {30, 20, 16, 4}},           // right edge follows
      {E::Top | E::Bottom, {30, 26, 6, 4}},
      {E::Bottom, {30, 20, 6, 10}},
      {0, {30, 20, 6, 4}},
  };
  for (const Case& c : cases) {
    CInstCustom* m = AddModule(root);
    CInstModuleGui* panel = AddPanel(m);
    ViewProbe* above = AddAbove(panel);
    panel->SetPanelFlags(false, c.bits, true);
    panel->SetViewRect(true, Gdiplus::RectF(30, 20, 6, 4));
    engine.resized.clear();
    above->viewArea = Gdiplus::RectF(0, 0, 50, 36);
    panel->L2R_ViewAreaChanged(panel->NewTriggerId(), 0);
    EXPECT_TRUE(RectIs(panel->GetViewRect(), c.expected.X, c.expected.Y, c.expected.Width, c.expected.Height))
        << int(c.bits);
    EXPECT_EQ(engine.resized.size(), c.bits ? 1u : 0u) << int(c.bits);
    EXPECT_EQ(m->TestPanelFlags(c.bits), c.bits != 0);
  }
}

TEST_F(PanelTest, PointsInsideThePanelCountLeftAndTopOnly) {
  CInstModuleGui* panel = AddPanel(module);  // module at (20, 10), view (1, 1, 2, 1)
  EXPECT_TRUE(module->ContainsPanelPoint(21, 11));
  EXPECT_TRUE(module->ContainsPanelPoint(22.9f, 11.9f));
  EXPECT_FALSE(module->ContainsPanelPoint(23, 11));
  EXPECT_FALSE(module->ContainsPanelPoint(21, 12));
  EXPECT_FALSE(module->ContainsPanelPoint(20.9f, 11));
  EXPECT_TRUE(panel->ContainsPanelPoint(21, 11));
}

}  // namespace
