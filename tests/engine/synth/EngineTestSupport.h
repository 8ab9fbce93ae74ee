#pragma once
// Helpers of the engine tests: a virtual millisecond clock, a recording queue owner and timed
// events that record when they run.
// The thread sanitizer pass of scripts/test.sh runs these tests too (the tick-versus-block
// hand-over among them).
#include <atomic>
#include <functional>
#include <vector>

#include "engine/core/Inst.h"
#include "engine/synth/TimedEventBase.h"
#include "engine/synth/TimedEventQueue.h"

class CVirtualClock : public ITimedEventClock {
 public:
  uint32_t NowMs() override { return now.load(); }
  void Advance(uint32_t ms) { now += ms; }
  std::atomic<uint32_t> now{5000};
};

class CRecordingOwner : public ITimedEventQueueOwner {
 public:
  struct Render {
    int first;
    int count;
  };
  float GetSampleRate() const override { return sampleRate; }
  bool IsMuted() const override { return muted; }
  void RenderAudio(float**, int first, int count, bool) override {
    renders.push_back({first, count});
    framesRendered += count;
  }
  IBlockOutputStage* GetAsioOutputStage() override { return asio; }
  IBlockOutputStage* GetDirectSoundOutputStage() override { return directSound; }
  void NotifyBlockStart(int) override { calls.push_back("start"); }
  void NotifyBlockEventsDone(int) override { calls.push_back("events done"); }
  void CollectFinishedPolyVoices() override { ++collects; }
  void FlushViewRedraws() override { ++flushes; }
  bool HaltRunawayComponent(CInst* inst) override {
    halted.push_back(inst);
    return true;
  }

  float sampleRate = 1000.0f;  // 1 ms per frame keeps times exact
  bool muted = false;
  std::vector<Render> renders;
  int framesRendered = 0;
  IBlockOutputStage* asio = nullptr;
  IBlockOutputStage* directSound = nullptr;
  std::vector<std::string> calls;
  int collects = 0;
  int flushes = 0;
  std::vector<CInst*> halted;
};

// An event that calls its action when it runs.
class CActionEvent : public CTimedEventBase {
 public:
  CActionEvent(double time, std::function<void()> action, CInst* target = nullptr)
      : CTimedEventBase(target, time), m_action(std::move(action)) {}
  ~CActionEvent() override {
    if (destroyed) ++*destroyed;
  }
  void Execute() override {
    if (m_action) m_action();
  }
  int* destroyed = nullptr;

 private:
  std::function<void()> m_action;
};

// Options of a queue driven by hand on a virtual clock.
inline CTimedEventQueue::Options ManualOptions(CVirtualClock* clock) {
  CTimedEventQueue::Options o;
  o.clock = clock;
  o.tickThread = false;
  return o;
}
