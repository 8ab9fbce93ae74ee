/*
 * Passes pushes on to the target connector and pulls back to the source, counting re-entry so that
 * a feedback loop ends after a bounded number of passes. Trigger, CountedValue and CountedArray
 * combine the link's own depth with a per-thread tally, and report a reached limit through
 * ApplyLimitFlag. The wiring methods keep three memberships in step: the source's list, the
 * target's list and the module's contents, with the two Detached flags recording what has been
 * left. The end pointers outlive a detach, so the link can be put back. Load and Save must agree
 * on the field order of the record.
 */
#include "engine/component/Link.h"

#include <algorithm>
#include <atomic>

#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/support/ImpossibleState.h"
#include "engine/component/Inst.h"
#include "engine/component/LinkPoints.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Each new engine applies its schematic's mode while other instances' links read the limits.
std::atomic<TriggerLimits> s_limits{TriggerLimits{}};

// Work a loop may do within one outermost call on a thread. Every link bounds its own re-entry,
// but several links into one loop multiply: each counts only its own depth, so the calls grow as
// the product of their limits. A pass through a link that is already on the call stack (depth 2
// and more: the call went round a loop) is counted per thread; once the outermost link call on
// the thread has seen as many as a loop of kLoopLinks links going round to the limit would make,
// every further re-entered pass is dropped as one past the limit is, and never more than
// kMaxLoopPasses (about a second of work with the high limit). A single loop never comes near it;
// a DAG never re-enters a link at all.
constexpr int64_t kLoopLinks = 4096;
constexpr int64_t kMaxLoopPasses = int64_t{1} << 20;

// With the limits 20 and 1 this gives 4096 * 21 = 86016 passes. With 1000 and 10 the product is
// 4136960, so the cap of 1048576 applies. The 64-bit factor keeps the multiplication from
// overflowing.
int64_t LoopBudget(const TriggerLimits& limits) {
  return std::min(kLoopLinks * (limits.limit + limits.extra), kMaxLoopPasses);
}

// Tally shared by the links called on one thread, whereas the depth counters belong to a single
// link.
struct LoopWork {
  int nesting = 0;        // link calls of this kind on the thread's stack
  int64_t reentered = 0;  // re-entered passes since the outermost one began
};
// Triggers and pulls are tallied apart: a pull made while a trigger is running starts its own
// outermost call and its own budget.
thread_local LoopWork t_triggerWork;
thread_local LoopWork t_valueWork;

// One link call on the thread's stack; spent when the event's loop budget is used up.
class CLoopPass {
 public:
  // The verdict is fixed on entry and does not change while the call runs. The budget itself may
  // still be used: at 86016 the 86016th re-entered pass goes through and the next one is spent.
  // First passes, at depth 1, are not charged and so are not dropped here.
  CLoopPass(LoopWork& work, int depth, const TriggerLimits& limits) : m_work(work) {
    ++m_work.nesting;
    if (depth > 1) ++m_work.reentered;
    m_spent = depth > 1 && m_work.reentered > LoopBudget(limits);
  }
  // The tally restarts only when the thread's outermost call of this kind returns, so sibling
  // branches below that call draw on the same budget.
  ~CLoopPass() {
    if (--m_work.nesting == 0) m_work.reentered = 0;
  }
  CLoopPass(const CLoopPass&) = delete;
  CLoopPass& operator=(const CLoopPass&) = delete;
  bool Spent() const { return m_spent; }

 private:
  LoopWork& m_work;
  bool m_spent = false;
};

TW_SHOWN_TEXT(19208);
TW_SHOWN_TEXT(19255);
TW_SHOWN_TEXT(19256);
TW_SHOWN_TEXT(19257);

