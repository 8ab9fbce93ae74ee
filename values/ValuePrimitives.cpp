#include "values/ValuePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "values/InstFloatArray.h"
#include "values/InstFloatArrayDraw.h"
#include "values/InstFloatArrayHistory.h"
#include "values/InstFloatArrayTransforms.h"
#include "values/InstFloatGetAt.h"

void RegisterValuePrimitives() {
  RegisterPrimitiveClasses({
      {"CInstFloatArray", &MakePrimitive<CInstFloatArray>},
      {"CInstFloatArrayFixedSize", &MakePrimitive<CInstFloatArrayFixedSize>},
      {"CInstFloatArrayDraw", &MakePrimitive<CInstFloatArrayDraw>},
      {"CInstFloatArrayHistory", &MakePrimitive<CInstFloatArrayHistory>},
      {"CInstFloatGetAt", &MakePrimitive<CInstFloatGetAt>},
      {"CInstFloatArrayFFT", &MakePrimitive<CInstFloatArrayFFT>},
      {"CInstFloatArrayIFFT", &MakePrimitive<CInstFloatArrayIFFT>},
      {"CInstFloatArrayToMagPhase", &MakePrimitive<CInstFloatArrayToMagPhase>},
      {"CInstFloatArrayFromMagPhase", &MakePrimitive<CInstFloatArrayFromMagPhase>},
      {"CInstFloatArrayDecibel", &MakePrimitive<CInstFloatArrayDecibel>},
  });
}
