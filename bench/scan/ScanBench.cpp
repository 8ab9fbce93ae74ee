// What a host's scan costs: a fresh process loads an exported plug-in, opens an instance
// (effOpen, effMainsChanged on, one block of processReplacing), closes it and unloads the library.
// Each measurement spawns this program as that child and takes the child's CPU time (user and
// system) from wait4; the goal is 60 ms per plug-in on one core, 100 ms with a script component.
// The child also reports the shared libraries it had mapped once the instance was open.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/vst2/Vst2Abi.h"

extern char** environ;

namespace {

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
      std::strcpy(static_cast<char*>(ptr), "scan");
      return 1;
    default:
      return 0;
  }
}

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

// The child: one scan of the plug-in; exit status 0 on success. Writes the count of mapped
// libraries to `report` when given.
int ScanChild(const char* path, const char* report) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain")) : nullptr;
  AEffect* effect = entry ? entry(&Host) : nullptr;
  if (!effect) return 2;
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
  effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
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
  effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(library);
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

// The plug-ins, exported once into a temporary folder.
std::string Plugin(const std::string& name) {
  static std::map<std::string, std::string> made;
  static std::string dir;
  if (made.count(name)) return made[name];
  if (dir.empty()) {
    char pattern[] = "/tmp/tw-scan-XXXXXX";
    if (!mkdtemp(pattern)) return std::string();
    dir = pattern;
  }
  const std::string path = dir + "/" + name + ".so";
  // TW_SCAN_TWMKPLUGIN measures the exports of another build.
  const char* exporter = std::getenv("TW_SCAN_TWMKPLUGIN");
  std::vector<std::string> args = {exporter && *exporter ? exporter : TW_TWMKPLUGIN, path};
  if (name == "dsp") {
    const std::string code = dir + "/half.dsp";
    std::ofstream(code) << "streamin x; streamout y;\ny = x * 0.5;\n";
    args.insert(args.end(), {"--dsp", code});
  } else if (name != "demo") {
    args.insert(args.end(), {"--demo", name});
  }
  if (!Run(args)) return made[name] = std::string();
  return made[name] = path;
}

void Scan(benchmark::State& state, const std::string& name) {
  const std::string path = Plugin(name);
  if (path.empty()) {
    state.SkipWithError("the plug-in could not be exported");
    return;
  }
  const std::string report = path + ".maps";
  double cpu = 0.0;
  for (auto _ : state) {
    struct rusage usage {};
    if (!Run({g_self, "--scan-child", path, report}, &usage)) {
      state.SkipWithError("the scan failed");
      return;
    }
    const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    state.SetIterationTime(seconds);
    cpu += seconds;
  }
  int libraries = 0;
  if (FILE* f = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(f, "%d", &libraries) != 1) libraries = 0;
    std::fclose(f);
  }
  state.counters["libraries"] = libraries;
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK_CAPTURE(Scan, demo, std::string("demo"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Scan, panel, std::string("panel"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Scan, dsp, std::string("dsp"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Scan, poly, std::string("poly"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Scan, ruby, std::string("ruby"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--scan-child") == 0) return ScanChild(argv[2], argc >= 4 ? argv[3] : nullptr);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  g_self = self;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
