/*
 * Gives the process tables a start and an end function for two items: the fallback bitmap pool and
 * the worker event queue with its timer.
 */
#include "engine/synth/EngineProcessTables.h"

#include "engine/synth/BitmapPool.h"
#include "engine/synth/SyncInst.h"
#include "engine/synth/ProcessTables.h"

void RegisterEngineProcessTableHooks() {
  SetProcessTableHook(ProcessTableItem::FallbackBitmapPool, &CreateFallbackBitmapPool, &DestroyFallbackBitmapPool);
  SetProcessTableHook(
      ProcessTableItem::WorkerEventQueue, [] { CSyncEventQueue::Instance().StartTimer(); },
      [] { CSyncEventQueue::Instance().Shutdown(); });
}
