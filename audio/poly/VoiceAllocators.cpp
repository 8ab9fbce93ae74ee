/*
 * Turns MIDI messages into voice notices for a poly section and keeps the list of voices still
 * sounding. A message enters at L2R_TriggerId2, which starts a note, releases it or, while the
 * pedal is down, queues its note-off; StartNote and ReleaseNote then change the voice list and
 * send the matching notice through the first output. List order matters: new and stolen voices go
 * to the back, and the search for a voice to steal begins at the front. A released voice stays in
 * the list, and counts against the limit, until VoiceFinished takes it out by id.
 */
#include "audio/poly/VoiceAllocators.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "audio/poly/InstVoicesToPoly.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineAudio.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"

namespace {
constexpr int32_t kUnlinkedLimit = 1000000;
constexpr uint8_t kNoteOff = 128;
constexpr uint8_t kNoteOn = 144;
constexpr uint8_t kControlChange = 176;
constexpr int kSustainController = 64;
constexpr int kAllNotesOffController = 123;

// Ids from 1 that wrap back to 1, never through a signed overflow.
int32_t NextId(std::atomic<int32_t>& counter) {
  // A failed compare_exchange_weak loads the counter's present value into current, so a retry
  // counts on from the number another thread has just stored. From 0 the first id is 1; from
  // 2147483647 the next is 1 again.
  int32_t current = counter.load();
  int32_t next;
  do {
    next = current >= INT32_MAX || current < 1 ? 1 : current + 1;
  } while (!counter.compare_exchange_weak(current, next));
  return next;
}
std::atomic<int32_t> g_singleIds{0};
std::atomic<int32_t> g_multiIds{0};

// Cuts off the fraction, so 99.7 becomes 99. The value must lie within 0 to 255, which MIDI
// velocities do.
uint8_t VelocityByte(float velocity) { return static_cast<uint8_t>(static_cast<int>(velocity)); }
}  // namespace

// --- Shared ------------------------------------------------------------------------------------

CVoiceAllocatorBase::CVoiceAllocatorBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IPreCompileListener(synth) {
  // Up to these sizes the lists grow without a heap allocation in the middle of a note.
  m_voices.reserve(256);
  m_stolen.reserve(128);
  m_pending.reserve(128);
  IPreCompileListener::Register();
}

CVoiceAllocatorBase::~CVoiceAllocatorBase() {
  IPreCompileListener::Unregister();
  // Poly sections that still hold voices of this allocator stop reporting to it.
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) {
    // A process in use keeps a plain pointer to its owner, so that pointer has to go before this
    // object does; a voice ending later would otherwise be reported to freed memory.
    CSingleLock lock(&AudioLock(), true);
    for (CInstVoicesToPoly* section : audio->GetPolySections()) section->Processes().ForgetOwner(this);
  }
}

void CVoiceAllocatorBase::EnsureConnectors(const std::vector<int>& inputTypes) {
  // Connectors that already exist are left alone. New inputs sit two units apart at y = 1, 3, 5
  // and so on, in the order of inputTypes, which must match the pin enum of the class.
  if (!GetInputs().empty() || !GetOutputs().empty()) return;
  for (size_t k = 0; k < inputTypes.size(); ++k) {
    Inputs().push_back(new CConnectorIn(this, static_cast<int>(k), 0, static_cast<int16_t>(1 + 2 * k)));
    Inputs().back()->SetDataType(inputTypes[k]);
  }
  Outputs().push_back(new CConnectorOut(this, 0, 6, 1));
  Outputs().back()->SetDataType(CT_Voices);
}

// An index past the last input counts as unlinked, so InputBool gives false and InputInt gives 0
// for it. The index must not be negative.
bool CVoiceAllocatorBase::Linked(int index) {
  return index < static_cast<int>(GetInputs().size()) && GetInputs()[static_cast<size_t>(index)]->HasLinks();
}
bool CVoiceAllocatorBase::InputBool(int index) {
  return Linked(index) && GetInputs()[static_cast<size_t>(index)]->GetBoolean(NewTriggerId());
}
int32_t CVoiceAllocatorBase::InputInt(int index) {
  return Linked(index) ? GetInputs()[static_cast<size_t>(index)]->GetInt(NewTriggerId()) : 0;
}

