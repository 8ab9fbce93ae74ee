// Tracks and clips: playback into the block (exact copy, linear interpolation, the media's end,
// stored offsets out of range), recording split at every jump of the song position, the
// process-wide recording numbers, the track record and the clip editing operations.
#include <memory>

#include "platform/mfc/Exceptions.h"
#include "tests/audio/sequencer/SeqTestRig.h"

using seqrig::FakeIO;
using seqrig::LoadFrom;
using seqrig::SeqTest;
using seqrig::Stored;

namespace {

// Playback tests run against a beat of 22050 samples, so a clip at beat 1.0 starts at sample
// 22050. Media frames hold f * 10 + c + 1, which lets a mixed value name its source: 4611 is frame
// 461, channel 0.
class SeqPlayTest : public SeqTest {
 protected:
  void SetUp() override {
    SeqTest::SetUp();
    // Without a loop the song position runs straight on, so each block is one unbroken stretch and
    // a test can expect one mix per audible clip.
    seq->SetLoopOn(false);
    seq->SetPlaying(true);
  }
  // The caller owns the component and gets it already attached. FakeIO declares no destructor of
  // its own, so each test calls Detach before the pointer goes out of scope.
  std::unique_ptr<FakeIO> Player() {
    auto io = std::make_unique<FakeIO>(synth.get(), false, "p");
    io->Attach();
    return io;
  }
  // A clip as a loaded record sets it (the offset is not clamped there).
  CSeqClip* Clip(FakeIO* io, double position, double offset, double lengthSamples, CSeqSharedWave* media) {
    // The record refers to its media by index in the store, so the media must be listed first,
    // which is why callers pass one from ListedMedia.
    const int32_t index = seq->GetMediaStore().IndexOf(media);
    const auto bytes = Stored([&](CArchive& ar) {
      ar << CString("c") << int32_t(8) << position << int32_t(0) << lengthSamples << offset << index;
    });
    // CreateClip only makes the clip. It is loaded before AddClip, so the track receives it with
    // its final position.
    CSeqClip* clip = io->GetTrack()->CreateClip(0);
    LoadFrom(bytes, [&](CArchive& ar) { clip->Load(ar, 0); });
    io->GetTrack()->AddClip(clip);
    return clip;
  }
  CSeqSharedWave* ListedMedia(uint32_t frames, uint32_t channels, uint32_t rate) {
    CSeqSharedWave* media = Media(frames, channels, rate);
    media->AddUser(&holder);  // listed in the store so that records can name it
    return media;
  }
  // One holder serves all media a test lists. As a fixture member it outlives the players and
  // clips made in the test body.
  ISeqSharedMediaOwner holder;
};

// The block covers samples 22000 to 22511 and the clip starts at 22050, so it enters at block
// frame 50 and fills the remaining 512 - 50 = 462 frames. The clip's 1000 samples reach past the
// block and do not limit the count.
TEST_F(SeqPlayTest, ClipLandsAtItsBlockFrame) {
  auto io = Player();
  Clip(io.get(), 1.0, 0.0, 1000, ListedMedia(10000, 2, 44100));
  seq->SetPosition(22000);
  Block(512);
  ASSERT_EQ(io->mixes.size(), 1u);
  EXPECT_EQ(io->mixes[0].first, 50);
  EXPECT_EQ(io->mixes[0].count, 462);
  EXPECT_EQ(io->mixes[0].channels, 2);
  EXPECT_EQ(io->mixed[4 * 49], 0.0f);
  EXPECT_EQ(io->mixed[4 * 50], 1.0f);      // media frame 0, channel 1
  EXPECT_EQ(io->mixed[4 * 50 + 1], 2.0f);  // channel 2
  EXPECT_EQ(io->mixed[4 * 511], 4611.0f);  // media frame 461
  io->Detach();
}

// Media at half the engine's rate advances half a frame per block frame: block frame 51 reads
// media position 0.5, giving (1 + 11) / 2 = 6, and frame 52 lands exactly on media frame 1.
TEST_F(SeqPlayTest, OtherRateMediaIsInterpolated) {
  auto io = Player();
  Clip(io.get(), 1.0, 0.0, 1000, ListedMedia(10000, 1, 22050));
  seq->SetPosition(22000);
  Block(512);
  ASSERT_EQ(io->mixes.size(), 1u);
  EXPECT_EQ(io->mixed[4 * 50], 1.0f);
  EXPECT_EQ(io->mixed[4 * 51], 6.0f);  // mean of frames 0 (1) and 1 (11)
  EXPECT_EQ(io->mixed[4 * 52], 11.0f);
  io->Detach();
}

// The mixed stretch is bounded by the block, the clip and the media together. An offset of 40
// samples into 100 frames leaves 60, starting at value 401. An offset past the media's end mixes
// nothing, and a negative stored offset plays from frame 0.
TEST_F(SeqPlayTest, PlaybackReadsOnlyFramesOfTheMedia) {
  struct Case {
    const char* name;
    double position, offsetBeats;
    int32_t first, count;  // frames mixed (count 0: nothing)
    float firstValue;
  };
  // Media of 100 mono frames at 44100 Hz, clips 1000 samples long, one block of 512 from 22050.
  const Case cases[] = {
      {"clip longer than its media", 1.0, 0.0, 0, 100, 1.0f},
      {"offset into the media", 1.0, 40.0 / 22050.0, 0, 60, 401.0f},
      {"offset beyond the media", 1.0, 1.0, 0, 0, 0.0f},
      {"offset beyond the clip start", 1.01, 2.0, 0, 0, 0.0f},
      {"negative stored offset", 1.0, -1.0, 0, 100, 1.0f},
      {"clip before the block", 0.0, 0.0, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh component per case keeps the clips and mixes of earlier cases out of the counts.
    auto io = Player();
    Clip(io.get(), c.position, c.offsetBeats, 1000, ListedMedia(100, 1, 44100));
    seq->SetPosition(22050);
    Block(512);
    if (c.count == 0) {
      EXPECT_TRUE(io->mixes.empty());
    } else {
      ASSERT_EQ(io->mixes.size(), 1u);
      EXPECT_EQ(io->mixes[0].first, c.first);
      EXPECT_EQ(io->mixes[0].count, c.count);
      EXPECT_EQ(io->mixed[4 * c.first], c.firstValue);
    }
    io->Detach();
  }
}

// Each clip reaches the component as its own MixIn call, and the sum forms there. At frame 12 the
// first clip gives 121, and the second, started at 10, is at its frame 2 and gives 21.
TEST_F(SeqPlayTest, OverlappingClipsAreSummedAndMutedTracksSilent) {
  auto io = Player();
  CSeqSharedWave* media = ListedMedia(1000, 1, 44100);
  Clip(io.get(), 0.0, 0.0, 1000, media);
  Clip(io.get(), 1.0 / 2048.0, 0.0, 1000, media);  // sample 10.77: starts at 10
  seq->SetPosition(0);
  Block(64);
  ASSERT_EQ(io->mixes.size(), 2u);
  EXPECT_EQ(io->mixed[4 * 5], 51.0f);
  EXPECT_EQ(io->mixed[4 * 12], 121.0f + 21.0f);
  // The fake never clears its mixes, so an unchanged count of 2 after another block shows that the
  // muted track sent nothing.
  io->GetTrack()->SetState(CSeqTrack::kMuted);
  Block(64);
  EXPECT_EQ(io->mixes.size(), 2u);
  io->Detach();
}

// Recording tests use an armed track on an attached fake recorder. Capture sets the frames that
// the next block offers; Block then drives the sequencer, which pulls them through
// GetRecordBuffer.
class SeqRecordTest : public SeqTest {
 protected:
  void SetUp() override {
    SeqTest::SetUp();
    io = std::make_unique<FakeIO>(synth.get(), true, "r");
    io->Attach();
    track = static_cast<CSeqTrackStreamSchToSeq*>(io->GetTrack());
    track->SetState(CSeqTrack::kActive);
  }
  void TearDown() override { io->Detach(); }
  // The component captured frames with value base + frame in every lane.
  void Capture(int frames, float base) {
    // Four lanes per frame, told apart by a quarter: with base 0, frame 99 lane 3 holds 99.75, so
    // both the frame and the lane can be checked.
    io->record.assign(4 * static_cast<size_t>(frames), 0.0f);
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < 4; ++c) io->record[4 * f + c] = base + static_cast<float>(f) + 0.25f * c;
    io->captured = frames;
  }
  std::unique_ptr<FakeIO> io;
  CSeqTrackStreamSchToSeq* track = nullptr;
};

// A block of 256 from sample 900 meets the loop end at 1000 after 100 frames. Those are filed as
// the first clip, and the other 156 go into a second one starting at beat 0.
TEST_F(SeqRecordTest, LoopWrapStartsANewNumberedClip) {
  seq->SetLoop(0, 1000);
  seq->SetPosition(900);
  seq->SetPlaying(true);
  Capture(256, 0.0f);
  Block(256);
  ASSERT_EQ(track->GetClips().size(), 1u);
  CSeqClip* first = track->GetClips()[0];
  CSeqClip* second = track->GetClipInProgress();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(first->IsRecording());
  EXPECT_TRUE(second->IsRecording());
  int n1 = 0, n2 = 0;
  ASSERT_EQ(std::sscanf(first->GetName().GetString(), "Recording %d", &n1), 1);
  ASSERT_EQ(std::sscanf(second->GetName().GetString(), "Recording %d", &n2), 1);
  EXPECT_EQ(n2, n1 + 1);
  EXPECT_DOUBLE_EQ(first->GetPosition(), 900.0 / 22050.0);
  EXPECT_DOUBLE_EQ(first->GetLengthSamples(0), 100.0);
  EXPECT_DOUBLE_EQ(second->GetPosition(), 0.0);
  EXPECT_DOUBLE_EQ(second->GetLengthSamples(0), 156.0);
  // Each clip holds its own stretch of the captured frames, four channels.
  auto* a = dynamic_cast<CSeqSharedWave*>(first->GetMedia());
  auto* b = dynamic_cast<CSeqSharedWave*>(second->GetMedia());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetChannels(), 4u);
  EXPECT_EQ(a->GetSampleRate(), 44100u);
  EXPECT_EQ(a->GetFrameCount(), 100u);
  EXPECT_EQ(b->GetFrameCount(), 156u);
  EXPECT_EQ(a->FrameAt(99)[3], 99.75f);
  EXPECT_EQ(b->FrameAt(0)[0], 100.0f);

