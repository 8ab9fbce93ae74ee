/*
 * Holds a text parameter's live value beside its table of one text per program. A trigger on the
 * value input updates the live text and, unless locked, the current program's entry. The same
 * table is saved with the component's state and written to or read from a row of the preset table
 * text.
 */
#include "plugin/presets/PresetString.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetPins.h"
#include "plugin/presets/PresetText.h"

namespace {

namespace PresetStringIn = PresetStringPins::In;
namespace PresetStringOut = PresetStringPins::Out;

}  // namespace

CInstPresetString::CInstPresetString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetScalar(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(), {CT_Preset, CT_String, CT_String, CT_String, CT_Float, CT_Boolean},
                 {CT_String, CT_Trigger, CT_Trigger});
}

// LoadState reads these fields in the same order: counted table, lock byte, live value, order.
void CInstPresetString::SaveState(CArchive& ar) {
  WriteStringVector(ar, m_programValues);
  ar << static_cast<uint8_t>(m_locked ? 1 : 0) << m_value << m_order;
}

void CInstPresetString::LoadState(CArchive& ar, int version) {
  int32_t n = 0;
  ar >> n;
  if (n < 0) ThrowFileCorrupted();
  // Each string takes at least one byte, so the count is checked against the archive before the
  // table is sized by it.
  ar.CheckAvailable(static_cast<uint64_t>(n), 1);
  m_programValues.assign(static_cast<size_t>(n), CString());
  for (CString& v : m_programValues) ar >> v;
  uint8_t locked = 0;
  ar >> locked;
  m_locked = locked != 0;
  ar >> m_value;
  LoadOrder(ar, version);
}

CString CInstPresetString::R2L_GetString(TriggerId, int i) {
  return i == PresetStringOut::kValue && CurrentInTable(m_programValues.size()) ? m_value : CString();
}

void CInstPresetString::L2R_TriggerId(TriggerId id, int i) {
  if (i == PresetStringIn::kValue) {
    // A trigger that arrives again with the same id, for instance over a second path, is handled
    // once.
    if (id == m_lastTriggerId) return;
    m_lastTriggerId = id;
    if (!CurrentInTable(m_programValues.size())) return;
    // Fires while m_value still holds the old text, so a listener that pulls the value output now
    // gets the text from before the change.
    FireOutput(PresetStringOut::kBeforeChange, id);
    m_value = GetInputs()[PresetStringIn::kValue]->GetString(id);
    // While locked, only the live text follows the input and the program keeps its stored text.
    if (!m_locked) m_programValues[m_currentProgram] = m_value;
    FireOutput(PresetStringOut::kValue, id);
    FireOutput(PresetStringOut::kChanged, id);
  } else if (i == PresetStringIn::kOrder) {
    m_order = GetInputs()[PresetStringIn::kOrder]->GetFloat(id);
    NotifyPresetManagers();
  }
}

void CInstPresetString::WriteValuesText(CString& text, bool oneProgram) {
  if (oneProgram)
    AppendEscapedText(text, m_value);
  else
    AppendEscapedList(text, m_programValues);
}

void CInstPresetString::ReadValuesText(CString& text, bool oneProgram, bool) {
  CString r = ReadDefaultInput();
  if (oneProgram) {
    // Must come before the index below, which uses m_currentProgram unchecked.
    RequireCurrentInTable(m_programValues.size());
    m_programValues[m_currentProgram] = ReadCell(text, r);
  } else {
    ReadStringCells(text, m_programValues, r);
  }
  // Drops cells not used: in one-program mode a row with three values gives its first and loses
  // the other two.
  TakeLine(text);
}
