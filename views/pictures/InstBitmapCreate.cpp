/*
 * Renders the drawing of linked view components into bitmaps. Both components paint through
 * PaintViewChainInto, which sends a Graphics on the bitmap out of their view output, and then fire
 * the bitmap and done outputs. One paints on a new bitmap of a given size and can repaint it; the
 * other paints on a copy of its input. Each owns its result, and R2L_GetBitmap lends out a pointer
 * that lasts until the next replacement.
 */
#include "views/pictures/InstBitmapCreate.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/runtime/BitmapPool.h"
#include "platform/base/StringTable.h"
#include "theme/drawing/DrawingScopes.h"
#include "views/pictures/BitmapFormats.h"

namespace {

void FireCreateOutput(CInst* inst, int output, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(output))) out->Trigger(id);
}

}  // namespace

// Paints at origin 0, 0 with the given scale, and does nothing without the output or the bitmap.
// It does not clear the bitmap itself, so the drawing goes on top of the pixels already there.
void PaintViewChainInto(CInst* head, int viewOutput, Gdiplus::Bitmap* bitmap, float scale, TriggerId stamp) {
  CConnectorOut* out = head->GetOutputAt(static_cast<int16_t>(viewOutput));
  if (!out || !bitmap) return;
  Gdiplus::Graphics g(bitmap);
  // Declared after the Graphics it refers to, so it is destroyed first, while that object still
  // exists.
  CGraphicsQualityScope quality(&g, false);
  out->L2R_TriggerId4(stamp, &g, 0.0f, 0.0f, scale, nullptr);
}

// --- Create ----------------------------------------------------------------------------------------

CInstBitmapCreate::CInstBitmapCreate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
CInstBitmapCreate::~CInstBitmapCreate() = default;

Gdiplus::Bitmap* CInstBitmapCreate::R2L_GetBitmap(TriggerId, int) { return m_bitmap.get(); }

void CInstBitmapCreate::FireDone() {
  FireCreateOutput(this, BitmapCreatePins::Out::kBitmap, NewTriggerId());
  FireCreateOutput(this, BitmapCreatePins::Out::kDone, NewTriggerId());
}

void CInstBitmapCreate::L2R_TriggerId(TriggerId id, int i) {
  namespace In = BitmapCreatePins::In;
  if (i == In::kCreate) {
    const int32_t width = GetInput(In::kWidth)->GetInt(NewTriggerId());
    const int32_t height = GetInput(In::kHeight)->GetInt(NewTriggerId());
    const float scale = GetInput(In::kScale)->GetFloat(NewTriggerId());
    // Frees the old bitmap before the new one is allocated, so the two do not take up memory
    // together.
    m_bitmap.reset();
    // A size of 0 or below, or one too large to allocate, leaves no bitmap.
    m_bitmap = NewArgbBitmap(width, height);
    if (m_bitmap) PaintViewChainInto(this, BitmapCreatePins::Out::kView, m_bitmap.get(), scale, NewTriggerId());
    // Fires even when no bitmap was made; linked components that then ask for it get null.
    FireDone();
  } else if (i == In::kRedraw) {
    // Redraw keeps the bitmap and its size, so changed width and height inputs take effect only at
    // the next create.
    if (!m_bitmap) return;
    const float scale = GetInput(In::kScale)->GetFloat(id);
    PaintViewChainInto(this, BitmapCreatePins::Out::kView, m_bitmap.get(), scale, NewTriggerId());
    FireDone();
  }
}

Gdiplus::RectF* CInstBitmapCreate::R2L_GetViewArea(TriggerId, int i) {
  namespace In = BitmapCreatePins::In;
  if (i != BitmapCreatePins::Out::kView) return nullptr;
  const int32_t width = GetInput(In::kWidth)->GetInt(NewTriggerId());
  const int32_t height = GetInput(In::kHeight)->GetInt(NewTriggerId());
  const float scale = GetInput(In::kScale)->GetFloat(NewTriggerId());
  // Written as a negated comparison so that a NaN scale is refused along with 0 and negative ones,
  // before the division below.
  if (width <= 0 || height <= 0 || !(scale > 0.0f)) return nullptr;
  // Converts pixels to view units: 400 pixels at scale 8 give an area 50 wide. The result points
  // to a member, so the next call overwrites it.
  m_viewArea = Gdiplus::RectF(0.0f, 0.0f, static_cast<float>(width) / scale, static_cast<float>(height) / scale);
  return &m_viewArea;
}

// --- Draw to bitmap --------------------------------------------------------------------------------

CInstBitmapDrawToBitmap::CInstBitmapDrawToBitmap(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
CInstBitmapDrawToBitmap::~CInstBitmapDrawToBitmap() = default;

Gdiplus::Bitmap* CInstBitmapDrawToBitmap::R2L_GetBitmap(TriggerId, int) { return m_copy.get(); }

// The input number is ignored, so a trigger on any input paints afresh.
void CInstBitmapDrawToBitmap::L2R_TriggerId(TriggerId id, int) {
  namespace In = DrawToBitmapPins::In;
  Gdiplus::Bitmap* source = GetInput(In::kBitmap)->GetBitmap(id);
  // Without a source the former copy stays and no output fires.
  if (!source) return;
  CConnectorIn* scaleIn = GetInput(In::kScale);
  // An unlinked scale input counts as 8 pixels per view unit.
  const float scale = scaleIn->HasLinks() ? scaleIn->GetFloat(id) : 8.0f;
  // Painting goes onto a copy, which leaves the source bitmap as it was and starts each run from
  // its current pixels.
  m_copy.reset(CopyBitmapPremultiplied(source));
  const TriggerId stamp = NewTriggerId();
  if (m_copy) PaintViewChainInto(this, DrawToBitmapPins::Out::kView, m_copy.get(), scale, stamp);
  // The paint pass and both outputs share one stamp. They fire even if the copy failed, in which
  // case R2L_GetBitmap gives null.
  FireCreateOutput(this, DrawToBitmapPins::Out::kBitmap, stamp);
  FireCreateOutput(this, DrawToBitmapPins::Out::kDone, stamp);
}
