#pragma once
// Opcode tables of the disassembler: which byte sequences it knows and what text and operand
// form each one gives.
#include <cstdint>

namespace listing {

enum class OpKind : uint8_t {
  Fail,        // no instruction
  Operands,    // text followed by the operands of form
  Fixed,       // text is the whole instruction ("cdq;")
  Group,       // chosen by the ModRM reg field from group[8]
  Escape0F,    // two-byte table
  Prefix66,    // 66 0F table
  PrefixF2,    // F2 0F table
  PrefixF3,    // F3 0F table
  X87,         // x87 table of the opcode
  RexW,        // REX with W set: the next instruction with 64-bit register names
  PushReg,     // push of the register in the low three bits
  PopReg,      // pop of the register in the low three bits
  MovImm64,    // mov of a 64-bit immediate into the register in the low three bits
  LowHigh,     // text with a register operand (mod 3), altText with memory
};

struct OpEntry {
  OpKind kind = OpKind::Fail;
  const char* text = nullptr;
  int form = 0;
  const OpEntry* group = nullptr;
  const char* altText = nullptr;
};

// One rule of an x87 table: a range of second bytes with a fixed text (form < 0) or a form.
struct X87Range {
  uint8_t low;
  uint8_t high;
  const char* text;
  int form;
};

struct X87Table {
  const X87Range* ranges;
  int rangeCount;
  const OpEntry* regGroup;  // by ModRM reg field when no range matches; null: fail
};

const OpEntry& OneByteEntry(uint8_t b0);
const OpEntry& TwoByteEntry(uint8_t b1);
const OpEntry& Prefix66Entry(uint8_t b2);
const OpEntry& PrefixF2Entry(uint8_t b2);
const OpEntry& PrefixF3Entry(uint8_t b2);
const X87Table& X87Entry(uint8_t b0);  // b0 is D8 to DF

}  // namespace listing
