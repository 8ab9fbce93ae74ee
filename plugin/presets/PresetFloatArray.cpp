/*
 * Holds an array of floats per program and a live copy of the current one, m_value, from which
 * outputs and host parameters are served. Pins edit the size, one selected element or the whole
 * array; the host edits single elements through SetParameterValue. Edits reach the current
 * program's row unless the component is locked, and the outputs fire afterwards. Chunk and text
 * reading keep the component's own program and element counts and fit the incoming data to them.
 * m_busy and the stored trigger ids break feedback loops.
 */
#include "plugin/presets/PresetFloatArray.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "engine/support/TextHelpers.h"
#include "plugin/presets/PresetPins.h"
#include "plugin/presets/PresetText.h"

namespace {

namespace ArrayParamIn = PresetFloatArrayPins::In;
namespace ArrayParamOut = PresetFloatArrayPins::Out;

}  // namespace

CInstPresetFloatArray::CInstPresetFloatArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetBase(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(),
                 {CT_Preset, CT_Int, CT_Int, CT_Float, CT_String, CT_String, CT_String, CT_Boolean, CT_Boolean,
                  CT_Float, CT_FloatArray, CT_Trigger, CT_Boolean, CT_Float},
                 {CT_FloatArray, CT_Float, CT_Int, CT_Trigger, CT_Trigger});
  // Queues the first relink, in which RefreshLinks reads the recording and selection pins and
  // sends out the values.
  QueueForRelink();
}

int CInstPresetFloatArray::GetParameterCount() {
  // The first program's length stands for all of them, so without programs the count is 0 even if
  // m_value has elements.
  return m_programValues.empty() ? 0 : static_cast<int>(m_programValues[0].size());
}

void CInstPresetFloatArray::SaveState(CArchive& ar) {
  const int n = GetParameterCount();
  const float r = ReadFloatInput(ArrayParamIn::kDefault);
  ar << static_cast<int32_t>(m_programValues.size()) << static_cast<int32_t>(n);
  // Rows shorter than n are filled up with the default, so that the table is exactly programs
  // times n floats, the amount LoadState expects.
  for (const std::vector<float>& program : m_programValues)
    for (int i = 0; i < n; ++i) ar << (i < static_cast<int>(program.size()) ? program[i] : r);
  ar << static_cast<uint8_t>(m_locked ? 1 : 0);
  for (int i = 0; i < n; ++i) ar << (i < static_cast<int>(m_value.size()) ? m_value[i] : r);
  ar << m_order;
}

void CInstPresetFloatArray::LoadState(CArchive& ar, int version) {
  int32_t programs = 0, elements = 0;
  ar >> programs >> elements;
  if (programs < 0 || elements < 0) ThrowFileCorrupted();
  // Every element of every program, and of the current values from version 72 on, is stored as 4
  // bytes. A list without elements or programs stores nothing for the other count, which still
  // cannot exceed the bytes that follow.
  const uint64_t stored = static_cast<uint64_t>(programs) * static_cast<uint64_t>(elements) +
                          (version > 71 ? static_cast<uint64_t>(elements) : 0);
  // Three programs of four elements need 3 * 4 + 4 = 16 floats, or 64 bytes, from version 72 on.
  // The product is formed in 64 bits, where two int32 counts cannot overflow.
  ar.CheckAvailable(stored, 4);
  // With 1,000,000 programs of 0 elements the sum above is 0, and this line is what bounds the
  // allocation.
  ar.CheckAvailable(static_cast<uint64_t>(std::max(programs, elements)));
  m_programValues.assign(static_cast<size_t>(programs), std::vector<float>(static_cast<size_t>(elements), 0.0f));
  for (std::vector<float>& program : m_programValues)
    for (float& v : program) ar >> v;
  uint8_t locked = 0;
  ar >> locked;
  m_locked = locked != 0;
  // Data up to version 71 has no live values, so program 0 supplies them. The resize covers a
  // table with an element count but no programs.
  m_value = programs > 0 ? m_programValues[0] : std::vector<float>();
  m_value.resize(static_cast<size_t>(elements), 0.0f);
  if (version > 71)
    for (float& v : m_value) ar >> v;
  if (version >= 83) LoadOrder(ar, version);
}

