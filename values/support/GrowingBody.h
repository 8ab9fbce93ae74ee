#pragma once
// Drawing helpers of the components whose body grows with their element connectors (the array
// builder and splitter, the selector): they share their symbol with every component of the type,
// so each sets the symbol's background and title rectangles for itself before drawing.
#include "engine/component/Inst.h"

// Sets the standard background part of the symbol to (0, 0, width, height) and its title part to
// (0, 0, width, 0), in grid units.
void SetGrowingBody(CPrimitiveSymbol* symbol, float width, float height);
// The component's rectangle (x - 1, y, 8, 2 rows + 1) in grid units, scaled to pixels.
Gdiplus::RectF GrowingRect(uint16_t x, uint16_t y, int rows, float scale);
