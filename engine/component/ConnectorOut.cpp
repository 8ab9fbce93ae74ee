/*
 * Implements the sending end of a link. Value requests arriving from links go to the owner
 * component with this output's index, and the answer is converted from the output's data type to
 * the type asked for. Triggers, timed events and notices run the other way, from the owner out to
 * the links. For the value types a holder keeps the latest value as a float with its place in the
 * stream data: an allocation pass assigns the offset, the init passes bind the process and poly
 * section, and later triggers rewrite the lanes. The passes carry ids, and the stored ids keep an
 * output that is reached along several paths from doing the work twice.
 */
#include "engine/component/ConnectorOut.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorValueHolder.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/Inst.h"
#include "engine/component/Link.h"
#include "engine/component/LinkFanOut.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/support/SoundContext.h"
#include "engine/component/TimedEventBase.h"

namespace {

// Gates the poly end point request below, so that outputs of other types do not pass it on.
bool IsOutputStreamType(int type) { return ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams); }

// The board component's "Unique..." outputs hand out their id without conversion.
constexpr uint16_t kBoardComponentTypeId = 1074;

// Joins array items into text with a line break after each item, the last one included: {1, 2}
// becomes "1\r\n2\r\n". A null array gives the same empty text as an empty one.
template <typename T, typename F>
CString LinesOf(const std::vector<T>* array, F format) {
  CString text;
  if (!array) return text;
  for (const T& v : *array) text += format(v) + "\r\n";
  return text;
}

}  // namespace

// The offset counts bytes, and 16 bytes from there are overwritten. Nothing is checked here, so
// the caller has to make sure that the range lies inside the buffer.
void WriteFloatLanes(uint8_t* data, int32_t offset, float value) {
  float* lanes = reinterpret_cast<float*>(data + offset);
  for (int k = 0; k < 4; ++k) lanes[k] = value;
}

CConnectorOut::CConnectorOut(CInst* owner, int index, int16_t pinX, int16_t pinY)
    : CConnectorBase(owner, index, pinX, pinY) {}

// The holder goes through DeleteValueHolder rather than a plain delete because that also takes
// this output off the process's listener list. Otherwise the process would later call a destroyed
// object.
CConnectorOut::~CConnectorOut() {
  DestroyLinks();
  DeleteValueHolder();
}

// A link stores a position for each of its ends. An output works with the source position, and the
// shared list code of the base class reaches it through this pair of overrides.
uint8_t CConnectorOut::StoredPosition(const CLink* link) const { return link->GetSourcePosition(); }
void CConnectorOut::SetStoredPosition(CLink* link, int position) { link->SetSourcePosition(position); }

void CConnectorOut::RenumberLinks() {
  for (int k = 0; k < GetLinkCount(); ++k) m_links[k]->SetSourcePosition(k);
}

// Closes the numbering gap in the same walk that erases the link: with links a, b, c, removing b
// leaves a at 0 and c at 1. The link object itself is not deleted here. The value holder is
// dropped with the link and is created anew, with a fresh offset, when a later pass needs it.
void CConnectorOut::RemoveLink(CLink* link) {
  int position = 0;
  for (auto it = m_links.begin(); it != m_links.end();) {
    if (*it == link) {
      it = m_links.erase(it);
      DeleteValueHolder();
    } else {
      (*it)->SetSourcePosition(position++);
      ++it;
    }
  }
}

bool CConnectorOut::IsProcessActive(CMonoSoundProcess* process) {
  return m_pOwner && m_pOwner->IsOutputProcessActive(process, m_index);
}

