/*
 * Turns a link's path points into a spline in a GDI+ path, or into a polyline of all or one piece
 * of it.
 */
#include "engine/component/LinkCurve.h"

#include "platform/gdiplus/classes/GraphicsPath.h"

void AddLinkCurve(Gdiplus::GraphicsPath& path, const std::vector<Gdiplus::PointF>& points, float tension) {
  if (points.size() >= 2) path.AddCurve(points.data(), static_cast<int>(points.size()), tension);
}

std::vector<Gdiplus::PointF> FlattenLinkCurve(const std::vector<Gdiplus::PointF>& points, float tension, float scale,
                                              int segment) {
  if (points.size() < 2) return points;
  Gdiplus::GraphicsPath path;
  // With two points, piece 0 is the entire curve. Four points allow segments 0 to 2; segment 3 or
  // higher gives an empty result.
  if (segment < 0 || (segment == 0 && points.size() == 2))
    AddLinkCurve(path, points, tension);
  else if (segment + 1 < static_cast<int>(points.size()))
    path.AddCurve(points.data(), static_cast<int>(points.size()), segment, 1, tension);
  else
    return {};
  path.Flatten(nullptr, LinkCurveFlatness(scale));
  return path.GetPathPoints();
}
