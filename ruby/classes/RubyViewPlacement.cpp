/*
 * Geometry and GDI+ helpers for the drawing methods: a rounded outline, bitmap placement and font
 * scaling. Lengths for outlines and destinations arrive already in pixels.
 */
#include "ruby/classes/RubyViewPlacement.h"

#include <algorithm>

// Runs clockwise from the top left corner. With w 100 and c 20, the top edge spans x + 10 to x +
// 90.
void BuildRoundRectPath(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float c) {
  const float a = std::min(c, w);  // arc size: the height is not considered
  const float e = c / 2.0f;        // edges keep half the corner size, before the limit
  path.AddArc(x, y, a, a, 180.0f, 90.0f);
  path.AddLine(x + e, y, x + w - e, y);
  path.AddArc(x + w - a, y, a, a, 270.0f, 90.0f);
  path.AddLine(x + w, y + e, x + w, y + h - e);
  path.AddArc(x + w - a, y + h - a, a, a, 0.0f, 90.0f);
  path.AddLine(x + w - e, y + h, x + e, y + h);
  path.AddArc(x, y + h - a, a, a, 90.0f, 90.0f);
  path.AddLine(x, y + h - e, x, y + e);
  path.CloseFigure();
}

// At gridStep 8 one bitmap pixel covers one view pixel; at 16 a 100 by 40 bitmap takes 200 by 80.
Gdiplus::RectF PlaceAtPoint(const Gdiplus::PointF& corner, float pixelWidth, float pixelHeight, float gridStep) {
  const float k = gridStep / 8.0f;
  return Gdiplus::RectF(corner.X, corner.Y, pixelWidth * k, pixelHeight * k);
}

void DrawPlacedBitmap(Gdiplus::Graphics& g, Gdiplus::Bitmap* bitmap, const SBitmapPlacement& p, bool useSection) {
  const Gdiplus::RectF& d = p.destination;
  const Gdiplus::RectF source = p.hasSection ? p.section : Gdiplus::RectF(0.0f, 0.0f, p.pixelWidth, p.pixelHeight);
  Gdiplus::Matrix saved;
  const bool rotate = p.angle != 0.0f;
  if (rotate) {
    g.GetTransform(&saved);
    Gdiplus::PointF centre = p.hasCentre ? p.centre : Gdiplus::PointF(d.X + d.Width / 2.0f, d.Y + d.Height / 2.0f);
    // Appended steps act after the current transform, so the centre must first be mapped through
    // it.
    saved.TransformPoints(&centre, 1);
    g.TranslateTransform(-centre.X, -centre.Y, Gdiplus::MatrixOrderAppend);
    g.RotateTransform(p.angle, Gdiplus::MatrixOrderAppend);
    g.TranslateTransform(centre.X, centre.Y, Gdiplus::MatrixOrderAppend);
  }
  // Near-opaque values skip the colour matrix.
  if (p.alpha > 254.5f) {
    if (useSection)
      g.DrawImage(bitmap, d, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel);
    else
      g.DrawImage(bitmap, d);
  } else {
    Gdiplus::ColorMatrix matrix{};
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
    // Scales alpha alone: 51 gives 0.2.
    matrix.m[3][3] = p.alpha / 255.0f;
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
    g.DrawImage(bitmap, d, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel, &attributes);
  }
  // Undoes the rotation for later drawing.
  if (rotate) g.SetTransform(&saved);
}

// Returns null when the family or the new font is unavailable.
std::unique_ptr<Gdiplus::Font> ScaledFont(const Gdiplus::Font& font, float factor) {
  Gdiplus::FontFamily family;
  if (font.GetFamily(&family) != Gdiplus::Ok) return nullptr;
  auto scaled = std::make_unique<Gdiplus::Font>(&family, font.GetSize() * factor, font.GetStyle(), font.GetUnit());
  if (!scaled->IsAvailable()) return nullptr;
  return scaled;
}
