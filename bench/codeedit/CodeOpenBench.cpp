// A code component opening one long DSP expression, y = 1?1:1?1:... of N terms, on one core: its
// text set as a schematic load or an editor's file open sets it (the colouring of the in-place
// and the face editor, the translation and the assembly), and the same followed by the first
// paint of its face at zoom 8 into 800 x 600 pixels. Target: linear in the text's length, and
// 100,000 terms open within 1 s; the per-term time (ns_per_term) stays flat as N doubles.
#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/PrimitiveFactory.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

std::string LongConditional(int64_t terms) {
  std::string text = "streamout y;\r\ny = 1";
  for (int64_t i = 1; i + 1 < terms; i += 2) text += "?1:1";
  return text + ";\r\n";
}

void OpenLongExpression(benchmark::State& state, bool paint) {
  StartGdiplus();
  UiLoop::Instance().StartManual(0);
  StartSystem(kSystemClasses);
  CSynth synth;
  CInstCustom* root = synth.GetRootModule();
  root->SetZoom(8.0f);
  auto* code = dynamic_cast<CInstStreamCode*>(CreatePrimitive(CInstStreamCode::kDspTypeId, &synth, root, 0, 0));
  if (!code) {
    state.SkipWithError("no code component");
    return;
  }
  root->GetContents()->AddChild(code);
  code->SetSize(Gdiplus::SizeF(100.0f, 75.0f));
  CMultiLineStateData text;
  text.text = LongConditional(state.range(0)).c_str();
  Gdiplus::Bitmap bitmap(800, 600, Gdiplus::PixelFormat32bppPARGB);
  Gdiplus::Graphics g(&bitmap);
  for (auto _ : state) {
    code->SetStateData(&text);
    if (paint) code->Draw(&g, Gdiplus::PointF(8.0f, 0.0f), 8.0f, nullptr);
  }
  if (code->HasError()) state.SkipWithError("the expression does not translate");
  state.counters["ns_per_term"] = benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  UiLoop::Instance().Stop();
}

void BM_CodeComponentOpensLongExpression(benchmark::State& state) { OpenLongExpression(state, false); }
BENCHMARK(BM_CodeComponentOpensLongExpression)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CodeComponentOpensAndPaintsLongExpression(benchmark::State& state) { OpenLongExpression(state, true); }
BENCHMARK(BM_CodeComponentOpensAndPaintsLongExpression)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
