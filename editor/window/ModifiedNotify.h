#pragma once
// The notice a schematic window sends the application's main window after every edit and step
// (WM_NOTIFY, wParam 99006): whether the schematic differs from its clean state.
#include <cstdint>

#include "platform/ui/window/WindowMessages.h"

constexpr WPARAM kModifiedNotifyCode = 99006;

struct SModifiedNotify {
  NMHDR hdr{};
  int32_t modified = 0;
};
