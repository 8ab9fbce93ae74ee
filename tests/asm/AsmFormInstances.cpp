// Statements for every instruction form of the table, with a spread of operands, each with its
// GNU as twin.
#include "tests/asm/AsmFormInstances.h"

#include <string>
#include <vector>

#include "asm/assembler/AsmInstructionTable.h"

namespace asmtest {
namespace {

// One operand in two spellings, for this assembler and for GNU as. It is filled by position in
// braces, so the order of the first five members must stay as it is.
struct Operand {
  std::string ours;
  std::string gnu;
  bool isRegister = false;
  bool isMemory = false;
  bool needsDisp32 = false;  // our encoding has a 32-bit displacement with a base register
  bool isAccumulator = false;
  bool isAbsolute = false;
  bool isOne = false;
};



// Operand kinds of a position.
enum Kind { R32, R64, R3264, XMM, R32M, R64M, R3264M, XMMM, MEM, IMM32, IMM64, IMM8, PRED, STI, ST0, CL };

// Splits a form into the operand kind of each position, from left to right. A form that is not
// listed gives an empty list, just like F_NONE, and would yield a bare mnemonic, so a new form
// with operands needs its own case.
std::vector<Kind> Positions(AsmOperandForm form) {
  switch (form) {
    case F_NONE: return {};
    case F_R32_R32M: return {R32, R32M};
    case F_R32M_R32: return {R32M, R32};
    case F_R32M_IMM32: return {R32M, IMM32};
    case F_R32_IMM32: return {R32, IMM32};
    case F_R32M_IMM8: return {R32M, IMM8};
    case F_R32M_CL: return {R32M, CL};
    case F_CL_R32M: return {CL, R32M};
    case F_R32_R32M_IMM32: return {R32, R32M, IMM32};
    case F_R32M: return {R32M};
    case F_IMM32: return {IMM32};
    case F_R3264M: return {R3264M};
    case F_R64_R64M: return {R64, R64M};
    case F_R64M_R64: return {R64M, R64};
    case F_R64_IMM64: return {R64, IMM64};
    case F_R64M_IMM32: return {R64M, IMM32};
    case F_R64_R32M: return {R64, R32M};
    case F_R3264M_IMM32: return {R3264M, IMM32};
    case F_R3264_R3264M: return {R3264, R3264M};
    case F_R3264M_R3264: return {R3264M, R3264};
    case F_XMM_XMM: return {XMM, XMM};
    case F_XMM_M: return {XMM, MEM};
    case F_M_XMM: return {MEM, XMM};
    case F_XMM_XMMM: return {XMM, XMMM};
    case F_XMMM_XMM: return {XMMM, XMM};
    case F_XMM_R32M: return {XMM, R32M};
    case F_R32M_XMM: return {R32M, XMM};
    case F_R32_XMMM: return {R32, XMMM};
    case F_XMM_IMM8: return {XMM, IMM8};
    case F_XMM_XMMM_PRED: return {XMM, XMMM, PRED};
    case F_XMM_XMMM_IMM8: return {XMM, XMMM, IMM8};
    case F_STI: return {STI};
    case F_ST0_STI: return {ST0, STI};
    case F_STI_ST0: return {STI, ST0};
    case F_M: return {MEM};
    default: return {};
  }
}

// The first entry is the operand used while another position varies. It is ecx and not eax,
// because GNU as has special short encodings for the accumulator.
const char* const kR32[8] = {"ecx", "eax", "edx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const kR64[8] = {"rcx", "rax", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi"};
// Runs parallel to kR32 by register number, not by name: number 4 is esp as a 32-bit register but
// ah as a byte register, and likewise 5 to 7 are ch, dh and bh.
const char* const kR8[8] = {"cl", "al", "dl", "bl", "ah", "ch", "dh", "bh"};

// Pairs the two name lists by index. The lists may differ: kR64 with kR32 makes statements that
// say rcx and expect the encoding of ecx.
std::vector<Operand> Registers(const char* const* ours, const char* const* gnu) {
  std::vector<Operand> list;
  for (int i = 0; i < 8; ++i) {
    Operand o{ours[i], gnu[i], true};
    o.isAccumulator = std::string(ours[i]) == "eax" || std::string(ours[i]) == "rax";
    list.push_back(o);
  }
  return list;
}

// Memory operands of a mode; absoluteOnly: only the 64-bit forms without a base register.
std::vector<Operand> Memory(bool wide, bool absoluteOnly = false) {
  struct M {
    const char* ours;
    const char* gnu;
    bool disp32;
    bool absolute;
  };
  // The third column is true where a base register comes with a displacement: GNU as would shorten
  // [edi+1] to an 8-bit displacement unless told otherwise. [ecx*4] needs no such mark, since an
  // address without a base has a 32-bit displacement anyway. A variable is addressed through ebp
  // with 4-byte elements, so v[2] is [ebp+8].
  static const M k32[] = {
      {"[eax]", "[eax]", false, false},           {"[esp]", "[esp]", false, false},
      {"[ebp]", "[ebp]", true, false},            {"[edi+1]", "[edi+1]", true, false},
      {"[ebx+127]", "[ebx+127]", true, false},    {"[ebx+128]", "[ebx+128]", true, false},
      {"[ebx-1]", "[ebx-1]", true, false},        {"[esi+2147483647]", "[esi+2147483647]", true, false},
      {"[0x80000000+ecx]", "[ecx+0x80000000]", true, false},
      {"[esp+8]", "[esp+8]", true, false},        {"[ecx*4]", "[ecx*4]", false, false},
      {"[esp+eax]", "[esp+eax]", false, false},   {"[ebx+esi*8+16]", "[ebx+esi*8+16]", true, false},
      {"[edi*2+ebp]", "[ebp+edi*2]", true, false}, {"[8+edx*4]", "[edx*4+8]", false, false},
      {"[rax+rcx*2]", "[eax+ecx*2]", false, false}, {"[0x100]", "ds:0x100", false, true},
      {"v", "[ebp+0]", true, false},              {"v[eax*4]", "[ebp+eax*4]", true, false},
      {"v[2]", "[ebp+8]", true, false},           {"v[3 byte]", "[ebp+3]", true, false},
  };
  static const M k64[] = {
      // "rsp" is no base register of the language.
      {"[rax]", "[rax]", false, false},           {"[rbp]", "[rbp]", true, false},            {"[rbx+127]", "[rbx+127]", true, false},
      {"[rbx-1]", "[rbx-1]", true, false},        {"[rbx+128]", "[rbx+128]", true, false},
      {"[rcx*4]", "[rcx*4]", false, false},       {"[esp+rax]", "[rsp+rax]", false, false},
      {"[rbx+rsi*8+16]", "[rbx+rsi*8+16]", true, false},
      {"v", "[rbp+0]", true, false},              {"v[eax*4]", "[rbp+rax*4]", true, false},
  };
  // Addresses without a base register in 64-bit code: absolute, never relative to rip.
  static const M kAbsolute64[] = {
      {"[0x100]", "ds:0x100", false, true},       {"[0x7fffffff]", "ds:0x7fffffff", false, true},
      {"[-8]", "ds:-8", false, true},             {"[8+rdx*4]", "[rdx*4+8]", false, false},
  };
  std::vector<Operand> list;
  auto add = [&list](const M& m) {
    Operand o{m.ours, m.gnu, false, true, m.disp32};
    o.isAbsolute = m.absolute;
    list.push_back(o);
  };
  // absoluteOnly counts only together with wide; 32-bit code gets its whole list either way.
  if (wide) {
    if (!absoluteOnly)
      for (const M& m : k64) add(m);
    for (const M& m : kAbsolute64) add(m);
  } else {
    for (const M& m : k32) add(m);
  }
  return list;
}

// Both spellings start out the same; Candidates changes the GNU one where the two assemblers read
// a text differently. isOne goes by the text "1" alone.
std::vector<Operand> Immediates(const std::vector<std::string>& values) {
  std::vector<Operand> list;
  for (const std::string& v : values) {
    Operand o{v, v};
    o.isOne = v == "1";
    list.push_back(o);
  }
  return list;
}

bool IsMemoryKind(Kind kind) { return kind == R32M || kind == R64M || kind == R3264M || kind == XMMM || kind == MEM; }

// Lists the operands to try for one position. The first is the default that stays in place while
// other positions vary, so registers come before memory and plain values such as 5 or 3 before the
// edge cases.
std::vector<Operand> Candidates(Kind kind, bool wide, AsmOperandForm form, const std::string& mnemonic) {
  std::vector<Operand> list;
  auto append = [&list](const std::vector<Operand>& more) { list.insert(list.end(), more.begin(), more.end()); };
  // Only mov moves a byte here. A shift by cl has the same form F_R32M_CL but works on a 32-bit
  // operand, so it keeps the 32-bit register names.
  bool clForm = form == F_CL_R32M || (form == F_R32M_CL && mnemonic == "mov");
  switch (kind) {
    case R32: append(Registers(kR32, kR32)); break;
    case R64: append(Registers(kR64, kR64)); break;
    // 64-bit names are accepted as well but stand for the 32-bit register, hence kR32 as the GNU
    // spelling of both lists.
    case R3264: append(Registers(kR32, kR32)); append(Registers(kR64, kR32)); break;
    case XMM:
    case XMMM: {
      static const char* const kXmm[8] = {"xmm1", "xmm0", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"};
      append(Registers(kXmm, kXmm));
      if (kind == XMMM) append(Memory(wide));
      break;
    }
    case R32M: append(Registers(kR32, clForm ? kR8 : kR32)); append(Memory(wide)); break;
    case R64M: append(Registers(kR64, kR64)); append(Memory(wide)); break;
    case R3264M: append(Registers(kR32, kR32)); append(Registers(kR64, kR32)); append(Memory(wide)); break;
    case MEM: append(Memory(wide)); break;
    case IMM32:
      append(Immediates({"5", "0", "1", "127", "128", "-1", "0x7fffffff", "0x80000000", "true"}));
      for (Operand& o : list) {
        // true is the mask with all bits set, which GNU as has to be given as -1.
        if (o.ours == "true") o.gnu = "-1";
        // A 32-bit immediate of a 64-bit operation is sign-extended.
        if (o.ours == "0x80000000" && form == F_R64M_IMM32) o.gnu = "-0x80000000";
      }
      break;
    case IMM64: append(Immediates({"5", "0", "1", "-1", "0x7fffffff", "0x80000000", "5000000000", "0x12345678"})); break;
    case IMM8: append(Immediates({"3", "0", "1", "127", "128", "255", "0x1f"})); break;
    case PRED: append(Immediates({"0", "1", "2", "3", "4", "5", "6", "0x7"})); break;
    case STI:
      // Starts at 1 so that the default pair of a two-operand form is st(0) with st(1), two
      // different registers.
      for (int i : {1, 0, 2, 3, 4, 5, 6, 7}) {
        std::string s = "st(" + std::to_string(i) + ")";
        list.push_back(Operand{s, s, true});
      }
      break;
    case ST0: list.push_back(Operand{"st(0)", "st(0)", true}); break;
    case CL: list.push_back(Operand{"cl", "cl", true}); break;
  }
  return list;
}

// Translates a mnemonic in three steps: fixed renames first, then the leading d of
// double-precision x87 names is dropped (dfadd becomes fadd), then the popping form is chosen. The
// greater-than compares take negated names, as the SSE predicates have no greater-than.
std::string GnuMnemonic(const std::string& m, AsmOperandForm form) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"comis", "comiss"},     {"comid", "comisd"},     {"ucomis", "ucomiss"},   {"ucomid", "ucomisd"},
      {"cmpgteps", "cmpnltps"}, {"cmpgtps", "cmpnleps"}, {"cmpgtepd", "cmpnltpd"}, {"cmpgtpd", "cmpnlepd"},
  };
  for (const auto& n : kNames)
    if (m == n.first) return n.second;
  std::string g = m.size() > 2 && m[0] == 'd' && m[1] == 'f' ? m.substr(1) : m;
  // The operand-less x87 arithmetic is the popping form on st(1), st(0).
  static const char* const kPopping[] = {"fadd", "fmul", "fsub", "fsubr", "fdiv", "fdivr"};
  if (form == F_NONE)
    for (const char* p : kPopping)
      if (g == p) return g + "p st(1), st";
  return g;
}