  // The next block continues the clip in progress; stopping files it.
  Capture(10, 500.0f);
  Block(10);
  EXPECT_EQ(track->GetClipInProgress(), second);
  EXPECT_EQ(b->GetFrameCount(), 166u);
  EXPECT_EQ(b->FrameAt(156)[0], 500.0f);
  // Filing puts the second clip ahead of the first, since its position 0 lies before 900 / 22050,
  // although it was recorded later.
  track->OnTransportStop(false);
  EXPECT_EQ(track->GetClipInProgress(), nullptr);
  EXPECT_EQ(track->GetClips().size(), 2u);
  EXPECT_EQ(track->GetClips()[0], second);  // sorted by position
}

// The clip's length follows the transport and not the captured data: with 0 frames offered it
// still grows by 128 samples while its media stays empty.
TEST_F(SeqRecordTest, BypassedCaptureStillGrowsTheClip) {
  seq->SetPlaying(true);
  io->captured = 0;
  Block(128);
  CSeqClip* clip = track->GetClipInProgress();
  ASSERT_NE(clip, nullptr);
  EXPECT_DOUBLE_EQ(clip->GetLengthSamples(0), 128.0);
  EXPECT_EQ(dynamic_cast<CSeqSharedWave*>(clip->GetMedia())->GetFrameCount(), 0u);
}

