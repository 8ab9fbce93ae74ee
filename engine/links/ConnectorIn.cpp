/*
 * Implements the receiving end of links. Requests for values travel out through the links to their
 * sources, and several answers are added, joined or merged, or the first link's is taken; notices
 * coming the other way go to the owner together with this connector's index. For streams, an
 * allocation pass reserves offsets, a compile pass then appends code that uses them, and init
 * passes reach the sources. When IsMixing is true the connector has a slot of its own; otherwise
 * it hands on its single source's offset. Pass ids stop repeated work when one pass arrives by
 * several routes.
 */
#include "engine/links/ConnectorIn.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/links/ConnectorMergeCache.h"
#include "engine/links/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Inst.h"
#include "engine/links/Link.h"
#include "engine/core/StreamSnippets.h"

namespace {

// Passes also run through connectors of type None or Template, which IsStreamType below turns
// down.
bool IsStreamPassType(int type) {
  return type == CT_None || type == CT_Template || ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams);
}

bool IsStreamType(int type) { return ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams); }

// Sums wrap like the 32-bit machine words they are, without undefined overflow.
int32_t AddWrapping(int32_t a, int32_t b) {
  // Unsigned addition is defined to wrap: 2147483647 + 1 gives -2147483648, where signed addition
  // would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The overloads let MergeInto combine elements by their type: floats add, integers wrap and
// strings are joined.
void AddElement(float& into, float v) { into += v; }
void AddElement(int32_t& into, int32_t v) { into = AddWrapping(into, v); }
void AddElement(CString& into, const CString& v) { into += v; }

}  // namespace

CConnectorIn::CConnectorIn(CInst* owner, int index, int16_t pinX, int16_t pinY)
    : CConnectorBase(owner, index, pinX, pinY) {}

CConnectorIn::~CConnectorIn() {
  DestroyLinks();
  // Both objects are created on first need; delete accepts the null pointer of one that was never
  // made.
  delete m_pBusMap;
  delete m_pMergeCache;
}

uint8_t CConnectorIn::StoredPosition(const CLink* link) const { return link->GetTargetPosition(); }
void CConnectorIn::SetStoredPosition(CLink* link, int position) { link->SetTargetPosition(position); }

// Makes the stored positions equal the list indexes again, with no gaps.
void CConnectorIn::RenumberLinks() {
  for (int k = 0; k < GetLinkCount(); ++k) m_links[k]->SetTargetPosition(k);
}

// Takes the link out of the list without deleting it. With links at 0, 1 and 2, removing the
// middle one moves the last to position 1.
void CConnectorIn::RemoveLink(CLink* link) {
  if (m_links.empty()) return;
  auto it = std::find(m_links.begin(), m_links.end(), link);
  if (it != m_links.end()) m_links.erase(it);
  RenumberLinks();
}

bool CConnectorIn::IsProcessActive(CMonoSoundProcess* process) {
  return m_pOwner && m_pOwner->IsInputProcessActive(process, m_index);
}

// The base class handles the event before the owner hears of it. L2R_TriggerId comes through here
// too, so both entries behave alike.
void CConnectorIn::Trigger(TriggerId id) {
  CConnectorBase::Trigger(id);
  if (m_pOwner) m_pOwner->L2R_TriggerId(id, m_index);
}

// --- Values ------------------------------------------------------------------------------------

int32_t CConnectorIn::GetInt(TriggerId id) {
  // Every link is asked and the sum wraps on overflow; without links the answer is 0.
  int32_t sum = 0;
  for (CLink* link : m_links) sum = AddWrapping(sum, link->GetInt(id));
  return sum;
}

float CConnectorIn::GetFloat(TriggerId id) {
  if (m_links.empty()) return 0.0f;
  // Starting from the first link's value passes a single link's result through unchanged; starting
  // from 0.0f would turn -0.0 into 0.0.
  float sum = m_links.front()->GetFloat(id);
  for (size_t k = 1; k < m_links.size(); ++k) sum += m_links[k]->GetFloat(id);
  return sum;
}

// Combines the links with "or" and stops at the first true one, so the links after it are not
// asked in that call.
bool CConnectorIn::GetBoolean(TriggerId id) {
  for (CLink* link : m_links)
    if (link->GetBoolean(id)) return true;
  return false;
}

