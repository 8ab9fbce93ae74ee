/*
 * Hands the factory one record per preset component class, in a single call whose result is
 * returned unchanged. A record joins the class name to the function that creates the component and
 * to its input and output pin counts.
 */
#include "plugin/presets/PresetRegistration.h"

#include "catalogue/PrimitiveFactory.h"
#include "plugin/presets/PresetFileComponents.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetFloatArray.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "plugin/presets/PresetTextComponents.h"

int RegisterPresetComponents() {
  // The two numbers are written as the last pin's index plus one, since indices start at 0: a last
  // index of 4 means 5 pins. A pin added behind the present last one has to be named here instead,
  // or the count falls short.
  return RegisterPrimitiveClasses({
      {"CInstPresetManager", &MakePrimitive<CInstPresetManager>,
       PresetManagerPins::In::kReset + 1, PresetManagerPins::Out::kChunkVersion + 1},
      {"CInstPresetFloat", &MakePrimitive<CInstPresetFloat>,
       PresetFloatPins::In::kOrder + 1, PresetFloatPins::Out::kChanged + 1},
      {"CInstPresetFloatArray", &MakePrimitive<CInstPresetFloatArray>,
       PresetFloatArrayPins::In::kOrder + 1, PresetFloatArrayPins::Out::kChanged + 1},
      {"CInstPresetString", &MakePrimitive<CInstPresetString>,
       PresetStringPins::In::kMember + 1, PresetStringPins::Out::kChanged + 1},
      {"CInstPresetFromPlainText", &MakePrimitive<CInstPresetFromPlainText>,
       PresetFromTextPins::In::kRead + 1, PresetFromTextPins::Out::kFailed + 1},
      {"CInstPresetToPlainText", &MakePrimitive<CInstPresetToPlainText>,
       PresetToTextPins::In::kWrite + 1, PresetToTextPins::Out::kDone + 1},
      {"CInstPresetShowOrder", &MakePrimitive<CInstPresetShowOrder>,
       PresetShowOrderPins::In::kList + 1, PresetShowOrderPins::Out::kNames + 1},
      {"CInstPresetLoad", &MakePrimitive<CInstPresetLoad>,
       PresetLoadPins::In::kLoad + 1, PresetLoadPins::Out::kVersion + 1},
      {"CInstPresetSave", &MakePrimitive<CInstPresetSave>,
       PresetSavePins::In::kSave + 1, PresetSavePins::Out::kFailed + 1},
  });
}
