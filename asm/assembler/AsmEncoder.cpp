#include "asm/assembler/AsmEncoder.h"

#include "asm/code/AsmMem.h"

namespace {

uint8_t ScaleBits(char scale) {
  switch (scale) {
    case '2': return 1;
    case '4': return 2;
    case '8': return 3;
    default: return 0;
  }
}

bool EmitImmediate32(CAsmMem& mem, const SAsmOperand& op) {
  if (!op.immediateSymbol.IsEmpty()) return mem.EmitTableRef(op.immediateSymbol, static_cast<int32_t>(op.immediate));
  mem.EmitDword(static_cast<uint32_t>(op.immediate));
  return true;
}

void EmitImmediate64(CAsmMem& mem, const SAsmOperand& op) {
  if (!op.immediateSymbol.IsEmpty())
    mem.EmitTableRef64(op.immediateSymbol, static_cast<int32_t>(op.immediate));
  else
    mem.EmitQword(static_cast<uint64_t>(op.immediate));
}

uint8_t RegisterOf(const SAsmOperand& op, int8_t source) {
  if (source == REG_FIRST) return op.firstRegister;
  if (source == REG_SECOND) return op.secondRegister;
  return static_cast<uint8_t>(source);
}

}  // namespace

bool EncodeModRM(CAsmMem& mem, int reg, uint8_t rm, const SAsmMemoryOperand& m) {
  reg &= 7;
  if (rm != kNoRegister) {
    mem.EmitByte(static_cast<uint8_t>(0xC0 + 8 * reg + (rm & 7)));
    return true;
  }
  bool needed = !m.varName.IsEmpty() || m.displacement != 0 || !m.tableName.IsEmpty();
  // A variable is always ebp plus its offset.
  uint8_t base = !m.varName.IsEmpty() ? 5 : m.base;
  bool hasBase = base != kNoRegister;
  bool hasIndex = m.index != kNoRegister;
  const bool code64 = mem.Has64BitCode();
  // Without a base the displacement is the address itself; 64-bit code sign-extends it, so an
  // address above 0x7FFFFFFF cannot be reached this way.
  if (code64 && !hasBase && m.displacementAbove31Bits) return false;
  // In 64-bit code mod 00 r/m 101 addresses relative to the next instruction; an absolute
  // address takes a SIB byte with neither base nor index instead, which 32-bit code reads alike.
  const bool absoluteSib = code64 && !hasBase && !hasIndex;
  // No 8-bit displacement form: mod is 00 or 10.
  uint8_t mod;
  if (needed) {
    mod = hasBase ? 2 : 0;
  } else if (base == 5) {
    mod = 2;
    needed = true;
  } else {
    mod = 0;
  }
  uint8_t rmBits = (hasIndex || absoluteSib) ? 4 : (hasBase ? (base & 7) : 5);
  mem.EmitByte(static_cast<uint8_t>(mod * 64 + 8 * reg + rmBits));
  if (rmBits == 4) {
    uint8_t sibBase = hasBase ? (base & 7) : 5;
    if (sibBase == 5) needed = true;
    uint8_t index = hasIndex ? (m.index & 7) : 4;
    // Without an index the processor ignores the scale; it is written as 00.
    uint8_t scale = hasIndex ? ScaleBits(m.scale) : 0;
    mem.EmitByte(static_cast<uint8_t>(scale * 64 + 8 * index + sibBase));
  }
  if (!m.varName.IsEmpty()) {
    mem.EmitVarRef(m.varName, m.displacement);
  } else if (!m.tableName.IsEmpty()) {
    return mem.EmitTableRef(m.tableName, m.displacement);
  } else if (m.displacement != 0) {
    mem.EmitDword(static_cast<uint32_t>(m.displacement));
  } else if (needed || (!hasBase && !hasIndex)) {
    mem.EmitDword(0);
  }
  return true;
}

bool EncodeInstruction(CAsmMem& mem, const SAsmInstructionForm& form, const SAsmOperand& op, IAsmLabelSink& labels) {
  const std::vector<SAsmEncodeStep>& steps =
      (!form.memorySteps.empty() && op.firstRegister == kNoRegister) ? form.memorySteps : form.steps;
  for (const SAsmEncodeStep& step : steps) {
    switch (step.op) {
      case E_BYTE:
        mem.EmitByte(step.byte);
        break;
      case E_BYTE_PLUS_REG:
        mem.EmitByte(static_cast<uint8_t>(step.byte + (op.firstRegister & 7)));
        break;
      case E_BYTE_PLUS_ST:
        mem.EmitByte(static_cast<uint8_t>(step.byte + (op.x87Index & 7)));
        break;
      case E_MODRM: {
        uint8_t rm = step.rm == RM_FIRST ? op.firstRegister : op.secondRegister;
        if (!EncodeModRM(mem, RegisterOf(op, step.reg), rm, op.memory)) return false;
        break;
      }
      case E_IMM32:
        if (!EmitImmediate32(mem, op)) return false;
        break;
      case E_IMM8:
        mem.EmitByte(static_cast<uint8_t>(op.immediate));
        break;
      case E_IMM64:
        EmitImmediate64(mem, op);
        break;
      case E_REL:
        labels.AddLabelFixup();
        break;
    }
  }
  return true;
}
