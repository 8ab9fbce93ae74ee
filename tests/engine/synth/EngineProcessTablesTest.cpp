/*
 * Checks that the fallback bitmap pool and the event queue's timer appear with InitProcessTables
 * and go with ShutdownProcessTables. The manual UI loop is started and the hooks are registered
 * before the tables are set up.
 */
#include <gtest/gtest.h>

#include "engine/synth/BitmapPool.h"
#include "engine/synth/EngineProcessTables.h"
#include "engine/synth/SyncInst.h"
#include "platform/ui/UiLoop.h"
#include "engine/synth/ProcessTables.h"

TEST(EngineProcessTables, FallbackPoolAndWorkerEventTimerLiveWithTheProcessTables) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  RegisterEngineProcessTableHooks();
  InitProcessTables();
  EXPECT_NE(GetFallbackBitmapPool(), nullptr);
  EXPECT_TRUE(CSyncEventQueue::Instance().HasTimer());
  ShutdownProcessTables();
  EXPECT_EQ(GetFallbackBitmapPool(), nullptr);
  EXPECT_FALSE(CSyncEventQueue::Instance().HasTimer());
  ClearProcessTableHooks();
  UiLoop::Instance().Stop();
}
