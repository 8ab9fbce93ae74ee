/*
 * Answers each integer pull with a fresh calculation: the data type of the output is checked, the
 * inputs are pulled with the caller's id, and a stored function pointer is applied to them. The
 * two base classes hold that flow; the concrete classes at the end add only their string ids and
 * their function. No result is kept here, so a changed input shows at the next pull.
 */
#include "values/logic/InstIntOps.h"

#include "catalogue/ConnectorDataType.h"
#include "values/support/FloatListSupport.h"

namespace IntOps {

// Working in unsigned keeps bits that reach or pass the sign bit from being undefined, and the
// mask keeps the count below 32. A count of 33 shifts by 1, so 3 becomes 6; a count of -1 shifts
// by 31.
int32_t ShiftLeft(int32_t value, int32_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) << (static_cast<uint32_t>(count) & 31u));
}

int32_t ShiftRight(int32_t value, int32_t count) { return value >> (static_cast<uint32_t>(count) & 31u); }

// Unsigned subtraction wraps where -value would overflow: 0 - 2147483648 gives 2147483648 again,
// which converts back to -2147483648.
int32_t Negate(int32_t value) { return static_cast<int32_t>(0u - static_cast<uint32_t>(value)); }

}  // namespace IntOps

CInstIntBinary::CInstIntBinary(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId,
                               int helpId, Operation operation)
    : CInstPureOperator(typeId, synth, parent, x, y, nameId, helpId), m_operation(operation) {}

int32_t CInstIntBinary::R2L_GetInt(TriggerId id, int o) {
  if (!Answers(o, CT_Int)) return 0;
  // Separate statements fix the order of the pulls; as arguments of one call, their order would be
  // left to the compiler.
  const int32_t second = InputInt(this, IntBinaryPins::In::kSecond, id);
  const int32_t first = InputInt(this, IntBinaryPins::In::kFirst, id);
  return m_operation(first, second);
}

CInstIntUnary::CInstIntUnary(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId,
                             Operation operation)
    : CInstPureOperator(typeId, synth, parent, x, y, nameId, helpId), m_operation(operation) {}

int32_t CInstIntUnary::R2L_GetInt(TriggerId id, int o) {
  if (!Answers(o, CT_Int)) return 0;
  return m_operation(InputInt(this, IntUnaryPins::In::kValue, id));
}

#define TW_INT_OPERATOR(Class, Base, nameId, helpId, operation)                                  \
  Class::Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)                     \
      : Base(typeId, synth, parent, x, y, nameId, helpId, operation) {}
// The lambdas must stay without captures, or they no longer convert to the plain function pointer
// Operation.
TW_INT_OPERATOR(CInstIntAnd, CInstIntBinary, 22562, 22561, [](int32_t a, int32_t b) { return a & b; })
TW_INT_OPERATOR(CInstIntOr, CInstIntBinary, 22578, 22577, [](int32_t a, int32_t b) { return a | b; })
TW_INT_OPERATOR(CInstIntXOr, CInstIntBinary, 22626, 22625, [](int32_t a, int32_t b) { return a ^ b; })
TW_INT_OPERATOR(CInstIntShiftLeft, CInstIntBinary, 22582, 22581, &IntOps::ShiftLeft)
TW_INT_OPERATOR(CInstIntShiftRight, CInstIntBinary, 22584, 22583, &IntOps::ShiftRight)
TW_INT_OPERATOR(CInstIntNot, CInstIntUnary, 22576, 22575, [](int32_t v) { return ~v; })
TW_INT_OPERATOR(CInstIntInv, CInstIntUnary, 22572, 22571, &IntOps::Negate)
#undef TW_INT_OPERATOR
