#pragma once
// Pictures of the "views" demo: two child modules whose front panels sit in the demo's panel, each
// drawing a bitmap at its natural size: a pooled 32 x 16 picture (left half magenta, right half
// cyan) at (26, 16) and an SVG drawing of 40 x 20 px kept as text (left half yellow, right half
// blue) at (36, 16).
#include "platform/gdiplus/classes/Gdiplus.h"

class CSynth;
class CInstCustom;
class CDemoGrid;

inline const Gdiplus::RectF kViewsDemoPictureArea{26.0f, 16.0f, 8.0f, 4.0f};
inline const Gdiplus::RectF kViewsDemoSvgArea{36.0f, 16.0f, 8.0f, 4.0f};

// Puts the two child modules into the grid's first cell, one below the other.
void AddViewsDemoPictures(CSynth& synth, CInstCustom* module, CDemoGrid* modules);
