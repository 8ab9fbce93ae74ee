/*
 * Answers requests arriving over an output's links by asking the owning component with this
 * output's index, and fans notices out to the links. The value getters convert from the output's
 * current data type to the type requested. Single-value types also have a holder that keeps the
 * value as a float and writes it into the sound data, so for them the output handles offset
 * allocation and initialisation itself, while other types leave these to the owner. Offsets must
 * be allocated before data is initialised; later triggers refresh the slot. Remembered pass ids
 * keep work from being repeated when several links lead here.
 */
#include "engine/links/ConnectorOut.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorValueHolder.h"
#include "engine/core/EngineServices.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/Inst.h"
#include "engine/links/Link.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/SoundContext.h"
#include "engine/synth/TimedEventBase.h"

namespace {

bool IsOutputStreamType(int type) { return ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams); }

// The board component's "Unique..." outputs hand out their id without conversion.
constexpr uint16_t kBoardComponentTypeId = 1074;

// Ends every element with a line break, the last one included: the ints 1 and 2 become
// "1\r\n2\r\n". A null or an empty array gives an empty text.
template <typename T, typename F>
CString LinesOf(const std::vector<T>* array, F format) {
  CString text;
  if (!array) return text;
  for (const T& v : *array) text += format(v) + "\r\n";
  return text;
}

}  // namespace

// The offset counts bytes and is added before the cast, so offset 32 fills bytes 32 to 47 with
// four copies of the value. Nothing is checked here: the caller must make sure that offset + 16
// lies within the buffer.
void WriteFloatLanes(uint8_t* data, int32_t offset, float value) {
  float* lanes = reinterpret_cast<float*>(data + offset);
  for (int k = 0; k < 4; ++k) lanes[k] = value;
}

CConnectorOut::CConnectorOut(CInst* owner, int index, int16_t pinX, int16_t pinY)
    : CConnectorBase(owner, index, pinX, pinY) {}

// While this body runs, virtual calls still reach this class's overrides, which would no longer
// hold in the base destructor. Deleting the holder also ends its registration with the sound
// process, which would otherwise keep a pointer to a destroyed output.
CConnectorOut::~CConnectorOut() {
  DestroyLinks();
  DeleteValueHolder();
}

// An output orders its links by the source position stored in each link; the next two functions
// give the shared list code access to it.
uint8_t CConnectorOut::StoredPosition(const CLink* link) const { return link->GetSourcePosition(); }
void CConnectorOut::SetStoredPosition(CLink* link, int position) { link->SetSourcePosition(position); }

// Takes the present order of m_links as the right one and writes it back into the links as 0, 1, 2
// and so on.
void CConnectorOut::RenumberLinks() {
  for (int k = 0; k < GetLinkCount(); ++k) m_links[k]->SetSourcePosition(k);
}

