/*
 * Mixes streams by a text of routes: for each routed destination it emits SSE code that adds up
 * the slots of its sources and stores the sum in the output's own slot. The text on the routing
 * input is parsed into two mirrored tables, m_bySource and m_byDestination, which drawing,
 * compiling, sound initialisation and relinking read. Pins come and go with their links and share
 * one stream type. Offsets must be allocated before code is compiled, and the passes guarded by
 * UpdateIfChanged do their work once even when several outputs pull on the matrix.
 */
#include "values/routing/InstModMatrix.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/support/SoundContext.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "values/support/GrowingBody.h"
#include "values/any/InstAllBase.h"
#include "values/support/RoutingText.h"

namespace mod_matrix_detail {
// Pin i sits at pin y 2i + 3; the sheet's pin grid ends at 1020 units.
constexpr int kMaxPins = (1020 - 3) / 2 + 1;
constexpr int16_t kOutputPinX = 6;
// One slot holds four 32-bit lanes. 16 bytes is also the alignment that movaps and addps demand of
// a memory operand, so the first offset handed in needs to be a multiple of 16.
constexpr int32_t kSlotSize = 16;
bool IsRealType(int type) { return type != CT_Template && type != CT_None; }
bool InGroup(int type, unsigned group) { return ConnectorTypeInGroup(static_cast<unsigned>(type), group); }
// Float and boolean streams: four single-precision lanes in a 16-byte slot.
bool IsMixable(int type) { return InGroup(type, CTG_FloatStreams) || InGroup(type, CTG_BooleanStreams); }
// One SSE instruction on [rbp + disp32] (ebp in 32-bit code): 0F op 85 disp32.
void EmitRbpForm(uint8_t op, int32_t offset, uint8_t* code, int32_t* codeSize) {
  // Without a buffer only the size is counted, so a measuring pass and a writing pass must take
  // the same branches.
  if (code) {
    uint8_t* p = code + *codeSize;
    p[0] = 0x0F;
    p[1] = op;
    p[2] = 0x85;  // mod 10, reg xmm0, r/m rbp
    // The offset goes out low byte first: a load from 288 (0x120) is 0F 28 85 20 01 00 00. The
    // unsigned cast keeps negative offsets in two's complement.
    for (int k = 0; k < 4; ++k) p[3 + k] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * k));
  }
  *codeSize += 7;
}
constexpr uint8_t kMovapsLoad = 0x28;   // movaps xmm0, [rbp+disp32]
constexpr uint8_t kAddps = 0x58;        // addps xmm0, [rbp+disp32]
constexpr uint8_t kMovapsStore = 0x29;  // movaps [rbp+disp32], xmm0
}  // namespace mod_matrix_detail

namespace mmd = mod_matrix_detail;

