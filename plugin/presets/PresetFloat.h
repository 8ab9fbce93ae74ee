/*
 * Declares the float parameter as a thin layer over CInstPresetScalar<float>. Name, membership,
 * display text and unit are read from the input pins at the time of the call, while the value
 * comes from the stored live value.
 */
#pragma once
// CInstPresetFloat (type 189): a preset parameter holding one float per program; one host
// parameter unless its host-parameter input reads false.
#include "catalogue/PrimitivePins.h"
#include "plugin/presets/PresetScalar.h"

class CInstPresetFloat : public CInstPresetScalar<float> {
 public:
  CInstPresetFloat(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  int32_t GetTypeCode() override { return PVT_Float; }
  CString GetTypeString() override { return "Float"; }
  CString GetName() override { return ReadStringInput(PresetFloatPins::In::kName); }
  bool IsPresetMember() override { return ReadFlagInput(PresetFloatPins::In::kMember); }
  void WriteValuesText(CString& text, bool oneProgram) override;
  void ReadValuesText(CString& text, bool oneProgram, bool flag) override;
  bool IsIncluded() override { return ReadFlagInput(PresetFloatPins::In::kHostParameter); }
  void SetParameterValue(int32_t index, float value) override;
  // The index is ignored because the component holds a single value.
  float GetParameterValue(int32_t) override { return m_value; }
  CString GetParameterDisplay(int32_t) override { return ReadStringInput(PresetFloatPins::In::kDisplay); }
  CString GetParameterLabel(int32_t) override { return ReadStringInput(PresetFloatPins::In::kUnit); }

  bool IsRecording() const { return m_recording; }

 protected:
  float ReadDefaultInput() override { return ReadFloatInput(PresetFloatPins::In::kDefault); }

 private:
  // While true, SetParameterValue drops values from the host; saved with the state.
  bool m_recording = false;
  // Set by LoadState for data before version 101; makes RefreshLinks take m_recording from the
  // input pin.
  bool m_readRecordingOnRelink = false;
};
