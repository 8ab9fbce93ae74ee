// Arithmetic, bitwise, shift and power operators and the prefix operators.
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "dsp/translator/DspTranslator.h"

namespace {


// Tells whether the operands of a binary operator may be swapped. EmitSimpleOperation then may
// build the result in the right operand's register. '-' and '/' are left out because a swap would
// compute r-l or r/l.
bool IsCommutative(char code) { return code == '+' || code == '*' || code == '&' || code == '|' || code == '~'; }

// Gives the raw 64-bit pattern of a double. memcpy is used because reading a double through a
// uint64_t pointer would break the aliasing rules.
uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

// The inverse of Bits: FoldSimpleOperation runs '&', '|' and '~' on the patterns and turns the
// outcome back into a double here.
double FromBits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}

// Truncation to a 32-bit integer as the processor's truncating conversion does it: values no int
// holds (and NaN) give -2147483648.
int32_t TruncateToInt32(double v) {
  if (std::isnan(v)) return INT32_MIN;
  // The fraction is dropped before the range test, so 2147483647.9 still gives 2147483647 and
  // -2147483648.5 gives -2147483648. The test must precede the cast, because casting a double that
  // does not fit is undefined in C++.
  double t = std::trunc(v);
  if (t < -2147483648.0 || t > 2147483647.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}

}  // namespace

// Emits one binary operator for the two topmost operands, where operand 1 is the left and operand
// 0 the right one. Two constants are folded without code; '%', '^' and the shifts go to their own
// emitters; the others look up an SSE mnemonic by operator and value type. Each path that does not
// throw leaves one operand in place of the two.
void CDspTranslator::EmitSimpleOperation(char code) {
  CString comment;
  // Shift operators arrive as single characters, so their real spelling has to be written out
  // here: '}' stands for '>>>'.
  if (code == '<') comment = "\r\n// '<<' Operator";
  else if (code == '>') comment = "\r\n// '>>' Operator";
  else if (code == '}') comment = "\r\n// '>>>' Operator";
  else comment.Format("\r\n// '%c' Operator", code);
  Write(comment);
  if (FoldSimpleOperation(code)) return;
  // Ends the "//" line begun above. It comes after the folding attempt so that " -> optimized out"
  // can still be added to that comment, and before any instruction, which would otherwise become
  // part of the comment.
  Write("\r\n");
  if (code == '%') return EmitModulo();
  if (code == '^') return EmitPower();
  if (code == '<' || code == '>' || code == '}') return EmitShift(code);

  BalanceOperandTypes(0, 1, code == '&' || code == '|');
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  int type = l.valueType;
  if (type != VT_FLOAT && type != VT_DOUBLE && type != VT_INT) throw "Unsupported Value Type";
  const char* m = nullptr;
  int column = type == VT_FLOAT ? 0 : (type == VT_DOUBLE ? 1 : 2);
  static const struct {
    char code;
    const char* mnemonic[3];  // float, double, int
  } kTable[] = {{'+', {"addps", "addpd", "paddd"}}, {'-', {"subps", "subpd", "psubd"}},
                {'*', {"mulps", "mulpd", nullptr}}, {'/', {"divps", "divpd", nullptr}},
                {'&', {"andps", "andpd", "pand"}},  {'|', {"orps", "orpd", "por"}},
                {'~', {"xorps", "xorpd", "pxor"}}};
  // Keeps two cases apart that both leave m null: an operator missing from the table, which
  // throws, and an int '*' or '/', which is in the table but has no packed mnemonic.
  bool known = false;
  for (const auto& row : kTable) {
    if (row.code != code) continue;
    known = true;
    m = row.mnemonic[column];
  }
  if (!known) throw "Unsupported Simple Operation type";
  if (!m) return EmitIntMultiplyDivide(code);

  // The SSE instruction overwrites its first operand. A left operand already in a register
  // therefore serves as the destination, and dropping the right one leaves the result on top.
  if (l.kind == SI_XMM) {
    EmitInstruction(m, l, r);
    PopOperand(0);
  } else if (IsCommutative(code) && r.kind == SI_XMM) {
    // The result is built in the right operand's register, so here the left operand is the one to
    // remove.
    EmitInstruction(m, r, l);
    PopOperand(1);
  } else {
    CStackItem t = AllocXmm(type);
    // The allocation may have spilled an operand; read them again.
    l = GetOperand(1);
    r = GetOperand(0);
    EmitInstruction("movaps", t, l);
    EmitInstruction(m, t, r);
    // Once the left operand is gone, the right one is operand 0 and is overwritten by the result.
    // Replacing first and removing afterwards would need other indices.
    PopOperand(1);
    ReplaceOperand(0, t);
  }
}

