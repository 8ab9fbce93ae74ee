/*
 * Wraps a native GDI+ path handle and forwards drawing, editing and query calls to it, with the
 * handle freed in the destructor. Widen and Outline work differently: each flattens a clone,
 * computes new geometry from it, builds a second native path and puts that in place of m_native as
 * the last step. Widen cuts the flattened points into figures and adds a polygon for each segment,
 * join and cap. Outline goes through a region and adds the rectangles read back from it. An early
 * error return in either leaves the current path as it was.
 */
#include "platform/gdiplus/classes/GraphicsPath.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Matrix.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/StringFormat.h"

namespace Gdiplus {

// GDI+ must be started before the first native call, so the startup comes ahead of GdipCreatePath.
// m_native is null until then, which is what the destructor tests for.
GraphicsPath::GraphicsPath(FillMode fillMode) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreatePath, fillMode, &m_native);
}

GraphicsPath::~GraphicsPath() {
  if (m_native) CheckReleaseStatus(GdipDeletePath(m_native), "GdipDeletePath");
}

// The caller owns the returned object and must delete it; Widen and Outline hold it in a
// unique_ptr. The private constructor adopts the cloned handle, so the two objects never share one
// native path. Null means that the native clone failed.
GraphicsPath* GraphicsPath::Clone() const {
  GpPath* clone = nullptr;
  if (TW_GDIP(GdipClonePath, m_native, &clone) != Ok) return nullptr;
  return new GraphicsPath(clone);
}

Status GraphicsPath::Reset() { return TW_GDIP(GdipResetPath, m_native); }

FillMode GraphicsPath::GetFillMode() const {
  // Alternate is the answer when the native call fails without writing a mode.
  FillMode mode = FillModeAlternate;
  TW_GDIP(GdipGetPathFillMode, m_native, &mode);
  return mode;
}

Status GraphicsPath::SetFillMode(FillMode mode) { return TW_GDIP(GdipSetPathFillMode, m_native, mode); }

INT GraphicsPath::GetPointCount() const {
  INT count = 0;
  TW_GDIP(GdipGetPointCount, m_native, &count);
  return count;
}

// Asks for the count first, then lets the native call fill a buffer of that size. A path without
// points skips the second call, and a failed read gives an empty vector rather than a row of zero
// points.
std::vector<PointF> GraphicsPath::GetPathPoints() const {
  std::vector<PointF> points(static_cast<size_t>(GetPointCount()));
  if (!points.empty() && TW_GDIP(GdipGetPathPoints, m_native, points.data(), static_cast<INT>(points.size())) != Ok) points.clear();
  return points;
}

// Entry i belongs to point i of GetPathPoints, a pairing SplitFigures relies on. The path must
// therefore not change between the two calls.
std::vector<BYTE> GraphicsPath::GetPathTypes() const {
  std::vector<BYTE> types(static_cast<size_t>(GetPointCount()));
  if (!types.empty() && TW_GDIP(GdipGetPathTypes, m_native, types.data(), static_cast<INT>(types.size())) != Ok) types.clear();
  return types;
}

