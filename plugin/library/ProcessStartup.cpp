#include "plugin/library/ProcessStartup.h"

#include "asm/CodeRunner.h"
#include "asm/WaveTables.h"
#include "catalogue/Symbols303To1199.h"
#include "plugin/library/LibraryEngine.h"
#include "plugin/presets/PresetRegistration.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "plugin/vst2/SynthEngine.h"
#include "plugin/vst2/Vst2Engine.h"

void StartPluginProcess() {
  RegisterUpperPrimitiveSymbols();
  RegisterHostFacingPrimitives();
  InstallWaveTableLookup();
  InstallCodeFaultHandler();
  RegisterPresetComponents();
  InstallPluginEngineHooks();
  if (!GetVst2EngineFactory()) SetVst2EngineFactory(MakeLibraryEngine);
}
