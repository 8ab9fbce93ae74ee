/*
 * Checks the instruction decoder in two ways: fixed byte sequences with the exact text expected,
 * and comparison with what GNU as and objdump make of the same bytes. DecodeOne runs the decoder
 * over a byte vector and reports text and length. For the comparison, Assemble turns source into
 * parsed objdump lines and NormalizeObjdump rewrites those into the listing's spelling. The
 * round-trip tests begin instead with bytes from CAsmCompiler, and one of them compiles the
 * decoded text again. Where as or objdump does not succeed, the comparisons skip, while the fixed
 * tables still run.
 */
#include "asm/disasm/Disassembler.h"

#include <memory>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "tests/support/TestSupport.h"

namespace {

struct Decoded {
  std::string text;
  // SIZE_MAX cannot be a real instruction length, so one comparison tells a failed decode from a
  // successful one.
  size_t length;  // bytes consumed; SIZE_MAX when the cursor was put past the end
};

// Decodes a single instruction at offset while the decoder may read up to the end of the whole
// vector, so an instruction can be tested in the middle of longer code. The vector must not be
// empty, because the end address is computed as size minus one.
Decoded DecodeOne(const std::vector<uint8_t>& bytes, size_t offset = 0, ListingMode mode = ListingMode::Code32) {
  const auto start = reinterpret_cast<uintptr_t>(bytes.data());
  // Address of the last byte, not one past it. For six bytes this is start + 5.
  const uintptr_t end = start + bytes.size() - 1;
  uintptr_t cursor = start + offset;
  CString text;
  // This is global state shared with the decoder. Clearing it here makes the result independent of
  // whatever was decoded before.
  ListingWideRegisters = 0;
  DisassembleInstruction(text, cursor, end, mode);
  // On failure the decoder leaves the cursor at end + 10, a place no successful decode reaches,
  // since that stops at end + 1 at the latest. With a six-byte buffer, success on the full length
  // gives start + 6 and length 6, while failure gives start + 15, which is reported as SIZE_MAX
  // rather than as 15.
  const size_t length = cursor == end + 10 ? SIZE_MAX : cursor - (start + offset);
  return {text.str(), length};
}

struct Case {
  std::vector<uint8_t> bytes;
  // Expected listing text, including the closing semicolon. In the 64-bit table a null pointer
  // marks bytes that must not decode.
  const char* text;
};

// Decodings the listing relies on, where the decoder's own syntax differs from other tools.
TEST(DisassemblerTest, DecodesTheListingForms) {
  // Each row pairs bytes with the exact text in the default Code32 mode. In the first one, ModRM
  // 0x85 selects eax and [ebp+disp32], and the little-endian 10 00 00 00 prints as decimal 16. The
  // failing rows at the end show where the semicolon goes: it is kept when at least one byte
  // follows the opcode (68 01 02), and absent when the code stops right after the opcode (68
  // alone).
  const Case cases[] = {
      {{0x8B, 0x85, 0x10, 0x00, 0x00, 0x00}, "mov eax,[ebp+16];"},
      {{0x89, 0x04, 0x8D, 0x00, 0x10, 0x00, 0x00}, "mov [ecx*4+4096],eax;"},
      {{0x48, 0xB8, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "mov rax,-2;"},
      {{0x48, 0x8B, 0xC1}, "mov rax,rcx;"},
      {{0x48, 0x8B, 0x01}, "mov rax,[ecx];"},
      {{0x48, 0x63, 0xC1}, "movsxd rax,rcx;"},
      {{0x55}, "push ebp;"},
      {{0x48, 0x5D}, "pop rbp;"},
      {{0xB9, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "mov rcx,5;"},
      {{0xE8, 0xFB, 0xFF, 0xFF, 0xFF}, "call -5;"},
      {{0xF3, 0x0F, 0x11, 0xC1}, "movss xmm1,xmm0;"},
      {{0xDE, 0xC1}, "faddp;"},
      {{0xDE, 0xC2}, "faddp st(2),st(0);"},
      {{0xDD, 0x05, 0x00, 0x10, 0x00, 0x00}, "dfld [4096];"},
      {{0xD9, 0x05, 0x00, 0x10, 0x00, 0x00}, "fld [4096];"},
      {{0xDD, 0x05, 0x00, 0x00, 0x00, 0x00}, "dfld [0];"},
      {{0xD8, 0x35, 0x00, 0x00, 0x00, 0x00}, "fdiv [0];"},
      {{0x8B, 0x04, 0x0D, 0x00, 0x00, 0x00, 0x00}, "mov eax,[ecx*1];"},
      {{0x8B, 0x04, 0x4D, 0xF8, 0xFF, 0xFF, 0xFF}, "mov eax,[ecx*2-8];"},
      {{0x8B, 0x85, 0xF8, 0xFF, 0xFF, 0xFF}, "mov eax,[ebp-8];"},
      {{0xFF, 0xD0}, "call eax;"},
      {{0x87, 0xC1}, "xchg eax,ecx;"},
      {{0x8A, 0x00}, "mov cl,[eax];"},
      {{0x0F, 0x12, 0xC1}, "movhlps xmm0,xmm1;"},
      {{0x0F, 0x12, 0x00}, "movlps xmm0,[eax];"},
      {{0x0F, 0x16, 0xC1}, "movlhps xmm0,xmm1;"},
      {{0x0F, 0x16, 0x40, 0x10}, "movhps xmm0,[eax+16];"},
      {{0x66, 0x0F, 0x72, 0xD0, 0x03}, "psrld xmm0,3;"},
      {{0x0F, 0xC2, 0xC1, 0x04}, "cmpps xmm0,xmm1,4;"},
      {{0x66, 0x0F, 0xC2, 0x45, 0x10, 0x01}, "cmppd xmm0,[ebp+16],1;"},
      {{0xD9, 0xC9}, "fxch;"},
      {{0xD9, 0xCA}, "fxch st(2);"},
      {{0xDB, 0xF1}, "fcomi st(1);"},
      {{0xDC, 0xE1}, "fsubr st(1),st(0);"},
      {{0xDD, 0xD9}, "fstp st(1);"},
      {{0xDF, 0xEA}, "fucomip st(2);"},
      {{0x8B, 0x04, 0x24}, "mov eax,[esp];"},
      {{0x8B, 0x44, 0x88, 0x7F}, "mov eax,[eax+ecx*4+127];"},
      {{0x8B, 0x04, 0x08}, "mov eax,[eax+ecx];"},
      // Partial operand failures keep the rest of the form.
      {{0x8B, 0x04}, "mov eax,<-ERROR->;"},
      {{0x68, 0x01, 0x02}, "push <-ERROR->;"},
      {{0x68}, "push <-ERROR->"},
      {{0x0F, 0x12}, "movhlps <-ERROR->"},
      {{0x48, 0xB8, 0x01}, "mov rax,<-ERROR->;"},
      {{0x69, 0xC1, 0x01}, "imul eax,ecx,<-ERROR->;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Decoded d = DecodeOne(c.bytes);
    EXPECT_EQ(d.text, c.text);
    // The expected text itself decides which length applies, so a failing row needs no extra
    // field. A partly decoded instruction still counts as a failure for the cursor, even though
    // its mnemonic and first operands were printed.
    if (std::string(c.text).find("<-ERROR->") == std::string::npos) {
      EXPECT_EQ(d.length, c.bytes.size());
    } else {
      EXPECT_EQ(d.length, SIZE_MAX);
    }
  }
  EXPECT_EQ(ListingWideRegisters, 0);
}

// 64-bit code: the decodings that the comparison with objdump below cannot show.
TEST(DisassemblerTest, DecodesSixtyFourBitCode) {
  // Here the same ModRM byte means something else than in 32-bit code: 8B 05 is relative to rip,
  // and the absolute address needs the SIB form 8B 04 25. With a zero displacement they print as
  // [rip] and [0], so the two stay distinguishable.
  const Case cases[] = {
      {{0x8B, 0x05, 0x00, 0x00, 0x00, 0x00}, "mov eax,[rip];"},
      {{0x8B, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00}, "mov eax,[0];"},
      {{0x40, 0x50}, "push rax;"},              // objdump: "rex push rax"
      {{0x8B, 0x05, 0x10}, "mov eax,<-ERROR->;"},
      {{0x48, 0x63}, "movsxd <-ERROR->"},
      // Registers 8 to 15, a REX before another prefix, a REX at the end: not decoded.
      {{0x41, 0x5D}, nullptr},
      {{0x4C, 0x8B, 0xC1}, nullptr},
      {{0x48, 0x48, 0x8B, 0xC1}, nullptr},
      {{0x48, 0x66, 0x0F, 0x6E, 0xC0}, nullptr},
      {{0x66, 0x48, 0x0F, 0x6E, 0xC0}, nullptr},
      {{0x40}, nullptr},
  };
  for (const Case& c : cases) {
    const Decoded d = DecodeOne(c.bytes, 0, ListingMode::Code64);
    // Null rows are dealt with first, because the code below builds a std::string from the text,
    // which must not be done with a null pointer.
    if (!c.text) {
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // test. The hex bytes that follow are left to the next test, which checks the dump in full.
      EXPECT_EQ(d.text.rfind("\r\n<-ERROR->\r\n", 0), 0u) << d.text;
      EXPECT_EQ(d.length, SIZE_MAX);
      continue;
    }
    SCOPED_TRACE(c.text);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.length, std::string(c.text).find("<-ERROR->") == std::string::npos ? c.bytes.size() : SIZE_MAX);
  }
  EXPECT_EQ(ListingWideRegisters, 0);
}

// Bytes the Code32 decoder does not know must yield an error heading followed by a hex dump, with
// no mnemonic at all. This differs from the partial failures above, where the instruction was
// recognised and only an operand was cut short.
TEST(DisassemblerTest, UnknownOpcodesGiveTheByteDump) {
  // None of these rows is longer than ten bytes, so the expected dump below can be built as one
  // row of hex without a break.
  const std::vector<std::vector<uint8_t>> failing = {
      {0x40, 0x8B, 0xC1}, {0x00}, {0x0F, 0x52, 0xC1}, {0x66, 0x90}, {0xF3, 0x0F, 0x59, 0xC1},
      {0x48},             {0x0F}, {0x66, 0x0F},       {0xD8},       {0x81, 0xD0, 0, 0, 0, 0},
      {0xDE, 0x00},       {0xF2, 0x0F, 0x5B, 0xC1}, {0x66, 0x0F, 0x72}, {0x66, 0x0F, 0x72, 0xC0, 0x01}};
  for (const auto& bytes : failing) {
    std::string expected = "\r\n<-ERROR->\r\n";
    // Two hex digits, a blank and the terminating zero take four of the eight characters.
    char hex[8];
    for (uint8_t b : bytes) {
      std::snprintf(hex, sizeof hex, "%02x ", b);
      expected += hex;
    }
    // The dump ends five rows whether or not they hold bytes. A short input therefore gives one
    // filled row and four empty ones, which makes five line ends in a sequence.
    expected += "\r\n\r\n\r\n\r\n\r\n";
    const Decoded d = DecodeOne(bytes);
    EXPECT_EQ(d.text, expected);
    EXPECT_EQ(d.length, SIZE_MAX);
  }

  // The dump starts at the failing instruction and shows ten bytes a row, at most five rows.
  std::vector<uint8_t> bytes = {0x99};
  // After the leading 0x99 come the bytes 0 to 59. Decoding starts at offset 1, so 0x99 must not
  // appear in the dump, and five rows of ten show 0x00 to 0x31 (49). The last ten bytes, 0x32 to
  // 0x3b, are left out.
  for (int i = 0; i < 60; ++i) bytes.push_back(static_cast<uint8_t>(i == 0 ? 0x00 : i));
  const Decoded d = DecodeOne(bytes, 1);
  EXPECT_EQ(d.text,
            "\r\n<-ERROR->\r\n00 01 02 03 04 05 06 07 08 09 \r\n0a 0b 0c 0d 0e 0f 10 11 12 13 \r\n"
            "14 15 16 17 18 19 1a 1b 1c 1d \r\n1e 1f 20 21 22 23 24 25 26 27 \r\n"
            "28 29 2a 2b 2c 2d 2e 2f 30 31 \r\n");
}

// ---- Comparison with GNU as and objdump ------------------------------------------------------

struct ObjdumpLine {
  // Offset of the instruction in the listing. NormalizeObjdump needs it, together with the byte
  // count, to turn an absolute branch target back into a displacement.
  uint64_t address;
  // Also serves as the reference length. The callers advance through the code by the size of this
  // vector.
  std::vector<uint8_t> bytes;
  std::string mnemonic;
  std::string operands;
};

// Assembles body with GNU as and appends one entry to lines for each instruction objdump prints.
// The wide flag selects both the .code64 directive and the --64 object format, which have to
// agree, and a separate temporary directory. Returns false when either command does not return 0
// or when no instruction line was recognised; the callers treat that as a reason to skip.
bool Assemble(const std::string& body, bool wide, std::vector<ObjdumpLine>& lines) {
  const std::string dir = twtest::MakeTempSubdir(wide ? "disasm64" : "disasm32");
  const std::string source = dir + "/code.s";
  const std::string object = dir + "/code.o";
  const std::string text = std::string(".intel_syntax noprefix\n") + (wide ? ".code64\n" : ".code32\n") + body;
  twtest::WriteFileBytes(source, std::vector<uint8_t>(text.begin(), text.end()));
  if (twtest::RunCommand({"as", wide ? "--64" : "--32", "-o", object, source}) != 0) return false;
  std::string listing;
  // An x86 instruction has at most 15 bytes, so a width of 16 keeps its bytes on one line. At a
  // narrower width a ten-byte movabs would spill onto a continuation line without a mnemonic,
  // which the pattern below does not match, and its length would come out too small.
  if (twtest::RunCommand({"objdump", "-d", "-M", "intel", "--insn-width=16", object}, &listing) != 0) return false;
  // Captures address, hex bytes, mnemonic and operands, which objdump separates with a colon and
  // tabs. Headings and section titles lack this shape and are passed over. The operand group may
  // be empty, as for cdq.
  static const std::regex kLine(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+)\t(\S+)\s*(.*)$)");
  size_t pos = 0;
  while (pos < listing.size()) {
    size_t nl = listing.find('\n', pos);
    // A last line without a newline is still taken: nl becomes the size, and pos then moves past
    // it and ends the loop.
    if (nl == std::string::npos) nl = listing.size();
    const std::string line = listing.substr(pos, nl - pos);
    pos = nl + 1;
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) continue;
    ObjdumpLine l;
    l.address = std::stoull(m[1], nullptr, 16);
    // Reading through a stream splits at blanks and ignores the padding objdump puts after short
    // instructions.
    std::istringstream hex(m[2].str());
    std::string byte;
    while (hex >> byte) l.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    l.mnemonic = m[3];
    l.operands = m[4];
    lines.push_back(l);
  }
  return !lines.empty();
}

// Replaces each match by the string f computes from it, which std::regex_replace cannot do because
// it only takes a fixed format. Text between matches is copied unchanged, and last marks how far
// the input has been copied. The iterators point into the by-value parameter s, so s must not be
// modified while the loop runs.
std::string ReplaceAll(std::string s, const std::regex& re, const std::function<std::string(const std::smatch&)>& f) {
  std::string out;
  auto begin = std::sregex_iterator(s.begin(), s.end(), re);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += s.substr(last, static_cast<size_t>(it->position()) - last);
    out += f(*it);
    last = static_cast<size_t>(it->position() + it->length());
  }
  return out + s.substr(last);
}