// SetState reports whether the state changed, so the repeated call returns false and files no
// second clip.
TEST_F(SeqRecordTest, DisarmingWhilePlayingFilesTheClip) {
  seq->SetPlaying(true);
  Capture(64, 0.0f);
  Block(64);
  EXPECT_TRUE(track->SetState(CSeqTrack::kMuted));
  EXPECT_FALSE(track->SetState(CSeqTrack::kMuted));
  EXPECT_EQ(track->GetClipInProgress(), nullptr);
  ASSERT_EQ(track->GetClips().size(), 1u);
  Block(64);  // not armed: nothing more
  EXPECT_EQ(track->GetClips().size(), 1u);
  EXPECT_EQ(track->GetClipInProgress(), nullptr);
}

// The two engines record one after the other with no other clip started between them, so the
// numbers must be consecutive. A failed sscanf on both names would leave 0 and 0 and fail the
// check too.
TEST_F(SeqRecordTest, EnginesShareTheRecordingNumbers) {
  auto other = std::make_unique<CSynth>();
  auto* seq2 = dynamic_cast<CSequencer*>(other->GetSequencer());
  ASSERT_NE(seq2, nullptr);
  FakeIO io2(other.get(), true, "r2");
  io2.Attach();
  io2.GetTrack()->SetState(CSeqTrack::kActive);
  seq->SetPlaying(true);
  seq2->SetPlaying(true);
  Block(16);
  seq2->BeginBlock(16);
  seq2->RecordTracks();
  seq2->EndBlock();
  int n1 = 0, n2 = 0;
  std::sscanf(track->GetClipInProgress()->GetName().GetString(), "Recording %d", &n1);
  auto* track2 = static_cast<CSeqTrackStreamSchToSeq*>(io2.GetTrack());
  std::sscanf(track2->GetClipInProgress()->GetName().GetString(), "Recording %d", &n2);
  EXPECT_EQ(n2, n1 + 1);
  io2.Detach();
}

