// The sequencer stream components 800 and 801 with their compiled code: a stream section records
// through 801 block by block as the device block functions drive the sequencer, and 800 plays the
// recording back bit for bit, for blocks of 256 and of 20000 frames.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/sequencer/SeqStreamComponents.h"
#include "catalogue/PrimitiveFactory.h"
#include "tests/audio/sequencer/SeqTestRig.h"
#include "tests/audio/StreamPrimRig.h"

using seqrig::LoadFrom;
using seqrig::SeqTest;
using seqrig::Stored;

namespace {

std::array<float, 4> Lanes(const float* frame) { return {frame[0], frame[1], frame[2], frame[3]}; }

// A Mono4 stream whose four lanes start at (1, 2, 3, 4) and move by (1, -1, 0.5, 0.25) per frame.
class CRamp : public CInstStreamBase {
 public:
  CRamp(CSynth* synth, CInstCustom* parent) : CInstStreamBase(0, synth, parent, 0, 0) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(CT_Mono4);
    if (!UseCachedCode("SeqTestRamp"))
      SetCode("SeqTestRamp",
              "streamout out0;__const p_v;mov rax,p_v;movaps xmm0,[rax];movaps out0,xmm0;addps xmm0,[rax+16];"
              "movaps [rax],xmm0;");
    BindField("p_v", values);
  }
  static std::array<float, 4> At(int n) {
    return {1.0f + n, 2.0f - n, 3.0f + 0.5f * n, 4.0f + 0.25f * n};
  }
  alignas(16) float values[8] = {1, 2, 3, 4, 1, -1, 0.5f, 0.25f};
};

class SeqStreamTest : public SeqTest {
 protected:
  void SetUp() override {
    SeqTest::SetUp();
    recorder = dynamic_cast<CInstStreamSchToSeq*>(Adopt(CreatePrimitive(801, synth.get(), root, 10, 10)));
    player = dynamic_cast<CInstStreamSeqToSch*>(Adopt(CreatePrimitive(800, synth.get(), root, 30, 10)));
    ASSERT_TRUE(recorder && player);
    ASSERT_NE(recorder->GetCode(), nullptr);
    ASSERT_NE(player->GetCode(), nullptr);
    ramp = Adopt(new CRamp(synth.get(), root));
    Link(ramp, 0, recorder, SchToSeqPins::In::kAudio);
    capture = Adopt(new streamrig::CCapture(root, CT_Mono4));
    Link(player, SeqToSchPins::Out::kAudio, capture, 0);
    capture->CompileAndInit();
    recordTrack = static_cast<CSeqTrackStreamSchToSeq*>(recorder->GetTrack());
  }
  // One device block: the sequencer around the section's code.
  void DeviceBlock(int frames) {
    seq->BeginBlock(frames);
    seq->PlayTracks();
    capture->RunFrames(0, frames, 0);
    seq->RecordTracks();
    seq->EndBlock();
  }
  // Lanes of captured frame i.
  std::array<float, 4> Played(size_t i) const {
    std::array<float, 4> lanes;
    std::memcpy(lanes.data(), capture->frames.at(i).data(), 16);
    return lanes;
  }
  // A playback clip over the whole media at beat 0.
  void PlayBack(CSeqSharedMedia* media, double lengthSamples) {
    CSeqClip* clip = player->GetTrack()->CreateClip(0);
    clip->SetMedia(media);
    clip->SetLengthSamples(lengthSamples, 0);
    player->GetTrack()->AddClip(clip);
  }

  CInstStreamSchToSeq* recorder = nullptr;
  CInstStreamSeqToSch* player = nullptr;
  CRamp* ramp = nullptr;
  streamrig::CCapture* capture = nullptr;
  CSeqTrackStreamSchToSeq* recordTrack = nullptr;
};

