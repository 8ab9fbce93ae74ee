/*
 * Switches through the four run modes and checks what each answers: the editor question must be
 * the opposite of the exported one, and a plugin mode also counts as exported.
 */
#include <gtest/gtest.h>

#include "engine/core/RunMode.h"

// The process starts as the editor; each run mode answers the two run-time questions.
TEST(RunMode, StartsAsTheEditorAndClassifiesEveryMode) {
  EXPECT_EQ(RunMode, ERunMode::Editor);
  struct Row {
    ERunMode mode;
    bool exported;
    bool plugin;
  };
  const Row rows[] = {{ERunMode::Editor, false, false},
                      {ERunMode::RunTime1, true, false},
                      {ERunMode::Vst2Plugin, true, true},
                      {ERunMode::RunTime3, true, true}};
  for (const Row& row : rows) {
    SetRunMode(row.mode);
    EXPECT_EQ(IsEditorRunMode(), !row.exported) << static_cast<int>(row.mode);
    EXPECT_EQ(IsExportedRunTime(), row.exported) << static_cast<int>(row.mode);
    EXPECT_EQ(IsPluginRunTime(), row.plugin) << static_cast<int>(row.mode);
  }
  // The mode is process-wide, so the editor is put back for tests that run later.
  SetRunMode(ERunMode::Editor);
}
