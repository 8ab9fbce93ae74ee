#pragma once
// The fixed rows of the factory table, in id order.
#include "catalogue/PrimitiveFactory.h"

extern const PrimitiveFactoryRow kPrimitiveFactoryRows[];
extern const int kPrimitiveFactoryRowCount;
