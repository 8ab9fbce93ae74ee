#include "audio/AudioPrimitives.h"

#include "audio/InstStreamVstInput.h"
#include "audio/InstStreamVstOutput.h"
#include "catalogue/PrimitiveFactory.h"

void RegisterAudioPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamVstInput", &MakePrimitive<CInstStreamVstInput>},
      {"CInstStreamVstOutput", &MakePrimitive<CInstStreamVstOutput>},
  });
}
