/*
 * Maps timers named by window and id onto the UI loop's own timers. The loop calls Fire, which
 * looks the entry up again and then calls the procedure or, without one, sends WM_TIMER to a live
 * window. The map has its own mutex, which is released before procedures run so that they can set
 * and kill timers themselves.
 */
#include "platform/ui/window/Timers.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"

namespace {

struct TimerEntry {
  uint32_t loopId = 0;
  TIMERPROC proc = nullptr;
};

std::mutex g_timerMutex;
// Window timers by (window, id) and window-less timers by their id (the loop's id).
std::map<std::pair<HWND, UINT_PTR>, TimerEntry> g_timers;

void Fire(HWND window, UINT_PTR id) {
  TIMERPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_timerMutex);
    auto it = g_timers.find({window, id});
    // The timer may have been killed after the loop picked its callback; its tick is then dropped.
    if (it == g_timers.end()) return;
    proc = it->second.proc;
  }
  if (proc) {
    proc(window, WM_TIMER, id, GetTickCount());
  } else if (Window::IsWindow(window)) {
    window->SendMessage(WM_TIMER, id, 0);
  }
}

}  // namespace

// The cut to 32 bits wraps to 0 after about 49.7 days of clock time.
uint32_t GetTickCount() { return static_cast<uint32_t>(UiLoop::Instance().NowMs()); }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (window && !Window::IsWindow(window)) return 0;
  UINT period = std::max(elapseMs, USER_TIMER_MINIMUM);
  UiLoop& loop = UiLoop::Instance();
  // Held across the loop calls below, so this mutex is taken before the loop's. The loop runs
  // callbacks with its own mutex released, so Fire does not take them in the opposite order.
  std::lock_guard<std::mutex> lock(g_timerMutex);
  auto existing = g_timers.find({window, id});
  // Id 0 is an ordinary id for a window's timer, but without a window it asks for a new one.
  if (existing != g_timers.end() && (window || id != 0)) {
    existing->second.proc = proc;
    loop.ChangeTimer(existing->second.loopId, period);
    return id;
  }
  if (window) {
    TimerEntry& e = g_timers[{window, id}];
    e.proc = proc;
    e.loopId = loop.AddTimer(period, [window, id](uint32_t) { Fire(window, id); });
    return id;
  }
  // A window-less timer is known by the loop's id of it.
  uint32_t loopId = 0;
  loopId = loop.AddTimer(period, [](uint32_t self) { Fire(nullptr, self); });
  // The entry can only be stored once the loop has given the id. A tick that comes earlier on the
  // loop's thread waits in Fire for the lock and then finds it.
  g_timers[{nullptr, loopId}] = TimerEntry{loopId, proc};
  return loopId;
}

bool KillTimer(HWND window, UINT_PTR id) {
  uint32_t loopId = 0;
  {
    std::lock_guard<std::mutex> lock(g_timerMutex);
    auto it = g_timers.find({window, id});
    if (it == g_timers.end()) return false;
    loopId = it->second.loopId;
    g_timers.erase(it);
  }
  // The entry is already gone, so a tick under way finds nothing in Fire even before the loop's
  // timer is removed.
  UiLoop::Instance().RemoveTimer(loopId);
  return true;
}

void KillWindowTimers(HWND window) {
  if (!window) return;
  std::vector<uint32_t> loopIds;
  {
    std::lock_guard<std::mutex> lock(g_timerMutex);
    for (auto it = g_timers.begin(); it != g_timers.end();) {
      if (it->first.first == window) {
        loopIds.push_back(it->second.loopId);
        it = g_timers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (uint32_t id : loopIds) UiLoop::Instance().RemoveTimer(id);
}
