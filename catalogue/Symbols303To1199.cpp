/*
 * Hands the two symbol-adding functions to the symbol table's registry, each with the number that
 * opens its id range.
 */
#include "catalogue/Symbols303To1199.h"

void RegisterUpperPrimitiveSymbols() {
  // The number matches the lowest id that AddSymbols303To801 defines. The functions are passed by
  // name, not called here, so both must keep the parameter list that the registry accepts.
  RegisterPrimitiveSymbolDefinitions(303, AddSymbols303To801);
  RegisterPrimitiveSymbolDefinitions(1000, AddSymbols1000To1199);
}
