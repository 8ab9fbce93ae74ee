#include "audio/midi/MidiPrimitives.h"

#include "audio/midi/InstMidiMessages.h"
#include "audio/midi/InstMidiNoteEvent.h"
#include "audio/midi/InstMidiPorts.h"
#include "audio/midi/InstMidiVstOutput.h"
#include "audio/midi/InstSFZ.h"
#include "catalogue/PrimitiveFactory.h"

void RegisterMidiPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstMidiAftertouch", &MakePrimitive<CInstMidiAftertouch>},
      {"CInstMidiCC", &MakePrimitive<CInstMidiCC>},
      {"CInstMidiPitchBend", &MakePrimitive<CInstMidiPitchBend>},
      {"CInstMidiMono", &MakePrimitive<CInstMidiMono>},
      {"CInstMidiToInt", &MakePrimitive<CInstMidiToInt>},
      {"CInstMidiChannelFilter", &MakePrimitive<CInstMidiChannelFilter>},
      {"CInstMidiNoteEqual", &MakePrimitive<CInstMidiNoteEqual>},
      {"CInstMidiEvent", &MakePrimitive<CInstMidiEvent>},
      {"CInstMidiNoteEvent", &MakePrimitive<CInstMidiNoteEvent>},
      {"CInstMidiBuffer", &MakePrimitive<CInstMidiBuffer>},
      {"CInstMidiStringToSysex", &MakePrimitive<CInstMidiStringToSysex>},
      {"CInstMidiSysexToString", &MakePrimitive<CInstMidiSysexToString>},
      {"CInstNoteNameToInt", &MakePrimitive<CInstNoteNameToInt>},
      {"CInstMidiVstOutput", &MakePrimitive<CInstMidiVstOutput>},
      {"CInstMidiInDevices", &MakePrimitive<CInstMidiInDevices>},
      {"CInstMidiOutDevices", &MakePrimitive<CInstMidiOutDevices>},
      {"CInstMidiInSelect", &MakePrimitive<CInstMidiInSelect>},
      {"CInstMidiOutSelect", &MakePrimitive<CInstMidiOutSelect>},
      {"CInstMidiInputSelector", &MakePrimitive<CInstMidiInputSelector>},
      {"CInstMidiOutputSelector", &MakePrimitive<CInstMidiOutputSelector>},
      {"CInstSFZ", &MakePrimitive<CInstSFZ>},
  });
}