// The order matters: the base class counts the trigger first, then the targets run, and the held
// value is read last so that it includes what the targets changed in the owner.
void CConnectorOut::Trigger(TriggerId id) {
  CConnectorBase::Trigger(id);
  IEngineServices* engine = m_pOwner ? m_pOwner->GetEngine() : nullptr;
  const bool multi = m_links.size() >= 2 && engine;
  // While the depth is above 0, CInst::IsInMultiLinkSend tells components that one trigger is
  // being spread over several links. A single link does not raise it.
  if (multi) engine->RaiseSendDepth();
  // The list may change while targets run: walk a copy, on the stack for the usual few links so
  // that a trigger on the audio thread allocates nothing.
  constexpr size_t kLocalLinks = 16;
  CLink* local[kLocalLinks];
  std::vector<CLink*> spilled;
  CLink* const* links = local;
  const size_t count = m_links.size();
  if (count <= kLocalLinks) {
    std::copy(m_links.begin(), m_links.end(), local);
  } else {
    // More than 16 links take the heap copy. Both cases leave links pointing at a private array,
    // so the loop below is the same for either.
    spilled = m_links;
    links = spilled.data();
  }
  for (size_t k = 0; k < count; ++k) links[k]->Trigger(id);
  // Lowered only if it was raised above, and not below 0, so that the counter stays balanced for
  // nested triggers.
  if (multi && engine->GetSendDepth() > 0) engine->LowerSendDepth();
  if (IsValueHolderType(GetDataType())) RefreshValueHolder(id);
}

// --- Values --------------------------------------------------------------------------------

int32_t CConnectorOut::GetInt(TriggerId id) {
  if (!m_pOwner) return 0;
  if (m_pOwner->GetTypeId() == kBoardComponentTypeId && GetName().Left(6) == "Unique")
    return m_pOwner->R2L_GetInt(id, m_index);
  switch (GetDataType()) {
    case CT_String:
      // The word test comes before the number parse, so text that IsTrueWord accepts gives 1 even
      // though it has no leading digits.
      if (IsTrueWord(m_pOwner->R2L_GetString(id, m_index))) return 1;
      return ParseIntPrefix(m_pOwner->R2L_GetString(id, m_index));
    case CT_Float:
      return RoundFloatValue(m_pOwner->R2L_GetFloat(id, m_index));
    case CT_Trigger:
      return 0;
    case CT_Boolean:
      return m_pOwner->R2L_GetBoolean(id, m_index) ? 1 : 0;
    // An array read as a number answers with its element count: five floats give 5, and a null
    // array gives 0.
    case CT_FloatArray: {
      const FloatArray* a = m_pOwner->R2L_GetFloatArray(id, m_index);
      return a ? static_cast<int32_t>(a->size()) : 0;
    }
    case CT_StringArray: {
      const StringArray* a = m_pOwner->R2L_GetStringArray(id, m_index);
      return a ? static_cast<int32_t>(a->size()) : 0;
    }
    default:
      return m_pOwner->R2L_GetInt(id, m_index);
  }
}

// Follows the pattern of GetInt. The value holder depends on this conversion, since whatever the
// output's type, stream code sees the float returned here: a Boolean output appears as 1.0 or 0.0.
float CConnectorOut::GetFloat(TriggerId id) {
  if (!m_pOwner) return 0.0f;
  switch (GetDataType()) {
    case CT_String: {
      // The text is fetched once and used for both tests, which keeps the owner from computing it
      // twice.
      const CString text = m_pOwner->R2L_GetString(id, m_index);
      return IsTrueWord(text) ? 1.0f : ParseFloatPrefix(text);
    }
    case CT_Int:
      return static_cast<float>(m_pOwner->R2L_GetInt(id, m_index));
    case CT_Trigger:
      return 0.0f;
    case CT_Boolean:
      return m_pOwner->R2L_GetBoolean(id, m_index) ? 1.0f : 0.0f;
    case CT_FloatArray: {
      const FloatArray* a = m_pOwner->R2L_GetFloatArray(id, m_index);
      return a ? static_cast<float>(a->size()) : 0.0f;
    }
    case CT_IntArray: {
      const IntArray* a = m_pOwner->R2L_GetIntArray(id, m_index);
      return a ? static_cast<float>(a->size()) : 0.0f;
    }
    case CT_StringArray: {
      const StringArray* a = m_pOwner->R2L_GetStringArray(id, m_index);
      return a ? static_cast<float>(a->size()) : 0.0f;
    }
    default:
      return m_pOwner->R2L_GetFloat(id, m_index);
  }
}

