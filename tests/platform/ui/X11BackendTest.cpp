// The X11 back end under a private Xvfb server: surfaces reach the X windows, and X input reaches
// window handlers. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/UiThread.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiPlatform.h"
#include "platform/ui/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

#define Window XWindow
#include <X11/Xlib.h>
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

TEST(X11BackendTest, SurfacesAndInputUnderXvfb) {
  twtest::PrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  Display* d = static_cast<Display*>(x11->DisplayHandle());
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) {
      x11->Sync();
      loop.RunPending();
    }
  };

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
  x11->Detach();
  loop.Stop();
  x11.reset();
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


// The X key symbols the schematic window needs: plus and minus of both keyboards, F13 to F24 and
// the two Alt keys apart.
TEST(X11KeyMappingTest, KeySymsToVirtualKeys) {
  const std::pair<unsigned long, UINT> cases[] = {
      {XK_KP_Add, VK_ADD},         {XK_KP_Subtract, VK_SUBTRACT}, {XK_plus, VK_OEM_PLUS},
      {XK_equal, VK_OEM_PLUS},     {XK_minus, VK_OEM_MINUS},      {XK_F12, VK_F1 + 11},
      {XK_F13, VK_F1 + 12},        {XK_F24, VK_F1 + 23},          {XK_Alt_L, VK_LMENU},
      {XK_Alt_R, VK_RMENU},        {XK_Tab, VK_TAB},
  };
  for (const auto& [sym, key] : cases) EXPECT_EQ(VirtualKeyFromKeySym(sym), key) << sym;
}

}  // namespace
