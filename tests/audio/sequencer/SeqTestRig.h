#pragma once
// The sequencer tests' rig: a real engine (its sequencer made by the registered hooks) and a
// stand-in stream component of either direction that keeps what the sequencer hands it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sequencer/SeqClip.h"
#include "audio/sequencer/SeqSharedWave.h"
#include "audio/sequencer/SeqTrack.h"
#include "audio/sequencer/Sequencer.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/audio/AudioEngineRig.h"

namespace seqrig {

// A track component: playback frames are summed into `mixed` (4 floats per frame, like the
// player's buffer); a recorder offers `captured` frames of `record`.
class FakeIO : public ISeqIO {
 public:
  FakeIO(CSynth* synth, bool record, const char* name = "")
      : ISeqIO(synth, record ? static_cast<CSeqTrack*>(new CSeqTrackStreamSchToSeq(this))
                             : static_cast<CSeqTrack*>(new CSeqTrackStreamSeqToSch(this))),
        name(name) {}
  CString GetName() override { return name; }
  void SetName(const CString& n) override { name = n; ++setNames; }
  void BeginBlock(const SeqBlockInfo&) override { ++begins; }
  void EndBlock(const SeqBlockInfo&) override { ++ends; }
  void MixIn(const SeqBlockInfo&, int32_t first, int32_t count, int32_t channels, const float* source) override {
    mixes.push_back({first, count, channels});
    if (mixed.size() < static_cast<size_t>(first + count) * 4) mixed.resize(static_cast<size_t>(first + count) * 4, 0.0f);
    for (int32_t k = first; k < first + count; ++k)
      for (int32_t c = 0; c < channels; ++c) mixed[4 * k + c] += source[4 * k + c];
  }
  float* GetRecordBuffer(int32_t* frames) override {
    *frames = captured;
    return record.data();
  }

  struct Mix {
    int32_t first, count, channels;
  };
  CString name;
  int setNames = 0, begins = 0, ends = 0;
  std::vector<Mix> mixes;
  std::vector<float> mixed;
  std::vector<float> record;
  int32_t captured = 0;
};

class SeqTest : public AudioEngineTest {
 protected:
  SeqTest() : seq(dynamic_cast<CSequencer*>(synth->GetSequencer())) {}
  void SetUp() override { ASSERT_NE(seq, nullptr); }
  // One device block as the engine drives it, without compiled code in between.
  void Block(int frames) {
    seq->BeginBlock(frames);
    seq->PlayTracks();
    seq->RecordTracks();
    seq->EndBlock();
  }
  // A wave media of the store filled with frame f, channel c = f * 10 + c + 1.
  CSeqSharedWave* Media(uint32_t frames, uint32_t channels, uint32_t rate) {
    auto* wave = static_cast<CSeqSharedWave*>(seq->GetMediaStore().CreateMedia(0));
    wave->SetChannels(channels);
    wave->SetSampleRate(rate);
    std::vector<float> data(static_cast<size_t>(frames) * channels);
    for (uint32_t f = 0; f < frames; ++f)
      for (uint32_t c = 0; c < channels; ++c) data[f * channels + c] = static_cast<float>(f * 10 + c + 1);
    wave->Append(data.data(), frames, channels);
    return wave;
  }

  CSequencer* seq;
};

}  // namespace seqrig

namespace seqrig {

// Bytes written by fn through a storing archive.
template <class Fn>
std::vector<uint8_t> Stored(Fn fn) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    fn(ar);
    ar.Flush();
  }
  return file.Bytes();
}

// Runs fn on a loading archive over the bytes.
template <class Fn>
void LoadFrom(const std::vector<uint8_t>& bytes, Fn fn) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  fn(ar);
}

}  // namespace seqrig
