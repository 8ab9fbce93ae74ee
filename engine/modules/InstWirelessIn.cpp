#include "engine/modules/InstWirelessIn.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/links/Link.h"
#include "engine/synth/RuntimeContext.h"
#include "engine/core/StreamSnippets.h"
#include "engine/modules/WirelessDrawing.h"
#include "engine/modules/WirelessTypes.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

namespace {

bool WirelessInGroup(int type, int group) { return ConnectorTypeInGroup(static_cast<unsigned>(type), static_cast<unsigned>(group)); }

bool WirelessPassesStream(int type) { return type == CT_None || type == CT_Template || WirelessInGroup(type, CTG_AllStreams); }

// Sums wrap like the 32-bit machine words they are.
int32_t WirelessAddWrapping(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

void WirelessAddElement(float& into, float v) { into += v; }
void WirelessAddElement(int32_t& into, int32_t v) { into = WirelessAddWrapping(into, v); }
void WirelessAddElement(CString& into, const CString& v) { into += v; }

// Element-wise merge into the record's array: emptied, grown to the longest source, null skipped.
template <typename T>
T* WirelessMergeInto(std::unique_ptr<T>& cache, const std::vector<T*>& sources) {
  if (!cache) cache = std::make_unique<T>();
  cache->clear();
  for (const T* source : sources) {
    if (!source) continue;
    if (cache->size() < source->size()) cache->resize(source->size());
    for (size_t k = 0; k < source->size(); ++k) WirelessAddElement((*cache)[k], (*source)[k]);
  }
  return cache.get();
}

void AppendCode(IStreamCodeBlock* block, int stage, uint8_t* code, int32_t* codeSize) {
  if (!block) return;
  *codeSize += block->CopyStageCode(stage, code + *codeSize);
  delete block;
}

// The cross references between inputs and outputs list each partner once.
void AddOnce(std::vector<CInstWirelessIn*>& list, CInstWirelessIn* input) {
  if (std::find(list.begin(), list.end(), input) == list.end()) list.push_back(input);
}

void RemoveOne(std::vector<CInstWirelessIn*>& list, CInstWirelessIn* input) {
  list.erase(std::remove(list.begin(), list.end(), input), list.end());
}

bool IsStatisticsCounting(CSynth* synth) {
  IEngineServices* engine = GetEngineServices(synth);
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  return context && context->IsCounting();
}

}  // namespace

CInstWirelessIn::CInstWirelessIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_requestedTypeId(static_cast<uint16_t>(typeId)),
      m_statisticsMark(IsStatisticsCounting(synth ? synth : GetSynth())) {
  AddToModuleNotifyList();
}

CInstWirelessIn::~CInstWirelessIn() {
  // Even while the engine closes: the outputs that know this input may outlive it.
  for (CInstWirelessOut* output : m_sources) RemoveOne(output->m_holders, this);
  const std::vector<CInstWirelessOut*> feeders = m_feeders;
  for (CInstWirelessOut* output : feeders) output->ForgetReceiver(this);
  if (!IsEngineClosing()) RemoveFromModuleNotifyList();
}

CString CInstWirelessIn::GetTypeName() { return LoadResString(26224); }
CString CInstWirelessIn::GetTypeHelp() { return LoadResString(26223); }

CConnectorOut* CInstWirelessIn::Out() { return GetOutputAt(WirelessInPins::Out::kReceived); }

CConnectorIn* CInstWirelessIn::SourceIn(size_t k) const {
  return k < m_sources.size() ? m_sources[k]->GetInput(WirelessOutPins::In::kSent) : nullptr;
}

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

bool CInstWirelessIn::Matches(CInstWirelessOut* output) {
  return output && output->GetKeyType() == GetKeyType() && output->GetLabel() == GetLabel();
}

bool CInstWirelessIn::MatchesKey(int type, const CString& label) { return GetKeyType() == type && GetLabel() == label; }

bool CInstWirelessIn::AddSource(CInstWirelessOut* output) {
  if (!output) return false;
  IEngineServices* engine = GetEngine();
  if (!(engine && engine->IsCollectingRelinks()) && !Matches(output)) return false;
  m_sources.push_back(output);
  AddOnce(output->m_holders, this);
  return true;
}

void CInstWirelessIn::RemoveSource(CInstWirelessOut* output) {
  if (!output) return;
  m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), output), m_sources.end());
  RemoveOne(output->m_holders, this);
}

