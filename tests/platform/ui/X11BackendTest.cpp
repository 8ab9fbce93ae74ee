// The X11 back end under a private Xvfb server: surfaces reach the X windows, and X input reaches
// window handlers. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/base/UiThread.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/dialogs/UiPlatform.h"
#include "platform/ui/backends/KeyTable.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

#define Window XWindow
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Window
#undef Status

namespace {

class Painter : public IWindowHandler {
 public:
  explicit Painter(Gdiplus::ARGB fill) : m_fill(fill) {}
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    log.push_back(m);
    return false;
  }
  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) override {
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_fill)};
    g.FillRectangle(&brush, 0.0f, 0.0f, 1000.0f, 1000.0f);
  }
  const Message* Last(UINT message) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      if (it->message == message) return &*it;
    }
    return nullptr;
  }
  std::vector<Message> log;

 private:
  Gdiplus::ARGB m_fill;
};

// A private X server with the back end attached to a manual UI loop for the test's length.
class X11BackendTest : public ::testing::Test {
 protected:
  bool Start() {
    x11 = X11WindowBackend::Open(server.display().c_str());
    if (!x11 || !UiLoop::Instance().StartManual(0)) return false;
    x11->Attach();
    return true;
  }
  void TearDown() override {
    if (!x11) return;
    x11->Detach();
    UiLoop::Instance().Stop();
    x11.reset();
  }
  // Lets the server and the loop handle what is pending, both ways.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      x11->Sync();
      UiLoop::Instance().RunPending();
    }
  }
  twtest::PrivateXServer server;
  std::unique_ptr<X11WindowBackend> x11;
};

TEST_F(X11BackendTest, SurfacesAndInputUnderXvfb) {
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(Start());
  Display* d = static_cast<Display*>(x11->DisplayHandle());

  Painter red(0xFFFF0000), blue(0xFF0000FF);
  WindowCreateParams p;
  p.title = "Tarnwick test";
  p.rect = CRect(10, 10, 90, 60);
  Window* top = Window::Create(p, &red);
  p.parent = top;
  p.rect = CRect(20, 10, 40, 30);
  Window* child = Window::Create(p, &blue);
  ASSERT_TRUE(top && child);
  unsigned long xid = x11->NativeWindow(top);
  ASSERT_NE(xid, 0u);
  settle();
  EXPECT_EQ(x11->ReadPixel(xid, 5, 5), 0xFF0000u);
  EXPECT_EQ(x11->ReadPixel(xid, 25, 15), 0x0000FFu);

  // A button press on the X window reaches the child under it, in its own coordinates.
  XEvent e{};
  e.xbutton.type = ButtonPress;
  e.xbutton.display = d;
  e.xbutton.window = xid;
  e.xbutton.x = 30;
  e.xbutton.y = 20;
  e.xbutton.button = Button1;
  e.xbutton.same_screen = True;
  XSendEvent(d, xid, False, ButtonPressMask, &e);
  settle();
  ASSERT_NE(blue.Last(WM_LBUTTONDOWN), nullptr);
  EXPECT_EQ(blue.Last(WM_LBUTTONDOWN)->point, CPoint(10, 10));

  // Keys go to the focus window as key and character messages.
  WindowSystem::Instance().SetFocus(top);
  XEvent k{};
  k.xkey.type = KeyPress;
  k.xkey.display = d;
  k.xkey.window = xid;
  k.xkey.keycode = XKeysymToKeycode(d, XK_a);
  k.xkey.same_screen = True;
  XSendEvent(d, xid, False, KeyPressMask, &k);
  settle();
  ASSERT_NE(red.Last(WM_KEYDOWN), nullptr);
  EXPECT_EQ(red.Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>('A'));
  ASSERT_NE(red.Last(WM_CHAR), nullptr);
  EXPECT_EQ(red.Last(WM_CHAR)->wParam, static_cast<WPARAM>('a'));

  // A size change made on the X side resizes the window and repaints it.
  XResizeWindow(d, xid, 120, 70);
  settle();
  EXPECT_EQ(top->GetRect().Width(), 120);
  EXPECT_EQ(top->GetRect().Height(), 70);
  EXPECT_EQ(x11->ReadPixel(xid, 110, 65), 0xFF0000u);

  // A graphics can also draw straight onto the X window.
  {
    Gdiplus::Graphics direct(d, xid);
    Gdiplus::SolidBrush green{Gdiplus::Color(0xFF00FF00)};
    EXPECT_EQ(direct.FillRectangle(&green, 0.0f, 0.0f, 4.0f, 4.0f), Gdiplus::Ok);
    direct.Flush(Gdiplus::FlushIntentionSync);
  }
  x11->Sync();
  EXPECT_EQ(x11->ReadPixel(xid, 1, 1), 0x00FF00u);

  top->Destroy();
  settle();
  EXPECT_EQ(x11->NativeWindow(top), 0u);
}

