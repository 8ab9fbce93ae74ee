/*
 * Turns machine code bytes in memory into assembler text, one instruction per call. The first
 * opcode byte picks a table entry, whose kind decides whether more opcode bytes, a group chosen by
 * the ModRM byte or an operand form follow; the operand code then consumes ModRM, SIB,
 * displacement and immediate bytes. The cursor is passed by reference through these steps, and end
 * is the address of the last readable byte, not one past it. A failure puts the cursor 10 past
 * end, so later bounds checks fail too. The operand size set by a prefix travels in a per-thread
 * variable.
 */
#include "asm/disasm/Disassembler.h"

#include "asm/assembler/AsmOperand.h"
#include "asm/disasm/DisassemblerTables.h"

// At 1, registers of class ARC_32 print under their ARC_64 names. Each thread has its own copy, so
// listings made in parallel do not change each other's register names.
thread_local int ListingWideRegisters = 0;

namespace {

using listing::OpEntry;
using listing::OpKind;

const char* const kErrorText = "<-ERROR->";

// Reads process memory directly without a bounds check; callers compare the address with end
// first.
uint8_t ByteAt(uintptr_t address) { return *reinterpret_cast<const uint8_t*>(address); }

// True when count bytes starting at cursor all lie at or before end.
bool Available(uintptr_t cursor, uintptr_t end, unsigned count) {
  // Because end is inclusive, one byte is available when cursor equals end, and four need end -
  // cursor to be at least 3. Testing cursor <= end first keeps the unsigned subtraction from
  // wrapping.
  return cursor <= end && end - cursor >= count - 1;
}

CString RegisterText(int number, int sizeClass) {
  CString text;
  ListingRegisterName(text, number, sizeClass);
  return text;
}

CString ModRmText(uintptr_t& cursor, uintptr_t end, int sizeClass, ListingMode mode) {
  CString text;
  FormatListingModRm(text, cursor, end, sizeClass, mode);
  return text;
}

// Sets ListingWideRegisters for one scope and restores the previous value.
class WideRegisters {
 public:
  // The saved value makes nested scopes work: movsxd can switch to narrow names inside a REX.W
  // scope and the wide setting returns afterwards, on early returns as well.
  explicit WideRegisters(int value) : m_saved(ListingWideRegisters) { ListingWideRegisters = value; }
  ~WideRegisters() { ListingWideRegisters = m_saved; }
  WideRegisters(const WideRegisters&) = delete;
  WideRegisters& operator=(const WideRegisters&) = delete;

