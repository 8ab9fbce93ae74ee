// What a host's scan costs: a fresh process loads an exported plug-in, opens an instance
// (effOpen, rate and block size, effMainsChanged on, one block of processReplacing), closes it and
// unloads the library. Each measurement spawns this program as that child and takes the child's
// CPU time (user and system) from wait4. Machines differ, so the figure is the ratio to a
// hand-written plug-in (HandWrittenPlugin.cpp) scanned by the same child in the same run, each
// scan of the plug-in paired with one of the reference just before it (a load that comes and goes
// then moves both), the median of the pairs' ratios; goals: a plain plug-in within 4 times it, the
// views and osc demos 5, Ruby 8.
// The child also reports the shared libraries it had mapped once the instance was open.
//
// Beside the scans: the template's relative relocations left unpacked and the symbols it imports
// (what the loader does at every load), and the wake-ups of an idle instance: open and resumed,
// no editor, no audio, the context switches of every thread but the host's own over a few
// seconds (TW_SCAN_IDLE_SECONDS, 5), per second.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"
#include "bench/support/MinimalVstHost.h"

extern char** environ;

namespace {

constexpr int kScans = 15;

// Distinct shared objects in this process's address space.
int MappedLibraries() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) files.insert(line.substr(slash));
  }
  return static_cast<int>(files.size());
}

// Context switches so far of every thread of this process but the calling one.
long long OtherThreadsSwitches() {
  const long self = syscall(SYS_gettid);
  long long total = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.' || std::atol(entry->d_name) == self) continue;
    std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atoll(line.substr(line.find(':') + 1).c_str());
  }
  closedir(tasks);
  return total;
}

struct Instance {
  void* library = nullptr;
  AEffect* effect = nullptr;
};

