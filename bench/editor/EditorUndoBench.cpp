// Deleting a selection of 1,000 components with 1,000 links in a module that has one
// synchronised copy, as the editor runs it: the action and its clone for the copy (grouped),
// pushed on the undo stack, then what runs after each action; and one user step back and one
// forth. Stream recompilation is not part of it. Target: each within 100 ms on one core (run the
// program pinned, e.g. with taskset -c 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "editor/undo/ComponentActions.h"
#include "editor/undo/UndoStack.h"
#include "editor/view/SchematicView.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/classes/SystemStart.h"
#include "theme/themes/GdiplusStart.h"

namespace {

constexpr int kComponents = 1000;
constexpr int16_t kSyncId = 1;

// A component of type 240 (one Float input, one Float output) at a position.
class Value : public CInst {
 public:
  Value(CInstCustom* parent, int x, int y)
      : CInst(240, parent->GetSynth(), parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
};

// Two synchronised copies of a module, each holding a source and a chain of 1,000 components fed
// by it: 1,000 links, one of them from outside the chain. The first copy is shown.
struct EditFixture {
  EditFixture() {
    StartGdiplus();
    UiLoop::Instance().StartManual(0);
    StartSystem(kSystemClasses);
    engine = std::make_unique<CSynth>();
    view.SetEngine(engine.get());
    CInstCustom* root = engine->GetRootModule();
    for (int copy = 0; copy < 2; ++copy) {
      auto* module = new CInstCustom(1, engine.get(), root, 10, 10 + 20 * copy);
      root->GetContents()->AddChild(module);
      module->SetSyncId(kSyncId);
      auto* source = new Value(module, 1, 1);
      module->GetContents()->AddChild(source);
      CInst* previous = source;
      for (int k = 0; k < kComponents; ++k) {
        auto* v = new Value(module, 10 + (k % 40) * 12, 1 + (k / 40) * 8);
        module->GetContents()->AddChild(v);
        module->LinkChildren(previous, 0, v, 0);
        if (copy == 0) chain.emplace_back(v);
        previous = v;
      }
      modules[copy] = module;
    }
    engine->SetCurrentModule(modules[0]);
  }
  void SelectChain() { view.SelectHandles(chain); }
  std::unique_ptr<CSynth> engine;
  CSchematicView view{nullptr};
  CInstCustom* modules[2] = {nullptr, nullptr};
  HandleList chain;
};

EditFixture& Fixture() {
  static EditFixture fixture;
  return fixture;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The delete as the editor executes it: the action, its clone for the copy, both pushed, then
// their after-step and refresh.
void ExecuteDelete(EditFixture& f, CUndoStack& stack) {
  CAction* action = new CActionDeleteSelected(&f.view);
  const CInstHandle anchor(f.modules[0]);
  std::vector<CAction*> clones = f.view.CloneActionForSyncCopies(action, anchor);
  stack.Push(action);
  for (CAction* clone : clones) stack.Push(clone);
  action->AfterDoUndo(true, false, false);
  for (CAction* clone : clones) clone->AfterDoUndo(true, false, false);
  action->Refresh(true, false, false);
  for (CAction* clone : clones) clone->Refresh(true, false, false);
}

// One measured phase per benchmark: 0 the delete, 1 its undo, 2 its redo. Each iteration ends
// with the components back in place and the stack cleared.
void RunPhase(benchmark::State& state, int phase) {
  EditFixture& f = Fixture();
  for (auto _ : state) {
    CUndoStack stack(f.engine.get());
    f.SelectChain();
    Clock::time_point start = Clock::now();
    ExecuteDelete(f, stack);
    double seconds = Seconds(start);
    start = Clock::now();
    const SUndoStep step = stack.Undo();
    if (phase >= 1) seconds = Seconds(start);
    if (step.actions != 2) state.SkipWithError("the undo did not take back the action and its clone");
    if (phase == 2) {
      start = Clock::now();
      stack.Redo();
      seconds = Seconds(start);
      stack.Undo();
    }
    state.SetIterationTime(seconds);
    if (f.modules[0]->GetChildCount() != kComponents + 1 || f.modules[1]->GetChildCount() != kComponents + 1)
      state.SkipWithError("the components are not back");
    stack.Clear();
  }
}

void BM_DeleteSelectionWithCopy(benchmark::State& state) { RunPhase(state, 0); }
void BM_UndoDeleteWithCopy(benchmark::State& state) { RunPhase(state, 1); }
void BM_RedoDeleteWithCopy(benchmark::State& state) { RunPhase(state, 2); }

BENCHMARK(BM_DeleteSelectionWithCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoDeleteWithCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoDeleteWithCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
