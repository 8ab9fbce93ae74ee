// Any-type comparison and change detection on the rig.
#include <array>
#include <limits>

#include "tests/values/ValuesTestKit.h"
#include "values/any/InstAllCompare.h"

namespace {

// Comparisons run in two forms: ids kEq to kGe answer a Boolean when pulled, while ids 622 to 626
// answer by letting a trigger through or holding it back. One table of inputs drives both, so the
// two forms must agree. The change detector, id 1058, keeps the value it last took and fires when
// a trigger finds a different one at its input. The other tests follow input types and that kept
// value through records of several versions.
constexpr int kEq = 1048, kLt = 1049, kLe = 1050, kGt = 1051, kGe = 1052;

TEST_F(ValuesTest, CompareScalarsAndArraysWithEveryOperator) {
  // Results for the operators =, <, <=, >, >= in that order.
  struct Case {
    const char* what;
    // The wiring is kept as a function because a row is replayed on ten fresh instances: five
    // operators in two forms.
    std::function<void(ValuesTest*, CInst*)> feed;
    std::array<bool, 5> expected;
  };
  auto floats = [](float a, float b) {
    // a and b are captured by value, since the parameters are gone by the time the table runs
    // this.
    return [a, b](ValuesTest* t, CInst* c) { t->FeedFloat(c, 0, a), t->FeedFloat(c, 1, b); };
  };
  // For arrays the ordering rows fit one rule: the operator holds unless some pair of elements
  // refutes it. In (1,5) vs (2,5) the pair 5, 5 refutes < but not <=. A NaN pair refutes none of
  // the four, so that row expects true where the scalar NaN row expects false, and empty arrays
  // have no pair to refute anything. Arrays of different lengths fail all five operators.
  const Case cases[] = {
      {"1 vs 2", floats(1, 2), {false, true, true, false, false}},
      {"2 vs 2", floats(2, 2), {true, false, true, false, true}},
      {"NaN vs 1", floats(kNaN, 1), {false, false, false, false, false}},
      {"int -1 vs 1", [](ValuesTest* t, CInst* c) { t->FeedInt(c, 0, -1), t->FeedInt(c, 1, 1); },
       {false, true, true, false, false}},
      {"text ab vs abc", [](ValuesTest* t, CInst* c) { t->FeedString(c, 0, "ab"), t->FeedString(c, 1, "abc"); },
       {false, true, true, false, false}},
      {"text \\xE9 vs z (unsigned bytes)",
       [](ValuesTest* t, CInst* c) { t->FeedString(c, 0, "\xE9"), t->FeedString(c, 1, "z"); },
       {false, false, false, true, true}},
      {"false vs true", [](ValuesTest* t, CInst* c) { t->FeedBool(c, 0, false), t->FeedBool(c, 1, true); },
       {false, true, true, false, false}},
      {"float arrays (NaN) vs (1)", [](ValuesTest* t, CInst* c) { t->FeedArray(c, 0, {kNaN}), t->FeedArray(c, 1, {1}); },
       {false, true, true, true, true}},
      {"empty arrays", [](ValuesTest* t, CInst* c) { t->FeedInts(c, 0, {}), t->FeedInts(c, 1, {}); },
       {true, true, true, true, true}},
      {"int arrays of other lengths", [](ValuesTest* t, CInst* c) { t->FeedInts(c, 0, {1}), t->FeedInts(c, 1, {2, 3}); },
       {false, false, false, false, false}},
      {"int arrays (1,5) vs (2,5)", [](ValuesTest* t, CInst* c) { t->FeedInts(c, 0, {1, 5}), t->FeedInts(c, 1, {2, 5}); },
       {false, false, true, false, false}},
      {"string arrays", [](ValuesTest* t, CInst* c) { t->FeedStrings(c, 0, {"a"}), t->FeedStrings(c, 1, {"b"}); },
       {false, true, true, false, false}},
      {"missing array", [](ValuesTest* t, CInst* c) {
         t->FeedArray(c, 0, {});
         // A missing array is not an empty one: it fails all five operators, where two empty
         // arrays pass them.
         t->Feed(c, 1, CT_FloatArray, [](Probe& p) { p.hasArray = false; });
       },
       {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    // k picks the operator in both id ranges and in expected, so the ids must stay consecutive and
    // in the order of the table.
    for (int k = 0; k < 5; ++k) {
      CInst* cmp = Make(kEq + k);
      c.feed(this, cmp);
      EXPECT_EQ(cmp->R2L_GetBoolean(NewId(), 0), c.expected[static_cast<size_t>(k)]) << c.what << " op " << k;
      CInst* trig = Make(622 + k);
      c.feed(this, trig);
      Probe* sink = Watch(trig);
      Fire(trig, 0);
      EXPECT_EQ(sink->fired.size(), c.expected[static_cast<size_t>(k)] ? 1u : 0u) << c.what << " trigger op " << k;
    }
  }
}

TEST_F(ValuesTest, CompareForwardsAndTriggersOncePerId) {
  CInst* cmp = Make(kEq);
  FeedFloat(cmp, 0, 1);
  FeedFloat(cmp, 1, 1);
  Probe* sink = Watch(cmp);
  const TriggerId id = Fire(cmp, 0);
  cmp->L2R_TriggerId(id, 1);
  // The trigger reached both inputs under one id but leaves once, with that id unchanged. Without
  // the check on the id, a source linked to both inputs would fire the output twice.
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{0, id}}));
  // 624 is 622 + 2, the operator <=, so 1 against 2 lets the trigger through.
  CInst* trig = Make(624);
  FeedInt(trig, 0, 1);
  FeedInt(trig, 1, 2);
  Probe* out = Watch(trig);
  const TriggerId t = Fire(trig, 0);
  trig->L2R_TriggerId(t, 1);
  EXPECT_EQ(out->fired, (std::vector<std::pair<int, TriggerId>>{{0, t}}));
  // Template inputs compare nothing.
  EXPECT_FALSE(Make(kEq)->R2L_GetBoolean(NewId(), 0));
}

