/*
 * Holds the data of sounding voices, four to a process, and manages the pool the processes come
 * from. Allocate builds a zeroed template with its preset values, and TakeProcess copies it into a
 * pooled or new process. The process methods then keep two views of a lane in step: the channel
 * record, and the words in the data block that generated code works on. CollectFinishedVoices
 * frees lanes whose release has ended and returns empty processes to the pool. The active list and
 * the data table must change together, so changes to the list are followed by RefreshDataTable.
 */
#include "audio/poly/PolySoundProcess.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/code/CodeDataArea.h"
#include "audio/poly/Voices.h"
#include "engine/core/EngineAudio.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/Locks.h"

namespace {
// Stays below 16777216, the point from which adding 1 to a float may no longer change it. The
// number 16500000 is still followed by 16500001, and after that the count restarts at 1, so 0 is
// not handed out.
constexpr float kGlobalNumberLimit = 16500000.0f;
std::atomic<float> g_globalVoiceNumber{0.0f};

int32_t FloatBits(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
}  // namespace

const float* NoteFrequencyTable() {
  static float table[128];
  static std::once_flag built;
  std::call_once(built, [] {
    const double ratio = std::pow(2.0, 1.0 / 12.0);
    // The table grows outwards from note 69 by one semitone ratio per step: note 70 is about
    // 466.16 and note 57 about 220. call_once lets several threads ask for it at the same time.
    table[69] = 440.0f;
    for (int n = 70; n < 128; ++n) table[n] = static_cast<float>(static_cast<double>(table[n - 1]) * ratio);
    for (int n = 68; n >= 0; --n) table[n] = static_cast<float>(static_cast<double>(table[n + 1]) / ratio);
  });
  return table;
}

float NextGlobalVoiceNumber() {
  float current = g_globalVoiceNumber.load();
  float next;
  // When another thread got in first, the failed exchange loads its value into current and next is
  // worked out again, so two callers don't share a number.
  do {
    next = current > kGlobalNumberLimit ? 1.0f : current + 1.0f;
  } while (!g_globalVoiceNumber.compare_exchange_weak(current, next));
  return next;
}

void SetGlobalVoiceNumber(float value) { g_globalVoiceNumber.store(value); }

// --- Voice data --------------------------------------------------------------------------------

bool SVoiceData::Allocate(size_t bytes) {
  Free();
  if (bytes == 0) return false;
  // aligned_alloc wants a multiple of the alignment, so 100 bytes become 112. The size field keeps
  // 100, and the bounds checks and size comparisons use that figure.
  const size_t rounded = (bytes + 15) & ~size_t{15};
  data = static_cast<uint8_t*>(std::aligned_alloc(16, rounded));
  if (!data) return false;
  std::memset(data, 0, rounded);
  size = bytes;
  return true;
}

void SVoiceData::Free() {
  std::free(data);
  data = nullptr;
  size = 0;
}

// --- One process ---------------------------------------------------------------------------------

CPolySoundProcess::CPolySoundProcess(CPolySoundProcessList* list, const SVoiceData& source)
    : m_envelopes(&list->Envelopes()), m_list(list) {
  if (m_data.Allocate(source.size)) std::memcpy(m_data.data, source.data, source.size);
}

// Deleting a process reports its non-zero voice ids to the owner. An owner that goes away earlier
// must therefore be removed with ForgetOwner first.
CPolySoundProcess::~CPolySoundProcess() {
  if (m_owner) {
    CSynth* synth = m_list ? m_list->GetSynth() : nullptr;
    auto tell = [this] {
      for (const SChannelRecord& c : m_channels)
        if (c.voiceId != 0) m_owner->VoiceFinished(c.voiceId);
    };
    if (synth) {
      CSingleLock lock(&GetEngineServices(synth)->GetAudioLock(), true);
      tell();
    } else {
      tell();
    }
  }
  m_data.Free();
}

void CPolySoundProcess::CopyFrom(const SVoiceData& source) {
  if (m_data.data && source.data && m_data.size == source.size) std::memcpy(m_data.data, source.data, source.size);
}

void CPolySoundProcess::ResetChannels() {
  for (SChannelRecord& c : m_channels) c = SChannelRecord{};
}

// An offset names a group of four floats, so offset 32 with lane 2 reads bytes 40 to 43. A group
// outside the data reads as 0.
float CPolySoundProcess::LaneFloat(int32_t offset, int lane) const {
  float value = 0;
  if (m_data.data && offset >= 0 && static_cast<size_t>(offset) + 16 <= m_data.size)
    std::memcpy(&value, m_data.data + offset + 4 * (lane & 3), sizeof value);
  return value;
}

// A write outside the data is dropped silently; SetEnvelopeWords relies on this, as it passes
// envelope offsets on unchecked.
void CPolySoundProcess::SetLaneWord(int32_t offset, int lane, uint32_t bits) {
  if (m_data.data && offset >= 0 && static_cast<size_t>(offset) + 16 <= m_data.size)
    std::memcpy(m_data.data + offset + 4 * (lane & 3), &bits, sizeof bits);
}

void CPolySoundProcess::SetLaneFloat(int32_t offset, int lane, float value) {
  SetLaneWord(offset, lane, static_cast<uint32_t>(FloatBits(value)));
}

void CPolySoundProcess::SetEnvelopeWords(int lane, bool stage, uint32_t bits) {
  if (!m_envelopes) return;
  for (const SEnvelopeRecord* e : *m_envelopes) SetLaneWord(stage ? e->stageOffset : e->fastReleaseOffset, lane, bits);
}

void CPolySoundProcess::OpenLane(int lane, int pitch, int velocity, int32_t tag) {
  SChannelRecord& c = Channel(lane);
  c.pitch = static_cast<int16_t>(pitch);
  c.velocity = static_cast<int16_t>(velocity);
  c.tag = tag;
  c.free = 0;
  c.noteOn = 1;
  SetLaneWord(SoundDataHeader::kChannelMask, lane, 0xFFFFFFFFu);
  SetLaneWord(SoundDataHeader::kGate, lane, 0xFFFFFFFFu);
}

void CPolySoundProcess::StrikeLane(int lane, float trigger, bool restartEnvelopes) {
  SetLaneFloat(SoundDataHeader::kTrigger, lane, trigger);
  SetLaneFloat(SoundDataHeader::kGlobalChannelId, lane, NextGlobalVoiceNumber());
  if (restartEnvelopes) SetEnvelopeWords(lane, true, static_cast<uint32_t>(FloatBits(1.0f)));
}

void CPolySoundProcess::StartVoice(int lane, int32_t voiceId, int pitch, int velocity, int32_t tag) {
  Channel(lane).voiceId = voiceId;
  OpenLane(lane, pitch, velocity, tag);
  StrikeLane(lane, 1.0f, false);
  WriteChannelInfo(lane);
}

void CPolySoundProcess::AttackVoice(int lane, int pitch, int velocity, int32_t tag) {
  OpenLane(lane, pitch, velocity, tag);
  // The trigger word counts strikes: a voice started at 1 goes to 2 on its next attack, so a
  // repeated note shows as a change.
  StrikeLane(lane, LaneFloat(SoundDataHeader::kTrigger, lane) + 1.0f, true);
  WriteChannelInfo(lane);
}

void CPolySoundProcess::UpdateVoice(int lane, int pitch, int velocity, int32_t tag) {
  if (velocity == 0) {
    // The cut: the voice fades out fast and is otherwise left alone.
    SetEnvelopeWords(lane, false, 0xFFFFFFFFu);
    return;
  }
  const SChannelRecord& c = Channel(lane);
  // Has to be read before OpenLane, which sets noteOn through the same record and would make this
  // false every time.
  const bool restart = !c.free && !c.noteOn;
  OpenLane(lane, pitch, velocity, tag);
  if (restart) StrikeLane(lane, LaneFloat(SoundDataHeader::kTrigger, lane) + 1.0f, true);
  WriteChannelInfo(lane);
}

// The lane stays in use so the release can sound. The record's pitch is zeroed, but
// WriteChannelInfo is not called, so the frequency in the data holds through the tail. Stage 3
// becomes 4 and 4.5 is kept; a stage of exactly 1 is left for CollectFinishedVoices to raise.
void CPolySoundProcess::ReleaseVoice(int lane) {
  SChannelRecord& c = Channel(lane);
  c.free = 0;
  c.noteOn = 0;
  c.pitch = 0;
  c.tag = 0;
  SetLaneWord(SoundDataHeader::kGate, lane, 0);
  if (!m_envelopes) return;
  for (const SEnvelopeRecord* e : *m_envelopes) {
    const float stage = LaneFloat(e->stageOffset, lane);
    if (stage < 4.2f && stage != 1.0f) SetLaneFloat(e->stageOffset, lane, 4.0f);
  }
}

void CPolySoundProcess::WriteChannelInfo(int lane) {
  IEngineServices* engine = GetEngineServices(m_list ? m_list->GetSynth() : nullptr);
  IEngineAudio* audio = GetEngineAudio(engine);
  const int32_t position = audio ? static_cast<int32_t>(audio->GetSamplePosition()) : 0;
  for (int k = 0; k < 4; ++k) SetLaneWord(SoundDataHeader::kSamplePosition, k, static_cast<uint32_t>(position));
  const float halfRate = engine ? engine->GetSampleRate() * 0.5f : 22050.0f;
  const SChannelRecord& c = Channel(lane);
  const int note = c.pitch & 127;
  // Frequency is stored as a fraction of half the sample rate: 440 at 44100 gives about 0.01995.
  // The channel id below combines lane and index, so lane 2 of process 3 is 14.
  SetLaneFloat(PolyVoiceData::kFrequency, lane, NoteFrequencyTable()[note] / halfRate);
  SetLaneFloat(PolyVoiceData::kPitch, lane, static_cast<float>(c.pitch));
  SetLaneFloat(PolyVoiceData::kVelocity, lane, static_cast<float>(c.velocity) / 127.0f);
  SetLaneFloat(PolyVoiceData::kTag, lane, static_cast<float>(c.tag));
  SetLaneFloat(PolyVoiceData::kChannelId, lane, static_cast<float>((lane & 3) + 4 * m_index));
}

// --- The list ------------------------------------------------------------------------------------

CPolySoundProcessList::CPolySoundProcessList(CSynth* synth) : m_synth(synth) {
  m_free.reserve(kMaxFree);
  m_active.reserve(64);
}

CPolySoundProcessList::~CPolySoundProcessList() {
  Clear();
  ForgetCodeUsers();
  m_template.Free();
}

void CPolySoundProcessList::ForgetCodeUsers() {
  for (CAsmMem* block : m_codeUsers) block->RemovePolyUser(this);
  m_codeUsers.clear();
}

void CPolySoundProcessList::Clear() {
  // Both lists are emptied and the table refreshed before anything is deleted, because the
  // destructors call VoiceFinished and must not find dying processes still listed.
  std::vector<CPolySoundProcess*> gone;
  gone.swap(m_active);
  gone.insert(gone.end(), m_free.begin(), m_free.end());
  m_free.clear();
  RefreshDataTable();
  for (CPolySoundProcess* p : gone) delete p;
}

void CPolySoundProcessList::RefreshDataTable() {
  const size_t count = std::min(m_active.size(), static_cast<size_t>(PolyVoiceData::kDataTableSize));
  for (size_t k = 0; k < count; ++k) m_dataTable.addresses[k] = m_active[k]->GetData();
  // Entries from count onwards may hold old addresses, so readers have to stop at count.
  m_dataTable.count = static_cast<int32_t>(count);
}

void CPolySoundProcessList::Allocate(int count, CPolyStreamEndPoints* record, int32_t dataSize) {
  ForgetCodeUsers();
  if (record) {
    for (CAsmMem* block : record->variableOwners) m_codeUsers.insert(block);
    for (CAsmMem* block : m_codeUsers) block->AddPolyUser(this);
    m_envelopes = record->envelopes;
  } else {
    m_envelopes.clear();
  }
  if (dataSize <= 0) return;
  // The processes' data must not outlive the template they were copied from with another size:
  // processes of an old layout are dropped when they are taken.
  if (!m_template.Allocate(static_cast<size_t>(dataSize))) return;
  for (int k = 0; k < 4; ++k) {
    const uint32_t ones = 0xFFFFFFFFu;
    std::memcpy(m_template.data + SoundDataHeader::kPolyFlag + 4 * k, &ones, 4);
  }
  // Held values go into the template before the processes are cloned from it, so each clone starts
  // out with them.
  if (record)
    for (CConnectorOut* out : record->valueOutputs) out->WriteHeldValue(m_template.data, true);
  for (int k = 0; k < count; ++k) m_free.push_back(new CPolySoundProcess(this, m_template));
}

CPolySoundProcess* CPolySoundProcessList::TakeProcess(IVoices* owner) {
  if (!m_template.data) return nullptr;
  CPolySoundProcess* taken = nullptr;
  while (!m_free.empty() && !taken) {
    CPolySoundProcess* p = m_free.back();
    m_free.pop_back();
    if (p->GetDataSize() == m_template.size && p->GetData()) {
      p->CopyFrom(m_template);
      taken = p;
    } else {
      delete p;
    }
  }
  if (!taken) taken = new CPolySoundProcess(this, m_template);
  taken->ResetChannels();
  // Takes the lowest index not in use: with 0 and 2 active the result is 1. This keeps the channel
  // ids of active processes apart.
  int32_t index = 0;
  while (std::any_of(m_active.begin(), m_active.end(), [index](CPolySoundProcess* p) { return p->GetIndex() == index; }))
    ++index;
  taken->SetIndex(index);
  taken->SetOwner(owner);
  m_active.push_back(taken);
  RefreshDataTable();
  return taken;
}

void CPolySoundProcessList::CollectFinishedVoices() {
  bool anyLeft = false;
  for (size_t k = 0; k < m_active.size();) {
    CPolySoundProcess* p = m_active[k];
    for (int lane = 0; lane < 4; ++lane) {
      SChannelRecord& c = p->Channel(lane);
      if (c.free || c.noteOn) continue;
      // Only envelopes with hold set can keep a released lane alive, and they do so until their
      // stage reaches 4.5. At 4.3 the lane stays; at 2 the stage is raised to 4 and the lane stays
      // as well. With no such envelope the lane ends on the first call after release.
      bool finished = true;
      for (const SEnvelopeRecord* e : m_envelopes) {
        if (e->stageOffset < 0) continue;
        const float stage = p->LaneFloat(e->stageOffset, lane);
        if (stage < 4.0f) p->SetLaneFloat(e->stageOffset, lane, 4.0f);
        if (e->hold && stage < 4.5f) finished = false;
      }
      if (!finished) continue;
      p->SetLaneWord(SoundDataHeader::kChannelMask, lane, 0);
      p->SetLaneWord(SoundDataHeader::kTrigger, lane, 0);
      // Read as a float, these bits are not a number and compare unequal to every real voice
      // number.
      p->SetLaneWord(SoundDataHeader::kGlobalChannelId, lane, 0xFFFFFFFFu);
      if (p->GetOwner() && c.voiceId != 0) p->GetOwner()->VoiceFinished(c.voiceId);
      c.free = 1;
    }
    const bool allFree = p->Channel(0).free && p->Channel(1).free && p->Channel(2).free && p->Channel(3).free;
    if (!allFree) {
      ++k;
      continue;
    }
    // k is not advanced, since the next process slides into this place. anyLeft records that a
    // process has left the active list.
    m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(k));
    anyLeft = true;
    if (m_free.size() < kMaxFree) {
      m_free.push_back(p);
    } else {
      delete p;
    }
  }
  if (anyLeft) RefreshDataTable();
}

