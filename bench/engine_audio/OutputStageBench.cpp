// The output stage on the host road against the bare program runner: a two-channel pass-through
// in DSP code, run in 64-frame host blocks through a real engine (host input component, code
// component, output stage storing each frame into the host's buffers), and the same DSP code run
// 64 frames at a time by the program runner. Both report ns_per_frame; their difference is what
// the stage adds per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "dsp/translator/DspProgramRunner.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEventQueue.h"
#include "plugin/classes/SystemStart.h"

namespace {

constexpr int kBlock = 64;
const char kPassThrough[] = "streamin a, b; streamout c, d;\nc = a;\nd = b;\n";

void HostBlockThroughOutputStage(benchmark::State& state) {
  CTimedEventQueue::DefaultOptions().tickThread = false;
  StartSystem(kSystemClasses);
  CSynth synth;
  CInstCustom* root = synth.GetRootModule();
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(154, &synth, root, 20, 10));
  if (!code) {
    state.SkipWithError("no code component");
    return;
  }
  root->GetContents()->AddChild(code);
  CMultiLineStateData text;
  text.text = kPassThrough;
  code->SetStateData(&text);
  for (int c = 0; c < 2; ++c) {
    synth.AttachVstAudioInput(SVstChannelLink{}, "In");
    synth.AttachVstAudioOutput(SVstChannelLink{code, c + 1}, "Out");
  }
  CInst* input = dynamic_cast<CInst*>(synth.GetAudio().GetVstInput());
  for (int c = 0; c < 2; ++c) root->LinkChildren(input, c, code, c);
  synth.CompileAndInitStreams();
  std::vector<float> in[2], out[2];
  float* inputs[2];
  float* outputs[2];
  for (int c = 0; c < 2; ++c) {
    in[c].assign(kBlock, 0.25f * static_cast<float>(c + 1));
    out[c].assign(kBlock, 0.0f);
    inputs[c] = in[c].data();
    outputs[c] = out[c].data();
  }
  for (auto _ : state) {
    synth.GetAudio().ProcessVstBlock(inputs, outputs, 0, kBlock, true);
    benchmark::DoNotOptimize(out[1][kBlock - 1]);
  }
  if (out[1][kBlock - 1] != 0.5f) state.SkipWithError("the pass-through did not pass");
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(HostBlockThroughOutputStage);

void BareRunnerSameProgram(benchmark::State& state) {
  CDspProgramRunner runner;
  if (!runner.LoadDsp(kPassThrough)) {
    state.SkipWithError("the program does not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(runner.RunFrames(kBlock));
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BareRunnerSameProgram);

}  // namespace
