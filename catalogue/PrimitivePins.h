#pragma once
// Names of the input and output pins of the component types whose code addresses one pin of its
// own: a namespace per type, in ascending id order, each with an In and an Out enum in the pin
// order of the type's symbol row (LowerPrimitiveSymbols.cpp for ids 1..295, Symbols303To801.cpp
// and Symbols1000To1199.cpp for the others). The rows fix that order for stored schematics, so an
// enum here changes only together with its row. Each enum sits in a namespace of its own because
// an input and an output may share a name. Data only: includes nothing.

// 6 CInstMidiVstInput: the host's MIDI, sent from its output.
namespace VstMidiInputPins {
namespace Out { enum : int { kMidi }; }
}

// 138 CInstAllIn (also created for 2, 3 and 23): a module input seen from inside the module.
namespace ModuleInPins {
namespace Out { enum : int { kInside }; }
}

// 139 CInstAllOut (also created for 4, 5, 9, 10 and 24): a module output seen from inside.
namespace ModuleOutPins {
namespace In { enum : int { kInside }; }
}

// 146 retired front panel: no symbol row; it loads as built-in module 4556, whose module inputs
// these are (see resources/RetiredModules.S).
namespace RetiredGuiPins {
namespace In { enum : int { kView, kArea }; }
}

// 170 CInstMHelp
namespace ModuleHelpPins {
namespace In { enum : int { kText }; }
}

// 181, 459, 460 CInstTickerBase<40>, <25>, <10>
namespace TickerPins {
namespace Out { enum : int { kTick }; }
}

// 189 CInstPresetFloat
namespace PresetFloatPins {
namespace In {
enum : int {
  kPreset,
  kValue,
  kName,
  kDisplay,
  kUnit,
  kHostParameter,  // offered to the host as a parameter (unlinked: yes)
  kMember,         // takes part in the preset store (unlinked: yes)
  kDefault,
  kRecording,
  kOrder,
};
}
namespace Out { enum : int { kValue, kBeforeChange, kChanged }; }
}  // namespace PresetFloatPins

// 190 CInstPresetManager
namespace PresetManagerPins {
namespace In {
enum : int {
  kProgramCount,
  kProgram,
  kProgramName,
  kLock,
  kSave,
  kProgramNames,  // comma-separated
  kUpdateFlags,
  kOldestVersion,
  kNewestVersion,
  kClear,
  kReset,
};
}
namespace Out {
enum : int {
  kPreset,
  kProgram,
  kProgramName,
  kProgramNames,  // one per line
  kBeforeChange,
  kChanged,
  kChunkLoaded,
  kChunkFailed,
  kChunkVersion,
};
}
}  // namespace PresetManagerPins

// 210 CInstKeyDown, 211 CInstKeyUp
namespace KeyEventPins {
namespace In { enum : int { kEnable }; }
namespace Out { enum : int { kKeyCode, kRepeatCount, kFlags }; }
}

// 229 CInstFloatArrayDecibel
namespace FloatArrayDecibelPins {
namespace In { enum : int { kValues }; }
namespace Out { enum : int { kDecibels }; }
}

// 258 CInstAfterLoad
namespace AfterLoadPins {
namespace Out { enum : int { kLoaded }; }
}

// 348 CInstFloatGetAt
namespace FloatGetAtPins {
namespace In { enum : int { kArray, kIndex, kGet }; }
namespace Out { enum : int { kValue, kDone }; }
}

// 350 CInstFloatArray
namespace FloatArrayPins {
namespace In { enum : int { kValue, kIndex, kSet, kClear, kReplace, kInsert, kRemove }; }
namespace Out { enum : int { kArray, kChanged, kSize }; }
}

// 401, 419 CInstWirelessOut
namespace WirelessOutPins {
namespace In { enum : int { kSent }; }
}

// 402 CInstWirelessIn
namespace WirelessInPins {
namespace Out { enum : int { kReceived }; }
}

