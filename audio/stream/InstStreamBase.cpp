/*
 * Carries the compile passes of a stream component over its links by recursion through the
 * connectors. Each pass stores its id in a member of its own, so a component reached over several
 * links does its work once per id and loops in the graph come to an end. The allocation pass gives
 * outputs and state their places in the data, and the offsets kept there answer later questions
 * about where a value lies. The code pass then measures or copies the block's stages, and the data
 * pass writes the variables' initial values. Type changes and relink requests travel over the same
 * links.
 */
#include "audio/stream/InstStreamBase.h"

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/run/SnippetCache.h"
#include "audio/stream/PolyStreamEndPoint.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/mfc/Locks.h"

namespace {
CString IndexedName(const char* prefix, int index) {
  CString name;
  name.Format("%s%d", prefix, index);
  return name;
}
}  // namespace

CInstStreamBase::CInstStreamBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y) {}

CInstStreamBase::~CInstStreamBase() {
  if (m_pCode) {
    m_pCode->DetachAllUsers();
    delete m_pCode;
  }
}

int CInstStreamBase::GetStreamValueSize(int dataType) {
  // The double group is asked first, because a double type that also belongs to the general group
  // would otherwise be given 16 bytes.
  if (ConnectorTypeInGroup(dataType, CTG_DoubleStreams)) return 32;
  if (ConnectorTypeInGroup(dataType, CTG_AllStreams)) return 16;
  return 0;
}

// Only the start of the name counts, so a state variable must begin with neither "in" nor "out":
// one called "index" would pass for an input and get neither space nor an initial value.
bool CInstStreamBase::IsOutputVarName(const CString& name) { return name.Left(3) == "out"; }
bool CInstStreamBase::IsInputVarName(const CString& name) { return name.Left(2) == "in"; }

// --- Code ------------------------------------------------------------------------------------

bool CInstStreamBase::UseCachedCode(const CString& className) {
  if (!GetSynth()) return false;
  CSingleLock lock(&AudioLock(), true);
  // With true the returned block belongs to this instance, which deletes it later; SetCode asks
  // with false and clones the cached block itself.
  CAsmMem* cached = FindCachedCode(className, true);
  if (!cached) return false;
  delete m_pCode;
  m_pCode = cached;
  return true;
}

void CInstStreamBase::SetCode(const CString& className, const CString& text) {
  if (!GetSynth()) return;
  CSingleLock lock(&AudioLock(), true);
  CAsmMem* cached = FindCachedCode(className, false);
  if (!cached) cached = AssembleAndCache(className, text);
  // When the text does not assemble, the instance keeps the block it had.
  if (!cached) return;
  delete m_pCode;
  m_pCode = cached->Clone();
}

void CInstStreamBase::ReplaceCode(CAsmMem* block) {
  // Without this test, passing the block already held would delete it and then store the dead
  // pointer.
  if (block == m_pCode) return;
  if (m_pCode) {
    m_pCode->DetachAllUsers();
    delete m_pCode;
  }
  m_pCode = block;
}

bool CInstStreamBase::BindField(const CString& symbol, const void* field) {
  if (!m_pCode) return false;
  // The block holds the field's address, not its value, so the instance must stay where it is, and
  // a block set later needs its fields bound again. The step through uintptr_t keeps a 32-bit
  // address from being sign-extended.
  return m_pCode->BindSymbol(symbol, static_cast<int64_t>(reinterpret_cast<uintptr_t>(field)));
}

void CInstStreamBase::BindVar(const CString& name, int32_t offset) {
  // The text need not name every connector; one it leaves out is skipped.
  if (m_pCode && m_pCode->FindVar(name)) m_pCode->SetVarAddress(name, offset);
}

// --- Error mark ------------------------------------------------------------------------------

void CInstStreamBase::SetCodeError() {
  // Only the change into the error state goes up to the parent, so repeated calls do not mark it
  // again.
  if (m_codeError) return;
  m_codeError = 1;
  if (CInstCustom* parent = GetParent(); parent && !parent->HasError()) parent->SetErrorInside();
}

void CInstStreamBase::ClearCodeError() {
  if (!m_codeError) return;
  m_codeError = 0;
  if (CInstCustom* parent = GetParent(); parent && parent->HasError()) parent->ClearErrorInside();
}

void CInstStreamBase::DetachLinks() {
  // The component leaves its parent and sound processes while its links still stand; ReattachLinks
  // goes the opposite way, links first.
  OnRemove();
  CInst::DetachLinks();
}

void CInstStreamBase::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
}

void CInstStreamBase::OnRemove() {
  // m_codeError itself stays set, so that OnInsert can mark the parent again when the component
  // returns.
  if (m_codeError) {
    if (CInstCustom* parent = GetParent()) parent->ClearErrorInside();
  }
  if (m_pCode) m_pCode->DetachAllUsers();
  CInst::OnRemove();
}

