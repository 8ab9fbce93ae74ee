#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "asm/run/CodeFaultRecord.h"
#include "asm/disasm/Disassembler.h"

namespace {

std::string Listing(const std::vector<uint8_t>& code, uint32_t size, uint32_t skip, int32_t count) {
  return DisassembleListing(reinterpret_cast<uintptr_t>(code.data()), size, skip, count).str();
}

// 8b 85 10 00 00 00 | 03 c1 | 5d | c3   (10 bytes, four instructions)
const std::vector<uint8_t> kCode = {0x8B, 0x85, 0x10, 0x00, 0x00, 0x00, 0x03, 0xC1, 0x5D, 0xC3};

TEST(CodeListingTest, ListsInstructionsPaddedWithTheirBytes) {
  const std::vector<uint8_t> stage = {0x8B, 0x85, 0x10, 0x00, 0x00, 0x00, 0x03, 0xC1, 0xC3, 0x99};
  EXPECT_EQ(Listing(stage, 10, 0, 400),
            "mov eax,[rbp+16];             \t// 8b 85 10 00 00 00\r\n"
            "add eax,ecx;                  \t// 03 c1\r\n"
            "ret;                          \t// c3\r\n"
            "cdq;                          \t// 99\r\n");
  // A text of 30 or more characters is followed directly by the tab.
  const std::vector<uint8_t> wide = {0x66, 0x0F, 0xC2, 0x84, 0x88, 0x00, 0x10, 0x00, 0x00, 0x04};
  EXPECT_EQ(Listing(wide, 10, 0, 400), "cmppd xmm0,[rax+rcx*4+4096],4;\t// 66 0f c2 84 88 00 10 00 00 04\r\n");
}

// The generated code of this process is 64-bit code: listings name its registers so unless told
// to read 32-bit code.
TEST(CodeListingTest, ListsAs64BitCodeUnlessToldOtherwise) {
  const std::vector<uint8_t> code = {0x5D, 0xFF, 0x30, 0x8B, 0x44, 0x24, 0x08};
  EXPECT_EQ(Listing(code, 7, 0, 400),
            "pop rbp;                      \t// 5d\r\n"
            "push [rax];                   \t// ff 30\r\n"
            "mov eax,[esp+8];              \t// 8b 44 24 08\r\n");
  EXPECT_EQ(DisassembleListing(reinterpret_cast<uintptr_t>(code.data()), 7, 0, 400, ListingMode::Code32).str(),
            "pop ebp;                      \t// 5d\r\n"
            "push [eax];                   \t// ff 30\r\n"
            "mov eax,[esp+8];              \t// 8b 44 24 08\r\n");
}

TEST(CodeListingTest, SkipListsFromTheInstructionAtOrAfterTheOffset) {
  // Decoding starts at the first byte, so a skip inside the first instruction lists from the next.
  EXPECT_EQ(Listing(kCode, 10, 3, 400),
            "add eax,ecx;                  \t// 03 c1\r\n"
            "pop rbp;                      \t// 5d\r\n"
            "ret;                          \t// c3\r\n");
  // The part before a fault at offset 8: code base with size 8, skip max(8 - 100, 0).
  EXPECT_EQ(Listing(kCode, 8, 0, 400),
            "mov eax,[rbp+16];             \t// 8b 85 10 00 00 00\r\n"
            "add eax,ecx;                  \t// 03 c1\r\n");
}

TEST(CodeListingTest, CountsTheBytesLeftAfterCountInstructions) {
  EXPECT_EQ(Listing(kCode, 10, 0, 2),
            "mov eax,[rbp+16];             \t// 8b 85 10 00 00 00\r\n"
            "add eax,ecx;                  \t// 03 c1\r\n"
            "// there are 2 more machine codes\r\n");
  EXPECT_EQ(Listing(kCode, 10, 0, 0), "// there are 10 more machine codes\r\n");
  EXPECT_EQ(Listing(kCode, 0, 0, 400), "");
  EXPECT_EQ(Listing(kCode, 10, 0, 4).find("more machine codes"), std::string::npos);
}

TEST(CodeListingTest, ADecodingErrorEndsTheListing) {
  // ret; then push imm32 with only two of its four bytes inside the code.
  const std::vector<uint8_t> cut = {0xC3, 0x68, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(Listing(cut, 4, 0, 400),
            "ret;                          \t// c3\r\n"
            "push <-ERROR->;\r\n");
  const std::vector<uint8_t> unknown = {0x99, 0x0F, 0x52, 0xC3};
  EXPECT_EQ(Listing(unknown, 4, 0, 400),
            "cdq;                          \t// 99\r\n"
            "\r\n<-ERROR->\r\n0f 52 c3 \r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST(CodeListingTest, WideRegistersApplyToOneInstructionAndAreResetPerListing) {
  // mov rax,rcx; mov eax,ecx
  const std::vector<uint8_t> code = {0x48, 0x8B, 0xC1, 0x8B, 0xC1};
  ListingWideRegisters = 1;
  EXPECT_EQ(Listing(code, 5, 0, 400),
            "mov rax,rcx;                  \t// 48 8b c1\r\n"
            "mov eax,ecx;                  \t// 8b c1\r\n");
  EXPECT_EQ(ListingWideRegisters, 0);
}

TEST(CodeListingTest, FaultLineIsFormattedWithoutPrintf) {
  char message[kCodeFaultMessageSize];
  EXPECT_EQ(ReportCodeFault(0x1000, 16, 0x7F12345678AB, message), 1);
  EXPECT_STREQ(message, "Assembler Exception at 0x00007F12345678AB\r\n");
  EXPECT_EQ(GetCodeFaultRecord()->codeBase.load(), 0x1000u);
  EXPECT_EQ(GetCodeFaultRecord()->codeSize.load(), 16u);
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), 0x7F12345678ABu);
  ClearCodeFaultRecord();
  EXPECT_EQ(GetCodeFaultRecord()->faultAddress.load(), 0u);
}

}  // namespace
