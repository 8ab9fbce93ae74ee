/*
 * Answers requests that reach a wireless input's output connector by sending them on to the
 * connectors of the wireless outputs it is tied to by equal type and label. The list m_sources
 * drives this: with no source a request ends here, one source gets it unchanged, and several have
 * their results combined. AddSource, RemoveSource and the destructor keep m_sources in step with
 * each output's m_holders. For streams and buses with several sources, the allocation pass must
 * come first, because the offset queries and the compile pass use the slots it reserves.
 */
#include "engine/modules/InstWirelessIn.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/component/Link.h"
#include "engine/component/LinkFanOut.h"
#include "engine/component/RuntimeContext.h"
#include "engine/support/StreamSnippets.h"
#include "engine/moduletypes/WirelessDrawing.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

namespace {

bool WirelessInGroup(int type, int group) { return ConnectorTypeInGroup(static_cast<unsigned>(type), static_cast<unsigned>(group)); }

// CT_None and CT_Template count as streams here too, so an input whose type is not settled yet
// still takes part in the stream passes.
bool WirelessPassesStream(int type) { return type == CT_None || type == CT_Template || WirelessInGroup(type, CTG_AllStreams); }

// Takes ownership of the block and deletes it after copying. With a null code pointer only
// codeSize grows, so the same compile pass can first measure the code and then write it. With a
// buffer, the bytes go at code + codeSize, so codeSize has to hold the length written so far.
void AppendCode(IStreamCodeBlock* block, int stage, uint8_t* code, int32_t* codeSize) {
  if (!block) return;
  *codeSize += block->CopyStageCode(stage, code ? code + *codeSize : nullptr);
  delete block;
}

// The cross references between inputs and outputs list each partner once.
void AddOnce(std::vector<CInstWirelessIn*>& list, CInstWirelessIn* input) {
  if (std::find(list.begin(), list.end(), input) == list.end()) list.push_back(input);
}

void RemoveOne(std::vector<CInstWirelessIn*>& list, CInstWirelessIn* input) {
  list.erase(std::remove(list.begin(), list.end(), input), list.end());
}

// Tolerates a missing engine or runtime context, in which case nothing counts as being recorded.
bool IsStatisticsCounting(CSynth* synth) {
  IEngineServices* engine = GetEngineServices(synth);
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  return context && context->IsCounting();
}

}  // namespace

// The base always gets kTypeId, whatever type was asked for. The requested id is kept apart
// because LoadState needs it to recognise the two legacy kinds, which have a different stored
// form.
CInstWirelessIn::CInstWirelessIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_requestedTypeId(static_cast<uint16_t>(typeId)),
      m_statisticsMark(IsStatisticsCounting(synth ? synth : GetSynth())) {
  AddToModuleNotifyList();
}

CInstWirelessIn::~CInstWirelessIn() {
  // Even while the engine closes: the outputs that know this input may outlive it.
  for (CInstWirelessOut* output : m_sources) RemoveOne(output->m_holders, this);
  // Walks a copy, so the loop stays valid if ForgetReceiver edits m_feeders.
  const std::vector<CInstWirelessOut*> feeders = m_feeders;
  for (CInstWirelessOut* output : feeders) output->ForgetReceiver(this);
  if (!IsEngineClosing()) RemoveFromModuleNotifyList();
}

CConnectorOut* CInstWirelessIn::Out() { return GetOutputAt(WirelessInPins::Out::kReceived); }

// Gives null for an index past the end, so callers can ask for source 0 without testing for an
// empty list first, but they must test the result.
CConnectorIn* CInstWirelessIn::SourceIn(size_t k) const {
  return k < m_sources.size() ? m_sources[k]->GetInput(WirelessOutPins::In::kSent) : nullptr;
}

// Created on first use, so an input that never combines buses carries no record. R2L_GetOffset2
// looks at m_pBus directly instead, so that a mere query does not create one.
CInstWirelessIn::BusRecord& CInstWirelessIn::Bus() {
  if (!m_pBus) m_pBus = std::make_unique<BusRecord>();
  return *m_pBus;
}

CInstWirelessIn::MergeRecord& CInstWirelessIn::Merge() {
  if (!m_pMerge) m_pMerge = std::make_unique<MergeRecord>();
  return *m_pMerge;
}

// --- Keys and sources ---------------------------------------------------------------------------