// Texts of the link record errors: the string table's text of the id when it takes exactly the
// expected arguments (its conversions are checked, so a string file cannot inject a format),
// else our own text.
CString ResourceFormat(unsigned id, const char* expected, const char* fallback) {
  // Collects the character right after each percent sign, so "%d of %s" yields "ds". A width or
  // flag, as in "%5d", yields "5" and fails the comparison, which sends the caller to the
  // fallback.
  const std::string text = LoadResString(id);
  std::string conversions;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') continue;
    // A doubled percent sign prints a literal one and takes no argument, so both characters are
    // skipped.
    if (k + 1 < text.size() && text[k + 1] == '%') {
      ++k;
      continue;
    }
    // A lone percent sign at the end of the text is an incomplete conversion.
    if (k + 1 >= text.size()) return fallback;
    conversions += text[k + 1];
  }
  return !text.empty() && conversions == expected ? CString(text) : CString(fallback);
}

CString NoParentText() { return ResourceFormat(19257, "", "Link error: the link has no module."); }

CString ChildOutOfRangeText(const CString& moduleLabel) {
  CString s;
  s.Format(ResourceFormat(19208, "s", "Link error: a link refers to a component that is not in module \"%s\"."),
           moduleLabel.GetString());
  return s;
}

CString EmptySlotText(bool source, int index, const CString& moduleLabel) {
  CString s;
  s.Format(source ? ResourceFormat(19255, "ds", "Link error: the source component %d of module \"%s\" is missing.")
                  : ResourceFormat(19256, "ds", "Link error: the target component %d of module \"%s\" is missing."),
           index, moduleLabel.GetString());
  return s;
}

// Stands in both coordinates of an entry to mean a straight wire. It lies outside the 0 to 1020
// that Load accepts for a bend point, so the two cannot be confused.
constexpr int16_t kStraightMarker = -999;
constexpr int kMaxRecordEntries = 255;


}  // namespace

TriggerLimits GetTriggerLimits() { return s_limits; }

// Both numbers go in with one atomic store, so a reader cannot pair a new limit with an old extra.
// Calls already under way keep the copy they took on entry.
void SetTriggerLimits(int32_t limit, int32_t extra) {
  s_limits.store(TriggerLimits{limit, extra});
}

CLink::CLink(CInstCustom* parent) : m_pParent(parent) {
  if (!parent) ReportImpossibleState("CLink::CLink>pParentInstCustom==NULL");
}

// Frees the bend points and nothing else; it does not take the link out of the connectors or the
// module. Destroy and DestroyFromEnd do that before they delete.
CLink::~CLink() { delete m_pPoints; }

// May give null, so the callers here test the result before using it.
IModuleServices* CLink::Module() const { return GetModuleServices(m_pParent); }

// The new connector assigns the position, which is stored from AddLink's result. A null source
// only leaves the old connector and keeps the former position.
void CLink::SetSource(CConnectorOut* source) {
  if (m_pSource) m_pSource->RemoveLink(this);
  m_pSource = source;
  if (source) m_sourcePosition = static_cast<uint8_t>(source->AddLink(this, true, false));
}

void CLink::SetTarget(CConnectorIn* target) {
  if (m_pTarget) m_pTarget->RemoveLink(this);
  m_pTarget = target;
  if (target) m_targetPosition = static_cast<uint8_t>(target->AddLink(this, true, false));
}

void CLink::SetSourceAt(CConnectorOut* source, int order) {
  if (m_pSource) m_pSource->RemoveLink(this);
  m_pSource = source;
  // The order has to be stored before AddLink, because the connector sorts by the positions it
  // finds in its links.
  m_sourcePosition = static_cast<uint8_t>(order);
  if (source) source->AddLink(this, false, true);
}

void CLink::SetTargetAt(CConnectorIn* target, int order) {
  if (m_pTarget) m_pTarget->RemoveLink(this);
  m_pTarget = target;
  m_targetPosition = static_cast<uint8_t>(order);
  if (target) target->AddLink(this, false, true);
}