// The size a GNU twin must spell out for a memory operand, when no register implies it.
std::string GnuPtr(const std::string& m, AsmOperandForm form, bool wide) {
  // x87 sizes follow from the mnemonic alone, so they are settled before the form is looked at:
  // fadd reads a DWORD, dfadd a QWORD.
  if (m[0] == 'f' || (m[0] == 'd' && m[1] == 'f')) return m[0] == 'd' ? "QWORD PTR " : "DWORD PTR ";
  // 64-bit code pushes, pops and branches through 64-bit memory operands.
  if (wide && (m == "push" || m == "pop" || m == "call" || m == "jmp")) return "QWORD PTR ";
  // Must come before the switch, which would give F_R32M_CL a DWORD: right for "shl [eax], cl",
  // but "mov [eax], cl" stores one byte.
  if (m == "mov" && (form == F_R32M_CL || form == F_CL_R32M)) return "BYTE PTR ";
  switch (form) {
    case F_R32M:
    case F_R32M_IMM32:
    case F_R32M_IMM8:
    case F_R32M_CL:
    case F_R3264M:
    case F_R3264M_IMM32:
    case F_XMM_R32M:
      return "DWORD PTR ";
    case F_R64M_IMM32:
      return "QWORD PTR ";
    // In the remaining forms the register operand or the mnemonic fixes the size.
    default:
      return "";
  }
}

