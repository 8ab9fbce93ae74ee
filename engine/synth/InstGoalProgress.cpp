/*
 * Caches two numbers, the goals present and the goals completed, and publishes them on its outputs
 * together with the goal texts. The engine calls Update, which pulls fresh counts, and FireCounts
 * then triggers the outputs, whose values R2L_GetInt and R2L_GetString supply. An incoming trigger
 * runs Reset instead. The engine points to a single such component, so being built or put back
 * claims that place and leaving gives it up.
 */
#include "engine/synth/InstGoalProgress.h"

#include <vector>

#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"

CInstGoalProgress::CInstGoalProgress(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  AddToModuleNotifyList();
  if (CSynth* engine = GetSynth()) engine->SetGoalProgress(this);
}

// ForgetGoalProgress clears the engine's pointer only if it still names this component: with A
// made first and B second, destroying A leaves B in place.
CInstGoalProgress::~CInstGoalProgress() {
  // A destroyed component must never be updated again.
  if (CSynth* engine = GetSynth()) engine->ForgetGoalProgress(this);
}

void CInstGoalProgress::DetachLinks() {
  RemoveFromModuleNotifyList();
  if (CSynth* engine = GetSynth()) engine->ForgetGoalProgress(this);
  CInst::DetachLinks();
}

void CInstGoalProgress::ReattachLinks() {
  CInst::ReattachLinks();
  if (CSynth* engine = GetSynth()) engine->SetGoalProgress(this);
  AddToModuleNotifyList();
}

void CInstGoalProgress::OnRemove() {
  if (CSynth* engine = GetSynth()) engine->ForgetGoalProgress(this);
}

void CInstGoalProgress::OnInsert() {
  if (CSynth* engine = GetSynth()) engine->SetGoalProgress(this);
}

void CInstGoalProgress::L2R_TriggerId(TriggerId, int) { Reset(); }

int32_t CInstGoalProgress::R2L_GetInt(TriggerId, int i) {
  if (i == GoalProgressPins::Out::kGoalCount) return m_goals;
  if (i == GoalProgressPins::Out::kCompletedCount) return m_completed;
  return 0;
}

CString CInstGoalProgress::R2L_GetString(TriggerId, int) {
  CSynth* engine = GetSynth();
  if (!engine) return CString();
  std::vector<CString> texts;
  engine->GetGoalTexts(texts);
  CString joined;
  for (const CString& text : texts) {
    if (text.IsEmpty()) continue;
    // The break goes only before a text that follows another, so "A", "", "B" gives "A\r\nB".
    if (!joined.IsEmpty()) joined += "\r\n";
    joined += text;
  }
  return joined;
}

void CInstGoalProgress::FireCounts() {
  const TriggerId id = NewTriggerId();
  if (GetOutputCount() > GoalProgressPins::Out::kGoalCount) GetOutputAt(GoalProgressPins::Out::kGoalCount)->Trigger(id);
  if (GetOutputCount() > GoalProgressPins::Out::kCompletedCount) GetOutputAt(GoalProgressPins::Out::kCompletedCount)->Trigger(id);
  if (GetOutputCount() > GoalProgressPins::Out::kTexts) GetOutputAt(GoalProgressPins::Out::kTexts)->Trigger(id);
}

void CInstGoalProgress::Update() {
  CSynth* engine = GetSynth();
  if (!engine) return;
  // Both counts are stored before FireCounts, because a triggered receiver may read them at once.
  m_goals = static_cast<int32_t>(engine->GetTeachingGoals().size());
  m_completed = engine->CountCompletedGoals();
  FireCounts();
}

// Without an engine only the completed count is cleared; the goal count stays and nothing fires.
void CInstGoalProgress::Reset() {
  m_completed = 0;
  CSynth* engine = GetSynth();
  if (!engine) return;
  m_goals = static_cast<int32_t>(engine->GetTeachingGoals().size());
  engine->ResetGoals();
  FireCounts();
}
