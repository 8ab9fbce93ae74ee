#pragma once
// CInstPresetFloat (type 189): a preset parameter holding one float per program; one host
// parameter unless its host-parameter input reads false.
#include <vector>

#include "plugin/presets/PresetBase.h"

class CInstPresetFloat : public CInstPresetBase {
 public:
  CInstPresetFloat(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t force) override;
  void L2R_ClearCurrentProg(int i, int32_t fire) override;
  void L2R_SaveCurrentProg(int i) override;

  int32_t GetTypeCode() override { return PVT_Float; }
  CString GetTypeString() override { return "Float"; }
  int GetProgramCount() override { return static_cast<int>(m_programValues.size()); }
  CString GetName() override { return ReadStringInput(2); }
  bool IsPresetMember() override { return ReadFlagInput(6); }
  void WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent) override;
  void ReadChunkData(CArchive& ar, bool oneProgram, int32_t chunkVersion) override;
  void WriteValuesText(CString& text, bool oneProgram) override;
  void ReadValuesText(CString& text, bool oneProgram, bool flag) override;
  void ResetFromInput(bool oneProgram) override;
  bool IsIncluded() override { return ReadFlagInput(5); }
  void SetParameterValue(int32_t index, float value) override;
  float GetParameterValue(int32_t) override { return m_value; }
  CString GetParameterDisplay(int32_t) override { return ReadStringInput(3); }
  CString GetParameterLabel(int32_t) override { return ReadStringInput(4); }

  float GetValue() const { return m_value; }
  const std::vector<float>& GetProgramValues() const { return m_programValues; }
  bool IsRecording() const { return m_recording; }

 private:
  float m_value = 0.0f;
  std::vector<float> m_programValues{0.0f};
  bool m_recording = false;
  bool m_readRecordingOnRelink = false;
  TriggerId m_lastTriggerId = -1;
};