bool HasStep(const SAsmInstructionForm& f, AsmEncodeOp op) {
  for (const SAsmEncodeStep& s : f.steps)
    if (s.op == op) return true;
  return false;
}

// Direction of the ModRM step for register-register instances: "{load}" for reg first, r/m second.
std::string DirectionPrefix(const SAsmInstructionForm& f) {
  for (const SAsmEncodeStep& s : f.steps) {
    if (s.op != E_MODRM) continue;
    if (s.reg == REG_FIRST && s.rm == RM_SECOND) return "{load} ";
    if (s.reg == REG_SECOND && s.rm == RM_FIRST) return "{store} ";
  }
  return "";
}

// How much of a form is tried: nothing, each candidate of each position, or just the addresses
// without a base register combined with the default of the other positions.
enum Coverage { NOT_IN_MODE, ALL_OPERANDS, ABSOLUTE_MEMORY };

// Forms of 64-bit code are checked with every operand; forms that 32-bit and 64-bit code share
// are checked in 64-bit code with the addresses whose encoding differs there.
Coverage InMode(const SAsmInstructionForm& f, const std::string& m, bool wide) {
  if (f.form == F_LABEL) return NOT_IN_MODE;
  // Raw call and jump displacements cannot be fed to GNU as the same text.
  if (f.form == F_IMM32 && m != "push") return NOT_IN_MODE;
  // A first step of 0x48 is the REX.W prefix, which makes the form 64-bit only; in 32-bit code the
  // same byte is dec eax.
  bool rex = !f.steps.empty() && f.steps[0].op == E_BYTE && f.steps[0].byte == 0x48;
  // movsxd is held to be 64-bit by its name, whatever its context and steps say.
  bool only64 = f.context == C_64 || rex || m == "movsxd";
  if (!wide) return (!only64 && f.context != C_64) ? ALL_OPERANDS : NOT_IN_MODE;
  if (only64) return ALL_OPERANDS;
  return f.context == C_NOT64 ? NOT_IN_MODE : ABSOLUTE_MEMORY;
}

