/*
 * Loads a shared library from a byte vector several times over and checks that the copies stay
 * independent, that lookup is confined to the image's own exports, and that malformed bytes are
 * refused. Images come from the payload test helpers, go through CMemoryDll::Load, and are then
 * exercised by calling the counter function they export. A fresh copy counts from 1, so the number
 * returned tells whether state was shared or reused. After a failed call the error code is read
 * before another loader call is made.
 */
#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/base/MemoryDll.h"
#include "tests/plugin/payload/PayloadTestHelpers.h"

namespace {

using BumpFn = int (*)();

// Gives null when the name isn't found, so tests that call the result directly depend on the
// export being present.
BumpFn Bump(CMemoryDll* module, const char* name = "BumpCounter") {
  return reinterpret_cast<BumpFn>(CMemoryDll::GetProcAddress(module, name));
}

}  // namespace

TEST(MemoryDll, TwoLoadsOfTheSameBytesHaveSeparateGlobals) {
  std::vector<uint8_t> image = payloadtest::MemoryLibBytes();
  CMemoryDll* first = CMemoryDll::Load(image.data(), image.size());
  CMemoryDll* second = CMemoryDll::Load(image.data(), image.size());
  ASSERT_NE(first, nullptr) << CMemoryDll::GetLastErrorText();
  ASSERT_NE(second, nullptr) << CMemoryDll::GetLastErrorText();
  EXPECT_STREQ(first->TransportName(), "memfd");
  // GetProcAddress serves data symbols too: the result here is the address of a variable, not of a
  // function.
  auto* constructed = static_cast<int*>(CMemoryDll::GetProcAddress(first, "tw_constructed"));
  ASSERT_NE(constructed, nullptr);
  EXPECT_EQ(*constructed, 1);  // constructors ran

  // With shared globals the third call would return 3; separate ones let the second copy start
  // again at 1.
  EXPECT_EQ(Bump(first)(), 1);
  EXPECT_EQ(Bump(first)(), 2);
  EXPECT_EQ(Bump(second)(), 1);
  EXPECT_NE(CMemoryDll::GetProcAddress(first, "CounterAddress"), CMemoryDll::GetProcAddress(second, "CounterAddress"));
  CMemoryDll::Free(first);
  // The second copy stood at 1 before the first was freed, so 2 shows that its memory and counter
  // survived.
  EXPECT_EQ(Bump(second)(), 2);
  CMemoryDll::Free(second);
  CMemoryDll::Free(nullptr);
}

TEST(MemoryDll, EveryLoadIsFreshAlsoForLibrariesThatStayLoaded) {
  std::vector<uint8_t> image = twtest::ReadFileBytes(TW_TEST_MEMORY_LIB_NODELETE);
  for (auto transport : {CMemoryDll::Transport::Automatic, CMemoryDll::Transport::TemporaryFile}) {
    // A handle reused from an earlier round would return 2 here instead of 1, and the count would
    // also carry over from one transport to the next.
    for (int round = 0; round < 3; ++round) {
      CMemoryDll* module = CMemoryDll::Load(image.data(), image.size(), transport);
      ASSERT_NE(module, nullptr) << CMemoryDll::GetLastErrorText();
      EXPECT_EQ(Bump(module)(), 1) << "round " << round;
      CMemoryDll::Free(module);
    }
  }
}

TEST(MemoryDll, LookupIgnoresLetterCaseAndFindsOnlyTheImagesOwnSymbols) {
  std::vector<uint8_t> image = payloadtest::MemoryLibBytes();
  CMemoryDll* module = CMemoryDll::Load(image.data(), image.size());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Bump(module, "bumpcounter"), Bump(module, "BumpCounter"));
  EXPECT_NE(Bump(module, "BUMPCOUNTER"), nullptr);
  // malloc is defined by the C library rather than the image, and Construct is static in the test
  // library's source, so neither counts as an export.
  for (const char* name : {"NoSuchFunction", "malloc", "Construct", ""}) {
    EXPECT_EQ(CMemoryDll::GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(CMemoryDll::GetLastError(), ERROR_PROC_NOT_FOUND) << name;
  }
  EXPECT_EQ(CMemoryDll::GetProcAddress(nullptr, "BumpCounter"), nullptr);
  CMemoryDll::Free(module);
}

