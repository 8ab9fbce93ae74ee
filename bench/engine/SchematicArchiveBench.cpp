// Save and load of a generated schematic of 10,000 components in nested modules: time per pass,
// and the process's peak resident memory after the passes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/classes/SystemStart.h"

namespace {

constexpr int kBoolNot = 256;

// 10 modules of 10 sub-modules of 100 chained primitives each, every module with an input and an
// output boundary: 10,000 primitives, 110 modules.
std::unique_ptr<CInstCustom> BuildSchematic() {
  StartSystem(kSystemClasses);
  auto top = std::make_unique<CInstCustom>(1, nullptr, nullptr, 0, 0);
  for (int a = 0; a < 10; ++a) {
    auto* outer = new CInstCustom(1, nullptr, top.get(), a * 10, 0);
    top->GetContents()->AddChild(outer);
    for (int b = 0; b < 10; ++b) {
      auto* inner = new CInstCustom(1, nullptr, outer, b * 10, 10);
      outer->GetContents()->AddChild(inner);
      auto* in = new CInstAllIn(138, nullptr, inner, 0, 0);
      inner->GetContents()->AddChild(in);
      // Holds the open end of the chain. It starts at the module's input boundary, moves on to
      // each new primitive's output and ends at the output boundary, which gives 101 links per
      // inner module.
      CConnectorOut* previous = in->GetOutputAt(0);
      for (int k = 0; k < 100; ++k) {
        // Primitives lie in rows of twenty: k = 57 falls in column 17 of row 2, at x = 10 + 17 * 8
        // = 146 and y = 4 + 2 * 6 = 16.
        CInst* inst = CreatePrimitive(kBoolNot, nullptr, inner, 10 + (k % 20) * 8, 4 + (k / 20) * 6);
        inner->GetContents()->AddChild(inst);
        inner->LinkConnectors(previous, inst->GetInput(0));
        previous = inst->GetOutputAt(0);
      }
      auto* out = new CInstAllOut(139, nullptr, inner, 200, 0);
      inner->GetContents()->AddChild(out);
      inner->LinkConnectors(previous, out->GetInput(0));
      inner->SortBoundaryPrimitives();
    }
  }
  return top;
}

std::vector<uint8_t> Save(CInst* inst) {
  CMemFile file(100000);
  CArchive ar(&file, CArchive::store);
  inst->Save(ar);
  // Closed before the bytes are taken, because an archive can hold buffered data until then.
  ar.Close();
  return file.Bytes();
}

// ru_maxrss is in KiB on Linux, so 204800 reads as 200 MiB. It is a high-water mark for the whole
// process: it includes building the schematic and any benchmark run earlier, and never falls.
void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SaveSchematic10k(benchmark::State& state) {
  auto top = BuildSchematic();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> data = Save(top.get());
    bytes = data.size();
    benchmark::DoNotOptimize(data.data());
  }
  state.counters["archive_bytes"] = static_cast<double>(bytes);
  ReportPeakMemory(state);
}
BENCHMARK(BM_SaveSchematic10k)->Unit(benchmark::kMillisecond);

void BM_LoadSchematic10k(benchmark::State& state) {
  // The schematic is a temporary, destroyed once its bytes are saved, so only the bytes stay alive
  // during the passes.
  const std::vector<uint8_t> data = Save(BuildSchematic().get());
  for (auto _ : state) {
    CMemFile file(data.data(), data.size());
    CArchive ar(&file, CArchive::load);
    // Freed at the end of each iteration, so the measured time covers destroying the loaded tree
    // as well as loading it.
    std::unique_ptr<CInst> loaded(LoadInst(ar, 161, nullptr, nullptr));
    benchmark::DoNotOptimize(loaded.get());
  }
  ReportPeakMemory(state);
}
BENCHMARK(BM_LoadSchematic10k)->Unit(benchmark::kMillisecond);

}  // namespace
