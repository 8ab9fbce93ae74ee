#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/runtime/TimedEvent.h"
#include "platform/mfc/Locks.h"
#include "tests/engine/synth/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

struct QueueFixture {
  CVirtualClock clock;
  CRecordingOwner owner;
  std::unique_ptr<CTimedEventQueue> queue{new CTimedEventQueue(&owner, ManualOptions(&clock))};
  std::vector<std::string> order;
  std::vector<int> framesAtRun;

  CActionEvent* Event(double time, const std::string& name) {
    return new CActionEvent(time, [this, name] {
      order.push_back(name);
      framesAtRun.push_back(owner.framesRendered);
    });
  }
  void Block(int frames) { RunRecordedBlock(*queue, owner, frames); }
};

class CRecordingDisposer : public ITimedEventDisposer {
 public:
  CRecordingDisposer() { m_previous = SetTimedEventDisposer(this); }
  ~CRecordingDisposer() override {
    SetTimedEventDisposer(m_previous);
    for (CTimedEventBase* e : received) delete e;
  }
  void DisposeOnScriptThread(CTimedEventBase* event) override { received.push_back(event); }
  std::vector<CTimedEventBase*> received;

 private:
  ITimedEventDisposer* m_previous;
};

// A component of a given type that records the timed events reaching it.
class CEventSink : public CInst {
 public:
  explicit CEventSink(uint16_t type = 0) : CInst(type, nullptr, nullptr, 0, 0) {}
  void T_Event(CTimedEventBase* event, int i) override { received.push_back({event->GetTypeCode(), i}); }
  std::vector<std::pair<int, int>> received;
};

// True when the mutex is held by some thread (tried from another thread).
bool HeldElsewhereBy(CMutex& mutex) {
  bool held = false;
  std::thread probe([&] {
    held = !mutex.try_lock();
    if (!held) mutex.unlock();
  });
  probe.join();
  return held;
}

}  // namespace

TEST(TimedEventQueue, EqualTimesRunInConstructionOrderWhateverThePostOrder) {
  QueueFixture f;
  CActionEvent* first = f.Event(0.002, "first");
  CActionEvent* second = f.Event(0.002, "second");
  CActionEvent* early = f.Event(0.001, "early");
  CActionEvent* late = f.Event(0.004, "late");
  for (CTimedEventBase* e : {static_cast<CTimedEventBase*>(late), static_cast<CTimedEventBase*>(second),
                             static_cast<CTimedEventBase*>(first), static_cast<CTimedEventBase*>(early)})
    f.queue->Post(e);
  f.Block(10);
  EXPECT_EQ(f.order, (std::vector<std::string>{"early", "first", "second", "late"}));
  EXPECT_EQ(f.queue->GetRealTimeCount(), 0u);
}

TEST(TimedEventQueue, BlockRunsEventsAtTheirFramesAndEndsExactlyAtTheHorizon) {
  QueueFixture f;  // 1000 Hz: frame i starts at i ms
  f.queue->Post(f.Event(0.0025, "mid"));     // before frame 3 (t=3 ms is the first not earlier)
  f.queue->Post(f.Event(0.008, "end"));      // equals the block's end: runs in this block
  f.queue->Post(f.Event(0.009, "next"));     // one frame later: the next block
  f.Block(8);
  EXPECT_EQ(f.order, (std::vector<std::string>{"mid", "end"}));
  EXPECT_EQ(f.framesAtRun, (std::vector<int>{3, 8}));
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 0.008);
  EXPECT_EQ(f.owner.framesRendered, 8);
  EXPECT_EQ(f.owner.collects, 1);
  f.Block(8);
  EXPECT_EQ(f.order.back(), "next");
  EXPECT_EQ(f.framesAtRun.back(), 9);  // one frame into the second block
}

TEST(TimedEventQueue, LateEventsRunBeforeTheFirstFrame) {
  QueueFixture f;
  f.Block(4);
  f.queue->Post(f.Event(0.001, "late"));
  f.Block(4);
  EXPECT_EQ(f.framesAtRun, (std::vector<int>{4}));
  EXPECT_EQ(f.owner.renders.back().first, 0);
  EXPECT_EQ(f.owner.renders.back().count, 4);
}

TEST(TimedEventQueue, MutedBlocksSkipOneFrameStepsButRenderTheLastStretch) {
  QueueFixture f;
  f.owner.muted = true;
  f.queue->Post(f.Event(0.002, "e"));
  f.Block(5);
  ASSERT_EQ(f.owner.renders.size(), 1u);
  EXPECT_EQ(f.owner.renders[0].first, 2);
  EXPECT_EQ(f.owner.renders[0].count, 3);
}

