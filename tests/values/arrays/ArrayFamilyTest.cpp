// The float, int and string arrays through the same tables: edits of the editable array, builds of
// the fixed-size array and steps of the history, each checked against a plain model of the list,
// the outputs that fire, the stored bytes (written here by hand) and a save/load round trip.
#include <string>

#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstFloatArray.h"
#include "values/arrays/InstFloatArrayHistory.h"
#include "values/arrays/InstFloatGetAt.h"
#include "values/arrays/InstIntArray.h"
#include "values/text/InstStringArray.h"

namespace array_family_test {

using Model = std::vector<int>;
using Fired = std::vector<int>;

// Each element type: its component ids, its connector types, and how a model value (0 for the
// empty element) becomes an element, a source answer and stored bytes.
struct FloatKind {
  using T = float;
  static constexpr int kArray = 350, kFixedSize = 614, kHistory = 449;
  static constexpr int kValueType = CT_Float, kArrayType = CT_FloatArray;
  static T Element(int v) { return static_cast<float>(v); }
  static void Answer(Probe& p, int v) { p.value = Element(v); }
  // The lists are cleared first because one probe serves many table rows and must not keep
  // elements of the row before.
  static void Answer(Probe& p, const Model& m) {
    p.floats.clear();
    for (int v : m) p.floats.push_back(Element(v));
  }
  static void Put(std::vector<uint8_t>& out, int v) { PutF32(out, Element(v)); }
};
struct IntKind {
  using T = int32_t;
  static constexpr int kArray = 336, kFixedSize = 615, kHistory = 611;
  static constexpr int kValueType = CT_Int, kArrayType = CT_IntArray;
  static T Element(int v) { return v; }
  static void Answer(Probe& p, int v) { p.number = v; }
  static void Answer(Probe& p, const Model& m) { p.ints.assign(m.begin(), m.end()); }
  static void Put(std::vector<uint8_t>& out, int v) { PutI32(out, v); }
};
struct StringKind {
  using T = CString;
  static constexpr int kArray = 338, kFixedSize = 616, kHistory = 612;
  static constexpr int kValueType = CT_String, kArrayType = CT_StringArray;
  // Model value 0 becomes the empty text, matching 0.0f and 0 in the other kinds, so one table can
  // describe padding for all three. Value 7 becomes "t7".
  static T Element(int v) { return v == 0 ? CString() : CString(("t" + std::to_string(v)).c_str()); }
  static void Answer(Probe& p, int v) { p.text = Element(v); }
  static void Answer(Probe& p, const Model& m) {
    p.strings.clear();
    for (int v : m) p.strings.push_back(Element(v));
  }
  // A short text: one length byte, then its bytes.
  static void Put(std::vector<uint8_t>& out, int v) {
    // Value 7 is stored as the length 2 followed by the bytes of "t7", and value 0 as a single
    // zero byte. The length must fit in one byte, which the small model values ensure.
    const std::string text = Element(v).GetString();
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }
};

// The shared fixture turns a model list into typed elements and into expected bytes, so each test
// writes its table once in plain ints.
template <typename Kind>
class ArrayFamilyTest : public ValuesTest {
 public:
  using T = typename Kind::T;
  static std::vector<T> Elements(const Model& m) {
    std::vector<T> out;
    for (int v : m) out.push_back(Kind::Element(v));
    return out;
  }
  // The stored list: i32 count, then the elements.
  static std::vector<uint8_t> Stored(const Model& m) {
    // For the int kind, {1, 2} gives three i32 values: 2, 1, 2. The empty list is just a zero
    // count.
    std::vector<uint8_t> out;
    PutI32(out, static_cast<int32_t>(m.size()));
    for (int v : m) Kind::Put(out, v);
    return out;
  }
  // The stored bytes are the model's, and a fresh component loads them back to the same list.
  template <typename Component, typename Read>
  void ExpectStored(CInst* inst, int typeId, const Model& m, Read read, const std::string& where) {
    // Checks against hand-written bytes, then loads them into a new component and saves again, so
    // a reader and writer that share the same mistake are still caught. The read callback supplies
    // the list because the components expose it through different getters. A failed ASSERT here
    // leaves only this helper; the calling loop goes on with its next row.
    const std::vector<uint8_t> bytes = StateBytes(inst);
    EXPECT_EQ(bytes, Stored(m)) << where;
    auto* copy = this->template Make<Component>(typeId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LoadStateBytes(copy, bytes), 0u) << where;
    EXPECT_EQ(read(*copy), Elements(m)) << where;
    EXPECT_EQ(StateBytes(copy), bytes) << where;
  }
};

using Kinds = ::testing::Types<FloatKind, IntKind, StringKind>;
// Each TYPED_TEST below runs once per kind. Inside those bodies the fixture is a dependent base
// class, which is why its members are reached through this->.
TYPED_TEST_SUITE(ArrayFamilyTest, Kinds);

TYPED_TEST(ArrayFamilyTest, EditableArrayRunsTheSameEditTable) {
  using Kind = TypeParam;
  using Array = TInstArray<typename Kind::T>;
  namespace In = EditableArrayPins::In;
  auto* array = this->template Make<Array>(Kind::kArray);
  ASSERT_NE(array, nullptr);
  Probe* value = this->Feed(array, In::kValue, Kind::kValueType);
  Probe* index = this->Feed(array, In::kIndex, CT_Int);
  // Linking the replace source copies it at once.
  Probe* source = this->Feed(array, In::kReplace, Kind::kArrayType, [](Probe& p) { Kind::Answer(p, Model{1, 2}); });
  // No trigger has been fired yet, so these elements can only have come from making the link. They
  // are also the starting list for the first row.
  ASSERT_EQ(array->GetArray(), this->Elements({1, 2}));
  Probe* sink = this->Watch(array);
  struct Row {
    int input, at, v;
    Model after;
    Fired fired;
  };
  // Rows build on each other: each edit starts from the list the previous row left, so reordering
  // or removing one changes what the later ones must expect. Setting index 3 of {1, 2} fills index
  // 2 with an empty element. Inserting at 6 into five elements pads index 5 and gives seven.
  // Refused edits must leave the list alone and fire nothing, while clearing an already empty list
  // still fires.
  const Row rows[] = {
      {In::kSet, 3, 7, {1, 2, 0, 7}, {0, 1, 2}},        // grows with empty elements
      {In::kSet, 0, 5, {5, 2, 0, 7}, {0, 1}},           // same length: no size
      {In::kInsert, 1, 9, {5, 9, 2, 0, 7}, {0, 1, 2}},  // before an element
      {In::kInsert, 6, 4, {5, 9, 2, 0, 7, 0, 4}, {0, 1, 2}},  // past the end
      {In::kRemove, 3, 0, {5, 9, 2, 7, 0, 4}, {0, 1, 2}},
      {In::kRemove, 6, 0, {5, 9, 2, 7, 0, 4}, {}},  // beyond the end
      {In::kSet, -1, 3, {5, 9, 2, 7, 0, 4}, {}},    // negative index
      {In::kInsert, -1, 3, {5, 9, 2, 7, 0, 4}, {}},
      {In::kReplace, 0, 0, {1, 2}, {0, 1, 2}},
      {In::kClear, 0, 0, {}, {0, 2}},  // array and size, not changed
      {In::kClear, 0, 0, {}, {0, 2}},
  };
  for (const Row& row : rows) {
    const std::string where = "input " + std::to_string(row.input) + " at " + std::to_string(row.at);
    // Value and index are set before the trigger, so that the edit finds this row's operands.
    // Clearing the sink limits the fired list to this one edit.
    Kind::Answer(*value, row.v);
    index->number = row.at;
    sink->fired.clear();
    this->Fire(array, row.input);
    EXPECT_EQ(array->GetArray(), this->Elements(row.after)) << where;
    EXPECT_EQ(sink->FiredInputs(), row.fired) << where;
    EXPECT_EQ(array->R2L_GetInt(0, EditableArrayPins::Out::kSize), static_cast<int32_t>(row.after.size())) << where;
    this->template ExpectStored<Array>(array, Kind::kArray, row.after, [](Array& a) { return a.GetArray(); }, where);
  }
  // A missing source array empties it.
  Kind::Answer(*value, 3);
  index->number = 0;
  // The table ends with an empty list, so one element is set first; without it the check for
  // emptiness after the replace would prove nothing.
  this->Fire(array, In::kSet);
  source->hasArray = false;
  this->Fire(array, In::kReplace);
  EXPECT_TRUE(array->GetArray().empty());
}

TYPED_TEST(ArrayFamilyTest, EditableArrayReplacedByItsOwnArrayKeepsIt) {
  using Kind = TypeParam;
  using Array = TInstArray<typename Kind::T>;
  namespace In = EditableArrayPins::In;
  auto* array = this->template Make<Array>(Kind::kArray);
  ASSERT_NE(array, nullptr);
  // The contents come from a record because the replace input is about to be linked to the array's
  // own output and has no other source.
  ASSERT_EQ(LoadStateBytes(array, this->Stored({4, 5, 6})), 0u);
  Probe* sink = this->Watch(array);
  // Source and target are now the same array. A replace that emptied its list before reading the
  // source would lose 4, 5, 6.
  this->Connect(array->GetOutputAt(EditableArrayPins::Out::kArray), array->GetInput(In::kReplace));
  // Linking a replace source already copies it, so notices from that step are dropped before the
  // explicit trigger.
  sink->fired.clear();
  this->Fire(array, In::kReplace);
  // The array output feeds the replace input back until the engine's trigger limit ends the loop.
  EXPECT_EQ(array->GetArray(), this->Elements({4, 5, 6}));
  // How often the loop fires depends on the trigger limit, so only the first notice is checked.
  // The ASSERT also keeps front() from being called on an empty list.
  ASSERT_FALSE(sink->fired.empty());
  EXPECT_EQ(sink->fired.front().first, EditableArrayPins::Out::kArray);
  EXPECT_EQ(StateBytes(array), this->Stored({4, 5, 6}));
}

TYPED_TEST(ArrayFamilyTest, FixedSizeArrayRunsTheSameBuildTable) {
  using Kind = TypeParam;
  using Fixed = TInstArrayFixedSize<typename Kind::T>;
  namespace In = FixedSizeArrayPins::In;
  auto* fixed = this->template Make<Fixed>(Kind::kFixedSize);
  ASSERT_NE(fixed, nullptr);
  Probe* source = this->Feed(fixed, In::kSource, Kind::kArrayType);
  Probe* size = this->Feed(fixed, In::kSize, CT_Int);
  Probe* fill = this->Feed(fixed, In::kFill, Kind::kValueType);
  Probe* sink = this->Watch(fixed);
  struct Row {
    int32_t size;
    bool hasSource;
    Model source;
    int fill;
    Model after;
  };
  // Unlike the edit table, each row is a complete build that doesn't depend on the previous
  // result. Size 4 keeps 1, 2 and adds two fills; size 1 cuts the source after its first element;
  // without a source all three elements are the fill. Zero and negative sizes give an empty array,
  // and the output still fires once.
  const Row rows[] = {
      {4, true, {1, 2}, 9, {1, 2, 9, 9}},
      {1, true, {1, 2}, 9, {1}},
      {3, false, {1, 2}, 8, {8, 8, 8}},
      {0, true, {1, 2}, 9, {}},
      {-3, true, {1, 2}, 9, {}},
  };
  for (const Row& row : rows) {
    const std::string where = "size " + std::to_string(row.size);
    source->hasArray = row.hasSource;
    Kind::Answer(*source, row.source);
    size->number = row.size;
    Kind::Answer(*fill, row.fill);
    sink->fired.clear();
    this->Fire(fixed, In::kBuild);
    EXPECT_EQ(fixed->GetArray(), this->Elements(row.after)) << where;
    EXPECT_EQ(sink->FiredInputs(), (Fired{0})) << where;
    this->template ExpectStored<Fixed>(fixed, Kind::kFixedSize, row.after, [](Fixed& f) { return f.GetArray(); }, where);
  }
  // Only the build input acts.
  sink->fired.clear();
  // The size probe still holds the last row's -3; a trigger on that input must not start a build
  // or fire the output.
  this->Fire(fixed, In::kSize);
  EXPECT_TRUE(sink->fired.empty());
}

TYPED_TEST(ArrayFamilyTest, FixedSizeArrayOnItsOwnOutputBuildsFromTheFillOnly) {
  using Kind = TypeParam;
  using Fixed = TInstArrayFixedSize<typename Kind::T>;
  namespace In = FixedSizeArrayPins::In;
  auto* fixed = this->template Make<Fixed>(Kind::kFixedSize);
  ASSERT_NE(fixed, nullptr);
  // Starting from {1, 2} makes the two outcomes distinguishable: if its own array counted as a
  // source, size 3 with fill 7 would give {1, 2, 7} instead of {7, 7, 7}.
  ASSERT_EQ(LoadStateBytes(fixed, this->Stored({1, 2})), 0u);
  this->Connect(fixed->GetOutputAt(FixedSizeArrayPins::Out::kArray), fixed->GetInput(In::kSource));
  this->Feed(fixed, In::kSize, CT_Int, [](Probe& p) { p.number = 3; });
  this->Feed(fixed, In::kFill, Kind::kValueType, [](Probe& p) { Kind::Answer(p, 7); });
  this->Fire(fixed, In::kBuild);
  EXPECT_EQ(fixed->GetArray(), this->Elements({7, 7, 7}));
}

TYPED_TEST(ArrayFamilyTest, HistoryRunsTheSameStepTable) {
  using Kind = TypeParam;
  using History = TInstArrayHistory<typename Kind::T>;
  namespace In = ArrayHistoryPins::In;
  auto* history = this->template Make<History>(Kind::kHistory);
  ASSERT_NE(history, nullptr);
  Probe* length = this->Feed(history, In::kLength, CT_Int);
  Probe* value = this->Feed(history, In::kValue, Kind::kValueType);
  Probe* sink = this->Watch(history);
  struct Row {
    int input, arg;
    Model newestFirst;
    bool fires;
  };
  // Each step continues from the buffer before it. Pushing 7 onto {6, 5} drops the oldest, 5, and
  // gives {7, 6}. Shortening cuts at the oldest end and lengthening adds empty elements there.
  // Setting the same length again fires nothing. A negative length empties the buffer, after which
  // a push stores nothing but still fires.
  const Row rows[] = {
      {In::kLength, 3, {0, 0, 0}, true},  {In::kPush, 5, {5, 0, 0}, true}, {In::kPush, 6, {6, 5, 0}, true},
      {In::kLength, 3, {6, 5, 0}, false}, {In::kLength, 2, {6, 5}, true},  {In::kPush, 7, {7, 6}, true},
      {In::kLength, 4, {7, 6, 0, 0}, true}, {In::kLength, -1, {}, true}, {In::kPush, 8, {}, true},
  };
  for (const Row& row : rows) {
    const std::string where = "input " + std::to_string(row.input) + " with " + std::to_string(row.arg);
    // The same argument goes to both probes; the input fired next decides whether it is used as a
    // length or as a pushed value.
    length->number = row.arg;
    Kind::Answer(*value, row.arg);
    sink->fired.clear();
    this->Fire(history, row.input);
    EXPECT_EQ(history->GetBuffer(), this->Elements(row.newestFirst)) << where;
    EXPECT_EQ(sink->fired.size(), row.fires ? 1u : 0u) << where;
    this->template ExpectStored<History>(history, Kind::kHistory, row.newestFirst,
                                        [](History& h) { return h.GetBuffer(); }, where);
  }
  // The loaded buffer answers oldest first too.
  auto* loaded = this->template Make<History>(Kind::kHistory);
  // Records hold the newest element first, so {3, 2, 1} must be answered as {1, 2, 3} once the
  // oldest-first flag is true.
  ASSERT_EQ(LoadStateBytes(loaded, this->Stored({3, 2, 1})), 0u);
  this->Feed(loaded, In::kOldestFirst, CT_Boolean, [](Probe& p) { p.flag = true; });
  const std::vector<typename Kind::T> oldest = this->Elements({1, 2, 3});
  // Each kind answers through a getter of its own element type. With if constexpr the branches for
  // the other kinds aren't instantiated, so their mismatched vector comparisons never have to
  // compile.
  if constexpr (std::is_same_v<typename Kind::T, float>) {
    EXPECT_EQ(*loaded->R2L_GetFloatArray(0, 0), oldest);
  } else if constexpr (std::is_same_v<typename Kind::T, int32_t>) {
    EXPECT_EQ(*loaded->R2L_GetIntArray(0, 0), oldest);
  } else {
    EXPECT_EQ(*loaded->R2L_GetStringArray(0, 0), oldest);
  }
}

// An element reader loaded from an old file takes its value from the links once; later relinks
// (a link added elsewhere, a module reloaded) leave it as it is until the next get.
TEST_F(ValuesTest, ElementReadersOfOldFilesRecomputeOnceAfterLoading) {
  auto* floats = Make<CInstFloatGetAt>(348);
  auto* ints = Make<CInstIntGetAt>(337);
  auto* texts = Make<CInstStringGetAt>(273);
  for (CInst* reader : std::initializer_list<CInst*>{floats, ints, texts}) {
    // The version 93 record is loaded from no bytes at all, so it supplies no value and the reader
    // has to get one from its links.
    ASSERT_EQ(LoadStateBytes(reader, {}, 93), 0u);
  }
  Probe* floatSource = FeedArray(floats, ArrayGetAtPins::In::kArray, {6.0f, 7.0f});
  Probe* intSource = FeedInts(ints, ArrayGetAtPins::In::kArray, {6, 7});
  Probe* textSource = FeedStrings(texts, ArrayGetAtPins::In::kArray, {"six", "seven"});
  for (CInst* reader : std::initializer_list<CInst*>{floats, ints, texts}) {
    FeedInt(reader, ArrayGetAtPins::In::kIndex, 1);
    // No get is fired here: this refresh, with array and index both linked, is what gives the
    // reader element 1.
    reader->RefreshLinks();
  }
  EXPECT_EQ(floats->GetValue(), 7.0f);
  EXPECT_EQ(ints->GetValue(), 7);
  EXPECT_EQ(texts->GetValue(), "seven");
  // The sources change so that a second recomputation would show: index 1 now holds 2 or "two",
  // while the readers must keep 7 or "seven" through the next refresh.
  floatSource->floats = {1.0f, 2.0f};
  intSource->ints = {1, 2};
  textSource->strings = {CString("one"), CString("two")};
  for (CInst* reader : std::initializer_list<CInst*>{floats, ints, texts}) reader->RefreshLinks();
  EXPECT_EQ(floats->GetValue(), 7.0f);
  EXPECT_EQ(ints->GetValue(), 7);
  EXPECT_EQ(texts->GetValue(), "seven");
  // An explicit get reads the links again, which shows that the earlier values were kept and the
  // links themselves still work.
  for (CInst* reader : std::initializer_list<CInst*>{floats, ints, texts}) Fire(reader, ArrayGetAtPins::In::kGet);
  EXPECT_EQ(floats->GetValue(), 2.0f);
  EXPECT_EQ(ints->GetValue(), 2);
  EXPECT_EQ(texts->GetValue(), "two");
}

}  // namespace array_family_test
