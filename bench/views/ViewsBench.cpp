// 200 filled rectangles on a front panel of 40 x 30 grid units painted at zoom 1 (320 x 240
// pixels), on one core on the headless back end. Target: behind a view cache the repeated pass
// (one bitmap drawn) is at least 10 times faster than the direct pass (every rectangle drawn).
#include <benchmark/benchmark.h>

#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"
#include "views/draw/InstDrawShapes.h"

namespace {

// Laid out below as 20 columns by 10 rows. A new count must still fit the 40 x 30 panel.
constexpr int kRectangles = 200;

// Answers one Area and one Colour.
class RectSource : public CInst {
 public:
  // Output 0 is the Area and output 1 the Colour; the fixture links them by these positions, so
  // the order of the types in the loop matters.
  RectSource(CInstCustom* parent, Gdiplus::RectF area, uint32_t colour)
      : CInst(0, parent->GetSynth(), parent, 0, 0), m_area(area), m_colour(colour) {
    for (int type : {CT_Area, CT_Colour}) {
      auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 1));
      out->SetDataType(type);
      Outputs().push_back(out);
    }
  }
  // Both getters hand out the address of a member, so the pointer is good only while this source
  // lives.
  AreaValue* R2L_GetArea(TriggerId, int) override { return &m_area; }
  ARGBValue* R2L_GetColor(TriggerId, int) override { return &m_colour; }

 private:
  AreaValue m_area;
  ARGBValue m_colour;
};

// Builds the same scene for both benchmarks: a module with a front panel, and 200 fills each fed
// by its own RectSource. The cached flag changes one thing, the connector from which the fills
// take their view.
struct ViewsFixture {
  explicit ViewsFixture(bool cached) {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    module = new CInstCustom(1, engine.get(), root, 10, 10);
    root->GetContents()->AddChild(module);
    panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), module, 2, 2);
    module->GetContents()->AddChild(panel);
    panel->SetViewRect(false, Gdiplus::RectF(0, 0, 40, 30));
    CConnectorOut* head = panel->GetOutputAt(0);
    if (cached) {
      CInst* cache = Add(CreatePrimitive(609, engine.get(), module, 0, 0));
      Link(head, cache->GetInput(0));
      // Moving head to the cache's output makes every fill below hang behind the cache instead of
      // directly on the panel.
      head = cache->GetOutputAt(0);
    }
    for (int k = 0; k < kRectangles; ++k) {
      // Each cell is 2 x 3 units and holds a 1.5 x 2.5 rectangle, so none overlap. For k = 27 the
      // origin is (14, 3); the last, k = 199, starts at (38, 27) and ends at (39.5, 29.5), inside
      // the panel.
      const float x = static_cast<float>(k % 20) * 2.0f;
      const float y = static_cast<float>(k / 20) * 3.0f;
      // Every rectangle gets its own opaque colour. The largest product, 199 * 0x010305, stays
      // below 0x1000000, so it never disturbs the alpha byte.
      auto* source = Add(new RectSource(module, Gdiplus::RectF(x, y, 1.5f, 2.5f), 0xFF000000u | (k * 0x010305u)));
      CInst* fill = Add(CreatePrimitive(218, engine.get(), module, 0, 0));
      Link(head, fill->GetInput(0));
      Link(source->GetOutputAt(0), fill->GetInput(DrawFillPins::In::kArea));
      Link(source->GetOutputAt(1), fill->GetInput(DrawFillPins::In::kColour));
    }
  }
  CInst* Add(CInst* inst) {
    module->GetContents()->AddChild(inst);
    return inst;
  }
  void Link(CConnectorOut* out, CConnectorIn* in) { module->LinkConnectors(out, in); }
  // Sends one view trigger through the panel, with a new trigger id for each pass. The 8.0f fits
  // the bitmaps below: 320 / 40 = 240 / 30 = 8 pixels per grid unit.
  void Paint(Gdiplus::Graphics& g) { panel->L2R_TriggerId4(engine->NextTriggerId(), &g, 0, 0, 8.0f, 0, nullptr); }

  std::unique_ptr<CSynth> engine;
  CInstCustom* module = nullptr;
  CInstModuleGui* panel = nullptr;
};

void BM_DirectPass(benchmark::State& state) {
  ViewsFixture f(false);
  // Declared before the Graphics that draws into it, so it is destroyed after it.
  Gdiplus::Bitmap bitmap(320, 240, Gdiplus::PixelFormat32bppPARGB);  // as the panel's off-screen buffer
  Gdiplus::Graphics g(&bitmap);
  for (auto _ : state) f.Paint(g);
}
BENCHMARK(BM_DirectPass)->Unit(benchmark::kMicrosecond);

// The first Paint runs before the timed loop; otherwise the cost of filling the cache would be
// averaged into the repeated passes.
void BM_CachedRepeatedPass(benchmark::State& state) {
  ViewsFixture f(true);
  Gdiplus::Bitmap bitmap(320, 240, Gdiplus::PixelFormat32bppPARGB);  // as the panel's off-screen buffer
  Gdiplus::Graphics g(&bitmap);
  f.Paint(g);  // builds the cache
  for (auto _ : state) f.Paint(g);
}
BENCHMARK(BM_CachedRepeatedPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
