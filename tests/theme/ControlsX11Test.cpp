// The tooltip and the in-place edit on the X11 back end under a private Xvfb, driven by X events and
// checked with pixels read back from the server. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Backend.h"
#include "theme/controls/EditAutoClose.h"
#include "theme/controls/ToolTip.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/PrivateXServer.h"

// Runs the tooltip and the in-place edit against a private X server and checks window attributes
// and pixels read back from it. The fixture opens the back end, starts the UI loop, attaches the
// back end and creates one top window; TearDown undoes this in reverse order. Synthetic X events
// are sent to that window, and Settle lets their effects reach both the controls and the server
// before a check. The define renames Xlib's Window type while its headers are read, because the
// toolkit has a class of the same name.
#define Window XWindow
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Window
#undef Status

namespace {

class X11Owner : public IWindowHandler, public IEditorOwner {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (tip) tip->RelayEvent(m);
    return false;
  }
  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) override {
    // Reads back as 0x305030 wherever no edit covers the window.
    Gdiplus::SolidBrush fill{Gdiplus::Color(0xFF305030)};
    g.FillRectangle(&fill, 0.0f, 0.0f, 1000.0f, 1000.0f);
  }
  void OnEditChanged(const CString&) override {}
  void OnEditFinished(const CString& start, const CString& final, bool tab, bool outside) override {
    ends.push_back(start.str() + "|" + final.str() + "|" + (tab ? "tab" : "") + "|" + (outside ? "outside" : ""));
  }
  // Not owned. It must be null again before the tooltip goes, because each message to the window
  // is relayed through it.
  CToolTip* tip = nullptr;
  std::vector<std::string> ends;
};

class ControlsX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
    twtest::UseTestFonts();
    x11 = X11WindowBackend::Open(server.display().c_str());
    ASSERT_TRUE(x11);
    d = static_cast<Display*>(x11->DisplayHandle());
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    x11->Attach();
    WindowCreateParams p;
    // 250 by 160 at 60, 40. The right edge at 310 is close to the 320 wide screen, which forces
    // the tooltip to move left.
    p.rect = CRect(60, 40, 310, 200);
    owner = Window::Create(p, &editor);
    ASSERT_TRUE(owner);
    xid = x11->NativeWindow(owner);
    Settle();
  }
  void TearDown() override {
    // A skipped SetUp still leads here, with nothing opened.
    if (!x11) return;
    editor.tip = nullptr;
    if (Window::IsWindow(owner)) owner->Destroy();
    Settle();
    x11->Detach();
    UiLoop::Instance().Stop();
    x11.reset();
  }
  // Work done by the loop can send requests whose events arrive only after another Sync, so one
  // pass would not be enough.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      x11->Sync();
      UiLoop::Instance().RunPending();
    }
  }
  void Motion(int x, int y) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = d;
    e.xmotion.window = xid;
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.same_screen = True;
    XSendEvent(d, xid, False, PointerMotionMask, &e);
    Settle();
  }
  void Button(int x, int y) {
    XEvent e{};
    e.xbutton.type = ButtonPress;
    e.xbutton.display = d;
    e.xbutton.window = xid;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, xid, False, ButtonPressMask, &e);
    e.xbutton.type = ButtonRelease;
    XSendEvent(d, xid, False, ButtonReleaseMask, &e);
    Settle();
  }
  // The keycode comes from the server's own keyboard map. No modifier state is set, so XK_x types
  // a small x.
  void Key(KeySym sym) {
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = d;
    e.xkey.window = xid;
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.same_screen = True;
    XSendEvent(d, xid, False, KeyPressMask, &e);
    e.xkey.type = KeyRelease;
    XSendEvent(d, xid, False, KeyReleaseMask, &e);
    Settle();
  }

  // Declared before x11 so that it is destroyed after it; the connection must not outlive its
  // server.
  twtest::PrivateXServer server;
  std::unique_ptr<X11WindowBackend> x11;
  Display* d = nullptr;
  X11Owner editor;
  Window* owner = nullptr;
  unsigned long xid = 0;
};

