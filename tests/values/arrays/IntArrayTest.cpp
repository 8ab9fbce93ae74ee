// The int array family: the editable array, the fixed-size array, the history and the element
// reader, with their differences from the float twins.
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstIntArray.h"

namespace int_array_test {

namespace In = EditableArrayPins::In;
using Fired = std::vector<int>;

// Adds nothing to ValuesTest but a group name. There is no shared array here: each test makes its
// own components and links the probes it needs, since the tests cover four different component
// types.
class IntArrayTest : public ValuesTest {};

TEST_F(IntArrayTest, EditsStoreIntsAndFireAsTheFloatTwin) {
  auto* array = Make<CInstIntArray>(336);
  Probe* value = FeedInt(array, In::kValue, 0);
  Probe* index = FeedInt(array, In::kIndex, 0);
  Probe* sink = Watch(array);
  // The steps run on one array, so each expected list builds on the step before and the order
  // matters. Insert at 6 finds five elements, pads position 5 with a zero and ends at length 7.
  // Remove at 7 is then just out of range, while remove at 0 shifts the rest forward.
  struct Step {
    int input;
    int32_t v, at;
    IntArray expected;
    Fired fired;
  } steps[] = {
      {In::kSet, 7, 3, {0, 0, 0, 7}, {0, 1, 2}},
      {In::kSet, -2, 1, {0, -2, 0, 7}, {0, 1}},
      {In::kInsert, 5, 1, {0, 5, -2, 0, 7}, {0, 1, 2}},
      {In::kInsert, 9, 6, {0, 5, -2, 0, 7, 0, 9}, {0, 1, 2}},
      {In::kSet, 1, -1, {0, 5, -2, 0, 7, 0, 9}, {}},
      {In::kRemove, 0, 7, {0, 5, -2, 0, 7, 0, 9}, {}},
      {In::kRemove, 0, 0, {5, -2, 0, 7, 0, 9}, {0, 1, 2}},
      {In::kClear, 0, 0, {}, {0, 2}},
      {In::kClear, 0, 0, {}, {0, 2}},
  };
  for (const Step& s : steps) {
    value->number = s.v;
    index->number = s.at;
    // Without this the expected list of a step would also have to hold the firings of the steps
    // before it.
    sink->fired.clear();
    Fire(array, s.input);
    EXPECT_EQ(array->GetArray(), s.expected) << "input " << s.input << " at " << s.at;
    EXPECT_EQ(sink->FiredInputs(), s.fired) << "input " << s.input << " at " << s.at;
  }
  // The last step left the array empty. Set puts -3 at index 0 and insert puts another in front of
  // it, which gives the two text lines and the size 2 checked below.
  value->number = -3;
  index->number = 0;
  Fire(array, In::kSet);
  Fire(array, In::kInsert);
  EXPECT_EQ(array->R2L_GetString(0, 0), CString("-3\r\n-3\r\n"));
  EXPECT_EQ(array->R2L_GetInt(0, EditableArrayPins::Out::kSize), 2);
  EXPECT_EQ(array->R2L_GetInt(0, EditableArrayPins::Out::kArray), 0);
  // An int array gives no float view of itself: the float pull answers null, not a converted list.
  EXPECT_EQ(array->R2L_GetFloatArray(0, 0), nullptr);
}

TEST_F(IntArrayTest, OnlyALinkAtTheReplaceInputTriggersIt) {
  auto* array = Make<CInstIntArray>(336);
  // The record is a count of 2 followed by 4 and 5. Content is needed here, as a clear of an empty
  // array would leave no trace to check.
  LoadStateBytes(array, I32Bytes({2, 4, 5}));
  // A trigger source linked to the clear input does not clear (the float twin would).
  Feed(array, In::kClear, CT_Trigger);
  EXPECT_EQ(array->GetArray(), (IntArray{4, 5}));
  // Attached after the clear link, so the three firings below come from linking the replace
  // source.
  Probe* sink = Watch(array);
  Probe* source = FeedInts(array, In::kReplace, {1, 2, 3});
  EXPECT_EQ(array->GetArray(), (IntArray{1, 2, 3}));
  EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1, 2}));
  // Unlinking leaves no link, so nothing happens; a missing array on replace empties it.
  Unlink(lastLink);
  // Removing a link leaves the copied content alone. The explicit Fire that follows is what pulls
  // the now unlinked input, gets no array and empties the content.
  EXPECT_EQ(array->GetArray(), (IntArray{1, 2, 3}));
  Fire(array, In::kReplace);
  EXPECT_TRUE(array->GetArray().empty());
  (void)source;
}

// The record is a count followed by that many ints, 16 bytes here. LoadStateBytes answers the
// bytes left over: at version 88 the whole record remains and the array stays empty, while version
// 89 reads it to the end.
TEST_F(IntArrayTest, RecordsByVersion) {
  const std::vector<uint8_t> record = I32Bytes({3, 10, -20, 30});
  auto* old = Make<CInstIntArray>(336);
  EXPECT_EQ(LoadStateBytes(old, record, 88), record.size());  // nothing read
  EXPECT_TRUE(old->GetArray().empty());
  auto* current = Make<CInstIntArray>(336);
  EXPECT_EQ(LoadStateBytes(current, record, 89), 0u);
  EXPECT_EQ(current->GetArray(), (IntArray{10, -20, 30}));
  // The editable array, the fixed-size array and the history share this record layout, so one
  // record serves for the three types.
  for (int type : {336, 615, 611}) {
    CInst* inst = Make(type);
    ASSERT_EQ(LoadStateBytes(inst, record), 0u);
    ExpectRoundTrip(inst, type);
    ExpectDamagedRecordsFail(type, record, {0});
    // A negative count reads nothing further.
    EXPECT_EQ(LoadStateBytes(Make(type), I32Bytes({-5, 1})), 4u);
  }
  auto* history = Make<CInstIntArrayHistory>(611);
  LoadStateBytes(history, record);
  // The record holds the history's buffer newest first: 10 is the newest, so reading oldest first
  // turns 10, -20, 30 round.
  FeedBool(history, ArrayHistoryPins::In::kOldestFirst, true);
  EXPECT_EQ(*history->R2L_GetIntArray(0, 0), (IntArray{30, -20, 10}));
}