TEST_F(SeqStreamTest, RecordsAndPlaysBackBitForBitInBlocksOf256) {
  EXPECT_EQ(recorder->GetLabel(), "Track 1");
  EXPECT_EQ(player->GetLabel(), "Track 2");
  recordTrack->SetState(CSeqTrack::kActive);
  seq->SetLoop(0, 1000);

  // Armed but stopped: the code stores frames (the meter moves), the track records nothing.
  DeviceBlock(256);
  EXPECT_GT(recorder->GetLevel(), 0.0f);
  EXPECT_EQ(recordTrack->GetClipInProgress(), nullptr);
  EXPECT_EQ(seq->GetPosition(), 0u);
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(Played(i), (std::array<float, 4>{})) << i;  // nothing to play
  ramp->values[0] = 1, ramp->values[1] = 2, ramp->values[2] = 3, ramp->values[3] = 4;

  seq->SetPlaying(true);
  for (int b = 0; b < 4; ++b) DeviceBlock(256);
  // The loop end split the recording: 1000 frames, then 24 from the loop start.
  ASSERT_EQ(recordTrack->GetClips().size(), 1u);
  CSeqClip* first = recordTrack->GetClips()[0];
  auto* media = dynamic_cast<CSeqSharedWave*>(first->GetMedia());
  ASSERT_NE(media, nullptr);
  ASSERT_EQ(media->GetFrameCount(), 1000u);
  for (int n = 0; n < 1000; ++n) {
    ASSERT_EQ(Lanes(media->FrameAt(static_cast<uint32_t>(n))), CRamp::At(n)) << n;
  }
  ASSERT_NE(recordTrack->GetClipInProgress(), nullptr);
  EXPECT_EQ(dynamic_cast<CSeqSharedWave*>(recordTrack->GetClipInProgress()->GetMedia())->FrameAt(0)[0],
            CRamp::At(1000)[0]);

  // Disarming while playing files the second clip; the player takes the first one's media.
  recordTrack->SetState(CSeqTrack::kMuted);
  EXPECT_EQ(recordTrack->GetClips().size(), 2u);
  PlayBack(media, 1000);
  seq->SetPosition(0);
  capture->frames.clear();
  for (int b = 0; b < 4; ++b) DeviceBlock(256);
  ASSERT_EQ(capture->frames.size(), 1024u);
  for (size_t i = 0; i < 1024; ++i) {
    const float* frame = media->FrameAt(static_cast<uint32_t>(i % 1000));
    ASSERT_EQ(0, std::memcmp(capture->frames[i].data(), frame, 16)) << i;
  }
  EXPECT_GT(player->GetLevel(), 0.0f);
  EXPECT_EQ(recorder->GetLevel(), 0.0f);  // not armed
}

// Long blocks, up to one frame short of the whole frame buffer, record and play back without
// wrapping inside the block: frames past 16384 and 32768 and the block's last keep their values.
TEST_F(SeqStreamTest, BlocksUpToTheWholeBufferLoseNothing) {
  for (int frames : {20000, CInstStreamSeqBase::kBufferFrames - 1}) {
    SCOPED_TRACE(frames);
    std::copy_n(std::begin({1.0f, 2.0f, 3.0f, 4.0f}), 4, ramp->values);
    recordTrack->SetState(CSeqTrack::kActive);
    seq->SetLoopOn(false);
    seq->SetPosition(0);
    seq->SetPlaying(true);
    DeviceBlock(frames);
    recordTrack->SetState(CSeqTrack::kMuted);
    ASSERT_FALSE(recordTrack->GetClips().empty());
    auto* media = dynamic_cast<CSeqSharedWave*>(recordTrack->GetClips().back()->GetMedia());
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->GetFrameCount(), static_cast<uint32_t>(frames));
    for (int n : {0, 16383, 16384, 16385, 32767, 32768, frames - 1}) {
      if (n < frames) {
        EXPECT_EQ(Lanes(media->FrameAt(static_cast<uint32_t>(n))), CRamp::At(n)) << n;
      }
    }

    for (CSeqClip* clip : std::vector<CSeqClip*>(player->GetTrack()->GetClips()))
      if (player->GetTrack()->RemoveClip(clip)) delete clip;
    PlayBack(media, frames);
    seq->SetPosition(0);
    capture->frames.clear();
    DeviceBlock(frames);
    seq->SetPlaying(false);
    ASSERT_EQ(capture->frames.size(), static_cast<size_t>(frames));
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i) ASSERT_EQ(Played(i), CRamp::At(static_cast<int>(i))) << i;
  }
}

// A mono clip of constant 1.0: lane 0 only, and the meter rises with its 5 ms attack.
TEST_F(SeqStreamTest, MonoClipFillsLaneZeroAndDrivesTheMeter) {
  CSeqSharedWave* media = Media(0, 1, 44100);
  std::vector<float> ones(4096, 1.0f);
  media->Append(ones.data(), 4096, 1);
  PlayBack(media, 4096);
  seq->SetPlaying(true);
  DeviceBlock(256);
  EXPECT_EQ(Played(10), (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.0f}));
  const double attack = std::pow(0.01, 1.0 / (44100.0 * 0.005));
  EXPECT_NEAR(player->GetLevel(), 1.0 - std::pow(attack, 256), 1e-4);
  // Silence afterwards: the 500 ms release.
  seq->SetPosition(100000);
  const float before = player->GetLevel();
  DeviceBlock(256);
  EXPECT_EQ(player->GetLevel(), 0.0f);  // no clip mixed in: the meter drops to 0
  EXPECT_GT(before, 0.99f);
}

