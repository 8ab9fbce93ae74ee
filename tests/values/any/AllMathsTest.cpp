// The any-type arithmetic primitives on the rig: scalar and array answers of every class, the
// result cache and trigger forwarding of the maths base, retired ids and their records.
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>

#include "tests/values/ValuesTestKit.h"
#include "values/any/InstAllArithmetic.h"

namespace {

// Pairs of inputs go into the arithmetic primitives, and linking them settles the type of the
// output before a value is pulled. The tables pin down the cases where the expected answer departs
// from plain C++ arithmetic, such as division by zero, or where arrays have different lengths.
// Later tests check what a repeated id returns, how triggers pass, and how instances made from
// retired ids treat a record. Two tests call the operations directly, without links, to check
// conversion to int and float rounding.
constexpr int kAdd = 1042, kSub = 1043, kMul = 1044, kDiv = 1045, kMax = 1046, kMin = 1047, kMod = 1170,
              kAtan2 = 1194, kHypot = 1199;

// NaN is unequal to itself, so a plain == would fail the rows that expect it.
bool SameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST_F(ValuesTest, FloatScalarsOfEveryClass) {
  struct Case {
    int type;
    // a and b are in input order. For kAtan2, B is the y argument: a = 0 and b = 1 give atan2(1,
    // 0), which is 1.5707964.
    float a, b, expected;
  };
  // Dividing by zero expects positive infinity whatever the signs, even for -1/0 and 0/-0, where
  // IEEE division gives negative infinity and NaN. Max and min keep A unless B compares as the
  // better one, so a NaN survives in A but is passed over in B. Mod takes the sign of A, and mod
  // by zero is 0.
  const Case cases[] = {
      {kAdd, 1.5f, 2.25f, 3.75f},  {kSub, 1.0f, 3.0f, -2.0f},  {kMul, 3.0f, -2.0f, -6.0f},
      {kDiv, 1.0f, 0.0f, kInf},    {kDiv, -1.0f, 0.0f, kInf},  {kDiv, 0.0f, -0.0f, kInf},
      {kDiv, 1.0f, kNaN, kNaN},    {kDiv, 7.0f, 2.0f, 3.5f},   {kMod, 5.5f, 2.0f, 1.5f},
      {kMod, -5.5f, 2.0f, -1.5f},  {kMod, 3.0f, 0.0f, 0.0f},   {kMax, 2.0f, 5.0f, 5.0f},
      {kMax, kNaN, 1.0f, kNaN},    {kMax, 1.0f, kNaN, 1.0f},   {kMin, 2.0f, 5.0f, 2.0f},
      {kMin, 1.0f, kNaN, 1.0f},    {kHypot, 3.0f, 4.0f, 5.0f}, {kHypot, kNaN, kInf, kInf},
      {kAtan2, 1.0f, 1.0f, 0.7853982f}, {kAtan2, 0.0f, 1.0f, 1.5707964f},
  };
  for (const Case& c : cases) {
    CInst* inst = Make(c.type);
    FeedFloat(inst, 0, c.a);
    FeedFloat(inst, 1, c.b);
    // The type is asserted first: a pull of another type answers 0, and the failure would look
    // like wrong arithmetic.
    ASSERT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_Float) << c.type;
    const float got = inst->R2L_GetFloat(NewId(), 0);
    EXPECT_TRUE(SameFloat(got, c.expected)) << c.type << ": " << c.a << ", " << c.b << " -> " << got;
    // A request for another type than the output's answers nothing.
    EXPECT_EQ(inst->R2L_GetInt(NewId(), 0), 0);
    // These primitives have one output, so index 1 is out of range and must answer zero.
    EXPECT_EQ(inst->R2L_GetFloat(NewId(), 1), 0.0f);
  }
}

