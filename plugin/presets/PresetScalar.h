#pragma once
// CInstPresetScalar<T>: the part of a preset parameter that holds one value of type T per program
// (float or text): the program table and the live value, following the preset manager's program
// count, program changes, clears and saves, and the chunk form of the values. What a new or
// cleared program takes is read from the component's default input.
#include <vector>

#include "platform/mfc/CString.h"
#include "plugin/presets/PresetBase.h"

template <class T>
class CInstPresetScalar : public CInstPresetBase {
 public:
  CInstPresetScalar(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInstPresetBase(typeId, synth, parent, x, y) {}

  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t force) override;
  void L2R_ClearCurrentProg(int i, int32_t fire) override;
  void L2R_SaveCurrentProg(int i) override;

  int GetProgramCount() override { return static_cast<int>(m_programValues.size()); }
  void WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent) override;
  void ReadChunkData(CArchive& ar, bool oneProgram, int32_t chunkVersion) override;
  void ResetFromInput(bool oneProgram) override;

  const T& GetValue() const { return m_value; }
  const std::vector<T>& GetProgramValues() const { return m_programValues; }

 protected:
  // The value of a new or cleared program: the default input.
  virtual T ReadDefaultInput() = 0;

  T m_value{};
  std::vector<T> m_programValues{T()};
  TriggerId m_lastTriggerId = -1;
};

extern template class CInstPresetScalar<float>;
extern template class CInstPresetScalar<CString>;
