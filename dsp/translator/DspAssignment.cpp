// Literals, the scalar read and the scalar assignment.
#include <cstring>

#include "asm/assembler/AsmOperand.h"
#include "dsp/translator/DspTranslator.h"

namespace {

// Declared variables of these names read as constants outside the compatibility mode.
struct SNamedConstant {
  const char* name;
  double value;
};
// The constants are pushed as VT_DOUBLE, but that does not make an expression double:
// BalanceOperandTypes gives a constant the type of the operand it meets.
constexpr SNamedConstant kNamedConstants[] = {
    {"PI", 3.141592653589793}, {"DPI", 3.141592653589793},      {"E", 2.718281828459045},
    {"DE", 2.718281828459045}, {"SQRT2", 1.4142135623730951}, {"DSQRT2", 1.4142135623730951}};
}  // namespace

void CDspTranslator::OnFloatLiteral(const CString& text) {
  PushOperand(CStackItem::Const(static_cast<double>(ParseAsmImmediateFloat(text)), VT_DOUBLE));
}

void CDspTranslator::OnDoubleLiteral(const CString& text) {
  PushOperand(CStackItem::Const(ParseAsmImmediateDouble(text), VT_DOUBLE));
}

void CDspTranslator::OnCompatDirective(const CString& text) { HeaderText += text + "\r\n"; }

void CDspTranslator::OnScalarRead() {
  ReadScalar();
  // The selection is consumed here, so that it cannot reach an enclosing array read.
  ReadChannelFlags.Clear();
  ReadChannel = -1;
}

// Pushes one operand for ReadVarName. With a selection it is a register holding the chosen lanes,
// otherwise a constant or just the variable's name, for which no code is written here. The
// selection is tested first, so a named constant read with a channel comes from the variable's
// memory.
void CDspTranslator::ReadScalar() {
  const CString& name = ReadVarName;
  int type = FindDeclaredValueType(name);
  if (ReadChannel != -1 || ReadChannelFlags.maskNeeded) {
    if (type == VT_DOUBLE) {
      Write("\r\n// Deal with channel selection/broadcast of double operand '" + name + "'\r\n");
      CStackItem x = AllocXmm(VT_DOUBLE);
      EmitDoubleSelectionLoads(x, name, 0);
      PushOperand(x);
    } else {
      Write("\r\n// Deal with channel selection/broadcast of float/int operand '" + name + "'\r\n");
      CStackItem x = AllocXmm(type);
      Write("movaps " + x.GetName(0) + "," + SourceText(CStackItem(name, type)) + ";\r\n");
      EmitFloatSelectionLines(x);
      PushOperand(x);
    }
    return;
  }
  if (CompatibilityMode != 1) {
    for (const SNamedConstant& c : kNamedConstants) {
      if (name == c.name) {
        PushOperand(CStackItem::Const(c.value, VT_DOUBLE));
        return;
      }
    }
  }
  PushOperand(CStackItem(name, type));
}

// Loads four doubles into the register pair of x, lanes 0 and 1 into the first register and 2 and
// 3 into the second. base is the lane at which the source starts: 0 for a scalar, 4 times the
// element for an array.
void CDspTranslator::EmitDoubleSelectionLoads(const CStackItem& x, const CString& name, int base) {
  const SDspChannelFlags& f = ReadChannelFlags;
  for (int half = 0; half < 2; ++half) {
    CString reg = x.GetName(half * 2);
    int low = half * 2, high = half * 2 + 1;
    auto element = [&](int lane) { return name + DspLaneSuffix(base + (ReadChannel != -1 ? ReadChannel : lane)); };
    // movlpd and movhpd each write one half and keep the other, so a register with an unselected
    // lane is cleared first. With lanes 0 and 3 selected, both registers are cleared, then one
    // gets its low half and the other its high half.
    if (f.maskNeeded && (!f.lane[low] || !f.lane[high])) Write("xorps " + reg + "," + reg + ";\r\n");
    if (!f.maskNeeded || f.lane[low]) Write("movlpd " + reg + "," + element(low) + ";\r\n");
    if (!f.maskNeeded || f.lane[high]) Write("movhpd " + reg + "," + element(high) + ";\r\n");
  }
}

