#pragma once
// The process-wide start-up of the plug-in library, run once before the first instance: symbol
// and class tables, wave-table lookup, the fault handler of generated code, and the engine the
// instances use.
void StartPluginProcess();
