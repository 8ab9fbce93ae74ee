#include "catalogue/PrimitiveSymbol.h"

void DefineLowerPrimitiveSymbols(CPrimitiveSymbolTable*, Gdiplus::Graphics*) {}
