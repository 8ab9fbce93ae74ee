// Window-less timers and central tickers, driven by the UI loop on its virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/Locks.h"

#include "platform/ui/window/Application.h"
#include "platform/ui/window/UiLoop.h"
#include "engine/runtime/CentralTicker.h"
#include "platform/ui/window/WindowsTimer.h"
#include "tests/support/ChildTest.h"

namespace {

// Gives each test a loop in manual mode whose virtual clock starts at 0, so timers fire only when
// Advance moves the clock. It also holds an application object, without which owners are not
// called (see NothingRunsWithoutAnApplicationObject).
class TimerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed start is fatal: gtest then skips the test body, so no test runs against a loop in
    // some other mode.
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    WindowsTimersBusy = false;
  }
  void TearDown() override {
    // The central tickers, the loop, the timer list and the busy flag are shared by the whole
    // process. The tickers go first, while the loop still runs, because each may own a timer in
    // it.
    IWindowsTicker10::DestroyCentral();
    IWindowsTicker25::DestroyCentral();
    IWindowsTicker40::DestroyCentral();
    UiLoop::Instance().Stop();
    ResetWindowsTimerList();
    WindowsTimersBusy = false;
  }
  size_t Advance(uint64_t ms) { return UiLoop::Instance().AdvanceBy(ms); }
  // As a member it is built before SetUp and destroyed after TearDown, so it exists for as long as
  // the loop is in use.
  CWinApp m_app;
};

// A plain int is enough here: with a manual loop OnTimer runs inside the advancing call, on the
// test's own thread.
class CountingOwner : public IWindowsTimer {
 public:
  void OnTimer() override { ++ticks; }
  int ticks = 0;
};

TEST_F(TimerFixture, WindowsTimerTicksItsOwnerUntilDestroyed) {
  CountingOwner owner;
  auto* timer = new CWindowsTimer(10, &owner);
  ASSERT_NE(timer->m_timerId, 0u);
  EXPECT_EQ(LiveWindowsTimers().size(), 1u);
  // Periods of 10 ms end at 10, 20 and 30. The 5 ms left over give no tick, hence 3.
  Advance(35);
  EXPECT_EQ(owner.ticks, 3);
  delete timer;
  EXPECT_TRUE(LiveWindowsTimers().empty());
  // Both records of the timer must go: its entry in the list of live timers and the loop's own
  // timer. A loop timer left behind would go on sending messages for an id without an owner.
  EXPECT_EQ(UiLoop::Instance().TimerCount(), 0u);
  Advance(50);
  EXPECT_EQ(owner.ticks, 3);
}

TEST_F(TimerFixture, MessageForAnUnknownIdKillsThatTimer) {
  UINT_PTR stray = SetTimer(nullptr, 0, 10, WindowsTimerProc);  // belongs to no CWindowsTimer
  ASSERT_TRUE(UiLoop::Instance().HasTimer(static_cast<uint32_t>(stray)));
  // One period is enough: the first message finds no live timer with this id, and the procedure
  // kills the timer instead of ignoring it.
  Advance(10);
  EXPECT_FALSE(UiLoop::Instance().HasTimer(static_cast<uint32_t>(stray)));
}

TEST_F(TimerFixture, BusyFlagSilencesOwnersAndKillsNothing) {
  CountingOwner owner;
  // Declared after its owner, so it is destroyed first and never holds a pointer to an owner that
  // is gone.
  CWindowsTimer timer(10, &owner);
  UINT_PTR stray = SetTimer(nullptr, 0, 10, WindowsTimerProc);
  {
    CWindowsTimersBusyScope busy;
    EXPECT_TRUE(WindowsTimersBusy);
    // Three periods pass for both timers. The stray survives them although its first message would
    // normally kill it, so the flag must be tested before an unknown id is acted on.
    Advance(30);
    EXPECT_EQ(owner.ticks, 0);
    EXPECT_TRUE(UiLoop::Instance().HasTimer(static_cast<uint32_t>(stray)));
  }
  EXPECT_FALSE(WindowsTimersBusy) << "the scope restores the previous value";
  // Ticks missed while busy are not made up: the owner gets 1 for this period, not 4. The stray
  // now meets the normal rule and goes.
  Advance(10);
  EXPECT_EQ(owner.ticks, 1);
  EXPECT_FALSE(UiLoop::Instance().HasTimer(static_cast<uint32_t>(stray)));
}

// A timer still alive when the process ends, held by a static object made after the UI loop and
// before the first timer (as the start-up makes the central tickers), leaves the list of live
// timers while static objects are destroyed without touching a list that is gone.
TW_CHILD_TEST(WindowsTimerExit, ATimerHeldByAStaticLeavesTheListAtExit) {
  // Static objects are destroyed in reverse order of construction. This call makes the loop older
  // than the holder below, so the loop is still there when the held timer is destroyed at exit.
  UiLoop::Instance();
  static CountingOwner owner;
  static std::unique_ptr<CWindowsTimer> held;
  held = std::make_unique<CWindowsTimer>(10, &owner);
  EXPECT_EQ(LiveWindowsTimers().size(), 1u);
}

