// The Mem value components on a real engine: making, replacing and storing blocks, picking
// entries, reading and writing bytes, copying, cutting and converting, with their edge cases.
#include <cstring>
#include <string>

#include "audio/mem/InstMemAccess.h"
#include "audio/mem/InstMemCreate.h"
#include "tests/values/ValuesTestKit.h"

namespace mem_values_test {

// A Mem and MemArray source the test fills.
class MemSource : public Probe {
 public:
  using Probe::Probe;
  // The trigger id and output index are ignored, so whatever block points at when the pull arrives
  // is the answer, null included. The pointer is borrowed and must stay alive while a component
  // can pull it.
  CMemBlock* R2L_GetMem(TriggerId, int) override { return block; }
  MemArray* R2L_GetMemArray(TriggerId, int) override { return hasArray ? &blocks : nullptr; }
  CMemBlock* block = nullptr;
  MemArray blocks;
};

// Pulls the Mem of its input on every trigger and reads the whole block (AddressSanitizer runs
// prove it alive), noting size and channels.
class MemReader : public Probe {
 public:
  using Probe::Probe;
  // The pull happens inside the trigger and under the same id, so an entry shows the block as it
  // stood when it was announced. Input 0 must be connected first, which Read does.
  void L2R_TriggerId(TriggerId id, int i) override {
    Probe::L2R_TriggerId(id, i);
    CMemBlock* b = GetInput(0)->R2L_GetMem(id);
    if (!b) {
      log.push_back("none");
      return;
    }
    unsigned sum = 0;
    for (size_t k = 0; k < b->GetSize(); ++k) sum += static_cast<const uint8_t*>(b->GetData())[k];
    // An entry reads size/channels/byte sum: 20 zero bytes in mono give "20/1/0".
    log.push_back(std::to_string(b->GetSize()) + "/" + std::to_string(b->GetKind()) + "/" + std::to_string(sum));
  }
  std::vector<std::string> log;
};

// Fixture that wires sources and readers to the component under test. The returned sources let a
// test swap the block or array later without connecting again.
class MemValuesTest : public ValuesTest {
 protected:

  MemSource* FeedMem(CInst* target, int i, CMemBlock* block) {
    auto* source = Adopt(new MemSource(root));
    source->block = block;
    Connect(source->AddOut(CT_Mem), target->GetInput(i));
    return source;
  }
  MemSource* FeedMemArray(CInst* target, int i, MemArray blocks) {
    auto* source = Adopt(new MemSource(root));
    source->blocks = std::move(blocks);
    Connect(source->AddOut(CT_MemArray), target->GetInput(i));
    return source;
  }
  MemReader* Read(CInst* source) {
    auto* reader = Adopt(new MemReader(root));
    Connect(source->GetOutputAt(0), reader->AddIn(CT_Mem));
    return reader;
  }
  // A block over a buffer of the test's own, bytes 0, 1, 2 ...
  CMemBlock* Block(size_t bytes, int32_t channels) {
    // The 16 spare zero bytes let a test see a write past the block's end. Byte values wrap at 256
    // through the cast.
    auto& buffer = buffers.emplace_back(bytes + 16, 0);
    for (size_t k = 0; k < bytes; ++k) buffer[k] = static_cast<uint8_t>(k);
    return owned.emplace_back(std::make_unique<CMemBlock>(buffer.data(), bytes, channels)).get();
  }
  // A list, because the blocks point into these buffers and adding another must not move the
  // earlier ones. Declared before owned, so the blocks are destroyed first.
  std::list<std::vector<uint8_t>> buffers;
  std::vector<std::unique_ptr<CMemBlock>> owned;
};

TEST_F(MemValuesTest, CreateMakesZeroedAlignedBlocksAndReplacesThemInOrder) {
  auto* create = Make(344);
  Probe* size = FeedInt(create, 0, 20);
  Probe* stereo = FeedBool(create, 3, false);
  MemReader* reader = Read(create);
  Fire(create, 1);
  CMemBlock* first = create->R2L_GetMem(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first->GetData()) % 16, 0u);
  EXPECT_EQ(reader->log.back(), "20/1/0");
  // The stereo flag makes a new block over the same bytes.
  void* bytes = first->GetData();
  // Marks the last byte, so the sum of 7 below proves that the contents survived the change to
  // stereo.
  static_cast<uint8_t*>(bytes)[19] = 7;
  stereo->flag = true;
  Fire(create, 3);
  CMemBlock* second = create->R2L_GetMem(0, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->GetData(), bytes);
  EXPECT_EQ(reader->log.back(), "20/2/7");
  // Size 0 or below clears and still fires; clear fires too.
  for (int32_t bad : {0, -5}) {
    // Each round needs a live block again, otherwise the second bad size would find nothing to
    // clear and prove nothing.
    size->number = 20;
    Fire(create, 1);
    size->number = bad;
    Fire(create, 1);
    EXPECT_EQ(create->R2L_GetMem(0, 0), nullptr);
    EXPECT_EQ(reader->log.back(), "none");
  }
  size->number = 4;
  Fire(create, 1);
  // The size is still a valid 4 here, so the missing block can come only from the clear input.
  Fire(create, 2);
  EXPECT_EQ(reader->log.back(), "none");
}

