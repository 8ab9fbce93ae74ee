// The built-in functions. Each writes its comment line, then folds a constant argument (" ->
// optimized out", no code) or writes the code for all four lanes; the result replaces the
// argument(s) on the operand stack. exp and the logarithms run lane by lane on the x87, sin1 and
// cos1 read the "sine" table lane by lane; those lanes follow the assignment target's selection.
#include <cmath>

#include "dsp/translator/DspTranslator.h"

namespace {

// Scales arguments given in turns to radians for the constant folds of cos1 and tan1.
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// Makes sure the top operand is in a register and returns it. The register belongs to the stack
// entry, so callers may overwrite it in place and the entry then holds their result. After a
// further allocation the entry has to be read again, as OnAbs does.
CStackItem CDspTranslator::BringIntoRegister() {
  CStackItem x = GetOperand(0);
  if (x.kind == SI_XMM) return x;
  CStackItem r = AllocXmm(x.valueType);
  // The allocation can move operands, so the source is read again before it is copied.
  x = GetOperand(0);
  EmitInstruction("movaps", r, x);
  ReplaceOperand(0, r);
  return r;
}

// Lists the lanes to compute in ascending order, for the functions that emit scalar code per lane.
std::vector<int> CDspTranslator::EnabledLanes() const {
  std::vector<int> lanes;
  for (int i = 0; i < 4; ++i)
    if (IsComputedLane(i)) lanes.push_back(i);
  return lanes;
}

// ---- abs, sign, sqrt ------------------------------------------------------------------------

void CDspTranslator::OnAbs() {
  Write("\r\n// 'Abs' Function");
  if (FoldSingleOperandFunction(0)) return;
  Write("\r\n");
  if (GetOperand(0).valueType == VT_INT) {
    CStackItem r = BringIntoRegister();
    CStackItem t = AllocXmm(VT_INT);
    r = GetOperand(0);
    EmitInstruction("movaps", t, r);
    // An arithmetic shift by more than 31 fills the lane with its sign bit, so t is -1 for a
    // negative lane and 0 otherwise.
    Write("psrad " + t.GetName(0) + ",32;\r\n");
    // Computes (r ^ t) - t. For -5 the XOR gives 4 and subtracting -1 gives 5; for a positive lane
    // t is 0 and nothing changes.
    EmitInstruction("pxor", r, t);
    EmitInstruction("psubd", r, t);
    ReleaseXmm(t);
    return;
  }
  // For floating-point lanes it is enough to mask off the sign bit.
  CStackItem r = BringIntoRegister();
  if (r.valueType == VT_DOUBLE)
    EmitInstruction("andpd", r, CStackItem(GetConstantVariable("0x7fffffffffffffff", VT_DOUBLE), VT_DOUBLE));
  else EmitInstruction("andps", r, CStackItem(GetConstantVariable("0x7fffffff", VT_FLOAT), VT_FLOAT));
}

void CDspTranslator::OnSign() {
  Write("\r\n// 'Sign' Function");
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    // Zero counts as signed: 0.0 gives 1 and -0.0 gives -1, so the function never yields 0. The
    // emitted floating-point code agrees, as it looks only at the sign bit.
    x.SetConstValue(std::copysign(1.0, x.GetConstValue()));
    ReplaceOperand(0, x);
    return;
  }
  Write("\r\n");
  CStackItem r = BringIntoRegister();
  if (r.valueType == VT_INT) {
    // The shift leaves 0 or -1, and ORing in 1 turns that into 1 or -1; an integer 0 gives 1.
    Write("psrad " + r.GetName(0) + ",31;\r\n");
    EmitInstruction("por", r, CStackItem(GetConstantVariable("1", VT_INT), VT_INT));
  } else if (r.valueType == VT_DOUBLE) {
    EmitInstruction("andpd", r, CStackItem(GetConstantVariable("0x8000000000000000", VT_DOUBLE), VT_DOUBLE));
    EmitInstruction("orpd", r, CStackItem(GetConstantVariable("1", VT_DOUBLE), VT_DOUBLE));
  } else {
    // Keeps only the sign bit and then ORs in the bits of 1.0: -3.5 becomes 0x80000000, then
    // 0xBF800000, which is -1.0.
    EmitInstruction("andps", r, CStackItem(GetConstantVariable("0x80000000", VT_FLOAT), VT_FLOAT));
    EmitInstruction("orps", r, CStackItem(GetConstantVariable("1", VT_FLOAT), VT_FLOAT));
  }
}

