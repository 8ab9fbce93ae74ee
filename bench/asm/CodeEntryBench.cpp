// What one call into generated code costs: a bare call, the single-frame entry with and without
// the fault guard, and the stretch entry per frame. The code is the standard prologue and
// epilogue alone (push rbp; mov rbp,rdx; pop rbp; ret).
#include <benchmark/benchmark.h>

#include <vector>

#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeFpuUse.h"
#include "asm/run/CodeRunner.h"
#include "platform/base/ExecutableMemory.h"

namespace {

const std::vector<uint8_t> kEmptyFrame = {0x55, 0x48, 0x89, 0xD5, 0x5D, 0xC3};

struct EmptyFrame {
  EmptyFrame() { memory.Load(kEmptyFrame.data(), kEmptyFrame.size()); }
  ExecutableMemory memory;
  CCodeDataArea data;
};

void BM_BareCall(benchmark::State& state) {
  EmptyFrame frame;
  const void* code = frame.memory.Code();
  void* data = frame.data.Data();
  int32_t index = 0;
  for (auto _ : state) {
    asm volatile("call *%0"
                 :
                 : "r"(code), "c"(index), "d"(data)
                 : "rax", "rsi", "rdi", "r8", "r9", "r10", "r11", "memory");
    ++index;
  }
}
BENCHMARK(BM_BareCall);

void BM_TrampolineCall(benchmark::State& state) {
  EmptyFrame frame;
  int32_t index = 0;
  for (auto _ : state) tw_call_generated_code(frame.memory.Code(), index++, frame.data.Data());
}
BENCHMARK(BM_TrampolineCall);

void BM_GuardedCall(benchmark::State& state) {
  ClearCodeFaultRecord();
  EmptyFrame frame;
  int32_t index = 0;
  for (auto _ : state)
    CallGeneratedCode(frame.memory.Code(), static_cast<uint32_t>(kEmptyFrame.size()), index++, frame.data.Data());
}
BENCHMARK(BM_GuardedCall);

// Per frame: the guarded stretch entry over state.range(0) frames, the frame index stored at
// the header's frame position as the program runner does, and the x87 stack left alone after each
// frame as for any code that holds no x87 instruction.
void BM_GuardedStretchPerFrame(benchmark::State& state) {
  ClearCodeFaultRecord();
  EmptyFrame frame;
  const auto frames = static_cast<int32_t>(state.range(0));
  int32_t* position = frame.data.At<int32_t>(SoundDataHeader::kFramePosition);
  const bool x87 = CodeMayTouchX87(frame.memory.Code(), kEmptyFrame.size());
  for (auto _ : state)
    CallGeneratedStretch(frame.memory.Code(), static_cast<uint32_t>(kEmptyFrame.size()), 0, frames,
                         frame.data.Data(), position, nullptr, nullptr, nullptr, nullptr, x87);
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * frames),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GuardedStretchPerFrame)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace
