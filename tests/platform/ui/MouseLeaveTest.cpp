// Leave notifications of the window layer on the headless back end: one WM_MOUSELEAVE per request
// when the pointer goes elsewhere, none while the window holds the capture (it comes at release),
// and none for a window that is gone.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"

namespace {

// Counts the leave notifications of its windows.
class LeaveCounter : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT* result) override {
    if (m.message == WM_MOUSELEAVE) ++leaves;
    *result = 0;
    return false;
  }
  void OnPaint(Window&, Gdiplus::Graphics&, const CRect&) override {}
  int leaves = 0;
};

class MouseLeaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UiLoop::Instance().StartManual(0)); }
  void TearDown() override {
    WindowSystem::Instance().ReleaseCapture();
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  static Window* Make(IWindowHandler* handler, CRect rect, Window* parent = nullptr) {
    WindowCreateParams p;
    p.rect = rect;
    p.parent = parent;
    return Window::Create(p, handler);
  }
  static void MoveTo(CPoint screen) { WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, screen, 0); }

  LeaveCounter tracked, other;
};

TEST_F(MouseLeaveTest, OneLeavePerRequestWhenThePointerGoesElsewhere) {
  Window* window = Make(&tracked, CRect(0, 0, 100, 100));
  Window* child = Make(&other, CRect(60, 60, 90, 90), window);
  Make(&other, CRect(200, 0, 300, 100));
  WindowSystem& system = WindowSystem::Instance();

  MoveTo(CPoint(10, 10));
  EXPECT_EQ(tracked.leaves, 0);  // nothing asked for yet
  system.TrackMouseLeave(window);
  MoveTo(CPoint(20, 20));
  EXPECT_EQ(tracked.leaves, 0);  // still over it
  MoveTo(CPoint(250, 50));       // onto another window
  EXPECT_EQ(tracked.leaves, 1);
  MoveTo(CPoint(10, 10));
  MoveTo(CPoint(500, 500));  // the request was used up
  EXPECT_EQ(tracked.leaves, 1);

  // Over no window at all, and into a child of its own (the child is another window).
  system.TrackMouseLeave(window);
  MoveTo(CPoint(500, 500));
  EXPECT_EQ(tracked.leaves, 2);
  MoveTo(CPoint(10, 10));
  system.TrackMouseLeave(window);
  MoveTo(CPoint(70, 70));
  EXPECT_EQ(tracked.leaves, 3);
  EXPECT_EQ(system.WindowFromPoint(CPoint(70, 70)), child);

  // The back end's word that the pointer left the top-level window counts even where our
  // rectangles still place it inside (a window of another program lies over it).
  MoveTo(CPoint(10, 10));
  system.TrackMouseLeave(window);
  system.DispatchPointerLeft(window, CPoint(10, 10));
  EXPECT_EQ(tracked.leaves, 4);
  EXPECT_EQ(other.leaves, 0);
}

TEST_F(MouseLeaveTest, AWindowHoldingTheCaptureHearsOfTheLeaveAtRelease) {
  Window* window = Make(&tracked, CRect(0, 0, 100, 100));
  WindowSystem& system = WindowSystem::Instance();
  MoveTo(CPoint(10, 10));
  system.TrackMouseLeave(window);
  system.SetCapture(window);
  MoveTo(CPoint(500, 500));
  system.DispatchPointerLeft(window, CPoint(500, 500));
  EXPECT_EQ(tracked.leaves, 0);
  system.ReleaseCapture();
  EXPECT_EQ(tracked.leaves, 1);

  // Released back over the window: no leave until the pointer goes.
  system.TrackMouseLeave(window);
  system.SetCapture(window);
  MoveTo(CPoint(500, 500));
  MoveTo(CPoint(50, 50));
  system.ReleaseCapture();
  EXPECT_EQ(tracked.leaves, 1);
  MoveTo(CPoint(500, 500));
  EXPECT_EQ(tracked.leaves, 2);
}

TEST_F(MouseLeaveTest, AWindowThatIsGoneGetsNothing) {
  Window* window = Make(&tracked, CRect(0, 0, 100, 100));
  MoveTo(CPoint(10, 10));
  WindowSystem::Instance().TrackMouseLeave(window);
  window->Destroy();
  UiLoop::Instance().RunPending();
  MoveTo(CPoint(500, 500));
  EXPECT_EQ(tracked.leaves, 0);
}

}  // namespace