// Brings objdump's Intel syntax to the listing's: decimal numbers, no size words, the listing's
// mnemonic spellings, x87 double forms as "df...", relative targets as displacements, st as
// st(0), and, for 32-bit listings, 32-bit names for address registers.
std::string NormalizeObjdump(const ObjdumpLine& line, ListingMode mode = ListingMode::Code32) {
  // The steps below depend on their order, since later patterns expect what earlier ones produced.
  // In outline, size words go first, then address forms, branch targets and bracketed numbers,
  // then the remaining hex immediates, and the x87 operand rules last.
  std::string m = line.mnemonic;
  std::string ops = line.operands;
  // Must come before the number conversions, which would otherwise rewrite a hex number inside
  // that note too.
  if (mode == ListingMode::Code64) {
    // The target address objdump adds to an operand relative to rip.
    ops = std::regex_replace(ops, std::regex(R"(\s*#.*$)"), "");
  }
  // Whole mnemonics are compared, and no replacement is itself a name on the left side. One pass
  // therefore renames at most once, and the order of the entries does not matter.
  static const std::pair<const char*, const char*> kAliases[] = {
      {"movabs", "mov"}, {"jb", "jc"}, {"cmovbe", "cmovna"}, {"cmovnp", "cmovpo"}, {"cmovge", "cmovnl"},
      {"comiss", "comis"}, {"ucomiss", "ucomis"}, {"comisd", "comid"}, {"ucomisd", "ucomid"}};
  for (const auto& [from, to] : kAliases) {
    if (m == from) m = to;
  }
  // objdump folds the comparison immediate into the mnemonic, while the listing keeps it as a
  // third operand. For example "cmpneqps xmm0,xmm1" becomes "cmpps xmm0,xmm1,4".
  static const std::regex kCmpPredicate("^cmp(eq|lt|le|unord|neq|nlt|nle|ord)(ps|pd)$");
  std::smatch cm;
  if (std::regex_match(m, cm, kCmpPredicate)) {
    // The position in this table is the immediate value, so the order is fixed: neq stands at
    // index 4. The search loop has no bound of its own and ends only because the pattern above
    // accepts exactly these eight names. Change both together.
    static const char* const kPredicates[] = {"eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord"};
    int index = 0;
    while (cm[1] != kPredicates[index]) ++index;
    m = "cmp" + cm[2].str();
    ops += "," + std::to_string(index);
  }
  // Has to run before the size words are removed, because "QWORD PTR" is the only sign of a double
  // operand. "fld QWORD PTR [eax]" becomes dfld, while the DWORD form stays fld.
  if (m[0] == 'f' && ops.find("QWORD PTR") != std::string::npos) m = "d" + m;
  ops = std::regex_replace(ops, std::regex("(BYTE|WORD|DWORD|QWORD|XMMWORD|TBYTE) PTR "), "");
  // Gives absolute addresses the bracketed form, so that the later step for [0x...] converts them
  // as addresses instead of the immediate step taking them.
  ops = std::regex_replace(ops, std::regex("ds:(0x[0-9a-f]+)"), "[$1]");
  // The lookahead accepts a register only if a closing bracket follows with no opening bracket in
  // between, meaning it stands inside an address. So "rax,[rcx]" becomes "rax,[ecx]" and the data
  // register keeps its 64-bit name.
  if (mode == ListingMode::Code32)
    ops = std::regex_replace(ops, std::regex(R"(\br(ax|cx|dx|bx|sp|bp|si|di)\b(?=[^\[]*\]))"), "e$1");
  // A scale of 1 is written only for an index without a base.
  ops = std::regex_replace(ops, std::regex(R"((\[[a-z0-9]+\+[a-z0-9]+)\*1\b)"), "$1");
  // The language names the stack pointer "esp" as a base, also in 64-bit code.
  if (mode == ListingMode::Code64) ops = std::regex_replace(ops, std::regex(R"(\[rsp\b)"), "[esp");
  // Only a bare hex number is a relative target; "call eax" or "jmp [ebx+8]" fail the match below
  // and stay as they are. Conditional jumps count only in their two-byte 0F form.
  const bool relative = m == "call" || m == "jmp" || (m[0] == 'j' && line.bytes[0] == 0x0F);
  if (relative && std::regex_match(ops, std::regex("0x[0-9a-f]+"))) {
    const int64_t target = static_cast<int64_t>(std::stoull(ops, nullptr, 16));
    // The displacement counts from the end of the instruction. A five-byte call at 0x20 with
    // target 0x35 gives 0x35 - 0x25 = 16. Narrowing to 32 bits recovers the sign when the target
    // lies before address 0 and objdump shows it wrapped: 0xfffffffb for a five-byte jump at 0
    // gives -10.
    ops = std::to_string(static_cast<int32_t>(target - static_cast<int64_t>(line.address + line.bytes.size())));
  }
  // Displacements inside brackets.
  // 64-bit code shows negative displacements as 16 hexadecimal digits.
  ops = ReplaceAll(ops, std::regex(R"(([+-])0x([0-9a-f]+)(?=\]))"), [](const std::smatch& s) {
    // Sixteen-digit values wrap to negative here, so "+0xfffffffffffffff8" is read as -8 and
    // replaces the plus sign as well, just as "-0x8" does.
    const long long v = static_cast<long long>(std::stoull(s[2], nullptr, 16));
    const long long value = s[1] == "-" ? -v : v;
    // A zero displacement disappears along with its sign. Negative numbers bring their own minus
    // from to_string, so only positive ones need a plus added.
    return value == 0 ? std::string() : (value < 0 ? "" : "+") + std::to_string(value);
  });
  // Covers addresses made of a number alone, such as [0x1000] to [4096]. It must precede the
  // immediate step, which would apply the 32-bit sign rule to them.
  ops = ReplaceAll(ops, std::regex(R"(\[0x([0-9a-f]+)\])"), [](const std::smatch& s) {
    return "[" + std::to_string(static_cast<long long>(std::stoull(s[1], nullptr, 16))) + "]";
  });
  if (mode == ListingMode::Code64) ops = std::regex_replace(ops, std::regex(R"(\[rip\+0\])"), "[rip]");
  // Immediates, signed as the listing prints them.
  ops = ReplaceAll(ops, std::regex(R"(0x([0-9a-f]+))"), [](const std::smatch& s) {
    const unsigned long long v = std::stoull(s[1], nullptr, 16);
    // The number of digits tells the operand width. More than eight digits is a 64-bit value, so
    // 0xfffffffffffffffb gives -5.
    if (s[1].length() > 8) return std::to_string(static_cast<long long>(v));
    // Eight digits with the top bit set is a negative 32-bit value: 0xffffff38 is 4294967096, and
    // subtracting 4294967296 gives -200.
    if (v >= 0x80000000ull) return std::to_string(static_cast<long long>(v) - 0x100000000ll);
    return std::to_string(v);
  });
  // x87: "st,st(i)" has st(0) implied; a lone st is st(0).
  if (ops.rfind("st,", 0) == 0) ops = ops.substr(3);
  // Runs after the leading "st," has been dropped, otherwise that one would turn into st(0) as
  // well. "st,st(3)" ends up as "st(3)", and "st(1),st" as "st(1),st(0)".
  ops = std::regex_replace(ops, std::regex(R"(\bst\b(?!\())"), "st(0)");
  // The listing leaves out the operands of these instructions when they are the default pair. This
  // test compares with "st(1),st(0)" and so relies on the st rewriting just above. "faddp
  // st(2),st(0)" keeps its operands.
  static const char* const kPopForms[] = {"faddp", "fmulp", "fsubrp", "fsubp", "fdivrp", "fdivp"};
  for (const char* p : kPopForms) {
    if (m == p && ops == "st(1),st(0)") ops.clear();
  }
  if (m == "fxch" && ops == "st(1)") ops.clear();
  return m + (ops.empty() ? "" : " " + ops) + ";";
}

