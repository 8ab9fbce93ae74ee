#include "plugin/library/ProcessStartup.h"

#include <cstdlib>

#include "asm/CodeRunner.h"
#include "asm/WaveTables.h"
#include "engine/synth/EngineProcessTables.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/UiPlatform.h"
#include "plugin/classes/ComponentClasses.h"
#include "plugin/classes/DrawingLayer.h"
#include "plugin/classes/EngineSettingsBinding.h"
#include "engine/synth/ProcessTables.h"
#include "plugin/vst2/PanelEditor.h"
#include "plugin/vst2/PluginEntry.h"
#include "plugin/vst2/SynthEngine.h"
#include "plugin/vst2/SynthPresetEngine.h"
#include "plugin/vst2/Vst2Engine.h"
#include "plugin/vst2/Vst2Synth.h"
#include "ruby/RubyInterpreter.h"

void StartPluginProcess() {
  // The library's UI thread: timers, tickers and the host's non-audio calls run there.
  UiLoop::Instance().StartThread();
  // With a display, editors are X11 windows (children of the host's editor window). The display
  // side closes on the UI thread before the process's static objects go.
  if (StartUiPlatform()) std::atexit(&StopUiPlatform);
  RegisterEngineProcessTableHooks();
  InitProcessTables();
  RegisterComponentClasses();
  BindEngineSettings();
  InstallWaveTableLookup();
  InstallCodeFaultHandler();
  InstallPluginEngineHooks();
  InstallSynthPresetEngineLookup();
  if (!GetVst2EngineFactory()) SetVst2EngineFactory(MakeSynthVst2Engine);
  SetVst2EditorFactory(MakePanelEditor);
  // Started at the first entry call; the script interpreter adds its own start here when it is
  // part of the library.
  AddProcessStartHook(&StartDrawingLayer);
  AddProcessStartHook(&StartRubyInterpreter);
}
