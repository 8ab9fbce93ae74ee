/*
 * Joins one output connector to one input connector inside a module and carries calls between
 * them: value reads and the R2L_ calls go to the source, while Trigger, T_Event and the L2R_ calls
 * go to the target. Loops in the wiring are cut by per-link depth counters compared with limits
 * shared by all links, and crossing a limit is reported to the module. A link is registered in
 * three places, its two connectors and the module's contents, and the detach flags record which
 * connector registrations are currently undone. Load rebuilds this wiring from child and connector
 * indexes, so the module's children must exist before it runs.
 */
#include "engine/links/Link.h"

#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/ImpossibleState.h"
#include "engine/core/Inst.h"
#include "engine/links/LinkPoints.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// One pair of limits serves all links. The counted calls copy it on entry, so a change made while
// a call is running does not alter the comparisons of that call.
TriggerLimits s_limits;

// Texts of the link record errors: the string table's text of the id when it takes exactly the
// expected arguments (its conversions are checked, so a string file cannot inject a format),
// else our own text.
CString ResourceFormat(unsigned id, const char* expected, const char* fallback) {
  // Collects the character after each '%', so "%d of %s" gives "ds" and matches, while "%s of %d"
  // gives "sd" and falls back. A width also falls back: "%5d" yields '5'.
  const std::string text = LoadResString(id);
  std::string conversions;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') continue;
    // "%%" prints a percent sign and takes no argument, so both characters are skipped and nothing
    // is collected.
    if (k + 1 < text.size() && text[k + 1] == '%') {
      ++k;
      continue;
    }
    // A lone '%' at the end of the text is an incomplete conversion, so the whole text is
    // rejected.
    if (k + 1 >= text.size()) return fallback;
    conversions += text[k + 1];
  }
  return !text.empty() && conversions == expected ? CString(text) : CString(fallback);
}

// No argument is supplied here, so the expected list is empty and a text containing any conversion
// is replaced by the fallback.
CString NoParentText() { return ResourceFormat(19257, "", "Link error: the link has no module."); }

CString ChildOutOfRangeText(const CString& moduleLabel) {
  CString s;
  s.Format(ResourceFormat(19208, "s", "Link error: a link refers to a component that is not in module \"%s\"."),
           moduleLabel.GetString());
  return s;
}

// Both texts must take the integer before the string. Format is variadic, so a text with the two
// swapped would read the index as a string pointer; the "ds" check rules that out.
CString EmptySlotText(bool source, int index, const CString& moduleLabel) {
  CString s;
  s.Format(source ? ResourceFormat(19255, "ds", "Link error: the source component %d of module \"%s\" is missing.")
                  : ResourceFormat(19256, "ds", "Link error: the target component %d of module \"%s\" is missing."),
           index, moduleLabel.GetString());
  return s;
}

// Stored as both coordinates of an entry to say that the link is straight. It lies outside the
// accepted range 0 to 1020, so it cannot be mistaken for a real point.
constexpr int16_t kStraightMarker = -999;
constexpr int kMaxRecordEntries = 255;

// In these modes Load creates no points object, though it still reads the entries from the
// archive.
bool IsExportedRunMode() { return RunMode >= 1 && RunMode <= 3; }

}  // namespace

TriggerLimits GetTriggerLimits() { return s_limits; }

// Takes effect on the next counted call of any link. The two values add up: calls run while their
// depth is below limit + extra, and the flag is raised from limit onwards.
void SetTriggerLimits(int32_t limit, int32_t extra) {
  s_limits.limit = limit;
  s_limits.extra = extra;
}

// Load turns a missing module into an exception, while the wiring methods just skip their module
// step.
CLink::CLink(CInstCustom* parent) : m_pParent(parent) {
  if (!parent) ReportImpossibleState("CLink::CLink>pParentInstCustom==NULL");
}

// Frees the points and nothing else. The connectors and the module's contents must have dropped
// the link beforehand, which is what Destroy and DestroyFromEnd do before deleting it.
CLink::~CLink() { delete m_pPoints; }

