// The link handle: geometry of a link's curve, hit tests and bend-point edits; link candidates.
#include "editor/handle/LinkHandle.h"

#include <algorithm>
#include <cmath>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/component/LinkCurve.h"
#include "engine/component/LinkPoints.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/modules/InstCustom.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/ui/window/Pointer.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr int kLinkWidthId = 582;
constexpr int kBendPointProximityId = 587;
// Distance gives this for a handle without a link. It is so large that a search for the smallest
// distance passes over it.
constexpr float kNoLink = 1e38f;
constexpr int kVkShift = 0x10, kVkControl = 0x11;

// A missing connector counts as a pin at the origin, so a path built from a link has both ends
// even when one side is not connected.
PointF PinOf(CConnectorBase* c) {
  if (!c) return PointF(0, 0);
  const Gdiplus::Point p = c->GetPinPos();
  return PointF(static_cast<float>(p.X), static_cast<float>(p.Y));
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int16_t RoundHalfAway(float v) { return static_cast<int16_t>(std::round(v)); }

// The clamp comes before the cast, so the result stays within 0 to 32767: -3.2 gives 0 and 40000
// gives 32767.
int16_t RoundClamped(float v) { return static_cast<int16_t>(std::clamp(std::round(v), 0.0f, 32767.0f)); }

// Squared distance from q to the segment a..b.
float SegmentDistance2(PointF q, PointF a, PointF b) {
  const float sx = b.X - a.X, sy = b.Y - a.Y;
  const float rx = q.X - a.X, ry = q.Y - a.Y;
  const float l2 = sx * sx + sy * sy;
  // t is where q projects onto the segment, 0 at a and 1 at b. A segment of zero length takes t =
  // 0, which avoids the division and measures to a.
  float t = l2 > 0 ? (rx * sx + ry * sy) / l2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  // With a = (0, 0), b = (10, 0) and q = (3, 4), t is 0.3, the offset is (0, 4) and the result is
  // 16.
  const float dx = rx - t * sx, dy = ry - t * sy;
  return dx * dx + dy * dy;
}

// True when q lies within half the width of the polyline.
bool NearPolyline(const std::vector<PointF>& line, PointF q, float width) {
  // Half the width, squared, to compare with squared distances without taking roots: a width of 6
  // gives 9, a reach of 3 to each side.
  const float r2 = width * width * 0.25f;
  // One point makes no segment for the loop below, so it is tested as a segment that starts and
  // ends there.
  if (line.size() == 1) return SegmentDistance2(q, line[0], line[0]) <= r2;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (SegmentDistance2(q, line[i], line[i + 1]) <= r2) return true;
  return false;
}

}  // namespace

// --- Queries -----------------------------------------------------------------------------------

std::vector<PointF> CLinkHandle::GetPathPoints() const {
  std::vector<PointF> points;
  if (!link) return points;
  points.push_back(PinOf(link->GetSource()));
  GetBendPoints(points);
  points.push_back(PinOf(link->GetTarget()));
  return points;
}

// Appends to out without clearing it. GetPathPoints relies on this to put the bend points after
// the source pin it has already added.
void CLinkHandle::GetBendPoints(std::vector<PointF>& out) const {
  const CLinkPoints* points = link ? link->GetPoints() : nullptr;
  if (!points) return;
  for (int i = 0; i < points->GetCount(); ++i)
    out.emplace_back(static_cast<float>(points->GetX(i)), static_cast<float>(points->GetY(i)));
}

std::vector<PointF> CLinkHandle::GetScaledBendPoints(float scale) const {
  std::vector<PointF> points;
  GetBendPoints(points);
  for (PointF& p : points) p = PointF(p.X * scale, p.Y * scale);
  return points;
}

// Tests that the points object exists, not how many points it holds. RemovePoint and SetPoints
// therefore delete the object when no points remain.
bool CLinkHandle::HasBendPoints() const { return link && link->GetPoints(); }
bool CLinkHandle::IsStraight() const { return link && link->HasFlag(CLink::Straight); }
bool CLinkHandle::HasLimitMark() const {
  return link && (link->HasFlag(CLink::TriggerLimitReached) || link->HasFlag(CLink::ValueLimitReached));
}
void CLinkHandle::ToggleStraight() const {
  if (link) link->SetStraight(!IsStraight());
}
// The bounds, the distance and the hit tests all take their tension from here, so they work on the
// same curve.
float CLinkHandle::GetTension() const { return IsStraight() ? 0.0f : EngineSettings().GetLinkCurvature(); }
PointF CLinkHandle::GetSourcePinPos() const { return link ? PinOf(link->GetSource()) : PointF(0, 0); }
PointF CLinkHandle::GetTargetPinPos() const { return link ? PinOf(link->GetTarget()) : PointF(0, 0); }
CInstHandle CLinkHandle::GetSourceOwner() const {
  return CInstHandle(link && link->GetSource() ? link->GetSource()->GetOwner() : nullptr);
}
CInstHandle CLinkHandle::GetTargetOwner() const {
  return CInstHandle(link && link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr);
}
int CLinkHandle::GetSourcePosition() const { return link ? link->GetSourcePosition() : -1; }
int CLinkHandle::GetTargetPosition() const { return link ? link->GetTargetPosition() : -1; }
int CLinkHandle::GetTargetIndex() const { return link ? link->GetTargetIndex() : -1; }
int CLinkHandle::GetSourcePinIndex() const { return link ? link->GetSourcePinIndex() : -1; }
// Type 0 stands for both a missing link and a missing connector.
int CLinkHandle::GetSourceType() const { return link && link->GetSource() ? link->GetSource()->GetDataType() : 0; }
int CLinkHandle::GetTargetType() const { return link && link->GetTarget() ? link->GetTarget()->GetDataType() : 0; }

