#pragma once
// What the dialog, drop-list and popup-list tests share: a schematic window for the engine, an
// undo stack standing in for the editor's (doing applies the new record through SetStateData,
// undoing the old one), and a trigger recorder below a component's outputs.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/EngineHooks.h"
#include "engine/core/StateData.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "tests/views/ViewsTestKit.h"

class TestSchematicWindow : public ISchematicWindow {
 public:
  ISchematicControlParent* GetControlParent() override { return controlParent; }
  CRect GetClientRect() override { return CRect(0, 0, 400, 300); }
  void RedrawRect(const CRect&) override {}
  void RepaintView() override { ++repaints; }

  ISchematicControlParent* controlParent = nullptr;
  int repaints = 0;
};

class UndoStackHooks {
 public:
  UndoStackHooks() : m_previous(s_current), m_slots(Slots()) { s_current = this; }
  ~UndoStackHooks() { s_current = m_previous; }
  void RecordStateForUndo(CInst* inst, CStateData* state) {
    std::unique_ptr<CStateData> before(inst->GetStateData());
    inst->SetStateData(state);
    m_done.push_back({inst, std::move(before), std::unique_ptr<CStateData>(state)});
  }
  bool Undo() {
    if (m_done.empty()) return false;
    Action& last = m_done.back();
    last.inst->SetStateData(last.before.get());
    m_done.pop_back();
    return true;
  }
  size_t Count() const { return m_done.size(); }

 private:
  struct Action {
    CInst* inst;
    std::unique_ptr<CStateData> before;
    std::unique_ptr<CStateData> after;
  };
  // The editor's slots with the undo record going to the innermost stack.
  static SEngineHooks::SEditor Slots() {
    SEngineHooks::SEditor slots = EngineHooks().editor;
    slots.recordStateForUndo = [](CSynth*, CInst* inst, CStateData* state) { s_current->RecordStateForUndo(inst, state); };
    return slots;
  }
  static inline UndoStackHooks* s_current = nullptr;
  std::vector<Action> m_done;
  UndoStackHooks* m_previous;
  CEngineHooksOverride<SEngineHooks::SEditor> m_slots;
};

// Records the triggers of every output of a component, in firing order, as output indices.
class OutputRecorder {
 public:
  OutputRecorder(ViewsTest& test, CInst* component) {
    for (int k = 0; k < component->GetOutputCount(); ++k) {
      auto* sink = new Sink(test.module, k, &m_log);
      test.module->GetContents()->AddChild(sink);
      CConnectorOut* out = component->GetOutputAt(static_cast<int16_t>(k));
      test.Connect(out, sink->AddIn(out->GetDataType()));
    }
  }
  // The outputs fired since the last call, in firing order.
  std::vector<int> Take() {
    std::vector<int> order;
    for (const auto& f : m_log) order.push_back(f.first);
    m_log.clear();
    return order;
  }
  // The trigger ids of the firings since the last Take, in order.
  std::vector<TriggerId> Ids() const {
    std::vector<TriggerId> ids;
    for (const auto& f : m_log) ids.push_back(f.second);
    return ids;
  }

 private:
  class Sink : public ViewProbe {
   public:
    Sink(CInstCustom* parent, int output, std::vector<std::pair<int, TriggerId>>* log)
        : ViewProbe(parent), m_output(output), m_log(log) {}
    void L2R_TriggerId(TriggerId id, int) override { m_log->push_back({m_output, id}); }

   private:
    int m_output;
    std::vector<std::pair<int, TriggerId>>* m_log;
  };
  std::vector<std::pair<int, TriggerId>> m_log;
};
