#include "plugin/presets/PresetEngine.h"

#include "engine/EngineServices.h"

IPresetEngine* GetPresetEngine(CSynth* synth) {
  return synth ? dynamic_cast<IPresetEngine*>(GetEngineServices(synth)) : nullptr;
}
