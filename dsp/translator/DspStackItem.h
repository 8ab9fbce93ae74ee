#pragma once
// The translator's operand record: a value of four SSE lanes held in xmm registers, in a named
// variable of the generated code, or as a constant known at translation time.
#include <cstdint>

#include "platform/mfc/CString.h"

enum ValueType : int { VT_FLOAT = 0, VT_DOUBLE = 1, VT_BOOL = 2, VT_INT = 3 };

enum StackItemKind : int { SI_XMM = 0, SI_VAR = 1, SI_CONST = 2 };

class CStackItem {
 public:
  // A variable item.
  CStackItem(const CString& name, int valueType);
  // A constant item of VT_DOUBLE holding the value's 64 bits.
  explicit CStackItem(uint64_t bits);
  CStackItem(const CStackItem&) = default;
  CStackItem& operator=(const CStackItem&) = default;

  // A register item of one or two registers (the first twice for one-register types).
  static CStackItem Xmm(int valueType, int first, int second);
  // A constant item holding a double value with a value type.
  static CStackItem Const(double value, int valueType);

  // Operand text of a lane: the register, the variable name or "name[lane]".
  CString GetName(int lane) const;
  int GetXmm(int lane) const;
  double GetConstValue() const;
  void SetConstValue(double value);
  uint64_t GetConstBits() const;
  void SetConstBits(uint64_t bits);

  int kind = SI_VAR;
  int valueType = VT_FLOAT;
  CString name;
  uint64_t value = 0;
};
