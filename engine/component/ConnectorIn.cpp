/*
 * Implements the input side of the link protocol: requests from the component go out to every link
 * and their answers are combined, while notices from a link go to the owner together with this
 * input's index. Most of these forwarders are generated from the message table; those that keep
 * state are written by hand. For streams, offsets must be allocated before code is compiled,
 * because compiling reads the slots reserved then. An input that mixes owns a slot for the merged
 * result, and one with a single matching link uses its source's offset directly. Pass ids kept in
 * the input stop a second visit in the same pass.
 */
#include "engine/component/ConnectorIn.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorMergeCache.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/component/Inst.h"
#include "engine/component/Link.h"
#include "engine/component/LinkFanOut.h"
#include "engine/support/StreamSnippets.h"

namespace {

// Untyped and template inputs let the stream passes through as well; IsStreamType below accepts
// the actual stream types alone.
bool IsStreamPassType(int type) {
  return type == CT_None || type == CT_Template || ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams);
}

bool IsStreamType(int type) { return ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams); }

}  // namespace

CConnectorIn::CConnectorIn(CInst* owner, int index, int16_t pinX, int16_t pinY)
    : CConnectorBase(owner, index, pinX, pinY) {}

// The links must go while this object is still a CConnectorIn: RemoveLink and RenumberLinks are
// pure in the base class, so the base destructor would be too late.
CConnectorIn::~CConnectorIn() {
  DestroyLinks();
  delete m_pBusMap;
  delete m_pMergeCache;
}

uint8_t CConnectorIn::StoredPosition(const CLink* link) const { return link->GetTargetPosition(); }
void CConnectorIn::SetStoredPosition(CLink* link, int position) { link->SetTargetPosition(position); }

void CConnectorIn::RenumberLinks() {
  for (int k = 0; k < GetLinkCount(); ++k) m_links[k]->SetTargetPosition(k);
}

void CConnectorIn::RemoveLink(CLink* link) {
  // During DestroyLinks the list is already empty, so a call coming back from a link ends here.
  if (m_links.empty()) return;
  auto it = std::find(m_links.begin(), m_links.end(), link);
  if (it != m_links.end()) m_links.erase(it);
  RenumberLinks();
}

bool CConnectorIn::IsProcessActive(CMonoSoundProcess* process) {
  return m_pOwner && m_pOwner->IsInputProcessActive(process, m_index);
}

void CConnectorIn::Trigger(TriggerId id) {
  CConnectorBase::Trigger(id);
  if (m_pOwner) m_pOwner->L2R_TriggerId(id, m_index);
}

// --- Fan-out over the links -------------------------------------------------------------------

struct CConnectorIn::Links : ListWays<CLink> {
  // Gives the fan-out templates the list to walk along with the store for merged arrays, the owner
  // to lock and the engine.
  explicit Links(CConnectorIn& input) : ListWays<CLink>{input.m_links}, in(input) {}
  MergedArrays& MergeStore() const { return *in.MergeCache(); }
  CInst* MergeLockOwner() const { return in.m_pOwner; }
  IEngineServices* Engine() const { return in.m_pOwner ? in.m_pOwner->GetEngine() : nullptr; }
  CConnectorIn& in;
};

CConnectorMergeCache* CConnectorIn::MergeCache() {
  // Made on first use, so inputs that never merge carry none; it lives until the destructor.
  if (!m_pMergeCache) m_pMergeCache = new CConnectorMergeCache;
  return m_pMergeCache;
}

// Written by hand below.
#define TW_BY_HAND_CConnectorIn_R2L_AllocateOffsets TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_AllocateOffsets2 TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_Compile TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_Compile2 TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_InitSound TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_InitData TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_BusInitData TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_GetOffset TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_GetOffset2 TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_R2L_GetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_L2R_GetTemplateType TW_BY_HAND
#define TW_BY_HAND_CConnectorIn_L2R_GetPolyStreamEndPoints TW_BY_HAND

