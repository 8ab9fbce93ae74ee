// Cost of one empty 64-frame host block: the engine's own overhead per block (audio lock, the
// timed-event queue run, registries) with an output stage that renders nothing.
#include <benchmark/benchmark.h>

#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"

namespace {

class CEmptyOutput : public IAudioOutputProcessing, public IVstStreamOutput {
 public:
  CMonoSoundProcess* GetSoundProcess() override { return nullptr; }
  bool IsReady() override { return true; }
  void CompileAndInit() override {}
  void InitData(TriggerId) override {}
  int64_t GetSamplePosition() override { return 0; }
  void RunInitCode() override {}
  void RunFrames(int, int count, int) override { benchmark::DoNotOptimize(count); }
  CInst* AsInst() override { return nullptr; }
  int AppendChannel(const CString&) override { return 0; }
  int GetChannelCount() override { return 2; }
  IAudioOutputProcessing* GetOutputStage() override { return this; }
  void SetOutputs(float**, bool) override {}
};

void EmptyHostBlock(benchmark::State& state) {
  CTimedEventQueue::DefaultOptions().tickThread = false;
  CSynth synth;
  CEmptyOutput output;
  synth.GetAudio().SetVstOutput(&output);
  synth.CompileAndInitStreams();
  float left[64] = {}, right[64] = {};
  float* outputs[2] = {left, right};
  for (auto _ : state) synth.GetAudio().ProcessVstBlock(nullptr, outputs, 0, 64, true);
  synth.GetAudio().ClearVstOutput(&output);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EmptyHostBlock);

}  // namespace
