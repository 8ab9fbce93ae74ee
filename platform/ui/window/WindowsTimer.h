#pragma once
// Window-less timers whose ticks go to an owner object, and the process-wide flag that silences
// all of them while schematics load.
#include <atomic>
#include <cstdint>
#include <list>

#include "platform/ui/window/Timers.h"

class CSyncObject;

class IWindowsTimer {
 public:
  virtual ~IWindowsTimer() = default;
  virtual void OnTimer() = 0;
};

// Made and destroyed on any thread; the owner is called on the UI thread. With a guard (a lock
// that outlives every tick of the timer, which is so for an engine's mutex: engines go on the UI
// thread), the owner is called holding it;
// a timer destroyed under its guard, or on the UI thread, is never called after its destructor
// has begun, even when its tick was already waiting for the guard. Without one, the owner must
// outlive the timer (a tick that found the timer just before it went still reaches the owner).
class CWindowsTimer {
 public:
  // Starts a window-less timer of the period and joins the list of live timers.
  CWindowsTimer(int32_t period, IWindowsTimer* owner, CSyncObject* guard = nullptr);
  // Leaves the list and kills the timer.
  ~CWindowsTimer();
  CWindowsTimer(const CWindowsTimer&) = delete;
  CWindowsTimer& operator=(const CWindowsTimer&) = delete;

  IWindowsTimer* m_pOwner;
  UINT_PTR m_timerId = 0;
  int32_t m_period;
  CSyncObject* m_pGuard;
};

// The timer procedure of every CWindowsTimer.
void WindowsTimerProc(HWND window, UINT message, UINT_PTR id, uint32_t time);

// While set, no timer owner is called (set around plug-in header and module loads).
extern std::atomic<bool> WindowsTimersBusy;

// Sets WindowsTimersBusy for its lifetime and restores the previous value.
class CWindowsTimersBusyScope {
 public:
  CWindowsTimersBusyScope() : m_previous(WindowsTimersBusy.exchange(true)) {}
  ~CWindowsTimersBusyScope() { WindowsTimersBusy = m_previous; }
  CWindowsTimersBusyScope(const CWindowsTimersBusyScope&) = delete;
  CWindowsTimersBusyScope& operator=(const CWindowsTimersBusyScope&) = delete;

 private:
  bool m_previous;
};

// The live CWindowsTimer objects in creation order (for checks while no other thread makes or
// destroys timers).
const std::list<CWindowsTimer*>& LiveWindowsTimers();
// Empties the list (start-up and shut-down of the process tables).
void ResetWindowsTimerList();