void CDspTranslator::OnSqrt() {
  Write("\r\n// 'Sqrt' Function");
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    x.SetConstValue(std::sqrt(x.GetConstValue()));
    ReplaceOperand(0, x);
    return;
  }
  // The packed square root exists only for floating-point lanes, so integers are converted first.
  if (x.valueType == VT_INT) CastOperand(0, VT_FLOAT, false);
  Write("\r\n");
  x = GetOperand(0);
  CStackItem r = x;
  if (x.kind != SI_XMM) {
    r = AllocXmm(x.valueType);
    x = GetOperand(0);
    // The stack entry already names the new register here, while x still names the old location
    // that the instruction reads from.
    ReplaceOperand(0, r);
  }
  EmitInstruction(x.valueType == VT_DOUBLE ? "sqrtpd" : "sqrtps", r, x);
}

// ---- floor, ceil, rndint --------------------------------------------------------------------

void CDspTranslator::EmitFloorCeil(int ceil) {
  CString comment;
  comment.Format("\r\n// '%s' Function", ceil ? "Ceil" : "Floor");
  Write(comment);
  if (FoldSingleOperandFunction(ceil ? 8 : 7)) return;
  CStackItem x = GetOperand(0);
  if (x.valueType == VT_INT) {
    Write(" -> optimized out");
    return;
  }
  if (x.valueType == VT_BOOL) {
    CastOperand(0, VT_INT, false);
    return;
  }
  if (x.valueType != VT_FLOAT && x.valueType != VT_DOUBLE) throw "Unsupported Value Type";
  // Added only in lanes where the comparison mask is set: -1 for floor, 1 for ceil.
  CStackItem correction(GetConstantVariable(ceil ? "1" : "-1", VT_INT), VT_INT);
  Write("\r\n");
  if (x.valueType == VT_FLOAT) {
    const char* compare = ceil ? "cmpltps" : "cmpgtps";
    CStackItem i = AllocXmm(VT_INT);
    CStackItem f = AllocXmm(VT_FLOAT);
    x = GetOperand(0);
    EmitInstruction("cvttps2dq", i, x);
    EmitInstruction("cvtdq2ps", f, i);
    // Floor of -2.5: truncation gives -2, and -2 > -2.5 sets the mask, so -1 is added and the
    // result is -3. For 2.5 the mask is 0 and 2 stands.
    EmitInstruction(compare, f, x);
    EmitInstruction("pand", f, correction);
    EmitInstruction("paddd", i, f);
    ReplaceOperand(0, i);
    ReleaseXmm(f);
    return;
  }
  const CString compare = ceil ? "cmpltpd " : "cmpgtpd ";
  CStackItem a = AllocXmm(VT_INT);
  CStackItem b = AllocXmm(VT_INT);
  x = GetOperand(0);
  CString an = a.GetName(0), bn = b.GetName(0);
  Write("cvttpd2dq " + an + "," + x.GetName(0) + ";\r\n");
  Write("cvttpd2dq " + bn + "," + x.GetName(2) + ";\r\n");
  // Each conversion leaves two integers in the low half of its register. Selector 68 takes lanes 0
  // and 1 of both, which puts all four into a.
  Write("shufps " + an + "," + bn + ",68;\r\n");
  // b is released before d is allocated, so that its register can be used again.
  ReleaseXmm(b);
  CStackItem d = AllocXmm(VT_DOUBLE);
  x = GetOperand(0);
  CString d0 = d.GetName(0), d2 = d.GetName(2);
  Write("cvtdq2pd " + d0 + "," + an + ";\r\n");
  // cvtdq2pd reads only the two low integers, so the upper pair is moved down before it is
  // converted.
  Write("movhlps " + d2 + "," + an + ";\r\n");
  Write("cvtdq2pd " + d2 + "," + d2 + ";\r\n");
  Write(compare + d0 + "," + x.GetName(0) + ";\r\n");
  Write(compare + d2 + "," + x.GetName(2) + ";\r\n");
  // The comparisons give 64-bit masks. Selector 136 takes lanes 0 and 2 of each register, which
  // packs them into four 32-bit masks matching the integers in a.
  Write("shufps " + d0 + "," + d2 + ",136;\r\n");
  Write("pand " + d0 + "," + correction.GetName(0) + ";\r\n");
  Write("paddd " + an + "," + d0 + ";\r\n");
  ReplaceOperand(0, a);
  ReleaseXmm(d);
}

