// Arrays to memory blocks: the buffer layout, the element conversions, and the order in which a
// rebuilt block replaces the old one (the new one fires first, then the old one is released).
#include <cstring>
#include <string>

#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstArrayToMem.h"

namespace array_to_mem_test {

// A consumer of Mem links: on every trigger it pulls the block and notes what it sees, and it keeps
// the block it was given until the block tells it to drop it.
class MemConsumer : public Probe, public IMemBlockUser {
 public:
  using Probe::Probe;
  void L2R_TriggerId(TriggerId id, int i) override {
    Probe::L2R_TriggerId(id, i);
    CMemBlock* block = GetInput(0)->R2L_GetMem(id);
    if (block) {
      // Reading the whole buffer proves it alive (AddressSanitizer runs check the reads).
      float first = 0.0f;
      std::memcpy(&first, block->GetData(), sizeof first);
      log.push_back("fired " + std::to_string(first));
      block->AddUser(this);
    } else {
      log.push_back("fired none");
    }
    held = block;
  }
  void DropMemBlock(CMemBlock* block) override {
    log.push_back(block == held ? "drop held" : "drop old");
    if (block == held) held = nullptr;
  }
  CMemBlock* held = nullptr;
  std::vector<std::string> log;
};

class ArrayToMemTest : public ValuesTest {
 protected:
  MemConsumer* Consume(CInst* source) {
    auto* consumer = Adopt(new MemConsumer(root));
    Connect(source->GetOutputAt(0), consumer->AddIn(CT_Mem));
    return consumer;
  }
};

TEST_F(ArrayToMemTest, BlocksHoldTheElementsInAZeroedAlignedBuffer) {
  auto* floats = Make(457);
  FeedArray(floats, 0, {0.5f, -1.0f});
  CMemBlock* block = floats->R2L_GetMem(0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetSize(), 8u);
  EXPECT_EQ(block->GetKind(), 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block->GetData()) % 16, 0u);
  float stored[4];
  std::memcpy(stored, block->GetData(), 16);  // the buffer is rounded up to 16 bytes
  EXPECT_EQ(stored[0], 0.5f);
  EXPECT_EQ(stored[1], -1.0f);
  EXPECT_EQ(stored[2], 0.0f);
  EXPECT_EQ(stored[3], 0.0f);

  const int32_t big = (1 << 24) + 1;
  auto* toFloat = Make(458);
  auto* toInt = Make(490);
  FeedInts(toFloat, 0, {1, big, -7});
  FeedInts(toInt, 0, {1, big, -7});
  float converted[3];
  int32_t copied[3];
  std::memcpy(converted, toFloat->R2L_GetMem(0, 0)->GetData(), sizeof converted);
  std::memcpy(copied, toInt->R2L_GetMem(0, 0)->GetData(), sizeof copied);
  EXPECT_EQ(converted[0], 1.0f);
  EXPECT_EQ(converted[1], 16777216.0f);
  EXPECT_EQ(converted[2], -7.0f);
  EXPECT_EQ(copied[1], big);
  EXPECT_EQ(copied[2], -7);
  EXPECT_EQ(toInt->R2L_GetMem(0, 0)->GetSize(), 12u);
}

TEST_F(ArrayToMemTest, TheNewBlockFiresBeforeTheOldOneIsReleased) {
  auto* converter = Make(457);
  MemConsumer* consumer = Consume(converter);
  Probe* source = FeedArray(converter, 0, {1.0f});  // the link builds the first block
  ASSERT_EQ(consumer->log, (std::vector<std::string>{"fired 1.000000"}));
  CMemBlock* first = consumer->held;
  // An observer that still uses the first block is told to drop it only after the new one fired.
  auto* observer = Adopt(new MemConsumer(root));
  observer->held = first;
  first->AddUser(observer);
  consumer->log.clear();
  source->floats = {2.0f, 3.0f};
  Fire(converter, 0);
  EXPECT_EQ(consumer->log, (std::vector<std::string>{"fired 2.000000", "drop old"}));
  EXPECT_EQ(observer->log, std::vector<std::string>{"drop held"});
  EXPECT_EQ(observer->held, nullptr);
  // A missing or empty array gives no block, and output 0 still fires.
  for (bool hasArray : {true, false}) {
    source->floats.clear();
    source->hasArray = hasArray;
    consumer->log.clear();
    Fire(converter, 0);
    EXPECT_EQ(consumer->log.front(), "fired none");
    EXPECT_EQ(converter->R2L_GetMem(0, 0), nullptr);
  }
}

TEST_F(ArrayToMemTest, LoadingRebuildsTheBlockFromTheLinkedArray) {
  auto* converter = Make(490);
  MemConsumer* consumer = Consume(converter);
  Probe* source = Feed(converter, 0, CT_IntArray);
  source->ints = {4};
  // The rebuild after loading needs no trigger from outside.
  converter->RefreshLinks();
  ASSERT_NE(converter->R2L_GetMem(0, 0), nullptr);
  EXPECT_EQ(*static_cast<int32_t*>(converter->R2L_GetMem(0, 0)->GetData()), 4);
  EXPECT_EQ(consumer->log.back(), "fired 0.000000");  // the int 4 read as a float is a denormal
  // Nothing is stored.
  EXPECT_TRUE(StateBytes(converter).empty());
}

}  // namespace array_to_mem_test
