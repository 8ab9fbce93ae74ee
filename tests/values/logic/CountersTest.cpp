// Counters, the loop, the transition detector, the random source and the slide on the rig; the
// slide's timer runs on the UI loop's virtual clock.
#include <ctime>
#include <string>
#include <vector>

#include "engine/component/RuntimeContext.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/values/PythonOracle.h"
#include "tests/values/ValuesTestKit.h"
#include "values/logic/InstCounters.h"
#include "values/logic/InstTimedValues.h"

namespace {

// Type numbers of the components under test, as Make takes them.
constexpr int kCounter = 326, kUpDown = 257, kLoop = 272, kTransition = 266, kRand = 483, kSlide = 328;

// A sink that also reads an int output of the watched component whenever output `reads` fires.
class ReadingSink : public Probe {
 public:
  ReadingSink(CInstCustom* parent, CInst* watched, int reads) : Probe(parent), m_watched(watched), m_reads(reads) {}
  void L2R_TriggerId(TriggerId id, int i) override {
    // The base class records the firing first, so fired already holds this entry when the value is
    // read.
    Probe::L2R_TriggerId(id, i);
    // The read happens inside the firing and with its id, so it catches the value at that moment.
    // Reading after the event would show just the final state, for example the last index of a
    // loop. The number m_reads is used both as this sink's input and as the watched output, so the
    // two must be numbered alike.
    if (i == m_reads) seen.push_back(m_watched->R2L_GetInt(id, m_reads));
  }
  std::vector<int32_t> seen;

