#pragma once
// Any-type array and unary operations: absolute value, append, length, sort and sum. Results are
// computed when the output is read (append: when triggered); array results are kept per trigger id.
#include "values/any/InstAllBase.h"

// A retired id of the family and the type it fixes on input 0.
struct AllRetiredInput {
  int asked;
  int type;
};

// Shared by the five: fixing input 0 for a retired id, and reading the base record only when the
// component was made under its current id (and, for some, only from a file version on).
class CInstAllArrayOp : public CInstAllBase {
 public:
  CInstAllArrayOp(int askedId, uint16_t currentId, const AllRetiredInput* rows, size_t rowCount, int firstVersion,
                  CSynth* synth, CInstCustom* parent, int x, int y);
  bool CanChangeInputType(int i) override;
  void LoadState(CArchive& ar, int version) override;

 protected:
  bool m_loadBaseState = true;
  int m_firstVersion;  // the base record is read from this file version on
  TriggerId m_lastTriggerId = -1;
  TriggerId m_lastPullId = -1;
};

class CInstAllAbs : public CInstAllArrayOp {
 public:
  CInstAllAbs(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_floats;
  IntArray m_ints;
  int m_heldType = 0;  // the array type of the held result
};

class CInstAllSort : public CInstAllArrayOp {
 public:
  CInstAllSort(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  FloatArray m_floats;
  IntArray m_ints;
  StringArray m_strings;
  int m_heldType = 0;
};

class CInstAllSum : public CInstAllArrayOp {
 public:
  CInstAllSum(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 private:
  float m_sum = 0.0f;
};

class CInstAllLength : public CInstAllArrayOp {
 public:
  CInstAllLength(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
};

class CInstAllArrayAppend : public CInstAllArrayOp {
 public:
  CInstAllArrayAppend(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  const AllTypeSignatureTable& GetTypeSignatures() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  // A followed by B by A's type; another type holds nothing.
  void Recompute(TriggerId id);
  // The getter rule: recompute when nothing of the kind is held, or for a new id while a trigger
  // fans out over several links.
  bool Refresh(TriggerId id, int type);

  FloatArray m_floats;
  IntArray m_ints;
  StringArray m_strings;
  int m_heldType = 0;
};
