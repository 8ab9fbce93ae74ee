/*
 * Finds a synth's preset engine: an installed lookup answers alone, even when it returns null;
 * without one, a dynamic_cast tries the engine services object.
 */
#include "plugin/presets/PresetEngine.h"

#include <atomic>

#include "engine/core/EngineServices.h"

namespace {

std::atomic<PresetEngineLookup> g_lookup{nullptr};

}  // namespace

IPresetEngine* GetPresetEngine(CSynth* synth) {
  if (!synth) return nullptr;
  if (PresetEngineLookup lookup = g_lookup.load()) return lookup(synth);
  return dynamic_cast<IPresetEngine*>(GetEngineServices(synth));
}

PresetEngineLookup SetPresetEngineLookup(PresetEngineLookup lookup) { return g_lookup.exchange(lookup); }
