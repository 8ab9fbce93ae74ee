/*
 * Swallows X errors on one display for the lifetime of a trap object, and passes errors on other
 * displays to the handler installed before.
 */
#include "platform/ui/X11ErrorTrap.h"

// Xlib's Window type would clash with the window layer's class of that name, so it is renamed
// while the header is read.
#define Window XWindow
#include <X11/Xlib.h>
#undef Window
#undef Status

namespace {
Display* g_trappedDisplay = nullptr;
XErrorHandler g_previousHandler = nullptr;

int HandleTrappedError(Display* display, XErrorEvent* error) {
  if (display == g_trappedDisplay) return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}
}  // namespace

X11ErrorTrap::X11ErrorTrap(void* display) : m_display(display) {
  Display* d = static_cast<Display*>(display);
  // Errors of earlier requests must arrive now, while the old handler is still installed.
  XSync(d, False);
  g_trappedDisplay = d;
  XErrorHandler previous = XSetErrorHandler(&HandleTrappedError);
  g_previousHandler = previous;
  m_previous = reinterpret_cast<void*>(previous);
}

X11ErrorTrap::~X11ErrorTrap() {
  // X reports errors late, so the trapped requests are flushed and answered before the old handler
  // returns.
  XSync(static_cast<Display*>(m_display), False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
  g_trappedDisplay = nullptr;
}
