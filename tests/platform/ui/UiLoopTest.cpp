// The UI thread loop: posted and synchronous work, timers on the virtual clock and on real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/UiThread.h"
#include "platform/ui/window/Timers.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(UiLoopManualTest, PostedWorkRunsInOrderOnTheDrivingThread) {
  UiLoop loop;
  ASSERT_TRUE(loop.StartManual(1000));
  EXPECT_EQ(GetUiThreadDispatcher(), &loop);
  EXPECT_TRUE(IsOnUiThread());
  bool otherThreadIsUi = true;
  std::thread([&] { otherThreadIsUi = IsOnUiThread(); }).join();
  EXPECT_FALSE(otherThreadIsUi);

  std::vector<int> order;
  loop.Post([&] { order.push_back(1); });
  std::thread([&] { RunOrPostToUiThread([&] { order.push_back(2); }); }).join();
  RunOrPostToUiThread([&] { order.push_back(0); });  // on the UI thread: runs at once
  EXPECT_EQ(order, (std::vector<int>{0}));
  loop.Post([&] { loop.Post([&] { order.push_back(3); }); });  // work posted by work runs in the same round
  EXPECT_EQ(loop.RunPending(), 4u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  loop.Stop();
  EXPECT_EQ(GetUiThreadDispatcher(), nullptr);
}

TEST(UiLoopManualTest, TimersFollowTheVirtualClock) {
  UiLoop loop;
  loop.StartManual(0);
  std::vector<uint64_t> ten, twentyFive;
  uint32_t a = loop.AddTimer(10, [&](uint32_t) { ten.push_back(loop.NowMs()); });
  loop.AddTimer(25, [&](uint32_t) { twentyFive.push_back(loop.NowMs()); });
  EXPECT_EQ(loop.RunPending(), 0u);
  loop.AdvanceBy(100);
  EXPECT_EQ(ten, (std::vector<uint64_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(twentyFive, (std::vector<uint64_t>{25, 50, 75, 100}));
  EXPECT_TRUE(loop.ChangeTimer(a, 40));  // restarts from now
  ten.clear();
  loop.AdvanceBy(80);
  EXPECT_EQ(ten, (std::vector<uint64_t>{140, 180}));
  EXPECT_TRUE(loop.RemoveTimer(a));
  EXPECT_FALSE(loop.RemoveTimer(a));
  EXPECT_EQ(loop.TimerCount(), 1u);
}

TEST(UiLoopManualTest, TimerMayRemoveItselfAndOthers) {
  UiLoop loop;
  loop.StartManual(0);
  int first = 0, second = 0;
  uint32_t other = 0;
  uint32_t self = loop.AddTimer(10, [&](uint32_t id) {
    ++first;
    loop.RemoveTimer(id);
    loop.RemoveTimer(other);
  });
  other = loop.AddTimer(10, [&](uint32_t) { ++second; });
  loop.AdvanceBy(50);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "removed before its turn in the same tick";
  EXPECT_FALSE(loop.HasTimer(self));
}

TEST(UiLoopManualTest, RunPendingCanBeBounded) {
  UiLoop loop;
  loop.StartManual(0);
  int ran = 0;
  for (int i = 0; i < 15; ++i) loop.Post([&] { ++ran; });
  EXPECT_EQ(loop.RunPending(10), 10u);
  EXPECT_EQ(ran, 10);
  EXPECT_EQ(loop.RunPending(), 5u);
}

TEST(UiLoopManualTest, FailingWorkDoesNotStopTheLoop) {
  UiLoop loop;
  loop.StartManual(0);
  bool after = false;
  loop.Post([] { throw std::runtime_error("boom"); });
  loop.Post([&] { after = true; });
  loop.RunPending();
  EXPECT_TRUE(after);
}

// Work that must not run inside another callback (a window's teardown) tells by the depth, which a
// throwing callback must not leave raised.
TEST(UiLoopManualTest, CallbackDepthCountsCallbacksRunInsideOthers) {
  UiLoop loop;
  loop.StartManual(0);
  std::vector<int> depths;
  const auto note = [&] { depths.push_back(loop.CallbackDepth()); };
  loop.Post([&] {
    note();
    loop.Post(note);
    loop.Post([] { throw std::runtime_error("boom"); });
    loop.RunPending();  // an inner run, as a handler's wait for waiting work
    note();
  });
  loop.AddTimer(10, [&](uint32_t id) {
    note();
    loop.RemoveTimer(id);
  });
  EXPECT_EQ(loop.CallbackDepth(), 0);
  loop.AdvanceBy(10);
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 1, 1}));
  EXPECT_EQ(loop.CallbackDepth(), 0);
}

TEST(UiLoopThreadTest, RunSyncRunsOnTheLoopThreadAndReturnsErrors) {
  UiLoop loop;
  ASSERT_TRUE(loop.StartThread());
  EXPECT_FALSE(loop.IsUiThread());
  std::thread::id ranOn;
  loop.RunSync([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_THROW(loop.RunSync([] { throw std::runtime_error("x"); }), std::runtime_error);
  // Nested synchronous work from the UI thread itself runs at once.
  int depth = 0;
  loop.RunSync([&] { loop.RunSync([&] { depth = 2; }); });
  EXPECT_EQ(depth, 2);
  loop.Stop();
  EXPECT_FALSE(loop.IsRunning());
}

// A modal loop ends as soon as its condition holds: work posted after that runs in the loop
// outside, not inside a dialog that has already ended.
TEST(UiLoopThreadTest, AModalLoopEndsBeforeLaterWork) {
  UiLoop loop;
  ASSERT_TRUE(loop.StartThread());
  std::atomic<int> depthOfLaterWork{-1};
  loop.RunSync([&] {
    bool ended = false;
    loop.Post([&] { ended = true; });
    loop.Post([&] { depthOfLaterWork = loop.ModalDepth(); });
    EXPECT_TRUE(loop.RunModal([&] { return ended; }));
  });
  loop.RunSync([] {});
  EXPECT_EQ(depthOfLaterWork, 0);
  loop.Stop();
}

TEST(UiLoopThreadTest, RealTimerPeriodsWithGenerousTolerance) {
  UiLoop loop;
  ASSERT_TRUE(loop.StartThread());
  std::atomic<int> ticks{0};
  std::atomic<bool> onUi{true};
  loop.AddTimer(20, [&](uint32_t) {
    ++ticks;
    if (!loop.IsUiThread()) onUi = false;
  });
  const auto start = std::chrono::steady_clock::now();
  // Five periods come, however long a loaded machine takes; a timer may lose periods, never gain
  // many over the time that passed.
  EXPECT_TRUE(twtest::WaitUntil([&] { return ticks.load() >= 5; }));
  loop.Stop();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LE(ticks.load(), elapsed.count() / 20 + 2);
  EXPECT_TRUE(onUi.load());
}

TEST(UiLoopThreadTest, WatchedDescriptorWakesTheLoop) {
  UiLoop loop;
  ASSERT_TRUE(loop.StartThread());
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::atomic<int> reads{0};
  loop.AddWatch(fds[0], [&] {
    char c;
    if (read(fds[0], &c, 1) == 1) ++reads;
  });
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_TRUE(twtest::WaitUntil([&] { return reads.load() > 0; }));
  EXPECT_EQ(reads.load(), 1);
  loop.Stop();
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
