#include "platform/ui/WindowsTimer.h"

#include <algorithm>

#include "platform/ui/Application.h"

std::atomic<bool> WindowsTimersBusy{false};

namespace {
// Never destroyed: timers owned by objects that end with the process (the central tickers among
// them, made before the first timer) leave the list while static objects are destroyed.
std::list<CWindowsTimer*>& TimerList() {
  static auto* list = new std::list<CWindowsTimer*>;
  return *list;
}
}  // namespace

const std::list<CWindowsTimer*>& LiveWindowsTimers() { return TimerList(); }

void ResetWindowsTimerList() { TimerList().clear(); }

CWindowsTimer::CWindowsTimer(int32_t period, IWindowsTimer* owner) : m_pOwner(owner), m_period(period) {
  m_timerId = SetTimer(nullptr, 0, static_cast<UINT>(std::max<int32_t>(period, 0)), WindowsTimerProc);
  TimerList().push_back(this);
}

CWindowsTimer::~CWindowsTimer() {
  TimerList().remove(this);
  KillTimer(nullptr, m_timerId);
}

void WindowsTimerProc(HWND, UINT, UINT_PTR id, uint32_t) {
  if (WindowsTimersBusy || AfxGetApp() == nullptr) return;
  for (CWindowsTimer* timer : TimerList()) {
    if (timer->m_timerId == id) {
      // The owner may delete this timer; nothing of it is touched afterwards.
      if (timer->m_pOwner) timer->m_pOwner->OnTimer();
      return;
    }
  }
  KillTimer(nullptr, id);
}
