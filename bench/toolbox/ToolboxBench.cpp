// The toolbox on one core: RebuildList over a catalogue of 10,000 items (a primitive item for every
// listed type, the rest module items with names of a few words and no file) with the two-word
// search "osc sine": filtering, scoring and the stable sort. Target: within 5 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "catalogue/PrimitiveSymbol.h"
#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "engine/modules/SchematicContents.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

constexpr size_t kItems = 10000;

struct ToolboxFixture {
  ToolboxFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    for (int id = 1; id < kPrimitiveTypeSlots && toolbox.GetCatalogue().size() < kItems; ++id)
      if (CInst* instance = CreateDetachedPrimitive(id)) toolbox.AppendCatalogueItem(new CGOToolboxItem(&toolbox, instance));
    static const char* const kWords[] = {"sine", "osc", "filter", "Delay", "mixer", "Poly", "env", "lfo",
                                         "oscillator", "reverb", "bank", "step"};
    for (size_t k = 0; toolbox.GetCatalogue().size() < kItems; ++k) {
      auto* module = new CModule();
      const std::string name = std::string(kWords[k % 12]) + " " + kWords[(k / 12) % 12] + " " +
                               kWords[(k / 144) % 12] + " " + std::to_string(k);
      module->SetName(name.c_str());
      toolbox.AppendCatalogueItem(new CGOToolboxItem(&toolbox, module));
    }
    toolbox.SetSearchText("osc sine");
  }
  CToolbox toolbox;
};

ToolboxFixture& Fixture() {
  static ToolboxFixture fixture;
  return fixture;
}

void BM_ToolboxRebuildListTwoWords(benchmark::State& state) {
  ToolboxFixture& f = Fixture();
  for (auto _ : state) f.toolbox.RebuildList(false);
  state.counters["shown"] = static_cast<double>(f.toolbox.GetList()->GetItems().size());
  state.counters["items"] = static_cast<double>(f.toolbox.GetCatalogue().size());
}
BENCHMARK(BM_ToolboxRebuildListTwoWords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