// Hands over this as the owner, the way back for VoiceFinished; the later notices for the voice
// carry its id but no owner.
void CVoiceAllocatorBase::SendNew(const CVoiceEntry& v) {
  if (GetOutputs().empty()) return;
  GetOutputs()[0]->L2R_VoiceNew(NewTriggerId(), v.voiceId, v.note, static_cast<int32_t>(v.velocity), v.zone, this);
}

void CVoiceAllocatorBase::SendAttack(const CVoiceEntry& v, bool attack) {
  if (GetOutputs().empty()) return;
  const int32_t velocity = static_cast<int32_t>(v.velocity);
  if (attack) {
    GetOutputs()[0]->L2R_VoiceAttack(NewTriggerId(), v.voiceId, v.note, velocity, v.zone);
  } else {
    GetOutputs()[0]->L2R_VoiceUpdate(NewTriggerId(), v.voiceId, v.note, velocity, v.zone);
  }
}

void CVoiceAllocatorBase::SendRelease(const CVoiceEntry& v, int note, int velocity) {
  if (!GetOutputs().empty()) GetOutputs()[0]->L2R_VoiceRelease(NewTriggerId(), v.voiceId, note, velocity, v.zone);
}

void CVoiceAllocatorBase::ClearSoundOffLatch() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ClearSoundOffLatch();
}

// Shifts the voices behind index one place forward and keeps their order: index 1 of A B C D gives
// A C D B. References into the list name other voices afterwards, so fetch them after the move.
void CVoiceAllocatorBase::MoveToBack(size_t index) {
  std::rotate(m_voices.begin() + static_cast<std::ptrdiff_t>(index),
              m_voices.begin() + static_cast<std::ptrdiff_t>(index) + 1, m_voices.end());
}

// The mirror of MoveToBack: index 2 of A B C D gives C A B D.
void CVoiceAllocatorBase::MoveToFront(size_t index) {
  std::rotate(m_voices.begin(), m_voices.begin() + static_cast<std::ptrdiff_t>(index),
              m_voices.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

// Splits the queue in place before it releases anything: matching note-offs are copied out and the
// rest close up, both in arrival order. With 60, 64, 60 queued and only note 60 wanted, 64 stays
// and the two 60s are released.
void CVoiceAllocatorBase::PlayPending(int note, bool onlyThisNote) {
  std::vector<CMidiMessage> played;
  auto keep = m_pending.begin();
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (!onlyThisNote || it->GetData1() == note) {
      played.push_back(*it);
    } else {
      *keep++ = *it;
    }
  }
  m_pending.erase(keep, m_pending.end());
  for (const CMidiMessage& m : played) ReleaseNote(m.GetData1(), m.GetData2());
}

void CVoiceAllocatorBase::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  if (!message || i != 0) return;
  const int data1 = message->GetData1();
  const int data2 = message->GetData2();
  switch (message->GetStatus()) {
    case kNoteOff:
    case kNoteOn:
      // A note-on with velocity 0 is a note-off by MIDI convention; it takes the other branch with
      // release velocity 0.
      if (message->GetStatus() == kNoteOn && data2 > 0) {
        // The waiting note-offs of this key must play before the new strike. Played after it, they
        // would release the voice that StartNote has just given the note.
        if (m_sustain && InputBool(PedalRestrikeInput())) PlayPending(data1, true);
        StartNote(data1, data2);
      } else {
        const int velocity = message->GetStatus() == kNoteOff ? data2 : 0;
        if (m_sustain) {
          // m_keyDown stays set while the note-off waits, so a note held only by the pedal still
          // counts as held when StartNote looks for a voice to steal.
          m_pending.emplace_back(kNoteOff, message->GetChannel(), static_cast<uint8_t>(data1),
                                 static_cast<uint8_t>(velocity));
        } else {
          ReleaseNote(data1, velocity);
        }
      }
      break;
    case kControlChange:
      if (data1 == kAllNotesOffController) {
        AllNotesOff();
      } else if (data1 == kSustainController) {
        if (data2 >= 64 && !m_sustain) {
          m_sustain = 1;
        } else if (m_sustain) {
          m_sustain = 0;
          // With onlyThisNote false the 0 is not looked at, and the whole queue is released in
          // arrival order.
          PlayPending(0, false);
        }
      }
      break;
    default:
      break;
  }
}

