#pragma once
// Message boxes as windows of the window layer: a small top-level window with the text and the
// buttons of the box's type, run modally on the UI loop until a button, Enter or Escape answers it.
// While it is up it holds the window system's keyboard focus; then the focus goes back where it was.
// Works on any window back end (X11 for users; headless with synthetic input in tests). Off the UI
// thread, or while no loop runs, the box goes to the back end that was installed before.
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/dialogs/MessageBox.h"

class Window;

class WindowMessageBoxBackend : public IMessageBoxBackend {
 public:
  // Installs itself as the message-box back end; the destructor restores the previous one.
  WindowMessageBoxBackend();
  ~WindowMessageBoxBackend() override;
  WindowMessageBoxBackend(const WindowMessageBoxBackend&) = delete;
  WindowMessageBoxBackend& operator=(const WindowMessageBoxBackend&) = delete;

  int Show(const MessageBoxRequest& request) override;

  // The answers a box of this type offers, left to right.
  static std::vector<int> Buttons(unsigned type);
  static const char* ButtonText(int answer);
  // The box shown now (null when none), for tests that press its buttons.
  static Window* CurrentBox();
  // The client rectangle of the button with this answer in the current box.
  static bool ButtonRect(int answer, CRect* rect);

 private:
  IMessageBoxBackend* m_previous;
};
