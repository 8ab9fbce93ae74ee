/*
 * Reads, filters, builds and converts MIDI messages for a set of components. In the queued readers
 * a message passes Accepts in SendMidi and again in L2R_TriggerId2, which stores what it needs in
 * a member and only then fires an output; linked components pull the value back through the R2L
 * getters, so the store has to come before the Fire. The filters and builders send messages on
 * instead, at once through SendFrom or, in the note filter, through the engine's timed queue. The
 * buffer holds its messages until it is triggered to send them.
 */
#include "audio/midi/InstMidiMessages.h"

#include <algorithm>
#include <cmath>

#include "audio/midi/MidiNoteNames.h"
#include "audio/midi/SysexText.h"
#include "engine/component/ConnectorIn.h"
#include "engine/synth/InstTicker.h"
#include "engine/core/EngineServices.h"

namespace {
constexpr uint8_t kMsgNoteOff = 0x80;
constexpr uint8_t kMsgNoteOn = 0x90;
constexpr uint8_t kMsgControlChange = 0xB0;
constexpr uint8_t kMsgChannelPressure = 0xD0;
constexpr uint8_t kMsgPitchBend = 0xE0;
constexpr uint8_t kMsgSystem = 0xF0;
constexpr int kMsgSysexEnd = 0xF7;
}  // namespace

// --- 234 Aftertouch -------------------------------------------------------------------------------

CInstMidiAftertouch::CInstMidiAftertouch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiQueuedReader(typeId, synth, parent, x, y, 23396, 23397) {}

bool CInstMidiAftertouch::Accepts(const CMidiMessage& m) { return !m.IsSysEx() && m.GetStatus() == kMsgChannelPressure; }

void CInstMidiAftertouch::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiAftertouchPins::In::kMidi) || !Accepts(*message)) return;
  // A repeat of the same pressure fires nothing.
  if (UpdateIfChanged<int32_t>(message->GetData1(), m_pressure)) Fire(MidiAftertouchPins::Out::kPressure, NewTriggerId());
}

int32_t CInstMidiAftertouch::R2L_GetInt(TriggerId, int i) { return i == MidiAftertouchPins::Out::kPressure ? m_pressure : 0; }
float CInstMidiAftertouch::R2L_GetFloat(TriggerId id, int i) { return static_cast<float>(R2L_GetInt(id, i)); }

// --- 166 Controller -------------------------------------------------------------------------------

CInstMidiCC::CInstMidiCC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiQueuedReader(typeId, synth, parent, x, y, 23372, 23373) {
  QueueForRelink();
}

bool CInstMidiCC::Accepts(const CMidiMessage& m) {
  // m_controller can change while a message waits in the queue; the second call, on arrival, then
  // drops it.
  return !m.IsSysEx() && m.GetStatus() == kMsgControlChange && m.GetData1() == m_controller;
}

void CInstMidiCC::PullController(TriggerId id) {
  // Without a link the last controller number stays in force.
  if (Linked(MidiCCPins::In::kController)) m_controller = PullInt(MidiCCPins::In::kController, id);
}

void CInstMidiCC::RefreshLinks() {
  CInstMidiQueuedReader::RefreshLinks();
  // Runs after the base class, so that the pull goes through the refreshed links.
  PullController(NewTriggerId());
}

void CInstMidiCC::L2R_TriggerId(TriggerId id, int i) {
  if (i == MidiCCPins::In::kController) PullController(id);
}

void CInstMidiCC::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiCCPins::In::kMidi) || !Accepts(*message)) return;
  // Lives until the return, so both outputs fire within its scope.
  CMidiInputActiveScope dispatching;
  if (UpdateIfChanged<int32_t>(message->GetData2(), m_value)) Fire(MidiCCPins::Out::kValue, NewTriggerId());
  // Fires for each accepted message, also when the value is unchanged, so that repeats can be
  // noticed.
  Fire(MidiCCPins::Out::kTrigger, NewTriggerId());
}