// Ends the note or hands its voices back to stolen notes. Each voice of the note takes the latest
// remembered note while there is one; the voices left over get a release notice. With one
// remembered note and two voices, the first voice returns to that note and the second is released.
void CVoiceAllocatorBase::ReleaseNote(int note, int velocity) {
  note &= 127;
  m_keyDown[note] = false;
  CSingleLock lock(&AudioLock(), true);
  // A key that is up must not come back later, so its own remembered entries go first. This also
  // ensures that the note taken back below is a different one.
  m_stolen.erase(std::remove_if(m_stolen.begin(), m_stolen.end(), [note](const SStolenNote& s) { return s.note == note; }),
                 m_stolen.end());
  // The ids are gathered before any voice is touched, because MoveToFront reorders the list and
  // would upset a loop running over it. Each id is then looked up afresh.
  std::vector<int32_t> ids;
  for (const CVoiceEntry& v : m_voices)
    if (v.note == note) ids.push_back(v.voiceId);
  if (ReleasesNewestFirst()) std::reverse(ids.begin(), ids.end());
  for (int32_t id : ids) {
    auto it = std::find_if(m_voices.begin(), m_voices.end(), [id](const CVoiceEntry& v) { return v.voiceId == id; });
    if (it == m_voices.end()) continue;
    if (m_stolen.empty()) {
      SendRelease(*it, note, velocity);
      continue;
    }
    // A remembered note takes the voice back: the voice moves to the front with its note,
    // velocity and zone.
    const SStolenNote back = m_stolen.back();
    // The latest stolen note returns first. Its voice keeps its id and, being at the front, is the
    // next to be stolen when no better candidate turns up.
    m_stolen.pop_back();
    MoveToFront(static_cast<size_t>(it - m_voices.begin()));
    CVoiceEntry& v = m_voices.front();
    v.note = back.note;
    v.velocity = back.velocity;
    v.zone = back.zone;
    SendAttack(v, InputBool(ReturnAttackInput()));
  }
}

void CVoiceAllocatorBase::L2R_MidiAllNotesOff(TriggerId, int) { AllNotesOff(); }

void CVoiceAllocatorBase::OnInsert() {
  CInst::OnInsert();
  IPreCompileListener::Register();
}

void CVoiceAllocatorBase::OnRemove() {
  if (GetSynth()) {
    // The voices are forgotten without release notices, before the base class takes the instance
    // out.
    ResetVoices();
    IPreCompileListener::Unregister();
  }
  CInst::OnRemove();
}

void CVoiceAllocatorBase::DetachLinks() {
  CInst::DetachLinks();
  // Unlinking is treated like removal: the voices are dropped and the listener is unregistered
  // until ReattachLinks runs OnInsert.
  OnRemove();
}

void CVoiceAllocatorBase::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
}

// Frees the voice's place under the limit. An id no longer in the list, for instance after
// ResetVoices, is ignored.
void CVoiceAllocatorBase::VoiceFinished(int32_t voiceId) {
  CSingleLock lock(&AudioLock(), true);
  auto it = std::find_if(m_voices.begin(), m_voices.end(), [voiceId](const CVoiceEntry& v) { return v.voiceId == voiceId; });
  if (it != m_voices.end()) m_voices.erase(it);
}

