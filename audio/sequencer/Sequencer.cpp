/*
 * Moves the song position forward block by block and hands each block to the tracks as sub-blocks,
 * split where the loop wraps. For each block the calls run BeginBlock, PlayTracks, RecordTracks,
 * EndBlock: the first fixes the sub-blocks and the block info that the next two use, the last
 * stores the new position. Positions and loop bounds are counted in samples and turned into beats
 * through tempo and sample rate. m_mutex guards this state between the audio and window sides, and
 * since locked methods call each other it has to be recursive.
 */
#include "audio/sequencer/Sequencer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "audio/sequencer/SeqTrack.h"
#include "engine/core/EngineHooks.h"
#include "engine/core/EngineServices.h"

namespace {
using Lock = std::lock_guard<CMutex>;
}  // namespace

// ---- ISeqIO ----

ISeqIO::~ISeqIO() { delete m_track; }

CSequencer* ISeqIO::GetSequencer() const {
  // Null when there are no engine services or the engine's sequencer is of another class; the
  // callers below then do nothing.
  IEngineServices* engine = GetEngineServices(m_synth);
  return engine ? dynamic_cast<CSequencer*>(engine->GetSequencer()) : nullptr;
}

void ISeqIO::Attach() {
  if (CSequencer* s = GetSequencer()) s->AddIO(this);
}

// Must run while the track still exists, since RemoveIO ignores an io without one. The destructor
// deletes the track but does not detach, and the sequencer would be left with a dangling pointer.
void ISeqIO::Detach() {
  if (CSequencer* s = GetSequencer()) s->RemoveIO(this);
}

void ISeqIO::NotifyNameChanged() {
  if (CSequencer* s = GetSequencer()) s->OnIONameChanged(this);
}

bool IsValidSeqTrack(CSeqTrack* track) {
  if (!track) return false;
  const int type = track->GetType();
  return type == CSeqTrack::kRecord || type == CSeqTrack::kPlayback;
}

// ---- CSequencer ----

void CSequencer::AlignedFree::operator()(float* p) const { std::free(p); }

CSequencer::CSequencer(CSynth* synth) : m_synth(synth), m_mediaStore(this) {}

CSequencer::~CSequencer() = default;

double CSequencer::GetSamplesPerBeat() {
  Lock lock(m_mutex);
  // At 120 beats per minute and 48000 samples per second a beat is 24000 samples.
  return 60.0 / m_tempo * m_sampleRate;
}

double CSequencer::GetSampleRate() {
  Lock lock(m_mutex);
  return m_sampleRate;
}

void CSequencer::GetTimeSignature(int32_t* numerator, int32_t* denominator) {
  Lock lock(m_mutex);
  if (numerator) *numerator = m_numerator;
  if (denominator) *denominator = m_denominator;
}

double CSequencer::GetPositionBeats() {
  Lock lock(m_mutex);
  // GetSamplesPerBeat takes the mutex again; holding it here keeps position and tempo from the
  // same moment.
  return static_cast<double>(m_position) / GetSamplesPerBeat();
}

double CSequencer::GetLoopStartBeats() {
  Lock lock(m_mutex);
  return static_cast<double>(m_loopStart) / GetSamplesPerBeat();
}

double CSequencer::GetLoopEndBeats() {
  Lock lock(m_mutex);
  return static_cast<double>(m_loopEnd) / GetSamplesPerBeat();
}

bool CSequencer::IsLoopValid() {
  Lock lock(m_mutex);
  return m_loopEnd > m_loopStart;
}

bool CSequencer::IsLoopOn() {
  Lock lock(m_mutex);
  return m_loopOn != 0;
}

bool CSequencer::IsPlaying() {
  Lock lock(m_mutex);
  return m_playing != 0;
}