 private:
  int m_saved;
};

// The mask covers 40 to 4F, so a second REX prefix is refused as well, which limits the recursion
// of Decode after a REX prefix to one level.
bool IsPrefixByte(uint8_t b) { return (b & 0xF0) == 0x40 || b == 0x66 || b == 0xF2 || b == 0xF3; }

// In 64-bit code push, pop and the indirect call and jump (FF /2, /4, /6 and 8F /0) take 64-bit
// operands without REX.W; cursor stands on their ModRM byte.
bool TakesWideOperandIn64BitCode(uint8_t b0, uintptr_t cursor, uintptr_t end) {
  if (b0 == 0x8F) return true;
  if (b0 != 0xFF || cursor > end) return false;
  // The reg field is bits 3 to 5 of ModRM: FF D0 holds 2 and qualifies, FF C0 holds 0 and keeps
  // its 32-bit operand.
  const int reg = (ByteAt(cursor) >> 3) & 7;
  return reg == 2 || reg == 4 || reg == 6;
}

CString ImmediateText(uintptr_t& cursor, uintptr_t end, int width) {
  CString text;
  ReadListingImmediate(text, cursor, end, width);
  return text;
}

// An opcode no table lists: the error text and a dump of up to 50 bytes from the instruction's
// first byte, ten per row.
void OpcodeFailure(CString& text, uintptr_t& cursor, uintptr_t end, uintptr_t first) {
  // Going back to the first byte puts prefixes and opcode bytes already passed into the dump; text
  // printed so far is discarded.
  cursor = first;
  text = "\r\n<-ERROR->\r\n";
  uintptr_t p = cursor;
  for (int row = 0; row < 5; ++row) {
    for (int i = 0; i < 10 && p <= end; ++i, ++p) text.AppendFormat("%02x ", ByteAt(p));
    text += "\r\n";
  }
  // A decoded instruction leaves the cursor at end + 1 at most, so end + 10 is distinguishable
  // from a normal finish and still stops a loop that runs while cursor <= end.
  cursor = end + 10;
}

// Prints an entry whose opcode bytes the cursor has already passed; the cursor stands on the
// ModRM byte or first operand byte.
void EmitEntry(const OpEntry& entry, CString& text, uintptr_t& cursor, uintptr_t end, uintptr_t first, ListingMode mode) {
  switch (entry.kind) {
    case OpKind::Fixed:
      text = entry.text;
      return;
    case OpKind::Operands: {
      CString operands;
      FormatListingOperands(operands, cursor, end, entry.form, mode);
      text = CString(entry.text) + operands;
      return;
    }
    case OpKind::LowHigh: {
      // The mod field must be read before the operands are formatted, since that moves the cursor
      // past ModRM. Mod 3 means a register operand and takes text; the memory forms take altText.
      const bool registerForm = cursor > end || (ByteAt(cursor) >> 6) == 3;
      CString operands;
      FormatListingOperands(operands, cursor, end, entry.form, mode);
      text = CString(registerForm ? entry.text : entry.altText) + operands;
      return;
    }
    case OpKind::Group: {
      if (cursor > end) break;
      // The cursor stays on ModRM, because the same byte that selects the group member also holds
      // its operand. ModRM D8 has reg 3 and selects entry 3.
      const OpEntry& chosen = entry.group[(ByteAt(cursor) >> 3) & 7];
      if (chosen.kind == OpKind::Fail) break;
      EmitEntry(chosen, text, cursor, end, first, mode);
      return;
    }
    default:
      break;
  }
  OpcodeFailure(text, cursor, end, first);
}

// Expects the cursor on the escape byte and needs the ModRM byte after it. Ranges of whole ModRM
// values are tried in table order before the reg group, so a range takes precedence over the group
// entry for the same byte.
void DecodeX87(CString& text, uintptr_t& cursor, uintptr_t end, uintptr_t first, ListingMode mode) {
  if (cursor + 1 > end) {
    OpcodeFailure(text, cursor, end, first);
    return;
  }
  const listing::X87Table& table = listing::X87Entry(ByteAt(cursor));
  const uint8_t m = ByteAt(cursor + 1);
  for (int i = 0; i < table.rangeCount; ++i) {
    const listing::X87Range& range = table.ranges[i];
    if (m < range.low || m > range.high) continue;
    // A negative form means that the ModRM byte is part of the opcode and has no operands to
    // print, so both bytes are consumed here. Otherwise the cursor stops on ModRM for the operand
    // formatter.
    if (range.form < 0) {
      cursor += 2;
      text = range.text;
    } else {
      cursor += 1;
      CString operands;
      FormatListingOperands(operands, cursor, end, range.form, mode);
      text = CString(range.text) + operands;
    }
    return;
  }
  if (!table.regGroup) {
    OpcodeFailure(text, cursor, end, first);
    return;
  }
  cursor += 1;
  EmitEntry(OpEntry{OpKind::Group, nullptr, 0, table.regGroup, nullptr}, text, cursor, end, first, mode);
}

// 66, F2 or F3 in front of 0F: the third byte chooses from the prefix's table.
void DecodePrefixed(OpKind prefix, CString& text, uintptr_t& cursor, uintptr_t end, uintptr_t first, ListingMode mode) {
  // Three bytes are required: the prefix, 0F and the opcode. The cursor then lands on the ModRM
  // byte, which EmitEntry or the operand formatter checks against end itself.
  if (!Available(cursor, end, 3) || ByteAt(cursor + 1) != 0x0F) {
    OpcodeFailure(text, cursor, end, first);
    return;
  }
  const uint8_t b2 = ByteAt(cursor + 2);
  const OpEntry& entry = prefix == OpKind::Prefix66   ? listing::Prefix66Entry(b2)
                         : prefix == OpKind::PrefixF2 ? listing::PrefixF2Entry(b2)
                                                      : listing::PrefixF3Entry(b2);
  cursor += 3;
  EmitEntry(entry, text, cursor, end, first, mode);
}

// movsxd of 64-bit code: the destination follows REX.W, the source is always 32 bits wide.
void DecodeMovsxd64(CString& text, uintptr_t& cursor, uintptr_t end) {
  CString operands;
  if (cursor > end) {
    ListingDecodeError(operands, cursor, end);
  } else {
    // The destination name is fixed before the narrow scope begins, so it still follows REX.W, and
    // before ModRmText moves the cursor off the ModRM byte that holds both registers.
    const CString destination = RegisterText((ByteAt(cursor) >> 3) & 7, ARC_32);
    WideRegisters narrow(0);
    operands = destination + "," + ModRmText(cursor, end, ARC_32, ListingMode::Code64) + ";";
  }
  text = "movsxd " + operands;
}

// The first byte is read unchecked, so cursor must not be past end on entry; the recursive calls
// test this beforehand. The value of first stays the same through the recursion, so an error dump
// includes the prefix.
void Decode(CString& text, uintptr_t& cursor, uintptr_t end, uintptr_t first, ListingMode mode) {
  const bool code64 = mode == ListingMode::Code64;
  const uint8_t b0 = ByteAt(cursor);
  if (code64 && (b0 & 0xF0) == 0x40) {
    // A REX prefix stands directly before the opcode. R, X and B would name registers 8 to 15.
    cursor += 1;
    if ((b0 & 7) != 0 || cursor > end || IsPrefixByte(ByteAt(cursor))) {
      OpcodeFailure(text, cursor, end, first);
      return;
    }
    // W is bit 3: 48 switches to wide names, while 40 leaves the current setting alone. The scope
    // lasts until the recursive call has printed the operands.
    WideRegisters wide((b0 & 8) != 0 ? 1 : ListingWideRegisters);
    Decode(text, cursor, end, first, mode);
    return;
  }
  if (code64 && b0 == 0x63) {
    cursor += 1;
    DecodeMovsxd64(text, cursor, end);
    return;
  }
  const OpEntry& entry = listing::OneByteEntry(b0);
  switch (entry.kind) {
    case OpKind::Fail:
      OpcodeFailure(text, cursor, end, first);
      return;
    case OpKind::Fixed:
    case OpKind::Operands:
      cursor += 1;
      EmitEntry(entry, text, cursor, end, first, mode);
      return;
    case OpKind::Group: {
      cursor += 1;
      // When the opcode does not force the wide size, the current value is kept, so a REX.W in
      // front still applies to the other group members.
      WideRegisters wide(code64 && TakesWideOperandIn64BitCode(b0, cursor, end) ? 1 : ListingWideRegisters);
      EmitEntry(entry, text, cursor, end, first, mode);
      return;
    }
    case OpKind::Escape0F:
      if (cursor + 1 > end) {
        OpcodeFailure(text, cursor, end, first);
        return;
      }
      cursor += 2;
      // The cursor has already moved past both opcode bytes, so cursor - 1 is the second one, the
      // index into the two-byte table.
      EmitEntry(listing::TwoByteEntry(ByteAt(cursor - 1)), text, cursor, end, first, mode);
      return;
    case OpKind::Prefix66:
    case OpKind::PrefixF2:
    case OpKind::PrefixF3:
      DecodePrefixed(entry.kind, text, cursor, end, first, mode);
      return;
    case OpKind::X87:
      DecodeX87(text, cursor, end, first, mode);
      return;
    case OpKind::RexW: {
      cursor += 1;
      if (cursor > end) {
        OpcodeFailure(text, cursor, end, first);
        return;
      }
      WideRegisters wide(1);
      Decode(text, cursor, end, first, mode);
      return;
    }
    case OpKind::PushReg:
      cursor += 1;
      // The low three opcode bits are the register number: 53 - 50 gives register 3. ARC_64 is
      // passed directly, so 64-bit code needs no REX.W for the wide name.
      text = "push " + RegisterText(b0 - 0x50, code64 ? ARC_64 : ARC_32) + ";";
      return;
    case OpKind::PopReg:
      cursor += 1;
      text = "pop " + RegisterText(b0 - 0x58, code64 ? ARC_64 : ARC_32) + ";";
      return;
    case OpKind::MovImm64: {
      cursor += 1;
      // 32-bit listings read a 64-bit immediate either way; 64-bit code has one only under REX.W.
      const bool imm64 = !code64 || ListingWideRegisters == 1;
      // In 64-bit code B9 names register 1 in its 32-bit form and takes 4 immediate bytes, while
      // 48 B9 names the 64-bit register and takes 8.
      const CString reg = RegisterText(b0 - 0xB8, imm64 ? ARC_64 : ARC_32);
      text = "mov " + reg + "," + ImmediateText(cursor, end, imm64 ? 64 : 32) + ";";
      return;
    }
    case OpKind::LowHigh:
      break;
  }
  OpcodeFailure(text, cursor, end, first);
}

}  // namespace

