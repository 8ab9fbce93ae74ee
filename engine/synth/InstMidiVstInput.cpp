/*
 * Turns a MIDI message from the engine into a queued event: PostMidi copies the message into a new
 * event, stamps it with the current event time, names the MIDI output as its source and hands it
 * to the engine's queue. The destructor makes the MIDI ports forget the component.
 */
#include "engine/synth/InstMidiVstInput.h"

#include "catalogue/PrimitivePins.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/runtime/TimedEvent.h"
#include "platform/base/StringTable.h"

CInstMidiVstInput::CInstMidiVstInput(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_pEngine(synth) {}

CInstMidiVstInput::~CInstMidiVstInput() {
  CSynth* engine = m_pEngine ? m_pEngine : GetSynth();
  if (engine) engine->GetMidiPorts().ForgetVstMidiInput(this);
}

void CInstMidiVstInput::PostMidi(CMidiMessage* message) {
  CSynth* engine = m_pEngine ? m_pEngine : GetSynth();
  if (!engine || !message || GetOutputCount() <= VstMidiInputPins::Out::kMidi) return;
  auto* event = new CTimedEventMIDI(nullptr);
  event->Message().CopyFrom(*message);
  event->SetTime(engine->GetEventTime());
  event->SetSource(GetOutputAt(VstMidiInputPins::Out::kMidi));
  engine->PostTimedEvent(event);
}
