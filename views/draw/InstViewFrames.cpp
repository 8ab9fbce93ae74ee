/*
 * Gives the chain behind a component its own frame, either scaled by a factor or moved by an
 * offset and limited in size. Positions heading for the components behind are mapped from outer to
 * inner, while areas coming up from them are mapped from inner to outer. Scaling is drawn by
 * changing the paint scale, the section's offset by changing the world transform. Factor and
 * offset are pulled anew for each call, so drawing, hit tests and repaint requests follow the
 * current input values.
 */
#include "views/draw/InstViewFrames.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"

namespace {

// The position is scaled along with the size, so the mapping is about the origin of the frame.
Gdiplus::RectF Scaled(const Gdiplus::RectF& r, float f) { return Gdiplus::RectF(r.X * f, r.Y * f, r.Width * f, r.Height * f); }

// Collects the items behind a component and appends them to the caller's list with the
// component's frame mapping added to each.
void CollectThrough(CInst* inst, IGuiItemTransform* transform, TriggerId id, CGuiItemList* items) {
  if (!items) return;
  // Collected in a separate list first, so that items already in the caller's list do not get this
  // component's mapping.
  CGuiItemList own;
  viewchain::PassGetGuiItems(inst, id, &own);
  for (CGuiItem item : own.Items()) {
    // Appended at the end: with nested frames the innermost mapping comes first in the list and
    // the outermost last.
    item.transforms.push_back(transform);
    items->Add(std::move(item));
  }
}

}  // namespace

// --- View scale ------------------------------------------------------------------------------------------

CInstViewScale::CInstViewScale(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstViewScale::~CInstViewScale() = default;

// The sign is dropped, so -2 acts as 2. Zero, NaN and infinity become 1, which leaves the frame
// unscaled and keeps the divisions by this factor away from zero.
float CInstViewScale::Factor() {
  const float f = std::fabs(GetInput(ViewScalePins::In::kFactor)->GetFloat(NewTriggerId()));
  return f == 0.0f || !std::isfinite(f) ? 1.0f : f;
}

// Only the scale changes: paint scale 1.5 with factor 2 draws the chain at 3. Offset and clip are
// passed on as they are.
void CInstViewScale::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                    const Gdiplus::RectF* clip) {
  viewchain::PassDraw(this, ViewDrawContext{stamp, g, x, y, scale * Factor(), i, clip});
}

void CInstViewScale::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (!event) return viewchain::PassMouseEvent(this, id, event);
  const float f = Factor();
  // The event belongs to the caller, so its position is mapped just for the pass and then put
  // back. With factor 2, (100, 60) is seen behind as (50, 30).
  const Gdiplus::PointF original = event->position;
  event->position = Gdiplus::PointF(original.X / f, original.Y / f);
  viewchain::PassMouseEvent(this, id, event);
  event->position = original;
}

CMousePositionInfo* CInstViewScale::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  const float f = Factor();
  return viewchain::PassGetMousePositionInfo(this, id, Gdiplus::PointF(point.X / f, point.Y / f));
}

// The inverse of the drawing factor: at factor 2 a view of 400 by 300 looks like 200 by 150 from
// behind. The result lives in m_answer until the next call.
Gdiplus::RectF* CInstViewScale::R2L_GetViewArea(TriggerId id, int) {
  const Gdiplus::RectF* view = viewchain::PassGetViewArea(this, id);
  if (!view) return nullptr;
  m_answer = Scaled(*view, 1.0f / Factor());
  return &m_answer;
}

// Rectangle and scale both take the factor: a width of 10 at scale 1 goes up as 20 at scale 2 when
// the factor is 2. The caller's rectangle is not modified.
CWndArea* CInstViewScale::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  if (!rect) return viewchain::PassGetWndArea(this, id, rect, scale);
  const float f = Factor();
  Gdiplus::RectF up = Scaled(*rect, f);
  return viewchain::PassGetWndArea(this, id, &up, scale * f);
}

