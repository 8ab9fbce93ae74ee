// The schematic window on one core on the headless back end: 300 components (one Float input and
// output each) and 300 links at zoom 8 in a 1920 x 1080 client area. Targets: RedrawAll within
// 40 ms; one step of dragging a component (the mouse move, the moved picture, the link proposals)
// within 4 ms; a mouse move with the link and connector hovers within 2 ms; one step of a selection
// band within 4 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/window/SchematicWnd.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

constexpr int kComponents = 300;
constexpr int kColumns = 20;
constexpr int kFloatValueType = 240;

struct WindowFixture {
  WindowFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    root->SetZoom(8.0f);
    engine->SetCurrentModule(root);
    // A grid of 20 x 15 components 12 grid units apart, each linked to the next, and the last
    // back to the first: 300 links.
    for (int k = 0; k < kComponents; ++k) {
      const float x = static_cast<float>((k % kColumns) * 12 + 2) * 8.0f;
      const float y = static_cast<float>((k / kColumns) * 9 + 2) * 8.0f;
      components.push_back(root->CreateChildAt(x, y, kFloatValueType, 8.0f));
    }
    for (int k = 0; k < kComponents; ++k) root->LinkChildren(components[k], 0, components[(k + 1) % kComponents], 0);
    WindowCreateParams params;
    params.rect = CRect(0, 0, 1920, 1080);
    top = Window::Create(params, &handler);
    wnd.Create(top, CRect(0, 0, 1920, 1080));
    wnd.AttachEngine(engine.get());
    top->UpdateWindow();
    WindowSystem::Instance().SetFocus(wnd.GetWindow());
  }
  IWindowHandler handler;
  std::unique_ptr<CSynth> engine;
  std::vector<CInst*> components;
  Window* top = nullptr;
  CSchematicWnd wnd;
};

WindowFixture& Fixture() {
  static WindowFixture* fixture = new WindowFixture();
  return *fixture;
}

void BM_RedrawAll300Components(benchmark::State& state) {
  WindowFixture& f = Fixture();
  for (auto _ : state) f.wnd.RedrawAll();
}
BENCHMARK(BM_RedrawAll300Components)->Unit(benchmark::kMillisecond);

// The view's own drawing of the module (background, components, links) into a bitmap of the
// client's size: the share of RedrawAll that is not the window's.
void BM_ViewDrawsTheModule(benchmark::State& state) {
  WindowFixture& f = Fixture();
  Gdiplus::Bitmap b(1920, 1080, Gdiplus::PixelFormat32bppPARGB);
  Gdiplus::Graphics g(&b);
  for (auto _ : state) f.wnd.GetView().DrawShownModule(&g, Gdiplus::RectF(0, 0, 1920, 1080));
}
BENCHMARK(BM_ViewDrawsTheModule)->Unit(benchmark::kMillisecond);

// A component in the middle is held and moved one grid unit right and back, step after step.
void BM_MoveStep300Components(benchmark::State& state) {
  WindowFixture& f = Fixture();
  Window* w = f.wnd.GetWindow();
  CInst* held = f.components[kComponents / 2 + kColumns / 2];
  const Gdiplus::RectF r = CInstHandle(held).GetScaledRect(8.0f);
  const CPoint press(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
  // Selected first, so that the press moves it whatever link runs under its middle.
  f.wnd.GetView().ClearSelection();
  f.wnd.GetView().SetSelected(CInstHandle(held), true);
  HeadlessInput::MouseMove(w, press);
  HeadlessInput::MouseDown(w, press);
  if (f.wnd.GetDragMode() != DragMove) {
    state.SkipWithError("the press did not start a move");
    HeadlessInput::MouseUp(w, press);
    return;
  }
  int step = 0;
  for (auto _ : state) {
    HeadlessInput::MouseMove(w, CPoint(press.x + ((++step & 1) ? 8 : 0), press.y), MK_LBUTTON);
  }
  HeadlessInput::MouseUp(w, press);
  f.wnd.GetUndoStack().Clear();
}
BENCHMARK(BM_MoveStep300Components)->Unit(benchmark::kMillisecond);

// The pointer rests over the schematic: each move goes along a link in the middle (its hover, the
// marker following the pointer, the hovered area repainted) or onto a component's output (its
// readout hover), with the hovers' feedback. Target: within 2 ms.
void BM_MouseMoveWithHovers300Components(benchmark::State& state) {
  WindowFixture& f = Fixture();
  Window* w = f.wnd.GetWindow();
  f.wnd.GetView().ClearSelection();
  CInst* from = f.components[kComponents / 2];
  CInst* to = f.components[kComponents / 2 + 1];
  const CInstHandle a(from), b(to);
  const Gdiplus::PointF s = a.GetPinPosition(1, 8.0f), t = b.GetPinPosition(0, 8.0f);
  const Gdiplus::PointF pin = f.wnd.GetView().SchematicToClient(s);
  std::vector<CPoint> points;
  for (float k : {0.4f, 0.5f, 0.6f}) {
    const Gdiplus::PointF p = f.wnd.GetView().SchematicToClient(
        Gdiplus::PointF(s.X + (t.X - s.X) * k, s.Y + (t.Y - s.Y) * k));
    points.emplace_back(static_cast<int>(p.X), static_cast<int>(p.Y));
  }
  points.emplace_back(static_cast<int>(pin.X), static_cast<int>(pin.Y));
  HeadlessInput::MouseMove(w, points[0]);
  if (!f.wnd.IsLinkHovered()) {
    state.SkipWithError("no link is hovered");
    return;
  }
  size_t step = 0;
  for (auto _ : state) HeadlessInput::MouseMove(w, points[++step % points.size()]);
  HeadlessInput::MouseMove(w, CPoint(1900, 1060));
}
BENCHMARK(BM_MouseMoveWithHovers300Components)->Unit(benchmark::kMillisecond);

// A band from the empty corner over about half the components, its far corner going back and
// forth by a grid unit: each step selects again from the selection before the band and repaints
// what changed. Target: within 4 ms.
void BM_BandStep300Components(benchmark::State& state) {
  WindowFixture& f = Fixture();
  Window* w = f.wnd.GetWindow();
  f.wnd.GetView().ClearSelection();
  const CPoint press(4, 4);
  HeadlessInput::MouseMove(w, press);
  HeadlessInput::MouseDown(w, press);
  if (f.wnd.GetDragMode() != DragBand) {
    state.SkipWithError("the press did not start a band");
    HeadlessInput::MouseUp(w, press);
    return;
  }
  const CPoint corner(960, 560);
  HeadlessInput::MouseMove(w, corner, MK_LBUTTON);
  int step = 0;
  for (auto _ : state) {
    ++step;
    HeadlessInput::MouseMove(w, CPoint(corner.x + ((step & 1) ? 8 : 0), corner.y + ((step & 2) ? 8 : 0)), MK_LBUTTON);
  }
  state.counters["selected"] = static_cast<double>(f.wnd.GetView().GetSelection().size());
  HeadlessInput::MouseUp(w, corner);
  f.wnd.GetView().ClearSelection();
}
BENCHMARK(BM_BandStep300Components)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