CString CConnectorIn::GetString(TriggerId id) {
  if (m_links.size() == 1) return m_links.front()->GetString(id);
  // Texts are joined in link order, so the order of the links shows in the result.
  CString text;
  for (CLink* link : m_links) text += link->GetString(id);
  return text;
}

CConnectorMergeCache* CConnectorIn::MergeCache() {
  if (!m_pMergeCache) m_pMergeCache = new CConnectorMergeCache;
  return m_pMergeCache;
}

namespace {

// Adds the arrays element by element; the result is as long as the longest one. [1, 2, 3] and [10]
// give [11, 2, 3], since resize fills new elements with zero or empty text. Null sources are
// skipped. No source may be the cache itself, because it is cleared before the sources are read.
template <typename T>
T* MergeInto(std::unique_ptr<T>& cache, const std::vector<T*>& sources) {
  if (!cache) cache = std::make_unique<T>();
  cache->clear();
  for (const T* source : sources) {
    if (!source) continue;
    if (cache->size() < source->size()) cache->resize(source->size());
    for (size_t k = 0; k < source->size(); ++k) AddElement((*cache)[k], (*source)[k]);
  }
  return cache.get();
}

}  // namespace

// No link gives null and a single link gives the pointer it answers with, uncopied. Several give
// the connector's own cache, which R2L_BusGetIntArray fills as well, so a merged result holds only
// until the next merge of integers here. Callers must not free it.
IntArray* CConnectorIn::GetIntArray(TriggerId id) {
  if (m_links.empty()) return nullptr;
  if (m_links.size() == 1) return m_links.front()->GetIntArray(id);
  std::vector<IntArray*> sources;
  for (CLink* link : m_links) sources.push_back(link->GetIntArray(id));
  return MergeInto(MergeCache()->ints, sources);
}

FloatArray* CConnectorIn::GetFloatArray(TriggerId id) {
  if (m_links.empty()) return nullptr;
  if (m_links.size() == 1) return m_links.front()->GetFloatArray(id);
  // Float arrays merge under the engine's instance lock, held until the merge ends.
  if (m_pOwner) m_pOwner->LockEngine();
  // Unlike the other merges, this one asks each link and adds its answer in the same loop, so the
  // links are called with the lock held.
  std::unique_ptr<FloatArray>& cache = MergeCache()->floats;
  if (!cache) cache = std::make_unique<FloatArray>();
  cache->clear();
  for (CLink* link : m_links) {
    const FloatArray* source = link->GetFloatArray(id);
    if (!source) continue;
    if (cache->size() < source->size()) cache->resize(source->size());
    // The resize above added zeros, so the elements beyond a shorter source keep the sum they
    // have.
    for (size_t k = 0; k < source->size(); ++k) (*cache)[k] += (*source)[k];
  }
  if (m_pOwner) m_pOwner->UnlockEngine();
  return cache.get();
}

StringArray* CConnectorIn::GetStringArray(TriggerId id) {
  if (m_links.empty()) return nullptr;
  if (m_links.size() == 1) return m_links.front()->GetStringArray(id);
  std::vector<StringArray*> sources;
  for (CLink* link : m_links) sources.push_back(link->GetStringArray(id));
  return MergeInto(MergeCache()->strings, sources);
}

// Colours are not combined: the first link decides, and further links are ignored.
ARGBValue* CConnectorIn::GetColor(TriggerId id) { return m_links.empty() ? nullptr : m_links.front()->GetColor(id); }

Gdiplus::Bitmap* CConnectorIn::GetBitmap(TriggerId id) {
  return m_links.empty() ? nullptr : m_links.front()->GetBitmap(id);
}

// The named bus requests follow the same rules as the plain ones above: numbers add up, texts are
// joined and arrays are merged.
float CConnectorIn::R2L_BusGetFloat(const CString& name, TriggerId id) {
  float sum = 0.0f;
  for (CLink* link : m_links) sum += link->R2L_BusGetFloat(name, id);
  return sum;
}

int32_t CConnectorIn::R2L_BusGetInt(const CString& name, TriggerId id) {
  int32_t sum = 0;
  for (CLink* link : m_links) sum = AddWrapping(sum, link->R2L_BusGetInt(name, id));
  return sum;
}