int CInstWirelessIn::GetKeyType() {
  CConnectorOut* out = Out();
  return out ? out->GetDataType() : CT_None;
}

// Type and label must both agree; a label shared between a value and a stream does not tie them
// together.
bool CInstWirelessIn::Matches(CInstWirelessOut* output) {
  return output && output->GetKeyType() == GetKeyType() && output->GetLabel() == GetLabel();
}

bool CInstWirelessIn::MatchesKey(int type, const CString& label) { return GetKeyType() == type && GetLabel() == label; }

// While the engine collects relinks during a load, the key is not compared, so a source can be
// recorded before type and label agree. At other times a mismatch is refused and neither list
// changes.
bool CInstWirelessIn::AddSource(CInstWirelessOut* output) {
  if (!output) return false;
  IEngineServices* engine = GetEngine();
  if (!(engine && engine->IsCollectingRelinks()) && !Matches(output)) return false;
  m_sources.push_back(output);
  AddOnce(output->m_holders, this);
  return true;
}

// Clears both directions together. An output left with this input in m_holders would keep a
// reference to an input that no longer lists it.
void CInstWirelessIn::RemoveSource(CInstWirelessOut* output) {
  if (!output) return;
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), output), m_sources.end());
  RemoveOne(output->m_holders, this);
}

void CInstWirelessIn::AppendSources(InstList& list) const { list.insert(list.end(), m_sources.begin(), m_sources.end()); }

// --- Stored state ---------------------------------------------------------------------------------

void CInstWirelessIn::SaveState(CArchive& ar) {
  // The order type, flags, order number is the stored format and must match the reads in
  // LoadState. The type is narrowed to one byte.
  ar << static_cast<uint8_t>(GetKeyType()) << m_flags << m_order;
}

void CInstWirelessIn::LoadState(CArchive& ar, int version) {
  // The legacy kinds read nothing from the archive: their type follows from the requested id alone
  // and is fixed. Reading even one byte here would shift everything stored after them.
  if (m_requestedTypeId == kLegacyPresetTypeId || m_requestedTypeId == kLegacyViewTypeId) {
    CInst::SetOutputDataType(0, m_requestedTypeId == kLegacyPresetTypeId ? CT_Preset : CT_View);
    m_flags = BF_FixedType;
  } else {
    uint8_t type = 0;
    ar >> type >> m_flags;
    // Of the flags stored before version 60 only BF_FixedType is kept.
    if (version < 60) m_flags &= BF_FixedType;
    // Calls the base version on purpose: this class's own SetOutputDataType would recompute
    // m_flags and overwrite those just read.
    CInst::SetOutputDataType(0, MapStoredDataType(type));
    // Older archives hold no order number, so m_order keeps the value it had and no bytes are
    // consumed.
    if (version >= 58) ar >> m_order;
  }
  // The addition below is done in int and capped at 0xFFFF, so a high order number stays at the
  // end instead of wrapping round to the front.
  IEngineServices* engine = GetEngine();
  // Read outside a collecting load: placed after the receivers a View output numbered already.
  if (engine && !engine->IsCollectingRelinks())
    m_order = static_cast<uint16_t>(std::min<int>(m_order + kOrderBump, 0xFFFF));
}

// --- Removal and re-insertion -----------------------------------------------------------------------

