#include "audio/AudioPrimitives.h"

#include "audio/AsmStreamSnippets.h"
#include "audio/AudioDevicePrimitives.h"
#include "audio/InstStreamVstInput.h"
#include "audio/InstStreamVstOutput.h"
#include "audio/PolyPrimitives.h"
#include "audio/SequencerPrimitives.h"
#include "audio/MemPrimitives.h"
#include "audio/MidiPrimitives.h"
#include "audio/StreamPrimitives.h"
#include "audio/WaveFilePrimitives.h"
#include "catalogue/PrimitiveFactory.h"

void RegisterAudioPrimitives() {
  BindAsmStreamSnippets();
  RegisterMemPrimitives();
  RegisterPrimitiveClasses({
      {"CInstStreamVstInput", &MakePrimitive<CInstStreamVstInput>},
      {"CInstStreamVstOutput", &MakePrimitive<CInstStreamVstOutput>},
  });
  RegisterPolyPrimitives();
  RegisterStreamPrimitives();
  RegisterWaveFilePrimitives();
  RegisterMidiPrimitives();
  RegisterAudioDevicePrimitives();
  RegisterSequencerPrimitives();
}
