#pragma once
// What an application hosting the engine may offer the window-control components: zoom, full
// screen and quit. Nothing in the library sets one; the plug-in has none. The focus-mode flag is
// the hosting application's too: the library only reads it.
class IAppHost {
 public:
  virtual ~IAppHost() = default;
  virtual void SetZoom(float factor) = 0;
  virtual void ToggleFullScreen() = 0;
  virtual void Quit() = 0;
};

bool IsFocusModeOn();
void SetFocusModeOn(bool on);
