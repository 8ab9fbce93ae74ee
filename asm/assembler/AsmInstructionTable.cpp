/*
 * Turns a static list of x86 instruction rows into the table an assembler matches mnemonics and
 * operands against. Each row's encoding text is parsed once into a list of small steps, and the
 * table keeps those steps rather than the text. The constructor groups rows by mnemonic: a
 * mnemonic holds indices into one shared list of forms, in row order. Get hands out a single
 * process-wide instance, built on its first call, and FindMnemonic turns a name into an index into
 * the mnemonic list. An instruction is added by adding a row, unless its bytes need a token that
 * the parser does not know.
 */
#include "asm/assembler/AsmInstructionTable.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace {

// One source row: a mnemonic, one operand form it accepts, the context in which that form applies,
// and its bytes as text. A mnemonic with several forms has several rows, and their order carries
// meaning: add with two registers fits both the 03 /r row and the 01 /R row, so the one listed
// first is tried first. Put a new row where it should rank among the rows of the same mnemonic.
struct SFormRow {
  // Lower case in each row, and the key by which the constructor groups rows. Synonyms such as jb,
  // jnae and jc are separate mnemonics that repeat the same bytes. The x87 names with a leading d
  // share the register encodings of their plain twins and differ in the memory row, where there is
  // one: fadd uses D8 /0 for a 32-bit operand, dfadd uses DC /0 for a 64-bit one.
  const char* mnemonic;
  // Must agree with the encoding text, since the parser sees only the text and cannot compare the
  // two. A text with /r or /R refers to a second operand, so it belongs with a form of at least
  // two operands, and id belongs with a form that has a 32-bit immediate.
  AsmOperandForm form;
  // Only cmp and mov split by context. Under C_64 they list 32-bit and 64-bit forms apart, the
  // latter with the 48 prefix; under C_NOT64 a single R3264 form takes their place and has no
  // prefix. The remaining rows, including the two CL rows of mov, use C_ANY.
  AsmFormContext context;
  // Bytes in hex; "XX+r" adds the first register, "XX+i" the x87 index; "/d" ModRM with reg field
  // d and r/m first, "/ds" the same with r/m second; "/r" reg first, r/m second; "/R" reg second,
  // r/m first; "/F" reg and r/m first; "id", "ib", "iq" immediates; "rel" a label displacement.
  // "A | B": A for a register operand, B for a memory operand.
  const char* encoding;
};