// Assembles body, decodes the resulting bytes one instruction at a time and compares text and
// length with objdump. The two settings are independent: wide chooses how as and objdump treat the
// code, mode how the decoder reads it. GTEST_SKIP returns only from this helper, so a test should
// do nothing after calling it.
void CompareWithObjdump(const std::string& body, bool wide, ListingMode mode = ListingMode::Code32) {
  std::vector<ObjdumpLine> lines;
  if (!Assemble(body, wide, lines)) GTEST_SKIP() << "GNU as / objdump not available";
  std::vector<uint8_t> code;
  // Joins the instructions into one buffer, so that each is decoded with its real successors
  // behind it, and a decoder that reads too far shows up as a wrong length.
  for (const auto& l : lines) code.insert(code.end(), l.bytes.begin(), l.bytes.end());
  size_t offset = 0;
  for (const auto& l : lines) {
    const Decoded d = DecodeOne(code, offset, mode);
    EXPECT_EQ(d.text, NormalizeObjdump(l, mode)) << "objdump: " << l.mnemonic << " " << l.operands;
    EXPECT_EQ(d.length, l.bytes.size()) << l.mnemonic << " " << l.operands;
    // Advances by objdump's length rather than the decoder's, so one wrong length does not throw
    // off the instructions after it.
    offset += l.bytes.size();
  }
}

