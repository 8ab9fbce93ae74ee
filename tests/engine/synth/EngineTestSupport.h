#pragma once
// Helpers of the engine tests: a virtual millisecond clock, a recording queue owner and renderer,
// timed events that record when they run, and host blocks run the way the plug-in runs them.
// The thread sanitizer pass of scripts/test.sh runs these tests too (the tick-versus-block
// hand-over among them).
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/component/Inst.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/component/TimedEventBase.h"
#include "engine/runtime/TimedEventQueue.h"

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

// Renders a block's stretches into the owner's record; the one-frame steps before due events
// only while the owner is not muted, as a host block does.
class CRecordingRenderer : public IBlockRenderer {
 public:
  explicit CRecordingRenderer(CRecordingOwner& owner) : m_owner(owner) {}
  bool RendersStep() override { return !m_owner.muted; }
  void RenderFrames(int first, int count) override {
    m_owner.renders.push_back({first, count});
    m_owner.framesRendered += count;
  }

 private:
  CRecordingOwner& m_owner;
};

// A host block of the recording owner's queue (the caller holds the audio lock).
inline void RunRecordedBlock(CTimedEventQueue& queue, CRecordingOwner& owner, int frames) {
  CRecordingRenderer renderer(owner);
  queue.RunBlock(frames, renderer);
}

// The plug-in's audio output component reduced to a compiled stage that writes silence.
class CSilentVstOutput : public IVstStreamOutput, public IAudioOutputProcessing {
 public:
  CInst* AsInst() override { return nullptr; }
  int AppendChannel(const CString&) override { return 0; }
  int GetChannelCount() override { return 2; }
  IAudioOutputProcessing* GetOutputStage() override { return this; }
  void SetOutputs(float** outputs, bool) override { m_outputs = outputs; }
  CMonoSoundProcess* GetSoundProcess() override { return nullptr; }
  bool IsReady() override { return true; }
  void CompileAndInit() override {}
  void InitData(TriggerId) override {}
  int64_t GetSamplePosition() override { return m_position; }
  void RunInitCode() override {}
  void RunFrames(int first, int count, int channels) override {
    for (int c = 0; m_outputs && c < channels; ++c)
      std::memset(m_outputs[c] + first, 0, sizeof(float) * static_cast<size_t>(count));
    m_position += count;
  }

 private:
  float** m_outputs = nullptr;
  int64_t m_position = 0;
};

// Host blocks of an engine for as long as this lives: a silent output component is attached,
// and each block goes through the engine's audio as the plug-in hands it over.
class CHostBlocks {
 public:
  explicit CHostBlocks(CSynth& engine) : m_engine(engine) { m_engine.GetAudio().SetVstOutput(&m_output); }
  ~CHostBlocks() { m_engine.GetAudio().ClearVstOutput(&m_output); }
  CHostBlocks(const CHostBlocks&) = delete;
  CHostBlocks& operator=(const CHostBlocks&) = delete;
  void Run(int frames) {
    m_left.assign(static_cast<size_t>(frames), 0.0f);
    m_right.assign(static_cast<size_t>(frames), 0.0f);
    float* outputs[2] = {m_left.data(), m_right.data()};
    m_engine.GetAudio().ProcessVstBlock(nullptr, outputs, 0, frames, true);
  }

 private:
  CSynth& m_engine;
  CSilentVstOutput m_output;
  std::vector<float> m_left, m_right;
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