// Erases the link and renumbers the others in the same walk: removing B from A, B, C leaves A at 0
// and C at 1. The link object itself is not deleted here.
void CConnectorOut::RemoveLink(CLink* link) {
  int position = 0;
  for (auto it = m_links.begin(); it != m_links.end();) {
    if (*it == link) {
      it = m_links.erase(it);
      // The holder goes even when other links remain. ValueHolder() builds a new one on demand,
      // but its offsets have to be allocated again before the value can reach the sound data.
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

// Passes the trigger to the targets first and refreshes the held value last, using the same id.
// The send depth is raised only when at least two links are served, so a plain chain of single
// links leaves it unchanged.
void CConnectorOut::Trigger(TriggerId id) {
  CConnectorBase::Trigger(id);
  IEngineServices* engine = m_pOwner ? m_pOwner->GetEngine() : nullptr;
  const bool multi = m_links.size() >= 2 && engine;
  if (multi) engine->RaiseSendDepth();
  // The list may change while targets run: walk a copy.
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->Trigger(id);
  // The depth is tested again because the targets have run in between; if it is already 0 it is
  // not lowered further.
  if (multi && engine->GetSendDepth() > 0) engine->LowerSendDepth();
  // Does nothing unless a holder exists, so outputs that never took part in a stream pass pay no
  // extra value request here.
  if (IsValueHolderType(GetDataType())) RefreshValueHolder(id);
}

// --- Values --------------------------------------------------------------------------------

int32_t CConnectorOut::GetInt(TriggerId id) {
  if (!m_pOwner) return 0;
  // Has to come before the switch, because the id must be returned as it is whatever data type the
  // output currently has.
  if (m_pOwner->GetTypeId() == kBoardComponentTypeId && GetName().Left(6) == "Unique")
    return m_pOwner->R2L_GetInt(id, m_index);
  switch (GetDataType()) {
    case CT_String:
      // The word test comes first, so a text it accepts counts as 1 and is not parsed as a number.
      if (IsTrueWord(m_pOwner->R2L_GetString(id, m_index))) return 1;
      return ParseIntPrefix(m_pOwner->R2L_GetString(id, m_index));
    case CT_Float:
      return RoundFloatValue(m_pOwner->R2L_GetFloat(id, m_index));
    // A trigger output carries no value, so the getters return a neutral result without asking the
    // owner.
    case CT_Trigger:
      return 0;
    case CT_Boolean:
      return m_pOwner->R2L_GetBoolean(id, m_index) ? 1 : 0;
    // An array read as a number yields its element count: three floats give 3, a null array gives
    // 0.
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

// Follows the same scheme as GetInt, with text parsed as a float and arrays again giving their
// element count.
float CConnectorOut::GetFloat(TriggerId id) {
  if (!m_pOwner) return 0.0f;
  switch (GetDataType()) {
    case CT_String: {
      // The text is fetched once and used for both the word test and the parsing.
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
    // Covers CT_Float itself and the types without a conversion of their own; the owner is asked
    // for a float directly.
    default:
      return m_pOwner->R2L_GetFloat(id, m_index);
  }
}

bool CConnectorOut::GetBoolean(TriggerId id) {
  if (!m_pOwner) return false;
  switch (GetDataType()) {
    case CT_String:
      return IsTrueWord(m_pOwner->R2L_GetString(id, m_index));
    case CT_Float:
      // Just exact zero is false: 0.001 and negative values are true, and so is NaN, since it
      // compares unequal to 0.
      return m_pOwner->R2L_GetFloat(id, m_index) != 0.0f;
    case CT_Int:
      return m_pOwner->R2L_GetInt(id, m_index) != 0;
    case CT_Trigger:
      return false;
    // An array is true when it has at least one element, whatever the elements contain. Null
    // counts as empty.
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

CString CConnectorOut::GetString(TriggerId id) {
  if (!m_pOwner) return CString();
  // Shared by the single int and the int array case, so both print numbers in the same form.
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
      // The lambda wraps FormatFloatValue so that array elements look the same as a single float
      // converted to text.
      return LinesOf(m_pOwner->R2L_GetFloatArray(id, m_index), [](float v) { return FormatFloatValue(v); });
    case CT_IntArray:
      return LinesOf(m_pOwner->R2L_GetIntArray(id, m_index), formatInt);
    case CT_StringArray:
      return LinesOf(m_pOwner->R2L_GetStringArray(id, m_index), [](const CString& v) { return v; });
    default:
      return m_pOwner->R2L_GetString(id, m_index);
  }
}

// These five getters convert nothing and ignore the data type: the owner's pointer is passed on as
// it is. The result is null without an owner, so callers have to test it.
IntArray* CConnectorOut::GetIntArray(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetIntArray(id, m_index) : nullptr; }
FloatArray* CConnectorOut::GetFloatArray(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetFloatArray(id, m_index) : nullptr; }
StringArray* CConnectorOut::GetStringArray(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetStringArray(id, m_index) : nullptr; }
ARGBValue* CConnectorOut::GetColor(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetColor(id, m_index) : nullptr; }
Gdiplus::Bitmap* CConnectorOut::GetBitmap(TriggerId id) { return m_pOwner ? m_pOwner->R2L_GetBitmap(id, m_index) : nullptr; }

// --- Value holder --------------------------------------------------------------------------

bool CConnectorOut::IsValueHolderType(int type) {
  // The list decides who handles offsets and initialisation: for these types it is this output
  // with its holder, for the others the owner component. Adding a type here moves it to the holder
  // path, where its value must make sense as one float from GetFloat.
  return type == CT_String || type == CT_Float || type == CT_Int || type == CT_Boolean || type == CT_Value;
}

// Creates the holder on first use and fills it with the current value, so the result is not null.
// The output owns it and frees it in DeleteValueHolder.
CConnectorValueHolder* CConnectorOut::ValueHolder() {
  if (!m_pValueHolder) {
    m_pValueHolder = new CConnectorValueHolder;
    // The pointer is already set at this point, so a nested call to ValueHolder() during GetFloat
    // gets the same holder and does not create a second one.
    m_pValueHolder->value = GetFloat(NewOwnerTriggerId());
  }
  return m_pValueHolder;
}

void CConnectorOut::DeleteValueHolder() {
  if (!m_pValueHolder) return;
  // Unregister before the delete, as the process is known only through the holder. Otherwise it
  // would still have this output in its listener list.
  if (m_pValueHolder->process) m_pValueHolder->process->RemoveRemoveListener(this);
  delete m_pValueHolder;
  m_pValueHolder = nullptr;
}

// Reads the value anew and pushes it to the places a running sound uses: the slot in the process
// data and, for voices, the engine. Without a holder or an engine nothing happens.
void CConnectorOut::RefreshValueHolder(TriggerId id) {
  IEngineServices* engine = m_pOwner ? m_pOwner->GetEngine() : nullptr;
  if (!m_pValueHolder || !engine) return;
  CConnectorValueHolder& h = *m_pValueHolder;
  h.value = GetFloat(id);
  // The slot takes 16 bytes, so an offset of 48 needs at least 64 bytes of data. A negative offset
  // marks a slot that was not allocated. The cast to size_t is made only after that test, as a
  // negative number would turn into a huge one.
  if (h.process && h.process->GetData() && h.monoOffset >= 0 &&
      static_cast<size_t>(h.monoOffset) + 16 <= h.process->GetDataSize())
    WriteFloatLanes(h.process->GetData(), h.monoOffset, h.value);
  // Unlike the mono slot, offset 0 counts as unassigned here. The section comes from
  // R2L_InitSound, so before that pass no voice gets the value.
  if (h.polyOffset >= 1 && h.polySection) engine->PassVoiceValue(h.polySection, h.polyOffset, h.value);
}

// Writes the value as last held, without asking the owner again. The caller's buffer must reach at
// least 16 bytes past the chosen offset, which must have been allocated.
void CConnectorOut::WriteHeldValue(uint8_t* data, bool poly) {
  if (!m_pValueHolder || !data) return;
  WriteFloatLanes(data, poly ? m_pValueHolder->polyOffset : m_pValueHolder->monoOffset, m_pValueHolder->value);
}

// Drops the pointer before the process goes away; value and offsets stay. The comparison keeps a
// notice about an earlier process from cutting the link to the current one.
void CConnectorOut::OnProcessRemoved(CMonoSoundProcess* process) {
  if (m_pValueHolder && m_pValueHolder->process == process) m_pValueHolder->process = nullptr;
}

// --- Link list ---------------------------------------------------------------------------------

int CConnectorOut::AddLink(CLink* link, bool renumber, bool sort) { return AppendLink(link, renumber, sort); }
void CConnectorOut::InsertLinkAtPosition(CLink* link) { InsertAtStoredPosition(link); }
void CConnectorOut::SortLinks() { SortByStoredPositions(); }

// Works on a copy so the loop stays valid if a link changes m_links on the way. ReattachLinks does
// the same for the opposite step.
void CConnectorOut::DetachLinks() {
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->DetachAtTarget();
}

void CConnectorOut::ReattachLinks() {
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->ReattachAtTarget();
}

// The type is updated before the links are told, so targets that ask for it while relinking see
// the new one. All links share one id and can therefore recognise the notice as a single change.
void CConnectorOut::OnLinksChanged() {
  if (!m_pOwner) return;
  m_pOwner->UpdateOutputType(m_index);
  const TriggerId id = m_pOwner->NewTriggerId();
  for (CLink* link : m_links) link->L2R_ReLink2(id);
}

// --- Stream passes -------------------------------------------------------------------------

void CConnectorOut::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset) {
  if (!m_pOwner || id == m_lastAllocationId) return;
  // Stored before the owner is asked, so a loop in the connections that leads back here in the
  // same pass ends at the test above.
  m_lastAllocationId = id;
  if (!IsValueHolderType(GetDataType())) {
    m_pOwner->R2L_AllocateOffsets(id, nextOffset, m_index);
    return;
  }
  CConnectorValueHolder* h = ValueHolder();
  IEngineServices* engine = m_pOwner->GetEngine();
  // A value output reserves four floats: with *nextOffset at 32 the slot is 32 to 47 and the
  // counter moves on to 48.
  h->monoOffset = *nextOffset;
  // The voice offset is taken over just while voice code is being compiled, so a mono pass leaves
  // the earlier one in place.
  if (engine && engine->IsCompilingPoly()) h->polyOffset = *nextOffset;
  *nextOffset += 16;
}

void CConnectorOut::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset) {
  if (m_pOwner) m_pOwner->R2L_AllocateOffsets2(name, id, nextOffset, m_index);
}

// Remembers the id per stage: id 7 passes once at stage 0 and once at stage 1, but a second link
// asking with id 7 at stage 1 adds no code again. The stage check also protects the array index.
void CConnectorOut::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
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
  // The context's own pass id is checked as well, so an output reached twice within one pass is
  // not entered twice in valueOutputs.
  if (h->lastPassId == id || (context && h->lastPassId == context->passId)) return;
  h->lastPassId = id;
  if (context) {
    context->valueOutputs.push_back(this);
    // Kept for RefreshValueHolder, which needs the section to pass later changes to the voices.
    h->polySection = context->polySection;
  }
}

void CConnectorOut::R2L_InitData(TriggerId id, CMonoSoundProcess* process) {
  if (!m_pOwner) return;
  if (!IsValueHolderType(GetDataType())) {
    m_pOwner->R2L_InitData(id, process, m_index);
    return;
  }
  // Does not create a holder: without one no slot was allocated and there is nothing to fill.
  // lastPassId is shared with R2L_InitSound, so an id that was just used there is skipped here.
  if (!m_pValueHolder || id == m_pValueHolder->lastPassId) return;
  CConnectorValueHolder& h = *m_pValueHolder;
  h.lastPassId = id;
  h.value = GetFloat(id);
  // When the process changes, the listener registration moves along with it, so the output is
  // registered with the process it points to and no other. A null process just ends the old
  // registration.
  if (process != h.process) {
    if (h.process) h.process->RemoveRemoveListener(this);
    h.process = process;
    if (process) process->AddRemoveListener(this);
  }
  // Puts the first value in place before any trigger arrives, under the same range test as in
  // RefreshValueHolder.
  if (h.process && h.process->GetData() && h.monoOffset >= 0 &&
      static_cast<size_t>(h.monoOffset) + 16 <= h.process->GetDataSize())
    WriteFloatLanes(h.process->GetData(), h.monoOffset, h.value);
}

int32_t CConnectorOut::GetOffset(TriggerId id) {
  if (id == m_offsetRequestId) return m_cachedOffset;
  m_offsetRequestId = id;
  // Id and a zero offset are set before the owner is asked. If the request comes back here through
  // a loop, it gets 0 and does not recurse.
  m_cachedOffset = 0;
  if (!m_pOwner) return 0;
  if (IsValueHolderType(GetDataType())) {
    CConnectorValueHolder* h = ValueHolder();
    IEngineServices* engine = m_pOwner->GetEngine();
    // Both offsets live in the same holder; the engine's current compile mode decides which of
    // them the code being generated refers to.
    m_cachedOffset = engine && engine->IsCompilingPoly() ? h->polyOffset : h->monoOffset;
  } else {
    m_cachedOffset = m_pOwner->R2L_GetOffset(id, m_index);
  }
  return m_cachedOffset;
}

// Hands over the link as well, so the owner can tell which of this output's targets asked for the
// mouse.
void CConnectorOut::R2L_CaptureMouse(TriggerId id, CLink* link) {
  if (m_pOwner) m_pOwner->R2L_CaptureMouse(id, link, m_index);
}

void CConnectorOut::R2L_SetInOutType(TriggerId id, int type) {
  // Ignored while nothing is linked, since the type is dictated by a connection.
  if (m_pOwner && !m_links.empty()) m_pOwner->R2L_SetInOutType(id, type, m_index);
}

// Collects in both directions: first upstream through the owner, then downstream through all
// links, including the one the request came from. The same passId and set travel along. Outputs
// that are not streams add nothing.
void CConnectorOut::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (!m_pOwner || !IsOutputStreamType(GetDataType())) return;
  m_pOwner->R2L_GetPolyStreamEndPoints(passId, set, m_index);
  for (CLink* link : m_links) link->L2R_GetPolyStreamEndPoints(passId, set);
}

void CConnectorOut::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (!m_pOwner || GetDataType() != CT_Bus) return;
  m_pOwner->R2L_BusGetPolyStreamEndPoints(name, passId, set, m_index);
  for (CLink* link : m_links) link->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

// --- Notices of the owner ------------------------------------------------------------------------

void CConnectorOut::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event) {
  // Goes from the last link to the first. L2R_TriggerId4 serves them first to last with the
  // Graphics object, so what the last link draws lies on top and gets the mouse first.
  for (auto it = m_links.rbegin(); it != m_links.rend(); ++it) {
    (*it)->L2R_TriggerId3(id, event);
    // Without an event object there is no handled flag, and all links are called.
    if (event && event->handled) return;
  }
}

// Targets may change the event's value. With several links it is saved once and restored before
// each: if the first target turns 0.5 into 0.25, the second still gets 0.5. A single link needs no
// such care.
void CConnectorOut::T_Event(CTimedEventBase* event) {
  if (!event) return;
  if (m_links.size() == 1) {
    m_links.front()->T_Event(event);
  } else {
    event->SaveValue();
    for (CLink* link : m_links) {
      event->RestoreValue();
      link->T_Event(event);
    }
  }
  // The event brings no trigger id, so a new one is requested for reading the value again.
  if (GetDataType() == CT_Value) RefreshValueHolder(NewOwnerTriggerId());
}

// --- Passed unchanged ------------------------------------------------------------------------------

void CConnectorOut::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  // The R2L_ methods from here on keep no state and test no pass id. Each adds m_index as the last
  // argument, by which the owner tells its outputs apart, and answers with zero, an empty text or
  // null when there is no owner.
  if (!m_pOwner) return;
  m_pOwner->R2L_Compile2(name, id, stage, code, codeSize, m_index);
}

void CConnectorOut::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process) {
  if (!m_pOwner) return;
  m_pOwner->R2L_BusInitData(name, id, process, m_index);
}