CInstModMatrix::CInstModMatrix(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(541, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_matrixType(CT_Template),
      m_pinType(CT_Template),
      m_storedType(CT_Template) {}

CInstModMatrix::~CInstModMatrix() = default;

bool CInstModMatrix::IsStream() const { return mmd::InGroup(m_matrixType, CTG_AllStreams); }

// --- Routes --------------------------------------------------------------------------------------

void CInstModMatrix::ResetMatrixRoutes() {
  m_bySource.assign(static_cast<size_t>(SourceCount()), {});
  m_byDestination.assign(static_cast<size_t>(DestinationCount()), {});
  // Freshly cleared tables count as unread, so DrawBody or R2L_Compile parses again before using
  // them.
  m_routesDirty = true;
}

// The pieces are read in pairs of source and destination. Pieces 0, 2, 1, 2 give m_bySource[0] =
// {2}, m_bySource[1] = {2} and m_byDestination[2] = {0, 1}. An odd piece at the end is ignored,
// and so is a pair outside the present pins. A pair given twice is kept twice, so that source is
// added twice and comes out at double level.
void CInstModMatrix::ParseMatrixRoutes(const CString& text) {
  ResetMatrixRoutes();
  std::vector<CString> pieces;
  SplitRoutingText(text, pieces);
  for (size_t k = 0; k + 1 < pieces.size(); k += 2) {
    const int32_t s = ParseInt32Saturated(pieces[k]);
    const int32_t d = ParseInt32Saturated(pieces[k + 1]);
    if (s < 0 || s >= SourceCount() || d < 0 || d >= DestinationCount()) continue;
    m_bySource[static_cast<size_t>(s)].push_back(d);
    m_byDestination[static_cast<size_t>(d)].push_back(s);
  }
  m_routesDirty = false;
}

bool CInstModMatrix::ReadMatrixRoutes(TriggerId id) {
  CConnectorIn* in = GetInput(ModMatrixPins::In::kRouting);
  const CString text = in ? in->GetString(id) : CString();
  // Parsing comes before the comparison because the tables depend on the pin counts as well as the
  // text: a route dropped for want of a pin takes effect once that pin exists. The result tells
  // only whether the text changed.
  ParseMatrixRoutes(text);
  if (text == m_text) return false;
  m_text = text;
  IEngineServices* engine = GetEngine();
  if (engine && IsInCurrentModule()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
  return true;
}

// --- Pins and types ------------------------------------------------------------------------------

CRouterPins::List<CConnectorIn> CInstModMatrix::MatrixInputs() { return {Inputs(), this, 0}; }
CRouterPins::List<CConnectorOut> CInstModMatrix::MatrixOutputs() { return {Outputs(), this, mmd::kOutputPinX}; }

namespace mod_matrix_detail {
// One side of SyncMatrixPins: relinked spares come back with the pin type, then one free Template
// pin follows a linked last pin (from the spares when there are any).
void SyncSide(CRouterPins::Side& side, CRouterPins& pins, int typeForPins, bool forced) {
  if (side.Count() == 0) return;
  if (!pins.HasSpares()) {
    CRouterPins::GrowPastLast(side, typeForPins, forced, kMaxPins);
    return;
  }
  pins.Restore(side, forced ? pins.SpareCount() : pins.ReachOfLinkedSpares(), typeForPins);
  if ((forced || side.Last()->HasLinks()) && pins.HasSpares()) pins.Restore(side, CT_Template);
}
}  // namespace mod_matrix_detail

void CInstModMatrix::SyncMatrixPins(bool forced) {
  auto inputs = MatrixInputs();
  auto outputs = MatrixOutputs();
  mmd::SyncSide(inputs, m_spareInputs, m_pinType, forced);
  mmd::SyncSide(outputs, m_spareOutputs, m_pinType, forced);
}

void CInstModMatrix::TrimMatrixPins() {
  auto inputs = MatrixInputs();
  auto outputs = MatrixOutputs();
  m_spareInputs.TrimUnlinkedTail(inputs, 3);
  m_spareOutputs.TrimUnlinkedTail(outputs, 2);
}

void CInstModMatrix::ApplyMatrixTypes() {
  // Only float and boolean streams mix; any other real type becomes Stream.
  if (mmd::IsRealType(m_matrixType) && !mmd::IsMixable(m_matrixType)) m_matrixType = m_pinType = CT_Stream;
  // m_pinType can be real while m_matrixType is still Template, after UpdateOutputType took it
  // from a consumer, so it is checked by itself.
  if (mmd::IsRealType(m_pinType) && !mmd::IsMixable(m_pinType)) m_pinType = CT_Stream;
  for (int k = ModMatrixPins::In::kFirstSource; k < GetInputCount(); ++k)
    GetInputs()[static_cast<size_t>(k)]->SetDataType(m_pinType);
  for (CConnectorOut* out : GetOutputs()) {
    out->SetDataType(m_matrixType);
    out->SetPinOffset(mmd::kOutputPinX, out->GetPinY());
  }
}

void CInstModMatrix::SetMatrixType(TriggerId id, int type) {
  // Both loops stop one short so that the free last pin on each side keeps its own type. The need
  // is also passed upstream through each source, because the producers have to deliver the new
  // type.
  for (int k = ModMatrixPins::In::kFirstSource; k + 1 < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(k)];
    in->SetDataType(type);
    in->R2L_SetInOutType(id, type);
  }
  for (int k = 0; k + 1 < GetOutputCount(); ++k) GetOutputs()[static_cast<size_t>(k)]->SetDataType(type);
  m_matrixType = m_pinType = type;
}

void CInstModMatrix::ReleaseTypesWhenEmpty() {
  // Only the routing input, one source and one destination are left, and neither stream pin is
  // linked: the type is dropped, so the next link can settle a different one.
  if (GetInputCount() == 2 && GetOutputCount() == 1 && !GetInputs()[1]->HasLinks() && !GetOutputs()[0]->HasLinks()) {
    m_matrixType = m_pinType = CT_Template;
    ApplyMatrixTypes();
  }
}

void CInstModMatrix::UpdateInputType(int i) {
  SyncMatrixPins(false);
  CConnectorIn* routing = GetInput(ModMatrixPins::In::kRouting);
  if (i == ModMatrixPins::In::kRouting && !(routing && routing->HasLinks())) ResetMatrixRoutes();
  const int t = i >= 0 && i < GetInputCount() ? GetInputs()[static_cast<size_t>(i)]->GetSourceDataType() : CT_Template;
  if (m_matrixType == CT_Template && mmd::IsRealType(t)) m_matrixType = m_pinType = t;
  if (t == CT_Template && GetInputCount() >= 3) m_matrixType = m_pinType = m_storedType;
  ApplyMatrixTypes();
  TrimMatrixPins();
  ReleaseTypesWhenEmpty();
  ReadMatrixRoutes(NewTriggerId());
}

void CInstModMatrix::UpdateOutputType(int i) {
  SyncMatrixPins(false);
  const int t = i >= 0 && i < GetOutputCount() ? GetOutputs()[static_cast<size_t>(i)]->L2R_GetTemplateType(NewTriggerId())
                                              : CT_Template;
  // A consumer settles only m_pinType. m_matrixType, on which IsStream depends, is left as it is,
  // so a consumer alone doesn't make the matrix a stream.
  if (m_pinType == CT_Template && mmd::IsRealType(t)) m_pinType = t;
  ApplyMatrixTypes();
  TrimMatrixPins();
  ReleaseTypesWhenEmpty();
  ReadMatrixRoutes(NewTriggerId());
}

CConnectorIn* CInstModMatrix::GetInputAt(int16_t i) {
  if (i < 0 || i >= mmd::kMaxPins - 1) return GetInput(i);
  // The pin asked for must not be the free last one, so growth goes on until there are at least i
  // + 2 inputs: i = 4 needs 6. Each round syncs both sides; without the count check the loop would
  // never end once no pin can be added.
  while (i >= GetInputCount() - 1) {
    const int before = GetInputCount();
    SyncMatrixPins(true);
    if (GetInputCount() == before) break;  // at the grid's end
  }
  return GetInput(i);
}

CConnectorOut* CInstModMatrix::GetOutputAt(int16_t i) {
  // The bound leaves room for the free pin: index 507 needs 509 pins, and kMaxPins is (1020 - 3) /
  // 2 + 1 = 509.
  if (i < 0 || i >= mmd::kMaxPins - 1) return CInst::GetOutputAt(i);
  while (i >= GetOutputCount() - 1) {
    const int before = GetOutputCount();
    SyncMatrixPins(true);
    if (GetOutputCount() == before) break;  // at the grid's end
  }
  return CInst::GetOutputAt(i);
}

ConnectorTypeList CInstModMatrix::GetAllowedInputTypes(int i) {
  if (i == ModMatrixPins::In::kRouting) return {};
  return {CT_Poly, CT_Mono, CT_Mono4, CT_Stream, CT_PolyBoolean, CT_MonoBoolean, CT_StreamBoolean};
}

// Input 0 is the routing text, which has no stream types, so output 0 asks as input 1.
ConnectorTypeList CInstModMatrix::GetAllowedOutputTypes(int i) { return GetAllowedInputTypes(i + 1); }

// --- Storage and drawing -------------------------------------------------------------------------

void CInstModMatrix::SaveState(CArchive& ar) {
  ar << static_cast<int32_t>(m_pinType) << static_cast<int32_t>(SourceCount()) << static_cast<int32_t>(DestinationCount())
     << m_text;
}

void CInstModMatrix::LoadState(CArchive& ar, int) {
  int32_t type = CT_Template, inputs = 0, outputs = 0;
  ar >> type >> inputs >> outputs;
  // Pins beyond the sheet's grid: refused before any connector is made.
  inputs = CRouterPins::CheckedCount(inputs, mmd::kMaxPins - 2);
  outputs = CRouterPins::CheckedCount(outputs, mmd::kMaxPins - 1);
  CString text;
  ar >> text;
  // m_storedType stays behind as the fallback for UpdateInputType when an input reports no source
  // type and there are at least three inputs.
  m_matrixType = m_pinType = m_storedType = type;
  m_text = text;
  auto sources = MatrixInputs();
  auto destinations = MatrixOutputs();
  for (int32_t k = 0; k < inputs; ++k) sources.AppendNew(CT_Template);
  while (GetOutputCount() < outputs + 1) destinations.AppendNew(CT_Template);
  // A new matrix shows one destination before its free output: a record without destinations
  // leaves the free output alone.
  while (GetOutputCount() > outputs + 1) m_spareOutputs.Park(destinations);
  ApplyMatrixTypes();
  if (GetInputCount() > 0) GetInputs().back()->SetDataType(CT_Template);
  if (GetOutputCount() > 0) GetOutputs().back()->SetDataType(CT_Template);
  ParseMatrixRoutes(m_text);
}

Gdiplus::RectF CInstModMatrix::GetRect(float scale) {
  return GrowingRect(GetX(), GetY(), std::max({GetInputCount() + 1, GetOutputCount() + 1, 3}), scale);
}

Gdiplus::RectF CInstModMatrix::GetLabelRect(Gdiplus::PointF p) { return Gdiplus::RectF(p.X, p.Y - 1.5f, 8.0f, 2.0f); }

void CInstModMatrix::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The body covers the taller side: 4 inputs and 3 outputs give 2 * 4 + 3 = 11 units.
  SetGrowingBody(GetSymbol(), 6.0f, 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

void CInstModMatrix::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (m_routesDirty) ReadMatrixRoutes(NewTriggerId());
  if (!g || GetOutputCount() == 0) return;
  Gdiplus::Pen pen(Gdiplus::Color(GetOutputs()[0]->GetTypeColour(0.0f)), 0.4f * scale);
  // The origin is in grid units like the pin positions: both scale together.
  for (size_t s = 0; s < m_bySource.size(); ++s)
    for (int d : m_bySource[s])
      g->DrawLine(&pen, origin.X * scale, (origin.Y + 2.0f * static_cast<float>(s) + 5.0f) * scale,
                  (origin.X + 6.0f) * scale, (origin.Y + 2.0f * static_cast<float>(d) + 3.0f) * scale);
}

// --- Routing changes -----------------------------------------------------------------------------

void CInstModMatrix::L2R_TriggerId(TriggerId id, int i) {
  if (i != ModMatrixPins::In::kRouting) return;
  if (!ReadMatrixRoutes(id)) return;
  IEngineServices* engine = GetEngine();
  // Before the first allocation the outputs have no slots to announce, so a new text only updates
  // the tables.
  if (!engine || !m_offsetsAllocated || engine->IsCompileHeld() || !IsStream()) return;
  for (CConnectorOut* out : GetOutputs()) {
    out->L2R_OffsetChange(id, this);
    CSingleLock lock(&AudioLock(), true);
    out->L2R_ReLink(id);
  }
}

void CInstModMatrix::R2L_SetInOutType(TriggerId id, int type, int) {
  // The change is accepted only inside one family: a float matrix can become another float stream
  // type and a boolean one another boolean type, but a float matrix ignores a request for
  // booleans. The id check ends a request that comes back round, since SetMatrixType passes it on
  // upstream.
  if (!UpdateIfChanged(id, m_inOutTypeId) || GetOutputCount() == 0) return;
  const int current = GetOutputs()[0]->GetDataType();
  const bool floats = mmd::InGroup(current, CTG_FloatStreams) && mmd::InGroup(type, CTG_FloatStreams);
  const bool booleans = mmd::InGroup(current, CTG_BooleanStreams) && mmd::InGroup(type, CTG_BooleanStreams);
  if (floats || booleans) SetMatrixType(id, type);
}

// --- Stream passes -------------------------------------------------------------------------------

void CInstModMatrix::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (!IsStream() || !nextOffset || !UpdateIfChanged(id, m_allocateId)) return;
  m_outputOffsets.clear();
  for (int k = 0; k < GetOutputCount(); ++k) {
    // With *nextOffset at 64, three outputs get 64, 80 and 96, and the sources allocate from 112.
    // R2L_GetOffset and R2L_Compile rely on the offsets recorded here.
    m_outputOffsets.push_back(*nextOffset);
    *nextOffset += mmd::kSlotSize;
  }
  for (int k = ModMatrixPins::In::kFirstSource; k < GetInputCount(); ++k)
    GetInputs()[static_cast<size_t>(k)]->R2L_AllocateOffsets(id, nextOffset);
  m_offsetsAllocated = true;
}

int32_t CInstModMatrix::R2L_GetOffset(TriggerId, int i) {
  return i >= 0 && i < static_cast<int>(m_outputOffsets.size()) ? m_outputOffsets[static_cast<size_t>(i)] : 0;
}

void CInstModMatrix::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  // Each stage has its own stored id, so the first output to pull in a stage emits the code for
  // all destinations and the later ones add nothing.
  if (!IsStream() || !codeSize || stage < 0 || stage > 3 || !UpdateIfChanged(id, m_compileIds[stage])) return;
  if (m_routesDirty) ParseMatrixRoutes(m_text);
  // Sources compile first, since the mix reads the slots they fill. A source without routes emits
  // no code. Input 0 is the routing text, hence s + 1.
  for (size_t s = 0; s < m_bySource.size(); ++s)
    if (!m_bySource[s].empty()) GetInputs()[s + 1]->R2L_Compile(id, stage, code, codeSize);
  bool cleared = false;
  for (size_t d = 0; d < m_byDestination.size(); ++d) {
    const int32_t target = R2L_GetOffset(id, static_cast<int>(d));
    const std::vector<int>& sources = m_byDestination[d];
    if (sources.empty()) {
      // Unrouted destinations read silence: in stage 1, a cleared xmm0 (xorps xmm0, xmm0) stored.
      if (stage != 1) continue;
      // Neighbouring unrouted destinations share one cleared register: the first costs 3 + 7 = 10
      // bytes, the next only 7.
      if (!cleared) {
        if (code) {
          code[*codeSize] = 0x0F;
          code[*codeSize + 1] = 0x57;
          code[*codeSize + 2] = 0xC0;
        }
        *codeSize += 3;
        cleared = true;
      }
      mmd::EmitRbpForm(mmd::kMovapsStore, target, code, codeSize);
      continue;
    }
    // The first source is loaded and the others are added: two sources make load, add and store, 3
    // * 7 = 21 bytes.
    for (size_t k = 0; k < sources.size(); ++k) {
      const int32_t source = GetInputs()[static_cast<size_t>(sources[k]) + 1]->GetOffset(id);
      mmd::EmitRbpForm(k == 0 ? mmd::kMovapsLoad : mmd::kAddps, source, code, codeSize);
    }
    mmd::EmitRbpForm(mmd::kMovapsStore, target, code, codeSize);
    cleared = false;  // xmm0 now holds a mix
  }
}