void CInstStreamBase::OnInsert() {
  CInst::OnInsert();
  if (m_codeError) {
    if (CInstCustom* parent = GetParent()) parent->SetErrorInside();
  }
}

// --- Compile passes --------------------------------------------------------------------------

void CInstStreamBase::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  // A second visit in the same pass must not reserve space again, or the offsets already handed to
  // receivers would change.
  if (id == m_offsetId) return;
  m_offsetId = id;
  m_outputOffsets.clear();
  m_outputOffsets.reserve(GetOutputs().size());
  // Outputs first, then the sources, then the state after them.
  for (size_t c = 0; c < GetOutputs().size(); ++c) {
    // For example, starting at 64 with a 16-byte output and then a double one, out0 lies at 64,
    // out1 at 80, and the next free offset is 112.
    BindVar(IndexedName("out", static_cast<int>(c)), *nextOffset);
    m_outputOffsets.push_back(*nextOffset);
    *nextOffset += GetStreamValueSize(GetOutputs()[c]->GetDataType());
  }
  for (CConnectorIn* in : GetInputs()) in->R2L_AllocateOffsets(id, nextOffset);
  if (!m_pCode) return;
  for (CVar* var : m_pCode->Vars()) {
    // Inputs and outputs take their addresses from the connectors, so only state gets space here.
    if (!IsStateVarName(var->GetName())) continue;
    m_pCode->SetVarAddress(var->GetName(), *nextOffset);
    *nextOffset += var->GetDataSize();
  }
  for (size_t i = 0; i < GetInputs().size(); ++i)
    BindVar(IndexedName("in", static_cast<int>(i)), GetInputs()[i]->GetOffset(id));
}

void CInstStreamBase::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  // Each stage remembers its last id, so measuring and copying the same stage need two different
  // ids; with one id the second call would add nothing.
  if (stage < 0 || stage > 3 || m_compileIds[stage] == id) return;
  m_compileIds[stage] = id;
  // The sources append first, so within a stage their code runs before the code here that reads
  // their values. *codeSize is both total and write position: if the sources bring it to 120 and
  // this block copies 40 bytes, it ends at 160.
  for (CConnectorIn* in : GetInputs()) in->R2L_Compile(id, stage, code, codeSize);
  if (!m_pCode) return;
  // Without a buffer the pass only adds up the size.
  *codeSize += code ? m_pCode->CopyStageCode(code + *codeSize, static_cast<uint32_t>(stage))
                    : m_pCode->GetStageSize(static_cast<uint32_t>(stage));
}

void CInstStreamBase::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  // Comes before the id test, so even a repeated visit or a null process is recorded.
  SetSoundProcess(process);
  if (id == m_dataId) return;
  m_dataId = id;
  for (CConnectorIn* in : GetInputs()) in->R2L_InitData(id, process);
  if (!m_pCode || !process) return;
  m_pCode->AddMonoUser(process);
  // An input variable has the address of its source's value, so storing an initial value through
  // it would overwrite what the source has just written.
  for (CVar* var : m_pCode->Vars())
    if (!IsInputVarName(var->GetName())) var->StoreValue(id, process->GetDataArea());
}

void CInstStreamBase::R2L_InitSound(TriggerId id, CSoundContext* context, int) {
  if (id == m_soundId) return;
  m_soundId = id;
  for (CConnectorIn* in : GetInputs()) in->R2L_InitSound(id, context);
  // Inside a poly section the head writes these variables into every voice it starts.
  if (auto* record = dynamic_cast<CPolyStreamEndPoints*>(context); record && m_pCode)
    for (CVar* var : m_pCode->Vars())
      if (!IsInputVarName(var->GetName())) record->AddVariable(m_pCode, var);
}

// Both directions share m_endPointId and each visits outputs as well as inputs, so a search begun
// at either side spreads through the whole connected network and enters each component once.
void CInstStreamBase::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (passId == m_endPointId) return;
  m_endPointId = passId;
  for (CConnectorOut* out : GetOutputs()) out->L2R_GetPolyStreamEndPoints(passId, set);
  for (CConnectorIn* in : GetInputs()) in->R2L_GetPolyStreamEndPoints(passId, set);
}

void CInstStreamBase::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (passId == m_endPointId) return;
  m_endPointId = passId;
  for (CConnectorIn* in : GetInputs()) in->R2L_GetPolyStreamEndPoints(passId, set);
  for (CConnectorOut* out : GetOutputs()) out->L2R_GetPolyStreamEndPoints(passId, set);
}

int32_t CInstStreamBase::R2L_GetOffset(TriggerId, int i) {
  // The answer comes from the last allocation pass whatever the id; an index without an entry
  // gives 0, which can also be a real offset.
  if (i < 0 || i >= static_cast<int>(m_outputOffsets.size())) return 0;
  return m_outputOffsets[i];
}

