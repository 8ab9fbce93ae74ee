// Array elements: the index clamp, element reads and element assignments. A non-constant index
// becomes a byte offset per lane, so each lane may address another element.
#include <cmath>

#include "dsp/translator/DspTranslator.h"

namespace {

// The element operand of a lane addressed through eax: "[eax]" or "[eax+n]".
CString EaxElement(int lane) {
  if (lane == 0) return "[eax]";
  CString text;
  text.Format("[eax+%d]", lane);
  return text;
}

}  // namespace

void CDspTranslator::OnArrayRef(const CString& text) {
  // The array name lies beneath the index that is pushed after it, so OnArrayRead finds the array
  // at operand 1 and the index at operand 0.
  PushOperand(CStackItem(text, FindDeclaredValueType(text)));
  // A selection left over from an earlier read must not apply to this element.
  ReadChannelFlags.Clear();
  ReadChannel = -1;
}

// Clamps the index at the given stack position to 0..size-1 before an element is addressed. A
// constant is clamped during translation and keeps its fraction, which the callers truncate: with
// 8 elements, 9.6 becomes 7, -2 becomes 0 and 3.7 ends as element 3.
void CDspTranslator::EmitArrayIndexRangeCheck(int index, const CString& arrayName) {
  int last = FindDeclaredArraySize(arrayName) - 1;
  Write("\r\n// Array index range check");
  CStackItem item = GetOperand(index);
  if (item.kind == SI_CONST) {
    Write("->optimized out\r\n");
    double x = item.GetConstValue();
    // A NaN index maps to element 0, as the register clamp does.
    if (std::isnan(x) || x < 0) x = 0;
    if (x > last) x = last;
    item.SetConstValue(x);
    item.valueType = VT_INT;
    ReplaceOperand(index, item);
    return;
  }
  Write("\r\n");
  // The clamp reads float lanes: an int, bool or double index is converted first.
  CastOperand(index, VT_FLOAT, false);
  item = GetOperand(index);
  CStackItem x = item;
  // maxps and minps overwrite their destination, so an operand that is still in memory is copied
  // to a register first.
  if (item.kind != SI_XMM) {
    x = AllocXmm(VT_FLOAT);
    item = GetOperand(index);
    Write("movaps " + x.GetName(0) + "," + item.GetName(0) + ";\r\n");
  }
  CString zero = GetConstantVariable("0", VT_FLOAT);
  // Zero has to be the source operand: maxps returns its source when either side is NaN, which
  // turns a NaN lane into 0. The clamp comes before the integer conversion because cvttps2dq gives
  // 80000000h for a value out of range.
  Write("maxps " + x.GetName(0) + "," + zero + ";\r\n");
  CString lastText;
  lastText.Format("%d", last);
  CString limit = GetConstantVariable(lastText, VT_FLOAT);
  Write("minps " + x.GetName(0) + "," + limit + ";\r\n");
  Write("cvttps2dq " + x.GetName(0) + "," + x.GetName(0) + ";\r\n");
  x.valueType = VT_INT;
  ReplaceOperand(index, x);
}

// Expects the value at operand 0 and the index at operand 1. A constant index goes through
// EmitAssignment; otherwise the lanes are stored one by one, as each may address a different
// element.
void CDspTranslator::OnArrayAssignment() {
  const CString target = AssignTargetName;
  ForgetCachedVar(target);
  EmitArrayIndexRangeCheck(1, target);
  CStackItem index = GetOperand(1);
  if (index.kind == SI_CONST) {
    EmitAssignment(static_cast<int>(std::trunc(index.GetConstValue())));
  } else {
    if (index.kind != SI_XMM) throw "AddArrayIndexLimiting pushed wrong type to stack";
    int type = FindDeclaredValueType(target);
    bool isDouble = type == VT_DOUBLE;
    Write("\r\n// Move array index to var\r\n");
    CString offsets = GetNamedVariable("idx", VT_INT);
    // An element is four lanes, 16 bytes for 32-bit types and 32 for double, hence the shift by 4
    // or 5: index 3 becomes offset 48 or 96.
    Write("pslld " + index.GetName(0) + "," + (isDouble ? "5" : "4") + ";\r\n");
    Write("movaps " + offsets + "," + index.GetName(0) + ";\r\n");
    // eax may hold the counter of an enclosing loop, so it is saved around the lane copies.
    Write("push eax;\r\n");
    if (!AssignOpText.IsEmpty() && AssignOpText[0] != '=') {
      // The old values of every lane's element, whatever the selection.
      CString old = GetNamedVariable(target, type);
      for (int j = 0; j < 4; ++j) {
        Write("mov eax," + offsets + DspLaneSuffix(j) + "; ");
        if (isDouble) Write("dfld " + target + EaxElement(j) + "; dfstp " + old + DspLaneSuffix(j) + ";\r\n");
        else Write("mov eax," + target + EaxElement(j) + "; mov " + old + DspLaneSuffix(j) + ",eax;\r\n");
      }
      // The old values go beneath the new value as the left operand, so that "-=" computes old
      // minus new.
      InsertOperand(1, CStackItem(old, type));
      GatherOperand(1);
      EmitSimpleOperation(AssignOpText[0]);
    }
    MaterializeConstant(0, type);
    CastOperand(0, type, false);
    Write("\r\n// Assign to Array '" + target + "'\r\n");
    CStackItem v = GetOperand(0);
    // Single lanes are picked from memory below, so a value in a register is written out first.
    if (v.kind == SI_XMM) {
      CStackItem h(GetNamedVariable("tmp", type), type);
      EmitInstruction("movaps", h, v);
      v = h;
    }
    // ecx carries the 32-bit lanes but also holds the frame index, so it is saved; the double path
    // does not use it.
    if (!isDouble) Write("push ecx;\r\n");
    for (int i = 0; i < 4; ++i) {
      if (!IsStoredLane(i)) continue;
      int s = WriteChannel != -1 ? WriteChannel : i;
      Write("mov eax," + offsets + DspLaneSuffix(i) + "; ");
      if (isDouble) Write("dfld " + v.GetName(0) + DspLaneSuffix(s) + "; dfstp " + target + EaxElement(i) + ";\r\n");
      else Write("mov ecx," + v.GetName(0) + DspLaneSuffix(s) + "; mov " + target + EaxElement(i) + ",ecx;\r\n");
    }
    if (!isDouble) Write("pop ecx;\r\n");
    Write("pop eax;\r\n");
  }
  FreeAllRegisters();
  OperandStack.clear();
  FunctionMarks.clear();
}

