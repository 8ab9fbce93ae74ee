// Conversions between value types and the balancing of two operands.
#include <cmath>

#include "dsp/translator/DspTranslator.h"

// Replaces the operand at index by one of the wanted type, in a newly allocated register when code
// is needed. Constants are left as they are, type included, so callers materialize them first.
void CDspTranslator::CastOperand(int index, int valueType, bool bitPattern) {
  CStackItem x = GetOperand(index);
  int s = x.valueType;
  int d = valueType;
  // In bit-pattern mode float, int and bool only relabel their 32-bit lanes.
  if (bitPattern) {
    // In this mode a true lane on its way to float keeps its all-ones bits instead of becoming
    // 1.0.
    if (s == VT_INT || s == VT_BOOL) s = VT_FLOAT;
    if (d == VT_INT) d = VT_FLOAT;
  }
  if (x.kind == SI_CONST) return;
  if (s == d) {
    // Only the label changes; no code is written.
    OperandStack.at(static_cast<size_t>(index)).valueType = valueType;
    return;
  }
  Write("\r\n// -> Cast operand to " + ValueTypeName(valueType) + " \r\n");
  CString x0 = x.GetName(0);
  // Each conversion yields two 32-bit results in the low half of its register. Shuffle 68 takes
  // lanes 0 and 1 of both, so the pairs (a,b) and (c,d) become a,b,c,d, and the second register
  // can be released.
  auto narrowDouble = [&](const char* mnemonic) {
    CStackItem r = AllocXmm(valueType);
    CStackItem r2 = AllocXmm(valueType);
    CString rn = r.GetName(0), r2n = r2.GetName(0);
    Write(CString(mnemonic) + " " + rn + "," + x.GetName(0) + ";\r\n");
    Write(CString(mnemonic) + " " + r2n + "," + x.GetName(2) + ";\r\n");
    Write("shufps " + rn + "," + r2n + ",68;\r\n");
    ReplaceOperand(index, r);
    ReleaseXmm(r2);
  };
  // The conversions read only two lanes, so lanes 2 and 3 need a second step: movhlps brings them
  // down from a register, while a memory operand is read again from lane 2.
  auto widen = [&](const char* mnemonic) {
    CStackItem r = AllocXmm(valueType);
    CString r0 = r.GetName(0), r2 = r.GetName(2);
    if (x.kind == SI_XMM) {
      Write(CString(mnemonic) + " " + r0 + "," + x0 + ";\r\n");
      Write("movhlps " + r2 + "," + x0 + ";\r\n");
      Write(CString(mnemonic) + " " + r2 + "," + r2 + ";\r\n");
    } else {
      Write(CString(mnemonic) + " " + r0 + "," + x0 + ";\r\n");
      Write(CString(mnemonic) + " " + r2 + "," + x0 + "[2];\r\n");
    }
    ReplaceOperand(index, r);
  };
  auto single = [&](const char* mnemonic) {
    CStackItem r = AllocXmm(valueType);
    Write(CString(mnemonic) + " " + r.GetName(0) + "," + SourceText(x) + ";\r\n");
    ReplaceOperand(index, r);
  };
  // A lane becomes all ones where its 32 bits, read as a float, are not zero.
  auto toMask = [&](const char* andMnemonic, int constantType) {
    CStackItem r = AllocXmm(valueType);
    CString rn = r.GetName(0);
    Write("xorps " + rn + "," + rn + ";\r\n");
    // Predicate 4 is "not equal" and also holds for NaN. That matters for bool input, whose
    // all-ones lanes read as NaN and must count as true. Without andMnemonic the result stays a
    // mask; with it, true becomes 1 of the constant's type.
    Write("cmpps " + rn + "," + x0 + ",4;\r\n");
    if (andMnemonic) Write(CString(andMnemonic) + " " + rn + "," + GetConstantVariable("1", constantType) + ";\r\n");
    ReplaceOperand(index, r);
  };

  if (d == VT_FLOAT && s == VT_DOUBLE) narrowDouble("cvtpd2ps");
  else if (d == VT_FLOAT && s == VT_INT) single("cvtdq2ps");
  else if (d == VT_FLOAT && s == VT_BOOL) toMask("andps", VT_FLOAT);
  else if (d == VT_DOUBLE && s == VT_FLOAT) widen("cvtps2pd");
  else if (d == VT_DOUBLE && s == VT_INT) widen("cvtdq2pd");
  else if (d == VT_DOUBLE && s == VT_BOOL) {
    // Goes by way of float, where the mask becomes 1.0 or 0.0 before it is widened.
    CastOperand(index, VT_FLOAT, bitPattern);
    CastOperand(index, VT_DOUBLE, bitPattern);
  } else if (d == VT_INT && s == VT_FLOAT) single("cvttps2dq");
  else if (d == VT_INT && s == VT_DOUBLE) narrowDouble("cvttpd2dq");
  else if (d == VT_INT && s == VT_BOOL) toMask("pand", VT_INT);
  else if (d == VT_BOOL && (s == VT_FLOAT || s == VT_INT)) toMask(nullptr, VT_BOOL);
  else if (d == VT_BOOL && s == VT_DOUBLE) {
    CastOperand(index, VT_FLOAT, bitPattern);
    CastOperand(index, VT_BOOL, bitPattern);
  } else {
    throw "Unsupported Value Type";
  }
}

