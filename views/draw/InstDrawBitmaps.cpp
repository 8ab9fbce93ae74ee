/*
 * Draws bitmaps for three view components that differ in how they find the destination, the source
 * part and the colour matrix. Each DrawView pulls its areas with the stamp of the draw pass,
 * converts the destination to pixels, pulls the bitmap and ends in DrawPart. Without a bitmap
 * nothing is drawn.
 */
#include "views/draw/InstDrawBitmaps.h"

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"

namespace {

// The division by 8 makes scale 8 the one-to-one case: a bitmap 64 pixels wide is drawn 64 wide at
// scale 8 and 128 wide at scale 16.
Gdiplus::SizeF NaturalSize(Gdiplus::Bitmap* bitmap, float scale) {
  return Gdiplus::SizeF(static_cast<float>(bitmap->GetWidth()) * scale / 8.0f,
                        static_cast<float>(bitmap->GetHeight()) * scale / 8.0f);
}

// Draws the source rectangle (bitmap pixels) of the bitmap into the destination, through the
// colour matrix when there is one.
void DrawPart(Gdiplus::Graphics* g, Gdiplus::Bitmap* bitmap, const Gdiplus::RectF& dest, const Gdiplus::RectF& source,
              const Gdiplus::ColorMatrix* matrix) {
  // A null matrix is a normal case, so callers can hand over a pulled matrix without checking it.
  if (!matrix) {
    g->DrawImage(bitmap, dest, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel);
    return;
  }
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
  g->DrawImage(bitmap, dest, source.X, source.Y, source.Width, source.Height, Gdiplus::UnitPixel, &attributes);
}

Gdiplus::RectF Whole(Gdiplus::Bitmap* bitmap) {
  return Gdiplus::RectF(0.0f, 0.0f, static_cast<float>(bitmap->GetWidth()), static_cast<float>(bitmap->GetHeight()));
}

}  // namespace

// --- Draw bitmap ---------------------------------------------------------------------------------------

CInstDrawBitmap::CInstDrawBitmap(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawBitmap::DrawView(const ViewDrawContext& c) {
  namespace In = DrawBitmapPins::In;
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(NewTriggerId());
  if (!bitmap) return;
  Gdiplus::RectF dest;
  if (const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp)) {
    dest = viewchain::PixelBox(*area, c);
  } else {
    const Gdiplus::SizeF size = NaturalSize(bitmap, c.scale);
    // Subtracting the view origin keeps the bitmap fixed to the chain's frame: an origin of 24
    // pixels puts its left edge at -24.
    dest = Gdiplus::RectF(-c.originX, -c.originY, size.Width, size.Height);
  }
  // An unlinked opacity input counts as fully opaque instead of using the connector's own value.
  const int32_t opacity = IsLinked(In::kOpacity) ? GetInput(In::kOpacity)->GetInt(NewTriggerId()) : 255;
  if (opacity == 255) {
    DrawPart(c.graphics, bitmap, dest, Whole(bitmap), nullptr);
    return;
  }
  Gdiplus::ColorMatrix matrix{};
  // Starts from the identity so that red, green and blue pass unchanged; only the alpha factor at
  // [3][3] is then replaced. Opacity 128 gives about 0.502. The value is not clamped here.
  for (int k = 0; k < 5; ++k) matrix.m[k][k] = 1.0f;
  matrix.m[3][3] = static_cast<float>(opacity) / 255.0f;
  DrawPart(c.graphics, bitmap, dest, Whole(bitmap), &matrix);
}

// --- Draw bitmap area ----------------------------------------------------------------------------------

CInstDrawBitmapArea::CInstDrawBitmapArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawBitmapArea::DrawView(const ViewDrawContext& c) {
  namespace In = DrawBitmapAreaPins::In;
  // Copies: one source may answer both areas from the same storage.
  const AreaValue* sourceArea = GetInput(In::kSource)->R2L_GetArea(c.stamp);
  if (!sourceArea) return;
  // Stays in bitmap pixels, so unlike the destination it does not go through PixelBox and is
  // unaffected by zoom or view origin.
  const Gdiplus::RectF source = *sourceArea;
  const AreaValue* destArea = GetInput(In::kDestination)->R2L_GetArea(c.stamp);
  // Both areas are required; there is no fallback to the natural size as in the other two
  // components.
  if (!destArea) return;
  const Gdiplus::RectF dest = viewchain::PixelBox(*destArea, c);
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(NewTriggerId());
  if (!bitmap) return;
  DrawPart(c.graphics, bitmap, dest, source, GetInput(In::kColourMatrix)->R2L_GetColorMatrix(NewTriggerId()));
}

// --- Draw bitmap through a colour matrix ---------------------------------------------------------------

CInstDrawBitmapRC::CInstDrawBitmapRC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawBitmapRC::DrawView(const ViewDrawContext& c) {
  namespace In = DrawBitmapMatrixPins::In;
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  const bool hasBox = area != nullptr;
  // Converted to a value before the bitmap is pulled, so nothing after this point reads through
  // the area pointer; hasBox remembers whether there was one.
  const Gdiplus::RectF box = hasBox ? viewchain::PixelBox(*area, c) : Gdiplus::RectF();
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(NewTriggerId());
  if (!bitmap) return;
  Gdiplus::RectF dest = box;
  if (!hasBox) {
    const Gdiplus::SizeF size = NaturalSize(bitmap, c.scale);
    dest = Gdiplus::RectF(0.0f, 0.0f, size.Width, size.Height);
  }
  // The matrix is optional: when the pull gives null, DrawPart draws the bitmap with its colours
  // unchanged.
  DrawPart(c.graphics, bitmap, dest, Whole(bitmap), GetInput(In::kColourMatrix)->R2L_GetColorMatrix(NewTriggerId()));
}