CString CConnectorIn::R2L_BusGetString(const CString& name, TriggerId id) {
  CString text;
  for (CLink* link : m_links) text += link->R2L_BusGetString(name, id);
  return text;
}

IntArray* CConnectorIn::R2L_BusGetIntArray(const CString& name, TriggerId id) {
  if (m_links.empty()) return nullptr;
  if (m_links.size() == 1) return m_links.front()->R2L_BusGetIntArray(name, id);
  std::vector<IntArray*> sources;
  for (CLink* link : m_links) sources.push_back(link->R2L_BusGetIntArray(name, id));
  return MergeInto(MergeCache()->ints, sources);
}

FloatArray* CConnectorIn::R2L_BusGetFloatArray(const CString& name, TriggerId id) {
  if (m_links.empty()) return nullptr;
  if (m_links.size() == 1) return m_links.front()->R2L_BusGetFloatArray(name, id);
  std::vector<FloatArray*> sources;
  for (CLink* link : m_links) sources.push_back(link->R2L_BusGetFloatArray(name, id));
  // The links have answered by now; the lock covers just the merge into the float cache, which
  // GetFloatArray uses as well.
  if (m_pOwner) m_pOwner->LockEngine();
  FloatArray* merged = MergeInto(MergeCache()->floats, sources);
  if (m_pOwner) m_pOwner->UnlockEngine();
  return merged;
}

StringArray* CConnectorIn::R2L_BusGetStringArray(const CString& name, TriggerId id) {
  if (m_links.empty()) return nullptr;
  if (m_links.size() == 1) return m_links.front()->R2L_BusGetStringArray(name, id);
  std::vector<StringArray*> sources;
  for (CLink* link : m_links) sources.push_back(link->R2L_BusGetStringArray(name, id));
  return MergeInto(MergeCache()->strings, sources);
}

// --- Link list ---------------------------------------------------------------------------------

int CConnectorIn::AddLink(CLink* link, bool renumber, bool sort) { return AppendLink(link, renumber, sort); }
void CConnectorIn::InsertLinkAtPosition(CLink* link) { InsertAtStoredPosition(link); }
void CConnectorIn::SortLinks() { SortByStoredPositions(); }

void CConnectorIn::DetachLinks() {
  // The loop runs over a copy, so it stays valid even if detaching a link changes m_links.
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->DetachAtSource();
}

void CConnectorIn::ReattachLinks() {
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->ReattachAtSource();
}

// Brings the owner up to date after links come or go: first a trigger for value types, if the
// owner wants one, then the input type, then the relink notice. Without an owner or an engine
// nothing happens.
void CConnectorIn::OnLinksChanged() {
  if (!m_pOwner || !m_pOwner->GetEngine()) return;
  const int type = GetDataType();
  if (!IsStreamType(type) && type != CT_Template && m_pOwner->TriggerOnLinkChange(m_index)) {
    const TriggerId id = m_pOwner->NewTriggerId();
    // The owner is called directly here and not through Trigger, so the event is counted by hand.
    ++m_eventCount;
    m_pOwner->L2R_TriggerId(id, m_index);
  }
  m_pOwner->UpdateInputType(m_index);
  // The relink notice takes a fresh id, so components that compare ids do not mistake it for the
  // trigger pass just sent.
  m_pOwner->L2R_ReLink2(m_pOwner->NewTriggerId(), m_index);
}

int CConnectorIn::GetSourceDataType() const { return m_links.empty() ? CT_None : m_links.front()->GetSourceDataType(); }

// Two or more links always need mixing; a single link does when its source's value class differs
// from this connector's and a conversion is needed. The allocation, compile and offset passes all
// rely on this answer, so links and types must not change between them.
bool CConnectorIn::IsMixing() const {
  if (m_links.size() >= 2) return true;
  if (m_links.size() == 1) return StreamValueClassOf(m_links.front()->GetSourceDataType()) != StreamValueClassOf(GetDataType());
  return false;
}

// --- Stream passes ---------------------------------------------------------------------------