// Requests go to the links, combined by the fan-out column; notices go to the owner with this
// input's index.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                                         \
  TW_LM_REQUEST_##family(TW_LM_UNLESS_BY_HAND(CConnectorIn,                                                        \
      TW_LM_NAME(family, name), result CConnectorIn::TW_LM_SLOT(family, name) params {                             \
        return linkfan::fan<result>(Links(*this), [&](CLink* way) { return way->TW_LM_SLOT(family, name) args; }); \
      }))                                                                                                          \
  TW_LM_NOTICE_##family(TW_LM_OWNER_##crossing(TW_LM_UNLESS_BY_HAND(CConnectorIn,                                  \
      TW_LM_NAME(family, name), result CConnectorIn::TW_LM_SLOT(family, name) params {                             \
        return m_pOwner ? m_pOwner->TW_LM_NAME(family, name) TW_LM_APPEND(m_index, args) : LinkNeutral<result>();  \
      })))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

void CConnectorIn::R2L_CaptureMouse(TriggerId id) {
  for (CLink* link : m_links) link->R2L_CaptureMouse(id);
}

// Goes through Trigger, so the event is counted before the owner hears of it.
void CConnectorIn::L2R_TriggerId(TriggerId id) { Trigger(id); }

// Here and in the three notices below, the owner takes the input's index before the last argument
// instead of after it.
void CConnectorIn::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, const Gdiplus::RectF* clip) {
  if (m_pOwner) m_pOwner->L2R_TriggerId4(stamp, g, x, y, scale, m_index, clip);
}

void CConnectorIn::L2R_SetNProgs(int32_t count, int32_t reset) {
  if (m_pOwner) m_pOwner->L2R_SetNProgs(count, m_index, reset);
}

void CConnectorIn::L2R_SetCurrentProg(int32_t program, int32_t flag) {
  if (m_pOwner) m_pOwner->L2R_SetCurrentProg(program, m_index, flag);
}

void CConnectorIn::L2R_ClearCurrentProg(int32_t a) {
  if (m_pOwner) m_pOwner->L2R_ClearCurrentProg(m_index, a);
}

// --- Link list ---------------------------------------------------------------------------------

int CConnectorIn::AddLink(CLink* link, bool renumber, bool sort) { return AppendLink(link, renumber, sort); }
void CConnectorIn::InsertLinkAtPosition(CLink* link) { InsertAtStoredPosition(link); }
void CConnectorIn::SortLinks() { SortByStoredPositions(); }

void CConnectorIn::DetachLinks() {
  // The loop runs over a copy, so it stays valid even if a link changes m_links while it detaches.
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->DetachAtSource();
}

void CConnectorIn::ReattachLinks() {
  const std::vector<CLink*> links = m_links;
  for (CLink* link : links) link->ReattachAtSource();
}

void CConnectorIn::OnLinksChanged() {
  if (!m_pOwner || !m_pOwner->GetEngine()) return;
  const int type = GetDataType();
  // Only inputs that carry neither a stream nor a template type trigger their owner on a link
  // change, and only if the owner agrees for this input.
  if (!IsStreamType(type) && type != CT_Template && m_pOwner->TriggerOnLinkChange(m_index)) {
    const TriggerId id = m_pOwner->NewTriggerId();
    ++m_eventCount;
    m_pOwner->L2R_TriggerId(id, m_index);
  }
  // The type is brought up to date before the relink notice, so whatever that notice sets off sees
  // the new type.
  m_pOwner->UpdateInputType(m_index);
  m_pOwner->L2R_ReLink2(m_pOwner->NewTriggerId(), m_index);
}

// The first link speaks for the whole input, even when the other sources have different types.
int CConnectorIn::GetSourceDataType() const { return m_links.empty() ? CT_None : m_links.front()->GetSourceDataType(); }

bool CConnectorIn::IsMixing() const {
  if (m_links.size() >= 2) return true;
  // A single link also counts as mixing when its value class differs from the input's, because the
  // converted value needs a slot of its own.
  if (m_links.size() == 1) return StreamValueClassOf(m_links.front()->GetSourceDataType()) != StreamValueClassOf(GetDataType());
  return false;
}

