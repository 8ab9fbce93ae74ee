/*
 * Declares a preset parameter that holds a live float array beside a table with one stored array
 * per program. The table's size is the program count, so the two cannot disagree. Name,
 * membership, host inclusion, display text and unit are read from the input pins at the moment of
 * the call, so they follow the pins without a cached copy. The L2R overrides take program orders,
 * and the chunk and text overrides carry values to and from saved data.
 */
#pragma once
// CInstPresetFloatArray (type 409): a preset parameter holding one float array per program. Every
// element is a host parameter of its own ("name-1", "name-2", ...). The array length is set only
// in the editing application; exported run times keep the stored lengths.
#include <vector>

#include "catalogue/PrimitivePins.h"
#include "plugin/presets/PresetBase.h"

class CInstPresetFloatArray : public CInstPresetBase {
 public:
  CInstPresetFloatArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t force) override;
  void L2R_ClearCurrentProg(int i, int32_t fire) override;
  void L2R_SaveCurrentProg(int i) override;

  int32_t GetTypeCode() override { return PVT_FloatArray; }
  CString GetTypeString() override { return "Float Array"; }
  int GetProgramCount() override { return static_cast<int>(m_programValues.size()); }
  // The manager reserves this many consecutive host numbers when it builds its parameter table, so
  // a change in the count calls for a new table.
  int GetParameterCount() override;
  CString GetName() override { return ReadStringInput(PresetFloatArrayPins::In::kName); }
  bool IsPresetMember() override { return ReadFlagInput(PresetFloatArrayPins::In::kMember); }
  void WriteChunkData(CArchive& ar, bool oneProgram, bool liveCurrent) override;
  void ReadChunkData(CArchive& ar, bool oneProgram, int32_t chunkVersion) override;
  void WriteValuesText(CString& text, bool oneProgram) override;
  void ReadValuesText(CString& text, bool oneProgram, bool flag) override;
  void ResetFromInput(bool oneProgram) override;
  bool IsIncluded() override { return ReadFlagInput(PresetFloatArrayPins::In::kHostParameter); }
  void SetParameterValue(int32_t index, float value) override;
  float GetParameterValue(int32_t index) override;
  CString GetParameterName(int32_t index) override;
  // The index is ignored here and for the unit: the elements share one display text and one label.
  CString GetParameterDisplay(int32_t) override { return ReadStringInput(PresetFloatArrayPins::In::kDisplay); }
  CString GetParameterLabel(int32_t) override { return ReadStringInput(PresetFloatArrayPins::In::kUnit); }

  const std::vector<float>& GetValue() const { return m_value; }
  const std::vector<std::vector<float>>& GetProgramValues() const { return m_programValues; }
  int32_t GetSelectedElement() const { return m_selectedElement; }

 private:
  void ReadSelection();
  void FireValueOutputs(TriggerId id);
  void SendElementAutomation();

  std::vector<float> m_value;
  // Starts with one empty array, so GetProgramCount() returns 1 before a program count has been
  // sent.
  std::vector<std::vector<float>> m_programValues{std::vector<float>()};
  bool m_recording = false;
  int32_t m_selectedElement = 0;
  TriggerId m_lastTriggerId = -1;
  TriggerId m_lastSelectTriggerId = -1;
};
