/*
 * Fills the factory table with the creators and pin counts of five component classes, after
 * installing the property hooks.
 */
#include "engine/panels/ModulePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/InstMHelp.h"
#include "engine/panels/InstProperty.h"
#include "engine/modules/InstModuleGui.h"

void RegisterModulePrimitives() {
  // Runs on each call, ahead of the early return below.
  InstallPropertyHooks();
  CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  // The creator stored for id 1 shows that the registration has already been done.
  if (table->Get(1) == &MakePrimitive<CInstCustom>) return;
  // The two numbers are input and output counts, the highest pin index plus one where fixed.
  RegisterPrimitiveClasses({
      {"CInstCustom", &MakePrimitive<CInstCustom>, kPinsVariable, kPinsVariable},
      {"CInstAllIn", &CreateInstAllIn, 0, ModuleInPins::Out::kInside + 1},
      {"CInstAllOut", &CreateInstAllOut, ModuleOutPins::In::kInside + 1, 0},
      {"CInstMHelp", &MakePrimitive<CInstMHelp>, ModuleHelpPins::In::kText + 1, 0},
      {"CInstModuleGui", &MakePrimitive<CInstModuleGui>, kPinsVariable, FrontPanelPins::Out::kView + 1},
  });
}
