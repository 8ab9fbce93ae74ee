// Process-wide playback information: values, changed flags and one trigger id per notification.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/PlaybackInfo.h"
#include "engine/synth/Synth.h"

namespace {

struct Listener : IPlaybackInfoListener {
  explicit Listener(IEngineServices* e) : engine(e) {}
  IEngineServices* GetPlaybackEngine() override { return engine; }
  void OnPlaybackInfoChanged(int kind, TriggerId id) override { calls.emplace_back(kind, id); }
  IEngineServices* engine;
  std::vector<std::pair<int, TriggerId>> calls;
};

class PlaybackInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlaybackInfo(); }
  void TearDown() override { ResetPlaybackInfo(); }
};

TEST_F(PlaybackInfoTest, StartValuesAndBooleanMasks) {
  EXPECT_EQ(GetPlaybackValue(kPlaybackTempo), 120.0);
  EXPECT_EQ(GetPlaybackValue(kPlaybackTimeSigNumerator), 4.0);
  EXPECT_EQ(GetPlaybackValue(kPlaybackTimeSigDenominator), 4.0);
  SetPlaybackPlaying(true);
  const float f = GetPlaybackFloat(kPlaybackPlaying);
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  EXPECT_EQ(bits, 0xFFFFFFFFu);
  EXPECT_TRUE(IsPlaybackChanged(kPlaybackPlaying));
  SetPlaybackTempo(120.0);
  EXPECT_FALSE(IsPlaybackChanged(kPlaybackTempo));
  AdvancePlaybackPosition(0.5);
  AdvancePlaybackPosition(0.25);
  EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 0.75);
}

TEST_F(PlaybackInfoTest, OneTriggerIdPerRunDrawnFromTheFirstListenerWithAnEngine) {
  CSynth engine;
  Listener noEngine(nullptr), tempo(&engine);
  Listener late(nullptr);
  AddPlaybackInfoListener(kPlaybackTempo, &noEngine);
  AddPlaybackInfoListener(kPlaybackTempo, &tempo);
  AddPlaybackInfoListener(kPlaybackTempo, &tempo);  // no duplicates
  AddPlaybackInfoListener(kPlaybackPpqPosition, &late);
  SetPlaybackTempo(140.0);
  SetPlaybackPpqPosition(8.0);
  NotifyPlaybackInfoListeners();
  EXPECT_TRUE(noEngine.calls.empty());  // before any id was drawn: skipped
  ASSERT_EQ(tempo.calls.size(), 1u);
  ASSERT_EQ(late.calls.size(), 1u);      // after: called, engine or not
  EXPECT_EQ(tempo.calls[0].second, late.calls[0].second);
  EXPECT_EQ(late.calls[0].first, kPlaybackPpqPosition);
  // Nothing changed since: nobody is called.
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(tempo.calls.size(), 1u);
  RemovePlaybackInfoListener(kPlaybackTempo, &tempo);
  SetPlaybackTempo(90.0);
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(tempo.calls.size(), 1u);
  RemovePlaybackInfoListener(kPlaybackTempo, &noEngine);
  RemovePlaybackInfoListener(kPlaybackPpqPosition, &late);
}

// Blocks of two engines, each with its own count of what its listeners were told: every change
// reaches each engine's listener once, from that engine's block; a value set again as it is, or
// no change at all, reaches nobody.
TEST_F(PlaybackInfoTest, EachEngineTellsItsOwnListenersOfEachChangeOnce) {
  CSynth a, b;
  Listener onA(&a), onB(&b);
  uint64_t seenA = UINT64_MAX, seenB = UINT64_MAX;
  auto blockA = [&] { NotifyPlaybackInfoListeners(&a.GetAudioLock(), &seenA); };
  auto blockB = [&] { NotifyPlaybackInfoListeners(&b.GetAudioLock(), &seenB); };
  AddPlaybackInfoListener(kPlaybackTempo, &onA);
  AddPlaybackInfoListener(kPlaybackTempo, &onB);
  SetPlaybackTempo(140.0);
  blockA();
  EXPECT_EQ(onA.calls.size(), 1u);
  EXPECT_TRUE(onB.calls.empty());
  blockA();
  blockB();
  blockB();
  EXPECT_EQ(onA.calls.size(), 1u);
  EXPECT_EQ(onB.calls.size(), 1u);
  SetPlaybackTempo(140.0);
  blockA();
  blockB();
  EXPECT_EQ(onA.calls.size(), 1u);
  EXPECT_EQ(onB.calls.size(), 1u);
  // A change after both engines were told, and a listener that comes after a change.
  Listener lateOnA(&a);
  SetPlaybackTempo(90.0);
  AddPlaybackInfoListener(kPlaybackTempo, &lateOnA);
  blockB();
  blockA();
  EXPECT_EQ(onA.calls.size(), 2u);
  EXPECT_EQ(onB.calls.size(), 2u);
  EXPECT_EQ(lateOnA.calls.size(), 1u);
  for (Listener* l : {&onA, &onB, &lateOnA}) RemovePlaybackInfoListener(kPlaybackTempo, l);
}

}  // namespace
