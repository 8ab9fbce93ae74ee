// A modal dialog under a private Xvfb: it takes the X input focus, so that keys typed by another
// client (XTest) reach its edit; Return ends it and the focus goes back to the owner.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/Dialog.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiPlatform.h"
#include "platform/ui/X11Backend.h"
#include "tests/support/ChildTest.h"
#include "tests/support/PrivateXServer.h"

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

TEST(X11DialogTest, TheDialogTakesTheXInputFocus) {
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  Display* d = static_cast<Display*>(x11->DisplayHandle());
  Display* user = XOpenDisplay(server.display().c_str());
  ASSERT_NE(user, nullptr);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  DialogTemplate t;
  t.caption = "Type";
  t.size = CSize(200, 80);
  t.items = {{DialogItemKind::Static, IDC_STATIC, "&Text:", CRect(8, 8, 50, 28)},
             {DialogItemKind::Edit, kText, "", CRect(55, 6, 190, 30)},
             {DialogItemKind::DefPushButton, IDOK, "OK", CRect(60, 44, 130, 70)}};
  RegisterDialogTemplate(kTypeTemplate, t);

  NullHandler ownerHandler;
  WindowCreateParams p;
  p.title = "owner";
  p.rect = CRect(0, 0, 300, 200);
  Window* owner = Window::Create(p, &ownerHandler);
  ASSERT_NE(owner, nullptr);
  WindowSystem::Instance().SetFocus(owner);

  auto settle = [&] {
    XSync(user, False);
    x11->Sync();
    x11->ProcessEvents();
  };
  auto key = [&](KeySym sym) {
    const unsigned code = XKeysymToKeycode(user, sym);
    XTestFakeKeyEvent(user, code, True, 0);
    XTestFakeKeyEvent(user, code, False, 0);
  };
  TextDialog dialog(owner);
  XWindow focusWhileOpen = 0;
  unsigned long dialogXid = 0;
  int step = 0;
  loop.AddTimer(20, [&](uint32_t id) {
    settle();
    switch (step++) {
      case 0: {
        int revert = 0;
        XGetInputFocus(d, &focusWhileOpen, &revert);
        dialogXid = x11->NativeWindow(dialog.GetSafeHwnd());
        key(XK_h);
        key(XK_i);
        break;
      }
      case 1:
        EXPECT_EQ(dialog.GetDlgItemText(kText), "hi");
        key(XK_Return);
        break;
      default:
        loop.RemoveTimer(id);  // nothing more to do: ends the modal loop if Return did not
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.text, "hi");
  EXPECT_NE(dialogXid, 0u);
  EXPECT_EQ(focusWhileOpen, dialogXid);
  settle();
  XWindow focusAfter = 0;
  int revert = 0;
  XGetInputFocus(d, &focusAfter, &revert);
  EXPECT_EQ(focusAfter, x11->NativeWindow(owner));
  owner->Destroy();
  x11->Detach();
  loop.Stop();
  XCloseDisplay(user);
  x11.reset();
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
  for (int i = 0; i < 500 && depth == 0; ++i) loop.RunSync([&] { depth = loop.ModalDepth(); });
  ASSERT_GT(depth, 0);
  StopUiPlatform();
  EXPECT_EQ(GetX11Backend(), nullptr);
  EXPECT_EQ(result, IDCANCEL);
}

TEST(UiPlatformStopTest, AnOpenDialogEndsBeforeTheDisplayCloses) {
  twtest::RunChildTest("UiPlatformStop", "AnOpenDialogEndsBeforeTheDisplayCloses");
}

}  // namespace
