// 1000 filled rectangles into a 320 x 240 bitmap: drawn by a script through View#drawRectangle
// (one post to the interpreter thread running the 1000 calls) against the same 1000
// FillRectangle calls made from C++. Target: the script takes at most 3 times as long.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "engine/component/TimedEventBase.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyView.h"
#include "ruby/script/RubyClassSet.h"

namespace rubyviewdrawbench {

// Runs a function on the interpreter thread.
class CRunItem : public CTimedEventBase {
 public:
  explicit CRunItem(std::function<void()> work) : CTimedEventBase(nullptr), m_work(std::move(work)) {}
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "Bench"; }
  void ExecuteOnRubyThread() override { m_work(); }

 private:
  std::function<void()> m_work;
};

// Blocks until the item has been handled, which lets callers pass lambdas that capture their
// locals by reference. The result tells whether the post succeeded, not whether the script raised
// an error.
bool RunOnRuby(std::function<void()> work) {
  return CRubyInterpreter::GetInstance()->PostAndWait(new CRunItem(std::move(work)));
}

// The script text spells out its own 1000, so a change here must be made there too, or the two
// benchmarks draw different amounts.
constexpr int kCalls = 1000;

void BM_ScriptDrawRectangle(benchmark::State& state) {
  CRubyInterpreter::SetClassDefiner(&DefineRubyClasses);
  CRubyInterpreter::GetInstance()->Start();
  Gdiplus::Bitmap bitmap(320, 240, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  RubyViewData data;
  data.graphics = &g;
  // 40 x 30 grid units of 8 pixels cover the 320 x 240 bitmap.
  data.gridStep = 8.0f;
  data.width = 40;
  data.height = 30;
  bool ready = RunOnRuby([&] {
    int error = 0;
    // Coordinates are in grid units. At i = 59 the rectangle starts at (19, 14) and ends at (39,
    // 29), still inside the 40 x 30 view.
    EvalCode("def tw_bench_draw(v)\n  b = Brush.new(Color.new(0, 160, 0))\n"
             "  1000.times { |i| v.drawRectangle(b, [i % 20, i % 15, 20, 15]) }\nend\n",
             &error);
    // The global keeps the View reachable for Ruby's garbage collector and hands it to the later
    // calls.
    rb_gv_set("$tw_bench_view", RubyViewFromData(data));
    if (error) rb_set_errinfo(Qnil);
  });
  if (!ready) {
    state.SkipWithError("the interpreter did not run the set-up");
    return;
  }
  for (auto _ : state) {
    RunOnRuby([] {
      int error = 0;
      EvalCode("tw_bench_draw($tw_bench_view)", &error);
    });
  }
  // The View object can outlive g, a local of this function, so its graphics are cleared before g
  // is destroyed.
  RubyViewClearGraphics(&g);
  RunOnRuby([] { rb_gv_set("$tw_bench_view", Qnil); });
  state.counters["calls"] = kCalls;
}

void BM_DirectFillRectangle(benchmark::State& state) {
  Gdiplus::Bitmap bitmap(320, 240, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  for (auto _ : state) {
    // Made once per iteration, as the script makes its brush once per call; 0xA0 is the script's
    // green of 160.
    Gdiplus::SolidBrush brush{Gdiplus::Color(0xFF00A000)};
    for (int i = 0; i < kCalls; ++i)
      g.FillRectangle(&brush, static_cast<float>(i % 20) * 8, static_cast<float>(i % 15) * 8, 160.0f, 120.0f);
  }
  state.counters["calls"] = kCalls;
}

BENCHMARK(BM_ScriptDrawRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectFillRectangle)->Unit(benchmark::kMillisecond);

}  // namespace rubyviewdrawbench
