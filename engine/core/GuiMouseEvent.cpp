/*
 * Turns button-press messages into event kinds; only the returned number of entries is written.
 */
#include "engine/core/GuiMouseEvent.h"

#include "platform/ui/window/WindowMessages.h"

int PressEventKinds(unsigned message, int32_t kinds[2]) {
  switch (message) {
    case WM_LBUTTONDOWN: kinds[0] = GMEK_LeftDown; return 1;
    // Windows sends this in place of the second WM_LBUTTONDOWN, so the press is added here.
    case WM_LBUTTONDBLCLK: kinds[0] = GMEK_LeftDown; kinds[1] = GMEK_LeftDoubleClick; return 2;
    case WM_RBUTTONDOWN: kinds[0] = GMEK_RightDown; return 1;
    case WM_RBUTTONDBLCLK: kinds[0] = GMEK_RightDown; kinds[1] = GMEK_RightDoubleClick; return 2;
    default: return 0;
  }
}
