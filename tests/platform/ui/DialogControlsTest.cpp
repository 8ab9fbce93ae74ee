// The dialog's further controls (combo box, tab control with pages, picture, progress bar) driven
// headless by keys and clicks, and template dialogs answered by the test recorder: values by
// control id in a user's order, then the finishing button.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/DialogControls.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/ModalSteps.h"

namespace {

constexpr UINT kCtlOuter = 950, kCtlPageA = 951, kCtlPageB = 952;
constexpr UINT kCtlTabs = 10, kCtlCombo = 11, kCtlPicture = 12, kCtlProgress = 13;
constexpr UINT kCtlPageEdit = 20, kCtlPageBox = 21, kCtlPageGo = 22;  // the same ids on both pages

void RegisterCtlTemplates() {
  DialogTemplate outer;
  outer.caption = "Outer";
  outer.size = CSize(360, 260);
  outer.items = {
      {DialogItemKind::TabControl, kCtlTabs, "", CRect(10, 10, 350, 150)},
      {DialogItemKind::ComboBox, kCtlCombo, "", CRect(10, 160, 150, 184)},
      {DialogItemKind::Picture, kCtlPicture, "", CRect(160, 160, 200, 200)},
      {DialogItemKind::ProgressBar, kCtlProgress, "", CRect(210, 160, 350, 176)},
      {DialogItemKind::DefPushButton, IDOK, "OK", CRect(190, 220, 260, 246)},
      {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(270, 220, 350, 246)},
  };
  RegisterDialogTemplate(kCtlOuter, outer);
  DialogTemplate page;
  page.size = CSize(300, 100);
  page.items = {
      {DialogItemKind::Edit, kCtlPageEdit, "", CRect(5, 5, 200, 29)},
      {DialogItemKind::CheckBox, kCtlPageBox, "Box", CRect(5, 35, 200, 55)},
      {DialogItemKind::DefPushButton, kCtlPageGo, "Go", CRect(5, 60, 80, 86)},
  };
  RegisterDialogTemplate(kCtlPageA, page);
  RegisterDialogTemplate(kCtlPageB, page);
}

// A page: its edit is enabled only while its box is ticked; Go ends the owner with the page's id.
class CtlPage : public CDialog {
 public:
  CtlPage(UINT id, CDialog& owner) : CDialog(id), m_ownerDialog(owner) {}
  CString text;
  bool box = false;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    EnableDlgItem(kCtlPageEdit, box);
    return false;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kCtlPageEdit, text);
    DDX_Check(dx, kCtlPageBox, box);
  }
  bool OnCommand(UINT id, UINT code) override {
    if (id == kCtlPageBox) EnableDlgItem(kCtlPageEdit, IsDlgButtonChecked(kCtlPageBox));
    if (id == kCtlPageGo && code == BN_CLICKED) {
      UpdateData(true);
      m_ownerDialog.EndDialog(static_cast<int>(m_nIDTemplate));
      return true;
    }
    return CDialog::OnCommand(id, code);
  }
  CDialog& m_ownerDialog;
};

class CtlOuter : public CDialog {
 public:
  explicit CtlOuter(Window* parent) : CDialog(kCtlOuter, parent), pageA(kCtlPageA, *this), pageB(kCtlPageB, *this) {}
  CtlPage pageA, pageB;
  int choice = 1;
  int selChanges = 0;
  std::unique_ptr<Gdiplus::Bitmap> picture = std::make_unique<Gdiplus::Bitmap>(8, 8);

 protected:
  bool OnInitDialog() override {
    Window* combo = GetDlgItem(kCtlCombo);
    for (const char* t : {"zero", "one", "two"}) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    Window* tabs = GetDlgItem(kCtlTabs);
    for (const char* t : {"A", "B"}) tabs->SendMessage(TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(t));
    const CRect area = GetControl(kCtlTabs)->DisplayRect();
    pageA.CreateChild(*this, area);
    pageB.CreateChild(*this, area);
    pageA.ShowPage(true);
    GetDlgItem(kCtlPicture)->SendMessage(STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(picture.get()));
    GetDlgItem(kCtlProgress)->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 10));
    GetDlgItem(kCtlProgress)->SendMessage(PBM_SETPOS, 4);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_CBIndex(dx, kCtlCombo, choice); }
  bool OnCommand(UINT id, UINT code) override {
    if (id == kCtlCombo && code == CBN_SELCHANGE) ++selChanges;
    return CDialog::OnCommand(id, code);
  }
  bool OnNotify(UINT id, UINT code) override {
    if (id != kCtlTabs || code != TCN_SELCHANGE) return false;
    const int tab = static_cast<int>(GetDlgItem(kCtlTabs)->SendMessage(TCM_GETCURSEL));
    pageA.ShowPage(tab == 0);
    pageB.ShowPage(tab == 1);
    return true;
  }
};

class DialogControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    RegisterCtlTemplates();
    WindowCreateParams p;
    p.rect = CRect(100, 100, 700, 600);
    m_owner = Window::Create(p, nullptr);
  }
  void TearDown() override {
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  static UINT FocusId() {
    Window* f = WindowSystem::Instance().GetFocus();
    return f ? f->GetDlgCtrlID() : 0;
  }
  Window* m_owner = nullptr;
};

