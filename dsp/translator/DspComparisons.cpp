// Comparisons, the conditional operator and the constant folders of comparisons, the
// conditional and the built-in functions.
#include <cmath>
#include <cstring>

#include "dsp/translator/DspTranslator.h"

namespace {

// The comparison codes are the predicates of the packed compare instructions.
struct SComparisonRow {
  int code;
  // Signed conditional move for the integer path, which compares lane by lane in general
  // registers.
  const char* conditionalMove;
  // Predicate that gives the same answer for ordinary numbers once the operands are exchanged: 2 <
  // 5 is code 1, and asked as 5 > 2 it is code 6.
  int swappedCode;
};
constexpr SComparisonRow kComparisons[] = {{0, "cmove", 0},  {1, "cmovl", 6},  {2, "cmovle", 5},
                                           {4, "cmovne", 4}, {5, "cmovge", 2}, {6, "cmovg", 1}};

// Returns null for a code without a row, such as 3 or 7. The integer path of EmitComparison then
// throws, while the packed path goes on with the code as given.
const SComparisonRow* FindComparison(int code) {
  for (const SComparisonRow& row : kComparisons)
    if (row.code == code) return &row;
  return nullptr;
}
}  // namespace

// Replaces the two top operands, left at index 1 and right at index 0, by a mask per lane that is
// all ones where the comparison holds and zero elsewhere. The types are balanced first, so the
// left operand's type can choose the path for both.
void CDspTranslator::EmitComparison(int code) {
  Write("\r\n// Comparison");
  if (FoldComparison(code)) return;
  BalanceOperandTypes(0, 1, false);
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  Write("\r\n");
  if (l.valueType == VT_INT) {
    CStackItem ls = l, rs = r;
    CStackItem res = StoreIntOperands(l, r, &ls, &rs);
    Write("\r\n");
    Write("push eax;\r\n");
    Write("push ecx;\r\n");
    Write("push edx;\r\n");
    // cmov accepts no immediate, so the mask for true is kept in edx across all lanes.
    Write("mov edx,0xffffffff;\r\n");
    const SComparisonRow* row = FindComparison(code);
    if (!row) throw "Unsupported Comparison type";
    for (int i = 0; i < 4; ++i) {
      if (!IsComputedLane(i)) continue;
      CString channel;
      channel.Format("// SSE Channel %d\r\n", i + 1);
      Write("\r\n");
      Write("\t" + channel);
      Write("\tmov eax," + ls.GetName(0) + DspLaneSuffix(i) + ";\r\n");
      // Zero is the answer for false, and cmov replaces it only when the condition holds: with
      // cmovl, 3 < 5 gives 0xffffffff and 5 < 3 leaves 0.
      Write("\tmov ecx,0;\r\n");
      Write("\tcmp eax," + rs.GetName(0) + DspLaneSuffix(i) + ";\r\n");
      Write(CString("\t") + row->conditionalMove + " ecx,edx; \r\n");
      Write("\tmov " + res.GetName(0) + DspLaneSuffix(i) + ",ecx;\r\n");
    }
    Write("\r\n");
    Write("pop edx;\r\n");
    Write("pop ecx;\r\n");
    Write("pop eax;\r\n");
    PopOperand(1);
    ReplaceOperand(0, res);
    GatherOperand(0);
    return;
  }
  const SComparisonRow* row = FindComparison(code);
  CString x = l.valueType == VT_DOUBLE ? "pd" : "ps";
  CString cmp = "cmp" + x, move = "mova" + x;
  CString predicate, swapped;
  predicate.Format("%d", code);
  swapped.Format("%d", row ? row->swappedCode : code);
  // The packed compare overwrites its first operand, so an operand already in a register takes the
  // mask and the other one is popped.
  if (l.kind == SI_XMM) {
    EmitInstruction(cmp, l, r, predicate);
    PopOperand(0);
  } else if (r.kind == SI_XMM) {
    // The right operand is now the destination, so the predicate has to be the exchanged one.
    EmitInstruction(cmp, r, l, swapped);
    PopOperand(1);
  } else {
    CStackItem g = AllocXmm(l.valueType);
    EmitInstruction(move, g, l);
    EmitInstruction(cmp, g, r, predicate);
    PopOperand(1);
    ReplaceOperand(0, g);
  }
}