TEST(DisassemblerTest, IntegerInstructionsMatchObjdump) {
  // Apart from shift counts, the immediates do not fit a signed byte, so as picks the 32-bit
  // forms. The two imul rows with 100 and -3 would be shortened, hence the raw bytes. Calls and
  // jumps are raw too, which fixes the near form and the displacement without labels; the 0F 80 to
  // 0F 8F rows cover all sixteen conditions.
  CompareWithObjdump(R"(
add eax,[ebx+ecx*4+16]
add [ebx],eax
or ecx,[esi-8]
and edx,[edi+1000]
sub esi,edi
xor eax,eax
cmp eax,[ebp+4144]
cmp [esp+8],ecx
push eax
push edi
pop ecx
pop esi
push 100000
push -200
.byte 0x69,0xc1,100,0,0,0
.byte 0x69,0x5d,0x10,0xfd,0xff,0xff,0xff
imul eax,ecx
add ecx,100000
or edx,-100000
and ebx,0x7fffffff
sub esi,1000
xor edi,200
cmp dword ptr [ebp+4340],1000
test ecx,edx
test ecx,100000
mov [eax],cl
mov [ebp+16],eax
mov [ecx*4+4096],eax
mov cl,[eax+edx*2]
mov eax,[ebp+16]
mov ecx,[ebp-8]
mov edx,ds:[4096]
mov dword ptr [ebp+16],12345
pop dword ptr [eax]
cdq
shl eax,3
shr ecx,31
sar edx,7
shl eax,cl
shr dword ptr [ebp+8],cl
sar edx,cl
ret
mul ecx
imul dword ptr [eax]
idiv ecx
inc dword ptr [eax]
dec dword ptr [ebx+8]
call eax
call dword ptr [eax]
jmp ecx
push dword ptr [ebp+8]
rdtsc
cmovo eax,ecx
cmovno eax,ecx
cmovb eax,ecx
cmovae eax,ecx
cmove eax,ecx
cmovne eax,[ebp+16]
cmovbe eax,ecx
cmova eax,ecx
cmovs eax,ecx
cmovns eax,ecx
cmovp eax,ecx
cmovnp eax,ecx
cmovl eax,ecx
cmovge eax,ecx
cmovle eax,ecx
cmovg eax,ecx
.byte 0xe8,0x10,0,0,0
.byte 0xe9,0xf0,0xff,0xff,0xff
.byte 0x0f,0x80,1,0,0,0, 0x0f,0x81,1,0,0,0, 0x0f,0x82,1,0,0,0, 0x0f,0x83,1,0,0,0
.byte 0x0f,0x84,1,0,0,0, 0x0f,0x85,1,0,0,0, 0x0f,0x86,1,0,0,0, 0x0f,0x87,1,0,0,0
.byte 0x0f,0x88,1,0,0,0, 0x0f,0x89,1,0,0,0, 0x0f,0x8a,1,0,0,0, 0x0f,0x8b,1,0,0,0
.byte 0x0f,0x8c,1,0,0,0, 0x0f,0x8d,1,0,0,0, 0x0f,0x8e,1,0,0,0, 0x0f,0x8f,0xfe,0xff,0xff,0xff
)",
                     false);
}

