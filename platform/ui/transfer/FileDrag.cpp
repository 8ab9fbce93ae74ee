/*
 * Delivers a drag step to a window as one WM_FILEDRAG message whose lParam points at a
 * FileDragInfo on the stack.
 */
#include "platform/ui/transfer/FileDrag.h"

#include "platform/ui/window/Window.h"

void SendFileDrag(Window* window, FileDragStep step, CPoint client, const std::vector<std::string>& files) {
  if (!Window::IsWindow(window)) return;
  // hasText and hasPng keep their false defaults, so this overload describes a drag of files only.
  FileDragInfo info;
  info.client = client;
  info.files = files;
  window->SendMessage(WM_FILEDRAG, static_cast<WPARAM>(step), reinterpret_cast<LPARAM>(&info));
}

void SendFileDrag(Window* window, FileDragStep step, const FileDragInfo& info) {
  if (!Window::IsWindow(window)) return;
  FileDragInfo copy = info;  // the receiver gets its own
  window->SendMessage(WM_FILEDRAG, static_cast<WPARAM>(step), reinterpret_cast<LPARAM>(&copy));
}