// Every mnemonic with its operand forms in the order they are tried.
const SFormRow kRows[] = {
    {"add",        F_R32M_IMM32,        C_ANY,    "81 /0 id"},
    {"add",        F_R32_R32M,          C_ANY,    "03 /r"},
    {"add",        F_R32M_R32,          C_ANY,    "01 /R"},
    {"or",         F_R32M_IMM32,        C_ANY,    "81 /1 id"},
    {"or",         F_R32_R32M,          C_ANY,    "0B /r"},
    {"or",         F_R32M_R32,          C_ANY,    "09 /R"},
    {"and",        F_R32M_IMM32,        C_ANY,    "81 /4 id"},
    {"and",        F_R32_R32M,          C_ANY,    "23 /r"},
    {"and",        F_R32M_R32,          C_ANY,    "21 /R"},
    {"sub",        F_R32M_IMM32,        C_ANY,    "81 /5 id"},
    {"sub",        F_R32_R32M,          C_ANY,    "2B /r"},
    {"sub",        F_R32M_R32,          C_ANY,    "29 /R"},
    {"xor",        F_R32M_IMM32,        C_ANY,    "81 /6 id"},
    {"xor",        F_R32_R32M,          C_ANY,    "33 /r"},
    {"xor",        F_R32M_R32,          C_ANY,    "31 /R"},
    {"test",       F_R32M_IMM32,        C_ANY,    "F7 /0 id"},
    {"test",       F_R32M_R32,          C_ANY,    "85 /R"},
    {"cmp",        F_R32M_IMM32,        C_64,     "81 /7 id"},
    {"cmp",        F_R32_R32M,          C_64,     "3B /r"},
    {"cmp",        F_R32M_R32,          C_64,     "39 /R"},
    {"cmp",        F_R64M_IMM32,        C_64,     "48 81 /7 id"},
    {"cmp",        F_R64_R64M,          C_64,     "48 3B /r"},
    {"cmp",        F_R64M_R64,          C_64,     "48 39 /R"},
    {"cmp",        F_R3264M_IMM32,      C_NOT64,  "81 /7 id"},
    {"cmp",        F_R3264_R3264M,      C_NOT64,  "3B /r"},
    {"cmp",        F_R3264M_R3264,      C_NOT64,  "39 /R"},
    {"mov",        F_CL_R32M,           C_ANY,    "8A /1s"},
    {"mov",        F_R32M_CL,           C_ANY,    "88 /1"},
    {"mov",        F_R32M_IMM32,        C_64,     "C7 /0 id"},
    {"mov",        F_R32_R32M,          C_64,     "8B /r"},
    {"mov",        F_R32M_R32,          C_64,     "89 /R"},
    {"mov",        F_R64_IMM64,         C_64,     "48 B8+r iq"},
    {"mov",        F_R64_R64M,          C_64,     "48 8B /r"},
    {"mov",        F_R64M_R64,          C_64,     "48 89 /R"},
    {"mov",        F_R3264M_IMM32,      C_NOT64,  "C7 /0 id"},
    {"mov",        F_R3264_R3264M,      C_NOT64,  "8B /r"},
    {"mov",        F_R3264M_R3264,      C_NOT64,  "89 /R"},
    {"xchg",       F_R32_R32M,          C_ANY,    "87 /r"},
    {"xchg",       F_R32M_R32,          C_ANY,    "87 /R"},
    {"xchg",       F_R64_R64M,          C_ANY,    "48 87 /r"},
    {"xchg",       F_R64M_R64,          C_ANY,    "48 87 /R"},
    {"movsxd",     F_R32_R32M,          C_ANY,    "63 /r"},
    {"movsxd",     F_R64_R32M,          C_ANY,    "48 63 /r"},
    {"imul",       F_R32M,              C_ANY,    "F7 /5"},
    {"imul",       F_R32_IMM32,         C_ANY,    "69 /F id"},
    {"imul",       F_R32_R32M,          C_ANY,    "0F AF /r"},
    {"imul",       F_R32_R32M_IMM32,    C_ANY,    "69 /r id"},
    {"dec",        F_R32M,              C_ANY,    "FF /1"},
    {"inc",        F_R32M,              C_ANY,    "FF /0"},
    {"mul",        F_R32M,              C_ANY,    "F7 /4"},
    {"idiv",       F_R32M,              C_ANY,    "F7 /7"},
    {"sal",        F_R32M_IMM8,         C_ANY,    "C1 /4 ib"},
    {"sal",        F_R32M_CL,           C_ANY,    "D3 /4"},
    {"sar",        F_R32M_IMM8,         C_ANY,    "C1 /7 ib"},
    {"sar",        F_R32M_CL,           C_ANY,    "D3 /7"},
    {"shl",        F_R32M_IMM8,         C_ANY,    "C1 /4 ib"},
    {"shl",        F_R32M_CL,           C_ANY,    "D3 /4"},
    {"shr",        F_R32M_IMM8,         C_ANY,    "C1 /5 ib"},
    {"shr",        F_R32M_CL,           C_ANY,    "D3 /5"},
    {"cdq",        F_NONE,              C_ANY,    "99"},
    {"rdtsc",      F_NONE,              C_ANY,    "0F 31"},
    {"ret",        F_NONE,              C_ANY,    "C3"},
    {"push",       F_IMM32,             C_ANY,    "68 id"},
    {"push",       F_R3264M,            C_ANY,    "50+r | FF /6"},
    {"pop",        F_R3264M,            C_ANY,    "58+r | 8F /0"},
    {"call",       F_LABEL,             C_ANY,    "E8 rel"},
    {"call",       F_IMM32,             C_ANY,    "E8 id"},
    {"call",       F_R3264M,            C_ANY,    "FF /2"},
    {"jmp",        F_LABEL,             C_ANY,    "E9 rel"},
    {"jmp",        F_IMM32,             C_ANY,    "E9 id"},
    {"jmp",        F_R32M,              C_ANY,    "FF /4"},
    {"jo",         F_LABEL,             C_ANY,    "0F 80 rel"},
    {"jo",         F_IMM32,             C_ANY,    "0F 80 id"},
    {"jno",        F_LABEL,             C_ANY,    "0F 81 rel"},
    {"jno",        F_IMM32,             C_ANY,    "0F 81 id"},
    {"jb",         F_LABEL,             C_ANY,    "0F 82 rel"},
    {"jb",         F_IMM32,             C_ANY,    "0F 82 id"},
    {"jnae",       F_LABEL,             C_ANY,    "0F 82 rel"},
    {"jnae",       F_IMM32,             C_ANY,    "0F 82 id"},
    {"jc",         F_LABEL,             C_ANY,    "0F 82 rel"},
    {"jc",         F_IMM32,             C_ANY,    "0F 82 id"},
    {"jae",        F_LABEL,             C_ANY,    "0F 83 rel"},
    {"jae",        F_IMM32,             C_ANY,    "0F 83 id"},
    {"jnb",        F_LABEL,             C_ANY,    "0F 83 rel"},
    {"jnb",        F_IMM32,             C_ANY,    "0F 83 id"},
    {"jnc",        F_LABEL,             C_ANY,    "0F 83 rel"},
    {"jnc",        F_IMM32,             C_ANY,    "0F 83 id"},
    {"je",         F_LABEL,             C_ANY,    "0F 84 rel"},
    {"je",         F_IMM32,             C_ANY,    "0F 84 id"},
    {"jz",         F_LABEL,             C_ANY,    "0F 84 rel"},
    {"jz",         F_IMM32,             C_ANY,    "0F 84 id"},
    {"jne",        F_LABEL,             C_ANY,    "0F 85 rel"},
    {"jne",        F_IMM32,             C_ANY,    "0F 85 id"},
    {"jnz",        F_LABEL,             C_ANY,    "0F 85 rel"},
    {"jnz",        F_IMM32,             C_ANY,    "0F 85 id"},
    {"jbe",        F_LABEL,             C_ANY,    "0F 86 rel"},
    {"jbe",        F_IMM32,             C_ANY,    "0F 86 id"},
    {"jna",        F_LABEL,             C_ANY,    "0F 86 rel"},
    {"jna",        F_IMM32,             C_ANY,    "0F 86 id"},
    {"ja",         F_LABEL,             C_ANY,    "0F 87 rel"},
    {"ja",         F_IMM32,             C_ANY,    "0F 87 id"},
    {"jnbe",       F_LABEL,             C_ANY,    "0F 87 rel"},
    {"jnbe",       F_IMM32,             C_ANY,    "0F 87 id"},
    {"js",         F_LABEL,             C_ANY,    "0F 88 rel"},
    {"js",         F_IMM32,             C_ANY,    "0F 88 id"},
    {"jns",        F_LABEL,             C_ANY,    "0F 89 rel"},
    {"jns",        F_IMM32,             C_ANY,    "0F 89 id"},
    {"jp",         F_LABEL,             C_ANY,    "0F 8A rel"},
    {"jp",         F_IMM32,             C_ANY,    "0F 8A id"},
    {"jnp",        F_LABEL,             C_ANY,    "0F 8B rel"},
    {"jnp",        F_IMM32,             C_ANY,    "0F 8B id"},
    {"jl",         F_LABEL,             C_ANY,    "0F 8C rel"},
    {"jl",         F_IMM32,             C_ANY,    "0F 8C id"},
    {"jnge",       F_LABEL,             C_ANY,    "0F 8C rel"},
    {"jnge",       F_IMM32,             C_ANY,    "0F 8C id"},
    {"jge",        F_LABEL,             C_ANY,    "0F 8D rel"},
    {"jge",        F_IMM32,             C_ANY,    "0F 8D id"},
    {"jnl",        F_LABEL,             C_ANY,    "0F 8D rel"},
    {"jnl",        F_IMM32,             C_ANY,    "0F 8D id"},
    {"jle",        F_LABEL,             C_ANY,    "0F 8E rel"},
    {"jle",        F_IMM32,             C_ANY,    "0F 8E id"},
    {"jng",        F_LABEL,             C_ANY,    "0F 8E rel"},
    {"jng",        F_IMM32,             C_ANY,    "0F 8E id"},
    {"jg",         F_LABEL,             C_ANY,    "0F 8F rel"},
    {"jg",         F_IMM32,             C_ANY,    "0F 8F id"},
    {"jnle",       F_LABEL,             C_ANY,    "0F 8F rel"},
    {"jnle",       F_IMM32,             C_ANY,    "0F 8F id"},
    {"cmovo",      F_R32_R32M,          C_ANY,    "0F 40 /r"},
    {"cmovno",     F_R32_R32M,          C_ANY,    "0F 41 /r"},
    {"cmovb",      F_R32_R32M,          C_ANY,    "0F 42 /r"},
    {"cmovnae",    F_R32_R32M,          C_ANY,    "0F 42 /r"},
    {"cmovc",      F_R32_R32M,          C_ANY,    "0F 42 /r"},
    {"cmovae",     F_R32_R32M,          C_ANY,    "0F 43 /r"},
    {"cmovnb",     F_R32_R32M,          C_ANY,    "0F 43 /r"},
    {"cmovnc",     F_R32_R32M,          C_ANY,    "0F 43 /r"},
    {"cmove",      F_R32_R32M,          C_ANY,    "0F 44 /r"},
    {"cmovz",      F_R32_R32M,          C_ANY,    "0F 44 /r"},
    {"cmovne",     F_R32_R32M,          C_ANY,    "0F 45 /r"},
    {"cmovnz",     F_R32_R32M,          C_ANY,    "0F 45 /r"},
    {"cmovbe",     F_R32_R32M,          C_ANY,    "0F 46 /r"},
    {"cmovna",     F_R32_R32M,          C_ANY,    "0F 46 /r"},
    {"cmova",      F_R32_R32M,          C_ANY,    "0F 47 /r"},
    {"cmovnbe",    F_R32_R32M,          C_ANY,    "0F 47 /r"},
    {"cmovs",      F_R32_R32M,          C_ANY,    "0F 48 /r"},
    {"cmovns",     F_R32_R32M,          C_ANY,    "0F 49 /r"},
    {"cmovp",      F_R32_R32M,          C_ANY,    "0F 4A /r"},
    {"cmovpe",     F_R32_R32M,          C_ANY,    "0F 4A /r"},
    {"cmovnp",     F_R32_R32M,          C_ANY,    "0F 4B /r"},
    {"cmovpo",     F_R32_R32M,          C_ANY,    "0F 4B /r"},
    {"cmovl",      F_R32_R32M,          C_ANY,    "0F 4C /r"},
    {"cmovnge",    F_R32_R32M,          C_ANY,    "0F 4C /r"},
    {"cmovge",     F_R32_R32M,          C_ANY,    "0F 4D /r"},
    {"cmovnl",     F_R32_R32M,          C_ANY,    "0F 4D /r"},
    {"cmovle",     F_R32_R32M,          C_ANY,    "0F 4E /r"},
    {"cmovng",     F_R32_R32M,          C_ANY,    "0F 4E /r"},
    {"cmovg",      F_R32_R32M,          C_ANY,    "0F 4F /r"},
    {"cmovnle",    F_R32_R32M,          C_ANY,    "0F 4F /r"},
    {"addps",      F_XMM_XMMM,          C_ANY,    "0F 58 /r"},
    {"addpd",      F_XMM_XMMM,          C_ANY,    "66 0F 58 /r"},
    {"subps",      F_XMM_XMMM,          C_ANY,    "0F 5C /r"},
    {"subpd",      F_XMM_XMMM,          C_ANY,    "66 0F 5C /r"},
    {"mulps",      F_XMM_XMMM,          C_ANY,    "0F 59 /r"},
    {"mulpd",      F_XMM_XMMM,          C_ANY,    "66 0F 59 /r"},
    {"divps",      F_XMM_XMMM,          C_ANY,    "0F 5E /r"},
    {"divpd",      F_XMM_XMMM,          C_ANY,    "66 0F 5E /r"},
    {"minps",      F_XMM_XMMM,          C_ANY,    "0F 5D /r"},
    {"minpd",      F_XMM_XMMM,          C_ANY,    "66 0F 5D /r"},
    {"maxps",      F_XMM_XMMM,          C_ANY,    "0F 5F /r"},
    {"maxpd",      F_XMM_XMMM,          C_ANY,    "66 0F 5F /r"},
    {"sqrtps",     F_XMM_XMMM,          C_ANY,    "0F 51 /r"},
    {"sqrtpd",     F_XMM_XMMM,          C_ANY,    "66 0F 51 /r"},
    {"andps",      F_XMM_XMMM,          C_ANY,    "0F 54 /r"},
    {"andpd",      F_XMM_XMMM,          C_ANY,    "66 0F 54 /r"},
    {"andnps",     F_XMM_XMMM,          C_ANY,    "0F 55 /r"},
    {"andnpd",     F_XMM_XMMM,          C_ANY,    "66 0F 55 /r"},
    {"orps",       F_XMM_XMMM,          C_ANY,    "0F 56 /r"},
    {"orpd",       F_XMM_XMMM,          C_ANY,    "66 0F 56 /r"},
    {"xorps",      F_XMM_XMMM,          C_ANY,    "0F 57 /r"},
    {"xorpd",      F_XMM_XMMM,          C_ANY,    "66 0F 57 /r"},
    {"comis",      F_XMM_XMMM,          C_ANY,    "0F 2F /r"},
    {"comid",      F_XMM_XMMM,          C_ANY,    "66 0F 2F /r"},
    {"ucomis",     F_XMM_XMMM,          C_ANY,    "0F 2E /r"},
    {"ucomid",     F_XMM_XMMM,          C_ANY,    "66 0F 2E /r"},
    {"rcpps",      F_XMM_XMMM,          C_ANY,    "0F 53 /r"},
    {"unpcklps",   F_XMM_XMMM,          C_ANY,    "0F 14 /r"},
    {"unpckhps",   F_XMM_XMMM,          C_ANY,    "0F 15 /r"},
    {"paddd",      F_XMM_XMMM,          C_ANY,    "66 0F FE /r"},
    {"psubd",      F_XMM_XMMM,          C_ANY,    "66 0F FA /r"},
    {"pmuludq",    F_XMM_XMMM,          C_ANY,    "66 0F F4 /r"},
    {"pand",       F_XMM_XMMM,          C_ANY,    "66 0F DB /r"},
    {"pandn",      F_XMM_XMMM,          C_ANY,    "66 0F DF /r"},
    {"por",        F_XMM_XMMM,          C_ANY,    "66 0F EB /r"},
    {"pxor",       F_XMM_XMMM,          C_ANY,    "66 0F EF /r"},
    {"pcmpeqd",    F_XMM_XMMM,          C_ANY,    "66 0F 76 /r"},
    {"pcmpgtd",    F_XMM_XMMM,          C_ANY,    "66 0F 66 /r"},
    {"cvtdq2ps",   F_XMM_XMMM,          C_ANY,    "0F 5B /r"},
    {"cvtdq2pd",   F_XMM_XMMM,          C_ANY,    "F3 0F E6 /r"},
    {"cvtps2dq",   F_XMM_XMMM,          C_ANY,    "66 0F 5B /r"},
    {"cvttps2dq",  F_XMM_XMMM,          C_ANY,    "F3 0F 5B /r"},
    {"cvtpd2dq",   F_XMM_XMMM,          C_ANY,    "F2 0F E6 /r"},
    {"cvttpd2dq",  F_XMM_XMMM,          C_ANY,    "66 0F E6 /r"},
    {"cvtps2pd",   F_XMM_XMMM,          C_ANY,    "0F 5A /r"},
    {"cvtpd2ps",   F_XMM_XMMM,          C_ANY,    "66 0F 5A /r"},
    {"cvtss2sd",   F_XMM_XMMM,          C_ANY,    "F3 0F 5A /r"},
    {"cvtsd2ss",   F_XMM_XMMM,          C_ANY,    "F2 0F 5A /r"},
    {"cmpeqps",    F_XMM_XMMM,          C_ANY,    "0F C2 /r 00"},
    {"cmpeqpd",    F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 00"},
    {"cmpltps",    F_XMM_XMMM,          C_ANY,    "0F C2 /r 01"},
    {"cmpltpd",    F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 01"},
    {"cmpleps",    F_XMM_XMMM,          C_ANY,    "0F C2 /r 02"},
    {"cmplepd",    F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 02"},
    {"cmpunordps", F_XMM_XMMM,          C_ANY,    "0F C2 /r 03"},
    {"cmpunordpd", F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 03"},
    {"cmpneqps",   F_XMM_XMMM,          C_ANY,    "0F C2 /r 04"},
    {"cmpneqpd",   F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 04"},
    {"cmpnltps",   F_XMM_XMMM,          C_ANY,    "0F C2 /r 05"},
    {"cmpgteps",   F_XMM_XMMM,          C_ANY,    "0F C2 /r 05"},
    {"cmpnltpd",   F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 05"},
    {"cmpgtepd",   F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 05"},
    {"cmpnleps",   F_XMM_XMMM,          C_ANY,    "0F C2 /r 06"},
    {"cmpgtps",    F_XMM_XMMM,          C_ANY,    "0F C2 /r 06"},
    {"cmpnlepd",   F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 06"},
    {"cmpgtpd",    F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 06"},
    {"cmpordps",   F_XMM_XMMM,          C_ANY,    "0F C2 /r 07"},
    {"cmpordpd",   F_XMM_XMMM,          C_ANY,    "66 0F C2 /r 07"},
    {"cmpps",      F_XMM_XMMM_PRED,     C_ANY,    "0F C2 /r ib"},
    {"cmppd",      F_XMM_XMMM_PRED,     C_ANY,    "66 0F C2 /r ib"},
    {"shufps",     F_XMM_XMMM_IMM8,     C_ANY,    "0F C6 /r ib"},
    {"shufpd",     F_XMM_XMMM_IMM8,     C_ANY,    "66 0F C6 /r ib"},
    {"pslld",      F_XMM_XMMM,          C_ANY,    "66 0F F2 /r"},
    {"pslld",      F_XMM_IMM8,          C_ANY,    "66 0F 72 /6 ib"},
    {"psrld",      F_XMM_XMMM,          C_ANY,    "66 0F D2 /r"},
    {"psrld",      F_XMM_IMM8,          C_ANY,    "66 0F 72 /2 ib"},
    {"psrad",      F_XMM_XMMM,          C_ANY,    "66 0F E2 /r"},
    {"psrad",      F_XMM_IMM8,          C_ANY,    "66 0F 72 /4 ib"},
    {"cvtsi2ss",   F_XMM_R32M,          C_ANY,    "F3 0F 2A /r"},
    {"cvtsi2sd",   F_XMM_R32M,          C_ANY,    "F2 0F 2A /r"},
    {"cvtss2si",   F_R32_XMMM,          C_ANY,    "F3 0F 2D /r"},
    {"cvttss2si",  F_R32_XMMM,          C_ANY,    "F3 0F 2C /r"},
    {"cvtsd2si",   F_R32_XMMM,          C_ANY,    "F2 0F 2D /r"},
    {"cvttsd2si",  F_R32_XMMM,          C_ANY,    "F2 0F 2C /r"},
    {"movaps",     F_XMM_XMMM,          C_ANY,    "0F 28 /r"},
    {"movaps",     F_XMMM_XMM,          C_ANY,    "0F 29 /R"},
    {"movapd",     F_XMM_XMMM,          C_ANY,    "66 0F 28 /r"},
    {"movapd",     F_XMMM_XMM,          C_ANY,    "66 0F 29 /R"},
    {"movups",     F_XMM_XMMM,          C_ANY,    "0F 10 /r"},
    {"movups",     F_XMMM_XMM,          C_ANY,    "0F 11 /R"},
    {"movupd",     F_XMM_XMMM,          C_ANY,    "66 0F 10 /r"},
    {"movupd",     F_XMMM_XMM,          C_ANY,    "66 0F 11 /R"},
    {"movss",      F_XMM_XMMM,          C_ANY,    "F3 0F 10 /r"},
    {"movss",      F_XMMM_XMM,          C_ANY,    "F3 0F 11 /R"},
    {"movsd",      F_XMM_XMMM,          C_ANY,    "F2 0F 10 /r"},
    {"movsd",      F_M_XMM,             C_ANY,    "F2 0F 11 /R"},
    {"movhlps",    F_XMM_XMM,           C_ANY,    "0F 12 /r"},
    {"movlhps",    F_XMM_XMM,           C_ANY,    "0F 16 /r"},
    {"movlps",     F_XMM_M,             C_ANY,    "0F 12 /r"},
    {"movlps",     F_M_XMM,             C_ANY,    "0F 13 /R"},
    {"movhps",     F_XMM_M,             C_ANY,    "0F 16 /r"},
    {"movhps",     F_M_XMM,             C_ANY,    "0F 17 /R"},
    {"movlpd",     F_XMM_M,             C_ANY,    "66 0F 12 /r"},
    {"movlpd",     F_M_XMM,             C_ANY,    "66 0F 13 /R"},
    {"movhpd",     F_XMM_M,             C_ANY,    "66 0F 16 /r"},
    {"movhpd",     F_M_XMM,             C_ANY,    "66 0F 17 /R"},
    {"movd",       F_XMM_R32M,          C_ANY,    "66 0F 6E /r"},
    {"movd",       F_R32M_XMM,          C_ANY,    "66 0F 7E /R"},
    {"fld1",       F_NONE,              C_ANY,    "D9 E8"},
    {"fldl2t",     F_NONE,              C_ANY,    "D9 E9"},
    {"fldl2e",     F_NONE,              C_ANY,    "D9 EA"},
    {"fldpi",      F_NONE,              C_ANY,    "D9 EB"},
    {"fldlg2",     F_NONE,              C_ANY,    "D9 EC"},
    {"fldln2",     F_NONE,              C_ANY,    "D9 ED"},
    {"fldz",       F_NONE,              C_ANY,    "D9 EE"},
    {"fsqrt",      F_NONE,              C_ANY,    "D9 FA"},
    {"frndint",    F_NONE,              C_ANY,    "D9 FC"},
    {"fsin",       F_NONE,              C_ANY,    "D9 FE"},
    {"f2xm1",      F_NONE,              C_ANY,    "D9 F0"},
    {"fyl2x",      F_NONE,              C_ANY,    "D9 F1"},
    {"fptan",      F_NONE,              C_ANY,    "D9 F2"},
    {"fxtract",    F_NONE,              C_ANY,    "D9 F4"},
    {"fprem1",     F_NONE,              C_ANY,    "D9 F5"},
    {"fprem",      F_NONE,              C_ANY,    "D9 F8"},
    {"fyl2xp1",    F_NONE,              C_ANY,    "D9 F9"},
    {"fsincos",    F_NONE,              C_ANY,    "D9 FB"},
    {"fscale",     F_NONE,              C_ANY,    "D9 FD"},
    {"fcos",       F_NONE,              C_ANY,    "D9 FF"},
    {"fadd",       F_NONE,              C_ANY,    "DE C1"},
    {"fadd",       F_STI,               C_ANY,    "D8 C0+i"},
    {"fadd",       F_ST0_STI,           C_ANY,    "D8 C0+i"},
    {"fadd",       F_STI_ST0,           C_ANY,    "DC C0+i"},
    {"fadd",       F_M,                 C_ANY,    "D8 /0"},
    {"dfadd",      F_NONE,              C_ANY,    "DE C1"},
    {"dfadd",      F_STI,               C_ANY,    "D8 C0+i"},
    {"dfadd",      F_ST0_STI,           C_ANY,    "D8 C0+i"},
    {"dfadd",      F_STI_ST0,           C_ANY,    "DC C0+i"},
    {"dfadd",      F_M,                 C_ANY,    "DC /0"},
    {"fmul",       F_NONE,              C_ANY,    "DE C9"},
    {"fmul",       F_STI,               C_ANY,    "D8 C8+i"},
    {"fmul",       F_ST0_STI,           C_ANY,    "D8 C8+i"},
    {"fmul",       F_STI_ST0,           C_ANY,    "DC C8+i"},
    {"fmul",       F_M,                 C_ANY,    "D8 /1"},
    {"dfmul",      F_NONE,              C_ANY,    "DE C9"},
    {"dfmul",      F_STI,               C_ANY,    "D8 C8+i"},
    {"dfmul",      F_ST0_STI,           C_ANY,    "D8 C8+i"},
    {"dfmul",      F_STI_ST0,           C_ANY,    "DC C8+i"},
    {"dfmul",      F_M,                 C_ANY,    "DC /1"},
    {"fsub",       F_NONE,              C_ANY,    "DE E9"},
    {"fsub",       F_STI,               C_ANY,    "D8 E0+i"},
    {"fsub",       F_ST0_STI,           C_ANY,    "D8 E0+i"},
    {"fsub",       F_STI_ST0,           C_ANY,    "DC E8+i"},
    {"fsub",       F_M,                 C_ANY,    "D8 /4"},
    {"dfsub",      F_NONE,              C_ANY,    "DE E9"},
    {"dfsub",      F_STI,               C_ANY,    "D8 E0+i"},
    {"dfsub",      F_ST0_STI,           C_ANY,    "D8 E0+i"},
    {"dfsub",      F_STI_ST0,           C_ANY,    "DC E8+i"},
    {"dfsub",      F_M,                 C_ANY,    "DC /4"},
    {"fsubr",      F_NONE,              C_ANY,    "DE E1"},
    {"fsubr",      F_STI,               C_ANY,    "D8 E8+i"},
    {"fsubr",      F_ST0_STI,           C_ANY,    "D8 E8+i"},
    {"fsubr",      F_STI_ST0,           C_ANY,    "DC E0+i"},
    {"fsubr",      F_M,                 C_ANY,    "D8 /5"},
    {"dfsubr",     F_NONE,              C_ANY,    "DE E1"},
    {"dfsubr",     F_STI,               C_ANY,    "D8 E8+i"},
    {"dfsubr",     F_ST0_STI,           C_ANY,    "D8 E8+i"},
    {"dfsubr",     F_STI_ST0,           C_ANY,    "DC E0+i"},
    {"dfsubr",     F_M,                 C_ANY,    "DC /5"},
    {"fdiv",       F_NONE,              C_ANY,    "DE F9"},
    {"fdiv",       F_STI,               C_ANY,    "D8 F0+i"},
    {"fdiv",       F_ST0_STI,           C_ANY,    "D8 F0+i"},
    {"fdiv",       F_STI_ST0,           C_ANY,    "DC F8+i"},
    {"fdiv",       F_M,                 C_ANY,    "D8 /6"},
    {"dfdiv",      F_NONE,              C_ANY,    "DE F9"},
    {"dfdiv",      F_STI,               C_ANY,    "D8 F0+i"},
    {"dfdiv",      F_ST0_STI,           C_ANY,    "D8 F0+i"},
    {"dfdiv",      F_STI_ST0,           C_ANY,    "DC F8+i"},
    {"dfdiv",      F_M,                 C_ANY,    "DC /6"},
    {"fdivr",      F_NONE,              C_ANY,    "DE F1"},
    {"fdivr",      F_STI,               C_ANY,    "D8 F8+i"},
    {"fdivr",      F_ST0_STI,           C_ANY,    "D8 F8+i"},
    {"fdivr",      F_STI_ST0,           C_ANY,    "DC F0+i"},
    {"fdivr",      F_M,                 C_ANY,    "D8 /7"},
    {"dfdivr",     F_NONE,              C_ANY,    "DE F1"},
    {"dfdivr",     F_STI,               C_ANY,    "D8 F8+i"},
    {"dfdivr",     F_ST0_STI,           C_ANY,    "D8 F8+i"},
    {"dfdivr",     F_STI_ST0,           C_ANY,    "DC F0+i"},
    {"dfdivr",     F_M,                 C_ANY,    "DC /7"},
    {"faddp",      F_NONE,              C_ANY,    "DE C1"},
    {"faddp",      F_STI_ST0,           C_ANY,    "DE C0+i"},
    {"dfaddp",     F_NONE,              C_ANY,    "DE C1"},
    {"dfaddp",     F_STI_ST0,           C_ANY,    "DE C0+i"},
    {"fmulp",      F_NONE,              C_ANY,    "DE C9"},
    {"fmulp",      F_STI_ST0,           C_ANY,    "DE C8+i"},
    {"dfmulp",     F_NONE,              C_ANY,    "DE C9"},
    {"dfmulp",     F_STI_ST0,           C_ANY,    "DE C8+i"},
    {"fsubp",      F_NONE,              C_ANY,    "DE E9"},
    {"fsubp",      F_STI_ST0,           C_ANY,    "DE E8+i"},
    {"dfsubp",     F_NONE,              C_ANY,    "DE E9"},
    {"dfsubp",     F_STI_ST0,           C_ANY,    "DE E8+i"},
    {"fsubrp",     F_NONE,              C_ANY,    "DE E1"},
    {"fsubrp",     F_STI_ST0,           C_ANY,    "DE E0+i"},
    {"dfsubrp",    F_NONE,              C_ANY,    "DE E1"},
    {"dfsubrp",    F_STI_ST0,           C_ANY,    "DE E0+i"},
    {"fdivp",      F_NONE,              C_ANY,    "DE F9"},
    {"fdivp",      F_STI_ST0,           C_ANY,    "DE F8+i"},
    {"dfdivp",     F_NONE,              C_ANY,    "DE F9"},
    {"dfdivp",     F_STI_ST0,           C_ANY,    "DE F8+i"},
    {"fdivrp",     F_NONE,              C_ANY,    "DE F1"},
    {"fdivrp",     F_STI_ST0,           C_ANY,    "DE F0+i"},
    {"dfdivrp",    F_NONE,              C_ANY,    "DE F1"},
    {"dfdivrp",    F_STI_ST0,           C_ANY,    "DE F0+i"},
    {"fiadd",      F_M,                 C_ANY,    "DA /0"},
    {"fimul",      F_M,                 C_ANY,    "DA /1"},
    {"fisub",      F_M,                 C_ANY,    "DA /4"},
    {"fisubr",     F_M,                 C_ANY,    "DA /5"},
    {"fidiv",      F_M,                 C_ANY,    "DA /6"},
    {"fidivr",     F_M,                 C_ANY,    "DA /7"},
    {"fld",        F_STI,               C_ANY,    "D9 C0+i"},
    {"fld",        F_M,                 C_ANY,    "D9 /0"},
    {"dfld",       F_STI,               C_ANY,    "D9 C0+i"},
    {"dfld",       F_M,                 C_ANY,    "DD /0"},
    {"fst",        F_STI,               C_ANY,    "DD D0+i"},
    {"fst",        F_M,                 C_ANY,    "D9 /2"},
    {"dfst",       F_STI,               C_ANY,    "DD D0+i"},
    {"dfst",       F_M,                 C_ANY,    "DD /2"},
    {"fstp",       F_STI,               C_ANY,    "DD D8+i"},
    {"fstp",       F_M,                 C_ANY,    "D9 /3"},
    {"dfstp",      F_STI,               C_ANY,    "DD D8+i"},
    {"dfstp",      F_M,                 C_ANY,    "DD /3"},
    {"fild",       F_M,                 C_ANY,    "DB /0"},
    {"fist",       F_M,                 C_ANY,    "DB /2"},
    {"fistp",      F_M,                 C_ANY,    "DB /3"},
    {"fisttp",     F_M,                 C_ANY,    "DB /1"},
    {"fcomi",      F_STI,               C_ANY,    "DB F0+i"},
    {"fcomi",      F_ST0_STI,           C_ANY,    "DB F0+i"},
    {"fcomip",     F_STI,               C_ANY,    "DF F0+i"},
    {"fcomip",     F_ST0_STI,           C_ANY,    "DF F0+i"},
    {"fucomi",     F_STI,               C_ANY,    "DB E8+i"},
    {"fucomi",     F_ST0_STI,           C_ANY,    "DB E8+i"},
    {"fucomip",    F_STI,               C_ANY,    "DF E8+i"},
    {"fucomip",    F_ST0_STI,           C_ANY,    "DF E8+i"},
    {"fxch",       F_NONE,              C_ANY,    "D9 C9"},
    {"fxch",       F_STI,               C_ANY,    "D9 C8+i"},
};

// Steps of an encoding text: tokens separated by blanks (read in place: the table is made at the
// first assembly of every process).
std::vector<SAsmEncodeStep> ParseSteps(std::string_view text) {
  // Walks the text once from left to right and appends one step per token, in the order in which
  // the bytes are to be written. For example "48 81 /7 id" becomes the byte 48, the byte 81, a
  // ModRM step with 7 in the reg field and the first operand in r/m, and a 32-bit immediate. The
  // caller has already cut the text at any "|", so that sign must not reach this function.
  std::vector<SAsmEncodeStep> steps;
  // At most one step a blank-separated token: one allocation.
  steps.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), ' ')) + 1);
  // Index of the first character not yet consumed.
  size_t at = 0;
  // Each round consumes one token. It cannot stall: after the blanks are skipped, the character at
  // the cursor is not a blank, so the next blank or the end of the text lies further on.
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    // This test has to follow the skipping of blanks. The register half of "50+r | FF /6" arrives
    // as "50+r " with a trailing blank, and without the test here that blank would lead to an
    // empty token, whose first character is read below.
    if (at >= text.size()) break;
    size_t end = text.find(' ', at);
    // The last token has no blank after it, so it runs to the end of the text.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(at, end - at);
    // The cursor stops on the blank itself, not behind it; the skip at the top of the next round
    // takes care of one or several blanks alike.
    at = end;
    // Starts as a plain byte, so a token of two hex digits needs only its value filled in below
    // and leaves the op as it is.
    SAsmEncodeStep step{E_BYTE};
    // The words are compared as whole tokens and before the hex branch, because that branch
    // accepts whatever is left without checking that it is made of hex digits. A new keyword
    // therefore needs its own test ahead of it.
    if (token == "id") {
      step.op = E_IMM32;
    } else if (token == "ib") {
      // Serves shift counts, shuffle selectors and the predicate of cmpps and cmppd alike; the
      // step says only that one byte follows, and the row's operand form says which operand it
      // belongs to.
      step.op = E_IMM8;
    } else if (token == "iq") {
      // Used by one row, the mov of a 64-bit constant into a register: "48 B8+r iq".
      step.op = E_IMM64;
    } else if (token == "rel") {
      // Direct calls and jumps come as pairs of rows with the same opcode, such as "E8 rel" for a
      // label and "E8 id" for a number. This op is what keeps the two apart once the text has been
      // parsed.
      step.op = E_REL;
    } else if (token[0] == '/') {
      // Whatever follows the slash decides two things: what goes into the reg field and which
      // operand goes into r/m.
      step.op = E_MODRM;
      // A lone "/" makes at() throw std::out_of_range instead of reading past the token. The case
      // of the letter matters in the tests below, as r and R mean opposite operand orders.
      char c = token.at(1);
      if (c == 'r') {
        // The load direction: in "03 /r" for add the destination is the first operand and sits in
        // the reg field, while the source, a register or memory, sits in r/m.
        step.reg = REG_FIRST;
        step.rm = RM_SECOND;
      } else if (c == 'R') {
        // The store direction: in "01 /R" for add the first operand may be memory, which only r/m
        // can express, so the source register moves to the reg field.
        step.reg = REG_SECOND;
        step.rm = RM_FIRST;
      } else if (c == 'F') {
        // Needed for the two-operand imul with a constant. Opcode 69 takes a destination and a
        // source besides the immediate, so naming the first operand in both fields makes it
        // multiply the register by the constant in place.
        step.reg = REG_FIRST;
        step.rm = RM_FIRST;
      } else {
        // A digit is a fixed value for the reg field, mostly an opcode extension: '5' - '0' gives
        // 5, which turns opcode 81 into sub. The field is three bits wide, so the digit must be 0
        // to 7; this is not checked here. REG_FIRST and REG_SECOND are stored in the same member
        // and must stay distinct from those values.
        step.reg = static_cast<int8_t>(c - '0');
        // The length is tested first because "/5" has no third character. The s form occurs in "8A
        // /1s", the mov into CL: the 1 in the reg field already stands for CL, the first operand,
        // so r/m must take the second. Its counterpart "88 /1" stores CL and keeps r/m on the
        // first operand.
        step.rm = token.size() > 2 && token[2] == 's' ? RM_SECOND : RM_FIRST;
      }
    } else {
      // Digits sort before letters in ASCII, so one comparison separates them. Setting bit 0x20
      // folds upper case to lower: 'F' becomes 'f', and 'f' - 'a' + 10 is 15. Other characters
      // give a meaningless value rather than an error.
      auto hex = [](char h) { return static_cast<uint8_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10); };
      // The first digit is the high half: "8B" gives 8 << 4 | 11, which is 0x8B. Just the first
      // two characters are read, so a suffix such as +r does not disturb the value. A token of one
      // digit is taken as that digit alone.
      step.byte = token.size() >= 2 ? static_cast<uint8_t>(hex(token[0]) << 4 | hex(token[1])) : hex(token[0]);
      // With a suffix the byte is a base to which a register number is added. "58+r" with register
      // number 1 comes to 59, and "C0+i" with x87 index 1 comes to C1, the same byte that the fadd
      // row without operands spells out. Any suffix other than +r is taken as the x87 kind, so a
      // misspelt one is not noticed.
      if (token.size() > 2) step.op = token.substr(2) == "+r" ? E_BYTE_PLUS_REG : E_BYTE_PLUS_ST;
    }
    // The position in the list is part of the encoding. In "0F C2 /r 00" for cmpeqps the fixed
    // predicate byte has to come after the ModRM step, exactly where the text puts it.
    steps.push_back(step);
  }
  // A text that is empty or holds nothing but blanks yields an empty list.
  return steps;
}

}  // namespace

// Fills two lists side by side. m_forms receives one entry per row, and m_mnemonics one entry per
// distinct name, in the order of first appearance. The three add rows, for instance, become forms
// 0, 1 and 2 under mnemonic 0, and the three or rows become forms 3, 4 and 5 under mnemonic 1.
CAsmInstructionTable::CAsmInstructionTable() {
  // Exactly one form is appended per row, so the list does not have to grow and move its entries
  // during the loop.
  m_forms.reserve(std::size(kRows));
  // The mnemonics met so far by name (the rows' texts are static).
  std::unordered_map<std::string_view, int> found;
  // Rows are taken in table order and only appended, which preserves the order of forms within a
  // mnemonic. Rows of the same mnemonic need not be neighbours, since the map finds the earlier
  // entry wherever it was.
  for (const SFormRow& row : kRows) {
    // One lookup both finds and inserts. The offered value is the index the mnemonic would get if
    // it were new; when the name is already present, try_emplace leaves the stored index alone and
    // reports added as false.
    auto [at, added] = found.try_emplace(row.mnemonic, static_cast<int>(m_mnemonics.size()));
    const int mnemonic = at->second;
    // Must happen for new names and only for them, as the index just put into the map is the
    // position this push fills. Otherwise later indices would point at the wrong mnemonic.
    if (added) m_mnemonics.push_back(SAsmMnemonic{row.mnemonic, {}});
    // The form carries its mnemonic's index, so the link can be followed both ways. The two empty
    // lists are the steps and the memory steps, filled in below.
    SAsmInstructionForm form{mnemonic, row.form, row.context, {}, {}};
    const std::string_view encoding = row.encoding;
    // The bar separates the register encoding from the memory encoding. Only push and pop use it,
    // since their short register opcodes have no ModRM byte and so cannot address memory.
    const size_t bar = encoding.find('|');
    // Without a bar the position is npos, and substr(0, npos) is the whole text, so this one line
    // covers both cases.
    form.steps = ParseSteps(encoding.substr(0, bar));
    // For "50+r | FF /6" the steps hold the single byte with the register added, and the memory
    // steps hold FF and a ModRM with 6 in the reg field. In rows without a bar the memory steps
    // stay empty, which means that the row has no separate memory encoding, not that memory is
    // refused: "FF /2" for call serves both kinds of operand.
    if (bar != std::string_view::npos) form.memorySteps = ParseSteps(encoding.substr(bar + 1));
    // Recorded before the form is appended, while the size of m_forms is still the index the form
    // is about to get. Swapping this with the next line would make each entry point one form too
    // far. Indices also stay valid if the list is ever reallocated, which pointers would not.
    m_mnemonics[static_cast<size_t>(mnemonic)].forms.push_back(static_cast<int>(m_forms.size()));
    // Moves the step lists instead of copying them; form is not used again in this round.
    m_forms.push_back(std::move(form));
  }
}

const CAsmInstructionTable& CAsmInstructionTable::Get() {
  // A local static is constructed on the first call, and the language guarantees that concurrent
  // first callers wait for that one construction. Being const, it can then be read from several
  // threads without a lock. The reference stays valid until static objects are destroyed at exit.
  static const CAsmInstructionTable table;
  return table;
}

// Compares whole names and respects case, so with the lower-case rows "ADD" is not found. The
// result is a position in m_mnemonics, the same number the forms carry as their mnemonic.
int CAsmInstructionTable::FindMnemonic(std::string_view name) const {
  // The map used during construction is gone by now, so this is a linear scan over the distinct
  // names. The constructor enters each name once, so the first match is the only one.
  for (size_t i = 0; i < m_mnemonics.size(); ++i)
    if (m_mnemonics[i].name == name) return static_cast<int>(i);
  // An unknown name ends here, and so does an empty one, as no row has an empty mnemonic. Callers
  // must test for -1 before using the result as an index.
  return -1;
}
