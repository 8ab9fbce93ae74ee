#pragma once
// The records that edit boxes send with WM_NOTIFY to the schematic window when an edit ends, so
// that the window can record one undo step for it. The window reads them during the send.
#include "platform/mfc/CString.h"
#include "platform/ui/window/WindowMessages.h"

class CInst;

// Id 99000: a single-line edit finished.
constexpr WPARAM kEditFinishedNotifyCode = 99000;
struct SEditFinishedNotify {
  NMHDR header{};
  CInst* component = nullptr;
  CString startText;
  CString finalText;
  bool tab = false;
  bool clickedOutside = false;
};