void CDspTranslator::EmitFloatSelectionLines(const CStackItem& x) {
  CString reg = x.GetName(0);
  if (ReadChannel != -1) {
    CString line;
    // 85 is 01010101 in binary, so the product repeats the 2-bit channel number in all four
    // shuffle fields: channel 2 gives 170, lane 2 everywhere.
    line.Format("shufps %s,%s,%d; \r\n", reg.GetString(), reg.GetString(), 85 * ReadChannel);
    Write(line);
  }
  // The mask comes after the broadcast; applied first, it could clear the very lane that is to be
  // spread.
  if (ReadChannelFlags.maskNeeded) Write("andps " + reg + "," + GetLaneMaskVariable(ReadChannelFlags.lane) + "; \r\n");
}

void CDspTranslator::OnAssignTarget(const CString& text) {
  AssignTargetName = text;
  // The target has to be reported before its channel selection, because this wipes the selection
  // of the previous statement.
  WriteChannelFlags.Clear();
  WriteChannel = -1;
}

void CDspTranslator::OnWriteChannel(const CString& text) { WriteChannel = text[0] - '0'; }

// Called once per digit, and the flags add up. Digits 0 and 2 need a mask; once all four lanes are
// set none is needed, and the assignment can take the whole-register path.
void CDspTranslator::OnWriteChannelSetDigit(const CString& text) {
  SDspChannelFlags& f = WriteChannelFlags;
  f.lane[text[0] - '0'] = true;
  f.maskNeeded = !(f.lane[0] && f.lane[1] && f.lane[2] && f.lane[3]);
}

// Decides whether a value may stay cached in a register. Unknown names, arrays and other
// declaration words give false, double among them, since its four lanes need two registers.
bool CDspTranslator::IsPlainScalar(const CString& name) const {
  const SDspDeclaration* d = FindDeclaration(name);
  if (!d || d->arraySize != 0) return false;
  CString word = d->typeWord;
  word.MakeLower();
  return word == "float" || word == "int" || word == "bool";
}

void CDspTranslator::OnScalarAssignment() {
  // Paths of EmitAssignment that leave no reusable register, such as the double ones, do not touch
  // this, so it must start at -1 or an earlier statement's register would be cached.
  AssignedRegister = -1;
  EmitAssignment(0);
  FreeAllRegisters();
  // The stored value stays in its register for later reads of the variable.
  // Only plain variables: a stream or state variable's memory may be shared with another name.
  if (AssignedRegister >= 0 && IsPlainScalar(AssignTargetName)) {
    CachedVar[AssignedRegister] = AssignTargetName;
    // The count rises with each cached assignment, so the highest age marks the latest one.
    CachedAge[AssignedRegister] = ++AssignmentCount;
  }
  OperandStack.clear();
  FunctionMarks.clear();
}

