#pragma once
// The engine's part of the process tables: the fallback bitmap pool and the worker-event
// queue, drained on the UI thread whenever something is posted. The plug-in calls this before
// it builds the process tables.
void RegisterEngineProcessTableHooks();
