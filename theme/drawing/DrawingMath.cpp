/*
 * Pure helpers for geometry and colour, without shared state. The integer and float rectangle
 * functions are thin wrappers over common templates, so a change to Normalized or United affects
 * both kinds.
 */
#include "theme/drawing/DrawingMath.h"

#include <algorithm>

#include "platform/ui/window/Window.h"

using namespace Gdiplus;

namespace {

// 0 aligns to the start, 2 to the end and any other value centres. An item of 20 in a length of
// 100 starting at 10 lands at 10, 90 or 50.
float AlignedStart(float start, float length, float itemLength, int align) {
  if (align == 0) return start;
  if (align == 2) return start + length - itemLength;
  return start + (length - itemLength) * 0.5f;
}

template <class R>
R Normalized(const R& r) {
  R n = r;
  // The origin must move before the sign flips: X 10 with Width -4 becomes X 6 with Width 4.
  if (n.Width < 0) n.X += n.Width, n.Width = -n.Width;
  if (n.Height < 0) n.Y += n.Height, n.Height = -n.Height;
  return n;
}

template <class R>
R United(const R& a, const R& b) {
  // Without these returns an empty rectangle at the origin would stretch the union to (0, 0).
  // Negative sizes do not count as empty, so such rectangles need normalizing first.
  if (a.Width == 0 || a.Height == 0) return b;
  if (b.Width == 0 || b.Height == 0) return a;
  const auto left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
  const auto right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
  return R(left, top, right - left, bottom - top);
}

}  // namespace

RectF AlignRectInRect(const RectF& item, const RectF& container, int hAlign, int vAlign) {
  return RectF(AlignedStart(container.X, container.Width, item.Width, hAlign),
               AlignedStart(container.Y, container.Height, item.Height, vAlign), item.Width, item.Height);
}

Rect NormalizeRect(const Rect& rect) { return Normalized(rect); }
RectF NormalizeRectF(const RectF& rect) { return Normalized(rect); }
Rect UnionRect(const Rect& a, const Rect& b) { return United(a, b); }
RectF UnionRectF(const RectF& a, const RectF& b) { return United(a, b); }

// Unlike the unions above, an empty rectangle still counts here: its position is joined with the
// point.
RectF UnionRectPoint(const RectF& r, const PointF& p) {
  const float x = std::min(p.X, r.X), y = std::min(p.Y, r.Y);
  return RectF(x, y, std::max(r.X + r.Width, p.X) - x, std::max(r.Y + r.Height, p.Y) - y);
}

PointF ScalePointF(const PointF& point, float s) { return PointF(point.X * s, point.Y * s); }
PointF ScalePointXY(const PointF& a, const PointF& b) { return PointF(a.X * b.X, a.Y * b.Y); }
void ScalePoints(std::vector<PointF>& points, float s) {
  for (PointF& p : points) p = ScalePointF(p, s);
}

RectF ScaleRectF(const RectF& rect, float s, bool scalePosition) {
  return RectF(scalePosition ? rect.X * s : rect.X, scalePosition ? rect.Y * s : rect.Y, rect.Width * s,
               rect.Height * s);
}

void RgbToHsv(ARGB colour, int32_t& hue, int32_t& saturation, int32_t& value) {
  const double r = ((colour >> 16) & 0xFF) / 255.0, g = ((colour >> 8) & 0xFF) / 255.0, b = (colour & 0xFF) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  const double s = max > 0 ? delta / max : 0.0;
  double h = 0;
  if (delta > 0) {
    // The second test in each condition lets exactly one branch run when two channels share the
    // maximum. Yellow skips the first and gets (0 - 1) + 2 = 1, so 60 degrees; magenta takes only
    // the first and gets -1, so -60, which wraps to 300.
    if (max == r && max != g) h = (g - b) / delta;
    if (max == g && max != b) h += (b - r) / delta + 2;
    if (max == b && max != r) h += (r - g) / delta + 4;
    h *= 60;
    while (h < 0) h += 360;
    while (h > 360) h -= 360;
  }
  hue = static_cast<int32_t>(h + 0.5);
  saturation = static_cast<int32_t>(s * 255 + 0.5);
  value = static_cast<int32_t>(max * 255 + 0.5);
}

ARGB InterpolateColor(ARGB c0, ARGB c1, float t) {
  ARGB out = 0;
  // Goes through all four bytes, so alpha is interpolated like the colours. From 10 to 20 at t =
  // 0.55 gives 15.5, stored as 15.
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((c0 >> shift) & 0xFF), b = static_cast<float>((c1 >> shift) & 0xFF);
    float v = a + (b - a) * t;
    if (v > 255) v = 255;
    // Written as a negation so that NaN also becomes 0 before the conversion to int, which would
    // be undefined for it.
    if (!(v > 0)) v = 0;
    out |= static_cast<ARGB>(static_cast<int>(v)) << shift;
  }
  return out;
}

CRect GetWndClientRect(const Window* window) { return window ? window->GetClientRect() : CRect(0, 0, 0, 0); }