TEST(DisassemblerTest, SseInstructionsMatchObjdump) {
  // Moves such as movups appear in both directions because load and store have different opcodes,
  // and the packed shifts appear with an immediate and with a register count. The cmpps and cmppd
  // rows come back from objdump with the predicate in the mnemonic and exercise that part of
  // NormalizeObjdump.
  CompareWithObjdump(R"(
movups xmm0,[eax]
movups [eax],xmm1
movhlps xmm0,xmm1
movlps xmm2,[ebp+16]
movlps [ebp+16],xmm2
unpcklps xmm0,xmm1
unpckhps xmm3,[eax]
movlhps xmm4,xmm5
movhps xmm6,[eax]
movhps [eax],xmm7
movaps xmm0,[ebp+4352]
movaps [ebp+eax+4416],xmm0
ucomiss xmm0,xmm1
comiss xmm0,[eax]
sqrtps xmm0,xmm1
rcpps xmm0,xmm1
andps xmm0,xmm1
andnps xmm0,xmm1
orps xmm0,xmm1
xorps xmm0,xmm0
addps xmm0,[ebp+16]
mulps xmm0,xmm1
cvtps2pd xmm0,xmm1
cvtdq2ps xmm0,xmm1
subps xmm0,xmm1
minps xmm2,[ebp+4352]
divps xmm0,xmm1
maxps xmm4,[ebp+4384]
cmpps xmm0,xmm1,4
cmpps xmm0,[eax],1
shufps xmm0,xmm1,136
movupd xmm0,[eax]
movupd [eax],xmm0
movlpd xmm0,[eax]
movlpd [eax],xmm0
movhpd xmm0,[eax]
movhpd [eax],xmm0
movapd xmm1,[ebp+eax+16]
movapd [ebp+4368],xmm3
ucomisd xmm0,xmm1
comisd xmm0,xmm1
sqrtpd xmm0,xmm1
andpd xmm0,xmm1
andnpd xmm0,xmm1
orpd xmm0,xmm1
xorpd xmm0,xmm1
addpd xmm0,xmm1
mulpd xmm0,xmm1
cvtpd2ps xmm0,xmm1
cvtps2dq xmm0,xmm1
subpd xmm0,xmm1
minpd xmm2,[ebp+4352]
divpd xmm0,xmm1
maxpd xmm0,xmm1
pcmpgtd xmm0,xmm1
pcmpeqd xmm0,xmm1
movd xmm0,eax
movd xmm1,[ebp+16]
movd eax,xmm0
movd [ebp+16],xmm1
psrld xmm0,3
psrad xmm1,31
pslld xmm2,23
cmppd xmm0,[ebp+16],4
shufpd xmm0,xmm1,1
psrld xmm0,xmm1
psrad xmm0,xmm1
pslld xmm0,xmm1
pand xmm0,xmm1
pandn xmm0,xmm1
por xmm0,xmm1
pxor xmm0,xmm1
cvttpd2dq xmm0,xmm1
pmuludq xmm0,xmm1
psubd xmm0,xmm1
paddd xmm0,xmm1
movsd xmm0,[eax]
movsd [eax],xmm0
cvtsi2sd xmm0,eax
cvtsi2sd xmm0,dword ptr [eax]
cvttsd2si eax,xmm0
cvtsd2si eax,[ebp+16]
cvtsd2ss xmm0,xmm1
cvtpd2dq xmm0,xmm1
movss xmm0,[eax]
movss [eax],xmm0
cvtsi2ss xmm1,ecx
cvttss2si eax,xmm0
cvtss2si eax,xmm0
cvtss2sd xmm0,xmm1
cvttps2dq xmm0,xmm1
cvtdq2pd xmm0,xmm1
)",
                     false);
}