void CLink::SetStraight(bool straight) {
  if (straight)
    m_flags |= Straight;
  else
    m_flags &= static_cast<uint8_t>(~Straight);
}

CLinkPoints* CLink::EnsurePoints() {
  if (!m_pPoints) m_pPoints = new CLinkPoints;
  return m_pPoints;
}

// The pointer is reset so that EnsurePoints can build a new list and the destructor does not free
// the old one twice.
void CLink::DeletePoints() {
  delete m_pPoints;
  m_pPoints = nullptr;
}

// --- Archive record ------------------------------------------------------------------------

void CLink::Load(CArchive& ar, int version) {
  // Tested before anything is read, since the child indexes further down can be resolved only
  // through the module.
  IModuleServices* module = Module();
  if (!module) throw CTextException(NoParentText().str());
  uint8_t n = 0;
  ar >> n;
  // Bend points are kept only in the editor. In other modes the entries are still read and
  // dropped, because the fields after them must be found at the right place in the archive.
  if (n > 0 && IsEditorRunMode()) EnsurePoints();
  for (int k = 0; k < n; ++k) {
    // Later records hold 16-bit pairs and may carry the straight marker; records up to version 125
    // hold byte pairs without one.
    if (version > 125) {
      int16_t x = 0;
      int16_t y = 0;
      ar >> x >> y;
      if (x == kStraightMarker && y == kStraightMarker) {
        m_flags |= Straight;
      } else if (x == kStraightMarker) {
        // A marker in x alone is neither a point nor the straight sign, so the entry is passed
        // over.
        continue;
      } else if (x >= 0 && x <= 1020 && y >= 0 && y <= 1020 && IsEditorRunMode() && m_pPoints) {
        m_pPoints->Add(Gdiplus::Point(x, y));
      }
    } else {
      uint8_t x = 0;
      uint8_t y = 0;
      ar >> x >> y;
      if (IsEditorRunMode() && m_pPoints) m_pPoints->Add(Gdiplus::Point(x, y));
    }
  }
  uint16_t sourceChild = 0;
  uint8_t sourceOutput = 0;
  int16_t targetChild = 0;
  uint8_t targetInput = 0;
  ar >> sourceChild >> sourceOutput >> targetChild >> targetInput;
  uint8_t sourcePosition = 0;
  uint8_t targetPosition = 0;
  // Older records have no positions. Both stay 0, and the AddLink calls at the end are told not to
  // rely on them.
  if (version > 61) ar >> sourcePosition >> targetPosition;

  CInst* moduleInst = module->AsInst();
  const CString moduleLabel = moduleInst ? moduleInst->GetLabel() : CString();
  const int count = module->GetChildCount();
  // The signed reading turns an index above 32767 negative, for example 40000 into -25536, and the
  // range test then rejects it.
  const int s = static_cast<int16_t>(sourceChild);
  const int t = targetChild;
  if (s < 0 || s >= count || t < 0 || t >= count) throw CTextException(ChildOutOfRangeText(moduleLabel).str());
  CInst* sourceInst = module->GetChildAt(s);
  if (!sourceInst) throw CTextException(EmptySlotText(true, s, moduleLabel).str());
  CInst* targetInst = module->GetChildAt(t);
  if (!targetInst) throw CTextException(EmptySlotText(false, t, moduleLabel).str());

  CConnectorOut* source = sourceInst->GetOutputAt(static_cast<int16_t>(sourceOutput));
  CConnectorIn* target = targetInst->GetInputAt(static_cast<int16_t>(targetInput));
  if (!source || !target) return;  // stays unattached; the contents discard it
  // Both ends are set together, so loading cannot leave a link with one end. They are assigned
  // without leaving earlier connectors, so Load expects a link that is not attached yet. The
  // positions must be in place before AddLink runs.
  m_pSource = source;
  m_pTarget = target;
  m_sourcePosition = sourcePosition;
  m_targetPosition = targetPosition;
  source->AddLink(this, false, version > 61);
  target->AddLink(this, false, version > 61);
}

