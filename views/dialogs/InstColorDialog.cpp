/*
 * Holds one colour as a COLORREF and swaps it to 0x00RRGGBB where it meets the colour dialog or
 * leaves as ARGB. An open trigger does not store the accepted colour itself: it hands a state
 * record to the undo machinery, and SetStateData stores the colour when a record arrives and then
 * fires the colour output. Alpha is not part of the state; it is pulled afresh for each colour
 * answered.
 */
#include "views/dialogs/InstColorDialog.h"

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/ui/dialogs/ColorDialog.h"

namespace {
// COLORREF (0x00BBGGRR) and the dialog service's 0x00RRGGBB.
uint32_t RgbOfColorref(uint32_t c) { return (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu); }
// Swapping the outer bytes is its own inverse: orange 0xFF8000 becomes 0x0080FF here and returns
// through RgbOfColorref.
uint32_t ColorrefOfRgb(uint32_t rgb) { return (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu); }
}  // namespace

CInstColorDialog::CInstColorDialog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstColorDialog::LoadState(CArchive& ar, int) {
  uint8_t r = 0, g = 0, b = 0;
  ar >> r >> g >> b;
  m_colorref = static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 | r;
}

void CInstColorDialog::SaveState(CArchive& ar) {
  ar << static_cast<uint8_t>(m_colorref) << static_cast<uint8_t>(m_colorref >> 8)
     << static_cast<uint8_t>(m_colorref >> 16);
}

bool CInstColorDialog::TriggerOnLinkChange(int) { return false; }

void CInstColorDialog::SetStateData(CStateData* state) {
  const auto* record = dynamic_cast<const CColorDialogStateData*>(state);
  if (!record) return;
  m_colorref = record->GetColorref() & 0xFFFFFFu;
  GetOutputAt(ColorDialogPins::Out::kColour)->Trigger(NewTriggerId());
}

CStateData* CInstColorDialog::GetStateData() { return new CColorDialogStateData(m_colorref); }

ARGBValue* CInstColorDialog::R2L_GetColor(TriggerId, int) {
  CConnectorIn* alpha = GetInput(ColorDialogPins::In::kAlpha);
  // The low eight bits are kept rather than clamped, so 256 gives alpha 0; an unlinked input means
  // opaque.
  const uint32_t a = alpha->HasLinks() ? static_cast<uint32_t>(alpha->GetInt(NewTriggerId())) & 0xFFu : 0xFFu;
  m_argb = a << 24 | RgbOfColorref(m_colorref);
  // The pointer is to a member, so the next pull overwrites the value behind it.
  return &m_argb;
}

void CInstColorDialog::L2R_TriggerId(TriggerId id, int i) {
  if (i != ColorDialogPins::In::kOpen) return;
  const ARGBValue* initial = GetInput(ColorDialogPins::In::kInitial)->GetColor(id);
  uint32_t chosen = 0;
  if (!ShowColorDialog(initial ? *initial & 0xFFFFFFu : 0u, &chosen)) {
    GetOutputAt(ColorDialogPins::Out::kCancel)->Trigger(id);
    return;
  }
  RecordStateForUndo(new CColorDialogStateData(ColorrefOfRgb(chosen)));
  if (IEngineServices* engine = GetEngine()) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, true, false);
  GetOutputAt(ColorDialogPins::Out::kOk)->Trigger(NewTriggerId());
}