TEST_F(MemValuesTest, CreateStoresItsBlockAndRefusesDamagedRecords) {
  auto* create = Make(344);
  FeedInt(create, 0, 6);
  FeedBool(create, 3, true);
  Fire(create, 1);
  std::memcpy(create->R2L_GetMem(0, 0)->GetData(), "abcdef", 6);
  const std::vector<uint8_t> bytes = StateBytes(create);
  ExpectRoundTrip(create, 344);

  // Loaded blocks are announced when the relink queue runs.
  auto* loaded = Make(344);
  MemReader* reader = Read(loaded);
  LoadStateBytes(loaded, bytes);
  // Loading alone is not enough for the reader: its log is filled when this call runs the queue.
  // The expected sum is 97 + 98 + ... + 102 = 597.
  loaded->RefreshLinks();
  EXPECT_EQ(reader->log.back(), "6/2/" + std::to_string('a' + 'b' + 'c' + 'd' + 'e' + 'f'));

  // Before version 106 there is no channel field: mono.
  std::vector<uint8_t> old = StateBytes(Make(344));
  // The last four bytes of an empty component's state are cut away, and the old layout is built in
  // their place: a size of 2, then the two data bytes.
  const size_t header = old.size() - 4;
  old.resize(header);
  PutI32(old, 2);
  old.push_back('x');
  old.push_back('y');
  auto* older = Make(344);
  EXPECT_EQ(LoadStateBytes(older, old, 105), 0u);
  ASSERT_NE(older->R2L_GetMem(0, 0), nullptr);
  EXPECT_EQ(older->R2L_GetMem(0, 0)->GetKind(), 1);
  EXPECT_EQ(std::memcmp(older->R2L_GetMem(0, 0)->GetData(), "xy", 2), 0);

  // The offset was measured on an empty component, so it fits this filled record only while
  // everything ahead of the block data keeps the same length in both.
  ExpectDamagedRecordsFail(344, bytes, {header});
}

TEST_F(MemValuesTest, PickersAnswerEntriesInsideTheArrayOnly) {
  CMemBlock* a = Block(4, 1);
  CMemBlock* b = Block(8, 2);
  auto* getAt = Make(346);
  auto* onDemand = Make(361);
  // The null in the middle separates an empty entry, which is a valid index, from the indexes 3
  // and -1 outside the array.
  MemSource* array = FeedMemArray(getAt, 0, {a, nullptr, b});
  Connect(array->GetOutputAt(0), onDemand->GetInput(0));
  Probe* index = FeedInt(getAt, 1, 0);
  Connect(index->GetOutputAt(0), onDemand->GetInput(1));
  Probe* sink = Watch(getAt);
  const struct { int32_t index; CMemBlock* expected; } cases[] = {{0, a}, {1, nullptr}, {2, b}, {3, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    index->number = c.index;
    // Clearing per case makes the check exact: both outputs fire once even when the answer is
    // null.
    sink->fired.clear();
    Fire(getAt, 2);
    EXPECT_EQ(getAt->R2L_GetMem(0, 0), c.expected) << c.index;
    // This picker is never fired; it works out its answer during the pull, here under a new id for
    // each changed index.
    EXPECT_EQ(onDemand->R2L_GetMem(NewId(), 0), c.expected) << c.index;
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
  }
  array->hasArray = false;
  // Index 0 gave a block while the array existed, so null now comes from the missing array.
  index->number = 0;
  Fire(getAt, 0);
  EXPECT_EQ(getAt->R2L_GetMem(0, 0), nullptr);
  EXPECT_EQ(onDemand->R2L_GetMem(NewId(), 0), nullptr);
}

TEST_F(MemValuesTest, InfoSplitsTheAddressAndReadsSizeAndChannels) {
  CMemBlock* block = Block(12, 2);
  auto* info = Make(1182);
  MemSource* source = FeedMem(info, 0, block);
  Probe* sink = Watch(info);
  Fire(info, 0);
  const auto address = reinterpret_cast<uint64_t>(block->GetData());
  // Output 0 carries the upper 32 bits and output 1 the lower: 0x00007F1234567890 gives 0x00007F12
  // and 0x34567890. Comparing as unsigned avoids trouble when a half has its top bit set.
  EXPECT_EQ(static_cast<uint32_t>(info->R2L_GetInt(0, 0)), static_cast<uint32_t>(address >> 32));
  EXPECT_EQ(static_cast<uint32_t>(info->R2L_GetInt(0, 1)), static_cast<uint32_t>(address));
  EXPECT_EQ(info->R2L_GetInt(0, 2), 12);
  EXPECT_EQ(info->R2L_GetInt(0, 3), 2);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2, 3}));
  source->block = nullptr;
  Fire(info, 0);
  // Index 4 lies past the four outputs that fired above and must also answer 0.
  for (int o = 0; o < 5; ++o) EXPECT_EQ(info->R2L_GetInt(0, o), 0) << o;
}

