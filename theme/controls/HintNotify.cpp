/*
 * Wraps a hint in a WM_NOTIFY record and sends it to the main window.
 */
#include "theme/controls/HintNotify.h"

#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"

bool CHintNotify::Send(Window* sender, const CString& title, const CString& text) {
  Window* main = AfxGetMainWnd();
  if (!main) return false;
  CHintNotify record;
  record.hdr.hwndFrom = sender;
  record.hdr.idFrom = Window::IsWindow(sender) ? sender->GetDlgCtrlID() : 0;
  record.hdr.code = 0;
  record.title = title;
  record.text = text;
  // SendMessage returns only after handling, so the record can live on the stack.
  main->SendMessage(WM_NOTIFY, kHintNotifyCode, reinterpret_cast<LPARAM>(&record));
  return true;
}
