// What DSP code costs as it grows: the translation (DSP code to assembler text) and the load
// (assembly, variable placement and the programs built, as twdsp run loads code) of a text with
// N and 2N of something, timed side by side in each iteration:
//   variables: N declared variables, each assigned and added into the output;
//   constants: N statements, each storing a distinct literal into the output;
//   declared:  N declared variables that no statement uses.
// Each reports the times at N and 2N (ms) and their ratios, the figure: a doubling should cost
// at most 2.5 times (translation and load in O(N log N)).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "dsp/translator/DspProgramRunner.h"
#include "dsp/translator/DspTranslator.h"

namespace {

std::string Variables(int n) {
  std::string text = "streamout y;\nfloat v0";
  for (int i = 1; i < n; ++i) text += ",v" + std::to_string(i);
  text += ";\n";
  for (int i = 0; i < n; ++i) text += "v" + std::to_string(i) + " = 1; y = y + v" + std::to_string(i) + ";\n";
  return text;
}

std::string Constants(int n) {
  std::string text = "streamout y;\n";
  for (int i = 0; i < n; ++i) text += "y = " + std::to_string(i) + ".5;\n";
  return text;
}

std::string Declared(int n) {
  std::string text = "streamout y;\nfloat d0";
  for (int i = 1; i < n; ++i) text += ",d" + std::to_string(i);
  return text + ";\ny = 1;\n";
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Translation and load times of one text, in ms.
struct Times {
  double translate = 0, load = 0;
};

Times Measure(const CString& code, benchmark::State& state) {
  Times t;
  CString text;
  auto t0 = Clock::now();
  CDspTranslator::Translate(text, code);
  t.translate = Ms(t0);
  if (CDspTranslator::LastTranslateFailed()) state.SkipWithError("the code does not translate");
  CDspProgramRunner runner;
  t0 = Clock::now();
  if (!runner.LoadAssembler(text)) state.SkipWithError(runner.Error().GetString());
  t.load = Ms(t0);
  return t;
}

void Doubling(benchmark::State& state, std::string (*make)(int)) {
  const int n = static_cast<int>(state.range(0));
  const CString small(make(n).c_str()), large(make(2 * n).c_str());
  Times a, b;
  for (auto _ : state) {
    const Times x = Measure(small, state), y = Measure(large, state);
    a.translate += x.translate;
    a.load += x.load;
    b.translate += y.translate;
    b.load += y.load;
  }
  const double k = static_cast<double>(state.iterations());
  state.counters["translate_ms_N"] = a.translate / k;
  state.counters["translate_ms_2N"] = b.translate / k;
  state.counters["translate_ratio"] = b.translate / a.translate;
  state.counters["load_ms_N"] = a.load / k;
  state.counters["load_ms_2N"] = b.load / k;
  state.counters["load_ratio"] = b.load / a.load;
}

void BM_VariablesDoubled(benchmark::State& state) { Doubling(state, Variables); }
BENCHMARK(BM_VariablesDoubled)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConstantsDoubled(benchmark::State& state) { Doubling(state, Constants); }
BENCHMARK(BM_ConstantsDoubled)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeclaredVariablesDoubled(benchmark::State& state) { Doubling(state, Declared); }
BENCHMARK(BM_DeclaredVariablesDoubled)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
