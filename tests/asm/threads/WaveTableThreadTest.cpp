#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "asm/run/WaveTables.h"
#include "tests/support/ChildTest.h"

namespace {

// What one requesting thread saw when its request returned.
struct Seen {
  const float* table = nullptr;
  bool built = false;
  float lastRow = 0.0f;  // a sample of the last row, zero until the table is filled
};

// Threads that ask for the same table at once, as instances opened on several host threads do
// while their code is assembled: every one gets the one table, already filled.
TW_CHILD_TEST(WaveTableThreads, EveryRequesterGetsTheFilledTable) {
  SetWaveTablesFilledInBackground(false);
  WaveTableMemoryOnly = true;
  constexpr int kThreads = 8;
  std::vector<Seen> seen(kThreads);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      const auto* table = static_cast<const float*>(GetWaveTable("sawtooth"));
      seen[i].table = table;
      seen[i].built = WaveTableBuilt("sawtooth");
      seen[i].lastRow = table ? table[static_cast<size_t>(kWaveTableRows - 1) * kWaveTableColumns + 1] : 0.0f;
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  go.store(true);
  for (std::thread& t : threads) t.join();
  const auto* table = static_cast<const float*>(GetWaveTable("sawtooth"));
  ASSERT_NE(table, nullptr);
  const float last = table[static_cast<size_t>(kWaveTableRows - 1) * kWaveTableColumns + 1];
  ASSERT_NE(last, 0.0f);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i].table, table) << i;
    EXPECT_TRUE(seen[i].built) << i;
    EXPECT_EQ(seen[i].lastRow, last) << i;
  }
}

TEST(WaveTableThreadTest, EveryRequesterGetsTheFilledTable) {
  twtest::RunChildTest("WaveTableThreads", "EveryRequesterGetsTheFilledTable");
}

}  // namespace
