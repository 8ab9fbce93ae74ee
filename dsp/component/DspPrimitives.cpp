/*
 * Adds one factory entry, pairing the class name with its maker function.
 */
#include "dsp/component/DspPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "dsp/component/InstStreamCode.h"

void RegisterDspPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamCode", &MakePrimitive<CInstStreamCode>, 0, kPinsVariable},
  });
}