// Sets the cursor to a fixed place rather than advancing it, so repeated errors within one
// instruction leave it at end + 10. The operand text may then contain the error text more than
// once.
void ListingDecodeError(CString& text, uintptr_t& cursor, uintptr_t end) {
  text = kErrorText;
  cursor = end + 10;
}

void ListingRegisterName(CString& text, int number, int sizeClass) {
  // Only ARC_32 is widened; XMM and x87 names are unaffected by the operand size.
  if (sizeClass == ARC_32 && ListingWideRegisters == 1) sizeClass = ARC_64;
  text = RegisterName(static_cast<unsigned>(number & 7), sizeClass);
}

void ReadListingImmediate(CString& text, uintptr_t& cursor, uintptr_t end, int width) {
  // Any width other than 32 or 64 is read as a single byte.
  const unsigned count = width == 32 ? 4 : width == 64 ? 8 : 1;
  if (!Available(cursor, end, count)) {
    ListingDecodeError(text, cursor, end);
    return;
  }
  uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) value |= static_cast<uint64_t>(ByteAt(cursor + i)) << (8 * i);
  cursor += count;
  if (width == 32) {
    text.Format("%d", static_cast<int32_t>(static_cast<uint32_t>(value)));
  } else if (width == 64) {
    text.Format("%lld", static_cast<long long>(value));
  } else {
    // A single byte prints unsigned, so FF gives 255, whereas four FF bytes read with width 32
    // give -1.
    text.Format("%d", static_cast<int>(value));
  }
}