void CLink::Save(CArchive& ar) {
  // The count is one byte: at most 255 entries, the straight marker included.
  const bool straight = HasFlag(Straight);
  // Without a point list the count stays 0 and no marker follows, so the count matches the entries
  // written. With 300 points on a straight wire, 254 points and the marker make up the 255
  // entries.
  int points = m_pPoints ? m_pPoints->GetCount() : 0;
  int entries = 0;
  if (m_pPoints) {
    const int room = straight ? kMaxRecordEntries - 1 : kMaxRecordEntries;
    if (points > room) points = room;
    entries = points + (straight ? 1 : 0);
  }
  ar << static_cast<uint8_t>(entries);
  for (int k = 0; k < points; ++k) ar << m_pPoints->GetX(k) << m_pPoints->GetY(k);
  if (m_pPoints && straight) ar << kStraightMarker << kStraightMarker;
  CInst* sourceInst = m_pSource ? m_pSource->GetOwner() : nullptr;
  CInst* targetInst = m_pTarget ? m_pTarget->GetOwner() : nullptr;
  // A missing end or owner is written as 0, which keeps the fields after it at their places.
  ar << static_cast<uint16_t>(sourceInst ? sourceInst->GetIndexInParent() : 0);
  ar << static_cast<uint8_t>(m_pSource ? m_pSource->GetIndex() : 0);
  ar << static_cast<uint16_t>(targetInst ? targetInst->GetIndexInParent() : 0);
  ar << static_cast<uint8_t>(m_pTarget ? m_pTarget->GetIndex() : 0);
  ar << m_sourcePosition << m_targetPosition;
}

// --- Wiring ------------------------------------------------------------------------------------

void CLink::Destroy() {
  // An end whose Detached flag is set has already dropped the link and is not asked again. The
  // link deletes itself last, so the caller must not use it afterwards.
  if (m_pSource && !HasFlag(DetachedAtSource)) m_pSource->RemoveLink(this);
  if (m_pTarget && !HasFlag(DetachedAtTarget)) m_pTarget->RemoveLink(this);
  if (IModuleServices* module = Module()) module->RemoveLinkFromContents(this);
  delete this;
}

void CLink::DestroyFromEnd(const CConnectorBase* deletedEnd) {
  // Only the opposite connector is told to drop the link; the one being deleted is not called
  // back.
  if (deletedEnd == m_pTarget) {
    if (m_pSource && !HasFlag(DetachedAtSource)) m_pSource->RemoveLink(this);
  } else if (deletedEnd == m_pSource) {
    if (m_pTarget && !HasFlag(DetachedAtTarget)) m_pTarget->RemoveLink(this);
  }
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) == 0) {
    if (IModuleServices* module = Module()) module->RemoveLinkFromContents(this);
  }
  delete this;
}

void CLink::Disconnect(bool notify) {
  if (m_pSource && !HasFlag(DetachedAtSource)) m_pSource->RemoveLink(this);
  if (m_pTarget && !HasFlag(DetachedAtTarget)) m_pTarget->RemoveLink(this);
  IModuleServices* module = Module();
  // A detach at either end has already taken the link out of the contents, so this test must come
  // before both flags are set.
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) == 0 && module) module->RemoveLinkFromContents(this);
  m_flags |= DetachedAtSource | DetachedAtTarget;
  // The quiet form stops here: the ends get no notice, and a limit mark and the module's error
  // stay as they were.
  if (!notify) return;
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
  // The ends are called directly, not through this link, so that the former loop is evaluated
  // again without it. Other links that are reached again at depth 1 can then clear their marks.
  // This link keeps its own limit flags, which Reattach reads later.
  if ((m_flags & (TriggerLimitReached | ValueLimitReached)) != 0 && module) {
    CInst* moduleInst = module->AsInst();
    const TriggerId id = moduleInst ? moduleInst->NewTriggerId() : 0;
    if (m_pTarget) m_pTarget->Trigger(id);
    if (m_pSource) m_pSource->GetString(id);
    module->ClearErrorInside();
  }
}

