/*
 * Checks that ExecutableMemory holds code in pages that are either writable or executable, not
 * both at once. The expected order is Allocate, Write, MakeExecutable and then the call, with
 * MakeWritable before any change; Load leaves the code ready to run in one step. The tests read
 * the real page permissions from the kernel and run a small x86 function.
 */
#include "platform/base/ExecutableMemory.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The permission field ("r-xp" ...) of the mapping that holds address, from /proc/self/maps.
std::string MappingPermissions(const void* address) {
  const auto a = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms;
    in >> range >> perms;
    const size_t dash = range.find('-');
    const uintptr_t low = std::stoull(range.substr(0, dash), nullptr, 16);
    const uintptr_t high = std::stoull(range.substr(dash + 1), nullptr, 16);
    // The high address is the first one after the mapping and may already belong to the next, so
    // it is excluded.
    if (a >= low && a < high) return perms;
  }
  return "";
}

// mov eax,42; ret
const uint8_t kReturn42[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};

TEST(ExecutableMemoryTest, WrittenCodeRunsAfterSwitchToExecute) {
  ExecutableMemory memory;
  ASSERT_TRUE(memory.Allocate(sizeof kReturn42));
  EXPECT_EQ(MappingPermissions(memory.Code()), "rw-p");
  ASSERT_TRUE(memory.Write(0, kReturn42, sizeof kReturn42));
  ASSERT_TRUE(memory.MakeExecutable());
  EXPECT_EQ(MappingPermissions(memory.Code()), "r-xp");
  EXPECT_EQ(memory.WritableData(), nullptr);
  EXPECT_FALSE(memory.Write(0, kReturn42, 1));
  // The pages keep their address when the permissions change, so this pointer is used again after
  // the rewrite below.
  auto function = reinterpret_cast<int (*)()>(const_cast<void*>(memory.Code()));
  EXPECT_EQ(function(), 42);

  // Rewriting takes the pages back to read+write (not executable) first.
  ASSERT_TRUE(memory.MakeWritable());
  EXPECT_EQ(MappingPermissions(memory.Code()), "rw-p");
  // Byte 1 is the low byte of the number that the mov loads, so the function now returns 7 instead
  // of 42.
  memory.WritableData()[1] = 7;
  ASSERT_TRUE(memory.MakeExecutable());
  EXPECT_EQ(function(), 7);
}

TEST(ExecutableMemoryTest, RefusesEmptyAndOutOfRangeWrites) {
  ExecutableMemory memory;
  EXPECT_FALSE(memory.Allocate(0));
  EXPECT_FALSE(memory.Load(kReturn42, 0));
  EXPECT_FALSE(memory.MakeExecutable());
  ASSERT_TRUE(memory.Allocate(4));
  EXPECT_EQ(memory.Size(), 4u);
  EXPECT_GE(memory.Capacity(), 4u);
  // In a block of 4 bytes, offset 2 plus 3 bytes ends at 5 and is refused. An empty write is
  // accepted at the end, offset 4, but not beyond it at offset 5.
  EXPECT_FALSE(memory.Write(2, kReturn42, 3));
  EXPECT_FALSE(memory.Write(5, kReturn42, 0));
  EXPECT_TRUE(memory.Write(4, kReturn42, 0));
}

TEST(ExecutableMemoryTest, MoveTransfersTheMapping) {
  ExecutableMemory a;
  ASSERT_TRUE(a.Load(kReturn42, sizeof kReturn42));
  const void* code = a.Code();
  ExecutableMemory b(std::move(a));
  EXPECT_EQ(a.Code(), nullptr);
  EXPECT_EQ(b.Code(), code);
  EXPECT_TRUE(b.IsExecutable());
}

TEST(ExecutableMemoryDeathTest, ExecutableCodeIsNotWritable) {
  ExecutableMemory memory;
  ASSERT_TRUE(memory.Load(kReturn42, sizeof kReturn42));
  // volatile keeps the compiler from dropping a store whose result is not used. The death test
  // runs it in a child process, so the crash does not end the test program.
  auto* bytes = static_cast<volatile uint8_t*>(const_cast<void*>(memory.Code()));
  EXPECT_DEATH(bytes[0] = 0x90, "");
}

}  // namespace
