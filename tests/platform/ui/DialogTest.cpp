// Modal dialogs made from templates, driven headless with synthetic input while their loop runs on
// the virtual clock: focus and tab order, Return, Escape, mnemonics, radio groups, data exchange
// (a failed transfer keeps the dialog open), command routing and the disabled owner.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

constexpr UINT kTemplate = 900, kName = 10, kBold = 11, kLeft = 12, kRight = 13, kCount = 14;

DialogTemplate SampleTemplate() {
  DialogTemplate t;
  t.caption = "Sample";
  t.size = CSize(300, 160);
  t.items = {
      {DialogItemKind::Static, IDC_STATIC, "&Name:", CRect(10, 10, 70, 30)},
      {DialogItemKind::Edit, kName, "", CRect(75, 8, 200, 32)},
      {DialogItemKind::CheckBox, kBold, "&Bold", CRect(10, 40, 120, 60)},
      {DialogItemKind::RadioButton, kLeft, "&Left", CRect(10, 64, 120, 84), true},
      {DialogItemKind::RadioButton, kRight, "&Right", CRect(10, 88, 120, 108)},
      {DialogItemKind::Static, IDC_STATIC, "C&ount:", CRect(130, 40, 190, 60), true},
      {DialogItemKind::Edit, kCount, "", CRect(195, 38, 290, 62)},
      {DialogItemKind::DefPushButton, IDOK, "OK", CRect(130, 120, 205, 146)},
      {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(215, 120, 290, 146)},
  };
  return t;
}

class SampleDialog : public CDialog {
 public:
  explicit SampleDialog(Window* parent) : CDialog(kTemplate, parent) {}
  CString name = "start";
  bool bold = false;
  int side = 1;
  int count = 3;
  std::vector<std::pair<UINT, UINT>> commands;  // (id, code) of every WM_COMMAND

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, name);
    DDX_Check(dx, kBold, bold);
    DDX_Radio(dx, kLeft, side);
    DDX_Text(dx, kCount, count);
  }
  bool OnCommand(UINT id, UINT code) override {
    commands.emplace_back(id, code);
    return CDialog::OnCommand(id, code);
  }
};

// A window the dialog belongs to.
class DialogOwner : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_CHAR) ++input;
    return false;
  }
  int input = 0;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    RegisterDialogTemplate(kTemplate, SampleTemplate());
    WindowCreateParams p;
    p.rect = CRect(400, 300, 800, 600);
    m_owner = Window::Create(p, &m_ownerHandler);
    WindowSystem::Instance().SetFocus(m_owner);
  }
  void TearDown() override {
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  static Window* Focus() { return WindowSystem::Instance().GetFocus(); }
  static UINT FocusId() { return Focus() ? Focus()->GetDlgCtrlID() : 0; }
  static void Alt(UINT key) {
    HeadlessInput::KeyDown(VK_MENU);
    HeadlessInput::KeyPress(key, key - 'A' + 'a');
    HeadlessInput::KeyUp(VK_MENU);
  }
  static void Tab(bool back = false) {
    if (back) HeadlessInput::KeyDown(VK_SHIFT);
    HeadlessInput::KeyPress(VK_TAB, '\t');
    if (back) HeadlessInput::KeyUp(VK_SHIFT);
  }
  DialogOwner m_ownerHandler;
  Window* m_owner = nullptr;
};

