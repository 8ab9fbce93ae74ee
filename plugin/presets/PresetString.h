#pragma once
// CInstPresetString (type 536): a preset parameter holding one text per program; it is stored in
// programs, chunks and table texts but is never a host parameter.
#include "catalogue/PrimitivePins.h"
#include "plugin/presets/PresetScalar.h"

class CInstPresetString : public CInstPresetScalar<CString> {
 public:
  CInstPresetString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  int32_t GetTypeCode() override { return PVT_String; }
  CString GetTypeString() override { return "String"; }
  CString GetName() override { return ReadStringInput(PresetStringPins::In::kName); }
  bool IsPresetMember() override { return ReadFlagInput(PresetStringPins::In::kMember); }
  void WriteValuesText(CString& text, bool oneProgram) override;
  void ReadValuesText(CString& text, bool oneProgram, bool flag) override;

 protected:
  CString ReadDefaultInput() override { return ReadStringInput(PresetStringPins::In::kDefault); }
};