// Brings two operands to one type, the wider in the order bool, int, float, double. Two constants
// are left alone. Two bools become float, so the operation does not start from operands labelled
// bool.
void CDspTranslator::BalanceOperandTypes(int a, int b, bool bitPattern) {
  CStackItem first = GetOperand(a);
  CStackItem second = GetOperand(b);
  if (first.kind == SI_CONST) {
    if (second.kind == SI_CONST) return;
    // The bool becomes float first, so that the constant is not materialized as a mask: in (a < b)
    // * 2 both sides end as float.
    if (second.valueType == VT_BOOL) {
      CastOperand(b, VT_FLOAT, bitPattern);
      second = GetOperand(b);
    }
    MaterializeConstant(a, second.valueType);
    return;
  }
  if (second.kind == SI_CONST) {
    if (first.valueType == VT_BOOL) {
      CastOperand(a, VT_FLOAT, bitPattern);
      first = GetOperand(a);
    }
    MaterializeConstant(b, first.valueType);
    return;
  }
  int ta = first.valueType, tb = second.valueType;
  if (ta == tb) {
    if (ta == VT_BOOL) {
      CastOperand(a, VT_FLOAT, bitPattern);
      CastOperand(b, VT_FLOAT, bitPattern);
    }
  } else if (ta == VT_DOUBLE) {
    CastOperand(b, VT_DOUBLE, bitPattern);
  } else if (ta == VT_FLOAT) {
    if (tb == VT_INT || tb == VT_BOOL) CastOperand(b, VT_FLOAT, bitPattern);
    else if (tb == VT_DOUBLE) CastOperand(a, VT_DOUBLE, bitPattern);
  } else if (ta == VT_INT) {
    // Here tb is bool, float or double: a bool rises to int, otherwise the int rises to the other
    // type.
    if (tb == VT_BOOL) CastOperand(b, VT_INT, bitPattern);
    else CastOperand(a, tb, bitPattern);
  } else if (ta == VT_BOOL) {
    CastOperand(a, tb, bitPattern);
  }
}

// Explicit casts in the code text. The comment is written without a line end so that the note on
// an omitted conversion can follow it on the same line.
void CDspTranslator::EmitCastFunction(const char* comment, int valueType) {
  Write(comment);
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    double v = x.GetConstValue();
    // Folded the way cvttps2dq converts, toward zero: 2.7 gives 2 and -2.7 gives -2. For float and
    // double the constant passes through unchanged.
    if (valueType == VT_INT) x.SetConstValue(std::trunc(v));
    else if (valueType == VT_BOOL) x.SetConstValue(BoolToMask(v != 0));  // a NaN is not zero
    ReplaceOperand(0, x);
    return;
  }
  if (x.valueType == valueType) {
    Write(" -> optimized out");
    return;
  }
  CastOperand(0, valueType, false);
}
