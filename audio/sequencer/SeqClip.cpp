/*
 * Keeps a clip's place on the timeline, saves and loads it, and plays or records its audio.
 * Position and offset are held in beats while the length carries its own unit, so conversions need
 * samples per beat, taken from the caller or from the sequencer reached through the track. Clips
 * share media by registering as users, and the last one to leave deletes it. Play intersects the
 * clip, its media and a sub-block, then fills the work buffer for mixing; Record appends captured
 * frames and lengthens the clip.
 */
#include "audio/sequencer/SeqClip.h"

#include <algorithm>
#include <cmath>

#include "audio/sequencer/SeqSharedWave.h"
#include "audio/sequencer/SeqTrack.h"
#include "audio/sequencer/Sequencer.h"
#include "platform/mfc/CArchive.h"

namespace {

// Drops a clip's hold on a media; the media goes with its last user.
void ReleaseMedia(CSeqSharedMedia* media, ISeqSharedMediaOwner* user) {
  if (!media) return;
  media->RemoveUser(user);
  if (media->GetUsers().empty()) delete media;
}

// Integer part of a double, clamped to the range of the target type.
int64_t ClampToInt64(double v) {
  // A NaN fails every comparison, so the negated test catches it as well and returns 0 before the
  // cast, which would be undefined for it.
  if (!(v > -9.2e18)) return v != v ? 0 : INT64_MIN;
  if (v >= 9.2e18) return INT64_MAX / 2;
  return static_cast<int64_t>(v);
}

}  // namespace

// ---- CSeqClip ----

CSeqClip::~CSeqClip() {
  // The member is cleared first, so the clip no longer points at a media that ReleaseMedia may
  // delete.
  CSeqSharedMedia* media = m_media;
  m_media = nullptr;
  ReleaseMedia(media, this);
}

CSequencer* CSeqClip::GetSequencer() const { return m_track ? m_track->GetSequencer() : nullptr; }

void CSeqClip::SetMedia(CSeqSharedMedia* media) {
  // Without this return, setting the same media again would end in ReleaseMedia removing the clip
  // from a media it still points to, and perhaps deleting it.
  if (media == m_media) return;
  CSeqSharedMedia* old = m_media;
  m_media = media;
  if (media) media->AddUser(this);
  ReleaseMedia(old, this);
}

// A positive s wins. With no sequencer the s passed in comes back unchanged, so the result can
// still be zero or negative.
double CSeqClip::SamplesPerBeatOr(double s) const {
  if (s > 0.0) return s;
  CSequencer* sequencer = GetSequencer();
  return sequencer ? sequencer->GetSamplesPerBeat() : s;
}

double CSeqClip::GetLengthBeats(double s) {
  // A length stored in beats needs no rate, so s goes through as given; the sequencer is consulted
  // only for other units. GetLengthSamples mirrors this for samples.
  return m_length.GetBeats(m_length.unit == SeqLength::kBeats ? s : SamplesPerBeatOr(s));
}

double CSeqClip::GetLengthSamples(double s) {
  return m_length.GetSamples(m_length.unit == SeqLength::kSamples ? s : SamplesPerBeatOr(s));
}

bool CSeqClip::SetLengthBeats(double beats, double s) {
  return m_length.SetBeats(beats, m_length.unit == SeqLength::kBeats ? s : SamplesPerBeatOr(s));
}

bool CSeqClip::SetLengthSamples(double samples, double s) {
  return m_length.SetSamples(samples, m_length.unit == SeqLength::kSamples ? s : SamplesPerBeatOr(s));
}

bool CSeqClip::SetOffset(double beats) {
  CSequencer* sequencer = GetSequencer();
  if (!sequencer) return false;
  const double mediaBeats = GetMediaLength().GetBeats(sequencer->GetSamplesPerBeat());
  // With 24000 samples per beat, a media of 48000 samples is 2 beats long, so a request for 3
  // gives 2 and a request for -1 gives 0.
  const double offset = std::min(std::max(beats, 0.0), mediaBeats);
  if (offset == m_offset) return false;
  m_offset = offset;
  return true;
}

