/*
 * Answers typed value requests from one shared holder. The getters go through Held, which checks
 * the output's type, runs PrepareValue and only then reads the holder, so a refresh comes before
 * the read. PrepareValue does nothing here; a subclass can override it and call Sample to fill the
 * holder from an input.
 */
#include "values/any/InstAllHolding.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"

CInstAllHolding::CInstAllHolding(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstAllBase(typeId, synth, parent, x, y) {}

void CInstAllHolding::PrepareValue(TriggerId) {}

bool CInstAllHolding::Sample(int i, TriggerId id, bool cloneFormat) {
  CConnectorIn* in = GetInput(i);
  // Fitting comes before taking, so the holder has the input's kind when the value arrives; a null
  // input fits it to CT_None.
  m_holder.Ensure(in ? in->GetDataType() : CT_None);
  return m_holder.TakeFrom(in, id, cloneFormat);
}

template <typename V>
V* CInstAllHolding::Held(TriggerId id, int o, int type) {
  // Tested before PrepareValue, so a request for another type causes no refresh.
  if (!OutputIs(o, type)) return nullptr;
  PrepareValue(id);
  return m_holder.Get<V>();
}

bool CInstAllHolding::R2L_GetBoolean(TriggerId id, int i) {
  const bool* v = Held<bool>(id, i, CT_Boolean);
  return v && *v;
}
int32_t CInstAllHolding::R2L_GetInt(TriggerId id, int i) {
  const int32_t* v = Held<int32_t>(id, i, CT_Int);
  return v ? *v : 0;
}
float CInstAllHolding::R2L_GetFloat(TriggerId id, int i) {
  const float* v = Held<float>(id, i, CT_Float);
  return v ? *v : 0.0f;
}
CString CInstAllHolding::R2L_GetString(TriggerId id, int i) {
  const CString* v = Held<CString>(id, i, CT_String);
  return v ? *v : CString();
}
AreaValue* CInstAllHolding::R2L_GetArea(TriggerId id, int i) { return Held<AreaValue>(id, i, CT_Area); }
ARGBValue* CInstAllHolding::R2L_GetColor(TriggerId id, int i) { return Held<ARGBValue>(id, i, CT_Colour); }
Gdiplus::StringFormat* CInstAllHolding::R2L_GetStringFormat(TriggerId id, int i) {
  AllValueHolder::Format* f = Held<AllValueHolder::Format>(id, i, CT_StringFormat);
  return f ? f->format.get() : nullptr;
}
Gdiplus::Pen* CInstAllHolding::R2L_GetPen(TriggerId id, float scale, int i) {
  // Held serves here only as check and refresh; the pen comes from the holder, which gets the
  // requested scale.
  return Held<CPenSpec>(id, i, CT_Pen) ? m_holder.ServePen(scale) : nullptr;
}
Gdiplus::Font* CInstAllHolding::R2L_GetFont(TriggerId id, float scale, int i) {
  return Held<CFontSpec>(id, i, CT_Font) ? m_holder.ServeFont(scale) : nullptr;
}
IntArray* CInstAllHolding::R2L_GetIntArray(TriggerId id, int i) { return Held<IntArray>(id, i, CT_IntArray); }
FloatArray* CInstAllHolding::R2L_GetFloatArray(TriggerId id, int i) { return Held<FloatArray>(id, i, CT_FloatArray); }
StringArray* CInstAllHolding::R2L_GetStringArray(TriggerId id, int i) {
  return Held<StringArray>(id, i, CT_StringArray);
}