TEST_F(ControlsX11Test, TooltipIsAnOverrideRedirectPopupPlacedOnTheScreen) {
  CToolTip tip(owner);
  tip.CreateForOwner();
  editor.tip = &tip;
  EXPECT_EQ(WindowSystem::Instance().GetScreenSize(), CSize(320, 240));
  // The area covers the whole client area, so the later one-pixel move stays inside it: movement
  // alone removes the tip.
  tip.Show("Title\nA body line", CRect(0, 0, 250, 160));
  Motion(240, 20);
  // The loop's clock is moved by hand, so the tooltip's delay passes without waiting.
  UiLoop::Instance().AdvanceBy(1000);
  Settle();
  Window* popup = tip.GetPopup();
  ASSERT_TRUE(popup && popup->IsShown());
  const unsigned long pid = x11->NativeWindow(popup);
  ASSERT_NE(pid, 0u);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(d, pid, &a));
  // Override-redirect keeps a window manager from placing or framing the popup.
  EXPECT_TRUE(a.override_redirect);
  EXPECT_EQ(a.map_state, IsViewable);
  // Moved left so that its right edge meets the X screen's width; 24 below the cursor.
  int rx = 0, ry = 0;
  XWindow child = 0;
  XTranslateCoordinates(d, pid, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
  const CRect size = tip.CalcTipSize();
  // The cursor is at 60 + 240 = 300 on the screen, which leaves only 20 pixels to its right.
  EXPECT_EQ(rx + size.Width(), 320);
  EXPECT_EQ(ry, 40 + 20 + 24);
  EXPECT_EQ(a.width, size.Width());
  EXPECT_EQ(x11->ReadPixel(pid, 0, 0), 0x767676u);
  EXPECT_EQ(x11->ReadPixel(pid, size.Width() - 3, size.Height() - 3), 0xF0F0F0u);
  // One pixel of movement removes it from the screen.
  Motion(241, 20);
  ASSERT_TRUE(XGetWindowAttributes(d, pid, &a));
  EXPECT_EQ(a.map_state, IsUnmapped);
  editor.tip = nullptr;
}

TEST_F(ControlsX11Test, InPlaceEditTypesPaintsAndClosesOnEnterAndOutsideClicks) {
  CEditAutoClose edit(&editor);
  ASSERT_TRUE(edit.Create(ES_LEFT, CRect(10, 10, 170, 30), owner, 3));
  edit.SetBackColor(0xFFFFFFFF);
  edit.m_textColor = 0xFF000000;
  edit.SetText("start");
  WindowSystem::Instance().SetFocus(edit.GetWindow());
  edit.SetSel(-1, 0);
  Key(XK_End);
  Key(XK_x);
  EXPECT_EQ(edit.GetText(), "startx");
  Settle();
  // Inside the edit, which covers 10..170 by 10..30, but to the right of its text.
  EXPECT_EQ(x11->ReadPixel(xid, 165, 25), 0xFFFFFFu);  // the edit's background
  EXPECT_EQ(x11->ReadPixel(xid, 5, 5), 0x305030u);     // the owner around it
  Key(XK_Return);
  ASSERT_EQ(editor.ends.size(), 1u);
  EXPECT_EQ(editor.ends[0], "start|startx||");
  EXPECT_EQ(x11->ReadPixel(xid, 165, 25), 0x305030u);  // gone from the screen

  // Opened again: a click outside it, delivered through the pointer grab, closes it.
  ASSERT_TRUE(edit.Create(ES_LEFT, CRect(10, 10, 170, 30), owner, 3));
  edit.SetText("again");
  WindowSystem::Instance().SetFocus(edit.GetWindow());
  Settle();
  Button(200, 120);
  ASSERT_EQ(editor.ends.size(), 2u);
  EXPECT_EQ(editor.ends[1], "again|again||outside");
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), nullptr);
}

}  // namespace
