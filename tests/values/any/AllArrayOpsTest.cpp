// Any-type array and unary operations on the rig: abs, sort, sum, length and append.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/component/RuntimeContext.h"
#include "tests/values/ValuesTestKit.h"
#include "values/any/InstAllArrayOps.h"

namespace {

// Each test makes an instance by type id, feeds its inputs from probes, then either pulls an
// answer through an R2L_ call or pushes a trigger with Fire and reads what the Watch sink
// collected. Abs and sum hold their result under the trigger id, so a new id is what makes them
// look at changed input; append computes when it is triggered instead. The last test turns to
// saved state: which retired ids consume a record, and how a record with altered counts is
// refused.
constexpr int kAbs = 1166, kSum = 1168, kSort = 1169, kAppend = 1171, kLength = 1172;

TEST_F(ValuesTest, AbsOfScalarsAndArraysCachedPerId) {
  CInst* i = Make(kAbs);
  // INT32_MIN has no positive counterpart in 32 bits, so its absolute value comes back as itself;
  // the int array below expects the same.
  FeedInt(i, 0, INT32_MIN);
  EXPECT_EQ(i->R2L_GetInt(NewId(), 0), INT32_MIN);
  CInst* f = Make(kAbs);
  FeedFloat(f, 0, -2.5f);
  EXPECT_EQ(f->R2L_GetFloat(NewId(), 0), 2.5f);
  CInst* a = Make(kAbs);
  Probe* src = FeedArray(a, 0, {-1, 2, -kInf});
  const TriggerId id = NewId();
  EXPECT_EQ(Pull(a, 0, id), (FloatArray{1, 2, kInf}));
  const size_t pulls = src->pulls.size();
  Pull(a, 0, id);
  EXPECT_EQ(src->pulls.size(), pulls);  // pulled once per id
  CInst* ints = Make(kAbs);
  FeedInts(ints, 0, {-5, INT32_MIN, 7});
  EXPECT_EQ(*ints->R2L_GetIntArray(NewId(), 0), (IntArray{5, INT32_MIN, 7}));
  EXPECT_EQ(Make(304)->GetInput(0)->GetDataType(), CT_Float);
}

// Texts sorted by unsigned bytes, checked against python's bytes order.
TEST_F(ValuesTest, SortOrdersNumbersAndTextsAscending) {
  // The list holds bytes above 0x7F, an empty text and prefixes such as "a" before "ab". With
  // signed chars, \x80 and \xE9 would sort ahead of the ASCII texts.
  const std::vector<std::string> texts = {"b", "B", "a", "\xE9t\xE9", "", "ab", "a\x01", "Z", "\x80", "~"};
  std::string script = "import sys\nitems=[";
  char buf[8];
  for (const std::string& t : texts) {
    script += "bytes([";
    // The comma operator keeps formatting and appending in one loop body. "B" becomes
    // bytes([66,]), and the longest piece, "255,", takes five bytes of buf with its terminator.
    for (unsigned char c : t) std::snprintf(buf, sizeof buf, "%u,", c), script += buf;
    script += "]),";
  }
  // Hex output keeps one text on one line and does not depend on the console's encoding for bytes
  // such as 0x80.
  script += "]\nfor b in sorted(items): print(b.hex())\n";
  const std::string path = ::testing::TempDir() + "/sort_bytes.py";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.c_str(), f);
  std::fclose(f);
  FILE* py = popen(("python3 " + path).c_str(), "r");
  ASSERT_NE(py, nullptr);
  StringArray expected;
  char line[256];
  while (std::fgets(line, sizeof line, py)) {
    std::string hex(line);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    std::string bytes;
    // Two hex digits make one byte, so "6162" becomes "ab". The empty text arrives as a blank
    // line, skips this loop and is still pushed, which keeps the element count right.
    for (size_t k = 0; k + 1 < hex.size(); k += 2) bytes += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    expected.push_back(CString(bytes));
  }
  // pclose waits for the interpreter and returns its status, so a failed python3 run stops here
  // and not at a puzzling comparison below.
  ASSERT_EQ(pclose(py), 0);
  CInst* sort = Make(kSort);
  Feed(sort, 0, CT_StringArray, [&](Probe& p) {
    for (const std::string& t : texts) p.strings.push_back(CString(t));
  });
  EXPECT_EQ(*sort->R2L_GetStringArray(NewId(), 0), expected);