// 409 CInstPresetFloatArray
namespace PresetFloatArrayPins {
namespace In {
enum : int {
  kPreset,
  kSize,
  kSelect,
  kElementValue,  // value of the selected element
  kName,
  kDisplay,
  kUnit,
  kHostParameter,  // offered to the host as parameters (unlinked: yes)
  kMember,         // takes part in the preset store (unlinked: yes)
  kDefault,
  kArray,
  kReset,
  kRecording,
  kOrder,
};
}
namespace Out { enum : int { kArray, kElementValue, kSelected, kBeforeChange, kChanged }; }
}  // namespace PresetFloatArrayPins

// 449 CInstFloatArrayHistory
namespace FloatArrayHistoryPins {
namespace In { enum : int { kLength, kValue, kPush, kOldestFirst }; }
namespace Out { enum : int { kArray }; }
}

// 453 CInstVSTDelayCompensation
namespace DelayCompensationPins {
namespace In { enum : int { kDelay }; }
}

// 475 CInstIsPlayingBool
namespace IsPlayingPins {
namespace Out { enum : int { kPlaying, kValue, kAllSoundOff }; }
}

// 476 CInstVSTEditorOpen
namespace EditorOpenPins {
namespace Out { enum : int { kOpen }; }
}

// 536 CInstPresetString
namespace PresetStringPins {
namespace In { enum : int { kPreset, kValue, kName, kDefault, kOrder, kMember }; }
namespace Out { enum : int { kValue, kBeforeChange, kChanged }; }
}

// 551 CInstAfterDuplicate
namespace AfterDuplicatePins {
namespace Out { enum : int { kDuplicated }; }
}

// 613 CInstFloatArrayDraw
namespace FloatArrayDrawPins {
namespace In { enum : int { kSize, kIndex, kValue, kPenDown, kDraw, kContent }; }
namespace Out { enum : int { kArray }; }
}

// 614 CInstFloatArrayFixedSize
namespace FloatArrayFixedSizePins {
namespace In { enum : int { kSource, kSize, kFill, kBuild }; }
namespace Out { enum : int { kArray }; }
}

// 622-626 CInstAllCompareTrigger
namespace AllCompareTriggerPins {
namespace In { enum : int { kA, kB }; }
namespace Out { enum : int { kTrigger }; }
}

// 1042 CInstAllAdd, 1043 CInstAllSubtract, 1044 CInstAllMultiply, 1045 CInstAllDivide, 1046 CInstAllMax,
// 1047 CInstAllMin, 1170 CInstAllModulo, 1194 CInstAllAtan2, 1199 CInstAllHypot (and their retired ids)
namespace AllMathsPins {
namespace In { enum : int { kA, kB }; }
namespace Out { enum : int { kResult }; }
}

// 1048-1052 CInstAllCompare (and the retired ids 95, 208, 309-317)
namespace AllComparePins {
namespace In { enum : int { kA, kB }; }
namespace Out { enum : int { kResult }; }
}

// 1053 CInstAllTSwitch (and the retired ids 90, 100, 104, 129, 496-498)
namespace AllTSwitchPins {
namespace In { enum : int { kValue, kSample }; }
namespace Out { enum : int { kOut }; }
}

// 1054 CInstAllLSwitch (and the retired ids 93, 97, 125, 404, 450, 1016, 1017)
namespace AllLSwitchPins {
namespace In { enum : int { kIn0, kIn1 }; }
namespace Out { enum : int { kOut }; }
}

// 1056 CInstAllTriggerBlocker (and the retired ids 67, 561-563)
namespace AllTriggerBlockerPins {
namespace In { enum : int { kIn }; }
namespace Out { enum : int { kOut }; }
}

// 1057 CInstAllSelect (and the retired ids 94, 101, 293)
namespace AllSelectPins {
namespace In { enum : int { kA, kB, kSelector }; }
namespace Out { enum : int { kOut }; }
}

// 1058 CInstAllChanged
namespace AllChangedPins {
namespace In { enum : int { kIn }; }
namespace Out { enum : int { kOut }; }
}

// 1059 CInstAllArrayBuilder (and the retired ids 1007-1009): element inputs grow with the links.
namespace AllArrayBuilderPins {
namespace In { enum : int { kFirstElement }; }
namespace Out { enum : int { kArray }; }
}

// 1060 CInstAllTriggerSwitch (and the retired id 259)
namespace AllTriggerSwitchPins {
namespace In { enum : int { kIn, kSwitch }; }
namespace Out { enum : int { kOut }; }
}

