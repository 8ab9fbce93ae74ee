// What the engine reads through the composition root's bindings: the info lists of plain and
// zipped schematic files, and the teaching goals' texts.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/InstGoalProgress.h"
#include "engine/runtime/SchematicFileInfo.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/Exceptions.h"
#include "engine/component/RuntimeContext.h"
#include "plugin/base/Folders.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/TestSupport.h"
#include "values/any/InstAllTeachingGoal.h"

namespace {

std::vector<CString> Info(const char* fixture) {
  return ReadSchematicFileInfo(CString(twtest::FixturePath(std::string("plugin/") + fixture).c_str()));
}

TEST(EngineReadersTest, InfoListsOfPlainAndZippedSchematicFiles) {
  StartSystem(kSystemClasses);
  const std::vector<CString> expected = {"A,1,7", "Beta,3"};
  // The zipped file must give the same list as the plain one, so callers need not know which kind
  // they hold.
  EXPECT_EQ(Info("info_5136.bin"), expected);
  EXPECT_EQ(Info("info_5136.zip"), expected);
  // An info_135 file and a missing file both give an empty list; only the corrupt file throws.
  EXPECT_TRUE(Info("info_135.bin").empty());
  EXPECT_TRUE(Info("no_such_file.bin").empty());
  EXPECT_THROW(Info("info_corrupt.bin"), CTextException);
}

TEST(EngineReadersTest, GoalTextsComeFromTheTeachingGoalComponents) {
  StartSystem(kSystemClasses);
  // A fixed clock keeps the elapsed time in the goal texts independent of when the test runs.
  SetGoalClock([] { return int64_t{3725}; });
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  // The cast is unchecked and relies on id 1072 creating a CInstGoalProgress.
  auto* progress = static_cast<CInstGoalProgress*>(CreatePrimitive(1072, &engine, root, 2, 2));
  root->GetContents()->AddChild(progress);
  std::vector<CInst*> goals;
  for (const char* label : {"", "Open the lid"}) {
    // The vertical position follows the number of goals so far: 2 for the first, 6 for the second.
    CInst* goal = CreatePrimitive(1071, &engine, root, 10, 2 + 4 * static_cast<int>(goals.size()));
    root->GetContents()->AddChild(goal);
    goal->SetLabel(label);
    goals.push_back(goal);
  }
  // Adding the goals to the root's contents is enough for the engine to list them; the indexing
  // below needs both.
  ASSERT_EQ(engine.GetTeachingGoals().size(), 2u);
  goals[1]->L2R_TriggerId(engine.NextTriggerId(), 0);  // reached, 3725 s after the engine started
  std::vector<CString> texts;
  engine.GetGoalTexts(texts);
  ASSERT_EQ(texts.size(), 2u);
  // The unlabelled goal is named by its place in the list, counted from one.
  EXPECT_EQ(texts[0], "Goal1");
  // "Open the lid" is 12 characters long; whatever follows the label in a reached goal's text is
  // left unchecked here.
  EXPECT_EQ(texts[1].Left(12), "Open the lid");
  EXPECT_EQ(progress->GetCompletedCount(), 1);
  // Resetting the progress component also clears the completed goals that the engine counts.
  progress->Reset();
  EXPECT_EQ(engine.CountCompletedGoals(), 0);
  // The clock outlives this engine, so it is put back for later tests.
  SetGoalClock(nullptr);
}

}  // namespace

namespace {

TEST(EngineReadersTest, SchematicFolderAndCounts) {
  StartSystem(kSystemClasses);
  CSynth engine;
  // Until a schematic path is set, the application folder stands in for the schematic's own.
  EXPECT_EQ(engine.GetSchematicFolder(), GetApplicationFolder());
  engine.SetSchematicPath("/data/songs/demo.tws");
  EXPECT_EQ(engine.GetSchematicFolder(), GetPathFolder("/data/songs/demo.tws"));

  CInstCustom* root = engine.GetRootModule();
  auto* module = new CInstCustom(1, &engine, root, 10, 10);
  root->GetContents()->AddChild(module);
  module->GetContents()->AddChild(CreatePrimitive(1072, &engine, module, 2, 2));
  SchematicStatistics stats;
  // A leftover value shows that counting starts from zero instead of adding to what the record
  // held: 99 must become 0.
  stats.links = 99;
  engine.CountSchematic(stats, true, false);
  // The root itself is not counted, and the primitive is found one level down, inside the module.
  EXPECT_EQ(stats.modules, 1);
  EXPECT_EQ(stats.primitives, 1);
  EXPECT_EQ(stats.links, 0);
  EXPECT_EQ(stats.wirelessReceivers, 0);
  // The runtime context's counting state must have ended once the call returns.
  EXPECT_FALSE(engine.GetRuntimeContext()->IsCounting());
}

}  // namespace
