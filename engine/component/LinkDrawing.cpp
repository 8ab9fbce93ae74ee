// Drawing of a link: the wire as a cardinal curve through its bend points (or a straight line),
// kept clear of the two pins, the arrow before the target and the order ticks at both ends.
#include <cmath>
#include <vector>

#include "engine/core/EngineSettings.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/component/LinkCurve.h"
#include "engine/component/LinkPoints.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/themes/Theme.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

constexpr int kLinkDefault = 581, kLinkWidth = 582, kLinkDragging = 584;
constexpr int kTickLength = 590, kTickWidth = 591, kTickSpace = 592, kTickColour = 593, kLinkError = 594;
constexpr float kEmpty = 1.1920929e-7f;  // intersections at most this wide count as empty

float Distance(PointF a, PointF b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Unit vector from a towards b; zero when they coincide.
PointF UnitTowards(PointF a, PointF b) {
  const float d = Distance(a, b);
  return d > 0 ? PointF((b.X - a.X) / d, (b.Y - a.Y) / d) : PointF(0, 0);
}

bool MeetsClip(const RectF& area, const RectF* clip) {
  if (!clip) return true;
  const float left = std::max(area.X, clip->X), top = std::max(area.Y, clip->Y);
  const float right = std::min(area.X + area.Width, clip->X + clip->Width);
  const float bottom = std::min(area.Y + area.Height, clip->Y + clip->Height);
  return right - left > kEmpty && bottom - top > kEmpty;
}

// Ticks along u from p: count of them, the first P from p.
void DrawTicks(Gdiplus::Graphics* g, PointF p, PointF u, int count, float firstGap, float s) {
  if (count <= 0) return;
  const float length = GetSchematicThemeValue(kTickLength).m_float * s;
  const float space = GetSchematicThemeValue(kTickSpace).m_float * s;
  Gdiplus::Pen pen(Gdiplus::Color(GetSchematicThemeValue(kTickColour).m_argb),
                   GetSchematicThemeValue(kTickWidth).m_float * s);
  for (int k = 0; k < count; ++k) {
    const float P = (space + length) * static_cast<float>(k) + 1 + firstGap;
    const float Q = P - 1 + length;
    g->DrawLine(&pen, p.X + P * u.X, p.Y + P * u.Y, p.X + Q * u.X, p.Y + Q * u.Y);
  }
}

// The point of segment a → b (a inside the circle, b outside) where it crosses the circle.
PointF Crossing(PointF a, PointF b, PointF centre, float radius) {
  float lo = 0, hi = 1;
  for (int k = 0; k < 24; ++k) {
    const float mid = (lo + hi) / 2;
    const PointF p(a.X + (b.X - a.X) * mid, a.Y + (b.Y - a.Y) * mid);
    (Distance(p, centre) < radius ? lo : hi) = mid;
  }
  return PointF(a.X + (b.X - a.X) * hi, a.Y + (b.Y - a.Y) * hi);
}

// The polyline from where it leaves the first circle to where it enters the second one for the
// last time; empty when nothing lies outside both.
std::vector<PointF> CutAtCircles(const std::vector<PointF>& p, PointF c1, float r1, PointF c2, float r2) {
  const size_t n = p.size();
  if (n < 2) return {};
  // First segment whose far end lies outside the first circle, last one whose near end lies
  // outside the second.
  size_t f = 0;
  while (f + 1 < n && Distance(p[f + 1], c1) < r1) ++f;
  if (f + 1 >= n) return {};
  size_t b = n - 2;
  while (b > 0 && Distance(p[b], c2) < r2) --b;
  if (Distance(p[b], c2) < r2 || f > b) return {};
  const PointF from = Distance(p[f], c1) < r1 ? Crossing(p[f], p[f + 1], c1, r1) : p[f];
  const PointF to = Distance(p[b + 1], c2) < r2 ? Crossing(p[b + 1], p[b], c2, r2) : p[b + 1];
  if (f == b && Distance(p[f], from) >= Distance(p[f], to)) return {};
  std::vector<PointF> out{from};
  for (size_t k = f + 1; k <= b; ++k) out.push_back(p[k]);
  out.push_back(to);
  return out;
}

}  // namespace