// One component is built again with other sizes. Each build starts from the source, not from the
// previous result. Sizes 0 and -4 give an empty array, and output 0 still fires.
TEST_F(IntArrayTest, FixedSizeFillsAndCuts) {
  auto* fixed = Make<CInstIntArrayFixedSize>(615);
  FeedInts(fixed, FixedSizeArrayPins::In::kSource, {1, 2, 3});
  Probe* size = FeedInt(fixed, FixedSizeArrayPins::In::kSize, 5);
  FeedInt(fixed, FixedSizeArrayPins::In::kFill, -1);
  Probe* sink = Watch(fixed);
  for (auto [n, expected] : std::vector<std::pair<int32_t, IntArray>>{
           {5, {1, 2, 3, -1, -1}}, {2, {1, 2}}, {0, {}}, {-4, {}}}) {
    size->number = n;
    sink->fired.clear();
    Fire(fixed, FixedSizeArrayPins::In::kBuild);
    EXPECT_EQ(fixed->GetArray(), expected) << n;
    EXPECT_EQ(sink->FiredInputs(), Fired{0}) << n;
  }
  EXPECT_EQ(fixed->R2L_GetIntArray(0, 1), nullptr);
}

// With length 2, pushing 7, 8 and 9 puts each new value in front and drops 7 off the end.
TEST_F(IntArrayTest, HistoryKeepsTheNewestFirst) {
  auto* history = Make<CInstIntArrayHistory>(611);
  Probe* length = FeedInt(history, ArrayHistoryPins::In::kLength, 2);
  Probe* value = FeedInt(history, ArrayHistoryPins::In::kValue, 0);
  Probe* oldest = FeedBool(history, ArrayHistoryPins::In::kOldestFirst, false);
  for (int32_t v : {7, 8, 9}) {
    value->number = v;
    Fire(history, ArrayHistoryPins::In::kPush);
  }
  EXPECT_EQ(*history->R2L_GetIntArray(0, 0), (IntArray{9, 8}));
  // The order is applied when the array is pulled, so changing the flag needs no trigger and
  // leaves the buffer as it is.
  oldest->flag = true;
  EXPECT_EQ(*history->R2L_GetIntArray(0, 0), (IntArray{8, 9}));
  length->number = 4;
  Fire(history, ArrayHistoryPins::In::kLength);
  // Growing to 4 adds zeros at the old end of the buffer. Read oldest first, those zeros therefore
  // come before 8 and 9.
  EXPECT_EQ(history->GetBuffer(), (IntArray{9, 8, 0, 0}));
  EXPECT_EQ(*history->R2L_GetIntArray(0, 0), (IntArray{0, 0, 8, 9}));
}

TEST_F(IntArrayTest, GetAtReadsOneElementAndRecomputesOldRecordsAfterLoading) {
  auto* getAt = Make<CInstIntGetAt>(337);
  FeedInts(getAt, ArrayGetAtPins::In::kArray, {10, 20});
  Probe* index = FeedInt(getAt, ArrayGetAtPins::In::kIndex, 1);
  Probe* sink = Watch(getAt);
  // An index equal to the length or below zero reads 0. The last two rows both give 0, and the
  // outputs still fire for the second of them, so a firing does not mean that the value changed.
  for (auto [at, expected] : std::vector<std::pair<int32_t, int32_t>>{{1, 20}, {0, 10}, {2, 0}, {-1, 0}}) {
    index->number = at;
    sink->fired.clear();
    Fire(getAt, ArrayGetAtPins::In::kGet);
    EXPECT_EQ(getAt->R2L_GetInt(0, 1), expected) << at;
    EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1})) << at;
  }
  // The record holds the value itself. Loading it gives 77 although the linked array contains no
  // such element.
  LoadStateBytes(getAt, I32Bytes({77}));
  EXPECT_EQ(getAt->GetValue(), 77);
  ExpectRoundTrip(getAt, 337);
  ExpectDamagedRecordsFail(337, I32Bytes({77}), {});
  // Version 93 holds no record: the value comes from the links once loading is done.
  index->number = 1;
  auto* old = Make<CInstIntGetAt>(337);
  FeedInts(old, ArrayGetAtPins::In::kArray, {4, 5});
  FeedInt(old, ArrayGetAtPins::In::kIndex, 1);
  EXPECT_EQ(LoadStateBytes(old, I32Bytes({77}), 93), 4u);
  // This is the step after loading that reads the links: element 1 of [4, 5] is 5. The 77 in the
  // bytes was left unread, as the four remaining bytes show.
  old->RefreshLinks();
  EXPECT_EQ(old->GetValue(), 5);
}

}  // namespace int_array_test
