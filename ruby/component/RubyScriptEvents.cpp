#include "ruby/component/RubyScriptEvents.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Inst.h"
#include "engine/links/ConnectorOut.h"
#include "engine/synth/GuiEvents.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/RubyComponentItems.h"
#include "ruby/host/RubyMidi.h"

namespace {

constexpr uint16_t kRubyComponentType = 1110;

CInstRubyEdit* AsRubyComponent(CInst* inst) {
  return inst && inst->GetTypeId() == kRubyComponentType ? static_cast<CInstRubyEdit*>(inst) : nullptr;
}

}  // namespace

void CTimedEventValue::Execute() {
  CConnectorOut* source = GetSource();
  if (source) {
    CInst* owner = source->GetOwner();
    if (source->GetDataType() == CT_Value) {
      // The owner's own output value first (on the Ruby thread), then the links.
      if (CInstRubyEdit* script = AsRubyComponent(owner)) {
        auto* set = new CTimedEventRunRubySetOutValue(script);
        set->outputIndex = outputIndex;
        set->keptId = keptId;
        set->value = m_value;
        script->RunOnRubyThread(set);
      }
      CTimedEventBase::Execute();
      return;
    }
    // Other outputs take the value on the GUI thread, which then fires the output. The value
    // itself stays in the owner's kept-value table under the id (an interpreter value does not
    // fit the action's 32-bit words).
    auto* trigger = new CTimedEventTrigger();
    trigger->SetTime(GetTime());
    trigger->SetSource(source);
    trigger->word0 = 0;
    trigger->word1 = keptId;
    trigger->SetReleaseOnScriptThread(true);
    if (IEngineServices* engine = owner ? owner->GetEngine() : nullptr)
      engine->PostGuiEvent(trigger);
    else
      delete trigger;
    return;
  }
  CTimedEventBase::Execute();
  // The kept value is released on the Ruby thread.
  if (keptId != 0) {
    if (CInstRubyEdit* script = AsRubyComponent(GetInst()))
      script->RunOnRubyThread(new CTimedEventReleaseKeptValue(script, keptId));
  }
}

void CTimedEventScheduledMethod::Execute() {
  CInstRubyEdit* script = AsRubyComponent(GetInst());
  if (!script) return;
  script->RunOnRubyThread(new CTimedEventRunRubyScheduledMethod(script, method, arguments, keptId));
}

const CMidiMessage* CTimedEventValue::GetScriptMidiMessage() const {
  const SMidiRecord* record = GetMidiRecord(m_value);
  if (!record) return nullptr;
  m_midi = record->ToMessage();
  return &m_midi;
}

CTimedEventBase* MakeRubyPlayStateEvent(CInst* component, bool playing) {
  return new CTimedEventValue(component, playing ? Qtrue : Qfalse);
}
