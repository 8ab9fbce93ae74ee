/*
 * Implements the program table shared by the float and string preset parameters. The live value is
 * separate from the table: selecting a program copies an entry into it, and saving copies it back.
 * Defaults come from the input.
 */
#include "plugin/presets/PresetScalar.h"

#include "catalogue/PrimitivePins.h"
#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetText.h"

namespace {

// Both scalar preset parameter types have their value output first.
constexpr int kValueOutput = PresetFloatPins::Out::kValue;
static_assert(kValueOutput == PresetStringPins::Out::kValue);

void ReadProgramTable(CArchive& ar, std::vector<float>& values, float fallback) {
  ReadFloatVector(ar, values, fallback);
}
void ReadProgramTable(CArchive& ar, std::vector<CString>& values, const CString& fallback) {
  ReadStringVector(ar, values, fallback);
}

}  // namespace

// Existing programs keep their values unless reset is set: 0.2 and 0.7 resized to 4 with default
// 0.5 give 0.2, 0.7, 0.5, 0.5, and with reset four times 0.5.
template <class T>
void CInstPresetScalar<T>::L2R_SetNProgs(int32_t count, int, int32_t reset) {
  if (count < 1) count = 1;
  T r = ReadDefaultInput();
  if (reset) m_programValues.clear();
  m_programValues.resize(static_cast<size_t>(count), r);
}

template <class T>
void CInstPresetScalar<T>::L2R_SetCurrentProg(int32_t program, int, int32_t force) {
  if (!IsPresetMember() || program < 0 || program >= GetProgramCount()) return;
  if (!force && program == m_currentProgram) return;
  m_currentProgram = program;
  m_value = m_programValues[program];
  if (GetSynth() && !IsQuietUpdate()) FireOutput(kValueOutput, NewTriggerId());
}

template <class T>
void CInstPresetScalar<T>::L2R_ClearCurrentProg(int, int32_t fire) {
  if (!CurrentInTable(m_programValues.size())) return;
  ResetFromInput(true);
  m_value = m_programValues[m_currentProgram];
  if (fire && GetSynth() && !IsQuietUpdate()) FireOutput(kValueOutput, NewTriggerId());
}

template <class T>
void CInstPresetScalar<T>::L2R_SaveCurrentProg(int) {
  if (CurrentInTable(m_programValues.size())) m_programValues[m_currentProgram] = m_value;
}

template <class T>
void CInstPresetScalar<T>::ResetFromInput(bool oneProgram) {
  T r = ReadDefaultInput();
  if (oneProgram) {
    RequireCurrentInTable(m_programValues.size());
    m_programValues[m_currentProgram] = r;
  } else {
    for (T& v : m_programValues) v = r;
  }
}

template <class T>
void CInstPresetScalar<T>::WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent) {
  if (oneProgram) {
    ar << m_value;
    return;
  }
  ar << static_cast<int32_t>(m_programValues.size());
  // With liveCurrent set, unsaved edits of the current program are written in place of its stored
  // value.
  for (size_t p = 0; p < m_programValues.size(); ++p)
    ar << (liveCurrent && static_cast<int32_t>(p) == m_currentProgram ? m_value : m_programValues[p]);
}

// Fills the table but not the live value, which follows at the next forced program change.
template <class T>
void CInstPresetScalar<T>::ReadChunkData(CArchive& ar, bool oneProgram, int32_t) {
  if (oneProgram) {
    RequireCurrentInTable(m_programValues.size());
    ar >> m_programValues[m_currentProgram];
  } else {
    ReadProgramTable(ar, m_programValues, ReadDefaultInput());
  }
}

// The method bodies are visible in this source file alone, so a further value type needs its own
// instantiation here.
template class CInstPresetScalar<float>;
template class CInstPresetScalar<CString>;