void CInstModMatrix::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  if (!IsStream() || !UpdateIfChanged(id, m_initDataId)) return;
  for (int k = ModMatrixPins::In::kFirstSource; k + 1 < GetInputCount(); ++k)
    GetInputs()[static_cast<size_t>(k)]->R2L_InitData(id, process);
}

void CInstModMatrix::R2L_InitSound(TriggerId id, CSoundContext* context, int i) {
  if (!IsStream()) return;
  const std::vector<int>* routed =
      i >= 0 && static_cast<size_t>(i) < m_byDestination.size() ? &m_byDestination[static_cast<size_t>(i)] : nullptr;
  for (int k = ModMatrixPins::In::kFirstSource; k + 1 < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(k)];
    const int source = k - ModMatrixPins::In::kFirstSource;
    if (routed && std::find(routed->begin(), routed->end(), source) != routed->end()) {
      in->R2L_InitSound(id, context);
      continue;
    }
    // A source not routed to this destination takes part only in the pass for every source, and
    // never lets envelopes register.
    if (OnlyRoutedSources(context)) continue;
    CSoundContextUnrouted unrouted(context);
    in->R2L_InitSound(id, context);
  }
}

void CInstModMatrix::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  // Both directions lead into one walk over the sources and outputs; the shared pass id ends it
  // when a neighbour calls back.
  L2R_GetPolyStreamEndPoints(passId, set, i);
}

