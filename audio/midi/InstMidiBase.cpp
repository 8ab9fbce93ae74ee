/*
 * Gives the MIDI components their shared ways of pulling inputs, firing outputs and sending
 * messages. A message leaves in one of two ways: SendFrom passes it along the output's links at
 * once, while PostMidiFromOutput queues a copy for later, which CancelMidiFromOutputs can still
 * drop.
 */
#include "audio/midi/InstMidiBase.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/runtime/TimedEvent.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/Locks.h"

void PostMidiFromOutput(IEngineServices* engine, CInst* component, int output, const CMidiMessage& message,
                        double delaySeconds) {
  if (!engine || !component || output < 0 || output >= component->GetOutputCount()) return;
  auto* event = new CTimedEventMIDI(nullptr);
  event->SetMessage(message);
  event->SetTime(engine->GetEventTime() + delaySeconds);
  // The event refers to the output connector itself, so queued events have to be cancelled before
  // the component goes.
  event->SetSource(component->GetOutputAt(static_cast<int16_t>(output)));
  engine->PostTimedEvent(event);
}

void CancelMidiFromOutputs(IEngineServices* engine, CInst* component) {
  if (!engine) return;
  // The true argument takes the lock at once; it is released when the function returns.
  CSingleLock audio(&engine->GetAudioLock(), true);
  engine->CancelTimedEvents(component, true);
}

CInstMidiBase::CInstMidiBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_pEngine(synth), m_nameId(nameId), m_helpId(helpId) {}

CString CInstMidiBase::GetTypeName() { return LoadResString(static_cast<unsigned>(m_nameId)).c_str(); }
CString CInstMidiBase::GetTypeHelp() { return LoadResString(static_cast<unsigned>(m_helpId)).c_str(); }

// Falls back on GetSynth when the constructor was given a null synth.
IEngineServices* CInstMidiBase::Engine() { return GetEngineServices(m_pEngine ? m_pEngine : GetSynth()); }

bool CInstMidiBase::Linked(int input) {
  CConnectorIn* in = GetInput(input);
  return in && in->HasLinks();
}

int32_t CInstMidiBase::PullInt(int input, TriggerId id) { return Linked(input) ? GetInput(input)->GetInt(id) : 0; }

CString CInstMidiBase::PullString(int input, TriggerId id) {
  return Linked(input) ? GetInput(input)->GetString(id) : CString();
}

void CInstMidiBase::Fire(int output, TriggerId id) {
  if (output >= 0 && output < GetOutputCount()) GetOutputAt(static_cast<int16_t>(output))->Trigger(id);
}

void CInstMidiBase::SendFrom(int output, TriggerId id, CMidiMessage& message) {
  if (output >= 0 && output < GetOutputCount()) GetOutputAt(static_cast<int16_t>(output))->L2R_TriggerId2(id, &message);
}

// Messages that fail Accepts are dropped before they reach the queue; the others go on to the base
// class.
void CInstMidiQueuedReader::SendMidi(CMidiMessage* message, int i) {
  if (message && Accepts(*message)) CInstMidiBase::SendMidi(message, i);
}
