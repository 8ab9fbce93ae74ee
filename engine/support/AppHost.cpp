/*
 * Keeps one process-wide flag, off at start, atomic so threads can share it.
 */
#include "engine/support/AppHost.h"

#include <atomic>

namespace {
std::atomic<bool> g_focusMode{false};
}  // namespace

bool IsFocusModeOn() { return g_focusMode.load(); }
void SetFocusModeOn(bool on) { g_focusMode.store(on); }