TEST_F(DialogTest, FocusTabOrderAndReturnTransferTheControls) {
  SampleDialog dialog(m_owner);
  std::vector<UINT> order;
  Window* dlg = nullptr;
  twtest::RunStepsWhileModal({
      [&] {
        dlg = dialog.GetSafeHwnd();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetTitle(), "Sample");
        EXPECT_FALSE(m_owner->IsEnabled());
        // The members reached the controls, and the focus is on the first edit, all selected.
        EXPECT_EQ(FocusId(), kName);
        EXPECT_TRUE(dialog.IsDlgButtonChecked(kRight));
        EXPECT_EQ(dialog.GetDlgItemText(kCount), "3");
        HeadlessInput::TypeText("Ada");  // replaces the selected "start"
        for (int i = 0; i < 6; ++i) {
          Tab();
          order.push_back(FocusId());
        }
        Tab(true);
        order.push_back(FocusId());
        // Tab and its character were not typed.
        EXPECT_EQ(dialog.GetDlgItemText(kName), "Ada");
      },
      [&] {
        HeadlessInput::Click(dlg, CPoint(20, 50));  // the check box
        HeadlessInput::Click(m_owner, CPoint(5, 5));  // the disabled owner takes nothing
        dialog.SetDlgItemText(kCount, "12");
        WindowSystem::Instance().SetFocus(dialog.GetDlgItem(kName));
        HeadlessInput::KeyPress(VK_RETURN, '\r');
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Name, check, the radio group once (by its checked button), count, OK, Cancel; back to OK.
  EXPECT_EQ(order, (std::vector<UINT>{kBold, kRight, kCount, IDOK, IDCANCEL, kName, IDCANCEL}));
  EXPECT_EQ(dialog.name, "Ada");
  EXPECT_TRUE(dialog.bold);
  EXPECT_EQ(dialog.side, 1);
  EXPECT_EQ(dialog.count, 12);
  EXPECT_EQ(m_ownerHandler.input, 0);
  EXPECT_TRUE(m_owner->IsEnabled());
  EXPECT_EQ(Focus(), m_owner);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  EXPECT_EQ(WindowSystem::Instance().TopLevelWindows().size(), 1u);
  // Typing in the edit sent EN_CHANGE; the click BN_CLICKED; Return the default button.
  EXPECT_NE(std::find(dialog.commands.begin(), dialog.commands.end(), std::make_pair(kName, static_cast<UINT>(EN_CHANGE))),
            dialog.commands.end());
  EXPECT_NE(std::find(dialog.commands.begin(), dialog.commands.end(), std::make_pair(kBold, static_cast<UINT>(BN_CLICKED))),
            dialog.commands.end());
  EXPECT_EQ(dialog.commands.back(), std::make_pair(static_cast<UINT>(IDOK), static_cast<UINT>(BN_CLICKED)));
}

TEST_F(DialogTest, EscapeAndTheCloseBoxCancelWithoutTransfer) {
  for (bool closeBox : {false, true}) {
    SampleDialog dialog(m_owner);
    twtest::RunStepsWhileModal({[&] {
      HeadlessInput::TypeText("typed");
      if (closeBox) {
        dialog.GetSafeHwnd()->SendMessage(WM_CLOSE);
      } else {
        HeadlessInput::KeyPress(VK_ESCAPE, 0x1B);
      }
    }});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.name, "start");
    EXPECT_EQ(m_ownerHandler.input, 0);  // the Escape character went nowhere else
  }
}

TEST_F(DialogTest, MnemonicsActOnTheirControlsAndAreNeverTyped) {
  SampleDialog dialog(m_owner);
  twtest::RunStepsWhileModal({
      [&] {
        Alt('B');  // the check box
        EXPECT_TRUE(dialog.IsDlgButtonChecked(kBold));
        EXPECT_EQ(FocusId(), kBold);
        Alt('L');  // a radio button: checked, its partner cleared
        EXPECT_TRUE(dialog.IsDlgButtonChecked(kLeft));
        EXPECT_FALSE(dialog.IsDlgButtonChecked(kRight));
        HeadlessInput::KeyPress(VK_DOWN);  // arrows move within the group
        EXPECT_EQ(FocusId(), kRight);
        EXPECT_TRUE(dialog.IsDlgButtonChecked(kRight));
        Alt('O');  // a label: the control after it
        EXPECT_EQ(FocusId(), kCount);
        Alt('N');
        EXPECT_EQ(FocusId(), kName);
        Alt('Q');  // no such mnemonic: nothing, and still not typed
        EXPECT_EQ(dialog.GetDlgItemText(kName), "start");
        HeadlessInput::KeyPress(VK_SPACE, ' ');  // Space in the edit is text
        dialog.EnableDlgItem(IDOK, false);
        HeadlessInput::KeyPress(VK_RETURN, '\r');  // a disabled default button is not pressed
      },
      [&] {
        EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
        dialog.EnableDlgItem(IDOK, true);
        HeadlessInput::KeyPress(VK_RETURN, '\r');
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.name, " ");
  EXPECT_TRUE(dialog.bold);
  EXPECT_EQ(dialog.side, 1);
}

TEST_F(DialogTest, AFailedTransferKeepsTheDialogOpen) {
  MessageBoxRecorder boxes;
  SampleDialog dialog(m_owner);
  twtest::RunStepsWhileModal({
      [&] {
        dialog.SetDlgItemText(kCount, "12x");
        HeadlessInput::KeyPress(VK_RETURN, '\r');
      },
      [&] {
        EXPECT_NE(dialog.GetSafeHwnd(), nullptr);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(FocusId(), kCount);  // the failing control has the focus
        HeadlessInput::TypeText(" -7 ");
        HeadlessInput::KeyPress(VK_RETURN, '\r');
      },
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.count, -7);
}

TEST_F(DialogTest, WithoutATemplateOrAnyInputTheDialogCannotRun) {
  CDialog missing(12345, m_owner);
  EXPECT_EQ(missing.DoModal(), -1);
  SampleDialog unanswered(m_owner);  // nothing scripted: nothing could ever end it
  EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
  EXPECT_TRUE(m_owner->IsEnabled());
  twtest::DrawingCase drawing;
  twtest::RunStepsWhileModal({[&] {
    drawing.Add("sample-dialog", unanswered.GetSafeHwnd()->Snapshot());
    HeadlessInput::KeyPress(VK_ESCAPE);
  }});
  EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

}  // namespace