Status GraphicsPath::GetLastPoint(PointF* point) const { return TW_GDIP(GdipGetPathLastPoint, m_native, point); }
Status GraphicsPath::StartFigure() { return TW_GDIP(GdipStartPathFigure, m_native); }
Status GraphicsPath::CloseFigure() { return TW_GDIP(GdipClosePathFigure, m_native); }
Status GraphicsPath::CloseAllFigures() { return TW_GDIP(GdipClosePathFigures, m_native); }
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2) { return TW_GDIP(GdipAddPathLine, m_native, x1, y1, x2, y2); }
Status GraphicsPath::AddLines(const PointF* points, INT count) { return TW_GDIP(GdipAddPathLine2, m_native, points, count); }
Status GraphicsPath::AddArc(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  return TW_GDIP(GdipAddPathArc, m_native, x, y, w, h, start, sweep);
}
Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
  return TW_GDIP(GdipAddPathBezier, m_native, x1, y1, x2, y2, x3, y3, x4, y4);
}
Status GraphicsPath::AddBeziers(const PointF* points, INT count) { return TW_GDIP(GdipAddPathBeziers, m_native, points, count); }
Status GraphicsPath::AddCurve(const PointF* points, INT count, REAL tension) {
  return TW_GDIP(GdipAddPathCurve2, m_native, points, count, tension);
}
// A spline through count points has count - 1 segments, so offset + numberOfSegments may be at
// most count - 1. With 4 points and offset 1, 2 segments pass (3 < 4) and 3 are refused (4 >= 4).
// The sum is taken in 64 bits because two large INT values could overflow.
Status GraphicsPath::AddCurve(const PointF* points, INT count, INT offset, INT numberOfSegments, REAL tension) {
  // libgdiplus checks the segment count but not a negative offset, and would read before the points.
  if (!points || offset < 0 || numberOfSegments < 1 || int64_t{offset} + numberOfSegments >= count) {
    return SetStatus(InvalidParameter, "GdipAddPathCurve3");
  }
  return TW_GDIP(GdipAddPathCurve3, m_native, points, count, offset, numberOfSegments, tension);
}
Status GraphicsPath::AddClosedCurve(const PointF* points, INT count, REAL tension) {
  return TW_GDIP(GdipAddPathClosedCurve2, m_native, points, count, tension);
}
Status GraphicsPath::AddRectangle(const RectF& r) { return TW_GDIP(GdipAddPathRectangle, m_native, r.X, r.Y, r.Width, r.Height); }
Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL w, REAL h) { return TW_GDIP(GdipAddPathEllipse, m_native, x, y, w, h); }
Status GraphicsPath::AddPie(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep) {
  return TW_GDIP(GdipAddPathPie, m_native, x, y, w, h, start, sweep);
}
Status GraphicsPath::AddPolygon(const PointF* points, INT count) { return TW_GDIP(GdipAddPathPolygon, m_native, points, count); }
// A null path is handed on as a null handle, leaving the native call to answer for it.
Status GraphicsPath::AddPath(const GraphicsPath* path, bool connect) {
  return TW_GDIP(GdipAddPathPath, m_native, path ? path->m_native : nullptr, connect ? 1 : 0);
}
Status GraphicsPath::AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layout, const StringFormat* format) {
  return TW_GDIP(GdipAddPathString, m_native, text, length, family ? family->Native() : nullptr, style, emSize, &layout,
                 format ? format->Native() : nullptr);
}
Status GraphicsPath::Transform(const Matrix* matrix) {
  return TW_GDIP(GdipTransformPath, m_native, matrix ? matrix->Native() : nullptr);
}
Status GraphicsPath::Flatten(const Matrix* matrix, REAL flatness) {
  return TW_GDIP(GdipFlattenPath, m_native, matrix ? matrix->Native() : nullptr, flatness);
}
// libgdiplus leaves GdipWidenPath and GdipWindingModeOutline unimplemented (the first even answers
// Ok), so both are built here from the flattened figures.
namespace {

// A run of points without consecutive duplicates. When closed is set, an edge also runs from the
// last point back to the first, which is not stored as an extra point.
struct Figure {
  std::vector<PointF> points;
  bool closed = false;
};

// A start-type point opens a new figure; the figures.empty() test does so too when the list begins
// with another type, so back() is valid. Points equal to their predecessor are dropped, as they
// give a segment no direction. A, A, B typed start, line, line with the close flag become one
// closed figure {A, B}. Each figure returned holds at least one point.
std::vector<Figure> SplitFigures(const std::vector<PointF>& points, const std::vector<BYTE>& types) {
  std::vector<Figure> figures;
  for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
    if ((types[i] & PathPointTypePathTypeMask) == PathPointTypeStart || figures.empty()) figures.emplace_back();
    Figure& f = figures.back();
    if (f.points.empty() || !(f.points.back() == points[i])) f.points.push_back(points[i]);
    if (types[i] & PathPointTypeCloseSubpath) f.closed = true;
  }
  return figures;
}

// Unit vector at right angles to the direction from a to b: (0,0) to (10,0) gives (0,1).
// Coincident points give (0,0) instead of a division by zero, and offsets along that vector then
// do not move a point.
PointF Normal(const PointF& a, const PointF& b) {
  REAL dx = b.X - a.X, dy = b.Y - a.Y;
  REAL len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return PointF(0, 0);
  return PointF(-dy / len, dx / len);
}

PointF Add(const PointF& p, const PointF& d, REAL k) { return PointF(p.X + d.X * k, p.Y + d.Y * k); }

void AddDiscTo(GpPath* path, const PointF& c, REAL r) {
  // One vertex for about each unit of circumference, and at least 12 so that small discs stay
  // round. Radius 5 gives ceil(31.4) = 32 vertices; radius 1 would give 7 and is raised to 12.
  int n = std::max(12, static_cast<int>(std::ceil(2 * 3.14159265f * r)));
  std::vector<PointF> pts;
  for (int i = 0; i < n; ++i) {
    REAL a = 2 * 3.14159265f * static_cast<REAL>(i) / static_cast<REAL>(n);
    pts.emplace_back(c.X + r * std::cos(a), c.Y + r * std::sin(a));
  }
  CheckStatus(GdipAddPathPolygon(path, pts.data(), static_cast<INT>(pts.size())), "GdipAddPathPolygon");
}