TEST_F(SeqStreamTest, RecordBufferFollowsTheArmedState) {
  int32_t frames = -5;
  int32_t out = 7;
  EXPECT_EQ(player->GetRecordBuffer(&out), nullptr);
  EXPECT_EQ(out, 7);
  DeviceBlock(64);  // not armed
  EXPECT_NE(recorder->GetRecordBuffer(&frames), nullptr);
  EXPECT_EQ(frames, 0);
  recordTrack->SetState(CSeqTrack::kActive);
  DeviceBlock(64);
  recorder->GetRecordBuffer(&frames);
  EXPECT_EQ(frames, 64);
}

class PanelLog : public ISeqPanelEvents {
 public:
  void OnTrackAdded(ISeqIO*) override { ++added; }
  void OnTrackRemoved(ISeqIO*) override { ++removed; }
  void OnTrackNameChanged(ISeqIO*) override { ++renamed; }
  int added = 0, removed = 0, renamed = 0;
};

TEST_F(SeqStreamTest, LabelsAndTheTrackList) {
  PanelLog log;
  seq->SetPanel(nullptr, &log);
  player->SetLabel("Drums");
  player->SetLabel("Drums");
  EXPECT_EQ(log.renamed, 1);
  player->SetName("Quiet");
  EXPECT_EQ(log.renamed, 1);
  EXPECT_EQ(player->GetName(), "Quiet");

  // Taken out and put back: the same place in the list.
  recorder->OnRemove();
  EXPECT_EQ(seq->GetTracks().size(), 1u);
  const auto& ends = synth->GetStreamEndPoints();
  EXPECT_EQ(std::find(ends.begin(), ends.end(), static_cast<IStreamEndPoint*>(recorder)), ends.end());
  recorder->OnInsert();
  ASSERT_EQ(seq->GetTracks().size(), 2u);
  EXPECT_EQ(seq->GetTracks()[0], static_cast<ISeqIO*>(recorder));
  EXPECT_EQ(log.removed, 1);
  EXPECT_EQ(log.added, 1);
  seq->SetPanel(nullptr, nullptr);

  const Gdiplus::RectF p = player->GetLabelRect(Gdiplus::PointF(10, 20));
  const Gdiplus::RectF r = recorder->GetLabelRect(Gdiplus::PointF(10, 20));
  EXPECT_EQ(p, Gdiplus::RectF(9, 18.5f, 8, 2));
  EXPECT_EQ(r, Gdiplus::RectF(10, 18.5f, 8, 2));
}

TEST_F(SeqStreamTest, TrackDataTravelsOnlyOutsideExports) {
  ISeqSharedMediaOwner holder;
  CSeqSharedWave* media = Media(10, 1, 44100);
  media->AddUser(&holder);
  PlayBack(media, 10);
  const auto saved = Stored([&](CArchive& ar) { player->SaveState(ar); });
  EXPECT_EQ(saved.size(), 4u + 4 + 4 + 1 + 4 + 8 + 4 + 8 + 8 + 4);

  synth->SetExportedStream(true);
  EXPECT_TRUE(Stored([&](CArchive& ar) { player->SaveState(ar); }).empty());
  synth->SetExportedStream(false);

  auto* other = dynamic_cast<CInstStreamSeqToSch*>(Adopt(CreatePrimitive(800, synth.get(), root, 50, 10)));
  const ERunMode mode = RunMode;
  SetRunMode(ERunMode::Vst2Plugin);
  LoadFrom(saved, [&](CArchive& ar) {
    other->LoadState(ar, 0);
    EXPECT_EQ(ar.GetPosition(), 0u);
  });
  EXPECT_TRUE(other->GetTrack()->GetClips().empty());
  SetRunMode(ERunMode::Editor);
  LoadFrom(saved, [&](CArchive& ar) { other->LoadState(ar, 0); });
  SetRunMode(mode);
  ASSERT_EQ(other->GetTrack()->GetClips().size(), 1u);
  EXPECT_EQ(other->GetTrack()->GetClips()[0]->GetMedia(), media);
}

}  // namespace
