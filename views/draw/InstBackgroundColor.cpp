/*
 * Holds one ARGB colour, which a trigger refreshes from the input, the engine queries, and the
 * archive keeps without its alpha.
 */
#include "views/draw/InstBackgroundColor.h"

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

CInstBackgroundColor::CInstBackgroundColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstBackgroundColor::L2R_TriggerId(TriggerId id, int) {
  CConnectorIn* in = GetInput(BackgroundColorPins::In::kColour);
  // A missing connector or colour leaves the previous value in place.
  if (const ARGBValue* colour = in ? in->GetColor(id) : nullptr) m_colour = *colour;
}

bool CInstBackgroundColor::GetBackgroundColorValue(int32_t* argb) {
  if (argb) *argb = static_cast<int32_t>(m_colour);
  return true;
}

void CInstBackgroundColor::LoadState(CArchive& ar, int) {
  uint8_t r = 0, g = 0, b = 0;
  ar >> r >> g >> b;
  m_colour = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

void CInstBackgroundColor::SaveState(CArchive& ar) {
  // The order must match LoadState. Alpha is dropped: 0x80FF8000 is written as FF 80 00 and comes
  // back as 0xFFFF8000.
  ar << static_cast<uint8_t>(m_colour >> 16) << static_cast<uint8_t>(m_colour >> 8) << static_cast<uint8_t>(m_colour);
}