// Brings int operands held in registers into memory, so that scalar code can address their lanes
// one by one. Returns the temporary that receives the result; *a and *b tell where the operands
// can be read. The result may share its variable with one operand, so callers must read lane n of
// both operands before they write lane n of the result.
CStackItem CDspTranslator::StoreIntOperands(const CStackItem& l, const CStackItem& r, CStackItem* a, CStackItem* b) {
  CStackItem d(GetTempVariable(VT_INT), VT_INT);
  *a = l;
  *b = r;
  if (l.kind == SI_XMM) {
    EmitInstruction("movaps", d, l);
    *a = d;
  }
  // The result variable holds the right operand only if the left one has not taken it. With both
  // in registers, the left goes to d and the right to "tmp".
  if (r.kind == SI_XMM) {
    *b = l.kind != SI_XMM ? d : CStackItem(GetNamedVariable("tmp", VT_INT), VT_INT);
    EmitInstruction("movaps", *b, r);
  }
  return d;
}

// Multiplies four int lanes in registers. The left operand's register is overwritten with the
// product and the right one's is used up, so a right operand held elsewhere is copied into a
// register first.
void CDspTranslator::EmitPackedIntMultiply() {
  if (GetOperand(1).kind == SI_CONST) MaterializeConstant(1, VT_INT);
  if (GetOperand(0).kind == SI_CONST) MaterializeConstant(0, VT_INT);
  // a: the left operand, becomes the product; b: a copy of the right one; t: the odd lanes.
  CStackItem a = GetOperand(1);
  if (a.kind != SI_XMM) {
    a = AllocXmm(VT_INT);
    // The operand is fetched again instead of using the copy in a, because AllocXmm may have moved
    // it.
    EmitInstruction("movaps", a, GetOperand(1));
    ReplaceOperand(1, a);
  }
  // Read only after the left operand has its register, since that allocation may have spilled this
  // one.
  CStackItem b = GetOperand(0);
  if (b.kind != SI_XMM) {
    b = AllocXmm(VT_INT);
    EmitInstruction("movaps", b, GetOperand(0));
    ReplaceOperand(0, b);
  }
  // A spill takes the deepest register operand first: never these two while a deeper one holds a
  // register, and with none deeper there are registers to spare.
  CStackItem t = AllocXmm(VT_INT);
  a = GetOperand(1);
  b = GetOperand(0);
  // Both operands are overwritten by the instructions below, whose destinations must be registers,
  // so an operand that was spilled by the last allocation ends the translation here.
  if (a.kind != SI_XMM || b.kind != SI_XMM) throw "Out of xmm registers";
  // pmuludq multiplies lanes 0 and 2 into 64-bit products, whose low halves are the int
  // products; lanes 1 and 3 are moved down and multiplied the same way, then the four low
  // halves are put back in lane order.
  EmitInstruction("movaps", t, a);
  // a now holds the 64-bit products of lanes 0 and 2. The low half is the same for signed and
  // unsigned factors: -1 * 2 is 0xFFFFFFFF * 2 = 0x1FFFFFFFE, whose low half 0xFFFFFFFE is -2.
  EmitInstruction("pmuludq", a, b);
  // 245 is binary 11 11 01 01 and selects lanes 1,1,3,3, which puts the odd lanes where pmuludq
  // reads. b may be shuffled the same way only now that its even lanes have been used.
  EmitInstruction("shufps", t, t, "245");
  EmitInstruction("shufps", b, b, "245");
  EmitInstruction("pmuludq", t, b);
  // 136 selects lanes 0 and 2 of each source, the low halves, giving the products in the order
  // 0,2,1,3.
  EmitInstruction("shufps", a, t, "136");
  // 216 selects lanes 0,2,1,3, which swaps the middle two and restores the order 0,1,2,3.
  EmitInstruction("shufps", a, a, "216");
  ReleaseXmm(t);
  PopOperand(0);
}

