// The code editor of a code component on the headless back end, one core: an 800 x 600 editor in
// the middle of a 10,000-line DSP or assembler text that parses whole. Target: one typed
// character's recolour (the whole text parsed by its grammar's colouring, the spans cut into
// lines) and the repaint of the rows it changed, at most 16 ms. Beside it the whole keystroke of
// DSP code, with the translation that typing also runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "codeedit/view/CodeEditResources.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "dsp/component/CodeParser.h"
#include "dsp/translator/DspTranslator.h"
#include "dsp/component/InstStreamCode.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "theme/themes/GdiplusStart.h"

namespace {

std::string DspText() {
  std::string text = "streamin in;\r\nstreamout out;\r\nfloat a = 0.5, b, c[16] = rand(-1, 1);\r\n";
  for (int i = 0; i < 9997; ++i) {
    if (i % 3 == 0) text += "b = b + a * (in - b); // follow the input\r\n";
    else if (i % 3 == 1) text += "c[3] = max(b, 0x3F000000) * sin1(a) + 1.5;\r\n";
    else text += "out = c[3]{0,1} - b;\r\n";
  }
  return text;
}

std::string AsmText() {
  std::string text = "streamin in;\r\nstreamout out;\r\nfloat a = 0.5;\r\n";
  for (int i = 0; i < 9997; ++i) {
    if (i == 5200) text += "x86_32;\r\n";
    if (i == 5400) text += "x86;\r\n";
    if (i % 4 == 0) text += "movaps xmm0, in; // the input\r\n";
    else if (i % 4 == 1) text += "mulps xmm0, a;\r\n";
    else if (i % 4 == 2) text += "fld st(1); fstp st(0);\r\n";
    else text += "movaps out, xmm0;\r\n";
  }
  return text;
}

// The editor's owner: colours as the code component's parser does (the same calls), translating
// DSP code first when asked to.
class BenchOwner : public IMultiLineEditorOwner, public CMultiLineEditorParser {
 public:
  BenchOwner(int codeMode, bool translate) : m_mode(codeMode), m_translate(translate) {}
  CMultiLineEditorParser* GetParser() override { return this; }
  float GetFontHeight() override { return 16.0f; }
  void OnEditorTextChanged() override {
    if (m_translate) {
      CString code;
      editor->GetText(code);
      CDspTranslator::Translate(m_assemblerText, code);
    }
    editor->Recolour();
  }
  void OnEditorClosed(CMultiLineStateData*, CMultiLineStateData*) override {}
  uint32_t GetEditorColour(int) override { return 0; }
  void Parse(CMultiLineEditor* e, std::vector<CColorSpanList>* lines) override {
    CString text;
    e->GetText(text);
    CColorSpanList whole;
    whole.Reserve(m_lastSpanCount + m_lastSpanCount / 8);
    const int stop = CCodeParser::Colour(m_mode, text, &whole);
    if (stop < 0) e->ClearLineFlags(-1);
    else e->SetLineFlag(e->GetLineFromOffset(stop), 0, true);
    stopped = stop >= 0;
    m_lastSpanCount = static_cast<size_t>(whole.GetCount());
    CCodeParser::CutIntoLines(text, whole, lines);
  }

  CMultiLineEditor* editor = nullptr;
  bool stopped = false;

 private:
  int m_mode;
  bool m_translate;
  CString m_assemblerText;
  size_t m_lastSpanCount = 0;
};

struct EditorFixture {
  EditorFixture(int codeMode, bool translate) : owner(codeMode, translate), editor(&owner) {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    RegisterCodeEditResources();
    owner.editor = &editor;
    WindowCreateParams params;
    params.title = "bench";
    params.rect = CRect(0, 0, 800, 600);
    frame = Window::Create(params, &frameHandler);
    editor.Create(frame, CRect(0, 0, 800, 600));
    editor.SetText(codeMode == CInstStreamCode::kDspCode ? DspText().c_str() : AsmText().c_str());
    editor.Recolour();
    WindowSystem::Instance().SetFocus(editor.GetWindow());
    editor.ScrollToLine(5290, true, true);
    editor.SetSelection(CPoint(0, 5300), CPoint(0, 5300));
    editor.SetCaretTextPos(CPoint(0, 5300));
    frame->UpdateWindow();
  }
  ~EditorFixture() {
    editor.DestroyWindow();
    frame->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  BenchOwner owner;
  CMultiLineEditor editor;
  IWindowHandler frameHandler;
  Window* frame = nullptr;
};

void TypeCharacters(benchmark::State& state, int codeMode, bool translate) {
  EditorFixture f(codeMode, translate);
  if (f.owner.stopped) state.SkipWithError("the text does not parse whole");
  Window* window = f.editor.GetWindow();
  for (auto _ : state) {
    f.editor.OnChar(' ');  // a blank keeps the text parsing whole
    window->UpdateWindow();
  }
  if (f.owner.stopped) state.SkipWithError("typing stopped the parse");
  state.counters["lines"] = f.editor.GetLineCount();
}

void BM_DspKeystrokeRecolourAndRepaint(benchmark::State& state) { TypeCharacters(state, CInstStreamCode::kDspCode, false); }
BENCHMARK(BM_DspKeystrokeRecolourAndRepaint)->Unit(benchmark::kMillisecond);

void BM_AsmKeystrokeRecolourAndRepaint(benchmark::State& state) {
  TypeCharacters(state, CInstStreamCode::kAssemblerText, false);
}
BENCHMARK(BM_AsmKeystrokeRecolourAndRepaint)->Unit(benchmark::kMillisecond);

void BM_DspWholeKeystrokeWithTranslation(benchmark::State& state) { TypeCharacters(state, CInstStreamCode::kDspCode, true); }
BENCHMARK(BM_DspWholeKeystrokeWithTranslation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
