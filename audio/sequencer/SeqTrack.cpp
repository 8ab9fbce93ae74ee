/*
 * Keeps a track's clips and turns the sequencer's sub-blocks into playback or recording. The track
 * owns the clips in m_clips and sorts them by position, while a clip being recorded stays apart in
 * m_inProgress until FinishRecording moves it into the list or deletes it. Record compares the
 * start of each sub-block with m_lastEnd to notice a jump, so sub-blocks must arrive in the order
 * they are played.
 */
#include "audio/sequencer/SeqTrack.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "audio/sequencer/SeqClip.h"
#include "audio/sequencer/Sequencer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {
std::atomic<int32_t> g_recordingCounter{0};
}  // namespace

// The increment comes first, so numbering starts at 1, and being atomic it never gives two threads
// the same number.
int32_t NextSeqRecordingNumber() { return ++g_recordingCounter; }

// ---- CSeqTrack ----

CSeqTrack::CSeqTrack(ISeqIO* owner, int32_t state) : m_owner(owner), m_state(state) {}

CSeqTrack::~CSeqTrack() { DeleteClips(); }

void CSeqTrack::DeleteClips() {
  std::vector<CSeqClip*> clips;
  // The list is emptied before the first delete, so anything that reaches the track from a clip's
  // destructor finds no half-deleted list.
  clips.swap(m_clips);
  for (CSeqClip* clip : clips) delete clip;
}

CSequencer* CSeqTrack::GetSequencer() const { return m_owner ? m_owner->GetSequencer() : nullptr; }

bool CSeqTrack::SetState(int32_t state) {
  if (state == m_state) return false;
  m_state = state;
  return true;
}

void CSeqTrack::AddClip(CSeqClip* clip) {
  if (!clip) return;
  if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) m_clips.push_back(clip);
  SortClips();
}

bool CSeqTrack::RemoveClip(CSeqClip* clip) {
  auto it = std::find(m_clips.begin(), m_clips.end(), clip);
  if (it == m_clips.end()) return false;
  m_clips.erase(it);
  return true;
}

void CSeqTrack::SortClips() {
  // Stable, so clips at the same position keep their order.
  std::stable_sort(m_clips.begin(), m_clips.end(),
                   [](CSeqClip* a, CSeqClip* b) { return a->GetPosition() < b->GetPosition(); });
}

CSeqClip* CSeqTrack::CreateClip(int kind) { return kind == 0 ? new CSeqClipWave(this) : nullptr; }

void CSeqTrack::Save(CArchive& ar) {
  ar << m_state;
  ar << static_cast<int32_t>(m_clips.size());
  for (CSeqClip* clip : m_clips) {
    ar << static_cast<int32_t>(clip->GetKind());
    clip->Save(ar);
  }
}

void CSeqTrack::Load(CArchive& ar, int version) {
  DeleteClips();
  int32_t state = 0, count = 0;
  ar >> state >> count;
  m_state = state;
  // Each clip record takes at least its kind and fixed fields (4 + 1 + 4 + 8 + 4 + 8 + 8 + 4).
  constexpr uint64_t kMinClipBytes = 41;
  // Must come before the cast below, which would turn -1 into a huge unsigned count.
  if (count < 0) ThrowFileCorrupted();
  ar.CheckAvailable(static_cast<uint64_t>(count), kMinClipBytes);
  m_clips.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind = -1;
    ar >> kind;
    // Another kind's record has no length to skip it by.
    CSeqClip* clip = CreateClip(kind);
    if (!clip) ThrowFileCorrupted();
    try {
      clip->Load(ar, version);
    } catch (...) {
      delete clip;
      throw;
    }
    // A second entry for the same clip would make DeleteClips free it twice.
    if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) m_clips.push_back(clip);
  }
  SortClips();
}

// ---- playback track ----

void CSeqTrackStreamSeqToSch::Play(const SeqBlockInfo& info, const SeqSubBlock& sub) {
  if (m_state != kActive) return;
  for (CSeqClip* clip : m_clips) clip->Play(m_owner, info, sub);
}

// ---- record track ----

CSeqTrackStreamSchToSeq::~CSeqTrackStreamSchToSeq() {
  // The clip in progress is not in m_clips, so the base destructor would not reach it.
  delete m_inProgress;
  m_inProgress = nullptr;
}

bool CSeqTrackStreamSchToSeq::SetState(int32_t state) {
  if (state == m_state) return false;
  const int32_t old = m_state;
  m_state = state;
  CSequencer* sequencer = GetSequencer();
  // Record ignores a muted track, so the clip is closed here, at the moment of muting.
  if (sequencer && sequencer->IsPlaying() && old == kActive && state == kMuted) FinishRecording();
  return true;
}

void CSeqTrackStreamSchToSeq::OnTransportStop(bool flag) {
  if (m_state == kActive && !flag) FinishRecording();
}

void CSeqTrackStreamSchToSeq::AddDirty() {
  if (!m_inProgress) return;
  const Gdiplus::RectF r = m_inProgress->GetRect();
  if (r.IsEmptyArea()) return;
  if (m_dirty.IsEmptyArea()) m_dirty = r;
  else Gdiplus::RectF::Union(m_dirty, m_dirty, r);
}

void CSeqTrackStreamSchToSeq::Record(const SeqBlockInfo& info, const SeqSubBlock& sub) {
  if (m_state != kActive) return;
  AddDirty();
  // A jump splits the recording: after a sub-block 900 to 1000, one starting at 0 finds m_lastEnd
  // at 1000, so the old clip is finished and a new one starts at beat 0.
  if (!m_inProgress || m_lastEnd != sub.start) StartRecording(sub.startBeat);
  if (!m_inProgress) return;
  m_inProgress->Record(m_owner, info, sub);
  // Called before and after, so the area covers the clip's old and new extent.
  AddDirty();
  m_lastEnd = sub.end;
}

void CSeqTrackStreamSchToSeq::StartRecording(double beat) {
  FinishRecording();
  m_inProgress = CreateClip(0);
  m_inProgress->SetPosition(beat, CSeqClip::kMove);
  m_inProgress->SetLengthBeats(0.0, 0.0);
  CString name;
  name.Format("Recording %d", NextSeqRecordingNumber());
  if (name != m_inProgress->GetName()) m_inProgress->SetName(name);
  m_inProgress->SetRecording(true);
}

void CSeqTrackStreamSchToSeq::FinishRecording() {
  if (m_inProgress) {
    // No sub-block has reached this clip, so it is dropped instead of leaving an empty clip in the
    // list.
    if (m_lastEnd == kNothingRecorded) {
      delete m_inProgress;
    } else {
      m_inProgress->SetRecording(false);
      AddClip(m_inProgress);
    }
  }
  m_inProgress = nullptr;
  m_lastEnd = kNothingRecorded;
}

Gdiplus::RectF CSeqTrackStreamSchToSeq::TakeDirtyRect(bool clear) {
  CSequencer* sequencer = GetSequencer();
  std::unique_lock<CMutex> lock;
  if (sequencer) lock = std::unique_lock<CMutex>(sequencer->GetMutex());
  // Copied and cleared under one lock, so no area that Record adds in between is lost.
  const Gdiplus::RectF dirty = m_dirty;
  if (clear) m_dirty = Gdiplus::RectF();
  return dirty;
}
