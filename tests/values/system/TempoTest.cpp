// Tempo and time signature as listeners of the host playback values: defaults, one id per
// notification, delete and undo, and notifications on a second thread (run under ThreadSanitizer
// with TW_SANITIZE_THREAD).
#include <atomic>
#include <thread>

#include "engine/core/PlaybackInfo.h"
#include "platform/mfc/Locks.h"
#include "tests/values/ValuesTestKit.h"
#include "values/system/InstTempo.h"

namespace {

class TempoTest : public ValuesTest {
 protected:
  void SetUp() override { ResetPlaybackInfo(); }
  void TearDown() override { ResetPlaybackInfo(); }
};

using TempoFired = std::vector<std::pair<int, TriggerId>>;

TEST_F(TempoTest, DefaultsAndValuesFollowTheHost) {
  CInst* tempo = Make(474);
  CInst* signature = Make(495);
  EXPECT_EQ(tempo->R2L_GetFloat(NewId(), 0), 120.0f);
  EXPECT_EQ(signature->R2L_GetFloat(NewId(), 0), 4.0f);
  EXPECT_EQ(signature->R2L_GetFloat(NewId(), 1), 4.0f);
  EXPECT_EQ(signature->R2L_GetFloat(NewId(), 2), 0.0f);
  SetPlaybackTempo(97.5);
  SetPlaybackTimeSigNumerator(7.0);
  SetPlaybackTimeSigDenominator(8.0);
  EXPECT_EQ(tempo->R2L_GetFloat(NewId(), 0), 97.5f);
  EXPECT_EQ(signature->R2L_GetFloat(NewId(), 0), 7.0f);
  EXPECT_EQ(signature->R2L_GetFloat(NewId(), 1), 8.0f);
}

TEST_F(TempoTest, OneIdForEveryListenerAndOnlyTheChangedOutputFires) {
  CInst* first = Make(474);
  CInst* second = Make(474);
  CInst* signature = Make(495);
  Probe* a = Watch(first);
  Probe* b = Watch(second);
  Probe* s = Watch(signature);
  SetPlaybackTempo(130.0);
  SetPlaybackTimeSigDenominator(8.0);
  NotifyPlaybackInfoListeners();
  ASSERT_EQ(a->fired.size(), 1u);
  EXPECT_EQ(b->fired, a->fired);
  EXPECT_EQ(s->fired, (TempoFired{{1, a->fired[0].second}}));  // the denominator only, same id
  // Unchanged values notify nobody.
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(a->fired.size(), 1u);
}

TEST_F(TempoTest, DeleteStopsListeningAndUndoListensExactlyOnce) {
  CInst* tempo = Make(474);
  Probe* sink = Watch(tempo);
  tempo->DetachLinks();  // deleted in the editor, kept for undo
  SetPlaybackTempo(100.0);
  NotifyPlaybackInfoListeners();
  tempo->ReattachLinks();  // undone
  tempo->OnInsert();       // a second insertion notice lists it no second time
  EXPECT_TRUE(sink->fired.empty());
  SetPlaybackTempo(110.0);
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(sink->fired.size(), 1u);
  // A destroyed component is no longer called.
  CInst* gone = Make(474);
  root->GetContents()->RemoveChild(gone);
  delete gone;
  SetPlaybackTempo(111.0);
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(sink->fired.size(), 2u);
}

TEST_F(TempoTest, NotificationsOnTheAudioThreadDuringDeleteAndUndo) {
  CInst* tempo = Make(474);
  CInst* signature = Make(495);
  std::atomic<bool> stop{false};
  std::atomic<int> runs{0};
  std::thread audio([&] {
    for (int k = 0; !stop.load(); ++k) {
      CSingleLock lock(&tempo->AudioLock(), true);  // as an audio block does
      SetPlaybackTempo(100.0 + k % 50);
      SetPlaybackTimeSigNumerator(3.0 + k % 2);
      NotifyPlaybackInfoListeners();
      runs.fetch_add(1);
    }
  });
  for (int k = 0; k < 2000 || runs.load() < 100; ++k) {
    tempo->DetachLinks();
    signature->DetachLinks();
    NewId();  // the main thread draws ids meanwhile
    tempo->ReattachLinks();
    signature->ReattachLinks();
  }
  stop = true;
  audio.join();
  // Listening exactly once at the end: one change fires each output once.
  Probe* sink = Watch(tempo);
  SetPlaybackTempo(60.0);
  NotifyPlaybackInfoListeners();
  EXPECT_EQ(sink->fired.size(), 1u);
}

}  // namespace