void CInstWirelessIn::AppendSources(InstList& list) const { list.insert(list.end(), m_sources.begin(), m_sources.end()); }

// --- Stored state ---------------------------------------------------------------------------------

void CInstWirelessIn::SaveState(CArchive& ar) {
  ar << static_cast<uint8_t>(GetKeyType()) << m_flags << m_order;
}

void CInstWirelessIn::LoadState(CArchive& ar, int version) {
  if (m_requestedTypeId == kLegacyPresetTypeId || m_requestedTypeId == kLegacyViewTypeId) {
    CInst::SetOutputDataType(0, m_requestedTypeId == kLegacyPresetTypeId ? CT_Preset : CT_View);
    m_flags = BF_FixedType;
  } else {
    uint8_t type = 0;
    ar >> type >> m_flags;
    if (version < 60) m_flags &= BF_FixedType;
    CInst::SetOutputDataType(0, MapStoredDataType(type));
    if (version >= 58) ar >> m_order;
  }
  IEngineServices* engine = GetEngine();
  // Read outside a collecting load: placed after the receivers a View output numbered already.
  if (engine && !engine->IsCollectingRelinks())
    m_order = static_cast<uint16_t>(std::min<int>(m_order + kOrderBump, 0xFFFF));
}

// --- Removal and re-insertion -----------------------------------------------------------------------

void CInstWirelessIn::DetachLinks() {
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
  const std::vector<CInstWirelessOut*> sources = m_sources;
  for (CInstWirelessOut* output : sources) output->RemoveReceiver(this);
}

void CInstWirelessIn::OnInsert() {
  CInst::OnInsert();
  const std::vector<CInstWirelessOut*> sources = m_sources;
  for (CInstWirelessOut* output : sources) output->InsertReceiverIfMatches(this, m_order);
}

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
  return i == WirelessInPins::Out::kReceived ? GetConnectorTypeDisplayOrder() : ConnectorTypeList();
}

Gdiplus::RectF CInstWirelessIn::GetLabelRect(Gdiplus::PointF point) {
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  return Gdiplus::RectF(point.X - 1.0f, point.Y - 1.5f, width - 1.0f, 2.0f);
}

bool CInstWirelessIn::IsFloatStreamOutput() {
  return (m_flags & BF_GenericStream) || (!(m_flags & BF_FixedType) && WirelessInGroup(GetKeyType(), CTG_FloatStreams));
}

void CInstWirelessIn::SetInOutTypeOnFirstSource(TriggerId id) {
  if (GetKeyType() != CT_Stream || m_sources.empty()) return;
  if (CConnectorIn* in = SourceIn(0)) in->R2L_SetInOutType(id, CT_Stream);
}

void CInstWirelessIn::SetOutputDataType(int i, int type) {
  CConnectorOut* out = Out();
  m_flags = WirelessFlagsFor(type);
  if ((type == CT_Stream || type == CT_StreamBoolean || type == CT_StreamDouble) && out)
    out->L2R_ReLink2(NewTriggerId());
  if (type == CT_Template && i == WirelessInPins::Out::kReceived && out) {
    const int inner = out->L2R_GetTemplateType(NewTriggerId());
    if (inner != 0) type = inner;
  }
  CInst::SetOutputDataType(i, type);
  if (type == CT_Stream && i == WirelessInPins::Out::kReceived && out) {
    out->L2R_ReLink2(NewTriggerId());
    SetInOutTypeOnFirstSource(NewTriggerId());
  }
}

