#pragma once
// Pin labels of components whose pins are named at run time (expression variables, bus
// elements): the name is drawn in a standard pin label no wider than the room the body leaves,
// shortened with "..." when the whole name does not fit.
#include "engine/component/Inst.h"

// The longest candidate that fits the room (grid units, measured as the label measures itself):
// the whole text, else its first e characters followed by "..." for the largest e >= 1; empty
// when none fits. Label widths grow with the prefix, so the prefix is found by bisection.
CString FitPinLabelText(Gdiplus::Graphics* g, bool input, int row, const CString& text, float room);

// Draws the fitted text in a standard input or output label for the pin row (pin y 2 row + 3),
// the label room wide and moved right by dx; nothing when the text is empty or nothing fits.
void DrawFittedPinLabel(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool input, int row,
                        const CString& text, float room, float dx = 0.0f);
