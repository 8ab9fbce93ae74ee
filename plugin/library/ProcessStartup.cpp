#include "plugin/library/ProcessStartup.h"

#include "asm/CodeRunner.h"
#include "asm/WaveTables.h"
#include "engine/synth/EngineProcessTables.h"
#include "platform/ui/UiLoop.h"
#include "plugin/classes/ComponentClasses.h"
#include "plugin/classes/DrawingLayer.h"
#include "plugin/classes/EngineSettingsBinding.h"
#include "engine/synth/ProcessTables.h"
#include "plugin/vst2/PluginEntry.h"
#include "plugin/vst2/SynthEngine.h"
#include "plugin/vst2/SynthPresetEngine.h"
#include "plugin/vst2/Vst2Engine.h"

void StartPluginProcess() {
  // The library's UI thread: timers, tickers and the host's non-audio calls run there.
  UiLoop::Instance().StartThread();
  RegisterEngineProcessTableHooks();
  InitProcessTables();
  RegisterComponentClasses();
  BindEngineSettings();
  InstallWaveTableLookup();
  InstallCodeFaultHandler();
  InstallPluginEngineHooks();
  InstallSynthPresetEngineLookup();
  if (!GetVst2EngineFactory()) SetVst2EngineFactory(MakeSynthVst2Engine);
  // Started at the first entry call; the script interpreter adds its own start here when it is
  // part of the library.
  AddProcessStartHook(&StartDrawingLayer);
}
