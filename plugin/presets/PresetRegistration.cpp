#include "plugin/presets/PresetRegistration.h"

#include "catalogue/PrimitiveFactory.h"
#include "plugin/presets/PresetFileComponents.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetFloatArray.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "plugin/presets/PresetTextComponents.h"

int RegisterPresetComponents() {
  return RegisterPrimitiveClasses({
      {"CInstPresetManager", &MakePrimitive<CInstPresetManager>},
      {"CInstPresetFloat", &MakePrimitive<CInstPresetFloat>},
      {"CInstPresetFloatArray", &MakePrimitive<CInstPresetFloatArray>},
      {"CInstPresetString", &MakePrimitive<CInstPresetString>},
      {"CInstPresetFromPlainText", &MakePrimitive<CInstPresetFromPlainText>},
      {"CInstPresetToPlainText", &MakePrimitive<CInstPresetToPlainText>},
      {"CInstPresetShowOrder", &MakePrimitive<CInstPresetShowOrder>},
      {"CInstPresetLoad", &MakePrimitive<CInstPresetLoad>},
      {"CInstPresetSave", &MakePrimitive<CInstPresetSave>},
  });
}
