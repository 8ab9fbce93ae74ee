// The teaching goal on the rig: reaching once, resets, the engine's goal list and the record.
#include "engine/component/RuntimeContext.h"
#include "tests/values/ValuesTestKit.h"
#include "values/any/InstAllTeachingGoal.h"

namespace {

// A goal-progress display that counts its updates.
struct CountingProgress : IGoalProgress {
  void Update() override { ++updates; }
  int updates = 0;
};

class TeachingGoalTest : public ValuesTest {
 public:
  // Replaces the goal clock with a read of the now member, so a test moves time by assigning to
  // now.
  TeachingGoalTest() {
    synth->SetGoalProgress(&progress);
    SetGoalClock([this] { return now; });
  }
  // The progress display and the captured this both belong to this fixture, so both are withdrawn
  // here, before its members and then the base class are destroyed.
  ~TeachingGoalTest() override {
    synth->ForgetGoalProgress(&progress);
    SetGoalClock({});
  }
  int64_t now = 0;
  CountingProgress progress;
};

TEST_F(TeachingGoalTest, ReachedOnceWithTheSecondsSinceTheEngineStarted) {
  auto* goal = Make<CInstAllTeachingGoal>(1071);
  EXPECT_EQ(synth->GetTeachingGoals(), (std::list<CInstAllTeachingGoal*>{goal}));
  EXPECT_EQ(goal->GetInput(0)->GetDataType(), CT_Trigger);
  // Only differences from this count are checked, so updates made while the goal was created don't
  // matter.
  const int before = progress.updates;
  // The seconds are the clock minus the engine's start time, here 42. The second trigger comes at
  // 52 and must change neither the 42 nor the update count.
  now = synth->GetRuntimeContext()->GetStartTime() + 42;
  Fire(goal, 0);
  now += 10;
  Fire(goal, 0);
  EXPECT_TRUE(goal->IsReached());
  EXPECT_EQ(goal->GetSecondsToReach(), 42);
  EXPECT_EQ(progress.updates, before + 1);
  // Renaming resets and always refreshes.
  goal->SetLabel("second");
  EXPECT_FALSE(goal->IsReached());
  EXPECT_EQ(goal->GetSecondsToReach(), 0);
  EXPECT_EQ(progress.updates, before + 2);
  // The goal is no longer reached at this point, yet renaming it still has to update the display.
  goal->SetLabel("third");
  EXPECT_EQ(progress.updates, before + 3);
  // A new link type resets a reached goal.
  Fire(goal, 0);
  // The goal was reached again just before, because the renames had cleared it; otherwise the
  // final check would pass without any reset.
  FeedFloat(goal, 0, 1.0f);
  EXPECT_EQ(goal->GetInput(0)->GetDataType(), CT_Float);
  EXPECT_FALSE(goal->IsReached());
}

TEST_F(TeachingGoalTest, RemovalAndUndoLeaveAndRejoinTheGoalList) {
  auto* goal = Make<CInstAllTeachingGoal>(1071);
  goal->DetachLinks();
  EXPECT_TRUE(synth->GetTeachingGoals().empty());
  goal->ReattachLinks();
  goal->ReattachLinks();  // joining twice has no effect
  EXPECT_EQ(synth->GetTeachingGoals().size(), 1u);
  goal->OnRemove();
  EXPECT_TRUE(synth->GetTeachingGoals().empty());
  goal->OnInsert();
  EXPECT_EQ(synth->GetTeachingGoals().size(), 1u);
}

// While a schematic loads (the run-time context counts) the progress display is left alone.
TEST_F(TeachingGoalTest, NoProgressUpdateWhileLoading) {
  auto* goal = Make<CInstAllTeachingGoal>(1071);
  // With counting on, neither reaching nor removing the goal moves the count from this baseline.
  // Once counting is off, a single insert adds exactly one.
  const int before = progress.updates;
  synth->GetRuntimeContext()->SetCounting(true);
  Fire(goal, 0);
  goal->OnRemove();
  EXPECT_EQ(progress.updates, before);
  synth->GetRuntimeContext()->SetCounting(false);
  goal->OnInsert();
  EXPECT_EQ(progress.updates, before + 1);
}

TEST_F(TeachingGoalTest, RecordKeepsTheReachedStateAtEveryVersion) {
  auto* goal = Make<CInstAllTeachingGoal>(1071);
  now = synth->GetRuntimeContext()->GetStartTime() + 7;
  Fire(goal, 0);
  // Five i32 values come first, then the reached byte and the seconds as i32. The version 151
  // record below holds just those last two fields.
  std::vector<uint8_t> expected = I32Bytes({1, CT_Trigger, 0, 0, 0});
  expected.push_back(1);
  PutI32(expected, 7);
  EXPECT_EQ(StateBytes(goal), expected);
  ExpectRoundTrip(goal, 1071);
  std::vector<uint8_t> old{1};
  PutI32(old, 99);
  auto* loaded = Make<CInstAllTeachingGoal>(1071);
  EXPECT_EQ(LoadStateBytes(loaded, old, 151), 0u);
  EXPECT_TRUE(loaded->IsReached());
  EXPECT_EQ(loaded->GetSecondsToReach(), 99);
  ExpectDamagedRecordsFail(1071, expected, {0, 8, 12, 16});
}

}  // namespace