TEST(TimedEventQueue, GuiEventAtTheClockWaitsForTheClockToMove) {
  QueueFixture f;
  f.Block(5);  // clock 5 ms
  f.queue->PostGui(f.Event(0.005, "gui"));
  f.queue->RunGuiEvents();
  EXPECT_TRUE(f.order.empty());
  EXPECT_EQ(f.owner.flushes, 1);
  f.Block(1);
  f.queue->RunGuiEvents();
  EXPECT_EQ(f.order, std::vector<std::string>{"gui"});
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 0.006);  // the GUI run leaves the clock alone
}

TEST(TimedEventQueue, PausedQueueRunsNothingButStillFlushesRedraws) {
  QueueFixture f;
  f.queue->Post(f.Event(0.0, "rt"));
  f.queue->PostGui(f.Event(-1.0, "gui"));
  f.queue->Pause();
  f.Block(4);
  f.queue->RunGuiEvents();
  f.clock.Advance(5000);
  f.queue->Tick();
  EXPECT_TRUE(f.order.empty());
  EXPECT_EQ(f.owner.flushes, 1);
  EXPECT_EQ(f.queue->GetRealTimeCount(), 1u);
}

TEST(TimedEventQueue, TickTakesOverOneSecondAfterTheLastBlock) {
  QueueFixture f;
  f.queue->SetAudioDriven(true);
  f.Block(10);  // clock 10 ms, last block at 5000
  f.queue->Post(f.Event(0.5, "half"));
  f.clock.Advance(999);
  f.queue->Tick();
  EXPECT_TRUE(f.order.empty());
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 0.010);
  f.clock.Advance(1);  // 1000 ms without a block
  f.queue->Tick();
  // The first tick advances the clock by the whole time since the last block.
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 1.010);
  EXPECT_EQ(f.order, std::vector<std::string>{"half"});
  f.clock.Advance(10);
  f.queue->Tick();
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 1.020);
  // A block arrives: the tick stops at once.
  f.Block(10);
  f.clock.Advance(10);
  f.queue->Tick();
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 1.030);
}

TEST(TimedEventQueue, WithoutAudioTheTickRunsInWallClockTime) {
  QueueFixture f;
  f.queue->Post(f.Event(0.025, "a"));
  f.clock.Advance(10);
  f.queue->Tick();
  f.clock.Advance(10);
  f.queue->Tick();
  EXPECT_TRUE(f.order.empty());
  f.clock.Advance(10);
  f.queue->Tick();
  EXPECT_EQ(f.order, std::vector<std::string>{"a"});
  EXPECT_DOUBLE_EQ(f.queue->GetClock(), 0.030);
}

TEST(TimedEventQueue, EveryEventDueAtTheStartRunsAndScriptComponentsHaltPastTheLimit) {
  QueueFixture f;
  CEventSink script(1110), plain(0);
  int run = 0;
  const int total = CTimedEventQueue::kRunLimit + 4;
  for (int i = 0; i < total; ++i) {
    auto* e = new CActionEvent(0.0, [&run] { ++run; }, i % 2 ? &script : &plain);
    f.queue->Post(e);
  }
  f.Block(1);
  EXPECT_EQ(run, total);
  // Events 10001..10004: two of them for the script component, each halting it in a block run.
  EXPECT_EQ(f.owner.halted.size(), 2u);
  for (CInst* inst : f.owner.halted) EXPECT_EQ(inst, &script);
}

TEST(TimedEventQueue, GuiRunHaltsOnlyTheFirstRunawayComponent) {
  QueueFixture f;
  CEventSink script(1110);
  f.Block(1);
  int run = 0;
  for (int i = 0; i < CTimedEventQueue::kRunLimit + 5; ++i)
    f.queue->PostGui(new CActionEvent(0.0, [&run] { ++run; }, &script));
  f.queue->RunGuiEvents();
  EXPECT_EQ(run, CTimedEventQueue::kRunLimit + 5);
  EXPECT_EQ(f.owner.halted.size(), 1u);
}

TEST(TimedEventQueue, SelfRepostingEventsCannotHangARun) {
  QueueFixture f;
  int runs = 0;
  std::function<void()> repost;
  repost = [&] {
    ++runs;
    f.queue->Post(new CActionEvent(0.0, repost));  // due at once, forever
  };
  f.queue->Post(new CActionEvent(0.0, repost));
  f.Block(1);
  EXPECT_EQ(runs, CTimedEventQueue::kRunLimit);  // the run ends once it reached the limit
  EXPECT_EQ(f.queue->GetRealTimeCount(), 1u);     // the last re-post waits for the next run
  f.Block(1);
  EXPECT_EQ(runs, 2 * CTimedEventQueue::kRunLimit);
  f.queue->Clear();
}

