#pragma once
// CInstAllTeachingGoal: a goal of a teaching schematic. The first time anything arrives at its
// input the goal counts as reached, with the whole seconds since the engine started. The engine
// keeps the list of goals; a goal-progress display is refreshed after every change.
#include <cstdint>
#include <functional>

#include "values/any/InstAllBase.h"

// The calendar clock of the goals in whole seconds (tests replace it; empty: the system clock).
void SetGoalClock(std::function<int64_t()> clock);

class CInstAllTeachingGoal : public CInstAllBase {
 public:
  CInstAllTeachingGoal(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAllTeachingGoal() override;
  const AllTypeSignatureTable& GetTypeSignatures() override;
  bool CanChangeInputType(int i) override;
  void OnTypesChanged(TriggerId id) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void SetLabel(const CString& label) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;

  bool IsReached() const { return m_reached; }
  int32_t GetSecondsToReach() const { return m_secondsToReach; }
  // The engine's reset of all goals.
  void ClearReached() { m_reached = false, m_secondsToReach = 0; }

 private:
  void JoinGoalList();
  void LeaveGoalList();
  void UpdateProgress();
  void Reset();

  bool m_reached = false;
  int32_t m_secondsToReach = 0;
};
