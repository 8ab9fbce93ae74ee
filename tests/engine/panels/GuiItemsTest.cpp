/*
 * Checks what a component knows of the panels its output is linked to, how a module hands a hit
 * test to its panel, and which zoom a new module starts with. Links made with Connect decide which
 * panels a source reaches; their view rectangles then give the areas and the bounds. In the hit
 * test the module filters by the panel's rectangle first and only then asks the components behind
 * the panel.
 */
#include "tests/engine/panels/PanelTestKit.h"

namespace {

using GuiItemsTest = PanelTest;

TEST_F(GuiItemsTest, AreasBoundsAndMembershipOfThePanelsReached) {
  auto* source = Add(module, new ViewProbe(module));
  source->AddOut();
  std::vector<Gdiplus::RectF> areas;
  source->GetGuiItemAreas(areas);
  EXPECT_TRUE(areas.empty());
  const Gdiplus::RectF none = source->GetGuiItemBounds();
  EXPECT_EQ(none.X + none.Y + none.Width + none.Height, 0.0f);

  CInstModuleGui* first = AddPanel(module);
  CInstCustom* other = AddModule(module, 40, 10);
  CInstModuleGui* second = AddPanel(other);
  // Gets no link from the source, so it must stay out of the areas and fail the membership check.
  CInstModuleGui* unreached = AddPanel(AddModule(module, 60, 10));
  first->SetViewRect(false, Gdiplus::RectF(0, 0, 10, 10));
  second->SetViewRect(false, Gdiplus::RectF(20, 5, 5, 5));
  Connect(module, source->GetOutputAt(0), first->GetInput(0));
  Connect(module, source->GetOutputAt(0), second->GetInput(0));

  source->GetGuiItemAreas(areas);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[1].X, 20.0f);
  // The union of (0, 0, 10, 10) and (20, 5, 5, 5): the right edge is 20 + 5 = 25, and both
  // rectangles end at y 10.
  const Gdiplus::RectF bounds = source->GetGuiItemBounds();
  EXPECT_EQ(bounds.X, 0.0f);
  EXPECT_EQ(bounds.Y, 0.0f);
  EXPECT_EQ(bounds.Width, 25.0f);
  EXPECT_EQ(bounds.Height, 10.0f);
  EXPECT_TRUE(source->ReachesGuiItem(second));
  EXPECT_FALSE(source->ReachesGuiItem(unreached));
  // Each call collects afresh.
  areas.clear();
  source->GetGuiItemAreas(areas);
  EXPECT_EQ(areas.size(), 2u);
}

}  // namespace

namespace {

TEST_F(GuiItemsTest, ModuleHitTestAsksItsCurrentPanelInsideTheViewRectangle) {
  CInstModuleGui* panel = AddPanel(module);
  ViewProbe* below = AddBelow(panel);
  // A module with one panel shows it.
  ASSERT_EQ(module->GetCurrentPanel(), panel);
  const Gdiplus::RectF view = panel->GetPanelViewRect();
  // The probe receives the point relative to the view's corner: with a view at (1, 1), the point
  // (1.5, 1.25) arrives as (0.5, 0.25).
  EXPECT_EQ(module->HitTestGui(Gdiplus::PointF(view.X + 0.5f, view.Y + 0.25f)), 1);
  EXPECT_EQ(module->GetHitItem(), below->hit);
  ASSERT_FALSE(below->hitPoints.empty());
  EXPECT_FLOAT_EQ(below->hitPoints.back().X, 0.5f);
  EXPECT_FLOAT_EQ(below->hitPoints.back().Y, 0.25f);
  // Right and bottom edges are outside.
  EXPECT_EQ(module->HitTestGui(Gdiplus::PointF(view.X + view.Width, view.Y)), 0);
  EXPECT_EQ(module->HitTestGui(Gdiplus::PointF(view.X, view.Y + view.Height)), 0);
  // A miss also clears the item remembered from the earlier hit.
  EXPECT_EQ(module->GetHitItem(), nullptr);
  below->hit = nullptr;  // nothing under the point
  EXPECT_EQ(module->HitTestGui(Gdiplus::PointF(view.X, view.Y)), 0);
}

// Answers one default zoom; the other settings keep their defaults.
class ZoomSettings : public AnimationSettings {
 public:
  ZoomSettings() : AnimationSettings(false, 3) {}
  float GetDefaultZoom() const override { return 12.0f; }
};

TEST_F(GuiItemsTest, NewModulesTakeTheDefaultZoomSetting) {
  EXPECT_FLOAT_EQ(AddModule(root)->GetZoom(), 8.0f);
  // Constructing the settings object is enough to change the default, so the module expected to
  // have zoom 8 has to be created before it.
  ZoomSettings settings;
  EXPECT_FLOAT_EQ(AddModule(root)->GetZoom(), 12.0f);
}

}  // namespace