TEST_F(ValuesTest, IntScalarsWrapAndDivideWithoutOverflow) {
  struct Case {
    int type;
    int32_t a, b, expected;
  };
  // Results keep the low 32 bits: 65536 * 65536 is 2^32 and leaves 0. Dividing by zero or taking
  // mod zero gives 0. INT32_MIN with -1 needs its own path for both operators, because the
  // quotient 2^31 does not fit and the plain C++ expressions are undefined. Other quotients
  // truncate toward zero, so -7 / 2 is -3 and the remainder of -7 by 3 is -1.
  const Case cases[] = {
      {kAdd, INT32_MAX, 1, INT32_MIN},      {kSub, INT32_MIN, 1, INT32_MAX}, {kMul, 65536, 65536, 0},
      {kMul, INT32_MIN, -1, INT32_MIN},     {kDiv, 7, 0, 0},                 {kDiv, -7, 2, -3},
      {kDiv, INT32_MIN, -1, INT32_MIN},     {kMod, -7, 3, -1},               {kMod, 5, 0, 0},
      {kMod, INT32_MIN, -1, 0},             {kMax, 2, 2, 2},                 {kMin, -3, 4, -3},
  };
  for (const Case& c : cases) {
    CInst* inst = Make(c.type);
    FeedInt(inst, 0, c.a);
    FeedInt(inst, 1, c.b);
    ASSERT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_Int) << c.type;
    EXPECT_EQ(inst->R2L_GetInt(NewId(), 0), c.expected) << c.type << ": " << c.a << ", " << c.b;
  }
  // The default int operation of a member that supplies only floats truncates toward zero; NaN and
  // values out of range give INT_MIN.
  auto* atan2 = Make<CInstAllMaths>(kAtan2);
  // atan2(2, 7) is about 0.28 and truncates to 0; with the arguments swapped it would be about
  // 1.29 and give 1.
  EXPECT_EQ(atan2->IntOp(7, 2, true, true), 0);
  auto* hypot = Make<CInstAllMaths>(kHypot);
  EXPECT_EQ(hypot->IntOp(-7, 0, true, true), 7);
  EXPECT_EQ(hypot->IntOp(INT32_MAX, INT32_MAX, true, true), INT32_MIN);
  EXPECT_EQ(TruncateToInt(-2.9), -2);
  EXPECT_EQ(TruncateToInt(std::nan("")), INT32_MIN);
  EXPECT_EQ(TruncateToInt(-1e20), INT32_MIN);
}

TEST_F(ValuesTest, ArraysMeetArraysAndScalarsElementByElement) {
  struct Case {
    int type;
    FloatArray a;
    bool bIsArray;
    FloatArray b;  // one element when scalar
    FloatArray expected;
  };
  // A scalar meets every element, but a shorter array is not repeated. For subtraction,
  // multiplication and division the absent element counts as zero: {1} - {1, 2, 3} ends in 0 - 2
  // and 0 - 3, and 2 divided by an absent element is infinity. Min differs: {1, 5} against {3}
  // keeps the 5, where a zero would have won. An empty array with a scalar stays empty.
  const Case cases[] = {
      {kAdd, {1, 2, 3}, false, {10}, {11, 12, 13}},
      {kAdd, {1, 2, 3}, true, {10}, {11, 2, 3}},
      {kSub, {1}, true, {1, 2, 3}, {0, -2, -3}},
      {kMul, {1, 2, 3}, true, {2}, {2, 0, 0}},
      {kDiv, {1, 2}, true, {2}, {0.5f, kInf}},
      {kMax, {1, 5}, true, {3}, {3, 5}},
      {kMin, {1, 5}, true, {3}, {1, 5}},
      {kAtan2, {1, 0}, false, {1}, {0.7853982f, 1.5707964f}},
      {kAdd, {}, false, {4}, {}},
  };
  for (const Case& c : cases) {
    CInst* inst = Make(c.type);
    FeedArray(inst, 0, c.a);
    // The first two kAdd rows hold the same numbers and differ only in this flag: {11, 12, 13} for
    // the scalar 10 and {11, 2, 3} for the array {10}.
    if (c.bIsArray)
      FeedArray(inst, 1, c.b);
    else
      FeedFloat(inst, 1, c.b[0]);
    ASSERT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_FloatArray) << c.type;
    EXPECT_EQ(Pull(inst, 0, NewId()), c.expected) << c.type;
  }
  // Int arrays divide with the int rule; an IntArray with a Float makes a FloatArray.
  CInst* div = Make(kDiv);
  // 7 / 2 truncates to 3. The 8 has no partner, and a division by zero gives 0 for ints where the
  // float row above expects infinity.
  FeedInts(div, 0, {7, 8});
  FeedInts(div, 1, {2});
  ASSERT_EQ(div->GetOutputAt(0)->GetDataType(), CT_IntArray);
  const IntArray* ints = div->R2L_GetIntArray(NewId(), 0);
  ASSERT_NE(ints, nullptr);
  EXPECT_EQ(*ints, (IntArray{3, 0}));
  CInst* mixed = Make(kAdd);
  FeedInts(mixed, 0, {1, 2});
  FeedFloat(mixed, 1, 0.5f);
  ASSERT_EQ(mixed->GetOutputAt(0)->GetDataType(), CT_FloatArray);
  EXPECT_EQ(Pull(mixed, 0, NewId()), (FloatArray{1.5f, 2.5f}));
  // A FloatArray input without a link is an empty array.
  CInst* lonely = Make(kAdd);
  // With no source linked, the type has to be set by hand.
  lonely->SetInputDataType(0, CT_FloatArray);
  FeedFloat(lonely, 1, 1.0f);
  EXPECT_EQ(Pull(lonely, 0, NewId()), FloatArray{});
}