// Numbers are true when they differ from zero, so -2 and 0.001 both count as true. Arrays are true
// when they hold at least one element, whatever the elements are.
bool CConnectorOut::GetBoolean(TriggerId id) {
  if (!m_pOwner) return false;
  switch (GetDataType()) {
    case CT_String:
      return IsTrueWord(m_pOwner->R2L_GetString(id, m_index));
    case CT_Float:
      return m_pOwner->R2L_GetFloat(id, m_index) != 0.0f;
    case CT_Int:
      return m_pOwner->R2L_GetInt(id, m_index) != 0;
    case CT_Trigger:
      return false;
    case CT_FloatArray: {
      const FloatArray* a = m_pOwner->R2L_GetFloatArray(id, m_index);
      return a && !a->empty();
    }
    case CT_StringArray: {
      const StringArray* a = m_pOwner->R2L_GetStringArray(id, m_index);
      return a && !a->empty();
    }
    default:
      return m_pOwner->R2L_GetBoolean(id, m_index);
  }
}

// Numbers and booleans become text, while arrays become one line per element through LinesOf. A
// trigger output carries no value and gives empty text.
CString CConnectorOut::GetString(TriggerId id) {
  if (!m_pOwner) return CString();
  auto formatInt = [](int32_t v) {
    CString s;
    s.Format("%d", v);
    return s;
  };
  switch (GetDataType()) {
    case CT_Float:
      return FormatFloatValue(m_pOwner->R2L_GetFloat(id, m_index));
    case CT_Int:
      return formatInt(m_pOwner->R2L_GetInt(id, m_index));
    case CT_Trigger:
      return CString();
    case CT_Boolean:
      return m_pOwner->R2L_GetBoolean(id, m_index) ? "True" : "False";
    case CT_FloatArray:
      return LinesOf(m_pOwner->R2L_GetFloatArray(id, m_index), [](float v) { return FormatFloatValue(v); });
    case CT_IntArray:
      return LinesOf(m_pOwner->R2L_GetIntArray(id, m_index), formatInt);
    case CT_StringArray:
      return LinesOf(m_pOwner->R2L_GetStringArray(id, m_index), [](const CString& v) { return v; });
    default:
      return m_pOwner->R2L_GetString(id, m_index);
  }
}

// This and the next four getters convert nothing. They hand on the owner's pointer without copying
// or freeing it, and callers must expect null when there is no owner.
IntArray* CConnectorOut::GetIntArray(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetIntArray(id, m_index) : nullptr; }
FloatArray* CConnectorOut::GetFloatArray(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetFloatArray(id, m_index) : nullptr; }
StringArray* CConnectorOut::GetStringArray(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetStringArray(id, m_index) : nullptr; }
ARGBValue* CConnectorOut::GetColor(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetColor(id, m_index) : nullptr; }
Gdiplus::Bitmap* CConnectorOut::GetBitmap(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetBitmap(id, m_index) : nullptr; }

// --- Value holder --------------------------------------------------------------------------

bool CConnectorOut::IsValueHolderType(int type) {
  return type == CT_String || type == CT_Float || type == CT_Int || type == CT_Boolean || type == CT_Value;
}

// Creates the holder on first use and fills it at once with the owner's current value under a new
// id, so that a pass reading it before the first trigger does not see a plain 0.
CConnectorValueHolder* CConnectorOut::ValueHolder() {
  if (!m_pValueHolder) {
    m_pValueHolder = new CConnectorValueHolder;
    m_pValueHolder->value = GetFloat(NewOwnerTriggerId());
  }
  return m_pValueHolder;
}

