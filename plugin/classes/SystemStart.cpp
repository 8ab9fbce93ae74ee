#include "plugin/classes/SystemStart.h"

#include <cstdlib>
#include <mutex>

#include "asm/run/CodeRunner.h"
#include "asm/run/WaveTables.h"
#include "codeedit/view/CodeEditResources.h"
#include "engine/runtime/EngineProcessTables.h"
#include "engine/runtime/ProcessTables.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/dialogs/UiPlatform.h"
#include "plugin/classes/ComponentClasses.h"
#include "plugin/classes/DrawingLayer.h"
#include "plugin/classes/EngineSettingsBinding.h"
#include "plugin/vst2/PluginEntry.h"
#include "plugin/vst2/SynthEngine.h"
#include "plugin/vst2/SynthPresetEngine.h"
#include "plugin/vst2/Vst2Engine.h"

namespace {

void StartClasses() {
  RegisterEngineProcessTableHooks();
  InitProcessTables();
  RegisterComponentClasses();
  // Stream code names the wave tables ("sine" for sin1, the oscillators' tables); every program
  // that builds engines needs their addresses.
  InstallWaveTableLookup();
  BindEngineSettings();
  // The code editor's keys and margin cursor.
  RegisterCodeEditResources();
}

void StartUiThread() {
  UiLoop::Instance().StartThread();
  // With a display, editors are X11 windows (children of the host's editor window). The display
  // side closes on the UI thread before the process's static objects go.
  if (StartUiPlatform()) std::atexit(&StopUiPlatform);
}

void StartPluginEngine() {
  InstallPluginEngineHooks();
  InstallSynthPresetEngineLookup();
  if (!GetVst2EngineFactory()) SetVst2EngineFactory(MakeSynthVst2Engine);
  // The instances' editor stands above this folder: whoever hosts them in the process installs it
  // (the plug-in library's entry does).
  // Started at the first entry call, not while a host scans the library. The script interpreter
  // starts with the first component that needs it.
  AddProcessStartHook(&StartDrawingLayer);
}

struct PartStart {
  SystemPart part;
  void (*start)();
};

// In start-up order: the UI thread before the classes (tickers of the engines they make run
// there), the classes before the engine hooks that use them.
constexpr PartStart kParts[] = {
    {kSystemUiThread, &StartUiThread},
    {kSystemClasses, &StartClasses},
    {kSystemFaultGuard, &InstallCodeFaultHandler},
    {kSystemDrawing, &StartDrawingLayer},
    {kSystemPluginEngine, &StartPluginEngine},
};

}  // namespace

void StartSystem(uint32_t parts) {
  static std::mutex lock;
  static uint32_t started = 0;
  std::lock_guard<std::mutex> hold(lock);
  for (const PartStart& p : kParts) {
    if ((parts & p.part) == 0 || (started & p.part) != 0) continue;
    p.start();
    started |= p.part;
  }
}
