// The text view on the headless back end, one core: an 800 x 600 view (Courier New 16 px, line
// numbers) of a 10,000-line text. Targets: a whole repaint, and a page down (scroll, caret and
// the uncovered rows painted), each at most 6 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "codeedit/view/CodeEditResources.h"
#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "theme/themes/GdiplusStart.h"

namespace {

// A view attached to its text and painted once, so that the timed loops start from a settled
// window. The buffer is declared before the view and so outlives it on destruction.
struct ViewFixture {
  ViewFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    RegisterCodeEditResources();
    std::string text;
    for (int i = 0; i < 10000; ++i) {
      text += "\tstreamin float in" + std::to_string(i % 97) + "; // line " + std::to_string(i) + " of the sample text\r\n";
      // Every seventh pass, from i = 0, adds a second line without a tab: 1,429 more on top of the
      // 10,000.
      if (i % 7 == 0) text += "out = in * 0.5 + (1 - x) * y_" + std::to_string(i) + ";\r\n";
    }
    buffer.ReplaceAllText(nullptr, text.c_str());
    WindowCreateParams params;
    params.title = "bench";
    params.rect = CRect(0, 0, 800, 600);
    frame = Window::Create(params, &frameHandler);
    view.SetTextFont("Courier New", 16);
    view.SetLineNumbers(true);
    view.Create(frame, CRect(0, 0, 800, 600));
    view.AttachToBuffer(&buffer);
    WindowSystem::Instance().SetFocus(view.GetWindow());
    view.SetSelection(CPoint(3, 2), CPoint(10, 5));
    frame->UpdateWindow();
  }
  ~ViewFixture() {
    // The view's window goes before the frame it was created in, and pending work runs before the
    // loop stops.
    view.DestroyWindow();
    frame->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  CCrystalTextBuffer buffer;
  IWindowHandler frameHandler;
  Window* frame = nullptr;
  CCrystalTextView view;
};

void BM_TextViewWholeRepaint(benchmark::State& state) {
  ViewFixture f;
  Window* window = f.view.GetWindow();
  for (auto _ : state) {
    // Marks the whole window for painting again; the update below then has all rows to draw in
    // each pass.
    window->Invalidate();
    window->UpdateWindow();
  }
  state.counters["rows"] = f.view.GetVisibleRows();
}
BENCHMARK(BM_TextViewWholeRepaint)->Unit(benchmark::kMillisecond);

void BM_TextViewPageDown(benchmark::State& state) {
  ViewFixture f;
  Window* window = f.view.GetWindow();
  for (auto _ : state) {
    // Line indexes start at 0, so the last of 100 lines is 99. Once the caret is there, it goes
    // back to the start.
    if (f.view.GetCaretTextPos().y >= f.buffer.GetLineCount() - 1) {
      state.PauseTiming();
      f.view.MoveTextBegin(false);
      // Painted while the clock is stopped, or the jump's repaint would count towards the next
      // page down.
      window->UpdateWindow();
      state.ResumeTiming();
    }
    f.view.MovePageDown(false);
    window->UpdateWindow();
  }
}
BENCHMARK(BM_TextViewPageDown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
