// The editable float array and the fixed-size array.
#include <cmath>

#include "platform/mfc/Exceptions.h"
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstFloatArray.h"

namespace {

// These are the input numbers an edit is fired on. Inputs 0 and 1 are absent because SetUp links
// them by number, as the value and the index that an edit reads.
enum { kSet = 2, kClear = 3, kReplace = 4, kInsert = 5, kRemove = 6 };

// Holds one array with a probe on its value, index and replace inputs and a sink on its outputs. A
// test changes what the probes answer and then fires an edit input. The array pulls what it needs
// from the probes, and the sink records which outputs fired and with which id.
class FloatArrayTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    array = Make<CInstFloatArray>(350);
    value = FeedFloat(array, 0, 0.0f);
    index = FeedInt(array, 1, 0);
    // Linking a source here copies it at once, so the list must be empty for tests to start with
    // an empty array. The sink is attached on the next line, after that copy, so the copy's
    // firings are not recorded.
    replace = FeedArray(array, kReplace, {});
    sink = Watch(array);
  }
  // Runs an edit on input i with the value and index given; answers the outputs that fired.
  std::vector<int> Edit(int i, float v, int32_t at) {
    value->value = v;
    index->number = at;
    // Cleared after the probes are set and before the firing, so the answer holds this edit's
    // outputs and nothing from earlier ones.
    sink->fired.clear();
    Fire(array, i);
    return sink->FiredInputs();
  }
  void Fill(const FloatArray& content) {
    replace->floats = content;
    Fire(array, kReplace);
    // ASSERT_EQ returns from the function it stands in, which therefore has to return void. A
    // failure here ends Fill, not the test that called it.
    ASSERT_EQ(array->GetArray(), content);
    sink->fired.clear();
  }

  CInstFloatArray* array = nullptr;
  Probe* value = nullptr;
  Probe* index = nullptr;
  Probe* replace = nullptr;
  Probe* sink = nullptr;
};

using Fired = std::vector<int>;

// Setting index 5 of an empty array makes six elements: five zeros and then 7.5. Output 2 carries
// the size. It fires for that edit and stays silent for the next one, where index 2 already exists
// and the length remains 6.
TEST_F(FloatArrayTest, SetGrowsWithZerosAndFiresSizeOnlyWhenTheLengthChanged) {
  EXPECT_EQ(Edit(kSet, 7.5f, 5), (Fired{0, 1, 2}));
  EXPECT_EQ(array->GetArray(), (FloatArray{0, 0, 0, 0, 0, 7.5f}));
  EXPECT_EQ(Edit(kSet, -1.0f, 2), (Fired{0, 1}));
  EXPECT_EQ(array->GetArray(), (FloatArray{0, 0, -1.0f, 0, 0, 7.5f}));
  // A negative index neither changes the array nor fires an output.
  EXPECT_EQ(Edit(kSet, 3.0f, -1), Fired{});
  EXPECT_EQ(array->GetArray().size(), 6u);
  // NaN is stored like any value.
  Edit(kSet, NAN, 0);
  // NaN compares unequal to itself, so comparing whole arrays would fail here even with the right
  // content.
  EXPECT_TRUE(std::isnan(array->GetArray()[0]));
}

// The array does not pass the arriving id on. It fires its three outputs with one new id, and it
// pulls the value and the index with two further ids that differ from each other and from the
// arriving one.
TEST_F(FloatArrayTest, SetRenewsTheIdAndPullsEachInputWithAnIdOfItsOwn) {
  value->value = 1.0f;
  index->number = 0;
  const TriggerId received = Fire(array, kSet);
  ASSERT_EQ(sink->fired.size(), 3u);
  const TriggerId fired = sink->fired[0].second;
  EXPECT_NE(fired, received);
  for (const auto& f : sink->fired) EXPECT_EQ(f.second, fired);
  ASSERT_EQ(value->pulls.size(), 1u);
  ASSERT_EQ(index->pulls.size(), 1u);
  EXPECT_NE(value->pulls[0], index->pulls[0]);
  EXPECT_NE(value->pulls[0], received);
  EXPECT_NE(index->pulls[0], received);
}

// An index inside the array moves the later elements back, and an index equal to the length
// appends. Past that, the gap is filled with zeros: index 4 on [1, 2] pads positions 2 and 3, puts
// 9 at 4 and gives length 5.
TEST_F(FloatArrayTest, InsertBeforeAnElementOrPastTheEnd) {
  struct Case {
    int32_t at;
    FloatArray expected;
    Fired fired;
  } cases[] = {
      {1, {1, 9, 2}, {0, 1, 2}},
      {0, {9, 1, 2}, {0, 1, 2}},
      {2, {1, 2, 9}, {0, 1, 2}},
      {4, {1, 2, 0, 0, 9}, {0, 1, 2}},
      {-1, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    Fill({1, 2});
    EXPECT_EQ(Edit(kInsert, 9.0f, c.at), c.fired) << c.at;
    EXPECT_EQ(array->GetArray(), c.expected) << c.at;
  }
}

// Remove never grows the array. Index 3 on three elements is already out of range, whereas insert
// accepts an index equal to the length.
TEST_F(FloatArrayTest, RemoveIgnoresBadIndices) {
  struct Case {
    int32_t at;
    FloatArray expected;
    Fired fired;
  } cases[] = {
      {0, {2, 3}, {0, 1, 2}},
      {2, {1, 2}, {0, 1, 2}},
      {3, {1, 2, 3}, {}},
      {-1, {1, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    Fill({1, 2, 3});
    EXPECT_EQ(Edit(kRemove, 0.0f, c.at), c.fired) << c.at;
    EXPECT_EQ(array->GetArray(), c.expected) << c.at;
  }
}

TEST_F(FloatArrayTest, ClearFiresArrayAndSizeButNotChangedEvenWhenEmpty) {
  // The array is still empty here, so the size goes from 0 to 0 and output 2 fires all the same.
  // Output 1 stays silent in both clears, unlike in a set or an insert.
  EXPECT_EQ(Edit(kClear, 0, 0), (Fired{0, 2}));
  Fill({1, 2});
  EXPECT_EQ(Edit(kClear, 0, 0), (Fired{0, 2}));
  EXPECT_TRUE(array->GetArray().empty());
}

// Runs on the plain fixture because FloatArrayTest links a replace source in its SetUp. The sink
// is attached before the link here, so it catches the firings that the link itself causes.
TEST_F(ValuesTest, LinkingASourceToReplaceCopiesItAtOnce) {
  auto* array = Make<CInstFloatArray>(350);
  Probe* sink = Watch(array);
  FeedArray(array, kReplace, {4, 5, 6});
  EXPECT_EQ(array->GetArray(), (FloatArray{4, 5, 6}));
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2}));
}

