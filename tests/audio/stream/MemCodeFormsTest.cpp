// The wave-memory and capture components as the factory makes them: their x86_64 code as GNU
// objdump reads it, and their type names from the string ids of their catalogue symbols.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "asm/code/AsmMem.h"
#include "audio/stream/InstStreamBase.h"
#include "catalogue/PrimitiveFactory.h"
#include "platform/base/StringTable.h"
#include "tests/audio/AudioEngineRig.h"
#include "tests/audio/StreamPrimRig.h"

namespace memcodeforms {

class MemCodeForms : public AudioEngineTest {
 protected:
  CInst* Make(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), root, 10, 10);
    if (inst) Adopt(inst);
    return inst;
  }
};

// Every per-frame text decodes without a byte objdump cannot read, and the per-lane memory
// accesses use 64-bit address registers: a 32-bit one ("[eax+...]") would cut an address above
// 4 GiB.
TEST_F(MemCodeForms, SixtyFourBitCodeDecodesCleanlyWithSixtyFourBitAddresses) {
  for (int typeId : {451, 532, 1183, 1184, 355, 345, 227, 233, 553, 554, 555}) {
    auto* inst = dynamic_cast<CInstStreamBase*>(Make(typeId));
    ASSERT_NE(inst, nullptr) << typeId;
    CAsmMem* block = inst->GetCode();
    ASSERT_NE(block, nullptr) << typeId;
    EXPECT_EQ(block->GetArchitecture(), CAsmMem::ARCH_X86_64) << typeId;
    std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
    ASSERT_FALSE(code.empty()) << typeId;
    block->CopyStageCode(code.data(), 1);
    const std::string listing = streamrig::Objdump(code, "memcode" + std::to_string(typeId));
    ASSERT_FALSE(listing.empty()) << typeId;
    EXPECT_EQ(listing.find("(bad)"), std::string::npos) << typeId << "\n" << listing;
    for (const char* narrow : {"[eax", "[ebx", "[ecx", "[edx", "[esi", "[edi"})
      EXPECT_EQ(listing.find(narrow), std::string::npos) << typeId << " " << narrow << "\n" << listing;
  }
}

// A string file that names each id by itself shows which id a component asks for.
TEST_F(MemCodeForms, TypeNamesComeFromTheSymbolNameIds) {
  const std::pair<int, int> rows[] = {
      {344, 23307}, {346, 22190}, {361, 22209}, {1182, 20132}, {378, 24985}, {380, 26238}, {1181, 23340},
      {1180, 23329}, {1179, 23318}, {347, 23461}, {537, 25253}, {362, 23012}, {448, 23470}, {1178, 25672},
      {451, 24940}, {532, 24992}, {1183, 24930}, {1184, 24964}, {355, 24948}, {345, 24955}, {227, 23006},
      {233, 22252}, {553, 22259}, {554, 22271}, {555, 22289}};
  const std::string path = ::testing::TempDir() + "memcodeforms-strings.txt";
  {
    std::ofstream file(path);
    for (const auto& [typeId, nameId] : rows) file << nameId << "\tname " << nameId << "\n";
  }
  ASSERT_TRUE(LoadStringTableFile(path));
  for (const auto& [typeId, nameId] : rows) {
    CInst* inst = Make(typeId);
    ASSERT_NE(inst, nullptr) << typeId;
    EXPECT_EQ(std::string(inst->GetTypeName().GetString()), "name " + std::to_string(nameId)) << typeId;
  }
  LoadStringTableFile("");
}

}  // namespace memcodeforms
