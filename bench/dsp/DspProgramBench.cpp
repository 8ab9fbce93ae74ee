// Four DSP programs, each run through the program runner's captured frame loop (the loop of
// twdsp run: stretches of frames through the stretch entry, lane 0 of each output captured) and
// as a C++ twin that does the same work per frame, side by side. The DSP programs use their four
// lanes for four oscillators, voices or parallel chains; the C++ twins keep four of each too.
//   (a) W1: 64 sine oscillators read from the sine table, phases wrapped by compare and subtract
//   (b) W2: int LCG noise through 32 one-pole low-pass filters in series
//   (c) W3: the same noise through 16 direct-form-I biquads in series
//   (d) W4: 64 naive saws, each through a one-pole low-pass and a linear decay envelope, summed
// Each benchmark reports ns_per_frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "asm/run/WaveTables.h"
#include "dsp/translator/DspProgramRunner.h"

namespace {

constexpr int kFrames = 4096;  // frames per runner call, as twdsp run
constexpr int kOscillatorVars = 16;
constexpr int kOnePoles = 32;
constexpr int kBiquads = 16;
constexpr int kVoiceVars = 16;

std::string Format(const char* format, int a, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Per-lane start values of a float variable, set in the init stage.
std::string LaneInit(const std::string& name, const std::array<float, 4>& values) {
  std::string text;
  for (int lane = 0; lane < 4; ++lane) {
    char line[96];
    std::snprintf(line, sizeof line, "%s{%d} = %.9g; ", name.c_str(), lane, values[lane]);
    text += line;
  }
  return text;
}

float Increment(int oscillator) { return 0.001f + 0.0007f * static_cast<float>(oscillator); }

// ----- the DSP programs ---------------------------------------------------------------------------

std::string OscillatorCode() {
  std::string decl = "streamout out;\nfloat acc";
  std::string init, body = "acc = 0;\n";
  for (int v = 0; v < kOscillatorVars; ++v) {
    decl += Format(", p%d, i%d", v, v);
    init += LaneInit(Format("i%d", v), {Increment(4 * v), Increment(4 * v + 1), Increment(4 * v + 2),
                                        Increment(4 * v + 3)});
    body += Format("p%d = p%d + i", v, v) + Format("%d;\n", v);
    body += Format("p%d = p%d >= 1 ? ", v, v) + Format("p%d - 1 : p%d;\n", v, v);
    body += Format("acc = acc + sin1(p%d);\n", v);
  }
  return decl + ";\nstage(0) { " + init + "}\n" + body + "out = acc(0) + acc(1) + acc(2) + acc(3);\n";
}

// Four LCG noise generators (one per lane) with their own seeds.
const char kNoiseDecl[] = "int seed;\nfloat noise;\n";
const char kNoiseInit[] = "seed{0} = 1; seed{1} = 2; seed{2} = 3; seed{3} = 4; ";
const char kNoiseStep[] = "seed = seed * 1664525 + 1013904223;\nnoise = float(seed) * 4.656612873e-10;\n";
// The same generator with the multiply written as shifts and adds (1664525 = 0x19660D). The
// variants show what the packed int multiply costs against plain shifts and adds.
const char kShiftAddNoiseStep[] =
    "seed = seed + (seed << 2) + (seed << 3) + (seed << 9) + (seed << 10) + (seed << 13) + (seed << 14) +"
    " (seed << 16) + (seed << 19) + (seed << 20) + 1013904223;\n"
    "noise = float(seed) * 4.656612873e-10;\n";

std::string OnePoleCode(const char* noiseStep = kNoiseStep) {
  std::string code = std::string("streamout out;\n") + kNoiseDecl + "float k = 0.2";
  for (int s = 0; s < kOnePoles; ++s) code += Format(", z%d", s);
  code += std::string(";\nstage(0) { ") + kNoiseInit + "}\n" + noiseStep;
  for (int s = 0; s < kOnePoles; ++s) {
    const std::string in = s == 0 ? std::string("noise") : Format("z%d", s - 1);
    code += Format("z%d = z%d + k * (", s, s) + in + Format(" - z%d);\n", s);
  }
  return code + Format("out = z%d;\n", kOnePoles - 1);
}

// A low-pass biquad near 2 kHz at 48 kHz (Butterworth), a1 and a2 already negated.
constexpr float kB0 = 0.01440144f, kB1 = 0.02880288f, kB2 = 0.01440144f, kA1 = 1.63299316f, kA2 = -0.69059892f;

std::string BiquadCode(const char* noiseStep = kNoiseStep) {
  char coefficients[256];
  std::snprintf(coefficients, sizeof coefficients, "float b0 = %.9g, b1 = %.9g, b2 = %.9g, a1 = %.9g, a2 = %.9g",
                kB0, kB1, kB2, kA1, kA2);
  std::string code = std::string("streamout out;\n") + kNoiseDecl + coefficients;
  for (int s = 0; s <= kBiquads; ++s) code += Format(", x%d, xa%d", s, s) + Format(", xb%d", s);
  code += std::string(";\nstage(0) { ") + kNoiseInit + "}\n" + noiseStep + "x0 = noise;\n";
  // Stage s filters x(s) (its history xa(s), xb(s)) into x(s+1), whose history is the output
  // history of stage s.
  for (int s = 0; s < kBiquads; ++s) {
    const int o = s + 1;
    code += Format("x%d = b0 * x%d", o, s) + Format(" + b1 * xa%d + b2 * xb%d", s, s) +
            Format(" + a1 * xa%d + a2 * xb%d;\n", o, o);
    code += Format("xb%d = xa%d; ", s, s) + Format("xa%d = x%d;\n", s, s);
  }
  code += Format("xb%d = xa%d; ", kBiquads, kBiquads) + Format("xa%d = x%d;\n", kBiquads, kBiquads);
  return code + Format("out = x%d;\n", kBiquads);
}

constexpr float kLowPass = 0.3f, kDecay = 0.00002f;

float VoiceIncrement(int voice) { return 0.002f + 0.00031f * static_cast<float>(voice); }
float VoiceEnvelope(int voice) { return 1.0f - 0.011f * static_cast<float>(voice); }

std::string VoiceCode() {
  char constants[96];
  std::snprintf(constants, sizeof constants, "float k = %.9g, decay = %.9g, acc", kLowPass, kDecay);
  std::string decl = std::string("streamout out;\n") + constants;
  std::string init, body = "acc = 0;\n";
  for (int v = 0; v < kVoiceVars; ++v) {
    decl += Format(", p%d, i%d", v, v) + Format(", l%d, e%d", v, v);
    init += LaneInit(Format("i%d", v), {VoiceIncrement(4 * v), VoiceIncrement(4 * v + 1), VoiceIncrement(4 * v + 2),
                                        VoiceIncrement(4 * v + 3)});
    init += LaneInit(Format("e%d", v), {VoiceEnvelope(4 * v), VoiceEnvelope(4 * v + 1), VoiceEnvelope(4 * v + 2),
                                        VoiceEnvelope(4 * v + 3)});
    body += Format("p%d = p%d + i", v, v) + Format("%d;\n", v);
    body += Format("p%d = p%d >= 1 ? ", v, v) + Format("p%d - 1 : p%d;\n", v, v);
    body += Format("l%d = l%d + k * (", v, v) + Format("p%d * 2 - 1 - l%d);\n", v, v);
    body += Format("e%d = max(e%d - decay, 0);\n", v, v);
    body += Format("acc = acc + l%d * e%d;\n", v, v);
  }
  return decl + ";\nstage(0) { " + init + "}\n" + body + "out = acc(0) + acc(1) + acc(2) + acc(3);\n";
}

// Seconds per frame, shown in ns.
void SetFrameCounter(benchmark::State& state) {
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ----- the C++ twins: one frame per call, the value the DSP program writes to its output ---------

struct Noise {
  int32_t seed[4] = {1, 2, 3, 4};
  // The DSP literal 1013904223 is held at float precision: 1013904192.
  void Next(float out[4]) {
    for (int lane = 0; lane < 4; ++lane) {
      seed[lane] = static_cast<int32_t>(static_cast<uint32_t>(seed[lane]) * 1664525u + 1013904192u);
      out[lane] = static_cast<float>(seed[lane]) * 4.656612873e-10f;
    }
  }
};

struct Oscillators {
  const float* sine = GetSineTableF();
  float phase[64] = {}, increment[64];
  Oscillators() {
    for (int o = 0; o < 64; ++o) increment[o] = Increment(o);
  }
  float Frame() {
    const float* const table = sine;
    float sum = 0;
    for (int o = 0; o < 64; ++o) {
      float p = phase[o] + increment[o];
      if (p >= 1.0f) p -= 1.0f;
      phase[o] = p;
      sum += table[static_cast<int32_t>(p * 65536.0f) & 65535];
    }
    return sum;
  }
};

struct OnePoleChain {
  Noise noise;
  float z[kOnePoles][4] = {};
  float Frame() {
    float x[4];
    noise.Next(x);
    for (int s = 0; s < kOnePoles; ++s)
      for (int lane = 0; lane < 4; ++lane) {
        z[s][lane] += 0.2f * (x[lane] - z[s][lane]);
        x[lane] = z[s][lane];
      }
    return x[0];
  }
};

struct BiquadChain {
  Noise noise;
  float x1[kBiquads][4] = {}, x2[kBiquads][4] = {}, y1[kBiquads][4] = {}, y2[kBiquads][4] = {};
  float Frame() {
    float x[4];
    noise.Next(x);
    for (int s = 0; s < kBiquads; ++s)
      for (int lane = 0; lane < 4; ++lane) {
        const float y = kB0 * x[lane] + kB1 * x1[s][lane] + kB2 * x2[s][lane] + kA1 * y1[s][lane] + kA2 * y2[s][lane];
        x2[s][lane] = x1[s][lane];
        x1[s][lane] = x[lane];
        y2[s][lane] = y1[s][lane];
        y1[s][lane] = y;
        x[lane] = y;
      }
    return x[0];
  }
};

struct VoiceBank {
  float phase[64] = {}, increment[64], low[64] = {}, envelope[64];
  VoiceBank() {
    for (int v = 0; v < 64; ++v) {
      increment[v] = VoiceIncrement(v);
      envelope[v] = VoiceEnvelope(v);
    }
  }
  float Frame() {
    float sum = 0;
    for (int v = 0; v < 64; ++v) {
      float p = phase[v] + increment[v];
      if (p >= 1.0f) p -= 1.0f;
      phase[v] = p;
      low[v] += kLowPass * (p * 2.0f - 1.0f - low[v]);
      const float e = envelope[v] - kDecay;
      envelope[v] = e > 0.0f ? e : 0.0f;
      sum += low[v] * envelope[v];
    }
    return sum;
  }
};

// ----- the runs ----------------------------------------------------------------------------------

// Runs the DSP program in the captured loop. First its output over kFrames frames is checked
// against the twin's (the sums run in another order, hence the tolerance), so that both sides
// are known to do the same work.
template <typename Twin>
void RunDsp(benchmark::State& state, const std::string& code) {
  CDspProgramRunner runner;
  if (!runner.LoadDsp(CString(code))) {
    state.SkipWithError(runner.Error().GetString());
    return;
  }
  std::vector<float> lanes(static_cast<size_t>(kFrames) * runner.CapturedOutputs().size());
  Twin twin;
  if (!runner.RunFramesCaptured(kFrames, lanes.data())) {
    state.SkipWithError(runner.Error().GetString());
    return;
  }
  for (int frame = 0; frame < kFrames; ++frame) {
    const float want = twin.Frame(), got = lanes[static_cast<size_t>(frame)];
    if (!(std::fabs(got - want) <= 1e-4f * std::fabs(want) + 1e-5f)) {
      char message[128];
      std::snprintf(message, sizeof message, "frame %d: the DSP program gives %.9g, its C++ twin %.9g", frame, got,
                    want);
      state.SkipWithError(message);
      return;
    }
  }
  for (auto _ : state) {
    if (!runner.RunFramesCaptured(kFrames, lanes.data())) {
      state.SkipWithError(runner.Error().GetString());
      return;
    }
    benchmark::DoNotOptimize(lanes.data());
    benchmark::ClobberMemory();
  }
  SetFrameCounter(state);
}

template <typename Twin>
void RunCpp(benchmark::State& state) {
  Twin twin;
  std::vector<float> out(kFrames);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) out[static_cast<size_t>(i)] = twin.Frame();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetFrameCounter(state);
}

void BM_a_Oscillators_Dsp(benchmark::State& state) { RunDsp<Oscillators>(state, OscillatorCode()); }
void BM_a_Oscillators_Cpp(benchmark::State& state) { RunCpp<Oscillators>(state); }
void BM_b_OnePoleChain_Dsp(benchmark::State& state) { RunDsp<OnePoleChain>(state, OnePoleCode()); }
void BM_b_OnePoleChain_Cpp(benchmark::State& state) { RunCpp<OnePoleChain>(state); }
void BM_b_OnePoleChain_DspShiftAddLcg(benchmark::State& state) {
  RunDsp<OnePoleChain>(state, OnePoleCode(kShiftAddNoiseStep));
}
void BM_c_BiquadChain_Dsp(benchmark::State& state) { RunDsp<BiquadChain>(state, BiquadCode()); }
void BM_c_BiquadChain_Cpp(benchmark::State& state) { RunCpp<BiquadChain>(state); }
void BM_c_BiquadChain_DspShiftAddLcg(benchmark::State& state) {
  RunDsp<BiquadChain>(state, BiquadCode(kShiftAddNoiseStep));
}
void BM_d_VoiceBank_Dsp(benchmark::State& state) { RunDsp<VoiceBank>(state, VoiceCode()); }
void BM_d_VoiceBank_Cpp(benchmark::State& state) { RunCpp<VoiceBank>(state); }

BENCHMARK(BM_a_Oscillators_Dsp);
BENCHMARK(BM_a_Oscillators_Cpp);
BENCHMARK(BM_b_OnePoleChain_Dsp);
BENCHMARK(BM_b_OnePoleChain_Cpp);
BENCHMARK(BM_b_OnePoleChain_DspShiftAddLcg);
BENCHMARK(BM_c_BiquadChain_Dsp);
BENCHMARK(BM_c_BiquadChain_Cpp);
BENCHMARK(BM_c_BiquadChain_DspShiftAddLcg);
BENCHMARK(BM_d_VoiceBank_Dsp);
BENCHMARK(BM_d_VoiceBank_Cpp);

}  // namespace