// Unregisters before the delete, because the process pointer is stored only in the holder and
// would be lost with it. Calling this without a holder does nothing.
void CConnectorOut::DeleteValueHolder() {
  if (!m_pValueHolder) return;
  if (m_pValueHolder->process) m_pValueHolder->process->RemoveRemoveListener(this);
  delete m_pValueHolder;
  m_pValueHolder = nullptr;
}

// Updates an existing holder but does not create one, so outputs that feed no stream code skip the
// work on each trigger.
void CConnectorOut::RefreshValueHolder(TriggerId id) {
  IEngineServices* engine = m_pOwner ? m_pOwner->GetEngine() : nullptr;
  if (!m_pValueHolder || !engine) return;
  CConnectorValueHolder& h = *m_pValueHolder;
  h.value = GetFloat(id);
  // The four lanes must fit into the process data: with 64 bytes, offset 48 is written because 48
  // + 16 = 64, while offset 52 is skipped.
  if (h.process && h.process->GetData() && h.monoOffset >= 0 &&
      static_cast<size_t>(h.monoOffset) + 16 <= h.process->GetDataSize())
    WriteFloatLanes(h.process->GetData(), h.monoOffset, h.value);
  // Voices have their own data, so the value is handed to the engine for the poly section instead
  // of being written here. Offset 0, the holder's initial value, is not passed on.
  if (h.polyOffset >= 1 && h.polySection) engine->PassVoiceValue(h.polySection, h.polyOffset, h.value);
}

// The caller supplies the buffer and must know that the chosen offset plus 16 bytes lies inside
// it, since its size is not known here.
void CConnectorOut::WriteHeldValue(uint8_t* data, bool poly) {
  if (!m_pValueHolder || !data) return;
  WriteFloatLanes(data, poly ? m_pValueHolder->polyOffset : m_pValueHolder->monoOffset, m_pValueHolder->value);
}

void CConnectorOut::OnProcessRemoved(CMonoSoundProcess* process) {
  // Clears only the pointer. The value and offsets stay, and the next R2L_InitData can bind the
  // holder to a new process.
  if (m_pValueHolder && m_pValueHolder->process == process) m_pValueHolder->process = nullptr;
}

// --- Link list ---------------------------------------------------------------------------------

int CConnectorOut::AddLink(CLink* link, bool renumber, bool sort) { return AppendLink(link, renumber, sort); }
void CConnectorOut::InsertLinkAtPosition(CLink* link) { InsertAtStoredPosition(link); }
void CConnectorOut::SortLinks() { SortByStoredPositions(); }

void CConnectorOut::DetachLinks() {
  // Walks a copy because detaching at the target may change m_links, which would invalidate the
  // loop's iterators. ReattachLinks does the same.
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->DetachAtTarget();
}

void CConnectorOut::ReattachLinks() {
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->ReattachAtTarget();
}

void CConnectorOut::OnLinksChanged() {
  if (!m_pOwner) return;
  // The owner settles the output's type first, so that targets asking for it during the notices
  // below see the new one. One id serves the whole round, which lets a component reached over
  // several links handle it once.
  m_pOwner->UpdateOutputType(m_index);
  const TriggerId id = m_pOwner->NewTriggerId();
  for (CLink* link : m_links) link->L2R_ReLink2(id);
}

// --- Stream passes -------------------------------------------------------------------------

void CConnectorOut::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset) {
  // One slot per allocation pass: a second request with the same id must not move nextOffset
  // again, or targets sharing this output would disagree about where its data lies.
  if (!m_pOwner || id == m_lastAllocationId) return;
  m_lastAllocationId = id;
  if (!IsValueHolderType(GetDataType())) {
    m_pOwner->R2L_AllocateOffsets(id, nextOffset, m_index);
    return;
  }
  // A value output needs 16 bytes, four floats. If nextOffset is 32, the holder gets 32 and the
  // next output starts at 48. In a poly compile the same offset is also kept as the poly offset.
  CConnectorValueHolder* h = ValueHolder();
  IEngineServices* engine = m_pOwner->GetEngine();
  h->monoOffset = *nextOffset;
  if (engine && engine->IsCompilingPoly()) h->polyOffset = *nextOffset;
  *nextOffset += 16;
}