// 1063 CInstAllArraySplit: element outputs grow with the links.
namespace AllArraySplitPins {
namespace In { enum : int { kArray }; }
namespace Out { enum : int { kFirstElement }; }
}

// 1068 CInstAboutToClose
namespace AboutToClosePins {
namespace In { enum : int { kHold, kRelease }; }
namespace Out { enum : int { kClosing }; }
}

// 1072 CInstGoalProgress
namespace GoalProgressPins {
namespace In { enum : int { kReset }; }
namespace Out { enum : int { kGoalCount, kCompletedCount, kTexts }; }
}

// 1117 CInstVstHostInfo: each input is the fallback of the output of the same index.
namespace HostInfoPins {
namespace In { enum : int { kVendor, kProduct, kVersion }; }
namespace Out { enum : int { kVendor, kProduct, kVersion }; }
}

// 1159 CInstPresetFromPlainText
namespace PresetFromTextPins {
namespace In { enum : int { kText, kUpdateFlags, kOneProgram, kRead }; }
namespace Out { enum : int { kPreset, kNames, kDone, kFailed }; }
}

// 1160 CInstPresetToPlainText
namespace PresetToTextPins {
namespace In { enum : int { kNames, kOneProgram, kWrite }; }
namespace Out { enum : int { kPreset, kText, kDone }; }
}

// 1161 CInstPresetShowOrder
namespace PresetShowOrderPins {
namespace In { enum : int { kIncludedFirst, kList }; }
namespace Out { enum : int { kPreset, kNames }; }
}

// 1163 CInstPresetLoad
namespace PresetLoadPins {
namespace In { enum : int { kPath, kUpdateFlags, kOneProgram, kPluginId, kOldestVersion, kNewestVersion, kLoad }; }
namespace Out { enum : int { kPreset, kNames, kDone, kFailed, kVersion }; }
}

// 1164 CInstPresetSave
namespace PresetSavePins {
namespace In { enum : int { kPath, kNames, kOneProgram, kPluginId, kVersion, kSave }; }
namespace Out { enum : int { kPreset, kDone, kFailed }; }
}

// 1166 CInstAllAbs (and the retired ids 302, 304, 547)
namespace AllAbsPins {
namespace In { enum : int { kIn }; }
namespace Out { enum : int { kOut }; }
}

// 1168 CInstAllSum (and the retired id 148)
namespace AllSumPins {
namespace In { enum : int { kIn }; }
namespace Out { enum : int { kSum }; }
}

// 1169 CInstAllSort (and the retired ids 147, 277)
namespace AllSortPins {
namespace In { enum : int { kIn }; }
namespace Out { enum : int { kOut }; }
}

// 1171 CInstAllArrayAppend (and the retired ids 1010-1012)
namespace AllArrayAppendPins {
namespace In { enum : int { kA, kB }; }
namespace Out { enum : int { kOut }; }
}

// 1172 CInstAllLength (and the retired id 434)
namespace AllLengthPins {
namespace In { enum : int { kIn }; }
namespace Out { enum : int { kLength }; }
}

// 1191 CInstModuleGui, front panel
namespace FrontPanelPins {
namespace In { enum : int { kView, kMouseMoves, kFrameless }; }
namespace Out { enum : int { kView }; }
}

// 1192 CInstModuleGui, properties panel
namespace PropertiesPanelPins {
namespace In { enum : int { kView, kMouseMoves }; }
namespace Out { enum : int { kView }; }
}

// 1195 CInstFloatArrayFFT, 1196 CInstFloatArrayIFFT
namespace FourierPins {
namespace In { enum : int { kReal, kImaginary, kTransform }; }
namespace Out { enum : int { kReal, kImaginary }; }
}

// 1197 CInstFloatArrayToMagPhase
namespace ToMagPhasePins {
namespace In { enum : int { kReal, kImaginary, kConvert }; }
namespace Out { enum : int { kMagnitude, kPhase }; }
}

// 1198 CInstFloatArrayFromMagPhase
namespace FromMagPhasePins {
namespace In { enum : int { kMagnitude, kPhase, kConvert }; }
namespace Out { enum : int { kReal, kImaginary }; }
}