// Handles the int operators that have no packed mnemonic in the table. '*' is passed on to the
// packed sequence; '/' is done lane by lane with idiv, since SSE has no packed integer division.
void CDspTranslator::EmitIntMultiplyDivide(char code) {
  if (code == '*') return EmitPackedIntMultiply();
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  CStackItem a = l, b = r;
  CStackItem d = StoreIntOperands(l, r, &a, &b);
  CString an = a.GetName(0), bn = b.GetName(0), dn = d.GetName(0);
  Write("push eax;\r\n");
  if (code == '/') Write("push edx;\r\n");
  for (int n = 0; n < 4; ++n) {
    CString s = DspLaneSuffix(n);
    if (code == '*') {
      Write("mov eax," + an + s + "; imul eax," + bn + s + "; mov " + dn + s + ",eax; \r\n");
    } else {
      // The divisor is tested first: 0 gives 0, and -1 negates (-2147483648 stays itself), so
      // the divide never faults.
      CString p;
      // The label number is the current length of the code text, so labels stay distinct only as
      // long as text is added between two uses.
      p.Format("_idiv%d", CodeText.GetLength());
      // cdq fills edx with the sign of eax and so destroys the divisor loaded there; idiv
      // therefore reads the divisor from memory again. For -7 / 2 it leaves the quotient -3 in
      // eax, rounded toward zero.
      Write("mov eax," + an + s + "; mov edx," + bn + s + "; test edx,edx; je " + p + "_zero; cmp edx,-1; je " + p +
            "_neg; cdq; idiv " + bn + s + "; jmp " + p + "_end; " + p + "_neg: xor edx,edx; sub edx,eax; mov eax,edx; jmp " +
            p + "_end; " + p + "_zero: xor eax,eax; " + p + "_end: mov " + dn + s + ",eax; \r\n");
    }
  }
  if (code == '/') Write("pop edx;\r\n");
  Write("pop eax;\r\n");
  PopOperand(1);
  ReplaceOperand(0, d);
  GatherOperand(0);
}

