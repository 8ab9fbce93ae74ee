// The binding of the component base to the engine, in a unit of its own so that programs which
// only need the binding do not pull in the whole engine.
#include "engine/synth/Synth.h"

IEngineServices* GetEngineServices(CSynth* synth) { return synth; }
