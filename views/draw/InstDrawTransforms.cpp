/*
 * Changes how the chain behind a component is drawn: turned, scaled or clipped. A draw call alters
 * the Graphics, passes the call on and then restores it, so drawing outside that chain is
 * unaffected. For rotate and scale, mouse points going the same way are mapped back into the
 * untransformed drawing, while redraw areas coming from the chain are mapped forward. The two
 * mappings must stay inverse to each other, or hits and repaints no longer match the picture.
 */
#include "views/draw/InstDrawTransforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"

namespace {

// The third value has a default so that pairs, such as points and scale factors, can use the same
// test.
bool Finite(float a, float b, float c = 0.0f) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// Needs at least one point, since p[0] is read without a test. Width and height come out
// non-negative whatever the order of the points.
Gdiplus::RectF BoundsOf(const Gdiplus::PointF* p, int n) {
  float left = p[0].X, right = p[0].X, top = p[0].Y, bottom = p[0].Y;
  for (int k = 1; k < n; ++k) {
    left = std::min(left, p[k].X);
    right = std::max(right, p[k].X);
    top = std::min(top, p[k].Y);
    bottom = std::max(bottom, p[k].Y);
  }
  return Gdiplus::RectF(left, top, right - left, bottom - top);
}

// Keeps the world transform of a graphics and sets it back at the end of the scope.
class TransformScope {
 public:
  // The graphics is borrowed: it must not be null and must outlive the scope.
  explicit TransformScope(Gdiplus::Graphics* g) : m_g(g) { m_g->GetTransform(&m_saved); }
  ~TransformScope() { m_g->SetTransform(&m_saved); }
  // A copy would set the saved transform a second time, at the end of its own life.
  TransformScope(const TransformScope&) = delete;
  TransformScope& operator=(const TransformScope&) = delete;

 private:
  Gdiplus::Graphics* m_g;
  Gdiplus::Matrix m_saved;
};

}  // namespace

// --- Rotate --------------------------------------------------------------------------------------------

CInstDrawRotate::CInstDrawRotate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

// Reads the inputs anew at each call, so drawing, mouse and redraw calls each use the current
// centre and angle. The finite flag is for the draw path; MapBack and RotatedBounds test the
// numbers themselves.
CInstDrawRotate::Params CInstDrawRotate::Pull() {
  namespace In = DrawRotatePins::In;
  Params p{};
  p.cx = GetInput(In::kCentreX)->GetFloat(NewTriggerId());
  p.cy = GetInput(In::kCentreY)->GetFloat(NewTriggerId());
  p.angle = GetInput(In::kAngle)->GetFloat(NewTriggerId());
  p.finite = Finite(p.cx, p.cy, p.angle);
  return p;
}

// Undoes the rotation through polar coordinates: find the angle of the point around the centre,
// subtract the rotation and convert back. With centre (0, 0) and angle 90, the point (0, 5) has
// angle 90 and maps back to (5, 0). If a number is not finite, the point comes back unchanged.
Gdiplus::PointF CInstDrawRotate::MapBack(Gdiplus::PointF p, float cx, float cy, float angle) {
  if (!Finite(cx, cy, angle) || !Finite(p.X, p.Y)) return p;
  const double dx = static_cast<double>(p.X) - cx;
  const double dy = static_cast<double>(p.Y) - cy;
  const double r = std::sqrt(dx * dx + dy * dy);
  if (r == 0.0) return p;  // the centre itself: no angle to turn
  constexpr double kDegrees = 180.0 / std::numbers::pi;
  // Rounding can push dx / r slightly past 1, where acos gives NaN, hence the clamp. acos covers
  // just 0 to 180 degrees, so the sign of dy picks the other half.
  double a = std::acos(std::clamp(dx / r, -1.0, 1.0)) * kDegrees;
  if (dy < 0.0) a = -a;
  const double back = (a - angle) / kDegrees;
  return Gdiplus::PointF(static_cast<float>(cx + r * std::cos(back)), static_cast<float>(cy + r * std::sin(back)));
}

