/*
 * Fills the factory's table with the value components: float arrays and their spectra, the
 * components of the All family, strings, routing, logic, conversions, counters, and system and
 * plugin information. One call hands over this block of rows, then two further functions add
 * theirs, so a caller needs only this one entry point. Nothing is constructed here: a row carries
 * the address of a MakePrimitive instance for its class, along with the pin counts. The long
 * include list follows from that, since each instance needs the full class, and the pin names need
 * their declarations.
 */
#include "values/ValuePrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "values/DataValueClasses.h"
#include "values/any/InstAllArithmetic.h"
#include "values/any/InstAllArrayElements.h"
#include "values/any/InstAllArrayOps.h"
#include "values/any/InstAllCompare.h"
#include "values/any/InstAllEditRegistration.h"
#include "values/any/InstAllSwitches.h"
#include "values/any/InstAllTeachingGoal.h"
#include "values/routing/InstSelector.h"
#include "values/arrays/InstFloatArray.h"
#include "values/arrays/InstFloatArrayDraw.h"
#include "values/arrays/InstFloatArrayHistory.h"
#include "values/arrays/InstFloatArrayTransforms.h"
#include "values/arrays/InstFloatGetAt.h"
#include "values/routing/InstIndexSelector.h"
#include "values/parse/InstMathEvaluator.h"
#include "values/routing/InstBus.h"
#include "values/routing/InstMultiplexer.h"
#include "values/routing/InstModMatrix.h"
#include "values/text/InstStringArray.h"
#include "values/text/InstStringOps.h"
#include "values/text/InstStringQueue.h"
#include "values/text/InstStringFormat.h"
#include "values/text/InstStringFormatAttributes.h"
#include "values/system/InstSystemInfo.h"
#include "values/system/InstTempo.h"
#include "values/text/InstTextFile.h"
#include "values/system/InstVoiceFilterLayer.h"
#include "values/system/InstXSettings.h"
#include "values/system/InstVstPluginInfo.h"
#include "values/text/InstWebURL.h"
#include "values/logic/InstLogicOps.h"
#include "values/logic/InstIntOps.h"
#include "values/logic/InstFloatOps.h"
#include "values/logic/InstConversions.h"
#include "values/logic/InstCounters.h"
#include "values/logic/InstTimedValues.h"
#include "values/logic/InstTriggerUtils.h"

