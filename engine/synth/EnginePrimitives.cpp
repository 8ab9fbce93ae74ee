/*
 * Fills the factory table with the engine's component classes: the module and wireless groups
 * register themselves through their own functions, then the remaining classes are added from one
 * list. Each row ties a class name to the function that makes the component and to its pin counts.
 */
#include "engine/synth/EnginePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "engine/synth/InstGoalProgress.h"
#include "engine/synth/InstKeyEvent.h"
#include "engine/synth/InstLifecycleEvents.h"
#include "engine/synth/InstMidiVstInput.h"
#include "engine/synth/InstTicker.h"
#include "engine/panels/ModulePrimitives.h"
#include "engine/panels/WirelessPrimitives.h"

void RegisterEnginePrimitives() {
  RegisterModulePrimitives();
  RegisterWirelessPrimitives();
  // The two numbers of a row are the inputs and the outputs. Where pin constants are used, the
  // count is the last pin's index plus one, so a pin appended to one of those components needs its
  // row changed to name the new last pin.
  RegisterPrimitiveClasses({
      {"CInstTicker10", &MakePrimitive<CInstTicker10>, 0, 1},
      {"CInstTicker25", &MakePrimitive<CInstTicker25>, 0, 1},
      {"CInstTicker40", &MakePrimitive<CInstTicker40>, 0, 1},
      {"CInstGoalProgress", &MakePrimitive<CInstGoalProgress>,
       GoalProgressPins::In::kReset + 1, GoalProgressPins::Out::kTexts + 1},
      {"CInstKeyDown", &MakePrimitive<CInstKeyDown>, KeyEventPins::In::kEnable + 1, KeyEventPins::Out::kFlags + 1},
      {"CInstKeyUp", &MakePrimitive<CInstKeyUp>, KeyEventPins::In::kEnable + 1, KeyEventPins::Out::kFlags + 1},
      {"CInstMidiVstInput", &MakePrimitive<CInstMidiVstInput>, 0, VstMidiInputPins::Out::kMidi + 1},
      {"CInstAboutToClose", &MakePrimitive<CInstAboutToClose>,
       AboutToClosePins::In::kRelease + 1, AboutToClosePins::Out::kClosing + 1},
      {"CInstAfterDuplicate", &MakePrimitive<CInstAfterDuplicate>, 0, AfterDuplicatePins::Out::kDuplicated + 1},
      {"CInstAfterLoad", &MakePrimitive<CInstAfterLoad>, 0, AfterLoadPins::Out::kLoaded + 1},
  });
}
