// Our assembler against GNU as on one text of 200,000 SSE instructions that both accept and
// encode to the same bytes. Every iteration assembles the text with both, so the two figures are
// taken side by side under the same machine load; "speed_vs_as" is as's time over ours (above 1:
// we are faster). Ours runs in this process, as plug-ins compile at load; as runs as its own
// process on the same text written to a file (its start-up is a millisecond of several hundred).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "platform/mfc/CString.h"

extern char** environ;

namespace {

constexpr int kInstructions = 200000;

// Forms whose encodings GNU as picks the same way: register pairs and memory operands without a
// displacement next to a base register.
std::string MakeInstructions() {
  static const char* const kOps[] = {"movaps",  "movups",   "addps",    "subps",     "mulps",    "divps",    "minps",
                                     "maxps",   "sqrtps",   "andps",    "orps",      "xorps",    "andnps",   "unpcklps",
                                     "unpckhps", "addpd",   "mulpd",    "paddd",     "psubd",    "pand",     "por",
                                     "pxor",    "pcmpeqd",  "cvtdq2ps", "cvttps2dq", "cmpltps",  "cmpleps",  "cmpneqps"};
  static const char* const kMemory[] = {"[eax]", "[ebx+ecx*4]", "[esi+edi*8]", "[ecx*4+128]", "[esp]", "[edx]"};
  std::mt19937 random(1);
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::string text;
  text.reserve(static_cast<size_t>(kInstructions) * 24);
  for (int i = 0; i < kInstructions; ++i) {
    const std::string op = kOps[pick(std::size(kOps))];
    const std::string a = "xmm" + std::to_string(pick(8));
    const bool memory = pick(2) == 0;
    const std::string b = memory ? kMemory[pick(std::size(kMemory))] : "xmm" + std::to_string(pick(8));
    if (memory && (op == "movaps" || op == "movups") && pick(3) == 0)
      text += op + " " + b + ", " + a + ";\n";
    else
      text += op + " " + a + ", " + b + ";\n";
  }
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Exit status of the program (searched on PATH), or -1 when it cannot run.
int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void AssembleAgainstGnuAs(benchmark::State& state) {
  const std::string instructions = MakeInstructions();
  const CString text(instructions);
  char dirTemplate[] = "/tmp/tw-asm-bench-XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = dirTemplate;
  const std::string source = dir + "/text.s", object = dir + "/text.o", raw = dir + "/text.bin";
  const std::vector<std::string> gnuAs = {"as", "--32", "-o", object, source};
  auto cleanUp = [&] {
    for (const std::string& f : {source, object, raw}) std::remove(f.c_str());
    rmdir(dir.c_str());
  };
  if (!WriteFile(source, ".intel_syntax noprefix\n" + instructions) || Run(gnuAs) != 0 ||
      Run({"objcopy", "-O", "binary", "-j", ".text", object, raw}) != 0) {
    cleanUp();
    state.SkipWithError("GNU as or objcopy is not installed");
    return;
  }
  // The figures only count when both produce the same bytes.
  {
    bool ok = false;
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, 1, &ok));
    if (!ok || block->StageBuffer(1) != ReadFile(raw)) {
      cleanUp();
      state.SkipWithError("our bytes differ from GNU as's");
      return;
    }
  }

  using Clock = std::chrono::steady_clock;
  double ours = 0, gnu = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    bool ok = false;
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, 1, &ok));
    benchmark::DoNotOptimize(block.get());
    Clock::time_point t1 = Clock::now();
    int status = Run(gnuAs);
    Clock::time_point t2 = Clock::now();
    if (!ok || status != 0) {
      state.SkipWithError("assembly failed");
      break;
    }
    ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    gnu += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  cleanUp();
  const double n = static_cast<double>(state.iterations());
  if (n == 0 || ours == 0) return;
  state.counters["twasm_ms"] = ours / n;
  state.counters["as_ms"] = gnu / n;
  state.counters["speed_vs_as"] = gnu / ours;
}

BENCHMARK(AssembleAgainstGnuAs)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
