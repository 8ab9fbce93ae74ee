#include "plugin/library/ProcessStartup.h"

#include "asm/CodeRunner.h"
#include "asm/WaveTables.h"
#include "catalogue/Symbols303To1199.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "plugin/vst2/StandInEngine.h"
#include "plugin/vst2/Vst2Engine.h"

namespace {

std::unique_ptr<IVst2Engine> MakeStandInEngine() { return std::make_unique<CStandInEngine>(); }

}  // namespace

void StartPluginProcess() {
  RegisterUpperPrimitiveSymbols();
  RegisterHostFacingPrimitives();
  InstallWaveTableLookup();
  InstallCodeFaultHandler();
  // The schematic engine registers its own factory when it is part of the library; until then
  // instances run on the stand-in.
  if (!GetVst2EngineFactory()) SetVst2EngineFactory(MakeStandInEngine);
}
