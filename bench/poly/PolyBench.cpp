// Sixteen held voices (four processes) of a poly section: each a DSP code voice (phase
// accumulator saw, biquad low-pass, linear envelope) with a stage keeper and a sum end, run in
// 64-frame host blocks through a real engine; against the same voice in plain C++ looped over
// sixteen voices. Counters: ns_per_frame of the section, cpp_ns_per_frame of the C++ loop and
// their ratio (target: at most 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "audio/AudioPrimitives.h"
#include "audio/InstStreamEnvelope.h"
#include "audio/InstStreamPolyToMonoBase.h"
#include "audio/InstVoicesToPoly.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/Symbols303To1199.h"
#include "dsp/DspPrimitives.h"
#include "dsp/InstStreamCode.h"
#include "dsp/MultiLineStateData.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/synth/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/synth/TimedEventQueue.h"

namespace {

constexpr int kBlock = 64;
constexpr int kVoices = 16;
constexpr float kB0 = 0.0675f, kB1 = 0.135f, kB2 = 0.0675f, kA1 = -1.143f, kA2 = 0.4128f;

const char kVoice[] =
    "polyin freq, vel;\npolyboolin gate;\npolyout y;\npolyboolout done;\n"
    "float phase, env, up, down, saw, lp, x1, x2, y1, y2;\n"
    "float b0 = 0.0675, b1 = 0.135, b2 = 0.0675, a1 = -1.143, a2 = 0.4128;\n"
    "stage(0) { up = 1 / (0.005 * 44100); down = 1 / (0.02 * 44100); }\n"
    "phase = phase + freq * 0.5;\nphase = phase >= 1 ? phase - 1 : phase;\n"
    "saw = phase * 2 - 1;\n"
    "lp = b0 * saw + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;\n"
    "x2 = x1;\nx1 = saw;\ny2 = y1;\ny1 = lp;\n"
    "env = gate ? env + up : env - down;\nenv = env > 1 ? 1 : env;\nenv = env < 0 ? 0 : env;\n"
    "y = lp * env * 0.25 * vel;\ndone = env <= 0;\n";
const char kJoin[] = "polyin a, stage;\npolyout o;\no = a + stage * 0;\n";

// The same voice in C++.
struct SVoice {
  float freq = 0, vel = 1, phase = 0, env = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  bool gate = true;
  float Run() {
    const float up = 1.0f / (0.005f * 44100.0f), down = 1.0f / (0.02f * 44100.0f);
    phase += freq * 0.5f;
    if (phase >= 1.0f) phase -= 1.0f;
    const float saw = phase * 2.0f - 1.0f;
    const float lp = kB0 * saw + kB1 * x1 + kB2 * x2 - kA1 * y1 - kA2 * y2;
    x2 = x1;
    x1 = saw;
    y2 = y1;
    y1 = lp;
    env = gate ? env + up : env - down;
    env = env > 1.0f ? 1.0f : env < 0.0f ? 0.0f : env;
    return lp * env * 0.25f * vel;
  }
};

double CppNsPerFrame() {
  std::vector<SVoice> voices(kVoices);
  for (int v = 0; v < kVoices; ++v) voices[static_cast<size_t>(v)].freq = (220.0f + 20.0f * static_cast<float>(v)) / 22050.0f;
  std::vector<float> out(kBlock);
  const int blocks = 20000;
  const auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < blocks; ++b) {
    for (int k = 0; k < kBlock; ++k) {
      float sum = 0;
      for (SVoice& v : voices) sum += v.Run();
      out[static_cast<size_t>(k)] = sum;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return ns / (static_cast<double>(blocks) * kBlock);
}

CInstStreamCode* AddCode(CSynth& synth, CInstCustom* root, const char* text) {
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(154, &synth, root, 20, 10));
  if (!code) return nullptr;
  root->GetContents()->AddChild(code);
  CMultiLineStateData state;
  state.text = text;
  code->SetStateData(&state);
  return code->HasError() ? nullptr : code;
}

void SixteenHeldVoices(benchmark::State& state) {
  CTimedEventQueue::DefaultOptions().tickThread = false;
  SetRunMode(ERunMode::Vst2Plugin);
  RegisterUpperPrimitiveSymbols();
  RegisterAudioPrimitives();
  RegisterDspPrimitives();
  CSynth synth;
  CInstCustom* root = synth.GetRootModule();
  synth.AttachVstAudioOutput(SVstChannelLink{}, "Out");
  auto* head = new CInstVoicesToPoly(610, &synth, root, 10, 10);
  root->GetContents()->AddChild(head);
  CInstStreamCode* voice = AddCode(synth, root, kVoice);
  CInstStreamCode* join = AddCode(synth, root, kJoin);
  CInst* envelope = CreatePrimitive(481, &synth, root, 30, 10);
  CInst* sum = CreatePrimitive(8, &synth, root, 40, 10);
  if (!voice || !join || !envelope || !sum) {
    state.SkipWithError("a part of the section is missing");
    return;
  }
  root->GetContents()->AddChild(envelope);
  root->GetContents()->AddChild(sum);
  root->LinkChildren(head, VoicesToPolyPins::Out::kFrequency, voice, 0);
  root->LinkChildren(head, VoicesToPolyPins::Out::kVelocity, voice, 1);
  root->LinkChildren(head, VoicesToPolyPins::Out::kGate, voice, 2);
  root->LinkChildren(voice, 2, envelope, StreamEnvelopePins::In::kDone);
  root->LinkChildren(voice, 1, join, 0);
  root->LinkChildren(envelope, StreamEnvelopePins::Out::kStage, join, 1);
  root->LinkChildren(join, 1, sum, PolyToMonoPins::In::kPoly);
  root->LinkChildren(sum, PolyToMonoPins::Out::kMono, dynamic_cast<CInst*>(synth.GetAudio().GetVstOutput()), 0);
  synth.CompileAndInitStreams();
  for (int v = 0; v < kVoices; ++v) head->L2R_VoiceNew(0, v + 1, 48 + v, 100, 0, nullptr, 0);
  if (head->Processes().Active().size() != 4) {
    state.SkipWithError("the voices did not take four processes");
    return;
  }
  std::vector<float> out(kBlock);
  float* outputs[1] = {out.data()};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    synth.ProcessVstBlock(nullptr, outputs, 0, kBlock, true);
    benchmark::DoNotOptimize(out.data());
  }
  const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double poly = elapsed / (static_cast<double>(state.iterations()) * kBlock);
  const double cpp = CppNsPerFrame();
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["cpp_ns_per_frame"] = cpp;
  state.counters["ratio_to_cpp"] = cpp > 0 ? poly / cpp : 0.0;
}
BENCHMARK(SixteenHeldVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
