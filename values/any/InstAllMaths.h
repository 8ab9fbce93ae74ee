#pragma once
// CInstAllMaths: the base of the two-input any-type maths primitives. It pulls the operands in the
// representation the output type needs, walks arrays element by element (the shorter array's
// missing elements are passed as invalid, a scalar joins every element), keeps the array result
// for the trigger id that asked for it, and passes each trigger id on once. A member supplies the
// element operations.
#include <climits>
#include <cstdint>
#include <variant>

#include "values/any/InstAllBase.h"

// A float converted to int by truncation toward zero; NaN and values outside the 32-bit range give
// INT_MIN (without the undefined conversion).
int32_t TruncateToInt(double value);

class CInstAllMaths : public CInstAllBase {
 public:
  CInstAllMaths(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);

  // Element operations; the valid flags are false only for an element past the end of an array
  // operand.
  virtual CString StringIntOp(int32_t a, const CString& b, bool aValid, bool bValid);
  virtual CString StringOp(const CString& a, const CString& b, bool aValid, bool bValid);
  // Default: FloatOp on the operands as floats, truncated toward zero.
  virtual int32_t IntOp(int32_t a, int32_t b, bool aValid, bool bValid);
  virtual float FloatOp(float a, float b, bool aValid, bool bValid) = 0;

  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  enum ResultKind { kNone, kFloats, kInts, kStrings, kIntStrings };
  // The result for the id: the held one when computed for the same id and kind, else a new one
  // (null when it could not grow).
  void* Result(TriggerId id, ResultKind kind, int intOperand);
  bool ComputeFloats(FloatArray& out, TriggerId id);
  bool ComputeInts(IntArray& out, TriggerId id);
  bool ComputeStrings(StringArray& out, TriggerId id);
  bool ComputeIntStrings(StringArray& out, TriggerId id, int intOperand);

  std::variant<std::monostate, FloatArray, IntArray, StringArray> m_result;
  ResultKind m_resultKind = kNone;
  TriggerId m_resultId = -1;
  TriggerId m_lastTriggerId = -1;
};
