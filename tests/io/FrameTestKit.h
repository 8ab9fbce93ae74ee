#pragma once
// Shared by the tests of components that take and send Frames: work run on the script thread, and
// a component that keeps the Frames value events bring to its Value input.
#include <functional>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/Inst.h"
#include "engine/modules/InstCustom.h"
#include "engine/runtime/TimedEventQueue.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyInterpreter.h"

namespace twtest {

// Runs work on the script thread and waits for it.
class CScriptThreadWork : public CTimedEventBase {
 public:
  explicit CScriptThreadWork(std::function<void()> work) : m_work(std::move(work)) {}
  int32_t GetTypeCode() const override { return TET_None; }
  void ExecuteOnRubyThread() override { m_work(); }

 private:
  std::function<void()> m_work;
};

inline bool OnScriptThread(std::function<void()> work) {
  return CRubyInterpreter::GetInstance()->PostAndWait(new CScriptThreadWork(std::move(work)));
}

// Keeps the Frames that value events bring to its Value input, and the samples they carry.
class CFrameSink : public CInst {
 public:
  explicit CFrameSink(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* in = new CConnectorIn(this, 0, 0, 1);
    in->SetDataType(CT_Value);
    Inputs().push_back(in);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  void T_Event(CTimedEventBase* event, int) override {
    auto* value = dynamic_cast<CTimedEventValue*>(event);
    if (!value) return;
    frames.push_back(value->GetValue());
    carried.push_back(value->GetSamples() ? *value->GetSamples() : std::vector<float>());
  }
  std::vector<VALUE> frames;
  std::vector<std::vector<float>> carried;
};

}  // namespace twtest
