/*
 * Keeps the four note values in members as their inputs report changes, so a trigger builds both
 * the note on and the note off from stored values without pulling the inputs again. The trigger
 * input does not store anything.
 */
#include "audio/midi/InstMidiNoteEvent.h"


CInstMidiNoteEvent::CInstMidiNoteEvent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 23816, 23815) {
  QueueForRelink();
}

CInstMidiNoteEvent::~CInstMidiNoteEvent() { CancelMidiFromOutputs(Engine(), this); }

void CInstMidiNoteEvent::OnRemove() {
  CancelMidiFromOutputs(Engine(), this);
  CInstMidiBase::OnRemove();
}

void CInstMidiNoteEvent::Pull(int input, TriggerId id) {
  using namespace MidiNoteEventPins::In;
  switch (input) {
    // An unlinked channel input gives channel 1; the other three inputs are pulled whether linked
    // or not.
    case kChannel: m_channel = Linked(kChannel) ? PullInt(kChannel, id) : 1; break;
    case kNote: m_note = PullInt(kNote, id); break;
    case kVelocity: m_velocity = PullInt(kVelocity, id); break;
    case kDuration: m_durationMs = PullInt(kDuration, id); break;
    default: break;
  }
}

void CInstMidiNoteEvent::RefreshLinks() {
  CInstMidiBase::RefreshLinks();
  using namespace MidiNoteEventPins::In;
  const TriggerId id = NewTriggerId();
  for (int input : {kChannel, kNote, kVelocity, kDuration}) Pull(input, id);
}

void CInstMidiNoteEvent::L2R_TriggerId(TriggerId id, int i) {
  if (i != MidiNoteEventPins::In::kTrigger) {
    Pull(i, id);
    return;
  }
  const TriggerId offId = NewTriggerId();
  const TriggerId onId = NewTriggerId();
  CMidiMessage on;
  on.Init(0x90, m_channel, static_cast<uint8_t>(m_note), static_cast<uint8_t>(m_velocity));
  CMidiMessage off;
  off.Init(0x80, m_channel, static_cast<uint8_t>(m_note), 0);
  SendFrom(MidiNoteEventPins::Out::kMidi, onId, on);
  if (IEngineServices* engine = Engine()) {
    // Milliseconds become seconds: 500 gives 0.5. A zero or negative duration gives 0.0, so the
    // note off is queued with no delay.
    const double delay = m_durationMs > 0 ? m_durationMs / 1000.0 : 0.0;
    PostMidiFromOutput(engine, this, MidiNoteEventPins::Out::kMidi, off, delay);
  } else {
    // Without an engine there is no queue to wait on, so the note off follows the note on directly
    // and the duration has no effect.
    SendFrom(MidiNoteEventPins::Out::kMidi, offId, off);
  }
}