void CConnectorOut::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context) {
  if (!m_pOwner) return;
  m_pOwner->R2L_BusInitSound(name, id, context, m_index);
}

int32_t CConnectorOut::R2L_GetOffset2(const CString& name, TriggerId id) {
  if (!m_pOwner) return 0;
  return m_pOwner->R2L_GetOffset2(name, id, m_index);
}

int32_t CConnectorOut::R2L_ReleaseMouse(TriggerId id) {
  if (!m_pOwner) return 0;
  return m_pOwner->R2L_ReleaseMouse(id, m_index);
}

AreaValue* CConnectorOut::R2L_GetArea(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetArea(id, m_index);
}

Gdiplus::StringFormat* CConnectorOut::R2L_GetStringFormat(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetStringFormat(id, m_index);
}

PointArray* CConnectorOut::R2L_GetPointArray(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetPointArray(id, m_index);
}

Gdiplus::Pen* CConnectorOut::R2L_GetPen(TriggerId id, float scale) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetPen(id, scale, m_index);
}

Gdiplus::Font* CConnectorOut::R2L_GetFont(TriggerId id, float scale) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetFont(id, scale, m_index);
}

cv::Mat* CConnectorOut::R2L_GetMat(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetMat(id, m_index);
}

CMemBlock* CConnectorOut::R2L_GetMem(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetMem(id, m_index);
}

