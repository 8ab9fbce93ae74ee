// Boolean and integer operators and the edge detectors on the rig. Integer rows are checked
// against python3 ints masked to 32 bits.
#include <string>
#include <vector>

#include "tests/values/PythonOracle.h"
#include "tests/values/ValuesTestKit.h"
#include "values/logic/InstIntOps.h"
#include "values/logic/InstLogicOps.h"

namespace {

// Makes operators by type id, feeds them from probes whose values the test can change, and checks
// what a pull returns and which trigger ids reach a sink. The integer test sends its whole operand
// table through python3 in one batch and then replays the rows in the same order. The edge
// detector tests push triggers instead, because a detector compares the value it reads with the
// one it held before, and that held value is also its saved state.
constexpr int kBoolAnd = 439, kBoolOr = 440, kBoolXOr = 1020, kBoolNot = 256, kToFalse = 198, kToTrue = 197;
constexpr int kIntAnd = 507, kIntOr = 1022, kIntXOr = 1021, kIntNot = 1023, kIntInv = 303, kShl = 508, kShr = 509;

// Operation codes of the oracle: 0 and, 1 or, 2 xor, 3 not, 4 negate, 5 shift left, 6 shift right.
const char* kIntScript = R"(
def s32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v
for line in sys.stdin:
    op, a, b = (int(float(w)) for w in line.split())
    n = b & 31
    r = [a & b, a | b, a ^ b, ~a, -a, a << n, a >> n][op]
    print(s32(r))
)";

TEST_F(ValuesTest, IntegerOperatorsMatchPythonInts) {
  // The position in this array is the oracle's operation code, so the order has to match the
  // result list in kIntScript.
  const int types[] = {kIntAnd, kIntOr, kIntXOr, kIntNot, kIntInv, kShl, kShr};
  const std::vector<std::pair<int32_t, int32_t>> operands = {
      {0, 0},          {12, 10},  {-1, 31},     {1, 33},     {-8, 1},          {INT32_MIN, 1}, {INT32_MIN, -1},
      {INT32_MAX, 1},  {5, 32},   {0x40000000, 1}, {-1, -1}, {0x12345678, 4}, {-2147483647, 35}};
  std::vector<std::vector<double>> rows;
  // Thirteen operand pairs per operation put pair k of operation op at row op * 13 + k. The
  // checking loop below uses the same nesting with a running index.
  for (int op = 0; op < 7; ++op)
    for (auto [a, b] : operands) rows.push_back({double(op), double(a), double(b)});
  const auto expected = RunPythonOracle(kIntScript, rows);
  ASSERT_EQ(expected.size(), rows.size()) << "python3 oracle failed";

  size_t row = 0;
  for (int op = 0; op < 7; ++op) {
    CInst* inst = Make(types[op]);
    // A unary operator gets one probe only. Its oracle rows still carry a second operand, which ~a
    // and -a ignore.
    const bool unary = types[op] == kIntNot || types[op] == kIntInv;
    Probe* a = FeedInt(inst, 0, 0);
    Probe* b = unary ? nullptr : FeedInt(inst, 1, 0);
    for (auto [x, y] : operands) {
      // The operands change without a trigger, so each expectation depends on a pull with a new id
      // reading the inputs again.
      a->number = x;
      if (b) b->number = y;
      EXPECT_EQ(inst->R2L_GetInt(NewId(), 0), static_cast<int32_t>(expected[row][0]))
          << "type " << types[op] << " of " << x << ", " << y;
      ++row;
    }
    EXPECT_EQ(inst->R2L_GetFloat(NewId(), 0), 0.0f) << "a request of another type answers nothing";
  }
  // Rows written out from the oracle: shifts use five bits, negation wraps.
  EXPECT_EQ(expected[5 * operands.size() + 3][0], 2);    // 1 << 33
  EXPECT_EQ(expected[6 * operands.size() + 4][0], -4);   // -8 >> 1
  // Python negates INT32_MIN to 2147483648; s32 masks that to 0x80000000 and reads it as INT32_MIN
  // again.
  EXPECT_EQ(expected[4 * operands.size() + 5][0], INT32_MIN);
}

