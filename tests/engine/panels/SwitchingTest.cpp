// The module's side of its panels: registration, the automatic sets and the two toggles.
#include <algorithm>

#include "tests/engine/panels/PanelTestKit.h"

namespace {

// Deletes a child as the editor finally does: out of the contents, then destroyed.
void DeleteChild(CInstCustom* m, CInst* child) {
  m->GetContents()->RemoveChild(child);
  delete child;
}

bool InContents(CInstCustom* m, CLink* link) {
  const auto& links = m->GetContents()->GetLinks();
  return std::find(links.begin(), links.end(), link) != links.end();
}

TEST_F(PanelTest, SecondFrontPanelTakesOverAndRemovalsFollowTheRememberedPanel) {
  for (bool removeSecond : {true, false}) {
    CInstCustom* m = AddModule(root);
    CInstModuleGui* a = AddPanel(m);
    CInstModuleGui* b = AddPanel(m);
    EXPECT_EQ(m->GetCurrentPanel(), b);
    EXPECT_EQ(m->GetRememberedFrontPanel(), b);
    EXPECT_EQ(m->GetFrontPanel(), a);  // the first registered
    EXPECT_EQ(m->CountFrontPanels(), 2);
    if (removeSecond) {
      DeleteChild(m, b);
      EXPECT_EQ(m->GetCurrentPanel(), nullptr);  // A is not shown again
      EXPECT_EQ(m->GetRememberedFrontPanel(), nullptr);
    } else {
      DeleteChild(m, a);
      EXPECT_EQ(m->GetCurrentPanel(), b);
    }
    EXPECT_EQ(m->CountFrontPanels(), 1);
  }
}

TEST_F(PanelTest, PropertiesPanelRegistersWithoutBecomingCurrent) {
  CInstModuleGui* front = AddPanel(module);
  CInstModuleGui* properties = AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  EXPECT_EQ(module->GetCurrentPanel(), front);
  EXPECT_EQ(module->GetPropertiesPanel(), properties);
  EXPECT_FALSE(module->CanAddPropertiesPanel());
  // A detached panel (taken out by the editor) leaves; putting it back registers it again.
  properties->DetachLinks();
  EXPECT_EQ(module->GetPropertiesPanel(), nullptr);
  properties->ReattachLinks();
  EXPECT_EQ(module->GetPropertiesPanel(), properties);
  EXPECT_EQ(module->GetCurrentPanel(), front);
}

TEST_F(PanelTest, AutomaticFrontPanelComesBackWhenTheUsersPanelGoes) {
  module->UpdateAutoFrontPanel();
  CAutoFrontPanelSet* set = module->GetAutoFrontPanelSet();
  ASSERT_NE(set, nullptr);
  CInstModuleGui* automatic = set->GetPanel();
  EXPECT_TRUE(module->IsAutoFrontPanelActive());
  EXPECT_TRUE(module->LacksFrontPanel());
  EXPECT_EQ(module->GetCurrentPanel(), automatic);
  EXPECT_TRUE(automatic->PassesMouseMoves());
  // The set's parts are linked, but neither they nor their links are in the module's contents.
  EXPECT_EQ(automatic->GetInput(0)->GetLinkCount(), 1);
  EXPECT_EQ(automatic->GetOutputAt(0)->GetLinkCount(), 1);
  EXPECT_EQ(module->GetContents()->GetChildCount(), 0);
  EXPECT_TRUE(module->GetContents()->GetLinks().empty());
  EXPECT_EQ(set->GetWirelessIn()->GetOutputAt(0)->GetDataType(), CT_View);
  EXPECT_EQ(set->GetWirelessOut()->GetInput(0)->GetDataType(), CT_View);
  EXPECT_TRUE(set->GetWirelessOut()->GetLabel().IsEmpty());

  CInstModuleGui* own = AddPanel(module);
  EXPECT_TRUE(set->IsSuspended());
  EXPECT_FALSE(module->IsAutoFrontPanelActive());
  EXPECT_EQ(module->GetCurrentPanel(), own);
  EXPECT_EQ(automatic->GetInput(0)->GetLinkCount(), 0);
  module->UpdateAutoFrontPanel();  // the module has a front panel of its own
  EXPECT_FALSE(module->IsAutoFrontPanelActive());

  DeleteChild(module, own);
  EXPECT_TRUE(module->IsAutoFrontPanelActive());
  EXPECT_EQ(module->GetCurrentPanel(), automatic);
  EXPECT_EQ(automatic->GetInput(0)->GetLinkCount(), 1);
  EXPECT_TRUE(module->GetContents()->GetLinks().empty());

  // Switched off by the user, the set waits suspended like after a panel of the module's own came.
  module->RemoveAutoFrontPanel();
  EXPECT_FALSE(module->IsAutoFrontPanelActive());
  EXPECT_TRUE(set->IsSuspended());
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
  CInstModuleGui* another = AddPanel(module);
  DeleteChild(module, another);
  EXPECT_TRUE(module->IsAutoFrontPanelActive());
  module->RemoveAutoFrontPanel();
  // Switched on again, the same set comes back.
  module->UpdateAutoFrontPanel();
  EXPECT_EQ(module->GetAutoFrontPanelSet(), set);
  EXPECT_EQ(module->GetCurrentPanel(), automatic);
}

TEST_F(PanelTest, AutomaticPropertiesSetBroadcastsUnderItsLabel) {
  module->UpdateAutoPropertiesPanel();
  CAutoPropertiesSet* set = module->GetAutoPropertiesSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetWirelessOut()->GetLabel(), "Properties");
  EXPECT_EQ(module->GetPropertiesPanel(), set->GetPanel());
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
  EXPECT_TRUE(module->IsAutoPropertiesGui(set->GetPanel()));
  EXPECT_TRUE(module->IsAutoPropertiesWirelessOut(set->GetWirelessOut()));
  EXPECT_FALSE(module->IsAutoFrontPanelGui(set->GetPanel()));
  for (CLink* link : set->GetPanel()->GetOutputAt(0)->GetLinks()) EXPECT_FALSE(InContents(module, link));
  CInstModuleGui* own = AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  EXPECT_TRUE(set->IsSuspended());
  EXPECT_EQ(module->GetPropertiesPanel(), own);
  own->DetachLinks();
  EXPECT_TRUE(module->IsAutoPropertiesActive());
}

