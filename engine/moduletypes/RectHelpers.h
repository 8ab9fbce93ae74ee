#pragma once
// Rectangle helpers of module geometry and the schematic window.
#include "platform/base/Geometry.h"

// x <= px < x + width and y <= py < y + height.
bool RectFContains(const Gdiplus::RectF& rect, Gdiplus::PointF point);
// Left, top, right, bottom, each truncated.
CRect RectFToRect(const Gdiplus::RectF& rect);
// x, y, width and height, each truncated.
Gdiplus::Rect RectFToRectI(const Gdiplus::RectF& rect);
// Each of the four values rounded to the nearest whole number.
Gdiplus::RectF RoundRectF(const Gdiplus::RectF& rect);