void CInstModMatrix::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (!IsStream() || !UpdateIfChanged(passId, m_polyPassId)) return;
  for (int k = ModMatrixPins::In::kFirstSource; k < GetInputCount(); ++k)
    GetInputs()[static_cast<size_t>(k)]->R2L_GetPolyStreamEndPoints(passId, set);
  for (CConnectorOut* out : GetOutputs()) out->L2R_GetPolyStreamEndPoints(passId, set);
}

void CInstModMatrix::L2R_ReLink(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_relinkId)) return;
  for (size_t d = 0; d < m_byDestination.size() && d < GetOutputs().size(); ++d) {
    // An unrouted destination carries constant silence, so a relink coming from a source has
    // nothing to pass on to it.
    if (m_byDestination[d].empty()) continue;
    GetOutputs()[d]->L2R_OffsetChange(id, this);
    GetOutputs()[d]->L2R_ReLink(id);
  }
}

bool CInstModMatrix::L2R_StreamIsActive(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_streamActiveId)) return m_streamActive;
  // Cleared before the walk so that a call coming back round in the same pass reads false, not the
  // answer of the pass before.
  m_streamActive = false;
  for (CConnectorOut* out : GetOutputs())
    if (out->L2R_StreamIsActive(id)) {
      m_streamActive = true;
      break;
    }
  return m_streamActive;
}