void CInstViewScale::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  if (!area) return viewchain::PassRedrawViewArea(this, id, area);
  Gdiplus::RectF up = Scaled(*area, Factor());
  viewchain::PassRedrawViewArea(this, id, &up);
}

// A new factor moves and resizes everything behind, so the whole view is repainted and not just an
// area.
void CInstViewScale::L2R_TriggerId(TriggerId id, int i) {
  if (i == ViewScalePins::In::kFactor) viewchain::PassRedrawView(this, id);
}

void CInstViewScale::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) { CollectThrough(this, this, id, items); }

Gdiplus::RectF CInstViewScale::InnerToOuter(const Gdiplus::RectF& rect) { return Scaled(rect, Factor()); }
Gdiplus::RectF CInstViewScale::OuterToInner(const Gdiplus::RectF& rect) { return Scaled(rect, 1.0f / Factor()); }

// --- View section ----------------------------------------------------------------------------------------

CInstViewSection::CInstViewSection(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
CInstViewSection::~CInstViewSection() = default;

// One value that is not finite discards both: x of NaN with y of 20 gives (0, 0), not (0, 20).
Gdiplus::PointF CInstViewSection::Offset(TriggerId id) {
  const float x = GetInput(ViewSectionPins::In::kX)->GetFloat(id);
  const float y = GetInput(ViewSectionPins::In::kY)->GetFloat(id);
  if (!std::isfinite(x) || !std::isfinite(y)) return Gdiplus::PointF(0.0f, 0.0f);
  return Gdiplus::PointF(x, y);
}

// Limits the size only, and only by linked inputs. A width of 300 becomes 120 with an input of 120
// and stays 300 with one of 500. The order of the arguments matters: std::min returns its first
// one when the input is NaN, so the size then stays as it was.
void CInstViewSection::Limit(Gdiplus::RectF& r, TriggerId id) {
  if (IsLinked(ViewSectionPins::In::kWidth)) r.Width = std::min(r.Width, GetInput(ViewSectionPins::In::kWidth)->GetFloat(id));
  if (IsLinked(ViewSectionPins::In::kHeight))
    r.Height = std::min(r.Height, GetInput(ViewSectionPins::In::kHeight)->GetFloat(id));
}

void CInstViewSection::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                      const Gdiplus::RectF* clip) {
  namespace In = ViewSectionPins::In;
  const Gdiplus::RectF* view = viewchain::PassGetViewArea(this, stamp);
  if (!view || !g) return;
  // Copied before the other inputs are pulled, because components such as CInstViewScale answer
  // with a pointer to a member that their next answer overwrites.
  const Gdiplus::RectF area = *view;
  const Gdiplus::PointF offset = Offset(stamp);
  const Gdiplus::PointF p(offset.X * scale, offset.Y * scale);
  const float width = IsLinked(In::kWidth) ? GetInput(In::kWidth)->GetFloat(stamp) : area.Width;
  const float height = IsLinked(In::kHeight) ? GetInput(In::kHeight)->GetFloat(stamp) : area.Height;
  // The repaint area behind the section: its own content rectangle, narrowed to the incoming area
  // moved into its frame (width or height may become negative: nothing to repaint).
  Gdiplus::RectF repaint(0.0f, 0.0f, width * scale, height * scale);
  if (clip) {
    // For example, a clip of (50, 0, 100, 100) with a shift of (30, 0) and content of 200 by 200
    // gives (20, 0, 100, 100).
    const float left = std::max(repaint.X, clip->X - p.X);
    const float top = std::max(repaint.Y, clip->Y - p.Y);
    const float right = std::min(repaint.X + repaint.Width, clip->X - p.X + clip->Width);
    const float bottom = std::min(repaint.Y + repaint.Height, clip->Y - p.Y + clip->Height);
    repaint = Gdiplus::RectF(left, top, right - left, bottom - top);
  }
  Gdiplus::Matrix saved;
  g->GetTransform(&saved);
  Gdiplus::PointF shift = p;
  // The translation is appended, so it acts after the existing transform and has to be expressed
  // in its output space. Under a doubling transform a shift of (10, 0) must become (20, 0).
  // TransformVectors applies scaling and rotation but leaves out the existing translation, which
  // would otherwise count twice.
  saved.TransformVectors(&shift, 1);
  g->TranslateTransform(shift.X, shift.Y, Gdiplus::MatrixOrderAppend);
  viewchain::PassDraw(this, ViewDrawContext{stamp, g, x, y, scale, i, &repaint});
  // Restores the saved matrix as a whole, so later drawing in the pass is not shifted.
  g->SetTransform(&saved);
}