// --- Stream passes ---------------------------------------------------------------------------

void CConnectorIn::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset) {
  // A source reached by several routes is asked more than once in a pass; the id check keeps it
  // from reserving space twice.
  if (!IsStreamPassType(GetDataType()) || m_links.empty() || id == m_lastAllocationId) return;
  m_lastAllocationId = id;
  if (IsMixing()) {
    // The 64 bytes are two halves: the result at the slot and the working area at slot + 32.
    // Starting at 256, the result lies at 256, the working area at 288, and the sources allocate
    // from 320.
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
  if (m_links.size() == 1) {
    m_links.front()->R2L_AllocateOffsets2(name, id, nextOffset);
    return;
  }
  // With several links, each name the sources report gets its own merged slot.
  BusNameList names;
  for (CLink* link : m_links) {
    link->R2L_AllocateOffsets2(name, id, nextOffset);
    link->R2L_BusGetNames(id, &names);
  }
  if (!m_pBusMap) m_pBusMap = new CConnectorBusMap;
  // One shared working area comes first, then 32 bytes for each name. From 512 with two names, the
  // base is 512, the slots are 544 and 576, and the next free offset is 608.
  m_pBusMap->baseOffset = *nextOffset;
  *nextOffset += 32;
  // Names left from an earlier allocation must not keep offsets that are now used for something
  // else.
  m_pBusMap->slots.clear();
  for (const CString& element : names) {
    m_pBusMap->slots[element] = *nextOffset;
    *nextOffset += 32;
  }
}

// Takes ownership of the block. With a null code buffer nothing is written here but codeSize still
// advances, so the same walk can measure the code before it is written.
void CConnectorIn::AppendCode(IStreamCodeBlock* block, int stage, uint8_t* code, int32_t* codeSize) {
  if (!block) return;
  *codeSize += block->CopyStageCode(stage, code ? code + *codeSize : nullptr);
  delete block;
}

void CConnectorIn::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  if (stage < 0 || stage > 3 || !IsStreamPassType(GetDataType()) || m_links.empty()) return;
  // Each stage remembers its own id, so one id can run through all four stages and emit code once
  // in each. The range check above also guards this array index.
  if (m_lastCompileIds[stage] == id) return;
  m_lastCompileIds[stage] = id;
  if (!IsMixing()) {
    m_links.front()->R2L_Compile(id, stage, code, codeSize);
    return;
  }
  // The sources' code has to come first, since the merge code after it reads the values they leave
  // at their offsets.
  for (CLink* link : m_links) link->R2L_Compile(id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  if (!snippets) return;
  const int type = GetDataType();
  const int32_t slot = MergeCache()->mixSlotOffset;
  for (size_t k = 0; k < m_links.size(); ++k) {
    CLink* link = m_links[k];
    const int32_t offset = link->GetOffset(id);
    // The first link is loaded and the others merged into the working area, then the result is
    // stored: three links give load, merge, merge, store. Each step converts from its own link's
    // source type.
    IStreamCodeBlock* block = k == 0 ? snippets->GetTypeConversionLoadCode(link->GetSourceDataType(), type, offset, slot + 32)
                                     : snippets->GetTypeConversionMergeCode(link->GetSourceDataType(), type, offset, slot + 32);
    AppendCode(block, stage, code, codeSize);
  }
  AppendCode(snippets->GetTypeConversionStoreCode(type, slot), stage, code, codeSize);
}

void CConnectorIn::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize) {
  if (m_links.empty()) return;
  if (m_links.size() == 1) {
    m_links.front()->R2L_Compile2(name, id, stage, code, codeSize);
    return;
  }
  for (CLink* link : m_links) link->R2L_Compile2(name, id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  if (!snippets || !m_pBusMap) return;
  // Only names that R2L_AllocateOffsets2 has given a slot are merged; for others the sources are
  // compiled and nothing is added.
  auto slot = m_pBusMap->slots.find(name);
  if (slot == m_pBusMap->slots.end()) return;
  const int t = m_pOwner ? m_pOwner->L2R_BusGetInputType(name, id, m_index) : CT_None;
  for (size_t k = 0; k < m_links.size(); ++k) {
    const int32_t offset = m_links[k]->R2L_GetOffset2(name, id);
    // Source and target type are the same here, so no conversion is asked for. All names can share
    // the base area because each result is stored in its own slot before the next name is
    // compiled.
    IStreamCodeBlock* block = k == 0 ? snippets->GetTypeConversionLoadCode(t, t, offset, m_pBusMap->baseOffset)
                                     : snippets->GetTypeConversionMergeCode(t, t, offset, m_pBusMap->baseOffset);
    AppendCode(block, stage, code, codeSize);
  }
  AppendCode(snippets->GetTypeConversionStoreCode(t, slot->second), stage, code, codeSize);
}

void CConnectorIn::R2L_InitSound(TriggerId id, CSoundContext* context) {
  if (!IsStreamPassType(GetDataType()) || m_links.empty()) return;
  if (!IsMixing()) {
    m_links.front()->R2L_InitSound(id, context);
    return;
  }
  // R2L_InitData tests and sets the same field, so the two passes need different ids, or the
  // second would be skipped. An unmixed input keeps no id and leaves repeats to its source.
  if (MergeCache()->lastStreamPassId == id) return;
  m_pMergeCache->lastStreamPassId = id;
  for (CLink* link : m_links) link->R2L_InitSound(id, context);
}

void CConnectorIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process) {
  if (!IsStreamPassType(GetDataType()) || m_links.empty()) return;
  if (!IsMixing()) {
    m_links.front()->R2L_InitData(id, process);
    return;
  }
  if (MergeCache()->lastStreamPassId == id) return;
  m_pMergeCache->lastStreamPassId = id;
  for (CLink* link : m_links) link->R2L_InitData(id, process);
}