void CInstWirelessIn::DetachLinks() {
  // ReattachLinks runs the matching steps in the same sequence: base links, then the wireless
  // partners, then the module's notify list.
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstWirelessIn::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

// The sources stay, so that re-insertion returns the input to them.
void CInstWirelessIn::OnRemove() {
  CInst::OnRemove();
  // A copy is walked here and in OnInsert, so the calls into the outputs cannot invalidate the
  // loop by changing m_sources.
  const std::vector<CInstWirelessOut*> sources = m_sources;
  for (CInstWirelessOut* output : sources) output->RemoveReceiver(this);
}

void CInstWirelessIn::OnInsert() {
  CInst::OnInsert();
  const std::vector<CInstWirelessOut*> sources = m_sources;
  // Passing m_order along lets the input return to its former place among the output's receivers.
  for (CInstWirelessOut* output : sources) output->InsertReceiverIfMatches(this, m_order);
}

// Pushes a fresh trigger to whatever is linked behind the input, for value types only. The engine
// stays suspended during the trigger; the raise and lower must remain paired, so no return may be
// added between them.
void CInstWirelessIn::RefreshLinksGuarded() {
  if (m_sources.empty() || !WirelessCarriesValue(GetKeyType())) return;
  IEngineServices* engine = GetEngine();
  if (engine) engine->RaiseSuspend();
  CConnectorOut* out = Out();
  if (out && out->HasLinks()) out->Trigger(NewTriggerId());
  if (engine) engine->LowerSuspend();
}

// --- Types ------------------------------------------------------------------------------------------

bool CInstWirelessIn::IsOutputTemplate(int) { return WirelessIsTemplate(GetKeyType(), m_flags); }
bool CInstWirelessIn::IsOutputStream(int) { return WirelessIsStream(GetKeyType(), m_flags); }
bool CInstWirelessIn::IsOutputStreamBoolean(int) { return WirelessIsStreamBoolean(GetKeyType(), m_flags); }
bool CInstWirelessIn::IsOutputStreamDouble(int) { return WirelessIsStreamDouble(GetKeyType(), m_flags); }

ConnectorTypeList CInstWirelessIn::GetAllowedOutputTypes(int i) {
  // Any other connector index gets an empty list, meaning no choice of type.
  return i == WirelessInPins::Out::kReceived ? GetConnectorTypeDisplayOrder() : ConnectorTypeList();
}

Gdiplus::RectF CInstWirelessIn::GetLabelRect(Gdiplus::PointF point) {
  // Without a symbol a width of 6 is assumed. A point at (10, 10) then gives a rectangle at (9,
  // 8.5), 5 wide and 2 high.
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  return Gdiplus::RectF(point.X - 1.0f, point.Y - 1.5f, width - 1.0f, 2.0f);
}

// The generic flag is enough by itself, even on a fixed type. Without it, a float stream type
// counts only while it is not fixed, so a type chosen as plain mono is left alone by
// UpdateOutputType.
bool CInstWirelessIn::IsFloatStreamOutput() {
  return (m_flags & BF_GenericStream) || (!(m_flags & BF_FixedType) && WirelessInGroup(GetKeyType(), CTG_FloatStreams));
}

// Only the first source is told, and only while the type is the generic CT_Stream; a concrete type
// needs no settling.
void CInstWirelessIn::SetInOutTypeOnFirstSource(TriggerId id) {
  if (GetKeyType() != CT_Stream || m_sources.empty()) return;
  if (CConnectorIn* in = SourceIn(0)) in->R2L_SetInOutType(id, CT_Stream);
}

void CInstWirelessIn::SetOutputDataType(int i, int type) {
  CConnectorOut* out = Out();
  // The flags follow the type that was asked for, before a template is resolved. Asking for
  // CT_Template on a connector whose links give CT_Mono stores CT_Mono as the type but keeps the
  // template's flags.
  m_flags = WirelessFlagsFor(type);
  if ((type == CT_Stream || type == CT_StreamBoolean || type == CT_StreamDouble) && out)
    out->L2R_ReLink2(NewTriggerId());
  if (type == CT_Template && i == WirelessInPins::Out::kReceived && out) {
    const int inner = out->L2R_GetTemplateType(NewTriggerId());
    if (inner != 0) type = inner;
  }
  CInst::SetOutputDataType(i, type);
  if (type == CT_Stream && i == WirelessInPins::Out::kReceived && out) {
    // Relinked again because the type has now changed; the first source is then asked to settle
    // the stream kind against the new type.
    out->L2R_ReLink2(NewTriggerId());
    SetInOutTypeOnFirstSource(NewTriggerId());
  }
}

void CInstWirelessIn::UpdateOutputType(int) {
  CConnectorOut* out = Out();
  if (!out) return;
  // Three cases follow: a template takes the concrete type its links offer, a float stream that is
  // linked or fixed goes back to generic CT_Stream to be settled anew, and a free input without
  // links becomes a template again. The base SetOutputDataType is used so that m_flags survives.
  const bool fixed = (m_flags & BF_FixedType) != 0;
  if (out->GetDataType() == CT_Template) {
    const int inner = out->L2R_GetTemplateType(NewTriggerId());
    if (inner != CT_None && inner != CT_Template) out->SetDataType(inner);
  } else if ((fixed || out->HasLinks()) && IsFloatStreamOutput()) {
    out->L2R_ReLink2(NewTriggerId());
    CInst::SetOutputDataType(0, CT_Stream);
    out->L2R_ReLink2(NewTriggerId());
    SetInOutTypeOnFirstSource(NewTriggerId());
  } else if (!fixed && !out->HasLinks()) {
    out->SetDataType(CT_Template);
  }
  // An input without a label whose first link leads to a properties panel gets the properties
  // label by itself. The HasLinks test also guards the GetLinkAt(0) below.
  if (!out->HasLinks() || !GetLabel().IsEmpty()) return;
  CConnectorIn* target = out->GetLinkAt(0)->GetTarget();
  CInst* owner = target ? target->GetOwner() : nullptr;
  if (owner && (owner->GetTypeId() == kPropertiesPanelTypeId || owner->GetTypeId() == kSupersededPanelTypeId))
    SetLabel(kWirelessPropertiesLabel);
}

// Unlike the boundary input, the generic bit tested is 0x02 in all three cases, and Mono4 maps to
// Mono4Double.
void CInstWirelessIn::R2L_SetInOutType(TriggerId id, int type, int) {
  CConnectorOut* out = Out();
  if (!out) return;
  const int c = out->GetDataType();
  // A connector already settled to a concrete kind, such as CT_Mono, may change again only if its
  // type was not fixed or was fixed as generic. Otherwise the request falls through to the return
  // below.
  const bool loose = !(m_flags & BF_FixedType) || (m_flags & BF_GenericStream);
  if (c == CT_Stream || (WirelessInGroup(c, CTG_PolyMonoFloat) && loose)) {
    if (type == CT_None) return;
  } else if (c == CT_StreamBoolean || (WirelessInGroup(c, CTG_PolyMonoBoolean) && loose)) {
    // The request is translated into the connector's own family: CT_Mono arriving at a boolean
    // stream becomes CT_MonoBoolean, and anything without a boolean counterpart becomes
    // CT_StreamBoolean. The float branch above passes the type on as it is, except that it ignores
    // CT_None.
    if (type == CT_Poly) type = CT_PolyBoolean;
    else if (type == CT_Mono) type = CT_MonoBoolean;
    else if (type != CT_PolyBoolean && type != CT_MonoBoolean) type = CT_StreamBoolean;
  } else if (c == CT_StreamDouble || (WirelessInGroup(c, CTG_PolyMonoDouble) && loose)) {
    if (type == CT_Poly) type = CT_PolyDouble;
    else if (type == CT_Mono) type = CT_MonoDouble;
    else if (type == CT_Mono4) type = CT_Mono4Double;
    else if (type != CT_PolyDouble && type != CT_MonoDouble && type != CT_Mono4Double) type = CT_StreamDouble;
  } else {
    return;
  }
  out->SetDataType(type);
  // The translated type, not the one received, goes to the sources, so both ends of the wireless
  // link agree.
  const std::vector<CInstWirelessOut*> sources = m_sources;
  for (CInstWirelessOut* output : sources) output->R2L_SetInOutType(id, type, WirelessOutPins::In::kSent);
}

void CInstWirelessIn::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  DrawWirelessSymbol(g, origin, scale, false, !m_sources.empty());
}

