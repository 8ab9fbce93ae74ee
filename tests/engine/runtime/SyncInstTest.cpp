/*
 * Exercises the way events travel from worker threads to components through the process-wide
 * CSyncEventQueue. Posted events wait there in order until Drain, called by a test or by the
 * UiLoop, hands them to OnSyncEvent, where CRecordingSyncInst logs them. The earlier tests drain
 * by hand to check order, deleted receivers, re-entry and pairs posted together. The last two
 * leave draining to the loop, once with a manual clock and once with a real thread. Since the
 * queue is a singleton, DrainedQueue empties it around a test, and those two also restore its
 * started state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/runtime/SyncInst.h"
#include "platform/ui/window/UiLoop.h"

namespace {

struct Delivery {
  CSyncInst* inst;
  int32_t code;
};

class CRecordingSyncInst : public CSyncInst {
 public:
  // The log is borrowed and may be shared by several components, so it must outlive the last
  // delivery.
  explicit CRecordingSyncInst(std::vector<Delivery>* log) : CSyncInst(0, nullptr, nullptr, 0, 0), m_log(log) {}
  void OnSyncEvent(SyncEvent* event) override {
    m_log->push_back({this, event->GetCode()});
    // The callback runs after the entry is logged, so it may post, join a thread or signal another
    // thread with the log already up to date.
    if (onEvent) onEvent(event);
  }
  std::function<void(SyncEvent*)> onEvent;

 private:
  std::vector<Delivery>* m_log;
};

// Declared first in a test, so its destructor runs after the components are gone: events still
// queued are then dropped and do not reach the next test.
struct DrainedQueue {
  DrainedQueue() { CSyncEventQueue::Instance().Drain(); }
  ~DrainedQueue() { CSyncEventQueue::Instance().Drain(); }
};

}  // namespace

TEST(SyncEvents, EventsOfTwoWorkersArriveInPostingOrderInOnePass) {
  DrainedQueue clean;
  std::vector<Delivery> log;
  CRecordingSyncInst a(&log), b(&log);
  std::thread first([&] { a.PostSyncEvent(new SyncEventInt(7, 1)); });
  // Joining before the next thread starts fixes the posting order, which makes the expected order
  // of the log certain.
  first.join();
  std::thread second([&] { b.PostSyncEvent(new SyncEventFloat(0.5f, 2)); });
  second.join();
  a.PostSyncEvent(new SyncEventBool(true, 3));
  EXPECT_EQ(CSyncEventQueue::Instance().GetCount(), 3u);
  CSyncEventQueue::Instance().Drain();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].inst, &a);
  EXPECT_EQ(log[0].code, 1);
  EXPECT_EQ(log[1].inst, &b);
  EXPECT_EQ(log[2].code, 3);
  EXPECT_EQ(CSyncEventQueue::Instance().GetCount(), 0u);
}

TEST(SyncEvents, EventsForADeletedComponentAreDroppedAndTheLastFreesTheHandle) {
  DrainedQueue clean;
  std::vector<Delivery> log;
  auto* gone = new CRecordingSyncInst(&log);
  CSyncInstHandle* handle = gone->GetSyncHandle();
  gone->PostSyncEvent(new SyncEventInt(1, 1));
  gone->PostSyncEvent(new SyncEventInt(2, 2));
  // One reference belongs to the component and one to each of the two queued events.
  EXPECT_EQ(handle->GetRefCount(), 3);
  delete gone;
  EXPECT_EQ(handle->GetRefCount(), 2);  // the events keep the handle alive
  EXPECT_EQ(handle->GetInst(), nullptr);
  CSyncEventQueue::Instance().Drain();  // a sanitizer build reports any use of the freed handle
  EXPECT_TRUE(log.empty());
}

TEST(SyncEvents, EventPostedWhileHandlingIsDeliveredInTheSamePass) {
  DrainedQueue clean;
  std::vector<Delivery> log;
  CRecordingSyncInst a(&log);
  a.onEvent = [&a](SyncEvent* e) {
    if (e->GetCode() == 1) a.PostSyncEvent(new SyncEventInt(0, 2));
  };
  a.PostSyncEvent(new SyncEventInt(0, 1));
  CSyncEventQueue::Instance().Drain();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].code, 2);
}

TEST(SyncEvents, ComponentMayJoinAWorkerThatPostsWhileItHandlesAnEvent) {
  DrainedQueue clean;
  std::vector<Delivery> log;
  CRecordingSyncInst device(&log);
  device.onEvent = [&device](SyncEvent* e) {
    if (e->GetCode() != 1) return;
    // A device stopping its worker: the worker posts once more before it ends.
    std::thread worker([&device] { device.PostSyncEvent(new SyncEventString("last words", 9)); });
    worker.join();
  };
  device.PostSyncEvent(new SyncEventInt(0, 1));
  CSyncEventQueue::Instance().Drain();
  // Had the pass held the queue's lock while calling the component, the worker's post would block
  // and the join above would never return.
  ASSERT_EQ(log.size(), 1u);  // the worker's event waits for the next pass
  CSyncEventQueue::Instance().Drain();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].code, 9);
}

TEST(SyncEvents, EventsPostedTogetherAreNeverSplitBetweenTwoPasses) {
  DrainedQueue clean;
  std::vector<Delivery> log;
  CRecordingSyncInst a(&log);
  // The worker posts each pair into an empty queue while the passes run. Each pass ends with the
  // queue empty: a pass that ended between the two events of a pair leaves the log ending with the
  // first (code 1).
  constexpr int kPairs = 5000;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int k = 0; k < kPairs; ++k) {
      while (CSyncEventQueue::Instance().GetCount() != 0) std::this_thread::yield();
      // Both events go in with one call. Two separate PostSyncEvent calls would let a pass end
      // between them.
      a.PostSyncEvents({new SyncEventInt(k, 1), new SyncEventInt(k, 2)});
    }
    done = true;
  });
  int splitPasses = 0;
  for (;;) {
    // Read before the drain: once the flag is seen set, the last pair is already queued and this
    // pass takes it. Read afterwards, a pair posted in between could be left behind.
    const bool last = done.load();
    CSyncEventQueue::Instance().Drain();
    if (!log.empty() && log.back().code == 1) ++splitPasses;
    if (last) break;
  }
  worker.join();
  EXPECT_EQ(splitPasses, 0);
  EXPECT_EQ(log.size(), 2u * kPairs);
}

TEST(SyncEvents, KindsAnswerOnlyTheirOwnAccessor) {
  SyncEventFloat f(1.5f, 0);
  EXPECT_EQ(f.AsInt(), nullptr);
  ASSERT_NE(f.AsFloat(), nullptr);
  EXPECT_EQ(*f.AsFloat(), 1.5f);
  SyncEventInt i(42, 0);
  EXPECT_EQ(*i.AsInt(), 42);
  EXPECT_EQ(i.AsBool(), nullptr);
  SyncEventBool b(true, 0);
  EXPECT_TRUE(*b.AsBool());
  EXPECT_EQ(b.AsString(), nullptr);
  SpatialRecord record{};
  // Byte k holds k, so reading 79 from the last byte shows that the record was copied to its end.
  for (int k = 0; k < 80; ++k) record.bytes[k] = static_cast<uint8_t>(k);
  SyncEventSpatial s(record, 4);
  ASSERT_NE(s.AsSpatial(), nullptr);
  EXPECT_EQ(s.AsSpatial()->bytes[79], 79);
  EXPECT_EQ(s.AsFloat(), nullptr);

  CString text = "from the worker";
  SyncEventString str(text, 0);
  // The event must keep its own text, as the poster may change or destroy the string before the
  // event is delivered.
  text = "changed after posting";
  EXPECT_EQ(*str.AsString(), CString("from the worker"));
  EXPECT_EQ(str.AsSpatial(), nullptr);
}

TEST(SyncEvents, APostWakesTheUiLoopToDrainWithoutATimer) {
  DrainedQueue clean;
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  CSyncEventQueue& queue = CSyncEventQueue::Instance();
  // An earlier test may have left the singleton running, so its state is noted here and restored
  // at the end.
  const bool wasStarted = queue.IsStarted();
  queue.Shutdown();
  std::vector<Delivery> log;
  CRecordingSyncInst a(&log);
  a.PostSyncEvent(new SyncEventInt(4, 4));  // queued before the start: drained once it starts
  const size_t timers = loop.TimerCount();
  ASSERT_TRUE(queue.Start());
  EXPECT_FALSE(queue.Start());
  EXPECT_EQ(loop.TimerCount(), timers);  // nothing is armed for the queue
  loop.RunPending();                     // the clock does not move: the post itself brought the drain
  ASSERT_EQ(log.size(), 1u);
  a.PostSyncEvent(new SyncEventInt(5, 5));
  a.PostSyncEvent(new SyncEventInt(6, 6));
  // The second post finds a drain already requested and adds none, yet both events are delivered.
  EXPECT_EQ(loop.RunPending(), 1u);  // one drain for both
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].code, 6);

  // A drain the loop drops as it stops does not leave the queue waiting for one that never runs.
  a.PostSyncEvent(new SyncEventInt(7, 7));
  loop.Stop();
  ASSERT_TRUE(loop.StartManual(0));
  a.PostSyncEvent(new SyncEventInt(8, 8));
  loop.RunPending();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3].code, 7);
  EXPECT_EQ(log[4].code, 8);

  queue.Shutdown();
  EXPECT_FALSE(queue.IsStarted());
  a.PostSyncEvent(new SyncEventInt(9, 9));
  // A post after the shut-down is still queued but asks the loop for nothing; the guard drops it
  // at the end of the test.
  loop.AdvanceBy(20);
  EXPECT_EQ(log.size(), 5u);
  loop.Stop();
  if (wasStarted) queue.Start();
}

TEST(SyncEvents, AWorkersPostReachesARunningUiThreadAtOnce) {
  DrainedQueue clean;
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartThread());
  CSyncEventQueue& queue = CSyncEventQueue::Instance();
  // Start returns false when the queue is already running, so the negated result is the earlier
  // state.
  const bool wasStarted = !queue.Start();
  const size_t timers = loop.TimerCount();
  std::vector<Delivery> log;
  std::atomic<bool> onUiThread{false};
  std::atomic<int> delivered{0};
  // On the heap so that it can be deleted on the UI thread, where OnSyncEvent runs; a deletion
  // there cannot overlap a delivery.
  auto* a = new CRecordingSyncInst(&log);
  a->onEvent = [&](SyncEvent*) {
    onUiThread = loop.IsUiThread();
    // Raised last: when the waiting thread sees the count, onUiThread has already been stored.
    ++delivered;
  };
  std::thread worker([a] { a->PostSyncEvent(new SyncEventInt(1, 1)); });
  worker.join();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline turns a lost wake-up into a failed expectation instead of a test that hangs.
  while (delivered == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(loop.TimerCount(), timers);
  loop.RunSync([a] { delete a; });
  loop.Stop();
  if (!wasStarted) queue.Shutdown();
}