TEST(MemoryDll, TemporaryFileTransportLeavesNoFileBehind) {
  std::string tmp = twtest::MakeTempSubdir("memorydll-tmp");
  const char* previous = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned; afterwards that pointer
  // only tells whether the variable was set.
  std::string saved = previous ? previous : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  std::vector<uint8_t> image = payloadtest::MemoryLibBytes();
  CMemoryDll* a = CMemoryDll::Load(image.data(), image.size(), CMemoryDll::Transport::TemporaryFile);
  CMemoryDll* b = CMemoryDll::Load(image.data(), image.size(), CMemoryDll::Transport::TemporaryFile);
  // Restored before the assertions, since a failing ASSERT leaves the test at once and later tests
  // would inherit the changed TMPDIR.
  if (previous) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  ASSERT_NE(a, nullptr) << CMemoryDll::GetLastErrorText();
  ASSERT_NE(b, nullptr) << CMemoryDll::GetLastErrorText();
  EXPECT_STREQ(a->TransportName(), "tempfile");
  // Checked while both modules are still loaded, so the file has to be gone by the time Load
  // returns, not just after Free.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_EQ(Bump(a)(), 1);
  EXPECT_EQ(Bump(b)(), 1);
  CMemoryDll::Free(a);
  CMemoryDll::Free(b);
}

TEST(MemoryDll, InvalidImagesAreRefused) {
  const std::vector<uint8_t> elf = payloadtest::MemoryLibBytes();
  ASSERT_GT(elf.size(), 4096u);
  Elf64_Ehdr header;
  std::memcpy(&header, elf.data(), sizeof header);
  // Overwrites one 16-bit field in a copy; e_type and e_machine are both that wide.
  auto patched = [&](size_t offset, uint16_t value) {
    std::vector<uint8_t> b = elf;
    std::memcpy(b.data() + offset, &value, 2);
    return b;
  };
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
  };
  // An Elf64_Ehdr is 64 bytes, so a cut there keeps the header alone. With e_phoff at 64, the next
  // cut ends at byte 84, inside the first 56-byte program header.
  std::vector<Case> cases = {
      {"PE image", twtest::ReadFileBytes(twtest::FixturePath("payload/tiny_pe.dll"))},
      {"empty", {}},
      {"ELF magic only", std::vector<uint8_t>(elf.begin(), elf.begin() + 4)},
      {"header without program headers", std::vector<uint8_t>(elf.begin(), elf.begin() + 64)},
      {"cut inside the program headers", std::vector<uint8_t>(elf.begin(), elf.begin() + static_cast<long>(header.e_phoff) + 20)},
      {"cut at half", std::vector<uint8_t>(elf.begin(), elf.begin() + static_cast<long>(elf.size() / 2))},
      {"last byte missing", std::vector<uint8_t>(elf.begin(), elf.end() - 1)},
      {"executable, not a shared object", patched(offsetof(Elf64_Ehdr, e_type), ET_EXEC)},
      {"another machine", patched(offsetof(Elf64_Ehdr, e_machine), EM_AARCH64)},
      {"random bytes", payloadtest::Pattern(5000, 9)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMemoryDll::Load(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    EXPECT_EQ(CMemoryDll::GetLastError(), ERROR_BAD_EXE_FORMAT) << c.what;
    EXPECT_FALSE(CMemoryDll::ValidateImage(c.bytes.data(), c.bytes.size()).empty()) << c.what;
  }
  // Relies on the PE image staying first in the list.
  EXPECT_NE(CMemoryDll::ValidateImage(cases[0].bytes.data(), cases[0].bytes.size()).find("PE"), std::string::npos);
}