// Emits the remainder, which takes the sign of the left operand. Ints use idiv lane by lane; float
// and double compute l - trunc(l / r) * r in packed form.
void CDspTranslator::EmitModulo() {
  BalanceOperandTypes(0, 1, false);
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  int type = l.valueType;
  if (type == VT_INT) {
    CStackItem a = l, b = r;
    CStackItem d = StoreIntOperands(l, r, &a, &b);
    CString an = a.GetName(0), bn = b.GetName(0), dn = d.GetName(0);
    Write("push eax;\r\n");
    Write("push edx;\r\n");
    for (int n = 0; n < 4; ++n) {
      CString s = DspLaneSuffix(n);
      // Divisors 0 and -1 give the remainder 0 without dividing.
      CString p;
      p.Format("_irem%d", CodeText.GetLength());
      // idiv leaves the remainder in edx, so this is the register stored: -7 % 2 gives -1. Divisor
      // -1 must skip the division because the quotient of -2147483648 / -1 does not fit and would
      // raise a fault.
      Write("mov eax," + an + s + "; mov edx," + bn + s + "; test edx,edx; je " + p + "_zero; cmp edx,-1; je " + p +
            "_zero; cdq; idiv " + bn + s + "; jmp " + p + "_end; " + p + "_zero: xor edx,edx; " + p + "_end: mov " + dn + s +
            ",edx; \r\n");
    }
    Write("pop edx;\r\n");
    Write("pop eax;\r\n");
    PopOperand(1);
    ReplaceOperand(0, d);
    GatherOperand(0);
    return;
  }
  CString x = type == VT_DOUBLE ? "pd" : "ps";
  // Steps of the packed remainder, with 7.5 % 2 as example: divide to 3.75, truncate to the int 3,
  // convert back to 3.0, multiply to 6, subtract to get 1.5. The quotient passes through a 32-bit
  // int, so the formula holds only while it fits in one.
  CString m1 = "mova" + x, m2 = "div" + x, m3 = "cvtt" + x + "2dq", m4 = "cvtdq2" + x, m5 = "mul" + x, m6 = "sub" + x;
  if (l.kind == SI_XMM) {
    CStackItem t = AllocXmm(type);
    l = GetOperand(1);
    r = GetOperand(0);
    EmitInstruction(m1, t, l);
    EmitInstruction(m2, t, r);
    EmitInstruction(m3, t, t);
    EmitInstruction(m4, t, t);
    EmitInstruction(m5, t, r);
    EmitInstruction(m6, l, t);
    ReleaseXmm(t);
    PopOperand(0);
  } else {
    // The left operand is not in a register here, so two are needed: t is used up by the quotient
    // while d keeps a copy of the left operand for the final subtraction.
    CStackItem d = AllocXmm(type);
    CStackItem t = AllocXmm(type);
    l = GetOperand(1);
    r = GetOperand(0);
    EmitInstruction(m1, t, l);
    EmitInstruction(m1, d, t);
    EmitInstruction(m2, t, r);
    EmitInstruction(m3, t, t);
    EmitInstruction(m4, t, t);
    EmitInstruction(m5, t, r);
    EmitInstruction(m6, d, t);
    ReleaseXmm(t);
    PopOperand(1);
    ReplaceOperand(0, d);
  }
}

