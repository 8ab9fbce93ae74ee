/*
 * Drives tickers of three periods (10, 25 and 40 ms) by hand, on a manual UI loop and a virtual
 * clock, and counts what each period brings. Tickers of one period share a central ticker, which
 * holds a timer only while something subscribes to it; the tests watch that timer appear and go
 * with construction, removal, undo and closing. A tick runs under the mutex of the ticker's own
 * engine, which is probed from a second thread. Redraws deferred during MIDI input use the 10 ms
 * ticker as well. The fixture must install its queue options before a test builds an engine, so
 * engines are made in the test bodies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <memory>

#include "engine/modules/InstCustom.h"
#include "engine/synth/InstTicker.h"
#include "engine/synth/Synth.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/WindowsTimer.h"
#include "tests/engine/synth/EngineTestSupport.h"

namespace {

class TickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults are process-wide, so they are kept here and put back in TearDown for the tests
    // of other fixtures.
    m_saved = CTimedEventQueue::DefaultOptions();
    CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  }
  void TearDown() override {
    // Central tickers are built on first use; the tests after this one start without them.
    IWindowsTicker10::DestroyCentral();
    IWindowsTicker25::DestroyCentral();
    IWindowsTicker40::DestroyCentral();
    // The loop stops only after the central tickers are gone, since their timers are driven by it.
    UiLoop::Instance().Stop();
    CTimedEventQueue::DefaultOptions() = m_saved;
  }
  // Time stands still between calls: ticks happen inside this call and on the calling thread's
  // demand, so counts can be compared exactly.
  size_t Advance(uint64_t ms) { return UiLoop::Instance().AdvanceBy(ms); }

  CVirtualClock clock;

 private:
  CTimedEventQueue::Options m_saved;
  CWinApp m_app;  // window-less timers call their owners only while an application exists
};

// The question is put from a second thread, because a try_lock on the thread that may own the
// mutex could not tell ownership from a free mutex. get() waits for the answer, so it describes
// the moment of the call.
bool HeldElsewhere(CMutex& mutex) {
  return std::async(std::launch::async, [&mutex] {
           if (!mutex.try_lock()) return true;
           mutex.unlock();
           return false;
         }).get();
}

// Counts ticks in place of the base class's own OnTick, so these tickers raise no trigger. With a
// mutex in watched, each tick also notes whether that mutex is held; a later tick overwrites the
// earlier answer.
template <typename Base>
class CCountingTicker : public Base {
 public:
  CCountingTicker(uint16_t type, CInstCustom* parent) : Base(type, nullptr, parent, 0, 0) {}
  void OnTick() override {
    ++ticks;
    if (watched) watchedHeld = HeldElsewhere(*watched);
  }
  int ticks = 0;
  CMutex* watched = nullptr;
  bool watchedHeld = false;
};

// Counts the redraws carried out, as opposed to those requested, which is how the tests tell an
// immediate redraw from a deferred or dropped one.
class CRedrawCounter : public CInstDrawRedraw {
 public:
  explicit CRedrawCounter(CInstCustom* parent) : CInstDrawRedraw(132, nullptr, parent, 0, 0) {}
  void Redraw() override { ++redraws; }
  int redraws = 0;
};

// Switches the process-wide run mode for one scope. The old mode is read in the initializer list,
// before the body changes it.
class ScopedRunMode {
 public:
  explicit ScopedRunMode(ERunMode mode) : m_previous(RunMode) { SetRunMode(mode); }
  ~ScopedRunMode() { SetRunMode(m_previous); }

 private:
  ERunMode m_previous;
};

}  // namespace

TEST_F(TickerTest, OneTimerPerPeriodExactlyWhileItHasSubscribers) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  auto& central25 = IWindowsTicker25::Central();
  auto first = std::make_unique<CCountingTicker<CInstTicker25>>(459, root);
  EXPECT_TRUE(central25.HasTimer());
  auto second = std::make_unique<CCountingTicker<CInstTicker25>>(459, root);
  auto ten = std::make_unique<CCountingTicker<CInstTicker10>>(460, root);
  EXPECT_TRUE(IWindowsTicker10::Central().HasTimer());
  // 50 ms hold the 25 ms period twice and the 10 ms period five times; both 25 ms tickers get each
  // of the two ticks.
  Advance(50);
  EXPECT_EQ(first->ticks, 2);
  EXPECT_EQ(second->ticks, 2);
  EXPECT_EQ(ten->ticks, 5);
  // The second subscriber keeps the shared timer alive; only when it goes too does the 25 ms timer
  // end, while the 10 ms one is not touched.
  first.reset();
  EXPECT_TRUE(central25.HasTimer());
  second.reset();
  EXPECT_FALSE(central25.HasTimer());
  EXPECT_TRUE(IWindowsTicker10::Central().HasTimer());
  ten.reset();
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());
}

// Uses the real OnTick of the 40 ms ticker, so the engine's trigger counter shows the ticks: 80 ms
// raise it by 2.
TEST_F(TickerTest, TickerPrimitiveFiresANewTriggerIdUnderTheEngineMutex) {
  CSynth engine;
  CInstTicker40 ticker(181, nullptr, engine.GetRootModule(), 0, 0);
  ASSERT_EQ(ticker.GetOutputCount(), 1);
  const TriggerId before = engine.GetTriggerCounter();
  Advance(80);
  EXPECT_EQ(engine.GetTriggerCounter(), before + 2);
  EXPECT_FALSE(ticker.IsClosePending());

  // A second ticker looks at the engine mutex from inside its tick, where it must be found taken.
  CCountingTicker<CInstTicker40> watcher(181, engine.GetRootModule());
  watcher.watched = &engine.GetEngineMutex();
  Advance(40);
  EXPECT_TRUE(watcher.watchedHeld);
}

TEST_F(TickerTest, RemovalUndoAndCloseRuleTheSubscription) {
  CSynth engine;
  CCountingTicker<CInstTicker25> ticker(459, engine.GetRootModule());
  // Detaching ends the subscription although the object lives on, so 50 ms bring no tick.
  ticker.DetachLinks();
  Advance(50);
  EXPECT_EQ(ticker.ticks, 0);
  ticker.ReattachLinks();  // undo of the deletion
  Advance(50);
  EXPECT_EQ(ticker.ticks, 2);
  // The 25 ms between removal and insertion are not counted. The total is 2 from before plus 1
  // after the insertion.
  ticker.OnRemove();
  Advance(25);
  ticker.OnInsert();
  Advance(25);
  EXPECT_EQ(ticker.ticks, 3);
  // Closing unsubscribes the ticker while it still exists, so the timer is gone before the
  // engine's destructor runs.
  engine.NotifyAboutToClose();
  EXPECT_FALSE(IWindowsTicker25::Central().HasTimer());
  Advance(50);
  EXPECT_EQ(ticker.ticks, 3);
}

TEST_F(TickerTest, TickerWithoutEngineWaitsForInsertion) {
  CSynth engine;
  // Without a parent there is no engine to tick under, so construction alone does not subscribe
  // it.
  CCountingTicker<CInstTicker25> loose(459, nullptr);
  Advance(50);
  EXPECT_EQ(loose.ticks, 0);
  // The parent has to be set before OnInsert, which then finds the engine through it and
  // subscribes.
  loose.SetParent(engine.GetRootModule());
  loose.OnInsert();
  Advance(25);
  EXPECT_EQ(loose.ticks, 1);
  EXPECT_EQ(loose.GetTickerEngine(), &engine);
}

TEST_F(TickerTest, NoTicksWhileTimersAreBusy) {
  CSynth engine;
  CCountingTicker<CInstTicker10> ticker(460, engine.GetRootModule());
  {
    // Ticks that fall into the busy scope are lost, not saved up: 100 ms give none, and the next
    // 10 ms give 1 rather than 11.
    CWindowsTimersBusyScope busy;
    Advance(100);
  }
  EXPECT_EQ(ticker.ticks, 0);
  Advance(10);
  EXPECT_EQ(ticker.ticks, 1);
}

// Two instances' tickers on one central ticker: each ticks under its own engine's mutex alone, so
// that a host thread holding the other engine's mutex does not meet it.
TEST_F(TickerTest, TwoEnginesTickEachUnderItsOwnMutex) {
  CSynth a, b;
  CCountingTicker<CInstTicker40> first(181, a.GetRootModule());
  CCountingTicker<CInstTicker40> second(181, b.GetRootModule());
  // Both tickers watch the mutex of b. Only the tick of the ticker that belongs to b may find it
  // held.
  second.watched = &b.GetEngineMutex();
  first.watched = &b.GetEngineMutex();
  Advance(40);
  EXPECT_TRUE(second.watchedHeld);
  EXPECT_FALSE(first.watchedHeld);
  // The same question with the mutex of a, so that the answers must swap.
  second.watched = &a.GetEngineMutex();
  first.watched = &a.GetEngineMutex();
  Advance(40);
  EXPECT_FALSE(second.watchedHeld);
  EXPECT_TRUE(first.watchedHeld);
}

TEST_F(TickerTest, RedrawsWaitForTheTickWhileMidiInputIsDispatched) {
  CSynth engine;
  CRedrawCounter redraw(engine.GetRootModule());
  // Ticked only while a redraw waits: at rest nothing is timed.
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());
  redraw.RequestRedraw();
  EXPECT_EQ(redraw.redraws, 1);  // at once
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());
  {
    CMidiInputActiveScope midi;
    redraw.RequestRedraw();
    EXPECT_EQ(redraw.redraws, 1);
    EXPECT_TRUE(redraw.IsRedrawPending());
    // A request made while one is pending joins it. The tick below brings the count from 1 to 2,
    // not to 3.
    redraw.RequestRedraw();
  }
  EXPECT_TRUE(IWindowsTicker10::Central().HasTimer());
  // Leaving the MIDI scope does not redraw by itself; the waiting redraw is done by the next tick,
  // after which the timer is given up.
  Advance(10);
  EXPECT_EQ(redraw.redraws, 2);
  EXPECT_FALSE(redraw.IsRedrawPending());
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());

  engine.RaiseSuspend();
  redraw.RequestRedraw();  // dropped while suspended
  engine.LowerSuspend();
  // Lowering the suspension does not bring the dropped request back, so the count stays at 2.
  Advance(10);
  EXPECT_EQ(redraw.redraws, 2);
}

TEST_F(TickerTest, PluginDropsDeferredRedrawsWhileItsEditorIsClosed) {
  // Declared before the engine, so the plug-in mode lasts until the engine has been destroyed.
  ScopedRunMode plugin(ERunMode::Vst2Plugin);
  CSynth engine;
  CRedrawCounter redraw(engine.GetRootModule());
  {
    CMidiInputActiveScope midi;
    // With the editor closed the request is not kept at all: no timer starts and nothing stays
    // pending for a later opening.
    redraw.RequestRedraw();
  }
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());
  Advance(10);
  EXPECT_EQ(redraw.redraws, 0);
  EXPECT_FALSE(redraw.IsRedrawPending());
  engine.SetEditorOpen(true);
  {
    CMidiInputActiveScope midi;
    redraw.RequestRedraw();
  }
  Advance(10);
  EXPECT_EQ(redraw.redraws, 1);
}

namespace {

// A ticker that registers and unregisters a stream end point on every tick (audio lock inside
// the engine mutex).
class CEndPointTicker : public CInstTicker10, public IStreamEndPoint {
 public:
  // The parent must not be null, since the engine for the end point is read through it.
  explicit CEndPointTicker(CInstCustom* parent)
      : CInstTicker10(460, nullptr, parent, 0, 0), IStreamEndPoint(parent->GetSynth()) {}
  void OnTick() override {
    IStreamEndPoint::Register();
    IStreamEndPoint::Unregister();
    ++ticks;
  }
  void EndPointCompile(TriggerId, int, uint8_t*, int32_t*) override {}
  void EndPointAllocateOffsets(TriggerId, int32_t*) override {}
  void EndPointInit(TriggerId, CMonoSoundProcess*) override {}
  int ticks = 0;
};

}  // namespace

TEST_F(TickerTest, TicksAndParameterChangesShareTheLockOrder) {
  CSynth engine;
  CEndPointTicker ticker(engine.GetRootModule());
  std::atomic<bool> stop{false};
  std::atomic<int> changes{0};
  // Plays the host, taking engine and audio lock in a tight loop while the main thread ticks. If
  // the two sides took the locks in opposite orders, each could wait for the other and the test
  // would hang.
  std::thread host([&] {
    while (!stop) {
      CEngineAndAudioLock lock(&engine);  // a host parameter change
      ++changes;
    }
  });
  while (changes.load() == 0) std::this_thread::yield();
  // Starts only after the host thread has made its first change, so both really overlap. 200 steps
  // of 10 ms give exactly 200 ticks.
  for (int i = 0; i < 200; ++i) Advance(10);
  // Ten further changes after the last tick show that the host thread still gets its locks and was
  // not left waiting.
  const int during = changes.load();
  while (changes.load() < during + 10) std::this_thread::yield();
  stop = true;
  host.join();
  EXPECT_EQ(ticker.ticks, 200);
  EXPECT_GT(changes.load(), 0);
}
