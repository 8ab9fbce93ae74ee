/*
 * Hands the primitive factory a single table with one entry per component class. An entry joins
 * the class name as a string, a maker function instantiated from the MakePrimitive template, and
 * the numbers of inputs and outputs. Most of the numbers are derived from the pin enums in the
 * component headers, so the table has to follow when those enums change. The components can be
 * made by the factory only after RegisterMidiPrimitives has run.
 */
#include "audio/midi/MidiPrimitives.h"

#include "audio/midi/InstMidiMessages.h"
#include "audio/midi/InstMidiNoteEvent.h"
#include "audio/midi/InstMidiPorts.h"
#include "audio/midi/InstMidiVstOutput.h"
#include "audio/midi/InstSFZ.h"
#include "catalogue/PrimitiveFactory.h"

void RegisterMidiPrimitives() {
  // A pin enum that starts at 0 has as many pins as its last value plus 1: for CInstSFZ, kLoad and
  // kRegions are both 1, which gives 2 inputs and 2 outputs. A pin appended after the one named
  // here is not counted until the entry names the new last pin. A 0 stands for a side without
  // pins, as for the outputs of CInstMidiVstOutput. The two device lists give their 3 outputs as a
  // plain number, which must be kept in step by hand.
  RegisterPrimitiveClasses({
      {"CInstMidiAftertouch", &MakePrimitive<CInstMidiAftertouch>,
       MidiAftertouchPins::In::kMidi + 1, MidiAftertouchPins::Out::kPressure + 1},
      {"CInstMidiCC", &MakePrimitive<CInstMidiCC>, MidiCCPins::In::kController + 1, MidiCCPins::Out::kTrigger + 1},
      {"CInstMidiPitchBend", &MakePrimitive<CInstMidiPitchBend>,
       MidiPitchBendPins::In::kMidi + 1, MidiPitchBendPins::Out::kBend + 1},
      {"CInstMidiMono", &MakePrimitive<CInstMidiMono>, MidiMonoPins::In::kMidi + 1, MidiMonoPins::Out::kFrequency + 1},
      {"CInstMidiToInt", &MakePrimitive<CInstMidiToInt>,
       MidiToIntPins::In::kMidi + 1, MidiToIntPins::Out::kTrigger + 1},
      {"CInstMidiChannelFilter", &MakePrimitive<CInstMidiChannelFilter>,
       MidiChannelFilterPins::In::kChannel + 1, MidiChannelFilterPins::Out::kMidi + 1},
      {"CInstMidiNoteEqual", &MakePrimitive<CInstMidiNoteEqual>,
       MidiNoteEqualPins::In::kNote + 1, MidiNoteEqualPins::Out::kMidi + 1},
      {"CInstMidiEvent", &MakePrimitive<CInstMidiEvent>,
       MidiEventPins::In::kTrigger + 1, MidiEventPins::Out::kMidi + 1},
      {"CInstMidiNoteEvent", &MakePrimitive<CInstMidiNoteEvent>,
       MidiNoteEventPins::In::kTrigger + 1, MidiNoteEventPins::Out::kMidi + 1},
      {"CInstMidiBuffer", &MakePrimitive<CInstMidiBuffer>,
       MidiBufferPins::In::kClear + 1, MidiBufferPins::Out::kSent + 1},
      {"CInstMidiStringToSysex", &MakePrimitive<CInstMidiStringToSysex>,
       MidiStringToSysexPins::In::kTrigger + 1, MidiStringToSysexPins::Out::kMidi + 1},
      {"CInstMidiSysexToString", &MakePrimitive<CInstMidiSysexToString>,
       MidiSysexToStringPins::In::kMidi + 1, MidiSysexToStringPins::Out::kTrigger + 1},
      {"CInstNoteNameToInt", &MakePrimitive<CInstNoteNameToInt>,
       NoteNameToIntPins::In::kName + 1, NoteNameToIntPins::Out::kNote + 1},
      {"CInstMidiVstOutput", &MakePrimitive<CInstMidiVstOutput>, VstMidiOutputPins::In::kMidi + 1, 0},
      {"CInstMidiInDevices", &MakePrimitive<CInstMidiInDevices>, 0, 3},
      {"CInstMidiOutDevices", &MakePrimitive<CInstMidiOutDevices>, 0, 3},
      {"CInstMidiInSelect", &MakePrimitive<CInstMidiInSelect>,
       MidiInSelectPins::In::kPortIndex + 1, MidiInSelectPins::Out::kFailure + 1},
      {"CInstMidiOutSelect", &MakePrimitive<CInstMidiOutSelect>,
       MidiOutSelectPins::In::kPortIndex + 1, MidiOutSelectPins::Out::kFailure + 1},
      {"CInstMidiInputSelector", &MakePrimitive<CInstMidiInputSelector>, 0, MidiInputSelectorPins::Out::kMidi + 1},
      {"CInstMidiOutputSelector", &MakePrimitive<CInstMidiOutputSelector>, MidiOutputSelectorPins::In::kMidi + 1, 0},
      {"CInstSFZ", &MakePrimitive<CInstSFZ>, SfzPins::In::kLoad + 1, SfzPins::Out::kRegions + 1},
  });
}