Instance OpenResumed(const char* path) {
  Instance i;
  i.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = i.library ? reinterpret_cast<VstPluginMainProc>(dlsym(i.library, "VSTPluginMain")) : nullptr;
  i.effect = entry ? entry(&twbench::MinimalVstHost) : nullptr;
  if (!i.effect) return i;
  i.effect->dispatcher(i.effect, effOpen, 0, 0, nullptr, 0.0f);
  i.effect->dispatcher(i.effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  i.effect->dispatcher(i.effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
  i.effect->dispatcher(i.effect, effMainsChanged, 0, 1, nullptr, 0.0f);
  return i;
}

void CloseAndUnload(Instance& i) {
  i.effect->dispatcher(i.effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  i.effect->dispatcher(i.effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(i.library);
}

// The child: one scan of the plug-in; exit status 0 on success. Writes the count of mapped
// libraries to `report` when given.
int ScanChild(const char* path, const char* report) {
  Instance i = OpenResumed(path);
  if (!i.effect) return 2;
  AEffect* effect = i.effect;
  std::vector<std::vector<float>> in(static_cast<size_t>(effect->numInputs), std::vector<float>(256, 0.0f));
  std::vector<std::vector<float>> out(static_cast<size_t>(effect->numOutputs), std::vector<float>(256, 0.0f));
  std::vector<float*> ip, op;
  for (auto& c : in) ip.push_back(c.data());
  for (auto& c : out) op.push_back(c.data());
  effect->processReplacing(effect, ip.data(), op.data(), 256);
  if (report) {
    if (FILE* f = std::fopen(report, "w")) {
      std::fprintf(f, "%d\n", MappedLibraries());
      std::fclose(f);
    }
  }
  CloseAndUnload(i);
  return 0;
}

// The idle child: an open, resumed instance left alone; writes its threads' context switches per
// second to `report`. The first second after the open is left out (start-up work settles there).
int IdleChild(const char* path, const char* report) {
  Instance i = OpenResumed(path);
  if (!i.effect) return 2;
  const char* env = std::getenv("TW_SCAN_IDLE_SECONDS");
  const double seconds = env && std::atof(env) > 0 ? std::atof(env) : 5.0;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long long before = OtherThreadsSwitches();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const long long after = OtherThreadsSwitches();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (FILE* f = std::fopen(report, "w")) {
    std::fprintf(f, "%.2f\n", before < 0 || after < 0 ? -1.0 : static_cast<double>(after - before) / elapsed);
    std::fclose(f);
  }
  CloseAndUnload(i);
  return 0;
}

std::string g_self;

bool Run(const std::vector<std::string>& args, struct rusage* usage = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  struct rusage own {};
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  if (wait4(pid, &status, 0, usage ? usage : &own) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::string& WorkDir() {
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/tw-scan-XXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
  }
  return dir;
}

// A one-second 440 Hz mono WAV file for the sample demo.
std::string SampleFile() {
  const std::string path = WorkDir() + "/tone.wav";
  std::ofstream f(path, std::ios::binary);
  const uint32_t rate = 44100, frames = rate, bytes = frames * 2;
  auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.0627))));
  return path;
}

// The plug-ins, exported once into a temporary folder; "reference" is the hand-written one.
std::string Plugin(const std::string& name) {
  static std::map<std::string, std::string> made;
  if (made.count(name)) return made[name];
  if (name == "reference") return made[name] = TW_SCAN_REFERENCE;
  if (WorkDir().empty()) return std::string();
  const std::string path = WorkDir() + "/" + name + ".so";
  // TW_SCAN_TWMKPLUGIN measures the exports of another build.
  const char* exporter = std::getenv("TW_SCAN_TWMKPLUGIN");
  std::vector<std::string> args = {exporter && *exporter ? exporter : TW_TWMKPLUGIN, path};
  if (name == "dsp") {
    const std::string code = WorkDir() + "/half.dsp";
    std::ofstream(code) << "streamin x; streamout y;\ny = x * 0.5;\n";
    args.insert(args.end(), {"--dsp", code});
  } else if (name == "sample") {
    args.insert(args.end(), {"--demo", "sample", "--sample", SampleFile()});
  } else if (name == "userlib") {
    args.insert(args.end(), {"--demo", "userlib", "--lib", TW_SCAN_USERLIB});
  } else if (name != "effect") {
    args.insert(args.end(), {"--demo", name});
  }
  if (!Run(args)) return made[name] = std::string();
  return made[name] = path;
}

double CpuMs(const struct rusage& usage) {
  return 1000.0 * (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// The CPU of one scan of the plug-in, or a negative value when the scan fails.
double ScanMs(const std::string& path, const std::string& report) {
  struct rusage usage {};
  if (!Run({g_self, "--scan-child", path, report}, &usage)) return -1.0;
  return CpuMs(usage);
}

// kScans scans of the plug-in, each right after one of the reference, so that both see the same
// load: the medians of the plug-in's and the reference's CPU and of the ratios of the pairs.
struct ScanFigures {
  double ms = -1, referenceMs = -1, ratio = -1;
};

ScanFigures MedianScans(const std::string& path, const std::string& report) {
  std::vector<double> times, references, ratios;
  const std::string reference = Plugin("reference");
  for (int i = 0; i < kScans; ++i) {
    const double r = ScanMs(reference, WorkDir() + "/reference.maps");
    const double t = ScanMs(path, report);
    if (r <= 0 || t < 0) return {};
    references.push_back(r);
    times.push_back(t);
    ratios.push_back(t / r);
  }
  return {Median(times), Median(references), Median(ratios)};
}

void Scan(benchmark::State& state, const std::string& name) {
  const std::string path = Plugin(name);
  if (path.empty()) return state.SkipWithError("the plug-in could not be exported");
  const std::string report = path + ".maps";
  ScanFigures figures;
  for (auto _ : state) {
    figures = MedianScans(path, report);
    if (figures.ratio < 0) return state.SkipWithError("the scan of the plug-in or of the reference failed");
    state.SetIterationTime(figures.ms / 1000.0);
  }
  int libraries = 0;
  if (FILE* f = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(f, "%d", &libraries) != 1) libraries = 0;
    std::fclose(f);
  }
  state.counters["cpu_ms"] = figures.ms;
  state.counters["reference_ms"] = figures.referenceMs;
  state.counters["ratio"] = figures.ratio;
  state.counters["libraries"] = libraries;
}

void Idle(benchmark::State& state, const std::string& name) {
  const std::string path = Plugin(name);
  if (path.empty()) return state.SkipWithError("the plug-in could not be exported");
  const std::string report = path + ".idle";
  double perSecond = -1;
  for (auto _ : state) {
    if (!Run({g_self, "--idle-child", path, report})) return state.SkipWithError("the idle instance failed");
    if (FILE* f = std::fopen(report.c_str(), "r")) {
      if (std::fscanf(f, "%lf", &perSecond) != 1) perSecond = -1;
      std::fclose(f);
    }
  }
  state.counters["wakeups_per_s"] = perSecond;
}

// What the loader does for the template at every load, read from its dynamic section by readelf.
void Template(benchmark::State& state) {
  const std::string path = Plugin("effect");
  if (path.empty()) return state.SkipWithError("the plug-in could not be exported");
  long relative = 0, packed = 0, imported = 0;
  for (auto _ : state) {
    std::istringstream relocs(Output("readelf -r --wide '" + path + "' 2>/dev/null"));
    relative = 0;
    for (std::string line; std::getline(relocs, line);)
      if (line.find("R_X86_64_RELATIVE") != std::string::npos) ++relative;
    const std::string dynamic = Output("readelf -d --wide '" + path + "' 2>/dev/null");
    packed = dynamic.find("(RELR)") != std::string::npos ? 1 : 0;
    std::istringstream symbols(Output("readelf --dyn-syms --wide '" + path + "' 2>/dev/null"));
    imported = 0;
    for (std::string line; std::getline(symbols, line);)
      if (line.find(" UND ") != std::string::npos && line.find(" 0 NOTYPE  LOCAL ") == std::string::npos) ++imported;
  }
  state.counters["unpacked_relative_relocs"] = static_cast<double>(relative);
  state.counters["packed_relative_relocs"] = static_cast<double>(packed);
  state.counters["imported_symbols"] = static_cast<double>(imported);
}

const char* const kDemos[] = {"effect", "dsp",   "panel", "poly", "hosttime", "sample",
                              "wavetable", "userlib", "views", "osc",  "ruby"};
// The plain demos, whose instances have nothing timed to do at rest.
const char* const kIdle[] = {"reference", "effect", "dsp", "panel", "poly", "hosttime", "sample", "wavetable", "userlib"};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--scan-child") == 0) return ScanChild(argv[2], argc >= 4 ? argv[3] : nullptr);
  if (argc >= 4 && std::strcmp(argv[1], "--idle-child") == 0) return IdleChild(argv[2], argv[3]);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  g_self = self;
  benchmark::RegisterBenchmark("Template", Template)->Iterations(1);
  for (const char* demo : kDemos)
    benchmark::RegisterBenchmark((std::string("Scan/") + demo).c_str(), Scan, std::string(demo))
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
  for (const char* demo : kIdle)
    benchmark::RegisterBenchmark((std::string("Idle/") + demo).c_str(), Idle, std::string(demo))
        ->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
