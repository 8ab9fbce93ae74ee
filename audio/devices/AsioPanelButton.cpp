/*
 * Places, hit-tests and paints a small round button, working in grid units until Draw multiplies
 * by the scale. The corner from Corner is meant to be passed on to Contains, Draw and IsLeftPress,
 * so that the painted button and the clickable area coincide. No state is kept between calls.
 */
#include "audio/devices/AsioPanelButton.h"

#include "engine/core/GuiMouseEvent.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/themes/Theme.h"

namespace AsioPanelButton {
namespace {
// Schematic theme colours of the button.
constexpr int kBackground = 273;
constexpr int kIcon = 274;
constexpr int kActiveBackground = 275;
constexpr int kActiveIcon = 276;
// Eight units make the button's 1.6, so the icon is laid out on an 8 by 8 raster.
constexpr float kUnit = 0.2f;  // the icon's unit, grid units
constexpr float kPenWidth = 0.1f;

Gdiplus::Color ThemeColour(int id) { return Gdiplus::Color(GetSchematicThemeValue(id).m_argb); }
}  // namespace

Gdiplus::PointF Corner(bool atRight, float width, float boxHeight) {
  // At width 10 the right-hand button starts at 7.9 and ends at 9.5, mirroring the 0.5 margin on
  // the left.
  return Gdiplus::PointF(atRight ? width - 2.1f : 0.5f, boxHeight - 2.0f);
}

bool Contains(Gdiplus::PointF corner, Gdiplus::PointF point) {
  // Tests the enclosing square, not the circle; the right and bottom edges are outside.
  return point.X >= corner.X && point.X < corner.X + kSize && point.Y >= corner.Y && point.Y < corner.Y + kSize;
}

void Draw(Gdiplus::Graphics* g, Gdiplus::PointF corner, float scale, bool active) {
  if (!g) return;
  const float x = corner.X * scale;
  const float y = corner.Y * scale;
  const float u = kUnit * scale;
  Gdiplus::SolidBrush fill(ThemeColour(active ? kActiveBackground : kBackground));
  g->FillEllipse(&fill, x, y, kSize * scale, kSize * scale);
  // Two links of a chain and the bar between them.
  Gdiplus::Pen pen(ThemeColour(active ? kActiveIcon : kIcon), kPenWidth * scale);
  g->DrawArc(&pen, x + 1.4f * u, y + 4.6f * u, 2.0f * u, 2.0f * u, 185.0f, 240.0f);
  g->DrawArc(&pen, x + 4.6f * u, y + 1.4f * u, 2.0f * u, 2.0f * u, 15.0f, 240.0f);
  g->DrawLine(&pen, x + 3.0f * u, y + 5.0f * u, x + 5.0f * u, y + 3.0f * u);
}

bool IsLeftPress(Gdiplus::PointF corner, const CGuiMouseEvent* event, int x, int y) {
  return event && event->kind == GMEK_LeftDown &&
         Contains(corner, Gdiplus::PointF(event->position.X - static_cast<float>(x), event->position.Y - static_cast<float>(y)));
}

}  // namespace AsioPanelButton
