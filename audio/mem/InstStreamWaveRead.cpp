/*
 * Supplies the assembled code of three readers that fetch samples from memory at a position given
 * by a stream, rounded to a whole frame and not interpolated. One reads a single block, one does
 * the same only on frames selected by a hop mask, and one picks a wave of an array for each lane.
 * On the event side the instances only keep the memory reference, and for the hop reader the mask,
 * up to date; the samples themselves are moved by the code. A relink of a stream input goes to the
 * base class.
 */
#include "audio/mem/InstStreamWaveRead.h"

#include <string>

#include "engine/component/ConnectorIn.h"

namespace {
// These names are the keys under which assembled code is cached, so each of the three texts needs
// its own.
const char kWaveReadClass[] = "CInstStreamWaveRead";
const char kWaveReadHopClass[] = "CInstStreamWaveReadHop";
const char kWaveArrayReadClass[] = "CInstStreamWaveArrayRead";
// Limits the hop to 2^12 = 4096 frames.
constexpr int32_t kMaxHopBits = 12;
}  // namespace

// Per frame, by the block's channels: 1, index i = round(clamp(in1, 0, last frame)) and both
// outputs get float i; 2, left float 2i and right float 2i + 1; 0 (raw or no block) nothing. A
// block too small for one frame is not read. Per-lane addresses are formed from the 64-bit mem[0].
namespace {
// mem[2] is the block's length in floats, mem[3] its channels and mem[4] the last frame. maxps
// yields its second operand when the first is NaN, so a NaN position reads frame 0. A position of
// 2.6 rounds to 3: a mono block gives float 3 to both outputs, a stereo block floats 6 and 7. The
// jumps to end come before the push, so they leave the stack as it was.
const char kWaveReadBody[] =
    "mov rax,mem[3];cmp eax,1;jg stereo;je mono;jmp end;mono:mov rax,mem[2];cmp eax,1;jl end;movaps xmm0,in1;maxps "
    "xmm0,fZERO;minps xmm0,mem[4];maxps xmm0,fZERO;cvtps2dq xmm0,xmm0;movaps iTmp,xmm0;push rsi;mov rax,mem[0];mov "
    "esi,iTmp[0];movss xmm1,[rax+4*rsi];movss out0[0],xmm1;movss out1[0],xmm1;mov esi,iTmp[1];movss xmm1,[rax+4*rsi"
    "];movss out0[1],xmm1;movss out1[1],xmm1;mov esi,iTmp[2];movss xmm1,[rax+4*rsi];movss out0[2],xmm1;movss out1[2"
    "],xmm1;mov esi,iTmp[3];movss xmm1,[rax+4*rsi];movss out0[3],xmm1;movss out1[3],xmm1;pop rsi;jmp end;stereo:mov"
    " rax,mem[2];cmp eax,2;jl end;movaps xmm0,in1;maxps xmm0,fZERO;minps xmm0,mem[4];maxps xmm0,fZERO;cvtps2dq xmm0"
    ",xmm0;movaps iTmp,xmm0;push rsi;mov rax,mem[0];mov esi,iTmp[0];movss xmm1,[rax+8*rsi];movss out0[0],xmm1;movss"
    " xmm1,[rax+8*rsi+4];movss out1[0],xmm1;mov esi,iTmp[1];movss xmm1,[rax+8*rsi];movss out0[1],xmm1;movss xmm1,[r"
    "ax+8*rsi+4];movss out1[1],xmm1;mov esi,iTmp[2];movss xmm1,[rax+8*rsi];movss out0[2],xmm1;movss xmm1,[rax+8*rsi"
    "+4];movss out1[2],xmm1;mov esi,iTmp[3];movss xmm1,[rax+8*rsi];movss out0[3],xmm1;movss xmm1,[rax+8*rsi+4];movs"
    "s out1[3],xmm1;pop rsi;end:";
}  // namespace