void CConnectorOut::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  // Ids are remembered per stage, so the four stages 0 to 3 of one compile may share an id and
  // still run once each.
  if (!m_pOwner || stage < 0 || stage > 3 || m_lastCompileIds[stage] == id) return;
  m_lastCompileIds[stage] = id;
  m_pOwner->R2L_Compile(id, stage, code, codeSize, m_index);
}

void CConnectorOut::R2L_InitSound(TriggerId id, CSoundContext* context) {
  if (!m_pOwner) return;
  if (!IsValueHolderType(GetDataType())) {
    m_pOwner->R2L_InitSound(id, context, m_index);
    return;
  }
  CConnectorValueHolder* h = ValueHolder();
  // Keeps an output with several targets from being entered twice in the context's list. The id
  // field is shared with R2L_InitData, which skips a call bearing the id noted here.
  if (h->lastPassId == id || (context && h->lastPassId == context->passId)) return;
  h->lastPassId = id;
  if (context) {
    context->valueOutputs.push_back(this);
    h->polySection = context->polySection;
  }
}

void CConnectorOut::R2L_InitData(TriggerId id, CMonoSoundProcess* process) {
  if (!m_pOwner) return;
  if (!IsValueHolderType(GetDataType())) {
    m_pOwner->R2L_InitData(id, process, m_index);
    return;
  }
  // No holder is created here, since without the earlier allocation pass there would be no offset
  // to write to.
  if (!m_pValueHolder || id == m_pValueHolder->lastPassId) return;
  CConnectorValueHolder& h = *m_pValueHolder;
  h.lastPassId = id;
  h.value = GetFloat(id);
  // The output listens to one process at a time. It leaves the old one before it joins the new
  // one, so that OnProcessRemoved comes from the process the holder really points to.
  if (process != h.process) {
    if (h.process) h.process->RemoveRemoveListener(this);
    h.process = process;
    if (process) process->AddRemoveListener(this);
  }
  if (h.process && h.process->GetData() && h.monoOffset >= 0 &&
      static_cast<size_t>(h.monoOffset) + 16 <= h.process->GetDataSize())
    WriteFloatLanes(h.process->GetData(), h.monoOffset, h.value);
}

int32_t CConnectorOut::GetOffset(TriggerId id) {
  if (id == m_offsetRequestId) return m_cachedOffset;
  // The id is stored and the cache zeroed before the owner is asked. If links form a loop and the
  // question returns here with the same id, it gets 0 instead of recursing without end.
  m_offsetRequestId = id;
  m_cachedOffset = 0;
  if (!m_pOwner) return 0;
  if (IsValueHolderType(GetDataType())) {
    CConnectorValueHolder* h = ValueHolder();
    IEngineServices* engine = m_pOwner->GetEngine();
    // The same output can have a mono and a poly slot, and the kind of compile in progress decides
    // which one is reported.
    m_cachedOffset = engine && engine->IsCompilingPoly() ? h->polyOffset : h->monoOffset;
  } else {
    m_cachedOffset = m_pOwner->R2L_GetOffset(id, m_index);
  }
  return m_cachedOffset;
}

void CConnectorOut::R2L_CaptureMouse(TriggerId id, CLink* link) {
  if (m_pOwner) m_pOwner->R2L_CaptureMouse(id, link, m_index);
}

void CConnectorOut::R2L_SetInOutType(TriggerId id, int type) {
  // A type sent back by a target matters only while something is linked, so an output without
  // links ignores it.
  if (m_pOwner && !m_links.empty()) m_pOwner->R2L_SetInOutType(id, type, m_index);
}