void CConnectorIn::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset) {
  // A second visit with the same id must do nothing, or the slot would move after its offset was
  // reserved.
  if (!IsStreamPassType(GetDataType()) || m_links.empty() || id == m_lastAllocationId) return;
  m_lastAllocationId = id;
  if (IsMixing()) {
    // Reserves 64: the result goes at the slot and the work area at slot + 32. With the next
    // offset at 128, the result is at 128, the work area at 160 and the sources get offsets from
    // 192 on.
    MergeCache()->mixSlotOffset = *nextOffset;
    *nextOffset += 64;
    for (CLink* link : m_links) link->R2L_AllocateOffsets(id, nextOffset);
  } else {
    m_links.front()->R2L_AllocateOffsets(id, nextOffset);
  }
}

void CConnectorIn::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset) {
  if (m_links.empty() || id == m_lastAllocationId) return;
  m_lastAllocationId = id;
  // A single link needs no slot, as R2L_GetOffset2 passes on the source's offset.
  if (m_links.size() == 1) {
    m_links.front()->R2L_AllocateOffsets2(name, id, nextOffset);
    return;
  }
  BusNameList names;
  for (CLink* link : m_links) {
    link->R2L_AllocateOffsets2(name, id, nextOffset);
    link->R2L_BusGetNames(id, &names);
  }
  if (!m_pBusMap) m_pBusMap = new CConnectorBusMap;
  // One work area shared by all names comes first, then 32 for each name. If the sources leave the
  // next offset at 256 and list "a" and "b", the work area is 256, "a" gets 288, "b" gets 320 and
  // the next free offset is 352.
  m_pBusMap->baseOffset = *nextOffset;
  *nextOffset += 32;
  // Slots of an earlier pass are dropped, since their offsets belong to an older layout.
  m_pBusMap->slots.clear();
  for (const CString& element : names) {
    m_pBusMap->slots[element] = *nextOffset;
    *nextOffset += 32;
  }
}

// Writes the block's code for the stage at the current end of the buffer and raises the size by
// what was copied. It takes over the block and deletes it; a null block adds nothing.
void CConnectorIn::AppendCode(IStreamCodeBlock* block, int stage, uint8_t* code, int32_t* codeSize) {
  if (!block) return;
  *codeSize += block->CopyStageCode(stage, code + *codeSize);
  delete block;
}

void CConnectorIn::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  if (stage < 0 || stage > 3 || !IsStreamPassType(GetDataType()) || m_links.empty()) return;
  // The last id is kept per stage, so one pass id can come through all four stages while a repeat
  // of the same stage is skipped.
  if (m_lastCompileIds[stage] == id) return;
  m_lastCompileIds[stage] = id;
  if (!IsMixing()) {
    m_links.front()->R2L_Compile(id, stage, code, codeSize);
    return;
  }
  // The sources' code goes in first, because the mixing code after it reads what they have
  // written.
  for (CLink* link : m_links) link->R2L_Compile(id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  if (!snippets) return;
  const int type = GetDataType();
  // This offset comes from R2L_AllocateOffsets, which must have run for the present links
  // beforehand.
  const int32_t slot = MergeCache()->mixSlotOffset;
  for (size_t k = 0; k < m_links.size(); ++k) {
    CLink* link = m_links[k];
    const int32_t offset = link->GetOffset(id);
    // The first link loads the work area and the others merge into it, each converted from its own
    // source type. Three links give load, merge, merge and then one store to the result slot.
    IStreamCodeBlock* block = k == 0 ? snippets->GetTypeConversionLoadCode(link->GetSourceDataType(), type, offset, slot + 32)
                                     : snippets->GetTypeConversionMergeCode(link->GetSourceDataType(), type, offset, slot + 32);
    AppendCode(block, stage, code, codeSize);
  }
  AppendCode(snippets->GetTypeConversionStoreCode(type, slot), stage, code, codeSize);
}

