/*
 * Runs the registration of each subsystem in a fixed order and then binds the engine's readers,
 * all under one std::call_once. Callers that arrive during the run wait for it, so the tables are
 * filled when any call returns. If a registration throws, the flag stays unset and the next call
 * starts again from the first.
 */
#include "plugin/classes/ComponentClasses.h"

#include <mutex>

#include "audio/AudioPrimitives.h"
#include "catalogue/Symbols303To1199.h"
#include "dsp/component/DspPrimitives.h"
#include "retired/InstPlaceholder.h"
#include "retired/InstDeprecated.h"
#include "ruby/RubyPrimitives.h"
#include "engine/synth/EnginePrimitives.h"
#include "io/IoPrimitives.h"
#include "plugin/classes/EngineReaders.h"
#include "plugin/presets/PresetRegistration.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "values/ValuePrimitives.h"
#include "views/ViewPrimitives.h"

void RegisterComponentClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUpperPrimitiveSymbols();
    RegisterEnginePrimitives();
    RegisterValuePrimitives();
    RegisterViewPrimitives();
    RegisterRetiredPrimitives();
    RegisterHostFacingPrimitives();
    RegisterPresetComponents();
    RegisterDspPrimitives();
    RegisterAudioPrimitives();
    RegisterRubyPrimitives();
    RegisterIoPrimitives();
    // Last: the fallback serves only ids that no class above has claimed.
    RegisterPlaceholderPrimitives();
    InstallEngineReaders();
  });
}
