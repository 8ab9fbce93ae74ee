// Code variables: sizes, start values written into data areas, inputs, descriptors and dumps.
#include <gtest/gtest.h>

#include <memory>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmRandom.h"
#include "asm/code/AsmVar.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/asm/AsmFakes.h"

namespace {

using asmtest::FakeDataArea;
using asmtest::FakeInput;

TEST(AsmVar, ElementAndDataSizesOfEveryKind) {
  CAsmMem owner;
  struct Row {
    std::unique_ptr<CVar> var;
    CodeVarType type;
    int element;
    int data;
  };
  // Data size is count times four lanes times element size: three floats take 3 * 4 * 4 = 48 bytes
  // and three doubles 3 * 4 * 8 = 96. The last two kinds store a descriptor instead, whose fields
  // the descriptor tests below read one by one.
  Row rows[] = {
      {std::make_unique<CVarFloat>(&owner, "a"), CVT_FLOAT, 4, 16},
      {std::make_unique<CVarFloatArray>(&owner, "b", 3), CVT_FLOAT_ARRAY, 4, 48},
      {std::make_unique<CVarInt>(&owner, "c"), CVT_INT, 4, 16},
      {std::make_unique<CVarDouble>(&owner, "d"), CVT_DOUBLE, 8, 32},
      {std::make_unique<CVarDoubleArray>(&owner, "e", 3), CVT_DOUBLE_ARRAY, 8, 96},
      {std::make_unique<CVarIntArray>(&owner, "f", 2), CVT_INT_ARRAY, 4, 32},
      {std::make_unique<CVarMemRef>(&owner, "g"), CVT_MEM_REF, 8, 48},
      {std::make_unique<CVarMemArrayRef>(&owner, "h"), CVT_MEM_ARRAY_REF, 8, 64},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.var->GetType(), r.type);
    EXPECT_EQ(r.var->GetElementSize(), r.element) << r.var->GetName().GetString();
    EXPECT_EQ(r.var->GetDataSize(), r.data) << r.var->GetName().GetString();
  }
}

TEST(AsmVar, LaneValuesAndArrayKinds) {
  CAsmMem owner;
  FakeDataArea area;
  CVarDouble d(&owner, "d", 1.5, 2.5, 3.5, 4.5);
  d.SetAddress(16);
  d.StoreValue(0, area.Area());
  // Lane 3 of a double lies 3 * 8 = 24 bytes past the variable's address.
  EXPECT_EQ(area.At<double>(16 + 24), 4.5);

  CVarFloatArray zeros(&owner, "z", 3);
  zeros.SetAddress(64);
  zeros.StoreValue(0, area.Area());
  // Three elements of four lanes make twelve floats, or 48 bytes. The word right behind them must
  // still hold the fill pattern, so a store that runs past the array is caught.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(area.At<float>(64 + 4 * i), 0.0f);
  EXPECT_EQ(area.At<uint32_t>(64 + 48), 0xABABABABu);

  zeros.SetInitKind(AIK_CONSTANT);
  for (int lane = 0; lane < 4; ++lane) zeros.SetLaneConstant(lane, static_cast<float>(lane + 1));
  zeros.StoreValue(0, area.Area());
  // Offset 36 is 2 * 16 + 1 * 4, and the loop above gave lane 1 the constant 1 + 1 = 2.
  EXPECT_EQ(area.At<float>(64 + 36), 2.0f);  // element 2, lane 1

  CVarDoubleArray doubles(&owner, "dd", 2);
  doubles.SetAddress(256);
  doubles.SetInitKind(AIK_CONSTANT);
  doubles.SetLaneConstant(3, -7.0);
  doubles.StoreLane(0, area.Area(), 3);
  // An element of four doubles spans 32 bytes, so this is element 1, lane 3.
  EXPECT_EQ(area.At<double>(256 + 32 + 24), -7.0);
  EXPECT_EQ(area.At<uint32_t>(256), 0xABABABABu);  // other lanes untouched
}

