/*
 * Turns float arrays and point arrays into graphs inside the pixel box of an Area input. The three
 * DrawView methods follow one pattern: pull the data, the area and a colour or pen with the paint
 * stamp, draw nothing if one of these comes back null, then map the values to pixels and hand them
 * to GDI+. Screen y grows downwards, so the mapping flips the values to put large ones on top. The
 * components here keep no state between paints.
 */
#include "views/draw/InstDrawGraphs.h"

#include <cmath>
#include <vector>

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "views/base/ViewDrawing.h"

namespace {

// 30 of 255, so the centre of the gradient has about 12 percent opacity, whatever the alpha of the
// pen.
constexpr uint8_t kGradientCentreAlpha = 0x1E;

// The caller chooses what a missing or unlinked input means: the dots pass true for bipolar, the
// line graphs pass false for their switches.
bool BoolInput(CInst* inst, int input, TriggerId id, bool unlinked) {
  CConnectorIn* in = inst->GetInput(input);
  if (!in || !in->HasLinks()) return unlinked;
  return in->GetBoolean(id);
}

}  // namespace

// --- Dots -----------------------------------------------------------------------------------------

CInstDrawGraphDots::CInstDrawGraphDots(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawGraphDots::DrawView(const ViewDrawContext& c) {
  namespace In = GraphDotsPins::In;
  CConnectorIn* valuesIn = GetInput(In::kValues);
  const FloatArray* values = valuesIn ? valuesIn->GetFloatArray(c.stamp) : nullptr;
  // Two values are the minimum because the x step below divides by n - 1.
  if (!values || values->size() < 2) return;
  const std::vector<float> v(*values);  // the source may answer again while we pull
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  if (!area) return;
  const Gdiplus::RectF b = viewchain::PixelBox(*area, c);
  const ARGBValue* colour = GetInput(In::kColour)->GetColor(c.stamp);
  if (!colour) return;
  const Gdiplus::SolidBrush brush(viewdraw::ColorOf(*colour));
  // The radius arrives in grid units and becomes pixels here, so the dots grow with the zoom.
  const float r = GetInput(In::kRadius)->GetFloat(c.stamp) * c.scale;
  const bool bipolar = BoolInput(this, In::kBipolar, c.stamp, true);
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const float cx = b.X + b.Width * static_cast<float>(i) / static_cast<float>(n - 1);
    // Value 1 gives distance 0 from the top and value 0 the full height. Halving it for bipolar
    // moves 0 to the middle and -1 to the bottom: in a box 100 high, 1, 0 and -1 land at 0, 50 and
    // 100.
    float d = b.Height - v[i] * b.Height;
    if (bipolar) d *= 0.5f;
    const float cy = b.Y + d;
    // FillEllipse wants the bounding box, hence the corner at centre minus radius and the diameter
    // as size.
    c.graphics->FillEllipse(&brush, cx - r, cy - r, 2.0f * r, 2.0f * r);
  }
}

// --- Lines of a float array ---------------------------------------------------------------------