void CInstPresetFloatArray::ReadSelection() {
  int32_t selected = ReadIntInput(ArrayParamIn::kSelect);
  const int count = GetParameterCount();
  // The upper bound is applied first: an empty array gives -1 here, which the next test turns into
  // 0.
  if (selected > count - 1) selected = count - 1;
  if (selected < 0) selected = 0;
  m_selectedElement = selected;
}

void CInstPresetFloatArray::FireValueOutputs(TriggerId id) {
  // Stays silent without a synth and during a quiet bulk update.
  if (!GetSynth() || IsQuietUpdate()) return;
  FireOutput(ArrayParamOut::kArray, id);
  FireOutput(ArrayParamOut::kElementValue, id);
}

void CInstPresetFloatArray::SendElementAutomation() {
  if (!IsIncluded() || m_busy) return;
  // Held over the whole loop, so that host answers to one element cannot change elements not yet
  // sent.
  m_busy = true;
  for (size_t i = 0; i < m_value.size(); ++i) SendAutomation(GetHostParameterIndex(static_cast<int>(i)), m_value[i]);
  m_busy = false;
}

void CInstPresetFloatArray::RefreshLinks() {
  CInstPresetBase::RefreshLinks();
  if (!GetSynth()) return;
  m_recording = ReadBoolInput(ArrayParamIn::kRecording);
  ReadSelection();
  // The id is remembered before firing, so the outputs cannot trigger the value pins of this same
  // component through a loop.
  m_lastTriggerId = NewTriggerId();
  FireValueOutputs(m_lastTriggerId);
}

int32_t CInstPresetFloatArray::R2L_GetInt(TriggerId, int i) {
  return i == ArrayParamOut::kSelected ? m_selectedElement : 0;
}

float CInstPresetFloatArray::R2L_GetFloat(TriggerId, int i) {
  // The selection is 0 for an empty array too, so the range has to be tested before indexing.
  if (i != ArrayParamOut::kElementValue || m_selectedElement < 0 ||
      m_selectedElement >= static_cast<int>(m_value.size()))
    return 0.0f;
  return m_value[m_selectedElement];
}

// Hands out the live array itself, not a copy: readers see later edits and must not keep the
// pointer beyond the component's life.
FloatArray* CInstPresetFloatArray::R2L_GetFloatArray(TriggerId, int) { return &m_value; }

