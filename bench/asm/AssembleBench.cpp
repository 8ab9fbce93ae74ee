// Assembling a 2,000-line text of the kind the code component and the translator produce.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "asm/assembler/AsmCompiler.h"
#include "platform/mfc/CString.h"

namespace {

CString MakeText(int lines) {
  // Declares the names that the body lines use, so the text assembles on its own.
  std::string text = "streamin in; streamout out; float gain = 0.5; float acc[4]; int count = 0;\n";
  const char* const body[] = {
      "movaps xmm0, in;",          "mulps xmm0, gain;",       "addps xmm0, acc[2];",
      "// SSE Channel 1",          "movss xmm1, acc[eax*4];", "cvttps2dq xmm2, xmm0;",
      "mov eax, [ebp+ecx*4+16];",  "add eax, 12;",            "cmpltps xmm0, xmm1;",
      "fld acc[3];",  "movaps out, xmm0;",       "inc count;",
  };
  int n = 0;
  for (int i = 0; i < lines; ++i) {
    if (i % 100 == 0) text += "l" + std::to_string(i) + ":\n";
    if (i % 100 == 99) {
      text += "jne l" + std::to_string(i - 99) + ";\n";
      continue;
    }
    // n counts only body lines, so the cycle of 12 runs on across labels and jumps. With 2000
    // lines, 20 are jumps and 1980 come from the body, 165 full rounds.
    text += body[n++ % 12];
    text += "\n";
  }
  return CString(text);
}

void AssembleText(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  // Built once before the loop, so making the text is not timed.
  CString text = MakeText(lines);
  for (auto _ : state) {
    bool ok = false;
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, 2, &ok));
    if (!ok) state.SkipWithError("assembly failed");
    // Keeps the compiler from discarding the result as unused.
    benchmark::DoNotOptimize(block.get());
  }
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(AssembleText)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
