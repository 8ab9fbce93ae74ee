/*
 * Stores scroll-bar state per window and bar, created on the first write and read back by the
 * window's scrolling code. Setting range, page or position passes through one clamp, and a new
 * range or page also decides whether the bar is shown or enabled. There is no lock, so calls
 * belong on the UI thread, and a window's state stays until ForgetScrollBars drops it.
 */
#include "platform/ui/window/ScrollBars.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

struct BarState {
  SCROLLINFO info;
  bool shown = false;
  bool enabled = true;
};

// Windows belong to the UI thread, and so does their scroll-bar state.
std::map<std::pair<HWND, int>, BarState>& Bars() {
  static std::map<std::pair<HWND, int>, BarState> bars;
  return bars;
}

BarState* Find(HWND window, int bar) {
  auto it = Bars().find({window, bar});
  return it == Bars().end() ? nullptr : &it->second;
}

bool ValidBar(HWND window, int bar) { return window && (bar == SB_HORZ || bar == SB_VERT); }

int Clamp(const SCROLLINFO& info, int position) {
  // The page is unsigned; capping it first keeps the cast from turning a huge page negative.
  const int page = static_cast<int>(std::min<UINT>(info.nPage, 0x7FFFFFFF));
  // Range 0 to 99 with page 10 stops at 90, so the last page shows 90 to 99. A page larger than
  // the range leaves nMin as the only position.
  const int highest = std::max(info.nMin, info.nMax - std::max(page - 1, 0));
  return std::clamp(position, info.nMin, highest);
}

bool CanScroll(const SCROLLINFO& info) {
  // The range includes both ends: 0 to 9 holds ten units, so page 10 cannot scroll and page 9 can.
  // The difference is taken in 64 bits because a wide int range would overflow.
  return info.nMax > info.nMin && (info.nPage == 0 || static_cast<int64_t>(info.nPage) <= static_cast<int64_t>(info.nMax) - info.nMin);
}

}  // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, bool) {
  if (!ValidBar(window, bar) || !info) return 0;
  BarState& state = Bars()[{window, bar}];
  if (info->fMask & SIF_RANGE) {
    state.info.nMin = info->nMin;
    // A reversed range collapses to nMin, which keeps the lower bound of the clamp at or below the
    // upper one.
    state.info.nMax = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) state.info.nPage = info->nPage;
  if (info->fMask & SIF_POS) state.info.nPos = info->nPos;
  // Clamped even when no position was given, since a smaller range or larger page can leave the
  // old one outside.
  state.info.nPos = Clamp(state.info, state.info.nPos);
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    const bool can = CanScroll(state.info);
    if (info->fMask & SIF_DISABLENOSCROLL) {
      // Leaves shown as it was; only the enabled state follows the range here.
      state.enabled = can;
    } else {
      state.shown = can;
      state.enabled = true;
    }
  }
  return state.info.nPos;
}

bool GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  if (!ValidBar(window, bar) || !info) return false;
  const BarState* state = Find(window, bar);
  const SCROLLINFO current = state ? state->info : SCROLLINFO{};
  if (info->fMask & SIF_RANGE) {
    info->nMin = current.nMin;
    info->nMax = current.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = current.nPage;
  if (info->fMask & SIF_POS) info->nPos = current.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = current.nTrackPos;
  return true;
}

int SetScrollPos(HWND window, int bar, int position, bool) {
  if (!ValidBar(window, bar)) return 0;
  BarState& state = Bars()[{window, bar}];
  const int previous = state.info.nPos;
  state.info.nPos = Clamp(state.info, position);
  // Returns the old position, unlike SetScrollInfo, which returns the new one.
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  const BarState* state = ValidBar(window, bar) ? Find(window, bar) : nullptr;
  return state ? state->info.nPos : 0;
}

bool ShowScrollBar(HWND window, int bar, bool show) {
  if (!window) return false;
  for (int b : {SB_HORZ, SB_VERT}) {
    // A bar value other than these, such as SB_CTL, matches neither and changes nothing, though
    // the call still answers true.
    if (bar == b || bar == SB_BOTH) Bars()[{window, b}].shown = show;
  }
  return true;
}

bool EnableScrollBar(HWND window, int bar, UINT arrows) {
  if (!window) return false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar == b || bar == SB_BOTH) Bars()[{window, b}].enabled = arrows != ESB_DISABLE_BOTH;
  }
  return true;
}

bool IsScrollBarShown(HWND window, int bar) {
  const BarState* state = Find(window, bar);
  return state && state->shown;
}

bool IsScrollBarEnabled(HWND window, int bar) {
  const BarState* state = Find(window, bar);
  // A bar with no stored state counts as enabled, yet IsScrollBarShown reports it as not shown.
  return !state || state->enabled;
}

void SetScrollTrackPos(HWND window, int bar, int position) {
  if (!ValidBar(window, bar)) return;
  Bars()[{window, bar}].info.nTrackPos = position;
}

void ForgetScrollBars(HWND window) {
  // Keys hold the window pointer, so state left behind would pass to a new window created at the
  // same address.
  Bars().erase({window, SB_HORZ});
  Bars().erase({window, SB_VERT});
}
