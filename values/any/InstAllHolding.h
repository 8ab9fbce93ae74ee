#pragma once
// CInstAllHolding: an any-type primitive that answers its output from an AllValueHolder. Every
// value request first checks that output 0 carries the requested type, lets the member refresh the
// held value (PrepareValue), and answers the held value when its kind matches; otherwise the empty
// answer.
#include "values/support/AllValueHolder.h"
#include "values/any/InstAllBase.h"

class CInstAllHolding : public CInstAllBase {
 public:
  CInstAllHolding(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);

  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

  AllValueHolder& Holder() { return m_holder; }

 protected:
  // Called before a request of the output's own type is answered.
  virtual void PrepareValue(TriggerId id);
  // Makes the holder fit input i and takes its value with the id.
  bool Sample(int i, TriggerId id, bool cloneFormat = false);

  AllValueHolder m_holder;

 private:
  template <typename V>
  V* Held(TriggerId id, int o, int type);
};