TEST_F(SeqTest, TrackRecordLoadsSortedAndRejectsBadRecords) {
  ISeqSharedMediaOwner holder;
  CSeqSharedWave* media = Media(100, 1, 44100);
  media->AddUser(&holder);
  FakeIO io(synth.get(), false, "p");
  CSeqTrack* track = io.GetTrack();
  const double positions[] = {3.0, 1.0, 2.0};
  for (double p : positions) {
    CSeqClip* clip = track->CreateClip(0);
    clip->SetPosition(p, CSeqClip::kMove);
    clip->SetName(p == 1.0 ? "one" : "other");
    // The clip at beat 2.0 stays without media, to show that a missing reference survives the
    // round trip as null.
    if (p != 2.0) clip->SetMedia(media);
    clip->SetColourIndex(3);
    track->AddClip(clip);
  }
  track->SetState(CSeqTrack::kMuted);
  const auto bytes = Stored([&](CArchive& ar) { track->Save(ar); });

  FakeIO copy(synth.get(), false, "q");
  LoadFrom(bytes, [&](CArchive& ar) { copy.GetTrack()->Load(ar, 0); });
  const auto& clips = copy.GetTrack()->GetClips();
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(copy.GetTrack()->GetState(), CSeqTrack::kMuted);
  EXPECT_DOUBLE_EQ(clips[0]->GetPosition(), 1.0);
  EXPECT_DOUBLE_EQ(clips[1]->GetPosition(), 2.0);
  EXPECT_DOUBLE_EQ(clips[2]->GetPosition(), 3.0);
  EXPECT_EQ(clips[0]->GetName(), "one");
  EXPECT_EQ(clips[0]->GetColourIndex(), 3);
  EXPECT_EQ(clips[0]->GetMedia(), media);
  EXPECT_EQ(clips[1]->GetMedia(), nullptr);
  EXPECT_EQ(media->GetUsers().size(), 5u);  // holder, two originals, two copies

  // Clip kind 1 has no record length to skip by.
  std::vector<uint8_t> odd = bytes;
  // Byte 8 is the low byte of the first clip's kind, after four bytes of state and four of clip
  // count.
  odd[8] = 1;
  EXPECT_THROW(LoadFrom(odd, [&](CArchive& ar) { copy.GetTrack()->Load(ar, 0); }), CTextException);
  // A clip count beyond the bytes there fails before anything is allocated.
  std::vector<uint8_t> huge = bytes;
  // The count is little-endian, so these bytes make 0x0FFFFFFF, and 0xFF in the top byte turns it
  // into -1.
  huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x0F;
  EXPECT_ANY_THROW(LoadFrom(huge, [&](CArchive& ar) { copy.GetTrack()->Load(ar, 0); }));
  huge[7] = 0xFF;  // negative
  EXPECT_ANY_THROW(LoadFrom(huge, [&](CArchive& ar) { copy.GetTrack()->Load(ar, 0); }));
  // The copy held three clips before the failing loads; a rejected record leaves the track empty
  // instead of keeping the old ones.
  EXPECT_TRUE(copy.GetTrack()->GetClips().empty());
}

