/*
 * Four components that act on a bitmap fetched through an input. Resize and Get pixel work on
 * their trigger and keep the result in a member, stored before the outputs fire so that a receiver
 * asking back gets the new value. Size keeps nothing and asks its input at each read. Set pixel
 * changes the fetched bitmap itself and has no output to fire.
 */
#include "views/pictures/InstBitmapPixels.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "views/pictures/BitmapFormats.h"

namespace {

void FirePixelOutput(CInst* inst, int output, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(output))) out->Trigger(id);
}

// Keeps the low 16 bits for the base constructor, so -1 would arrive as 65535.
uint16_t PixelU16(int v) { return static_cast<uint16_t>(v); }

bool PixelInside(Gdiplus::Bitmap* bitmap, int32_t x, int32_t y) {
  // The sign is tested first, so the casts to unsigned cannot change a value. At width 4 the valid
  // x are 0 to 3.
  return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < bitmap->GetWidth() && static_cast<uint32_t>(y) < bitmap->GetHeight();
}

}  // namespace

// --- Resize ----------------------------------------------------------------------------------------

CInstBitmapResize::CInstBitmapResize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(PixelU16(typeId), synth, parent, PixelU16(x), PixelU16(y)) {}
CInstBitmapResize::~CInstBitmapResize() = default;

// Null before the first trigger and after a factor that gave no usable size; the component keeps
// ownership.
Gdiplus::Bitmap* CInstBitmapResize::R2L_GetBitmap(TriggerId, int) { return m_result.get(); }

void CInstBitmapResize::L2R_TriggerId(TriggerId id, int i) {
  namespace In = BitmapResizePins::In;
  if (i != In::kTrigger) return;
  Gdiplus::Bitmap* source = GetInput(In::kBitmap)->GetBitmap(id);
  const float factor = GetInput(In::kFactor)->GetFloat(id);
  // Without a source the earlier result stays and nothing fires.
  if (!source) return;
  // 32-bit float products truncated toward zero; sizes out of range (and NaN) give no bitmap.
  const float w = static_cast<float>(source->GetWidth()) * factor;
  const float h = static_cast<float>(source->GetHeight()) * factor;
  // Both sides must reach one pixel: 100 x 50 at factor 0.015 gives 1.5 x 0.75 and so no bitmap.
  // The upper limit keeps the casts to int64_t below within range.
  const bool inRange = w >= 1.0f && h >= 1.0f && w < 1e9f && h < 1e9f;
  m_result.reset();
  if (inRange) m_result = NewArgbBitmap(static_cast<int64_t>(w), static_cast<int64_t>(h));
  if (m_result) {
    Gdiplus::Graphics g(m_result.get());
    // The source is stretched over the truncated size, so no partly covered edge remains: 101
    // pixels at factor 0.5 fill exactly 50.
    g.DrawImage(source, Gdiplus::RectF(0.0f, 0.0f, static_cast<float>(m_result->GetWidth()),
                                        static_cast<float>(m_result->GetHeight())));
  }
  // Fires also when no bitmap was made, so that receivers drop the old one.
  const TriggerId fired = NewTriggerId();
  FirePixelOutput(this, BitmapResizePins::Out::kBitmap, fired);
  FirePixelOutput(this, BitmapResizePins::Out::kDone, fired);
}

// --- Size ------------------------------------------------------------------------------------------

CInstBitmapSize::CInstBitmapSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(PixelU16(typeId), synth, parent, PixelU16(x), PixelU16(y)) {}

int32_t CInstBitmapSize::R2L_GetInt(TriggerId, int i) {
  // Each read asks upstream under an id of its own instead of the caller's.
  Gdiplus::Bitmap* bitmap = GetInput(BitmapSizePins::In::kBitmap)->GetBitmap(NewTriggerId());
  if (!bitmap) return 0;
  if (i == BitmapSizePins::Out::kWidth) return static_cast<int32_t>(bitmap->GetWidth());
  if (i == BitmapSizePins::Out::kHeight) return static_cast<int32_t>(bitmap->GetHeight());
  return 0;
}

void CInstBitmapSize::L2R_TriggerId(TriggerId id, int) {
  // Only passes the event on; the sizes are fetched when a receiver asks for them.
  FirePixelOutput(this, BitmapSizePins::Out::kWidth, id);
  FirePixelOutput(this, BitmapSizePins::Out::kHeight, id);
}

// --- Get pixel -------------------------------------------------------------------------------------

CInstGetPixel::CInstGetPixel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(PixelU16(typeId), synth, parent, PixelU16(x), PixelU16(y)) {}

// Points at the member, so the value behind the pointer changes with the next trigger.
ARGBValue* CInstGetPixel::R2L_GetColor(TriggerId, int) { return &m_colour; }

void CInstGetPixel::L2R_TriggerId(TriggerId id, int i) {
  namespace In = GetPixelPins::In;
  if (i != In::kTrigger) return;
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(id);
  if (!bitmap) return;
  const int32_t x = GetInput(In::kX)->GetInt(id);
  const int32_t y = GetInput(In::kY)->GetInt(id);
  if (!PixelInside(bitmap, x, y)) {
    m_colour = 0xFF000000u;
  } else {
    Gdiplus::Color colour;
    // If the read fails, the colour of the previous trigger stays, and the output still fires.
    if (bitmap->GetPixel(x, y, &colour) == Gdiplus::Ok) m_colour = colour.GetValue();
  }
  // The inputs are read under the incoming id; only the output uses the refreshed one.
  RefreshTriggerId(&id);
  FirePixelOutput(this, GetPixelPins::Out::kColour, id);
}

// --- Set pixel -------------------------------------------------------------------------------------

CInstSetPixel::CInstSetPixel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(PixelU16(typeId), synth, parent, PixelU16(x), PixelU16(y)) {}

void CInstSetPixel::L2R_TriggerId(TriggerId id, int i) {
  namespace In = SetPixelPins::In;
  if (i != In::kTrigger) return;
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(id);
  if (!bitmap) return;
  const int32_t x = GetInput(In::kX)->GetInt(id);
  const int32_t y = GetInput(In::kY)->GetInt(id);
  if (!PixelInside(bitmap, x, y)) return;
  // Writes into the bitmap that was handed over, not a copy, so other holders of the same pointer
  // see the change. No colour means no write.
  if (const ARGBValue* colour = GetInput(In::kColour)->GetColor(id)) bitmap->SetPixel(x, y, Gdiplus::Color(*colour));
}
