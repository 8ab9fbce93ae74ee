// The link distance the editor computes for every link on each pointer move: 1,000 links of 8 bend
// points each at zoom 1, on one core on the headless back end. Target: within 2 ms per pointer
// position (one pass over all links).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/handle/LinkHandle.h"
#include "engine/component/Link.h"
#include "engine/component/LinkPoints.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

constexpr int kLinks = 1000;
constexpr int kBendPoints = 8;

// A component of type 240 (one Float input, one Float output) at a position.
class Value : public CInst {
 public:
  Value(CInstCustom* parent, int x, int y)
      : CInst(240, parent->GetSynth(), parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
};

struct LinkFixture {
  LinkFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    for (int k = 0; k < kLinks; ++k) {
      const int x = (k % 40) * 24, y = (k / 40) * 36;
      auto* a = new Value(root, x, y);
      auto* b = new Value(root, x + 12, y + 20);
      root->GetContents()->AddChild(a);
      root->GetContents()->AddChild(b);
      CLink* link = root->LinkChildren(a, 0, b, 0);
      for (int p = 0; p < kBendPoints; ++p) link->EnsurePoints()->Add(Gdiplus::Point(x + 4 + p, y + 2 + 2 * p));
      links.emplace_back(link);
    }
  }
  std::unique_ptr<CSynth> engine;
  std::vector<CLinkHandle> links;
};

void BM_DistanceToEveryLink(benchmark::State& state) {
  static LinkFixture fixture;
  float x = 100.0f;
  for (auto _ : state) {
    float best = 1e38f;
    for (const CLinkHandle& h : fixture.links) {
      Gdiplus::PointF nearest, normal;
      best = std::min(best, h.Distance(Gdiplus::PointF(x, 333.0f), 8.0f, &nearest, &normal));
    }
    benchmark::DoNotOptimize(best);
    x += 7.0f;
  }
}
BENCHMARK(BM_DistanceToEveryLink)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
