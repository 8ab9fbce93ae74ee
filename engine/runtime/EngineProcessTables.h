#pragma once
// The engine's part of the process tables: the fallback bitmap pool and the worker-event
// queue with its 10 ms drain timer on the UI thread. The plug-in calls this before it builds the
// process tables.
void RegisterEngineProcessTableHooks();
