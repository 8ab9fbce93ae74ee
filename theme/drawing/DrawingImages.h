#pragma once
// Images drawn with opacity and fading toward grey, and transparent areas.
#include "platform/gdiplus/classes/Graphics.h"

// Draws the image at (x, y) at its own size, its alpha times opacity and its colours moved toward
// grey by fade (0 keeps them, 1 gives the average of the three channels). Nothing for a null image
// or an opacity not above 0.
void DrawImageFaded(Gdiplus::Graphics* g, Gdiplus::Image* image, float x, float y, float opacity, float fade);

// Makes the rectangle fully transparent (transparent white, copied over what was there).
void ClearRect(Gdiplus::Graphics* g, const Gdiplus::RectF& rect);
