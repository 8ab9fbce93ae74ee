/*
 * Checks that the registered engine hooks make the fallback bitmap pool and the worker-event queue
 * live from InitProcessTables until ShutdownProcessTables, while a manually clocked UiLoop runs
 * around both.
 */
#include <gtest/gtest.h>

#include "engine/runtime/BitmapPool.h"
#include "engine/runtime/EngineProcessTables.h"
#include "engine/runtime/SyncInst.h"
#include "platform/ui/window/UiLoop.h"
#include "engine/runtime/ProcessTables.h"

TEST(EngineProcessTables, FallbackPoolAndWorkerEventTimerLiveWithTheProcessTables) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  RegisterEngineProcessTableHooks();
  InitProcessTables();
  EXPECT_NE(GetFallbackBitmapPool(), nullptr);
  EXPECT_TRUE(CSyncEventQueue::Instance().IsStarted());
  ShutdownProcessTables();
  EXPECT_EQ(GetFallbackBitmapPool(), nullptr);
  EXPECT_FALSE(CSyncEventQueue::Instance().IsStarted());
  // The hooks outlast the shut-down, so they are taken off before another test builds the tables.
  ClearProcessTableHooks();
  UiLoop::Instance().Stop();
}