TEST_F(ValuesTest, AddJoinsStringsAndStringArrays) {
  CInst* add = Make(kAdd);
  FeedString(add, 0, "ab");
  FeedString(add, 1, "cd");
  EXPECT_EQ(add->R2L_GetString(NewId(), 0), CString("abcd"));

  struct Case {
    std::initializer_list<const char*> a;
    bool bIsArray;
    std::initializer_list<const char*> b;
    StringArray expected;
  };
  // A single text is appended to each element; with two arrays, an element without a partner
  // passes unchanged, as "y" does.
  const Case cases[] = {
      {{"a", "b"}, false, {"x"}, {"ax", "bx"}},
      {{"a"}, true, {"x", "y"}, {"ax", "y"}},
  };
  for (const Case& c : cases) {
    CInst* inst = Make(kAdd);
    FeedStrings(inst, 0, c.a);
    if (c.bIsArray)
      FeedStrings(inst, 1, c.b);
    else
      FeedString(inst, 1, *c.b.begin());
    const StringArray* got = inst->R2L_GetStringArray(NewId(), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, c.expected);
  }
}

TEST_F(ValuesTest, ArrayResultsAreComputedOncePerIdAndTriggersPassOnce) {
  CInst* add = Make(kAdd);
  Probe* a = FeedArray(add, 0, {1, 2});
  FeedFloat(add, 1, 1.0f);
  Probe* sink = Watch(add);
  const TriggerId id = NewId();
  // The pointer refers to an array held by the instance. The same pointer under the same id, still
  // holding {2, 3} after the source changed, shows that nothing was recomputed. Its contents are
  // checked before the pull with a new id, which computes the result again.
  const FloatArray* first = add->R2L_GetFloatArray(id, 0);
  a->floats = {5, 6};
  EXPECT_EQ(add->R2L_GetFloatArray(id, 0), first);
  EXPECT_EQ(*first, (FloatArray{2, 3}));
  EXPECT_EQ(*add->R2L_GetFloatArray(NewId(), 0), (FloatArray{6, 7}));

  // One source linked to both inputs: its trigger leaves once, with its own id.
  CInst* mul = Make(kMul);
  Probe* both = FeedFloat(mul, 0, 2.0f);
  Connect(both->GetOutputAt(0), mul->GetInput(1));
  Probe* out = Watch(mul);
  // One trigger from the source reaches mul through both links under the same id, so the second
  // arrival has to be dropped.
  both->GetOutputAt(0)->Trigger(77777);
  EXPECT_EQ(out->fired, (std::vector<std::pair<int, TriggerId>>{{0, 77777}}));
  EXPECT_EQ(mul->R2L_GetFloat(NewId(), 0), 4.0f);
  // The sink on add is still empty after three pulls: reading a result sends no trigger.
  EXPECT_TRUE(sink->fired.empty());
}