void CInstWirelessIn::UpdateOutputType(int) {
  CConnectorOut* out = Out();
  if (!out) return;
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
  const bool loose = !(m_flags & BF_FixedType) || (m_flags & BF_GenericStream);
  if (c == CT_Stream || (WirelessInGroup(c, CTG_PolyMonoFloat) && loose)) {
    if (type == CT_None) return;
  } else if (c == CT_StreamBoolean || (WirelessInGroup(c, CTG_PolyMonoBoolean) && loose)) {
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
  const std::vector<CInstWirelessOut*> sources = m_sources;
  for (CInstWirelessOut* output : sources) output->R2L_SetInOutType(id, type, WirelessOutPins::In::kSent);
}

void CInstWirelessIn::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  DrawWirelessSymbol(g, origin, scale, false, !m_sources.empty());
}

// --- Values: one source passes, several merge as an input connector merges its links ---------------

bool CInstWirelessIn::R2L_GetBoolean(TriggerId id, int) {
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k); in && in->GetBoolean(id)) return true;
  return false;
}

int32_t CInstWirelessIn::R2L_GetInt(TriggerId id, int) {
  int32_t sum = 0;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) sum = WirelessAddWrapping(sum, in->GetInt(id));
  return sum;
}

float CInstWirelessIn::R2L_GetFloat(TriggerId id, int) {
  float sum = 0.0f;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) sum = k == 0 ? in->GetFloat(id) : sum + in->GetFloat(id);
  return sum;
}

CString CInstWirelessIn::R2L_GetString(TriggerId id, int) {
  if (m_sources.size() == 1) {
    CConnectorIn* in = SourceIn(0);
    return in ? in->GetString(id) : CString();
  }
  CString text;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) text += in->GetString(id);
  return text;
}

float CInstWirelessIn::R2L_BusGetFloat(const CString& name, TriggerId id, int) {
  float sum = 0.0f;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) sum = k == 0 ? in->R2L_BusGetFloat(name, id) : sum + in->R2L_BusGetFloat(name, id);
  return sum;
}

int32_t CInstWirelessIn::R2L_BusGetInt(const CString& name, TriggerId id, int) {
  int32_t sum = 0;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) sum = WirelessAddWrapping(sum, in->R2L_BusGetInt(name, id));
  return sum;
}

CString CInstWirelessIn::R2L_BusGetString(const CString& name, TriggerId id, int) {
  CString text;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) text += in->R2L_BusGetString(name, id);
  return text;
}

// Arrays: one source passes its own; several merge into the record's array.
#define TW_MERGE_ARRAY(Type, field, call)                           \
  if (m_sources.empty()) return nullptr;                            \
  if (m_sources.size() == 1) {                                      \
    CConnectorIn* in = SourceIn(0);                                 \
    return in ? in->call : nullptr;                                 \
  }                                                                 \
  std::vector<Type*> arrays;                                        \
  for (size_t k = 0; k < m_sources.size(); ++k) {                   \
    CConnectorIn* in = SourceIn(k);                                 \
    arrays.push_back(in ? in->call : nullptr);                      \
  }                                                                 \
  return WirelessMergeInto(Merge().field, arrays);

