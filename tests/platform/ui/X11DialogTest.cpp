// Modal windows under a private Xvfb: a dialog, a message box and a check-box dialog take the X
// input focus, so that keys typed by another client (XTest) reach them, also when one dialog opens
// as another closes; when they end the focus goes back to the owner.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/dialogs/UiPlatform.h"
#include "platform/ui/dialogs/WindowMessageBox.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/ChildTest.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

#define Window XWindow
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Window
#undef Status

namespace {

constexpr UINT kTypeTemplate = 901, kText = 20;

class TextDialog : public CDialog {
 public:
  explicit TextDialog(Window* parent) : CDialog(kTypeTemplate, parent) {}
  CString text;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kText, text); }
};

class NullHandler : public IWindowHandler {};

// A private X server, the back end on it, a second connection that types as the user (XTest), an
// owner window that holds the focus, and the modal loop driven by a timer's steps.
class X11ModalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (m_server.display().empty()) GTEST_SKIP() << "no Xvfb";
    x11 = X11WindowBackend::Open(m_server.display().c_str());
    ASSERT_TRUE(x11);
    user = XOpenDisplay(m_server.display().c_str());
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    x11->Attach();
    DialogTemplate t;
    t.caption = "Type";
    t.size = CSize(200, 80);
    t.items = {{DialogItemKind::Static, IDC_STATIC, "&Text:", CRect(8, 8, 50, 28)},
               {DialogItemKind::Edit, kText, "", CRect(55, 6, 190, 30)},
               {DialogItemKind::DefPushButton, IDOK, "OK", CRect(60, 44, 130, 70)}};
    RegisterDialogTemplate(kTypeTemplate, t);
    WindowCreateParams p;
    p.title = "owner";
    p.rect = CRect(0, 0, 300, 200);
    owner = Window::Create(p, &m_ownerHandler);
    ASSERT_NE(owner, nullptr);
    WindowSystem::Instance().SetFocus(owner);
  }
  void TearDown() override {
    if (Window::IsWindow(owner)) owner->Destroy();
    if (x11) x11->Detach();
    UiLoop::Instance().Stop();
    if (user) XCloseDisplay(user);
    x11.reset();
  }

  // Lets the server and the back end catch up with everything sent so far.
  void Settle() {
    XSync(user, False);
    x11->Sync();
    x11->ProcessEvents();
  }
  void Key(KeySym sym) {
    const unsigned code = XKeysymToKeycode(user, sym);
    XTestFakeKeyEvent(user, code, True, 0);
    XTestFakeKeyEvent(user, code, False, 0);
  }
  unsigned long XFocus() {
    XWindow focus = 0;
    int revert = 0;
    XGetInputFocus(static_cast<Display*>(x11->DisplayHandle()), &focus, &revert);
    return focus;
  }
  // Runs steps(n), n = 0, 1, ..., on a timer while a modal loop runs, until it returns false.
  void OnSteps(std::function<bool(int)> steps) {
    m_steps = std::move(steps);
    m_step = 0;
    UiLoop::Instance().AddTimer(20, [this](uint32_t id) {
      Settle();
      if (!m_steps(m_step++)) UiLoop::Instance().RemoveTimer(id);
    });
  }

  std::unique_ptr<X11WindowBackend> x11;
  Display* user = nullptr;
  Window* owner = nullptr;

 private:
  twtest::PrivateXServer m_server;
  NullHandler m_ownerHandler;
  std::function<bool(int)> m_steps;
  int m_step = 0;
};

