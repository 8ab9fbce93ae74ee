#include "plugin/library/ProcessStartup.h"

#include "asm/CodeRunner.h"
#include "asm/WaveTables.h"
#include "catalogue/Symbols303To1199.h"
#include "catalogue/placeholder/InstPlaceholder.h"
#include "catalogue/retired/InstDeprecated.h"
#include "engine/EnginePrimitives.h"
#include "engine/EngineStartup.h"
#include "platform/gdiplus/GdiplusStatus.h"
#include "platform/ui/UiLoop.h"
#include "plugin/presets/PresetRegistration.h"
#include "plugin/timers/ProcessStartup.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "plugin/vst2/PluginEntry.h"
#include "plugin/vst2/SynthEngine.h"
#include "plugin/vst2/SynthPresetEngine.h"
#include "plugin/vst2/Vst2Engine.h"
#include "values/ValuePrimitives.h"

namespace {

void StartDrawing() { Gdiplus::GdiplusStartupOnce(); }

}  // namespace

void StartPluginProcess() {
  // The library's UI thread: timers, tickers and the host's non-audio calls run there.
  UiLoop::Instance().StartThread();
  RegisterEngineStartupHooks();
  InitProcessTables();
  RegisterUpperPrimitiveSymbols();
  // Every component class the library holds; types whose class is not built yet load as
  // placeholders where that is safe.
  RegisterEnginePrimitives();
  RegisterValuePrimitives();
  RegisterRetiredPrimitives();
  RegisterPlaceholderPrimitives();
  RegisterHostFacingPrimitives();
  InstallWaveTableLookup();
  InstallCodeFaultHandler();
  RegisterPresetComponents();
  InstallPluginEngineHooks();
  InstallSynthPresetEngineLookup();
  if (!GetVst2EngineFactory()) SetVst2EngineFactory(MakeSynthVst2Engine);
  // Started at the first entry call; the script interpreter adds its own start here when it is
  // part of the library.
  AddProcessStartHook(&StartDrawing);
}