TEST(AsmVar, RandomGeneratorHasTheClassicSequence) {
  AsmSrand(1);
  // The random array test below relies on 41 and 18467 being the first two draws after seeding
  // with 1.
  EXPECT_EQ(AsmRand(), 41);
  EXPECT_EQ(AsmRand(), 18467);
  EXPECT_EQ(AsmRand(), 6334);
  AsmSrand(1);
  for (int i = 0; i < 1000; ++i) {
    int r = AsmRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, kAsmRandMax);
  }
}

TEST(AsmVar, RandomArrays) {
  CAsmMem owner;
  FakeDataArea area;
  CVarIntArray fives(&owner, "i", 4);
  fives.SetInitKind(AIK_RANDOM);
  fives.SetRandomRange(5, 5);
  fives.StoreValue(0, area.Area());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(area.At<int32_t>(4 * i), 5);

  // An empty range gives the minimum; the full 32-bit range does not wrap.
  fives.SetRandomRange(9, 3);
  fives.StoreValue(0, area.Area());
  // Offset 20 is element 1, lane 1. With the maximum below the minimum the range has no width, so
  // the minimum 9 is stored.
  EXPECT_EQ(area.At<int32_t>(20), 9);
  AsmSrand(1);
  fives.SetRandomRange(INT32_MIN, INT32_MAX);
  fives.StoreLane(0, area.Area(), 0);
  // The first draw after seeding is 41 and is added to the minimum. The width of this range does
  // not fit a signed 32-bit integer, so computing it in that type would overflow.
  EXPECT_EQ(area.At<int32_t>(0), INT32_MIN + 41);

  AsmSrand(1);
  CVarFloatArray floats(&owner, "f", 2);
  floats.SetAddress(128);
  floats.SetInitKind(AIK_RANDOM);
  floats.SetRandomRange(-1.0f, 1.0f);
  floats.StoreLane(0, area.Area(), 0);
  // A float is minimum + draw / 32767 * (maximum - minimum). Storing one lane walks the elements,
  // so element 1 of lane 0, 16 bytes on, gets the second draw.
  EXPECT_FLOAT_EQ(area.At<float>(128), -1.0f + (41.0f / 32767.0f) * 2.0f);
  EXPECT_FLOAT_EQ(area.At<float>(128 + 16), -1.0f + (18467.0f / 32767.0f) * 2.0f);
}