IModuleServices* CLink::Module() const { return GetModuleServices(m_pParent); }

// The old connector lets go before the new one takes the link, so the link is not listed at both.
// The position returned by AddLink is kept as one byte, as in the archive record; a null source
// leaves the previous position in place.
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

void CLink::SetStraight(bool straight) {
  if (straight)
    m_flags |= Straight;
  else
    m_flags &= static_cast<uint8_t>(~Straight);
}

// The points object is created on first need and owned by the link; callers must not delete it.
CLinkPoints* CLink::EnsurePoints() {
  if (!m_pPoints) m_pPoints = new CLinkPoints;
  return m_pPoints;
}

void CLink::DeletePoints() {
  delete m_pPoints;
  // Resetting the pointer keeps the destructor from freeing the object twice and lets EnsurePoints
  // create a new one.
  m_pPoints = nullptr;
}

// --- Archive record ------------------------------------------------------------------------

void CLink::Load(CArchive& ar, int version) {
  IModuleServices* module = Module();
  if (!module) throw CTextException(NoParentText().str());
  uint8_t n = 0;
  ar >> n;
  // Even a record holding just the straight marker gets a points object. Save writes the marker
  // only when that object exists, so a straight link without bends keeps its flag when saved
  // again.
  if (n > 0 && !IsExportedRunMode()) EnsurePoints();
  // Each entry is read from the archive whether or not it is kept. Skipping the read would shift
  // all the fields that follow.
  for (int k = 0; k < n; ++k) {
    if (version > 125) {
      int16_t x = 0;
      int16_t y = 0;
      ar >> x >> y;
      // Both coordinates must be -999 to set the flag. An entry with -999 in x alone is consumed
      // and ignored.
      if (x == kStraightMarker && y == kStraightMarker) {
        m_flags |= Straight;
      } else if (x == kStraightMarker) {
        continue;
      } else if (x >= 0 && x <= 1020 && y >= 0 && y <= 1020 && RunMode == 0 && m_pPoints) {
        // Points are kept in run mode 0 only, and both bounds are inclusive: (1020, 0) is added,
        // (1021, 5) is dropped without an error.
        m_pPoints->Add(Gdiplus::Point(x, y));
      }
    } else {
      // Versions up to 125 store one byte per coordinate. Values end at 255, so neither the
      // negative marker nor a range check applies.
      uint8_t x = 0;
      uint8_t y = 0;
      ar >> x >> y;
      if (RunMode == 0 && m_pPoints) m_pPoints->Add(Gdiplus::Point(x, y));
    }
  }
  uint16_t sourceChild = 0;
  uint8_t sourceOutput = 0;
  int16_t targetChild = 0;
  uint8_t targetInput = 0;
  ar >> sourceChild >> sourceOutput >> targetChild >> targetInput;
  uint8_t sourcePosition = 0;
  uint8_t targetPosition = 0;
  // Older records end before these two bytes, so reading them would eat into the next record. Both
  // positions then stay 0.
  if (version > 61) ar >> sourcePosition >> targetPosition;

  CInst* moduleInst = module->AsInst();
  const CString moduleLabel = moduleInst ? moduleInst->GetLabel() : CString();
  const int count = module->GetChildCount();
  // The source index is read unsigned and reinterpreted as signed, so 65535 becomes -1 and is
  // caught by the negative test below. With 4 children, indexes 0 to 3 pass.
  const int s = static_cast<int16_t>(sourceChild);
  const int t = targetChild;
  if (s < 0 || s >= count || t < 0 || t >= count) throw CTextException(ChildOutOfRangeText(moduleLabel).str());
  CInst* sourceInst = module->GetChildAt(s);
  if (!sourceInst) throw CTextException(EmptySlotText(true, s, moduleLabel).str());
  CInst* targetInst = module->GetChildAt(t);
  if (!targetInst) throw CTextException(EmptySlotText(false, t, moduleLabel).str());

  // A missing child aborts the load with an exception, but a missing connector on an existing
  // child does not. The record has been read completely by now, so the archive is already at the
  // next one.
  CConnectorOut* source = sourceInst->GetOutputAt(static_cast<int16_t>(sourceOutput));
  CConnectorIn* target = targetInst->GetInputAt(static_cast<int16_t>(targetInput));
  if (!source || !target) return;  // stays unattached; the contents discard it
  // The members are assigned directly instead of through SetSource and SetTarget, which would
  // overwrite the stored positions with the results of AddLink. They are filled first so that the
  // connectors receive a complete link.
  m_pSource = source;
  m_pTarget = target;
  m_sourcePosition = sourcePosition;
  m_targetPosition = targetPosition;
  source->AddLink(this, false, version > 61);
  target->AddLink(this, false, version > 61);
}

