#pragma once
// The process set-up of the targets that build components: every component class registered,
// the engine settings bound and the drawing layer started, once, as the schematic tool does.
#include <mutex>

#include "plugin/classes/ComponentClasses.h"
#include "plugin/classes/DrawingLayer.h"
#include "plugin/classes/EngineSettingsBinding.h"

namespace tw::fuzz {

inline void StartEngineOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterComponentClasses();
    BindEngineSettings();
    StartDrawingLayer();
  });
}

}  // namespace tw::fuzz