// --- Requests: one source passes, several combine as an input connector combines its links ---------

struct CInstWirelessIn::Sources {
  // Adapter through which the linkfan templates see the sources. It holds a reference and is built
  // afresh for each request, so it must not outlive the call.
  CInstWirelessIn& input;
  size_t Count() const { return input.m_sources.size(); }
  CConnectorIn* At(size_t k) const { return input.SourceIn(k); }
  MergedArrays& MergeStore() const { return input.Merge(); }
  CInst* MergeLockOwner() const { return nullptr; }  // wireless merges take no lock
  IEngineServices* Engine() const { return input.GetEngine(); }
};

// Written by hand: R2L_SetInOutType above, the stream and bus passes below, and these.
#define TW_BY_HAND_CInstWirelessIn_R2L_SetInOutType TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_AllocateOffsets TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_AllocateOffsets2 TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_Compile TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_Compile2 TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_InitSound TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_InitData TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_BusInitData TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_GetOffset TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_GetOffset2 TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_BusGetNames TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_GetPolyStreamEndPoints TW_BY_HAND
#define TW_BY_HAND_CInstWirelessIn_R2L_BusGetPolyStreamEndPoints TW_BY_HAND

// Expands once per message in LinkMessages.def into a member function that fans the request out
// over Sources. A message marked above is left out, so a handwritten version needs its marker or
// the function would be defined twice.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                                                  \
  TW_LM_CROSS_##crossing(TW_LM_REQUEST_##family(TW_LM_UNLESS_BY_HAND(CInstWirelessIn,                                       \
      TW_LM_NAME(family, name), result CInstWirelessIn::TW_LM_NAME(family, name) TW_LM_APPEND(int, params) {                \
        return linkfan::fan<result>(Sources{*this}, [&](CConnectorIn* way) { return way->TW_LM_SLOT(family, name) args; }); \
      })))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