// Writes the fields in the order Load expects for its newest layout. A missing end is written as
// zeros so that the record keeps its shape.
void CLink::Save(CArchive& ar) {
  // The count is one byte: at most 255 entries, the straight marker included.
  const bool straight = HasFlag(Straight);
  int points = m_pPoints ? m_pPoints->GetCount() : 0;
  int entries = 0;
  if (m_pPoints) {
    // One entry is reserved for the marker. With 300 points a straight link writes 254 of them
    // plus the marker, 255 entries in all; a link that is not straight writes 255 points. The
    // excess at the end of the list is not saved.
    const int room = straight ? kMaxRecordEntries - 1 : kMaxRecordEntries;
    if (points > room) points = room;
    entries = points + (straight ? 1 : 0);
  }
  ar << static_cast<uint8_t>(entries);
  for (int k = 0; k < points; ++k) ar << m_pPoints->GetX(k) << m_pPoints->GetY(k);
  // Must agree with the count written above, which includes the marker under the same condition.
  if (m_pPoints && straight) ar << kStraightMarker << kStraightMarker;
  CInst* sourceInst = m_pSource ? m_pSource->GetOwner() : nullptr;
  CInst* targetInst = m_pTarget ? m_pTarget->GetOwner() : nullptr;
  ar << static_cast<uint16_t>(sourceInst ? sourceInst->GetIndexInParent() : 0);
  ar << static_cast<uint8_t>(m_pSource ? m_pSource->GetIndex() : 0);
  ar << static_cast<uint16_t>(targetInst ? targetInst->GetIndexInParent() : 0);
  ar << static_cast<uint8_t>(m_pTarget ? m_pTarget->GetIndex() : 0);
  ar << m_sourcePosition << m_targetPosition;
}

// --- Wiring ------------------------------------------------------------------------------------

void CLink::Destroy() {
  if (m_pSource && !HasFlag(DetachedAtSource)) m_pSource->RemoveLink(this);
  if (m_pTarget && !HasFlag(DetachedAtTarget)) m_pTarget->RemoveLink(this);
  if (IModuleServices* module = Module()) module->RemoveLinkFromContents(this);
  delete this;
}

// Used when one connector is itself going away: just the opposite end is told to remove the link,
// and the deleted end is not called back. The link deletes itself, so the pointer is invalid on
// return.
void CLink::DestroyFromEnd(const CConnectorBase* deletedEnd) {
  if (deletedEnd == m_pTarget) {
    if (m_pSource && !HasFlag(DetachedAtSource)) m_pSource->RemoveLink(this);
  } else if (deletedEnd == m_pSource) {
    if (m_pTarget && !HasFlag(DetachedAtTarget)) m_pTarget->RemoveLink(this);
  }
  // A link with either detach flag set was taken out of the contents when it was detached, so it
  // is removed here only if both flags are clear.
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) == 0) {
    if (IModuleServices* module = Module()) module->RemoveLinkFromContents(this);
  }
  delete this;
}

