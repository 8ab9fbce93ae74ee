/*
 * Fills boxes with linear or radial gradients and sets the drawing quality for a view chain. The
 * two fills pull all their inputs with the stamp of the draw pass, stop if the area or a colour is
 * missing, build a brush on a slightly different rectangle from the one they fill, and then paint.
 * The smoothing component draws nothing itself: it wraps the passing on of the draw call.
 */
#include "views/draw/InstDrawGradients.h"

#include <memory>
#include <string>

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "views/base/ViewDrawing.h"

// --- Linear gradient ------------------------------------------------------------------------------

CInstFillLinearGradRect::CInstFillLinearGradRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstFillLinearGradRect::DrawView(const ViewDrawContext& c) {
  namespace In = LinearGradientPins::In;
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  if (!area) return;
  const Gdiplus::RectF box = viewchain::PixelBox(*area, c);
  const std::string shape = viewdraw::Lowered(GetInput(In::kShape)->GetString(c.stamp));
  const ARGBValue* start = GetInput(In::kStartColour)->GetColor(c.stamp);
  // Copied before the end colour is pulled, so a source that reuses its storage for both answers
  // cannot change it. The pointer is later used only for the null check.
  const Gdiplus::Color startColour = start ? viewdraw::ColorOf(*start) : Gdiplus::Color();
  const ARGBValue* end = GetInput(In::kEndColour)->GetColor(c.stamp);
  const float angle = GetInput(In::kAngle)->GetFloat(c.stamp);
  if (!start || !end) return;
  // The brush spans the enlarged box while the fill uses the plain one. Tiling restarts the
  // gradient past the brush's rectangle, so a brush that fell short of the fill would show the
  // start colour again at the far edge. The final false keeps the angle as given instead of
  // adapting it to the box's proportions.
  Gdiplus::LinearGradientBrush brush(viewdraw::Enlarged(box), startColour, viewdraw::ColorOf(*end), angle, false);
  brush.SetWrapMode(Gdiplus::WrapModeTile);
  if (shape.find("ell") != std::string::npos)
    c.graphics->FillEllipse(&brush, box);
  else
    c.graphics->FillRectangle(&brush, box);
}

// --- Radial gradient -------------------------------------------------------------------------------

CInstFillRadialGradRect::CInstFillRadialGradRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstFillRadialGradRect::DrawView(const ViewDrawContext& c) {
  namespace In = RadialGradientPins::In;
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  if (!area) return;
  const Gdiplus::RectF box = viewchain::PixelBox(*area, c);
  // Lowered first, so "Rect" and "RECTANGLE" both match; an empty or unknown word gives the
  // ellipse.
  const bool rect = viewdraw::Lowered(GetInput(In::kShape)->GetString(c.stamp)).find("rect") != std::string::npos;
  const ARGBValue* centre = GetInput(In::kCentreColour)->GetColor(c.stamp);
  const Gdiplus::Color centreColour = centre ? viewdraw::ColorOf(*centre) : Gdiplus::Color();
  const ARGBValue* surround = GetInput(In::kSurroundColour)->GetColor(c.stamp);
  Gdiplus::Color surroundColour = surround ? viewdraw::ColorOf(*surround) : Gdiplus::Color();
  const float cx = GetInput(In::kCentreX)->GetFloat(c.stamp);
  const float cy = GetInput(In::kCentreY)->GetFloat(c.stamp);
  const float fx = GetInput(In::kFocusX)->GetFloat(c.stamp);
  const float fy = GetInput(In::kFocusY)->GetFloat(c.stamp);
  if (!centre || !surround) return;

  Gdiplus::GraphicsPath path;
  if (rect)
    path.AddRectangle(viewdraw::Enlarged(box));
  else
    path.AddEllipse(viewdraw::Enlarged(box));
  path.CloseFigure();
  Gdiplus::PathGradientBrush brush(&path);
  // SetSurroundColors takes the count by pointer because it also writes back to it, hence a
  // variable; one colour serves the whole outline.
  Gdiplus::INT one = 1;
  brush.SetSurroundColors(&surroundColour, &one);
  brush.SetCenterColor(centreColour);
  // Scales of 0 confine the centre colour to a point; 0.5 and 0.5 hold it over a half-size copy of
  // the shape before it blends outwards.
  brush.SetFocusScales(fx, fy);
  // One linked coordinate is enough, and the other then uses its pulled value. With neither linked
  // the brush keeps its default centre, the middle of the path.
  if (IsLinked(In::kCentreX) || IsLinked(In::kCentreY)) brush.SetCenterPoint(viewchain::PixelPoint(cx, cy, c));
  if (rect)
    c.graphics->FillRectangle(&brush, box);
  else
    c.graphics->FillEllipse(&brush, box);
}

// --- Smoothing ---------------------------------------------------------------------------------------

CInstSmooth::CInstSmooth(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstSmooth::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                                 const Gdiplus::RectF* clip) {
  const ViewDrawContext c{stamp, g, x, y, scale, i, clip};
  // Without a graphics there is no quality to set, but the call must still reach the rest of the
  // chain.
  if (!g) {
    viewchain::PassDraw(this, c);
    return;
  }
  const bool smooth = GetInput(SmoothPins::In::kSmooth)->GetBoolean(stamp);
  const bool clearType = IsLinked(SmoothPins::In::kClearType) ? GetInput(SmoothPins::In::kClearType)->GetBoolean(stamp) : !smooth;
  // Must stay alive until PassDraw returns, since its lifetime bounds the settings; a temporary
  // would end before the chain draws.
  const viewdraw::QualityScope quality(g, smooth, clearType);
  viewchain::PassDraw(this, c);
}