void CInstStreamBase::L2R_ReLink(TriggerId id, int) {
  if (id == m_relinkId) return;
  m_relinkId = id;
  // The request runs on towards the outputs until it reaches a stage that compiles.
  for (CConnectorOut* out : GetOutputs()) out->L2R_ReLink(id);
}

void CInstStreamBase::L2R_OffsetChange(TriggerId id, CInst*, int i) {
  if (!m_pCode || id == m_offsetChangeId) return;
  m_offsetChangeId = id;
  if (i < 0 || i >= GetInputCount()) return;
  CConnectorIn* in = GetInputs()[i];
  // The connector's own name has precedence; when the code has no such variable, the numbered form
  // is tried, "in2" for index 2.
  CString name = in->GetName();
  if (!m_pCode->FindVar(name)) name = IndexedName("in", i);
  if (m_pCode->FindVar(name)) m_pCode->SetVarAddress(name, in->GetOffset(id));
}

bool CInstStreamBase::L2R_StreamIsActive(TriggerId id, int) {
  if (id == m_streamActiveId) return m_streamActive != 0;
  m_streamActiveId = id;
  // The answer is set to inactive before the recursion, so a loop that comes back here reads 0
  // instead of descending again.
  m_streamActive = 0;
  for (CConnectorOut* out : GetOutputs()) {
    if (out->L2R_StreamIsActive(id)) {
      m_streamActive = 1;
      break;
    }
  }
  return m_streamActive != 0;
}

// --- Stream type adaptation ------------------------------------------------------------------

int CInstStreamBase::AdaptedType(int declaredType, int newType) {
  struct Row {
    int declared, mono4, poly, mono, generic;
  };
  static constexpr Row kRows[] = {
      {CT_Stream, CT_Mono4, CT_Poly, CT_Mono, CT_Stream},
      {CT_StreamBoolean, CT_MonoBoolean, CT_PolyBoolean, CT_MonoBoolean, CT_StreamBoolean},
      {CT_StreamDouble, CT_Mono4Double, CT_PolyDouble, CT_MonoDouble, CT_StreamDouble},
  };
  // The row keeps the kind of value that was declared, the column takes the voice layout of the
  // new type: a declared CT_StreamDouble meeting CT_Mono4 becomes CT_Mono4Double.
  for (const Row& row : kRows) {
    if (row.declared != declaredType) continue;
    if (newType == CT_Mono4 || newType == CT_Mono4Double) return row.mono4;
    if (ConnectorTypeInGroup(newType, CTG_PolyFamily)) return row.poly;
    if (ConnectorTypeInGroup(newType, CTG_MonoFamily)) return row.mono;
    return row.generic;
  }
  return 0;
}

void CInstStreamBase::AdaptInputType(int index, int newType, TriggerId id, int declaredType) {
  if (!ConnectorTypeInGroup(newType, CTG_AllStreams)) return;
  CPrimitiveSymbol* symbol = GetSymbol();
  if (!symbol || index < 0 || index >= GetInputCount()) return;
  // Zero asks for the type declared in the symbol. The connector's current type would not do,
  // since an earlier adaptation may have narrowed it, and a Mono input could then never become
  // Poly.
  if (declaredType == 0) {
    if (index >= static_cast<int>(symbol->m_inputs.size())) return;
    declaredType = symbol->m_inputs[index]->GetDataType();
  }
  if (!ConnectorTypeInGroup(declaredType, CTG_StreamFamily)) return;
  const int type = AdaptedType(declaredType, newType);
  GetInputs()[index]->SetDataType(type);
  // An id of -1 changes this connector alone; any other id sends the type on to the source.
  if (id != -1) GetInputs()[index]->R2L_SetInOutType(id, type);
}

void CInstStreamBase::AdaptOutputType(int index, int newType, int declaredType) {
  if (!ConnectorTypeInGroup(newType, CTG_AllStreams)) return;
  CPrimitiveSymbol* symbol = GetSymbol();
  if (!symbol || index < 0 || index >= GetOutputCount()) return;
  if (declaredType == 0) {
    if (index >= static_cast<int>(symbol->m_outputs.size())) return;
    declaredType = symbol->m_outputs[index]->GetDataType();
  }
  if (!ConnectorTypeInGroup(declaredType, CTG_StreamFamily)) return;
  GetOutputs()[index]->SetDataType(AdaptedType(declaredType, newType));
}

void CInstStreamBase::R2L_SetInOutType(TriggerId id, int type, int) {
  // A type that is no stream leaves the id unused, so a later call with the same id and a stream
  // type still works.
  if (id == m_typeId || !ConnectorTypeInGroup(type, CTG_AllStreams)) return;
  m_typeId = id;
  for (int i = 0; i < GetOutputCount(); ++i) AdaptOutputType(i, type, 0);
  for (int i = 0; i < GetInputCount(); ++i) AdaptInputType(i, type, id, 0);
}
