/*
 * Draws images through a colour matrix that mixes the channels and scales alpha, and clears areas
 * by overwriting them.
 */
#include "theme/drawing/DrawingImages.h"

#include <algorithm>

using namespace Gdiplus;

void DrawImageFaded(Graphics* g, Image* image, float x, float y, float opacity, float fade) {
  if (!image || opacity <= 0) return;
  const float w = static_cast<float>(image->GetWidth()), h = static_cast<float>(image->GetHeight());
  if (opacity >= 1 && fade <= 0) {
    g->DrawImage(image, x, y);
    return;
  }
  const float alpha = std::min(opacity, 1.0f);
  const float f = std::clamp(fade, 0.0f, 1.0f);
  // Makes each column sum to 1, so greys keep their brightness: fade 0.5 gives s = 0.5, with 0.5
  // on the diagonal and 0.25 beside it.
  const float s = 1.0f / (2 * f + 1);
  ColorMatrix m{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m.m[row][col] = row == col ? s : s * f;
  m.m[3][3] = alpha;
  m.m[4][4] = 1.0f;
  ImageAttributes attributes;
  attributes.SetColorMatrix(&m, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
  g->DrawImage(image, RectF(x, y, w, h), 0, 0, w, h, UnitPixel, &attributes);
}

void ClearRect(Graphics* g, const RectF& rect) {
  const CompositingMode saved = g->GetCompositingMode();
  // Blending a transparent colour would change nothing; source copy replaces the pixels.
  g->SetCompositingMode(CompositingModeSourceCopy);
  SolidBrush transparent{Color(0x00FFFFFF)};
  g->FillRectangle(&transparent, rect);
  g->SetCompositingMode(saved);
}
