// The plug-in's editor (the schematic window in the plug-in's run mode) at 1920 x 1080 showing a
// front panel of 240 x 135 grid units at zoom 8 that holds 300 stand-in controls, each a rounded
// box with a label, painted on one core on the headless back end. Targets: a full redraw (the panel
// asks for its whole area, the queued redraw is shown and the panel's View chain is rendered again)
// in at most 16 ms; an unchanged redraw (the window's picture, one blit) in at most 2 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "editor/hosting/Vst2Editor.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorIn.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/GdiplusStart.h"
#include "theme/themes/ThemeFontCache.h"

namespace {

constexpr int kControls = 300;
constexpr float kPanelWidth = 240.0f, kPanelHeight = 135.0f, kZoom = 8.0f;

// Paints of the stand-in controls, to tell how many controls each redraw rendered.
long g_controlPaints = 0;

// A rounded box of 10 x 4 grid units with a label (one line of text) under it.
class StandInControl : public CInst {
 public:
  StandInControl(CInstCustom* parent, float x, float y, const char* label)
      : CInst(0, parent->GetSynth(), parent, 0, 0), m_x(x), m_y(y), m_label(label) {
    auto* in = new CConnectorIn(this, 0, 0, 2);
    in->SetDataType(CT_View);
    Inputs().push_back(in);
  }
  void L2R_TriggerId4(int32_t, Gdiplus::Graphics* g, float x, float y, float scale, int, const Gdiplus::RectF*) override {
    ++g_controlPaints;
    Gdiplus::SolidBrush fill{Gdiplus::Color(0xFF3070C0u)};
    FillRoundRect(g, &fill, Gdiplus::RectF(m_x * scale - x, m_y * scale - y, 10.0f * scale, 4.0f * scale), scale);
    // The label's font is the theme's, asked for on every paint as drawing code does.
    const std::shared_ptr<Gdiplus::Font> font = GetThemeFont(6, 1.1f * scale);
    DrawTextInRect(g, Gdiplus::RectF(m_x * scale - x, (m_y + 4.2f) * scale - y, 10.0f * scale, 1.8f * scale), m_label,
                   font.get(), 0xFF202020u, 1, 0, false);
  }

 private:
  float m_x, m_y;
  CString m_label;
};

struct PanelFixture {
  PanelFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    SetRunMode(ERunMode::Vst2Plugin);
    engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    root->SetZoom(kZoom);
    engine->SetCurrentModule(root);
    module = new CInstCustom(1, engine.get(), root, 10, 10);
    root->GetContents()->AddChild(module);
    panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), module, 2, 2);
    module->GetContents()->AddChild(panel);
    panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, kPanelWidth, kPanelHeight));
    // 20 columns of 15 rows, 12 x 9 grid units apart.
    for (int i = 0; i < kControls; ++i) {
      auto* control = new StandInControl(module, 1.0f + 12.0f * (i % 20), 1.0f + 9.0f * (i / 20), "Control");
      module->GetContents()->AddChild(control);
      module->LinkConnectors(panel->GetOutputAt(0), control->GetInputAt(0));
    }
    WindowCreateParams params;
    params.title = "host";
    params.rect = CRect(0, 0, 1920, 1080);
    host = Window::Create(params, &hostHandler);
    editor = std::make_unique<CVst2Editor>(nullptr, engine.get(), module);
    editor->open(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(host)));
    Wnd()->UpdateWindow();
  }
  ~PanelFixture() {
    editor.reset();
    engine.reset();
    UiLoop::Instance().Stop();
  }
  Window* Wnd() const { return editor->GetSchematicWindow()->GetWindow(); }
  IWindowHandler hostHandler;
  Window* host = nullptr;
  std::unique_ptr<CSynth> engine;
  CInstCustom* module = nullptr;
  CInstModuleGui* panel = nullptr;
  std::unique_ptr<CVst2Editor> editor;
};

PanelFixture& Fixture() {
  static PanelFixture fixture;
  return fixture;
}

void BM_FullRedraw(benchmark::State& state) {
  PanelFixture& f = Fixture();
  const long before = g_controlPaints;
  for (auto _ : state) {
    // The whole panel asks to be drawn again; the window shows the queued redraw (as its 10 ms
    // timer does) and paints what that left invalid.
    f.panel->R2L_RedrawView(f.engine->NextTriggerId(), 0);
    f.engine->FlushViewRedraws();
    f.Wnd()->UpdateWindow();
  }
  state.counters["controls"] = kControls;
  state.counters["control paints per redraw"] =
      static_cast<double>(g_controlPaints - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_UnchangedRedraw(benchmark::State& state) {
  PanelFixture& f = Fixture();
  for (auto _ : state) {
    f.Wnd()->Invalidate();  // the window repaints from its picture; nothing is rendered again
    f.Wnd()->UpdateWindow();
  }
}
BENCHMARK(BM_UnchangedRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
