// The real-time heap passes between host blocks and the 10 ms tick thread. Component code of the
// two must never overlap: events here touch plain, unsynchronised state, so a thread-sanitizer
// build reports any overlap as a race (see EngineTestSupport.h for that build).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/mfc/Locks.h"
#include "tests/engine/synth/EngineTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

struct ComponentState {
  int events = 0;  // written by whichever thread runs the real-time heap
};

}  // namespace

TEST(HandOver, TickAndBlocksNeverRunComponentCodeAtOnce) {
  CVirtualClock clock;
  CRecordingOwner owner;
  owner.sampleRate = 48000.0f;
  CTimedEventQueue::Options options;
  options.clock = &clock;
  options.tickThread = true;
  CTimedEventQueue queue(&owner, options);
  queue.SetAudioDriven(true);

  ComponentState state;
  std::atomic<int> posted{0};
  std::atomic<bool> stopPosting{false};
  std::thread poster([&] {
    while (!stopPosting) {
      const double t = posted.load() * 0.001;  // independent of the clock: no chains of re-posts
      queue.Post(new CActionEvent(t, [&state] {
        ++state.events;
        std::this_thread::sleep_for(std::chrono::microseconds(300));  // widens any overlap
        ++state.events;
      }));
      ++posted;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  std::thread audio([&] {
    for (int phase = 0; phase < 6; ++phase) {
      // Blocks arrive: the tick stays out.
      for (int b = 0; b < 50; ++b) {
        {
          CSingleLock lock(&GlobalAudioLock(), true);
          RunRecordedBlock(queue, owner, 64);
        }
        clock.Advance(1);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      // Blocks stop for more than a second: the tick takes over; then blocks resume at once,
      // while the tick may still be running events.
      clock.Advance(1000);
      for (int t = 0; t < 15; ++t) {
        clock.Advance(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  });
  audio.join();
  stopPosting = true;
  poster.join();
  // Let the tick run what is left, then stop it.
  EXPECT_TRUE(twtest::WaitUntil([&] { return queue.GetRealTimeCount() == 0; }, twtest::kWaitDeadline,
                                [&] { clock.Advance(10); }));
  queue.Stop();
  CSingleLock lock(&GlobalAudioLock(), true);
  EXPECT_GT(state.events, 0);
  EXPECT_LE(state.events, 2 * posted.load());
}
