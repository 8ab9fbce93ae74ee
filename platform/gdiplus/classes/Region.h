/*
 * Declares an owning handle to a GDI+ area that is changed in place and then tested against a
 * graphics. The rectangle shorthands all go through Combine with a fixed mode, and both point
 * tests end in the same call. Objects cannot be copied; Clone makes an independent region instead.
 */
#pragma once
// GDI+ region: an area built from rectangles and paths with every combine mode.
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

// Forward declarations are enough because these types appear here only as pointers.
class Graphics;
class GraphicsPath;
class Matrix;

class Region : public GdiplusBase {
 public:
  Region();  // infinite
  explicit Region(const RectF& rect);
  explicit Region(const Rect& rect);
  explicit Region(const GraphicsPath* path);
  ~Region();
  // Copying is barred because two objects with the same handle would both delete it.
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  Region* Clone() const;
  Status MakeInfinite();
  Status MakeEmpty();
  Status Combine(const RectF& rect, CombineMode mode);
  Status Combine(const Rect& rect, CombineMode mode);
  Status Combine(const GraphicsPath* path, CombineMode mode);
  Status Combine(const Region* region, CombineMode mode);
  Status Intersect(const RectF& rect) { return Combine(rect, CombineModeIntersect); }
  Status Union(const RectF& rect) { return Combine(rect, CombineModeUnion); }
  Status Xor(const RectF& rect) { return Combine(rect, CombineModeXor); }
  Status Exclude(const RectF& rect) { return Combine(rect, CombineModeExclude); }
  // The mirror image of Exclude: it keeps the part of the rectangle outside the region. With a
  // region spanning x 0 to 10 and a rectangle of equal height spanning 5 to 15, Exclude leaves 0
  // to 5 and Complement leaves 10 to 15.
  Status Complement(const RectF& rect) { return Combine(rect, CombineModeComplement); }
  Status Translate(REAL dx, REAL dy);
  Status Transform(const Matrix* matrix);
  Status GetBounds(RectF* rect, const Graphics* g) const;
  // The graphics has no default here, but null is accepted and replaced by a scratch one.
  bool IsEmpty(const Graphics* g) const;
  bool IsInfinite(const Graphics* g) const;
  bool Equals(const Region* other, const Graphics* g) const;
  bool IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
  bool IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }

  GpRegion* Native() const { return m_native; }

 private:
  // Takes over a handle that already exists, as Clone does, and will delete it.
  explicit Region(GpRegion* native) : m_native(native) {}
  GpRegion* m_native = nullptr;
};

}  // namespace Gdiplus
