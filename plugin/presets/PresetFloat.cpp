/*
 * Keeps one float per program next to a live value, m_value, which the output, the host and
 * one-program text read. A change arrives from the value pin or from the host through
 * SetParameterValue; either way the live value is set, copied into the current program unless
 * locked, and announced between a before-change and a changed trigger. m_busy and the last trigger
 * id keep a change from running round through links or host again.
 */
#include "plugin/presets/PresetFloat.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetPins.h"
#include "plugin/presets/PresetText.h"

namespace {

namespace PresetFloatIn = PresetFloatPins::In;
namespace PresetFloatOut = PresetFloatPins::Out;

}  // namespace

CInstPresetFloat::CInstPresetFloat(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetScalar(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(),
                 {CT_Preset, CT_Float, CT_String, CT_String, CT_String, CT_Boolean, CT_Boolean, CT_Float, CT_Boolean,
                  CT_Float},
                 {CT_Float, CT_Trigger, CT_Trigger});
}

// The order of the fields must match what LoadState reads for version 101 and later; another field
// needs its own version test there.
void CInstPresetFloat::SaveState(CArchive& ar) {
  WriteFloatVector(ar, m_programValues);
  ar << static_cast<uint8_t>(m_locked ? 1 : 0) << m_value << m_order << static_cast<uint8_t>(m_recording ? 1 : 0);
}

void CInstPresetFloat::LoadState(CArchive& ar, int version) {
  int32_t n = 0;
  ar >> n;
  if (n < 0) ThrowFileCorrupted();
  // The count is checked against the remaining data before memory is allocated, so a damaged count
  // cannot ask for a huge table.
  ar.CheckAvailable(static_cast<uint64_t>(n), 4);
  m_programValues.assign(static_cast<size_t>(n), 0.0f);
  for (float& v : m_programValues) ar >> v;
  if (version > 22) {
    uint8_t locked = 0;
    ar >> locked;
    m_locked = locked != 0;
  }
  if (version >= 72) {
    ar >> m_value;
  } else {
    // Program 0 is current after loading; an empty table leaves the empty value.
    m_value = m_programValues.empty() ? 0.0f : m_programValues[0];
  }
  if (version >= 83) LoadOrder(ar, version);
  if (version >= 101) {
    uint8_t recording = 0;
    ar >> recording;
    m_recording = recording != 0;
  } else {
    // Older data has no recording byte, and the input can be read once the links exist, so
    // RefreshLinks does it. The flag stays set, so later relinks read the input again.
    m_readRecordingOnRelink = true;
    QueueForRelink();
  }
}

void CInstPresetFloat::RefreshLinks() {
  CInstPresetBase::RefreshLinks();
  if (m_readRecordingOnRelink) m_recording = ReadBoolInput(PresetFloatIn::kRecording);
}

float CInstPresetFloat::R2L_GetFloat(TriggerId, int i) {
  // Reads as 0 while the current program lies outside the table, for example when the table is
  // empty.
  return i == PresetFloatOut::kValue && CurrentInTable(m_programValues.size()) ? m_value : 0.0f;
}

void CInstPresetFloat::L2R_TriggerId(TriggerId id, int i) {
  if (i == PresetFloatIn::kValue) {
    // A trigger that reaches the pin by two paths, or returns through a loop, is handled once.
    if (id == m_lastTriggerId) return;
    m_lastTriggerId = id;
    if (!CurrentInTable(m_programValues.size())) return;
    FireOutput(PresetFloatOut::kBeforeChange, id);
    m_value = GetInputs()[PresetFloatIn::kValue]->GetFloat(id);
    // With the lock on, the live value moves but the stored program keeps its old value.
    if (!m_locked) m_programValues[m_currentProgram] = m_value;
    if (!m_busy) {
      // While this is set, SetParameterValue returns at once, so a host answer to the change is
      // ignored.
      m_busy = true;
      FireOutput(PresetFloatOut::kValue, id);
      m_busy = false;
    }
    FireOutput(PresetFloatOut::kChanged, id);
    if (IsIncluded() && !m_busy) {
      m_busy = true;
      SendAutomation(GetHostParameterIndex(0), m_value);
      m_busy = false;
    }
  } else if (i == PresetFloatIn::kRecording) {
    m_recording = GetInputs()[PresetFloatIn::kRecording]->GetBoolean(id);
    if (IsIncluded()) SendAutomationRecording(GetHostParameterIndex(0), m_recording);
    NotifyPresetManagers();
  } else if (i == PresetFloatIn::kOrder) {
    m_order = GetInputs()[PresetFloatIn::kOrder]->GetFloat(id);
    NotifyPresetManagers();
  }
}

void CInstPresetFloat::SetParameterValue(int32_t, float value) {
  if (m_busy || m_recording || value == m_value) return;
  m_busy = true;
  // Storing the new id before firing makes the value pin ignore this change if a link brings it
  // back. Nothing is sent to the host, which is where the value came from.
  m_lastTriggerId = NewTriggerId();
  FireOutput(PresetFloatOut::kBeforeChange, m_lastTriggerId);
  m_value = value;
  if (!m_locked && CurrentInTable(m_programValues.size())) m_programValues[m_currentProgram] = value;
  FireOutput(PresetFloatOut::kValue, m_lastTriggerId);
  FireOutput(PresetFloatOut::kChanged, m_lastTriggerId);
  m_busy = false;
}

void CInstPresetFloat::WriteValuesText(CString& text, bool oneProgram) {
  if (oneProgram)
    AppendFloatText(text, m_value);
  else
    AppendFloatList(text, m_programValues);
}

void CInstPresetFloat::ReadValuesText(CString& text, bool oneProgram, bool) {
  float r = ReadDefaultInput();
  // Reading fills the table and leaves m_value alone, whereas one-program writing takes its number
  // from m_value.
  if (oneProgram) {
    RequireCurrentInTable(m_programValues.size());
    m_programValues[m_currentProgram] = ParseFloatField(text, r);
  } else {
    for (float& v : m_programValues) v = ParseFloatField(text, r);
  }
  // Drops the rest of the line so that the next record starts on its own line.
  TakeLine(text);
}