TEST(TimedEventQueue, CancelEventsDropsEventsOfTheInstanceFromBothHeaps) {
  QueueFixture f;
  CRecordingDisposer disposer;
  CEventSink a, b;
  auto* forA = f.Event(1.0, "a");
  forA->SetTarget(&a);
  auto* scriptForA = f.Event(1.0, "a2");
  scriptForA->SetTarget(&a);
  scriptForA->SetReleaseOnScriptThread(true);
  auto* guiForA = f.Event(1.0, "ga");
  guiForA->SetTarget(&a);
  auto* forB = f.Event(1.0, "b");
  forB->SetTarget(&b);
  f.queue->Post(forA);
  f.queue->Post(scriptForA);
  f.queue->PostGui(guiForA);
  f.queue->Post(forB);
  f.queue->CancelEvents(&a, false);
  EXPECT_EQ(f.queue->GetRealTimeCount(), 1u);
  EXPECT_EQ(f.queue->GetGuiCount(), 0u);
  ASSERT_EQ(disposer.received.size(), 1u);  // the script event went to the script thread
  EXPECT_EQ(disposer.received[0], scriptForA);
  f.queue->CancelEvents(&b, true);
  EXPECT_EQ(f.queue->GetRealTimeCount(), 0u);
}

TEST(TimedEventQueue, StopEmptiesBothHeapsAndDisposesOfEveryEvent) {
  CRecordingDisposer disposer;
  int destroyed = 0;
  {
    QueueFixture f;
    for (int i = 0; i < 3; ++i) {
      auto* e = f.Event(1.0, "x");
      e->destroyed = &destroyed;
      f.queue->Post(e);
    }
    auto* scriptEvent = f.Event(1.0, "s");
    scriptEvent->SetReleaseOnScriptThread(true);
    f.queue->PostGui(scriptEvent);
    f.queue->Stop();
    EXPECT_EQ(f.queue->GetRealTimeCount(), 0u);
    EXPECT_EQ(f.queue->GetGuiCount(), 0u);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(disposer.received.size(), 1u);
  }
}

TEST(TimedEventQueue, StopWaitsForARunningTick) {
  CVirtualClock clock;
  CRecordingOwner owner;
  CTimedEventQueue::Options options;
  options.clock = &clock;
  options.tickThread = true;
  CTimedEventQueue queue(&owner, options);
  std::atomic<bool> started{false}, finished{false};
  queue.Post(new CActionEvent(0.0, [&] {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    finished = true;
  }));
  clock.Advance(10);
  ASSERT_TRUE(twtest::WaitUntil([&] { return started.load(); }));
  queue.Stop();
  EXPECT_TRUE(finished.load());  // well past the 100 ms a bounded wait would give
  EXPECT_FALSE(queue.HasTickThread());
}

TEST(TimedEventQueue, TickHoldsTheAudioLockAndGivesWayToStop) {
  CVirtualClock clock;
  CRecordingOwner owner;
  CTimedEventQueue::Options options;
  options.clock = &clock;
  options.tickThread = true;
  auto queue = std::make_unique<CTimedEventQueue>(&owner, options);
  std::atomic<int> ran{0};
  {
    CSingleLock audio(&GlobalAudioLock(), true);
    queue->Post(new CActionEvent(0.0, [&] { ran = 1; }));
    clock.Advance(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(ran.load(), 0);  // no component code while a block holds the lock
  }
  EXPECT_TRUE(twtest::WaitUntil([&] { return ran.load() != 0; }));
  EXPECT_EQ(ran.load(), 1);
  {
    // Stop while holding the audio lock: the waiting tick gives way instead of deadlocking.
    CSingleLock audio(&GlobalAudioLock(), true);
    queue->Post(new CActionEvent(0.0, [] {}));
    clock.Advance(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue->Stop();
  }
  EXPECT_EQ(queue->GetRealTimeCount(), 0u);
}

namespace {

class CFakeStage : public IBlockOutputStage {
 public:
  bool IsReady() override { return ready; }
  void RunFrames(int first, int count, int) override { runs.push_back({first, count}); }
  void DeliverBlock(void*, int frames, int) override { delivered += frames; }
  bool ready = true;
  std::vector<std::pair<int, int>> runs;
  int delivered = 0;
};

}  // namespace

TEST(TimedEventQueue, AsioBlockNotifiesEndPointsAndZeroesBuffersWhenInactive) {
  QueueFixture f;
  CFakeStage stage;
  f.owner.asio = &stage;
  float left[4] = {1, 1, 1, 1}, right[4] = {1, 1, 1, 1};
  float* buffers[2] = {left, right};
  f.queue->Post(f.Event(0.002, "e"));
  f.queue->RunForAsioBlock(buffers, 4, 2);
  EXPECT_EQ(f.owner.calls, (std::vector<std::string>{"start", "events done"}));
  EXPECT_EQ(stage.runs, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 2}}));
  EXPECT_EQ(stage.delivered, 4);
  EXPECT_EQ(left[0], 1.0f);  // an active block leaves the driver buffers to the stage

  stage.ready = false;
  stage.runs.clear();
  f.queue->RunForAsioBlock(buffers, 4, 2);
  EXPECT_TRUE(stage.runs.empty());
  for (float v : left) EXPECT_EQ(v, 0.0f);
  for (float v : right) EXPECT_EQ(v, 0.0f);

  int16_t pcm[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  f.queue->RunForDirectSoundBlock(pcm, 4);  // no DirectSound stage: silence
  for (int16_t v : pcm) EXPECT_EQ(v, 0);
}