// A shaped pop-up over a window: where its shape leaves it out, the window below shows on the screen.
TEST_F(X11BackendTest, ShapedPopupShowsWhatLiesBelow) {
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  ASSERT_TRUE(Start());
  Display* d = static_cast<Display*>(x11->DisplayHandle());
  Painter white(0xFFFFFFFF), black(0xFF000000);
  WindowCreateParams p;
  p.rect = CRect(0, 0, 100, 100);
  Window* below = Window::Create(p, &white);
  p.popup = true;
  p.owner = below;
  p.rect = CRect(20, 20, 60, 60);
  Window* popup = Window::Create(p, &black);
  ASSERT_TRUE(below && popup);
  popup->SetShape({CRect(0, 0, 20, 40)});
  settle();
  const unsigned long root = DefaultRootWindow(d);
  EXPECT_EQ(x11->ReadPixel(root, 30, 40), 0x000000u);  // inside the shape: the pop-up
  EXPECT_EQ(x11->ReadPixel(root, 50, 40), 0xFFFFFFu);  // outside it: the window below
  popup->SetShape({});
  settle();
  EXPECT_EQ(x11->ReadPixel(root, 50, 40), 0x000000u);  // no shape: the whole pop-up
  popup->Destroy();
  below->Destroy();
  settle();
}

// Under a window manager, which frames, places and moves top-level windows: their rectangles and
// ClientToScreen follow the server's root coordinates (read on the test's own connection), through
// the placement, a move and a resize asked by another client as a user's drag would; a dialog is
// transient for its owner.
TEST(X11DesktopTest, TopLevelWindowsKnowTheirScreenPlace) {
  twtest::PrivateXServer server(800, 600);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  twtest::PrivateWindowManager wm(server.display());
  if (!wm.running()) GTEST_SKIP() << "no openbox";
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11 && UiLoop::Instance().StartManual(0));
  x11->Attach();
  Display* own = XOpenDisplay(server.display().c_str());
  ASSERT_NE(own, nullptr);
  const XWindow root = DefaultRootWindow(own);
  auto rootOf = [&](unsigned long xid) {
    int x = 0, y = 0;
    XWindow child = 0;
    XTranslateCoordinates(own, xid, root, 0, 0, &x, &y, &child);
    return CPoint(x, y);
  };
  auto framed = [&](unsigned long xid) {
    XWindow r = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(own, xid, &r, &parent, &children, &count);
    if (children) XFree(children);
    XWindowAttributes a{};
    return parent != root && XGetWindowAttributes(own, xid, &a) && a.map_state == IsViewable;
  };
  // Until the condition holds, the loop and both connections handling what is pending.
  auto waitUntil = [&](const std::function<bool()>& done) {
    return twtest::WaitUntil([&] {
      x11->Sync();
      UiLoop::Instance().RunPending();
      XSync(own, False);
      return done();
    });
  };

  Painter white(0xFFFFFFFF);
  WindowCreateParams p;
  p.title = "placed";
  p.rect = CRect(0, 0, 200, 150);
  Window* top = Window::Create(p, &white);
  WindowCreateParams c;
  c.parent = top;
  c.rect = CRect(30, 40, 80, 90);
  Window* child = Window::Create(c, &white);
  ASSERT_TRUE(top && child);
  const unsigned long xid = x11->NativeWindow(top);
  ASSERT_TRUE(waitUntil([&] { return framed(xid) && top->GetWindowRect().TopLeft() == rootOf(xid); }))
      << "at " << top->GetWindowRect().left << "," << top->GetWindowRect().top << ", the server says "
      << rootOf(xid).x << "," << rootOf(xid).y;
  const CPoint placed = rootOf(xid);
  EXPECT_NE(placed, CPoint(0, 0));  // below the frame's title bar
  EXPECT_EQ(child->ClientToScreen(CPoint(5, 5)), placed + CPoint(35, 45));

  XMoveWindow(own, xid, 310, 220);
  ASSERT_TRUE(waitUntil([&] { return rootOf(xid) != placed && top->GetWindowRect().TopLeft() == rootOf(xid); }));
  const CPoint moved = rootOf(xid);
  EXPECT_EQ(child->ScreenToClient(moved + CPoint(35, 45)), CPoint(5, 5));

  XResizeWindow(own, xid, 260, 170);
  ASSERT_TRUE(waitUntil([&] { return top->GetClientRect().Size() == CSize(260, 170); }));
  EXPECT_TRUE(waitUntil([&] { return top->GetWindowRect().TopLeft() == rootOf(xid); }));
  EXPECT_EQ(rootOf(xid), moved);  // a resize leaves the window where it is

  WindowCreateParams dp;
  dp.title = "dialog";
  dp.rect = CRect(0, 0, 120, 80);
  dp.transientFor = top;
  Window* dialog = Window::Create(dp, &white);
  ASSERT_NE(dialog, nullptr);
  XSync(static_cast<Display*>(x11->DisplayHandle()), False);
  XWindow owner = 0;
  EXPECT_TRUE(XGetTransientForHint(own, x11->NativeWindow(dialog), &owner));
  EXPECT_EQ(owner, xid);

  dialog->Destroy();
  top->Destroy();
  x11->Sync();
  XCloseDisplay(own);
  x11->Detach();
  UiLoop::Instance().Stop();
}

