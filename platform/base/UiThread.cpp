/*
 * Keeps one process-wide dispatcher in an atomic pointer; each check or hand-off loads it once, so
 * the thread test and the post use the same dispatcher even during a swap.
 */
#include "platform/base/UiThread.h"

#include <atomic>

namespace {
std::atomic<IUiThreadDispatcher*> g_dispatcher{nullptr};
}

IUiThreadDispatcher* SetUiThreadDispatcher(IUiThreadDispatcher* dispatcher) { return g_dispatcher.exchange(dispatcher); }
IUiThreadDispatcher* GetUiThreadDispatcher() { return g_dispatcher.load(); }

bool IsOnUiThread() {
  IUiThreadDispatcher* d = g_dispatcher.load();
  return !d || d->IsUiThread();
}

void RunOrPostToUiThread(std::function<void()> work) {
  IUiThreadDispatcher* d = g_dispatcher.load();
  if (!d || d->IsUiThread()) {
    work();
  } else {
    d->Post(std::move(work));
  }
}