// Takes the link out of the wiring but keeps the object and both connector pointers, so that
// Reattach can restore it. Without notify, neither the connectors' change calls nor the refresh of
// the limit state take place.
void CLink::Disconnect(bool notify) {
  if (m_pSource && !HasFlag(DetachedAtSource)) m_pSource->RemoveLink(this);
  if (m_pTarget && !HasFlag(DetachedAtTarget)) m_pTarget->RemoveLink(this);
  IModuleServices* module = Module();
  if ((m_flags & (DetachedAtSource | DetachedAtTarget)) == 0 && module) module->RemoveLinkFromContents(this);
  // Set after the tests above, which need the earlier state. Setting the flags first would leave
  // the link registered everywhere.
  m_flags |= DetachedAtSource | DetachedAtTarget;
  if (!notify) return;
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
  // This link had reached a depth limit, so the break may have ended a loop. A trigger at the
  // target and a discarded string read at the source run the counted calls again, letting other
  // links they reach update their flags.
  if ((m_flags & (TriggerLimitReached | ValueLimitReached)) != 0 && module) {
    CInst* moduleInst = module->AsInst();
    const TriggerId id = moduleInst ? moduleInst->NewTriggerId() : 0;
    if (m_pTarget) m_pTarget->Trigger(id);
    if (m_pSource) m_pSource->GetString(id);
    // The limit flags of this link stay set while it is detached; Reattach looks at them to report
    // the error to the module again.
    module->ClearErrorInside();
  }
}