void CDspTranslator::OnArrayRead() {
  const CString array = GetOperand(1).GetName(0);
  EmitArrayIndexRangeCheck(0, array);
  if (!EmitConstIndexArrayRead()) {
    CStackItem index = GetOperand(0);
    if (index.kind != SI_XMM) throw "AddArrayIndexLimiting pushed wrong type to stack";
    int type = FindDeclaredValueType(array);
    bool isDouble = type == VT_DOUBLE;
    Write("\r\n// Move array index to var\r\n");
    CString offsets = GetNamedVariable("tmp", VT_INT);
    Write("pslld " + index.GetName(0) + "," + (isDouble ? "5" : "4") + ";\r\n");
    Write("movaps " + offsets + "," + index.GetName(0) + ";\r\n");
    Write("\r\n// Read from Array '" + array + "'\r\n");
    Write("push eax;\r\n");
    CStackItem result(GetTempVariable(type), type);
    CString r = result.GetName(0);
    for (int i = 0; i < 4; ++i) {
      if (!IsComputedLane(i)) continue;
      // Lane i keeps its own offset and only the lane inside the element changes: with ReadChannel
      // 2, lane 0 reads lane 2 of the element that index lane 0 selects.
      int t = ReadChannel != -1 ? ReadChannel : i;
      // A lane outside the mask is not read from the array but set to 0.
      bool read = !ReadChannelFlags.maskNeeded || ReadChannelFlags.lane[i];
      if (isDouble) {
        if (read) Write("mov eax," + offsets + DspLaneSuffix(i) + "; dfld " + array + EaxElement(t) + "; ");
        else Write("fldz; ");
        Write("dfstp " + r + DspLaneSuffix(i) + ";\r\n");
      } else if (read) {
        Write("mov eax," + offsets + DspLaneSuffix(i) + "; mov eax," + array + EaxElement(t) + "; mov " + r +
              DspLaneSuffix(i) + ",eax;\r\n");
      } else {
        Write("mov " + r + DspLaneSuffix(i) + ",0;\r\n");
      }
    }
    Write("pop eax;\r\n");
    // Dropping the index leaves the array name on top, and the result takes its place.
    PopOperand(0);
    ReplaceOperand(0, result);
    GatherOperand(0);
  }
  // The selection is consumed by this read.
  ReadChannelFlags.Clear();
  ReadChannel = -1;
}

// Relies on the index being clamped already. Returns false with nothing written and the stack
// unchanged when the index is not constant; otherwise one loaded register operand replaces both
// array and index.
bool CDspTranslator::EmitConstIndexArrayRead() {
  CStackItem index = GetOperand(0);
  if (index.kind != SI_CONST) return false;
  const CString array = GetOperand(1).GetName(0);
  int type = FindDeclaredValueType(array);
  int element = static_cast<int>(std::trunc(index.GetConstValue()));
  CString label = DspLaneSuffix(element);
  // Counted in lanes: element 3 starts at lane 12.
  int base = 4 * element;
  CStackItem x = CStackItem::Xmm(type, 0, 0);
  if (ReadChannel == -1 && !ReadChannelFlags.maskNeeded) {
    Write("\r\n// Read from '" + array + label + "'\r\n");
    x = AllocXmm(type);
    Write("movaps " + x.GetName(0) + "," + array + DspLaneSuffix(base) + ";\r\n");
    if (type == VT_DOUBLE) Write("movaps " + x.GetName(2) + "," + array + DspLaneSuffix(base + 2) + ";\r\n");
  } else if (type == VT_DOUBLE) {
    Write("\r\n// Read from '" + array + label + "' and deal with channel selection/broadcast of double \r\n");
    x = AllocXmm(VT_DOUBLE);
    EmitDoubleSelectionLoads(x, array, base);
  } else {
    Write("\r\n// Read from '" + array + label + "' and deal with channel selection/broadcast of float/int\r\n");
    x = AllocXmm(type);
    Write("movaps " + x.GetName(0) + "," + array + DspLaneSuffix(base) + ";\r\n");
    EmitFloatSelectionLines(x);
  }
  PopOperand(0);
  ReplaceOperand(0, x);
  return true;
}