TEST(UiPlatformTest, StartsTheLoopThreadWithTheDisplay) {
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  UiPlatformOptions options;
  options.displayName = server.display().c_str();
  ASSERT_TRUE(StartUiPlatform(options));
  EXPECT_TRUE(StartUiPlatform(options)) << "a second start reports the first";
  EXPECT_FALSE(UiLoop::Instance().IsUiThread());
  Painter red(0xFFFF0000);
  unsigned long xid = 0;
  Window* w = nullptr;
  UiLoop::Instance().RunSync([&] {
    WindowCreateParams p;
    p.rect = CRect(0, 0, 40, 30);
    w = Window::Create(p, &red);
    xid = GetX11Backend()->NativeWindow(w);
  });
  EXPECT_NE(xid, 0u);
  // The loop thread paints on its own; poll the server until the pixels are there.
  uint32_t pixel = 0;
  twtest::WaitUntil([&] {
    UiLoop::Instance().RunSync([&] { pixel = GetX11Backend()->ReadPixel(xid, 5, 5); });
    return pixel == 0xFF0000u;
  });
  EXPECT_EQ(pixel, 0xFF0000u);
  StopUiPlatform();
  EXPECT_FALSE(UiLoop::Instance().IsRunning());
  EXPECT_EQ(GetX11Backend(), nullptr);
}

TEST(UiPlatformTest, WithoutADisplayTheLoopRunsHeadless) {
  UiPlatformOptions options;
  options.useDisplay = false;
  EXPECT_FALSE(StartUiPlatform(options));
  EXPECT_TRUE(UiLoop::Instance().IsRunning());
  EXPECT_EQ(GetUiThreadDispatcher(), &UiLoop::Instance());
  StopUiPlatform();
  EXPECT_FALSE(UiLoop::Instance().IsRunning());
}


// The X key symbols the schematic window needs: plus and minus of both keyboards, F13 to F24, the
// two Alt keys apart, and a shifted symbol naming its key (Shift+Tab is Tab, "exclam" the 1 key);
// the full stop is its own key, never Delete (46).
TEST(X11KeyMappingTest, KeySymsToVirtualKeys) {
  const std::pair<unsigned long, UINT> cases[] = {
      {XK_KP_Add, VK_ADD},         {XK_KP_Subtract, VK_SUBTRACT}, {XK_plus, VK_OEM_PLUS},
      {XK_equal, VK_OEM_PLUS},     {XK_minus, VK_OEM_MINUS},      {XK_F12, VK_F1 + 11},
      {XK_F13, VK_F1 + 12},        {XK_F24, VK_F1 + 23},          {XK_Alt_L, VK_LMENU},
      {XK_Alt_R, VK_RMENU},        {XK_Tab, VK_TAB},              {XK_ISO_Left_Tab, VK_TAB},
      {XK_exclam, '1'},            {XK_period, VK_OEM_PERIOD},    {XK_Delete, VK_DELETE},
  };
  for (const auto& [sym, key] : cases) EXPECT_EQ(VirtualKeyFromKeySym(sym), key) << sym;
  EXPECT_EQ(KeyOfCharacter('.').virtualKey, VK_OEM_PERIOD);
  EXPECT_FALSE(KeyOfCharacter('.').shift);
  EXPECT_EQ(KeyOfCharacter('!').virtualKey, static_cast<UINT>('1'));
  EXPECT_TRUE(KeyOfCharacter('!').shift);
}

// A key press's characters: none when an accelerator took the key-down, none for Delete's DEL,
// none for printable keys with Ctrl, and Ctrl+letter's control character.
TEST(KeyPressTest, CharactersFollowOnlyAKeyDownNotTaken) {
  class Logger : public IWindowHandler {
   public:
    bool PreTranslateMessage(Window&, const Message& m) override { return m.message == WM_KEYDOWN && m.wParam == VK_F1 + 2; }
    bool OnMessage(Window&, const Message& m, LRESULT*) override {
      if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
      return false;
    }
    std::string typed;
  } logger;
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  WindowCreateParams p;
  p.rect = CRect(0, 0, 40, 30);
  Window* w = Window::Create(p, &logger);
  WindowSystem& system = WindowSystem::Instance();
  system.SetFocus(w);
  struct Case {
    UINT key;
    const char* characters;
    bool ctrl;
    const char* typed;
  };
  const Case cases[] = {
      {'A', "a", false, "a"},     {VK_F1 + 2, "x", false, ""}, {VK_DELETE, "\x7f", false, ""},
      {'1', "1", true, ""},       {'1', "!", true, ""},        {'A', "\x01", true, "\x01"},
      {VK_RETURN, "\r", false, "\r"},
  };
  for (const Case& c : cases) {
    logger.typed.clear();
    system.DispatchKeyPress(c.key, c.characters, false, c.ctrl);
    system.DispatchKey(WM_KEYUP, c.key);
    EXPECT_EQ(logger.typed, c.typed) << c.key;
  }
  w->Destroy();
  UiLoop::Instance().RunPending();
  UiLoop::Instance().Stop();
}

}  // namespace