// Undoes the registration at the target and leaves the source connector holding the link. The
// contents are left only on the first detach, since the flag is set after the test.
void CLink::DetachAtTarget() {
  if (m_pTarget) m_pTarget->RemoveLink(this);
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

// Uses InsertLinkAtPosition instead of AddLink, unlike SetTarget, so the stored position is not
// overwritten. The flags are tested before they are cleared, so a link that was never detached is
// not added to the contents twice.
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

// Counterpart of Disconnect: both ends and the contents are restored without testing the flags, so
// it expects a fully detached link. The change calls come last, when the wiring is complete and
// the flags are clear.
void CLink::Reattach() {
  if (m_pSource) m_pSource->InsertLinkAtPosition(this);
  if (m_pTarget) m_pTarget->InsertLinkAtPosition(this);
  IModuleServices* module = Module();
  if (module) module->AddLinkToContents(this);
  m_flags &= static_cast<uint8_t>(~(DetachedAtSource | DetachedAtTarget));
  if (m_pSource) m_pSource->OnLinksChanged();
  if (m_pTarget) m_pTarget->OnLinksChanged();
  if ((m_flags & (TriggerLimitReached | ValueLimitReached)) != 0 && module) module->SetErrorInside();
}

// --- Queries ---------------------------------------------------------------------------------

int CLink::GetTargetIndex() const { return m_pTarget ? m_pTarget->GetIndex() : 0; }

// Numbers the pins of a component with inputs first and outputs after them: on an owner with 3
// inputs, output 1 is pin 4. Without an owner the plain output index is returned.
int CLink::GetSourcePinIndex() const {
  if (!m_pSource) return 0;
  CInst* owner = m_pSource->GetOwner();
  return owner ? owner->GetInputCount() + m_pSource->GetIndex() : m_pSource->GetIndex();
}

int CLink::GetSourceDataType() const { return m_pSource ? m_pSource->GetDataType() : 0; }

ARGBValue CLink::GetWireColour(float level) const { return m_pSource ? m_pSource->GetTypeColour(level) : 0; }
ARGBValue CLink::GetWireContrastColour() const { return m_pSource ? m_pSource->GetTypeSecondaryColour(0.0f) : 0; }

// Tells the module about changes only. The counted calls come through here each time, so without
// the early return a loop would report the same error over and over. The trigger and value flags
// change independently, each with its own report.
void CLink::ApplyLimitFlag(uint8_t flag, bool reached) {
  const uint8_t before = m_flags;
  if (reached)
    m_flags |= flag;
  else
    m_flags &= static_cast<uint8_t>(~flag);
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
  // With limit 3 and extra 2, depths 1 and 2 run normally, 3 and 4 raise the flag and still run,
  // and 5 returns the dropped value. The flag outlives the unwinding; the next outermost call, at
  // depth 1, clears it.
  const TriggerLimits limits = s_limits;
  const int depth = ++m_valueDepth;
  ApplyLimitFlag(ValueLimitReached, depth >= limits.limit);
  T result = depth < limits.limit + limits.extra ? call() : dropped;
  --m_valueDepth;
  return result;
}

// Scheme B: nested calls at depth L .. L + M - 1 leave their increment in place and dropped ones
// too, so the outermost call sees whether the limit was reached.
template <typename T, typename F>
T* CLink::CountedArray(F call) {
  // With limit 3 and extra 2, a loop runs for outer 0 to 4 and is dropped at 5, leaving the
  // counter at 6. Three decrements on the way back leave 3, so the flag is set. If outer gets no
  // higher than 2, the decrements return the counter to 0 and the flag is cleared.
  const TriggerLimits limits = s_limits;
  const int outer = m_valueDepth;
  m_valueDepth = static_cast<int16_t>(outer + 1);
  T* result = nullptr;
  if (outer < limits.limit + limits.extra) {
    result = call();
    if (outer < limits.limit) --m_valueDepth;
  }
  // Nested calls leave without judging the counter, which is meaningful only once the outermost
  // call has unwound. That call also resets it, or the leftovers would count against the next
  // read.
  if (outer != 0) return result;
  ApplyLimitFlag(ValueLimitReached, m_valueDepth > 0);
  m_valueDepth = 0;
  return result;
}

// Has its own counter, so value reads made while a trigger is travelling do not use up its depth.
// The thresholds work as in CountedValue; a dropped trigger simply ends here.
void CLink::Trigger(TriggerId id) {
  if (!m_pTarget) return;
  const TriggerLimits limits = s_limits;
  const int depth = ++m_triggerDepth;
  ApplyLimitFlag(TriggerLimitReached, depth >= limits.limit);
  if (depth < limits.limit + limits.extra) m_pTarget->Trigger(id);
  --m_triggerDepth;
}

// Without a source the default is returned before any counting, so the limit flag keeps its state.
// The other counted reads below do the same.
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

// These three reads bypass the depth counter, so they neither raise nor clear ValueLimitReached
// and get no loop protection from the link.
ARGBValue* CLink::GetColor(TriggerId id) { return m_pSource ? m_pSource->GetColor(id) : nullptr; }
Gdiplus::Bitmap* CLink::GetBitmap(TriggerId id) { return m_pSource ? m_pSource->GetBitmap(id) : nullptr; }
int32_t CLink::GetOffset(TriggerId id) { return m_pSource ? m_pSource->GetOffset(id) : 0; }

// --- Special forwarding ---------------------------------------------------------------------------

void CLink::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset) {
  if (m_pSource) m_pSource->R2L_AllocateOffsets(id, nextOffset);
}

void CLink::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset) {
  if (m_pSource) m_pSource->R2L_AllocateOffsets2(name, id, nextOffset);
}

void CLink::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  if (m_pSource) m_pSource->R2L_Compile(id, stage, code, codeSize);
}

void CLink::R2L_InitSound(TriggerId id, CSoundContext* context) {
  if (m_pSource) m_pSource->R2L_InitSound(id, context);
}

void CLink::R2L_InitData(TriggerId id, CMonoSoundProcess* process) {
  if (m_pSource) m_pSource->R2L_InitData(id, process);
}

// Passes the link itself along with the id, and marks it first so that the mark is already in
// place if the source calls back during the request.
void CLink::R2L_CaptureMouse(TriggerId id) {
  m_flags |= CarriesMouseCapture;
  if (m_pSource) m_pSource->R2L_CaptureMouse(id, this);
}

