// Hosts run independent tracks on several cores: N instances of one exported plug-in (one
// dlopen, N instances from its entry point, as hosts make them) render the same count of blocks,
// first all on one thread one after another, then each on a thread of its own, the host's
// transport playing as a host's song does (each instance's time information moves on with its
// blocks). The figure is the speed-up, the one-thread time over the N-thread time, measured side
// by side in the same run; beside it the same for a hand-written instance (64 sines per frame)
// that shares nothing, the best the machine gives. cpu_ratio is the processor time all N threads
// spent over the one thread's (each thread's own clock), which leaves out the time other
// processes take on the cores: near 1 when the instances share nothing, above it when they wait
// on or bounce what they share. Pin the run to idle cores (taskset -c 0-3 for N = 4; one core for
// the N = 2 case, where the speed-up should not fall below 1). The outputs of every instance in
// both runs must be equal bit for bit, or the case fails. TW_PARALLEL_TWMKPLUGIN measures the
// exports of another build; TW_PARALLEL_BLOCKS sets the blocks each instance renders while timed
// (4000).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "bench/support/MinimalVstHost.h"

extern char** environ;

namespace {

constexpr int kFrames = 512;
// Blocks each instance renders before the runs are timed, on the thread that made it: what an
// instance builds or touches first is no part of the steady state.
constexpr int kWarmBlocks = 64;

int Blocks() {
  static const int blocks = [] {
    const char* text = std::getenv("TW_PARALLEL_BLOCKS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 4000;
  }();
  return blocks;
}

bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The plug-in's entry point, exported once into a temporary folder and loaded once.
VstPluginMainProc Entry(const std::string& name) {
  static std::map<std::string, VstPluginMainProc> made;
  static std::string dir;
  if (made.count(name)) return made[name];
  if (dir.empty()) {
    char pattern[] = "/tmp/tw-parallel-XXXXXX";
    if (!mkdtemp(pattern)) return nullptr;
    dir = pattern;
  }
  const std::string path = dir + "/" + name + ".so";
  const char* exporter = std::getenv("TW_PARALLEL_TWMKPLUGIN");
  std::vector<std::string> args = {exporter && *exporter ? exporter : TW_TWMKPLUGIN, path};
  if (name == "dsp") {
    const std::string code = dir + "/half.dsp";
    std::ofstream(code) << "streamin x; streamout y;\ny = x * 0.5;\n";
    args.insert(args.end(), {"--dsp", code});
  } else if (name != "effect") {
    args.insert(args.end(), {"--demo", name});
  }
  if (!Run(args)) return made[name] = nullptr;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return made[name] = library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
}

// The host callback: each instance's time information is its own (its AEffect's host field
// points at it), the same song position at the same block for every instance.
VstIntPtr PlayingHost(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (opcode == audioMasterGetTime) return e ? e->resvd1 : 0;
  return twbench::MinimalVstHost(e, opcode, index, value, ptr, opt);
}

// One instance as the host drives it: a parameter that moves each block, one block.
class Instance {
 public:
  virtual ~Instance() = default;
  virtual void Block(int block) = 0;
  // Every block's left channel, one after another; written before the runs, so that no page of
  // it is first touched while they are timed.
  std::vector<float> out = std::vector<float>(static_cast<size_t>(kFrames) * static_cast<size_t>(kWarmBlocks + Blocks()), 0.0f);
};

class PluginInstance final : public Instance {
 public:
  explicit PluginInstance(VstPluginMainProc entry) : m_effect(entry(&PlayingHost)) {
    if (!m_effect) return;
    m_time.sampleRate = 44100.0;
    m_time.tempo = 120.0;
    m_time.timeSigNumerator = 4;
    m_time.timeSigDenominator = 4;
    m_time.flags = kVstTransportChanged | kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid | kVstBarsValid |
                   kVstTimeSigValid;
    m_effect->resvd1 = reinterpret_cast<VstIntPtr>(&m_time);
    Call(effOpen);
    Call(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Call(effSetBlockSize, 0, kFrames);
    Call(effMainsChanged, 0, 1);
    for (int c = 0; c < 2; ++c) {
      m_in[c].assign(kFrames, 0.0f);
      m_out[c].assign(kFrames, 0.0f);
      for (int f = 0; f < kFrames; ++f) m_in[c][static_cast<size_t>(f)] = 0.25f * std::sin(0.01f * static_cast<float>(f + c));
    }
  }
  ~PluginInstance() override {
    if (!m_effect) return;
    Call(effMainsChanged, 0, 0);
    Call(effClose);
  }
  bool Valid() const { return m_effect != nullptr; }
  void Block(int block) override {
    if (m_effect->numParams > 0)
      m_effect->setParameter(m_effect, block % m_effect->numParams, static_cast<float>(block % 101) / 100.0f);
    float* in[2] = {m_in[0].data(), m_in[1].data()};
    float* outs[2] = {m_out[0].data(), m_out[1].data()};
    m_effect->processReplacing(m_effect, in, outs, kFrames);
    std::copy(m_out[0].begin(), m_out[0].end(), out.begin() + static_cast<std::ptrdiff_t>(block) * kFrames);
    m_time.flags &= ~kVstTransportChanged;
    m_time.samplePos += kFrames;
    m_time.ppqPos += kFrames * m_time.tempo / (60.0 * m_time.sampleRate);
    m_time.barStartPos = 4.0 * std::floor(m_time.ppqPos / 4.0);
  }

 private:
  void Call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
  }
  VstTimeInfo m_time{};
  AEffect* m_effect;
  std::vector<float> m_in[2], m_out[2];
};

// The reference: an instance written by hand that shares nothing with the others.
class SineInstance final : public Instance {
 public:
  void Block(int block) override {
    for (int f = 0; f < kFrames; ++f) {
      float sum = 0.0f;
      for (int k = 0; k < 64; ++k) {
        m_phase[k] += 0.001f * static_cast<float>(k + 1);
        if (m_phase[k] > 6.2831853f) m_phase[k] -= 6.2831853f;
        sum += std::sin(m_phase[k]);
      }
      out[static_cast<size_t>(block) * kFrames + static_cast<size_t>(f)] = sum;
    }
  }

 private:
  float m_phase[64] = {};
};

// The calling thread's processor time so far.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and processor time of a run.
struct Times {
  double wall = 0.0;
  double cpu = 0.0;
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One thread, every instance's block in turn.
Times RunSerial(std::vector<Instance*>& set) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu = ThreadCpuSeconds();
  for (int b = kWarmBlocks; b < kWarmBlocks + Blocks(); ++b)
    for (Instance* i : set) i->Block(b);
  return {Seconds(start), ThreadCpuSeconds() - cpu};
}

// A thread per instance, started together.
Times RunParallel(std::vector<Instance*>& set) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<double> cpu(set.size(), 0.0);
  std::vector<std::thread> threads;
  for (size_t k = 0; k < set.size(); ++k)
    threads.emplace_back([&, k] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      const double begin = ThreadCpuSeconds();
      for (int b = kWarmBlocks; b < kWarmBlocks + Blocks(); ++b) set[k]->Block(b);
      cpu[k] = ThreadCpuSeconds() - begin;
    });
  while (ready.load() < static_cast<int>(set.size())) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  go = true;
  for (std::thread& t : threads) t.join();
  Times times{Seconds(start), 0.0};
  for (double c : cpu) times.cpu += c;
  return times;
}