void CInstViewSection::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (!event) return viewchain::PassMouseEvent(this, id, event);
  const Gdiplus::PointF offset = Offset(NewTriggerId());
  const Gdiplus::PointF original = event->position;
  event->position = Gdiplus::PointF(original.X - offset.X, original.Y - offset.Y);
  viewchain::PassMouseEvent(this, id, event);
  event->position = original;
}

// Points outside the section find nothing: with an x offset of 30, a point at 20 maps to -10 and
// yields null. The far edges are inclusive, so at a linked width of 100 an inner x of 100 still
// hits. A side whose input is not linked has no far limit.
CMousePositionInfo* CInstViewSection::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  namespace In = ViewSectionPins::In;
  const Gdiplus::PointF offset = Offset(NewTriggerId());
  const Gdiplus::PointF inner(point.X - offset.X, point.Y - offset.Y);
  if (inner.X < 0.0f || inner.Y < 0.0f) return nullptr;
  if (IsLinked(In::kWidth) && inner.X > GetInput(In::kWidth)->GetFloat(NewTriggerId())) return nullptr;
  if (IsLinked(In::kHeight) && inner.Y > GetInput(In::kHeight)->GetFloat(NewTriggerId())) return nullptr;
  return viewchain::PassGetMousePositionInfo(this, id, inner);
}

// Only the size is limited; the offset is not applied to the position.
Gdiplus::RectF* CInstViewSection::R2L_GetViewArea(TriggerId id, int) {
  const Gdiplus::RectF* view = viewchain::PassGetViewArea(this, id);
  if (!view) return nullptr;
  m_answer = *view;
  Limit(m_answer, id);
  return &m_answer;
}

// Moved by the offset and limited in size, while the scale passes unchanged because a section does
// not alter the size of a grid unit.
CWndArea* CInstViewSection::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  if (!rect) return viewchain::PassGetWndArea(this, id, rect, scale);
  const TriggerId fresh = NewTriggerId();
  const Gdiplus::PointF offset = Offset(fresh);
  Gdiplus::RectF up(rect->X + offset.X, rect->Y + offset.Y, rect->Width, rect->Height);
  Limit(up, fresh);
  return viewchain::PassGetWndArea(this, id, &up, scale);
}

// With an offset of (30, 10) and a linked width of 40, the area (5, 5, 50, 50) goes up as (35, 15,
// 40, 50). The caller's area stays untouched.
void CInstViewSection::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  if (!area) return viewchain::PassRedrawViewArea(this, id, area);
  const TriggerId fresh = NewTriggerId();
  const Gdiplus::PointF offset = Offset(fresh);
  Gdiplus::RectF up(area->X + offset.X, area->Y + offset.Y, area->Width, area->Height);
  Limit(up, fresh);
  viewchain::PassRedrawViewArea(this, id, &up);
}

void CInstViewSection::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) { CollectThrough(this, this, id, items); }

// A pure shift without the size limit, so OuterToInner reverses it as long as the offset inputs
// keep their values.
Gdiplus::RectF CInstViewSection::InnerToOuter(const Gdiplus::RectF& rect) {
  const Gdiplus::PointF offset = Offset(NewTriggerId());
  return Gdiplus::RectF(rect.X + offset.X, rect.Y + offset.Y, rect.Width, rect.Height);
}

Gdiplus::RectF CInstViewSection::OuterToInner(const Gdiplus::RectF& rect) {
  const Gdiplus::PointF offset = Offset(NewTriggerId());
  return Gdiplus::RectF(rect.X - offset.X, rect.Y - offset.Y, rect.Width, rect.Height);
}