// Returns the upright box around the four turned corners. With centre (0, 0) and angle 90, an area
// at (0, 0) of 4 by 2 becomes one at (-2, 0) of 2 by 4. At slanted angles the box is larger than
// the turned area, so it still covers all of it.
Gdiplus::RectF CInstDrawRotate::RotatedBounds(const Gdiplus::RectF& a, float cx, float cy, float angle) {
  if (!Finite(cx, cy, angle)) return a;
  const double rad = angle * std::numbers::pi / 180.0;
  const double s = std::sin(rad);
  const double k = std::cos(rad);
  const Gdiplus::PointF corners[4] = {{a.X, a.Y}, {a.X + a.Width, a.Y}, {a.X + a.Width, a.Y + a.Height}, {a.X, a.Y + a.Height}};
  Gdiplus::PointF turned[4];
  for (int n = 0; n < 4; ++n) {
    const double px = corners[n].X - cx;
    const double py = corners[n].Y - cy;
    turned[n] = Gdiplus::PointF(static_cast<float>(px * k - py * s + cx), static_cast<float>(px * s + py * k + cy));
  }
  return BoundsOf(turned, 4);
}

void CInstDrawRotate::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                     const Gdiplus::RectF* clip) {
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  const Params p = Pull();
  // Without a graphics or with unusable numbers the call is still passed on, so the chain behind
  // draws unturned instead of vanishing.
  if (!g || !p.finite) {
    viewchain::PassDraw(this, c);
    return;
  }
  // The centre in device pixels: its drawing position mapped through the current world transform.
  Gdiplus::Matrix world;
  g->GetTransform(&world);
  Gdiplus::PointF centre = viewchain::PixelPoint(p.cx, p.cy, c);
  world.TransformPoints(&centre, 1);
  // Has to stand before the first change to the transform; its destructor runs after PassDraw has
  // returned.
  TransformScope keep(g);
  // Append makes these steps act after the existing transform, in device pixels, which is why the
  // centre was mapped first. Moving the centre to the origin, turning and moving back keeps it in
  // place; the turn alone would swing the drawing around the device origin.
  g->TranslateTransform(-centre.X, -centre.Y, Gdiplus::MatrixOrderAppend);
  g->RotateTransform(p.angle, Gdiplus::MatrixOrderAppend);
  g->TranslateTransform(centre.X, centre.Y, Gdiplus::MatrixOrderAppend);
  viewchain::PassDraw(this, c);
}

// The event is shared with the caller, so its position is changed just for the pass and then put
// back. A null event is handed on as it is.
void CInstDrawRotate::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (!event) return viewchain::PassMouseEvent(this, id, event);
  const Params p = Pull();
  const Gdiplus::PointF original = event->position;
  event->position = MapBack(original, p.cx, p.cy, p.angle);
  viewchain::PassMouseEvent(this, id, event);
  event->position = original;
}

// The point is a copy, so nothing has to be restored here.
CMousePositionInfo* CInstDrawRotate::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  const Params p = Pull();
  return viewchain::PassGetMousePositionInfo(this, id, MapBack(point, p.cx, p.cy, p.angle));
}

void CInstDrawRotate::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  if (!area) return viewchain::PassRedrawViewArea(this, id, area);
  const Params p = Pull();
  // A separate rectangle goes up the chain; the caller's area stays as it was.
  Gdiplus::RectF up = RotatedBounds(*area, p.cx, p.cy, p.angle);
  viewchain::PassRedrawViewArea(this, id, &up);
}

// --- Scale ------------------------------------------------------------------------------------------------

CInstDrawScale::CInstDrawScale(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawScale::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                    const Gdiplus::RectF* clip) {
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  const float fx = GetInput(DrawScalePins::In::kFactorX)->GetFloat(NewTriggerId());
  const float fy = GetInput(DrawScalePins::In::kFactorY)->GetFloat(NewTriggerId());
  if (!g || !Finite(fx, fy)) {
    viewchain::PassDraw(this, c);
    return;
  }
  TransformScope keep(g);
  // Appended, so it multiplies device coordinates and the device origin stays fixed: with factors
  // 2 and 0.5, device point (10, 20) moves to (20, 10).
  g->ScaleTransform(fx, fy, Gdiplus::MatrixOrderAppend);
  viewchain::PassDraw(this, c);
}