CInstDrawGraphLines::CInstDrawGraphLines(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawGraphLines::DrawView(const ViewDrawContext& c) {
  namespace In = GraphLinesPins::In;
  CConnectorIn* valuesIn = GetInput(In::kValues);
  const FloatArray* values = valuesIn ? valuesIn->GetFloatArray(c.stamp) : nullptr;
  if (!values || values->empty()) return;
  // The copy keeps the values steady while the inputs below are pulled, since the source may
  // answer again in between.
  const std::vector<float> v(*values);
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  if (!area) return;
  const Gdiplus::RectF b = viewchain::PixelBox(*area, c);
  const Gdiplus::Pen* source = GetInput(In::kPen)->R2L_GetPen(c.stamp, 1.0f);
  if (!source) return;
  std::unique_ptr<Gdiplus::Pen> pen = viewdraw::ScaledPen(source, c.scale);
  if (!pen) return;
  // Set on the scaled pen owned here, so the pulled source pen keeps its own join.
  pen->SetLineJoin(Gdiplus::LineJoinRound);
  const bool bipolar = BoolInput(this, In::kBipolar, c.stamp, false);
  const bool logX = BoolInput(this, In::kLogX, c.stamp, false);
  const bool curve = BoolInput(this, In::kCurve, c.stamp, false);
  CConnectorIn* fillIn = GetInput(In::kFillMode);
  const int32_t fillMode = fillIn && fillIn->HasLinks() ? fillIn->GetInt(c.stamp) : 0;

  const size_t n = v.size();
  std::vector<Gdiplus::PointF> points(n);
  for (size_t i = 0; i < n; ++i) {
    // A single value has no span to divide by and sits at the left edge.
    float t = i >= 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    // Index 0 is left out because log2(0) is minus infinity. Position 1/1024 maps to 0, 0.5 to 0.9
    // and 1 to 1; positions below 1/1024, found in arrays of more than 1025 values, fall left of
    // the box.
    if (logX && i >= 1) t = 1.0f + std::log2(t) / 10.0f;  // ten octaves across the box
    float d = (1.0f - v[i]) * b.Height;
    if (bipolar) d *= 0.5f;
    points[i] = Gdiplus::PointF(b.X + t * b.Width, b.Y + d);
  }
  const Gdiplus::INT count = static_cast<Gdiplus::INT>(n);
  Gdiplus::GraphicsPath graph;
  if (curve)
    graph.AddCurve(points.data(), count);
  else
    graph.AddLines(points.data(), count);

  if (fillMode == 1 || fillMode == 2) {
    // The fill reaches down to the zero line: mid-height when bipolar, else the bottom of the box.
    // Bipolar values below zero are therefore filled upwards to it.
    const float baseline = b.Y + (bipolar ? b.Height * 0.5f : b.Height);
    Gdiplus::Color penColour(0xFF000000u);
    // GDI+ gives a colour only for a solid pen; for other pens the fill falls back to opaque
    // black.
    if (pen->GetColor(&penColour) != Gdiplus::Ok) penColour = Gdiplus::Color(0xFF000000u);
    Gdiplus::GraphicsPath figure;
    const Gdiplus::PointF start(points.front().X, baseline);
    const Gdiplus::PointF end(points.back().X, baseline);
    figure.AddLine(start, points.front());
    // A spline needs at least two points, so a single value takes the straight branch.
    if (curve && n >= 2)
      figure.AddCurve(points.data(), count);
    else
      figure.AddLines(points.data(), count);
    // Together with the first line this drops both ends of the graph to the baseline, and closing
    // the figure runs along it.
    figure.AddLine(points.back(), end);
    figure.CloseFigure();
    if (fillMode == 1) {
      Gdiplus::SolidBrush brush(penColour);
      c.graphics->FillPath(&brush, &figure);
    } else {
      Gdiplus::PathGradientBrush brush(&figure);
      Gdiplus::Color surround = penColour;
      // SetSurroundColors reads and writes the count through a pointer, so it needs a variable.
      // One colour serves the whole edge.
      Gdiplus::INT one = 1;
      brush.SetSurroundColors(&surround, &one);
      brush.SetCenterColor(
          Gdiplus::Color(kGradientCentreAlpha, penColour.GetR(), penColour.GetG(), penColour.GetB()));
      // The centre colour fills an area of full width and a fifth of the height, instead of a
      // single point.
      brush.SetFocusScales(1.0f, 0.2f);
      brush.SetCenterPoint(start);
      c.graphics->FillPath(&brush, &figure);
    }
  }
  // Drawn after the fill so that the line stays visible on top, and from the open path so that the
  // baseline and the sides get no stroke.
  c.graphics->DrawPath(pen.get(), &graph);
}

// --- Lines through a point array ------------------------------------------------------------------

CInstDrawPALines::CInstDrawPALines(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawPALines::DrawView(const ViewDrawContext& c) {
  namespace In = PointArrayLinesPins::In;
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  if (!area) return;
  const Gdiplus::RectF b = viewchain::PixelBox(*area, c);
  const Gdiplus::Pen* source = GetInput(In::kPen)->R2L_GetPen(c.stamp, 1.0f);
  const PointArray* pa = GetInput(In::kPoints)->R2L_GetPointArray(c.stamp);
  if (!source || !pa || pa->empty()) return;
  // A copy, because the loop below converts the points to pixels in place and the source array
  // must keep its own units.
  std::vector<Gdiplus::PointF> points(*pa);
  std::unique_ptr<Gdiplus::Pen> pen = viewdraw::ScaledPen(source, c.scale);
  if (!pen) return;
  const bool bipolar = BoolInput(this, In::kBipolar, c.stamp, false);
  const bool curve = BoolInput(this, In::kCurve, c.stamp, false);
  // Unlike the float graphs, bipolar here covers both axes: (0, 0) lands in the centre of the box
  // and (-1, -1) at its bottom left. Otherwise (0, 0) is the bottom left and (1, 1) the top right.
  for (Gdiplus::PointF& p : points) {
    if (bipolar)
      p = Gdiplus::PointF(b.X + (p.X + 1.0f) * b.Width / 2.0f, b.Y + (1.0f - p.Y) * b.Height / 2.0f);
    else
      p = Gdiplus::PointF(b.X + p.X * b.Width, b.Y + (1.0f - p.Y) * b.Height);
  }
  const Gdiplus::INT count = static_cast<Gdiplus::INT>(points.size());
  Gdiplus::GraphicsPath path;
  if (curve)
    path.AddCurve(points.data(), count);
  else
    path.AddLines(points.data(), count);
  // The path stays empty if GDI+ refuses the points, and then there is nothing to stroke.
  if (path.GetPointCount() >= 1) c.graphics->DrawPath(pen.get(), &path);
}