  CInst* floats = Make(kSort);
  FeedArray(floats, 0, {3, kNaN, -1, 2, kNaN, -kInf});
  const FloatArray sorted = Pull(floats, 0, NewId());
  ASSERT_EQ(sorted.size(), 6u);
  // NaN is unequal to itself, so the array cannot be compared whole: four elements go by value and
  // the last two by isnan.
  EXPECT_EQ(FloatArray(sorted.begin(), sorted.begin() + 4), (FloatArray{-kInf, -1, 2, 3}));
  EXPECT_TRUE(std::isnan(sorted[4]) && std::isnan(sorted[5]));  // NaN last, no broken order
  CInst* none = Make(kSort);
  // The source has the type IntArray but hands out no array. Sort must still answer with an empty
  // array, since the next line dereferences the pointer.
  Feed(none, 0, CT_IntArray, [](Probe& p) { p.hasArray = false; });
  EXPECT_TRUE(none->R2L_GetIntArray(NewId(), 0)->empty());
}

TEST_F(ValuesTest, SumAccumulatesInSinglePrecision) {
  CInst* ints = Make(kSum);
  // 16777217 does not fit a float and rounds to 16777216; adding 1 rounds back to 16777216. An
  // exact integer sum would be 16777218.
  Probe* src = FeedInts(ints, 0, {(1 << 24) + 1, 1});
  EXPECT_EQ(ints->GetOutputAt(0)->GetDataType(), CT_Int);
  const TriggerId id = NewId();
  EXPECT_EQ(ints->R2L_GetInt(id, 0), 1 << 24);
  src->ints = {1};
  EXPECT_EQ(ints->R2L_GetFloat(id, 0), 16777216.0f);  // the same id reuses the sum
  // The float sum is about 4294967296, beyond int32, and the conversion then answers INT32_MIN.
  src->ints = {INT32_MAX, INT32_MAX};
  EXPECT_EQ(ints->R2L_GetInt(NewId(), 0), INT32_MIN);  // out of range
  CInst* floats = Make(kSum);
  FeedArray(floats, 0, {0.1f, 0.2f, 0.3f});
  EXPECT_EQ(floats->R2L_GetFloat(NewId(), 0), (0.1f + 0.2f) + 0.3f);
}

TEST_F(ValuesTest, LengthCountsBytesAndElementsAndFiresEveryTime) {
  CInst* len = Make(kLength);
  // An "a" and one two-byte UTF-8 character: two characters but three bytes.
  FeedString(len, 0, "a\xC3\xA9");
  EXPECT_EQ(len->R2L_GetInt(NewId(), 0), 3);
  Probe* sink = Watch(len);
  const TriggerId id = Fire(len, 0);
  len->L2R_TriggerId(id, 0);
  EXPECT_EQ(sink->fired.size(), 2u);
  CInst* arrays = Make(kLength);
  FeedStrings(arrays, 0, {"x", "y"});
  EXPECT_EQ(arrays->R2L_GetInt(NewId(), 0), 2);
  // A record before version 152 is not read; from 152 the base record is.
  const std::vector<uint8_t> record = I32Bytes({1, CT_IntArray, 1, CT_Int, 0, 0});
  // LoadStateBytes returns the number of bytes left unread, so the full size means that nothing
  // was consumed and 0 that the record was read to its end.
  EXPECT_EQ(LoadStateBytes(Make(kLength), record, 151), record.size());
  CInst* current = Make(kLength);
  EXPECT_EQ(LoadStateBytes(current, record, 152), 0u);
  EXPECT_EQ(current->GetInput(0)->GetDataType(), CT_IntArray);
  EXPECT_EQ(Make(434)->GetInput(0)->GetDataType(), CT_String);
}