namespace {
// iTmp takes the four rounded indices to memory, because each lane is then loaded on its own
// through a general register.
const char kWaveReadDeclarations[] =
    "memrefin mem;streamin in1;streamout out0;streamout out1;float fZERO=0;int iTmp=0;";
// p_hop points to the instance's mask, which is loaded anew per frame, so a new hop takes effect
// without new code.
const char kWaveReadHopDeclarations[] =
    "__const p_hop;memrefin mem;streamin in1;streamout out0;streamout out1;float fZERO=0;int iTmp=0;";
// The frame does nothing unless the frame index (ecx) ANDed with the hop mask is 0; then the
// plain reader's body.
const char kHopTest[] = "mov rax,p_hop;mov eax,[rax];and eax,ecx;jnz end;";
// The test can stand before the unchanged body because it jumps to the body's own end label, and
// does so before anything is pushed.
std::string WaveReadHopBody() { return std::string(kHopTest) + kWaveReadBody; }
// As the code uses the reference, mem[0] is the wave count and mem[2] the last wave number; mem[4]
// to mem[7] point to tables with one entry per wave: channels, data address, size in bytes and
// last frame. shr edi,2 turns bytes into floats, so 4096 bytes are 1024 floats. fLimit collects
// the last frame of each lane's wave, since the four lanes may pick waves of different lengths.
// Leaving early goes to done and not to end, because three registers are pushed by then.
const char kWaveArrayReadDeclarations[] =
    "memarrayrefin mem;streamin in1;streamin in2;streamout out0;streamout out1;float fZERO=0;int iWave=0;"
    "int iIdx=0;float fLimit=0;";
// Per frame: nothing for an empty array; wave = round(clamp(in1, 0, count - 1)), index =
// round(clamp(in2, 0, that wave's last frame)); lanes 3 down to 0 read their wave, and a wave
// with 0 channels (or too small for one frame) ends the frame there.
const char kWaveArrayReadBody[] =
    "mov eax,mem[0];cmp eax,0;je end;movaps xmm0,in1;maxps xmm0,fZERO;minps xmm0,mem[2];maxps xmm0,fZERO;cvtps2dq x"
    "mm0,xmm0;movaps iWave,xmm0;push rbx;push rsi;push rdi;mov rbx,mem[7];mov esi,iWave[0];movss xmm1,[rbx+4*rsi];m"
    "ovss fLimit[0],xmm1;mov esi,iWave[1];movss xmm1,[rbx+4*rsi];movss fLimit[1],xmm1;mov esi,iWave[2];movss xmm1,["
    "rbx+4*rsi];movss fLimit[2],xmm1;mov esi,iWave[3];movss xmm1,[rbx+4*rsi];movss fLimit[3],xmm1;movaps xmm0,in2;m"
    "axps xmm0,fZERO;minps xmm0,fLimit;maxps xmm0,fZERO;cvtps2dq xmm0,xmm0;movaps iIdx,xmm0;lane3:mov esi,iWave[3];"
    "mov rbx,mem[6];mov edi,[rbx+4*rsi];shr edi,2;mov rbx,mem[4];mov eax,[rbx+4*rsi];cmp eax,1;jl done;cmp edi,eax;"
    "jl done;mov rbx,mem[5];mov rbx,[rbx+8*rsi];mov edi,iIdx[3];cmp eax,1;jg st3;movss xmm1,[rbx+4*rdi];movss out0["
    "3],xmm1;movss out1[3],xmm1;jmp next3;st3:movss xmm1,[rbx+8*rdi];movss out0[3],xmm1;movss xmm1,[rbx+8*rdi+4];mo"
    "vss out1[3],xmm1;next3:lane2:mov esi,iWave[2];mov rbx,mem[6];mov edi,[rbx+4*rsi];shr edi,2;mov rbx,mem[4];mov "
    "eax,[rbx+4*rsi];cmp eax,1;jl done;cmp edi,eax;jl done;mov rbx,mem[5];mov rbx,[rbx+8*rsi];mov edi,iIdx[2];cmp e"
    "ax,1;jg st2;movss xmm1,[rbx+4*rdi];movss out0[2],xmm1;movss out1[2],xmm1;jmp next2;st2:movss xmm1,[rbx+8*rdi];"
    "movss out0[2],xmm1;movss xmm1,[rbx+8*rdi+4];movss out1[2],xmm1;next2:lane1:mov esi,iWave[1];mov rbx,mem[6];mov"
    " edi,[rbx+4*rsi];shr edi,2;mov rbx,mem[4];mov eax,[rbx+4*rsi];cmp eax,1;jl done;cmp edi,eax;jl done;mov rbx,me"
    "m[5];mov rbx,[rbx+8*rsi];mov edi,iIdx[1];cmp eax,1;jg st1;movss xmm1,[rbx+4*rdi];movss out0[1],xmm1;movss out1"
    "[1],xmm1;jmp next1;st1:movss xmm1,[rbx+8*rdi];movss out0[1],xmm1;movss xmm1,[rbx+8*rdi+4];movss out1[1],xmm1;n"
    "ext1:lane0:mov esi,iWave[0];mov rbx,mem[6];mov edi,[rbx+4*rsi];shr edi,2;mov rbx,mem[4];mov eax,[rbx+4*rsi];cm"
    "p eax,1;jl done;cmp edi,eax;jl done;mov rbx,mem[5];mov rbx,[rbx+8*rsi];mov edi,iIdx[0];cmp eax,1;jg st0;movss "
    "xmm1,[rbx+4*rdi];movss out0[0],xmm1;movss out1[0],xmm1;jmp next0;st0:movss xmm1,[rbx+8*rdi];movss out0[0],xmm1"
    ";movss xmm1,[rbx+8*rdi+4];movss out1[0],xmm1;next0:done:pop rdi;pop rsi;pop rbx;end:";
}  // namespace