TEST_F(PanelTest, TogglesWithoutAnimation) {
  AnimationSettings settings(false, 3);
  RecordingPropertyHooks hooks;
  CInstModuleGui* front = AddPanel(module);
  CInstModuleGui* properties = AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  module->ToggleFrontPanel();
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);  // front panel shown: plain box
  EXPECT_EQ(module->GetBoxWidth(), 6.0f);
  module->ToggleFrontPanel();
  EXPECT_EQ(module->GetCurrentPanel(), front);
  module->SetPropertiesPinned(true);
  module->ToggleProperties();
  EXPECT_EQ(module->GetCurrentPanel(), properties);
  EXPECT_TRUE(module->IsShowingPropertiesPanel());
  EXPECT_FALSE(module->IsPropertiesPinned());
  EXPECT_EQ(module->GetPanelMode(), 3);
  EXPECT_EQ(module->GetBoxWidth(), 20.0f);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"create", "wireless"}));
  module->ToggleProperties();  // back to the remembered front panel
  EXPECT_EQ(module->GetCurrentPanel(), front);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"create", "wireless", "delete", "wireless"}));
  module->ToggleProperties();
  module->ToggleFrontPanel();  // from the properties panel: the first front panel
  EXPECT_EQ(module->GetCurrentPanel(), front);
  // Nothing remembered: closing the properties panel shows the plain box.
  module->ToggleFrontPanel();
  EXPECT_EQ(module->GetRememberedFrontPanel(), nullptr);
  module->ToggleProperties();
  EXPECT_EQ(module->GetPanelMode(), 1);
  module->ToggleProperties();
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
}