// Emits l to the power r, one lane at a time: ints by repeated squaring in general registers,
// float and double on the x87 stack. Neither can read xmm lanes directly, so operands held in
// registers are first stored to memory.
void CDspTranslator::EmitPower() {
  BalanceOperandTypes(0, 1, false);
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  int type = l.valueType;
  CStackItem d(GetTempVariable(type), type);
  CStackItem b = l, e = r;
  if (l.kind == SI_XMM) {
    EmitInstruction("movaps", d, l);
    b = d;
  }
  if (r.kind == SI_XMM) {
    e = l.kind != SI_XMM ? d : CStackItem(GetNamedVariable("tmp", type), type);
    EmitInstruction("movaps", e, r);
  }
  Write("\r\n");
  CString bn = b.GetName(0), en = e.GetName(0), dn = d.GetName(0);
  if (type == VT_INT) {
    Write("push eax;\r\n");
    Write("push ebx;\r\n");
    Write("push ecx;\r\n");
    Write("push edx;\r\n\r\n");
    for (int n = 0; n < 4; ++n) {
      // A lane rejected here gets no code, so the result variable keeps whatever it held there.
      if (!IsComputedLane(n)) continue;
      CString p;
      p.Format("_pow%d", CodeText.GetLength());
      CString s = DspLaneSuffix(n);
      CString channel;
      channel.Format("// SSE Channel %d\r\n", n + 1);
      // Square and multiply: eax is the result, edx the running square, ecx the remaining
      // exponent. For 3^5 the first round gives eax=3 and edx=9, the second, with an even ecx=2,
      // only edx=81, and the third eax=243. Exponent 0 leaves the initial 1. The test must stay
      // after the imul, which changes the flags that cmovne reads. Overflow keeps the low 32 bits.
      const CString lines[] = {
          channel, "mov eax,1;\r\n", "mov edx," + bn + s + ";\r\n", "mov ecx," + en + s + ";\r\n",
          // A negative exponent ends at once: 0, or for a base of 1 or -1 the power of the
          // exponent's parity.
          "test ecx,ecx;\r\n", "jge " + p + "_begin;\r\n", "and ecx,1;\r\n", "cmp edx,1;\r\n", "je " + p + "_begin;\r\n",
          "cmp edx,-1;\r\n", "je " + p + "_begin;\r\n", "xor eax,eax;\r\n", "jmp " + p + "_end;\r\n",
          p + "_begin:\r\n", "test ecx,ecx;\r\n", "je " + p + "_end;\r\n", "mov ebx,eax;\r\n", "imul ebx,edx;\r\n",
          "test ecx,1;\r\n", "cmovne eax,ebx;\r\n", "sar ecx,1;\r\n", "imul edx,edx;\r\n", "jmp " + p + "_begin;\r\n",
          p + "_end:\r\n", "mov " + dn + s + ",eax;\r\n\r\n"};
      for (const CString& line : lines) Write("\t" + line);
    }
    Write("pop edx;\r\n");
    Write("pop ecx;\r\n");
    Write("pop ebx;\r\n");
    Write("pop eax;\r\n");
  } else {
    CString pre = type == VT_DOUBLE ? "d" : "";
    CString h = GetConstantVariable("0.5", type);
    for (int n = 0; n < 4; ++n) {
      if (!IsComputedLane(n)) continue;
      CString p;
      p.Format("_pow%d", CodeText.GetLength());
      CString s = DspLaneSuffix(n);
      CString channel;
      channel.Format("// SSE Channel %d\r\n", n + 1);
      // Within this loop b and e are the text of load instructions and hide the operands of the
      // same names outside it.
      const CString b = pre + "fld " + bn + s + ";\r\n", e = pre + "fld " + en + s + ";\r\n";
      const CString half = pre + "fld " + h + s + ";\r\n", store = pre + "fstp " + dn + s + ";\r\n";
      // 2^(e*log2 x) for x > 0, with the value of log2 x on the x87 stack below e: it leaves the
      // power on the stack.
      const CString power[] = {"fyl2x;\r\n",    "fld st(0);\r\n", half,          "fsub;\r\n",     "frndint;\r\n",
                               "fxch;\r\n",     "fld st(1);\r\n", "fsub;\r\n",   "f2xm1;\r\n",    "fld1;\r\n",
                               "fadd;\r\n",     "fxch;\r\n",      "fld1;\r\n",   "fscale;\r\n",   "fstp st(1);\r\n",
                               "fmul;\r\n"};
      // Sets ZF when e is an odd integer: (e/2 - round(e/2))^2 is then 0.25 (PF when e is not finite).
      const CString odd[] = {e, half, "fmul;\r\n", "fld st(0);\r\n", "frndint;\r\n", "fsub;\r\n", "fld st(0);\r\n",
                             "fmul;\r\n", half, half, "fmul;\r\n", "fucomip st(0),st(1);\r\n", "fstp st(0);\r\n"};
      // Compares 0 with the value on the stack and drops it: CF when it is above 0, ZF when it
      // is 0 (both, and PF, for NaN).
      const CString againstZero[] = {"fldz;\r\n", "fucomip st(0),st(1);\r\n", "fstp st(0);\r\n"};
      // The exponent is loaded first and the base on top of it, because fyl2x multiplies st(1) by
      // the base-2 logarithm of st(0).
      std::vector<CString> lines = {channel, e, pre + "fld " + bn + s + "; \r\n"};
      // f2xm1 accepts only -1 to 1, so y = e*log2 x is split into n = round(y - 0.5) and the rest
      // y - n, which lies between 0 and 1 when rounding to nearest. For y = 3.25, 2.75 rounds to 3
      // and 0.25 remains; fscale makes 2^3, and the product with 2^0.25 is the power.
      lines.insert(lines.end(), std::begin(power), std::end(power));
      lines.push_back(store);
      // A base above 0 (or NaN) is done. Below 0 an integral exponent gives the power of -b,
      // negated for an odd exponent, and any other exponent NaN (as the sequence left it).
      lines.push_back(b);
      // fucomip reports in the processor's flags, which fstp does not touch, so the jumps that
      // follow still see the comparison after the stack has been cleaned up.
      lines.insert(lines.end(), std::begin(againstZero), std::end(againstZero));
      // jb has to come before je: an unordered comparison sets both flags, and a NaN would
      // otherwise take the branch for zero.
      for (const CString& line : {"jb " + p + "_end;\r\n", "je " + p + "_zero;\r\n", e, CString("fld st(0);\r\n"),
                                  CString("frndint;\r\n"), CString("fucomip st(0),st(1);\r\n"), CString("fstp st(0);\r\n"),
                                  "jp " + p + "_end;\r\n", "jne " + p + "_end;\r\n", e, CString("fldz;\r\n"), b,
                                  CString("fsub;\r\n")})
        lines.push_back(line);
      lines.insert(lines.end(), std::begin(power), std::end(power));
      // With e = 3, 1.5 rounds to 2 and the difference -0.5 squares to 0.25, a match. With e = 4
      // the difference is 0, and with e = 2.5 it is 0.25, whose square 0.0625 does not match. The
      // test removes all it pushes, so the value below it on the stack survives.
      lines.insert(lines.end(), std::begin(odd), std::end(odd));
      // jne alone is not enough, because an unordered comparison sets ZF as well; jp catches that
      // case. fldz, fld1 and fsub then build the factor -1.
      for (const CString& line : {"jne " + p + "_store;\r\n", "jp " + p + "_store;\r\n", CString("fldz;\r\n"),
                                  CString("fld1;\r\n"), CString("fsub;\r\n"), CString("fmul;\r\n"), p + "_store:\r\n",
                                  store, "jmp " + p + "_end;\r\n",
                                  // A zero base: 0 for e > 0, 1 for e = 0, infinity for e < 0, with
                                  // the zero's own sign for an odd exponent (1/b, b).
                                  p + "_zero:\r\n", e})
        lines.push_back(line);
      lines.insert(lines.end(), std::begin(againstZero), std::end(againstZero));
      for (const CString& line : {"jp " + p + "_end;\r\n", "je " + p + "_one;\r\n"}) lines.push_back(line);
      lines.insert(lines.end(), std::begin(odd), std::end(odd));
      // fldz stands between the comparison and its jumps, which works because x87 loads leave the
      // processor's flags alone.
      for (const CString& line : {CString("fldz;\r\n"), "jne " + p + "_sign;\r\n", "jp " + p + "_sign;\r\n",
                                  CString("fstp st(0);\r\n"), b, p + "_sign:\r\n", e})
        lines.push_back(line);
      lines.insert(lines.end(), std::begin(againstZero), std::end(againstZero));
      for (const CString& line : {"jb " + p + "_zstore;\r\n", CString("fld1;\r\n"), CString("fdivr;\r\n"),
                                  p + "_zstore:\r\n", store, "jmp " + p + "_end;\r\n", p + "_one:\r\n",
                                  CString("fld1;\r\n"), store, p + "_end:\r\n\r\n"})
        lines.push_back(line);
      for (const CString& line : lines) Write("\t" + line);
    }
  }
  PopOperand(1);
  ReplaceOperand(0, d);
  GatherOperand(0);
}

