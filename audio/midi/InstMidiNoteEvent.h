#pragma once
// CInstMidiNoteEvent (263): a note of a given length. The trigger sends the note on at once; the
// note off goes on the engine's real-time queue, due after the duration, and is cancelled when
// the component is removed or destroyed first.
#include "audio/midi/InstMidiBase.h"

namespace MidiNoteEventPins {
namespace In { enum : int { kChannel, kNote, kVelocity, kDuration, kTrigger }; }
namespace Out { enum : int { kMidi }; }
}  // namespace MidiNoteEventPins

class CInstMidiNoteEvent : public CInstMidiBase {
 public:
  CInstMidiNoteEvent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiNoteEvent() override;
  void OnRemove() override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void Pull(int input, TriggerId id);
  int32_t m_channel = 1;
  int32_t m_note = 64;
  int32_t m_velocity = 127;
  int32_t m_durationMs = 500;
};
