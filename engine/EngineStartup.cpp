/*
 * Hooks two engine services into process startup, each with its start and stop function: the
 * fallback bitmap pool and the event queue.
 */
#include "engine/EngineStartup.h"

#include "engine/BitmapPool.h"
#include "engine/SyncInst.h"
#include "plugin/timers/ProcessStartup.h"

void RegisterEngineStartupHooks() {
  SetStartupHook(StartupItem::FallbackBitmapPool, &CreateFallbackBitmapPool, &DestroyFallbackBitmapPool);
  SetStartupHook(
      StartupItem::WorkerEventQueue, [] { CSyncEventQueue::Instance().StartTimer(); },
      [] { CSyncEventQueue::Instance().Shutdown(); });
}