// Emits a shift of ints: '<' to the left, '>' to the right filling with zeros, '}' to the right
// filling with the sign bit. A constant count becomes one packed instruction; otherwise each lane
// is shifted by its own count, since the SSE shifts apply one count to all lanes.
void CDspTranslator::EmitShift(char code) {
  CastOperand(0, VT_INT, false);
  CastOperand(1, VT_INT, false);
  Write("\r\n");
  CStackItem v = GetOperand(1);
  CStackItem c = GetOperand(0);
  if (c.kind == SI_CONST) {
    const char* m = code == '<' ? "pslld" : code == '>' ? "psrld" : code == '}' ? "psrad" : nullptr;
    if (!m) throw "Unsupported shift operation";
    CString count;
    // The immediate count of the packed shifts is a single byte, hence the mask: a count of -1 is
    // written as 255.
    count.Format("%d", static_cast<int>(static_cast<uint32_t>(TruncateToInt32(c.GetConstValue())) & 0xFF));
    if (v.kind == SI_XMM) {
      Write(CString(m) + " " + v.GetName(0) + "," + count + ";\r\n");
      PopOperand(0);
    } else {
      CStackItem t = AllocXmm(VT_INT);
      Write("movaps " + t.GetName(0) + "," + v.GetName(0) + ";\r\n");
      Write(CString(m) + " " + t.GetName(0) + "," + count + ";\r\n");
      PopOperand(1);
      ReplaceOperand(0, t);
    }
    return;
  }
  const char* m = code == '<' ? "shl" : code == '>' ? "shr" : code == '}' ? "sar" : nullptr;
  if (!m) throw "Unsupported shift operation";
  if (v.kind == SI_CONST) {
    MaterializeConstant(1, VT_INT);
    v = GetOperand(1);
  }
  CStackItem d(GetTempVariable(VT_INT), VT_INT);
  if (v.kind == SI_XMM) {
    EmitInstruction("movaps", d, v);
  } else {
    // movaps cannot copy from memory to memory, so the value passes through a register that is
    // released at once.
    CStackItem t = AllocXmm(VT_INT);
    EmitInstruction("movaps", t, v);
    EmitInstruction("movaps", d, t);
    ReleaseXmm(t);
  }
  // The loop loads cl from a single lane of the count, which needs the count in memory.
  if (c.kind == SI_XMM) {
    CStackItem tmp(GetNamedVariable("tmp", VT_INT), VT_INT);
    EmitInstruction("movaps", tmp, c);
    c = tmp;
  }
  Write("push ecx;\r\n");
  // Shifts each lane in place within the result variable. The processor uses only the low five
  // bits of cl, so a count of 33 shifts by 1.
  for (int n = 0; n < 4; ++n)
    Write("mov cl," + c.GetName(0) + DspLaneSuffix(n) + "; " + m + " " + d.GetName(0) + DspLaneSuffix(n) + ",cl;\r\n");
  Write("pop ecx;\r\n");
  PopOperand(1);
  ReplaceOperand(0, d);
  GatherOperand(0);
}

