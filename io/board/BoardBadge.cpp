/*
 * Draws the attention tab at the lower-left corner of a component and tests whether a point lies
 * on it. Both functions use the same width and height in grid units, so the drawn tab and its hit
 * area must change together. Drawing adds the origin and multiplies by the scale; the hit test
 * takes a point relative to the component.
 */
#include "io/board/BoardBadge.h"

#include <memory>

#include "platform/gdiplus/classes/GraphicsPath.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {
constexpr int kBadgeFill = 104, kBadgeOutline = 105, kBadgeText = 106;
constexpr int kBadgeFontRole = 13;
constexpr float kBadgeWidth = 5.5f, kBadgeHeight = 2.0f;
}  // namespace

void DrawBoardBadge(Gdiplus::Graphics* g, const Gdiplus::RectF& bounds, Gdiplus::PointF origin, float scale) {
  const float left = (origin.X + bounds.X) * scale;
  const float top = (origin.Y + bounds.Y + bounds.Height - kBadgeHeight) * scale;
  const float w = kBadgeWidth * scale, h = kBadgeHeight * scale;
  const float r1 = 0.5f * scale, r2 = 1.5f * scale;
  // Square upper-left and lower-right corners; the lower-left rounded a little, the upper-right
  // more.
  Gdiplus::GraphicsPath tab;
  tab.AddLine(left, top, left + w - r2, top);
  // Each arc is given by the box of its full circle, hence the doubled radii. This one turns from
  // the top edge to the right edge, the one below from the bottom edge to the left.
  tab.AddArc(left + w - 2 * r2, top, 2 * r2, 2 * r2, 270.0f, 90.0f);
  tab.AddLine(left + w, top + r2, left + w, top + h);
  tab.AddLine(left + w, top + h, left + r1, top + h);
  tab.AddArc(left, top + h - 2 * r1, 2 * r1, 2 * r1, 90.0f, 90.0f);
  tab.CloseFigure();
  Gdiplus::SolidBrush fill(GetSchematicThemeColour(kBadgeFill));
  g->FillPath(&fill, &tab);
  Gdiplus::Pen outline(GetSchematicThemeColour(kBadgeOutline), 0.2f * scale);
  g->DrawPath(&outline, &tab);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kBadgeFontRole, 1.1f * scale));
  const Gdiplus::RectF box(left + 0.75f * scale, top + 0.375f * scale, w, h);
  DrawTextInRect(g, box, CString("! Click"), font.get(), GetSchematicThemeColour(kBadgeText), 0, 0, false);
}

bool BoardBadgeHit(const Gdiplus::RectF& bounds, Gdiplus::PointF point) {
  const float bottom = bounds.Y + bounds.Height;
  const float x = point.X - bounds.X;
  // The plain rectangle counts, rounded corners included. With bounds at Y 0 and height 6, Y from
  // 4 up to but not including 6 hits.
  return x >= 0.0f && x < kBadgeWidth && point.Y >= bottom - kBadgeHeight && point.Y < bottom;
}
