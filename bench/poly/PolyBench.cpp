// Sixteen held voices (four processes) of a poly section, run in 64-frame host blocks through a
// real engine: each voice (phase accumulator saw, biquad low-pass, linear envelope) with a stage
// keeper and a sum end, built once as DSP code and once from the stream primitives; against the
// same voice in plain C++ looped over sixteen voices. Counters (thread CPU time): ns_per_frame of
// the section, cpp_ns_per_frame of the C++ loop and their ratio (target: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "asm/run/WaveTables.h"
#include "audio/primitives/InstStreamConvert.h"
#include "audio/poly/InstStreamEnvelope.h"
#include "audio/primitives/InstStreamFilter.h"
#include "audio/primitives/InstStreamMath.h"
#include "audio/primitives/InstStreamOsc.h"
#include "audio/poly/InstStreamPolyToMonoBase.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEventQueue.h"
#include "plugin/classes/SystemStart.h"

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

// CPU time of the calling thread: both sides are measured alike on a busy machine.
double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double CppNsPerFrame() {
  std::vector<SVoice> voices(kVoices);
  for (int v = 0; v < kVoices; ++v) voices[static_cast<size_t>(v)].freq = (220.0f + 20.0f * static_cast<float>(v)) / 22050.0f;
  std::vector<float> out(kBlock);
  const int blocks = 20000;
  const double start = ThreadCpuNs();
  for (int b = 0; b < blocks; ++b) {
    for (int k = 0; k < kBlock; ++k) {
      float sum = 0;
      for (SVoice& v : voices) sum += v.Run();
      out[static_cast<size_t>(k)] = sum;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double ns = ThreadCpuNs() - start;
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

// Constant poly streams for the primitive voice: cutoff, resonance, glide length in frames and
// output gain, written into their output slots every frame.
class CConstants : public CInstStreamBase {
 public:
  enum : int { kCutoff, kResonance, kGlideLength, kGain, kCount };
  CConstants(CSynth* synth, CInstCustom* parent) : CInstStreamBase(0, synth, parent, 0, 0) {
    for (int k = 0; k < kCount; ++k) {
      Outputs().push_back(new CConnectorOut(this, static_cast<int16_t>(k), 4, static_cast<int16_t>(2 * k + 1)));
      Outputs().back()->SetDataType(CT_Poly);
    }
    if (!UseCachedCode("BenchPolyConstants"))
      SetCode("BenchPolyConstants",
              "streamout out0;streamout out1;streamout out2;streamout out3;"
              "float c0=0.2;float c1=0.707;float c2=256;float c3=0.25;"
              "movaps xmm0,c0;movaps out0,xmm0;movaps xmm0,c1;movaps out1,xmm0;"
              "movaps xmm0,c2;movaps out2,xmm0;movaps xmm0,c3;movaps out3,xmm0;");
  }
};

struct SSection {
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
  CInstVoicesToPoly* head = nullptr;
  CInst* output = nullptr;
};

void PrepareEngine(SSection& s) {
  CTimedEventQueue::DefaultOptions().tickThread = false;
  SetRunMode(ERunMode::Vst2Plugin);
  StartSystem(kSystemClasses);
  // The oscillator and the coefficient generator read the process's tables, filled up front.
  WaveTableMemoryOnly = true;
  SetWaveTablesFilledInBackground(false);
  s.synth = std::make_unique<CSynth>();
  s.root = s.synth->GetRootModule();
  s.synth->AttachVstAudioOutput(SVstChannelLink{}, "Out");
  s.output = dynamic_cast<CInst*>(s.synth->GetAudio().GetVstOutput());
  s.head = new CInstVoicesToPoly(610, s.synth.get(), s.root, 10, 10);
  s.root->GetContents()->AddChild(s.head);
}

CInst* AddPrimitive(SSection& s, int typeId) {
  CInst* inst = CreatePrimitive(typeId, s.synth.get(), s.root, 30, 10);
  if (inst) s.root->GetContents()->AddChild(inst);
  return inst;
}

// The voice as DSP code, its stage keeper joined into the voice, the sum end.
bool BuildCodeVoices(SSection& s) {
  CInstStreamCode* voice = AddCode(*s.synth, s.root, kVoice);
  CInstStreamCode* join = AddCode(*s.synth, s.root, kJoin);
  CInst* envelope = AddPrimitive(s, 481);
  CInst* sum = AddPrimitive(s, 8);
  if (!voice || !join || !envelope || !sum || !s.output) return false;
  CInstCustom* root = s.root;
  root->LinkChildren(s.head, VoicesToPolyPins::Out::kFrequency, voice, 0);
  root->LinkChildren(s.head, VoicesToPolyPins::Out::kVelocity, voice, 1);
  root->LinkChildren(s.head, VoicesToPolyPins::Out::kGate, voice, 2);
  root->LinkChildren(voice, 2, envelope, StreamEnvelopePins::In::kDone);
  root->LinkChildren(voice, 1, join, 0);
  root->LinkChildren(envelope, StreamEnvelopePins::Out::kStage, join, 1);
  root->LinkChildren(join, 1, sum, PolyToMonoPins::In::kPoly);
  root->LinkChildren(sum, PolyToMonoPins::Out::kMono, s.output, 0);
  return true;
}

// The voice from stream primitives: saw -> biquad with the coefficient generator; a linear
// envelope that glides to the velocity while the gate is on, "done" when it is back at 0; the
// stage keeper, whose fast-release mask silences the voice; the sum end.
bool BuildPrimitiveVoices(SSection& s) {
  auto* constants = new CConstants(s.synth.get(), s.root);
  s.root->GetContents()->AddChild(constants);
  CInst* saw = AddPrimitive(s, 27);
  CInst* coefs = AddPrimitive(s, 41);
  CInst* biquad = AddPrimitive(s, 40);
  CInst* target = AddPrimitive(s, 1139);  // select: velocity while the gate is on, else 0
  CInst* glide = AddPrimitive(s, 533);
  CInst* done = AddPrimitive(s, 319);     // envelope <= 0
  CInst* envelope = AddPrimitive(s, 481);
  CInst* shape = AddPrimitive(s, 20);     // filtered saw x envelope
  CInst* gain = AddPrimitive(s, 20);      // x 0.25
  CInst* cut = AddPrimitive(s, 1139);     // 0 where the stage keeper sets fast release
  CInst* sum = AddPrimitive(s, 8);
  for (CInst* part : {saw, coefs, biquad, target, glide, done, envelope, shape, gain, cut, sum})
    if (!part) return false;
  if (!s.output || !constants->GetCode()) return false;
  CInstCustom* root = s.root;
  root->LinkChildren(s.head, VoicesToPolyPins::Out::kFrequency, saw, kOscFrequencyIn);
  root->LinkChildren(saw, kOscOut, biquad, kBiquadIn);
  root->LinkChildren(constants, CConstants::kCutoff, coefs, kCoefsCutoffIn);
  root->LinkChildren(constants, CConstants::kResonance, coefs, kCoefsQIn);
  root->LinkChildren(coefs, kCoefsB0Out, biquad, kBiquadB0);
  root->LinkChildren(coefs, kCoefsB1Out, biquad, kBiquadB1);
  root->LinkChildren(coefs, kCoefsB2Out, biquad, kBiquadB2);
  root->LinkChildren(coefs, kCoefsA1Out, biquad, kBiquadA1);
  root->LinkChildren(coefs, kCoefsA2Out, biquad, kBiquadA2);
  root->LinkChildren(s.head, VoicesToPolyPins::Out::kGate, target, kSelectConditionIn);
  root->LinkChildren(s.head, VoicesToPolyPins::Out::kVelocity, target, kSelectTrueIn);
  root->LinkChildren(target, kSelectOut, glide, kGlideTargetIn);
  root->LinkChildren(constants, CConstants::kGlideLength, glide, kGlideLengthIn);
  root->LinkChildren(glide, kGlideOut, done, kStreamMathIn0);
  root->LinkChildren(done, kStreamMathOut0, envelope, StreamEnvelopePins::In::kDone);
  root->LinkChildren(biquad, kBiquadOut, shape, kStreamMathIn0);
  root->LinkChildren(glide, kGlideOut, shape, kStreamMathIn1);
  root->LinkChildren(shape, kStreamMathOut0, gain, kStreamMathIn0);
  root->LinkChildren(constants, CConstants::kGain, gain, kStreamMathIn1);
  root->LinkChildren(envelope, StreamEnvelopePins::Out::kFastRelease, cut, kSelectConditionIn);
  root->LinkChildren(gain, kStreamMathOut0, cut, kSelectFalseIn);
  root->LinkChildren(cut, kSelectOut, sum, PolyToMonoPins::In::kPoly);
  root->LinkChildren(sum, PolyToMonoPins::Out::kMono, s.output, 0);
  return true;
}

// Sixteen held voices in four processes, timed over 64-frame host blocks once they sound.
void RunHeldVoices(benchmark::State& state, bool (*build)(SSection&)) {
  SSection s;
  PrepareEngine(s);
  if (!build(s)) {
    state.SkipWithError("a part of the section is missing");
    return;
  }
  s.synth->CompileAndInitStreams();
  for (int v = 0; v < kVoices; ++v) s.head->L2R_VoiceNew(0, v + 1, 48 + v, 100, 0, nullptr, 0);
  if (s.head->Processes().Active().size() != 4) {
    state.SkipWithError("the voices did not take four processes");
    return;
  }
  std::vector<float> out(kBlock);
  float* outputs[1] = {out.data()};
  float loudest = 0;
  for (int b = 0; b < 16; ++b) {
    s.synth->GetAudio().ProcessVstBlock(nullptr, outputs, 0, kBlock, true);
    for (float v : out) loudest = std::max(loudest, std::fabs(v));
  }
  if (!(loudest > 0.0f)) {
    state.SkipWithError("the section is silent");
    return;
  }
  const double start = ThreadCpuNs();
  for (auto _ : state) {
    s.synth->GetAudio().ProcessVstBlock(nullptr, outputs, 0, kBlock, true);
    benchmark::DoNotOptimize(out.data());
  }
  const double elapsed = ThreadCpuNs() - start;
  const double poly = elapsed / (static_cast<double>(state.iterations()) * kBlock);
  const double cpp = CppNsPerFrame();
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] = poly;
  state.counters["cpp_ns_per_frame"] = cpp;
  state.counters["ratio_to_cpp"] = cpp > 0 ? poly / cpp : 0.0;
}

void SixteenHeldVoices(benchmark::State& state) { RunHeldVoices(state, BuildCodeVoices); }
BENCHMARK(SixteenHeldVoices)->Unit(benchmark::kMicrosecond);

void SixteenHeldVoicesFromPrimitives(benchmark::State& state) { RunHeldVoices(state, BuildPrimitiveVoices); }
BENCHMARK(SixteenHeldVoicesFromPrimitives)->Unit(benchmark::kMicrosecond);

}  // namespace