CString CInstStreamWaveRead::CodeText() { return WithBothSections(kWaveReadDeclarations, kWaveReadBody); }

CInstStreamWaveRead::CInstStreamWaveRead(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamMemBase(typeId, synth, parent, x, y) {
  SetMemCode(kWaveReadClass, CodeText);
}

void CInstStreamWaveRead::L2R_TriggerId(TriggerId id, int i) {
  // The position arrives as a stream, so only the memory connector has an event to handle.
  if (i == WaveReadPins::In::kMem) RefreshMemRef(id);
}

void CInstStreamWaveRead::L2R_ReLink2(TriggerId id, int i) {
  // A relink may bring a different block, so the reference is rewritten here instead of passing
  // the call to the stream base.
  if (i == WaveReadPins::In::kMem) RefreshMemRef(id);
  else CInstStreamMemBase::L2R_ReLink2(id, i);
}

CString CInstStreamWaveReadHop::CodeText() { return WithBothSections(kWaveReadHopDeclarations, WaveReadHopBody().c_str()); }

CInstStreamWaveReadHop::CInstStreamWaveReadHop(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                               uint16_t y)
    : CInstStreamMemBase(typeId, synth, parent, x, y) {
  SetMemCode(kWaveReadHopClass, CodeText);
  // The code is shared by class name, but each instance binds a mask of its own.
  BindField("p_hop", &m_hopMask);
}

void CInstStreamWaveReadHop::L2R_TriggerId(TriggerId id, int i) {
  // Either connector refreshes both the reference and the mask, so one method serves both.
  if (i == WaveReadHopPins::In::kMem || i == WaveReadHopPins::In::kHop) UpdateHop(id);
}

void CInstStreamWaveReadHop::L2R_ReLink2(TriggerId id, int i) {
  if (i == WaveReadHopPins::In::kMem || i == WaveReadHopPins::In::kHop) UpdateHop(id);
  else CInstStreamMemBase::L2R_ReLink2(id, i);
}

void CInstStreamWaveReadHop::UpdateHop(TriggerId id) {
  if (!GetCode()) return;
  RefreshMemRef(id);
  CConnectorIn* in = GetInputCount() > WaveReadHopPins::In::kHop ? GetInput(WaveReadHopPins::In::kHop) : nullptr;
  // A missing connector counts as 0, which makes the mask 0 and reads on every frame.
  int32_t n = in ? in->GetInt(id) : 0;
  // The limits keep the shift below defined and the mask within 0 to 4095; an input of 15 acts
  // like 12.
  if (n < 0) n = 0;
  if (n > kMaxHopBits) n = kMaxHopBits;
  // The low n bits of the frame index must be 0 for a read: n = 3 gives mask 7, so frames 0, 8 and
  // 16 read and those between do nothing.
  m_hopMask = (1 << n) - 1;
}

CString CInstStreamWaveArrayRead::CodeText() { return WithBothSections(kWaveArrayReadDeclarations, kWaveArrayReadBody); }

CInstStreamWaveArrayRead::CInstStreamWaveArrayRead(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                                   uint16_t y)
    : CInstStreamMemBase(typeId, synth, parent, x, y) {
  SetMemCode(kWaveArrayReadClass, CodeText);
}

// The connector index plays no part: any trigger rewrites the reference to the array.
void CInstStreamWaveArrayRead::L2R_TriggerId(TriggerId id, int) { RefreshMemRef(id); }

void CInstStreamWaveArrayRead::L2R_ReLink2(TriggerId id, int i) {
  if (i == WaveArrayReadPins::In::kMemArray) RefreshMemRef(id);
  // Unlike in the other two readers, the base class also gets the relink of the memory connector,
  // after the reference is rewritten.
  CInstStreamMemBase::L2R_ReLink2(id, i);
}
