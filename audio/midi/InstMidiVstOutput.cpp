/*
 * Passes each MIDI message from the input on to the engine's MIDI ports, and on destruction makes
 * those ports drop their pointer to the component, so that they cannot call into a dead object.
 */
#include "audio/midi/InstMidiVstOutput.h"

#include "engine/core/EngineAudio.h"
#include "platform/base/StringTable.h"

CInstMidiVstOutput::CInstMidiVstOutput(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_pEngine(synth) {}

CInstMidiVstOutput::~CInstMidiVstOutput() {
  if (IEngineMidiPorts* ports = GetEngineMidiPorts(GetEngineServices(Engine()))) ports->ForgetVstMidiOutput(this);
}

void CInstMidiVstOutput::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  IEngineMidiPorts* ports = GetEngineMidiPorts(GetEngineServices(Engine()));
  // An index of 99 is accepted as well as the MIDI pin.
  if (!ports || !message || (i != VstMidiOutputPins::In::kMidi && i != 99)) return;
  ports->SendVstMidiEvent(*message);
}
