#pragma once
// CInstPresetString (type 536): a preset parameter holding one text per program; it is stored in
// programs, chunks and table texts but is never a host parameter.
#include <vector>

#include "plugin/presets/PresetBase.h"

class CInstPresetString : public CInstPresetBase {
 public:
  CInstPresetString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t force) override;
  void L2R_ClearCurrentProg(int i, int32_t fire) override;
  void L2R_SaveCurrentProg(int i) override;

  int32_t GetTypeCode() override { return PVT_String; }
  CString GetTypeString() override { return "String"; }
  int GetProgramCount() override { return static_cast<int>(m_programValues.size()); }
  CString GetName() override { return ReadStringInput(2); }
  bool IsPresetMember() override { return ReadFlagInput(5); }
  void WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent) override;
  void ReadChunkData(CArchive& ar, bool oneProgram, int32_t chunkVersion) override;
  void WriteValuesText(CString& text, bool oneProgram) override;
  void ReadValuesText(CString& text, bool oneProgram, bool flag) override;
  void ResetFromInput(bool oneProgram) override;

  const CString& GetValue() const { return m_value; }
  const std::vector<CString>& GetProgramValues() const { return m_programValues; }

 private:
  CString m_value;
  std::vector<CString> m_programValues{CString()};
  TriggerId m_lastTriggerId = -1;
};