TEST_F(DialogControlsTest, KeysAndClicksDriveTheControlsAndTabTakesInTheShownPage) {
  CtlOuter dialog(m_owner);
  std::vector<UINT> order;
  twtest::RunStepsWhileModal({
      [&] {
        // Focus starts on the tab control; the shown page's controls follow it (its disabled
        // edit is skipped), then the combo box and the buttons; picture and bar take no focus.
        EXPECT_EQ(FocusId(), kCtlTabs);
        for (int i = 0; i < 5; ++i) {
          HeadlessInput::KeyPress(VK_TAB, '\t');
          order.push_back(FocusId());
        }
        EXPECT_EQ(dialog.GetControl(kCtlCombo)->Selection(), 1);
        WindowSystem::Instance().SetFocus(dialog.GetDlgItem(kCtlCombo));
        HeadlessInput::KeyPress(VK_DOWN);
        HeadlessInput::KeyPress(VK_DOWN);  // stays on the last item
        EXPECT_EQ(dialog.GetControl(kCtlCombo)->Selection(), 2);
        EXPECT_EQ(dialog.GetControl(kCtlProgress)->Position(), 4);
        EXPECT_EQ(dialog.GetControl(kCtlPicture)->Image(), dialog.picture.get());
        // A click on the second tab shows page B.
        HeadlessInput::Click(dialog.GetDlgItem(kCtlTabs), CPoint(100, 10));
        EXPECT_FALSE(dialog.pageA.GetSafeHwnd()->IsShown());
        EXPECT_TRUE(dialog.pageB.GetSafeHwnd()->IsShown());
        WindowSystem::Instance().SetFocus(dialog.GetDlgItem(kCtlTabs));
        HeadlessInput::KeyPress(VK_TAB, '\t');
        EXPECT_EQ(FocusId(), kCtlPageBox);
        EXPECT_EQ(WindowSystem::Instance().GetFocus()->GetParent(), dialog.pageB.GetSafeHwnd());
        HeadlessInput::KeyPress(VK_SPACE, ' ');
        HeadlessInput::KeyPress(VK_RETURN, '\r');  // the page's default button
      },
  });
  EXPECT_EQ(dialog.DoModal(), static_cast<int>(kCtlPageB));
  EXPECT_EQ(order, (std::vector<UINT>{kCtlPageBox, kCtlPageGo, kCtlCombo, IDOK, IDCANCEL}));
  EXPECT_EQ(dialog.selChanges, 1);  // the second Down changed nothing
  EXPECT_TRUE(dialog.pageB.box);
  EXPECT_FALSE(dialog.pageA.box);
}

TEST_F(DialogControlsTest, RecorderFillsAsAUserWouldThenPressesTheButton) {
  struct Case {
    const char* name;
    std::map<int, std::string> values;
    int button;
    int result;
    bool box;
    const char* text;
    std::vector<std::string> refused;
  };
  const std::vector<Case> cases = {
      // The edit is disabled until its box is ticked: the recorder comes back to it.
      {"edit enabled by a box", {{kCtlPageEdit, "typed"}, {kCtlPageBox, "1"}}, kCtlPageGo, kCtlPageA, true, "typed", {}},
      // The tab goes first, so the values land on page B.
      {"values on the chosen tab", {{kCtlTabs, "1"}, {kCtlPageBox, "1"}, {kCtlPageEdit, "b"}}, kCtlPageGo, kCtlPageB, true, "b", {}},
      {"disabled edit refused", {{kCtlPageEdit, "x"}}, kCtlPageGo, kCtlPageA, false, "", {"20=x"}},
      {"combo index out of range refused", {{kCtlCombo, "7"}}, IDOK, IDOK, false, "", {"11=7"}},
      {"missing button cancels", {}, 99, IDCANCEL, false, "", {"99"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalDialogRecorder recorder;
    TemplateDialogAnswer answer;
    answer.values = c.values;
    answer.button = c.button;
    recorder.QueueAnswer(answer);
    CtlOuter dialog(m_owner);
    EXPECT_EQ(dialog.DoModal(), c.result);
    CtlPage& page = c.result == static_cast<int>(kCtlPageB) ? dialog.pageB : dialog.pageA;
    EXPECT_EQ(page.box, c.box);
    EXPECT_EQ(page.text, c.text);
    EXPECT_EQ(recorder.Refused(), c.refused);
    // The dialog as it was shown: the tab control, page A's controls (the edit disabled), then
    // the outer controls; the combo box with its items and choice.
    const std::vector<ModalDialogRequest> shown = recorder.Requests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].resourceId, static_cast<int>(kCtlOuter));
    std::vector<UINT> ids;
    for (const DialogControlState& s : shown[0].controls) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<UINT>{kCtlTabs, kCtlCombo, kCtlPicture, kCtlProgress, IDOK, IDCANCEL, kCtlPageEdit,
                                      kCtlPageBox, kCtlPageGo}));
    EXPECT_EQ(shown[0].controls[1].items, (std::vector<std::string>{"zero", "one", "two"}));
    EXPECT_EQ(shown[0].controls[1].index, 1);
    EXPECT_EQ(shown[0].controls[3].index, 4);
    EXPECT_FALSE(shown[0].controls[6].enabled);
  }
  // No answer queued: Cancel; a fallback answers every dialog.
  ModalDialogRecorder recorder;
  CtlOuter first(m_owner);
  EXPECT_EQ(first.DoModal(), IDCANCEL);
  recorder.SetFallbackAnswer(TemplateDialogAnswer());
  CtlOuter second(m_owner);
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(second.choice, 1);
}

}  // namespace
