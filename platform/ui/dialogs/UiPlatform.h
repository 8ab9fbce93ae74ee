#pragma once
// Starting and stopping the UI side of the process in one place: the UI loop on its own thread,
// and, when a display can be reached, the X11 window back end with message boxes and pop-up menus
// as windows. Without a display the window layer stays headless and boxes go to stderr.
class X11WindowBackend;

struct UiPlatformOptions {
  bool useDisplay = true;
  const char* displayName = nullptr;  // null: $DISPLAY
};

// True when a display is in use. A second start does nothing and reports the first one's display.
bool StartUiPlatform(const UiPlatformOptions& options = UiPlatformOptions());
// Closes the display side on the UI thread, then stops the loop.
void StopUiPlatform();
// The X11 back end while one is in use (use it on the UI thread only).
X11WindowBackend* GetX11Backend();