BitmapArray* CConnectorOut::R2L_GetBitmapArray(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetBitmapArray(id, m_index);
}

MemArray* CConnectorOut::R2L_GetMemArray(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetMemArray(id, m_index);
}

// The bus getters return the element's value in the requested type and do no conversion by data
// type, unlike GetFloat and its relatives.
float CConnectorOut::R2L_BusGetFloat(const CString& name, TriggerId id) {
  if (!m_pOwner) return 0.0f;
  return m_pOwner->R2L_BusGetFloat(name, id, m_index);
}

int32_t CConnectorOut::R2L_BusGetInt(const CString& name, TriggerId id) {
  if (!m_pOwner) return 0;
  return m_pOwner->R2L_BusGetInt(name, id, m_index);
}

CString CConnectorOut::R2L_BusGetString(const CString& name, TriggerId id) {
  if (!m_pOwner) return CString();
  return m_pOwner->R2L_BusGetString(name, id, m_index);
}

AreaValue* CConnectorOut::R2L_BusGetArea(const CString& name, TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetArea(name, id, m_index);
}

ARGBValue* CConnectorOut::R2L_BusGetColor(const CString& name, TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetColor(name, id, m_index);
}

Gdiplus::Pen* CConnectorOut::R2L_BusGetPen(const CString& name, TriggerId id, float scale) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetPen(name, id, scale, m_index);
}