void CVoiceAllocatorBase::ResetVoices() {
  CSingleLock lock(&AudioLock(), true);
  m_voices.clear();
  m_stolen.clear();
  std::fill(std::begin(m_keyDown), std::end(m_keyDown), false);
}

// --- One voice per note --------------------------------------------------------------------------

CInstMidiToVoices::CInstMidiToVoices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CVoiceAllocatorBase(typeId, synth, parent, x, y) {
  EnsureConnectors({CT_Midi, CT_Int, CT_Boolean, CT_Boolean, CT_Boolean, CT_Boolean, CT_Boolean});
}

CString CInstMidiToVoices::GetTypeName() { return LoadResString(23357); }
CString CInstMidiToVoices::GetTypeHelp() { return LoadResString(23356); }
int32_t CInstMidiToVoices::NextVoiceId() { return NextId(g_singleIds); }

void CInstMidiToVoices::StartNote(int note, int velocity) {
  using namespace MidiToVoicesPins::In;
  note &= 127;
  CSingleLock lock(&AudioLock(), true);
  ClearSoundOffLatch();
  m_keyDown[note] = true;
  // Held in 64 bits because the cut below raises it, and an int input may already be at its
  // largest value.
  int64_t limit = Linked(kLimit) ? InputInt(kLimit) : kUnlinkedLimit;
  std::vector<int32_t> same;
  for (const CVoiceEntry& v : m_voices)
    if (v.note == note) same.push_back(v.voiceId);
  const bool cut = InputBool(kCut) || (m_sustain && InputBool(kPedalRestrike));
  if (cut && !same.empty()) {
    const bool full = static_cast<int64_t>(m_voices.size()) >= limit;
    // When the list is full and its front voice already plays this note, nothing is cut, and the
    // steal below restrikes a voice instead. With limit 2 and voices 60, 64, a new 60 reuses the
    // first voice and leaves 64, 60. With voices 64, 60, the 60 is cut, the limit becomes 3 and a
    // new voice starts.
    if (!(full && !m_voices.empty() && m_voices.front().note == note)) {
      for (int32_t id : same) {
        if (!GetOutputs().empty()) GetOutputs()[0]->L2R_VoiceUpdate(NewTriggerId(), id, note, 0, 0);
        // The cut voice stays listed until it finishes, so the limit grows by one to keep it from
        // using up a place.
        ++limit;
      }
    }
  }
  if (static_cast<int64_t>(m_voices.size()) < limit) {
    m_voices.push_back(CVoiceEntry{NextVoiceId(), note, static_cast<float>(velocity), 0});
    SendNew(m_voices.back());
    return;
  }
  // Reached with an empty list only when the limit is 0 or less; the note then gets no voice.
  if (m_voices.empty()) return;
  // The first voice from the front whose key is up, or that plays this same note, is taken. If
  // there is none, index 0 stands: the voice at the front. The note test is needed because this
  // key's flag was set above.
  size_t victim = 0;
  for (size_t k = 0; k < m_voices.size(); ++k) {
    if (!m_keyDown[m_voices[k].note & 127] || m_voices[k].note == note) {
      victim = k;
      break;
    }
  }
  MoveToBack(victim);
  CVoiceEntry& v = m_voices.back();
  // The old note and velocity are saved before the voice is overwritten, since they may go onto
  // the stolen stack.
  const int previousNote = v.note;
  const uint8_t previousVelocity = VelocityByte(v.velocity);
  v.note = note;
  v.velocity = static_cast<float>(velocity);
  // A note is worth remembering only while its key is down; ReleaseNote gives it a voice again
  // when another note ends.
  if (m_keyDown[previousNote & 127] && InputBool(kRemember)) m_stolen.push_back({previousNote, previousVelocity, 0});
  // The voice keeps its id, so the section gets an attack or an update for it and not a new voice.
  SendAttack(v, InputBool(kStolenAttack));
}

