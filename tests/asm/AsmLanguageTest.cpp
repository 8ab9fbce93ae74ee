// The assembler language: what it accepts and the bytes each statement becomes.
#include <gtest/gtest.h>

#include "asm/code/AsmServices.h"
#include "tests/asm/AsmTestUtil.h"
#include "tests/support/TestSupport.h"

using asmtest::Assemble;

namespace {

// Assembles short texts and compares acceptance, emitted bytes and error output with fixed
// expectations. Two tables of Case rows feed the single parameterised test of LanguageCase, whose
// fixture removes the process-wide wave table lookup for the length of a row and then puts it
// back. The separate tests at the end cover what a row cannot express: other stage buffers, the
// exact error line and the state of declared variables. In the rows, arch 1 is the 32-bit block,
// while 2 and 3 both take the 64-bit encoding of absolute addresses but activate different
// sections.
struct Case {
  const char* text;
  int arch;
  bool accepted;
  const char* hex;  // buffer 1 (stage 2 code); nullptr: not checked
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it a failing row would be printed as raw bytes instead of its text.
void PrintTo(const Case& c, std::ostream* os) { *os << "\"" << c.text << "\" arch " << c.arch; }

// Without a table lookup (as here, whatever ran before in the process), a table name's field
// holds its addend alone.
class LanguageCase : public ::testing::TestWithParam<Case> {
 protected:
  // With a lookup in place the bytes would depend on where a table happens to lie in memory.
  // Without one, [cosine-4] encodes just its addend, fc ff ff ff, and the row can hold fixed
  // bytes.
  void SetUp() override { m_previous = SetAsmWaveTableLookup(nullptr); }
  void TearDown() override { SetAsmWaveTableLookup(m_previous); }

