#include "io/IoPrimitives.h"

#include "catalogue/PrimitiveFactory.h"

void RegisterIoPrimitives() {}
