#pragma once
// Integer bit operations, negation and shifts as pure operators. Results wrap in 32 bits; shift
// counts use their lowest five bits. The two-input operators ask input 1 before input 0.
#include "values/logic/InstPureOperator.h"

namespace IntBinaryPins {
namespace In { enum : int { kFirst, kSecond }; }
namespace Out { enum : int { kResult }; }
}
namespace IntShiftPins {
namespace In { enum : int { kValue, kCount }; }
namespace Out { enum : int { kResult }; }
}
namespace IntUnaryPins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kResult }; }
}

// The integer operations on 32-bit values (two's complement, no overflow).
namespace IntOps {
int32_t ShiftLeft(int32_t value, int32_t count);
int32_t ShiftRight(int32_t value, int32_t count);  // arithmetic: the sign bit is copied in
int32_t Negate(int32_t value);                      // -2147483648 stays -2147483648
}  // namespace IntOps

// A two-input operator: the operation of the class on (input 0, input 1).
class CInstIntBinary : public CInstPureOperator {
 public:
  using Operation = int32_t (*)(int32_t first, int32_t second);
  int32_t R2L_GetInt(TriggerId id, int o) override;

 protected:
  CInstIntBinary(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId,
                 Operation operation);

 private:
  Operation m_operation;
};

class CInstIntUnary : public CInstPureOperator {
 public:
  using Operation = int32_t (*)(int32_t value);
  int32_t R2L_GetInt(TriggerId id, int o) override;

 protected:
  CInstIntUnary(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId,
                Operation operation);

 private:
  Operation m_operation;
};

#define TW_INT_OPERATOR(Class, Base)                                         \
  class Class : public Base {                                                \
   public:                                                                   \
    Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);     \
  };
TW_INT_OPERATOR(CInstIntAnd, CInstIntBinary)
TW_INT_OPERATOR(CInstIntOr, CInstIntBinary)
TW_INT_OPERATOR(CInstIntXOr, CInstIntBinary)
TW_INT_OPERATOR(CInstIntShiftLeft, CInstIntBinary)
TW_INT_OPERATOR(CInstIntShiftRight, CInstIntBinary)
TW_INT_OPERATOR(CInstIntNot, CInstIntUnary)
TW_INT_OPERATOR(CInstIntInv, CInstIntUnary)
#undef TW_INT_OPERATOR