void CConnectorIn::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process) {
  if (m_links.empty()) return;
  if (!m_pBusMap) m_pBusMap = new CConnectorBusMap;
  // The name is compared along with the id, since one pass may ask for several names. The flag is
  // needed because no id value stands for "not yet run".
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

int32_t CConnectorIn::R2L_GetOffset2(const CString& name, TriggerId id) {
  // Merged slots exist only for two or more links; a single link answers with its source's own
  // offset.
  if (m_pBusMap && m_links.size() >= 2) {
    auto slot = m_pBusMap->slots.find(name);
    if (slot != m_pBusMap->slots.end()) return slot->second;
  }
  return m_links.empty() ? 0 : m_links.front()->R2L_GetOffset2(name, id);
}

int32_t CConnectorIn::GetOffset(TriggerId id) {
  if (id == m_offsetRequestId) return m_cachedOffset;
  // The id and a zero offset are recorded before the link is asked, so a feedback loop that comes
  // back here with the same id gets 0 instead of recursing without end.
  m_offsetRequestId = id;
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

void CConnectorIn::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (!IsStreamType(GetDataType())) return;
  for (CLink* link : m_links) link->R2L_GetPolyStreamEndPoints(passId, set);
}

// --- Notices for the owner -----------------------------------------------------------------------

int CConnectorIn::L2R_GetTemplateType(TriggerId id) {
  const int type = GetDataType();
  // A concrete type is its own answer; only a template or untyped input has to ask its owner.
  if (type != CT_Template && type != CT_None) return type;
  return m_pOwner ? m_pOwner->L2R_GetTemplateType(id, m_index) : 0;
}

void CConnectorIn::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set) {
  if (!IsStreamType(GetDataType()) || !m_pOwner) return;
  m_pOwner->L2R_GetPolyStreamEndPoints(passId, set, m_index);
  // The search also turns back towards the sources, so end points feeding this input through its
  // links are collected along with those beyond the owner.
  for (CLink* link : m_links) link->R2L_GetPolyStreamEndPoints(passId, set);
}
