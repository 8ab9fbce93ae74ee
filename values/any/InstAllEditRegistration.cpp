#include "values/InstAllEditRegistration.h"

#include "catalogue/PrimitiveFactory.h"
#include "values/InstAllEdit.h"

void RegisterAllEditClasses() { RegisterPrimitiveClasses({{"CInstAllEdit", &MakePrimitive<CInstAllEdit>}}); }
