#pragma once
// Small drawing steps shared by the sequencer window's parts, rows and clips. Axis-aligned 1-pixel
// lines are filled as 1-pixel rectangles so that they cover exactly one pixel row or column.
#include <cstdint>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/themes/Theme.h"

namespace seqdraw {

inline Gdiplus::ARGB UiColour(UiThemeId id) { return GetUiThemeValue(id).m_argb; }

inline void Fill(Gdiplus::Graphics* g, const Gdiplus::RectF& r, Gdiplus::ARGB colour) {
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  g->FillRectangle(&brush, r);
}

// A 1-pixel line across [x, x + width) on pixel row y.
inline void HLine(Gdiplus::Graphics* g, float x, float y, float width, Gdiplus::ARGB colour) {
  Fill(g, Gdiplus::RectF(x, y, width, 1.0f), colour);
}

// A 1-pixel line down [y, y + height) on pixel column x.
inline void VLine(Gdiplus::Graphics* g, float x, float y, float height, Gdiplus::ARGB colour) {
  Fill(g, Gdiplus::RectF(x, y, 1.0f, height), colour);
}

}  // namespace seqdraw
