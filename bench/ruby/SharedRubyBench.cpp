// Two exported copies of the Ruby demo in one process: the first starts the interpreter and serves
// the other's work items. One step is a level change (the script's event, one work item, sends a
// Frame of the new level) and the block that plays it. Measured side by side in one run: steps of
// the serving copy (its own items), steps of the served copy (items run for it by the other copy's
// thread), and steps alternating between the two (each item installs the other copy's classes).
// The figures are the process's CPU time of a served and of an alternating step as ratios to that
// of an own step; the goal is a served step within 1.2 of an own one.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "bench/support/MinimalVstHost.h"

extern char** environ;

namespace {

constexpr int kBlock = 256;

bool Export(const std::string& path) {
  std::vector<std::string> args = {TW_TWMKPLUGIN, path, "--demo", "ruby"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Copy {
  AEffect* e = nullptr;
  std::vector<std::vector<float>> in, out;
  float level = 0.0f;

  bool Open(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = handle ? reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain")) : nullptr;
    e = entry ? entry(&twbench::MinimalVstHost) : nullptr;
    if (!e) return false;
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    in.assign(static_cast<size_t>(e->numInputs), std::vector<float>(kBlock, 0.0f));
    out.assign(static_cast<size_t>(e->numOutputs), std::vector<float>(kBlock, 0.0f));
    return true;
  }

  // A new level and the block that plays it; false when the block does not carry it.
  bool Step() {
    level = level > 0.5f ? 0.25f : 0.75f;
    e->setParameter(e, 0, level);
    std::vector<float*> ip, op;
    for (auto& c : in) ip.push_back(c.data());
    for (auto& c : out) op.push_back(c.data());
    e->processReplacing(e, ip.data(), op.data(), kBlock);
    return std::fabs(out[0][kBlock - 1] - level) < 1e-4f;
  }
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU seconds of the whole process (the Ruby thread's work included, the waits for its wake-up
// not) per step of `steps` steps over the copies in turn.
double TimeSteps(const std::vector<Copy*>& copies, int steps, bool* carried) {
  const double start = ProcessCpuSeconds();
  for (int i = 0; i < steps; ++i) *carried = copies[static_cast<size_t>(i) % copies.size()]->Step() && *carried;
  return (ProcessCpuSeconds() - start) / steps;
}

void BM_ServedWorkItem(benchmark::State& state) {
  static Copy own, served;
  static bool ready = [] {
    char folder[] = "/tmp/twrubysharedXXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string a = std::string(folder) + "/RubyServing.so", b = std::string(folder) + "/RubyServed.so";
    const bool opened = Export(a) && Export(b) && own.Open(a) && served.Open(b);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // the loaded copies need their files no more
    return opened;
  }();
  if (!ready) {
    state.SkipWithError("the Ruby demo could not be exported or opened");
    return;
  }
  constexpr int kSteps = 400;
  bool carried = true;
  // Both warmed, so that each copy's first item (its classes installed) is not counted.
  TimeSteps({&own, &served}, 20, &carried);
  double ownTime = 0.0, servedTime = 0.0, alternatingTime = 0.0;
  bool ownFirst = true;
  for (auto _ : state) {
    // In turn first and second, so that neither gains from coming after the other.
    if (ownFirst) ownTime += TimeSteps({&own}, kSteps, &carried);
    servedTime += TimeSteps({&served}, kSteps, &carried);
    if (!ownFirst) ownTime += TimeSteps({&own}, kSteps, &carried);
    alternatingTime += TimeSteps({&own, &served}, kSteps, &carried);
    ownFirst = !ownFirst;
  }
  if (!carried) state.SkipWithError("a step's block did not carry its level");
  const double n = static_cast<double>(state.iterations());
  state.counters["own_us"] = 1e6 * ownTime / n;
  state.counters["served_us"] = 1e6 * servedTime / n;
  state.counters["served_ratio"] = servedTime / ownTime;
  state.counters["alternating_ratio"] = alternatingTime / ownTime;
}
BENCHMARK(BM_ServedWorkItem)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
