#pragma once
// The MIDI message components: readers that turn messages into values (aftertouch, controller,
// pitch bend, mono note, message fields, system-exclusive text), filters, builders of messages
// from values and text, a message buffer and the note-name reader. They have no audio code: they
// answer value requests from their state and fire their outputs with triggers.
#include <cstdint>
#include <vector>

#include "audio/midi/InstMidiBase.h"

// 234
namespace MidiAftertouchPins {
namespace In { enum : int { kMidi }; }
namespace Out { enum : int { kPressure }; }
}  // namespace MidiAftertouchPins

class CInstMidiAftertouch : public CInstMidiQueuedReader {
 public:
  CInstMidiAftertouch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 protected:
  bool Accepts(const CMidiMessage& message) override;

 private:
  int32_t m_pressure = 0;
};

// 166: the value output fires on a change, the trigger output on every message of the controller.
namespace MidiCCPins {
namespace In { enum : int { kMidi, kController }; }
namespace Out { enum : int { kValue, kTrigger }; }
}  // namespace MidiCCPins

class CInstMidiCC : public CInstMidiQueuedReader {
 public:
  CInstMidiCC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 protected:
  bool Accepts(const CMidiMessage& message) override;

 private:
  void PullController(TriggerId id);
  int32_t m_controller = 0;
  int32_t m_value = 0;
};

// 228: 0 to 16383, 8192 the centre.
namespace MidiPitchBendPins {
namespace In { enum : int { kMidi }; }
namespace Out { enum : int { kBend }; }
}  // namespace MidiPitchBendPins

class CInstMidiPitchBend : public CInstMidiQueuedReader {
 public:
  static constexpr int32_t kCentre = 8192;
  CInstMidiPitchBend(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 protected:
  bool Accepts(const CMidiMessage& message) override;

 private:
  int32_t m_bend = kCentre;
};

// 239: the last held note of a monophonic line, the number of held notes and the note's frequency
// (1.0 is half the sample rate).
namespace MidiMonoPins {
namespace In { enum : int { kMidi }; }
namespace Out { enum : int { kNote, kHeldCount, kFrequency }; }
}  // namespace MidiMonoPins

class CInstMidiMono : public CInstMidiQueuedReader {
 public:
  CInstMidiMono(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  // Equal-tempered frequencies in Hz of notes 0..127, 440 at note 69, built in single precision.
  static const float* FrequencyTable();

 protected:
  bool Accepts(const CMidiMessage& message) override;

 private:
  float Frequency();
  void FireAll();
  std::vector<int> m_held;
  int32_t m_note = 0;
};

// 235: status, channel and data bytes of short messages.
namespace MidiToIntPins {
namespace In { enum : int { kMidi }; }
namespace Out { enum : int { kStatus, kChannel, kData1, kData2, kTrigger }; }
}  // namespace MidiToIntPins

class CInstMidiToInt : public CInstMidiQueuedReader {
 public:
  CInstMidiToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 protected:
  bool Accepts(const CMidiMessage& message) override;

 private:
  uint16_t m_values[4] = {};  // status, channel, data 1, data 2
};

// 367
namespace MidiChannelFilterPins {
namespace In { enum : int { kMidi, kChannel }; }
namespace Out { enum : int { kMidi }; }
}  // namespace MidiChannelFilterPins

class CInstMidiChannelFilter : public CInstMidiBase {
 public:
  CInstMidiChannelFilter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
};

// 212: a matching message goes on as a timed event at the current event time.
namespace MidiNoteEqualPins {
namespace In { enum : int { kMidi, kNote }; }
namespace Out { enum : int { kMidi }; }
}  // namespace MidiNoteEqualPins

class CInstMidiNoteEqual : public CInstMidiBase {
 public:
  CInstMidiNoteEqual(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiNoteEqual() override;
  void OnRemove() override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
};

// 199: one message from four values when the trigger input fires.
namespace MidiEventPins {
namespace In { enum : int { kStatus, kChannel, kData1, kData2, kTrigger }; }
namespace Out { enum : int { kMidi }; }
}  // namespace MidiEventPins

class CInstMidiEvent : public CInstMidiBase {
 public:
  CInstMidiEvent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  // The message the four values give; false when nothing is sent (status 240 and 247).
  static bool Build(int status, int channel, int data1, int data2, CMidiMessage* message);
};

// 339: stores messages as four integers each and sends them on request.
namespace MidiBufferPins {
namespace In { enum : int { kMidi, kSend, kClear }; }
namespace Out { enum : int { kMidi, kSent }; }
}  // namespace MidiBufferPins

class CInstMidiBuffer : public CInstMidiBase {
 public:
  struct Stored {
    int32_t status, channel, data1, data2;
  };
  CInstMidiBuffer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  size_t StoredCount() const { return m_stored.size(); }

 private:
  std::vector<Stored> m_stored;
};

// 506
namespace MidiStringToSysexPins {
namespace In { enum : int { kText, kTrigger }; }
namespace Out { enum : int { kMidi }; }
}  // namespace MidiStringToSysexPins

class CInstMidiStringToSysex : public CInstMidiBase {
 public:
  CInstMidiStringToSysex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};

// 505
namespace MidiSysexToStringPins {
namespace In { enum : int { kMidi }; }
namespace Out { enum : int { kText, kTrigger }; }
}  // namespace MidiSysexToStringPins

class CInstMidiSysexToString : public CInstMidiQueuedReader {
 public:
  CInstMidiSysexToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;

 protected:
  bool Accepts(const CMidiMessage& message) override;

 private:
  CString m_text;
};

// 267
namespace NoteNameToIntPins {
namespace In { enum : int { kName }; }
namespace Out { enum : int { kNote }; }
}  // namespace NoteNameToIntPins

class CInstNoteNameToInt : public CInstMidiBase {
 public:
  CInstNoteNameToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 private:
  void Parse();
  int32_t m_note = 0;
  TriggerId m_lastId = static_cast<TriggerId>(-2);
  bool m_parsed = false;
};
