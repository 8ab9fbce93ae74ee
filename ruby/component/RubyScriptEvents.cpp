#include "ruby/component/RubyScriptEvents.h"

#include <algorithm>
#include <cstring>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/component/Inst.h"
#include "engine/component/ConnectorOut.h"
#include "engine/synth/GuiEvents.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/component/RubyComponentItems.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyMidi.h"

namespace {

constexpr uint16_t kRubyComponentType = 1110;

CInstRubyEdit* AsRubyComponent(CInst* inst) {
  return inst && inst->GetTypeId() == kRubyComponentType ? static_cast<CInstRubyEdit*>(inst) : nullptr;
}

// The samples of a script's Frame, or of an Array's first elements, read on the Ruby thread where
// no script can change them meanwhile. Array elements: Float and immediate Integer their value, a
// String the number its text starts with, true 1.0, anything else 0.0.
int32_t ReadScriptSamples(VALUE value, float* out, int32_t max) {
  if (IsFrameValue(value)) {
    const FrameSamples* frame = GetFrameSamples(value);
    const int32_t n = std::min(frame->count, max);
    if (n > 0) std::memcpy(out, frame->samples, sizeof(float) * static_cast<size_t>(n));
    return std::max(n, 0);
  }
  if (!RB_TYPE_P(value, T_ARRAY)) return 0;
  const int32_t n = static_cast<int32_t>(std::min<long>(RARRAY_LEN(value), max));
  for (int32_t k = 0; k < n; ++k) {
    VALUE e = rb_ary_entry(value, k);
    float v = 0.0f;
    if (RB_FLOAT_TYPE_P(e)) v = static_cast<float>(RFLOAT_VALUE(e));
    else if (RB_FIXNUM_P(e)) v = static_cast<float>(FIX2LONG(e));
    else if (RB_TYPE_P(e, T_STRING))
      v = static_cast<float>(ParseDoubleCLocale(CString(RSTRING_PTR(e), static_cast<int>(RSTRING_LEN(e))).GetString()));
    else if (e == Qtrue) v = 1.0f;
    out[k] = v;
  }
  return n;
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

void CTimedEventValue::CarrySamples(const float* samples, int32_t count) {
  const int32_t n = count < 0 ? 0 : count > kMaxSamples ? kMaxSamples : count;
  m_samples = std::make_unique<std::vector<float>>(samples, samples + n);
}

void CTimedEventValue::TakeSamples() {
  if (!IsFrameValue(m_value) && !RB_TYPE_P(m_value, T_ARRAY)) return;
  auto samples = std::make_unique<std::vector<float>>(static_cast<size_t>(kMaxSamples));
  samples->resize(static_cast<size_t>(ReadScriptSamples(m_value, samples->data(), kMaxSamples)));
  m_samples = std::move(samples);
}