void CLink::DetachAtTarget() {
  if (m_pTarget) m_pTarget->RemoveLink(this);
  // The contents are left on the first detach only. The flag for this end is therefore set after
  // the test, and detaching the second end does not remove the link again.
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) == 0) {
    if (IModuleServices* module = Module()) module->RemoveLinkFromContents(this);
  }
  m_flags |= DetachedAtTarget;
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
}

void CLink::DetachAtSource() {
  if (m_pSource) m_pSource->RemoveLink(this);
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) == 0) {
    if (IModuleServices* module = Module()) module->RemoveLinkFromContents(this);
  }
  m_flags |= DetachedAtSource;
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
}

// Clears both Detached flags although it joins only the target's list, so it suits a link detached
// at the target alone. After Disconnect, use Reattach, which joins both ends.
void CLink::ReattachAtTarget() {
  if (m_pTarget) m_pTarget->InsertLinkAtPosition(this);
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) != 0) {
    if (IModuleServices* module = Module()) module->AddLinkToContents(this);
  }
  m_flags &= static_cast<uint8_t>(~(DetachedAtSource | DetachedAtTarget));
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
}

void CLink::ReattachAtSource() {
  if (m_pSource) m_pSource->InsertLinkAtPosition(this);
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) != 0) {
    if (IModuleServices* module = Module()) module->AddLinkToContents(this);
  }
  m_flags &= static_cast<uint8_t>(~(DetachedAtSource | DetachedAtTarget));
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
}

void CLink::Reattach() {
  if (m_pSource) m_pSource->InsertLinkAtPosition(this);
  if (m_pTarget) m_pTarget->InsertLinkAtPosition(this);
  IModuleServices* module = Module();
  // Added without testing the flags, so the link must be out of the contents when this is called.
  if (module) module->AddLinkToContents(this);
  m_flags &= static_cast<uint8_t>(~(DetachedAtSource | DetachedAtTarget));
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
  // The limit flags survived the disconnection, so the error that Disconnect cleared is raised
  // again.
  if ((m_flags & (TriggerLimitReached | ValueLimitReached)) != 0 && module) module->SetErrorInside();
}

// --- Queries ---------------------------------------------------------------------------------

int CLink::GetTargetIndex() const { return m_pTarget ? m_pTarget->GetIndex() : 0; }

// Pins are numbered with the inputs first: output 1 of a component with three inputs is pin 4.
int CLink::GetSourcePinIndex() const {
  if (!m_pSource) return 0;
  CInst* owner = m_pSource->GetOwner();
  return owner ? owner->GetInputCount() + m_pSource->GetIndex() : m_pSource->GetIndex();
}

int CLink::GetSourceDataType() const { return m_pSource ? m_pSource->GetDataType() : 0; }

// The 0 returned without a source makes Draw fall back to the theme's default link colour.
ARGBValue CLink::GetWireColour(float level) const { return m_pSource ? m_pSource->GetTypeColour(level) : 0; }
ARGBValue CLink::GetWireContrastColour() const { return m_pSource ? m_pSource->GetTypeSecondaryColour(0.0f) : 0; }

void CLink::ApplyLimitFlag(uint8_t flag, bool reached) {
  const uint8_t before = m_flags;
  if (reached)
    m_flags |= flag;
  else
    m_flags &= static_cast<uint8_t>(~flag);
  // The module hears of changes only. Without this test, each forwarded call would report the same
  // state again.
  if (m_flags == before) return;
  if (IModuleServices* module = Module()) {
    if (reached)
      module->SetErrorInside();
    else
      module->ClearErrorInside();
  }
}