TEST_F(ValuesTest, RetiredIdsLoadAsTheCurrentClassWithTheirFixedInputs) {
  struct Case {
    int asked, current, a, b;
    bool readsRecord;
  };
  // Whether a record is read depends on the id asked for, not on the current class: 359 and 360
  // both become kAdd, yet only 360 reads it. The same holds for 63 and 548 under kSub.
  const Case cases[] = {
      {59, kAdd, CT_Float, CT_Float, true},        {127, kAdd, CT_Template, CT_Template, true},
      {128, kAdd, CT_String, CT_String, false},    {292, kAdd, CT_Int, CT_Int, true},
      {359, kAdd, CT_FloatArray, CT_Float, false}, {360, kAdd, CT_FloatArray, CT_FloatArray, true},
      {63, kSub, CT_Float, CT_Float, true},        {548, kSub, CT_FloatArray, CT_Float, false},
      {56, kMul, CT_Float, CT_Float, true},        {358, kMul, CT_FloatArray, CT_Float, false},
      {66, kDiv, CT_Float, CT_Float, false},       {290, kDiv, CT_Int, CT_Int, false},
      {173, kMod, CT_Template, CT_Template, false}, {301, kMod, CT_Int, CT_Int, false},
      {58, kMax, CT_Float, CT_Float, true},        {300, kMin, CT_Int, CT_Int, true},
  };
  // This record names Int for both inputs, so the fixed types are checked on the fresh instance
  // before it is loaded.
  const std::vector<uint8_t> record = I32Bytes({2, CT_Int, CT_Int, 1, CT_Int, 0, 0});
  for (const Case& c : cases) {
    CInst* inst = Make(c.asked);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetTypeId(), c.current) << c.asked;
    EXPECT_EQ(inst->GetInput(0)->GetDataType(), c.a) << c.asked;
    EXPECT_EQ(inst->GetInput(1)->GetDataType(), c.b) << c.asked;
    // A component that reads no record leaves the bytes alone and settles its types as they are.
    const size_t left = LoadStateBytes(inst, record, 161);
    EXPECT_EQ(left, c.readsRecord ? 0u : record.size()) << c.asked;
    // For id 66 the output must settle to Float although the unread record says Int. Ids with
    // Template inputs are left out, as they have no type to settle to.
    if (!c.readsRecord && c.a != CT_Template) {
      EXPECT_EQ(inst->GetOutputAt(0)->GetDataType(), c.a) << c.asked;
    }
  }
  // A record of an id that reads the base state survives a round trip under the current id.
  CInst* add = Make(59);
  // Takes the instance through loading with no bytes to read. The round trip then uses kAdd, since
  // that is the id the instance reports from now on.
  LoadStateBytes(add, {}, 100);
  ExpectRoundTrip(add, kAdd);
}

TEST_F(ValuesTest, DivideFromId174AdaptsWhenItsLinksAreRefreshed) {
  // Collecting must be on while id 174 is made, because the instance enters the queue during its
  // creation.
  synth->SetCollectingRelinks(true);
  CInst* div = Make(174);
  synth->SetCollectingRelinks(false);
  EXPECT_EQ(synth->GetRelinkQueue(), (std::list<CInst*>{div}));
  // Three int32 values make 12 bytes, and all of them are left over.
  EXPECT_EQ(LoadStateBytes(div, I32Bytes({2, CT_Int, CT_Int})), 12u);  // reads nothing
  Probe* p = Adopt(new Probe(root));
  // The feed helpers let an input adapt as they link it; this link leaves the input at Template
  // until RefreshLinks looks at its source.
  root->LinkConnectors(p->AddOut(CT_Float), div->GetInput(0));  // as the loader links: nobody told
  EXPECT_EQ(div->GetInput(0)->GetDataType(), CT_Template);
  div->RefreshLinks();
  EXPECT_EQ(div->GetInput(0)->GetDataType(), CT_Float);
  EXPECT_EQ(div->GetOutputAt(0)->GetDataType(), CT_Float);
  // Other ids keep their types when refreshed.
  CInst* add = Make(kAdd);
  root->LinkConnectors(p->GetOutputAt(0), add->GetInput(0));
  add->RefreshLinks();
  EXPECT_EQ(add->GetInput(0)->GetDataType(), CT_Template);
}

