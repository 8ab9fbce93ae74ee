#pragma once
// The label tag of a component on the schematic: a rounded caption box with a vertical gradient
// in the schematic theme's caption colours, with the text inside.
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/mfc/CString.h"

// position and width in grid units, scale in pixels per grid unit; nothing for an empty text. A
// label wider than its place is centred on it.
void DrawThemeLabel(Gdiplus::Graphics* g, const CString& text, const Gdiplus::PointF& position, float width, float scale);