void CLink::SetLimitFlag(bool reached, bool valueSide) { ApplyLimitFlag(valueSide ? ValueLimitReached : TriggerLimitReached, reached); }

// --- Counted forwarding ---------------------------------------------------------------------

// Scheme A: the call at depth d sets the flag when d >= L and is dropped when d >= L + M.
template <typename T, typename F>
T CLink::CountedValue(F call, T dropped) {
  // One copy of the limits serves the entire call, so a change of mode in the middle cannot make
  // the flag and the cut-off disagree.
  const TriggerLimits limits = s_limits;
  const int depth = ++m_valueDepth;
  const CLoopPass pass(t_valueWork, depth, limits);
  // With limits 20 and 1, depth 20 sets the flag and is still forwarded, while depth 21 returns
  // the dropped value. The flag is decided on entry, so the next outermost call, at depth 1,
  // clears an earlier mark before going on.
  ApplyLimitFlag(ValueLimitReached, depth >= limits.limit || pass.Spent());
  T result = depth < limits.limit + limits.extra && !pass.Spent() ? call() : dropped;
  --m_valueDepth;
  return result;
}

// Scheme B: nested calls at depth L .. L + M - 1 leave their increment in place and dropped ones
// too, so the outermost call sees whether the limit was reached.
template <typename T, typename F>
T* CLink::CountedArray(F call) {
  // With limits 20 and 1, the call that finds 21 is dropped and leaves the count at 22. The one
  // that found 20 keeps its increment, and the twenty outer ones take theirs back, so the
  // outermost sees 2 and sets the flag. Without a loop it sees 0 and clears it.
  const TriggerLimits limits = s_limits;
  const int outer = m_valueDepth;
  m_valueDepth = static_cast<int16_t>(outer + 1);
  const CLoopPass pass(t_valueWork, outer + 1, limits);
  T* result = nullptr;
  if (outer < limits.limit + limits.extra && !pass.Spent()) {
    result = call();
    if (outer < limits.limit) --m_valueDepth;
  }
  // Nested calls leave before the flag is touched, because the leftover count is complete only in
  // the outermost call. That call then resets it for the next request.
  if (outer != 0) return result;
  ApplyLimitFlag(ValueLimitReached, m_valueDepth > 0);
  m_valueDepth = 0;
  return result;
}

// Cuts off like CountedValue but uses the trigger counters, so pulls made during a trigger do not
// add to its depth. Without a target nothing is counted and the flag stays as it is.
void CLink::Trigger(TriggerId id) {
  if (!m_pTarget) return;
  const TriggerLimits limits = s_limits;
  const int depth = ++m_triggerDepth;
  const CLoopPass pass(t_triggerWork, depth, limits);
  ApplyLimitFlag(TriggerLimitReached, depth >= limits.limit || pass.Spent());
  if (depth < limits.limit + limits.extra && !pass.Spent()) m_pTarget->Trigger(id);
  --m_triggerDepth;
}

// The source is tested before counting, so the lambda can use it freely and an unattached link
// leaves its depth and flag alone.
int32_t CLink::GetInt(TriggerId id) {
  if (!m_pSource) return 0;
  return CountedValue<int32_t>([&] { return m_pSource->GetInt(id); }, 0);
}

float CLink::GetFloat(TriggerId id) {
  if (!m_pSource) return 0.0f;
  return CountedValue<float>([&] { return m_pSource->GetFloat(id); }, 0.0f);
}

bool CLink::GetBoolean(TriggerId id) {
  if (!m_pSource) return false;
  return CountedValue<bool>([&] { return m_pSource->GetBoolean(id); }, false);
}

CString CLink::GetString(TriggerId id) {
  if (!m_pSource) return CString();
  return CountedValue<CString>([&] { return m_pSource->GetString(id); }, CString());
}