TEST(AsmVar, ArraysFromTheBoundInput) {
  CAsmMem owner;
  FakeDataArea area;
  FakeInput input;
  CVarFloatArray a(&owner, "a", 5);
  a.SetInitKind(AIK_INPUT);
  a.BindConnector(&input);

  // The test sets dataType together with the member that supplies the values: 23 with floats, 35
  // with a memory block and 24 with ints.
  input.dataType = 23;
  input.floats = std::vector<float>{1.5f, 2.5f};
  a.StoreLane(0, area.Area(), 1);
  EXPECT_EQ(area.At<float>(4), 1.5f);
  EXPECT_EQ(area.At<float>(16 + 4), 2.5f);
  EXPECT_EQ(area.At<uint32_t>(32 + 4), 0xABABABABu);  // elements past the list keep their data

  // A list that is present but empty writes nothing, so the fill pattern stays. That differs from
  // the missing list below, which clears the lane in all five elements.
  input.floats = std::vector<float>{};
  a.StoreLane(0, area.Area(), 2);
  EXPECT_EQ(area.At<uint32_t>(8), 0xABABABABu);

  input.floats.reset();  // no link: the lane becomes 0
  a.StoreLane(0, area.Area(), 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(area.At<float>(16 * i + 12), 0.0f);

  CVarIntArray ints(&owner, "n", 3);
  ints.SetAddress(256);
  ints.SetInitKind(AIK_INPUT);
  ints.BindConnector(&input);
  // Conversion to int cuts toward zero, so -1.7 gives -1 and 2.9 gives 2. A value beyond the int
  // range, such as 1e20, gives INT32_MIN.
  input.floats = std::vector<float>{-1.7f, 2.9f, 1e20f};
  ints.StoreLane(0, area.Area(), 0);
  EXPECT_EQ(area.At<int32_t>(256), -1);
  EXPECT_EQ(area.At<int32_t>(256 + 16), 2);
  EXPECT_EQ(area.At<int32_t>(256 + 32), INT32_MIN);

  float samples[3] = {0.25f, 0.5f, 0.75f};
  input.dataType = 35;
  // The size is in bytes: 8 / 4 = 2 floats, although samples has three. They are widened to double
  // and stored 32 bytes apart.
  input.block = SAsmMemBlock{samples, 8, 0};
  CVarDoubleArray d(&owner, "d", 3);
  d.SetAddress(512);
  d.SetInitKind(AIK_INPUT);
  d.BindConnector(&input);
  d.StoreLane(0, area.Area(), 0);
  EXPECT_EQ(area.At<double>(512), 0.25);
  EXPECT_EQ(area.At<double>(512 + 32), 0.5);
  EXPECT_EQ(area.At<uint32_t>(512 + 64), 0xABABABABu);  // the block held only two values

  input.dataType = 24;
  // 16777217 is 2^24 + 1, which a float cannot represent, so it is rounded to 16777216.
  input.ints = std::vector<int32_t>{16777217};
  a.StoreLane(0, area.Area(), 0);
  EXPECT_EQ(area.At<float>(0), 16777216.0f);

  input.dataType = 1;  // a type without array data
  // Element 0 still holds 16777216 from the step before, so reading 0 here proves that the lane
  // was really cleared.
  a.StoreLane(0, area.Area(), 0);
  EXPECT_EQ(area.At<float>(0), 0.0f);
}

TEST(AsmVar, MemoryBlockDescriptor) {
  CAsmMem owner;
  FakeDataArea area;
  FakeInput input;
  CVarMemRef ref(&owner, "m");
  ref.SetAddress(96);
  ref.StoreValue(0, area.Area());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(area.At<uint32_t>(96 + 4 * i), 0u);

  static float data[200];
  ref.BindConnector(&input);
  // 800 bytes are 200 floats. The value repeated in the four float lanes is 200 / 2 - 1 = 99 for a
  // third member of 2, and 200 / 1 - 1 = 199 for 1.
  input.block = SAsmMemBlock{data, 800, 2};
  ref.StoreValue(0, area.Area());
  EXPECT_EQ(area.At<int64_t>(96), static_cast<int64_t>(reinterpret_cast<uintptr_t>(data)));
  EXPECT_EQ(area.At<int64_t>(96 + 8), 800);
  EXPECT_EQ(area.At<int64_t>(96 + 16), 200);
  EXPECT_EQ(area.At<int64_t>(96 + 24), 2);
  EXPECT_EQ(area.At<float>(96 + 32), 99.0f);
  EXPECT_EQ(area.At<float>(96 + 44), 99.0f);
  input.block = SAsmMemBlock{data, 800, 1};
  ref.StoreValue(0, area.Area());
  EXPECT_EQ(area.At<float>(96 + 32), 199.0f);
}

TEST(AsmVar, MemoryBlockListDescriptorDescribesAtMost256Blocks) {
  CAsmMem owner;
  FakeDataArea area;
  FakeInput input;
  CVarMemArrayRef ref(&owner, "ma");
  ref.SetAddress(128);
  ref.BindConnector(&input);
  static float data[16];
  std::vector<std::optional<SAsmMemBlock>> blocks(300, SAsmMemBlock{data, 64, 2});
  // A missing block in the middle keeps its place: entry 1 of the tables reads 0 and the later
  // entries do not move up.
  blocks[1].reset();
  input.blocks = blocks;
  ref.StoreValue(0, area.Area());
  // The count is cut from 300 to 256 and repeated across four ints; the float that follows is the
  // last index, 255. The second half of the descriptor holds the addresses of the four tables.
  EXPECT_EQ(area.At<int32_t>(128), 256);
  EXPECT_EQ(area.At<int32_t>(128 + 12), 256);
  EXPECT_EQ(area.At<float>(128 + 16), 255.0f);
  ASSERT_NE(ref.Formats(), nullptr);
  EXPECT_EQ(area.At<int64_t>(128 + 32), static_cast<int64_t>(reinterpret_cast<uintptr_t>(ref.Formats()->v)));
  EXPECT_EQ(area.At<int64_t>(128 + 40), static_cast<int64_t>(reinterpret_cast<uintptr_t>(ref.Addresses()->v)));
  EXPECT_EQ(area.At<int64_t>(128 + 48), static_cast<int64_t>(reinterpret_cast<uintptr_t>(ref.Sizes()->v)));
  EXPECT_EQ(area.At<int64_t>(128 + 56), static_cast<int64_t>(reinterpret_cast<uintptr_t>(ref.LastFrames()->v)));
  // Aligned SSE loads need 16-byte alignment.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ref.Addresses()->v) % 16, 0u);
  EXPECT_EQ(ref.Addresses()->v[0], static_cast<int64_t>(reinterpret_cast<uintptr_t>(data)));
  EXPECT_EQ(ref.Sizes()->v[255], 64);
  // 64 bytes are 16 floats, and 16 / 2 - 1 = 7.
  EXPECT_EQ(ref.LastFrames()->v[0], 7.0f);
  EXPECT_EQ(ref.Addresses()->v[1], 0);
  EXPECT_EQ(ref.Formats()->v[1], 0);

  input.blocks.reset();
  ref.StoreValue(0, area.Area());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(area.At<uint32_t>(128 + 4 * i), 0u);
}

TEST(AsmVar, ReferencesAndDumps) {
  CAsmMem owner;
  CVarFloat f(&owner, "f", 1, 2, 3, 4);
  EXPECT_EQ(f.DumpRefs(), "");
  // The arguments are offset, addend and stage. The dump prints stage.offset and leaves the addend
  // out, so the second reference shows as 1.40 despite its addend of 4.
  f.AddRef(12, 0, 1);
  f.AddRef(40, 4, 1);
  EXPECT_EQ(f.GetRef(-1), nullptr);
  EXPECT_EQ(f.GetRef(2), nullptr);
  ASSERT_NE(f.GetRef(1), nullptr);
  EXPECT_EQ(f.GetRef(1)->addend, 4);
  EXPECT_EQ(f.DumpRefs(), "  1.12,1.40,\r\n");
  EXPECT_EQ(f.Dump(), "f={1.000000,2.000000,3.000000,4.000000}\r\n  1.12,1.40,\r\n");

  CVarInt i(&owner, "i", -1, 0, 1, 2);
  EXPECT_EQ(i.Dump(), "i={-1,0,1,2}\r\n");
  CVarIntArray ia(&owner, "ia", 4);
  EXPECT_EQ(ia.Dump(), "ia[4]=Zero\r\n");
  ia.SetInitKind(AIK_RANDOM);
  ia.SetRandomRange(0, 10);
  EXPECT_EQ(ia.Dump(), "ia[4]=rand(0,10)\r\n");
  CVarDoubleArray da(&owner, "da", 2);
  da.SetInitKind(AIK_CONSTANT);
  EXPECT_EQ(da.Dump(), "da[2]={0.000000,0.000000,0.000000,0.000000}\r\n");
  da.SetInitKind(AIK_INPUT);
  // The input kind prints just name and count, with no line end, unlike the other dumps here.
  EXPECT_EQ(da.Dump(), "da[2]");
  CVarMemRef m(&owner, "mem");
  EXPECT_EQ(m.Dump(), "mem\r\n");
}

TEST(AsmVar, LargeArrayMessageIsShownOncePerProcess) {
  MessageBoxRecorder recorder;
  // The flag is shared by the whole process. It is cleared first so that earlier tests cannot
  // suppress the message, and again at the end so that later ones start fresh.
  LargeArrayMessageShown() = false;
  CAsmMem owner;
  CVarFloatArray small(&owner, "s", kLargeArrayCount);
  EXPECT_TRUE(recorder.Boxes().empty());
  // The limit itself is still silent; one element more raises the message. The second array is of
  // another type, which shows that the types share the flag, and the count is not cut.
  CVarFloatArray big(&owner, "b", kLargeArrayCount + 1);
  CVarIntArray big2(&owner, "c", kLargeArrayCount + 1);
  EXPECT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(big.GetCount(), kLargeArrayCount + 1);
  LargeArrayMessageShown() = false;
}

}  // namespace