int32_t CInstMidiCC::R2L_GetInt(TriggerId, int i) { return i == MidiCCPins::Out::kValue ? m_value : 0; }
float CInstMidiCC::R2L_GetFloat(TriggerId id, int i) { return static_cast<float>(R2L_GetInt(id, i)); }

// --- 228 Pitch bend -------------------------------------------------------------------------------

CInstMidiPitchBend::CInstMidiPitchBend(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiQueuedReader(typeId, synth, parent, x, y, 23406, 23407) {}

bool CInstMidiPitchBend::Accepts(const CMidiMessage& m) { return !m.IsSysEx() && m.GetStatus() == kMsgPitchBend; }

void CInstMidiPitchBend::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiPitchBendPins::In::kMidi) || !Accepts(*message)) return;
  // Data 1 holds the low seven bits and data 2 the high seven: 0 and 64 give 8192, and 127 and 127
  // give 16383, the top of the range.
  const int32_t bend = message->GetData1() + 128 * message->GetData2();
  if (UpdateIfChanged(bend, m_bend)) Fire(MidiPitchBendPins::Out::kBend, NewTriggerId());
}

// Every link change of the Midi input reaches here: centred while linked, 0 without a link.
void CInstMidiPitchBend::L2R_ReLink2(TriggerId id, int i) {
  // Set before the base class deals with the link change; this step does not fire the output
  // itself.
  if (i == MidiPitchBendPins::In::kMidi) m_bend = Linked(i) ? kCentre : 0;
  CInstMidiQueuedReader::L2R_ReLink2(id, i);
}

int32_t CInstMidiPitchBend::R2L_GetInt(TriggerId, int i) { return i == MidiPitchBendPins::Out::kBend ? m_bend : 0; }
float CInstMidiPitchBend::R2L_GetFloat(TriggerId id, int i) { return static_cast<float>(R2L_GetInt(id, i)); }

// --- 239 Mono -------------------------------------------------------------------------------------

CInstMidiMono::CInstMidiMono(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiQueuedReader(typeId, synth, parent, x, y, 23444, 23443) {
  // Room for the 128 note numbers; since a held note is not added twice, later additions need no
  // new memory.
  m_held.reserve(128);
}

// Equal temperament in hertz, built once on the first call and then kept. The entries spread
// outwards from note 69 at 440 Hz, each taken from its neighbour, so both loops must run away from
// 69: note 70 is 440 * 2^(1/12), about 466.16, and note 57, twelve steps down, comes out near 220.
const float* CInstMidiMono::FrequencyTable() {
  static const struct Table {
    float hz[128];
    Table() {
      const float step = std::pow(2.0f, 1.0f / 12.0f);
      hz[69] = 440.0f;
      for (int n = 70; n < 128; ++n) hz[n] = hz[n - 1] * step;
      for (int n = 68; n >= 0; --n) hz[n] = hz[n + 1] / step;
    }
  } table;
  return table.hz;
}

bool CInstMidiMono::Accepts(const CMidiMessage& m) {
  return !m.IsSysEx() && (m.GetStatus() == kMsgNoteOff || m.GetStatus() == kMsgNoteOn);
}

void CInstMidiMono::FireAll() {
  Fire(MidiMonoPins::Out::kNote, NewTriggerId());
  Fire(MidiMonoPins::Out::kHeldCount, NewTriggerId());
  Fire(MidiMonoPins::Out::kFrequency, NewTriggerId());
}

// Follows the newest key still held. m_held keeps the notes in the order pressed: with 60, 64 and
// 67 down, releasing 64 leaves m_note at 67, and releasing 67 then returns it to 60. Releasing 60
// empties the list but m_note stays 60, so only the held count tells that nothing is down.
void CInstMidiMono::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiMonoPins::In::kMidi) || !Accepts(*message)) return;
  const int note = message->GetData1();
  const auto held = std::find(m_held.begin(), m_held.end(), note);
  // A note-on with velocity 0 counts as a release, as is usual in MIDI.
  if (message->GetStatus() == kMsgNoteOn && message->GetData2() > 0) {
    // A second note-on for a held key is ignored, so a single release is enough to take it out of
    // the list.
    if (held != m_held.end()) return;
    m_held.push_back(note);
    m_note = note;
  } else {
    // The release of a note that is not in the list, such as one pressed before the link was made,
    // changes nothing and fires nothing.
    if (held == m_held.end()) return;
    m_held.erase(held);
    if (!m_held.empty()) m_note = m_held.back();
  }
  FireAll();
}

