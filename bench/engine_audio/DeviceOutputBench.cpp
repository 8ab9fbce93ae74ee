// The device output stages (DirectSound, ASIO) against the bare program runner: a code component
// whose two outputs are constants feeds the output component, whose stage runs 64 frames at a
// time into the component's device buffers. The bare runner runs the same DSP code 64 frames at a
// time. All report ns_per_frame; the difference is what a device output's stage adds per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "audio/AudioPrimitives.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/Symbols303To1199.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/DspPrimitives.h"
#include "dsp/translator/DspProgramRunner.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

namespace {

constexpr int kBlock = 64;
const char kConstants[] = "streamout c, d;\nc = 0.25;\nd = 0.5;\n";

// The engine, the code component and the output component of type typeId, its first two inputs
// linked to the code's outputs and its stage compiled; null output when something is missing.
struct SDeviceRig {
  CSynth synth;
  CInstDeviceOutputBase* out = nullptr;

  explicit SDeviceRig(int typeId) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    RegisterUpperPrimitiveSymbols();
    RegisterAudioPrimitives();
    RegisterDspPrimitives();
    CInstCustom* root = synth.GetRootModule();
    auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(154, &synth, root, 20, 10));
    CInst* device = CreatePrimitive(typeId, &synth, root, 60, 10);
    if (!code || !device) return;
    root->GetContents()->AddChild(code);
    root->GetContents()->AddChild(device);
    CMultiLineStateData text;
    text.text = kConstants;
    code->SetStateData(&text);
    if (device->GetInputCount() == 0) {
      // The ASIO output without a driver: two channel inputs as a stored record gives them.
      CMemFile file;
      {
        CArchive ar(&file, CArchive::store);
        ar << 12.0f << 8.0f << int32_t{-1} << int32_t{2};
        ar.Close();
      }
      const std::vector<uint8_t> bytes = file.Bytes();
      CMemFile in(bytes.data(), bytes.size());
      CArchive ar(&in, CArchive::load);
      device->LoadState(ar, 161);
    }
    if (device->GetInputCount() < 2) return;
    for (int c = 0; c < 2; ++c) root->LinkChildren(code, c + 1, device, c);
    out = dynamic_cast<CInstDeviceOutputBase*>(device);
    if (out) out->CompileAndInit();
  }
};

void Report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DirectSoundOutputStage(benchmark::State& state) {
  SDeviceRig rig(169);
  auto* out = dynamic_cast<CInstStreamDirectSoundOut*>(rig.out);
  if (!out || !out->IsReady()) {
    state.SkipWithError("no DirectSound output stage");
    return;
  }
  for (auto _ : state) out->RunFrames(0, kBlock, 2);
  int16_t samples[2 * kBlock] = {};
  out->ConvertOutputSamples(samples, kBlock);
  if (samples[2 * kBlock - 1] != 16383) state.SkipWithError("the constants did not arrive");
  Report(state);
}
BENCHMARK(DirectSoundOutputStage);

void AsioOutputStage(benchmark::State& state) {
  SDeviceRig rig(160);
  auto* out = dynamic_cast<CInstStreamAsioOut*>(rig.out);
  if (!out || !out->IsReady()) {
    state.SkipWithError("no ASIO output stage");
    return;
  }
  for (auto _ : state) out->RunFrames(0, kBlock, 2);
  std::vector<float> left(kBlock), right(kBlock);
  float* channels[2] = {left.data(), right.data()};
  out->ReadOutputBuffers(channels, 2, kBlock);
  if (right[kBlock - 1] != 0.5f) state.SkipWithError("the constants did not arrive");
  Report(state);
}
BENCHMARK(AsioOutputStage);

void BareRunnerConstants(benchmark::State& state) {
  CDspProgramRunner runner;
  if (!runner.LoadDsp(kConstants)) {
    state.SkipWithError("the program does not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(runner.RunFrames(kBlock));
  Report(state);
}
BENCHMARK(BareRunnerConstants);

}  // namespace
