// Host calls against the exported demo plug-in: a setParameter/getParameter pair on the audio
// thread, the cost every automated parameter pays once per block; and the parameter text a
// host's GUI thread reads, alone and while another thread renders blocks and sets parameters.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "bench/support/MinimalVstHost.h"

extern char** environ;

// Every allocation of the process through operator new (the plug-in's included) is counted, so
// that the benchmark shows whether the host's calls allocate.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replacements pair operator new with malloc and operator delete with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Exports the demo into a fresh temporary folder and opens one instance of it.
AEffect* OpenDemo() {
  static AEffect* effect = nullptr;
  if (effect) return effect;
  char dir[] = "/tmp/tw-bench-XXXXXX";
  if (!mkdtemp(dir)) return nullptr;
  const std::string path = std::string(dir) + "/Demo.so";
  char* argv[] = {const_cast<char*>(TW_TWMKPLUGIN), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
      status != 0)
    return nullptr;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
  effect = entry ? entry(&twbench::MinimalVstHost) : nullptr;
  if (effect) {
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  }
  return effect;
}

void SetAndGetParameter(benchmark::State& state) {
  AEffect* effect = OpenDemo();
  if (!effect) {
    state.SkipWithError("the demo plug-in could not be exported and opened");
    return;
  }
  float value = 0.0f;
  const long before = g_allocations.load();
  for (auto _ : state) {
    value = value < 1.0f ? value + 0.001f : 0.0f;
    effect->setParameter(effect, 0, value);
    benchmark::DoNotOptimize(effect->getParameter(effect, 0));
  }
  state.SetItemsProcessed(state.iterations());
  // Allocations per set/get pair: 0 expected.
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SetAndGetParameter);

// effGetParamDisplay from the benchmark's thread; with range(0) set, a second thread meanwhile
// sets parameters and renders 256-frame blocks without pause, as a host's audio thread does.
void ParameterDisplay(benchmark::State& state) {
  AEffect* effect = OpenDemo();
  if (!effect) {
    state.SkipWithError("the demo plug-in could not be exported and opened");
    return;
  }
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread audio;
  if (state.range(0) != 0) {
    audio = std::thread([&] {
      std::vector<float> in(256, 0.25f), left(256), right(256);
      float* inputs[2] = {in.data(), in.data()};
      float* outputs[2] = {left.data(), right.data()};
      for (long n = 0; !stop.load(std::memory_order_relaxed); ++n) {
        effect->setParameter(effect, static_cast<VstInt32>(n % 3), static_cast<float>(n % 101) / 100.0f);
        effect->processReplacing(effect, inputs, outputs, 256);
        blocks.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  char text[64] = {};
  VstInt32 index = 0;
  for (auto _ : state) {
    effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.0f);
    benchmark::DoNotOptimize(text[0]);
    index = index == 2 ? 0 : index + 1;
  }
  stop = true;
  if (audio.joinable()) audio.join();
  state.SetItemsProcessed(state.iterations());
  state.counters["blocks"] = static_cast<double>(blocks.load());
}
BENCHMARK(ParameterDisplay)->ArgName("audio")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
