// The string array components, the queue and the stack: edits and what fires, pulls, the
// link-change rule, records with their older versions and damaged records.
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/text/InstStringArray.h"
#include "values/text/InstStringQueue.h"

namespace {

using Fired = std::vector<int>;
using Texts = StringArray;

// Input numbers that Run and Fire trigger on the editable array. Inputs 0 and 1 are not listed
// because they carry the value and the index rather than a command.
enum { kSaSet = 2, kSaClear = 3, kSaReplace = 4, kSaInsert = 5, kSaRemove = 6 };
// Input numbers shared by the queue and the stack; input 0 carries the text to push. The numbers
// overlap with the array's but mean other things: 2 sets an element there and takes one here, so
// the two sets must not be mixed.
enum { kSaPush = 1, kSaTake = 2, kSaQueueClear = 3, kSaQueueReplace = 4 };

class StringArrayTest : public ValuesTest {
 protected:
  // Triggers input i and returns which outputs fired, as the sink's input numbers. The sink is
  // cleared first, so firing caused by earlier linking or by earlier runs cannot leak into the
  // result.
  std::vector<int> Run(CInst* inst, Probe* sink, int i) {
    sink->fired.clear();
    Fire(inst, i);
    return sink->FiredInputs();
  }
  // Turns a null array into the one-element list "<null>", so a comparison fails with a readable
  // message instead of dereferencing null.
  static Texts Got(const StringArray* a) { return a ? *a : Texts{"<null>"}; }
};

TEST_F(StringArrayTest, EditableArrayEditsAndFiresAsSpecified) {
  auto* array = Make<CInstStringArray>(338);
  Probe* value = FeedString(array, 0, "v");
  Probe* index = FeedInt(array, 1, 3);
  Probe* sink = Watch(array);
  // Setting index 3 of an empty array grows it to four elements, with empty texts in 0 to 2. All
  // three outputs fire because the length changed too.
  EXPECT_EQ(Run(array, sink, kSaSet), (Fired{0, 1, 2}));
  EXPECT_EQ(array->GetArray(), (Texts{"", "", "", "v"}));
  value->text = "w", index->number = 1;
  // Index 1 already exists, so the length stays 4 and output 2, which carries the length, keeps
  // quiet.
  EXPECT_EQ(Run(array, sink, kSaSet), (Fired{0, 1}));
  EXPECT_EQ(Run(array, sink, kSaInsert), (Fired{0, 1, 2}));
  // The set turned the array into "", "w", "", "v"; the insert then put a second "w" at 1 and
  // moved the rest up by one.
  EXPECT_EQ(array->GetArray(), (Texts{"", "w", "w", "", "v"}));
  index->number = 5;  // insert at the length appends
  value->text = "end";
  Run(array, sink, kSaInsert);
  EXPECT_EQ(array->GetArray().back(), "end");
  // The array holds six elements here, so 0 to 5 can be removed. The values -1 and 6 are the
  // nearest ones outside that range on either side.
  for (int bad : {-1, 6}) {
    index->number = bad;
    EXPECT_EQ(Run(array, sink, kSaRemove), Fired{}) << bad;
  }
  index->number = -1;
  EXPECT_EQ(Run(array, sink, kSaSet), Fired{});
  EXPECT_EQ(Run(array, sink, kSaInsert), Fired{});
  index->number = 0;
  // Removing element 0 drops the leading empty text and leaves "w", "w", "", "v", "end". Hence the
  // length of 5 on output 2 and the joined text "wwvend", to which the empty element adds nothing.
  EXPECT_EQ(Run(array, sink, kSaRemove), (Fired{0, 1, 2}));
  EXPECT_EQ(array->R2L_GetInt(0, 2), 5);
  EXPECT_EQ(array->R2L_GetInt(0, 1), 0);
  EXPECT_EQ(array->R2L_GetString(0, 0), "wwvend");
  EXPECT_EQ(Run(array, sink, kSaClear), (Fired{0, 2}));
  EXPECT_TRUE(array->GetArray().empty());
  // An index past memory drops the set: nothing changes, nothing fires. (Sanitizer allocators end
  // the program on such a request instead of failing it, so the check runs in plain builds only.)
  if (!twtest::Sanitized()) {
    index->number = 0x7FFFFFFF;
    EXPECT_EQ(Run(array, sink, kSaSet), Fired{});
    EXPECT_TRUE(array->GetArray().empty());
  }
}

TEST_F(StringArrayTest, ReplaceAndTheLinkChangeRule) {
  auto* array = Make<CInstStringArray>(338);
  Probe* sink = Watch(array);
  // Linking a source to a trigger input does nothing; linking an array to input 4 loads it.
  FeedString(array, kSaSet, "x");
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_TRUE(array->GetArray().empty());
  // No Fire is needed: making the link is itself what loads the array and fires the outputs. The
  // sink was just checked to be empty, so what it holds now comes from this link alone.
  Probe* source = FeedStrings(array, kSaReplace, {"a", "b"});
  EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1, 2}));
  EXPECT_EQ(array->GetArray(), (Texts{"a", "b"}));
  // The source stays linked but answers with no array. The replace then empties the contents
  // instead of keeping "a" and "b".
  source->hasArray = false;
  Run(array, sink, kSaReplace);
  EXPECT_TRUE(array->GetArray().empty());
  // Queue and stack follow the same rule.
  for (int type : {589, 590}) {
    CInst* seq = Make(type);
    Probe* out = Watch(seq);
    FeedString(seq, kSaPush, "x");
    EXPECT_TRUE(out->fired.empty());
    FeedStrings(seq, kSaQueueReplace, {"a", "b"});
    EXPECT_EQ(out->FiredInputs(), (Fired{0, 1, 2})) << type;
  }
}