int32_t CLink::R2L_ReleaseMouse(TriggerId id) {
  m_flags &= static_cast<uint8_t>(~CarriesMouseCapture);
  return m_pSource ? m_pSource->R2L_ReleaseMouse(id) : 0;
}

// Capture events pass only through a link that asked for the capture. A new left press drops a
// leftover mark but is still forwarded. CaptureEnd does not clear the mark; R2L_ReleaseMouse does.
// A null event is forwarded without these tests.
void CLink::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event) {
  if (event) {
    const bool captured = HasFlag(CarriesMouseCapture);
    if ((event->kind == GMEK_CaptureEnd || event->kind == GMEK_CapturedMove) && !captured) return;
    if (event->kind == GMEK_LeftDown && captured) m_flags &= static_cast<uint8_t>(~CarriesMouseCapture);
  }
  if (m_pTarget) m_pTarget->L2R_TriggerId3(id, event);
}

// Visits the link once per pass. The id is stored before forwarding, so a loop that comes back
// during pass 7 finds 7 and stops. Both directions share the stored id, and each new pass needs a
// different one or it ends here at once.
void CLink::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (passId == m_lastPassId) return;
  m_lastPassId = passId;
  if (m_pTarget) m_pTarget->L2R_GetPolyStreamEndPoints(passId, set);
}

void CLink::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (passId == m_lastPassId) return;
  m_lastPassId = passId;
  if (m_pSource) m_pSource->R2L_GetPolyStreamEndPoints(passId, set);
}

void CLink::T_Event(CTimedEventBase* event) {
  if (m_pTarget) m_pTarget->T_Event(event);
}

// --- Passed unchanged ------------------------------------------------------------------------------

void CLink::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  if (!m_pSource) return;
  m_pSource->R2L_Compile2(name, id, stage, code, codeSize);
}

void CLink::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process) {
  if (!m_pSource) return;
  m_pSource->R2L_BusInitData(name, id, process);
}

void CLink::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context) {
  if (!m_pSource) return;
  m_pSource->R2L_BusInitSound(name, id, context);
}

int32_t CLink::R2L_GetOffset2(const CString& name, TriggerId id) {
  if (!m_pSource) return 0;
  return m_pSource->R2L_GetOffset2(name, id);
}

// The link hands the source's pointer straight through, here and in the other pointer getters: it
// makes no copy, frees nothing and keeps no reference. Null may also just mean that no source is
// connected.
AreaValue* CLink::R2L_GetArea(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetArea(id);
}

Gdiplus::StringFormat* CLink::R2L_GetStringFormat(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetStringFormat(id);
}

PointArray* CLink::R2L_GetPointArray(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetPointArray(id);
}

Gdiplus::Pen* CLink::R2L_GetPen(TriggerId id, float scale) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetPen(id, scale);
}

Gdiplus::Font* CLink::R2L_GetFont(TriggerId id, float scale) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetFont(id, scale);
}

cv::Mat* CLink::R2L_GetMat(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetMat(id);
}

CMemBlock* CLink::R2L_GetMem(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetMem(id);
}

BitmapArray* CLink::R2L_GetBitmapArray(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetBitmapArray(id);
}

MemArray* CLink::R2L_GetMemArray(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetMemArray(id);
}

float CLink::R2L_BusGetFloat(const CString& name, TriggerId id) {
  if (!m_pSource) return 0.0f;
  return m_pSource->R2L_BusGetFloat(name, id);
}

int32_t CLink::R2L_BusGetInt(const CString& name, TriggerId id) {
  if (!m_pSource) return 0;
  return m_pSource->R2L_BusGetInt(name, id);
}

CString CLink::R2L_BusGetString(const CString& name, TriggerId id) {
  if (!m_pSource) return CString();
  return m_pSource->R2L_BusGetString(name, id);
}

AreaValue* CLink::R2L_BusGetArea(const CString& name, TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetArea(name, id);
}

