/*
 * Keeps one ARGB value and lets it be changed by a file, a trigger, the properties panel, an undo
 * record, the colour dialog or a slider drag. Consumers are told of a change by a trigger on the
 * output and then read the value back through R2L_GetColor, so m_colour has to be set before the
 * output fires. Edits made with the mouse go through RecordStateForUndo, whose state record comes
 * back in SetStateData. Drawing and hit testing share the grid-unit rectangles of the class, so a
 * changed rectangle moves both.
 */
#include "views/values/InstColor.h"

#include <cmath>

#include "engine/core/EngineEditor.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/panels/PropertyItems.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"
#include "platform/ui/dialogs/ColorDialog.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/themes/Theme.h"

namespace {

constexpr int kHatchLargeCheckerBoard = 50;
// Light grey on white, painted under the colour so that an alpha below 255 shows as a visible
// pattern.
constexpr uint32_t kCheckerFore = 0xFFC8C8C8u;
constexpr uint32_t kCheckerBack = 0xFFFFFFFFu;
constexpr int kThemeAlphaTrack = 277;
constexpr int kThemeAlphaHandle = 278;
constexpr unsigned kSwatchHintId = 20508;
constexpr unsigned kSliderHintId = 20509;
TW_SHOWN_TEXT(kSwatchHintId);
TW_SHOWN_TEXT(kSliderHintId);

}  // namespace

CInstColor::CInstColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, synth, parent, x, y) {}

// Property state first, then alpha, red, green, blue; every file version reads the same bytes.
void CInstColor::LoadState(CArchive& ar, int version) {
  // The base class reads first because SaveState writes it first; swapping the two would shift the
  // four colour bytes. Bytes 80 FF 00 00 (hex) become 0x80FF0000, a half transparent red.
  CInstProperty::LoadState(ar, version);
  uint8_t a = 0, r = 0, g = 0, b = 0;
  ar >> a >> r >> g >> b;
  m_colour = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

void CInstColor::SaveState(CArchive& ar) {
  CInstProperty::SaveState(ar);
  ar << static_cast<uint8_t>(m_colour >> 24) << static_cast<uint8_t>(m_colour >> 16)
     << static_cast<uint8_t>(m_colour >> 8) << static_cast<uint8_t>(m_colour);
}

// Hands out the address of the live member, so a reader sees the present colour, even the one in
// the middle of a drag. Nothing is pulled from the input here; that happens on a trigger.
ARGBValue* CInstColor::R2L_GetColor(TriggerId, int) { return &m_colour; }

CStateData* CInstColor::GetStateData() { return new CColorEditStateData(m_colour); }

// SetPropertyValue fires the output itself instead of calling this, so the panel that has just
// supplied a value is not told to read it back.
void CInstColor::NotifyAndFire() {
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(NewTriggerId(), 1);
  if (CConnectorOut* out = GetOutputAt(ColorPins::Out::kColour)) out->Trigger(NewTriggerId());
}

void CInstColor::SetStateData(CStateData* state) {
  // A null state or a record of another type fails the cast and leaves the colour alone, with no
  // trigger.
  auto* record = dynamic_cast<CColorEditStateData*>(state);
  if (!record) return;
  m_colour = record->GetColor();
  NotifyAndFire();
}

void CInstColor::L2R_TriggerId(TriggerId id, int) {
  CConnectorIn* in = GetInput(ColorPins::In::kColour);
  const ARGBValue* pulled = in ? in->GetColor(id) : nullptr;
  // A missing input or a null answer gives opaque black, not the previous colour.
  m_colour = pulled ? *pulled : 0xFF000000u;
  NotifyAndFire();
  RepaintSchematic();
}

void CInstColor::SetPropertyValue(int32_t requestId, int32_t) {
  CPropertyItems* items = GetPropertyItems();
  // Without a panel, or when UpdateIfChanged answers false for this request id, neither the colour
  // nor the output is touched.
  if (!items || !UpdateIfChanged(requestId, m_lastPropertyStamp)) return;
  // A null answer keeps the old colour, yet the output still fires, with the request's id and not
  // a new one.
  if (const ARGBValue* colour = items->GetColor(requestId, 0)) m_colour = *colour;
  if (CConnectorOut* out = GetOutputAt(ColorPins::Out::kColour)) out->Trigger(requestId);
  if (IsShownInSchematic())
    if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
}

void CInstColor::CreatePropertyModule() { BuildPropertyModule(kPropertyModuleResourceId); }

bool CInstColor::IsShownInSchematic() {
  IEngineServices* engine = GetEngine();
  return engine && GetParent() && engine->IsCurrentModule(GetParent());
}

void CInstColor::RepaintSchematic() {
  // GetEngine needs no null test here: IsShownInSchematic answers false without an engine.
  if (IsShownInSchematic()) GetEngine()->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

// Left and top edges belong to the swatch, right and bottom do not: x from 1.375 up to but
// excluding 3.625, y from 2 up to but excluding 4.
bool CInstColor::InSwatch(float x, float y) {
  return x >= kSwatchLeft && x < kSwatchLeft + kSwatchWidth && y >= kSwatchTop && y < kSwatchTop + kSwatchHeight;
}

// Reaches 0.375 units past both ends of the track, which is half the width of the handle, so the
// handle can be gripped fully at alpha 0 and at alpha 255.
bool CInstColor::InSlider(float x, float y) {
  return x >= kSliderHitLeft && x < kSliderHitRight && y >= kSliderHitTop && y < kSliderHitBottom;
}

// Takes a point relative to the component's corner, unlike OnMouseEvent, which subtracts the
// position itself. On a miss m_hit keeps its earlier hint, so GetHitInfo goes with a nonzero
// answer.
int CInstColor::HitTestGui(Gdiplus::PointF point) {
  unsigned hint = 0;
  if (InSwatch(point.X, point.Y))
    hint = kSwatchHintId;
  else if (InSlider(point.X, point.Y))
    hint = kSliderHintId;
  if (!hint) return 0;
  m_hit.cursor = -1;
  m_hit.hint = LoadResString(hint).c_str();
  return m_hit.cursor;
}

void CInstColor::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event) return;
  const float x = event->position.X - static_cast<float>(GetX());
  const float y = event->position.Y - static_cast<float>(GetY());
  // A running drag is handled before any area test, so it goes on when the mouse leaves the
  // slider. Other event kinds are ignored until the capture ends.
  if (m_dragging) {
    if (event->kind == GMEK_CaptureEnd) {
      m_dragging = 0;
      // The colour reached goes through the undo record: the editor keeps the colour at drag
      // start as the undo state and applies the new one, so the output fires once.
      const uint32_t reached = m_colour;
      m_colour = m_dragStartColour;
      RecordStateForUndo(new CColorEditStateData(reached));
    } else if (event->kind == GMEK_CapturedMove) {
      const int startAlpha = static_cast<int>(m_dragStartColour >> 24);
      // Counted from the press point, not from the last move, so rounding does not add up. From
      // alpha 128, half a unit to the right gives trunc(0.5 * -40) = -20 steps and alpha 148; one
      // unit to the left gives 40 steps and alpha 88.
      const double steps = std::trunc(static_cast<double>(x - m_dragStartX) * -kAlphaStepsPerUnit);
      double alpha = startAlpha - steps;
      // The limits must come before the cast: a negative double has no defined conversion to
      // unsigned, and a value above 255 would lose bits in the shift.
      if (alpha < 0) alpha = 0;
      if (alpha > 255) alpha = 255;
      // Written straight to the member without NotifyAndFire, so the output stays silent while the
      // slider moves.
      m_colour = static_cast<uint32_t>(alpha) << 24 | (m_dragStartColour & 0x00FFFFFFu);
    } else {
      return;
    }
    RepaintSchematic();
    return;
  }
  if (event->kind != GMEK_LeftDown) return;
  if (InSwatch(x, y)) {
    uint32_t rgb = 0;
    if (ShowColorDialog(m_colour & 0x00FFFFFFu, &rgb)) {
      // The dialog deals in red, green and blue alone, so the present alpha is put back.
      // Cancelling records nothing.
      RecordStateForUndo(new CColorEditStateData((m_colour & 0xFF000000u) | (rgb & 0x00FFFFFFu)));
      RepaintSchematic();
    }
  }
  if (InSlider(x, y)) {
    // The drag branch above reacts to captured moves and the end of the capture, so the mouse is
    // captured at the press.
    if (IEngineEditor* editor = GetEngineEditor(GetEngine())) editor->CaptureMouse();
    m_dragStartX = x;
    m_dragStartY = y;
    m_dragStartColour = m_colour;
    m_dragging = 1;
  }
}