TEST_F(ValuesTest, RetiredCompareIdsFixInputA) {
  CInst* cmp = Make(314);
  EXPECT_EQ(cmp->GetTypeId(), kEq);
  EXPECT_EQ(cmp->GetInput(0)->GetDataType(), CT_String);
  // Linking a float source would normally set the type of the input; here the fixed String must
  // survive it, and the value is converted on the way in.
  FeedFloat(cmp, 0, 2.5f);
  EXPECT_EQ(cmp->GetInput(0)->GetDataType(), CT_String);
  FeedString(cmp, 1, "2.5");
  EXPECT_EQ(cmp->GetInput(1)->GetDataType(), CT_String);
  EXPECT_TRUE(cmp->R2L_GetBoolean(NewId(), 0));  // the float arrives as its text
  // Read as int32 values: two inputs with their types, one output with its type, a list of one
  // entry holding 0, and a last count of 0.
  EXPECT_EQ(StateBytes(cmp), I32Bytes({2, CT_String, CT_String, 1, CT_Boolean, 1, 0, 0}));
  // Versions 148 to 151 hold the middle layout: a flag byte and one type.
  std::vector<uint8_t> middle{1};
  PutI32(middle, CT_Int);
  // 147 lies just below the range named above and is expected to consume the same five bytes.
  for (int version : {147, 148, 151}) {
    CInst* loaded = Make(kLt);
    EXPECT_EQ(LoadStateBytes(loaded, middle, version), 0u) << version;
    EXPECT_EQ(loaded->GetInput(0)->GetDataType(), CT_Int) << version;
  }
  // These are the offsets of the four counts in the record above: the one-entry list at 20 pushes
  // the last count to 28. The bytes come from a kEq instance and are tried on kGt, which uses the
  // same layout.
  ExpectDamagedRecordsFail(kGt, StateBytes(cmp), {0, 12, 20, 28});
}

TEST_F(ValuesTest, ChangedFiresOnlyWhenTheValueDiffers) {
  CInst* changed = Make(1058);
  Probe* src = FeedFloat(changed, 0, 1.0f);  // taken silently when the type changes
  EXPECT_EQ(changed->GetOutputAt(0)->GetDataType(), CT_Float);
  Probe* sink = Watch(changed);
  // The source still gives the 1.0 taken when it was linked, so this trigger finds no difference.
  const TriggerId same = Fire(changed, 0);
  EXPECT_TRUE(sink->fired.empty());
  src->value = 2.0f;
  const TriggerId id = Fire(changed, 0);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_NE(sink->fired[0].second, id);  // renewed in the standard trigger-limit mode
  EXPECT_GT(sink->fired[0].second, same);
  EXPECT_EQ(changed->R2L_GetFloat(NewId(), 0), 2.0f);
  EXPECT_EQ(changed->R2L_GetInt(NewId(), 0), 0);  // not its type
  // Both triggers below count, because NaN is unequal even to the NaN just kept: one firing before
  // plus two makes three.
  src->value = kNaN;  // NaN differs every time
  Fire(changed, 0);
  Fire(changed, 0);
  EXPECT_EQ(sink->fired.size(), 3u);

  // A colour source without a colour holds opaque black and stays silent.
  CInst* colour = Make(1058);
  Feed(colour, 0, CT_Colour, [](Probe& p) { p.colour = 0xFF000000u; });
  Probe* colourSink = Watch(colour);
  Fire(colour, 0);
  EXPECT_TRUE(colourSink->fired.empty());
  EXPECT_EQ(*colour->R2L_GetColor(NewId(), 0), 0xFF000000u);

  // The user sets the type: the value is taken silently, then the output fires once.
  CInst* arrays = Make(1058);
  // The sink has to be attached before the type is set, because the output fires inside that call.
  Probe* arraysSink = Watch(arrays);
  arrays->SetInputDataType(0, CT_IntArray);
  EXPECT_EQ(arraysSink->fired.size(), 1u);
}