 private:
  // Not owned. The watched component has to exist for as long as its outputs can fire into this
  // sink.
  CInst* m_watched;
  int m_reads;
};

class CountersTest : public ValuesTest {
 protected:
  ReadingSink* WatchReading(CInst* c, int reads = 0) {
    auto* sink = Adopt(new ReadingSink(root, c, reads));
    // Adds one input for each output, in the same order and of the same type. This keeps sink
    // input k equal to output k, which ReadingSink relies on.
    for (int k = 0; k < c->GetOutputCount(); ++k) Connect(c->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(c->GetOutputAt(static_cast<int16_t>(k))->GetDataType()));
    return sink;
  }
};

TEST_F(CountersTest, CounterCountsWrapsAndRenewsIds) {
  CInst* counter = Make(kCounter);
  ReadingSink* sink = WatchReading(counter);
  std::vector<TriggerId> sent;
  for (int k = 0; k < 3; ++k) sent.push_back(Fire(counter, CounterPins::In::kCount));
  sent.push_back(Fire(counter, CounterPins::In::kReset));
  EXPECT_EQ(sink->seen, (std::vector<int32_t>{1, 2, 3, 0}));
  // Pairing by position works because each trigger sent gives one entry in the sink's list.
  for (size_t k = 0; k < sent.size(); ++k) EXPECT_NE(sink->fired[k].second, sent[k]) << "a fresh id";

  // The raised trigger limit keeps the arriving id.
  synth->GetRuntimeContext()->SetTriggerLimitMode(1);
  const TriggerId kept = Fire(counter, CounterPins::In::kCount);
  EXPECT_EQ(sink->fired.back().second, kept);

  // The record is the bare count. One more count at the int limit starts again at 0 and does not
  // run into negative numbers.
  EXPECT_EQ(LoadStateBytes(counter, I32Bytes({INT32_MAX})), 0u);
  Fire(counter, CounterPins::In::kCount);
  EXPECT_EQ(sink->seen.back(), 0);
  ExpectRoundTrip(counter, kCounter);
  ExpectDamagedRecordsFail(kCounter, I32Bytes({5}), {});
}

class UpDownTest : public CountersTest {
 protected:
  void SetUp() override {
    counter = Make(kUpDown);
    // The tests start from the range 0 to 3 in mode 0. The sink comes last, so firings caused by
    // linking these inputs are not recorded.
    maximum = FeedInt(counter, CounterUpDownPins::In::kMaximum, 3);
    minimum = FeedInt(counter, CounterUpDownPins::In::kMinimum, 0);
    mode = FeedInt(counter, CounterUpDownPins::In::kMode, 0);
    sink = WatchReading(counter);
  }
  // Steps n times; answers the counts seen and, per step, which of outputs 1 and 2 fired.
  std::string Steps(int n) {
    // Each step is written as its count and then a mark: ^ for output 1, the maximum reached, _
    // for output 2, the minimum reached, and = for a step that fired nothing. Output 0 gets no
    // mark.
    std::string out;
    for (int k = 0; k < n; ++k) {
      const size_t before = sink->fired.size();
      Fire(counter, CounterUpDownPins::In::kStep);
      out += std::to_string(counter->R2L_GetInt(NewId(), 0));
      for (size_t f = before; f < sink->fired.size(); ++f)
        if (sink->fired[f].first) out += sink->fired[f].first == 1 ? "^" : "_";
      if (sink->fired.size() == before) out += "=";  // nothing sent
      out += " ";
    }
    return out;
  }
  CInst* counter = nullptr;
  Probe *maximum = nullptr, *minimum = nullptr, *mode = nullptr;
  ReadingSink* sink = nullptr;
};

TEST_F(UpDownTest, CountsInItsThreeModes) {
  // Mode 0 counts up. The third step reaches the maximum and reports it once; the fourth is
  // already there and fires nothing.
  EXPECT_EQ(Steps(4), "1 2 3^ 3= ");
  mode->number = 1;
  // The component keeps its settings, so a new value on the probe takes effect when the matching
  // input is fired.
  Fire(counter, CounterUpDownPins::In::kMode);
  EXPECT_EQ(Steps(4), "2 1 0_ 0= ");
  maximum->number = 2;
  Fire(counter, CounterUpDownPins::In::kMaximum);
  mode->number = 2;
  Fire(counter, CounterUpDownPins::In::kMode);
  // Mode 2 swings between the bounds. From 0 with maximum 2 it goes up to 2, turns, comes down to
  // 0 and turns again, reporting each bound as it is reached.
  EXPECT_EQ(Steps(5), "1 2^ 1 0_ 1 ");
  mode->number = 7;
  Fire(counter, CounterUpDownPins::In::kMode);
  // With a mode outside the three, a step leaves the count at 1 and sends nothing.
  EXPECT_EQ(Steps(1), "1= ");
}

TEST_F(UpDownTest, ResetsBoundsAndTheIntLimits) {
  Steps(2);
  const size_t before = sink->fired.size();
  Fire(counter, CounterUpDownPins::In::kReset);  // reset value = minimum 0
  EXPECT_EQ(counter->R2L_GetInt(NewId(), 0), 0);
  // Two firings are expected: output 2 for the minimum first, then one more. A listener on the
  // minimum output therefore runs before the second one.
  ASSERT_EQ(sink->fired.size(), before + 2);
  EXPECT_EQ(sink->fired[before].first, 2) << "reached the minimum";
  Fire(counter, CounterUpDownPins::In::kReset);
  EXPECT_EQ(sink->fired.size(), before + 2) << "no change, nothing fires";

  // A minimum above the count raises the count; unlinking the maximum makes it 2147483646.
  minimum->number = 2;
  // Bounds act at once and not just on the next step: the count is 0 here and moves up to 2.
  Fire(counter, CounterUpDownPins::In::kMinimum);
  EXPECT_EQ(counter->R2L_GetInt(NewId(), 0), 2);
  Unlink(counter->GetInput(CounterUpDownPins::In::kMaximum)->GetLinks()[0]);
  EXPECT_EQ(Steps(1), "3 ");
  // The 21 bytes are the count 3, one direction byte, the maximum 2147483646, the minimum 2, the
  // mode 0 and the reset value, each number in four bytes with the low byte first. The reset value
  // was 0 and reads 2 here, raised to the new minimum.
  EXPECT_EQ(StateBytes(counter), (std::vector<uint8_t>{3, 0, 0, 0, 1, 0xFE, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 0, 0, 0, 0,
                                                        2, 0, 0, 0}));
  // At the int limits a step saturates instead of overflowing.
  std::vector<uint8_t> top = I32Bytes({INT32_MAX});
  top.push_back(1);
  for (int32_t v : {INT32_MAX, INT32_MIN, 0, INT32_MIN}) PutI32(top, v);
  // This component has no links, so the bounds and the mode can only come from the record.
  CInst* edge = Make(kUpDown);
  ASSERT_EQ(LoadStateBytes(edge, top), 0u);
  Fire(edge, CounterUpDownPins::In::kStep);
  EXPECT_EQ(edge->R2L_GetInt(NewId(), 0), INT32_MAX);
  std::vector<uint8_t> bottom = I32Bytes({INT32_MIN});
  bottom.push_back(0);
  // Mode 1 with direction 0 counts down, so the step pushes against the smallest int and the count
  // stays there.
  for (int32_t v : {INT32_MAX, INT32_MIN, 1, INT32_MIN}) PutI32(bottom, v);
  ASSERT_EQ(LoadStateBytes(edge, bottom), 0u);
  Fire(edge, CounterUpDownPins::In::kStep);
  EXPECT_EQ(edge->R2L_GetInt(NewId(), 0), INT32_MIN);
}

TEST_F(UpDownTest, RecordsOldAndNew) {
  Steps(2);
  ExpectRoundTrip(counter, kUpDown);
  ExpectDamagedRecordsFail(kUpDown, StateBytes(counter), {});
  // A record of version 101 holds count and direction; the settings come from the inputs after
  // loading.
  CInst* old = Make(kUpDown);
  Probe* max = FeedInt(old, CounterUpDownPins::In::kMaximum, 9);
  FeedInt(old, CounterUpDownPins::In::kMode, 1);
  FeedInt(old, CounterUpDownPins::In::kResetValue, 20);
  std::vector<uint8_t> bytes = I32Bytes({4});
  bytes.push_back(0);
  EXPECT_EQ(LoadStateBytes(old, bytes, 101), 0u);
  // Changed without firing. The 7 in the expected bytes shows that the settings are read in
  // RefreshLinks and not kept from the time of linking. The reset value 20 is cut to the same 7.
  max->number = 7;
  old->RefreshLinks();
  EXPECT_EQ(StateBytes(old), (std::vector<uint8_t>{4, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}));
  // A newer record carries its settings: loading after links does not read them again.
  const std::vector<uint8_t> current = StateBytes(old);
  // The source says 5 but the record says 7. The comparison after RefreshLinks fails if the links
  // win over a record that has its own settings.
  max->number = 5;
  EXPECT_EQ(LoadStateBytes(old, current), 0u);
  old->RefreshLinks();
  EXPECT_EQ(StateBytes(old), current);
  ExpectDamagedRecordsFail(kUpDown, bytes, {}, 101);
}

TEST_F(CountersTest, LoopPassesIndicesThenDone) {
  struct Case {
    int32_t count, start;
    bool noLimit;
    int32_t passes, first;
  };
  // Without the no-limit flag a loop stops after 1000 passes, so 5000 becomes 1000. A count of
  // zero or less makes no pass. Neither does 2 from INT32_MAX, where start plus count no longer
  // fits an int, while 2 from INT32_MAX - 2 still fits and runs.
  const Case cases[] = {{3, 10, false, 3, 10}, {5000, 10, false, 1000, 10}, {1500, -5, true, 1500, -5},
                        {0, 10, false, 0, 0},  {-4, 10, false, 0, 0},        {2, INT32_MAX, false, 0, 0},
                        {2, INT32_MAX - 2, false, 2, INT32_MAX - 2}};
  for (const Case& c : cases) {
    CInst* loop = Make(kLoop);
    FeedInt(loop, IntLoopPins::In::kCount, c.count);
    FeedInt(loop, IntLoopPins::In::kStart, c.start);
    FeedBool(loop, IntLoopPins::In::kNoLimit, c.noLimit);
    ReadingSink* sink = WatchReading(loop);
    Fire(loop, IntLoopPins::In::kGo);
    ASSERT_EQ(sink->seen.size(), size_t(c.passes)) << c.count << " from " << c.start;
    if (c.passes) {
      EXPECT_EQ(sink->seen.front(), c.first);
      EXPECT_EQ(sink->seen.back(), int32_t(int64_t{c.first} + c.passes - 1));
    }
    std::vector<int> order = sink->FiredInputs();
    // Each pass fires output 0 and then output 1, and output 2 follows once at the end. Three
    // passes give seven firings, and a loop without passes still reports that it is done.
    ASSERT_EQ(order.size(), size_t(2 * c.passes + 1));
    for (int k = 0; k < c.passes; ++k) EXPECT_TRUE(order[2 * k] == 0 && order[2 * k + 1] == 1);
    EXPECT_EQ(order.back(), 2);
  }
}

TEST_F(CountersTest, LoopReentryMarksTheLinkAndStartsNoSecondLoop) {
  CInst* loop = Make(kLoop);
  FeedInt(loop, IntLoopPins::In::kCount, 3);
  CLink* back = Connect(loop, IntLoopPins::Out::kPass, loop, IntLoopPins::In::kGo);  // runs once
  back->SetLimitFlag(false, true);
  // Attached after the run that the link above caused, so it sees the passes of the Fire below and
  // no others. If a pass could start a second loop, there would be more entries than 0, 1, 2.
  ReadingSink* sink = WatchReading(loop);
  Fire(loop, IntLoopPins::In::kGo);
  EXPECT_EQ(sink->seen, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(back->HasFlag(CLink::ValueLimitReached));
}

// The component remembers the value before the current one, and both ends of the change have to
// match. That is why the sequence contains 2 reached from 0 and from 2 as well as from 1.
TEST_F(CountersTest, TransitionFiresOnItsOneChange) {
  CInst* t = Make(kTransition);
  Probe* value = FeedInt(t, IntTransitionPins::In::kValue, 0);
  FeedInt(t, IntTransitionPins::In::kFrom, 1);
  FeedInt(t, IntTransitionPins::In::kTo, 2);
  Probe* sink = Watch(t);
  std::string fired;
  for (int v : {1, 2, 0, 2, 2, 1, 2}) {
    value->number = v;
    const size_t before = sink->fired.size();
    const TriggerId id = Fire(t, IntTransitionPins::In::kValue);
    // A star needs a new firing that also carries the id just sent. A firing with a renewed id
    // would count as none.
    fired += sink->fired.size() > before && sink->fired.back().second == id ? "*" : ".";
  }
  EXPECT_EQ(fired, ".*....*");  // 1->2 fires; 0->2, 2->2 and 2->1 do not
}

const char* kRandScript = R"(
for line in sys.stdin:
    state = int(float(line.split()[0]))
    out = []
    for _ in range(5):
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        out.append((state >> 16) & 0x7FFF)
    print(*out)
)";

TEST_F(CountersTest, RandomNumbersFollowTheSeededGenerator) {
  // Each inner list is one seed, and Python answers with the five numbers that follow from it.
  const auto expected = RunPythonOracle(kRandScript, {{1}, {12345}});
  ASSERT_EQ(expected.size(), 2u) << "python3 oracle failed";
  // Checks the oracle by hand: 1 * 214013 + 2531011 is 2745024, and shifted right by 16 bits that
  // is 41.
  EXPECT_EQ(expected[0][0], 41);
  CInst* rand = Make(kRand);
  Probe* seed = FeedInt(rand, FloatRandPins::In::kSeed, 1);  // the link seeds
  ReadingSink* sink = WatchReading(rand);
  for (int round = 0; round < 2; ++round) {  // the same seed twice gives the same numbers
    sink->seen.clear();
    // Seeding sends nothing on output 0, as seen must end up with exactly the five numbers drawn
    // after it.
    Fire(rand, FloatRandPins::In::kSeed);
    for (int k = 0; k < 5; ++k) Fire(rand, FloatRandPins::In::kNext);
    EXPECT_EQ(std::vector<double>(sink->seen.begin(), sink->seen.end()), expected[0]);
  }
  seed->number = 12345;
  sink->seen.clear();
  Fire(rand, FloatRandPins::In::kSeed);
  for (int k = 0; k < 5; ++k) Fire(rand, FloatRandPins::In::kNext);
  EXPECT_EQ(std::vector<double>(sink->seen.begin(), sink->seen.end()), expected[1]);

  // Seed 0 takes the time in seconds.
  seed->number = 0;
  // The clock can move on to the next second during the seeding. The time is taken on both sides
  // and the number drawn may belong to either one.
  const auto beforeSeed = static_cast<uint32_t>(std::time(nullptr));
  Fire(rand, FloatRandPins::In::kSeed);
  const auto after = static_cast<uint32_t>(std::time(nullptr));
  Fire(rand, FloatRandPins::In::kNext);
  const auto fromTime = RunPythonOracle(kRandScript, {{double(beforeSeed)}, {double(after)}});
  ASSERT_EQ(fromTime.size(), 2u);
  EXPECT_TRUE(sink->seen.back() == fromTime[0][0] || sink->seen.back() == fromTime[1][0]);

  // One number per trigger id when the raised trigger limit keeps ids; the standard mode renews
  // the id, so the same arriving id draws again.
  size_t before = sink->fired.size();
  const TriggerId id = NewId();
  // The trigger goes in directly because Fire makes a new id for each call, and this check needs
  // the same id twice.
  rand->L2R_TriggerId(id, FloatRandPins::In::kNext);
  rand->L2R_TriggerId(id, FloatRandPins::In::kNext);
  EXPECT_EQ(sink->fired.size(), before + 2);
  synth->GetRuntimeContext()->SetTriggerLimitMode(1);
  before = sink->fired.size();
  const TriggerId kept = NewId();
  rand->L2R_TriggerId(kept, FloatRandPins::In::kNext);
  rand->L2R_TriggerId(kept, FloatRandPins::In::kNext);
  EXPECT_EQ(sink->fired.size(), before + 1);
  EXPECT_EQ(sink->fired.back().second, kept);

  ExpectRoundTrip(rand, kRand);
  ExpectDamagedRecordsFail(kRand, I32Bytes({7}), {});
}

class SlideTest : public ValuesTest {
 protected:
  SlideTest() {
    // Starts the loop by hand at time 0, so its timers run when a test advances the clock and
    // never by real time. This makes the number of ticks exact.
    UiLoop::Instance().StartManual(0);
    WindowsTimersBusy = false;
  }
  ~SlideTest() override {
    UiLoop::Instance().Stop();
    // The loop and the timer list are shared by the whole process. A timer left by one test would
    // otherwise still be listed in the next.
    ResetWindowsTimerList();
  }
  // A slide with its inputs linked: value and target start at 0.
  CInstFloatSlide* MakeSlide(int interval, float step) {
    auto* slide = Make<CInstFloatSlide>(kSlide);
    // The first target is taken over at once, so the slide starts at 0 with no timer running.
    // Later targets are the ones it moves towards.
    target = FeedFloat(slide, FloatSlidePins::In::kTarget, 0.0f);
    FeedInt(slide, FloatSlidePins::In::kInterval, interval);
    FeedFloat(slide, FloatSlidePins::In::kStep, step);
    return slide;
  }
  std::vector<float> Ticks(CInstFloatSlide* slide, int n) {
    std::vector<float> values;
    for (int k = 0; k < n; ++k) {
      // One advance of 10 equals the interval the tests use, so each entry in the answer is the
      // value after one tick.
      UiLoop::Instance().AdvanceBy(10);
      values.push_back(slide->R2L_GetFloat(NewId(), 0));
    }
    return values;
  }
  CWinApp app;
  Probe* target = nullptr;
};

TEST_F(SlideTest, MovesByItsStepOncePerIntervalAndLandsOnTheTarget) {
  CInstFloatSlide* slide = MakeSlide(10, 0.25f);
  Probe* sink = Watch(slide);
  target->value = 1.0f;
  Fire(slide, FloatSlidePins::In::kTarget);
  EXPECT_TRUE(slide->IsTimerRunning());
  // The target is reached on the fourth tick and the timer stops there, so the fifth advance
  // changes nothing and, as the count of firings shows, sends nothing. Steps of 0.25 are exact in
  // binary, which allows comparing the floats directly.
  EXPECT_EQ(Ticks(slide, 5), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
  EXPECT_FALSE(slide->IsTimerRunning());
  EXPECT_EQ(sink->fired.size(), 4u);
  target->value = 0.1f;  // down, landing exactly
  Fire(slide, FloatSlidePins::In::kTarget);
  // From 0.25 a full step would end at 0, below the target, so the last move is shortened to land
  // on 0.1.
  EXPECT_EQ(Ticks(slide, 4), (std::vector<float>{0.75f, 0.5f, 0.25f, 0.1f}));
  EXPECT_FALSE(slide->IsTimerRunning());
}

TEST_F(SlideTest, FirstTargetAtOnceAndNoTimerWithoutStepOrInterval) {
  auto* slide = Make<CInstFloatSlide>(kSlide);
  FeedInt(slide, FloatSlidePins::In::kInterval, 10);
  FeedFloat(slide, FloatSlidePins::In::kStep, 0.25f);
  FeedFloat(slide, FloatSlidePins::In::kTarget, 0.9f);
  EXPECT_EQ(slide->R2L_GetFloat(NewId(), 0), 0.9f) << "the first target is taken at once";
  EXPECT_FALSE(slide->IsTimerRunning());

  // A zero interval, a negative interval or a zero step leaves the slide where it is. The new
  // target does not make it jump either.
  for (auto [interval, step] : {std::pair{0, 0.25f}, std::pair{10, 0.0f}, std::pair{-5, 0.25f}}) {
    CInstFloatSlide* still = MakeSlide(interval, step);
    target->value = 1.0f;
    Fire(still, FloatSlidePins::In::kTarget);
    EXPECT_FALSE(still->IsTimerRunning()) << interval << " " << step;
    EXPECT_EQ(Ticks(still, 2), (std::vector<float>{0.0f, 0.0f}));
  }
  // Setting the value moves it without starting the timer; unlinking the step stops a running one.
  CInstFloatSlide* set = MakeSlide(10, 0.5f);
  FeedFloat(set, FloatSlidePins::In::kSetValue, 3.0f);
  EXPECT_EQ(set->R2L_GetFloat(NewId(), 0), 3.0f);
  EXPECT_FALSE(set->IsTimerRunning());
  // The value 3 is away from the target 0, so firing the step input has something to slide towards
  // and starts the timer.
  Fire(set, FloatSlidePins::In::kStep);
  EXPECT_TRUE(set->IsTimerRunning());
  Unlink(set->GetInput(FloatSlidePins::In::kStep)->GetLinks()[0]);
  EXPECT_FALSE(set->IsTimerRunning());
}

TEST_F(SlideTest, TickWithoutTimerShowsTheErrorBox) {
  // Has to exist before the tick, so that the error box raised by it is recorded.
  MessageBoxRecorder boxes;
  CInstFloatSlide* slide = MakeSlide(10, 0.25f);
  slide->OnTimer();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Error: Timer trigger when inactive"});
}

TEST_F(SlideTest, AfterLoadingItStartsAtItsTargetWithoutSliding) {
  CInstFloatSlide* slide = MakeSlide(10, 0.25f);
  // Changed without firing, so the slide learns of it in RefreshLinks. It jumps to 2 there, where
  // a normal trigger would start a slide from 0.
  target->value = 2.0f;
  slide->RefreshLinks();
  EXPECT_EQ(slide->R2L_GetFloat(NewId(), 0), 2.0f);
  EXPECT_FALSE(slide->IsTimerRunning());
  // Closing stops a running timer.
  target->value = 3.0f;
  Fire(slide, FloatSlidePins::In::kTarget);
  EXPECT_TRUE(slide->IsTimerRunning());
  // The slide from 2 to 3 is still under way here. A timer that outlived the closing would go on
  // calling into the component.
  synth->NotifyAboutToClose();
  EXPECT_FALSE(slide->IsTimerRunning());
}

}  // namespace