void CSequencer::BeginBlock(int32_t count) {
  Lock lock(m_mutex);
  m_blockInfo.sampleRate = m_sampleRate;
  m_blockInfo.playing = m_playing;
  m_blockInfo.samplesPerBeat = 60.0 / m_tempo * m_sampleRate;
  m_blockInfo.blockLength = count;
  m_blockInfo.workBuffer = m_workBuffer.get();
  // Playback that started at or past the loop end runs on without looping: with a loop from 0 to
  // 1000, a start position of 1500 leaves the loop out of force.
  const bool loop = m_loopOn && m_loopEnd > m_loopStart && m_startPosition < m_loopEnd;
  m_blockInfo.loopInForce = loop ? 1 : 0;
  const double spb = m_blockInfo.samplesPerBeat;

  m_subBlockCount = 0;
  int32_t offset = 0;
  int64_t left = count;
  // With a loop from 0 to 1000, position 900 and a block of 256, the first sub-block is 900 to
  // 1000 at offset 0 and the second 0 to 156 at offset 100. The cap keeps a very short loop from
  // running past the end of m_subBlocks.
  while (left > 0 && m_subBlockCount < kMaxSubBlocks) {
    const int n = m_subBlockCount;
    SeqSubBlock& sub = m_subBlocks[n];
    uint64_t start = n == 0 ? m_position : m_subBlocks[n - 1].end;
    if (loop && start >= m_loopEnd) start = m_loopStart;
    uint64_t end = start + static_cast<uint64_t>(left);
    if (loop && end > m_loopEnd) end = m_loopEnd;
    sub.start = start;
    sub.end = end;
    // Fits 32 bits, as end is at most left samples after start.
    sub.length = static_cast<int32_t>(end - start);
    sub.offset = offset;
    sub.startBeat = static_cast<double>(start) / spb;
    sub.endBeat = static_cast<double>(end) / spb;
    m_subBlockCount = n + 1;
    offset += sub.length;
    left -= sub.length;
  }
  // Runs when stopped too, so the components can still prepare their buffers.
  for (ISeqIO* io : m_tracks) io->BeginBlock(m_blockInfo);
}

void CSequencer::PlayTracks() {
  Lock lock(m_mutex);
  // Tests the value BeginBlock stored, so a change of transport in mid-block does not reach the
  // tracks until the next one.
  if (!m_blockInfo.playing || m_subBlockCount == 0) return;
  for (ISeqIO* io : m_tracks)
    for (int n = 0; n < m_subBlockCount; ++n) io->GetTrack()->Play(m_blockInfo, m_subBlocks[n]);
}

void CSequencer::RecordTracks() {
  Lock lock(m_mutex);
  if (!m_blockInfo.playing || m_subBlockCount == 0) return;
  // Each track gets its sub-blocks in order; a record track takes any start that differs from the
  // previous end as a jump and begins a new clip.
  for (ISeqIO* io : m_tracks)
    for (int n = 0; n < m_subBlockCount; ++n) io->GetTrack()->Record(m_blockInfo, m_subBlocks[n]);
}

void CSequencer::EndBlock() {
  Lock lock(m_mutex);
  for (ISeqIO* io : m_tracks) io->EndBlock(m_blockInfo);
  if (m_playing && m_subBlockCount > 0) {
    m_position = m_subBlocks[m_subBlockCount - 1].end;
    // A block that ends exactly on the loop end wraps at once, so the position readers see is the
    // loop start.
    if (m_blockInfo.loopInForce && m_position >= m_loopEnd) m_position = m_loopStart;
  }
}

bool CSequencer::SetSampleRate(double rate) {
  Lock lock(m_mutex);
  // The negated comparison refuses NaN as well as zero and negative rates.
  if (!(rate > 0.0) || rate == m_sampleRate) return false;
  // Keeps the position and the loop bounds at the same time in seconds: going from 48000 to 96000,
  // sample 48000 becomes 96000, still one second.
  const double factor = rate / m_sampleRate;
  // Positions stay 64-bit: long songs pass 2^32 samples.
  auto scale = [factor](uint64_t v) {
    const double scaled = static_cast<double>(v) * factor;
    // Converting a double of 2^64 or more to uint64_t is undefined, so such values are held at the
    // maximum.
    return scaled >= 18446744073709551615.0 ? ~0ull : static_cast<uint64_t>(scaled);
  };
  m_position = scale(m_position);
  m_loopStart = scale(m_loopStart);
  m_loopEnd = scale(m_loopEnd);
  m_sampleRate = rate;
  return true;
}

