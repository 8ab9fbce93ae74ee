#pragma once
// The fixed rows of the factory table, in id order.
#include "catalogue/PrimitiveFactory.h"

extern const PrimitiveFactoryRow kPrimitiveFactoryRows[];
extern const int kPrimitiveFactoryRowCount;
// The positions of the rows (kPrimitiveFactoryRowCount of them) in class-name order, the rows of
// one class in id order.
extern const short* const kPrimitiveFactoryRowsByClass;