IntArray* CConnectorOut::R2L_BusGetIntArray(const CString& name, TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetIntArray(name, id, m_index);
}

FloatArray* CConnectorOut::R2L_BusGetFloatArray(const CString& name, TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetFloatArray(name, id, m_index);
}

StringArray* CConnectorOut::R2L_BusGetStringArray(const CString& name, TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetStringArray(name, id, m_index);
}

CInstCustom* CConnectorOut::R2L_GetInstCustom(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetInstCustom(id, m_index);
}

void CConnectorOut::R2L_RedrawView(TriggerId id) {
  if (!m_pOwner) return;
  m_pOwner->R2L_RedrawView(id, m_index);
}

void CConnectorOut::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area) {
  if (!m_pOwner) return;
  m_pOwner->R2L_RedrawViewArea(id, area, m_index);
}

void CConnectorOut::R2L_PresetFloatAutomation(int32_t index, float value) {
  if (!m_pOwner) return;
  m_pOwner->R2L_PresetFloatAutomation(index, value, m_index);
}

void CConnectorOut::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag) {
  if (!m_pOwner) return;
  m_pOwner->R2L_PresetFloatAutomationRecording(index, flag, m_index);
}

CWndArea* CConnectorOut::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetWndArea(id, rect, scale, m_index);
}