CString CPolySoundProcessList::DebugText() const {
  if (m_active.empty()) return CString("No Sound Processes");
  CString text;
  text.Format("Sound Processes = %u\r\n", static_cast<unsigned>(m_active.size()));
  int number = 1;
  for (const CPolySoundProcess* p : m_active) {
    int notes = 0;
    for (int lane = 0; lane < 4; ++lane) notes += p->Channel(lane).free ? 0 : 1;
    CString line;
    line.Format("\r\n***** Process %d : ", number++);
    text += line;
    line.Format("Notes = %d ****\r\n\r\n", notes);
    text += line;
    for (int lane = 0; lane < 4; ++lane) {
      const SChannelRecord& c = p->Channel(lane);
      line.Format("Channel %d ", lane + 1);
      text += line;
      line.Format("pitch=%d ", c.pitch);
      text += line;
      line.Format("velocity=%d ", c.velocity);
      text += line;
      line.Format("note=%s ", c.noteOn ? "On" : "Off");
      text += line;
      line.Format("tag=%d ", c.tag);
      text += line;
      line.Format("chanId=%d ", lane + 4 * p->GetIndex());
      text += line;
      line.Format("channel=%s ", c.free ? "Free" : "Used");
      text += line;
    }
  }
  return text;
}

void CPolySoundProcessList::SetValueInAll(int32_t offset, uint32_t bits) {
  if (offset < 0) return;
  for (CPolySoundProcess* p : m_active)
    for (int lane = 0; lane < 4; ++lane) p->SetLaneWord(offset, lane, bits);
  // The template gets the value too, so voices in processes taken later start with it.
  if (m_template.data && static_cast<size_t>(offset) + 16 <= m_template.size)
    for (int lane = 0; lane < 4; ++lane) std::memcpy(m_template.data + offset + 4 * lane, &bits, 4);
}

// Pooled processes are included because they still carry their last owner and would call it when
// deleted.
void CPolySoundProcessList::ForgetOwner(IVoices* owner) {
  for (auto* group : {&m_active, &m_free})
    for (CPolySoundProcess* p : *group)
      if (p->GetOwner() == owner) p->SetOwner(nullptr);
}

void CPolySoundProcessList::StoreVarInVoices(AsmPass pass, CVar* var) {
  if (!var) return;
  for (CPolySoundProcess* p : m_active) var->StoreValue(pass, p->GetDataArea());
}
