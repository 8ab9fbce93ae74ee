// A Float source triggers a Ruby component whose event method sends the value to its output; a
// sink counts the fired output. One iteration is one trigger through the interpreter thread and
// back. Targets: under 100 us per trigger in run mode 2 (the method is called directly), under
// 1 ms through the time-out call (run mode 0 with a positive "Ruby timeout").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/classes/SystemStart.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyInterpreter.h"

namespace {

class CFloatSource : public CInst {
 public:
  explicit CFloatSource(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(CT_Float);
    Outputs().push_back(out);
  }
  float R2L_GetFloat(TriggerId, int) override { return value; }
  float value = 0.5f;
};

class CTriggerCounter : public CInst {
 public:
  explicit CTriggerCounter(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* in = new CConnectorIn(this, 0, 0, 3);
    in->SetDataType(CT_Float);
    Inputs().push_back(in);
  }
  void L2R_TriggerId(TriggerId, int) override { ++count; }
  int64_t count = 0;
};

// The component's stored record: code, size, one Float input and one Float output.
std::vector<uint8_t> Record(const char* code) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << CString(code) << 40.0f << 25.0f << 6.0f << 0.5f << static_cast<uint8_t>(0);
    ar << int32_t{1} << int32_t{1};
    ar << static_cast<uint16_t>(CT_Float) << CString("in");
    ar << static_cast<uint16_t>(CT_Float) << CString("out");
    ar << int32_t{0} << int32_t{0};
    ar.Close();
  }
  return file.Bytes();
}

void TriggerThroughEvent(benchmark::State& state, ERunMode mode) {
  SetRunMode(mode);
  StartSystem(kSystemClasses);
  CRubyInterpreter::GetInstance()->Start();
  CTimedEventQueue::DefaultOptions().tickThread = false;
  auto engine = std::make_unique<CSynth>();
  CInstCustom* root = engine->GetRootModule();
  auto* script = dynamic_cast<CInstRubyEdit*>(CreatePrimitive(CInstRubyEdit::kTypeId, engine.get(), root, 10, 10));
  if (!script) {
    state.SkipWithError("no Ruby component");
    return;
  }
  root->GetContents()->AddChild(script);
  const std::vector<uint8_t> bytes = Record("def event(i, v, t)\n  output 0, v\nend\n");
  {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    script->LoadState(ar, CInstRubyEdit::kFileVersion);
  }
  auto* source = new CFloatSource(root);
  auto* sink = new CTriggerCounter(root);
  root->GetContents()->AddChild(source);
  root->GetContents()->AddChild(sink);
  root->LinkConnectors(source->GetOutputAt(0), script->GetInput(0));
  root->LinkConnectors(script->GetOutputAt(0), sink->GetInput(0));

  for (auto _ : state) source->GetOutputAt(0)->Trigger(script->NewTriggerId());
  if (sink->count != static_cast<int64_t>(state.iterations())) state.SkipWithError("an output did not fire");
  state.counters["fired"] = static_cast<double>(sink->count);
  engine.reset();
  SetRunMode(ERunMode::Editor);
}

void BM_TriggerThroughEventRunMode2(benchmark::State& state) { TriggerThroughEvent(state, ERunMode::Vst2Plugin); }
void BM_TriggerThroughTimeoutCall(benchmark::State& state) { TriggerThroughEvent(state, ERunMode::Editor); }

BENCHMARK(BM_TriggerThroughEventRunMode2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerThroughTimeoutCall)->Unit(benchmark::kMicrosecond);

}  // namespace