Gdiplus::RectF* CConnectorOut::R2L_GetViewArea(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetViewArea(id, m_index);
}

void CConnectorOut::R2L_BusSetInOutType(const CString& name, TriggerId id, int type) {
  if (!m_pOwner) return;
  m_pOwner->R2L_BusSetInOutType(name, id, type, m_index);
}

Gdiplus::ColorMatrix* CConnectorOut::R2L_GetColorMatrix(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetColorMatrix(id, m_index);
}

Gdiplus::ColorMatrix* CConnectorOut::R2L_BusGetColorMatrix(const CString& name, TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_BusGetColorMatrix(name, id, m_index);
}

void CConnectorOut::R2L_BusGetNames(TriggerId id, BusNameList* names) {
  if (!m_pOwner) return;
  m_pOwner->R2L_BusGetNames(id, names, m_index);
}

CInstModuleGui* CConnectorOut::R2L_GetView(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->R2L_GetView(id, m_index);
}

CMousePositionInfo* CConnectorOut::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point) {
  // Last link first, as for mouse events, so the topmost target that has an answer supplies it and
  // the others are not asked.
  for (auto it = m_links.rbegin(); it != m_links.rend(); ++it) {
    if (CMousePositionInfo* result = (*it)->L2R_GetMousePositionInfo(id, point)) return result;
  }
  return nullptr;
}

void CConnectorOut::L2R_BusTriggerId(TriggerId id, const CString& name) {
  // The plain notices below go to every link in list order. They walk m_links itself, not a copy,
  // so a target must not add or remove links of this output while it handles one.
  for (CLink* link : m_links) link->L2R_BusTriggerId(id, name);
}

void CConnectorOut::L2R_TriggerId2(TriggerId id, CMidiMessage* message) {
  for (CLink* link : m_links) link->L2R_TriggerId2(id, message);
}

void CConnectorOut::L2R_MidiAllNotesOff(TriggerId id) {
  for (CLink* link : m_links) link->L2R_MidiAllNotesOff(id);
}

void CConnectorOut::L2R_GetGuiItems(TriggerId id, CGuiItemList* items) {
  for (CLink* link : m_links) link->L2R_GetGuiItems(id, items);
}

void CConnectorOut::L2R_GetPresetInsts(InstList* list) {
  for (CLink* link : m_links) link->L2R_GetPresetInsts(list);
}

void CConnectorOut::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, const Gdiplus::RectF* clip) {
  for (CLink* link : m_links) link->L2R_TriggerId4(stamp, g, x, y, scale, clip);
}

