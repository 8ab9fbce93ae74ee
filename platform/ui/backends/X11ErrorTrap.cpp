/*
 * Swaps Xlib's process-wide error handler for one that counts the errors of a chosen display and
 * forwards the rest to the handler it replaced. A trap does so for its lifetime, with XSync at
 * both ends; the kept connection does so from then on. Both add to one counter, which a trap
 * compares with its value at construction.
 */
#include "platform/ui/backends/X11ErrorTrap.h"

#include <atomic>

#include "platform/ui/backends/X11Api.h"

#define Window XWindow
#include <X11/Xlib.h>
#undef Window
#undef Status

namespace {
Display* g_trappedDisplay = nullptr;
XErrorHandler g_previousHandler = nullptr;
std::atomic<Display*> g_keptDisplay{nullptr};
XErrorHandler g_beforeKept = nullptr;
std::atomic<unsigned long> g_caughtErrors{0};

int HandleTrappedError(Display* display, XErrorEvent* error) {
  if (display == g_trappedDisplay) {
    ++g_caughtErrors;
    return 0;
  }
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

int HandleKeptError(Display* display, XErrorEvent* error) {
  if (display == g_keptDisplay.load()) {
    ++g_caughtErrors;
    return 0;
  }
  return g_beforeKept ? g_beforeKept(display, error) : 0;
}
}  // namespace

X11ErrorTrap::X11ErrorTrap(void* display) : m_display(display) {
  Display* d = static_cast<Display*>(display);
  // Errors of requests sent earlier arrive during this wait, under the old handler and before the
  // counter is read, so they don't count as this trap's.
  Xlib().XSync(d, False);
  m_errorsBefore = g_caughtErrors.load();
  g_trappedDisplay = d;
  XErrorHandler previous = Xlib().XSetErrorHandler(&HandleTrappedError);
  g_previousHandler = previous;
  m_previous = reinterpret_cast<void*>(previous);
}

X11ErrorTrap::~X11ErrorTrap() {
  // Errors arrive asynchronously; without this wait a late one would reach the restored handler.
  Xlib().XSync(static_cast<Display*>(m_display), False);
  Xlib().XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
  g_trappedDisplay = nullptr;
}

bool X11ErrorTrap::Failed() {
  Xlib().XSync(static_cast<Display*>(m_display), False);
  return g_caughtErrors.load() != m_errorsBefore;
}

void KeepX11ErrorsOnConnection(void* display) {
  if (!display || g_keptDisplay.load() == display) return;
  // Installed just once: a second call would save HandleKeptError as its own predecessor, and
  // forwarding would never end.
  if (!g_keptDisplay.load()) g_beforeKept = Xlib().XSetErrorHandler(&HandleKeptError);
  g_keptDisplay = static_cast<Display*>(display);
}
