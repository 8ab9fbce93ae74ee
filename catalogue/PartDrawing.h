#pragma once
// Small helpers shared by the drawing of connector symbols and symbol parts: theme values by id
// (read on every call, nothing cached), round pens and the shadow offset.
#include <memory>

#include "platform/gdiplus/classes/Gdiplus.h"

namespace partdraw {

// ARGB colour and float of a schematic theme entry.
Gdiplus::ARGB Colour(int themeId);
float Float(int themeId);

// Pen with round start and end caps and a round join.
std::unique_ptr<Gdiplus::Pen> CreateRoundPen(Gdiplus::ARGB colour, float width);

// The shadow offset in grid units (theme floats 133 and 134); false when both are 0, which
// means no shadow at all.
bool ShadowOffset(float& dx, float& dy);

}  // namespace partdraw