void CDspTranslator::OnRndInt() {
  Write("\r\n// 'RndInt' Function");
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    // Halves away from zero here; the run-time conversion rounds them to even.
    x.SetConstValue(std::round(x.GetConstValue()));
    ReplaceOperand(0, x);
    return;
  }
  switch (x.valueType) {
    case VT_INT: Write(" -> optimized out"); return;
    case VT_BOOL: CastOperand(0, VT_INT, false); return;
    case VT_FLOAT: {
      Write("\r\n");
      CStackItem a = AllocXmm(VT_INT);
      x = GetOperand(0);
      // Rounds by the processor's current mode; in the default one 2.5 gives 2 and 3.5 gives 4.
      EmitInstruction("cvtps2dq", a, x);
      ReplaceOperand(0, a);
      return;
    }
    case VT_DOUBLE: {
      Write("\r\n");
      CStackItem a = AllocXmm(VT_INT);
      CStackItem b = AllocXmm(VT_INT);
      x = GetOperand(0);
      Write("cvtpd2dq " + a.GetName(0) + "," + x.GetName(0) + ";\r\n");
      Write("cvtpd2dq " + b.GetName(0) + "," + x.GetName(2) + ";\r\n");
      // Joins the two converted pairs into one register, as EmitFloorCeil does.
      Write("shufps " + a.GetName(0) + "," + b.GetName(0) + ",68;\r\n");
      ReplaceOperand(0, a);
      ReleaseXmm(b);
      return;
    }
    default: return;
  }
}

// ---- min, max -------------------------------------------------------------------------------

void CDspTranslator::EmitMinMax(int functionCode) {
  bool max = functionCode == 18;
  Write("\r\n// '");
  Write(max ? "Max" : "Min");
  Write("' Function");
  if (FoldTwoOperandFunction(functionCode)) return;
  BalanceOperandTypes(0, 1, false);
  Write("\r\n");
  int type = GetOperand(0).valueType;
  if (type == VT_INT) {
    CStackItem d = AllocXmm(VT_INT);
    CStackItem m = AllocXmm(VT_INT);
    CStackItem a = GetOperand(1), b = GetOperand(0);
    EmitInstruction("movaps", d, a);
    EmitInstruction("psubd", d, b);
    // The sign of a - b is spread over the lane, so d is all ones where a is less than b. For a =
    // 3 and b = 7 the difference is -4 and d becomes -1.
    Write("psrad " + d.GetName(0) + ",32;\r\n");
    EmitInstruction("movaps", m, CStackItem(GetConstantVariable("-1", VT_INT), VT_INT));
    // XOR with all ones makes m the complement of d. One operand is kept under d and the other
    // under m, so the OR picks exactly one per lane: for 3 and 7, max takes b = 7 and min takes a
    // = 3.
    EmitInstruction("pxor", m, d);
    EmitInstruction("pand", d, max ? b : a);
    EmitInstruction("pand", m, max ? a : b);
    EmitInstruction("por", d, m);
    PopOperand(1);
    ReplaceOperand(0, d);
    ReleaseXmm(m);
    return;
  }
  CString mnemonic = CString(max ? "max" : "min") + (type == VT_DOUBLE ? "pd" : "ps");
  CStackItem a = GetOperand(1), b = GetOperand(0);
  // Whichever operand is already in a register takes the result, which avoids a copy.
  if (a.kind == SI_XMM) {
    EmitInstruction(mnemonic, a, b);
    PopOperand(0);
  } else if (b.kind == SI_XMM) {
    EmitInstruction(mnemonic, b, a);
    PopOperand(1);
  } else {
    CStackItem r = AllocXmm(type);
    a = GetOperand(1);
    b = GetOperand(0);
    EmitInstruction("movaps", r, b);
    EmitInstruction(mnemonic, r, a);
    PopOperand(1);
    ReplaceOperand(0, r);
  }
}

// ---- sin1, cos1, tan1 -----------------------------------------------------------------------

