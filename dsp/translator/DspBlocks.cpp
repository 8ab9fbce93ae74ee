// Hop, loop and stage blocks: the assembler text around a block's statements. eax serves as the
// counter and is saved on the machine stack, so blocks nest; ecx holds the frame index.
#include "asm/assembler/AsmOperand.h"
#include "dsp/translator/DspTranslator.h"

void CDspTranslator::OnHopOpen(const CString& sizeText, int offset) {
  CString label;
  label.Format("hop%d", offset);
  int size = ParseAsmImmediate(sizeText);
  CString line;
  line.Format("mov eax,%d;\r\n", size - 1);
  Write("\r\n// Hop {\r\n");
  Write("push eax;\r\n");
  Write(line);
  Write("and eax,ecx;\r\n");
  Write("jnz " + label + ";\r\n");
  HopLabels.push_back(label);
  ClearRegisterCache();
}

void CDspTranslator::OnHopClose() {
  if (HopLabels.empty()) throw "Hop block closed without an open hop";
  const CString label = HopLabels.back();
  if (!label.IsEmpty()) {
    Write(label + ":\r\n");
    Write("pop eax;\r\n");
    Write("// } Hop\r\n");
  }
  HopLabels.pop_back();
  ClearRegisterCache();
}

void CDspTranslator::OnLoopCountConst(const CString& text) { LoopCountText = text; }

void CDspTranslator::OnLoopCountExpr() { LoopCountText.Empty(); }

void CDspTranslator::OnLoopOpen(int offset) {
  CString label;
  label.Format("loop%d", offset);
  if (!LoopCountText.IsEmpty()) {
    if (ParseAsmImmediate(LoopCountText) == 1) {
      // A loop of one is its body, once.
      label.Empty();
    } else {
      Write("\r\n// Loop (" + LoopCountText + ") {\r\n");
      Write("push eax;\r\n");
      Write("mov eax," + LoopCountText + ";\r\n");
      Write(label + ":\r\n");
      Write("push eax;\r\n");
    }
  } else {
    Write("\r\n// Loop (using term) {\r\n");
    Write("push eax;\r\n");
    CString tmp = GetNamedVariable("tmp", VT_FLOAT);
    MaterializeConstant(0, VT_FLOAT);
    // The count is read as float lanes: an int, bool or double count is converted first, so
    // that an int 5 runs five times rather than once.
    CastOperand(0, VT_FLOAT, false);
    CStackItem v = GetOperand(0);
    if (v.kind != SI_XMM) {
      CStackItem r = AllocXmm(VT_FLOAT);
      Write("movaps " + r.GetName(0) + "," + v.GetName(0) + ";\r\n");
      ReplaceOperand(0, r);
      v = r;
    }
    CString limit = GetConstantVariable("32768", VT_FLOAT);
    Write("minps " + v.GetName(0) + "," + limit + ";\r\n");
    Write("movaps " + tmp + "," + v.GetName(0) + ";\r\n");
    Write("fld " + tmp + "[0]; fistp " + tmp + "[0];\r\n");
    Write("mov eax," + tmp + "[0];\r\n");
    PopOperand(0);
    Write(label + ":\r\n");
    Write("push eax;\r\n");
  }
  LoopLabels.push_back(label);
  ClearRegisterCache();
}

void CDspTranslator::OnLoopClose() {
  if (LoopLabels.empty()) throw "Loop block closed without an open loop";
  const CString label = LoopLabels.back();
  if (!label.IsEmpty()) {
    Write("pop eax;\r\n");
    Write("dec eax;\r\n");
    Write("jg " + label + "; \r\n");
    Write("pop eax;\r\n");
    Write("// } Loop\r\n");
  }
  LoopLabels.pop_back();
  ClearRegisterCache();
}

void CDspTranslator::OnStageOpen(const CString& text) {
  CString line;
  line.Format("stage%d;\r\n", ParseAsmImmediate(text));
  Write(line);
  ClearRegisterCache();
}

void CDspTranslator::OnStageClose() {
  Write("stage2;\r\n");
  ClearRegisterCache();
}
