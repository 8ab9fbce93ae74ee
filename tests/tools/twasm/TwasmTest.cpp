// The twasm command-line tool.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

std::string Twasm() { return TW_TWASM; }

std::string WriteText(const std::string& name, const std::string& text) {
  std::string path = twtest::MakeTempSubdir("twasm") + "/" + name;
  twtest::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

TEST(Twasm, AssemblesAndPrintsStagesDeclarationsAndFixups) {
  // The code fills stages 0 and 2 and leaves stage 1 out, so the output can tell a stage's number
  // from its buffer's: stage 2 lands in buffer 1.
  std::string path = WriteText("a.asm", "streamin in; __const K; stage0; mov eax, K; stage2; add eax, ebx; movaps xmm0, in;");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({Twasm(), "asm", path}, &out), 0);
  EXPECT_NE(out.find("architecture 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("input 39 in\n"), std::string::npos) << out;
  // The reference reads as buffer 1, offset 5, addend 0: two bytes of add and the first three of
  // movaps come before the address of in.
  EXPECT_NE(out.find("var float in size=16 refs=1.5+0"), std::string::npos) << out;
  // The 32-bit value of K follows c7 c0, hence offset 2; the printed stage shows four zero bytes
  // in its place.
  EXPECT_NE(out.find("fixup K 32 stage=0 offset=2 addend=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stage 0 (buffer 0) size=6: c7 c0 00 00 00 00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stage 2 (buffer 1) size=9: 03 c3 0f 28 85 00 00 00 00\n"), std::string::npos) << out;
}

TEST(Twasm, ArchitectureOptionAndFailures) {
  std::string path = WriteText("b.asm", "mov rax, rbx;");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({Twasm(), "asm", "--arch", "2", path}, &out), 0);
  EXPECT_NE(out.find("size=3: 48 8b c3"), std::string::npos) << out;
  std::string bad = WriteText("c.asm", "ret; bogus;");
  EXPECT_EQ(twtest::RunCommand({Twasm(), "asm", bad}, &out), 1);
  // The file is the good one, so status 2 comes from the architecture number; input that cannot be
  // read or assembled gives 1.
  EXPECT_EQ(twtest::RunCommand({Twasm(), "asm", "--arch", "7", path}, &out), 2);
  EXPECT_EQ(twtest::RunCommand({Twasm(), "asm", path + ".missing"}, &out), 1);
  EXPECT_EQ(twtest::RunCommand({Twasm()}, &out), 2);
}

TEST(Twasm, Disassembles) {
  std::string out;
  ASSERT_EQ(twtest::RunCommand({Twasm(), "disasm", "03 c3", "0f58c1"}, &out), 0);
  EXPECT_NE(out.find("add eax,ebx;"), std::string::npos) << out;
  EXPECT_NE(out.find("addps xmm0,xmm1;"), std::string::npos) << out;
  ASSERT_EQ(twtest::RunCommand({Twasm(), "disasm", "--64", "488bc3"}, &out), 0);
  EXPECT_NE(out.find("mov rax,rbx;"), std::string::npos) << out;
  // Half a byte is a malformed argument and gives 2, while ffff is proper hex that fails in
  // decoding and gives 1.
  EXPECT_EQ(twtest::RunCommand({Twasm(), "disasm", "0"}, &out), 2);
  EXPECT_EQ(twtest::RunCommand({Twasm(), "disasm", "ffff"}, &out), 1);  // not an instruction we emit
}

TEST(Twasm, DisassemblesSixtyFourBitCode) {
  // mov eax,[rip+16]; mov eax,[4096] through SIB 0x25; push rbp; mov rcx,[rbx+rsi*8]; movsxd rax,ecx
  const std::string hex = "8b0510000000 8b042500100000 55 488b0cf3 4863c1";
  std::string out;
  ASSERT_EQ(twtest::RunCommand({Twasm(), "disasm", "--64", hex}, &out), 0);
  // Comparing the whole output also pins the offset column as hexadecimal: 6 plus 7 bytes is d,
  // and e plus 4 is 12.
  EXPECT_EQ(out,
            "   0: 8b 05 10 00 00 00  mov eax,[rip+16];\n"
            "   6: 8b 04 25 00 10 00 00  mov eax,[4096];\n"
            "   d: 55  push rbp;\n"
            "   e: 48 8b 0c f3  mov rcx,[rbx+rsi*8];\n"
            "  12: 48 63 c1  movsxd rax,ecx;\n");
  // Without --64 the same bytes read as 32-bit code, as before.
  ASSERT_EQ(twtest::RunCommand({Twasm(), "disasm", hex}, &out), 0);
  EXPECT_NE(out.find("mov eax,[16];\n"), std::string::npos) << out;
  EXPECT_NE(out.find("push ebp;\n"), std::string::npos) << out;
  // The 48 prefix still widens the operand to rcx here, while the address registers drop to 32
  // bits.
  EXPECT_NE(out.find("mov rcx,[ebx+esi*8];\n"), std::string::npos) << out;
  // A REX prefix that names registers 8 to 15 is not decoded.
  EXPECT_EQ(twtest::RunCommand({Twasm(), "disasm", "--64", "415d"}, &out), 1);
}

}  // namespace
