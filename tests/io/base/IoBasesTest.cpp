#include <memory>

#include "engine/runtime/InstIOComponentBase.h"
#include "tests/io/IoTestKit.h"

namespace {

class IoBases : public IoTest {};

class CPolled : public CInstIOComponentTickerBase {
 public:
  explicit CPolled(CInstCustom* parent) : CInstIOComponentTickerBase(500, parent->GetSynth(), parent, 0, 0) {}
  void OnTick() override { ++ticks; }
  int ticks = 0;
};

class CFed : public CInstIOComponentBase {
 public:
  explicit CFed(CInstCustom* parent) : CInstIOComponentBase(500, parent->GetSynth(), parent, 0, 0) {}
  void OnSyncEvent(SyncEvent* event) override { seen.push_back(event->AsRecord() != nullptr); }
  std::vector<bool> seen;
};

struct CountedRecord : SyncRecord {
  explicit CountedRecord(int* alive) : m_alive(alive) { ++*m_alive; }
  ~CountedRecord() override { --*m_alive; }
  int* m_alive;
};

}  // namespace

TEST_F(IoBases, PolledComponentsTickEveryTenMillisecondsWhileInTheSchematic) {
  auto* polled = Adopt(new CPolled(root));
  EXPECT_TRUE(IWindowsTicker<10>::CentralExists());
  ASSERT_TRUE(PumpUntil([&] { return polled->ticks >= 3; }, 5000));
  polled->DetachLinks();
  const int stopped = polled->ticks;
  // Out of the schematic it is no longer ticked, while another component still is.
  auto* other = Adopt(new CPolled(root));
  ASSERT_TRUE(PumpUntil([&] { return other->ticks >= 3; }, 5000));
  EXPECT_EQ(polled->ticks, stopped);
  polled->ReattachLinks();
  ASSERT_TRUE(PumpUntil([&] { return polled->ticks >= stopped + 2; }, 5000));
  // The schematic closing takes it off the ticker, as does its destruction.
  polled->OnAboutToClose();
  const auto& subscribers = IWindowsTicker<10>::Central().Subscribers();
  EXPECT_EQ(std::count(subscribers.begin(), subscribers.end(), polled), 0);
}

TEST_F(IoBases, RecordEventsOwnTheirRecordDeliveredOrDropped) {
  int alive = 0;
  auto* fed = Adopt(new CFed(root));
  fed->PostSyncEvent(new SyncEventRecord(std::make_unique<CountedRecord>(&alive), 4));
  EXPECT_EQ(alive, 1);
  ASSERT_TRUE(PumpUntil([&] { return !fed->seen.empty(); }, 5000));
  EXPECT_TRUE(fed->seen[0]);
  EXPECT_EQ(alive, 0);
  // Posted to a component that goes before the drain: the event is dropped and its record freed.
  auto* gone = new CFed(root);
  gone->PostSyncEvent(new SyncEventRecord(std::make_unique<CountedRecord>(&alive), 4));
  delete gone;
  EXPECT_EQ(alive, 1);
  ASSERT_TRUE(PumpUntil([&] { return alive == 0; }, 5000));
}
