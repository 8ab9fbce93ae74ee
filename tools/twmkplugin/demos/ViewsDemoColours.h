#pragma once
// Drawing values in the "views" demo: child modules whose front panels sit in the demo's panel
// and draw with their view area (420) as Area: a fill of a colour component, an outline with a
// pen component, a filled ellipse, and a linear gradient between two colour components.
#include <cstdint>

#include "platform/gdiplus/classes/Gdiplus.h"

class CSynth;
class CInstCustom;
class CDemoGrid;

inline const Gdiplus::RectF kViewsDemoFillArea{26.0f, 22.0f, 8.0f, 4.0f};
inline const Gdiplus::RectF kViewsDemoOutlineArea{36.0f, 22.0f, 8.0f, 4.0f};
inline const Gdiplus::RectF kViewsDemoEllipseArea{2.0f, 2.0f, 10.0f, 6.0f};
inline const Gdiplus::RectF kViewsDemoGradientArea{2.0f, 10.0f, 22.0f, 4.0f};
constexpr uint32_t kViewsDemoFillColour = 0xFF804020u;
constexpr uint32_t kViewsDemoOutlineColour = 0xFF008000u;
constexpr uint32_t kViewsDemoEllipseColour = 0xFF0000FFu;

// Puts the four child modules into the grid's first cell, one below the other.
void AddViewsDemoColours(CSynth& synth, CInstCustom* module, CDemoGrid* modules);