std::vector<PointF> CLinkHandle::ScaledPath(float scale) const {
  std::vector<PointF> points = GetPathPoints();
  for (PointF& p : points) p = PointF(p.X * scale, p.Y * scale);
  return points;
}

// The 4 pixels are added after scaling, so a link stays easy to hit when zoomed out: a theme width
// of 2 at scale 0.5 gives 5, which is 2.5 pixels to each side of the curve.
float CLinkHandle::PenWidth(float scale) const {
  return GetSchematicThemeValue(kLinkWidthId).m_float * scale + 4.0f;
}

RectF CLinkHandle::GetBounds(float scale) const {
  if (!link) return RectF();
  const std::vector<PointF> points = GetPathPoints();
  RectF r;
  // A curve through bend points can swing outside the box of its points, so it is measured as a
  // path. Otherwise the two pins span the box: pins at (10, 40) and (30, 20) give (10, 20) sized
  // 20 by 20, and at scale 2 (20, 40) sized 40 by 40. The pen width is not included.
  if (HasBendPoints()) {
    Gdiplus::GraphicsPath path;
    AddLinkCurve(path, points, GetTension());
    path.GetBounds(&r);
  } else {
    const PointF a = points.front(), b = points.back();
    r = RectF(std::min(a.X, b.X), std::min(a.Y, b.Y), std::fabs(b.X - a.X), std::fabs(b.Y - a.Y));
  }
  return RectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale);
}

float CLinkHandle::Distance(PointF q, float scale, PointF* nearest, PointF* normal) const {
  if (!link) {
    if (nearest) *nearest = PointF(0, 0);
    if (normal) *normal = PointF(0, 1);
    return kNoLink;
  }
  const std::vector<PointF> p = FlattenLinkCurve(ScaledPath(scale), GetTension(), scale);
  const size_t n = p.size();
  auto d2 = [&](PointF a) { return (q.X - a.X) * (q.X - a.X) + (q.Y - a.Y) * (q.Y - a.Y); };
  PointF bestPoint, direction;
  float best;
  // The search starts from the nearer end of the curve, so the point and the normal have values
  // even if no segment comes closer.
  const float d0 = d2(p[0]), dn = d2(p[n - 1]);
  // Equal distances choose the last point. A curve of one point always lands here, so the other
  // branch can read p[1].
  if (dn <= d0) {
    bestPoint = p[n - 1];
    direction = n >= 2 ? PointF(p[n - 1].X - p[n - 2].X, p[n - 1].Y - p[n - 2].Y) : PointF(0, 0);
    best = dn;
  } else {
    bestPoint = p[0];
    direction = PointF(p[1].X - p[0].X, p[1].Y - p[0].Y);
    best = d0;
  }
  // A quarter turn of the direction: (3, 0) becomes (0, -3), and (0, -1) once divided by its
  // length. The small floor keeps that division finite for a zero direction, whose normal comes
  // out as (0, 0).
  PointF nrm(direction.Y, -direction.X);
  float length2 = std::max(direction.X * direction.X + direction.Y * direction.Y, 1e-12f);
  // Squared distances to every segment, the last one included; a projection outside a segment
  // counts at the segment's nearer end, so that corners of the flattened curve are measured too.
  for (size_t i = 0; i + 1 < n; ++i) {
    const PointF s(p[i + 1].X - p[i].X, p[i + 1].Y - p[i].Y);
    const PointF r(q.X - p[i].X, q.Y - p[i].Y);
    const float l = std::max(s.X * s.X + s.Y * s.Y, 1e-12f);
    const float t = std::clamp((r.X * s.X + r.Y * s.Y) / l, 0.0f, 1.0f);
    const PointF at(p[i].X + s.X * t, p[i].Y + s.Y * t);
    const float m = d2(at);
    // Only a strictly closer point replaces the best one, so on a tie the earlier point keeps its
    // normal.
    if (m < best) {
      bestPoint = at;
      nrm = PointF(s.Y, -s.X);
      // Kept together with nrm, since the normal is divided by the length of its own segment after
      // the loop.
      length2 = l;
      best = m;
    }
  }
  const float len = std::sqrt(length2);
  if (nearest) *nearest = bestPoint;
  if (normal) *normal = PointF(nrm.X / len, nrm.Y / len);
  return std::sqrt(best);
}