// Gives the frequency as a fraction of half the sample rate: note 69 at 44100 Hz is 440 / 22050,
// about 0.02. Without an engine, 44100 Hz is assumed.
float CInstMidiMono::Frequency() {
  IEngineServices* engine = GetEngine();
  const float half = engine ? engine->GetSampleRate() * 0.5f : 22050.0f;
  // The mask keeps the index within the 128 entries.
  return FrequencyTable()[m_note & 127] / half;
}

int32_t CInstMidiMono::R2L_GetInt(TriggerId, int i) {
  switch (i) {
    case MidiMonoPins::Out::kNote: return m_note;
    case MidiMonoPins::Out::kHeldCount: return static_cast<int32_t>(m_held.size());
    // The fraction is truncated: at 44100 Hz even note 127, about 12544 Hz, lies below 1 and reads
    // as 0, so the float getter is the one that carries the value.
    case MidiMonoPins::Out::kFrequency: return static_cast<int32_t>(Frequency());
    default: return 0;
  }
}

float CInstMidiMono::R2L_GetFloat(TriggerId id, int i) {
  return i == MidiMonoPins::Out::kFrequency ? Frequency() : static_cast<float>(R2L_GetInt(id, i));
}

// --- 235 Message to integers ----------------------------------------------------------------------

CInstMidiToInt::CInstMidiToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiQueuedReader(typeId, synth, parent, x, y, 23498, 23497) {}

bool CInstMidiToInt::Accepts(const CMidiMessage& m) { return m.GetStatus() != 0 && !m.IsSysEx(); }

void CInstMidiToInt::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiToIntPins::In::kMidi) || !Accepts(*message)) return;
  // System messages have no channel, so the whole status byte goes out with channel 0: 0xF8 reads
  // as 248 and 0, whereas a note-on reads as 144 and its channel.
  if (message->GetStatus() == kMsgSystem) {
    m_values[0] = message->GetStatusByte();
    m_values[1] = 0;
  } else {
    m_values[0] = message->GetStatus();
    m_values[1] = static_cast<uint16_t>(message->GetChannel());
  }
  m_values[2] = message->GetData1();
  m_values[3] = message->GetData2();
  using namespace MidiToIntPins::Out;
  // The four values are stored before the first output fires, so a component that pulls several of
  // them gets them from one message. kTrigger comes last, after the value outputs have fired.
  for (int out : {kStatus, kChannel, kData1, kData2, kTrigger}) Fire(out, NewTriggerId());
}

int32_t CInstMidiToInt::R2L_GetInt(TriggerId, int i) { return i >= 0 && i < 4 ? m_values[i] : 0; }
float CInstMidiToInt::R2L_GetFloat(TriggerId id, int i) { return static_cast<float>(R2L_GetInt(id, i)); }

// --- 367 Channel filter ---------------------------------------------------------------------------

CInstMidiChannelFilter::CInstMidiChannelFilter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 23419, 23418) {}

void CInstMidiChannelFilter::L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiChannelFilterPins::In::kMidi)) return;
  // The channel is pulled anew for each message, so a change takes effect with the next one and
  // needs no trigger. A match goes on at once, under the same trigger id.
  if (PullInt(MidiChannelFilterPins::In::kChannel, id) == message->GetChannel())
    SendFrom(MidiChannelFilterPins::Out::kMidi, id, *message);
}

