// State records of the array components: layout, round trips and corrupt counts.
#include "platform/mfc/Exceptions.h"
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstFloatArray.h"
#include "values/arrays/InstFloatArrayTransforms.h"
#include "values/ValuePrimitives.h"

namespace {

// i32 count, then the f32 values, from the values' bit patterns.
std::vector<uint8_t> ListBytes(std::initializer_list<uint32_t> bits) {
  // Taking bit patterns instead of float values fixes the expected bytes exactly, with no
  // conversion in between. A float's bits written as a 32-bit int give the same four bytes as the
  // float would.
  std::vector<uint8_t> bytes;
  PutI32(bytes, static_cast<int32_t>(bits.size()));
  for (uint32_t b : bits) PutI32(bytes, static_cast<int32_t>(b));
  return bytes;
}

// 1.0f, -2.0f, 0.5f
const std::vector<uint8_t> kThree = ListBytes({0x3F800000u, 0xC0000000u, 0x3F000000u});

TEST_F(ValuesTest, OneListRecordsRoundTripAsCountAndValues) {
  for (int typeId : {350, 614, 613}) {
    CInst* inst = Make<CInst>(typeId);
    // The load comes first and the write after it, so the same bytes have to survive both
    // directions.
    LoadStateBytes(inst, kThree);
    EXPECT_EQ(Pull(inst, 0), (FloatArray{1.0f, -2.0f, 0.5f})) << typeId;
    EXPECT_EQ(StateBytes(inst), kThree) << typeId;
    CInst* empty = Make<CInst>(typeId);
    // A component that was never fed still writes a record: a count of zero and no values.
    EXPECT_EQ(StateBytes(empty), ListBytes({})) << typeId;
  }
}

// Two lists stand directly behind each other, each with its own count, so the first count decides
// where the second list starts.
TEST_F(ValuesTest, TwoListRecordsReplaceBothLists) {
  std::vector<uint8_t> bytes = kThree;
  const std::vector<uint8_t> second = ListBytes({0x40400000u});  // 3.0f
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Loaded first to leave old content of other lengths, two and three elements. The second load
  // needs three and one, so one list has to grow and the other to shrink, and values left over or
  // appended would show.
  std::vector<uint8_t> earlier = ListBytes({0x41000000u, 0x41000000u});  // 8, 8
  earlier.insert(earlier.end(), kThree.begin(), kThree.end());
  for (int typeId : {1195, 1196, 1197, 1198}) {
    CInst* inst = Make<CInst>(typeId);
    LoadStateBytes(inst, earlier);
    LoadStateBytes(inst, bytes);
    EXPECT_EQ(Pull(inst, 0), (FloatArray{1.0f, -2.0f, 0.5f})) << typeId;
    EXPECT_EQ(Pull(inst, 1), (FloatArray{3.0f})) << typeId;
    EXPECT_EQ(StateBytes(inst), bytes) << typeId;
  }
  // The decibel component stores nothing.
  EXPECT_TRUE(StateBytes(Make<CInst>(229)).empty());
}

// The count claims 2147483647 values while four bytes follow. It has to be checked against the
// bytes that remain before memory is reserved, since a list of that length would take about 8 GB.
TEST_F(ValuesTest, ACountLargerThanTheRecordIsRejectedBeforeAllocating) {
  std::vector<uint8_t> corrupt;
  PutI32(corrupt, 0x7FFFFFFF);
  PutI32(corrupt, 0x3F800000);
  for (int typeId : {350, 449, 614, 613, 1195}) {
    CInst* inst = Make<CInst>(typeId);
    try {
      LoadStateBytes(inst, corrupt);
      // Reached only when the load returns normally. An exception of another type passes the catch
      // below and fails the test on its own.
      ADD_FAILURE() << typeId << " read a corrupt count";
    } catch (const CTextException& e) {
      EXPECT_STREQ(e.what(), "File corrupted!") << typeId;
    }
  }
  // A negative count reads no values.
  std::vector<uint8_t> negative;
  PutI32(negative, -3);
  auto* array = Make<CInstFloatArray>(350);
  LoadStateBytes(array, negative);
  EXPECT_TRUE(array->GetArray().empty());
  // A record cut short ends in the archive's end-of-file exception.
  const std::vector<uint8_t> cut(kThree.begin(), kThree.end() - 1);
  // The record lost its last byte: the count still says 3, but 11 of the 12 value bytes are there.
  // The count itself is plausible here, and the test accepts an exception of any type.
  EXPECT_ANY_THROW(LoadStateBytes(Make<CInstFloatArray>(350), cut));
}

TEST_F(ValuesTest, FactoryMakesEveryClassUnderItsOwnId) {
  RegisterValuePrimitives();  // a second call changes nothing
  const std::pair<int, const char*> rows[] = {
      {350, "CInstFloatArray"},       {614, "CInstFloatArrayFixedSize"}, {613, "CInstFloatArrayDraw"},
      {449, "CInstFloatArrayHistory"}, {348, "CInstFloatGetAt"},         {1195, "CInstFloatArrayFFT"},
      {1196, "CInstFloatArrayIFFT"},  {1197, "CInstFloatArrayToMagPhase"}, {1198, "CInstFloatArrayFromMagPhase"},
      {229, "CInstFloatArrayDecibel"},
  };
  for (const auto& [id, name] : rows) {
    // The factory hands over a raw pointer. Owning it inside the loop destroys each component
    // before the next one is made, while the synth and root it was created with still exist.
    std::unique_ptr<CInst> inst(CreatePrimitive(id, synth.get(), root, 0, 0));
    ASSERT_NE(inst, nullptr) << id;
    EXPECT_EQ(inst->GetTypeId(), id);
    // The class name registered for the id and the type id the object reports are checked apart,
    // so a row registered under the wrong number shows up.
    EXPECT_STREQ(GetPrimitiveClassName(id), name);
    EXPECT_GT(inst->GetInputCount(), 0) << id;
  }
}

}  // namespace