TEST(TimedEvents, ClassesAndExecuteThroughTheTarget) {
  CEventSink sink;
  CTimedEventMIDI midi(&sink);
  EXPECT_EQ(midi.GetTypeCode(), TET_Midi);
  EXPECT_EQ(midi.GetTypeName(), CString("MIDI"));
  EXPECT_EQ(midi.GetMidiMessage()->GetStatus(), 0);
  EXPECT_EQ(midi.GetTime(), 0.0);
  midi.SetIndex(3);
  midi.Execute();
  EXPECT_EQ(sink.received, (std::vector<std::pair<int, int>>{{TET_Midi, 3}}));

  CTimedEventString text(&sink);
  EXPECT_EQ(text.GetTypeCode(), TET_String);
  EXPECT_EQ(text.GetTypeName(), CString("String"));
  text.SetValue("posted");
  text.SaveValue();
  text.SetValue("changed by a receiver");
  text.RestoreValue();
  EXPECT_EQ(text.GetValue(), CString("posted"));
  EXPECT_GT(text.GetSerial(), midi.GetSerial());

  CTimedEventBase nothing;
  EXPECT_EQ(nothing.GetTypeName(), CString("None"));
  nothing.Execute();  // no target, no source: a no-op
}

TEST(TimedEventQueue, AnEventThatThrowsLeavesTheTickThreadAndTheAudioLockUsable) {
  twtest::DebugCapture capture;
  CVirtualClock clock;
  CRecordingOwner owner;
  CTimedEventQueue::Options options;
  options.clock = &clock;
  options.tickThread = true;
  CTimedEventQueue queue(&owner, options);
  std::atomic<int> after{0};
  queue.Post(new CActionEvent(0.0, [] { throw std::runtime_error("component failure"); }));
  queue.Post(new CActionEvent(0.001, [&after] { ++after; }));
  clock.Advance(10);
  EXPECT_TRUE(twtest::WaitUntil([&] { return after.load() != 0; }, twtest::kWaitDeadline, [&] { clock.Advance(10); }));
  EXPECT_EQ(after.load(), 1);
  EXPECT_NE(capture.Text().find("component failure"), std::string::npos);
  EXPECT_FALSE(HeldElsewhereBy(GlobalAudioLock()));
  queue.Stop();
}

TEST(TimedEventQueue, AnIdleTickThreadSleepsButTheClockAndAPostedEventKeepWallClockTime) {
  CVirtualClock clock;
  CRecordingOwner owner;
  CTimedEventQueue::Options options;
  options.clock = &clock;
  options.tickThread = true;
  CTimedEventQueue queue(&owner, options);
  // Nothing queued: the clock reads as the ticks would have moved it, 700 ms on.
  clock.Advance(700);
  EXPECT_TRUE(twtest::WaitUntil([&] { return std::abs(queue.GetClock() - 0.700) < 1e-9; }));
  // An event posted for 300 ms from now waits for them (a clock left behind would run it at once).
  std::atomic<int> ran{0};
  queue.Post(new CActionEvent(queue.GetClock() + 0.300, [&ran] { ++ran; }));
  clock.Advance(290);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a few ticks of the woken thread
  EXPECT_EQ(ran.load(), 0);
  clock.Advance(10);
  EXPECT_TRUE(twtest::WaitUntil([&] { return ran.load() != 0; }));
  // Empty again, asleep again: the clock still follows, and a block starts from it.
  clock.Advance(500);
  EXPECT_TRUE(twtest::WaitUntil([&] { return std::abs(queue.GetClock() - 1.500) < 1e-9; }));
  RunRecordedBlock(queue, owner, 10);
  EXPECT_NEAR(queue.GetClock(), 1.510, 1e-9);
  // A device starts driving: the clock goes on from where the ticks had moved it.
  clock.Advance(300);
  queue.SetAudioDriven(true);
  clock.Advance(100);
  EXPECT_NEAR(queue.GetClock(), 1.810, 1e-9);
  RunRecordedBlock(queue, owner, 10);
  EXPECT_NEAR(queue.GetClock(), 1.820, 1e-9);
  queue.Stop();
}
