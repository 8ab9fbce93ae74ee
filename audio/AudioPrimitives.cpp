/*
 * Registers the audio component classes with the primitive factory: the two VST stream classes
 * directly, the rest through one function per group.
 */
#include "audio/AudioPrimitives.h"

#include "audio/devices/AudioDevicePrimitives.h"
#include "audio/stream/AsmStreamSnippets.h"
#include "audio/stream/InstStreamVstInput.h"
#include "audio/stream/InstStreamVstOutput.h"
#include "audio/poly/PolyPrimitives.h"
#include "audio/sequencer/SequencerPrimitives.h"
#include "audio/mem/MemPrimitives.h"
#include "audio/midi/MidiPrimitives.h"
#include "audio/primitives/StreamPrimitives.h"
#include "audio/wavefile/WaveFilePrimitives.h"
#include "catalogue/PrimitiveFactory.h"

void RegisterAudioPrimitives() {
  BindAsmStreamSnippets();
  RegisterMemPrimitives();
  // These two rows also fill the pin fields, with kPinsVariable on opposite sides; the other
  // fields of a row can be left out, as the poly and stream tables do.
  RegisterPrimitiveClasses({
      {"CInstStreamVstInput", &MakePrimitive<CInstStreamVstInput>, 0, kPinsVariable},
      {"CInstStreamVstOutput", &MakePrimitive<CInstStreamVstOutput>, kPinsVariable, 0},
  });
  RegisterPolyPrimitives();
  RegisterStreamPrimitives();
  RegisterWaveFilePrimitives();
  RegisterMidiPrimitives();
  RegisterAudioDevicePrimitives();
  RegisterSequencerPrimitives();
}