TEST_F(FloatArrayTest, ReplaceCopiesTheInputOrEmptiesOnAMissingArray) {
  Probe* source = replace;
  source->floats = {7};
  EXPECT_EQ(Edit(kReplace, 0, 0), (Fired{0, 1, 2}));
  EXPECT_EQ(array->GetArray(), (FloatArray{7}));
  // A copy, not the source's list.
  source->floats[0] = 8;
  EXPECT_EQ(array->GetArray(), (FloatArray{7}));
  // The probe now answers that it has no array. Replace treats this as an empty list but fires all
  // three outputs, where clear would leave output 1 out.
  source->hasArray = false;
  EXPECT_EQ(Edit(kReplace, 0, 0), (Fired{0, 1, 2}));
  EXPECT_TRUE(array->GetArray().empty());
}

// No Fire is needed, as the new link alone runs the clear. Fill has emptied the sink's list, so
// the outputs 0 and 2 seen here come from the link.
TEST_F(FloatArrayTest, LinkingATriggerToClearEmptiesTheArrayAtOnce) {
  Fill({1, 2, 3});
  Feed(array, kClear, CT_Trigger);
  EXPECT_TRUE(array->GetArray().empty());
  EXPECT_EQ(sink->FiredInputs(), (Fired{0, 2}));
}

TEST_F(FloatArrayTest, OutputsAnswerTheArrayItsSizeAndItsLines) {
  Fill({1.5f, -2.0f});
  // An array pull gets the same list from each of the three outputs. The number and text pulls
  // below do depend on the output asked.
  for (int o = 0; o < 3; ++o) EXPECT_EQ(Pull(array, o), (FloatArray{1.5f, -2.0f})) << o;
  EXPECT_EQ(array->R2L_GetInt(0, 2), 2);
  EXPECT_EQ(array->R2L_GetInt(0, 0), 0);
  // Each element is written with six decimals and followed by a line break, the last one included.
  EXPECT_EQ(array->R2L_GetString(0, 1), CString("1.500000\r\n-2.000000\r\n"));
}

// --- Fixed size --------------------------------------------------------------------------------

TEST_F(ValuesTest, FixedSizeBuildsFromSourceAndFillValue) {
  struct Case {
    bool hasSource;
    int32_t size;
    FloatArray expected;
  } cases[] = {
      {true, 5, {1, 2, 3, 9, 9}},
      {true, 2, {1, 2}},
      {true, 3, {1, 2, 3}},
      {true, 0, {}},
      {true, -4, {}},
      {false, 2, {9, 9}},
  };
  for (const Case& c : cases) {
    auto* fixed = Make<CInstFloatArrayFixedSize>(614);
    Probe* source = FeedArray(fixed, 0, {1, 2, 3});
    source->hasArray = c.hasSource;
    FeedInt(fixed, 1, c.size);
    FeedFloat(fixed, 2, 9.0f);
    // Attached after the three inputs are linked, so the single firing counted below belongs to
    // the build on input 3.
    Probe* sink = Watch(fixed);
    const TriggerId id = Fire(fixed, 3);
    EXPECT_EQ(fixed->GetArray(), c.expected) << c.size;
    // Fires also when empty, with the received id.
    ASSERT_EQ(sink->fired.size(), 1u) << c.size;
    // Here the arriving id is passed on, while the editable array fires with a new one.
    EXPECT_EQ(sink->fired[0].second, id);
    EXPECT_EQ(Pull(fixed, 0), c.expected);
    EXPECT_EQ(fixed->R2L_GetFloatArray(0, 1), nullptr);
  }
}

// A build from these inputs would give [1, 2, 2]. Neither linking nor firing the source, size or
// fill input may produce it, so the array stays empty until input 3 is fired.
TEST_F(ValuesTest, FixedSizeActsOnlyOnBuild) {
  auto* fixed = Make<CInstFloatArrayFixedSize>(614);
  FeedArray(fixed, 0, {1});
  FeedInt(fixed, 1, 3);
  FeedFloat(fixed, 2, 2.0f);
  Probe* sink = Watch(fixed);
  for (int i = 0; i < 3; ++i) Fire(fixed, i);
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_TRUE(fixed->GetArray().empty());
}

}  // namespace