void CInstMidiToVoices::AllNotesOff() {
  CSingleLock lock(&AudioLock(), true);
  // Voices with the key down get a release; those whose key is already up get an update with
  // velocity 0 instead of a second release. The list itself is left for VoiceFinished to empty.
  for (const CVoiceEntry& v : m_voices) {
    if (m_keyDown[v.note & 127]) {
      SendRelease(v, v.note, 0);
    } else if (!GetOutputs().empty()) {
      GetOutputs()[0]->L2R_VoiceUpdate(NewTriggerId(), v.voiceId, v.note, 0, 0);
    }
  }
  m_stolen.clear();
  std::fill(std::begin(m_keyDown), std::end(m_keyDown), false);
}

// --- One voice per note and zone -----------------------------------------------------------------

CInstMidiToMultiVoice::CInstMidiToMultiVoice(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CVoiceAllocatorBase(typeId, synth, parent, x, y) {
  EnsureConnectors({CT_Midi, CT_Int, CT_IntArray, CT_IntArray, CT_IntArray, CT_IntArray, CT_Boolean, CT_Boolean,
                    CT_Boolean, CT_Boolean, CT_Boolean});
  QueueForRelink();
}

CString CInstMidiToMultiVoice::GetTypeName() { return LoadResString(23355); }
CString CInstMidiToMultiVoice::GetTypeHelp() { return LoadResString(23354); }
int32_t CInstMidiToMultiVoice::NextVoiceId() { return NextId(g_multiIds); }

// The number holds no state of the instance. LoadState reads it and drops it, so the two must stay
// in step or whatever follows in the archive is read from the wrong place.
void CInstMidiToMultiVoice::SaveState(CArchive& ar) { ar << static_cast<int32_t>(2063); }

void CInstMidiToMultiVoice::LoadState(CArchive& ar, int version) {
  if (version < 111) return;
  int32_t skipped = 0;
  ar >> skipped;
}

void CInstMidiToMultiVoice::UpdateZoneCount() {
  // The longest array sets the count: lengths 3, 3, 0 and 2 give three zones, and ZoneMatches
  // leaves the missing bounds open.
  size_t count = 0;
  for (const IntArray& a : m_arrays) count = std::max(count, a.size());
  m_zoneCount = static_cast<int32_t>(count);
}

void CInstMidiToMultiVoice::PullArray(int input, TriggerId id) {
  // Maps the four array inputs, 2 to 5, to m_arrays 0 to 3. A trigger on another input is ignored,
  // and an input that yields no array empties its copy.
  const int k = input - MidiToMultiVoicePins::In::kLowKeys;
  if (k < 0 || k > 3 || input >= static_cast<int>(GetInputs().size())) return;
  const IntArray* values = GetInputs()[static_cast<size_t>(input)]->GetIntArray(id);
  m_arrays[k] = values ? *values : IntArray{};
  UpdateZoneCount();
}

void CInstMidiToMultiVoice::L2R_TriggerId(TriggerId id, int i) { PullArray(i, id); }

void CInstMidiToMultiVoice::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  for (int k = 0; k < 4; ++k) PullArray(MidiToMultiVoicePins::In::kLowKeys + k, id);
}

// Both ends of a range belong to it: with keys 48 to 59, notes 48 and 59 match and 60 does not.
bool CInstMidiToMultiVoice::ZoneMatches(size_t zone, int note, int velocity) const {
  const auto within = [zone](const IntArray& a, int value, bool low) {
    if (zone >= a.size()) return true;  // a bound applies only within its array's length
    return low ? value >= a[zone] : value <= a[zone];
  };
  return within(m_arrays[0], note, true) && within(m_arrays[1], note, false) && within(m_arrays[2], velocity, true) &&
         within(m_arrays[3], velocity, false);
}

