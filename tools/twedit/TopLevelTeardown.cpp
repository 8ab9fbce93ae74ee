/*
 * Retries a window's teardown from the calling thread, sleeping between tries so that dialogs and
 * handlers on the UI thread can finish, for up to 5000 tries.
 */
#include "tools/twedit/TopLevelTeardown.h"

#include <chrono>
#include <thread>

#include "platform/ui/window/UiLoop.h"

void TeardownAtTopLevel(const std::function<void(const std::function<void()>&)>& onUi,
                        const std::function<void()>& teardown, const std::function<void()>& whileModal) {
  constexpr int kAttempts = 5000;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool done = false;
    onUi([&] {
      const UiLoop& loop = UiLoop::Instance();
      const bool last = attempt == kAttempts - 1;
      if (loop.ModalDepth() > 0 && !last) {
        if (whileModal) whileModal();
        return;
      }
      // Depth 1 is this call itself; more means an outer handler is still running.
      if (loop.CallbackDepth() > 1 && !last) return;
      teardown();
      done = true;
    });
    if (done) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
