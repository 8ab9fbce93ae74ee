#pragma once
// The symbol definitions of the primitive types 303 to 801 and 1000 to 1199. The symbol table
// runs them after the definitions of ids 1 to 295, first 303..801, then 1000..1199.
#include "catalogue/PrimitiveSymbol.h"

void AddSymbols303To801(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g);
void AddSymbols1000To1199(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g);

// Hands both groups to the symbol table (idempotent). Start-up calls it so that the groups are
// linked in and run when the table is built.
void RegisterUpperPrimitiveSymbols();