TEST(WindowsTimerExitTest, ATimerHeldByAStaticLeavesTheListAtExit) {
  // The behaviour under test comes after the child's body has returned, so it needs a process that
  // ends. Both names must match those given to TW_CHILD_TEST above.
  twtest::RunChildTest("WindowsTimerExit", "ATimerHeldByAStaticLeavesTheListAtExit");
}

TEST(WindowsTimerNoAppTest, NothingRunsWithoutAnApplicationObject) {
  // This test does without the fixture, whose m_app would be an application object. One left over
  // from elsewhere would let the owner tick and make the final check meaningless.
  ASSERT_EQ(AfxGetApp(), nullptr);
  UiLoop::Instance().StartManual(0);
  CountingOwner owner;
  {
    CWindowsTimer timer(10, &owner);
    UiLoop::Instance().AdvanceBy(30);
  }
  EXPECT_EQ(owner.ticks, 0);
  UiLoop::Instance().Stop();
}

// Timers made and destroyed on several threads while the UI thread runs them: the list of live
// timers stays whole, and a timer destroyed under its guard is not called after its destructor,
// even when its tick already waited for the guard.
TEST(WindowsTimerThreadsTest, TimersComeAndGoOnOtherThreadsWhileTheUiThreadRunsThem) {
  CWinApp app;
  WindowsTimersBusy = false;
  ASSERT_TRUE(UiLoop::Instance().StartThread());
  // The test reads calls without the guard while the UI thread raises it, so it is atomic.
  struct Owner : IWindowsTimer {
    void OnTimer() override {
      // A tick that sees gone set has run after the destructor of its timer, since the flag is
      // raised only after the reset.
      if (gone) ++late;
      ++calls;
    }
    std::atomic<int> calls{0};
    bool gone = false;  // written and read under the guard
    std::atomic<int> late{0};
  };
  constexpr int kThreads = 4, kRounds = 30, kTimersPerRound = 3;
  std::atomic<int> missed{0};
  // A deque keeps references to its elements valid when it grows at the end, and timers hold such
  // pointers. The owners also outlive all timers, so their counters can be read after the join.
  // Each thread uses only its own element, so the outer vector needs no lock.
  std::vector<std::deque<Owner>> owners(kThreads);
  // A guard outlives every tick of its timers: these go after the UI thread has stopped.
  std::vector<CMutex> guards(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CMutex& guard = guards[static_cast<size_t>(t)];
      for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<CWindowsTimer>> timers;
        std::vector<Owner*> mine;
        for (int k = 0; k < kTimersPerRound; ++k) {
          Owner& owner = owners[static_cast<size_t>(t)].emplace_back();
          mine.push_back(&owner);
          // A tick needs this guard, so it cannot reach the owner until the timer is fully built
          // and stored.
          CSingleLock hold(&guard, true);
          timers.push_back(std::make_unique<CWindowsTimer>(10, &owner, &guard));
        }
        // Every other round the timers go while they tick, the others before their first tick.
        if (round % 2 == 1) {
          // The deadline turns a timer that never ticks into a counted failure instead of a hang.
          // Only the first timer of the round is waited for; the others may have ticked or not.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (mine.front()->calls.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
          if (mine.front()->calls.load() == 0) ++missed;
        }
        // Held over both steps, so no tick can come between the destruction of a timer and the
        // raising of its flag. A tick already waiting for the guard gets it only when both are
        // done.
        CSingleLock hold(&guard, true);
        for (size_t k = 0; k < timers.size(); ++k) {
          timers[k].reset();
          mine[k]->gone = true;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  UiLoop::Instance().Stop();
  EXPECT_EQ(missed.load(), 0) << "timers made on other threads tick on the UI thread";
  EXPECT_TRUE(LiveWindowsTimers().empty());
  int calls = 0;
  for (const auto& list : owners) {
    for (const Owner& owner : list) {
      EXPECT_EQ(owner.late.load(), 0) << "a destroyed timer was called";
      calls += owner.calls.load();
    }
  }
  // Each thread has 15 odd rounds of its 30, and each of these waits for at least one tick: 4 * 30
  // / 2 = 60 is the lower bound. Ticks in even rounds only add to it.
  EXPECT_GE(calls, kThreads * kRounds / 2);
  ResetWindowsTimerList();
}

// Writes its name to a shared log, so the order of ticks across subscribers can be checked. The
// optional hook runs after the entry is made, which lets a test change the subscriptions in the
// middle of a tick.
class Ticker : public IWindowsTicker25 {
 public:
  Ticker(std::vector<std::string>* log, const char* name, CSynth* engine = nullptr)
      : IWindowsTicker25(engine), m_log(log), m_name(name) {}
  void OnTick() override {
    m_log->push_back(m_name);
    if (onTick) onTick();
  }
  std::function<void()> onTick;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

// The central ticker owns one timer for all its subscribers: the first subscription creates it and
// the departure of the last destroys it.
TEST_F(TimerFixture, TickerTimerRunsExactlyWhileSubscribed) {
  std::vector<std::string> log;
  Ticker a(&log, "a"), b(&log, "b");
  auto& central = IWindowsTicker25::Central();
  EXPECT_FALSE(central.HasTimer());
  central.Subscribe(&a);
  EXPECT_TRUE(central.HasTimer());
  EXPECT_EQ(LiveWindowsTimers().size(), 1u);
  central.Subscribe(&b);
  EXPECT_EQ(LiveWindowsTimers().size(), 1u) << "a second subscriber starts no second timer";
  EXPECT_EQ(LiveWindowsTimers().front()->m_period, 25);
  // Two periods of 25 ms pass, and within each the subscribers are called in the order in which
  // they subscribed.
  Advance(50);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b"}));
  central.Unsubscribe(&a);
  central.Unsubscribe(&b);
  EXPECT_FALSE(central.HasTimer());
  EXPECT_TRUE(LiveWindowsTimers().empty());
  log.clear();
  Advance(100);
  EXPECT_TRUE(log.empty());
  central.Subscribe(&b);
  EXPECT_TRUE(central.HasTimer()) << "a later subscription starts a new timer";
  Advance(25);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  central.Unsubscribe(&b);
}

// Subscriptions are neither merged nor counted: each call adds an entry, while a single
// Unsubscribe removes every entry of that ticker, and with them the timer.
TEST_F(TimerFixture, DoubleSubscriptionTicksTwiceUntilUnsubscribed) {
  std::vector<std::string> log;
  Ticker a(&log, "a");
  auto& central = IWindowsTicker25::Central();
  central.Subscribe(&a);
  central.Subscribe(&a);
  Advance(25);
  EXPECT_EQ(log.size(), 2u);
  central.Unsubscribe(&a);
  EXPECT_TRUE(central.Subscribers().empty());
  EXPECT_FALSE(central.HasTimer());
}

TEST_F(TimerFixture, SubscriberLeavingDuringATickIsNotTickedAgain) {
  std::vector<std::string> log;
  Ticker a(&log, "a"), b(&log, "b"), c(&log, "c");
  auto& central = IWindowsTicker25::Central();
  a.onTick = [&] { central.Unsubscribe(&b); };
  c.onTick = [&] {
    central.Unsubscribe(&a);
    central.Unsubscribe(&c);  // the last one leaves: the timer goes while it ticks
  };
  central.Subscribe(&a);
  central.Subscribe(&b);
  central.Subscribe(&c);
  // In this one tick a removes b before its turn, so b is skipped. Then c removes a and itself,
  // which destroys the timer from inside its own callback. The walk over the subscribers must
  // survive both changes.
  Advance(25);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  EXPECT_FALSE(central.HasTimer());
  Advance(100);
  EXPECT_EQ(log.size(), 2u);
}

// Kept at namespace scope because the lock hooks are plain functions that receive nothing but the
// engine.
std::vector<std::string> g_lockLog;
void LockEngine(CSynth* e) { g_lockLog.push_back("lock " + std::to_string(reinterpret_cast<uintptr_t>(e))); }
void UnlockEngine(CSynth* e) { g_lockLog.push_back("unlock " + std::to_string(reinterpret_cast<uintptr_t>(e))); }

// Each subscriber ticks holding its own engine's mutex, taken once for a run of one engine.
TEST_F(TimerFixture, TickHoldsEachSubscribersEngine) {
  g_lockLog.clear();
  SetTickerEngineLock(LockEngine, UnlockEngine);
  // These are not objects, only distinct addresses. The hooks print them as decimal numbers and
  // never follow them, so 0x10 shows up as 16 and 0x20 as 32.
  auto* engine1 = reinterpret_cast<CSynth*>(uintptr_t{0x10});
  auto* engine2 = reinterpret_cast<CSynth*>(uintptr_t{0x20});
  std::vector<std::string> log;
  Ticker a(&log, "a", engine1), a2(&log, "a2", engine1), b(&log, "b", engine2), none(&log, "none");
  a.onTick = [&] { g_lockLog.push_back("tick a"); };
  a2.onTick = [&] { g_lockLog.push_back("tick a2"); };
  b.onTick = [&] { g_lockLog.push_back("tick b"); };
  auto& central = IWindowsTicker25::Central();
  central.Subscribe(&a);
  central.Subscribe(&a2);
  central.Subscribe(&b);
  Advance(25);
  // The first engine is released before the second is taken, so the tick never holds two engines
  // at once.
  EXPECT_EQ(g_lockLog, (std::vector<std::string>{"lock 16", "tick a", "tick a2", "unlock 16", "lock 32", "tick b",
                                                 "unlock 32"}));
  central.Unsubscribe(&a);
  central.Unsubscribe(&a2);
  central.Unsubscribe(&b);
  g_lockLog.clear();
  central.Subscribe(&none);  // no engine: no lock
  Advance(25);
  EXPECT_TRUE(g_lockLog.empty());
  central.Unsubscribe(&none);
  // The hooks are global: left in place, they would also be called for the tickers of later tests.
  SetTickerEngineLock(nullptr, nullptr);
}

// Tickers subscribe and leave on several threads while the UI thread ticks them, each leaving
// under its engine's mutex (here a mutex stands in for each engine): the subscriber list stays
// whole and a ticker that has left is never ticked again.
void LockStandIn(CSynth* e) { reinterpret_cast<CMutex*>(e)->Lock(); }
// The pointer must really be a CMutex, as the tickers below pass it. With these hooks set, no
// ticker of a real engine may tick.
void UnlockStandIn(CSynth* e) { reinterpret_cast<CMutex*>(e)->Unlock(); }

TEST(CentralTickerThreadsTest, SubscribersComeAndGoOnOtherThreadsWhileTheUiThreadTicks) {
  CWinApp app;
  WindowsTimersBusy = false;
  SetTickerEngineLock(LockStandIn, UnlockStandIn);
  ASSERT_TRUE(UiLoop::Instance().StartThread());
  struct Counted : IWindowsTicker10 {
    explicit Counted(CMutex* engine) : IWindowsTicker10(reinterpret_cast<CSynth*>(engine)) {}
    void OnTick() override {
      if (gone) ++late;
      ++ticks;
    }
    std::atomic<int> ticks{0};
    bool gone = false;  // under the stand-in engine's mutex
    std::atomic<int> late{0};
  };
  constexpr int kThreads = 4, kRounds = 30;
  std::vector<CMutex> engines(kThreads);
  std::vector<std::deque<Counted>> tickers(kThreads);
  std::atomic<int> missed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      CMutex& engine = engines[static_cast<size_t>(t)];
      for (int round = 0; round < kRounds; ++round) {
        // The ticker is complete before it is subscribed, since a tick may follow at once on the
        // UI thread. The deque keeps its address fixed while later ones are added.
        Counted& ticker = tickers[static_cast<size_t>(t)].emplace_back(&engine);
        IWindowsTicker10::Central().Subscribe(&ticker);
        if (round % 2 == 1) {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (ticker.ticks.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
          if (ticker.ticks.load() == 0) ++missed;
        }
        // The UI thread ticks this subscriber under the same mutex, so none of its ticks is
        // running here, and gone is set before another could start.
        CSingleLock hold(&engine, true);
        IWindowsTicker10::Central().Unsubscribe(&ticker);
        ticker.gone = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  UiLoop::Instance().Stop();
  // Removed only after the loop has stopped, so no tick can take a mutex through one hook and then
  // find the other one missing.
  SetTickerEngineLock(nullptr, nullptr);
  EXPECT_EQ(missed.load(), 0) << "subscribers of other threads tick on the UI thread";
  EXPECT_TRUE(IWindowsTicker10::Central().Subscribers().empty());
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());
  for (const auto& list : tickers)
    for (const Counted& ticker : list) EXPECT_EQ(ticker.late.load(), 0) << "a ticker was ticked after it left";
  IWindowsTicker10::DestroyCentral();
  ResetWindowsTimerList();
}

TEST_F(TimerFixture, ThreePeriodsTickAtTheirOwnRates) {
  struct Count : IWindowsTicker10 {
    void OnTick() override { ++n; }
    int n = 0;
  } ten;
  struct Count40 : IWindowsTicker40 {
    void OnTick() override { ++n; }
    int n = 0;
  } forty;
  IWindowsTicker10::Central().Subscribe(&ten);
  IWindowsTicker40::Central().Subscribe(&forty);
  // Each period has a central ticker with a timer of its own, so the rates are independent: 200 /
  // 10 = 20 ticks and 200 / 40 = 5.
  Advance(200);
  EXPECT_EQ(ten.n, 20);
  EXPECT_EQ(forty.n, 5);
  // The counters are locals and die before TearDown, so they must leave first or the central
  // tickers would keep dangling pointers.
  IWindowsTicker10::Central().Unsubscribe(&ten);
  IWindowsTicker40::Central().Unsubscribe(&forty);
}

}  // namespace
