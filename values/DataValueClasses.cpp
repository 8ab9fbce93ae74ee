/*
 * Adds a block of value component classes to the factory's table, so that they can be made without
 * the caller naming their C++ types. It creates no component and keeps no state: the table carries
 * the addresses of MakePrimitive instances, one per class. The headers are needed in full because
 * each instance is built for a concrete class.
 */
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

// Runs as a step of RegisterValuePrimitives, after that function's own table. A class belongs in
// one of the two tables; the names in them do not overlap.
void RegisterDataValueClasses() {
  // A row is the class name, its maker, the number of inputs and the number of outputs. Pins count
  // from 0, so a side's count is its last pin plus one, as in kStart + 1. The two biquad rows
  // share BiquadPins but end their inputs at different pins, kLogarithmic and kPhaseLogarithmic,
  // so each must name its own last one. Rows with plain numbers, such as 7 and 3 for
  // CInstIntArray, do not follow a change of pins and have to be edited by hand.
  RegisterPrimitiveClasses({
      {"CInstIntArray", &MakePrimitive<CInstIntArray>, 7, 3},
      {"CInstIntArrayFixedSize", &MakePrimitive<CInstIntArrayFixedSize>, 4, 1},
      {"CInstIntArrayHistory", &MakePrimitive<CInstIntArrayHistory>, 4, 1},
      {"CInstIntGetAt", &MakePrimitive<CInstIntGetAt>, 3, 2},
      {"CInstFloatQueue", &MakePrimitive<CInstFloatQueue>, 5, 3},
      {"CInstIntQueue", &MakePrimitive<CInstIntQueue>, 5, 3},
      {"CInstFloatStack", &MakePrimitive<CInstFloatStack>, 5, 3},
      {"CInstIntStack", &MakePrimitive<CInstIntStack>, 5, 3},
      {"CInstFloatArraySection", &MakePrimitive<CInstFloatArraySection>,
       ArraySectionPins::In::kStart + 1, ArraySectionPins::Out::kSection + 1},
      {"CInstFloatArrayShift", &MakePrimitive<CInstFloatArrayShift>,
       ArrayShiftPins::In::kTrigger + 1, ArrayShiftPins::Out::kShifted + 1},
      {"CInstFloatArrayResample", &MakePrimitive<CInstFloatArrayResample>,
       ArrayResamplePins::In::kWrap + 1, ArrayResamplePins::Out::kResampled + 1},
      {"CInstFloatArrayNorm", &MakePrimitive<CInstFloatArrayNorm>,
       ArrayNormPins::In::kSource + 1, ArrayNormPins::Out::kNormalised + 1},
      {"CInstFloatArrayMax", &MakePrimitive<CInstFloatArrayMax>, 1, 2},
      {"CInstFloatArrayMin", &MakePrimitive<CInstFloatArrayMin>, 1, 2},
      {"CInstBiquadFreq", &MakePrimitive<CInstBiquadFreq>,
       BiquadPins::In::kLogarithmic + 1, BiquadPins::Out::kCurve + 1},
      {"CInstBiquadPhase", &MakePrimitive<CInstBiquadPhase>,
       BiquadPins::In::kPhaseLogarithmic + 1, BiquadPins::Out::kCurve + 1},
      {"CInstFloatArrayToFloatMem", &MakePrimitive<CInstFloatArrayToFloatMem>, 1, 1},
      {"CInstIntArrayToFloatMem", &MakePrimitive<CInstIntArrayToFloatMem>, 1, 1},
      {"CInstIntArrayToIntMem", &MakePrimitive<CInstIntArrayToIntMem>, 1, 1},
      {"CInstRuleReal", &MakePrimitive<CInstRuleReal>, 1, 2},
      {"CInstRuleInt", &MakePrimitive<CInstRuleInt>, 1, 2},
      {"CInstRuleOr", &MakePrimitive<CInstRuleOr>, 1, 2},
      {"CInstRuleString", &MakePrimitive<CInstRuleString>, RulePins::In::kText + 1, RulePins::Out::kNext + 1},
      {"CInstRuleStar", &MakePrimitive<CInstRuleStar>, 1, 1},
      {"CInstRuleAction", &MakePrimitive<CInstRuleAction>, 1, 3},
      {"CInstRuleAlnum", &MakePrimitive<CInstRuleAlnum>, 1, 1},
      {"CInstRuleSequence", &MakePrimitive<CInstRuleSequence>, 1, 2},
      {"CInstRuleAlpha", &MakePrimitive<CInstRuleAlpha>, 1, 1},
      {"CInstRulePlus", &MakePrimitive<CInstRulePlus>, 1, 1},
      {"CInstRuleOptional", &MakePrimitive<CInstRuleOptional>, 1, 1},
      {"CInstRuleRange", &MakePrimitive<CInstRuleRange>, RulePins::In::kText + 1, RulePins::Out::kNext + 1},
      {"CInstCustomParser", &MakePrimitive<CInstCustomParser>,
       CustomParserPins::In::kText + 1, CustomParserPins::Out::kEnd + 1},
      {"CInstStateMachine", &MakePrimitive<CInstStateMachine>,
       StateMachinePins::In::kReset + 1, StateMachinePins::Out::kValid + 1},
  });
}