// The counterpart for one named element of a bus. A single link just passes the request on;
// several are mixed in the shared work area and stored in the slot of that name.
void CConnectorIn::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  if (m_links.empty()) return;
  if (m_links.size() == 1) {
    m_links.front()->R2L_Compile2(name, id, stage, code, codeSize);
    return;
  }
  for (CLink* link : m_links) link->R2L_Compile2(name, id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  // Without a map or a slot for the name there is nowhere to store a mix, so the sources' code is
  // all that gets added.
  if (!snippets || !m_pBusMap) return;
  auto slot = m_pBusMap->slots.find(name);
  if (slot == m_pBusMap->slots.end()) return;
  const int t = m_pOwner ? m_pOwner->L2R_BusGetInputType(name, id, m_index) : CT_None;
  for (size_t k = 0; k < m_links.size(); ++k) {
    const int32_t offset = m_links[k]->R2L_GetOffset2(name, id);
    // Source and target type are the same here: the owner states one type for the name, and no
    // conversion between types takes place.
    IStreamCodeBlock* block = k == 0 ? snippets->GetTypeConversionLoadCode(t, t, offset, m_pBusMap->baseOffset)
                                     : snippets->GetTypeConversionMergeCode(t, t, offset, m_pBusMap->baseOffset);
    AppendCode(block, stage, code, codeSize);
  }
  AppendCode(snippets->GetTypeConversionStoreCode(t, slot->second), stage, code, codeSize);
}

// A single matching link passes the request on without an id check; only the mixing case records
// the pass.
void CConnectorIn::R2L_InitSound(TriggerId id, CSoundContext* context) {
  if (!IsStreamPassType(GetDataType()) || m_links.empty()) return;
  if (!IsMixing()) {
    m_links.front()->R2L_InitSound(id, context);
    return;
  }
  if (MergeCache()->lastStreamPassId == id) return;
  // MergeCache() in the line above has created the cache, so the pointer can be used directly. The
  // id is stored before the sources are asked, so a route leading back here ends at the check.
  m_pMergeCache->lastStreamPassId = id;
  for (CLink* link : m_links) link->R2L_InitSound(id, context);
}

void CConnectorIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process) {
  if (!IsStreamPassType(GetDataType()) || m_links.empty()) return;
  if (!IsMixing()) {
    m_links.front()->R2L_InitData(id, process);
    return;
  }
  // The field is shared with R2L_InitSound, so the two passes need different ids; with the same id
  // the later one would stop here.
  if (MergeCache()->lastStreamPassId == id) return;
  m_pMergeCache->lastStreamPassId = id;
  for (CLink* link : m_links) link->R2L_InitData(id, process);
}

void CConnectorIn::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process) {
  if (m_links.empty()) return;
  if (!m_pBusMap) m_pBusMap = new CConnectorBusMap;
  // The id and the name are compared together, because one pass asks for several names.
  // hasLastInit is needed as a new map has no earlier pass to compare with.
  if (m_pBusMap->hasLastInit && m_pBusMap->lastInitId == id && m_pBusMap->lastInitName == name) return;
  m_pBusMap->hasLastInit = true;
  m_pBusMap->lastInitId = id;
  m_pBusMap->lastInitName = name;
  if (m_links.size() == 1) {
    m_links.front()->R2L_BusInitData(name, id, process);
    return;
  }
  for (CLink* link : m_links) link->R2L_BusInitData(name, id, process);
}

// No pass is recorded here, so every call reaches the sources.
void CConnectorIn::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context) {
  if (m_links.empty()) return;
  if (m_links.size() == 1) {
    m_links.front()->R2L_BusInitSound(name, id, context);
    return;
  }
  for (CLink* link : m_links) link->R2L_BusInitSound(name, id, context);
}

int32_t CConnectorIn::R2L_GetOffset2(const CString& name, TriggerId id) {
  // The map alone does not prove that slots are in use: R2L_BusInitData creates it for a single
  // link too, and slots may remain from when there were more links. The link count is therefore
  // checked as well.
  if (m_pBusMap && m_links.size() >= 2) {
    auto slot = m_pBusMap->slots.find(name);
    if (slot != m_pBusMap->slots.end()) return slot->second;
  }
  // A single link, or a name without a slot, gets the first source's offset.
  return m_links.empty() ? 0 : m_links.front()->R2L_GetOffset2(name, id);
}