TEST_F(MemValuesTest, ByteReadsAndWritesStayInsideTheBlock) {
  CMemBlock* block = Block(8, 1);
  auto* read = Make(378);
  auto* write = Make(380);
  MemSource* source = FeedMem(read, 0, block);
  Connect(source->GetOutputAt(0), write->GetInput(0));
  Probe* index = FeedInt(read, 1, 0);
  Connect(index->GetOutputAt(0), write->GetInput(1));
  // The value is wider than a byte; its low eight bits, 0xFF, are what gets stored.
  FeedInt(write, 2, 0x1FF);
  // Bytes equal their index before the write. 7 is the last valid index and 8 the first outside,
  // where a read answers 9999 and the write changes nothing.
  const struct { int32_t index; int32_t before; int32_t after; } cases[] = {
      {3, 3, 0xFF}, {7, 7, 0xFF}, {8, 9999, 9999}, {-1, 9999, 9999}};
  for (const auto& c : cases) {
    index->number = c.index;
    EXPECT_EQ(read->R2L_GetInt(NewId(), 0), c.before) << c.index;
    Fire(write, 3);
    EXPECT_EQ(read->R2L_GetInt(NewId(), 0), c.after) << c.index;
  }
  EXPECT_EQ(buffers.front()[8], 0);  // the byte past the block is untouched
  EXPECT_EQ(read->R2L_GetInt(NewId(), 1), -9999);
  source->block = nullptr;
  EXPECT_EQ(read->R2L_GetInt(NewId(), 0), -9999);
  // Nothing is left to compare; the write has to return without touching memory when there is no
  // block.
  Fire(write, 3);
}

TEST_F(MemValuesTest, CopyIsCutAtTheTargetsEnd) {
  CMemBlock* target = Block(64, 1);
  CMemBlock* source = Block(100, 1);
  // 0xAB is 171, above the target's own values 0 to 63, so copied bytes cannot be mistaken for old
  // ones.
  std::memset(source->GetData(), 0xAB, 100);
  auto* copy = Make(1181);
  FeedMem(copy, 0, target);
  Probe* offset = FeedInt(copy, 1, 60);
  FeedMem(copy, 2, source);
  // From offset 60 the 64-byte target has room for 4 of the 100 source bytes. Byte 59 must keep
  // its value, and so must the first spare byte at 64.
  Fire(copy, 3);
  const auto* t = static_cast<const uint8_t*>(target->GetData());
  EXPECT_EQ(t[59], 59);
  for (int k = 60; k < 64; ++k) EXPECT_EQ(t[k], 0xAB);
  EXPECT_EQ(buffers.front()[64], 0);
  offset->number = -10;  // counts as 0
  Fire(copy, 3);
  EXPECT_EQ(t[0], 0xAB);
}