TEST(DisassemblerTest, X87InstructionsMatchObjdump) {
  // The dword and qword rows share a mnemonic in objdump but not in the listing, where the latter
  // get a leading d. The pop forms are given with st(1) and with higher registers, to cover both
  // the bare and the written-out operands.
  CompareWithObjdump(R"(
fadd dword ptr [eax]
fmul dword ptr [eax]
fsub dword ptr [eax]
fsubr dword ptr [eax]
fdiv dword ptr [eax]
fdivr dword ptr [ebp+16]
fadd st,st(1)
fdivr st,st(3)
fxch st(2)
fld1
fldl2t
fldl2e
fldpi
fldlg2
fldln2
fldz
f2xm1
fyl2x
fptan
fxtract
fprem1
fprem
fyl2xp1
fsqrt
fsincos
frndint
fscale
fsin
fcos
fld dword ptr [eax]
fst dword ptr [eax]
fstp dword ptr [ebp+16]
fld st(1)
fiadd dword ptr [eax]
fimul dword ptr [eax]
fisub dword ptr [eax]
fisubr dword ptr [eax]
fidiv dword ptr [eax]
fidivr dword ptr [eax]
fcomi st,st(1)
fucomi st,st(3)
fild dword ptr [eax]
fisttp dword ptr [eax]
fist dword ptr [eax]
fistp dword ptr [eax]
fadd st(1),st
fmul st(2),st
fsubr st(3),st
fsub st(4),st
fdivr st(5),st
fdiv st(6),st
fadd qword ptr [eax]
fmul qword ptr [eax]
fsub qword ptr [eax]
fsubr qword ptr [eax]
fdiv qword ptr [eax]
fdivr qword ptr [eax]
fst st(1)
fstp st(2)
fld qword ptr [ebp+16]
fst qword ptr [eax]
fstp qword ptr [eax+ecx*8]
faddp st(1),st
fmulp st(1),st
fsubrp st(1),st
fsubp st(1),st
fdivrp st(1),st
fdivp st(1),st
faddp st(2),st
fmulp st(3),st
fsubrp st(4),st
fsubp st(5),st
fdivrp st(6),st
fdivp st(7),st
fcomip st,st(1)
fucomip st,st(2)
)",
                     false);
}

TEST(DisassemblerTest, RexWInstructionsMatchObjdump) {
  // Assembled as 64-bit code but decoded in the default Code32 mode. REX.W widens the data
  // registers only, so "mov rax,[rcx]" is expected as "mov rax,[ecx]".
  CompareWithObjdump(R"(
mov rax,rcx
mov rax,[rcx]
mov rbp,rdx
add rax,[rbp+16]
sub rcx,100000
cmp rax,[rbx+rcx*8+64]
imul rax,rcx
movabs rax,0x123456789abcdef0
movabs rdx,-5
shl rax,5
sar rdx,cl
mov [rbp+4336],rax
)",
                     true);
}

// Decoded as 64-bit code: address registers keep their 64-bit names, mod 00 r/m 101 is relative
// to rip, a SIB byte without base and index gives the absolute address, push, pop, call and jmp
// take 64-bit operands, B8+r without REX.W a 32-bit immediate, movsxd a 32-bit source.
TEST(DisassemblerTest, SixtyFourBitCodeMatchesObjdump) {
  // Some expected results differ visibly from the source: ds:0xfffffffffffffff8 is listed as [-8],
  // [rsp+8] as [esp+8], and [rip+0] as [rip].
  CompareWithObjdump(R"(
mov eax,DWORD PTR ds:0x1000
mov ds:0x2000,ecx
mov eax,DWORD PTR ds:0xfffffffffffffff8
mov eax,[rip+0x10]
mov ecx,[rip-8]
add ecx,[rdx*4+8]
mov rax,QWORD PTR ds:0x100
mov rax,[rbx+rsi*8+16]
mov rdx,[rsp+8]
cmp rax,[rbp+4144]
movsxd rax,ecx
movsxd rcx,DWORD PTR [rbp+16]
.byte 0x63,0xc1
push rax
push rbp
pop rdi
push QWORD PTR [rax]
pop QWORD PTR ds:0x100
call rax
call QWORD PTR [rip+0x40]
jmp rcx
jmp QWORD PTR [rbx+8]
inc DWORD PTR ds:0x100
mov ecx,5
movabs rax,0x123456789
movabs rdx,-5
imul eax,DWORD PTR ds:0x100,100000
movaps xmm0,XMMWORD PTR ds:0x100
addps xmm1,[rip+0x20]
movss DWORD PTR ds:0x100,xmm2
cvtsi2sd xmm0,DWORD PTR [rax+rcx*4]
cvttss2si eax,DWORD PTR ds:0x7fffffff
fld DWORD PTR ds:0x100
fld QWORD PTR [rip+0]
fstp DWORD PTR [rsp]
)",
                     true, ListingMode::Code64);
}