// The answer is kept for the last id asked. A request made before the allocation pass must not use
// the id of later requests, or they would get the early answer again.
int32_t CConnectorIn::GetOffset(TriggerId id) {
  if (id == m_offsetRequestId) return m_cachedOffset;
  m_offsetRequestId = id;
  // Zero is set before the source is asked, so a request that comes back here with the same id
  // gets 0 and does not go round again.
  m_cachedOffset = 0;
  if (IsStreamPassType(GetDataType())) {
    if (IsMixing())
      m_cachedOffset = MergeCache()->mixSlotOffset;
    else if (!m_links.empty())
      m_cachedOffset = m_links.front()->GetOffset(id);
  }
  return m_cachedOffset;
}

// --- Other requests ----------------------------------------------------------------------------

void CConnectorIn::R2L_CaptureMouse(TriggerId id) {
  for (CLink* link : m_links) link->R2L_CaptureMouse(id);
}

// Asks the links in order and prefers the area that the engine reports as the current window;
// failing that, the first area found is returned, or null.
CWndArea* CConnectorIn::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale) {
  IEngineServices* engine = m_pOwner ? m_pOwner->GetEngine() : nullptr;
  CWndArea* first = nullptr;
  for (CLink* link : m_links) {
    CWndArea* area = link->R2L_GetWndArea(id, rect, scale);
    if (!area) continue;
    if (engine && engine->IsCurrentWindowArea(area)) return area;
    if (!first) first = area;
  }
  return first;
}

void CConnectorIn::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  // Types None and Template are turned down here, unlike in the passes that allocate and compile.
  if (!IsStreamType(GetDataType())) return;
  for (CLink* link : m_links) link->R2L_GetPolyStreamEndPoints(passId, set);
}

// --- Notices for the owner -----------------------------------------------------------------------

void CConnectorIn::L2R_TriggerId(TriggerId id) { Trigger(id); }

// A settled type answers for itself; for Template or None the owner is asked, with 0 when there is
// none.
int CConnectorIn::L2R_GetTemplateType(TriggerId id) {
  const int type = GetDataType();
  if (type != CT_Template && type != CT_None) return type;
  return m_pOwner ? m_pOwner->L2R_GetTemplateType(id, m_index) : 0;
}

// Collects in both directions: onward through the owner and back through the links to the sources.
// The container is a set, so an end point reached twice is held once.
void CConnectorIn::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (!IsStreamType(GetDataType()) || !m_pOwner) return;
  m_pOwner->L2R_GetPolyStreamEndPoints(passId, set, m_index);
  for (CLink* link : m_links) link->R2L_GetPolyStreamEndPoints(passId, set);
}

void CConnectorIn::T_Event(CTimedEventBase* event) {
  if (m_pOwner) m_pOwner->T_Event(event, m_index);
}

// --- Passed unchanged ------------------------------------------------------------------------------

int32_t CConnectorIn::R2L_ReleaseMouse(TriggerId id) {
  // All links are told, but the answer of the last one counts; without links it is 0.
  int32_t result = 0;
  for (CLink* link : m_links) result = link->R2L_ReleaseMouse(id);
  return result;
}

// This and the similar object requests below take the first link's answer, as there is no rule for
// combining such objects. No link gives null.
AreaValue* CConnectorIn::R2L_GetArea(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetArea(id);
}

Gdiplus::StringFormat* CConnectorIn::R2L_GetStringFormat(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetStringFormat(id);
}

PointArray* CConnectorIn::R2L_GetPointArray(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetPointArray(id);
}

Gdiplus::Pen* CConnectorIn::R2L_GetPen(TriggerId id, float scale) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetPen(id, scale);
}

Gdiplus::Font* CConnectorIn::R2L_GetFont(TriggerId id, float scale) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetFont(id, scale);
}

cv::Mat* CConnectorIn::R2L_GetMat(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetMat(id);
}

CMemBlock* CConnectorIn::R2L_GetMem(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetMem(id);
}

// Unlike integer, float and string arrays, arrays of bitmaps and of memory blocks are not merged;
// further links are ignored.
BitmapArray* CConnectorIn::R2L_GetBitmapArray(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetBitmapArray(id);
}

MemArray* CConnectorIn::R2L_GetMemArray(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetMemArray(id);
}

AreaValue* CConnectorIn::R2L_BusGetArea(const CString& name, TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_BusGetArea(name, id);
}

