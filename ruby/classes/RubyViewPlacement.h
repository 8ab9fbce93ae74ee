#pragma once
// The geometry of View's composite drawing calls, in device-ready (scaled) coordinates: the
// rounded rectangle's path, a bitmap's placement (size, alpha, rotation) and the scaled font.
#include <memory>

#include "platform/gdiplus/classes/Graphics.h"

// The rounded rectangle (x, y, w, h) with corner size c appended to path: four arcs no wider than
// the rectangle, joined by edges that keep c / 2 from the corners.
void BuildRoundRectPath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float c);

struct SBitmapPlacement {
  float pixelWidth = 0.0f, pixelHeight = 0.0f;  // of the whole bitmap
  float gridStep = 8.0f;
  bool hasSection = false;
  Gdiplus::RectF section;      // in bitmap pixels
  Gdiplus::RectF destination;  // scaled
  float alpha = 255.0f;
  float angle = 0.0f;  // degrees
  bool hasCentre = false;
  Gdiplus::PointF centre;  // scaled; the destination's centre when absent
};

// A bitmap placed at a point covers its whole pixel size x gridStep / 8.
Gdiplus::RectF PlaceAtPoint(const Gdiplus::PointF& corner, float pixelWidth, float pixelHeight, float gridStep);

// Draws the bitmap (its section when useSection) as placed: rotated about the centre mapped to
// device space, and through a colour matrix whose alpha scale is alpha / 255 when alpha <= 254.5.
// The world transform is restored afterwards.
void DrawPlacedBitmap(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, const SBitmapPlacement& placement,
                      bool useSection);

// A font of the same family, style and unit at size x factor; null when it cannot be made.
std::unique_ptr<Gdiplus::Font> ScaledFont(const Gdiplus::Font& font, float factor);
