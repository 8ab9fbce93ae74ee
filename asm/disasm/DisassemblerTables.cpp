/*
 * Maps opcode bytes to the text and operand form that a listing prints, with one 256-entry table
 * per prefix family and a separate set for the x87 opcodes. The first byte is looked up with
 * OneByteEntry; its entry gives a whole instruction, names an operand form, or leads on to another
 * table or to a group indexed by the ModRM reg field. The 256-entry tables are built from short
 * row lists on first use and then stay constant, so the references handed out remain valid. A byte
 * without a row keeps the default kind, Fail.
 */
#include "asm/disasm/DisassemblerTables.h"

#include <array>
#include <initializer_list>

#include "asm/disasm/Disassembler.h"

namespace listing {
namespace {

// One line of a table's source: low and high are both inclusive, so a single opcode has the same
// value in both.
struct Row {
  uint8_t low;
  uint8_t high;
  OpEntry entry;
};

using Table = std::array<OpEntry, 256>;

constexpr OpEntry Ops(const char* text, int form) { return {OpKind::Operands, text, form, nullptr, nullptr}; }
constexpr OpEntry Fixed(const char* text) { return {OpKind::Fixed, text, 0, nullptr, nullptr}; }
constexpr OpEntry Group(const OpEntry* group) { return {OpKind::Group, nullptr, 0, group, nullptr}; }
constexpr OpEntry Kind(OpKind kind) { return {kind, nullptr, 0, nullptr, nullptr}; }
// The same opcode is a different instruction depending on mod. For 0F 12 C1, mod is 3 and text
// gives "movhlps "; for 0F 12 01, mod is 0 and altText gives "movlps ".
constexpr OpEntry LowHigh(const char* registerText, const char* memoryText, int form) {
  return {OpKind::LowHigh, registerText, form, nullptr, memoryText};
}
// Holds the place of an unused reg value, so that the later entries of a group keep their index.
constexpr OpEntry kNone{};

constexpr Row One(uint8_t b, OpEntry e) { return {b, b, e}; }
constexpr Row Range(uint8_t low, uint8_t high, OpEntry e) { return {low, high, e}; }

// Starts with 256 Fail entries and copies each row over its range. Rows are applied in list order,
// so where two rows cover the same byte the later one wins.
Table MakeTable(std::initializer_list<Row> rows) {
  Table table{};
  for (const Row& row : rows) {
    // The counter is an int because a uint8_t could never exceed a high of 0xFF, which the last
    // one-byte row has: after 255 it would wrap to 0 and the loop would not end.
    for (int b = row.low; b <= row.high; ++b) table[static_cast<size_t>(b)] = row.entry;
  }
  return table;
}

// Groups chosen by the ModRM reg field.
const OpEntry kGroup81[8] = {Ops("add ", kFormRm32Imm32), Ops("or ", kFormRm32Imm32), kNone, kNone,
                             Ops("and ", kFormRm32Imm32), Ops("sub ", kFormRm32Imm32),
                             Ops("xor ", kFormRm32Imm32), Ops("cmp ", kFormRm32Imm32)};
const OpEntry kGroup8F[8] = {Ops("pop ", kFormRm32), kNone, kNone, kNone, kNone, kNone, kNone, kNone};
// The reg field is bits 3 to 5 of the ModRM byte. In C1 E0 04, E0 is 11 100 000, so reg is 4 and
// the entry is "shl ", with r/m 0 and the immediate 4 left to the form.
const OpEntry kGroupC1[8] = {kNone, kNone, kNone, kNone, Ops("shl ", kFormRm32Imm8),
                             Ops("shr ", kFormRm32Imm8), kNone, Ops("sar ", kFormRm32Imm8)};
const OpEntry kGroupC7[8] = {Ops("mov ", kFormRm32Imm32), kNone, kNone, kNone, kNone, kNone, kNone, kNone};
const OpEntry kGroupD3[8] = {kNone, kNone, kNone, kNone, Ops("shl ", kFormRm32Cl),
                             Ops("shr ", kFormRm32Cl), kNone, Ops("sar ", kFormRm32Cl)};
// The forms differ within this group: reg 0 (test) is followed by a 32-bit immediate, while mul,
// imul and idiv take r/m alone. A wrong form here would put the cursor four bytes off for the next
// instruction.
const OpEntry kGroupF7[8] = {Ops("test ", kFormRm32Imm32), kNone, kNone, kNone, Ops("mul ", kFormRm32),
                             Ops("imul ", kFormRm32), kNone, Ops("idiv ", kFormRm32)};
const OpEntry kGroupFF[8] = {Ops("inc ", kFormRm32), Ops("dec ", kFormRm32), Ops("call ", kFormRm32), kNone,
                             Ops("jmp ", kFormRm32), kNone, Ops("push ", kFormRm32), kNone};
const OpEntry kGroup660F72[8] = {kNone, kNone, Ops("psrld ", kFormXmmMImm8), kNone,
                                 Ops("psrad ", kFormXmmMImm8), kNone, Ops("pslld ", kFormXmmMImm8), kNone};

// A function-local static is built on the first call, and C++ guarantees a single initialisation
// when several threads arrive at once. Rows 01 and 03 are both add but print r/m first and reg
// first respectively. Ranges such as 50 to 57 and B8 to BF share one entry, so the register has to
// be taken from the low three bits of the opcode byte itself.
const Table& OneByteTable() {
  static const Table table = MakeTable({
      One(0x01, Ops("add ", kFormRm32R32)),
      One(0x09, Ops("or ", kFormRm32R32)),
      One(0x21, Ops("and ", kFormRm32R32)),
      One(0x29, Ops("sub ", kFormRm32R32)),
      One(0x31, Ops("xor ", kFormRm32R32)),
      One(0x39, Ops("cmp ", kFormRm32R32)),
      One(0x03, Ops("add ", kFormR32Rm32)),
      One(0x0B, Ops("or ", kFormR32Rm32)),
      One(0x23, Ops("and ", kFormR32Rm32)),
      One(0x2B, Ops("sub ", kFormR32Rm32)),
      One(0x33, Ops("xor ", kFormR32Rm32)),
      One(0x3B, Ops("cmp ", kFormR32Rm32)),
      One(0x0F, Kind(OpKind::Escape0F)),
      Range(0x48, 0x4F, Kind(OpKind::RexW)),
      Range(0x50, 0x57, Kind(OpKind::PushReg)),
      Range(0x58, 0x5F, Kind(OpKind::PopReg)),
      One(0x63, Ops("movsxd ", kFormR32Rm32)),
      One(0x66, Kind(OpKind::Prefix66)),
      One(0x68, Ops("push ", kFormRel32)),
      One(0x69, Ops("imul ", kFormR32Rm32Imm32)),
      One(0x81, Group(kGroup81)),
      One(0x85, Ops("test ", kFormRm32R32)),
      One(0x87, Ops("xchg ", kFormR32Rm32)),
      One(0x88, Ops("mov ", kFormRm32Cl)),
      One(0x89, Ops("mov ", kFormRm32R32)),
      One(0x8A, Ops("mov ", kFormClRm32)),
      One(0x8B, Ops("mov ", kFormR32Rm32)),
      One(0x8F, Group(kGroup8F)),
      One(0x99, Fixed("cdq;")),
      Range(0xB8, 0xBF, Kind(OpKind::MovImm64)),
      One(0xC1, Group(kGroupC1)),
      One(0xC3, Fixed("ret;")),
      One(0xC7, Group(kGroupC7)),
      One(0xD3, Group(kGroupD3)),
      Range(0xD8, 0xDF, Kind(OpKind::X87)),
      One(0xE8, Ops("call ", kFormRel32)),
      One(0xE9, Ops("jmp ", kFormRel32)),
      One(0xF2, Kind(OpKind::PrefixF2)),
      One(0xF3, Kind(OpKind::PrefixF3)),
      One(0xF7, Group(kGroupF7)),
      One(0xFF, Group(kGroupFF)),
  });
  return table;
}

// Holds the opcodes after 0F with no 66, F2 or F3 before it. The mnemonics must match the
// assembler language for a listing to assemble back, even where one condition has two spellings:
// "cmovb " at 42 but "jc " at 82. The low four bits of these opcodes are the condition, so 44 and
// 84 both test for equal.
const Table& TwoByteTable() {
  static const Table table = MakeTable({
      One(0x10, Ops("movups ", kFormXmmXmmM)),
      One(0x11, Ops("movups ", kFormXmmMXmm)),
      One(0x12, LowHigh("movhlps ", "movlps ", kFormXmmXmmM)),
      One(0x13, Ops("movlps ", kFormXmmMXmm)),
      One(0x14, Ops("unpcklps ", kFormXmmXmmM)),
      One(0x15, Ops("unpckhps ", kFormXmmXmmM)),
      One(0x16, LowHigh("movlhps ", "movhps ", kFormXmmXmmM)),
      One(0x17, Ops("movhps ", kFormXmmMXmm)),
      One(0x28, Ops("movaps ", kFormXmmXmmM)),
      One(0x29, Ops("movaps ", kFormXmmMXmm)),
      One(0x2E, Ops("ucomis ", kFormXmmXmmM)),
      One(0x2F, Ops("comis ", kFormXmmXmmM)),
      One(0x31, Fixed("rdtsc;")),
      One(0x40, Ops("cmovo ", kFormR32Rm32)),
      One(0x41, Ops("cmovno ", kFormR32Rm32)),
      One(0x42, Ops("cmovb ", kFormR32Rm32)),
      One(0x43, Ops("cmovae ", kFormR32Rm32)),
      One(0x44, Ops("cmove ", kFormR32Rm32)),
      One(0x45, Ops("cmovne ", kFormR32Rm32)),
      One(0x46, Ops("cmovna ", kFormR32Rm32)),
      One(0x47, Ops("cmova ", kFormR32Rm32)),
      One(0x48, Ops("cmovs ", kFormR32Rm32)),
      One(0x49, Ops("cmovns ", kFormR32Rm32)),
      One(0x4A, Ops("cmovp ", kFormR32Rm32)),
      One(0x4B, Ops("cmovpo ", kFormR32Rm32)),
      One(0x4C, Ops("cmovl ", kFormR32Rm32)),
      One(0x4D, Ops("cmovnl ", kFormR32Rm32)),
      One(0x4E, Ops("cmovle ", kFormR32Rm32)),
      One(0x4F, Ops("cmovg ", kFormR32Rm32)),
      One(0x51, Ops("sqrtps ", kFormXmmXmmM)),
      One(0x53, Ops("rcpps ", kFormXmmXmmM)),
      One(0x54, Ops("andps ", kFormXmmXmmM)),
      One(0x55, Ops("andnps ", kFormXmmXmmM)),
      One(0x56, Ops("orps ", kFormXmmXmmM)),
      One(0x57, Ops("xorps ", kFormXmmXmmM)),
      One(0x58, Ops("addps ", kFormXmmXmmM)),
      One(0x59, Ops("mulps ", kFormXmmXmmM)),
      One(0x5A, Ops("cvtps2pd ", kFormXmmXmmM)),
      One(0x5B, Ops("cvtdq2ps ", kFormXmmXmmM)),
      One(0x5C, Ops("subps ", kFormXmmXmmM)),
      One(0x5D, Ops("minps ", kFormXmmXmmM)),
      One(0x5E, Ops("divps ", kFormXmmXmmM)),
      One(0x5F, Ops("maxps ", kFormXmmXmmM)),
      One(0x80, Ops("jo ", kFormRel32)),
      One(0x81, Ops("jno ", kFormRel32)),
      One(0x82, Ops("jc ", kFormRel32)),
      One(0x83, Ops("jae ", kFormRel32)),
      One(0x84, Ops("je ", kFormRel32)),
      One(0x85, Ops("jne ", kFormRel32)),
      One(0x86, Ops("jbe ", kFormRel32)),
      One(0x87, Ops("ja ", kFormRel32)),
      One(0x88, Ops("js ", kFormRel32)),
      One(0x89, Ops("jns ", kFormRel32)),
      One(0x8A, Ops("jp ", kFormRel32)),
      One(0x8B, Ops("jnp ", kFormRel32)),
      One(0x8C, Ops("jl ", kFormRel32)),
      One(0x8D, Ops("jge ", kFormRel32)),
      One(0x8E, Ops("jle ", kFormRel32)),
      One(0x8F, Ops("jg ", kFormRel32)),
      One(0xAF, Ops("imul ", kFormR32Rm32)),
      One(0xC2, Ops("cmpps ", kFormXmmXmmMImm8)),
      One(0xC6, Ops("shufps ", kFormXmmXmmMImm8)),
  });
  return table;
}

// The prefix changes the meaning of a shared byte: 5A is cvtps2pd after plain 0F, cvtpd2ps here,
// cvtsd2ss after F2 and cvtss2sd after F3. 6E and 7E are both movd in opposite directions, hence
// the mirrored forms. Shift counts come from an xmm operand at D2, E2 and F2, but from an
// immediate at 72.
const Table& Prefix66Table() {
  static const Table table = MakeTable({
      One(0x10, Ops("movupd ", kFormXmmXmmM)),
      One(0x11, Ops("movupd ", kFormXmmMXmm)),
      One(0x12, Ops("movlpd ", kFormXmmXmmM)),
      One(0x13, Ops("movlpd ", kFormXmmMXmm)),
      One(0x16, Ops("movhpd ", kFormXmmXmmM)),
      One(0x17, Ops("movhpd ", kFormXmmMXmm)),
      One(0x28, Ops("movapd ", kFormXmmXmmM)),
      One(0x29, Ops("movapd ", kFormXmmMXmm)),
      One(0x2E, Ops("ucomid ", kFormXmmXmmM)),
      One(0x2F, Ops("comid ", kFormXmmXmmM)),
      One(0x51, Ops("sqrtpd ", kFormXmmXmmM)),
      One(0x54, Ops("andpd ", kFormXmmXmmM)),
      One(0x55, Ops("andnpd ", kFormXmmXmmM)),
      One(0x56, Ops("orpd ", kFormXmmXmmM)),
      One(0x57, Ops("xorpd ", kFormXmmXmmM)),
      One(0x58, Ops("addpd ", kFormXmmXmmM)),
      One(0x59, Ops("mulpd ", kFormXmmXmmM)),
      One(0x5A, Ops("cvtpd2ps ", kFormXmmXmmM)),
      One(0x5B, Ops("cvtps2dq ", kFormXmmXmmM)),
      One(0x5C, Ops("subpd ", kFormXmmXmmM)),
      One(0x5D, Ops("minpd ", kFormXmmXmmM)),
      One(0x5E, Ops("divpd ", kFormXmmXmmM)),
      One(0x5F, Ops("maxpd ", kFormXmmXmmM)),
      One(0x66, Ops("pcmpgtd ", kFormXmmXmmM)),
      One(0x76, Ops("pcmpeqd ", kFormXmmXmmM)),
      One(0x6E, Ops("movd ", kFormXmmRm32)),
      One(0x72, Group(kGroup660F72)),
      One(0x7E, Ops("movd ", kFormRm32Xmm)),
      One(0xC2, Ops("cmppd ", kFormXmmXmmMImm8)),
      One(0xC6, Ops("shufpd ", kFormXmmXmmMImm8)),
      One(0xD2, Ops("psrld ", kFormXmmXmmM)),
      One(0xE2, Ops("psrad ", kFormXmmXmmM)),
      One(0xF2, Ops("pslld ", kFormXmmXmmM)),
      One(0xDB, Ops("pand ", kFormXmmXmmM)),
      One(0xDF, Ops("pandn ", kFormXmmXmmM)),
      One(0xEB, Ops("por ", kFormXmmXmmM)),
      One(0xEF, Ops("pxor ", kFormXmmXmmM)),
      One(0xE6, Ops("cvttpd2dq ", kFormXmmXmmM)),
      One(0xF4, Ops("pmuludq ", kFormXmmXmmM)),
      One(0xFA, Ops("psubd ", kFormXmmXmmM)),
      One(0xFE, Ops("paddd ", kFormXmmXmmM)),
  });
  return table;
}

// The conversions cross register files, so the form decides which side gets xmm names: 2A reads
// r/m32 into xmm, while 2C (truncating) and 2D (rounding) write a 32-bit register.
const Table& PrefixF2Table() {
  static const Table table = MakeTable({
      One(0x10, Ops("movsd ", kFormXmmXmmM)),
      One(0x11, Ops("movsd ", kFormXmmMXmm)),
      One(0x2A, Ops("cvtsi2sd ", kFormXmmRm32)),
      One(0x2C, Ops("cvttsd2si ", kFormR32XmmM)),
      One(0x2D, Ops("cvtsd2si ", kFormR32XmmM)),
      One(0x5A, Ops("cvtsd2ss ", kFormXmmXmmM)),
      One(0xE6, Ops("cvtpd2dq ", kFormXmmXmmM)),
  });
  return table;
}

// Byte E6 is a conversion under three prefixes: cvtdq2pd here, cvtpd2dq after F2 and cvttpd2dq
// after 66. A row put in the wrong table still looks plausible but prints another instruction.
const Table& PrefixF3Table() {
  static const Table table = MakeTable({
      One(0x10, Ops("movss ", kFormXmmXmmM)),
      One(0x11, Ops("movss ", kFormXmmMXmm)),
      One(0x2A, Ops("cvtsi2ss ", kFormXmmRm32)),
      One(0x2C, Ops("cvttss2si ", kFormR32XmmM)),
      One(0x2D, Ops("cvtss2si ", kFormR32XmmM)),
      One(0x5A, Ops("cvtss2sd ", kFormXmmXmmM)),
      One(0x5B, Ops("cvttps2dq ", kFormXmmXmmM)),
      One(0xE6, Ops("cvtdq2pd ", kFormXmmXmmM)),
  });
  return table;
}

// x87: ranges of the second byte are tested in order (single bytes first), then the reg field.
constexpr int kFixedText = -1;

// D8 has no ranges, so register and memory operands both go through the reg field: D8 C1 is 11 000
// 001 and gives fadd with st(1), and D8 00 gives fadd with memory.
const OpEntry kX87RegD8[8] = {Ops("fadd ", kFormStM), Ops("fmul ", kFormStM), kNone, kNone,
                              Ops("fsub ", kFormStM), Ops("fsubr ", kFormStM),
                              Ops("fdiv ", kFormStM), Ops("fdivr ", kFormStM)};
// D9 C9 stops at the first row and prints "fxch;", while D9 CA goes on to the second and prints
// st(2). With those rows swapped the short text could never be reached.
const X87Range kX87RangesD9[] = {
    {0xC9, 0xC9, "fxch;", kFixedText},   {0xC8, 0xCF, "fxch ", kFormStM},
    {0xE8, 0xE8, "fld1;", kFixedText},   {0xE9, 0xE9, "fldl2t;", kFixedText},
    {0xEA, 0xEA, "fldl2e;", kFixedText}, {0xEB, 0xEB, "fldpi;", kFixedText},
    {0xEC, 0xEC, "fldlg2;", kFixedText}, {0xED, 0xED, "fldln2;", kFixedText},
    {0xEE, 0xEE, "fldz;", kFixedText},   {0xF0, 0xF0, "f2xm1;", kFixedText},
    {0xF1, 0xF1, "fyl2x;", kFixedText},  {0xF2, 0xF2, "fptan;", kFixedText},
    {0xF4, 0xF4, "fxtract;", kFixedText}, {0xF5, 0xF5, "fprem1;", kFixedText},
    {0xF8, 0xF8, "fprem;", kFixedText},  {0xF9, 0xF9, "fyl2xp1;", kFixedText},
    {0xFA, 0xFA, "fsqrt;", kFixedText},  {0xFB, 0xFB, "fsincos;", kFixedText},
    {0xFC, 0xFC, "frndint;", kFixedText}, {0xFD, 0xFD, "fscale;", kFixedText},
    {0xFE, 0xFE, "fsin;", kFixedText},   {0xFF, 0xFF, "fcos;", kFixedText},
};
const OpEntry kX87RegD9[8] = {Ops("fld ", kFormStM), kNone, Ops("fst ", kFormStM), Ops("fstp ", kFormStM),
                              kNone, kNone, kNone, kNone};
const OpEntry kX87RegDA[8] = {Ops("fiadd ", kFormStM), Ops("fimul ", kFormStM), kNone, kNone,
                              Ops("fisub ", kFormStM), Ops("fisubr ", kFormStM),
                              Ops("fidiv ", kFormStM), Ops("fidivr ", kFormStM)};
const X87Range kX87RangesDB[] = {{0xF0, 0xF7, "fcomi ", kFormStM}, {0xE8, 0xEF, "fucomi ", kFormStM}};
const OpEntry kX87RegDB[8] = {Ops("fild ", kFormStM), Ops("fisttp ", kFormStM), Ops("fist ", kFormStM),
                              Ops("fistp ", kFormStM), kNone, kNone, kNone, kNone};
// Without these ranges DC C1 would take reg 0 in kX87RegDC and print "dfadd ", the name used with
// memory. D0 to DF match no range and have reg 2 or 3, which are empty, so they fail.
const X87Range kX87RangesDC[] = {
    {0xC0, 0xC7, "fadd ", kFormStMSt0},  {0xC8, 0xCF, "fmul ", kFormStMSt0},
    {0xE0, 0xE7, "fsubr ", kFormStMSt0}, {0xE8, 0xEF, "fsub ", kFormStMSt0},
    {0xF0, 0xF7, "fdivr ", kFormStMSt0}, {0xF8, 0xFF, "fdiv ", kFormStMSt0},
};
const OpEntry kX87RegDC[8] = {Ops("dfadd ", kFormStM), Ops("dfmul ", kFormStM), kNone, kNone,
                              Ops("dfsub ", kFormStM), Ops("dfsubr ", kFormStM),
                              Ops("dfdiv ", kFormStM), Ops("dfdivr ", kFormStM)};
const X87Range kX87RangesDD[] = {{0xD0, 0xD7, "fst ", kFormStM}, {0xD8, 0xDF, "fstp ", kFormStM}};
const OpEntry kX87RegDD[8] = {Ops("dfld ", kFormStM), kNone, Ops("dfst ", kFormStM), Ops("dfstp ", kFormStM),
                              kNone, kNone, kNone, kNone};
// DE C1 prints "faddp;" and DE C2 prints faddp with st(2) and st(0), because the six single bytes
// come before the ranges that contain them.
const X87Range kX87RangesDE[] = {
    {0xC1, 0xC1, "faddp;", kFixedText},   {0xC9, 0xC9, "fmulp;", kFixedText},
    {0xE1, 0xE1, "fsubrp;", kFixedText},  {0xE9, 0xE9, "fsubp;", kFixedText},
    {0xF1, 0xF1, "fdivrp;", kFixedText},  {0xF9, 0xF9, "fdivp;", kFixedText},
    {0xC0, 0xC7, "faddp ", kFormStMSt0},  {0xC8, 0xCF, "fmulp ", kFormStMSt0},
    {0xE0, 0xE7, "fsubrp ", kFormStMSt0}, {0xE8, 0xEF, "fsubp ", kFormStMSt0},
    {0xF0, 0xF7, "fdivrp ", kFormStMSt0}, {0xF8, 0xFF, "fdivp ", kFormStMSt0},
};
const X87Range kX87RangesDF[] = {{0xF0, 0xF7, "fcomip ", kFormStM}, {0xE8, 0xEF, "fucomip ", kFormStM}};

template <size_t N>
constexpr X87Table X87(const X87Range (&ranges)[N], const OpEntry* regGroup) {
  return {ranges, static_cast<int>(N), regGroup};
}

// Indexed by opcode minus 0xD8, so the rows must stay in the order D8 to DF. DE and DF have no reg
// group: a second byte outside their ranges fails, memory operands included.
const X87Table kX87Tables[8] = {
    {nullptr, 0, kX87RegD8},     X87(kX87RangesD9, kX87RegD9), {nullptr, 0, kX87RegDA},
    X87(kX87RangesDB, kX87RegDB), X87(kX87RangesDC, kX87RegDC), X87(kX87RangesDD, kX87RegDD),
    X87(kX87RangesDE, nullptr),   X87(kX87RangesDF, nullptr),
};

}  // namespace

// A uint8_t index cannot pass the end of a 256-entry table, so these lookups need no bounds check.
const OpEntry& OneByteEntry(uint8_t b0) { return OneByteTable()[b0]; }
const OpEntry& TwoByteEntry(uint8_t b1) { return TwoByteTable()[b1]; }
const OpEntry& Prefix66Entry(uint8_t b2) { return Prefix66Table()[b2]; }
const OpEntry& PrefixF2Entry(uint8_t b2) { return PrefixF2Table()[b2]; }
const OpEntry& PrefixF3Entry(uint8_t b2) { return PrefixF3Table()[b2]; }
// For DD, 0xDD - 0xD8 is 5, the kX87RangesDD row. The mask keeps the index within 0 to 7 whatever
// the byte is.
const X87Table& X87Entry(uint8_t b0) { return kX87Tables[(b0 - 0xD8) & 7]; }

}  // namespace listing
