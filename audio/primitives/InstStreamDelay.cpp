/*
 * Delays a stream through a ring in memory or, for one sample, through a variable inside the
 * stream code. Stage 1 puts out a stored value before stage 3 stores the input, so a frame's
 * output never depends on that frame's input. The ring programs reach m_buffer and m_delayBytes
 * through bound names, and the methods change both under the audio lock, while the position cnt
 * belongs to the program.
 */
#include "audio/primitives/InstStreamDelay.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "platform/mfc/Locks.h"

// cnt is a byte offset: stage 1 reads there and steps it on, stage 3 writes the delay further
// ahead. With 16-byte frames and a delay of 1, frame 0 reads at 0, moves cnt to 16 and writes at
// 32, which frame 2 reads. The mask is the ring size less one frame (262144 * 16 - 16 = 4194288),
// so it wraps the offset and keeps it on a frame boundary. movaps needs p_buffer aligned to 16
// bytes.
#define TW_DELAY_TEXT(step, mask, load, store)                                                                   \
  "int cnt = 0;__const p_delayBytes;__const p_buffer;"                                                         \
  "stage 1;"                                                                                                   \
  "x86_32;mov eax,cnt;" load("p_buffer+rax") "add eax," step ";and eax," mask ";mov cnt,eax;"               \
  "x86_64;push rsi;mov rsi,p_buffer;mov eax,cnt;" load("rsi+rax") "add eax," step ";and eax," mask           \
  ";mov cnt,eax;pop rsi;x86;"                                                                                  \
  "stage 3;"                                                                                                   \
  "x86_32;mov eax,cnt;add eax,[p_delayBytes];and eax," mask ";" store("p_buffer+rax")                       \
  "x86_64;push rsi;push rdi;mov rsi,p_buffer;mov rdi,p_delayBytes;mov eax,cnt;add eax,[rdi];and eax," mask     \
  ";" store("rsi+rax") "pop rdi;pop rsi;x86;"
#define TW_LOAD_F(m) "movaps xmm0,[" m "];movaps out0,xmm0;"
#define TW_STORE_F(m) "movaps xmm0,in0;movaps [" m "],xmm0;"
#define TW_LOAD_D(m) "movaps xmm0,[" m "];movaps out0[0],xmm0;movaps xmm0,[" m "+16];movaps out0[2],xmm0;"
#define TW_STORE_D(m) "movaps xmm0,in0[0];movaps [" m "],xmm0;movaps xmm0,in0[2];movaps [" m "+16],xmm0;"

const char* const CInstStreamDelay::kCodeText = TW_DELAY_TEXT("16", "4194288", TW_LOAD_F, TW_STORE_F);
const char* const CInstStreamDelayDouble::kCodeText =
    "streamdoublein in0;streamdoubleout out0;" TW_DELAY_TEXT("32", "8388576", TW_LOAD_D, TW_STORE_D);

CInstStreamDelayBase::CInstStreamDelayBase(const char* className, const char* text, int frameBytes, int nameId,
                                           int helpId, int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed(className, text, nameId, helpId, typeId, synth, parent, x, y),
      m_frameBytes(frameBytes),
      m_buffer(static_cast<size_t>(kFrames) * frameBytes),
      m_delayBytes(40 * frameBytes) {
  // These names must match the __const names in the program text. The length is bound by address
  // and read in each frame, so changing it needs no new code.
  BindField("p_buffer", m_buffer.data());
  BindField("p_delayBytes", &m_delayBytes);
  QueueForRelink();
}

CInstStreamDelayBase::~CInstStreamDelayBase() = default;

// cnt is not reset; in a ring of zeros the position makes no difference.
void CInstStreamDelayBase::Clear() {
  CSingleLock audio(&AudioLock(), true);
  m_buffer.Clear();
}

void CInstStreamDelayBase::ApplyDelay(TriggerId id) {
  if (!GetSynth()) return;
  const int32_t asked = GetInputCount() > kDelayLengthIn ? GetInput(kDelayLengthIn)->GetInt(id) : 0;
  // A request of 0 becomes 1. At the maximum of 262143, stage 3 overwrites the slot stage 1 has
  // just read; one frame more would wrap to an offset of zero.
  const int32_t frames = std::clamp(asked, 1, kFrames - 1);
  CSingleLock audio(&AudioLock(), true);
  m_delayBytes = frames * m_frameBytes;
  m_buffer.Clear();
}

void CInstStreamDelayBase::RefreshLinks() {
  CInstStreamFixed::RefreshLinks();
  ApplyDelay(GetEngine() ? GetEngine()->NextTriggerId() : 0);
}

// A trigger on whichever input empties the line, even if the length is unchanged.
void CInstStreamDelayBase::L2R_TriggerId(TriggerId id, int) { ApplyDelay(id); }

// The ring belongs to the component and not to the context, so starting one sound clears it for
// all.
void CInstStreamDelayBase::R2L_InitSound(TriggerId id, CSoundContext* context, int i) {
  CInstStreamFixed::R2L_InitSound(id, context, i);
  Clear();
}

void CInstStreamDelayBase::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) {
  CInstStreamFixed::R2L_InitData(id, process, i);
  Clear();
}

CInstStreamDelay::CInstStreamDelay(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamDelayBase("CInstStreamDelay", kCodeText, 16, 21229, 21228, typeId, synth, parent, x, y) {}

CInstStreamDelayDouble::CInstStreamDelayDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamDelayBase("CInstStreamDelayDouble", kCodeText, 32, 21235, 21234, typeId, synth, parent, x, y) {}

// The text lists stage 3 first, but stage 1 runs earlier in the frame: an input stored in frame n
// comes out in frame n + 1, and the first output is 0.
const char* const CInstStreamDelaySample::kCodeText =
    "float prev=0;stage 3;movaps xmm0,in0;movaps prev,xmm0;stage 1;movaps xmm0,prev;movaps out0,xmm0;";

CInstStreamDelaySample::CInstStreamDelaySample(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamDelaySample", kCodeText, 21242, 21241, typeId, synth, parent, x, y) {}

const char* const CInstStreamDelaySampleDouble::kCodeText =
    "streamdoublein in0;streamdoubleout out0;double prev=0;"
    "stage 3;movapd xmm0,in0[0];movapd prev[0],xmm0;movapd xmm0,in0[2];movapd prev[2],xmm0;"
    "stage 1;movapd xmm0,prev[0];movapd out0[0],xmm0;movapd xmm0,prev[2];movapd out0[2],xmm0;";

CInstStreamDelaySampleDouble::CInstStreamDelaySampleDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamDelaySampleDouble", kCodeText, 21246, 21245, typeId, synth, parent, x, y) {}