// --- 212 Note filter ------------------------------------------------------------------------------

CInstMidiNoteEqual::CInstMidiNoteEqual(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 23814, 23813) {}

// Queued events name this component's output as their source, so they must go before it does.
// OnRemove does the same for a component that is removed but not yet destroyed.
CInstMidiNoteEqual::~CInstMidiNoteEqual() { CancelMidiFromOutputs(Engine(), this); }

void CInstMidiNoteEqual::OnRemove() {
  CancelMidiFromOutputs(Engine(), this);
  CInstMidiBase::OnRemove();
}

void CInstMidiNoteEqual::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  IEngineServices* engine = Engine();
  if (!engine || !message || !IsMidiArrival(i, MidiNoteEqualPins::In::kMidi)) return;
  // Data 1 alone is compared, whatever the status, so the note-off of the chosen note passes as
  // well as its note-on. A match is posted with no delay and leaves when the engine runs the
  // queue, not within this call.
  if (PullInt(MidiNoteEqualPins::In::kNote, NewTriggerId()) == message->GetData1())
    PostMidiFromOutput(engine, this, MidiNoteEqualPins::Out::kMidi, *message, 0.0);
}

// --- 199 Message from values ----------------------------------------------------------------------

CInstMidiEvent::CInstMidiEvent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 23422, 23421) {}

// Returns false, with *message untouched, for the start and end of system-exclusive data, which
// four numbers cannot express. For the other statuses from 0xF0 up, the low four bits travel as
// the channel: 0xF8 becomes status 0xF0 with channel 9.
bool CInstMidiEvent::Build(int status, int channel, int data1, int data2, CMidiMessage* message) {
  status &= 0xFF;
  channel &= 0xFF;
  // Data is cut to seven bits, so 200 becomes 72. The channel is cut to a byte above and limited
  // to 1 to 16 below: 0 becomes 1 and 20 becomes 16.
  const auto d1 = static_cast<uint8_t>(data1 & 0x7F);
  const auto d2 = static_cast<uint8_t>(data2 & 0x7F);
  if (status < kMsgSystem) {
    *message = CMidiMessage(static_cast<uint8_t>(status), std::clamp(channel, 1, 16), d1, d2);
    return true;
  }
  if (status == kMsgSystem || status == kMsgSysexEnd) return false;
  *message = CMidiMessage(kMsgSystem, (status & 0x0F) + 1, d1, d2);
  return true;
}

void CInstMidiEvent::L2R_TriggerId(TriggerId id, int i) {
  using namespace MidiEventPins::In;
  if (i != kTrigger) return;
  CMidiMessage message;
  // C++ leaves the order of these four pulls open, so nothing may depend on it.
  if (Build(PullInt(kStatus, id), PullInt(kChannel, id), PullInt(kData1, id), PullInt(kData2, id), &message))
    SendFrom(MidiEventPins::Out::kMidi, id, message);
}

// --- 339 Buffer -----------------------------------------------------------------------------------

CInstMidiBuffer::CInstMidiBuffer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 23417, 23416) {}

void CInstMidiBuffer::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiBufferPins::In::kMidi)) return;
  // Keeps the four values and not the pointer, since the message belongs to the caller.
  m_stored.push_back({message->GetStatus(), message->GetChannel(), message->GetData1(), message->GetData2()});
}

