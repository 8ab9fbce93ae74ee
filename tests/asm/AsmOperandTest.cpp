// Operand numbers and texts, and the ModRM/SIB/displacement encoder on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "asm/assembler/AsmEncoder.h"
#include "asm/code/AsmMem.h"
#include "asm/assembler/AsmOperand.h"
#include "tests/asm/AsmTestUtil.h"

namespace {

// Checks the conversions between operand text and values in both directions, then register and
// memory texts, and last the bytes that EncodeModRM emits. Hexadecimal text stands for a bit
// pattern, so 0x3f800000 read as a float is 1.0, and "true" is all one bits, which as a float is a
// NaN. Number parsing stops at the first character that does not fit and gives 0 if nothing was
// read. The encoder is run on a fresh CAsmMem for each case, so the expected bytes are the entire
// buffer.
TEST(AsmOperand, ParseImmediates) {
  EXPECT_EQ(ParseAsmImmediate("0x80000000"), INT32_MIN);
  EXPECT_EQ(ParseAsmImmediate("true"), -1);
  EXPECT_EQ(ParseAsmImmediate("false"), 0);
  EXPECT_EQ(ParseAsmImmediate("12abc"), 12);
  EXPECT_EQ(ParseAsmImmediate("-42"), -42);
  EXPECT_EQ(ParseAsmImmediate("abc"), 0);
  EXPECT_EQ(ParseAsmImmediate("0x1FFFFFFFF"), -1);  // above 32 bits saturates to 0xFFFFFFFF
  EXPECT_EQ(ParseAsmImmediateFloat("0x3f800000"), 1.0f);
  EXPECT_EQ(ParseAsmImmediateFloat("-2.5"), -2.5f);
  EXPECT_TRUE(std::isnan(ParseAsmImmediateFloat("true")));
  EXPECT_EQ(ParseAsmImmediateDouble("0x3FF0000000000000"), 1.0);
  EXPECT_EQ(ParseAsmImmediateDouble("false"), 0.0);
  EXPECT_EQ(ParseAsmImmediateDouble("1e-3"), 0.001);
  EXPECT_EQ(ParseOperandImmediate("5000000000"), 5000000000ll);
  EXPECT_EQ(ParseOperandImmediate("0xFFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(ParseOperandDisplacement("0x80000000"), INT32_MIN);
  EXPECT_EQ(ParseOperandDisplacement("-16"), -16);
  EXPECT_EQ(ParseOperandDisplacement("3 byte"), 3);
}

TEST(AsmOperand, FormatImmediates) {
  auto bits32 = [](float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  };
  auto bits64 = [](double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
  };
  EXPECT_EQ(FormatAsmImmediate32(bits32(0.5f)), "0.5");
  EXPECT_EQ(FormatAsmImmediate32(bits32(1.0f)), "1");
  EXPECT_EQ(FormatAsmImmediate32(bits32(100.0f)), "100");
  EXPECT_EQ(FormatAsmImmediate32(bits32(1e20f)), "1e+20");
  // NaN, infinity and negative zero are written as hexadecimal bit patterns, while ordinary values
  // get a short decimal text.
  EXPECT_EQ(FormatAsmImmediate32(0x7FC00000), "0x7fc00000");
  EXPECT_EQ(FormatAsmImmediate32(0x7F800000), "0x7f800000");
  EXPECT_EQ(FormatAsmImmediate32(0x80000000), "0x80000000");
  EXPECT_EQ(FormatAsmImmediate64(bits64(0.25)), "0.25");
  EXPECT_EQ(FormatAsmImmediate64(bits64(-3.0)), "-3");
  EXPECT_EQ(FormatAsmImmediate64(0x8000000000000000ull), "0x8000000000000000");
  EXPECT_EQ(FormatAsmInt(-7), "-7");
}

TEST(AsmOperand, RegisterNamesAndMemoryText) {
  EXPECT_EQ(RegisterNumberFromName("cl"), 1);
  EXPECT_EQ(RegisterNumberFromName("rdi"), 7);
  EXPECT_EQ(RegisterNumberFromName("xmm5"), 5);
  EXPECT_EQ(RegisterNumberFromName("foo"), kNoRegister);
  EXPECT_EQ(RegisterName(3, ARC_8), "bl");
  EXPECT_EQ(RegisterName(3, ARC_64), "rbx");
  EXPECT_EQ(RegisterName(6, ARC_XMM), "xmm6");
  EXPECT_EQ(RegisterName(2, ARC_ST), "st(2)");
  EXPECT_EQ(RegisterName(8, ARC_32), "");
  EXPECT_EQ(RegisterName(1, 5), "");

  SAsmMemoryOperand m;
  EXPECT_FALSE(HasMemoryOperand(m));
  EXPECT_EQ(MemoryOperandToText(m), "");
  m.base = 3;
  m.index = 6;
  m.scale = '8';
  m.displacement = 16;
  EXPECT_EQ(MemoryOperandToText(m), "[ebx+esi*8+16]");
  SAsmMemoryOperand t;
  t.tableName = "sine";
  t.index = 0;
  EXPECT_EQ(MemoryOperandToText(t), "[eax+sine]");
  // The scale is held as a character, not a number: bits 0 to 3 become '1', '2', '4' and '8'.
  for (unsigned bits : {0u, 1u, 2u, 3u}) {
    SetScaleFromBits(m, bits);
    EXPECT_EQ(m.scale, "1248"[bits]);
  }
}

// One call of EncodeModRM. rm is a register number, or kNoRegister when the memory operand is to
// be encoded instead.
struct ModRMCase {
  int reg;
  uint8_t rm;
  SAsmMemoryOperand memory;
  const char* hex;
  CAsmMem::Architecture arch = CAsmMem::ARCH_X86_32;
};

TEST(AsmOperand, EncodeModRM) {
  auto mem = [](uint8_t base, uint8_t index, char scale, int32_t disp, const char* var = "") {
    SAsmMemoryOperand m;
    m.base = base;
    m.index = index;
    m.scale = scale;
    m.displacement = disp;
    m.varName = var;
    return m;
  };
  // The row with reg 7 and [ebp+edx*2-1] shows all the parts: ModRM bc is mod 10, reg 7, r/m 4 (a
  // SIB byte follows); SIB 55 is scale 2, index 2, base 5; then -1 in 32 bits. An operand with a
  // variable name and no base uses ebp as its base, hence 85.
  const ModRMCase cases[] = {
      {2, 1, {}, "d1"},
      {0, kNoRegister, mem(0, kNoRegister, '1', 0), "00"},
      {0, kNoRegister, mem(5, kNoRegister, '1', 0), "85 00 00 00 00"},
      {0, kNoRegister, mem(4, kNoRegister, '1', 8), "84 24 08 00 00 00"},
      {0, kNoRegister, mem(kNoRegister, 1, '4', 0), "04 8d 00 00 00 00"},
      {0, kNoRegister, mem(kNoRegister, kNoRegister, '1', 0x100), "05 00 01 00 00"},
      {0, kNoRegister, mem(kNoRegister, kNoRegister, '1', 0, "v"), "85 00 00 00 00"},
      {0, kNoRegister, mem(kNoRegister, 0, '4', 0, "v"), "84 85 00 00 00 00"},
      {7, kNoRegister, mem(5, 2, '2', -1), "bc 55 ff ff ff ff"},
      // 64-bit code: an absolute address through SIB 0x25; the other forms as in 32-bit code.
      {0, kNoRegister, mem(kNoRegister, kNoRegister, '1', 0x100), "04 25 00 01 00 00", CAsmMem::ARCH_X86_64},
      {0, kNoRegister, mem(kNoRegister, 1, '4', 0), "04 8d 00 00 00 00", CAsmMem::ARCH_X86_64},
      {0, kNoRegister, mem(kNoRegister, kNoRegister, '1', 0, "v"), "85 00 00 00 00", CAsmMem::ARCH_X86_64},
  };
  for (const ModRMCase& c : cases) {
    CAsmMem block;
    // Has to come before encoding, since the architecture decides whether a bare address becomes
    // 05 or 04 25.
    block.SetArchitecture(c.arch);
    EncodeModRM(block, c.reg, c.rm, c.memory);
    EXPECT_EQ(asmtest::HexOf(block.StageBuffer(1).data(), block.StageBuffer(1).size()), c.hex);
    if (!c.memory.varName.IsEmpty()) {
      // The reference must point at the displacement field, which follows ModRM at offset 1, or at
      // 2 when a SIB byte comes between, as for v[eax*4].
      EXPECT_EQ(block.FindVar("v")->GetRef(0)->offset, c.memory.index == 0 ? 2 : 1);
    }
  }
}

}  // namespace
