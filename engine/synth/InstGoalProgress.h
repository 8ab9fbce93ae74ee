#pragma once
// CInstGoalProgress (type 1072): shows how many teaching goals of the schematic are reached. The
// engine holds one such component, the newest constructed or put back, and updates it whenever a
// goal is added, removed or reached.
#include "engine/component/Inst.h"
#include "engine/synth/Synth.h"

class CInstGoalProgress : public CInst, public IGoalProgress {
 public:
  CInstGoalProgress(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstGoalProgress() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;

  // IGoalProgress
  void Update() override;
  // Clears every goal's mark and shows the counts again.
  void Reset();

  int32_t GetGoalCount() const { return m_goals; }
  int32_t GetCompletedCount() const { return m_completed; }

 private:
  void FireCounts();

  int32_t m_goals = 0;
  int32_t m_completed = 0;
};
