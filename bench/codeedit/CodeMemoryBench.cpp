// What a large text costs a code component, its code editor and the translator: the text set into
// a DSP code component (its editor coloured, the code translated and assembled) as a schematic
// load sets it, the text set into a code editor alone and coloured as DSP code, and the text
// translated alone as twdsp translate does (the component holds the translation too). Each runs in a child process of
// its own, whose peak resident memory is reset just before; the figure is that peak's growth as
// a ratio to the text's size (peak_per_text_byte), beside the seconds it took on one core. Texts:
// blank lines (two bytes a line, CR LF) and statements "y = y + N;" (about 14 bytes a line). Targets: a
// component holds a text in a few times its size, 100 M blank lines within 2 GB and 20 s.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "catalogue/PrimitiveFactory.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "codeedit/editor/MultiLineEditorParser.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/translator/DspTranslator.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

// Lines end with CR LF, as components store their code.
std::string BlankLines(int64_t lines) {
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 2);
  for (int64_t i = 0; i < lines; ++i) text += "\r\n";
  return text;
}

std::string Statements(int64_t lines) {
  std::string text = "streamout y;\r\n";
  for (int64_t i = 1; i < lines; ++i) text += "y = y + " + std::to_string(i % 1000) + ";\r\n";
  return text;
}

// A line "Name: N kB" of /proc/self/status, in bytes.
double StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, std::char_traits<char>::length(name), name) == 0) return std::stod(line.substr(line.find(':') + 1)) * 1024.0;
  return 0;
}

struct Figures {
  double peakBytes = -1, seconds = 0;
};

// Runs work in a child: the growth of its peak resident memory over what it held before, and
// the seconds the work took.
template <typename Work>
Figures InChild(Work work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    work();
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    f.peakBytes = StatusBytes("VmHWM:") - before;
    const bool written = write(pipeEnds[1], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  Figures f;
  if (child < 0 || read(pipeEnds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f = Figures();
  close(pipeEnds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return f;
}

void Report(benchmark::State& state, const Figures& f, size_t textBytes) {
  if (f.peakBytes < 0) state.SkipWithError("the measuring child failed");
  state.counters["text_MB"] = static_cast<double>(textBytes) / 1e6;
  state.counters["peak_per_text_byte"] = f.peakBytes / static_cast<double>(textBytes);
  state.counters["seconds"] = f.seconds;
}

void OpenInComponent(benchmark::State& state, std::string (*make)(int64_t)) {
  const std::string text = make(state.range(0));
  for (auto _ : state) {
    const Figures f = InChild([&text] {
      StartGdiplus();
      UiLoop::Instance().StartManual(0);
      StartSystem(kSystemClasses);
      CSynth synth;
      CInstCustom* root = synth.GetRootModule();
      auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(CInstStreamCode::kDspTypeId, &synth, root, 0, 0));
      if (!code) _exit(1);
      root->GetContents()->AddChild(code);
      CMultiLineStateData data;
      data.text = CString(text.c_str());
      code->SetStateData(&data);
    });
    Report(state, f, text.size());
  }
}

// An editor of its own coloured by a DSP component's colouring.
class ComponentColours : public IMultiLineEditorOwner {
 public:
  explicit ComponentColours(CInstStreamCode* code) : m_code(code) {}
  CMultiLineEditorParser* GetParser() override { return m_code->GetParser(); }
  float GetFontHeight() override { return 16.0f; }
  void OnEditorTextChanged() override {}
  void OnEditorClosed(CMultiLineStateData*, CMultiLineStateData*) override {}
  uint32_t GetEditorColour(int index) override { return m_code->GetEditorColour(index); }

 private:
  CInstStreamCode* m_code;
};

void OpenInEditor(benchmark::State& state, std::string (*make)(int64_t)) {
  const std::string text = make(state.range(0));
  StartGdiplus();
  UiLoop::Instance().StartManual(0);
  StartSystem(kSystemClasses);
  CSynth synth;
  CInstCustom* root = synth.GetRootModule();
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(CInstStreamCode::kDspTypeId, &synth, root, 0, 0));
  if (!code) {
    state.SkipWithError("no code component");
    return;
  }
  root->GetContents()->AddChild(code);
  // The record is the caller's, made before: the figure is what the editor adds.
  CMultiLineStateData data;
  data.text = CString(text.c_str());
  for (auto _ : state) {
    const Figures f = InChild([&data, code] {
      ComponentColours owner(code);
      CMultiLineEditor editor(&owner);
      editor.RestoreState(data);
      editor.Recolour();
    });
    Report(state, f, static_cast<size_t>(data.text.GetLength()));
  }
}

void Translate(benchmark::State& state, std::string (*make)(int64_t)) {
  const std::string text = make(state.range(0));
  for (auto _ : state) {
    const Figures f = InChild([&text] {
      CString out;
      CDspTranslator::Translate(out, CString(text.c_str()));
    });
    Report(state, f, text.size());
  }
}

void BM_ComponentOpensBlankLines(benchmark::State& state) { OpenInComponent(state, BlankLines); }
BENCHMARK(BM_ComponentOpensBlankLines)->Arg(10000000)->Arg(100000000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ComponentOpensStatements(benchmark::State& state) { OpenInComponent(state, Statements); }
BENCHMARK(BM_ComponentOpensStatements)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EditorOpensStatements(benchmark::State& state) { OpenInEditor(state, Statements); }
BENCHMARK(BM_EditorOpensStatements)->Arg(1000000)->Arg(7200000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_TranslatorTakesStatements(benchmark::State& state) { Translate(state, Statements); }
BENCHMARK(BM_TranslatorTakesStatements)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