void CInstWirelessIn::R2L_CaptureMouse(TriggerId id, CLink*, int) {
  // Every source is told, without the link the call came with, since that link belongs to this
  // input's side.
  linkfan::Every<void>(Sources{*this}, [&](CConnectorIn* in) { in->R2L_CaptureMouse(id); });
}

// Bus names and bus end points come from the first source only.
void CInstWirelessIn::R2L_BusGetNames(TriggerId id, BusNameList* names, int) {
  if (CConnectorIn* in = SourceIn(0)) in->R2L_BusGetNames(id, names);
}

void CInstWirelessIn::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  if (CConnectorIn* in = SourceIn(0)) in->R2L_BusGetPolyStreamEndPoints(name, passId, set);
}

// End points of poly sections are not collected across a wireless link.
void CInstWirelessIn::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  CInst::R2L_GetPolyStreamEndPoints(passId, set, i);
}

// --- Stream passes: several sources mix into the input's own 16-byte slot ----------------------------

bool CInstWirelessIn::StreamPassesApply() {
  // The connector is tested separately because GetKeyType reports CT_None when there is none, and
  // CT_None would pass the stream test.
  CConnectorOut* out = Out();
  return out && WirelessPassesStream(out->GetDataType());
}

void CInstWirelessIn::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (!StreamPassesApply() || m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_AllocateOffsets(id, nextOffset);
    return;
  }
  MergeRecord& merge = Merge();
  // Several links can bring the same pass here more than once. The id check makes the slot be
  // reserved once per pass; a second reservation would move it after others had read its offset.
  if (merge.lastAllocateId == id) return;
  merge.lastAllocateId = id;
  // The mix slot is taken before the sources take theirs. Starting at 64, it lies at 64 and the
  // sources allocate from 80 on.
  merge.mixSlotOffset = *nextOffset;
  *nextOffset += 16;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_AllocateOffsets(id, nextOffset);
}

void CInstWirelessIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  // Done before any early return, so the input knows its sound process even without sources or
  // with a type that is no stream.
  SetSoundProcess(process);
  if (!StreamPassesApply() || m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_InitData(id, process);
    return;
  }
  MergeRecord& merge = Merge();
  if (merge.lastInitId == id) return;
  merge.lastInitId = id;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_InitData(id, process);
}

void CInstWirelessIn::R2L_InitSound(TriggerId id, CSoundContext* context, int) {
  if (!StreamPassesApply() || m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_InitSound(id, context);
    return;
  }
  MergeRecord& merge = Merge();
  // R2L_InitData records its id in the same field, so the two passes need different ids; with a
  // shared one, the later pass would stop here.
  if (merge.lastInitId == id) return;
  merge.lastInitId = id;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_InitSound(id, context);
}

int32_t CInstWirelessIn::R2L_GetOffset(TriggerId id, int) {
  if (!StreamPassesApply() || m_sources.empty()) return 0;
  if (m_sources.size() == 1) {
    CConnectorIn* in = SourceIn(0);
    return in ? in->GetOffset(id) : 0;
  }
  // With several sources the answer is the mix slot, valid once R2L_AllocateOffsets has run;
  // before that it is 0.
  return m_pMerge ? m_pMerge->mixSlotOffset : 0;
}