FloatArray* CInstWirelessIn::R2L_GetFloatArray(TriggerId id, int) { TW_MERGE_ARRAY(FloatArray, floats, GetFloatArray(id)) }
IntArray* CInstWirelessIn::R2L_GetIntArray(TriggerId id, int) { TW_MERGE_ARRAY(IntArray, ints, GetIntArray(id)) }
StringArray* CInstWirelessIn::R2L_GetStringArray(TriggerId id, int) { TW_MERGE_ARRAY(StringArray, strings, GetStringArray(id)) }
FloatArray* CInstWirelessIn::R2L_BusGetFloatArray(const CString& name, TriggerId id, int) {
  TW_MERGE_ARRAY(FloatArray, floats, R2L_BusGetFloatArray(name, id))
}
IntArray* CInstWirelessIn::R2L_BusGetIntArray(const CString& name, TriggerId id, int) {
  TW_MERGE_ARRAY(IntArray, ints, R2L_BusGetIntArray(name, id))
}
StringArray* CInstWirelessIn::R2L_BusGetStringArray(const CString& name, TriggerId id, int) {
  TW_MERGE_ARRAY(StringArray, strings, R2L_BusGetStringArray(name, id))
}

#undef TW_MERGE_ARRAY

CWndArea* CInstWirelessIn::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  IEngineServices* engine = GetEngine();
  CWndArea* first = nullptr;
  for (size_t k = 0; k < m_sources.size(); ++k) {
    CConnectorIn* in = SourceIn(k);
    CWndArea* area = in ? in->R2L_GetWndArea(id, rect, scale) : nullptr;
    if (!area) continue;
    if (m_sources.size() == 1) return area;
    if (engine && engine->IsCurrentWindowArea(area)) return area;
    if (!first) first = area;
  }
  return first;
}

// Passed to every source in order.
#define TW_EACH_SOURCE(call)                        \
  for (size_t k = 0; k < m_sources.size(); ++k) {   \
    if (CConnectorIn* in = SourceIn(k)) in->call;   \
  }

void CInstWirelessIn::R2L_CaptureMouse(TriggerId id, CLink*, int) { TW_EACH_SOURCE(R2L_CaptureMouse(id)) }
void CInstWirelessIn::R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int) {
  TW_EACH_SOURCE(R2L_BusSetInOutType(name, id, type))
}
void CInstWirelessIn::R2L_RedrawView(TriggerId id, int) { TW_EACH_SOURCE(R2L_RedrawView(id)) }
void CInstWirelessIn::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) { TW_EACH_SOURCE(R2L_RedrawViewArea(id, area)) }
void CInstWirelessIn::R2L_PresetFloatAutomation(int32_t index, float value, int) {
  TW_EACH_SOURCE(R2L_PresetFloatAutomation(index, value))
}
void CInstWirelessIn::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int) {
  TW_EACH_SOURCE(R2L_PresetFloatAutomationRecording(index, flag))
}
void CInstWirelessIn::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int) {
  TW_EACH_SOURCE(R2L_BusInitSound(name, id, context))
}

#undef TW_EACH_SOURCE

int32_t CInstWirelessIn::R2L_ReleaseMouse(TriggerId id, int) {
  int32_t result = 0;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) result = in->R2L_ReleaseMouse(id);
  return result;
}

// Answered by the first source only.
#define TW_FIRST_SOURCE(neutral, call) \
  CConnectorIn* in = SourceIn(0);      \
  return in ? in->call : neutral;

