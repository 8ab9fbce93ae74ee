/*
 * Sends a live window a WM_FILEDRAG message whose info is a local, valid only during the call.
 */
#include "platform/ui/FileDrag.h"

#include "platform/ui/Window.h"

void SendFileDrag(Window* window, FileDragStep step, CPoint client, const std::vector<std::string>& files) {
  if (!Window::IsWindow(window)) return;
  FileDragInfo info{client, files};
  window->SendMessage(WM_FILEDRAG, static_cast<WPARAM>(step), reinterpret_cast<LPARAM>(&info));
}
