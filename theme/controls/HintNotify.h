#pragma once
// The record of a hint that editor windows send to the application's main window: a notify
// header, a title and a text. Without a main window (always so in a plug-in) the hint is dropped.
#include "platform/mfc/CString.h"
#include "platform/ui/window/WindowMessages.h"

constexpr WPARAM kHintNotifyCode = 99002;

struct CHintNotify {
  NMHDR hdr{};
  CString title;
  CString text;

  // Sends WM_NOTIFY (wParam 99002, lParam the record) to the main window; false when there is none.
  static bool Send(Window* sender, const CString& title, const CString& text);
};
