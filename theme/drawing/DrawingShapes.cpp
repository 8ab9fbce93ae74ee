/*
 * Builds closed outlines for rounded rectangles and arrows, and strokes or fills them. The drawing
 * functions make a temporary path, have the matching Add function fill it, and draw it; the Add
 * functions can also extend a caller's path.
 */
#include "theme/drawing/DrawingShapes.h"

using namespace Gdiplus;

// d is the diameter of the corner circles, so the corner radius is d / 2. The path runs clockwise
// from the upper left corner.
void AddRoundRectPath(GraphicsPath* path, const RectF& rect, float d, bool squareLowerLeft) {
  const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
  const float r = x + w, b = y + h;
  path->AddArc(x, y, d, d, 180.0f, 90.0f);
  // Skipped when there is no room between the corners; the path then joins the arcs by itself.
  // With w = 20 and d = 6 the line spans x + 6 to x + 14, and the short gaps to the arcs are
  // closed along the same edge.
  if (w - 2 * d > 0) path->AddLine(x + d, y, r - d, y);
  path->AddArc(r - d, y, d, d, 270.0f, 90.0f);
  if (h - 2 * d > 0) path->AddLine(r, y + d, r, b - d);
  path->AddArc(r - d, b - d, d, d, 0.0f, 90.0f);
  if (!squareLowerLeft) {
    if (w - 2 * d > 0) path->AddLine(r - d, b, x + d, b);
    path->AddArc(x, b - d, d, d, 90.0f, 90.0f);
    if (h - 2 * d > 0) path->AddLine(x, b - d, x, y + d);
  } else {
    // This edge has an arc at one end only, so a single d is subtracted.
    if (w - d > 0) path->AddLine(r - d, b, x, b);
    if (h - d > 0) path->AddLine(x, b, x, y + d);
  }
  path->CloseFigure();
}

namespace {

// A null pen or brush skips that step, which lets the four wrappers below share this function.
void StrokeOrFill(Graphics* g, const Pen* pen, const Brush* brush, const RectF& rect, float d, bool squareLowerLeft) {
  GraphicsPath path(FillModeAlternate);
  AddRoundRectPath(&path, rect, d, squareLowerLeft);
  if (pen) g->DrawPath(pen, &path);
  if (brush) g->FillPath(brush, &path);
}

}  // namespace

void DrawRoundRect(Graphics* g, const Pen* pen, const RectF& rect, float d) { StrokeOrFill(g, pen, nullptr, rect, d, false); }
void FillRoundRect(Graphics* g, const Brush* brush, const RectF& rect, float d) {
  StrokeOrFill(g, nullptr, brush, rect, d, false);
}
void DrawRoundTopRect(Graphics* g, const Pen* pen, const RectF& rect, float d) {
  StrokeOrFill(g, pen, nullptr, rect, d, true);
}
void FillRoundTopRect(Graphics* g, const Brush* brush, const RectF& rect, float d) {
  StrokeOrFill(g, nullptr, brush, rect, d, true);
}

// a is the head's share of the arrow's length, b the shaft's share of its breadth. A right arrow
// of 100 by 40 with a = 0.4 and b = 0.5 has a shaft from y 10 to 30 that ends at x 60, and its tip
// at (100, 20).
void AddArrowPath(GraphicsPath* path, const RectF& rect, int direction, float a, float b) {
  const float W = rect.Width, H = rect.Height;
  PointF p[7];
  // Any direction other than left, right and up comes out as a down arrow.
  if (direction == ArrowLeft || direction == ArrowRight) {
    const float h = H * 0.5f;
    p[0] = PointF(0, (1 - b) * h);
    p[1] = PointF((1 - a) * W, (1 - b) * h);
    p[2] = PointF((1 - a) * W, 0);
    p[3] = PointF(W, h);
    p[4] = PointF((1 - a) * W, H);
    p[5] = PointF((1 - a) * W, (1 + b) * h);
    p[6] = PointF(0, (1 + b) * h);
  } else {
    const float w = W * 0.5f;
    p[0] = PointF((1 - b) * w, 0);
    p[1] = PointF((1 - b) * w, (1 - a) * H);
    p[2] = PointF(0, (1 - a) * H);
    p[3] = PointF(w, H);
    p[4] = PointF(W, (1 - a) * H);
    p[5] = PointF((1 + b) * w, (1 - a) * H);
    p[6] = PointF((1 + b) * w, 0);
  }
  // Left and up are the right and down arrows turned by 180 degrees within the rectangle.
  const bool turned = direction == ArrowLeft || direction == ArrowUp;
  // Points so far are relative to the rectangle's corner; this adds its position. Turning the
  // example above puts the tip at (0, 20), pointing left.
  for (PointF& q : p) q = turned ? PointF(rect.X + W - q.X, rect.Y + H - q.Y) : PointF(rect.X + q.X, rect.Y + q.Y);
  // Keeps the arrow from being connected to an open figure already in the caller's path.
  path->StartFigure();
  path->AddLines(p, 7);
  path->CloseFigure();
}

void FillArrow(Graphics* g, const Brush* brush, const RectF& rect, int direction, float headLength, float shaftWidth) {
  GraphicsPath path(FillModeAlternate);
  AddArrowPath(&path, rect, direction, headLength, shaftWidth);
  g->FillPath(brush, &path);
}