TEST_F(X11ModalTest, TheDialogTakesTheXInputFocus) {
  TextDialog dialog(owner);
  unsigned long focusWhileOpen = 0, dialogXid = 0;
  OnSteps([&](int step) {
    if (step == 0) {
      focusWhileOpen = XFocus();
      dialogXid = x11->NativeWindow(dialog.GetSafeHwnd());
      Key(XK_h);
      Key(XK_i);
    } else if (step == 1) {
      EXPECT_EQ(dialog.GetDlgItemText(kText), "hi");
      Key(XK_Return);
    }
    return step < 2;  // the timer stops by itself: the modal loop ends if Return did not end it
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.text, "hi");
  EXPECT_NE(dialogXid, 0u);
  EXPECT_EQ(focusWhileOpen, dialogXid);
  Settle();
  EXPECT_EQ(XFocus(), x11->NativeWindow(owner));
}

// With Num Lock on, a number-pad key is a digit only: KP_4 types "4" where the caret is, and does not
// also go left as the arrow of the same key would.
TEST_F(X11ModalTest, NumberPadKeysWithNumLockAreDigitsOnly) {
  TextDialog dialog(owner);
  OnSteps([&](int step) {
    switch (step) {
      case 0: Key(XK_a); Key(XK_b); Key(XK_Num_Lock); return true;
      case 1: Key(XK_KP_4); Key(XK_KP_1); return true;
      case 2: Key(XK_Num_Lock); Key(XK_Return); return true;
      default: return false;
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.text, "ab41");
}

// A dialog opened as soon as another closes (a question after the export dialog): the notice of
// the owner getting the keyboard back from the first arrives while the second is up and must not
// take the focus from the second's edit.
TEST_F(X11ModalTest, ADialogRightAfterAnotherKeepsTheKeys) {
  TextDialog first(owner), second(owner);
  OnSteps([&](int step) {
    switch (step) {
      case 0: Key(XK_a); Key(XK_Return); return true;
      case 1: return true;  // the second dialog is up now
      case 2: Key(XK_b); return true;
      case 3: Key(XK_Return); return true;
      default: return false;
    }
  });
  EXPECT_EQ(first.DoModal(), IDOK);
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(first.text, "a");
  EXPECT_EQ(second.text, "b");
  Settle();
  EXPECT_EQ(XFocus(), x11->NativeWindow(owner));
}

// The message box and the small check-box dialog are modal windows too: each takes the keyboard
// while it is up (Return answers it) and hands it back to the window that had it.
TEST_F(X11ModalTest, MessageBoxesAndCheckBoxDialogsTakeTheXInputFocus) {
  WindowMessageBoxBackend boxes;
  struct Case {
    const char* name;
    std::function<int()> run;
    std::function<Window*()> current;
  };
  const Case cases[] = {
      {"message box",
       [] { return ShowMessageBox("Replace it?", "Question", MB_OKCANCEL); },
       [] { return WindowMessageBoxBackend::CurrentBox(); }},
      {"check-box dialog",
       [] {
         ModalDialogRequest request;
         request.title = "Options";
         request.checks = {{1, "One", true, false}};
         return WindowModalDialogBackend::RunWindow(request);
       },
       [] { return WindowModalDialogBackend::CurrentDialog(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSystem::Instance().SetForegroundWindow(owner);
    Settle();
    ASSERT_EQ(XFocus(), x11->NativeWindow(owner));
    unsigned long focusWhileOpen = 0, modalXid = 0;
    OnSteps([&](int step) {
      if (step == 0) {
        focusWhileOpen = XFocus();
        modalXid = x11->NativeWindow(c.current());
        Key(XK_Return);
      }
      return step < 1;
    });
    EXPECT_EQ(c.run(), IDOK);
    EXPECT_NE(modalXid, 0u);
    EXPECT_EQ(focusWhileOpen, modalXid);
    Settle();
    EXPECT_EQ(XFocus(), x11->NativeWindow(owner));
    EXPECT_EQ(WindowSystem::Instance().GetFocus(), owner);
  }
}

// Closing the UI side while a dialog is modal (a program ending, a plug-in unloaded): the dialog
// ends with its window and the frames under it unwind before the display closes. Closing the
// display inside the dialog's loop left the back end's event handling below it on freed memory.
TW_CHILD_TEST(UiPlatformStop, AnOpenDialogEndsBeforeTheDisplayCloses) {
  twtest::PrivateXServer server;
  if (server.display().empty()) return;
  UiPlatformOptions options;
  const std::string display = server.display();
  options.displayName = display.c_str();
  ASSERT_TRUE(StartUiPlatform(options));
  DialogTemplate t;
  t.caption = "Open";
  t.size = CSize(200, 80);
  t.items = {{DialogItemKind::Edit, kText, "", CRect(55, 6, 190, 30)},
             {DialogItemKind::DefPushButton, IDOK, "OK", CRect(60, 44, 130, 70)}};
  RegisterDialogTemplate(kTypeTemplate, t);
  static NullHandler ownerHandler;
  static int result = 0;
  UiLoop& loop = UiLoop::Instance();
  loop.Post([] {
    WindowCreateParams p;
    p.rect = CRect(0, 0, 300, 200);
    Window* owner = Window::Create(p, &ownerHandler);
    TextDialog dialog(owner);
    // The dialog opens from below the back end's event handling, as a key's command does.
    X11WindowBackend* x11 = GetX11Backend();
    result = static_cast<int>(dialog.DoModal());
    x11->Sync();
  });
  int depth = 0;
  twtest::WaitUntil([&] {
    loop.RunSync([&] { depth = loop.ModalDepth(); });
    return depth > 0;
  });
  ASSERT_GT(depth, 0);
  StopUiPlatform();
  EXPECT_EQ(GetX11Backend(), nullptr);
  EXPECT_EQ(result, IDCANCEL);
}

TEST(UiPlatformStopTest, AnOpenDialogEndsBeforeTheDisplayCloses) {
  twtest::RunChildTest("UiPlatformStop", "AnOpenDialogEndsBeforeTheDisplayCloses");
}

}  // namespace