ARGBValue* CConnectorIn::R2L_BusGetColor(const CString& name, TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_BusGetColor(name, id);
}

Gdiplus::Pen* CConnectorIn::R2L_BusGetPen(const CString& name, TriggerId id, float scale) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_BusGetPen(name, id, scale);
}

CInstCustom* CConnectorIn::R2L_GetInstCustom(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetInstCustom(id);
}

// Redraw requests go to every link, since each may lead to a different view.
void CConnectorIn::R2L_RedrawView(TriggerId id) {
  for (CLink* link : m_links) link->R2L_RedrawView(id);
}

void CConnectorIn::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area) {
  for (CLink* link : m_links) link->R2L_RedrawViewArea(id, area);
}

void CConnectorIn::R2L_PresetFloatAutomation(int32_t index, float value) {
  for (CLink* link : m_links) link->R2L_PresetFloatAutomation(index, value);
}

void CConnectorIn::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag) {
  for (CLink* link : m_links) link->R2L_PresetFloatAutomationRecording(index, flag);
}

Gdiplus::RectF* CConnectorIn::R2L_GetViewArea(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetViewArea(id);
}

void CConnectorIn::R2L_BusSetInOutType(const CString& name, TriggerId id, int type) {
  for (CLink* link : m_links) link->R2L_BusSetInOutType(name, id, type);
}

Gdiplus::ColorMatrix* CConnectorIn::R2L_GetColorMatrix(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetColorMatrix(id);
}

Gdiplus::ColorMatrix* CConnectorIn::R2L_BusGetColorMatrix(const CString& name, TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_BusGetColorMatrix(name, id);
}

// All links are handed the same list, so one call collects the names of all sources.
void CConnectorIn::R2L_BusGetNames(TriggerId id, BusNameList* names) {
  for (CLink* link : m_links) link->R2L_BusGetNames(id, names);
}

CInstModuleGui* CConnectorIn::R2L_GetView(TriggerId id) {
  if (m_links.empty()) return nullptr;
  return m_links.front()->R2L_GetView(id);
}

void CConnectorIn::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  for (CLink* link : m_links) link->R2L_BusGetPolyStreamEndPoints(name, passId, set);
}

// From here on the notices go to the owner with m_index added, which tells it which input was
// reached. Without an owner they are dropped, and requests answer null, 0 or false.
CMousePositionInfo* CConnectorIn::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->L2R_GetMousePositionInfo(id, point, m_index);
}

void CConnectorIn::L2R_BusTriggerId(TriggerId id, const CString& name) {
  if (!m_pOwner) return;
  m_pOwner->L2R_BusTriggerId(id, name, m_index);
}

void CConnectorIn::L2R_TriggerId2(TriggerId id, CMidiMessage* message) {
  if (!m_pOwner) return;
  m_pOwner->L2R_TriggerId2(id, message, m_index);
}

void CConnectorIn::L2R_MidiAllNotesOff(TriggerId id) {
  if (!m_pOwner) return;
  m_pOwner->L2R_MidiAllNotesOff(id, m_index);
}

void CConnectorIn::L2R_GetGuiItems(TriggerId id, CGuiItemList* items) {
  if (!m_pOwner) return;
  m_pOwner->L2R_GetGuiItems(id, items, m_index);
}

void CConnectorIn::L2R_GetPresetInsts(InstList* list) {
  if (!m_pOwner) return;
  m_pOwner->L2R_GetPresetInsts(list, m_index);
}

void CConnectorIn::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event) {
  if (!m_pOwner) return;
  m_pOwner->L2R_TriggerId3(id, event, m_index);
}

void CConnectorIn::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, const Gdiplus::RectF* clip) {
  if (!m_pOwner) return;
  m_pOwner->L2R_TriggerId4(stamp, g, x, y, scale, m_index, clip);
}

void CConnectorIn::L2R_SetVstParameter(int32_t a, float b, int32_t c) {
  if (!m_pOwner) return;
  m_pOwner->L2R_SetVstParameter(a, b, c, m_index);
}

void CConnectorIn::L2R_SetNProgs(int32_t count, int32_t reset) {
  if (!m_pOwner) return;
  // The index stands between the count and the reset flag. All three are integers, so swapping
  // them would still compile.
  m_pOwner->L2R_SetNProgs(count, m_index, reset);
}