// Bytes that our assembler produced for 64-bit code: the listing agrees with objdump, and the
// listing text assembles back into the same bytes.
const char* const kRoundTripText = R"(
add eax,[ebp+16];add [ebx],eax;or ecx,[esi-8];and edx,[edi+1000];sub esi,edi;xor eax,eax;cmp eax,[ebp+4144];
push eax;pop ecx;push 100000;imul eax,ecx,100;imul eax,ecx;add ecx,100000;sub esi,-5;cmp [ebp+4340],1;test ecx,edx;test ecx,100000;
mov [eax],cl;mov [ebp+16],eax;mov [ecx*4+4096],eax;mov cl,[eax+edx*2];mov ecx,[ebp-8];mov [ebp+16],12345;pop [eax];cdq;
shl eax,3;shr ecx,31;sar edx,7;shl eax,cl;sar edx,cl;ret;mul ecx;imul [eax];idiv ecx;inc [eax];dec [ebx+8];call eax;jmp ecx;push [ebp+8];rdtsc;
cmovo eax,ecx;cmovno eax,ecx;cmovb eax,ecx;cmovae eax,ecx;cmove eax,ecx;cmovne eax,[ebp+16];cmovna eax,ecx;cmova eax,ecx;cmovs eax,ecx;cmovns eax,ecx;cmovp eax,ecx;cmovpo eax,ecx;cmovl eax,ecx;cmovnl eax,ecx;cmovle eax,ecx;cmovg eax,ecx;
mov eax,[4096];mov [0x2000],ecx;add ecx,[8+edx*4];fld [256];movaps xmm0,[256];dfstp [-8];
mov rax,rcx;mov rax,[ecx];cmp rax,[ebp+16];cmp rax,100000;mov rax,1311768467463790320;mov rdx,-5;xchg rax,rcx;push rbp;pop rbp;mov rbp,rdx;mov [ebp+8],rax;
movups xmm0,[eax];movups [eax],xmm1;movhlps xmm0,xmm1;movlps xmm2,[ebp+16];movlps [ebp+16],xmm2;unpcklps xmm0,xmm1;unpckhps xmm3,[eax];movlhps xmm4,xmm5;movhps xmm6,[eax];movhps [eax],xmm7;
movaps xmm0,[ebp+4352];movaps [ebp+eax+4416],xmm0;ucomis xmm0,xmm1;comis xmm0,[eax];sqrtps xmm0,xmm1;rcpps xmm0,xmm1;andps xmm0,xmm1;andnps xmm0,xmm1;orps xmm0,xmm1;xorps xmm0,xmm0;addps xmm0,[ebp+16];mulps xmm0,xmm1;cvtps2pd xmm0,xmm1;cvtdq2ps xmm0,xmm1;subps xmm0,xmm1;minps xmm2,[ebp+4352];divps xmm0,xmm1;maxps xmm4,[ebp+4384];cmpps xmm0,xmm1,4;shufps xmm0,xmm1,136;
movupd xmm0,[eax];movupd [eax],xmm0;movlpd xmm0,[eax];movlpd [eax],xmm0;movhpd xmm0,[eax];movhpd [eax],xmm0;movapd xmm1,[ebp+eax+16];movapd [ebp+4368],xmm3;ucomid xmm0,xmm1;comid xmm0,xmm1;sqrtpd xmm0,xmm1;andpd xmm0,xmm1;andnpd xmm0,xmm1;orpd xmm0,xmm1;xorpd xmm0,xmm1;addpd xmm0,xmm1;mulpd xmm0,xmm1;cvtpd2ps xmm0,xmm1;cvtps2dq xmm0,xmm1;subpd xmm0,xmm1;minpd xmm2,[ebp+4352];divpd xmm0,xmm1;maxpd xmm0,xmm1;pcmpgtd xmm0,xmm1;pcmpeqd xmm0,xmm1;
movd xmm0,eax;movd xmm1,[ebp+16];movd eax,xmm0;movd [ebp+16],xmm1;psrld xmm0,3;psrad xmm1,31;pslld xmm2,23;cmppd xmm0,[ebp+16],4;shufpd xmm0,xmm1,1;psrld xmm0,xmm1;psrad xmm0,xmm1;pslld xmm0,xmm1;pand xmm0,xmm1;pandn xmm0,xmm1;por xmm0,xmm1;pxor xmm0,xmm1;cvttpd2dq xmm0,xmm1;pmuludq xmm0,xmm1;psubd xmm0,xmm1;paddd xmm0,xmm1;
movsd xmm0,[eax];movsd [eax],xmm0;cvtsi2sd xmm0,eax;cvttsd2si eax,xmm0;cvtsd2si eax,[ebp+16];cvtsd2ss xmm0,xmm1;cvtpd2dq xmm0,xmm1;movss xmm0,[eax];movss [eax],xmm0;cvtsi2ss xmm1,ecx;cvttss2si eax,xmm0;cvtss2si eax,xmm0;cvtss2sd xmm0,xmm1;cvttps2dq xmm0,xmm1;cvtdq2pd xmm0,xmm1;
fadd [eax];fmul [eax];fsub [eax];fsubr [eax];fdiv [eax];fdivr [ebp+16];fadd st(1);fxch st(2);fxch;fld1;fldl2t;fldl2e;fldpi;fldlg2;fldln2;fldz;f2xm1;fyl2x;fptan;fxtract;fprem1;fprem;fyl2xp1;fsqrt;fsincos;frndint;fscale;fsin;fcos;
fld [eax];fst [eax];fstp [ebp+16];fld st(1);fiadd [eax];fimul [eax];fisub [eax];fisubr [eax];fidiv [eax];fidivr [eax];fcomi st(1);fucomi st(3);fild [eax];fisttp [eax];fist [eax];fistp [eax];
fadd st(1),st(0);fmul st(2),st(0);fsubr st(3),st(0);fsub st(4),st(0);fdivr st(5),st(0);fdiv st(6),st(0);dfadd [eax];dfmul [eax];dfsub [eax];dfsubr [eax];dfdiv [eax];dfdivr [eax];fst st(1);fstp st(2);dfld [ebp+16];dfst [eax];dfstp [eax+ecx*8];
faddp;fmulp;fsubrp;fsubp;fdivrp;fdivp;faddp st(2),st(0);fmulp st(3),st(0);fsubrp st(4),st(0);fsubp st(5),st(0);fdivrp st(6),st(0);fdivp st(7),st(0);fcomip st(1);fucomip st(2);
)";

