#pragma once
// Rectangle, point and colour arithmetic of the drawing code. A rectangle whose width or height is
// exactly 0 counts as empty in the unions.
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdiplus/classes/Graphics.h"

class Window;

Gdiplus::RectF AlignRectInRect(const Gdiplus::RectF& item, const Gdiplus::RectF& container, int hAlign, int vAlign);
// The window's client rectangle; all zero for a null window.
CRect GetWndClientRect(const Window* window);

Gdiplus::Rect NormalizeRect(const Gdiplus::Rect& rect);
Gdiplus::RectF NormalizeRectF(const Gdiplus::RectF& rect);
Gdiplus::Rect UnionRect(const Gdiplus::Rect& a, const Gdiplus::Rect& b);
Gdiplus::RectF UnionRectF(const Gdiplus::RectF& a, const Gdiplus::RectF& b);
Gdiplus::RectF UnionRectPoint(const Gdiplus::RectF& r, const Gdiplus::PointF& p);
Gdiplus::PointF ScalePointF(const Gdiplus::PointF& point, float s);
Gdiplus::PointF ScalePointXY(const Gdiplus::PointF& a, const Gdiplus::PointF& b);
void ScalePoints(std::vector<Gdiplus::PointF>& points, float s);
Gdiplus::RectF ScaleRectF(const Gdiplus::RectF& rect, float s, bool scalePosition);

// Hue 0..360 degrees, saturation and value 0..255; alpha is ignored.
void RgbToHsv(Gdiplus::ARGB colour, int32_t& hue, int32_t& saturation, int32_t& value);
// Each channel c0 + (c1 - c0) * t, clamped to 0..255 and truncated; t itself is not clamped.
Gdiplus::ARGB InterpolateColor(Gdiplus::ARGB c0, Gdiplus::ARGB c1, float t);