// Collects in both directions: the owner searches further upstream, then each link searches
// downstream from here. The pass id goes along so that receivers can recognise a repeated visit.
void CConnectorOut::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (!m_pOwner || !IsOutputStreamType(GetDataType())) return;
  m_pOwner->R2L_GetPolyStreamEndPoints(passId, set, m_index);
  for (CLink* link : m_links) link->L2R_GetPolyStreamEndPoints(passId, set);
}

// Does the same for one named element of a bus, and only for outputs whose type is exactly CT_Bus.
void CConnectorOut::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (!m_pOwner || GetDataType() != CT_Bus) return;
  m_pOwner->R2L_BusGetPolyStreamEndPoints(name, passId, set, m_index);
  for (CLink* link : m_links) link->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

// --- Notices of the owner ------------------------------------------------------------------------

void CConnectorOut::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event) {
  // Walks from the last link to the first, the reverse of Trigger. The stop flag is read before
  // each link, so a target that sets it keeps the event from the links before it in the list. A
  // null event reaches each link.
  for (auto it = m_links.rbegin(); it != m_links.rend(); ++it) {
    // Only the stop flag ends the walk; a handled event still reaches the links below.
    if (event && event->stop) return;
    (*it)->L2R_TriggerId3(id, event);
  }
}

void CConnectorOut::T_Event(CTimedEventBase* event) {
  if (!event) return;
  if (m_links.size() == 1) {
    m_links.front()->T_Event(event);
  } else {
    // Targets may change the value carried by the event. Saving it once and restoring it before
    // each link gives each target the value as it arrived here. A single link needs no such
    // protection.
    event->SaveValue();
    for (CLink* link : m_links) {
      event->RestoreValue();
      link->T_Event(event);
    }
  }
  // Comes after delivery, so the holder takes the value the owner has once its targets have run.
  if (GetDataType() == CT_Value) RefreshValueHolder(NewOwnerTriggerId());
}

// Unlike the R2L_ form, this continues downstream only and does not ask the owner.
void CConnectorOut::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (!ConnectorTypeInGroup(GetDataType(), CTG_AllStreams)) return;
  for (CLink* link : m_links) link->L2R_GetPolyStreamEndPoints(passId, set);
}

void CConnectorOut::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (GetDataType() != CT_Bus) return;
  for (CLink* link : m_links) link->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

// --- Generated forms ---------------------------------------------------------------------------

// Written by hand above.
#define TW_BY_HAND_CConnectorOut_R2L_AllocateOffsets TW_BY_HAND
// Each slot defined by hand above needs its marker in this list, because the generator below would
// otherwise define the same member a second time.
#define TW_BY_HAND_CConnectorOut_R2L_Compile TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_R2L_InitSound TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_R2L_InitData TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_R2L_SetInOutType TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_R2L_GetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_R2L_BusGetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_L2R_TriggerId3 TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_L2R_GetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_L2R_BusGetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CConnectorOut_T_Event TW_BY_HAND

// Requests go to the owner with this output's index; notices go to the links, combined by the
// fan-out column. The value slots are written by hand above.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                                                     \
  TW_LM_R2L_##family(TW_LM_UNLESS_BY_HAND(CConnectorOut,                                                                       \
      TW_LM_NAME(family, name), result CConnectorOut::TW_LM_SLOT(family, name) params {                                        \
        return m_pOwner ? m_pOwner->TW_LM_NAME(family, name) TW_LM_APPEND(m_index, args) : LinkNeutral<result>();              \
      }))                                                                                                                      \
  TW_LM_NOTICE_##family(TW_LM_UNLESS_BY_HAND(CConnectorOut,                                                                    \
      TW_LM_NAME(family, name), result CConnectorOut::TW_LM_SLOT(family, name) params {                                        \
        return linkfan::fan<result>(ListWays<CLink>{m_links}, [&](CLink* way) { return way->TW_LM_SLOT(family, name) args; }); \
      }))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