TEST_F(MemValuesTest, SectionIsACopyOfTheClampedRange) {
  CMemBlock* source = Block(40, 2);
  auto* section = Make(1180);
  FeedMem(section, 0, source);
  Probe* offset = FeedInt(section, 1, 0);
  Probe* length = FeedInt(section, 2, 0);
  MemReader* reader = Read(section);
  // Length 0 means up to the end. Bytes equal their index, so the sum identifies the range: 30 to
  // 39 add up to 345. At offset -5 the length counts from the clamped start, giving bytes 0 and 1.
  const struct { int32_t offset, length; const char* seen; } cases[] = {
      {0, 0, "40/2/780"},     // the whole block
      {30, 0, "10/2/345"},    // to the end
      {30, 100, "10/2/345"},  // cut at the end
      {-5, 2, "2/2/1"},       // a negative offset counts as 0
      {40, 1, "none"},        // beyond the end
  };
  for (const auto& c : cases) {
    offset->number = c.offset;
    length->number = c.length;
    Fire(section, 3);
    EXPECT_EQ(reader->log.back(), c.seen) << c.offset << " " << c.length;
  }
  offset->number = 0;
  length->number = 4;
  Fire(section, 3);
  // Changing the source after the cut must not show in the section, which still holds the old 0.
  static_cast<uint8_t*>(source->GetData())[0] = 99;
  EXPECT_EQ(static_cast<const uint8_t*>(section->R2L_GetMem(0, 0)->GetData())[0], 0);
}

TEST_F(MemValuesTest, FloatArraysAndOverviews) {
  float floats[20];
  for (int k = 0; k < 20; ++k) floats[k] = static_cast<float>(k % 2 ? -k : k);
  // 64 bytes cover the first 16 of the 20 floats. Offset and count are in floats, and count 0
  // takes the rest: from 10 that leaves 6 values, 10 to 15.
  CMemBlock block16(floats, 64, 1);
  auto* convert = Make(1179);
  FeedMem(convert, 0, &block16);
  FeedInt(convert, 1, 10);
  Probe* count = FeedInt(convert, 2, 0);
  Fire(convert, 3);
  EXPECT_EQ(Pull(convert, 0), (FloatArray{10, -11, 12, -13, 14, -15}));
  EXPECT_EQ(convert->R2L_GetInt(0, 0), 6);
  count->number = 2;
  Fire(convert, 3);
  EXPECT_EQ(Pull(convert, 0), (FloatArray{10, -11}));

  // Ten stereo frames: left = even floats, right = odd floats.
  CMemBlock stereo(floats, 80, 2);
  auto* overview = Make(347);
  MemSource* source = FeedMem(overview, 0, &stereo);
  // Four frames make one point, so ten frames give three, the last from frames 8 and 9 alone.
  // Outputs 0 and 1 hold the left minimum and maximum, 2 and 3 the right. The first point covers
  // left 0, 2, 4, 6 and right -1, -3, -5, -7, hence 0, 6, -7, -1.
  Probe* run = FeedInt(overview, 1, 4);
  Fire(overview, 1);
  EXPECT_EQ(overview->R2L_GetInt(0, 4), 3);
  EXPECT_EQ(Pull(overview, 0), (FloatArray{0, 8, 16}));
  EXPECT_EQ(Pull(overview, 1), (FloatArray{6, 14, 18}));
  EXPECT_EQ(Pull(overview, 2), (FloatArray{-7, -15, -19}));
  EXPECT_EQ(Pull(overview, 3), (FloatArray{-1, -9, -17}));
  // A run longer than the block gives a single point over all ten frames, with a left maximum of
  // 18.
  run->number = 20;
  Fire(overview, 1);
  EXPECT_EQ(Pull(overview, 1), (FloatArray{18}));
  // Less than one frame, no run, no block: no points, outputs still fire.
  Probe* sink = Watch(overview);
  // Four bytes hold one float, half of a stereo frame.
  CMemBlock tiny(floats, 4, 2);
  // The plus turns each lambda into a plain function pointer, giving the braced list one common
  // type to loop over.
  for (auto setup : {+[](MemSource* s, Probe* r, CMemBlock* t) { s->block = t; r->number = 4; },
                     +[](MemSource*, Probe* r, CMemBlock*) { r->number = 0; },
                     +[](MemSource* s, Probe*, CMemBlock*) { s->block = nullptr; }}) {
    setup(source, run, &tiny);
    sink->fired.clear();
    Fire(overview, 0);
    EXPECT_EQ(overview->R2L_GetInt(0, 4), 0);
    EXPECT_TRUE(Pull(overview, 0).empty());
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2, 3, 4}));
  }
}

}  // namespace mem_values_test