void CInstWirelessIn::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  // The range check also protects the index into lastCompileIds, which remembers the last pass
  // separately for each stage, so one id can serve all four.
  if (stage < 0 || stage > 3 || !StreamPassesApply() || m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_Compile(id, stage, code, codeSize);
    return;
  }
  MergeRecord& merge = Merge();
  if (merge.lastCompileIds[stage] == id) return;
  merge.lastCompileIds[stage] = id;
  // The sources emit their code first, so that their values are in place when the mixing code
  // behind it reads them.
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_Compile(id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  if (!snippets) return;
  const int t = GetKeyType();
  // The first source is loaded and the others merged onto it; both types passed are equal, so
  // nothing is converted. With sources at 80 and 96 and the mix slot at 64, the code loads 80,
  // stores to 64, merges 96 and stores to 64 again.
  for (size_t k = 0; k < m_sources.size(); ++k) {
    CConnectorIn* in = SourceIn(k);
    const int32_t offset = in ? in->GetOffset(id) : 0;
    AppendCode(k == 0 ? snippets->GetTypeConversionLoadCode(t, t, offset, -1)
                      : snippets->GetTypeConversionMergeCode(t, t, offset, -1),
               stage, code, codeSize);
    AppendCode(snippets->GetTypeConversionStoreCode(t, merge.mixSlotOffset), stage, code, codeSize);
  }
}

// --- Bus passes ---------------------------------------------------------------------------------------

void CInstWirelessIn::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int) {
  if (m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_AllocateOffsets2(name, id, nextOffset);
    return;
  }
  BusRecord& bus = Bus();
  // Only the id is compared, not the name: the first call of a pass reserves slots for all names,
  // so calls for further elements have nothing left to do.
  if (bus.lastAllocateId == id) return;
  bus.lastAllocateId = id;
  BusNameList names;
  for (size_t k = 0; k < m_sources.size(); ++k) {
    CConnectorIn* in = SourceIn(k);
    if (!in) continue;
    in->R2L_AllocateOffsets2(name, id, nextOffset);
    in->R2L_BusGetNames(id, &names);
  }
  // The sources allocate first, then comes one shared 32-byte work slot, then 32 bytes per
  // distinct name. If the sources end at 160 and report a, b, a, the work slot is at 160, a at
  // 192, b at 224, and the next free offset is 256.
  bus.slotOffset = *nextOffset;
  *nextOffset += 32;
  bus.offsets.clear();
  for (const CString& element : names) {
    if (bus.offsets.count(element)) continue;
    bus.offsets[element] = *nextOffset;
    *nextOffset += 32;
  }
}

void CInstWirelessIn::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int) {
  if (m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_BusInitData(name, id, process);
    return;
  }
  BusRecord& bus = Bus();
  // Name and id must both match to skip, because one pass may visit several bus elements under the
  // same id.
  if (bus.lastName == name && bus.lastInitId == id) return;
  bus.lastName = name;
  bus.lastInitId = id;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_BusInitData(name, id, process);
}

// Falls back to the first source when there is nothing to merge, when no slots were reserved yet,
// or when the name is not among those collected; without sources the result is 0.
int32_t CInstWirelessIn::R2L_GetOffset2(const CString& name, TriggerId id, int) {
  if (m_sources.size() >= 2 && m_pBus) {
    auto it = m_pBus->offsets.find(name);
    if (it != m_pBus->offsets.end()) return it->second;
  }
  CConnectorIn* in = SourceIn(0);
  return in ? in->R2L_GetOffset2(name, id) : 0;
}

void CInstWirelessIn::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_Compile2(name, id, stage, code, codeSize);
    return;
  }
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_Compile2(name, id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  if (!snippets) return;
  CConnectorOut* out = Out();
  // Each bus element can have its own type, so it is asked for by name from the receiving side
  // instead of taken from the connector.
  const int t = out ? out->L2R_BusGetInputType(name, id) : CT_None;
  BusRecord& bus = Bus();
  // Elements are combined in the shared work slot and stored to their own slot after the loop.
  // With the work slot at 160 and element a at 192, the first source is loaded, the second merged
  // by way of 160, and the result stored at 192, which R2L_GetOffset2 reports.
  for (size_t k = 0; k < m_sources.size(); ++k) {
    CConnectorIn* in = SourceIn(k);
    const int32_t offset = in ? in->R2L_GetOffset2(name, id) : 0;
    AppendCode(k == 0 ? snippets->GetTypeConversionLoadCode(t, t, offset, bus.slotOffset)
                      : snippets->GetTypeConversionMergeCode(t, t, offset, bus.slotOffset),
               stage, code, codeSize);
  }
  auto slot = bus.offsets.find(name);
  AppendCode(snippets->GetTypeConversionStoreCode(t, slot == bus.offsets.end() ? 0 : slot->second), stage, code, codeSize);
}
