#pragma once
// Scroll-bar state of windows in the platform's shape: range, page, position and track position
// of each window's horizontal and vertical bar, whether it is shown and whether it is enabled.
// Nothing is drawn: the state is what a window's scrolling code reads back.
#include "platform/ui/window/WindowMessages.h"

enum : UINT { WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115 };
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
// Scroll requests (the low word of WM_HSCROLL and WM_VSCROLL).
enum : UINT {
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
  SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};
enum : UINT {
  SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
  SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS,
};
enum : UINT { ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3 };

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};

// Sets the parts named by fMask; the position is kept within the range less the page. With
// SIF_DISABLENOSCROLL a bar that cannot scroll is disabled instead of hidden; otherwise it is
// hidden when it cannot scroll and shown when it can. Returns the new position.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, bool redraw = true);
bool GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int position, bool redraw = true);
int GetScrollPos(HWND window, int bar);
bool ShowScrollBar(HWND window, int bar, bool show);
bool EnableScrollBar(HWND window, int bar, UINT arrows);
bool IsScrollBarShown(HWND window, int bar);
bool IsScrollBarEnabled(HWND window, int bar);
// Where a thumb drag has got to (the position reported with SB_THUMBTRACK).
void SetScrollTrackPos(HWND window, int bar, int position);
// Drops the state of a window (when it is destroyed).
void ForgetScrollBars(HWND window);