ARGBValue* CLink::R2L_BusGetColor(const CString& name, TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetColor(name, id);
}

Gdiplus::Pen* CLink::R2L_BusGetPen(const CString& name, TriggerId id, float scale) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetPen(name, id, scale);
}

IntArray* CLink::R2L_BusGetIntArray(const CString& name, TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetIntArray(name, id);
}

FloatArray* CLink::R2L_BusGetFloatArray(const CString& name, TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetFloatArray(name, id);
}

StringArray* CLink::R2L_BusGetStringArray(const CString& name, TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetStringArray(name, id);
}

CInstCustom* CLink::R2L_GetInstCustom(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetInstCustom(id);
}

void CLink::R2L_RedrawView(TriggerId id) {
  if (!m_pSource) return;
  m_pSource->R2L_RedrawView(id);
}

void CLink::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area) {
  if (!m_pSource) return;
  m_pSource->R2L_RedrawViewArea(id, area);
}

void CLink::R2L_PresetFloatAutomation(int32_t index, float value) {
  if (!m_pSource) return;
  m_pSource->R2L_PresetFloatAutomation(index, value);
}

void CLink::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag) {
  if (!m_pSource) return;
  m_pSource->R2L_PresetFloatAutomationRecording(index, flag);
}

void CLink::R2L_SetInOutType(TriggerId id, int type) {
  if (!m_pSource) return;
  m_pSource->R2L_SetInOutType(id, type);
}

CWndArea* CLink::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetWndArea(id, rect, scale);
}

Gdiplus::RectF* CLink::R2L_GetViewArea(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetViewArea(id);
}

void CLink::R2L_BusSetInOutType(const CString& name, TriggerId id, int type) {
  if (!m_pSource) return;
  m_pSource->R2L_BusSetInOutType(name, id, type);
}

Gdiplus::ColorMatrix* CLink::R2L_GetColorMatrix(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetColorMatrix(id);
}

Gdiplus::ColorMatrix* CLink::R2L_BusGetColorMatrix(const CString& name, TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_BusGetColorMatrix(name, id);
}

// With no source the list stays exactly as the caller passed it, so it should be initialised
// beforehand.
void CLink::R2L_BusGetNames(TriggerId id, BusNameList* names) {
  if (!m_pSource) return;
  m_pSource->R2L_BusGetNames(id, names);
}

CInstModuleGui* CLink::R2L_GetView(TriggerId id) {
  if (!m_pSource) return nullptr;
  return m_pSource->R2L_GetView(id);
}

// Unlike the version without a name, this neither checks nor updates the stored pass id, so the
// link itself does not stop repeated visits.
void CLink::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (!m_pSource) return;
  m_pSource->R2L_BusGetPolyStreamEndPoints(name, passId, set);
}

CMousePositionInfo* CLink::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point) {
  if (!m_pTarget) return nullptr;
  return m_pTarget->L2R_GetMousePositionInfo(id, point);
}

void CLink::L2R_BusTriggerId(TriggerId id, const CString& name) {
  if (!m_pTarget) return;
  m_pTarget->L2R_BusTriggerId(id, name);
}

void CLink::L2R_TriggerId2(TriggerId id, CMidiMessage* message) {
  if (!m_pTarget) return;
  m_pTarget->L2R_TriggerId2(id, message);
}

void CLink::L2R_MidiAllNotesOff(TriggerId id) {
  if (!m_pTarget) return;
  m_pTarget->L2R_MidiAllNotesOff(id);
}

void CLink::L2R_GetGuiItems(TriggerId id, CGuiItemList* items) {
  if (!m_pTarget) return;
  m_pTarget->L2R_GetGuiItems(id, items);
}

void CLink::L2R_GetPresetInsts(InstList* list) {
  if (!m_pTarget) return;
  m_pTarget->L2R_GetPresetInsts(list);
}