// To add a class, include its header and add one row, using the same class in the string and in
// the template argument; the compiler does not compare the two, so a mismatch would register one
// class under another's name. When a class gains a pin after its present last one, the row must
// name the new last pin, or the count stays one short. Inserting a pin before the last needs no
// change here as long as the constants are renumbered. Rows with plain numbers, such as 5 and 3
// for CInstStringStack, must be updated by hand.
void RegisterValuePrimitives() {
  // Counts are inputs, then outputs, each the last pin's index plus one. CInstFloatGetAt shows it:
  // it reads inputs 0 and 1 and is triggered by input 2, so kGet + 1 is 3, and it fires outputs 0
  // and 1, so kDone + 1 is 2. A 0 means no pins on that side, as for the inputs of
  // CInstStringNewLine. kPinsVariable replaces a count that is not fixed by the class: the inputs
  // of CInstAllArrayBuilder, the outputs of CInstAllArraySplit, both sides of CInstModMatrix.
  // Several classes may share one set of pin names; changing AllMathsPins affects nine rows.
  RegisterPrimitiveClasses({
      {"CInstFloatArray", &MakePrimitive<CInstFloatArray>,
       FloatArrayPins::In::kRemove + 1, FloatArrayPins::Out::kSize + 1},
      {"CInstFloatArrayFixedSize", &MakePrimitive<CInstFloatArrayFixedSize>,
       FloatArrayFixedSizePins::In::kBuild + 1, FloatArrayFixedSizePins::Out::kArray + 1},
      {"CInstFloatArrayDraw", &MakePrimitive<CInstFloatArrayDraw>,
       FloatArrayDrawPins::In::kContent + 1, FloatArrayDrawPins::Out::kArray + 1},
      {"CInstFloatArrayHistory", &MakePrimitive<CInstFloatArrayHistory>,
       FloatArrayHistoryPins::In::kOldestFirst + 1, FloatArrayHistoryPins::Out::kArray + 1},
      {"CInstFloatGetAt", &MakePrimitive<CInstFloatGetAt>,
       FloatGetAtPins::In::kGet + 1, FloatGetAtPins::Out::kDone + 1},
      {"CInstFloatArrayFFT", &MakePrimitive<CInstFloatArrayFFT>,
       FourierPins::In::kTransform + 1, FourierPins::Out::kImaginary + 1},
      {"CInstFloatArrayIFFT", &MakePrimitive<CInstFloatArrayIFFT>,
       FourierPins::In::kTransform + 1, FourierPins::Out::kImaginary + 1},
      {"CInstFloatArrayToMagPhase", &MakePrimitive<CInstFloatArrayToMagPhase>,
       ToMagPhasePins::In::kConvert + 1, ToMagPhasePins::Out::kPhase + 1},
      {"CInstFloatArrayFromMagPhase", &MakePrimitive<CInstFloatArrayFromMagPhase>,
       FromMagPhasePins::In::kConvert + 1, FromMagPhasePins::Out::kImaginary + 1},
      {"CInstFloatArrayDecibel", &MakePrimitive<CInstFloatArrayDecibel>,
       FloatArrayDecibelPins::In::kValues + 1, FloatArrayDecibelPins::Out::kDecibels + 1},
      {"CInstAllAdd", &MakePrimitive<CInstAllAdd>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllSubtract", &MakePrimitive<CInstAllSubtract>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllMultiply", &MakePrimitive<CInstAllMultiply>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllDivide", &MakePrimitive<CInstAllDivide>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllModulo", &MakePrimitive<CInstAllModulo>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllMax", &MakePrimitive<CInstAllMax>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllMin", &MakePrimitive<CInstAllMin>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllAtan2", &MakePrimitive<CInstAllAtan2>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllHypot", &MakePrimitive<CInstAllHypot>, AllMathsPins::In::kB + 1, AllMathsPins::Out::kResult + 1},
      {"CInstAllCompare", &MakePrimitive<CInstAllCompare>,
       AllComparePins::In::kB + 1, AllComparePins::Out::kResult + 1},
      {"CInstAllCompareTrigger", &MakePrimitive<CInstAllCompareTrigger>,
       AllCompareTriggerPins::In::kB + 1, AllCompareTriggerPins::Out::kTrigger + 1},
      {"CInstAllChanged", &MakePrimitive<CInstAllChanged>, AllChangedPins::In::kIn + 1, AllChangedPins::Out::kOut + 1},
      {"CInstAllLSwitch", &MakePrimitive<CInstAllLSwitch>, AllLSwitchPins::In::kIn1 + 1, AllLSwitchPins::Out::kOut + 1},
      {"CInstAllSelect", &MakePrimitive<CInstAllSelect>,
       AllSelectPins::In::kSelector + 1, AllSelectPins::Out::kOut + 1},
      {"CInstAllTSwitch", &MakePrimitive<CInstAllTSwitch>,
       AllTSwitchPins::In::kSample + 1, AllTSwitchPins::Out::kOut + 1},
      {"CInstAllTriggerSwitch", &MakePrimitive<CInstAllTriggerSwitch>,
       AllTriggerSwitchPins::In::kSwitch + 1, AllTriggerSwitchPins::Out::kOut + 1},
      {"CInstAllTriggerBlocker", &MakePrimitive<CInstAllTriggerBlocker>,
       AllTriggerBlockerPins::In::kIn + 1, AllTriggerBlockerPins::Out::kOut + 1},
      {"CInstAllAbs", &MakePrimitive<CInstAllAbs>, AllAbsPins::In::kIn + 1, AllAbsPins::Out::kOut + 1},
      {"CInstAllSort", &MakePrimitive<CInstAllSort>, AllSortPins::In::kIn + 1, AllSortPins::Out::kOut + 1},
      {"CInstAllSum", &MakePrimitive<CInstAllSum>, AllSumPins::In::kIn + 1, AllSumPins::Out::kSum + 1},
      {"CInstAllLength", &MakePrimitive<CInstAllLength>, AllLengthPins::In::kIn + 1, AllLengthPins::Out::kLength + 1},
      {"CInstAllArrayAppend", &MakePrimitive<CInstAllArrayAppend>,
       AllArrayAppendPins::In::kB + 1, AllArrayAppendPins::Out::kOut + 1},
      {"CInstAllTeachingGoal", &MakePrimitive<CInstAllTeachingGoal>, 1, 0},
      {"CInstAllArrayBuilder", &MakePrimitive<CInstAllArrayBuilder>,
       kPinsVariable, AllArrayBuilderPins::Out::kArray + 1},
      {"CInstAllArraySplit", &MakePrimitive<CInstAllArraySplit>, AllArraySplitPins::In::kArray + 1, kPinsVariable},
      {"CInstSelector", &MakePrimitive<CInstSelector>, kPinsVariable, 1},
      {"CInstStringFind", &MakePrimitive<CInstStringFind>,
       StringFindPins::In::kFromEnd + 1, StringFindPins::Out::kPosition + 1},
      {"CInstStringReplace", &MakePrimitive<CInstStringReplace>,
       StringReplacePins::In::kReplacement + 1, StringReplacePins::Out::kText + 1},
      {"CInstStringSubStr", &MakePrimitive<CInstStringSubStr>,
       StringSubStrPins::In::kCount + 1, StringSubStrPins::Out::kText + 1},
      {"CInstStringSplit", &MakePrimitive<CInstStringSplit>,
       StringSplitPins::In::kPosition + 1, StringSplitPins::Out::kRight + 1},
      {"CInstStringNewLine", &MakePrimitive<CInstStringNewLine>, 0, 1},
      {"CInstStringToAscii", &MakePrimitive<CInstStringToAscii>, 1, 1},
      {"CInstStringToHex", &MakePrimitive<CInstStringToHex>, 1, 1},
      {"CInstStringBinaryToHex", &MakePrimitive<CInstStringBinaryToHex>, 1, 1},
      {"CInstStringToStringArray", &MakePrimitive<CInstStringToStringArray>, 1, 1},
      {"CInstStringToStringArray2", &MakePrimitive<CInstStringToStringArray2>,
       StringToStringArray2Pins::In::kPieceLength + 1, StringToStringArray2Pins::Out::kArray + 1},
      {"CInstStringArrayToString", &MakePrimitive<CInstStringArrayToString>, 1, 1},
      {"CInstStringArrayToString2", &MakePrimitive<CInstStringArrayToString2>,
       StringArrayToString2Pins::In::kSeparator + 1, StringArrayToString2Pins::Out::kText + 1},
      {"CInstStringArray", &MakePrimitive<CInstStringArray>,
       StringArrayPins::In::kRemove + 1, StringArrayPins::Out::kSize + 1},
      {"CInstStringArrayFixedSize", &MakePrimitive<CInstStringArrayFixedSize>,
       StringArrayFixedSizePins::In::kBuild + 1, StringArrayFixedSizePins::Out::kArray + 1},
      {"CInstStringArrayHistory", &MakePrimitive<CInstStringArrayHistory>,
       StringArrayHistoryPins::In::kOldestFirst + 1, StringArrayHistoryPins::Out::kHistory + 1},
      {"CInstStringArraySplit", &MakePrimitive<CInstStringArraySplit>,
       StringArraySplitPins::In::kIndex + 1, StringArraySplitPins::Out::kTail + 1},
      {"CInstStringArrayFind", &MakePrimitive<CInstStringArrayFind>,
       StringArrayFindPins::In::kFromEnd + 1, StringArrayFindPins::Out::kIndex + 1},
      {"CInstStringGetAt", &MakePrimitive<CInstStringGetAt>,
       StringGetAtPins::In::kGet + 1, StringGetAtPins::Out::kDone + 1},
      {"CInstStringQueue", &MakePrimitive<CInstStringQueue>,
       StringQueuePins::In::kReplace + 1, StringQueuePins::Out::kContent + 1},
      {"CInstStringStack", &MakePrimitive<CInstStringStack>, 5, 3},
      {"CInstTextLoad", &MakePrimitive<CInstTextLoad>, TextLoadPins::In::kLoad + 1, TextLoadPins::Out::kLoaded + 1},
      {"CInstTextSave", &MakePrimitive<CInstTextSave>, TextSavePins::In::kSave + 1, TextSavePins::Out::kSaved + 1},
      {"CInstSystemFolders", &MakePrimitive<CInstSystemFolders>,
       SystemFoldersPins::In::kFolderNumber + 1, SystemFoldersPins::Out::kNumbered + 1},
      {"CInstSystemFonts", &MakePrimitive<CInstSystemFonts>,
       SystemFontsPins::In::kRefresh + 1, SystemFontsPins::Out::kNames + 1},
      {"CInstSystemTime", &MakePrimitive<CInstSystemTime>,
       SystemTimePins::In::kRead + 1, SystemTimePins::Out::kMilliseconds + 1},
      {"CInstVstPluginInfo", &MakePrimitive<CInstVstPluginInfo>, VstPluginInfoPins::In::kOutputFolder + 1, 0},
      {"CInstWebURL", &MakePrimitive<CInstWebURL>, WebUrlPins::In::kOpen + 1, 0},
      {"CInstVoiceFilterLayer", &MakePrimitive<CInstVoiceFilterLayer>,
       VoiceFilterLayerPins::In::kLayerValues + 1, VoiceFilterLayerPins::Out::kVoices + 1},
      {"CInstStringFormat", &MakePrimitive<CInstStringFormat>,
       StringFormatPins::In::kLineAlignment + 1, StringFormatPins::Out::kFormat + 1},
      {"CInstStringFormatAttributes", &MakePrimitive<CInstStringFormatAttributes>,
       StringFormatAttributesPins::In::kFormat + 1, StringFormatAttributesPins::Out::kLineAlignment + 1},
      {"CInstXSettings", &MakePrimitive<CInstXSettings>, 0, XSettingsPins::Out::kValue + 1},
      {"CInstIndexSelector", &MakePrimitive<CInstIndexSelector>,
       IndexSelectorPins::In::kChoose + 1, IndexSelectorPins::Out::kText + 1},
      {"CInstTempo", &MakePrimitive<CInstTempo>, 0, TempoPins::Out::kTempo + 1},
      {"CInstTimeSignature", &MakePrimitive<CInstTimeSignature>, 0, TimeSignaturePins::Out::kDenominator + 1},
      {"CInstMathEvaluator", &MakePrimitive<CInstMathEvaluator>, kPinsVariable, MathEvaluatorPins::Out::kResult + 1},
      {"CInstBusCreate", &MakePrimitive<CInstBusCreate>, kPinsVariable, BusCreatePins::Out::kBus + 1},
      {"CInstBusExtract", &MakePrimitive<CInstBusExtract>, BusExtractPins::In::kBus + 1, kPinsVariable},
      {"CInstMultiplexer", &MakePrimitive<CInstMultiplexer>, MultiplexerPins::In::kValue + 1, kPinsVariable},
      {"CInstModMatrix", &MakePrimitive<CInstModMatrix>, kPinsVariable, kPinsVariable},
      {"CInstBooleanAnd", &MakePrimitive<CInstBooleanAnd>,
       LogicBinaryPins::In::kSecond + 1, LogicBinaryPins::Out::kResult + 1},
      {"CInstBooleanOr", &MakePrimitive<CInstBooleanOr>,
       LogicBinaryPins::In::kSecond + 1, LogicBinaryPins::Out::kResult + 1},
      {"CInstBooleanXOr", &MakePrimitive<CInstBooleanXOr>,
       LogicBinaryPins::In::kSecond + 1, LogicBinaryPins::Out::kResult + 1},
      {"CInstBoolNot", &MakePrimitive<CInstBoolNot>, LogicUnaryPins::In::kValue + 1, LogicUnaryPins::Out::kResult + 1},
      {"CInstBoolToFalse", &MakePrimitive<CInstBoolToFalse>,
       EdgeDetectorPins::In::kValue + 1, EdgeDetectorPins::Out::kEdge + 1},
      {"CInstBoolToTrue", &MakePrimitive<CInstBoolToTrue>,
       EdgeDetectorPins::In::kValue + 1, EdgeDetectorPins::Out::kEdge + 1},
      {"CInstIntAnd", &MakePrimitive<CInstIntAnd>, 2, 1},
      {"CInstIntOr", &MakePrimitive<CInstIntOr>, 2, 1},
      {"CInstIntXOr", &MakePrimitive<CInstIntXOr>, 2, 1},
      {"CInstIntNot", &MakePrimitive<CInstIntNot>, 1, 1},
      {"CInstIntInv", &MakePrimitive<CInstIntInv>, 1, 1},
      {"CInstIntShiftLeft", &MakePrimitive<CInstIntShiftLeft>, 2, 1},
      {"CInstIntShiftRight", &MakePrimitive<CInstIntShiftRight>, 2, 1},
      {"CInstFloatInv", &MakePrimitive<CInstFloatInv>,
       FloatUnaryPins::In::kValue + 1, FloatUnaryPins::Out::kResult + 1},
      {"CInstFloatInvert", &MakePrimitive<CInstFloatInvert>,
       FloatUnaryPins::In::kValue + 1, FloatUnaryPins::Out::kResult + 1},
      {"CInstFloatLog", &MakePrimitive<CInstFloatLog>,
       FloatUnaryPins::In::kValue + 1, FloatUnaryPins::Out::kResult + 1},
      {"CInstFloatMaths", &MakePrimitive<CInstFloatMaths>,
       FloatUnaryPins::In::kValue + 1, FloatUnaryPins::Out::kResult + 1},
      {"CInstFloatPow", &MakePrimitive<CInstFloatPow>, FloatPowPins::In::kBase + 1, FloatPowPins::Out::kResult + 1},
      {"CInstFloatPitchToFreq", &MakePrimitive<CInstFloatPitchToFreq>,
       PitchToFreqPins::In::kPitch + 1, PitchToFreqPins::Out::kFrequency + 1},
      {"CInstAsciiToString", &MakePrimitive<CInstAsciiToString>,
       ConvertPins::In::kValue + 1, ConvertPins::Out::kResult + 1},
      {"CInstHexToInt", &MakePrimitive<CInstHexToInt>, ConvertPins::In::kValue + 1, ConvertPins::Out::kResult + 1},
      {"CInstHexToBinary", &MakePrimitive<CInstHexToBinary>,
       ConvertPins::In::kValue + 1, ConvertPins::Out::kResult + 1},
      {"CInstHexToString", &MakePrimitive<CInstHexToString>,
       ConvertPins::In::kValue + 1, ConvertPins::Out::kResult + 1},
      {"CInstIntToHex", &MakePrimitive<CInstIntToHex>, ConvertPins::In::kValue + 1, ConvertPins::Out::kResult + 1},
      {"CInstFormatString", &MakePrimitive<CInstFormatString>,
       FormatStringPins::In::kFormat + 1, FormatStringPins::Out::kText + 1},
      {"CInstIfThenElse", &MakePrimitive<CInstIfThenElse>,
       IfThenElsePins::In::kDefault + 1, IfThenElsePins::Out::kResult + 1},
      {"CInstCounter", &MakePrimitive<CInstCounter>, CounterPins::In::kReset + 1, CounterPins::Out::kCount + 1},
      {"CInstCounterUpDown", &MakePrimitive<CInstCounterUpDown>,
       CounterUpDownPins::In::kResetValue + 1, CounterUpDownPins::Out::kReachedMinimum + 1},
      {"CInstIntLoop", &MakePrimitive<CInstIntLoop>, IntLoopPins::In::kNoLimit + 1, IntLoopPins::Out::kDone + 1},
      {"CInstIntTransition", &MakePrimitive<CInstIntTransition>,
       IntTransitionPins::In::kTo + 1, IntTransitionPins::Out::kTransition + 1},
      {"CInstFloatRand", &MakePrimitive<CInstFloatRand>, FloatRandPins::In::kSeed + 1, FloatRandPins::Out::kNumber + 1},
      {"CInstFloatSlide", &MakePrimitive<CInstFloatSlide>,
       FloatSlidePins::In::kSetValue + 1, FloatSlidePins::Out::kValue + 1},
      {"CInstTriggerDiv", &MakePrimitive<CInstTriggerDiv>,
       TriggerDivPins::In::kDivisor + 1, TriggerDivPins::Out::kTrigger + 1},
      {"CInstTriggerThread", &MakePrimitive<CInstTriggerThread>,
       TriggerThreadPins::In::kTrigger + 1, TriggerThreadPins::Out::kTrigger + 1},
      {"CInstTriggerToIndex", &MakePrimitive<CInstTriggerToIndex>, kPinsVariable, TriggerToIndexPins::Out::kIndex + 1},
  });
  // Adds the rows kept in a separate table. The split does not follow the kind of component: the
  // string queue and stack are listed above, but the float and int ones come from this call, and
  // CInstFloatGetAt is above while CInstIntGetAt is there. Look through both tables before adding
  // a name or deciding that one is missing.
  RegisterDataValueClasses();
  // The last group is registered by its own function too, so its rows are not to be repeated in
  // the table above. Dropping either of these two calls would still compile, but this function
  // would no longer register the classes behind it.
  RegisterAllEditClasses();
}