// Consumes ModRM and whatever SIB and displacement bytes it calls for, leaving the cursor on an
// immediate or the next instruction. The size class matters for register operands only. For
// example, 44 8B 10 has mod 1 and a SIB byte with base 3, index 1 and scale 4, plus displacement
// 16.
void FormatListingModRm(CString& text, uintptr_t& cursor, uintptr_t end, int sizeClass, ListingMode mode) {
  if (cursor > end) {
    ListingDecodeError(text, cursor, end);
    return;
  }
  const uint8_t modrm = ByteAt(cursor++);
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  if (mod == 3) {
    ListingRegisterName(text, rm, sizeClass);
    return;
  }
  const bool hasSib = rm == 4;
  uint8_t sib = 0;
  if (hasSib) {
    if (cursor > end) {
      ListingDecodeError(text, cursor, end);
      return;
    }
    sib = ByteAt(cursor++);
  }
  const int sibBase = sib & 7;
  // With mod 0, number 5 as base means no base register but a 32-bit displacement. A plain base 5
  // is therefore encoded with mod 1 and a zero displacement, which is left out of the text below.
  const bool noBase = mod == 0 && (hasSib ? sibBase == 5 : rm == 5);
  int32_t displacement = 0;
  if (mod == 2 || (mod == 0 && noBase)) {
    if (!Available(cursor, end, 4)) {
      ListingDecodeError(text, cursor, end);
      return;
    }
    uint32_t d = 0;
    for (unsigned i = 0; i < 4; ++i) d |= static_cast<uint32_t>(ByteAt(cursor + i)) << (8 * i);
    displacement = static_cast<int32_t>(d);
    cursor += 4;
  } else if (mod == 1) {
    if (cursor > end) {
      ListingDecodeError(text, cursor, end);
      return;
    }
    // The signed cast extends the byte: F8 becomes -8.
    displacement = static_cast<int8_t>(ByteAt(cursor++));
  }
  // Only the form without a SIB byte is relative to rip; with SIB base 5 and mod 0 the
  // displacement is an absolute address or is added to the index.
  if (mode == ListingMode::Code64 && !hasSib && noBase) {
    // 64-bit code: relative to the address of the next instruction.
    text = "[rip";
    if (displacement > 0) text += "+";
    if (displacement != 0) text += FormatAsmInt(displacement);
    text += "]";
    return;
  }
  // Printed so that the assembler reads it back as the same operand. 32-bit code names base and
  // index with their 32-bit names, also under REX.W; 64-bit code addresses through the full
  // registers, except the stack pointer, which the language names "esp" as a base in either code.
  const bool code64 = mode == ListingMode::Code64;
  auto name = [code64](int number) {
    return RegisterName(static_cast<unsigned>(number), code64 && number != 4 ? ARC_64 : ARC_32);
  };
  // Index number 4 stands for no index, so the stack pointer cannot be one.
  const bool hasIndex = hasSib && ((sib >> 3) & 7) != 4;
  text = "[";
  if (!noBase) text += name(hasSib ? sibBase : rm);
  if (hasIndex) {
    if (!noBase) text += "+";
    text += name((sib >> 3) & 7);
    // Without a base an index needs its scale, even 1, or it would be read as the base.
    static const char kScale[4] = {'1', '2', '4', '8'};
    if ((sib >> 6) != 0 || noBase) text.AppendFormat("*%c", kScale[sib >> 6]);
  }
  if (displacement != 0 || (noBase && !hasIndex)) {
    // A negative displacement carries its own sign; an address alone stays a number ("[0]").
    if (displacement >= 0 && text.GetLength() > 1) text += "+";
    text += FormatAsmInt(displacement);
  }
  text += "]";
}