void CDspTranslator::EmitSineTable(bool cosine) {
  CastOperand(0, VT_FLOAT, false);
  Write("\r\n");
  CStackItem r = BringIntoRegister();
  CStackItem tmp(GetNamedVariable("tmp", VT_FLOAT), VT_FLOAT);
  EmitInstruction("mulps", r, CStackItem(GetConstantVariable("65536", VT_FLOAT), VT_FLOAT));
  if (cosine) EmitInstruction("addps", r, CStackItem(GetConstantVariable("16384", VT_FLOAT), VT_FLOAT));
  EmitInstruction("cvttps2dq", r, r);
  // Wraps the index into one cycle, for negative arguments too: -0.25 gives -16384, which masks to
  // 49152, three quarters of the way round.
  EmitInstruction("pand", r, CStackItem(GetConstantVariable("65535", VT_INT), VT_INT));
  // The indexes go to memory because the scalar loads below fetch them one at a time, and r itself
  // is overwritten by lane 0.
  EmitInstruction("movaps", tmp, r);
  // The table entries are gathered with scalar loads and shuffles into r. A lane outside the
  // assignment's selection keeps its table index, as it is not looked up.
  CStackItem t = AllocSingleXmm(VT_FLOAT);
  CStackItem u = AllocSingleXmm(VT_FLOAT);
  r = GetOperand(0);
  const CString& name = tmp.name;
  // Lane 2 can reuse t because lane 1 has been merged into r by then.
  const CString regs[4] = {r.GetName(0), t.GetName(0), t.GetName(0), u.GetName(0)};
  auto lanes = [&](const char* table) {
    for (int i = 0; i < 4; ++i) {
      const CString element = i == 0 ? name : name + DspLaneSuffix(i);
      if (IsComputedLane(i)) Write("\tmov ecx," + element + "; movss " + regs[i] + ",[ecx*4+" + table + "];\r\n");
      else Write("\tmovss " + regs[i] + "," + element + ";\r\n");
      if (i == 1) Write("\tunpcklps " + regs[0] + "," + regs[1] + ";\r\n");
    }
    // t now holds lanes 2 and 3; movlhps then puts them above lanes 0 and 1 in r.
    Write("\tunpcklps " + regs[2] + "," + regs[3] + ";\r\n");
    Write("\tmovlhps " + regs[0] + "," + regs[2] + ";\r\n");
  };
  Write("push ecx;\r\n");
  Write("\r\n");
  // The same lookups are written twice: the 64-bit text reads the table through its address in
  // rax, the 32-bit text names the table directly in the load.
  Write("x86_64;\r\n");
  Write("\tpush eax;\r\n");
  Write("\tmov rax,sine;\r\n");
  lanes("rax");
  Write("\tpop eax;\r\n");
  Write("\r\n");
  Write("x86_32;\r\n");
  lanes("sine");
  Write("\r\n");
  Write("x86;\r\n");
  Write("pop ecx;\r\n");
  ReleaseXmm(u);
  ReleaseXmm(t);
}

void CDspTranslator::OnSin() {
  Write("\r\n// 'Sin' Function");
  if (FoldSingleOperandFunction(1)) return;
  EmitSineTable(false);
}

void CDspTranslator::OnCos() {
  Write("\r\n// 'Cos' Function");
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    x.SetConstValue(std::cos(x.GetConstValue() * kTwoPi));
    ReplaceOperand(0, x);
    return;
  }
  EmitSineTable(true);
}

// Emits sine and cosine of the same argument and divides them. The brace in the comment line is
// closed by the last line written.
void CDspTranslator::OnTan() {
  Write("\r\n// 'Tan' Function {");
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    x.SetConstValue(std::tan(x.GetConstValue() * kTwoPi));
    ReplaceOperand(0, x);
    return;
  }
  CastOperand(0, VT_FLOAT, false);
  Write("\r\n");
  x = GetOperand(0);
  CStackItem copy = x;
  if (x.kind == SI_XMM) {
    // OnSin overwrites an argument held in a register, so the cosine needs its own copy. An
    // argument in memory survives and can be pushed again as it is.
    copy = AllocXmm(VT_FLOAT);
    x = GetOperand(0);
    EmitInstruction("movaps", copy, x);
  }
  OnSin();
  // The stack now holds the sine with the argument above it; OnCos turns the latter into the
  // cosine, and the division takes sine as the left operand.
  PushOperand(copy);
  OnCos();
  EmitSimpleOperation('/');
  Write("// } 'Tan' Function\r\n");
}

// ---- exp and the logarithms -----------------------------------------------------------------

