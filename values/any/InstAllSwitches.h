#pragma once
// Any-type switches and trigger gates: the L-switch (latches the input triggered last), the select
// (A or B by a Boolean), the T-switch (samples its value input on a trigger), the trigger switch
// (passes triggers while a Boolean is true) and the trigger blocker (passes values, never fires).
#include "values/any/InstAllHolding.h"

class CInstAllLSwitch : public CInstAllHolding {
 public:
  CInstAllLSwitch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  int GetSelectedInput() const { return m_selectedInput; }

 protected:
  // Nothing held yet (after loading or a change of kind): the selected input is copied first.
  void PrepareValue(TriggerId id) override;

 private:
  TriggerId m_lastTriggerId = -1;
  uint8_t m_selectedInput = 0;
  uint8_t m_sendGuard = 0;
};

class CInstAllSelect : public CInstAllHolding {
 public:
  CInstAllSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 protected:
  // The selector and the selected input are read once per id.
  void PrepareValue(TriggerId id) override;

 private:
  TriggerId m_lastPullId = -1;
  bool m_lastSelector = false;
};

class CInstAllTSwitch : public CInstAllHolding {
 public:
  CInstAllTSwitch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
};

// Value requests pass straight to input In; shared by the trigger switch and the blocker.
class CInstAllPassThrough : public CInstAllBase {
 public:
  CInstAllPassThrough(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  bool CanChangeOutputType(int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  CConnectorIn* Source(int o, int type);
};

class CInstAllTriggerSwitch : public CInstAllPassThrough {
 public:
  CInstAllTriggerSwitch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstAllTriggerBlocker : public CInstAllPassThrough {
 public:
  CInstAllTriggerBlocker(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
};