int CConnectorOut::L2R_GetTemplateType(TriggerId id) {
  // Looks for the first link with a definite type: the answers CT_None, CT_Template, CT_Float give
  // CT_Float. With no links, or no definite answer, the result is CT_None.
  for (CLink* link : m_links) {
    const int type = link->L2R_GetTemplateType(id);
    if (type != CT_Template && type != CT_None) return type;
  }
  return CT_None;
}

void CConnectorOut::L2R_SetVstParameter(int32_t a, float b, int32_t c) {
  for (CLink* link : m_links) link->L2R_SetVstParameter(a, b, c);
}

void CConnectorOut::L2R_SetNProgs(int32_t count, int32_t reset) {
  for (CLink* link : m_links) link->L2R_SetNProgs(count, reset);
}

void CConnectorOut::L2R_SetCurrentProg(int32_t program, int32_t flag) {
  for (CLink* link : m_links) link->L2R_SetCurrentProg(program, flag);
}

void CConnectorOut::L2R_ClearCurrentProg(int32_t a) {
  for (CLink* link : m_links) link->L2R_ClearCurrentProg(a);
}

void CConnectorOut::L2R_SaveCurrentProg() {
  for (CLink* link : m_links) link->L2R_SaveCurrentProg();
}

void CConnectorOut::L2R_SetLock(int32_t lock) {
  for (CLink* link : m_links) link->L2R_SetLock(lock);
}

CParserRule* CConnectorOut::L2R_GetRule(TriggerId id) {
  // Only the first link is asked, so the link order decides which rule is used; a null from it is
  // returned without trying the others.
  if (m_links.empty()) return nullptr;
  return m_links.front()->L2R_GetRule(id);
}

void CConnectorOut::L2R_ReLink(TriggerId id) {
  for (CLink* link : m_links) link->L2R_ReLink(id);
}

void CConnectorOut::L2R_OffsetChange(TriggerId id, CInst* inst) {
  for (CLink* link : m_links) link->L2R_OffsetChange(id, inst);
}

void CConnectorOut::L2R_ReLink2(TriggerId id) {
  for (CLink* link : m_links) link->L2R_ReLink2(id);
}

void CConnectorOut::L2R_BusReLink(const CString& name, TriggerId id) {
  for (CLink* link : m_links) link->L2R_BusReLink(name, id);
}

void CConnectorOut::L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name) {
  for (CLink* link : m_links) link->L2R_BusOffsetChange(id, inst, name);
}

void CConnectorOut::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list) {
  for (CLink* link : m_links) link->L2R_GetWirelessOuts(id, list);
}

void CConnectorOut::L2R_ViewAreaChanged(TriggerId id) {
  for (CLink* link : m_links) link->L2R_ViewAreaChanged(id);
}

void CConnectorOut::L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices) {
  // All links receive the same voice number and the same voices pointer, so targets of one output
  // work on the same voice.
  for (CLink* link : m_links) link->L2R_VoiceNew(id, voice, note, velocity, zone, voices);
}

void CConnectorOut::L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  for (CLink* link : m_links) link->L2R_VoiceAttack(id, voice, note, velocity, zone);
}

void CConnectorOut::L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  for (CLink* link : m_links) link->L2R_VoiceUpdate(id, voice, note, velocity, zone);
}

void CConnectorOut::L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  for (CLink* link : m_links) link->L2R_VoiceRelease(id, voice, note, velocity, zone);
}

int CConnectorOut::L2R_BusGetInputType(const CString& name, TriggerId id) {
  // Same search as in L2R_GetTemplateType, but for one named bus element.
  for (CLink* link : m_links) {
    const int type = link->L2R_BusGetInputType(name, id);
    if (type != CT_Template && type != CT_None) return type;
  }
  return CT_None;
}

bool CConnectorOut::L2R_StreamIsActive(TriggerId id) {
  // One active target is enough, and links after it are not asked. An output without links is
  // inactive.
  for (CLink* link : m_links) {
    if (link->L2R_StreamIsActive(id)) return true;
  }
  return false;
}

void CConnectorOut::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  // Downstream half only: the owner is not asked here, as it is in R2L_GetPolyStreamEndPoints.
  if (!ConnectorTypeInGroup(GetDataType(), CTG_AllStreams)) return;
  for (CLink* link : m_links) link->L2R_GetPolyStreamEndPoints(passId, set);
}

void CConnectorOut::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (GetDataType() != CT_Bus) return;
  for (CLink* link : m_links) link->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

