#pragma once
// Any-type comparison and change detection: the compare component (a Boolean answered when read),
// the compare trigger (fires when the comparison holds), and the changed component (fires when the
// value differs from the one it keeps).
#include "values/support/AllValueHolder.h"
#include "values/any/InstAllBase.h"

enum class CompareOperator { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };

// A compares with B by A's data type, pulled with the id; false for types that do not compare and
// for arrays that are missing or differ in length.
bool CompareInputs(CInst* inst, CompareOperator op, TriggerId id);

class CInstAllCompare : public CInstAllBase {
 public:
  CInstAllCompare(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  // Records of versions 148 to 151 hold the base record in its middle layout.
  void LoadState(CArchive& ar, int version) override;
  CompareOperator GetOperator() const { return m_operator; }

 private:
  CompareOperator m_operator;
  TriggerId m_lastTriggerId = -1;
};

class CInstAllCompareTrigger : public CInstAllBase {
 public:
  CInstAllCompareTrigger(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  CompareOperator m_operator;
  TriggerId m_lastTriggerId = -1;
};

class CInstAllChanged : public CInstAllBase {
 public:
  CInstAllChanged(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnTypesChanged(TriggerId id) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

  AllValueHolder& Holder() { return m_holder; }

 private:
  // Pulls the input by its kind and keeps it; true when the kind or the value changed.
  bool TakeInputValue(TriggerId id);
  template <typename V>
  V* Held(int o, int type) {
    return OutputIs(o, type) ? m_holder.Get<V>() : nullptr;
  }

  AllValueHolder m_holder;
};