void CInstMidiBuffer::L2R_TriggerId(TriggerId, int i) {
  // A Clear that arrives during a send empties m_stored alone; the batch already taken out still
  // goes out in full.
  if (i == MidiBufferPins::In::kClear) {
    m_stored.clear();
    return;
  }
  if (i != MidiBufferPins::In::kSend) return;
  // Messages that arrive while these go out (a loop back into the input) wait for the next send.
  std::vector<Stored> sending;
  sending.swap(m_stored);
  for (const Stored& s : sending) {
    CMidiMessage message(static_cast<uint8_t>(s.status), s.channel, static_cast<uint8_t>(s.data1),
                         static_cast<uint8_t>(s.data2));
    SendFrom(MidiBufferPins::Out::kMidi, NewTriggerId(), message);
  }
  // Fires after the last message, and also when there was nothing to send.
  Fire(MidiBufferPins::Out::kSent, NewTriggerId());
}

// --- 506 Text to system-exclusive -----------------------------------------------------------------

CInstMidiStringToSysex::CInstMidiStringToSysex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 25582, 25581) {}

void CInstMidiStringToSysex::L2R_TriggerId(TriggerId id, int i) {
  if (i != MidiStringToSysexPins::In::kTrigger) return;
  // The text is pulled at the trigger, so a change of the text alone sends nothing.
  const CString text = PullString(MidiStringToSysexPins::In::kText, id);
  CMidiMessage message(SysexFromHexText(text.GetString()));
  SendFrom(MidiStringToSysexPins::Out::kMidi, NewTriggerId(), message);
}

// --- 505 System-exclusive to text -----------------------------------------------------------------

CInstMidiSysexToString::CInstMidiSysexToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiQueuedReader(typeId, synth, parent, x, y, 25624, 25623) {}

bool CInstMidiSysexToString::Accepts(const CMidiMessage& m) { return m.IsSysEx(); }

void CInstMidiSysexToString::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || !IsMidiArrival(i, MidiSysexToStringPins::In::kMidi) || !Accepts(*message)) return;
  // The text stays readable until the next system-exclusive message replaces it.
  m_text = SysexToHexText(message->GetSysexData(), message->GetSysEx().size());
  Fire(MidiSysexToStringPins::Out::kTrigger, NewTriggerId());
}

CString CInstMidiSysexToString::R2L_GetString(TriggerId, int i) {
  return i == MidiSysexToStringPins::Out::kText ? m_text : CString();
}

// --- 267 Note name --------------------------------------------------------------------------------

CInstNoteNameToInt::CInstNoteNameToInt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstMidiBase(typeId, synth, parent, x, y, 23885, 23884) {}

void CInstNoteNameToInt::Parse() {
  m_note = ParseNoteName(PullString(NoteNameToIntPins::In::kName, NewTriggerId()).GetString());
  m_parsed = true;
}

void CInstNoteNameToInt::L2R_TriggerId(TriggerId id, int i) {
  // Two arrivals in a row with the same id, as when one trigger comes by two paths, parse the name
  // and fire the output once.
  if (i != NoteNameToIntPins::In::kName || id == m_lastId) return;
  m_lastId = id;
  TriggerId outId = id;
  // Works on a copy, so m_lastId keeps the id as it arrived for the comparison above.
  RefreshTriggerId(&outId);
  Parse();
  Fire(NoteNameToIntPins::Out::kNote, outId);
}

void CInstNoteNameToInt::L2R_ReLink2(TriggerId id, int i) {
  // Unlinking gives note 0 and counts as parsed, so the next read does not pull the name. A new
  // link leaves m_note alone here.
  if (i == NoteNameToIntPins::In::kName && !Linked(i)) {
    m_note = 0;
    m_parsed = true;
  }
  CInstMidiBase::L2R_ReLink2(id, i);
}

int32_t CInstNoteNameToInt::R2L_GetInt(TriggerId, int i) {
  if (i != NoteNameToIntPins::Out::kNote) return 0;
  // Covers a read that comes before the first trigger; afterwards the stored note is returned
  // without pulling the name again.
  if (!m_parsed) Parse();
  return m_note;
}

float CInstNoteNameToInt::R2L_GetFloat(TriggerId id, int i) { return static_cast<float>(R2L_GetInt(id, i)); }
