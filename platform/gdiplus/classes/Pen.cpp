/*
 * Wraps native GDI+ pens and line caps, turning each call into a flat API call whose status goes
 * back to the caller or, in a getter, leaves a preset default. The native handle is made in a
 * constructor or by cloning, and the destructor deletes it. The cap setters and Clone share the
 * recorded cap kinds, which decide whether a native custom cap must be dropped before another is
 * set. Anchor caps are built here as custom caps and held by the pen. The brush given to SetBrush
 * is copied and must outlive its use by the native pen, which fixes the order of several steps.
 */
#include "platform/gdiplus/classes/Pen.h"

#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Matrix.h"

namespace Gdiplus {

CustomLineCap::CustomLineCap(const GraphicsPath* fillPath, const GraphicsPath* strokePath, LineCap baseCap, REAL baseInset) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateCustomLineCap, fillPath ? fillPath->Native() : nullptr, strokePath ? strokePath->Native() : nullptr,
          baseCap, baseInset, &m_native);
}

// Also frees the native cap of an AdjustableArrowCap, which stores its handle in the same
// inherited member. The handle is null when creation produced nothing.
CustomLineCap::~CustomLineCap() {
  if (m_native) CheckReleaseStatus(GdipDeleteCustomLineCap(m_native), "GdipDeleteCustomLineCap");
}

Status CustomLineCap::SetWidthScale(REAL widthScale) { return TW_GDIP(GdipSetCustomLineCapWidthScale, m_native, widthScale); }
// The preset 1.0 is what the caller gets if the native call fails without writing a value; the
// other getters here follow the same pattern.
REAL CustomLineCap::GetWidthScale() const {
  REAL scale = 1.0f;
  TW_GDIP(GdipGetCustomLineCapWidthScale, m_native, &scale);
  return scale;
}
Status CustomLineCap::SetStrokeCaps(LineCap startCap, LineCap endCap) {
  return TW_GDIP(GdipSetCustomLineCapStrokeCaps, m_native, startCap, endCap);
}
Status CustomLineCap::GetStrokeCaps(LineCap* startCap, LineCap* endCap) const {
  return TW_GDIP(GdipGetCustomLineCapStrokeCaps, m_native, startCap, endCap);
}
Status CustomLineCap::SetStrokeJoin(LineJoin join) { return TW_GDIP(GdipSetCustomLineCapStrokeJoin, m_native, join); }
LineJoin CustomLineCap::GetStrokeJoin() const {
  LineJoin join = LineJoinMiter;
  TW_GDIP(GdipGetCustomLineCapStrokeJoin, m_native, &join);
  return join;
}

// Runs after the protected default constructor of the base, which creates no native cap, so only
// the arrow's handle is ever stored.
AdjustableArrowCap::AdjustableArrowCap(REAL height, REAL width, bool isFilled) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateAdjustableArrowCap, height, width, isFilled ? 1 : 0, &m_native);
}

// UnitWorld means the width is in world units, so it scales with the transform of the graphics
// drawn on.
Pen::Pen(const Color& color, REAL width) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreatePen1, color.GetValue(), width, UnitWorld, &m_native);
}

Pen::Pen(const Brush* brush, REAL width) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreatePen2, brush ? brush->Native() : nullptr, width, UnitWorld, &m_native);
}

Pen::~Pen() {
  if (m_native) CheckReleaseStatus(GdipDeletePen(m_native), "GdipDeletePen");
  m_native = nullptr;  // before m_fill, which the native pen may still point at, goes
}

// Copies the native pen, then rebuilds what the wrapper must own separately: the fill brush and
// the anchor caps. The caller owns the result, which is null when the native clone fails.
Pen* Pen::Clone() const {
  GpPen* clone = nullptr;
  if (TW_GDIP(GdipClonePen, m_native, &clone) != Ok) return nullptr;
  Pen* pen = new Pen(clone);
  // The native copy may share this pen's fill brush: it gets a fill of its own.
  std::unique_ptr<Brush> fill;
  // A solid fill is rebuilt from the pen's colour; other kinds, including an unknown type, go
  // through GetBrush.
  if (GetPenType() == PenTypeSolidColor) {
    Color color;
    if (GetColor(&color) == Ok) fill = std::make_unique<SolidBrush>(color);
  } else {
    fill.reset(GetBrush());
  }
  // The call is made through the new pen, not this one. The brush moves into m_fill only once the
  // native pen has accepted it; otherwise it is freed here.
  if (fill && pen->TW_GDIP(GdipSetPenBrushFill, clone, fill->Native()) == Ok) pen->m_fill = std::move(fill);
  // The native copy holds copies of this pen's custom caps, which applying the caps again replaces.
  pen->m_startCap = m_startCap;
  pen->m_endCap = m_endCap;
  // The cap kinds were copied just before so that ApplyCap sees that the native copy may already
  // hold a custom cap and releases it before setting a new anchor. It also builds anchor objects
  // belonging to the clone alone.
  pen->ApplyCap(m_startCap, true);
  pen->ApplyCap(m_endCap, false);
  return pen;
}