void CInstMidiToMultiVoice::StartNote(int note, int velocity) {
  using namespace MidiToMultiVoicePins::In;
  note &= 127;
  // The arrays are copies from the last trigger, so one whose link has gone must be emptied here
  // or its old bounds would still apply.
  for (int k = 0; k < 4; ++k)
    if (!Linked(kLowKeys + k)) m_arrays[k].clear();
  UpdateZoneCount();
  m_keyDown[note] = true;
  CSingleLock lock(&AudioLock(), true);
  ClearSoundOffLatch();
  // Unlinked, the limit is as good as unlimited, as in the single allocator.
  int64_t limit = Linked(kLimit) ? InputInt(kLimit) : kUnlinkedLimit;
  std::vector<int32_t> zones;
  // Without arrays the note gets a single voice in zone 0. With arrays, a note outside each zone
  // leaves zones empty and starts no voice.
  if (m_zoneCount == 0) {
    zones.push_back(0);
  } else {
    for (int32_t z = 0; z < m_zoneCount; ++z)
      if (ZoneMatches(static_cast<size_t>(z), note, velocity)) zones.push_back(z);
  }
  std::vector<CVoiceEntry> same;
  for (auto it = m_voices.rbegin(); it != m_voices.rend(); ++it)
    if (it->note == note) same.push_back(*it);
  const bool cut = InputBool(kCut) || (m_sustain && InputBool(kPedalRestrike));
  if (cut && !same.empty()) {
    // The old voices are spared when the free places do not suffice and the voices that would make
    // up the shortfall, counted from the front, all play this note. With limit 4, voices 60, 60,
    // 64 and two zones, room is 1 and first is 1; the front voice is a 60, so nothing is cut: one
    // zone gets a new voice and the other takes over an old one.
    const int64_t room = limit - static_cast<int64_t>(m_voices.size());
    const int64_t zoneCount = static_cast<int64_t>(zones.size());
    bool keep = room >= 0 && room < zoneCount && !m_voices.empty();
    if (keep) {
      const int64_t first = zoneCount - room;
      if (first > static_cast<int64_t>(m_voices.size())) keep = false;
      for (int64_t k = 0; keep && k < first; ++k) keep = m_voices[static_cast<size_t>(k)].note == note;
    }
    if (!keep) {
      for (const CVoiceEntry& v : same) {
        if (!GetOutputs().empty()) GetOutputs()[0]->L2R_VoiceUpdate(NewTriggerId(), v.voiceId, note, 0, v.zone);
        ++limit;
      }
    }
  }
  for (int32_t zone : zones) {
    if (static_cast<int64_t>(m_voices.size()) < limit) {
      m_voices.push_back(CVoiceEntry{NextVoiceId(), note, static_cast<float>(velocity), zone});
      SendNew(m_voices.back());
      continue;
    }
    // Only a limit of 0 or less leads here with no voices; the remaining zones would fare no
    // better.
    if (m_voices.empty()) break;
    size_t victim = 0;
    for (size_t k = 0; k < m_voices.size(); ++k) {
      const CVoiceEntry& v = m_voices[k];
      // A sounding voice of this note counts as a match only in the same zone, so a restrike
      // prefers the voice that played that zone before.
      if (!m_keyDown[v.note & 127] || (v.note == note && v.zone == zone)) {
        victim = k;
        break;
      }
    }
    MoveToBack(victim);
    CVoiceEntry& v = m_voices.back();
    const SStolenNote previous{v.note, VelocityByte(v.velocity), v.zone};
    v.note = note;
    v.velocity = static_cast<float>(velocity);
    v.zone = zone;
    if (m_keyDown[previous.note & 127] && InputBool(kRemember)) m_stolen.push_back(previous);
    SendAttack(v, InputBool(kStolenAttack));
  }
}

void CInstMidiToMultiVoice::AllNotesOff() {
  CSingleLock lock(&AudioLock(), true);
  // Releases go to voices whose key is already up as well, unlike in the single allocator.
  for (const CVoiceEntry& v : m_voices) {
    if (!GetOutputs().empty()) GetOutputs()[0]->L2R_VoiceRelease(NewTriggerId(), v.voiceId, v.note, 0, 0);
  }
  m_stolen.clear();
  std::fill(std::begin(m_keyDown), std::end(m_keyDown), false);
}