void AddPolygonTo(GpPath* path, std::initializer_list<PointF> pts) {
  std::vector<PointF> v(pts);
  CheckStatus(GdipAddPathPolygon(path, v.data(), static_cast<INT>(v.size())), "GdipAddPathPolygon");
}

// Fills the corner at 'at' between two segment bodies, where h is half the pen width. A round join
// is a disc; the others add a piece on both sides of the corner, so the direction of the turn need
// not be worked out.
void AddJoin(GpPath* out, const PointF& prev, const PointF& at, const PointF& next, REAL h, LineJoin join, REAL miterLimit) {
  PointF n1 = Normal(prev, at), n2 = Normal(at, next);
  if (join == LineJoinRound) {
    AddDiscTo(out, at, h);
    return;
  }
  for (REAL side : {1.0f, -1.0f}) {
    PointF a = Add(at, n1, side * h), b = Add(at, n2, side * h);
    PointF m(n1.X + n2.X, n1.Y + n2.Y);
    REAL mlen = std::sqrt(m.X * m.X + m.Y * m.Y);
    // The summed normals point along the bisector of the corner. They cancel when the line turns
    // straight back, so a near-zero length skips the miter and avoids dividing by it.
    if ((join == LineJoinMiter || join == LineJoinMiterClipped) && mlen > 1e-6f) {
      m = PointF(m.X / mlen, m.Y / mlen);
      REAL cosHalf = m.X * n1.X + m.Y * n1.Y;
      // cosHalf is the cosine of half the turning angle, and the miter tip lies h / cosHalf from
      // the corner. For a right angle cosHalf is 0.707: with h = 5 the tip is 7.07 away and the
      // ratio 1.414 must not exceed miterLimit. Beyond the limit the code drops to the plain bevel
      // triangle below, for the clipped miter too.
      if (cosHalf > 1e-6f && 1.0f / cosHalf <= miterLimit) {
        AddPolygonTo(out, {at, a, Add(at, m, side * h / cosHalf), b});
        continue;
      }
    }
    AddPolygonTo(out, {at, a, b});
  }
}

// Argument order matters: 'from' is the neighbour inside the line, so d points outwards at either
// end. Square and triangle caps reach h beyond the end point. Cap styles not listed add nothing,
// leaving the line cut off flush at its end.
void AddCap(GpPath* out, const PointF& end, const PointF& from, REAL h, LineCap cap) {
  PointF n = Normal(from, end);
  PointF d(n.Y, -n.X);  // unit direction from 'from' towards 'end'
  switch (cap) {
    case LineCapRound:
      AddDiscTo(out, end, h);
      break;
    case LineCapSquare:
      AddPolygonTo(out, {Add(end, n, h), Add(Add(end, n, h), d, h), Add(Add(end, n, -h), d, h), Add(end, n, -h)});
      break;
    case LineCapTriangle:
      AddPolygonTo(out, {Add(end, n, h), Add(end, d, h), Add(end, n, -h)});
      break;
    default:
      break;
  }
}

}  // namespace

Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL flatness) {
  if (!pen || !pen->Native()) return SetStatus(InvalidParameter, "GdipWidenPath");
  std::unique_ptr<GraphicsPath> flat(Clone());
  // Clone ran on this object, so its recorded status says why it failed. The status of flat below
  // belongs to another object and has to be copied over with SetStatus.
  if (!flat) return m_lastResult;
  // The matrix acts on the points here, before the pen is applied, so it does not scale the pen
  // width.
  Status s = flat->Flatten(matrix, flatness);
  if (s != Ok) return SetStatus(s, "GdipFlattenPath");
  std::vector<Figure> figures = SplitFigures(flat->GetPathPoints(), flat->GetPathTypes());
  // Half the stroke width. Pens thinner than 1 count as 1, so h is at least 0.5.
  REAL h = std::max(pen->GetWidth(), 1.0f) * 0.5f;
  LineJoin join = pen->GetLineJoin();
  REAL miterLimit = pen->GetMiterLimit();
  GpPath* out = nullptr;
  s = TW_GDIP(GdipCreatePath, FillModeWinding, &out);
  if (s != Ok) return s;
  for (const Figure& f : figures) {
    const std::vector<PointF>& p = f.points;
    size_t n = p.size();
    // A figure whose points all coincide has no direction to offset along. It becomes a dot if
    // either cap is round and vanishes otherwise.
    if (n == 1) {
      if (pen->GetStartCap() == LineCapRound || pen->GetEndCap() == LineCapRound) AddDiscTo(out, p[0], h);
      continue;
    }
    // A closed figure has one more segment, from the last point to the first: 4 points make 4
    // segments when closed and 3 when open. The modulo below wraps the index for it.
    size_t segments = f.closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      const PointF& a = p[i];
      const PointF& b = p[(i + 1) % n];
      PointF nn = Normal(a, b);
      AddPolygonTo(out, {Add(a, nn, h), Add(b, nn, h), Add(b, nn, -h), Add(a, nn, -h)});
    }
    // Joins go on each vertex of a closed figure but only on the inner ones of an open figure,
    // whose two ends get caps instead. Adding n before subtracting 1 keeps the unsigned index from
    // going below zero at i = 0.
    for (size_t i = f.closed ? 0 : 1; i < (f.closed ? n : n - 1); ++i) {
      AddJoin(out, p[(i + n - 1) % n], p[i], p[(i + 1) % n], h, join, miterLimit);
    }
    if (!f.closed) {
      AddCap(out, p[0], p[1], h, pen->GetStartCap());
      AddCap(out, p[n - 1], p[n - 2], h, pen->GetEndCap());
    }
  }
  // The old handle is deleted only now that its replacement is built; the destructor will free the
  // new one.
  CheckStatus(GdipDeletePath(m_native), "GdipDeletePath");
  m_native = out;
  return Ok;
}