bool CSeqClip::SetPosition(double beats, int mode) {
  if (mode == kShiftWindow) {
    // Offset and position move by the same amount, which keeps the audio fixed on the timeline.
    // The limit stops the offset going below 0: at position 4 with offset 1, a request for 2 gives
    // delta -1, so position 3 and offset 0.
    const double delta = std::max(beats - m_position, -m_offset);
    if (delta == 0.0) return false;
    m_offset += delta;
    m_position += delta;
  } else {
    if (beats == m_position) return false;
    m_position = beats;
  }
  // The track re-sorts only after the new position is stored; an unchanged position has returned
  // before this.
  if (m_track) m_track->SortClips();
  return true;
}

void CSeqClip::Save(CArchive& ar) {
  CSequencer* sequencer = GetSequencer();
  // The media is saved as its index in the sequencer's store, or -1 without a sequencer, so clips
  // sharing a media still share it after loading.
  const int32_t index = sequencer ? sequencer->GetMediaStore().IndexOf(m_media) : -1;
  ar << m_name << m_colourIndex << m_position << m_length.unit << m_length.value << m_offset << index;
}

void CSeqClip::Load(CArchive& ar, int) {
  int32_t index = -1;
  // The fields must be read in exactly the order Save writes them.
  ar >> m_name >> m_colourIndex >> m_position >> m_length.unit >> m_length.value >> m_offset >> index;
  CSequencer* sequencer = GetSequencer();
  if (index >= 0 && sequencer) {
    // The index is resolved at once, so the media store has to be filled before the clips are
    // loaded.
    if (CSeqSharedMedia* media = sequencer->GetMediaStore().GetMedia(index)) SetMedia(media);
  }
}

// ---- CSeqClipWave ----

CSeqClip* CSeqClipWave::Clone() {
  // The copy refers to the same track but is not added to it here; that is left to the caller.
  auto* copy = new CSeqClipWave(m_track);
  copy->m_position = m_position;
  copy->m_offset = m_offset;
  copy->m_length = m_length;
  copy->m_selected = m_selected;
  copy->m_name = m_name;
  // Going through SetMedia registers the copy as a user of its own, so the media outlives the
  // deletion of either clip.
  copy->SetMedia(m_media);
  return copy;
}

SeqLength CSeqClipWave::GetMediaLength() {
  auto* wave = dynamic_cast<CSeqSharedWave*>(m_media);
  if (!wave) return SeqLength(SeqLength::kBeats, 0.0);
  const double frames = wave->GetFrameCount();
  CSequencer* sequencer = GetSequencer();
  if (!sequencer || wave->GetSampleRate() == 0) return SeqLength(SeqLength::kSamples, frames);
  // The result counts samples at the sequencer's rate: 44100 frames of a 44100 Hz wave give 48000
  // samples in a 48000 Hz sequencer.
  return SeqLength(SeqLength::kSamples, frames * sequencer->GetSampleRate() / wave->GetSampleRate());
}