AreaValue* CInstWirelessIn::R2L_GetArea(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetArea(id)) }
Gdiplus::StringFormat* CInstWirelessIn::R2L_GetStringFormat(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetStringFormat(id)) }
ARGBValue* CInstWirelessIn::R2L_GetColor(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, GetColor(id)) }
Gdiplus::ColorMatrix* CInstWirelessIn::R2L_GetColorMatrix(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetColorMatrix(id)) }
Gdiplus::Pen* CInstWirelessIn::R2L_GetPen(TriggerId id, float scale, int) { TW_FIRST_SOURCE(nullptr, R2L_GetPen(id, scale)) }
Gdiplus::Font* CInstWirelessIn::R2L_GetFont(TriggerId id, float scale, int) { TW_FIRST_SOURCE(nullptr, R2L_GetFont(id, scale)) }
Gdiplus::Bitmap* CInstWirelessIn::R2L_GetBitmap(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, GetBitmap(id)) }
CMemBlock* CInstWirelessIn::R2L_GetMem(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetMem(id)) }
BitmapArray* CInstWirelessIn::R2L_GetBitmapArray(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetBitmapArray(id)) }
MemArray* CInstWirelessIn::R2L_GetMemArray(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetMemArray(id)) }
AreaValue* CInstWirelessIn::R2L_BusGetArea(const CString& name, TriggerId id, int) {
  TW_FIRST_SOURCE(nullptr, R2L_BusGetArea(name, id))
}
ARGBValue* CInstWirelessIn::R2L_BusGetColor(const CString& name, TriggerId id, int) {
  TW_FIRST_SOURCE(nullptr, R2L_BusGetColor(name, id))
}
Gdiplus::ColorMatrix* CInstWirelessIn::R2L_BusGetColorMatrix(const CString& name, TriggerId id, int) {
  TW_FIRST_SOURCE(nullptr, R2L_BusGetColorMatrix(name, id))
}
Gdiplus::Pen* CInstWirelessIn::R2L_BusGetPen(const CString& name, TriggerId id, float scale, int) {
  TW_FIRST_SOURCE(nullptr, R2L_BusGetPen(name, id, scale))
}
CInstCustom* CInstWirelessIn::R2L_GetInstCustom(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetInstCustom(id)) }
Gdiplus::RectF* CInstWirelessIn::R2L_GetViewArea(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetViewArea(id)) }
CInstModuleGui* CInstWirelessIn::R2L_GetView(TriggerId id, int) { TW_FIRST_SOURCE(nullptr, R2L_GetView(id)) }

#undef TW_FIRST_SOURCE

void CInstWirelessIn::R2L_BusGetNames(TriggerId id, BusNameList* names, int) {
  if (CConnectorIn* in = SourceIn(0)) in->R2L_BusGetNames(id, names);
}

void CInstWirelessIn::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  if (CConnectorIn* in = SourceIn(0)) in->R2L_BusGetPolyStreamEndPoints(name, passId, set);
}

// --- Stream passes: several sources mix into the input's own 16-byte slot ----------------------------

bool CInstWirelessIn::StreamPassesApply() {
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
  if (merge.lastAllocateId == id) return;
  merge.lastAllocateId = id;
  merge.mixSlotOffset = *nextOffset;
  *nextOffset += 16;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_AllocateOffsets(id, nextOffset);
}

void CInstWirelessIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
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
  return m_pMerge ? m_pMerge->mixSlotOffset : 0;
}

void CInstWirelessIn::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (stage < 0 || stage > 3 || !StreamPassesApply() || m_sources.empty()) return;
  if (m_sources.size() == 1) {
    if (CConnectorIn* in = SourceIn(0)) in->R2L_Compile(id, stage, code, codeSize);
    return;
  }
  MergeRecord& merge = Merge();
  if (merge.lastCompileIds[stage] == id) return;
  merge.lastCompileIds[stage] = id;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_Compile(id, stage, code, codeSize);
  IStreamSnippets* snippets = GetStreamSnippets();
  if (!snippets) return;
  const int t = GetKeyType();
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
  if (bus.lastAllocateId == id) return;
  bus.lastAllocateId = id;
  BusNameList names;
  for (size_t k = 0; k < m_sources.size(); ++k) {
    CConnectorIn* in = SourceIn(k);
    if (!in) continue;
    in->R2L_AllocateOffsets2(name, id, nextOffset);
    in->R2L_BusGetNames(id, &names);
  }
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
  if (bus.lastName == name && bus.lastInitId == id) return;
  bus.lastName = name;
  bus.lastInitId = id;
  for (size_t k = 0; k < m_sources.size(); ++k)
    if (CConnectorIn* in = SourceIn(k)) in->R2L_BusInitData(name, id, process);
}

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
  const int t = out ? out->L2R_BusGetInputType(name, id) : CT_None;
  BusRecord& bus = Bus();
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
