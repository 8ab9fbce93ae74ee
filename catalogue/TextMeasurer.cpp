/*
 * Holds the installed measurer in one shared pointer and scales sizes from grid units to pixels
 * and back around each measurement.
 */
#include "catalogue/TextMeasurer.h"

namespace {
ITextMeasurer* g_measurer = nullptr;
constexpr float kPixelsPerGridUnit = 8.0f;
constexpr float kMaxMeasureWidth = 1000.0f;
}  // namespace

ITextMeasurer* GetTextMeasurer() { return g_measurer; }

// Only the pointer is replaced; the previous measurer is not deleted.
void SetTextMeasurer(ITextMeasurer* measurer) { g_measurer = measurer; }

Gdiplus::SizeF MeasureSymbolText(Gdiplus::Graphics* g, const CString& text, int fontRole, float size) {
  if (!g_measurer) return Gdiplus::SizeF();
  // Size 2 is measured as a 16-pixel font; the width limit is already in pixels, equal to 125 grid
  // units.
  Gdiplus::SizeF px = g_measurer->MeasureText(g, text, fontRole, size * kPixelsPerGridUnit, kMaxMeasureWidth);
  return Gdiplus::SizeF(px.Width / kPixelsPerGridUnit, px.Height / kPixelsPerGridUnit);
}
