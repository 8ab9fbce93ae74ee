/*
 * Records the first arrival at a goal's input and how many seconds after the engine's start it
 * came. The goal registers with the engine on construction and leaves on removal, detaching or
 * destruction. Changing its types or label clears the result, and each such change asks the engine
 * to refresh the progress.
 */
#include "values/any/InstAllTeachingGoal.h"

#include <ctime>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/EngineServices.h"
#include "platform/mfc/CArchive.h"

using namespace AllTypes;

namespace {

// The clock is created on first use, so it can be set at any point of program start-up.
std::function<int64_t()>& GoalClock() {
  static std::function<int64_t()> clock;
  return clock;
}

int64_t Now() { return GoalClock() ? GoalClock()() : static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

void SetGoalClock(std::function<int64_t()> clock) { GoalClock() = std::move(clock); }

CInstAllTeachingGoal::CInstAllTeachingGoal(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  JoinGoalList();
  AddToModuleNotifyList();
}

CInstAllTeachingGoal::~CInstAllTeachingGoal() { LeaveGoalList(); }

const AllTypeSignatureTable& CInstAllTeachingGoal::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = {{TR}, {F}, {I}, {S}, {B}, {C}, {A}, {FA}, {IA}, {SA}};
  return rows;
}
bool CInstAllTeachingGoal::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

void CInstAllTeachingGoal::JoinGoalList() {
  if (IEngineServices* engine = GetEngine()) engine->AddTeachingGoal(this);
}

void CInstAllTeachingGoal::LeaveGoalList() {
  if (IEngineServices* engine = GetEngine()) engine->RemoveTeachingGoal(this);
}

void CInstAllTeachingGoal::UpdateProgress() {
  if (IEngineServices* engine = GetEngine()) engine->UpdateGoalProgress();
}

void CInstAllTeachingGoal::Reset() {
  m_reached = false;
  m_secondsToReach = 0;
}

// Only the first arrival counts until a reset. With a start of 1000 and a clock at 1042 the result
// is 42; a clock set back to 990 gives -10. Without an engine or context the start is 0. The
// difference is taken in 64 bits and then clamped to the 32-bit range.
void CInstAllTeachingGoal::L2R_TriggerId(TriggerId, int) {
  if (m_reached) return;
  m_reached = true;
  int64_t start = 0;
  if (IEngineServices* engine = GetEngine())
    if (CRuntimeContext* context = engine->GetRuntimeContext()) start = context->GetStartTime();
  const int64_t seconds = Now() - start;
  m_secondsToReach = seconds > INT32_MAX ? INT32_MAX : seconds < INT32_MIN ? INT32_MIN : static_cast<int32_t>(seconds);
  UpdateProgress();
}

void CInstAllTeachingGoal::OnTypesChanged(TriggerId) {
  if (!m_reached) return;
  Reset();
  UpdateProgress();
}

void CInstAllTeachingGoal::SetLabel(const CString& label) {
  CInstAllBase::SetLabel(label);
  Reset();
  UpdateProgress();
}

void CInstAllTeachingGoal::SaveState(CArchive& ar) {
  CInstAllBase::SaveState(ar);
  ar << static_cast<uint8_t>(m_reached ? 1 : 0) << m_secondsToReach;
}

void CInstAllTeachingGoal::LoadState(CArchive& ar, int version) {
  // Records before version 152 have no base part, so the types are adapted instead of read. The
  // flag and the seconds follow in both cases.
  if (version >= 152)
    CInstAllBase::LoadState(ar, version);
  else
    AdaptTypes(false, -1);
  uint8_t reached = 0;
  ar >> reached >> m_secondsToReach;
  m_reached = reached != 0;
}

// ReattachLinks undoes these steps after the base has its links back. The destructor leaves the
// list too, so RemoveTeachingGoal can be called for a goal that has already left.
void CInstAllTeachingGoal::DetachLinks() {
  RemoveFromModuleNotifyList();
  LeaveGoalList();
  CInstAllBase::DetachLinks();
}

void CInstAllTeachingGoal::ReattachLinks() {
  CInstAllBase::ReattachLinks();
  JoinGoalList();
  AddToModuleNotifyList();
}

void CInstAllTeachingGoal::OnRemove() {
  LeaveGoalList();
  CInstAllBase::OnRemove();
}

void CInstAllTeachingGoal::OnInsert() { JoinGoalList(); }
