#include "engine/synth/EnginePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/InstGoalProgress.h"
#include "engine/synth/InstKeyEvent.h"
#include "engine/synth/InstLifecycleEvents.h"
#include "engine/synth/InstMidiVstInput.h"
#include "engine/synth/InstTicker.h"
#include "engine/modules/ModulePrimitives.h"
#include "engine/modules/WirelessPrimitives.h"

void RegisterEnginePrimitives() {
  RegisterModulePrimitives();
  RegisterWirelessPrimitives();
  RegisterPrimitiveClasses({
      {"CInstTicker10", &MakePrimitive<CInstTicker10>},
      {"CInstTicker25", &MakePrimitive<CInstTicker25>},
      {"CInstTicker40", &MakePrimitive<CInstTicker40>},
      {"CInstGoalProgress", &MakePrimitive<CInstGoalProgress>},
      {"CInstKeyDown", &MakePrimitive<CInstKeyDown>},
      {"CInstKeyUp", &MakePrimitive<CInstKeyUp>},
      {"CInstMidiVstInput", &MakePrimitive<CInstMidiVstInput>},
      {"CInstAboutToClose", &MakePrimitive<CInstAboutToClose>},
      {"CInstAfterDuplicate", &MakePrimitive<CInstAfterDuplicate>},
      {"CInstAfterLoad", &MakePrimitive<CInstAfterLoad>},
  });
}
