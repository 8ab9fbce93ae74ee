// The sequencer's block cycle (sub-blocks at loop wraps, play and record passes, the position),
// sample-rate rescaling and its track list.
#include <memory>

#include "engine/runtime/AudioOutputProcessing.h"

#include "tests/audio/sequencer/SeqTestRig.h"

using seqrig::FakeIO;
using seqrig::SeqTest;

namespace {

// Takes the sequencer through the cycle of an audio block and checks what each stage leaves
// behind. BeginBlock cuts the block into sub-blocks where the loop wraps, PlayTracks and
// RecordTracks then pass over the tracks, and EndBlock moves the position on. The table rows give
// a loop and a position with the cuts and the final position they must lead to. Further tests
// attach fake components that record the calls they get, and cover the device callback, changes of
// sample rate and the track list. Listed components are detached before they go out of scope.
struct SubBlockCase {
  const char* name;
  bool loopOn;
  // The start position decides whether the loop applies: with a loop from 0 to 1000, a start at
  // 1000 and position 900, the block runs on to 1156 without wrapping.
  uint64_t loopStart, loopEnd, startPosition, position;
  int block;
  // Offsets are the sums of the lengths before them. For a loop from 100 to 200 and position 150,
  // 256 samples split into 50, 100, 100 and 6 at offsets 0, 50, 150 and 250.
  std::vector<std::array<uint64_t, 4>> subs;  // start, end, length, offset
  // A block that ends exactly on the loop end already leaves the position at the loop start: 744 +
  // 256 = 1000 gives 0.
  uint64_t after;
};

class SeqBlockTest : public SeqTest {};

TEST_F(SeqBlockTest, SubBlocksAndPositionFollowTheLoop) {
  const std::vector<SubBlockCase> cases = {
      {"wrap inside the block", true, 0, 1000, 0, 900, 256, {{900, 1000, 100, 0}, {0, 156, 156, 100}}, 156},
      {"at the loop end", true, 0, 1000, 0, 1000, 256, {{0, 256, 256, 0}}, 256},
      {"beyond the loop end", true, 0, 1000, 0, 5000, 256, {{0, 256, 256, 0}}, 256},
      {"ends on the loop end", true, 0, 1000, 0, 744, 256, {{744, 1000, 256, 0}}, 0},
      {"invalid loop", true, 1000, 500, 0, 900, 256, {{900, 1156, 256, 0}}, 1156},
      {"empty loop", true, 0, 0, 0, 900, 256, {{900, 1156, 256, 0}}, 1156},
      {"loop off", false, 0, 1000, 0, 900, 256, {{900, 1156, 256, 0}}, 1156},
      {"start at the loop end", true, 0, 1000, 1000, 900, 256, {{900, 1156, 256, 0}}, 1156},
      {"two wraps", true, 100, 200, 0, 150, 256, {{150, 200, 50, 0}, {100, 200, 100, 50}, {100, 200, 100, 150}, {100, 106, 6, 250}}, 106},
  };
  for (const SubBlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One sequencer serves all the cases, so each case sets the loop, start and position again;
    // the position in particular was moved by the EndBlock before.
    seq->SetLoopOn(c.loopOn);
    seq->SetLoop(c.loopStart, c.loopEnd);
    seq->SetStartPosition(c.startPosition);
    seq->SetPosition(c.position);
    seq->SetPlaying(true);
    seq->BeginBlock(c.block);
    ASSERT_EQ(seq->GetSubBlockCount(), static_cast<int>(c.subs.size()));
    for (size_t n = 0; n < c.subs.size(); ++n) {
      const SeqSubBlock& s = seq->GetSubBlock(static_cast<int>(n));
      EXPECT_EQ(s.start, c.subs[n][0]) << n;
      EXPECT_EQ(s.end, c.subs[n][1]) << n;
      EXPECT_EQ(static_cast<uint64_t>(s.length), c.subs[n][2]) << n;
      EXPECT_EQ(static_cast<uint64_t>(s.offset), c.subs[n][3]) << n;
      // At 120 beats per minute and 44100 Hz a beat is 22050 samples long.
      EXPECT_DOUBLE_EQ(s.startBeat, static_cast<double>(s.start) / 22050.0);
      EXPECT_DOUBLE_EQ(s.endBeat, static_cast<double>(s.end) / 22050.0);
    }
    seq->PlayTracks();
    seq->RecordTracks();
    seq->EndBlock();
    EXPECT_EQ(seq->GetPosition(), c.after);
  }
}

TEST_F(SeqBlockTest, AtMostSixtyFourSubBlocks) {
  seq->SetLoop(0, 2);
  seq->SetPosition(0);
  seq->SetPlaying(true);
  seq->BeginBlock(256);
  ASSERT_EQ(seq->GetSubBlockCount(), CSequencer::kMaxSubBlocks);
  // A loop of two samples would need 128 sub-blocks for 256 samples. The 64 allowed cover only the
  // first 128, and the last of them starts at 63 x 2 = 126.
  EXPECT_EQ(seq->GetSubBlock(63).offset, 126);
  seq->EndBlock();
  EXPECT_EQ(seq->GetPosition(), 0u);  // the 64th ends on the loop end, which wraps
}

TEST_F(SeqBlockTest, TracksPlayAndRecordOnlyWhilePlaying) {
  auto player = std::make_unique<FakeIO>(synth.get(), false, "p");
  auto recorder = std::make_unique<FakeIO>(synth.get(), true, "r");
  player->Attach();
  recorder->Attach();
  recorder->GetTrack()->SetState(CSeqTrack::kActive);
  recorder->record.assign(4 * 256, 0.5f);
  recorder->captured = 256;
  auto* clip = player->GetTrack()->CreateClip(0);
  clip->SetMedia(Media(1000, 1, 44100));
  clip->SetLengthSamples(1000, 0);
  player->GetTrack()->AddClip(clip);

  seq->SetPosition(0);
  Block(256);  // stopped: components prepare and finish, nothing plays or records
  EXPECT_EQ(player->begins, 1);
  EXPECT_EQ(recorder->ends, 1);
  EXPECT_TRUE(player->mixes.empty());
  // The cast relies on the component having been made with true, which gives it a recording track;
  // the base class pointer doesn't offer the clip in progress.
  EXPECT_EQ(static_cast<CSeqTrackStreamSchToSeq*>(recorder->GetTrack())->GetClipInProgress(), nullptr);
  EXPECT_EQ(seq->GetPosition(), 0u);

  seq->SetPlaying(true);
  Block(256);
  ASSERT_EQ(player->mixes.size(), 1u);
  // Samples are stored as groups of four floats, so index 12 is the first float of the fourth
  // sample.
  EXPECT_EQ(player->mixed[4 * 3], 31.0f);
  EXPECT_NE(static_cast<CSeqTrackStreamSchToSeq*>(recorder->GetTrack())->GetClipInProgress(), nullptr);
  EXPECT_EQ(seq->GetPosition(), 256u);
  player->Detach();
  recorder->Detach();
}

// The engine's ASIO block function runs the sequencer around the block (no driver runs here, so
// the block itself is silence).
TEST_F(SeqBlockTest, DeviceBlockFunctionDrivesTheSequencer) {
  class Output : public IAudioDeviceComponent {
   public:
    int GetSelectedIndex() override { return 0; }
  } output;
  FakeIO player(synth.get(), false, "p");
  player.Attach();
  CSeqClip* clip = player.GetTrack()->CreateClip(0);
  clip->SetMedia(Media(1000, 1, 44100));
  clip->SetLengthSamples(1000, 0);
  player.GetTrack()->AddClip(clip);
  seq->SetPlaying(true);

  // The bindings are global and are about to point at a local output, so the old ones are put back
  // as soon as the block has run.
  const SAsioBindings saved = AsioBindings();
  AsioBindings() = SAsioBindings{nullptr, &output, &synth->GetAudio()};
  std::vector<float> out(256, 1.0f);
  float* outputs[1] = {out.data()};
  ProcessAsioBlock(nullptr, outputs, 256, 0, 1);
  AsioBindings() = saved;

  EXPECT_EQ(player.begins, 1);
  EXPECT_EQ(player.ends, 1);
  ASSERT_EQ(player.mixes.size(), 1u);
  EXPECT_EQ(player.mixes[0].count, 256);
  EXPECT_EQ(seq->GetPosition(), 256u);
  player.Detach();
}

TEST_F(SeqTest, SampleRateRescalesPositionsInSixtyFourBits) {
  seq->SetPosition(44100);
  seq->SetLoop(441, 88200);
  seq->SetStartPosition(44100);
  EXPECT_TRUE(seq->SetSampleRate(48000.0));
  // Positions are multiplied by new rate / old rate: 44100 becomes 48000, and the loop start 441
  // becomes 480.
  EXPECT_EQ(seq->GetPosition(), 48000u);
  EXPECT_EQ(seq->GetLoopStart(), 480u);
  EXPECT_EQ(seq->GetLoopEnd(), 96000u);
  EXPECT_EQ(seq->GetStartPosition(), 44100u);  // not rescaled
  EXPECT_DOUBLE_EQ(seq->GetSampleRate(), 48000.0);
  // The current rate, zero and negative rates are refused with false, and the position checked
  // below shows that nothing was rescaled.
  EXPECT_FALSE(seq->SetSampleRate(48000.0));
  EXPECT_FALSE(seq->SetSampleRate(0.0));
  EXPECT_FALSE(seq->SetSampleRate(-44100.0));
  EXPECT_EQ(seq->GetPosition(), 48000u);

  // Hours into a song: beyond 2^32 samples nothing is cut.
  seq->SetPosition(48000ull * 3600 * 30);
  EXPECT_TRUE(seq->SetSampleRate(96000.0));
  // Thirty hours at 48000 Hz are 5184000000 samples, already above 2^32 = 4294967296, and the new
  // rate doubles them. The ull suffix keeps the products of the test itself in 64 bits.
  EXPECT_EQ(seq->GetPosition(), 96000ull * 3600 * 30);
}

TEST_F(SeqTest, EngineSampleRateReachesTheSequencer) {
  synth->GetAudio().SetSampleRate(48000.0f, true);
  EXPECT_DOUBLE_EQ(seq->GetSampleRate(), 48000.0);
  EXPECT_DOUBLE_EQ(seq->GetSamplesPerBeat(), 24000.0);
}

// Writes each notification as a line of text, so that a single comparison checks both the kind and
// the order of the events.
class PanelEvents : public ISeqPanelEvents {
 public:
  void OnTrackAdded(ISeqIO* io) override { log.push_back("add " + std::string(io->GetName().GetString())); }
  void OnTrackRemoved(ISeqIO* io) override { log.push_back("remove " + std::string(io->GetName().GetString())); }
  void OnTrackNameChanged(ISeqIO* io) override { log.push_back("name " + std::string(io->GetName().GetString())); }
  std::vector<std::string> log;
};

TEST_F(SeqTest, TrackListNamesAndReinsertsComponents) {
  PanelEvents events;
  seq->SetPanel(nullptr, &events);
  FakeIO a(synth.get(), false), b(synth.get(), true), c(synth.get(), false), named(synth.get(), false, "Bass");
  a.Attach();
  b.Attach();
  c.Attach();
  EXPECT_EQ(a.name, "Track 1");
  EXPECT_EQ(b.name, "Track 2");
  EXPECT_EQ(c.name, "Track 3");

  b.Detach();
  // Removing the second track closes the gap, so c moves from 2 to 1 while b still remembers 1.
  // Attaching b again inserts it at that place and pushes c back to 2.
  EXPECT_EQ(c.GetIndex(), 1);
  EXPECT_EQ(b.GetIndex(), 1);  // kept for the way back
  b.Attach();
  ASSERT_EQ(seq->GetTracks().size(), 3u);
  EXPECT_EQ(seq->GetTracks()[1], &b);
  EXPECT_EQ(c.GetIndex(), 2);
  b.Attach();  // already listed
  EXPECT_EQ(seq->GetTracks().size(), 3u);

  named.Attach();
  EXPECT_EQ(named.name, "Bass");
  // A component that brings its own name keeps it; SetName is not called on it.
  EXPECT_EQ(named.setNames, 0);
  named.NotifyNameChanged();
  EXPECT_EQ(events.log, (std::vector<std::string>{"add Track 1", "add Track 2", "add Track 3", "remove Track 2",
                                                  "add Track 2", "add Bass", "name Bass"}));
  // Clears the pointer to the local event log before the components go, so these last removals are
  // not reported to it.
  seq->SetPanel(nullptr, nullptr);
  for (FakeIO* io : {&a, &b, &c, &named}) io->Detach();
  EXPECT_TRUE(seq->GetTracks().empty());
}

// A track of neither kind is refused.
class OddTrack : public CSeqTrack {
 public:
  explicit OddTrack(ISeqIO* owner) : CSeqTrack(owner, 0) {}
  int GetType() override { return 2; }
};

TEST_F(SeqTest, RefusesNullAndInvalidTracks) {
  seq->AddIO(nullptr);
  seq->RemoveIO(nullptr);
  class Odd : public ISeqIO {
   public:
    // The track is created before the ISeqIO base is constructed, so its constructor may store the
    // owner pointer but must not call the owner.
    explicit Odd(CSynth* s) : ISeqIO(s, new OddTrack(this)) {}
    CString GetName() override { return ""; }
    void SetName(const CString&) override {}
  } odd(synth.get());
  odd.Attach();
  EXPECT_TRUE(seq->GetTracks().empty());
  EXPECT_EQ(odd.GetIndex(), -1);
}

}  // namespace
