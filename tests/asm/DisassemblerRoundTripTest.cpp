// Listings read back: every instruction form of the table, with a spread of operands, is
// assembled, disassembled and assembled again from the listing's text, in 32-bit and 64-bit code;
// the bytes must come back unchanged. A whole listing (byte columns and all) is also assembled as
// it stands, since its byte columns are comments of the language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/assembler/AsmInstructionTable.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/disasm/Disassembler.h"
#include "asm/run/SnippetCache.h"
#include "tests/asm/AsmFormInstances.h"
#include "tests/asm/AsmTestUtil.h"

namespace {

// Memory operands of 64-bit code through base and index registers, for the forms that 32-bit and
// 64-bit code share (the generator gives those only absolute addresses in 64-bit code).
const char* const kMemory64[] = {"[rax]", "[rbp]", "[esp]", "[esp+8]", "[esp+rax]", "[rbx-1]", "[rbx+128]",
                                 "[rcx*4]", "[rcx*1]", "[rbx+rsi*8+16]", "[rdx*2-8]", "[-2147483648]"};

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

// Our statements of every form in one kind of code.
std::vector<std::string> Statements(bool wide) {
  std::vector<std::string> statements;
  for (const asmtest::FormInstance& in : asmtest::GenerateFormInstances(wide)) {
    statements.push_back(in.ours);
    if (wide && in.ours.find("[0x100]") != std::string::npos)
      for (const char* m : kMemory64) {
        std::string more = in.ours;
        ReplaceFirst(more, "[0x100]", m);
        statements.push_back(more);
      }
  }
  // Raw call and jump displacements and jumps to labels, which the generator leaves out.
  const CAsmInstructionTable& table = CAsmInstructionTable::Get();
  for (const SAsmInstructionForm& f : table.Forms()) {
    const std::string& m = table.Mnemonics()[static_cast<size_t>(f.mnemonic)].name;
    if (f.context == (wide ? C_NOT64 : C_64)) continue;
    if (f.form == F_IMM32)
      for (const char* value : {"0", "-5", "2147483647", "-2147483648"}) statements.push_back(m + " " + value + ";");
    if (f.form == F_LABEL) statements.push_back("back: " + m + " back;");
  }
  return statements;
}

struct AssembledCode {
  bool ok = false;
  std::vector<uint8_t> code;
};

AssembledCode AssembleCode(const std::string& text, int architecture) {
  asmtest::Assembled a = asmtest::Assemble(text, architecture);
  AssembledCode b;
  b.ok = a.ok;
  if (!a.ok) return b;
  for (CVar* var : a.block->Vars()) a.block->SetVarAddress(var->GetName(), 0);
  b.code = a.block->StageBuffer(1);
  return b;
}

void RoundTrip(bool wide) {
  const int architecture = wide ? 2 : 1;
  const ListingMode mode = wide ? ListingMode::Code64 : ListingMode::Code32;
  std::vector<uint8_t> all;
  int failures = 0;
  for (const std::string& statement : Statements(wide)) {
    if (failures > 25) break;
    // The float variable "v" lies at offset 0 of the data area.
    const AssembledCode original = AssembleCode("float v; " + statement, architecture);
    if (!original.ok) {
      ADD_FAILURE() << "rejected: " << statement;
      ++failures;
      continue;
    }
    if (original.code.empty()) continue;
    const std::string hex = asmtest::HexOf(original.code.data(), original.code.size());
    uintptr_t cursor = reinterpret_cast<uintptr_t>(original.code.data());
    const uintptr_t end = cursor + original.code.size() - 1;
    CString text;
    ListingWideRegisters = 0;
    DisassembleInstruction(text, cursor, end, mode);
    if (cursor != end + 1) {
      ADD_FAILURE() << statement << " (" << hex << ") decodes as " << text.GetString() << " of another length";
      ++failures;
      continue;
    }
    const AssembledCode again = AssembleCode(text.str(), architecture);
    if (!again.ok || again.code != original.code) {
      ADD_FAILURE() << statement << " (" << hex << ") lists as " << text.GetString() << ", which assembles to "
                    << (again.ok ? asmtest::HexOf(again.code.data(), again.code.size()) : std::string("nothing"));
      ++failures;
      continue;
    }
    all.insert(all.end(), original.code.begin(), original.code.end());
  }
  EXPECT_EQ(failures, 0);
  ASSERT_GT(all.size(), 1000u);

  // The whole listing, as the code views show it, is itself assembler text.
  const CString listing = DisassembleListing(reinterpret_cast<uintptr_t>(all.data()), static_cast<uint32_t>(all.size()), 0,
                                             1 << 30, mode);
  const AssembledCode again = AssembleCode(listing.str(), architecture);
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.code == all) << "the listing assembles to other bytes";
}

// Code the run time generates itself: the standard snippets, their variables placed in the data
// area as a program would place them, each stage listed as the code views list it.
TEST(DisassemblerRoundTrip, StandardSnippetsListAsTextThatAssemblesToTheSameBytes) {
  int snippets = 0;
  for (int32_t number = 0; number < 64; ++number) {
    const CString text = GetStandardCodeSnippetText(number);
    if (text.IsEmpty()) continue;
    SCOPED_TRACE(text.str());
    asmtest::Assembled a = asmtest::Assemble(text.str(), 2);
    ASSERT_TRUE(a.ok);
    int32_t address = 4096;
    for (CVar* var : a.block->Vars()) {
      a.block->SetVarAddress(var->GetName(), address);
      address += 64;
    }
    ASSERT_TRUE(a.block->Fixups().empty());
    for (int stage = 0; stage < CAsmMem::kStageCount; ++stage) {
      const std::vector<uint8_t> code = a.block->StageBuffer(stage);
      if (code.empty()) continue;
      const CString listing =
          DisassembleListing(reinterpret_cast<uintptr_t>(code.data()), static_cast<uint32_t>(code.size()), 0, 1 << 30);
      const AssembledCode again = AssembleCode(listing.str(), 2);
      EXPECT_TRUE(again.ok) << listing.str();
      EXPECT_TRUE(again.code == code) << listing.str();
    }
    ++snippets;
  }
  EXPECT_GT(snippets, 20);
}

TEST(DisassemblerRoundTrip, EveryFormOf32BitCodeListsAsTextThatAssemblesToTheSameBytes) { RoundTrip(false); }
TEST(DisassemblerRoundTrip, EveryFormOf64BitCodeListsAsTextThatAssemblesToTheSameBytes) { RoundTrip(true); }

}  // namespace