// Emits a prefix operator for the top operand and puts the result in its place. As with the binary
// operators, a constant is folded first and needs no instruction.
void CDspTranslator::EmitUnaryOperation(char code) {
  CString comment;
  comment.Format("\r\n// '%c' Unary Operator", code);
  Write(comment);
  if (FoldUnaryOperation(code)) return;
  Write("\r\n");
  CStackItem x = GetOperand(0);
  // A VT_BOOL operand is inverted whatever the operator is, as this comes before the operator
  // check. Predicate 0 tests for equality with zero: a lane of 0 becomes all ones, while a lane of
  // all ones is a NaN as a float, compares unequal and becomes 0.
  if (x.valueType == VT_BOOL) {
    CStackItem t = AllocXmm(VT_BOOL);
    Write("xorps " + t.GetName(0) + "," + t.GetName(0) + ";\r\n");
    Write("cmpps " + t.GetName(0) + "," + x.GetName(0) + ",0;\r\n");
    ReplaceOperand(0, t);
    return;
  }
  if (code != '-' && code != '~') throw "Unsupported Unary Operation type";
  int type = x.valueType;
  if (type != VT_FLOAT && type != VT_DOUBLE && type != VT_INT) throw "Unsupported Value type";
  if (code == '-') {
    if (type == VT_INT) {
      CStackItem t = AllocXmm(VT_INT);
      // Computes 0 - x in a fresh register, starting from a lane set to zero by xor with itself.
      // -2147483648 wraps and stays as it is.
      EmitInstruction("pxor", t, t);
      EmitInstruction("psubd", t, x);
      ReplaceOperand(0, t);
      return;
    }
    bool dbl = type == VT_DOUBLE;
    // A value already in a register is negated in place by flipping its sign bit, which takes no
    // second register. Otherwise it is subtracted from zero in a new one.
    if (x.kind == SI_XMM) {
      CStackItem k(GetConstantVariable(dbl ? "0x8000000000000000" : "0x80000000", type), type);
      EmitInstruction(dbl ? "xorpd" : "xorps", x, k);
    } else {
      CStackItem t = AllocXmm(type);
      EmitInstruction(dbl ? "xorpd" : "xorps", t, t);
      EmitInstruction(dbl ? "subpd" : "subps", t, x);
      ReplaceOperand(0, t);
    }
    return;
  }
  const char* xorM = type == VT_FLOAT ? "xorps" : type == VT_DOUBLE ? "xorpd" : "pxor";
  const char* moveM = type == VT_DOUBLE ? "movapd" : "movaps";
  // Xor with a mask of all ones inverts every bit. As xor is symmetric, an operand outside the
  // registers can be applied to a loaded copy of the mask.
  CStackItem k(GetConstantVariable(type == VT_DOUBLE ? "0xffffffffffffffff" : "0xffffffff", type), type);
  if (x.kind == SI_XMM) {
    EmitInstruction(xorM, x, k);
  } else {
    CStackItem t = AllocXmm(type);
    EmitInstruction(moveM, t, k);
    EmitInstruction(xorM, t, x);
    ReplaceOperand(0, t);
  }
}

