#pragma once
// CInstMidiVstInput (type 6): the plug-in's MIDI input. The engine hands it every MIDI message of
// the host; it posts each as a timed event at the current event time, which sends the message
// from output 0 when it runs.
#include "engine/component/Inst.h"
#include "engine/runtime/SynthMidi.h"

class CInstMidiVstInput : public CInst, public IVstMidiInputComponent {
 public:
  CInstMidiVstInput(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiVstInput() override;
  void PostMidi(CMidiMessage* message) override;

 private:
  CSynth* m_pEngine;
};
