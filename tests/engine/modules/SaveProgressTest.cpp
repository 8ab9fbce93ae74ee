// The progress record of loads and saves, against a recording progress view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/moduletypes/SaveProgress.h"
#include "tests/engine/modules/ModuleTestKit.h"

namespace {

// Keeps each view call as text in one list, so a test can compare the calls and their order with a
// single vector. Pumps are counted apart and leave that list alone.
class RecordingView : public IProgressView {
 public:
  void SetRange32(int32_t low, int32_t high) override { calls.push_back(FormatCLocale("range %d %d", low, high)); }
  void SetPos(int32_t position) override { calls.push_back(FormatCLocale("pos %d", position)); }
  bool PumpWaitingMessage() override {
    ++pumps;
    return false;
  }
  std::vector<std::string> calls;
  int pumps = 0;
};

TEST(SaveProgress, RegistersWithTheEngineForItsLifetime) {
  FakeEngine engine;
  {
    // The inner scope ends the record's life before the last check, which expects its destructor
    // to have taken it off the engine.
    CSaveProgress progress(engine.AsSynth(), 10);
    EXPECT_EQ(engine.progress, &progress);
    EXPECT_FALSE(engine.IsSaveCancelled());
    progress.Cancel();
    EXPECT_TRUE(engine.IsSaveCancelled());
  }
  EXPECT_EQ(engine.progress, nullptr);
}

TEST(SaveProgress, SmallTotalsRefreshOnEveryStep) {
  CSaveProgress progress(nullptr, 50);
  EXPECT_EQ(progress.GetStep(), 0);
  RecordingView view;
  progress.AttachWindow(&view);
  // Attaching refreshes at once: the range grows by one, the position goes one too far and back to
  // 0, then the true range returns.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"range 0 51", "pos 1", "pos 0", "range 0 50"}));
  view.calls.clear();
  progress.Advance(1);
  progress.Advance(1);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"pos 1", "pos 2"}));
  EXPECT_EQ(view.pumps, 2);
}

TEST(SaveProgress, LargeTotalsRefreshEveryHundredth) {
  CSaveProgress progress(nullptr, 1000);
  // A hundredth of the total in whole numbers: 1000 gives 10, while the 50 of the test above gives
  // 0 and so a refresh on each advance.
  EXPECT_EQ(progress.GetStep(), 10);
  RecordingView view;
  progress.AttachWindow(&view);
  view.calls.clear();
  for (int i = 0; i < 25; ++i) progress.Advance(1);
  // 25 advances of 1 pass the step at 10 and at 20; the last 5 are not shown yet.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"pos 10", "pos 20"}));
}

TEST(SaveProgress, AdvancesStopAtTheTotalAndIgnoreNonPositiveSteps) {
  CSaveProgress progress(nullptr, 1000);
  RecordingView view;
  progress.AttachWindow(&view);
  view.calls.clear();
  progress.Advance(0);
  progress.Advance(-5);
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(progress.GetCurrent(), 0);
  progress.Advance(5000);
  EXPECT_EQ(progress.GetCurrent(), 1000);
  // 5000 is cut to the total, and arriving there runs the same widened-range sequence as attaching
  // does.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"range 0 1001", "pos 1001", "pos 1000", "range 0 1000"}));
  view.calls.clear();
  progress.Advance(1);
  EXPECT_TRUE(view.calls.empty());
}

TEST(SaveProgress, ModulesAdvanceItWhileSavingAndLoading) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  CInstCustom* top = AddModule(&root);
  AddModule(top);
  AddModule(top);
  CSaveProgress progress(engine.AsSynth(), 100);
  const std::vector<uint8_t> bytes = SaveBytes(top);
  // The save starts at top, so it counts top and its two children but not root; the load then adds
  // another 3.
  EXPECT_EQ(progress.GetCurrent(), 3);
  auto loaded = LoadBytes(bytes, 161, engine.AsSynth(), &root);
  EXPECT_EQ(progress.GetCurrent(), 6);
  // While the run-time context counts, saves do not advance it.
  engine.context.SetCounting(true);
  const std::vector<uint8_t> counted = SaveBytes(top);
  EXPECT_EQ(progress.GetCurrent(), 6);
  EXPECT_EQ(counted, bytes);
  progress.Finish();
  EXPECT_EQ(progress.GetCurrent(), 100);
}

}  // namespace
