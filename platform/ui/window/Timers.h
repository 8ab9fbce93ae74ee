#pragma once
// Timers in the platform's shape, run by the UI loop: window timers send WM_TIMER to their window,
// window-less timers (no window) call their procedure with a fresh id.
#include <cstdint>

#include "platform/ui/window/WindowMessages.h"

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, uint32_t tickMs);

// The smallest period the platform allows; shorter requests are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;

// With a window: (re)starts that window's timer id and returns it. Without a window: when id names
// a live window-less timer it is restarted, else a new id is made; returns the id (0 on failure).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
bool KillTimer(HWND window, UINT_PTR id);
// Stops every timer of a window (done when it is destroyed).
void KillWindowTimers(HWND window);
// Milliseconds on the UI loop's clock, as the 32-bit tick count timer procedures receive.
uint32_t GetTickCount();