TEST_F(ValuesTest, ChangedRecordsHoldTheValueByType) {
  struct Case {
    int type;
    std::function<void(ValuesTest*, CInst*)> feed;
    // The bytes that follow the base record, in the layout of the row's type.
    std::vector<uint8_t> value;
    std::vector<size_t> counts;  // offsets of counts inside the value
  };
  // A text is stored with a one-byte length, unlike the arrays below, which start with a four-byte
  // count.
  std::vector<uint8_t> text{2, 'h', 'i'};
  std::vector<uint8_t> area;
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) PutF32(area, f);
  std::vector<uint8_t> floats = I32Bytes({2});
  PutF32(floats, 0.5f);
  PutF32(floats, -1.0f);
  // One four-byte count for the array, then each text with its own length byte.
  std::vector<uint8_t> strings = I32Bytes({1});
  strings.insert(strings.end(), {1, 'x'});
  const Case cases[] = {
      {CT_String, [](ValuesTest* t, CInst* c) { t->FeedString(c, 0, "hi"); }, text, {}},
      {CT_Int, [](ValuesTest* t, CInst* c) { t->FeedInt(c, 0, -5); }, I32Bytes({-5}), {}},
      {CT_Boolean, [](ValuesTest* t, CInst* c) { t->FeedBool(c, 0, true); }, {1}, {}},
      {CT_Area, [](ValuesTest* t, CInst* c) { t->Feed(c, 0, CT_Area, [](Probe& p) { p.area = {1, 2, 3, 4}; }); }, area, {}},
      {CT_FloatArray, [](ValuesTest* t, CInst* c) { t->FeedArray(c, 0, {0.5f, -1.0f}); }, floats, {0}},
      {CT_IntArray, [](ValuesTest* t, CInst* c) { t->FeedInts(c, 0, {7}); }, I32Bytes({1, 7}), {0}},
      {CT_StringArray, [](ValuesTest* t, CInst* c) { t->FeedStrings(c, 0, {"x"}); }, strings, {0}},
  };
  for (const Case& c : cases) {
    CInst* changed = Make(1058);
    c.feed(this, changed);
    // The base record takes six int32 values, 24 bytes: one input and its type, one output and its
    // type, and two empty lists. The kept value starts right after it.
    std::vector<uint8_t> expected = I32Bytes({1, c.type, 1, c.type, 0, 0});
    expected.insert(expected.end(), c.value.begin(), c.value.end());
    EXPECT_EQ(StateBytes(changed), expected) << c.type;
    ExpectRoundTrip(changed, 1058);
    std::vector<size_t> counts;
    // Moves an offset inside the value to one inside the whole record, so an array's count at 0 is
    // found at 24.
    for (size_t k : c.counts) counts.push_back(24 + k);
    ExpectDamagedRecordsFail(1058, expected, counts);
  }
  // Version 131 and lower hold no value; 148 and 149 hold the base record's middle layout.
  std::vector<uint8_t> middle{0};
  PutI32(middle, CT_Int);
  CInst* old = Make(1058);
  EXPECT_EQ(LoadStateBytes(old, middle, 131), 0u);
  EXPECT_EQ(old->GetInput(0)->GetDataType(), CT_Int);
  // The value follows the type directly, and the type decides how many bytes to read. After
  // loading, 42 is answered with no source linked, so it can have come only from the record.
  std::vector<uint8_t> withValue = middle;
  PutI32(withValue, 42);
  CInst* mid = Make(1058);
  EXPECT_EQ(LoadStateBytes(mid, withValue, 149), 0u);
  EXPECT_EQ(mid->R2L_GetInt(NewId(), 0), 42);
}

}  // namespace
