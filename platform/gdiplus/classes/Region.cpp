#include "platform/gdiplus/classes/Region.h"

#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/Matrix.h"

namespace Gdiplus {

namespace {
// GDI+ asks for a graphics to measure regions against; a 1 x 1 bitmap stands in when none is given.
GpGraphics* G(const Graphics* g) {
  if (g) return g->Native();
  // Both objects are created on a thread's first call without a graphics and reused by that thread
  // alone. The bitmap is declared first because the graphics draws on it and is destroyed before
  // it.
  thread_local Bitmap scratchBitmap(1, 1, PixelFormat32bppARGB);
  thread_local Graphics scratch(&scratchBitmap);
  return scratch.Native();
}
}  // namespace

Region::Region() {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateRegion, &m_native);
}
Region::Region(const RectF& rect) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateRegionRect, &rect, &m_native);
}
Region::Region(const Rect& rect) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateRegionRectI, &rect, &m_native);
}
Region::Region(const GraphicsPath* path) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateRegionPath, path ? path->Native() : nullptr, &m_native);
}
Region::~Region() {
  if (m_native) CheckReleaseStatus(GdipDeleteRegion(m_native), "GdipDeleteRegion");
}
// The caller owns the new object; null means that the native clone failed.
Region* Region::Clone() const {
  GpRegion* clone = nullptr;
  if (TW_GDIP(GdipCloneRegion, m_native, &clone) != Ok) return nullptr;
  return new Region(clone);
}
Status Region::MakeInfinite() { return TW_GDIP(GdipSetInfinite, m_native); }
Status Region::MakeEmpty() { return TW_GDIP(GdipSetEmpty, m_native); }
// This region is the left operand and is overwritten with the result.
Status Region::Combine(const RectF& rect, CombineMode mode) { return TW_GDIP(GdipCombineRegionRect, m_native, &rect, mode); }
Status Region::Combine(const Rect& rect, CombineMode mode) { return TW_GDIP(GdipCombineRegionRectI, m_native, &rect, mode); }
// A null path is handed on as a null native pointer, leaving the library to answer through the
// status.
Status Region::Combine(const GraphicsPath* path, CombineMode mode) {
  return TW_GDIP(GdipCombineRegionPath, m_native, path ? path->Native() : nullptr, mode);
}
Status Region::Combine(const Region* region, CombineMode mode) {
  return TW_GDIP(GdipCombineRegionRegion, m_native, region ? region->m_native : nullptr, mode);
}
Status Region::Translate(REAL dx, REAL dy) { return TW_GDIP(GdipTranslateRegion, m_native, dx, dy); }
Status Region::Transform(const Matrix* matrix) {
  return TW_GDIP(GdipTransformRegion, m_native, matrix ? matrix->Native() : nullptr);
}
// The bounds depend on the graphics, so a caller with its own transform or units should pass that
// graphics rather than null.
Status Region::GetBounds(RectF* rect, const Graphics* g) const { return TW_GDIP(GdipGetRegionBounds, m_native, G(g), rect); }
bool Region::IsEmpty(const Graphics* g) const {
  BOOL r = 0;
  TW_GDIP(GdipIsEmptyRegion, m_native, G(g), &r);
  return r != 0;
}
bool Region::IsInfinite(const Graphics* g) const {
  BOOL r = 0;
  TW_GDIP(GdipIsInfiniteRegion, m_native, G(g), &r);
  return r != 0;
}
// A null other region is passed on as a null native pointer, and the preset false stands if the
// call then fails.
bool Region::Equals(const Region* other, const Graphics* g) const {
  BOOL r = 0;
  TW_GDIP(GdipIsEqualRegion, m_native, other ? other->m_native : nullptr, G(g), &r);
  return r != 0;
}
bool Region::IsVisible(REAL x, REAL y, const Graphics* g) const {
  BOOL r = 0;
  TW_GDIP(GdipIsVisibleRegionPoint, m_native, x, y, G(g), &r);
  return r != 0;
}

}  // namespace Gdiplus
