/*
 * Draws simple shapes in two layers. The DrawView of each base class pulls the area and the pen or
 * colour, turns them into a pixel box and a ready GDI+ tool, and calls the virtual DrawOutline or
 * DrawFill, where a concrete shape makes its one drawing call. Further inputs, such as corner
 * radius or arc angles, are pulled in that second step, so they are not read when the base has
 * returned early.
 */
#include "views/draw/InstDrawShapes.h"

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingShapes.h"
#include "views/base/ViewDrawing.h"

namespace {

// The corner radius in pixels is input 3 times the scale, one grid unit when the input is
// unlinked. The theme's rounded-rectangle helpers take the size of the corner's arc box, which is
// twice the radius.
float CornerArcSize(CInst* inst, int input, const ViewDrawContext& c) {
  // The default applies to a missing or unlinked input; a linked input that delivers 0 keeps 0.
  // Radius 2 at scale 10 gives an arc box of 40 pixels, thus corners of 20 pixels.
  CConnectorIn* in = inst->GetInput(input);
  const float radius = in && in->HasLinks() ? in->GetFloat(c.stamp) : 1.0f;
  return 2.0f * radius * c.scale;
}

}  // namespace

// The outline and fill bases use the pin numbers every shape shares.
static_assert(static_cast<int>(DrawOutlinePins::In::kArea) == static_cast<int>(DrawRoundRectPins::In::kArea) &&
              static_cast<int>(DrawOutlinePins::In::kPen) == static_cast<int>(DrawRoundRectPins::In::kPen) && static_cast<int>(DrawOutlinePins::In::kArea) == static_cast<int>(DrawArcPins::In::kArea) &&
              static_cast<int>(DrawOutlinePins::In::kPen) == static_cast<int>(DrawArcPins::In::kPen));
// The bases read the pins of derived shapes through their own enums. If a shape with extra inputs
// numbered its area, pen or colour differently, the base would pull the wrong input, so the build
// stops instead.
static_assert(static_cast<int>(DrawFillPins::In::kArea) == static_cast<int>(FillRoundRectPins::In::kArea) &&
              static_cast<int>(DrawFillPins::In::kColour) == static_cast<int>(FillRoundRectPins::In::kColour));

// The area comes first: without it the pen is not pulled at all.
void CInstDrawOutlineBase::DrawView(const ViewDrawContext& c) {
  CConnectorIn* areaIn = GetInput(DrawOutlinePins::In::kArea);
  CConnectorIn* penIn = GetInput(DrawOutlinePins::In::kPen);
  const AreaValue* area = areaIn ? areaIn->R2L_GetArea(c.stamp) : nullptr;
  if (!area) return;
  const Gdiplus::RectF box = viewchain::PixelBox(*area, c);
  const Gdiplus::Pen* source = penIn ? penIn->R2L_GetPen(c.stamp, 1.0f) : nullptr;
  if (!source) return;
  // The source pen is const and belongs to its provider; the paint scale goes into a separate pen
  // owned by this call.
  std::unique_ptr<Gdiplus::Pen> pen = viewdraw::ScaledPen(source, c.scale);
  // The pen dies when this method returns, so an override may use the pointer during the call but
  // must not keep it.
  if (pen) DrawOutline(c, box, pen.get());
}

// Same order as for the outlines: area, then colour, with a return as soon as one is missing.
void CInstDrawFillBase::DrawView(const ViewDrawContext& c) {
  CConnectorIn* areaIn = GetInput(DrawFillPins::In::kArea);
  CConnectorIn* colourIn = GetInput(DrawFillPins::In::kColour);
  const AreaValue* area = areaIn ? areaIn->R2L_GetArea(c.stamp) : nullptr;
  if (!area) return;
  const Gdiplus::RectF box = viewchain::PixelBox(*area, c);
  const ARGBValue* colour = colourIn ? colourIn->GetColor(c.stamp) : nullptr;
  if (!colour) return;
  // Lives on the stack for this one call; DrawFill must not keep the pointer.
  Gdiplus::SolidBrush brush(viewdraw::ColorOf(*colour));
  DrawFill(c, box, &brush);
}

// --- Line ---------------------------------------------------------------------------------------

CInstDrawLine::CInstDrawLine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawOutlineBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// The line is the diagonal of the box from its X, Y corner: a box at (10, 10) of 30 by 20 gives a
// line from (10, 10) to (40, 30).
void CInstDrawLine::DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Pen* pen) {
  c.graphics->DrawLine(pen, b.X, b.Y, b.X + b.Width, b.Y + b.Height);
}

// --- Rectangle ------------------------------------------------------------------------------------

CInstViewDrawRect::CInstViewDrawRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawOutlineBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// A pen with centred alignment, the GDI+ default, straddles the edge, so half its width falls
// outside the box.
void CInstViewDrawRect::DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Pen* pen) {
  c.graphics->DrawRectangle(pen, b);
}

CInstViewFillRect::CInstViewFillRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawFillBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// The fill stays within the box, so an outline on the same area reaches further out by half its
// pen width.
void CInstViewFillRect::DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Brush* brush) {
  c.graphics->FillRectangle(brush, b);
}

// --- Rounded rectangle ----------------------------------------------------------------------------

CInstDrawRRect::CInstDrawRRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawOutlineBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// The radius is pulled here with the same paint stamp as area and pen.
void CInstDrawRRect::DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Pen* pen) {
  DrawRoundRect(c.graphics, pen, b, CornerArcSize(this, DrawRoundRectPins::In::kRadius, c));
}

CInstDrawFRRect::CInstDrawFRRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawFillBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// Shares CornerArcSize with the outlined version, so equal inputs give matching corners and a fill
// lines up with its outline.
void CInstDrawFRRect::DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Brush* brush) {
  FillRoundRect(c.graphics, brush, b, CornerArcSize(this, FillRoundRectPins::In::kRadius, c));
}

// --- Ellipse and arc ------------------------------------------------------------------------------

CInstDrawEllipse::CInstDrawEllipse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawOutlineBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// The ellipse is inscribed: it touches the middle of the four sides, and a square box gives a
// circle.
void CInstDrawEllipse::DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Pen* pen) {
  c.graphics->DrawEllipse(pen, b);
}

CInstDrawFEllipse::CInstDrawFEllipse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawFillBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
void CInstDrawFEllipse::DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Brush* brush) {
  c.graphics->FillEllipse(brush, b);
}

CInstViewDrawArc::CInstViewDrawArc(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDrawOutlineBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}
// The arc is a piece of the ellipse inscribed in the box. Start 0 and sweep 90 run from its
// rightmost point to its lowest one.
void CInstViewDrawArc::DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& b, const Gdiplus::Pen* pen) {
  CConnectorIn* start = GetInput(DrawArcPins::In::kStartAngle);
  CConnectorIn* sweep = GetInput(DrawArcPins::In::kSweepAngle);
  // Angles do not depend on the zoom, so they are not multiplied by the scale. A missing connector
  // counts as 0.
  c.graphics->DrawArc(pen, b, start ? start->GetFloat(c.stamp) : 0.0f, sweep ? sweep->GetFloat(c.stamp) : 0.0f);
}