// Position, scale and clip are forwarded as given; the link adds no offset of its own.
void CLink::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, const Gdiplus::RectF* clip) {
  if (!m_pTarget) return;
  m_pTarget->L2R_TriggerId4(stamp, g, x, y, scale, clip);
}

// A missing target gives 0, which the caller cannot tell apart from a target that answers 0.
int CLink::L2R_GetTemplateType(TriggerId id) {
  if (!m_pTarget) return 0;
  return m_pTarget->L2R_GetTemplateType(id);
}

void CLink::L2R_SetVstParameter(int32_t a, float b, int32_t c) {
  if (!m_pTarget) return;
  m_pTarget->L2R_SetVstParameter(a, b, c);
}

void CLink::L2R_SetNProgs(int32_t count, int32_t reset) {
  if (!m_pTarget) return;
  m_pTarget->L2R_SetNProgs(count, reset);
}

void CLink::L2R_SetCurrentProg(int32_t program, int32_t flag) {
  if (!m_pTarget) return;
  m_pTarget->L2R_SetCurrentProg(program, flag);
}

void CLink::L2R_ClearCurrentProg(int32_t a) {
  if (!m_pTarget) return;
  m_pTarget->L2R_ClearCurrentProg(a);
}

void CLink::L2R_SaveCurrentProg() {
  if (!m_pTarget) return;
  m_pTarget->L2R_SaveCurrentProg();
}

void CLink::L2R_SetLock(int32_t lock) {
  if (!m_pTarget) return;
  m_pTarget->L2R_SetLock(lock);
}

CParserRule* CLink::L2R_GetRule(TriggerId id) {
  if (!m_pTarget) return nullptr;
  return m_pTarget->L2R_GetRule(id);
}

void CLink::L2R_ReLink(TriggerId id) {
  if (!m_pTarget) return;
  m_pTarget->L2R_ReLink(id);
}

void CLink::L2R_OffsetChange(TriggerId id, CInst* inst) {
  if (!m_pTarget) return;
  m_pTarget->L2R_OffsetChange(id, inst);
}

void CLink::L2R_ReLink2(TriggerId id) {
  if (!m_pTarget) return;
  m_pTarget->L2R_ReLink2(id);
}

void CLink::L2R_BusReLink(const CString& name, TriggerId id) {
  if (!m_pTarget) return;
  m_pTarget->L2R_BusReLink(name, id);
}

void CLink::L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name) {
  if (!m_pTarget) return;
  m_pTarget->L2R_BusOffsetChange(id, inst, name);
}

// The list is filled by the target side alone; without a target it comes back untouched.
void CLink::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list) {
  if (!m_pTarget) return;
  m_pTarget->L2R_GetWirelessOuts(id, list);
}

void CLink::L2R_ViewAreaChanged(TriggerId id) {
  if (!m_pTarget) return;
  m_pTarget->L2R_ViewAreaChanged(id);
}

void CLink::L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices) {
  if (!m_pTarget) return;
  m_pTarget->L2R_VoiceNew(id, voice, note, velocity, zone, voices);
}

void CLink::L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  if (!m_pTarget) return;
  m_pTarget->L2R_VoiceAttack(id, voice, note, velocity, zone);
}

void CLink::L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  if (!m_pTarget) return;
  m_pTarget->L2R_VoiceUpdate(id, voice, note, velocity, zone);
}

void CLink::L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  if (!m_pTarget) return;
  m_pTarget->L2R_VoiceRelease(id, voice, note, velocity, zone);
}

int CLink::L2R_BusGetInputType(const CString& name, TriggerId id) {
  if (!m_pTarget) return 0;
  return m_pTarget->L2R_BusGetInputType(name, id);
}

bool CLink::L2R_StreamIsActive(TriggerId id) {
  if (!m_pTarget) return false;
  return m_pTarget->L2R_StreamIsActive(id);
}

// As in the R2L_ counterpart, the pass id is handed on without being compared or stored here.
void CLink::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (!m_pTarget) return;
  m_pTarget->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