void CSeqClipWave::Play(ISeqIO* io, const SeqBlockInfo& info, const SeqSubBlock& sub) {
  auto* wave = dynamic_cast<CSeqSharedWave*>(m_media);
  if (!wave || !io || !info.workBuffer) return;
  const uint32_t frames = wave->GetFrameCount();
  if (frames == 0 || wave->GetSampleRate() == 0 || !(info.sampleRate > 0.0)) return;
  const double s = info.samplesPerBeat;
  // Signed 64-bit throughout: a stored offset may lie beyond the clip's start or the media's end,
  // and only media frames 0 .. frames - 1 may be read.
  const int64_t clipStart = ClampToInt64(std::floor(m_position * s));
  // Capping before the cast keeps a huge unsigned position from turning negative.
  const int64_t subStart = static_cast<int64_t>(std::min<uint64_t>(sub.start, INT64_MAX / 2));
  const int64_t subEnd = static_cast<int64_t>(std::min<uint64_t>(sub.end, INT64_MAX / 2));
  if (clipStart >= subEnd) return;
  const int64_t offsetSamples = std::clamp<int64_t>(ClampToInt64(std::round(m_offset * s)), 0, 0xFFFFFFFFll);
  // Media frames per output sample: a 44100 Hz wave at 48000 Hz gives 0.91875.
  const double ratio = static_cast<double>(wave->GetSampleRate()) / info.sampleRate;
  const int64_t clipEnd = clipStart + ClampToInt64(std::ceil(GetLengthSamples(s)));
  // The offset uses up the front of the media. With clip start 1000, offset 200 and 900 frames at
  // ratio 1, the media ends at 1700, even if the clip is longer.
  const int64_t mediaEnd = clipStart - offsetSamples + ClampToInt64(std::ceil(frames / ratio));
  const int64_t end = std::min(clipEnd, mediaEnd);
  const int64_t from = std::max(subStart, clipStart);
  const int64_t to = std::min(subEnd, end);
  if (to <= from) return;
  // Continuing that example, a sub-block starting at 1100 reads from 200 + 100 = 300, still
  // counted in output samples; the ratio is applied later.
  const int64_t source = offsetSamples + (from - clipStart);
  // When the clip starts inside the sub-block, writing begins that many frames later in the
  // buffer.
  const int64_t t0 = sub.offset + (from - subStart);
  int64_t count = to - from;
  // The work buffer holds one block of at most its frame count.
  if (t0 >= CSequencer::kWorkBufferFrames) return;
  count = std::min<int64_t>(count, CSequencer::kWorkBufferFrames - t0);
  // The buffer is interleaved with four floats per frame, whatever the wave has; channels past the
  // fourth are not played.
  const uint32_t channels = std::min<uint32_t>(wave->GetChannels(), 4);
  float* out = info.workBuffer + 4 * t0;
  if (ratio == 1.0) {
    for (int64_t i = 0; i < count; ++i, out += 4) {
      const int64_t f = source + i;
      if (f >= frames) break;
      const float* in = wave->FrameAt(static_cast<uint32_t>(f));
      for (uint32_t c = 0; c < channels; ++c) out[c] = in[c];
    }
  } else {
    const int64_t last = static_cast<int64_t>(frames) - 1;
    for (int64_t i = 0; i < count; ++i, out += 4) {
      // The position is computed from the sample index rather than accumulated, so rounding errors
      // do not build up and successive blocks join up. A position of 2.75 mixes 0.25 of frame 2
      // with 0.75 of frame 3.
      const double p = static_cast<double>(source + i) * ratio;
      // Both indices stop at the last frame; there they coincide, so the weight f no longer
      // matters.
      const int64_t i0 = std::min<int64_t>(static_cast<int64_t>(std::floor(p)), last);
      const int64_t i1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(p)), last);
      const float f = static_cast<float>(p - static_cast<double>(i0));
      const float* a = wave->FrameAt(static_cast<uint32_t>(i0));
      const float* b = wave->FrameAt(static_cast<uint32_t>(i1));
      for (uint32_t c = 0; c < channels; ++c) out[c] = (1.0f - f) * a[c] + f * b[c];
    }
  }
  io->MixIn(info, static_cast<int32_t>(t0), static_cast<int32_t>(count), static_cast<int32_t>(channels), info.workBuffer);
}

void CSeqClipWave::Record(ISeqIO* io, const SeqBlockInfo& info, const SeqSubBlock& sub) {
  // The media is created on the first recorded sub-block. Its four channels match the layout
  // appended below, and AddUser suffices because there is no earlier media to release.
  if (!m_media) {
    CSequencer* sequencer = GetSequencer();
    if (sequencer) {
      if (auto* wave = dynamic_cast<CSeqSharedWave*>(sequencer->GetMediaStore().CreateMedia(0))) {
        wave->AddUser(this);
        wave->SetChannels(4);
        wave->SetSampleRate(info.sampleRate > 0.0 ? static_cast<uint32_t>(info.sampleRate) : 0);
        m_media = wave;
      }
    }
  }
  if (auto* wave = dynamic_cast<CSeqSharedWave*>(m_media); wave && io) {
    int32_t captured = 0;
    const float* buffer = io->GetRecordBuffer(&captured);
    if (buffer && sub.offset < captured) {
      // Only frames really captured are appended: offset 256, length 256 and 400 captured frames
      // give 144.
      const int32_t n = std::min(sub.length, captured - sub.offset);
      wave->Append(buffer + 4 * static_cast<size_t>(sub.offset), static_cast<uint32_t>(n), 4);
    }
  }
  // The length grows by the whole sub-block even when fewer frames were captured.
  SetLengthSamples(GetLengthSamples(0.0) + sub.length, 0.0);
}
