/*
 * Hands the primitive factory one entry for CInstAllEdit: its maker and one pin each way.
 */
#include "values/any/InstAllEditRegistration.h"

#include "catalogue/PrimitiveFactory.h"
#include "values/any/InstAllEdit.h"

void RegisterAllEditClasses() {
  RegisterPrimitiveClasses(
      {{"CInstAllEdit", &MakePrimitive<CInstAllEdit>, AllEditPins::In::kValue + 1, AllEditPins::Out::kValue + 1}});
}
