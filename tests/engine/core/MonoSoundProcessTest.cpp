// The mono sound process: its header at allocation, the code blocks that run on it, and the probe
// record that the standard probe code writes and the connectors read.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "engine/core/MonoSoundProcess.h"
#include "platform/base/ExecutableMemory.h"

namespace {

// Copies the raw bits of one of the four 4-byte lanes at the offset. Comparing integers matters
// because 0xFFFFFFFF is a NaN as a float and would not equal itself.
uint32_t Bits(const CMonoSoundProcess& p, int32_t offset, int lane) {
  uint32_t v;
  std::memcpy(&v, p.GetData() + offset + 4 * lane, 4);
  return v;
}

TEST(MonoSoundProcess, HeaderAtAllocation) {
  struct Row {
    int size;
    bool poly;
    uint32_t polyLanes;
  };
  // Asking for poly is not enough: 13000 sets all bits of the flag in each lane, while 4000 leaves
  // it at 0.
  for (Row row : {Row{13000, false, 0}, Row{13000, true, 0xFFFFFFFFu}, Row{4000, true, 0}}) {
    CMonoSoundProcess p(nullptr, row.size, row.poly);
    ASSERT_NE(p.GetData(), nullptr);
    EXPECT_GE(p.GetDataSize(), static_cast<size_t>(SoundDataHeader::kSize));
    // Aligned SSE loads and stores fault on an address that is not a multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.GetData()) % 16, 0u);
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_EQ(Bits(p, SoundDataHeader::kGate, lane), 0u);
      EXPECT_EQ(Bits(p, SoundDataHeader::kTrigger, lane), 0u);
      EXPECT_EQ(Bits(p, SoundDataHeader::kGlobalChannelId, lane), 0xFFFFFFFFu);
      EXPECT_EQ(Bits(p, SoundDataHeader::kPolyFlag, lane), row.polyLanes) << row.size << " " << row.poly;
    }
  }
  CMonoSoundProcess empty(nullptr, 0, false);
  EXPECT_EQ(empty.GetData(), nullptr);
  EXPECT_EQ(empty.GetDataSize(), 0u);
}

TEST(MonoSoundProcess, CodeBlocksAreForgottenBothWays) {
  // Declared outside the inner block so that both outlive the process and can be inspected after
  // its destructor.
  CAsmMem a, b;
  {
    CMonoSoundProcess p(nullptr, 13000, false);
    EXPECT_TRUE(a.AddMonoUser(&p));
    // Adding the same process twice is refused, so the list below holds two blocks and not three.
    EXPECT_FALSE(a.AddMonoUser(&p));
    b.AddMonoUser(&p);
    EXPECT_EQ(p.GetCodeBlocks().size(), 2u);
    EXPECT_EQ(*p.GetDataArea(), p.GetData());
    // Letting go from the code's side must remove b alone from the process and leave a registered.
    b.DetachAllUsers();
    EXPECT_EQ(p.GetCodeBlocks(), std::vector<CAsmMem*>{&a});
    b.AddMonoUser(&p);
    p.NotifyRemoved();
    EXPECT_TRUE(p.GetCodeBlocks().empty());
    EXPECT_TRUE(a.MonoUsers().empty());
    // Registers once more, so that the destructor has a link to undo.
    a.AddMonoUser(&p);
  }
  EXPECT_TRUE(a.MonoUsers().empty());  // the destructor let go too
}

TEST(MonoSoundProcess, ProbeCodeWritesTheRecordWhereTheConnectorsReadIt) {
  std::vector<uint8_t> code(4096);
  // The three snippets are laid end to end in the order 0, 3, 1 and run as one block; size is both
  // the running total and the next write position.
  int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
  size += CopyStandardSnippetCode(3, code.data() + size, 1);
  size += CopyStandardSnippetCode(1, code.data() + size, 1);
  ExecutableMemory memory;
  ASSERT_TRUE(memory.Load(code.data(), size));

  // Room for the header and one frame of four floats behind it, which is the stream being watched.
  CMonoSoundProcess p(nullptr, SoundDataHeader::kSize + 16, false);
  uint8_t* data = p.GetData();
  const int32_t watched = SoundDataHeader::kSize;
  std::memcpy(data + SStreamProbeRecord::kWatchedOffset, &watched, 4);
  // The index is advanced before a frame is stored: from -1, the first frame lands in slot 0 and
  // the third leaves the index at 2.
  const int32_t start = -1;
  std::memcpy(data + SStreamProbeRecord::kWriteIndex, &start, 4);
  const float values[3][4] = {{1, 2, 3, 4}, {-5, 6, 0, 8}, {0.5f, 9, 1, 1}};
  for (const auto& frame : values) {
    std::memcpy(data + watched, frame, 16);
    ASSERT_TRUE(CallGeneratedCode(memory.Code(), size, 0, data));
  }
  int32_t index;
  std::memcpy(&index, data + SStreamProbeRecord::kWriteIndex, 4);
  EXPECT_EQ(index, 2);
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(std::memcmp(data + SStreamProbeRecord::kRing + 16 * n, values[n], 16), 0) << n;
  float minimum[4], maximum[4];
  std::memcpy(minimum, data + SStreamProbeRecord::kRecordA, 16);
  std::memcpy(maximum, data + SStreamProbeRecord::kRecordB, 16);
  // Extremes are kept per lane over all frames: lane 0 sees 1, -5 and 0.5, which gives -5 and 1.
  EXPECT_EQ(std::vector<float>(minimum, minimum + 4), (std::vector<float>{-5, 2, 0, 1}));
  EXPECT_EQ(std::vector<float>(maximum, maximum + 4), (std::vector<float>{1, 9, 3, 8}));
}

}  // namespace