template <class Make>
void Compare(benchmark::State& state, Make make) {
  const int n = static_cast<int>(state.range(0));
  double serial = 0.0, parallel = 0.0, serialCpu = 0.0, parallelCpu = 0.0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Instance>> one, many;
    std::vector<Instance*> a, b;
    for (int k = 0; k < n; ++k) {
      one.push_back(make());
      many.push_back(make());
      if (!one.back() || !many.back()) {
        state.SkipWithError("the plug-in could not be opened");
        return;
      }
      a.push_back(one.back().get());
      b.push_back(many.back().get());
    }
    for (int block = 0; block < kWarmBlocks; ++block)
      for (int k = 0; k < n; ++k) {
        a[static_cast<size_t>(k)]->Block(block);
        b[static_cast<size_t>(k)]->Block(block);
      }
    const Times s = RunSerial(a);
    const Times p = RunParallel(b);
    for (int k = 0; k < n; ++k)
      if (a[static_cast<size_t>(k)]->out != b[static_cast<size_t>(k)]->out) {
        state.SkipWithError("an instance sounded different in parallel");
        return;
      }
    state.SetIterationTime(p.wall);
    serial += s.wall;
    parallel += p.wall;
    serialCpu += s.cpu;
    parallelCpu += p.cpu;
  }
  state.counters["one_thread_ms"] = benchmark::Counter(serial * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["threads_ms"] = benchmark::Counter(parallel * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = parallel > 0.0 ? serial / parallel : 0.0;
  state.counters["cpu_ratio"] = serialCpu > 0.0 ? parallelCpu / serialCpu : 0.0;
}

void Demo(benchmark::State& state, const std::string& name) {
  VstPluginMainProc entry = Entry(name);
  if (!entry) {
    state.SkipWithError("the plug-in could not be exported");
    return;
  }
  Compare(state, [entry]() -> std::unique_ptr<Instance> {
    auto i = std::make_unique<PluginInstance>(entry);
    if (!i->Valid()) return nullptr;
    return i;
  });
}

void HandWritten(benchmark::State& state) {
  Compare(state, [] { return std::unique_ptr<Instance>(new SineInstance); });
}

}  // namespace

BENCHMARK(HandWritten)->Arg(4)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Demo, osc, std::string("osc"))->Arg(4)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Demo, wavetable, std::string("wavetable"))->Arg(4)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Demo, dsp, std::string("dsp"))->Arg(4)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Demo, effect, std::string("effect"))->Arg(4)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
