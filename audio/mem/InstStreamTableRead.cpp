/*
 * Derives from the size of the connected block the constants with which the assembled code picks a
 * wave and interpolates in it. A trigger or relink at the memory connector recomputes them, and
 * the code reads them through bound addresses, so a new table needs no new code. Reference and
 * constants describe the same table and therefore change within one hold of the audio lock.
 */
#include "audio/mem/InstStreamTableRead.h"

#include <cmath>

#include "asm/code/AsmMem.h"
#include "engine/component/ConnectorIn.h"
#include "platform/mfc/Locks.h"

namespace {
const char kTableReadClass[] = "CInstStreamTableRead";
// ramp carries the phase and prev the last sync input from frame to frame. fLower and fUpper first
// hold the integer positions of the two neighbours, then the samples loaded from them.
const char kDeclarations[] =
    "__const p_floatSampleMul;__const p_floatWaveLimit;__const p_intSampleMask;__const p_intWaveMask;"
    "__const p_intBits;memrefin mem;streamin in1;streamin in2;streamin in3;streamout out0;float fZERO=0;"
    "int iONE=1;float fNEGHALF=-0.5;float fHALF=0.5;float ramp=0;float prev=0;float fLower=0;float fUpper=0;"
    "float tmp=0;float fRest=0;";
// Sync: lanes with a rising edge start from phase 0. Without a block, or with one too small for a
// table (a = 0, bits 0), nothing is read and nothing advances. Wave = (round(min(1/f - 0.5,
// a - 1)) & (a - 1)) << bits: the limit comes after the half, so that low frequencies reach the
// last wave. The phase advances by f/2 and keeps its fractional part; the sample position
// x = (phase + in2) * 2a is read between its two neighbours of the wave.
const char kBody[] =
    "movaps xmm0,in3;movaps xmm1,prev;andnps xmm1,xmm0;movaps prev,xmm0;andnps xmm1,ramp;mov rax,mem[0];cmp rax,0;j"
    "e end;mov rax,p_intBits;mov eax,[rax];cmp eax,0;je end;rcpps xmm2,in1;addps xmm2,fNEGHALF;mov rax,p_floatWaveL"
    "imit;minps xmm2,[rax];cvtps2dq xmm2,xmm2;mov rax,p_intWaveMask;pand xmm2,[rax];mov rax,p_intBits;pslld xmm2,[r"
    "ax];movaps xmm3,in1;mulps xmm3,fHALF;addps xmm3,xmm1;cvttps2dq xmm4,xmm3;cvtdq2ps xmm4,xmm4;subps xmm3,xmm4;mo"
    "vaps ramp,xmm3;movaps xmm3,xmm1;addps xmm3,in2;mov rax,p_floatSampleMul;mulps xmm3,[rax];cvtps2dq xmm4,xmm3;cv"
    "tdq2ps xmm5,xmm4;movaps xmm6,xmm4;paddd xmm6,iONE;mov rax,p_intSampleMask;pand xmm4,[rax];pand xmm6,[rax];padd"
    "d xmm4,xmm2;paddd xmm6,xmm2;movaps fLower,xmm4;movaps fUpper,xmm6;push rsi;mov rax,mem[0];mov esi,fLower[0];mo"
    "vss xmm7,[rax+4*rsi];movss fLower[0],xmm7;mov esi,fUpper[0];movss xmm7,[rax+4*rsi];movss fUpper[0],xmm7;mov es"
    "i,fLower[1];movss xmm7,[rax+4*rsi];movss fLower[1],xmm7;mov esi,fUpper[1];movss xmm7,[rax+4*rsi];movss fUpper["
    "1],xmm7;mov esi,fLower[2];movss xmm7,[rax+4*rsi];movss fLower[2],xmm7;mov esi,fUpper[2];movss xmm7,[rax+4*rsi]"
    ";movss fUpper[2],xmm7;mov esi,fLower[3];movss xmm7,[rax+4*rsi];movss fLower[3],xmm7;mov esi,fUpper[3];movss xm"
    "m7,[rax+4*rsi];movss fUpper[3],xmm7;pop rsi;movaps xmm7,fUpper;subps xmm7,fLower;addps xmm3,fHALF;subps xmm3,x"
    "mm5;mulps xmm7,xmm3;addps xmm7,fLower;movaps out0,xmm7;end:";
}  // namespace

CString CInstStreamTableRead::CodeText() { return WithBothSections(kDeclarations, kBody); }

CInstStreamTableRead::CInstStreamTableRead(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                           uint16_t y)
    : CInstStreamMemBase(typeId, synth, parent, x, y) {
  SetMemCode(kTableReadClass, CodeText);
  // The code uses these arrays as packed SSE memory operands, which must lie on 16-byte
  // boundaries; that is why SConstants is aligned.
  BindField("p_floatSampleMul", m_constants.sampleMul);
  BindField("p_floatWaveLimit", m_constants.waveLimit);
  BindField("p_intSampleMask", m_constants.sampleMask);
  BindField("p_intWaveMask", m_constants.waveMask);
  BindField("p_intBits", m_constants.bits);
}

void CInstStreamTableRead::L2R_TriggerId(TriggerId id, int i) {
  if (i == TableReadPins::In::kMem) UpdateTableConstants(id);
}

void CInstStreamTableRead::L2R_ReLink2(TriggerId id, int i) {
  // This connector carries memory and not a stream, so its relink refreshes the table; the other
  // connectors take the base class's relink.
  if (i == TableReadPins::In::kMem) UpdateTableConstants(id);
  else CInstStreamMemBase::L2R_ReLink2(id, i);
}

void CInstStreamTableRead::UpdateTableConstants(TriggerId id) {
  if (!GetCode()) return;
  // RefreshMemRef takes the same lock again inside this hold, so the lock must be one its owner
  // can re-enter.
  CSingleLock lock(&AudioLock(), true);
  RefreshMemRef(id);
  CConnectorIn* in = GetInputCount() > 0 ? GetInput(TableReadPins::In::kMem) : nullptr;
  CMemBlock* block = in ? in->R2L_GetMem(id) : nullptr;
  // The old constants may stay, as the code reads nothing without a block.
  if (!block) return;
  // a waves of 2a floats take 8a² bytes, hence the eighth and the root: 2097152 bytes give a =
  // 512. A size that is negative as int32 counts as 0.
  const float product = static_cast<float>(static_cast<int32_t>(block->GetSize())) * 0.125f;
  const auto a = static_cast<int32_t>(std::sqrt(static_cast<double>(product > 0.0f ? product : 0.0f)));
  // Counts the binary digits of a: 512 gives 10, and a shift by 10 multiplies the wave number by
  // 1024 = 2a. This and the masks below rely on a being a power of two.
  int32_t bits = 0;
  while (bits < 31 && (a >> bits) != 0) ++bits;
  for (int lane = 0; lane < 4; ++lane) {
    m_constants.sampleMul[lane] = static_cast<float>(2 * a);
    m_constants.sampleMask[lane] = 2 * a - 1;
    m_constants.waveMask[lane] = a - 1;
    m_constants.waveLimit[lane] = static_cast<float>(a - 1);
    // pslld takes its shift count from the low 64 bits of the operand, so a value in lane 1 would
    // make the count huge and clear every wave offset.
    m_constants.bits[lane] = lane == 0 ? bits : 0;
  }
}
