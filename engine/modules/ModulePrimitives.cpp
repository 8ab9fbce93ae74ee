/*
 * Registers the creation functions of the module-related component classes with the primitive
 * factory and installs the property hooks first.
 */
#include "engine/modules/ModulePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstMHelp.h"
#include "engine/modules/InstProperty.h"
#include "engine/panels/InstModuleGui.h"

void RegisterModulePrimitives() {
  InstallPropertyHooks();
  CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  // The entry for type 1 stands for the whole batch: once it is the CInstCustom maker, a repeated
  // call registers nothing more.
  if (table->Get(1) == &MakePrimitive<CInstCustom>) return;
  RegisterPrimitiveClasses({
      {"CInstCustom", &MakePrimitive<CInstCustom>},
      {"CInstAllIn", &CreateInstAllIn},
      {"CInstAllOut", &CreateInstAllOut},
      {"CInstMHelp", &MakePrimitive<CInstMHelp>},
      {"CInstModuleGui", &MakePrimitive<CInstModuleGui>},
  });
}