TEST_F(StringArrayTest, FixedSizeHistorySplitFindAndGetAt) {
  auto* fixed = Make<CInstStringArrayFixedSize>(616);
  Probe* source = FeedStrings(fixed, 0, {"a"});
  Probe* size = FeedInt(fixed, 1, 3);
  FeedString(fixed, 2, "x");
  Probe* fixedSink = Watch(fixed);
  // The source is cut or padded to the size, with the text of input 2 as padding: "a" at size 3
  // becomes "a", "x", "x", and "a", "b" at size 1 becomes "a". Zero and negative sizes both give
  // an empty array.
  struct Row { Texts source; int size; Texts want; } rows[] = {
      {{"a"}, 3, {"a", "x", "x"}}, {{"a", "b"}, 1, {"a"}}, {{"a"}, 0, {}}, {{"a"}, -4, {}}};
  for (const Row& r : rows) {
    source->strings = r.source, size->number = r.size;
    EXPECT_EQ(Run(fixed, fixedSink, 3), Fired{0});
    EXPECT_EQ(fixed->GetArray(), r.want) << r.size;
  }
  EXPECT_EQ(fixed->R2L_GetStringArray(0, 1), nullptr);

  auto* history = Make<CInstStringArrayHistory>(612);
  Probe* historySink = Watch(history);
  Probe* value = FeedString(history, 1, "a");
  // Input 3 only picks the order in which output 0 lists the texts. The buffer itself stays newest
  // first, whatever the flag says.
  Probe* oldest = FeedBool(history, 3, true);
  Probe* length = FeedInt(history, 0, 3);  // linking the length triggers it: the buffer grows
  EXPECT_EQ(historySink->FiredInputs(), Fired{0});
  Run(history, historySink, 2);
  value->text = "b";
  Run(history, historySink, 2);
  // Each record step puts the text in front: "a", "", "" and then "b", "a", "". Read oldest first,
  // the slot not yet filled comes at the start, which gives "", "a", "b".
  EXPECT_EQ(history->GetBuffer(), (Texts{"b", "a", ""}));
  EXPECT_EQ(Got(history->R2L_GetStringArray(NewId(), 0)), (Texts{"", "a", "b"}));
  oldest->flag = false;
  EXPECT_EQ(Got(history->R2L_GetStringArray(NewId(), 0)), (Texts{"b", "a", ""}));
  // Shrinking from 3 to 2 cuts at the far end of the buffer, so the newest texts survive.
  length->number = 2;
  const TriggerId shrink = Fire(history, 0);
  EXPECT_EQ(history->GetBuffer(), (Texts{"b", "a"}));
  EXPECT_NE(historySink->fired.back().second, shrink);  // renewed after shrinking
  length->number = 2;
  EXPECT_EQ(Run(history, historySink, 0), Fired{});  // same length: nothing fires
  length->number = -1;
  Run(history, historySink, 0);
  EXPECT_TRUE(history->GetBuffer().empty());
  // With a length of zero there is no slot to fill, so recording a text must leave the buffer
  // empty.
  Run(history, historySink, 2);
  EXPECT_TRUE(history->GetBuffer().empty());

  CInst* split = Make(494);
  Probe* splitArray = FeedStrings(split, 0, {"a", "b", "c"});
  Probe* at = FeedInt(split, 1, 1);
  // k is the number of elements that go to output 0, the rest going to output 1. Out-of-range
  // values behave like the nearest end: -2 gives an empty head, and 5 gives an empty tail for
  // three elements.
  struct Cut { int k; Texts head, tail; } cuts[] = {
      {1, {"a"}, {"b", "c"}}, {0, {}, {"a", "b", "c"}}, {-2, {}, {"a", "b", "c"}}, {5, {"a", "b", "c"}, {}}};
  for (const Cut& c : cuts) {
    at->number = c.k;
    EXPECT_EQ(Got(split->R2L_GetStringArray(NewId(), 0)), c.head) << c.k;
    EXPECT_EQ(Got(split->R2L_GetStringArray(NewId(), 1)), c.tail) << c.k;
  }
  // A missing array is answered with null, which is not the same as the empty head that k = 0
  // gives.
  splitArray->hasArray = false;
  EXPECT_EQ(split->R2L_GetStringArray(NewId(), 0), nullptr);

  CInst* find = Make(493);
  Probe* findArray = FeedStrings(find, 0, {"A", "b", "a"});
  FeedString(find, 1, "a");
  Probe* cs = FeedBool(find, 2, true);
  Probe* fromEnd = FeedBool(find, 3, false);
  // "A", "b", "a" holds the exact text at 2 only. Ignoring case, 0 matches as well and wins from
  // the front, while a search from the end comes back to 2.
  EXPECT_EQ(find->R2L_GetInt(NewId(), 0), 2);
  cs->flag = false;
  EXPECT_EQ(find->R2L_GetInt(NewId(), 0), 0);
  fromEnd->flag = true;
  EXPECT_EQ(find->R2L_GetInt(NewId(), 0), 2);
  findArray->hasArray = false;
  EXPECT_EQ(find->R2L_GetInt(NewId(), 0), -1);

  auto* getAt = Make<CInstStringGetAt>(273);
  FeedStrings(getAt, 0, {"a", "b"});
  Probe* getIndex = FeedInt(getAt, 1, 1);
  Probe* getSink = Watch(getAt);
  // Input 0 only supplies the array; the element is fetched when input 2 is triggered.
  EXPECT_EQ(Run(getAt, getSink, 0), Fired{});
  EXPECT_EQ(Run(getAt, getSink, 2), (Fired{0, 1}));
  EXPECT_EQ(getAt->GetValue(), "b");
  // Index 2 is one past the two elements. The value becomes empty and both outputs still fire,
  // unlike the array's own edits, which ignore a bad index.
  getIndex->number = 2;
  EXPECT_EQ(Run(getAt, getSink, 2), (Fired{0, 1}));
  EXPECT_EQ(getAt->GetValue(), "");
}