TEST_F(SeqTest, ClipEditing) {
  ISeqSharedMediaOwner holder;
  CSeqSharedWave* media = Media(44100, 1, 44100);  // 2 beats
  media->AddUser(&holder);
  FakeIO io(synth.get(), false, "p");
  CSeqClip* clip = io.GetTrack()->CreateClip(0);
  io.GetTrack()->AddClip(clip);
  clip->SetMedia(media);
  EXPECT_TRUE(clip->SetPosition(2.0, CSeqClip::kMove));
  EXPECT_FALSE(clip->SetPosition(2.0, CSeqClip::kMove));
  EXPECT_TRUE(clip->SetOffset(1.0));
  EXPECT_FALSE(clip->SetOffset(1.0));

  // Shifting the window: the offset never goes below 0.
  EXPECT_TRUE(clip->SetPosition(0.5, CSeqClip::kShiftWindow));
  EXPECT_DOUBLE_EQ(clip->GetPosition(), 1.0);
  EXPECT_DOUBLE_EQ(clip->GetOffset(), 0.0);
  EXPECT_FALSE(clip->SetPosition(0.5, CSeqClip::kShiftWindow));

  EXPECT_TRUE(clip->SetOffset(7.0));
  EXPECT_DOUBLE_EQ(clip->GetOffset(), 2.0);  // the media's length in beats
  EXPECT_TRUE(clip->SetOffset(-3.0));
  EXPECT_DOUBLE_EQ(clip->GetOffset(), 0.0);

  // Lengths: stored in samples, read in beats at the sequencer's rate.
  EXPECT_TRUE(clip->SetLengthBeats(1.5, 0));
  EXPECT_DOUBLE_EQ(clip->GetLengthSamples(0), 33075.0);
  EXPECT_DOUBLE_EQ(clip->GetLengthBeats(0), 1.5);
  EXPECT_DOUBLE_EQ(clip->GetMediaLength().GetBeats(22050), 2.0);

  // The clone counts as a further user of the media and belongs to no track, so the test deletes
  // it, leaving the holder and the original clip as users.
  CSeqClip* copy = clip->Clone();
  EXPECT_EQ(copy->GetMedia(), media);
  EXPECT_EQ(copy->GetColourIndex(), CSeqClip::kDefaultColourIndex);
  EXPECT_DOUBLE_EQ(copy->GetLengthSamples(0), 33075.0);
  delete copy;
  EXPECT_EQ(media->GetUsers().size(), 2u);
  EXPECT_EQ(io.GetTrack()->CreateClip(1), nullptr);
}

// A length keeps its unit, and setters convert into it using samples per beat. A rate of 0 or
// below yields 0 where a conversion is needed.
TEST(SeqLength, ConversionsKeepTheirUnit) {
  SeqLength beats(SeqLength::kBeats, 2.0), samples(SeqLength::kSamples, 44100.0);
  EXPECT_DOUBLE_EQ(beats.GetSamples(22050), 44100.0);
  EXPECT_DOUBLE_EQ(samples.GetBeats(22050), 2.0);
  EXPECT_DOUBLE_EQ(samples.GetBeats(0), 0.0);
  EXPECT_DOUBLE_EQ(beats.GetSamples(-1), 0.0);
  EXPECT_TRUE(samples.SetBeats(1.0, 22050));
  EXPECT_EQ(samples.unit, SeqLength::kSamples);
  EXPECT_DOUBLE_EQ(samples.value, 22050.0);
  // Samples into a samples length need no conversion, so the rate of 0 does not matter; the value
  // is already 22050 and nothing changes.
  EXPECT_FALSE(samples.SetSamples(22050.0, 0));
  EXPECT_TRUE(beats.SetSamples(11025.0, 22050));
  EXPECT_DOUBLE_EQ(beats.value, 0.5);
  EXPECT_TRUE(beats.SetSamples(11025.0, 0));
  EXPECT_DOUBLE_EQ(beats.value, 0.0);
}

}  // namespace
