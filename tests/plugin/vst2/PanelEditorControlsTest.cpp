// The plug-in's panel editor as the window that hosts the menus and pop-up lists of the panel's
// controls: a drop list's menu opens at its point in the editor's client, and a popup list's window
// belongs to the editor's window and lies over the control.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/HeadlessInput.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UiLoop.h"
#include "plugin/vst2/PanelEditor.h"
#include "tests/views/ViewsTestKit.h"
#include "views/dialogs/InstDropList.h"
#include "views/dialogs/InstPopupList.h"

namespace {

class PanelEditorControlsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    root->SetZoom(8.0f);
    editor = std::make_unique<CPanelEditor>(nullptr, synth.get(), module);
  }
  void TearDown() override {
    WindowSystem::Instance().ReleaseCapture();
    editor.reset();
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  std::unique_ptr<CPanelEditor> editor;
};

TEST_F(PanelEditorControlsTest, DropListMenuOpensAtItsPointInTheEditor) {
  auto* list = Make<CInstGuiDropList>(237);
  Connect(panel->GetOutputAt(0), list->GetInput(DropListPins::In::kView));
  FeedFloat(list, DropListPins::In::kX, 2.0f);
  FeedFloat(list, DropListPins::In::kY, 3.0f);
  FeedString(list, DropListPins::In::kItems, "Red,Green,Blue");
  ASSERT_TRUE(editor->open(nullptr));
  EXPECT_EQ(editor->GetControlParent()->GetWnd(), editor->GetWindow());

  MenuRecorder menus;
  menus.QueueCommand(64001);
  list->L2R_TriggerId(NewId(), DropListPins::In::kShow);
  ASSERT_EQ(menus.Menus().size(), 1u);
  // Grid (2, 3) at 8 pixels per unit from the client origin, on the screen.
  EXPECT_EQ(menus.Menus()[0].at, editor->GetWindow()->ClientToScreen(CPoint(16, 24)));
  EXPECT_EQ(list->R2L_GetInt(NewId(), DropListPins::Out::kIndex), 1);

  // Closed, the editor hosts nothing: no menu opens.
  editor->close();
  list->L2R_TriggerId(NewId(), DropListPins::In::kShow);
  EXPECT_EQ(menus.Menus().size(), 1u);
}

TEST_F(PanelEditorControlsTest, PopupListWindowBelongsToTheEditorWindow) {
  auto* list = Make<CInstGuiPopupList>(194);
  Connect(panel->GetOutputAt(0), list->GetInput(PopupListPins::In::kView));
  FeedArea(list, PopupListPins::In::kArea, Gdiplus::RectF(2, 3, 10, 2));
  FeedString(list, PopupListPins::In::kItems, "a,b,c");
  list->RefreshLinks();
  ASSERT_TRUE(editor->open(nullptr));

  HeadlessInput::MouseDown(editor->GetWindow(), CPoint(40, 28));
  Window* popup = list->GetList().GetWindow();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetOwner(), editor->GetWindow());
  // The list's left edge is the control's: grid x 2 in the editor's client.
  EXPECT_EQ(popup->GetWindowRect().left, editor->GetWindow()->ClientToScreen(CPoint(16, 0)).x);
}

}  // namespace
