/*
 * Stores the start and stop work of two items; neither runs here, only when the process tables are
 * built or taken down.
 */
#include "engine/runtime/EngineProcessTables.h"

#include "engine/runtime/BitmapPool.h"
#include "engine/runtime/SyncInst.h"
#include "engine/runtime/ProcessTables.h"

void RegisterEngineProcessTableHooks() {
  SetProcessTableHook(ProcessTableItem::FallbackBitmapPool, &CreateFallbackBitmapPool, &DestroyFallbackBitmapPool);
  SetProcessTableHook(
      ProcessTableItem::WorkerEventQueue, [] { CSyncEventQueue::Instance().Start(); },
      [] { CSyncEventQueue::Instance().Shutdown(); });
}