Gdiplus::PointF CInstDrawScale::MapBack(Gdiplus::PointF p) {
  const float fx = GetInput(DrawScalePins::In::kFactorX)->GetFloat(NewTriggerId());
  const float fy = GetInput(DrawScalePins::In::kFactorY)->GetFloat(NewTriggerId());
  // A factor of 0 cannot be undone by division, so the point is passed on unchanged, as with
  // factors that are not finite.
  if (!Finite(fx, fy) || fx == 0.0f || fy == 0.0f) return p;
  return Gdiplus::PointF(p.X / fx, p.Y / fy);
}

// Same borrow-and-restore of the event position as in the rotation.
void CInstDrawScale::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (!event) return viewchain::PassMouseEvent(this, id, event);
  const Gdiplus::PointF original = event->position;
  event->position = MapBack(original);
  viewchain::PassMouseEvent(this, id, event);
  event->position = original;
}

CMousePositionInfo* CInstDrawScale::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  return viewchain::PassGetMousePositionInfo(this, id, MapBack(point));
}

void CInstDrawScale::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  if (!area) return viewchain::PassRedrawViewArea(this, id, area);
  const float fx = GetInput(DrawScalePins::In::kFactorX)->GetFloat(NewTriggerId());
  const float fy = GetInput(DrawScalePins::In::kFactorY)->GetFloat(NewTriggerId());
  Gdiplus::RectF up = *area;
  if (Finite(fx, fy)) {
    const Gdiplus::PointF corners[2] = {{area->X * fx, area->Y * fy},
                                        {(area->X + area->Width) * fx, (area->Y + area->Height) * fy}};
    // A negative factor swaps the corners, and BoundsOf puts them in order again: an area at (1,
    // 1) of 2 by 2 with factors -1 and 1 becomes one at (-3, 1) of 2 by 2.
    up = BoundsOf(corners, 2);
  }
  viewchain::PassRedrawViewArea(this, id, &up);
}

// --- Clip ---------------------------------------------------------------------------------------------------

CInstDrawClip::CInstDrawClip(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

// Accepts any integer: 0 and below mean intersect, 4 and above mean xor.
Gdiplus::CombineMode CInstDrawClip::CombineModeOf(int32_t value) {
  if (value <= 0) return Gdiplus::CombineModeIntersect;
  switch (value) {
    case 1: return Gdiplus::CombineModeUnion;
    case 2: return Gdiplus::CombineModeComplement;
    case 3: return Gdiplus::CombineModeExclude;
    default: return Gdiplus::CombineModeXor;
  }
}

void CInstDrawClip::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                   const Gdiplus::RectF* clip) {
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  const AreaValue* area = GetInput(DrawClipPins::In::kArea)->R2L_GetArea(stamp);
  // No area means no clipping, not an empty clip: the chain behind still draws.
  if (!g || !area) {
    viewchain::PassDraw(this, c);
    return;
  }
  const Gdiplus::RectF box = viewchain::PixelBox(*area, c);
  const int32_t mode = GetInput(DrawClipPins::In::kCombineMode)->GetInt(stamp);
  Gdiplus::Region saved;
  // Must be read before SetClip below, which changes the clip of the graphics itself.
  g->GetClip(&saved);
  {
    // The region may end with this block, because SetClip combines it into the clip held by the
    // graphics.
    Gdiplus::Region region(box);
    g->SetClip(&region, CombineModeOf(mode));
  }
  viewchain::PassDraw(this, c);
  // Replace puts the earlier clip back exactly; another mode would mix it with the one set above.
  g->SetClip(&saved, Gdiplus::CombineModeReplace);
}