void CInstPresetFloatArray::L2R_TriggerId(TriggerId id, int i) {
  if (i == ArrayParamIn::kSelect) {
    // Selection has its own remembered id, so one trigger can move the selection and also set a
    // value. The remaining pins share m_lastTriggerId, so for one id the first of them to arrive
    // is the one that acts.
    if (id == m_lastSelectTriggerId) return;
    m_lastSelectTriggerId = id;
    ReadSelection();
    FireOutput(ArrayParamOut::kSelected, id);
    return;
  }
  if (id == m_lastTriggerId) return;
  m_lastTriggerId = id;
  // The size pin does not ask for this, because it must be able to grow an array that has no
  // elements yet.
  const bool editable = CurrentInTable(m_programValues.size()) && GetParameterCount() > 0;
  switch (i) {
    case ArrayParamIn::kSize: {
      // In an exported run time the element count stays fixed.
      if (IsExportedRunTime()) return;
      FireOutput(ArrayParamOut::kBeforeChange, id);
      int32_t n = GetInputs()[ArrayParamIn::kSize]->GetInt(id);
      if (n < 0) n = 0;
      const float r = ReadFloatInput(ArrayParamIn::kDefault);
      // Surviving elements keep their values: {1, 2} resized to 4 with default 0.5 becomes {1, 2,
      // 0.5, 0.5}, and resized to 1 becomes {1}. Stored rows and live values change together,
      // since other methods take the first row's length as the count.
      for (std::vector<float>& program : m_programValues) program.resize(static_cast<size_t>(n), r);
      m_value.resize(static_cast<size_t>(n), r);
      // Keeps the selection on an existing element: with element 3 selected and a new size of 2 it
      // becomes 1, and 0 when nothing is left.
      if (m_selectedElement >= n) m_selectedElement = n > 0 ? n - 1 : 0;
      FireValueOutputs(id);
      FireOutput(ArrayParamOut::kChanged, id);
      break;
    }
    case ArrayParamIn::kElementValue: {
      if (!editable) return;
      FireOutput(ArrayParamOut::kBeforeChange, id);
      const float v = GetInputs()[ArrayParamIn::kElementValue]->GetFloat(id);
      const int k = m_selectedElement;
      if (k >= 0 && k < static_cast<int>(m_value.size())) {
        m_value[k] = v;
        std::vector<float>& program = m_programValues[m_currentProgram];
        if (!m_locked && k < static_cast<int>(program.size())) program[k] = v;
      }
      if (!m_busy) {
        // Blocks host values while the outputs fire, and keeps a nested edit with another id from
        // firing them again.
        m_busy = true;
        FireValueOutputs(id);
        m_busy = false;
      }
      FireOutput(ArrayParamOut::kChanged, id);
      if (IsIncluded() && !m_busy) {
        m_busy = true;
        SendAutomation(GetHostParameterIndex(k), v);
        m_busy = false;
      }
      break;
    }
    case ArrayParamIn::kArray: {
      if (!editable) return;
      FireOutput(ArrayParamOut::kBeforeChange, id);
      FloatArray* array = GetInputs()[ArrayParamIn::kArray]->GetFloatArray(id);
      if (!array || array->empty()) return;
      // Works on a copy because the source belongs to another component, or may even be m_value
      // through a loop. The copy is fitted to the element count: for two elements {1, 2, 3}
      // becomes {1, 2}, and {1} gets the default as its second.
      std::vector<float> copy = *array;
      copy.resize(static_cast<size_t>(GetParameterCount()), ReadFloatInput(ArrayParamIn::kDefault));
      m_value = copy;
      if (!m_locked) m_programValues[m_currentProgram] = copy;
      FireValueOutputs(id);
      FireOutput(ArrayParamOut::kChanged, id);
      SendElementAutomation();
      break;
    }
    case ArrayParamIn::kReset: {
      if (!editable) return;
      FireOutput(ArrayParamOut::kBeforeChange, id);
      const float r = ReadFloatInput(ArrayParamIn::kDefault);
      for (float& v : m_value) v = r;
      // The live values are reset even when locked; the stored program then keeps its old ones.
      if (!m_locked) m_programValues[m_currentProgram] = m_value;
      FireValueOutputs(id);
      FireOutput(ArrayParamOut::kChanged, id);
      SendElementAutomation();
      break;
    }
    case ArrayParamIn::kRecording:
      m_recording = GetInputs()[ArrayParamIn::kRecording]->GetBoolean(id);
      // The host is told for the selected element alone, although m_recording blocks host values
      // for the whole array.
      if (IsIncluded()) SendAutomationRecording(GetHostParameterIndex(m_selectedElement), m_recording);
      NotifyPresetManagers();
      break;
    case ArrayParamIn::kOrder:
      m_order = GetInputs()[ArrayParamIn::kOrder]->GetFloat(id);
      NotifyPresetManagers();
      break;
    default:
      break;
  }
}

void CInstPresetFloatArray::SetParameterValue(int32_t index, float value) {
  // Host values are dropped during one of this component's own changes and while recording.
  if (m_busy || m_recording) return;
  const int32_t k = GetElementIndex(index);
  // An index that maps to no element, or a value that is already set, ends the call before any
  // output fires.
  if (k < 0 || k >= static_cast<int32_t>(m_value.size()) || m_value[k] == value) return;
  m_busy = true;
  m_lastTriggerId = NewTriggerId();
  FireOutput(ArrayParamOut::kBeforeChange, m_lastTriggerId);
  m_value[k] = value;
  if (!m_locked && CurrentInTable(m_programValues.size())) {
    std::vector<float>& program = m_programValues[m_currentProgram];
    if (k < static_cast<int32_t>(program.size())) program[k] = value;
  }
  // The element is not sent back as automation, because the host is the source of the change.
  FireValueOutputs(m_lastTriggerId);
  FireOutput(ArrayParamOut::kChanged, m_lastTriggerId);
  m_busy = false;
}