// objdump names the operands of xchg the other way round.
ObjdumpLine SwapXchgOperands(ObjdumpLine line) {
  // For 87 C1 objdump prints "ecx,eax" and the listing "eax,ecx". The line is a copy, so the
  // caller's entry stays intact for the failure message. An xchg line must have two operands,
  // since the comma is not checked for.
  if (line.mnemonic == "xchg") {
    const size_t comma = line.operands.find(',');
    line.operands = line.operands.substr(comma + 1) + "," + line.operands.substr(0, comma);
  }
  return line;
}

// 64-bit code read by a 32-bit listing.
std::string NormalizeObjdump64(ObjdumpLine line) {
  // Without REX.W the operands are 32-bit, whatever objdump calls the default-64-bit forms.
  const bool rexW = line.bytes[0] >= 0x48 && line.bytes[0] <= 0x4F;
  // Byte 55 is "push rbp" to objdump but "push ebp" in a 32-bit listing, whereas 48 5D keeps "pop
  // rbp". This renames registers outside brackets too, which NormalizeObjdump leaves alone.
  if (!rexW) line.operands = std::regex_replace(line.operands, std::regex(R"(\br(ax|cx|dx|bx|sp|bp|si|di)\b)"), "e$1");
  return NormalizeObjdump(SwapXchgOperands(line));
}

// The round-trip text assembled as 64-bit code, and objdump's listing of its bytes.
bool AssembleRoundTripText(std::vector<uint8_t>& code, std::vector<ObjdumpLine>& lines) {
  bool ok = false;
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(kRoundTripText, CAsmMem::ARCH_X86_64, &ok));
  EXPECT_TRUE(ok);
  // Copies the bytes out, because the block that owns them is released when this function returns.
  code.assign(block->GetStageCode(1), block->GetStageCode(1) + block->GetStageSize(1));
  EXPECT_FALSE(code.empty());
  std::string body;
  // Hands the bytes to as as .byte rows of sixteen, so objdump sees exactly what our assembler
  // chose and not as's own encoding of the same instructions.
  for (size_t i = 0; i < code.size(); ++i) body += (i % 16 == 0 ? "\n.byte " : ",") + std::to_string(code[i]);
  return ok && Assemble(body + "\n", true, lines);
}

TEST(DisassemblerTest, AssemblerOutputMatchesObjdumpAndAssemblesBack) {
  std::vector<uint8_t> code;
  std::vector<ObjdumpLine> lines;
  if (!AssembleRoundTripText(code, lines)) GTEST_SKIP() << "GNU as / objdump not available";
  // A lower bound on the parsed instructions, so the comparison cannot pass on a listing that was
  // mostly not recognised.
  EXPECT_GT(lines.size(), 200u);

  std::string source;
  size_t offset = 0;
  for (const ObjdumpLine& l : lines) {
    const Decoded d = DecodeOne(code, offset);
    EXPECT_EQ(d.text, NormalizeObjdump64(l)) << "objdump: " << l.mnemonic << " " << l.operands;
    // Stops the test at the first wrong length, unlike CompareWithObjdump, because the text
    // collected for reassembly would be of no use after it.
    ASSERT_EQ(d.length, l.bytes.size()) << l.mnemonic << " " << l.operands;
    // Each decoded instruction ends in a semicolon, so plain concatenation gives source the
    // compiler can split again.
    source += d.text;
    offset += l.bytes.size();
  }
  // The instruction lengths must add up to the whole code, which reveals any line the objdump
  // pattern missed.
  EXPECT_EQ(offset, code.size());

  bool again = false;
  std::unique_ptr<CAsmMem> reassembled(CAsmCompiler::Compile(source.c_str(), CAsmMem::ARCH_X86_64, &again));
  ASSERT_TRUE(again) << source;
  // Comparing bytes rather than text also shows that the compiler picks the same encoding for the
  // listed form as it did for the original text.
  EXPECT_EQ(std::vector<uint8_t>(reassembled->GetStageCode(1), reassembled->GetStageCode(1) + reassembled->GetStageSize(1)), code);
}

TEST(DisassemblerTest, AssemblerOutputDecodedAsSixtyFourBitCodeMatchesObjdump) {
  std::vector<uint8_t> code;
  std::vector<ObjdumpLine> lines;
  if (!AssembleRoundTripText(code, lines)) GTEST_SKIP() << "GNU as / objdump not available";
  size_t offset = 0;
  for (const ObjdumpLine& l : lines) {
    const Decoded d = DecodeOne(code, offset, ListingMode::Code64);
    // Reads the same bytes as the test above, but in 64-bit mode, where byte 55 is expected as
    // "push rbp". The renaming in NormalizeObjdump64 would be wrong here, so only the xchg
    // operands are swapped.
    EXPECT_EQ(d.text, NormalizeObjdump(SwapXchgOperands(l), ListingMode::Code64)) << "objdump: " << l.mnemonic << " " << l.operands;
    ASSERT_EQ(d.length, l.bytes.size()) << l.mnemonic << " " << l.operands;
    offset += l.bytes.size();
  }
  EXPECT_EQ(offset, code.size());
}

}  // namespace