void CDspTranslator::OnExp() {
  Write("\r\n// 'Exp' Function");
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    x.SetConstValue(std::exp(x.GetConstValue()));
    ReplaceOperand(0, x);
    return;
  }
  CastOperand(0, VT_FLOAT, false);
  Write("\r\n");
  CString e = GetNamedVariable("tmp", VT_FLOAT);
  CString argument = GetNamedVariable("tmp2", VT_FLOAT);
  CString result = GetNamedVariable("tmp3", VT_FLOAT);
  CStackItem base(GetConstantVariable("2.71828183", VT_FLOAT), VT_FLOAT);
  x = GetOperand(0);
  CStackItem r = x;
  // Without a register of its own the argument is still intact, so r first carries the base to
  // memory and then the argument.
  if (x.kind != SI_XMM) {
    r = AllocXmm(VT_FLOAT);
    x = GetOperand(0);
    EmitInstruction("movaps", r, base);
    EmitInstruction("movaps", CStackItem(e, VT_FLOAT), r);
    EmitInstruction("movaps", r, x);
    Write("movaps " + argument + "," + r.GetName(0) + ";\r\n\r\n");
    ReplaceOperand(0, r);
  } else {
    // The argument has to be saved before r is reused to carry the base.
    EmitInstruction("movaps", CStackItem(argument, VT_FLOAT), r);
    EmitInstruction("movaps", r, base);
    Write("movaps " + e + "," + r.GetName(0) + ";\r\n\r\n");
  }
  // Per lane: y = x * log2(e), n = round(y - 0.5), then 2^(y - n) * 2^n.
  static const char* const kSteps[] = {"fsub;",  "frndint;", "fxch;", "fld st(1);", "fsub;",       "f2xm1;", "fld1;",
                                       "fadd;",  "fxch;",    "fld1;", "fscale;",    "fstp st(1);", "fmul;"};
  CString half;
  for (int i : EnabledLanes()) {
    if (half.IsEmpty()) half = GetConstantVariable("0.5", VT_FLOAT);
    CString channel;
    channel.Format("\t// SSE Channel %d\r\n", i + 1);
    Write(channel);
    Write("\tfld " + argument + DspLaneSuffix(i) + ";\r\n");
    Write("\tfld " + e + DspLaneSuffix(i) + ";\r\n");
    // fyl2x multiplies st(1) by the base-2 logarithm of st(0), so x must be loaded before e.
    Write("\tfyl2x;\r\n");
    Write("\tfld st(0);\r\n");
    Write("\tfld " + half + DspLaneSuffix(i) + ";\r\n");
    // Subtracting 0.5 before rounding keeps y - n within the -1 to 1 that f2xm1 accepts. For x =
    // 1, y is about 1.4427 and n is 1, so 2^0.4427 * 2 gives about 2.718.
    for (const char* step : kSteps) Write(CString("\t") + step + "\r\n");
    Write("\tfstp " + result + DspLaneSuffix(i) + ";\r\n\r\n");
  }
  EmitGatherLanes(r, CStackItem(result, VT_FLOAT));
}

// load is the x87 instruction that pushes the factor for log2(x), and so selects the base: fldln2
// gives ln, fld1 gives log2, and anything else is folded as log10. For x = 8, ln2 * 3 is about
// 2.079.
void CDspTranslator::EmitLogarithm(const char* load) {
  CString tmp = GetNamedVariable("tmp", VT_FLOAT);
  CStackItem x = GetOperand(0);
  if (x.kind == SI_CONST) {
    Write(" -> optimized out");
    double v = x.GetConstValue();
    CString which(load);
    if (which == "fldln2") v = std::log(v);
    else if (which == "fld1") v = std::log2(v);
    else v = std::log10(v);
    x.SetConstValue(v);
    ReplaceOperand(0, x);
    return;
  }
  CastOperand(0, VT_FLOAT, false);
  Write("\r\n");
  x = GetOperand(0);
  CStackItem r = x;
  CString source;
  if (x.kind != SI_XMM) {
    r = AllocXmm(VT_FLOAT);
    // A memory operand is read where it lies. Its name has to be taken before the stack entry is
    // replaced by the register.
    source = GetOperand(0).GetName(0);
    ReplaceOperand(0, r);
  } else {
    // The x87 cannot load from an SSE register, so the value goes through tmp. Source and result
    // may then share it, because each lane is read before it is stored.
    EmitInstruction("movaps", CStackItem(tmp, VT_FLOAT), x);
    source = tmp;
  }
  for (int i : EnabledLanes())
    Write(CString(load) + "; fld " + source + DspLaneSuffix(i) + "; fyl2x; fstp " + tmp + DspLaneSuffix(i) + ";\r\n");
  EmitGatherLanes(r, CStackItem(tmp, VT_FLOAT));
}
