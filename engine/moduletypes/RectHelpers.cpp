/*
 * Converts floating-point rectangles to whole numbers and tests whether a point lies inside one.
 */
#include "engine/moduletypes/RectHelpers.h"

#include <cmath>

bool RectFContains(const Gdiplus::RectF& rect, Gdiplus::PointF point) {
  return rect.X <= point.X && point.X < rect.X + rect.Width && rect.Y <= point.Y && point.Y < rect.Y + rect.Height;
}

// Truncates the edge sums, unlike RectFToRectI: with X 1.6 and Width 1.6 the right edge is 3 here,
// but x 1 plus width 1 ends at 2 there.
CRect RectFToRect(const Gdiplus::RectF& rect) {
  return CRect(static_cast<int>(rect.X), static_cast<int>(rect.Y), static_cast<int>(rect.X + rect.Width),
               static_cast<int>(rect.Y + rect.Height));
}

Gdiplus::Rect RectFToRectI(const Gdiplus::RectF& rect) {
  return Gdiplus::Rect(static_cast<int>(rect.X), static_cast<int>(rect.Y), static_cast<int>(rect.Width),
                       static_cast<int>(rect.Height));
}

Gdiplus::RectF RoundRectF(const Gdiplus::RectF& rect) {
  return Gdiplus::RectF(std::round(rect.X), std::round(rect.Y), std::round(rect.Width), std::round(rect.Height));
}