Status GraphicsPath::Outline(const Matrix* matrix, REAL flatness) {
  std::unique_ptr<GraphicsPath> flat(Clone());
  if (!flat) return m_lastResult;
  Status s = flat->Flatten(matrix, flatness);
  // The region takes over the fill mode of the path it is made from, so winding must be set before
  // GdipCreateRegionPath.
  if (s == Ok) s = flat->SetFillMode(FillModeWinding);
  if (s != Ok) return SetStatus(s, "GdipWindingModeOutline");
  GpRegion* region = nullptr;
  s = TW_GDIP(GdipCreateRegionPath, flat->m_native, &region);
  if (s != Ok) return s;
  // The scan calls want a matrix, and Flatten has already applied the caller's, so an identity
  // matrix keeps it from acting twice.
  GpMatrix* identity = nullptr;
  TW_GDIP(GdipCreateMatrix, &identity);
  UINT count = 0;
  s = TW_GDIP(GdipGetRegionScansCount, region, &count, identity);
  std::vector<RectF> scans(count);
  INT got = 0;
  if (s == Ok && count > 0) s = TW_GDIP(GdipGetRegionScans, region, scans.data(), &got, identity);
  // Both temporaries are released before s is examined, so a failed scan query does not leak them.
  CheckStatus(GdipDeleteMatrix(identity), "GdipDeleteMatrix");
  CheckStatus(GdipDeleteRegion(region), "GdipDeleteRegion");
  if (s != Ok) return s;
  GpPath* out = nullptr;
  s = TW_GDIP(GdipCreatePath, FillModeAlternate, &out);
  if (s != Ok) return s;
  // Each rectangle becomes a closed figure of its own. A region without area yields no scans, so
  // got stays 0 and the path ends up empty.
  for (INT i = 0; i < got; ++i) {
    const RectF& r = scans[static_cast<size_t>(i)];
    CheckStatus(GdipAddPathRectangle(out, r.X, r.Y, r.Width, r.Height), "GdipAddPathRectangle");
  }
  CheckStatus(GdipDeletePath(m_native), "GdipDeletePath");
  m_native = out;
  return Ok;
}
Status GraphicsPath::Reverse() { return TW_GDIP(GdipReversePath, m_native); }
Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const {
  return TW_GDIP(GdipGetPathWorldBounds, m_native, bounds, matrix ? matrix->Native() : nullptr, pen ? pen->Native() : nullptr);
}
// r starts at 0, so a native call that fails without writing it reads as "not visible".
// IsOutlineVisible follows the same pattern.
bool GraphicsPath::IsVisible(REAL x, REAL y, const Graphics* g) const {
  BOOL r = 0;
  TW_GDIP(GdipIsVisiblePathPoint, m_native, x, y, g ? g->Native() : nullptr, &r);
  return r != 0;
}
bool GraphicsPath::IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g) const {
  BOOL r = 0;
  TW_GDIP(GdipIsOutlineVisiblePathPoint, m_native, x, y, pen ? pen->Native() : nullptr, g ? g->Native() : nullptr, &r);
  return r != 0;
}

}  // namespace Gdiplus