void CLink::Draw(Gdiplus::Graphics* g, float s, const RectF* clip, bool dragging, float dragX, float dragY,
                 float level) {
  if (!m_pSource || !m_pTarget || s == 0.0f) return;
  const Gdiplus::Point sp = m_pSource->GetPinPos(), tp = m_pTarget->GetPinPos();
  const PointF start(static_cast<float>(sp.X) * s, static_cast<float>(sp.Y) * s);
  PointF end(static_cast<float>(tp.X) * s, static_cast<float>(tp.Y) * s);
  if (dragging && dragX > 0 && dragY > 0) end = PointF(dragX, dragY);
  if (start.X == end.X && start.Y == end.Y) return;

  const float tension = HasFlag(Straight) ? 0.0f : EngineSettings().GetLinkCurvature();
  std::vector<PointF> wire;  // pixels: start, the bend points, end
  std::vector<PointF> flat = {start, end};  // the flattened curve
  PointF arrowBase = start, sourceDirection = end;
  if (m_pPoints) {
    wire.push_back(start);
    for (int i = 0; i < m_pPoints->GetCount(); ++i)
      wire.emplace_back(static_cast<float>(m_pPoints->GetX(i)) * s, static_cast<float>(m_pPoints->GetY(i)) * s);
    wire.push_back(end);
    if (clip) {
      Gdiplus::GraphicsPath path;
      AddLinkCurve(path, wire, tension);
      RectF bounds;
      path.GetBounds(&bounds);
      const RectF area(bounds.X - s, bounds.Y - s, bounds.Width + 2 * s, bounds.Height + 2 * s);
      if (!MeetsClip(area, clip)) return;
    }
    flat = FlattenLinkCurve(wire, tension, s);
    if (!flat.empty()) {
      arrowBase = flat.front();
      for (size_t i = flat.size() >= 2 ? flat.size() - 1 : 0; i-- > 0;) {
        if (Distance(flat[i], end) >= 2 * s) {
          arrowBase = flat[i];
          break;
        }
      }
      if (flat.size() >= 2) sourceDirection = flat[1];
    }
  } else {
    const RectF area(std::min(start.X, end.X) - s, std::min(start.Y, end.Y) - s, std::fabs(end.X - start.X) + 2 * s,
                     std::fabs(end.Y - start.Y) + 2 * s);
    if (!MeetsClip(area, clip)) return;
  }

  // Colour and dash from the drag and limit flags.
  const bool triggerLimit = HasFlag(TriggerLimitReached), valueLimit = HasFlag(ValueLimitReached);
  Gdiplus::ARGB colour;
  if (dragging) {
    colour = GetSchematicThemeValue(kLinkDragging).m_argb;
  } else if (triggerLimit || valueLimit) {
    colour = GetSchematicThemeValue(kLinkError).m_argb;
  } else {
    colour = GetWireColour(level);
    if (colour == 0) colour = GetSchematicThemeValue(kLinkDefault).m_argb;
  }
  Gdiplus::Pen pen(Gdiplus::Color(colour), GetSchematicThemeValue(kLinkWidth).m_float * s);
  if (dragging || (triggerLimit && !valueLimit))
    pen.SetDashStyle(Gdiplus::DashStyleDash);
  else if (triggerLimit && valueLimit)
    pen.SetDashStyle(Gdiplus::DashStyleDashDot);
  else if (valueLimit)
    pen.SetDashStyle(Gdiplus::DashStyleDot);

  // The wire stops short of both pins: it is left out inside a circle of 1.2 units around the
  // start and of 2.05 units around the end. The drawn polyline is cut at those circles rather
  // than clipped, because the drawing layer lets dashed pens through an excluding clip.
  const std::vector<PointF> cut = CutAtCircles(flat, start, 1.2f * s, end, 2.05f * s);
  if (cut.size() >= 2) g->DrawLines(&pen, cut.data(), static_cast<int>(cut.size()));

  // The arrow: from 2.4 to 1.4 steps of 0.85 units before the end, along base → end.
  const PointF u = UnitTowards(arrowBase, end);
  const PointF d(u.X * 0.85f * s, u.Y * 0.85f * s);
  Gdiplus::Pen arrow(Gdiplus::Color(colour), 0.5f * s);
  arrow.SetEndCap(Gdiplus::LineCapArrowAnchor);
  g->DrawLine(&arrow, end.X - 2.4f * d.X, end.Y - 2.4f * d.Y, end.X - 1.4f * d.X, end.Y - 1.4f * d.Y);

  // Order ticks: how many links stand before this one in each connector's list.
  DrawTicks(g, start, UnitTowards(start, sourceDirection), m_sourcePosition, 1.2f * s, s);
  DrawTicks(g, end, UnitTowards(end, arrowBase), m_targetPosition, 2.2f * s, s);
}
