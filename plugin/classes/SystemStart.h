#pragma once
// The one start-up of every program that runs the system: the plug-in, the tools, the fuzz
// targets, the benchmarks and the tests. Each part starts once per process, whoever asks first;
// asking again, or for a set that overlaps one already started, starts only what is new.
#include <cstdint>

enum SystemPart : uint32_t {
  // Process tables, every symbol table and component class, the readers of stored engine
  // records, the wave-table lookup of stream code, and the engine settings bound to the store.
  kSystemClasses = 1u << 0,
  // The fault handler that catches faults inside generated code.
  kSystemFaultGuard = 1u << 1,
  // The drawing layer (theme folder, GDI+, symbol colours and text measurer), started now.
  kSystemDrawing = 1u << 2,
  // The library's own UI thread, and the X11 side where a display is there.
  kSystemUiThread = 1u << 3,
  // The plug-in's engines, preset engines and editor, and the starts deferred to the first entry
  // call (the drawing layer and the script interpreter).
  kSystemPluginEngine = 1u << 4,

  // A program that loads, builds or saves schematics.
  kSystemTool = kSystemClasses | kSystemDrawing,
  // The plug-in library, before its first instance.
  kSystemPlugin = kSystemClasses | kSystemFaultGuard | kSystemUiThread | kSystemPluginEngine,
};

void StartSystem(uint32_t parts);