TEST_F(ValuesTest, BooleanOperatorsAndTheirShortCircuits) {
  struct Case {
    int type;
    bool a, b, expected;
    // False where the first input already decides the result: false for and, true for or. The
    // second probe must then not be pulled.
    bool asksSecond;
  };
  const Case cases[] = {
      {kBoolAnd, false, true, false, false}, {kBoolAnd, true, false, false, true}, {kBoolAnd, true, true, true, true},
      {kBoolOr, true, false, true, false},   {kBoolOr, false, false, false, true}, {kBoolOr, false, true, true, true},
      {kBoolXOr, true, true, false, true},   {kBoolXOr, false, true, true, true},  {kBoolXOr, true, false, true, true},
      {kBoolXOr, false, false, false, true},
  };
  for (const Case& c : cases) {
    CInst* inst = Make(c.type);
    FeedBool(inst, 0, c.a);
    Probe* second = FeedBool(inst, 1, c.b);
    // Forgets any pulls made while linking, so that the check below counts only the pull under
    // test.
    second->pulls.clear();
    EXPECT_EQ(inst->R2L_GetBoolean(NewId(), 0), c.expected) << c.type << " " << c.a << " " << c.b;
    EXPECT_EQ(!second->pulls.empty(), c.asksSecond) << c.type << " " << c.a << " " << c.b;
  }
  // Unlinked inputs read false.
  CInst* both = Make(kBoolAnd);
  FeedBool(both, 0, true);
  EXPECT_FALSE(both->R2L_GetBoolean(NewId(), 0));
  CInst* negation = Make(kBoolNot);
  EXPECT_TRUE(negation->R2L_GetBoolean(NewId(), 0));
  FeedBool(negation, 0, true);
  EXPECT_FALSE(negation->R2L_GetBoolean(NewId(), 0));
}

TEST_F(ValuesTest, PureOperatorPassesEachTriggerIdOnce) {
  CInst* inst = Make(kIntAnd);
  Probe* sink = Watch(inst);
  sink->fired.clear();
  const TriggerId id = NewId();
  // One id arriving at both inputs stands for one event reaching the operator by two paths; it
  // must leave once.
  inst->L2R_TriggerId(id, 0);
  inst->L2R_TriggerId(id, 1);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].second, id);
  const TriggerId next = Fire(inst, 1);
  ASSERT_EQ(sink->fired.size(), 2u);
  EXPECT_EQ(sink->fired[1].second, next);
}

TEST_F(ValuesTest, EdgeDetectorsFireOnTheirChange) {
  // Starting from false, the value rises at step 0, stays, falls at step 2 and rises again at step
  // 3.
  const bool sequence[] = {true, true, false, true};
  for (int type : {kToTrue, kToFalse}) {
    CInst* detector = Make(type);
    Probe* sink = Watch(detector);
    Probe* source = FeedBool(detector, 0, false);  // linking reads false: no change from the start
    sink->fired.clear();
    std::vector<int> firedAt;
    for (int k = 0; k < 4; ++k) {
      source->flag = sequence[k];
      const TriggerId id = Fire(detector, 0);
      // firedAt has one entry for each step that fired, so a longer sink list means that this step
      // sent something.
      if (sink->fired.size() > firedAt.size()) {
        EXPECT_EQ(sink->fired.back().second, id) << "the arriving id passes";
        firedAt.push_back(k);
      }
    }
    const std::vector<int> expected = type == kToTrue ? std::vector<int>{0, 3} : std::vector<int>{2};
    EXPECT_EQ(firedAt, expected) << type;
  }
}

TEST_F(ValuesTest, EdgeDetectorRecords) {
  CInst* detector = Make(kToFalse);
  FeedBool(detector, 0, true);  // the link reads true
  EXPECT_EQ(StateBytes(detector), std::vector<uint8_t>{1});
  ExpectRoundTrip(detector, kToFalse);
  ExpectDamagedRecordsFail(kToFalse, {1}, {});

  // A stored non-zero byte is true; a record older than version 40 holds no byte and stays false.
  CInst* loaded = Make(kToFalse);
  Probe* sink = Watch(loaded);
  // Linked before the load, because linking reads the source and would replace the loaded state.
  // The source stays false throughout, so the single fire below can only come from the byte 7
  // having been loaded as true.
  Probe* source = FeedBool(loaded, 0, false);
  EXPECT_EQ(LoadStateBytes(loaded, {7}), 0u);
  sink->fired.clear();
  source->flag = false;
  Fire(loaded, 0);
  EXPECT_EQ(sink->fired.size(), 1u);
  CInst* old = Make(kToTrue);
  // The result 1 is the byte left unread, where the load above returned 0 after taking its byte.
  EXPECT_EQ(LoadStateBytes(old, {1}, 39), 1u);
  EXPECT_EQ(StateBytes(old), std::vector<uint8_t>{0});
}

}  // namespace
