/*
 * Runs the posted work on a component's script once the Ruby thread reaches each item. An item
 * looks its target up again at that moment and leaves the component's work undone when there is
 * none. Inputs are set before the script is called, and kept values are released only after their
 * use.
 */
#include "ruby/component/RubyComponentItems.h"

#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyInterpreter.h"

CInstRubyEdit* CRubyComponentItem::Component() const { return dynamic_cast<CInstRubyEdit*>(GetTarget()); }

void CTimedEventSetupGlobalAndInputVars::ExecuteOnRubyThread() {
  if (CInstRubyEdit* c = Component()) {
    c->DefineGlobals();
    c->UpdateInstanceVariables();
  }
}

void CTimedEventCleanupRuby::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  c->Cleanup();
  // A removed component is deleted when the collector frees its script object: collect soon, so
  // that closing a schematic frees its Ruby components instead of leaving them to a later run (a
  // module's components are collected together, after the last of them).
  if (collect && !CRubyInterpreter::GetInstance()->CollectSoon()) rb_gc_start();
}

void CTimedEventRunRuby::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  // The element is set first so that the run sees the new value; the default index of -1 leaves
  // the inputs alone.
  if (inputIndex >= 0) c->SetInputValue(inputIndex, record);
  c->RunRuby(init, system);
}

void CTimedEventRunRubyEventMethod::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  int index = 0;
  // The payload is read as an index only for these two reference types; any other reference counts
  // as input 0.
  if (reference.type == 3 || reference.type == kRubyInputReference) index = reference.payload.i;
  c->SetInputValue(index, value);
  const SRubyValueRecord records[3] = {reference, value, time};
  c->CallScriptMethod(nullptr, "event", 3, records);
}

void CTimedEventRunRubyLoadSave::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  if (m_load) {
    c->SaveLoadScriptState(&m_loadBytes, true);
    return;
  }
  // The script saves into a local buffer, and the poster's vector is touched only inside
  // DeliverResult.
  std::vector<uint8_t> saved;
  c->SaveLoadScriptState(&saved, false);
  std::vector<uint8_t>* out = m_bytes;
  if (out) CRubyInterpreter::GetInstance()->DeliverResult([&] { out->swap(saved); });
}

void CTimedEventRunRubyMethod::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  // Delivered even when the component is gone, in which case the poster receives a default record.
  SRubyValueRecord answer;
  if (c) c->CallScriptMethod(&answer, name, static_cast<int>(args.size()), args.data());
  if (SRubyValueRecord* out = result) CRubyInterpreter::GetInstance()->DeliverResult([&] { *out = answer; });
}

void CTimedEventRunRubySetOutValue::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  VALUE v = lookUp ? c->LookupKeptValue(keptId) : value;
  c->SetOutputValue(outputIndex, v);
  c->ReleaseKeptValue(keptId);
  // After the release this local may be the last reference to the value, so the guard keeps it on
  // the stack up to here.
  RB_GC_GUARD(v);
}

void CTimedEventReleaseKeptValue::ExecuteOnRubyThread() {
  if (CInstRubyEdit* c = Component()) c->ReleaseKeptValue(m_id);
}

void CTimedEventRunRubyScheduledMethod::ExecuteOnRubyThread() {
  CInstRubyEdit* c = Component();
  if (!c) return;
  c->CallScriptMethodWithArray(name, args);
  // Released after the call, so that the argument array stays in the table while the method runs.
  // A negative id means there is no entry to release.
  if (keptId >= 0) c->ReleaseKeptValue(keptId);
}

void CTimedEventRunRubyDraw::ExecuteOnRubyThread() {
  if (CInstRubyEdit* c = Component()) c->PanelEvents().RunDraw(inputIndex, inputName);
}