void CInstColor::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (!g) return;
  const Gdiplus::RectF swatch = ScaleRectF(
      Gdiplus::RectF(origin.X + kSwatchLeft, origin.Y + kSwatchTop, kSwatchWidth, kSwatchHeight), scale, true);
  // The checker is drawn one pixel smaller on each side, so its edge does not show around the
  // colour painted over it.
  Gdiplus::RectF inner = swatch;
  inner.Inflate(-1.0f, -1.0f);
  {
    Gdiplus::HatchBrush checker(static_cast<Gdiplus::HatchStyle>(kHatchLargeCheckerBoard), Gdiplus::Color(kCheckerFore),
                                Gdiplus::Color(kCheckerBack));
    FillRoundRect(g, &checker, inner, scale);
  }
  {
    Gdiplus::SolidBrush fill{Gdiplus::Color(m_colour)};
    FillRoundRect(g, &fill, swatch, scale);
  }
  const Gdiplus::RectF track = ScaleRectF(
      Gdiplus::RectF(origin.X + kTrackLeft, origin.Y + kTrackTop, kTrackWidth, kTrackHeight), scale, true);
  {
    Gdiplus::Pen pen(Gdiplus::Color(GetSchematicThemeValue(kThemeAlphaTrack).m_argb), scale * 0.125f);
    g->DrawLine(&pen, track.X, track.Y, track.X + track.Width, track.Y);
  }
  // Alpha 0 puts the tip at the left end of the track and 255 at the right. Alpha 51 is a fifth of
  // the way, 0.7 of the 3.5 units.
  const float apexX = track.X + track.Width * static_cast<float>(m_colour >> 24) / 255.0f;
  const float apexY = track.Y + scale * 0.125f;
  const Gdiplus::PointF handle[3] = {Gdiplus::PointF(apexX, apexY),
                                     Gdiplus::PointF(apexX + scale * 0.375f, apexY + scale * 0.75f),
                                     Gdiplus::PointF(apexX - scale * 0.375f, apexY + scale * 0.75f)};
  Gdiplus::SolidBrush handleBrush{Gdiplus::Color(GetSchematicThemeValue(kThemeAlphaHandle).m_argb)};
  g->FillPolygon(&handleBrush, handle, 3);
}
