// The background grid of the schematic view filled over a 1920 x 1080 client area at zoom 1 from
// the cached tile, one scroll position after another, on one core on the headless back end.
// Target: within 3 ms per fill.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

struct GridFixture {
  GridFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    engine = std::make_unique<CSynth>();
    engine->GetRootModule()->SetZoom(8.0f);
    view.SetEngine(engine.get());
    bitmap = std::make_unique<Gdiplus::Bitmap>(1920, 1080, Gdiplus::PixelFormat32bppPARGB);
    graphics = std::make_unique<Gdiplus::Graphics>(bitmap.get());
  }
  std::unique_ptr<CSynth> engine;
  CSchematicView view{nullptr};
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  std::unique_ptr<Gdiplus::Graphics> graphics;
};

void BM_FillGrid1920x1080(benchmark::State& state) {
  static GridFixture fixture;
  float scroll = 0.0f;
  for (auto _ : state) {
    fixture.view.FillGrid(fixture.graphics.get(), Gdiplus::RectF(0, 0, 1920, 1080), Gdiplus::PointF(scroll, scroll));
    fixture.graphics->Flush(Gdiplus::FlushIntentionSync);
    scroll += 3.0f;
  }
}
BENCHMARK(BM_FillGrid1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