// Returns false with the stack untouched unless both operands are constants. It runs before the
// types are balanced, so the two values are compared as doubles whatever their types. With a NaN,
// code 4 gives true and the other codes give false.
bool CDspTranslator::FoldComparison(int code) {
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  if (l.kind != SI_CONST || r.kind != SI_CONST) return false;
  Write(" -> optimized out");
  double a = l.GetConstValue(), b = r.GetConstValue();
  bool flag;
  switch (code) {
    case 0: flag = a == b; break;
    case 1: flag = a < b; break;
    case 2: flag = a <= b; break;
    case 4: flag = a != b; break;
    case 5: flag = a >= b; break;
    case 6: flag = a > b; break;
    default: throw "Unsupported Comparison Type";
  }
  CStackItem result = l;
  result.SetConstValue(BoolToMask(flag));
  PopOperand(0);
  ReplaceOperand(0, result);
  return true;
}

// Expects the condition at index 2, the value for true at 1 and the value for false at 0, and
// leaves one result. The emitted code computes (c & a) | (~c & b) bit by bit, so a lane is
// selected whole only if its condition is all ones or zero.
void CDspTranslator::OnConditional() {
  Write("\r\n// Conditional");
  if (FoldConditional()) return;
  // A constant condition selects at translation time: an all-ones mask picks the value when
  // true, zero the value when false. Mixed masks blend their bits as the run-time code would.
  CStackItem condition = GetOperand(2);
  if (condition.kind == SI_CONST) {
    uint64_t bits = condition.GetConstBits();
    if (bits == ~0ull || bits == 0) {
      Write(" -> optimized out");
      // Once the unwanted value is popped, the chosen one is at index 0 and the condition at index
      // 1, so the second pop drops the condition in both cases.
      if (bits == 0) {
        PopOperand(1);
      } else {
        PopOperand(0);
      }
      PopOperand(1);
      return;
    }
  }
  if (GetOperand(1).kind == SI_CONST && GetOperand(0).kind == SI_CONST)
    MaterializeConstant(0, FindDeclaredValueType(AssignTargetName));
  BalanceOperandTypes(0, 1, false);
  CStackItem a = GetOperand(1);
  CStackItem b = GetOperand(0);
  int type = a.valueType;
  if (type == VT_DOUBLE && GetOperand(2).kind != SI_CONST && GetOperand(2).valueType != VT_DOUBLE)
    WidenConditionMask(2);
  else CastOperand(2, type, true);
  // A condition that is still constant here was neither all ones nor zero, since those two
  // returned above.
  if (GetOperand(2).kind == SI_CONST) MaterializeConstant(2, type);
  CStackItem c = GetOperand(2);
  const char *move, *exclusiveOr, *andM, *orM, *ones;
  if (type == VT_DOUBLE) {
    move = "movapd", exclusiveOr = "xorpd", andM = "andpd", orM = "orpd", ones = "0xffffffffffffffff";
  } else if (type == VT_FLOAT) {
    move = "movaps", exclusiveOr = "xorps", andM = "andps", orM = "orps", ones = "0xffffffff";
  } else {
    move = "movaps", exclusiveOr = "pxor", andM = "pand", orM = "por", ones = "0xffffffff";
  }
  CStackItem allOnes(GetConstantVariable(ones, type), type);
  Write("\r\n");
  CStackItem m = AllocXmm(type);
  // The allocation may have spilled an operand; read them again.
  a = GetOperand(1);
  b = GetOperand(0);
  c = GetOperand(2);
  // m becomes ~c & b: an all-ones lane of c leaves 0 in m, and a zero lane leaves b. The branches
  // below then only have to OR in c & a.
  EmitInstruction(move, m, allOnes);
  EmitInstruction(exclusiveOr, m, c);
  EmitInstruction(andM, m, b);
  // The condition's register is reused for the result. It is the lowest of the three entries, so
  // popping the top twice uncovers it.
  if (c.kind == SI_XMM) {
    EmitInstruction(andM, c, a);
    EmitInstruction(orM, c, m);
    PopOperand(0);
    PopOperand(0);
  } else if (a.kind == SI_XMM) {
    // The result forms in a, the middle entry. Popping b moves it to index 0 and the condition to
    // index 1, which is popped next.
    EmitInstruction(andM, a, c);
    EmitInstruction(orM, a, m);
    PopOperand(0);
    PopOperand(1);
  } else {
    CStackItem r = AllocXmm(type);
    EmitInstruction(move, r, c);
    EmitInstruction(andM, r, a);
    EmitInstruction(orM, r, m);
    PopOperand(0);
    PopOperand(0);
    ReplaceOperand(0, r);
  }
  // m was never put on the operand stack, so the pops above don't free it.
  ReleaseXmm(m);
}