void CConnectorIn::L2R_SetCurrentProg(int32_t program, int32_t flag) {
  if (!m_pOwner) return;
  m_pOwner->L2R_SetCurrentProg(program, m_index, flag);
}

void CConnectorIn::L2R_ClearCurrentProg(int32_t a) {
  if (!m_pOwner) return;
  // Here the index comes first, unlike in most of the calls around it.
  m_pOwner->L2R_ClearCurrentProg(m_index, a);
}

void CConnectorIn::L2R_SaveCurrentProg() {
  if (!m_pOwner) return;
  m_pOwner->L2R_SaveCurrentProg(m_index);
}

void CConnectorIn::L2R_SetLock(int32_t lock) {
  if (!m_pOwner) return;
  m_pOwner->L2R_SetLock(lock, m_index);
}

CParserRule* CConnectorIn::L2R_GetRule(TriggerId id) {
  if (!m_pOwner) return nullptr;
  return m_pOwner->L2R_GetRule(id, m_index);
}

void CConnectorIn::L2R_ReLink(TriggerId id) {
  if (!m_pOwner) return;
  m_pOwner->L2R_ReLink(id, m_index);
}

void CConnectorIn::L2R_OffsetChange(TriggerId id, CInst* inst) {
  if (!m_pOwner) return;
  m_pOwner->L2R_OffsetChange(id, inst, m_index);
}

// Passes the caller's id on unchanged, so the relink stays one pass; OnLinksChanged draws a new id
// because it starts one.
void CConnectorIn::L2R_ReLink2(TriggerId id) {
  if (!m_pOwner) return;
  m_pOwner->L2R_ReLink2(id, m_index);
}

void CConnectorIn::L2R_BusReLink(const CString& name, TriggerId id) {
  if (!m_pOwner) return;
  m_pOwner->L2R_BusReLink(name, id, m_index);
}

void CConnectorIn::L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name) {
  if (!m_pOwner) return;
  m_pOwner->L2R_BusOffsetChange(id, inst, name, m_index);
}

void CConnectorIn::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list) {
  if (!m_pOwner) return;
  m_pOwner->L2R_GetWirelessOuts(id, list, m_index);
}

void CConnectorIn::L2R_ViewAreaChanged(TriggerId id) {
  if (!m_pOwner) return;
  m_pOwner->L2R_ViewAreaChanged(id, m_index);
}

// The voice allocator is passed along with this notice alone; the attack, update and release
// notices below carry just the voice number and note data.
void CConnectorIn::L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices) {
  if (!m_pOwner) return;
  m_pOwner->L2R_VoiceNew(id, voice, note, velocity, zone, voices, m_index);
}

void CConnectorIn::L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  if (!m_pOwner) return;
  m_pOwner->L2R_VoiceAttack(id, voice, note, velocity, zone, m_index);
}

void CConnectorIn::L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  if (!m_pOwner) return;
  m_pOwner->L2R_VoiceUpdate(id, voice, note, velocity, zone, m_index);
}

void CConnectorIn::L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone) {
  if (!m_pOwner) return;
  m_pOwner->L2R_VoiceRelease(id, voice, note, velocity, zone, m_index);
}

int CConnectorIn::L2R_BusGetInputType(const CString& name, TriggerId id) {
  if (!m_pOwner) return 0;
  return m_pOwner->L2R_BusGetInputType(name, id, m_index);
}

bool CConnectorIn::L2R_StreamIsActive(TriggerId id) {
  if (!m_pOwner) return false;
  return m_pOwner->L2R_StreamIsActive(id, m_index);
}

// Asks the owner alone; unlike L2R_GetPolyStreamEndPoints, it does not go back through the links.
void CConnectorIn::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set) {
  if (!m_pOwner) return;
  m_pOwner->L2R_BusGetPolyStreamEndPoints(name, passId, set, m_index);
}


// The type is passed to the source of every link, and this connector's own type is not touched
// here.
void CConnectorIn::R2L_SetInOutType(TriggerId id, int type) {
  for (CLink* link : m_links) link->R2L_SetInOutType(id, type);
}
