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

}  // namespace