// A numeric conversion would turn the all-ones mask (a NaN as a float) into 0xFFFFFFFFE0000000;
// the blend needs every bit of the 64-bit lane, so each 32-bit lane is duplicated instead.
void CDspTranslator::WidenConditionMask(int index) {
  Write("\r\n// -> Cast operand to double \r\n");
  CStackItem c = GetOperand(index);
  CStackItem pair = AllocXmm(VT_DOUBLE);
  c = GetOperand(index);  // the allocation may have spilled it
  CString lo = pair.GetName(0), hi = pair.GetName(2);
  Write("movaps " + lo + "," + c.GetName(0) + ";\r\n");
  // The copy has to come before the unpacking, which overwrites lo.
  Write("movaps " + hi + "," + lo + ";\r\n");
  // Lanes c0 c1 c2 c3 become c0 c0 c1 c1 in lo and c2 c2 c3 c3 in hi, so each double lane gets 64
  // equal mask bits.
  Write("unpcklps " + lo + "," + lo + ";\r\n");
  Write("unpckhps " + hi + "," + hi + ";\r\n");
  ReplaceOperand(index, pair);
}

bool CDspTranslator::FoldConditional() {
  CStackItem c = GetOperand(2);
  CStackItem a = GetOperand(1);
  CStackItem b = GetOperand(0);
  if (c.kind != SI_CONST || a.kind != SI_CONST || b.kind != SI_CONST) return false;
  Write(" -> optimized out");
  uint64_t cb = c.GetConstBits();
  // The same blend as the run-time code, on 64 bits: with c = 0xF0, a = 0xAA and b = 0x55 the
  // result is 0xA0 | 0x05 = 0xA5.
  uint64_t bits = (a.GetConstBits() & cb) | (~cb & b.GetConstBits());
  CStackItem result = c;
  result.SetConstBits(bits);
  PopOperand(0);
  PopOperand(0);
  ReplaceOperand(0, result);
  return true;
}

// Returns false if the operand is not a constant, and the caller then has to emit code. Codes
// above 17 are rejected, as 18 and 19 belong to FoldTwoOperandFunction.
bool CDspTranslator::FoldSingleOperandFunction(int functionCode) {
  CStackItem x = GetOperand(0);
  if (x.kind != SI_CONST) return false;
  Write(" -> optimized out");
  if (functionCode > 17) throw "Unsupported Single Operand function type";
  double v = x.GetConstValue();
  switch (functionCode) {
    // Clearing the top bit removes the sign of a double, so -2.5 becomes 2.5 and -0.0 becomes 0.0.
    case 0: x.SetConstBits(x.GetConstBits() & 0x7FFFFFFFFFFFFFFFull); break;
    // The argument counts full turns, not radians: 0.25 gives sin(pi/2) = 1.
    case 1: x.SetConstValue(std::sin(v * 6.283185307179586)); break;
    case 7: x.SetConstValue(std::floor(v)); break;
    case 8: x.SetConstValue(std::ceil(v)); break;
    default: break;  // no generator passes the other codes; the value stays
  }
  ReplaceOperand(0, x);
  return true;
}

bool CDspTranslator::FoldTwoOperandFunction(int functionCode) {
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  if (l.kind != SI_CONST || r.kind != SI_CONST) return false;
  Write(" -> optimized out");
  double a = l.GetConstValue(), b = r.GetConstValue();
  bool nan = std::isnan(a) || std::isnan(b);
  CStackItem result = l;
  // Code 18 is the maximum and 19 the minimum. If either value is a NaN, both return the left
  // operand; for 3 and 7 they give 7 and 3.
  if (functionCode == 18) result.SetConstValue((b <= a || nan) ? a : b);
  else if (functionCode == 19) result.SetConstValue((a <= b || nan) ? a : b);
  else throw "Unsupported Two Operand function type";
  PopOperand(0);
  ReplaceOperand(0, result);
  return true;
}