namespace {

// True for caps that reach the native pen as custom caps: those set by the caller and the four
// anchors. LineCapNoAnchor lies just below the range and counts as plain.
bool HoldsCustomCap(LineCap cap) { return cap == LineCapCustom || (cap >= LineCapSquareAnchor && cap <= LineCapArrowAnchor); }

// Anchor shapes in pen widths, as stroke paths whose rings cover the whole shape when stroked
// with the pen (libgdiplus fills no cap paths but strokes them).
std::unique_ptr<CustomLineCap> MakeAnchor(LineCap cap) {
  // The arrow is the one anchor not built from rings: a filled adjustable cap two pen widths high
  // and wide.
  if (cap == LineCapArrowAnchor) return std::make_unique<AdjustableArrowCap>(2.0f, 2.0f, true);
  GraphicsPath path;
  // A stroke one pen width wide covers half a width on both sides of its ring. For the round
  // anchor, radius 1 covers 0.5 to 1.5, radius 0.5 covers 0 to 1, and 0.1 closes over the centre,
  // so no gap is left.
  for (REAL r : {1.0f, 0.5f, 0.1f}) {
    switch (cap) {
      case LineCapRoundAnchor:
        path.AddEllipse(-r, -r, 2 * r, 2 * r);
        break;
      case LineCapSquareAnchor:
        path.AddRectangle(RectF(-r, -r, 2 * r, 2 * r));
        break;
      case LineCapDiamondAnchor: {
        // The corners lie 1.4 r from the centre on the axes: at 1.4, 0.7 and 0.14 pen widths for
        // the three rings.
        const PointF pts[] = {PointF(0, -r * 1.4f), PointF(r * 1.4f, 0), PointF(0, r * 1.4f), PointF(-r * 1.4f, 0)};
        path.AddPolygon(pts, 4);
        break;
      }
      default:
        return nullptr;
    }
  }
  return std::make_unique<CustomLineCap>(nullptr, &path);
}

}  // namespace

// Setting a plain flat cap is what makes the library free the custom one. The recorded cap kind is
// left alone, so callers update it themselves.
void Pen::ReleaseCustomCap(bool start) {
  if (start) {
    TW_GDIP(GdipSetPenStartCap, m_native, LineCapFlat);
  } else {
    TW_GDIP(GdipSetPenEndCap, m_native, LineCapFlat);
  }
}

// Shared path of SetStartCap, SetEndCap, SetLineCap and Clone. Anchors become custom caps;
// everything else is set as a plain native cap.
Status Pen::ApplyCap(LineCap cap, bool start) {
  LineCap& current = start ? m_startCap : m_endCap;
  // Must be read before the next line overwrites the recorded kind, or the test would describe the
  // new cap instead of the one being replaced.
  const bool replacesCustom = HoldsCustomCap(current);
  current = cap;
  std::unique_ptr<CustomLineCap>& anchor = start ? m_startAnchor : m_endAnchor;
  bool isAnchor = cap >= LineCapSquareAnchor && cap <= LineCapArrowAnchor;
  if (isAnchor) {
    // The range test admits just the four anchors MakeAnchor knows, so its null result cannot
    // occur here and the pointer is used unchecked.
    std::unique_ptr<CustomLineCap> made = MakeAnchor(cap);
    if (replacesCustom) ReleaseCustomCap(start);
    Status s = start ? TW_GDIP(GdipSetPenCustomStartCap, m_native, made->Native())
                     : TW_GDIP(GdipSetPenCustomEndCap, m_native, made->Native());
    // The previous anchor object is destroyed by this assignment, after the native pen has been
    // given the new cap.
    anchor = std::move(made);
    return s;
  }
  anchor.reset();
  // The native pen gets a flat cap for LineCapNoAnchor, while the recorded kind keeps the value
  // that was asked for.
  LineCap native = cap == LineCapNoAnchor ? LineCapFlat : cap;
  return start ? TW_GDIP(GdipSetPenStartCap, m_native, native) : TW_GDIP(GdipSetPenEndCap, m_native, native);
}

