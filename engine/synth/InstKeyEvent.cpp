/*
 * Keeps a component on the engine's key-down or key-up list while its enable input reads true, and
 * passes key messages on to its outputs. The base class reads the input on RefreshLinks and on a
 * trigger, then calls Register or Unregister, which each derived class maps to its own list. OnKey
 * stores the message before it fires, so that R2L_GetInt already returns the new values.
 */
#include "engine/synth/InstKeyEvent.h"

#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"

CInstKeyEventBase::CInstKeyEventBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // The enable input is read once loading is done.
  QueueForRelink();
}

void CInstKeyEventBase::ReadEnable() {
  CSynth* engine = GetSynth();
  if (!engine) return;
  CConnectorIn* enable = GetInputAt(KeyEventPins::In::kEnable);
  // A missing enable input counts as false.
  m_enabled = enable && enable->GetBoolean(NewTriggerId());
  // Repeated reads do no harm: the engine lists a component once and ignores the removal of an
  // absent one.
  if (m_enabled)
    Register(engine);
  else
    Unregister(engine);
}

void CInstKeyEventBase::RefreshLinks() { ReadEnable(); }
void CInstKeyEventBase::L2R_TriggerId(TriggerId, int) { ReadEnable(); }

void CInstKeyEventBase::OnKey(int32_t keyCode, int32_t repeatCount, int32_t flags) {
  m_keyCode = keyCode;
  m_repeat = repeatCount;
  m_flags = flags;
  if (!GetSynth()) return;
  const TriggerId id = NewTriggerId();
  for (int pin : {KeyEventPins::Out::kKeyCode, KeyEventPins::Out::kRepeatCount, KeyEventPins::Out::kFlags})
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(pin))) out->Trigger(id);
}

int32_t CInstKeyEventBase::R2L_GetInt(TriggerId, int i) {
  switch (i) {
    case KeyEventPins::Out::kKeyCode: return m_keyCode;
    case KeyEventPins::Out::kRepeatCount: return m_repeat;
    case KeyEventPins::Out::kFlags: return m_flags;
    default: return 0;
  }
}

CInstKeyDown::CInstKeyDown(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstKeyEventBase(typeId, synth, parent, x, y) {}
// The removal stands here because in the base destructor a virtual call to Unregister would no
// longer reach this class.
CInstKeyDown::~CInstKeyDown() {
  if (CSynth* engine = GetSynth()) engine->RemoveKeyDownListener(this);
}
void CInstKeyDown::Register(CSynth* engine) { engine->AddKeyDownListener(this); }
void CInstKeyDown::Unregister(CSynth* engine) { engine->RemoveKeyDownListener(this); }

CInstKeyUp::CInstKeyUp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstKeyEventBase(typeId, synth, parent, x, y) {}
CInstKeyUp::~CInstKeyUp() {
  if (CSynth* engine = GetSynth()) engine->RemoveKeyUpListener(this);
}
void CInstKeyUp::Register(CSynth* engine) { engine->AddKeyUpListener(this); }
void CInstKeyUp::Unregister(CSynth* engine) { engine->RemoveKeyUpListener(this); }
