#pragma once
// A finite state machine described by a short text ("s0; 1->2; s2; 1->0;"): integer events move it
// from state to state; its outputs give the number of the state reached and whether the
// description was read to its end.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component/Inst.h"

// 268 CInstStateMachine
namespace StateMachinePins {
namespace In { enum : int { kEvent, kDescription, kReset }; }
namespace Out { enum : int { kState, kValid }; }
}  // namespace StateMachinePins

// One transition: the event value that takes it and the number of the state it leads to (looked
// up when it is taken).
class CSMachTransition {
 public:
  CSMachTransition(int32_t value, int32_t target) : value(value), target(target) {}
  virtual ~CSMachTransition() = default;
  int32_t value;
  int32_t target;
};

// One state with its transitions in the order they were added.
class CSMachState {
 public:
  explicit CSMachState(int32_t number) : number(number) {}
  virtual ~CSMachState() = default;
  void AddTransition(int32_t value, int32_t target) {
    transitions.push_back(std::make_unique<CSMachTransition>(value, target));
  }
  int32_t number;
  std::vector<std::unique_ptr<CSMachTransition>> transitions;
};

using StateList = std::vector<std::unique_ptr<CSMachState>>;

// Reads a description: the states and transitions read before the first position where no item
// could be read completely are appended to `created` in order. Answers true when the reading
// ended exactly at the end of the text. Everything it needs is local to the call.
bool ParseStateMachineDescription(const char* text, StateList& created);

// Inputs: 0 Int event, 1 String description, 2 reset. Outputs: 0 Int state, 1 Boolean valid.
class CInstStateMachine : public CInst {
 public:
  CInstStateMachine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void RefreshLinks() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  const StateList& GetStates() const { return m_states; }
  bool IsValid() const { return m_valid; }

 private:
  void LoadDescription(const CString& text);
  void Event(TriggerId id);
  void Reset(TriggerId id);

  StateList m_states;
  CSMachState* m_current = nullptr;
  int32_t m_reported = 0;
  bool m_valid = false;
  CSMachState* m_start = nullptr;
};
