#include "values/ValuePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "values/InstAllArithmetic.h"
#include "values/InstAllArrayElements.h"
#include "values/InstAllArrayOps.h"
#include "values/InstAllCompare.h"
#include "values/InstAllSwitches.h"
#include "values/InstAllTeachingGoal.h"
#include "values/InstSelector.h"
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
      {"CInstAllAdd", &MakePrimitive<CInstAllAdd>},
      {"CInstAllSubtract", &MakePrimitive<CInstAllSubtract>},
      {"CInstAllMultiply", &MakePrimitive<CInstAllMultiply>},
      {"CInstAllDivide", &MakePrimitive<CInstAllDivide>},
      {"CInstAllModulo", &MakePrimitive<CInstAllModulo>},
      {"CInstAllMax", &MakePrimitive<CInstAllMax>},
      {"CInstAllMin", &MakePrimitive<CInstAllMin>},
      {"CInstAllAtan2", &MakePrimitive<CInstAllAtan2>},
      {"CInstAllHypot", &MakePrimitive<CInstAllHypot>},
      {"CInstAllCompare", &MakePrimitive<CInstAllCompare>},
      {"CInstAllCompareTrigger", &MakePrimitive<CInstAllCompareTrigger>},
      {"CInstAllChanged", &MakePrimitive<CInstAllChanged>},
      {"CInstAllLSwitch", &MakePrimitive<CInstAllLSwitch>},
      {"CInstAllSelect", &MakePrimitive<CInstAllSelect>},
      {"CInstAllTSwitch", &MakePrimitive<CInstAllTSwitch>},
      {"CInstAllTriggerSwitch", &MakePrimitive<CInstAllTriggerSwitch>},
      {"CInstAllTriggerBlocker", &MakePrimitive<CInstAllTriggerBlocker>},
      {"CInstAllAbs", &MakePrimitive<CInstAllAbs>},
      {"CInstAllSort", &MakePrimitive<CInstAllSort>},
      {"CInstAllSum", &MakePrimitive<CInstAllSum>},
      {"CInstAllLength", &MakePrimitive<CInstAllLength>},
      {"CInstAllArrayAppend", &MakePrimitive<CInstAllArrayAppend>},
      {"CInstAllTeachingGoal", &MakePrimitive<CInstAllTeachingGoal>},
      {"CInstAllArrayBuilder", &MakePrimitive<CInstAllArrayBuilder>},
      {"CInstAllArraySplit", &MakePrimitive<CInstAllArraySplit>},
      {"CInstSelector", &MakePrimitive<CInstSelector>},
  });
}