void CSequencer::AddIO(ISeqIO* io) {
  if (!io || !IsValidSeqTrack(io->GetTrack())) return;
  {
    Lock lock(m_mutex);
    // The clips' mixing buffer is made with the first track, never on the audio thread: an engine
    // whose schematic has no sequencer track never needs it. Without memory clips stay silent.
    if (!m_workBuffer) {
      // Sixteen bytes per frame, so the size is a multiple of the alignment, as aligned_alloc
      // requires.
      const size_t bytes = static_cast<size_t>(kWorkBufferFrames) * 4 * sizeof(float);
      if (void* p = std::aligned_alloc(16, bytes)) {
        std::memset(p, 0, bytes);
        m_workBuffer.reset(static_cast<float*>(p));
      }
    }
    const int32_t index = io->GetIndex();
    // An index inside the list puts the io back at its place: index 1 among three tracks moves the
    // old 1 and 2 to 2 and 3. Any other index, including the list's size, appends.
    if (index >= 0 && index < static_cast<int32_t>(m_tracks.size())) {
      if (std::find(m_tracks.begin(), m_tracks.end(), io) != m_tracks.end()) return;
      m_tracks.insert(m_tracks.begin() + index, io);
      for (size_t i = static_cast<size_t>(index); i < m_tracks.size(); ++i) m_tracks[i]->SetIndex(static_cast<int32_t>(i));
    } else {
      if (std::find(m_tracks.begin(), m_tracks.end(), io) != m_tracks.end()) return;
      m_tracks.push_back(io);
      io->SetIndex(static_cast<int32_t>(m_tracks.size()) - 1);
    }
  }
  // Comes after the index is set, which the name uses (index 3 gives "Track 4"), and before the
  // panel is told, so that it finds the name in place.
  if (io->GetName().IsEmpty()) {
    CString name;
    name.Format("Track %d", io->GetIndex() + 1);
    io->SetName(name);
  }
  if (m_panelEvents) m_panelEvents->OnTrackAdded(io);
}

void CSequencer::RemoveIO(ISeqIO* io) {
  if (!io || !IsValidSeqTrack(io->GetTrack())) return;
  Lock lock(m_mutex);
  auto it = std::find(m_tracks.begin(), m_tracks.end(), io);
  if (it == m_tracks.end()) return;
  const size_t at = static_cast<size_t>(it - m_tracks.begin());
  m_tracks.erase(it);
  // The tracks behind the gap move down by one, so that each index again matches its place in the
  // list.
  for (size_t i = at; i < m_tracks.size(); ++i) m_tracks[i]->SetIndex(static_cast<int32_t>(i));
  if (m_panelEvents) m_panelEvents->OnTrackRemoved(io);
}

void CSequencer::OnIONameChanged(ISeqIO* io) {
  if (!io || !m_panelEvents) return;
  m_panelEvents->OnTrackNameChanged(io);
}

void CSequencer::SetPlaying(bool playing) {
  Lock lock(m_mutex);
  m_playing = playing ? 1 : 0;
}

void CSequencer::SetPosition(uint64_t position) {
  Lock lock(m_mutex);
  m_position = position;
}

uint64_t CSequencer::GetPosition() {
  Lock lock(m_mutex);
  return m_position;
}

// Does not move the position; BeginBlock compares this value with the loop end to decide whether
// the loop is in force.
void CSequencer::SetStartPosition(uint64_t position) {
  Lock lock(m_mutex);
  m_startPosition = position;
}

uint64_t CSequencer::GetStartPosition() {
  Lock lock(m_mutex);
  return m_startPosition;
}

// Bounds in any order are stored, but an end at or before the start means no loop to IsLoopValid
// and BeginBlock.
void CSequencer::SetLoop(uint64_t start, uint64_t end) {
  Lock lock(m_mutex);
  m_loopStart = start;
  m_loopEnd = end;
}

uint64_t CSequencer::GetLoopStart() {
  Lock lock(m_mutex);
  return m_loopStart;
}

uint64_t CSequencer::GetLoopEnd() {
  Lock lock(m_mutex);
  return m_loopEnd;
}

void CSequencer::SetLoopOn(bool on) {
  Lock lock(m_mutex);
  m_loopOn = on ? 1 : 0;
}

void CSequencer::SetTempo(double bpm) {
  Lock lock(m_mutex);
  // The tempo is a divisor in GetSamplesPerBeat, so zero, negative and NaN values are ignored and
  // the old tempo stays.
  if (bpm > 0.0) m_tempo = bpm;
}

double CSequencer::GetTempo() {
  Lock lock(m_mutex);
  return m_tempo;
}

void CSequencer::SetTimeSignature(int32_t numerator, int32_t denominator) {
  Lock lock(m_mutex);
  // Each part is checked by itself: 3 and 0 changes the numerator and keeps the old denominator.
  if (numerator > 0) m_numerator = numerator;
  if (denominator > 0) m_denominator = denominator;
}

// Both are replaced under one lock. With null events, adding, removing and renaming tracks notify
// nobody.
void CSequencer::SetPanel(CSeqPanel* panel, ISeqPanelEvents* events) {
  Lock lock(m_mutex);
  m_panel = panel;
  m_panelEvents = events;
}
