#pragma once
// The process set-up of the targets that build components: every component class registered,
// the engine settings bound and the drawing layer started, once, as the schematic tool does.
#include "plugin/classes/SystemStart.h"

namespace tw::fuzz {

inline void StartEngineOnce() { StartSystem(kSystemTool); }

}  // namespace tw::fuzz