// Computes the operator during translation if both operands are constants and returns true; with
// false nothing has been written and the operand stack is unchanged. The depth is checked first
// because operand 1 exists only with two entries.
bool CDspTranslator::FoldSimpleOperation(char code) {
  if (OperandStack.size() < 2) return false;
  CStackItem l = GetOperand(1);
  CStackItem r = GetOperand(0);
  if (l.kind != SI_CONST || r.kind != SI_CONST) return false;
  Write(" -> optimized out");
  double a = l.GetConstValue(), b = r.GetConstValue();
  double result;
  switch (code) {
    case '+': result = a + b; break;
    case '-': result = a - b; break;
    case '*': result = a * b; break;
    case '/': result = a / b; break;
    case '%': result = std::fmod(a, b); break;
    case '^': result = std::pow(a, b); break;
    // The three bitwise operators work on the 64-bit patterns of the doubles, not on integer
    // values: 3 & 5 combines 0x4008000000000000 with 0x4014000000000000 into 0x4000000000000000,
    // which is 2.
    case '&': result = FromBits(Bits(a) & Bits(b)); break;
    case '|': result = FromBits(Bits(a) | Bits(b)); break;
    case '~': result = FromBits(Bits(a) ^ Bits(b)); break;
    case '<':
    case '>':
    case '}': {
      int32_t i = TruncateToInt32(a);
      // Keeps the count within 0 to 31, as a C++ shift of a 32-bit value by 32 or more is
      // undefined. A count of 33 becomes 1.
      unsigned c = static_cast<uint32_t>(TruncateToInt32(b)) & 31u;
      int32_t shifted;
      // The unsigned casts avoid overflow in the left shift and make '>' fill with zeros: -1
      // shifted by 28 gives 15 for '>' and stays -1 for '}'.
      if (code == '<') shifted = static_cast<int32_t>(static_cast<uint32_t>(i) << c);
      else if (code == '>') shifted = static_cast<int32_t>(static_cast<uint32_t>(i) >> c);
      else shifted = i >> c;
      result = static_cast<double>(shifted);
      break;
    }
    default: throw "Unsupported Simple Operation type";
  }
  // The result starts as a copy of the left operand's item, of which only the constant value is
  // then changed.
  CStackItem folded = l;
  folded.SetConstValue(result);
  PopOperand(0);
  ReplaceOperand(0, folded);
  return true;
}

// Folds a prefix operator on a constant by changing its stored bits: '-' flips the top bit, so 0
// becomes -0, and '~' flips all 64.
bool CDspTranslator::FoldUnaryOperation(char code) {
  CStackItem x = GetOperand(0);
  if (x.kind != SI_CONST) return false;
  Write(" -> optimized out");
  uint64_t bits = x.GetConstBits();
  if (code == '-') bits ^= 0x8000000000000000ull;
  else if (code == '~') bits = ~bits;
  else throw "Unsupported Unary Operation type";
  // The pattern is written back as an integer and not as a double, since '~' may well produce a
  // NaN: inverting 0.0 gives all ones.
  x.SetConstBits(bits);
  ReplaceOperand(0, x);
  return true;
}