void FormatListingOperands(CString& text, uintptr_t& cursor, uintptr_t end, int form, ListingMode mode) {
  if (cursor > end || form < 0 || form >= kListingFormCount) {
    ListingDecodeError(text, cursor, end);
    return;
  }
  // Taken before ModRmText moves the cursor. For kFormRel32 this byte belongs to the immediate and
  // reg goes unused.
  const int reg = (ByteAt(cursor) >> 3) & 7;
  switch (form) {
    case kFormRel32:
      // Prints the signed distance as encoded, not the target address.
      text = ImmediateText(cursor, end, 32) + ";";
      break;
    case kFormRm32:
      text = ModRmText(cursor, end, ARC_32, mode) + ";";
      break;
    case kFormR32Rm32:
      text = RegisterText(reg, ARC_32) + "," + ModRmText(cursor, end, ARC_32, mode) + ";";
      break;
    case kFormRm32R32: {
      const CString rm = ModRmText(cursor, end, ARC_32, mode);
      text = rm + "," + RegisterText(reg, ARC_32) + ";";
      break;
    }
    case kFormRm32Cl:
      text = ModRmText(cursor, end, ARC_32, mode) + ",cl;";
      break;
    case kFormClRm32:
      text = "cl," + ModRmText(cursor, end, ARC_32, mode) + ";";
      break;
    case kFormRm32Imm8: {
      // ModRM is decoded in its own statement because the immediate follows it in memory. Both
      // calls advance the cursor, and C++ does not fix the order in which the operands of + are
      // evaluated. The other forms with an immediate do the same.
      const CString rm = ModRmText(cursor, end, ARC_32, mode);
      text = rm + "," + ImmediateText(cursor, end, 8) + ";";
      break;
    }
    case kFormRm32Imm32: {
      const CString rm = ModRmText(cursor, end, ARC_32, mode);
      text = rm + "," + ImmediateText(cursor, end, 32) + ";";
      break;
    }
    case kFormR32Rm32Imm32: {
      const CString rm = ModRmText(cursor, end, ARC_32, mode);
      text = RegisterText(reg, ARC_32) + "," + rm + "," + ImmediateText(cursor, end, 32) + ";";
      break;
    }
    case kFormR32XmmM:
      text = RegisterText(reg, ARC_32) + "," + ModRmText(cursor, end, ARC_XMM, mode) + ";";
      break;
    case kFormXmmXmmM:
      text = RegisterText(reg, ARC_XMM) + "," + ModRmText(cursor, end, ARC_XMM, mode) + ";";
      break;
    case kFormXmmMXmm: {
      const CString rm = ModRmText(cursor, end, ARC_XMM, mode);
      text = rm + "," + RegisterText(reg, ARC_XMM) + ";";
      break;
    }
    case kFormXmmXmmMImm8: {
      const CString rm = ModRmText(cursor, end, ARC_XMM, mode);
      text = RegisterText(reg, ARC_XMM) + "," + rm + "," + ImmediateText(cursor, end, 8) + ";";
      break;
    }
    case kFormXmmMImm8: {
      const CString rm = ModRmText(cursor, end, ARC_XMM, mode);
      text = rm + "," + ImmediateText(cursor, end, 8) + ";";
      break;
    }
    case kFormXmmRm32:
      // ARC_32 lets the general register widen under REX.W, while the XMM register keeps its name.
      text = RegisterText(reg, ARC_XMM) + "," + ModRmText(cursor, end, ARC_32, mode) + ";";
      break;
    case kFormRm32Xmm: {
      const CString rm = ModRmText(cursor, end, ARC_32, mode);
      text = rm + "," + RegisterText(reg, ARC_XMM) + ";";
      break;
    }
    case kFormStM:
      text = ModRmText(cursor, end, ARC_ST, mode) + ";";
      break;
    case kFormStMSt0:
      text = ModRmText(cursor, end, ARC_ST, mode) + ",st(0);";
      break;
  }
}

void DisassembleInstruction(CString& text, uintptr_t& cursor, uintptr_t end, ListingMode mode) {
  // The cursor is passed twice: by reference to be advanced, and by value as the start address for
  // an error dump.
  Decode(text, cursor, end, cursor, mode);
}