TEST_F(StringArrayTest, QueueAndStack) {
  auto* queue = Make<CInstStringQueue>(589);
  auto* stack = Make<CInstStringStack>(590);
  // The casts give both list entries the same base type, which the braced list needs.
  for (CInstStringSequence* seq : {static_cast<CInstStringSequence*>(queue), static_cast<CInstStringSequence*>(stack)}) {
    Probe* value = FeedString(seq, 0, "a");
    Probe* sink = Watch(seq);
    EXPECT_EQ(Run(seq, sink, kSaTake), Fired{});  // empty: nothing happens
    EXPECT_EQ(Run(seq, sink, kSaPush), (Fired{0, 1, 2}));
    value->text = "b";
    Run(seq, sink, kSaPush);
  }
  // After pushing "a" and "b" the queue offers the oldest and the stack the newest. In both, the
  // content output lists first the text that the next take removes.
  EXPECT_EQ(queue->R2L_GetString(0, 0), "a");
  EXPECT_EQ(queue->R2L_GetInt(0, 1), 2);
  EXPECT_EQ(Got(queue->R2L_GetStringArray(0, 2)), (Texts{"a", "b"}));
  EXPECT_EQ(stack->R2L_GetString(0, 0), "b");
  EXPECT_EQ(Got(stack->R2L_GetStringArray(0, 2)), (Texts{"b", "a"}));
  // Asking an output for a type it does not carry gives null for an array and an empty text for a
  // string.
  EXPECT_EQ(queue->R2L_GetStringArray(0, 0), nullptr);
  EXPECT_EQ(queue->R2L_GetString(0, 1), "");
  Fire(queue, kSaTake);
  Fire(stack, kSaTake);
  EXPECT_EQ(queue->R2L_GetString(0, 0), "b");
  EXPECT_EQ(stack->R2L_GetString(0, 0), "a");
  // A replaced stack lists the array top first, as its content output does.
  Probe* replace = FeedStrings(stack, kSaQueueReplace, {"top", "mid", "bottom"});
  EXPECT_EQ(stack->R2L_GetString(0, 0), "top");
  Fire(stack, kSaTake);
  EXPECT_EQ(Got(stack->R2L_GetStringArray(0, 2)), (Texts{"mid", "bottom"}));
  replace->hasArray = false;
  Probe* sink = Watch(stack);
  // Without an array the replace fires nothing here, whereas the editable array takes it as an
  // order to empty itself.
  EXPECT_EQ(Run(stack, sink, kSaQueueReplace), Fired{});
  EXPECT_EQ(Run(stack, sink, kSaQueueClear), (Fired{0, 1, 2}));
  EXPECT_EQ(stack->R2L_GetInt(0, 1), 0);
}

