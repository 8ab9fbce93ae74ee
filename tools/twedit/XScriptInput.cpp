#include "tools/twedit/XScriptInput.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/ui/window/UiLoop.h"
#include "platform/ui/dialogs/UiPlatform.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/backends/X11Backend.h"
#include "tools/xsession/XSession.h"

namespace {

// Long enough for a loaded machine; input that takes longer has gone elsewhere.
constexpr auto kDeadline = std::chrono::seconds(10);

// What our windows have received, after reading and handling every event the server has sent so
// far (and presenting what they painted). The events are handled in posted work, never inside the
// waited-for call: one may open a modal window, whose loop then runs the waited-for call while the
// event's handler waits.
X11WindowBackend::InputSeen Handled() {
  UiLoop::Instance().Post([] {
    if (X11WindowBackend* x11 = GetX11Backend()) {
      x11->Sync();
      x11->ProcessEvents();
    }
  });
  X11WindowBackend::InputSeen seen;
  UiLoop::Instance().RunSync([&seen] {
    X11WindowBackend* x11 = GetX11Backend();
    if (!x11) return;
    WindowSystem::Instance().PaintAll();
    x11->Sync();
    seen = x11->GetInputSeen();
  });
  return seen;
}

bool KeyboardIsOurs() {
  bool ours = false;
  UiLoop::Instance().RunSync([&ours] {
    if (X11WindowBackend* x11 = GetX11Backend()) ours = x11->HasKeyboardFocus();
  });
  return ours;
}

// Waits for the condition, checked every few milliseconds, until the deadline; false past it.
bool WaitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ButtonEvents(const std::string& action, int count) {
  if (action == "move") return 0;
  if (action == "dbl") return 4;
  if (action == "wheel") return 2 * std::abs(count);
  return 1;
}

// Sends key input and waits until our windows have handled its events.
void SendKeys(const std::function<int()>& send) {
  // A window manager gives the keyboard to a new window a moment after showing it.
  if (!WaitFor(KeyboardIsOurs)) throw std::runtime_error("the keyboard is with no window of ours");
  const uint64_t before = Handled().keys;
  const int events = send();
  if (!WaitFor([&] { return Handled().keys >= before + static_cast<uint64_t>(events); }))
    throw std::runtime_error("the keys did not reach our window");
}

}  // namespace

namespace XScriptInput {

void WaitPlaced(XSession& x, unsigned long window) {
  if (!WaitFor([&] { return x.IsShownOnScreen(window); })) throw std::runtime_error("the window is not shown");
  // The keyboard comes to the new window, as a window manager gives it (a bare server gives it to
  // no one).
  UiLoop::Instance().RunSync([window] {
    X11WindowBackend* x11 = GetX11Backend();
    if (Window* top = x11 ? x11->WindowFromNative(window) : nullptr) WindowSystem::Instance().SetForegroundWindow(top);
  });
  Handled();
}

void Mouse(XSession& x, unsigned long window, const std::string& action, int clientX, int clientY, int count) {
  int rootX = 0, rootY = 0;
  if (!x.RootPoint(window, clientX, clientY, &rootX, &rootY)) throw std::runtime_error("the window is gone");
  if (rootX < 0 || rootY < 0 || rootX >= x.ScreenWidth() || rootY >= x.ScreenHeight())
    throw std::runtime_error("the point lies off the screen (at " + std::to_string(rootX) + "," + std::to_string(rootY) + ")");
  int atX = 0, atY = 0;
  x.PointerAt(&atX, &atY);
  const X11WindowBackend::InputSeen before = Handled();
  const int buttons = ButtonEvents(action, count);
  const bool moves = atX != rootX || atY != rootY;
  x.Mouse(window, action, clientX, clientY, count);
  X11WindowBackend::InputSeen seen;
  const bool arrived = WaitFor([&] {
    seen = Handled();
    const bool clicked = seen.buttons >= before.buttons + static_cast<uint64_t>(buttons);
    return clicked && (!moves || (seen.rootX == rootX && seen.rootY == rootY));
  });
  if (!arrived)
    throw std::runtime_error("the input at " + std::to_string(rootX) + "," + std::to_string(rootY) +
                             " on the screen did not reach our window (another window holds that point)");
}

void Key(XSession& x, const std::string& action, const std::string& keyName) {
  SendKeys([&] {
    x.Key(action, keyName);
    return 1;
  });
}

void Type(XSession& x, const std::string& text) {
  SendKeys([&] { return x.Type(text); });
}

}  // namespace XScriptInput
