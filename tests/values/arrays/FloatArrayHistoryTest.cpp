// The history of a float value and the element reader.
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstFloatArrayHistory.h"
#include "values/arrays/InstFloatGetAt.h"

namespace {

// Checks a buffer that takes in a value on each push, and a reader that picks one element out of
// an array. The history tests set a probe, fire input 0 for the length or input 2 for a push, and
// pull the result; input 3 only chooses the reading direction, so one buffer serves both orders.
// The reader tests need no fixture members and build their own components. Loading is checked for
// both, because each keeps its result in the saved state.
class FloatArrayHistoryTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    history = Make<CInstFloatArrayHistory>(449);
    sink = Watch(history);
    length = FeedInt(history, 0, 3);
    value = FeedFloat(history, 1, 0.0f);
    oldestFirst = FeedBool(history, 3, false);
    sink->fired.clear();
  }
  void Push(float v) {
    value->value = v;
    Fire(history, 2);
  }
  FloatArray Read(bool reversed) {
    oldestFirst->flag = reversed;
    return Pull(history, 0);
  }

  CInstFloatArrayHistory* history = nullptr;
  Probe* sink = nullptr;
  Probe* length = nullptr;
  Probe* value = nullptr;
  Probe* oldestFirst = nullptr;
};

TEST_F(FloatArrayHistoryTest, KeepsTheLastValuesNewestFirstOrOldestFirst) {
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) Push(v);
  EXPECT_EQ(Read(false), (FloatArray{4, 3, 2}));
  EXPECT_EQ(Read(true), (FloatArray{2, 3, 4}));
  // Every push fires with a renewed id.
  ASSERT_EQ(sink->fired.size(), 4u);
  length->number = 5;
  Fire(history, 0);
  // The zeros added by growing count as the oldest values: they come last here and first in the
  // reversed reading. Shrinking to 2 then drops from that same old end.
  EXPECT_EQ(Read(false), (FloatArray{4, 3, 2, 0, 0}));
  EXPECT_EQ(Read(true), (FloatArray{0, 0, 2, 3, 4}));
  length->number = 2;
  Fire(history, 0);
  EXPECT_EQ(Read(false), (FloatArray{4, 3}));
  EXPECT_EQ(Read(true), (FloatArray{3, 4}));
}

TEST_F(FloatArrayHistoryTest, LengthFiresOnlyOnChangeWithReceivedIdGrowingAndRenewedShrinking) {
  struct Case {
    int32_t length;
    // Length -3 is bound to 0, so the final 0 is no change and stays silent.
    int fires;  // 0 none, 1 with the received id, 2 with a renewed id
  } cases[] = {{3, 0}, {6, 1}, {2, 2}, {-3, 2}, {0, 0}};
  for (const Case& c : cases) {
    length->number = c.length;
    sink->fired.clear();
    const TriggerId id = Fire(history, 0);
    EXPECT_EQ(history->GetBuffer().size(), static_cast<size_t>(std::max(c.length, 0))) << c.length;
    ASSERT_EQ(sink->fired.size(), c.fires ? 1u : 0u) << c.length;
    if (c.fires == 1) {
      EXPECT_EQ(sink->fired[0].second, id) << c.length;
    }
    if (c.fires == 2) {
      EXPECT_NE(sink->fired[0].second, id) << c.length;
    }
  }
  // A push on an empty history keeps it empty and still fires.
  sink->fired.clear();
  Push(5.0f);
  EXPECT_TRUE(history->GetBuffer().empty());
  EXPECT_EQ(sink->fired.size(), 1u);
}