float CInstPresetFloatArray::GetParameterValue(int32_t index) {
  const int32_t k = GetElementIndex(index);
  if (k >= 0 && k < static_cast<int32_t>(m_value.size())) return m_value[k];
  // An index outside the array reads as the default value.
  return ReadFloatInput(ArrayParamIn::kDefault);
}

CString CInstPresetFloatArray::GetParameterName(int32_t index) {
  const int32_t k = GetElementIndex(index);
  if (k < 0) return GetName();
  // Names count from 1: element 0 of a parameter called Gain is shown as Gain-1.
  return FormatString("%s-%d", GetName().GetString(), k + 1);
}

void CInstPresetFloatArray::L2R_SetNProgs(int32_t count, int, int32_t reset) {
  if (count < 1) count = 1;
  // Shrinking drops programs from the end and keeps the others. The current program is not moved,
  // which is why methods that index the table check it first.
  if (!reset && count <= GetProgramCount()) {
    m_programValues.resize(static_cast<size_t>(count));
    return;
  }
  // Must be read before the table is cleared, because the count comes from the first program and
  // would be 0 afterwards.
  const size_t elements = static_cast<size_t>(GetParameterCount());
  const float r = ReadFloatInput(ArrayParamIn::kDefault);
  if (reset) m_programValues.clear();
  // After a reset this fills every program with the default; without one it adds just the missing
  // programs, so going from 2 to 4 keeps the first two.
  m_programValues.resize(static_cast<size_t>(count), std::vector<float>(elements, r));
}

void CInstPresetFloatArray::L2R_SetCurrentProg(int32_t program, int, int32_t force) {
  if (!IsPresetMember() || program < 0 || program >= GetProgramCount()) return;
  // With force, the current program is loaded again, which discards live edits that the lock kept
  // out of the table.
  if (!force && program == m_currentProgram) return;
  m_currentProgram = program;
  m_value = m_programValues[program];
  FireValueOutputs(NewTriggerId());
}

void CInstPresetFloatArray::L2R_ClearCurrentProg(int, int32_t fire) {
  if (!CurrentInTable(m_programValues.size())) return;
  // The stored row is reset first and then copied to the live values; the lock is not consulted.
  ResetFromInput(true);
  m_value = m_programValues[m_currentProgram];
  if (fire && GetSynth() && !IsQuietUpdate()) FireOutput(ArrayParamOut::kArray, NewTriggerId());
}

void CInstPresetFloatArray::L2R_SaveCurrentProg(int) {
  // An explicit save also ignores the lock, so live edits made while locked reach the table here.
  if (CurrentInTable(m_programValues.size())) m_programValues[m_currentProgram] = m_value;
}

void CInstPresetFloatArray::ResetFromInput(bool oneProgram) {
  const float r = ReadFloatInput(ArrayParamIn::kDefault);
  if (oneProgram) {
    RequireCurrentInTable(m_programValues.size());
    for (float& v : m_programValues[m_currentProgram]) v = r;
  } else {
    for (std::vector<float>& program : m_programValues)
      for (float& v : program) v = r;
  }
}

void CInstPresetFloatArray::WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent) {
  if (oneProgram) {
    // A single program is taken from the live values and so includes edits the lock kept out of
    // the table.
    WriteFloatVector(ar, m_value);
    return;
  }
  // In a bank, liveCurrent swaps the current program's stored row for the live values; the other
  // rows come from the table.
  ar << static_cast<int32_t>(m_programValues.size());
  for (size_t p = 0; p < m_programValues.size(); ++p)
    WriteFloatVector(ar, liveCurrent && static_cast<int32_t>(p) == m_currentProgram ? m_value : m_programValues[p]);
}

