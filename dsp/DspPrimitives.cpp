/*
 * Adds CInstStreamCode to the primitive classes, paired with its creating function.
 */
#include "dsp/DspPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "dsp/InstStreamCode.h"

void RegisterDspPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamCode", &MakePrimitive<CInstStreamCode>, 0, kPinsVariable},
  });
}
