#include "platform/ui/dialogs/UiPlatform.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/ui/window/UiLoop.h"
#include "platform/ui/menus/WindowMenu.h"
#include "platform/ui/dialogs/WindowMessageBox.h"
#include "platform/ui/backends/X11Backend.h"

namespace {
std::mutex g_platformMutex;
bool g_started = false;

// The display side of the platform. Made after the UI loop, it is destroyed before the loop at
// exit (should StopUiPlatform not have closed it): the back end detaches from a loop still there.
struct DisplaySide {
  std::unique_ptr<X11WindowBackend> x11;
  std::unique_ptr<WindowMessageBoxBackend> boxes;
  std::unique_ptr<WindowMenuBackend> menus;  // members go in reverse: the menus first
};

DisplaySide& Side() {
  UiLoop::Instance();
  static DisplaySide side;
  return side;
}
}  // namespace

bool StartUiPlatform(const UiPlatformOptions& options) {
  std::lock_guard<std::mutex> lock(g_platformMutex);
  if (g_started) return Side().x11 != nullptr;
  UiLoop& loop = UiLoop::Instance();
  if (!loop.IsRunning() && !loop.StartThread()) return false;
  g_started = true;
  const bool wanted = options.useDisplay && (options.displayName || std::getenv("DISPLAY"));
  if (!wanted) return false;
  loop.RunSync([&] {
    Side().x11 = X11WindowBackend::Open(options.displayName);
    if (!Side().x11) return;
    Side().x11->Attach();
    Side().boxes = std::make_unique<WindowMessageBoxBackend>();
    Side().menus = std::make_unique<WindowMenuBackend>();
  });
  return Side().x11 != nullptr;
}

void StopUiPlatform() {
  std::lock_guard<std::mutex> lock(g_platformMutex);
  if (!g_started) return;
  UiLoop& loop = UiLoop::Instance();
  // The windows go first: a modal loop still running (a dialog, a message box) ends with its
  // window, and the frames below it, which may be inside the back end's event handling, unwind.
  // The display side closes only once no modal loop is left on the UI thread's stack.
  loop.RunSync([] {
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    WindowSystem::Instance().PaintAll();
  });
  for (int attempt = 0; attempt < 100; ++attempt) {
    bool closed = false;
    loop.RunSync([&closed, &loop] {
      if (loop.ModalDepth() > 0) return;
      Side().menus.reset();
      Side().boxes.reset();
      Side().x11.reset();
      closed = true;
    });
    if (closed) break;
  }
  loop.Stop();
  g_started = false;
}

X11WindowBackend* GetX11Backend() { return Side().x11.get(); }
