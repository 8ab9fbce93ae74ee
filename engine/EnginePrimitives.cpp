/*
 * Fills the primitive factory by class name: the module and wireless groups through their own
 * functions, then three ticker classes listed here.
 */
#include "engine/EnginePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/InstTicker.h"
#include "engine/ModulePrimitives.h"
#include "engine/WirelessPrimitives.h"

void RegisterEnginePrimitives() {
  RegisterModulePrimitives();
  RegisterWirelessPrimitives();
  RegisterPrimitiveClasses({
      {"CInstTicker10", &MakePrimitive<CInstTicker10>},
      {"CInstTicker25", &MakePrimitive<CInstTicker25>},
      {"CInstTicker40", &MakePrimitive<CInstTicker40>},
  });
}
