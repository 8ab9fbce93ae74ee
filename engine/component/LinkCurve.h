#pragma once
// The curve of a link, shared by its drawing and the editor's hit tests: a cardinal spline with the
// link's tension through its path points (pixels), flattened with a tolerance of scale / 8.
#include <vector>

#include "platform/base/Geometry.h"

namespace Gdiplus {
class GraphicsPath;
}

// Adds the spline through the points (a line for two points at tension 0 is the same spline).
void AddLinkCurve(Gdiplus::GraphicsPath& path, const std::vector<Gdiplus::PointF>& points, float tension);
// The spline through the points, flattened into a polyline; with segment >= 0 only the piece of the
// spline between points segment and segment + 1.
std::vector<Gdiplus::PointF> FlattenLinkCurve(const std::vector<Gdiplus::PointF>& points, float tension, float scale,
                                              int segment = -1);
// The flattening tolerance at a scale.
inline float LinkCurveFlatness(float scale) { return scale * 0.125f; }
