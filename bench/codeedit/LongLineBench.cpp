// The code editor of a DSP code component on the headless back end, one core, with the whole text
// on one line (64 KB and 1 MB of statements, coloured span by span): opening it (text, colouring,
// the first paint of an 800 x 600 editor) and scrolling it sideways to the middle of the line and
// repainting. Target: each within 100 ms at 1 MB.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "codeedit/view/CodeEditResources.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "dsp/component/CodeParser.h"
#include "dsp/component/InstStreamCode.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "theme/themes/GdiplusStart.h"

namespace {

std::string OneLine(size_t bytes) {
  std::string text = "streamin in; streamout out; float a = 0.5, b; ";
  while (text.size() < bytes) text += "b = b + a * (in - b);\tout = max(b, 1.5) * 0x3F000000; ";
  return text;
}

// Colours the text as the code component does: the DSP grammar's spans cut into lines.
class LineOwner : public IMultiLineEditorOwner, public CMultiLineEditorParser {
 public:
  CMultiLineEditorParser* GetParser() override { return this; }
  float GetFontHeight() override { return 16.0f; }
  void OnEditorTextChanged() override {}
  void OnEditorClosed(CMultiLineStateData*, CMultiLineStateData*) override {}
  uint32_t GetEditorColour(int) override { return 0; }
  void Parse(CMultiLineEditor* e, std::vector<CColorSpanList>* lines) override {
    CString text;
    e->GetText(text);
    CColorSpanList whole;
    CCodeParser::Colour(CInstStreamCode::kDspCode, text, &whole);
    spans = whole.GetCount();
    CCodeParser::CutIntoLines(text, whole, lines);
  }
  int spans = 0;
};

struct LongLineEditor {
  LongLineEditor() : editor(&owner) {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    RegisterCodeEditResources();
    WindowCreateParams params;
    params.title = "bench";
    params.rect = CRect(0, 0, 800, 600);
    frame = Window::Create(params, &frameHandler);
    editor.Create(frame, CRect(0, 0, 800, 600));
  }
  ~LongLineEditor() {
    editor.DestroyWindow();
    frame->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  void Open(const std::string& text) {
    editor.SetText(text.c_str());
    editor.Recolour();
    editor.GetWindow()->Invalidate();
    editor.GetWindow()->UpdateWindow();
  }
  LineOwner owner;
  CMultiLineEditor editor;
  IWindowHandler frameHandler;
  Window* frame = nullptr;
};

void BM_OpenOneLongLine(benchmark::State& state) {
  LongLineEditor f;
  const std::string text = OneLine(static_cast<size_t>(state.range(0)));
  for (auto _ : state) f.Open(text);
  state.counters["spans"] = f.owner.spans;
}
BENCHMARK(BM_OpenOneLongLine)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_ScrollOneLongLine(benchmark::State& state) {
  LongLineEditor f;
  const std::string text = OneLine(static_cast<size_t>(state.range(0)));
  f.Open(text);
  const int middle = static_cast<int>(text.size() / 2);
  int step = 0;
  for (auto _ : state) {
    // Sideways to the middle of the line and back by a page, each step repainted.
    f.editor.ScrollToColumn(middle + (step++ % 2) * 100, false, true);
    f.editor.GetWindow()->UpdateWindow();
  }
}
BENCHMARK(BM_ScrollOneLongLine)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