TEST_F(PanelTest, PropertiesToggleWithoutAPropertiesPanel) {
  AnimationSettings settings(false, 3);
  module->ToggleProperties();
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
  AddPanel(module);
  module->ToggleProperties();  // the front panel gives way to the plain box
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
}

TEST_F(PanelTest, AnimatedPropertiesPanelStaysInsideTheWindowAndGivesTheShiftBack) {
  FakeWindow window;
  window.client = CRect(0, 0, 250, 300);
  engine.window = &window;
  root->SetZoom(8.0f);
  AnimationSettings settings(true, 3);
  AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  ASSERT_EQ(module->GetX(), 20);
  module->ToggleProperties();
  ASSERT_TRUE(module->IsShowingPropertiesPanel());
  // The module moved left by whole units until its box fits, and remembers by how much.
  const Gdiplus::RectF box = module->GetRect(8.0f);
  EXPECT_LE(box.X + box.Width, 250.0f);
  EXPECT_GT(module->GetX(), 0);
  EXPECT_LT(module->GetX(), 20);
  EXPECT_EQ(module->GetPropertiesShiftX(), 20 - module->GetX());
  EXPECT_EQ(module->GetPropertiesShiftY(), 0);
  EXPECT_EQ(module->GetBoxWidth(), 20.0f);
  EXPECT_EQ(module->GetBoxHeight(), 8.0f);
  // Width from 6 to 20 by 3 (5 steps), then height from 3 to 8 (2 steps): one repaint each.
  EXPECT_EQ(window.redraws.size(), 7u);
  module->ToggleProperties();
  EXPECT_EQ(module->GetX(), 20);
  EXPECT_EQ(module->GetPropertiesShiftX(), 0);
  EXPECT_EQ(module->GetCurrentPanel(), nullptr);
  EXPECT_EQ(module->GetBoxWidth(), 6.0f);
}

TEST_F(PanelTest, WithoutAnimationThePanelSwitchesInOneStepAndTheModuleStays) {
  FakeWindow window;
  window.client = CRect(0, 0, 100, 100);
  engine.window = &window;
  root->SetZoom(8.0f);
  AnimationSettings settings(false, 3);
  AddPanel(module, CInstModuleGui::kPropertiesPanelTypeId);
  module->ToggleProperties();
  EXPECT_TRUE(module->IsShowingPropertiesPanel());
  EXPECT_EQ(module->GetX(), 20);
  EXPECT_TRUE(window.redraws.empty());
}

TEST_F(PanelTest, AnimationSpeedZeroStillArrives) {
  AnimationSettings settings(true, 0);
  CInstModuleGui* front = AddPanel(module);
  module->ToggleFrontPanel();
  module->ToggleFrontPanel();
  EXPECT_EQ(module->GetCurrentPanel(), front);
}

TEST_F(PanelTest, EnabledFlagAndQueriesWithoutPanels) {
  EXPECT_FALSE(module->IsFrontPanelEnabled());
  module->SetFrontPanelEnabled(0);  // nothing to switch
  EXPECT_TRUE(module->PanelHasFrame());
  EXPECT_FALSE(module->TestPanelFlags(15));
  EXPECT_TRUE(RectIs(module->GetPanelRect(), 0, 0, 0, 0));
  CGuiItemList items;
  EXPECT_FALSE(module->GetPanelGuiItems(items, true, false));
  CInstModuleGui* front = AddPanel(module);
  EXPECT_TRUE(module->IsFrontPanelEnabled());
  module->SetFrontPanelEnabled(0);
  EXPECT_FALSE(front->IsShownInParent());
  EXPECT_FALSE(module->IsFrontPanelEnabled());
}

}  // namespace
