#pragma once
// CInstMidiVstOutput (331): the plug-in's MIDI output. Every message at its input is queued for
// the host. The engine makes it when the plug-in asks for a MIDI output and keeps a pointer to it,
// which the component clears when it goes.
#include "engine/component/Inst.h"

namespace VstMidiOutputPins {
namespace In { enum : int { kMidi }; }
}  // namespace VstMidiOutputPins

class CInstMidiVstOutput : public CInst {
 public:
  CInstMidiVstOutput(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiVstOutput() override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;

 private:
  CSynth* Engine() { return m_pEngine ? m_pEngine : GetSynth(); }
  CSynth* m_pEngine;
};