// Register-register statements of a store form are taken by the load form the mnemonic tries first.
bool ShadowedByLoadForm(const CAsmInstructionTable& table, const SAsmInstructionForm& f) {
  AsmOperandForm load;
  switch (f.form) {
    case F_R32M_R32: load = F_R32_R32M; break;
    case F_R64M_R64: load = F_R64_R64M; break;
    case F_R3264M_R3264: load = F_R3264_R3264M; break;
    case F_XMMM_XMM: load = F_XMM_XMMM; break;
    default: return false;
  }
  for (int other : table.Mnemonics()[static_cast<size_t>(f.mnemonic)].forms)
    if (table.Forms()[static_cast<size_t>(other)].form == load) return true;
  return false;
}

}  // namespace

// Builds the statements form by form: InMode sets the coverage, Candidates or Memory supply the
// operands, and each choice of operands becomes one instance with its GNU twin and the exact mark.
std::vector<FormInstance> GenerateFormInstances(bool wide) {
  const CAsmInstructionTable& table = CAsmInstructionTable::Get();
  std::vector<FormInstance> instances;
  // f has to stay a reference into the table, because the form index is computed further down from
  // its address.
  for (const SAsmInstructionForm& f : table.Forms()) {
    const std::string& m = table.Mnemonics()[static_cast<size_t>(f.mnemonic)].name;
    const Coverage coverage = InMode(f, m, wide);
    if (coverage == NOT_IN_MODE) continue;
    std::vector<Kind> kinds = Positions(f.form);
    std::vector<std::vector<Operand>> candidates;
    bool hasMemory = false;
    for (Kind k : kinds) {
      if (coverage == ABSOLUTE_MEMORY && IsMemoryKind(k)) {
        candidates.push_back(Memory(true, true));
        hasMemory = true;
      } else {
        std::vector<Operand> all = Candidates(k, wide, f.form, m);
        // Cuts the list to its default, as only the memory operand is of interest here.
        if (coverage == ABSOLUTE_MEMORY) all.resize(1);
        candidates.push_back(all);
      }
    }
    // Without a memory operand a shared form has nothing that needs a second check in 64-bit code.
    if (coverage == ABSOLUTE_MEMORY && !hasMemory) continue;
    // The first candidate of every position, then each other candidate of one position at a time.
    std::vector<std::vector<size_t>> choices{std::vector<size_t>(kinds.size(), 0)};
    // Varying one position at a time adds up the candidates instead of multiplying them:
    // F_R32_IMM32 with 8 registers and 9 immediates gives 1 + 7 + 8 = 16 statements, not 72. A
    // form without operands keeps its one empty choice.
    for (size_t p = 0; p < kinds.size(); ++p)
      for (size_t c = 1; c < candidates[p].size(); ++c) {
        std::vector<size_t> choice(kinds.size(), 0);
        choice[p] = c;
        choices.push_back(choice);
      }
    for (const std::vector<size_t>& choice : choices) {
      FormInstance in;
      in.form = static_cast<int>(&f - table.Forms().data());
      std::string ours = m, gnuOperands;
      // allRegisters begins as false for a form without operands, so such a form gets no direction
      // prefix and is not taken for a register-register statement.
      bool allRegisters = !kinds.empty(), disp32 = false, accumulator = false, absolute = false, one = false;
      for (size_t p = 0; p < kinds.size(); ++p) {
        const Operand& o = candidates[p][choice[p]];
        ours += (p == 0 ? " " : ", ") + o.ours;
        gnuOperands += (p == 0 ? " " : ", ") + (o.isMemory ? GnuPtr(m, f.form, wide) + o.gnu : o.gnu);
        if (o.isMemory) allRegisters = false;
        if (!o.isRegister && !o.isMemory) allRegisters = false;
        disp32 |= o.needsDisp32;
        accumulator |= o.isAccumulator;
        absolute |= o.isAbsolute;
        one |= o.isOne;
      }
      if (allRegisters && ShadowedByLoadForm(table, f)) continue;
      // A memory operand with an immediate takes the 32-bit form that is tried first.
      if (f.form == F_R64M_IMM32 && !allRegisters && kinds.size() == 2 && candidates[0][choice[0]].isMemory) continue;
      in.ours = ours + ";";
      std::string direction = DirectionPrefix(f);
      // Both mov forms with cl set their direction here by form, in place of what DirectionPrefix
      // found.
      if (m == "mov" && f.form == F_CL_R32M) direction = "{load} ";
      if (m == "mov" && f.form == F_R32M_CL) direction = "{store} ";
      // The two prefixes exclude each other: disp32 comes from a memory operand, which has already
      // cleared allRegisters.
      std::string prefix = disp32 ? "{disp32} " : (allRegisters ? direction : "");
      std::string gm = GnuMnemonic(m, f.form);
      in.gnu = prefix + gm + (gm.find(' ') != std::string::npos ? "" : gnuOperands);
      // GNU picks shorter forms for immediates, xchg with the accumulator, absolute moves of the
      // accumulator and shifts by one; those compare by decoded text only.
      in.exact = !HasStep(f, E_IMM32) && !HasStep(f, E_IMM64) && !(m == "xchg" && accumulator) &&
                 !(m == "mov" && accumulator && absolute) &&
                 !((m == "inc" || m == "dec") && allRegisters && !wide) && !(one && (m == "shl" || m == "sal" || m == "shr" || m == "sar"));
      // An instance that is not exact is still kept. inc and dec of a register are among these in
      // 32-bit code, where GNU as takes the one-byte opcodes 40 to 4f; in 64-bit code those bytes
      // are REX prefixes, so the longer form is the only one.
      instances.push_back(in);
    }
  }
  return instances;
}

}  // namespace asmtest