IntArray* CLink::GetIntArray(TriggerId id) {
  if (!m_pSource) return nullptr;
  return CountedArray<IntArray>([&] { return m_pSource->GetIntArray(id); });
}

FloatArray* CLink::GetFloatArray(TriggerId id) {
  if (!m_pSource) return nullptr;
  return CountedArray<FloatArray>([&] { return m_pSource->GetFloatArray(id); });
}

StringArray* CLink::GetStringArray(TriggerId id) {
  if (!m_pSource) return nullptr;
  return CountedArray<StringArray>([&] { return m_pSource->GetStringArray(id); });
}

ARGBValue* CLink::GetColor(TriggerId id) { return m_pSource ? m_pSource->GetColor(id) : nullptr; }
Gdiplus::Bitmap* CLink::GetBitmap(TriggerId id) { return m_pSource ? m_pSource->GetBitmap(id) : nullptr; }
int32_t CLink::GetOffset(TriggerId id) { return m_pSource ? m_pSource->GetOffset(id) : 0; }

// --- Mouse capture and end-point collection --------------------------------------------------

void CLink::R2L_CaptureMouse(TriggerId id) {
  m_flags |= CarriesMouseCapture;
  if (m_pSource) m_pSource->R2L_CaptureMouse(id, this);
}

int32_t CLink::R2L_ReleaseMouse(TriggerId id) {
  m_flags &= static_cast<uint8_t>(~CarriesMouseCapture);
  return m_pSource ? m_pSource->R2L_ReleaseMouse(id) : 0;
}

void CLink::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event) {
  if (event) {
    const bool captured = HasFlag(CarriesMouseCapture);
    // End-of-capture and captured-move events travel only along the wire that asked for the
    // capture; its siblings swallow them. A left press drops an old mark but is still forwarded,
    // and so is a call without an event.
    if ((event->kind == GMEK_CaptureEnd || event->kind == GMEK_CapturedMove) && !captured) return;
    if (event->kind == GMEK_LeftDown && captured) m_flags &= static_cast<uint8_t>(~CarriesMouseCapture);
  }
  if (m_pTarget) m_pTarget->L2R_TriggerId3(id, event);
}

void CLink::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  // Ends loops and repeated visits: a second arrival with the same pass id stops here. Both
  // directions share the stored id, so each collection needs a fresh one, different from the
  // initial -1.
  if (passId == m_lastPassId) return;
  m_lastPassId = passId;
  if (m_pTarget) m_pTarget->L2R_GetPolyStreamEndPoints(passId, set);
}

void CLink::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (passId == m_lastPassId) return;
  m_lastPassId = passId;
  if (m_pSource) m_pSource->R2L_GetPolyStreamEndPoints(passId, set);
}

// --- Generated forwarding ----------------------------------------------------------------------

// Written by hand above.
#define TW_BY_HAND_CLink_R2L_ReleaseMouse TW_BY_HAND
#define TW_BY_HAND_CLink_R2L_GetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CLink_L2R_TriggerId3 TW_BY_HAND
#define TW_BY_HAND_CLink_L2R_GetPolyStreamEndPoints TW_BY_HAND

// R2L_ requests to the source, L2R_ notices and timed events to the target; the value slots,
// which the link counts, are written by hand above.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                   \
  TW_LM_R2L_##family(TW_LM_UNLESS_BY_HAND(CLink,                                             \
      TW_LM_NAME(family, name), result CLink::TW_LM_SLOT(family, name) params {              \
        return m_pSource ? m_pSource->TW_LM_SLOT(family, name) args : LinkNeutral<result>(); \
      }))                                                                                    \
  TW_LM_NOTICE_##family(TW_LM_UNLESS_BY_HAND(CLink,                                          \
      TW_LM_NAME(family, name), result CLink::TW_LM_SLOT(family, name) params {              \
        return m_pTarget ? m_pTarget->TW_LM_SLOT(family, name) args : LinkNeutral<result>(); \
      }))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
