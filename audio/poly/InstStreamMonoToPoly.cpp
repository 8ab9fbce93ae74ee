/*
 * Carries a mono value into poly code through four floats owned by the object. One code block,
 * emitted through the end-point methods, writes them, and a second, emitted through the R2L
 * methods, reads them. Both blocks have the address of the same array bound in, so the object must
 * stay where it is while either can run. Each pass stores its id and ignores a repeat, so a pass
 * that measures code and a pass that writes it need different ids.
 */
#include "audio/poly/InstStreamMonoToPoly.h"

#include "asm/code/AsmMem.h"
#include "asm/run/SnippetCache.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/Locks.h"

// Lane 0 of the mono input into all four floats of the value block; every voice copies them.
const char* const CInstStreamMonoToPoly::kMonoText =
    "__const p_value;streamin in;"
    "x86_32;movaps xmm0,in;shufps xmm0,xmm0,0;movaps [p_value],xmm0;"
    "x86_64;mov rax,p_value;movaps xmm0,in;shufps xmm0,xmm0,0;movaps [rax],xmm0;"
    "x86;";
// The reader takes the whole aligned block with one movaps, so the value array must keep its
// 16-byte alignment.
const char* const CInstStreamMonoToPoly::kPolyText =
    "__const p_value;streamout out;"
    "x86_32;movaps xmm0,[p_value];movaps out,xmm0;"
    "x86_64;mov rax,p_value;movaps xmm0,[rax];movaps out,xmm0;"
    "x86;";

namespace {
// Assembles the text only when nothing is cached under the key. The caller gets a clone because
// each instance binds its own p_value, which must not reach the cached block. Null if assembly
// gives nothing.
CAsmMem* CachedClone(const char* key, const char* text) {
  CAsmMem* cached = FindCachedCode(key, false);
  if (!cached) cached = AssembleAndCache(key, text);
  return cached ? cached->Clone() : nullptr;
}
}  // namespace

CInstStreamMonoToPoly::CInstStreamMonoToPoly(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IStreamEndPoint(synth) {
  if (synth) {
    // The lock covers the cloning and the binding of both blocks. Without a synth neither block is
    // made, and the methods below test for that.
    CSingleLock lock(&AudioLock(), true);
    m_mono = CachedClone("CInstStreamMonoToPolyM", kMonoText);
    m_poly = CachedClone("CInstStreamMonoToPolyP", kPolyText);
    const int64_t address = static_cast<int64_t>(reinterpret_cast<uintptr_t>(m_value));
    if (m_mono) m_mono->BindSymbol("p_value", address);
    if (m_poly) m_poly->BindSymbol("p_value", address);
  }
  Register();
  AddToModuleNotifyList();
}

CInstStreamMonoToPoly::~CInstStreamMonoToPoly() {
  Unregister();
  // Users are detached before the block is deleted, so none is left attached to freed code.
  for (CAsmMem* block : {m_mono, m_poly}) {
    if (!block) continue;
    block->DetachAllUsers();
    delete block;
  }
}

// Registration ends before the links go and, in ReattachLinks, returns only after they are back,
// so a registered end point has its links. OnRemove and OnInsert keep the same order.
void CInstStreamMonoToPoly::DetachLinks() {
  Unregister();
  CInst::DetachLinks();
}

void CInstStreamMonoToPoly::ReattachLinks() {
  CInst::ReattachLinks();
  Register();
}

void CInstStreamMonoToPoly::OnRemove() {
  Unregister();
  CInst::OnRemove();
}

void CInstStreamMonoToPoly::OnInsert() {
  CInst::OnInsert();
  Register();
}

// Points the mono code's operand at the place where the input's source has put its value.
void CInstStreamMonoToPoly::BindInput(TriggerId id) {
  if (m_mono && !GetInputs().empty())
    m_mono->SetVarAddress("in", GetInputs()[MonoToPolyPins::In::kMono]->GetOffset(id));
}

void CInstStreamMonoToPoly::EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) {
  if (stamp == m_endOffsetId || GetInputs().empty()) return;
  m_endOffsetId = stamp;
  // The source must allocate before BindInput asks for its offset.
  GetInputs()[MonoToPolyPins::In::kMono]->R2L_AllocateOffsets(stamp, dataSize);
  BindInput(stamp);
}

// Upstream code is emitted first so that the input is computed before this block stores it. With a
// null buffer only the size is added; otherwise codeSize is also the write position.
void CInstStreamMonoToPoly::EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) {
  if (index < 0 || index > 3 || stamp == m_endCompileIds[index] || GetInputs().empty()) return;
  m_endCompileIds[index] = stamp;
  GetInputs()[MonoToPolyPins::In::kMono]->R2L_Compile(stamp, index, code, codeSize);
  if (!m_mono) return;
  *codeSize += code ? m_mono->CopyStageCode(code + *codeSize, static_cast<uint32_t>(index))
                    : m_mono->GetStageSize(static_cast<uint32_t>(index));
}

void CInstStreamMonoToPoly::EndPointInit(TriggerId stamp, CMonoSoundProcess* process) {
  if (stamp == m_endInitId || GetInputs().empty()) return;
  m_endInitId = stamp;
  GetInputs()[MonoToPolyPins::In::kMono]->R2L_InitData(stamp, process);
}

void CInstStreamMonoToPoly::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (id == m_offsetId) return;
  m_offsetId = id;
  m_outputOffset = *nextOffset;
  if (m_poly) m_poly->SetVarAddress("out", m_outputOffset);
  *nextOffset += 32;
}

// Adds only the reading block. The mono input is not followed here, because its code belongs to
// the mono section and is emitted by EndPointCompile.
void CInstStreamMonoToPoly::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (stage < 0 || stage > 3 || id == m_compileIds[stage] || !m_poly) return;
  m_compileIds[stage] = id;
  *codeSize += code ? m_poly->CopyStageCode(code + *codeSize, static_cast<uint32_t>(stage))
                    : m_poly->GetStageSize(static_cast<uint32_t>(stage));
}

void CInstStreamMonoToPoly::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  // The process is set before the repeat test, so it is updated even when the id has been seen.
  SetSoundProcess(process);
  if (id == m_dataId) return;
  m_dataId = id;
  if (m_mono && process) m_mono->AddMonoUser(process);
}

int32_t CInstStreamMonoToPoly::R2L_GetOffset(TriggerId, int) { return m_outputOffset; }

bool CInstStreamMonoToPoly::L2R_StreamIsActive(TriggerId, int) { return true; }

void CInstStreamMonoToPoly::L2R_OffsetChange(TriggerId id, CInst*, int) {
  if (id == m_offsetChangeId) return;
  m_offsetChangeId = id;
  BindInput(id);
}

// Searches outputs and inputs alike, since a section can be reached from either side. The pass id
// is stored before the walk, which stops it from circling when a neighbour leads back here.
void CInstStreamMonoToPoly::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (passId == m_endPointId) return;
  m_endPointId = passId;
  for (CConnectorOut* out : GetOutputs()) out->L2R_GetPolyStreamEndPoints(passId, set);
  for (CConnectorIn* in : GetInputs()) in->R2L_GetPolyStreamEndPoints(passId, set);
}

void CInstStreamMonoToPoly::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  L2R_GetPolyStreamEndPoints(passId, set, i);
}
