// The input hooks installed at start-up: held modifiers and the mouse wheel.
#include <gtest/gtest.h>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/window/ProcessHooks.h"

namespace {

// Drives the start-up input hooks with synthetic input: one drops auto-repeated key-downs of
// modifiers and their releases without a press, the other sends the mouse wheel to the window
// under the cursor unless a window holds the capture. Keys logs the key and wheel messages that
// reach a window and returns false, so normal handling goes on. The fixture starts the shared loop
// before it installs the hooks, and removes them before it stops the loop. The table test calls
// the keyboard hook directly and needs neither loop nor window.
class Keys : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_MOUSEWHEEL) log.push_back(m);
    return false;
  }
  int Count(UINT message, WPARAM vk) const {
    int n = 0;
    // For the wheel, wParam holds the delta and key flags, not a key code, so vk is ignored.
    for (const Message& m : log) n += (m.message == message && (message == WM_MOUSEWHEEL || m.wParam == vk)) ? 1 : 0;
    return n;
  }
  std::vector<Message> log;
};

class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiLoop::Instance().StartManual(0);
    InstallProcessHooks(true, true);
  }
  void TearDown() override {
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    RemoveProcessHooks(true, true);
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
};

TEST(ProcessHooksTableTest, SwallowsModifierRepeatsAndLoneReleases) {
  // Bit 30 says the key was already down and bit 31 that it is going up. A normal release sets
  // both, a lone release only bit 31.
  const LPARAM press = 1, repeat = 1 | (1 << 30), release = static_cast<LPARAM>(0xC0000001u);
  const LPARAM loneRelease = static_cast<LPARAM>(0x80000001u);
  for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
    EXPECT_FALSE(ModifierRepeatKeyboardHook(vk, press));
    EXPECT_TRUE(ModifierRepeatKeyboardHook(vk, repeat));
    EXPECT_FALSE(ModifierRepeatKeyboardHook(vk, release));
    EXPECT_TRUE(ModifierRepeatKeyboardHook(vk, loneRelease));
  }
  EXPECT_FALSE(ModifierRepeatKeyboardHook('A', repeat)) << "other keys repeat as usual";
}

TEST_F(HooksTest, HeldShiftGivesOneKeyDown) {
  Keys keys;
  WindowCreateParams p;
  p.rect = CRect(0, 0, 50, 50);
  Window* w = Window::Create(p, &keys);
  WindowSystem::Instance().SetFocus(w);
  for (int i = 0; i < 5; ++i) HeadlessInput::KeyDown(VK_SHIFT);  // auto-repeat while held
  HeadlessInput::KeyUp(VK_SHIFT);
  // These three come without a release between them, yet all arrive, as only modifiers are
  // filtered.
  for (int i = 0; i < 3; ++i) HeadlessInput::KeyDown('A');
  EXPECT_EQ(keys.Count(WM_KEYDOWN, VK_SHIFT), 1);
  EXPECT_EQ(keys.Count(WM_KEYUP, VK_SHIFT), 1);
  EXPECT_EQ(keys.Count(WM_KEYDOWN, 'A'), 3);
  w->Destroy();
}

TEST_F(HooksTest, WheelGoesToTheWindowUnderTheCursorUnlessCaptured) {
  Keys focused, under;
  WindowCreateParams p;
  p.rect = CRect(0, 0, 50, 50);
  Window* a = Window::Create(p, &focused);
  p.rect = CRect(100, 0, 150, 50);
  Window* b = Window::Create(p, &under);
  WindowSystem::Instance().SetFocus(a);
  HeadlessInput::Wheel(b, CPoint(10, 10), WHEEL_DELTA);
  EXPECT_EQ(under.Count(WM_MOUSEWHEEL, 0), 1);
  EXPECT_EQ(focused.Count(WM_MOUSEWHEEL, 0), 0);
  // Wheel messages carry screen coordinates: client x 10 in a window whose left edge is 100 gives
  // 110.
  EXPECT_EQ(GET_X_LPARAM(under.log.back().lParam), 110);

  WindowSystem::Instance().SetCapture(a);
  HeadlessInput::Wheel(b, CPoint(10, 10), WHEEL_DELTA);
  EXPECT_EQ(focused.Count(WM_MOUSEWHEEL, 0), 1) << "a capture keeps the wheel";
  WindowSystem::Instance().ReleaseCapture();

  RemoveProcessHooks(true, true);  // hooks removed: the wheel goes to the focus window again
  HeadlessInput::Wheel(b, CPoint(10, 10), WHEEL_DELTA);
  EXPECT_EQ(focused.Count(WM_MOUSEWHEEL, 0), 2);
  a->Destroy();
  b->Destroy();
}

}  // namespace