TEST_F(FloatArrayHistoryTest, StateKeepsTheBufferNewestFirstAndRebuildsTheOldestFirstCopy) {
  for (float v : {1.0f, 2.0f, 3.0f}) Push(v);
  const std::vector<uint8_t> bytes = StateBytes(history);
  std::vector<uint8_t> expected;
  PutI32(expected, 3);
  // The element count comes first, then the bit patterns of 3, 2 and 1. The reading direction is
  // not part of the record.
  for (uint32_t bits : {0x40400000u, 0x40000000u, 0x3F800000u}) PutI32(expected, static_cast<int32_t>(bits));
  EXPECT_EQ(bytes, expected);

  auto* copy = Make<CInstFloatArrayHistory>(449);
  LoadStateBytes(copy, bytes);
  EXPECT_EQ(copy->GetBuffer(), (FloatArray{3, 2, 1}));
  EXPECT_EQ(*copy->R2L_GetFloatArray(0, 0), (FloatArray{3, 2, 1}));  // input 3 unlinked: newest first
  FeedBool(copy, 3, true);
  EXPECT_EQ(Pull(copy, 0), (FloatArray{1, 2, 3}));
}

// --- Element reader -----------------------------------------------------------------------------

TEST_F(ValuesTest, GetAtReadsOneElementOrZeroAndAlwaysFiresBoth) {
  struct Case {
    bool hasArray;
    int32_t index;
    // Indices -1 and 3 lie just outside the three elements and a missing array has none, so these
    // cases give 0 and still fire.
    float expected;
  } cases[] = {{true, 1, 2.5f}, {true, 0, -1.0f}, {true, -1, 0.0f}, {true, 3, 0.0f}, {false, 0, 0.0f}};
  for (const Case& c : cases) {
    auto* getAt = Make<CInstFloatGetAt>(348);
    Probe* source = FeedArray(getAt, 0, {-1.0f, 2.5f, 4.0f});
    source->hasArray = c.hasArray;
    FeedInt(getAt, 1, c.index);
    Probe* sink = Watch(getAt);
    const TriggerId id = Fire(getAt, 2);
    EXPECT_EQ(getAt->R2L_GetFloat(0, 0), c.expected) << c.index;
    EXPECT_EQ(getAt->R2L_GetFloat(0, 1), c.expected) << c.index;
    ASSERT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1})) << c.index;
    // Both outputs share one id, and it is a new one, not the id that came in on input 2.
    EXPECT_EQ(sink->fired[0].second, sink->fired[1].second);
    EXPECT_NE(sink->fired[0].second, id);
  }
}

TEST_F(ValuesTest, GetAtRecomputesAfterLoadingAnOldFileOnly) {
  // Current files hold the value.
  auto* stored = Make<CInstFloatGetAt>(348);
  // The four bytes are 1.5 as a little-endian float, 0x3FC00000.
  LoadStateBytes(stored, {0x00, 0x00, 0xC0, 0x3F}, 94);
  EXPECT_EQ(stored->GetValue(), 1.5f);
  EXPECT_EQ(StateBytes(stored), (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}));

  // Files before version 94 hold nothing; the value comes from the inputs once loading is done.
  synth->SetCollectingRelinks(true);
  auto* old = Make<CInstFloatGetAt>(348);
  LoadStateBytes(old, {}, 93);
  synth->SetCollectingRelinks(false);
  // Loading the old version put the component in the relink queue, which is how it gets its
  // refresh after its inputs are linked.
  EXPECT_EQ(synth->GetRelinkQueue(), (std::list<CInst*>{old}));
  FeedArray(old, 0, {6.0f, 7.0f});
  FeedInt(old, 1, 1);
  Probe* sink = Watch(old);
  // Linking the array and the index does not compute the value; the refresh does, and it reads
  // element 1 without firing.
  EXPECT_EQ(old->GetValue(), 0.0f);
  old->RefreshLinks();
  EXPECT_EQ(old->GetValue(), 7.0f);
  EXPECT_TRUE(sink->fired.empty());

  // A current component does not recompute on a refresh.
  FeedArray(stored, 0, {6.0f});
  stored->RefreshLinks();
  EXPECT_EQ(stored->GetValue(), 1.5f);
}

}  // namespace
