#include "platform/ui/window/WindowsTimer.h"

#include <algorithm>
#include <mutex>

#include "platform/mfc/Locks.h"
#include "platform/ui/window/Application.h"

std::atomic<bool> WindowsTimersBusy{false};

namespace {
// Never destroyed: timers owned by objects that end with the process (the central tickers among
// them, made before the first timer) leave the list while static objects are destroyed.
std::list<CWindowsTimer*>& TimerList() {
  static auto* list = new std::list<CWindowsTimer*>;
  return *list;
}

// Guards the list: timers are made and destroyed on any thread while the UI thread looks them up.
// Held only around the list and the platform timer calls, never while an owner runs.
std::mutex& TimerListMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// The live timer of this id, or null (under the list mutex).
CWindowsTimer* FindTimer(UINT_PTR id) {
  for (CWindowsTimer* timer : TimerList())
    if (timer->m_timerId == id) return timer;
  return nullptr;
}
}  // namespace

const std::list<CWindowsTimer*>& LiveWindowsTimers() { return TimerList(); }

void ResetWindowsTimerList() {
  std::lock_guard<std::mutex> hold(TimerListMutex());
  TimerList().clear();
}

CWindowsTimer::CWindowsTimer(int32_t period, IWindowsTimer* owner, CSyncObject* guard)
    : m_pOwner(owner), m_period(period), m_pGuard(guard) {
  // The id and the entry appear together: the UI thread finds the timer at its first tick.
  std::lock_guard<std::mutex> hold(TimerListMutex());
  m_timerId = SetTimer(nullptr, 0, static_cast<UINT>(std::max<int32_t>(period, 0)), WindowsTimerProc);
  TimerList().push_back(this);
}

CWindowsTimer::~CWindowsTimer() {
  std::lock_guard<std::mutex> hold(TimerListMutex());
  TimerList().remove(this);
  KillTimer(nullptr, m_timerId);
}

void WindowsTimerProc(HWND, UINT, UINT_PTR id, uint32_t) {
  if (WindowsTimersBusy || AfxGetApp() == nullptr) return;
  CSyncObject* guard = nullptr;
  {
    std::lock_guard<std::mutex> hold(TimerListMutex());
    CWindowsTimer* timer = FindTimer(id);
    if (!timer) {
      KillTimer(nullptr, id);
      return;
    }
    guard = timer->m_pGuard;
  }
  // The owner runs holding the timer's guard, and only when the timer is still live once the
  // guard is held: a timer destroyed under its guard meanwhile is not called. The owner may
  // delete this timer; nothing of it is touched afterwards.
  CSingleLock held(guard, guard != nullptr);
  IWindowsTimer* owner = nullptr;
  {
    std::lock_guard<std::mutex> hold(TimerListMutex());
    if (CWindowsTimer* timer = FindTimer(id)) owner = timer->m_pOwner;
  }
  if (owner) owner->OnTimer();
}
