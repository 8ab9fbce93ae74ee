/*
 * Holds the SSE code text and the pin handling of two stream components that store samples into
 * wave memory, four lanes at a time. CodeText joins declarations and body through
 * WithBothSections, and each constructor hands that function to SetMemCode. RefreshMemRef brings
 * the memory reference up to date when the Mem input triggers or is relinked; the stream inputs
 * are read by the code text itself.
 */
#include "audio/mem/InstStreamWaveWrite.h"

namespace {
const char kWriteMonoClass[] = "CInstStreamWaveWriteMono";
const char kWriteStereoClass[] = "CInstStreamWaveWriteStereo";
// iTmp and iMask keep the four rounded indexes and lane masks in memory, so that each lane can be
// tested and stored through esi on its own. The limit is tested before rounding: with a last index
// of 9, 9.4 is dropped although it would round to 9, while 8.6 writes float 9. The null test jumps
// to end, past pop rsi, because rsi has not been pushed yet.
const char kWriteMonoDeclarations[] =
    "memrefin mem;streamin in1;streamin in2;streamout out0;float fZERO=0;int iTmp=0;int iMask=0;";
// out0 = in2 always; with a block, i = round(max(in1, 0)) and the lanes with i inside the block
// and set in the process's channel mask store their in2 at float i. Lanes 1-3 only in poly voices.
const char kWriteMonoBody[] =
    "movaps xmm0,in2;movaps out0,xmm0;mov rax,mem[0];cmp rax,0;je end;movaps xmm1,in1;maxps xmm1,fZERO;cvtps2dq xmm"
    "2,xmm1;movaps iTmp,xmm2;cmpleps xmm1,mem[4];andps xmm1,_CHANNEL_MASK_OFFSET;movaps iMask,xmm1;push rsi;mov esi"
    ",iMask[0];cmp esi,0;je sse0done;mov esi,iTmp[0];movss [rax+4*rsi],xmm0;sse0done:mov esi,_IS_POLY_PROCESS;cmp e"
    "si,0;je sse3done;mov esi,iMask[1];cmp esi,0;je sse1done;mov esi,iTmp[1];movss xmm3,in2[1];movss [rax+4*rsi],xm"
    "m3;sse1done:mov esi,iMask[2];cmp esi,0;je sse2done;mov esi,iTmp[2];movss xmm3,in2[2];movss [rax+4*rsi],xmm3;ss"
    "e2done:mov esi,iMask[3];cmp esi,0;je sse3done;mov esi,iTmp[3];movss xmm3,in2[3];movss [rax+4*rsi],xmm3;sse3don"
    "e:pop rsi;end:";
// The frame limit comes from the float count in mem[2]: 10 floats give 5 frames and a last frame
// of 4, stored at floats 8 and 9. With 0 floats the limit is -1, which no clamped index passes.
// Loading eax clears the upper half of rax, hence the second load of mem[0].
const char kWriteStereoDeclarations[] =
    "memrefin mem;streamin in1;streamin in2;streamin in3;streamout out0;streamout out1;float fZERO=0;"
    "float fONE=1;int iTmp=0;int iMask=0;";
// As the mono writer, with the last frame (floats / 2) - 1 and in2, in3 stored at floats 2i, 2i + 1.
const char kWriteStereoBody[] =
    "movaps xmm0,in2;movaps out0,xmm0;movaps xmm4,in3;movaps out1,xmm4;mov rax,mem[0];cmp rax,0;je end;mov eax,mem["
    "2];shr eax,1;cvtsi2ss xmm3,eax;shufps xmm3,xmm3,0;subps xmm3,fONE;mov rax,mem[0];movaps xmm1,in1;maxps xmm1,fZ"
    "ERO;cvtps2dq xmm2,xmm1;movaps iTmp,xmm2;cmpleps xmm1,xmm3;andps xmm1,_CHANNEL_MASK_OFFSET;movaps iMask,xmm1;pu"
    "sh rsi;mov esi,iMask[0];cmp esi,0;je sse0done;mov esi,iTmp[0];movss [rax+8*rsi],xmm0;movss [rax+8*rsi+4],xmm4;"
    "sse0done:mov esi,_IS_POLY_PROCESS;cmp esi,0;je sse3done;mov esi,iMask[1];cmp esi,0;je sse1done;mov esi,iTmp[1]"
    ";movss xmm5,in2[1];movss [rax+8*rsi],xmm5;movss xmm5,in3[1];movss [rax+8*rsi+4],xmm5;sse1done:mov esi,iMask[2]"
    ";cmp esi,0;je sse2done;mov esi,iTmp[2];movss xmm5,in2[2];movss [rax+8*rsi],xmm5;movss xmm5,in3[2];movss [rax+8"
    "*rsi+4],xmm5;sse2done:mov esi,iMask[3];cmp esi,0;je sse3done;mov esi,iTmp[3];movss xmm5,in2[3];movss [rax+8*rs"
    "i],xmm5;movss xmm5,in3[3];movss [rax+8*rsi+4],xmm5;sse3done:pop rsi;end:";
}  // namespace

CString CInstStreamWaveWriteMono::CodeText() { return WithBothSections(kWriteMonoDeclarations, kWriteMonoBody); }

CInstStreamWaveWriteMono::CInstStreamWaveWriteMono(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                                   uint16_t y)
    : CInstStreamMemBase(typeId, synth, parent, x, y) {
  SetMemCode(kWriteMonoClass, CodeText);
}

void CInstStreamWaveWriteMono::L2R_TriggerId(TriggerId id, int i) {
  if (i == WaveWriteMonoPins::In::kMem) RefreshMemRef(id);
}

void CInstStreamWaveWriteMono::L2R_ReLink2(TriggerId id, int i) {
  // The Mem input is handled here alone; the other inputs go on to the base class.
  if (i == WaveWriteMonoPins::In::kMem) RefreshMemRef(id);
  else CInstStreamMemBase::L2R_ReLink2(id, i);
}

CString CInstStreamWaveWriteStereo::CodeText() { return WithBothSections(kWriteStereoDeclarations, kWriteStereoBody); }

CInstStreamWaveWriteStereo::CInstStreamWaveWriteStereo(uint16_t typeId, CSynth* synth, CInstCustom* parent,
                                                       uint16_t x, uint16_t y)
    : CInstStreamMemBase(typeId, synth, parent, x, y) {
  SetMemCode(kWriteStereoClass, CodeText);
}

void CInstStreamWaveWriteStereo::L2R_TriggerId(TriggerId id, int i) {
  if (i == WaveWriteStereoPins::In::kMem) RefreshMemRef(id);
}

void CInstStreamWaveWriteStereo::L2R_ReLink2(TriggerId id, int i) {
  if (i == WaveWriteStereoPins::In::kMem) RefreshMemRef(id);
  else CInstStreamMemBase::L2R_ReLink2(id, i);
}