TEST_F(StringArrayTest, RecordsRoundTripKeepTheStackTopAndFailWhenDamaged) {
  auto* stack = Make<CInstStringStack>(590);
  Probe* value = FeedString(stack, 0, "bottom");
  Fire(stack, kSaPush);
  value->text = "top";
  Fire(stack, kSaPush);
  std::vector<uint8_t> stored = StateBytes(stack);
  // Bottom first: i32 2, "bottom", "top".
  std::vector<uint8_t> want = I32Bytes({2});
  for (const char* s : {"bottom", "top"}) {
    want.push_back(static_cast<uint8_t>(std::strlen(s)));
    want.insert(want.end(), s, s + std::strlen(s));
  }
  EXPECT_EQ(stored, want);
  auto* loaded = Make<CInstStringStack>(590);
  LoadStateBytes(loaded, stored);
  EXPECT_EQ(loaded->R2L_GetString(0, 0), "top");
  ExpectDamagedRecordsFail(590, stored, {0});

  auto* array = Make<CInstStringArray>(338);
  FeedStrings(array, kSaReplace, {"a", "", "long text"});
  auto* history = Make<CInstStringArrayHistory>(612);
  FeedInt(history, 0, 2);
  FeedString(history, 1, "h");
  Fire(history, 0);
  Fire(history, 2);
  auto* queue = Make<CInstStringQueue>(589);
  FeedStrings(queue, kSaQueueReplace, {"q1", "q2"});
  auto* fixed = Make<CInstStringArrayFixedSize>(616);
  FeedInt(fixed, 1, 2);
  FeedString(fixed, 2, "f");
  Fire(fixed, 3);
  auto* getAt = Make<CInstStringGetAt>(273);
  FeedStrings(getAt, 0, {"g"});
  Fire(getAt, 2);
  // Only the first pair spells out its type; the braced pairs after it rely on that. The last
  // argument is empty for 273 because its record is a single text without a leading count.
  for (std::pair<CInst*, int> c : {std::pair<CInst*, int>{array, 338}, {history, 612}, {queue, 589}, {fixed, 616}, {getAt, 273}}) {
    ExpectRoundTrip(c.first, c.second);
    ExpectDamagedRecordsFail(c.second, StateBytes(c.first), c.second == 273 ? std::vector<size_t>{} : std::vector<size_t>{0});
  }
  // Count 2, then "h" with its length 1, then the unused slot as length 0. The buffer is stored
  // newest first.
  EXPECT_EQ(StateBytes(history), (std::vector<uint8_t>{2, 0, 0, 0, 1, 'h', 0}));
}

TEST_F(StringArrayTest, OlderVersionsHoldNoRecord) {
  auto* array = Make<CInstStringArray>(338);
  // The result is the number of bytes left unread: all four at version 69, and none at 70, where
  // the record is read.
  EXPECT_EQ(LoadStateBytes(array, I32Bytes({1}), 69), 4u);  // nothing read at 69
  EXPECT_TRUE(array->GetArray().empty());
  EXPECT_EQ(LoadStateBytes(array, {1, 0, 0, 0, 1, 'x'}, 70), 0u);
  EXPECT_EQ(array->GetArray(), (Texts{"x"}));

  // At 93 the value is recomputed from the inputs once loading is done, without firing.
  auto* getAt = Make<CInstStringGetAt>(273);
  FeedStrings(getAt, 0, {"a", "b"});
  FeedInt(getAt, 1, 1);
  Probe* sink = Watch(getAt);
  EXPECT_EQ(LoadStateBytes(getAt, {}, 93), 0u);
  // The record at 93 is empty, so the value has to come from this call: index 1 of "a", "b" is
  // "b".
  getAt->RefreshLinks();
  EXPECT_EQ(getAt->GetValue(), "b");
  EXPECT_TRUE(sink->fired.empty());
  // From 94 on the stored value counts. The inputs would still give "b", so "z" can only come from
  // the record.
  EXPECT_EQ(LoadStateBytes(getAt, {1, 'z'}, 94), 0u);
  EXPECT_EQ(getAt->GetValue(), "z");
}

}  // namespace
