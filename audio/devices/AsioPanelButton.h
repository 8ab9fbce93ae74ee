#pragma once
// The round button of the ASIO components that opens the driver's control panel: where it sits
// on the component and how it is drawn (a chain-link icon, coloured by whether a driver is chosen).
#include "platform/base/Geometry.h"
#include "platform/gdiplus/classes/Graphics.h"

class CGuiMouseEvent;

namespace AsioPanelButton {
constexpr float kSize = 1.6f;
// Top-left corner relative to the component, in grid units: 0.5 in from the left edge (input
// component) or 2.1 in from the width (output component), 2 units above the box's bottom.
Gdiplus::PointF Corner(bool atRight, float width, float boxHeight);
bool Contains(Gdiplus::PointF corner, Gdiplus::PointF point);
// corner in grid units; scale is pixels per grid unit.
void Draw(Gdiplus::Graphics* g, Gdiplus::PointF corner, float scale, bool active);
// True for a left press on the button of a component at (x, y), the event in schematic units.
bool IsLeftPress(Gdiplus::PointF corner, const CGuiMouseEvent* event, int x, int y);
}  // namespace AsioPanelButton
