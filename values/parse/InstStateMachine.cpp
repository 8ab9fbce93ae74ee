/*
 * Runs a state machine described by text: an event value is looked up among the transitions of the
 * current state, and the target's number is reported and fired. m_states owns the states, while
 * m_start and m_current only point at them, so replacing the list means resetting both.
 */
#include "values/parse/InstStateMachine.h"

#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace MachineIn = StateMachinePins::In;
namespace MachineOut = StateMachinePins::Out;

}  // namespace

CInstStateMachine::CInstStateMachine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // The built-in machine: states 0 and 2, each going to the other on the event 1.
  m_states.push_back(std::make_unique<CSMachState>(0));
  m_states.push_back(std::make_unique<CSMachState>(2));
  m_states[0]->AddTransition(1, 2);
  m_states[1]->AddTransition(1, 0);
  // These pointers stay valid when m_states grows, because the vector moves only the owning
  // pointers.
  m_start = m_current = m_states[0].get();
  QueueForRelink();
}

void CInstStateMachine::RefreshLinks() {
  CInst::RefreshLinks();
  LoadDescription(InputString(this, MachineIn::kDescription, NewTriggerId()));
}

bool CInstStateMachine::R2L_GetBoolean(TriggerId, int) { return m_valid; }
int32_t CInstStateMachine::R2L_GetInt(TriggerId, int) { return m_reported; }

void CInstStateMachine::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case MachineIn::kEvent: Event(id); break;
    case MachineIn::kDescription: LoadDescription(InputString(this, MachineIn::kDescription, id)); break;
    case MachineIn::kReset: Reset(id); break;
    default: break;
  }
}

void CInstStateMachine::LoadDescription(const CString& text) {
  m_states.clear();
  m_current = m_start = nullptr;
  StateList created;
  m_valid = ParseStateMachineDescription(text.GetString(), created);
  // The first state described is the start, and the machine stands there at once; m_reported keeps
  // its old number until an event or a reset.
  m_start = m_current = created.empty() ? nullptr : created.front().get();
  // The new states join the machine's list only after the notice (they are alive meanwhile).
  FireOutput(this, MachineOut::kValid, NewTriggerId());
  for (auto& state : created) m_states.push_back(std::move(state));
}

void CInstStateMachine::Event(TriggerId id) {
  const int32_t value = InputInt(this, MachineIn::kEvent, id);
  if (!m_current) return;
  const CSMachTransition* taken = nullptr;
  for (const auto& t : m_current->transitions) {
    // The first transition with the value wins; later duplicates are not reached.
    if (t->value == value) {
      taken = t.get();
      break;
    }
  }
  if (!taken) return;
  // In the built-in machine, event 1 in state 0 reports 2, and the next event 1 reports 0.
  m_reported = taken->target;
  // The last state with the target's number; with none, the machine stays where it is.
  for (const auto& state : m_states)
    if (state->number == taken->target) m_current = state.get();
  FireOutput(this, MachineOut::kState, id);
}

void CInstStateMachine::Reset(TriggerId id) {
  m_current = m_start;
  // Without any state the old number stays, yet the output still fires.
  if (m_start) m_reported = m_start->number;
  FireOutput(this, MachineOut::kState, id);
}