// Float32 results of atan2 and hypot against python's double-precision maths rounded to float32.
TEST_F(ValuesTest, Atan2AndHypotMatchPythonInFloat32) {
  // The pairs cover signed zeros, infinities and both ends of the float range: hypot(3e38, 3e38)
  // is about 4.2e38 and overflows to infinity in float32, while 1e-45 is a subnormal.
  const std::vector<std::pair<float, float>> inputs = {
      {1, 1}, {0, 1}, {-1, 0}, {-1, -0.0f}, {0, 0}, {3e38f, 3e38f}, {1e-38f, 1e-38f}, {-2.5f, 7.25f},
      {kInf, 1}, {1, kInf}, {kInf, kInf}, {-kInf, -kInf}, {1e-45f, 3}, {123456.7f, -0.001f}};
  std::ostringstream script;
  // Packing as '<f' rounds Python's double to float32. It raises OverflowError when the value is
  // too large, which f turns into an infinity of the same sign.
  script << "import math,struct\n"
            "def f(x):\n"
            "    try:\n"
            "        return struct.unpack('<f',struct.pack('<f',x))[0]\n"
            "    except OverflowError:\n"
            "        return math.copysign(math.inf,x)\n"
            "def h(a,b):\n"
            "    return math.inf if math.isinf(a) or math.isinf(b) else math.hypot(a,b)\n"
            "for a,b in [";
  char buf[128];
  for (const auto& [a, b] : inputs) {
    // %a writes the exact bits as a hex float, so no decimal rounding slips in on the way to
    // Python; infinities print as inf, which fromhex accepts.
    std::snprintf(buf, sizeof buf, "(float.fromhex('%a'),float.fromhex('%a')),", static_cast<double>(a),
                  static_cast<double>(b));
    script << buf;
  }
  // b goes first, matching the primitive's use of B as y. The results come back as hex floats too,
  // and strtof reads them exactly.
  script << "]:\n    print(f(math.atan2(b,a)).hex(), f(h(a,b)).hex())\n";
  const std::string path = ::testing::TempDir() + "/atan2_hypot.py";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.str().c_str(), f);
  std::fclose(f);
  FILE* py = popen(("python3 " + path).c_str(), "r");
  ASSERT_NE(py, nullptr);
  auto* atan2 = Make<CInstAllMaths>(kAtan2);
  auto* hypot = Make<CInstAllMaths>(kHypot);
  for (const auto& [a, b] : inputs) {
    char x[64], y[64];
    // The script prints one line per pair in input order, so this loop must walk the same list.
    // The width 63 leaves room for the terminator.
    ASSERT_EQ(std::fscanf(py, "%63s %63s", x, y), 2);
    EXPECT_EQ(atan2->FloatOp(a, b, true, true), std::strtof(x, nullptr)) << a << ", " << b;
    EXPECT_EQ(hypot->FloatOp(a, b, true, true), std::strtof(y, nullptr)) << a << ", " << b;
  }
  EXPECT_EQ(pclose(py), 0);
}

TEST_F(ValuesTest, DamagedArithmeticRecordsFailCleanly) {
  for (int type : {kAdd, kSub, kMul, kDiv, kMod, kMax, kMin, kAtan2, kHypot}) {
    CInst* inst = Make(type);
    FeedFloat(inst, 0, 1.0f);
    // Input 1 gets its type by hand and input 0 from its link; the record then holds a list with
    // the single entry 1.
    inst->SetInputDataType(1, CT_Float);
    const std::vector<uint8_t> good = StateBytes(inst);
    ASSERT_EQ(good, I32Bytes({2, CT_Float, CT_Float, 1, CT_Float, 1, 1, 0})) << type;
    ExpectRoundTrip(inst, type);
    // Offsets of the four counts: inputs at 0, outputs at 12, the one-entry list at 20 and the
    // last count at 28.
    ExpectDamagedRecordsFail(type, good, {0, 12, 20, 28});
  }
}

}  // namespace