// Segment i runs from path point i to i + 1, so segment 0 leaves the source pin. Where segments
// overlap within the pen width, the lowest index wins.
int CLinkHandle::HitSegment(PointF point, float scale) const {
  if (!link) return -1;
  const std::vector<PointF> path = ScaledPath(scale);
  if (path.size() < 2) return -1;
  const float tension = GetTension(), width = PenWidth(scale);
  for (int i = 0; i + 1 < static_cast<int>(path.size()); ++i)
    if (NearPolyline(FlattenLinkCurve(path, tension, scale, i), point, width)) return i;
  return -1;
}

bool CLinkHandle::HitTestInCurrentModule(PointF point, float scale) const {
  if (!link || !link->GetParent()) return false;
  IEngineServices* engine = link->GetParent()->GetEngine();
  if (!engine || !engine->IsCurrentModule(link->GetParent())) return false;
  return NearPolyline(FlattenLinkCurve(ScaledPath(scale), GetTension(), scale), point, PenWidth(scale));
}

int CLinkHandle::HitBendPoint(PointF point, float scale, PointF* at) const {
  const std::vector<PointF> bends = GetScaledBendPoints(scale);
  // Half the side of a square around each bend point. It scales with the view, and the first point
  // whose square holds the position wins.
  const float half = GetSchematicThemeValue(kBendPointProximityId).m_float * scale;
  for (size_t i = 0; i < bends.size(); ++i) {
    if (point.X >= bends[i].X - half && point.X <= bends[i].X + half && point.Y >= bends[i].Y - half &&
        point.Y <= bends[i].Y + half) {
      if (at) *at = bends[i];
      return static_cast<int>(i);
    }
  }
  return -1;
}

// --- Bend-point edits --------------------------------------------------------------------------

int CLinkHandle::InsertPointAt(PointF point, float scale) const {
  const int index = HitSegment(point, scale);
  if (index < 0) return -1;
  // A hit implies a link, so no null check is needed here. A link without bend points gets its
  // points object now.
  CLinkPoints* points = link->EnsurePoints();
  // Back from pixels to grid units: 125 at scale 2 is 62.5 and becomes 63.
  const Gdiplus::Point p(RoundHalfAway(point.X / scale), RoundHalfAway(point.Y / scale));
  // Path point 0 is the source pin, so segment i ends at bend point i and the new point takes that
  // index. With two bend points, a hit on segment 2 equals the count, so the point is appended.
  if (index < points->GetCount())
    points->InsertPoint(index, p);
  else
    points->Add(p);
  // The high bit of the key state tells that the key is down.
  const bool shiftAndCtrl = (GetKeyState(kVkShift) & 0x8000) != 0 && (GetKeyState(kVkControl) & 0x8000) != 0;
  if (points->GetCount() == 1 && shiftAndCtrl) link->SetStraight(true);
  return index;
}

void CLinkHandle::RemovePoint(int index) const {
  CLinkPoints* points = link ? link->GetPoints() : nullptr;
  if (!points || index < 0 || index >= points->GetCount()) return;
  points->RemovePoint(index);
  if (points->GetCount() == 0) link->DeletePoints();
}

void CLinkHandle::SetPoint(int index, PointF point, float scale) const {
  CLinkPoints* points = link ? link->GetPoints() : nullptr;
  if (!points || index < 0 || index >= points->GetCount()) return;
  points->SetPoint(index, Gdiplus::Point(RoundClamped(point.X / scale), RoundClamped(point.Y / scale)));
}

void CLinkHandle::OffsetPoints(float dx, float dy) const {
  CLinkPoints* points = link ? link->GetPoints() : nullptr;
  // Truncation drops the fraction towards zero: 1.9 moves by 1 and -1.9 by -1.
  if (points) points->Offset(static_cast<int16_t>(std::trunc(dx)), static_cast<int16_t>(std::trunc(dy)));
}

void CLinkHandle::SetPoints(const std::vector<PointF>& list, float scale) const {
  if (!link) return;
  if (list.empty()) {
    link->DeletePoints();
    return;
  }
  CLinkPoints* points = link->EnsurePoints();
  points->Clear();
  for (const PointF& p : list) points->Add(Gdiplus::Point(RoundHalfAway(p.X / scale), RoundHalfAway(p.Y / scale)));
}

// --- Candidates --------------------------------------------------------------------------------

void SLinkCandidate::Set(const CInstHandle& from, int fromIndex, const CInstHandle& to, int toIndex) {
  source = from;
  target = to;
  sourceIndex = fromIndex;
  targetIndex = toIndex;
}

void SLinkCandidate::Reset() { *this = SLinkCandidate(); }

bool SLinkCandidate::Equals(const SLinkCandidate& other) const {
  // Candidates are equal when they name the same instances and pins; positions play no part.
  return source.inst == other.source.inst && target.inst == other.target.inst && sourceIndex == other.sourceIndex &&
         targetIndex == other.targetIndex;
}

PointF SLinkCandidate::GetSourcePinPos(float scale) const { return source.GetPinPosition(sourceIndex, scale); }

PointF SLinkCandidate::GetTargetPinPos(float scale) const { return target.GetPinPosition(targetIndex, scale); }