 private:
  // The lookup that was set before the row. Tests in the same process share it, so it has to be
  // handed back.
  AsmWaveTableLookup m_previous = nullptr;
};

// The capture has to exist before Assemble runs, because the error line is written during that
// call. Its text is also attached to the acceptance check, so a row that is wrongly rejected shows
// where parsing stopped.
TEST_P(LanguageCase, AcceptsAndEncodes) {
  const Case& c = GetParam();
  twtest::DebugCapture capture;
  asmtest::Assembled a = Assemble(c.text, c.arch);
  EXPECT_EQ(a.ok, c.accepted) << capture.Text();
  // The hex of a rejected row is not read; such rows are judged by the error line and the state of
  // the block instead.
  if (c.accepted && c.hex) {
    EXPECT_EQ(a.Hex(1), c.hex);
  }
  // A rejected text must leave no stage 2 code and put the block back to architecture 1, whatever
  // the row asked for: "mov rax, 0x123456789;" is assembled with arch 2 and still has to end at 1.
  if (!c.accepted) {
    EXPECT_NE(capture.Text().find("ASM Code Error near: "), std::string::npos);
    EXPECT_EQ(a.block->GetStageSize(1), 0);
    EXPECT_EQ(a.block->GetArchitecture(), 1);
  }
}

const Case kSyntax[] = {
    // Blanks and comments.
    {"", 1, true, ""},
    {"  /* c */ // x\r\n\t", 1, true, ""},
    {"ret; // note", 1, true, "c3"},
    {"/* a /* b */ c */", 1, false, nullptr},
    {"ret; /* open", 1, false, nullptr},
    {"add/*x*/eax, 1;", 1, true, "81 c0 01 00 00 00"},
    {"add eax ,1 ;", 1, true, "81 c0 01 00 00 00"},
    {"/*/ ret; */ ret;", 1, true, "c3"},
    {"ret;//a\rret;", 1, true, "c3 c3"},
    {"ret;\v\f ret;", 1, true, "c3 c3"},
    {"ret; /", 1, false, nullptr},
    // A declaration word that begins no declaration is tried as a statement.
    {"float: jmp float;", 1, true, "e9 fb ff ff ff"},
    // Keywords are case-sensitive whole words; numbers are single units.
    {"ADD eax, 1;", 1, false, nullptr},
    {"add eax, 0x 1;", 1, false, nullptr},
    {"addeax, 1;", 1, false, nullptr},
    // Labels may carry mnemonic names; "st" alone is a label name.
    {"add: st:", 1, true, ""},
    {"stage4;", 1, false, nullptr},
    {"stage(2);", 1, false, nullptr},
    // The compatibility directive, only at the start.
    {"#COMPATIBILITY_3_0_8 #COMPATIBILITY_3_0_8 float _PI;", 1, true, ""},
    {"ret; #COMPATIBILITY_3_0_8", 1, false, nullptr},
    {"float _PI;", 1, false, nullptr},
    {"float sine;", 1, false, nullptr},
    {"#COMPATIBILITY_3_0_8\nfloat sine;", 1, true, ""},
    // Declarations.
    {"float a; float a;", 1, false, nullptr},
    {"float a, b = 2, c[3] = {1, 2, 3, 4};", 1, true, ""},
    {"float x = rand(0, 1);", 1, false, nullptr},
    {"bool b[2] = rand();", 1, false, nullptr},
    {"float a[4] = rand(0, 1); int n[2] = rand(); double d[3] = rand(5);", 1, true, ""},
    {"float v[0];", 1, false, nullptr},
    {"float v[0x10];", 1, true, ""},
    {"float x = {1, 2, 3};", 1, false, nullptr},
    {"int i = 0x123456789;", 1, false, nullptr},
    {"double d = 0x3FF0000000000000;", 1, true, ""},
    {"float e = 1e;", 1, false, nullptr},
    {"float e = .5, f = 5., g = -1.5e+3;", 1, true, ""},
    {"streamin a[2];", 1, false, nullptr},
    {"floatarrayin a;", 1, false, nullptr},
    {"streamin eax;", 1, false, nullptr},
    // Bracketed memory forms.
    {"mov eax, [ebx+eax*4+8];", 1, true, "8b 84 83 08 00 00 00"},
    {"mov eax, [8+ebx];", 1, true, "8b 83 08 00 00 00"},
    {"mov eax, [0x10+ebx];", 1, true, "8b 83 10 00 00 00"},
    {"mov eax, [ebx -8];", 1, true, "8b 83 f8 ff ff ff"},
    {"mov eax, [esp+eax];", 1, true, "8b 04 04"},
    {"mov eax, [4*ecx+ebx];", 1, true, "8b 04 8b"},
    // A register followed by "*" is an index, never also the base.
    {"mov eax, [8+ebx*2];", 1, true, "8b 04 5d 08 00 00 00"},
    {"mov eax, [ebx + 8];", 1, false, nullptr},
    {"mov eax, [ebx+0x10];", 1, false, nullptr},
    {"mov eax, [eax*3];", 1, false, nullptr},
    {"mov eax, [eax+esp];", 1, false, nullptr},
    {"mov eax, [rsp+8];", 1, false, nullptr},
    // Symbolic constants outside and inside the 64-bit context.
    {"__const K; mov eax, [K+ebx*4];", 1, true, "8b 04 9d 00 00 00 00"},
    {"__const K; mov eax, [K+ebx*4];", 2, false, nullptr},
    {"__const K; mov eax, K+4;", 1, true, "c7 c0 04 00 00 00"},
    {"__const K; mov eax, K -16;", 1, true, "c7 c0 f0 ff ff ff"},
    {"__const K; mov eax, 8+K;", 1, true, "c7 c0 08 00 00 00"},
    {"__const K; mov eax, K+4;", 2, false, nullptr},
    {"__const K; mov eax, K+ 4;", 1, false, nullptr},
    {"__const K; mov eax, K+0x10;", 1, false, nullptr},
    {"__const K; call K;", 1, true, "e8 00 00 00 00"},
    // 64-bit immediates.
    {"mov rax, 5000000000;", 2, true, "48 b8 00 f2 05 2a 01 00 00 00"},
    {"mov rax, 0x123456789;", 2, false, nullptr},
    {"mov rax, 0x12345678;", 2, true, "48 b8 78 56 34 12 00 00 00 00"},
    // xmm registers are xmm0..xmm7 only; other names are variables.
    {"movaps xmm8, xmm0;", 1, true, "0f 29 85 00 00 00 00"},
    {"movaps xmm10, xmm0;", 1, false, nullptr},
    // "cl" is a register only where a form names it.
    {"mov cl, 5;", 1, true, "c7 85 00 00 00 00 05 00 00 00"},
    {"call eax;", 1, true, "ff d0"},
    {"call f; f:", 1, true, "e8 00 00 00 00"},
    {"float f; call f;", 1, true, "ff 95 00 00 00 00"},
    // x87 register forms.
    {"fadd st(0), st(1);", 1, true, "d8 c1"},
    {"fadd st(1), st(0);", 1, true, "dc c1"},
    {"fadd st ( 1 ) , st(0);", 1, true, "dc c1"},
    {"fadd st(1), st(2);", 1, false, nullptr},
    {"fcomi st(0), st(3);", 1, true, "db f3"},
    {"fild eax;", 1, false, nullptr},
    {"faddp st(0), st(1);", 1, false, nullptr},
    // Operand form order.
    {"imul eax, ebx, 3;", 1, true, "69 c3 03 00 00 00"},
    {"imul eax, 3;", 1, true, "69 c0 03 00 00 00"},
    {"test eax, ebx;", 1, true, "85 d8"},
    {"movhlps xmm0, f;", 1, false, nullptr},
    {"movlps xmm0, xmm1;", 1, false, nullptr},
    {"shl eax, 256;", 1, false, nullptr},
    {"cmpps xmm0, xmm1, 8;", 1, false, nullptr},
    // Inactive sections are checked for syntax only; declarations there still count.
    {"x86_64; float g = 1.0; addps xmm0, g; x86; ret;", 1, true, "c3"},
    {"x86_64; addps xmm0, ;", 1, false, nullptr},
    {"x86_32; ret; x86_64; cdq; x86_32_64; ret;", 2, true, "99 c3"},
    {"x86_32; ret; x86_64; cdq; x86_64_32; ret;", 3, true, "c3"},
    {"x86_32; ret; x86_64; cdq; x86; int3: ret;", 1, true, "c3 c3"},
};

// Each row becomes a test of its own, numbered by its position in the table, so a row inserted in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Syntax, LanguageCase, ::testing::ValuesIn(kSyntax));

// Register pairs show the operand order: "add eax, ebx" is 03 c3, where c3 is mod 11, reg 0 (eax),
// r/m 3 (ebx). Displacements take 32 bits even when a byte would do, so [esp+8] ends in 08 00 00
// 00, and [ebp] carries four zero bytes. rax and rbx in the 32-bit block encode like eax and ebx;
// with arch 2 the prefix 48 is added. A plain index after a reserved name counts four bytes:
// _CHANNEL_MASK_OFFSET is 0x1050, and with [1] it becomes 0x1054.
const Case kInstructions[] = {
    // Integer instructions.
    {"add eax, ebx;", 1, true, "03 c3"},
    {"add [ebx], eax;", 1, true, "01 03"},
    {"sub [ebx], 5;", 1, true, "81 2b 05 00 00 00"},
    {"imul ecx, 5;", 1, true, "69 c9 05 00 00 00"},
    {"shl eax, 3;", 1, true, "c1 e0 03"},
    {"sar edx, cl;", 1, true, "d3 fa"},
    {"mov cl, eax;", 1, true, "8a c8"},
    {"mov eax, cl;", 1, true, "88 c8"},
    {"mov cl, [ebx];", 1, true, "8a 0b"},
    {"push ecx;", 1, true, "51"},
    {"pop eax;", 1, true, "58"},
    {"push rdi;", 1, true, "57"},
    {"float v; push v;", 1, true, "ff b5 00 00 00 00"},
    {"pop [eax];", 1, true, "8f 00"},
    {"push 0x80000000;", 1, true, "68 00 00 00 80"},
    {"mov rax, rbx;", 1, true, "8b c3"},
    {"mov rax, rbx;", 2, true, "48 8b c3"},
    {"mov rbp, rdx;", 1, true, "8b ea"},
    {"mov eax, ebx;", 2, true, "8b c3"},
    {"cmp rax, 7;", 2, true, "48 81 f8 07 00 00 00"},
    {"cmp [rax], rbx;", 2, true, "48 39 18"},
    {"xchg rax, rbx;", 2, true, "48 87 c3"},
    {"movsxd eax, ebx;", 1, true, "63 c3"},
    {"movsxd eax, ebx;", 2, true, "63 c3"},
    {"movsxd rax, ebx;", 2, true, "48 63 c3"},
    {"cmovnae eax, ebx;", 1, true, "0f 42 c3"},
    {"cmovc eax, ebx;", 1, true, "0f 42 c3"},
    {"cmovb eax, ebx;", 1, true, "0f 42 c3"},
    {"cmovpo eax, [ebx];", 1, true, "0f 4b 03"},
    {"cdq; rdtsc; ret;", 1, true, "99 0f 31 c3"},
    {"jmp 16;", 1, true, "e9 10 00 00 00"},
    {"jg -6;", 1, true, "0f 8f fa ff ff ff"},
    {"jmp [eax];", 1, true, "ff 20"},
    {"mov eax, true;", 1, true, "c7 c0 ff ff ff ff"},
    {"mov eax, false;", 1, true, "c7 c0 00 00 00 00"},
    // SSE and SSE2.
    {"addps xmm0, xmm1;", 1, true, "0f 58 c1"},
    {"addpd xmm0, xmm1;", 1, true, "66 0f 58 c1"},
    {"cmpgteps xmm2, xmm3;", 1, true, "0f c2 d3 05"},
    {"cmpnltps xmm2, xmm3;", 1, true, "0f c2 d3 05"},
    {"cmpgtpd xmm2, xmm3;", 1, true, "66 0f c2 d3 06"},
    {"cmpps xmm0, xmm1, 6;", 1, true, "0f c2 c1 06"},
    {"cmppd xmm0, xmm1, 0x7;", 1, true, "66 0f c2 c1 07"},
    {"shufps xmm0, xmm1, 0x1b;", 1, true, "0f c6 c1 1b"},
    {"pslld xmm1, 23;", 1, true, "66 0f 72 f1 17"},
    {"psrad xmm1, xmm2;", 1, true, "66 0f e2 ca"},
    {"movd eax, xmm0;", 1, true, "66 0f 7e c0"},
    {"movd xmm0, eax;", 1, true, "66 0f 6e c0"},
    {"cvtss2si eax, xmm1;", 1, true, "f3 0f 2d c1"},
    {"cvtsi2sd xmm1, [eax];", 1, true, "f2 0f 2a 08"},
    {"float f; movaps f, xmm0;", 1, true, "0f 29 85 00 00 00 00"},
    {"movsd [eax], xmm1;", 1, true, "f2 0f 11 08"},
    {"movhps [eax], xmm1;", 1, true, "0f 17 08"},
    {"comis xmm0, xmm1;", 1, true, "0f 2f c1"},
    {"ucomid xmm0, xmm1;", 1, true, "66 0f 2e c1"},
    // x87.
    {"fadd;", 1, true, "de c1"},
    {"fadd st(3);", 1, true, "d8 c3"},
    {"fadd st(0), st(3);", 1, true, "d8 c3"},
    {"fadd st(3), st(0);", 1, true, "dc c3"},
    {"fsub st(2), st(0);", 1, true, "dc ea"},
    {"fsubr st(2), st(0);", 1, true, "dc e2"},
    {"fdiv st(1), st(0);", 1, true, "dc f9"},
    {"fdivp st(1), st(0);", 1, true, "de f9"},
    {"double d; dfld d;", 1, true, "dd 85 00 00 00 00"},
    {"float f; fld f;", 1, true, "d9 85 00 00 00 00"},
    {"dfmul [eax];", 1, true, "dc 08"},
    {"fimul [eax];", 1, true, "da 08"},
    {"fisttp [eax];", 1, true, "db 08"},
    {"fcomi st(1);", 1, true, "db f1"},
    {"fcomi st(0), st(1);", 1, true, "db f1"},
    {"fcomip st(1);", 1, true, "df f1"},
    {"fstp st(1);", 1, true, "dd d9"},
    {"fld st(0);", 1, true, "d9 c0"},
    {"dfaddp;", 1, true, "de c1"},
    {"dfaddp st(2), st(0);", 1, true, "de c2"},
    {"fxch; fxch st(2);", 1, true, "d9 c9 d9 ca"},
    {"fldpi; fldz; fsincos; fcos;", 1, true, "d9 eb d9 ee d9 fb d9 ff"},
    // ModRM, SIB and displacement.
    {"mov eax, [eax];", 1, true, "8b 00"},
    {"mov eax, [ebp];", 1, true, "8b 85 00 00 00 00"},
    {"mov eax, [esp];", 1, true, "8b 04 24"},
    {"mov eax, [esp+8];", 1, true, "8b 84 24 08 00 00 00"},
    {"mov eax, [ecx*4];", 1, true, "8b 04 8d 00 00 00 00"},
    {"mov eax, [0x100];", 1, true, "8b 05 00 01 00 00"},
    {"mov eax, [ebp+ecx*2];", 1, true, "8b 84 4d 00 00 00 00"},
    {"float v; mov eax, v[eax*4];", 1, true, "8b 84 85 00 00 00 00"},
    {"mov edx, ecx;", 1, true, "8b d1"},
    // Reserved names are fixed offsets; an index after one is added to it.
    {"mov eax, _CHANNEL_MASK_OFFSET;", 1, true, "8b 85 50 10 00 00"},
    {"mov eax, _CHANNEL_MASK_OFFSET[1];", 1, true, "8b 85 54 10 00 00"},
    {"mov eax, _IS_POLY_PROCESS[eax*4+4];", 1, true, "8b 84 85 a0 10 00 00"},
    // A hexadecimal displacement above 0x7FFFFFFF keeps its 32-bit pattern.
    {"mov eax, [0x80000000+ebx];", 1, true, "8b 83 00 00 00 80"},
    {"mov eax, [0xFFFFFFF0];", 1, true, "8b 05 f0 ff ff ff"},
    // 64-bit code reaches an absolute address through a SIB byte with neither base nor index
    // (mod 00 r/m 101 is relative to the next instruction there); it must sign-extend.
    {"mov eax, [0x100];", 2, true, "8b 04 25 00 01 00 00"},
    {"mov eax, [0x100];", 3, true, "8b 04 25 00 01 00 00"},
    {"fld [0x100];", 3, true, "d9 04 25 00 01 00 00"},
    {"mov eax, [0x7FFFFFFF];", 2, true, "8b 04 25 ff ff ff 7f"},
    {"mov eax, [-8];", 2, true, "8b 04 25 f8 ff ff ff"},
    {"mov eax, [0x80000000];", 2, false, nullptr},
    {"mov eax, [0xFFFFFFF0];", 2, false, nullptr},
    {"mov eax, [0xFFFFFFF0];", 3, false, nullptr},
    {"mov eax, [0x80000000+rcx*4];", 2, false, nullptr},
    {"mov eax, [8+rcx*4];", 2, true, "8b 04 8d 08 00 00 00"},
    {"mov eax, [0x80000000+rbx];", 2, true, "8b 83 00 00 00 80"},
    {"__const K; mov eax, [K+8];", 3, true, "8b 04 25 08 00 00 00"},
    {"__const K; add [K+eax*4], 1;", 3, true, "81 04 85 00 00 00 00 01 00 00 00"},
    // Forms with no GNU twin of the same text.
    {"mov eax, [ecx];", 2, true, "8b 01"},
    {"__const K; jmp K+4;", 1, true, "e9 04 00 00 00"},
    {"__const K; jne K;", 1, true, "0f 85 00 00 00 00"},
    {"__const K; push K-4;", 1, true, "68 fc ff ff ff"},
    {"__const K; add [K+eax*4], 1;", 1, true, "81 04 85 00 00 00 00 01 00 00 00"},
    {"mov eax, [cosine-4];", 1, true, "8b 05 fc ff ff ff"},
};

// The prefix has to differ from the one used for kSyntax, because both tables instantiate the same
// suite.
INSTANTIATE_TEST_SUITE_P(Instructions, LanguageCase, ::testing::ValuesIn(kInstructions));

// Blanks and comments between the word and the digit are optional. The number in the statement is
// not the buffer index: code of stage 2 lands in buffer 1, which is also where code goes when no
// stage is named.
TEST(AsmLanguage, StageStatementSpellingsAreOneStatement) {
  for (const char* text : {"stage2; ret;", "stage 2; ret;", "stage/*x*/2; ret;", "stage /* s */ 2 ; ret;"}) {
    asmtest::Assembled a = Assemble(text);
    EXPECT_TRUE(a.ok) << text;
    EXPECT_EQ(a.Hex(1), "c3") << text;
  }
  // Stage 1 is the counterpart of that mapping and lands in buffer 2.
  asmtest::Assembled a = Assemble("stage1; ret;");
  EXPECT_EQ(a.Hex(2), "c3");
}

// The quoted text begins at the statement that fails. The valid ret, the blanks and the comment
// before it are left out, while everything after it, here the last ret, is included up to the end
// of the text.
TEST(AsmLanguage, ErrorLineHoldsTheRestOfTheText) {
  twtest::DebugCapture capture;
  asmtest::Assembled a = Assemble("ret;\n  /* c */ bogus eax;\nret;");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(capture.Text(), "ASM Code Error near: bogus eax;\nret;\r\n");
}

// The processor sign-extends a 32-bit absolute address in 64-bit code, so 0x80000000 would reach
// 0xFFFFFFFF80000000. The statement is well formed, yet it has to fail and be reported in the same
// way as a syntax error, from its own first character.
TEST(AsmLanguage, AnAddressThatDoesNotSignExtendFailsItsStatement) {
  twtest::DebugCapture capture;
  asmtest::Assembled a = Assemble("ret;\n  movss xmm0, [0x80000000];\nret;", 2);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(capture.Text(), "ASM Code Error near: movss xmm0, [0x80000000];\nret;\r\n");
  // The ret ahead of the failing statement is valid, but a failure discards the code of the whole
  // text, in all four buffers.
  for (int b = 0; b < 4; ++b) EXPECT_EQ(a.block->GetStageSize(b), 0);
}

TEST(AsmLanguage, ErrorLineIsCappedAndUsesTheTextOnlyAsArgument) {
  twtest::DebugCapture capture;
  // The percent signs would be interpreted if the text were ever used as a format string; they
  // have to come out unchanged. The text is 5005 characters long, so the cap is exercised only
  // while kAsmErrorTextLimit is below that.
  std::string text = "%s%n " + std::string(5000, 'x');
  asmtest::Assembled a = Assemble(text);
  EXPECT_FALSE(a.ok);
  // The limit counts the quoted text alone; the prefix and the line end come on top of it.
  std::string expected = "ASM Code Error near: " + text.substr(0, kAsmErrorTextLimit) + "\r\n";
  EXPECT_EQ(capture.Text(), expected);
}

// With arch 1 the x86_64 section is inactive. The declaration of g still creates the variable, but
// addps is only parsed and leaves no reference, so the count stays 0.
TEST(AsmLanguage, InactiveSectionDeclaresButEmitsNothing) {
  asmtest::Assembled a = Assemble("x86_64; float g = 1.0; addps xmm0, g; lbl: stage 0;", 1);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.block->FindVar("g"), nullptr);
  EXPECT_EQ(a.block->FindVar("g")->GetRefCount(), 0);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(a.block->GetStageSize(b), 0);
  // In the 64-bit block the same text assembles.
  asmtest::Assembled b = Assemble("x86_64; float g = 1.0; addps xmm0, g;", 2);
  // Here 85 is mod 10, reg 0 (xmm0), r/m 5 (ebp as base), followed by the 32-bit field of g, still
  // zero because g has no address yet.
  EXPECT_EQ(b.Hex(1), "0f 58 85 00 00 00 00");
}

// No form of mov takes cl with an immediate, so cl is read as a name, and an undeclared name
// creates a variable.
TEST(AsmLanguage, MovWithClAsNameStoresIntoAVariable) {
  asmtest::Assembled a = Assemble("mov cl, 5;");
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.block->FindVar("cl"), nullptr);
  // An implicit variable is a float, although the statement stores the integer bits 05 00 00 00
  // and not 5.0f.
  EXPECT_EQ(a.block->FindVar("cl")->GetType(), CVT_FLOAT);
}

}  // namespace
