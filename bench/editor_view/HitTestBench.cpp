// The component hit test the editor runs on each pointer move: 1,000 components in the shown
// module (every fifth one labelled), the pointer between two columns so that every component is
// tried, stepping down through a whole row period (label heights included, where labels are
// measured), at zoom 1, on one core on the headless back end. Target: within 2 ms per pointer
// position.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

constexpr int kComponents = 1000;

struct HitTestFixture {
  HitTestFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    root->SetZoom(8.0f);
    for (int k = 0; k < kComponents; ++k) {
      auto* c = new CInst(240, engine.get(), root, static_cast<uint16_t>((k % 40) * 24), static_cast<uint16_t>((k / 40) * 36));
      if (k % 5 == 0) c->SetLabel("Level");
      root->GetContents()->AddChild(c);
    }
    view.SetEngine(engine.get());
  }
  std::unique_ptr<CSynth> engine;
  CSchematicView view{nullptr};
};

HitTestFixture& Fixture() {
  static HitTestFixture fixture;
  return fixture;
}

void BM_HitTestComponentOverThousandComponents(benchmark::State& state) {
  HitTestFixture& fixture = Fixture();
  float y = 0.0f;
  for (auto _ : state) {
    CInstHandle hit;
    benchmark::DoNotOptimize(fixture.view.HitTestComponent(Gdiplus::PointF(5088.0f, y), hit));
    y = y >= 288.0f ? 0.0f : y + 1.0f;
  }
}
BENCHMARK(BM_HitTestComponentOverThousandComponents)->Unit(benchmark::kMillisecond);

// The worst pointer height: level with a row's labels, so that each labelled component of the row
// has its label measured.
void BM_HitTestComponentAtLabelHeight(benchmark::State& state) {
  HitTestFixture& fixture = Fixture();
  for (auto _ : state) {
    CInstHandle hit;
    benchmark::DoNotOptimize(fixture.view.HitTestComponent(Gdiplus::PointF(5088.0f, 36.0f * 8.0f - 8.0f), hit));
  }
}
BENCHMARK(BM_HitTestComponentAtLabelHeight)->Unit(benchmark::kMillisecond);

}  // namespace
