#include "values/DataValueClasses.h"

#include "catalogue/PrimitiveFactory.h"
#include "values/arrays/InstArrayToMem.h"
#include "values/arrays/InstBiquadCurves.h"
#include "values/parse/InstCustomParser.h"
#include "values/arrays/InstFloatArrayReshape.h"
#include "values/arrays/InstIntArray.h"
#include "values/parse/InstParserRules.h"
#include "values/arrays/InstQueueStack.h"
#include "values/parse/InstStateMachine.h"

void RegisterDataValueClasses() {
  RegisterPrimitiveClasses({
      {"CInstIntArray", &MakePrimitive<CInstIntArray>},
      {"CInstIntArrayFixedSize", &MakePrimitive<CInstIntArrayFixedSize>},
      {"CInstIntArrayHistory", &MakePrimitive<CInstIntArrayHistory>},
      {"CInstIntGetAt", &MakePrimitive<CInstIntGetAt>},
      {"CInstFloatQueue", &MakePrimitive<CInstFloatQueue>},
      {"CInstIntQueue", &MakePrimitive<CInstIntQueue>},
      {"CInstFloatStack", &MakePrimitive<CInstFloatStack>},
      {"CInstIntStack", &MakePrimitive<CInstIntStack>},
      {"CInstFloatArraySection", &MakePrimitive<CInstFloatArraySection>},
      {"CInstFloatArrayShift", &MakePrimitive<CInstFloatArrayShift>},
      {"CInstFloatArrayResample", &MakePrimitive<CInstFloatArrayResample>},
      {"CInstFloatArrayNorm", &MakePrimitive<CInstFloatArrayNorm>},
      {"CInstFloatArrayMax", &MakePrimitive<CInstFloatArrayMax>},
      {"CInstFloatArrayMin", &MakePrimitive<CInstFloatArrayMin>},
      {"CInstBiquadFreq", &MakePrimitive<CInstBiquadFreq>},
      {"CInstBiquadPhase", &MakePrimitive<CInstBiquadPhase>},
      {"CInstFloatArrayToFloatMem", &MakePrimitive<CInstFloatArrayToFloatMem>},
      {"CInstIntArrayToFloatMem", &MakePrimitive<CInstIntArrayToFloatMem>},
      {"CInstIntArrayToIntMem", &MakePrimitive<CInstIntArrayToIntMem>},
      {"CInstRuleReal", &MakePrimitive<CInstRuleReal>},
      {"CInstRuleInt", &MakePrimitive<CInstRuleInt>},
      {"CInstRuleOr", &MakePrimitive<CInstRuleOr>},
      {"CInstRuleString", &MakePrimitive<CInstRuleString>},
      {"CInstRuleStar", &MakePrimitive<CInstRuleStar>},
      {"CInstRuleAction", &MakePrimitive<CInstRuleAction>},
      {"CInstRuleAlnum", &MakePrimitive<CInstRuleAlnum>},
      {"CInstRuleSequence", &MakePrimitive<CInstRuleSequence>},
      {"CInstRuleAlpha", &MakePrimitive<CInstRuleAlpha>},
      {"CInstRulePlus", &MakePrimitive<CInstRulePlus>},
      {"CInstRuleOptional", &MakePrimitive<CInstRuleOptional>},
      {"CInstRuleRange", &MakePrimitive<CInstRuleRange>},
      {"CInstCustomParser", &MakePrimitive<CInstCustomParser>},
      {"CInstStateMachine", &MakePrimitive<CInstStateMachine>},
  });
}