TEST_F(ValuesTest, AppendJoinsWhenTriggered) {
  CInst* app = Make(kAppend);
  Probe* a = FeedInts(app, 0, {1, 2});
  FeedInts(app, 1, {3});
  Probe* sink = Watch(app);
  const TriggerId id = Fire(app, 0);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_NE(sink->fired[0].second, id);  // renewed
  EXPECT_EQ(*app->R2L_GetIntArray(sink->fired[0].second, 0), (IntArray{1, 2, 3}));
  a->ints = {9};
  EXPECT_EQ(*app->R2L_GetIntArray(NewId(), 0), (IntArray{1, 2, 3}));  // computed when triggered
  // The same pass reaching A and B: twice in the standard mode, once in the extended mode.
  app->L2R_TriggerId(id, 1);
  EXPECT_EQ(sink->fired.size(), 2u);
  // The mode sits on the runtime context, not on the instance, so it changes the append made
  // earlier; it is set back below before the next instances are triggered. In mode 1 the second
  // input is silent for the same id, and that id leaves unchanged.
  synth->GetRuntimeContext()->SetTriggerLimitMode(1);
  const TriggerId both = Fire(app, 0);
  app->L2R_TriggerId(both, 1);
  EXPECT_EQ(sink->fired.size(), 3u);
  EXPECT_EQ(sink->fired.back().second, both);
  synth->GetRuntimeContext()->SetTriggerLimitMode(0);
  // B unlinked: a copy of A; A's type Template: nothing held.
  CInst* alone = Make(kAppend);
  FeedStrings(alone, 0, {"p"});
  Fire(alone, 0);
  EXPECT_EQ(*alone->R2L_GetStringArray(NewId(), 0), (StringArray{CString("p")}));
  CInst* empty = Make(kAppend);
  Fire(empty, 0);
  EXPECT_EQ(empty->R2L_GetFloatArray(NewId(), 0), nullptr);
}

TEST_F(ValuesTest, ArrayOpRecordsAndRetiredIds) {
  // asked is the id given to Make, current the id the instance then reports, and fixed the type
  // its first input has before anything is linked.
  struct Case {
    int asked, current, fixed;
    bool readsRecord;
  };
  const Case cases[] = {{302, kAbs, CT_Int, false},       {547, kAbs, CT_FloatArray, false},
                        {147, kSort, CT_FloatArray, false}, {277, kSort, CT_StringArray, false},
                        {148, kSum, CT_FloatArray, false},  {1010, kAppend, CT_FloatArray, true},
                        {1011, kAppend, CT_StringArray, true}, {1012, kAppend, CT_IntArray, true}};
  for (const Case& c : cases) {
    CInst* inst = Make(c.asked);
    EXPECT_EQ(inst->GetTypeId(), c.current) << c.asked;
    EXPECT_EQ(inst->GetInput(0)->GetDataType(), c.fixed) << c.asked;
    const std::vector<uint8_t> record = StateBytes(Make(c.current));
    EXPECT_EQ(LoadStateBytes(inst, record), c.readsRecord ? 0u : record.size()) << c.asked;
  }
  for (int type : {kAbs, kSum, kSort, kAppend, kLength}) {
    CInst* inst = Make(type);
    FeedInts(inst, 0, {1});
    ExpectRoundTrip(inst, type);
    const std::vector<uint8_t> good = StateBytes(inst);
    // Byte offsets of the record's count fields. With one input they are 0, 8, 16 and 20; append
    // has two inputs, which moves them to 0, 12, 20 and 24.
    std::vector<size_t> counts{0, 4 + 4 * static_cast<size_t>(inst->GetInputCount())};
    counts.push_back(counts[1] + 8);
    counts.push_back(counts[2] + 4);
    ExpectDamagedRecordsFail(type, good, counts);
  }
}

}  // namespace