Status Pen::SetWidth(REAL width) { return TW_GDIP(GdipSetPenWidth, m_native, width); }
REAL Pen::GetWidth() const {
  REAL w = 0;
  TW_GDIP(GdipGetPenWidth, m_native, &w);
  return w;
}
Status Pen::SetColor(const Color& color) { return TW_GDIP(GdipSetPenColor, m_native, color.GetValue()); }
Status Pen::GetColor(Color* color) const {
  ARGB argb = 0;
  Status s = TW_GDIP(GdipGetPenColor, m_native, &argb);
  // The caller's colour is left untouched when the native call fails.
  if (s == Ok) color->SetValue(argb);
  return s;
}
// A null brush is passed straight to the native call and leaves m_fill as it is.
Status Pen::SetBrush(const Brush* brush) {
  if (!brush) return TW_GDIP(GdipSetPenBrushFill, m_native, nullptr);
  std::unique_ptr<Brush> copy(brush->Clone());
  // A failed clone reports the source brush's own error, or GenericError if that brush recorded
  // none.
  if (!copy) return SetStatus(brush->GetLastStatus() != Ok ? brush->GetLastStatus() : GenericError, "GdipCloneBrush");
  const Status s = TW_GDIP(GdipSetPenBrushFill, m_native, copy->Native());
  // The old copy is freed only now, when the native pen already points at the new one. On failure
  // the new copy is dropped and the old fill stays.
  if (s == Ok) m_fill = std::move(copy);
  return s;
}
Status Pen::SetDashStyle(DashStyle style) { return TW_GDIP(GdipSetPenDashStyle, m_native, style); }
DashStyle Pen::GetDashStyle() const {
  DashStyle s = DashStyleSolid;
  TW_GDIP(GdipGetPenDashStyle, m_native, &s);
  return s;
}
Status Pen::SetDashPattern(const REAL* dashes, INT count) { return TW_GDIP(GdipSetPenDashArray, m_native, dashes, count); }
Status Pen::SetDashOffset(REAL offset) { return TW_GDIP(GdipSetPenDashOffset, m_native, offset); }
Status Pen::SetDashCap(DashCap cap) { return TW_GDIP(GdipSetPenDashCap197819, m_native, cap); }
Status Pen::SetStartCap(LineCap cap) { return ApplyCap(cap, true); }
Status Pen::SetEndCap(LineCap cap) { return ApplyCap(cap, false); }
// Answered from the recorded kind because an anchor is held by the native pen as a custom cap.
LineCap Pen::GetStartCap() const { return m_startCap; }
LineCap Pen::GetEndCap() const { return m_endCap; }
// All three caps are applied even if an earlier one fails; the first failure is returned, in the
// order dash, start, end.
Status Pen::SetLineCap(LineCap start, LineCap end, DashCap dash) {
  Status s = SetDashCap(dash);
  Status a = ApplyCap(start, true);
  Status b = ApplyCap(end, false);
  return s != Ok ? s : a != Ok ? a : b;
}
Status Pen::SetLineJoin(LineJoin join) { return TW_GDIP(GdipSetPenLineJoin, m_native, join); }
LineJoin Pen::GetLineJoin() const {
  LineJoin j = LineJoinMiter;
  TW_GDIP(GdipGetPenLineJoin, m_native, &j);
  return j;
}
Status Pen::SetMiterLimit(REAL limit) { return TW_GDIP(GdipSetPenMiterLimit, m_native, limit); }
REAL Pen::GetMiterLimit() const {
  REAL v = 10.0f;
  TW_GDIP(GdipGetPenMiterLimit, m_native, &v);
  return v;
}
Status Pen::SetAlignment(PenAlignment alignment) { return TW_GDIP(GdipSetPenMode, m_native, alignment); }
PenAlignment Pen::GetAlignment() const {
  PenAlignment a = PenAlignmentCenter;
  TW_GDIP(GdipGetPenMode, m_native, &a);
  return a;
}
Status Pen::SetCustomStartCap(const CustomLineCap* cap) {
  // Tested before the kind becomes LineCapCustom; afterwards the test would be true even for a pen
  // that held a plain cap.
  if (cap && HoldsCustomCap(m_startCap)) ReleaseCustomCap(true);
  m_startCap = LineCapCustom;
  m_startAnchor.reset();
  return TW_GDIP(GdipSetPenCustomStartCap, m_native, cap ? cap->Native() : nullptr);
}
Status Pen::SetCustomEndCap(const CustomLineCap* cap) {
  if (cap && HoldsCustomCap(m_endCap)) ReleaseCustomCap(false);
  m_endCap = LineCapCustom;
  // An anchor made for the end cap by ApplyCap is no longer needed once a caller's cap takes its
  // place.
  m_endAnchor.reset();
  return TW_GDIP(GdipSetPenCustomEndCap, m_native, cap ? cap->Native() : nullptr);
}

PenType Pen::GetPenType() const {
  PenType type = PenTypeUnknown;
  TW_GDIP(GdipGetPenFillType, m_native, &type);
  return type;
}
Brush* Pen::GetBrush() const {
  GpBrush* fill = nullptr;
  // A successful call that yields no brush also gives null, so a returned Brush has a native
  // handle.
  if (TW_GDIP(GdipGetPenBrushFill, m_native, &fill) != Ok || !fill) return nullptr;
  return new Brush(fill);
}
DashCap Pen::GetDashCap() const {
  DashCap cap = DashCapFlat;
  TW_GDIP(GdipGetPenDashCap197819, m_native, &cap);
  return cap;
}
Status Pen::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) { return TW_GDIP(GdipScalePenTransform, m_native, sx, sy, order); }
Status Pen::ResetTransform() { return TW_GDIP(GdipResetPenTransform, m_native); }
Status Pen::GetTransform(Matrix* matrix) const {
  return TW_GDIP(GdipGetPenTransform, m_native, matrix ? matrix->Native() : nullptr);
}

}  // namespace Gdiplus
