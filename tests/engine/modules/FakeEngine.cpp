#include "tests/engine/modules/FakeEngine.h"

#include "engine/core/StateData.h"
#include "engine/moduletypes/SaveProgress.h"

bool FakeEngine::IsSaveCancelled() const { return progress && progress->IsCancelled(); }

void FakeEngine::RecordStateForUndo(CInst*, CStateData* state) { delete state; }

// The test programs have no engine class: every CSynth handed to a component here is a FakeEngine.
IEngineServices* GetEngineServices(CSynth* synth) { return reinterpret_cast<FakeEngine*>(synth); }