// Stores operand 0 into the target, converted to the target's type. element is 0 for a scalar and
// the clamped constant index for an array; laneOffset counts lanes, so element 2 starts at lane 8.
// An empty operand stack throws.
void CDspTranslator::EmitAssignment(int element) {
  const CString& target = AssignTargetName;
  int type = FindDeclaredValueType(target);
  CStackItem tgt(target, type);
  CString label = element > 0 ? DspLaneSuffix(element) : CString();
  int laneOffset = 4 * element;
  if (OperandStack.empty()) throw "Assignment without a value";

  // Compound operator: the target is the left operand.
  if (!AssignOpText.IsEmpty() && AssignOpText[0] != '=') {
    if (element == 0) {
      InsertOperand(1, tgt);
    } else {
      // The operand tgt names only the start of the array, so a later element is loaded into a
      // register to serve as left operand.
      CStackItem x = AllocXmm(type);
      EmitInstruction("movaps", x, tgt, CString(), 0, laneOffset);
      InsertOperand(1, x);
    }
    EmitSimpleOperation(AssignOpText[0]);
  }
  // CastOperand leaves constants untouched, so a constant has to be given the target's type before
  // it.
  MaterializeConstant(0, type);
  CastOperand(0, type, false);
  CStackItem v = GetOperand(0);

  auto sourceLane = [&](int lane) { return WriteChannel != -1 ? WriteChannel : lane; };

  if (WriteChannel == -1 && !WriteChannelFlags.maskNeeded) {
    Write("\r\n// Assignment to '" + target + label + "'\r\n");
    // movaps cannot copy memory to memory, so a value in memory passes through a register.
    if (v.kind != SI_XMM) {
      CStackItem x = AllocXmm(type);
      EmitInstruction("movaps", x, v);
      v = x;
    }
    EmitInstruction("movaps", tgt, v, CString(), laneOffset, 0);
    // Only a 32-bit value at element 0 is reported: a double spans two registers, and a later
    // element is not what the bare name reads.
    if (type != VT_DOUBLE && element == 0) AssignedRegister = v.GetXmm(0);
  } else if (type == VT_DOUBLE) {
    ForgetCachedVar(target);
    Write("\r\n// Broadcast/Selective assignment to double '" + target + label + "'\r\n");
    // The lanes are copied one at a time from memory, so a register value is written out first.
    // Lanes that are not stored keep their old content.
    if (v.kind == SI_XMM) {
      CStackItem h(GetNamedVariable("tmp", VT_DOUBLE), VT_DOUBLE);
      EmitInstruction("movaps", h, v);
      v = h;
    }
    for (int i = 0; i < 4; ++i) {
      if (!IsStoredLane(i)) continue;
      Write("dfld " + v.GetName(0) + DspLaneSuffix(sourceLane(i)) + "; dfstp " + target + DspLaneSuffix(laneOffset + i) + ";\r\n");
    }
  } else if (WriteChannelFlags.maskNeeded) {
    Write("\r\n// Broadcast/Selective assignment to float/int '" + target + label + "'\r\n");
    // The selected lanes are merged into the target's old value in a register and stored whole:
    // a later read of the target then takes the value from that one store.
    if (v.kind != SI_XMM) {
      CStackItem x = AllocXmm(type);
      EmitInstruction("movaps", x, v);
      v = x;
    }
    if (WriteChannel != -1) {
      CString line;
      line.Format("shufps %s,%s,%d; \r\n", v.GetName(0).GetString(), v.GetName(0).GetString(), 85 * WriteChannel);
      Write(line);
    }
    CStackItem m = AllocXmm(type);
    CStackItem mask(GetLaneMaskVariable(WriteChannelFlags.lane), type);
    // andnps inverts its destination, so the mask is loaded into a scratch register and the target
    // is the source. m then holds the old lanes to keep and v the new ones: with lanes 0 and 2
    // selected, old 1,2,3,4 and new 9,9,9,9 merge to 9,2,9,4.
    EmitInstruction("movaps", m, mask);
    EmitInstruction("andnps", m, tgt, CString(), 0, laneOffset);
    EmitInstruction("andps", v, mask);
    EmitInstruction("orps", v, m);
    EmitInstruction("movaps", tgt, v, CString(), laneOffset, 0);
    // The register now equals the whole merged variable, not just the assigned lanes, so it can
    // stand for it in later reads.
    if (element == 0) AssignedRegister = v.GetXmm(0);
    ReleaseXmm(m);
  } else {
    Write("\r\n// Broadcast assignment to float/int '" + target + label + "'\r\n");
    if (v.kind != SI_XMM) {
      CStackItem x = AllocXmm(type);
      EmitInstruction("movaps", x, v);
      v = x;
    }
    CString line;
    line.Format("shufps %s,%s,%d; \r\n", v.GetName(0).GetString(), v.GetName(0).GetString(), 85 * WriteChannel);
    Write(line);
    Write("movaps " + target + (element > 0 ? DspLaneSuffix(laneOffset) : CString()) + "," + v.GetName(0) + ";\r\n");
    // A register copy from an earlier assignment no longer matches the memory just written.
    ForgetCachedVar(target);
    if (element == 0) AssignedRegister = v.GetXmm(0);
  }
}
