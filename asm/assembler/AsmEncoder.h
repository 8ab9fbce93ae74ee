#pragma once
// Turns a matched instruction form and the operand record into bytes of the current stage.
#include <cstdint>

#include "asm/assembler/AsmInstructionTable.h"
#include "asm/assembler/AsmOperand.h"

class CAsmMem;

// Receives the jumps to labels; the driver records them and resolves them after the parse.
class IAsmLabelSink {
 public:
  virtual ~IAsmLabelSink() = default;
  // Records a jump to the operand's jump target at the current position and emits its field.
  virtual void AddLabelFixup() = 0;
};

// ModRM byte with reg field reg and, for rm = 255, the memory operand m with its SIB byte and
// displacement; otherwise the register rm. False when the block holds 64-bit code and the
// operand's absolute address or table address does not fit a sign-extended 32-bit field; the
// bytes emitted so far then stay, and the caller drops the statement.
bool EncodeModRM(CAsmMem& mem, int reg, uint8_t rm, const SAsmMemoryOperand& m);

// False when an operand cannot be encoded (see EncodeModRM and CAsmMem::EmitTableRef).
bool EncodeInstruction(CAsmMem& mem, const SAsmInstructionForm& form, const SAsmOperand& op, IAsmLabelSink& labels);
