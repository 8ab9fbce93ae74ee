/*
 * Registers the creators of the module class and its companion components by class name.
 */
#include "engine/ModulePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/InstAllIn.h"
#include "engine/InstAllOut.h"
#include "engine/InstCustom.h"
#include "engine/InstMHelp.h"
#include "engine/InstModuleGui.h"

void RegisterModulePrimitives() {
  CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  // Slot 1 holding CInstCustom's creator is the mark of an earlier run, so a repeated call
  // registers nothing.
  if (table->Get(1) == &MakePrimitive<CInstCustom>) return;
  RegisterPrimitiveClasses({
      {"CInstCustom", &MakePrimitive<CInstCustom>},
      {"CInstAllIn", &CreateInstAllIn},
      {"CInstAllOut", &CreateInstAllOut},
      {"CInstMHelp", &MakePrimitive<CInstMHelp>},
      {"CInstModuleGui", &MakePrimitive<CInstModuleGui>},
  });
}