void CInstPresetFloatArray::ReadChunkData(CArchive& ar, bool oneProgram, int32_t) {
  const float r = ReadFloatInput(ArrayParamIn::kDefault);
  if (oneProgram) {
    RequireCurrentInTable(m_programValues.size());
    ReadFloatVector(ar, m_programValues[m_currentProgram], r);
    return;
  }
  // Each stored program is at least its int32 element count.
  int32_t n = ReadPresetCount(ar, 4);
  // The component's program count wins: with 2 stored and 3 present, the third is filled with the
  // default; with 3 stored and 2 present, the third is left to the loop below.
  for (std::vector<float>& program : m_programValues) {
    if (n > 0) {
      ReadFloatVector(ar, program, r);
      --n;
    } else {
      for (float& v : program) v = r;
    }
  }
  // Programs beyond the component's are read and dropped so that the next record stays in step.
  std::vector<float> surplus;
  for (; n > 0; --n) ReadFloatVector(ar, surplus, r);
}

void CInstPresetFloatArray::WriteValuesText(CString& text, bool oneProgram) {
  const int n = GetParameterCount();
  // The text starts with the element count in brackets, then has one line per element: its number,
  // an extra tab and the values. Two elements in two programs give "(2)", then 1 with two values
  // and 2 with two values.
  text.AppendFormat("(%d)", n);
  if (oneProgram) {
    for (size_t i = 0; i < m_value.size(); ++i) {
      // The two tabs give the single value the same place as the first program's value in the bank
      // layout.
      text.AppendFormat("\r\n%d\t\t", static_cast<int>(i) + 1);
      AppendFloatText(text, m_value[i]);
    }
    return;
  }
  const float r = ReadFloatInput(ArrayParamIn::kDefault);
  for (int i = 0; i < n; ++i) {
    text.AppendFormat("\r\n%d\t", i + 1);
    for (const std::vector<float>& program : m_programValues) {
      text += '\t';
      AppendFloatText(text, i < static_cast<int>(program.size()) ? program[i] : r);
    }
  }
}

void CInstPresetFloatArray::ReadValuesText(CString& text, bool oneProgram, bool) {
  TrimLeadingBlanks(text);
  if (!StartsWith(text, "(")) ThrowMalformedPreset();
  text.Delete(0);
  // The count from the text is used up row by row. When it is 0 or negative, every element read
  // takes the default, and the array keeps its size.
  int32_t c = ParseIntField(text, 0);
  if (!StartsWith(text, ")")) ThrowMalformedPreset();
  text.Delete(0);
  const float r = ReadFloatInput(ArrayParamIn::kDefault);
  if (oneProgram) {
    RequireCurrentInTable(m_programValues.size());
    for (float& v : m_programValues[m_currentProgram]) {
      if (c > 0) {
        TrimLeadingWhite(text);
        // The element number is read just to get past it; rows are assigned by position.
        ParseIntField(text, 0);
        --c;
        v = ParseFloatField(text, r);
        TakeLine(text);
      } else {
        v = r;
      }
    }
  } else {
    const int n = GetParameterCount();
    for (int i = 0; i < n; ++i) {
      if (c > 0) {
        TrimLeadingWhite(text);
        ParseIntField(text, 0);
        --c;
        for (std::vector<float>& program : m_programValues) {
          // Parsed before the bounds test, so that the text moves on one column even where a
          // program lacks this element.
          float v = ParseFloatField(text, r);
          if (i < static_cast<int>(program.size())) program[i] = v;
        }
        TakeLine(text);
      } else {
        for (std::vector<float>& program : m_programValues)
          if (i < static_cast<int>(program.size())) program[i] = r;
      }
    }
  }
  // Element lines beyond the component's elements are dropped so that the next row reads.
  for (; c > 0 && !text.IsEmpty(); --c) {
    // With 5 rows for 3 elements, two are dropped here. The test for empty text ends the loop
    // early when the count promises more rows than exist.
    TrimLeadingWhite(text);
    TakeLine(text);
  }
}
