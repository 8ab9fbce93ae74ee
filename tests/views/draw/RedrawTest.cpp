// Redraw control on the virtual clock of the UI loop: invalidate components with and without MIDI
// input being dispatched, the area union of a deferred request, the immediate flag, requests under
// the engine mutex and dropped while repaints are suspended; the limiter's two triggers per tick
// and the suspended status.
#include <future>

#include "engine/component/RuntimeContext.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/engine/synth/EngineTestSupport.h"
#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstRedraw.h"

namespace {

class RedrawTest : public ViewsTest {
 protected:
  void SetUp() override {
    m_saved = CTimedEventQueue::DefaultOptions();
    CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  }
  void TearDown() override {
    IWindowsTicker10::DestroyCentral();
    UiLoop::Instance().Stop();
    CTimedEventQueue::DefaultOptions() = m_saved;
  }
  void Advance(uint64_t ms) { UiLoop::Instance().AdvanceBy(ms); }
  bool EngineMutexHeldHere() {
    CMutex& mutex = synth->GetEngineMutex();
    return std::async(std::launch::async, [&mutex] {
             if (!mutex.try_lock()) return true;
             mutex.unlock();
             return false;
           }).get();
  }

  CVirtualClock clock;

 private:
  CTimedEventQueue::Options m_saved;
  CWinApp m_app;
};

TEST_F(RedrawTest, InvalidateWaitsForTheTickOnlyWhileMidiInputIsDispatched) {
  auto* invalidate = Make<CInstDrawInvalidate>(132);
  ViewProbe* above = ProbeAbove(invalidate);
  bool held = false;
  for (int k = 0; k < 100; ++k) invalidate->L2R_TriggerId(NewId(), DrawInvalidatePins::In::kTrigger);
  EXPECT_EQ(above->wholeRedraws, 100);
  {
    CMidiInputActiveScope midi;
    for (int k = 0; k < 100; ++k) invalidate->L2R_TriggerId(NewId(), DrawInvalidatePins::In::kTrigger);
  }
  EXPECT_EQ(above->wholeRedraws, 100);
  Advance(10);
  EXPECT_EQ(above->wholeRedraws, 101);
  Advance(20);
  EXPECT_EQ(above->wholeRedraws, 101);

  // Immediate: at once even during MIDI input, under the engine mutex.
  FeedBool(invalidate, DrawInvalidatePins::In::kImmediate, true);
  EXPECT_TRUE(invalidate->IsImmediate());
  struct MutexWatch : ViewProbe {
    using ViewProbe::ViewProbe;
    std::function<void()> watch;
    void R2L_RedrawView(TriggerId id, int i) override {
      watch();
      ViewProbe::R2L_RedrawView(id, i);
    }
  };
  auto* watcher = new MutexWatch(module);
  module->GetContents()->AddChild(watcher);
  watcher->watch = [&] { held = EngineMutexHeldHere(); };
  Connect(watcher->AddOut(), invalidate->GetInput(0));
  {
    CMidiInputActiveScope midi;
    invalidate->L2R_TriggerId(NewId(), DrawInvalidatePins::In::kTrigger);
  }
  EXPECT_EQ(watcher->wholeRedraws, 1);
  EXPECT_TRUE(held);

  // While repaints are suspended requests are dropped and the status reads true.
  CInst* status = Make(477);
  EXPECT_FALSE(status->R2L_GetBoolean(NewId(), 0));
  CLink* immediate = invalidate->GetInput(DrawInvalidatePins::In::kImmediate)->GetLinks().front();
  immediate->Disconnect(true);
  delete immediate;
  EXPECT_FALSE(invalidate->IsImmediate());
  synth->RaiseSuspend();
  EXPECT_TRUE(status->R2L_GetBoolean(NewId(), 0));
  invalidate->L2R_TriggerId(NewId(), DrawInvalidatePins::In::kTrigger);
  synth->LowerSuspend();
  Advance(10);
  EXPECT_EQ(watcher->wholeRedraws, 1);
}

TEST_F(RedrawTest, DeferredAreaRequestCoversTheAreaThenAndNow) {
  auto* invalidate = Make<CInstDrawInvalidateArea>(131);
  ViewProbe* above = ProbeAbove(invalidate);
  ViewProbe* area = FeedArea(invalidate, DrawInvalidateAreaPins::In::kArea, {1, 1, 2, 2});
  invalidate->L2R_TriggerId(NewId(), DrawInvalidateAreaPins::In::kTrigger);
  ASSERT_EQ(above->redraws.size(), 1u);
  EXPECT_TRUE(RectIs(above->redraws[0], 1, 1, 2, 2));
  {
    CMidiInputActiveScope midi;
    invalidate->L2R_TriggerId(NewId(), DrawInvalidateAreaPins::In::kTrigger);
    area->area = Gdiplus::RectF(10, 5, 1, 1);  // moved before the tick
    invalidate->L2R_TriggerId(NewId(), DrawInvalidateAreaPins::In::kTrigger);  // pending: no change
  }
  EXPECT_EQ(above->redraws.size(), 1u);
  Advance(10);
  ASSERT_EQ(above->redraws.size(), 2u);
  EXPECT_TRUE(RectIs(above->redraws[1], 1, 1, 10, 5));
  // Without a current area the last kept area goes up again.
  area->hasArea = false;
  invalidate->L2R_TriggerId(NewId(), DrawInvalidateAreaPins::In::kTrigger);
  ASSERT_EQ(above->redraws.size(), 3u);
  EXPECT_TRUE(RectIs(above->redraws[2], 1, 1, 10, 5));
}

TEST_F(RedrawTest, LimiterPassesAtMostTwoTriggersPerTick) {
  auto* limiter = Make<CInstRedrawLimiter>(478);
  ViewProbe* sink = NewProbe();
  Connect(limiter->GetOutputAt(RedrawLimiterPins::Out::kTrigger), sink->AddIn(CT_Trigger));
  std::vector<size_t> perTick;
  for (int tick = 0; tick < 10; ++tick) {
    const size_t before = sink->triggers.size();
    for (int ms = 0; ms < 10; ++ms) {
      limiter->L2R_TriggerId(NewId(), 0);
      Advance(1);
    }
    perTick.push_back(sink->triggers.size() - before);
  }
  for (size_t n : perTick) EXPECT_LE(n, 2u);
  EXPECT_GE(sink->triggers.size(), 10u);
  // During MIDI input even the first waits for the tick. Between triggers nothing is timed.
  Advance(20);
  EXPECT_FALSE(IWindowsTicker10::Central().HasTimer());
  const size_t before = sink->triggers.size();
  {
    CMidiInputActiveScope midi;
    limiter->L2R_TriggerId(NewId(), 0);
  }
  EXPECT_EQ(sink->triggers.size(), before);
  Advance(10);
  EXPECT_EQ(sink->triggers.size(), before + 1);
  // While a program is applied every trigger passes at once.
  synth->GetRuntimeContext()->SetProgramChange(true);
  for (int k = 0; k < 5; ++k) limiter->L2R_TriggerId(NewId(), 0);
  synth->GetRuntimeContext()->SetProgramChange(false);
  EXPECT_EQ(sink->triggers.size(), before + 6);
}

}  // namespace
