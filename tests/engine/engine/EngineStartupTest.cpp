/*
 * Checks that the registered startup hooks create the fallback bitmap pool and the sync event
 * queue's timer in InitProcessTables, and that ShutdownProcessTables takes both away again.
 */
#include <gtest/gtest.h>

#include "engine/BitmapPool.h"
#include "engine/EngineStartup.h"
#include "engine/SyncInst.h"
#include "platform/ui/UiLoop.h"
#include "plugin/timers/ProcessStartup.h"

TEST(EngineStartup, FallbackPoolAndWorkerEventTimerLiveWithTheProcessTables) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  RegisterEngineStartupHooks();
  InitProcessTables();
  EXPECT_NE(GetFallbackBitmapPool(), nullptr);
  EXPECT_TRUE(CSyncEventQueue::Instance().HasTimer());
  ShutdownProcessTables();
  EXPECT_EQ(GetFallbackBitmapPool(), nullptr);
  EXPECT_FALSE(CSyncEventQueue::Instance().HasTimer());
  ClearStartupHooks();
  UiLoop::Instance().Stop();
}
