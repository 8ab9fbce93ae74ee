// The external library component's call path: one Float row takes a new value from its link, then
// the call input runs the library's function (under the fault guard), which adds two rows, and
// the row outputs fire. Target: both within 1 us on one core.
#include <benchmark/benchmark.h>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "io/userlib/InstExternalDll.h"
#include "plugin/classes/SystemStart.h"

namespace {

namespace XP = ExternalDllPins;

// A value source of one output.
class Source : public CInst {
 public:
  // The one output carries whichever type the caller passes, so the same class feeds both the
  // String pins and the Float rows. The component pulls the value through the getter that matches
  // that type.
  Source(CInstCustom* parent, int type) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(type);
    Outputs().push_back(out);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  float R2L_GetFloat(TriggerId, int) override { return value; }
  CString R2L_GetString(TriggerId, int) override { return text; }
  float value = 0.0f;
  CString text;
};

// Both rows are appended before linking, because the links address kFirstRow and kFirstRow + 1.
// All of this set-up stays outside the timed loop.
void BM_FloatRowAndCall(benchmark::State& state) {
  StartSystem(kSystemClasses);
  CSynth synth;
  CInstCustom* root = synth.GetRootModule();
  auto* component = dynamic_cast<CInstExternalDll*>(CreatePrimitive(1070, &synth, root, 0, 0));
  root->GetContents()->AddChild(component);
  component->AppendRow(CT_Float, "a");
  component->AppendRow(CT_Float, "b");
  Source* path = new Source(root, CT_String);
  Source* function = new Source(root, CT_String);
  Source* a = new Source(root, CT_Float);
  Source* b = new Source(root, CT_Float);
  path->text = TW_BENCH_ADD2;
  function->text = "add2";
  b->value = 0.5f;
  for (Source* s : {path, function, a, b}) root->GetContents()->AddChild(s);
  root->LinkConnectors(path->GetOutputAt(0), component->GetInput(XP::In::kPath));
  root->LinkConnectors(function->GetOutputAt(0), component->GetInput(XP::In::kFunction));
  root->LinkConnectors(a->GetOutputAt(0), component->GetInput(XP::In::kFirstRow));
  root->LinkConnectors(b->GetOutputAt(0), component->GetInput(XP::In::kFirstRow + 1));
  // Path, function name and row b are triggered once here and stay fixed for the run; b keeps 0.5.
  component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kPath);
  component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kFunction);
  component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kFirstRow + 1);
  // Without a resolved function the loop would time a call that does no work, so the run is
  // reported as an error instead.
  if (!component->GetFunctionState()) {
    state.SkipWithError("the library's function was not found");
    return;
  }
  float x = 0.0f;
  for (auto _ : state) {
    a->value = x;
    x += 1.0f;
    // The row must be triggered before the call, so that the function adds the value just stored
    // in a.
    component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kFirstRow);
    component->L2R_TriggerId(synth.NextTriggerId(), XP::In::kCall);
    benchmark::DoNotOptimize(component->R2L_GetFloat(0, XP::Out::kFirstRow));
  }
  // x is already one step past the last value sent: after three passes a held 2 and x is 3, so the
  // sum must be 3 - 1 + 0.5 = 2.5.
  if (component->R2L_GetFloat(0, XP::Out::kFirstRow) != x - 1.0f + 0.5f) state.SkipWithError("wrong sum");
}
BENCHMARK(BM_FloatRowAndCall);

}  // namespace

BENCHMARK_MAIN();
