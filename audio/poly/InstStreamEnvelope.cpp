/*
 * Supplies stream code that advances a stage per lane, and keeps a record of where the stage and
 * fast-release words lie. The record is filled in steps: the hold flag when links are refreshed or
 * the hold input triggers, the offsets in the allocation pass. The sound pass then hands the
 * record and the code's variables to the context that is collecting them.
 */
#include "audio/poly/InstStreamEnvelope.h"

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"

// Per frame and lane: the outputs show the stage before the update; 1.0 (and anything from 0.5
// to 2.5) moves on to 3.0; where "done" is set the stage becomes 5.0. The text uses only
// data-relative operands, so the same text serves 32- and 64-bit code.
const char* const CInstStreamEnvelope::kCodeText =
    "float stage=1.0;float stageOn=0.5;float stageExecute=2.5;float two=2.0;float five=5.0;float fastRelease=0.0;"
    "movaps xmm1,fastRelease;movaps out1,xmm1;movaps xmm1,stage;movaps out0,xmm1;movaps xmm2,xmm1;movaps xmm3,xmm1;"
    "cmpps xmm2,stageOn,5;cmpps xmm3,stageExecute,2;andps xmm3,xmm2;andps xmm3,two;addps xmm1,xmm3;movaps xmm2,five;"
    "subps xmm2,xmm1;andps xmm2,in0;addps xmm1,xmm2;movaps stage,xmm1;";

namespace {
const char kClassName[] = "CInstStreamEnvelope";
}

CInstStreamEnvelope::CInstStreamEnvelope(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                      static_cast<uint16_t>(y)) {
  if (!UseCachedCode(kClassName)) SetCode(kClassName, kCodeText);
}

// Gives false when the hold input does not exist, which also keeps the index in range.
bool CInstStreamEnvelope::ReadHold(TriggerId id) {
  if (GetInputs().size() <= StreamEnvelopePins::In::kHold) return false;
  return GetInputs()[StreamEnvelopePins::In::kHold]->GetBoolean(id);
}

void CInstStreamEnvelope::RefreshLinks() { m_record.hold = ReadHold(NewTriggerId()) ? 1 : 0; }

void CInstStreamEnvelope::L2R_TriggerId(TriggerId id, int i) {
  if (i == StreamEnvelopePins::In::kHold) m_record.hold = ReadHold(id) ? 1 : 0;
}

// The base allocation runs first, then the variables' addresses are copied into the record.
// Without a code block or a stage variable the record keeps its earlier offsets.
void CInstStreamEnvelope::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) {
  CInstStreamBase::R2L_AllocateOffsets(id, nextOffset, i);
  CAsmMem* code = GetCode();
  if (!code) return;
  CVar* stage = code->FindVar("stage");
  if (!stage) return;
  m_record.stageOffset = stage->GetAddress();
  CVar* fast = code->FindVar("fastRelease");
  // -1 stands for a code block that has no such variable.
  m_record.fastReleaseOffset = fast ? fast->GetAddress() : -1;
}

// The done input is visited first and unconditionally, so the pass travels upstream even when this
// component adds nothing. Only a collecting CPolyStreamEndPoints context receives the record, and
// only if there is a code block.
void CInstStreamEnvelope::R2L_InitSound(TriggerId id, CSoundContext* context, int) {
  if (GetInputs().size() > StreamEnvelopePins::In::kDone)
    GetInputs()[StreamEnvelopePins::In::kDone]->R2L_InitSound(id, context);
  auto* record = dynamic_cast<CPolyStreamEndPoints*>(context);
  if (!record || !record->collecting || !GetCode()) return;
  record->AddEnvelope(&m_record);
  record->AddVariables(GetCode());
}

const SEnvelopeRecord* CInstStreamEnvelope::GetEnvelopeRecord() const { return GetCode() ? &m_record : nullptr; }
