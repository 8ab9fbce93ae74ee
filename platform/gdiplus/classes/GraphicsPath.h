#pragma once
// GDI+ path: figures of lines, beziers, arcs and curves, with flattening, widening and bounds.
#include <vector>

#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class Matrix;
class Pen;
class Graphics;
class FontFamily;
class StringFormat;

// Point kinds of a path (the low three bits of each type byte) and their flags.
enum PathPointType : BYTE {
  PathPointTypeStart = 0, PathPointTypeLine = 1, PathPointTypeBezier = 3, PathPointTypePathTypeMask = 0x07,
  PathPointTypeDashMode = 0x10, PathPointTypePathMarker = 0x20, PathPointTypeCloseSubpath = 0x80,
};

// Default flatness for flattening and widening (a quarter pixel).
constexpr REAL FlatnessDefault = 0.25f;

class GraphicsPath : public GdiplusBase {
 public:
  explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
  ~GraphicsPath();
  GraphicsPath(const GraphicsPath&) = delete;
  GraphicsPath& operator=(const GraphicsPath&) = delete;

  GraphicsPath* Clone() const;
  Status Reset();
  FillMode GetFillMode() const;
  Status SetFillMode(FillMode mode);
  INT GetPointCount() const;
  std::vector<PointF> GetPathPoints() const;
  std::vector<BYTE> GetPathTypes() const;
  Status GetLastPoint(PointF* point) const;

  Status StartFigure();
  Status CloseFigure();
  Status CloseAllFigures();
  Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
  Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
  Status AddLines(const PointF* points, INT count);
  Status AddArc(REAL x, REAL y, REAL w, REAL h, REAL startAngle, REAL sweepAngle);
  Status AddArc(const RectF& r, REAL startAngle, REAL sweepAngle) { return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle); }
  Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
  Status AddBezier(const PointF& a, const PointF& b, const PointF& c, const PointF& d) {
    return AddBezier(a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y);
  }
  Status AddBeziers(const PointF* points, INT count);
  // Cardinal spline through the points; tension 0.5 is the GDI+ default.
  Status AddCurve(const PointF* points, INT count, REAL tension = 0.5f);
  // The segments offset .. offset + numberOfSegments of the spline through all the points; a range
  // that does not lie inside the points is refused (InvalidParameter) before libgdiplus reads it.
  Status AddCurve(const PointF* points, INT count, INT offset, INT numberOfSegments, REAL tension);
  Status AddClosedCurve(const PointF* points, INT count, REAL tension = 0.5f);
  Status AddRectangle(const RectF& rect);
  Status AddEllipse(REAL x, REAL y, REAL w, REAL h);
  Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
  Status AddPie(REAL x, REAL y, REAL w, REAL h, REAL startAngle, REAL sweepAngle);
  Status AddPolygon(const PointF* points, INT count);
  Status AddPath(const GraphicsPath* path, bool connect);
  Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
                   const RectF& layout, const StringFormat* format);

  Status Transform(const Matrix* matrix);
  Status Flatten(const Matrix* matrix = nullptr, REAL flatness = FlatnessDefault);
  // Replaces the path by the outline that the pen would fill when stroking it.
  Status Widen(const Pen* pen, const Matrix* matrix = nullptr, REAL flatness = FlatnessDefault);
  // Replaces the path by the outline of what it covers under the winding rule.
  Status Outline(const Matrix* matrix = nullptr, REAL flatness = FlatnessDefault);
  Status Reverse();
  Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
  bool IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
  bool IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g = nullptr) const;

  GpPath* Native() const { return m_native; }

 private:
  explicit GraphicsPath(GpPath* native) : m_native(native) {}
  GpPath* m_native = nullptr;
};

}  // namespace Gdiplus
