/*
 * Gives four generators their frame code and the C++ side that feeds it. The ramp and the impulse
 * keep their state in variables of the text. The counters and the array reader instead bind a
 * member array to a __const name, so the frame code and the C++ methods work on the same memory.
 * Triggers change that memory under the audio lock, and the array reader also refills its buffer
 * on a relink.
 */
#include "audio/primitives/InstStreamGenerator.h"

#include <algorithm>

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "platform/mfc/Locks.h"

// Output the phase before it advances; one subtraction of 1.0 where the new phase is not below 1
// (NaN included).
const char* const CInstStreamRamp::kCodeText =
    "float cnt=0.0;float one=1.0;float half=0.5;float prev=0.0;"
    "movaps xmm0,in1;movaps xmm1,prev;andnps xmm1,xmm0;movaps prev,xmm0;andnps xmm1,cnt;movaps out0,xmm1;"
    "movaps xmm2,in0;mulps xmm2,half;addps xmm2,xmm1;movaps xmm3,xmm2;cmpps xmm3,one,5;andps xmm3,one;"
    "subps xmm2,xmm3;movaps cnt,xmm2;";

// The reset input is used as a lane mask and acts on its rising edge: ~prev & reset picks the
// lanes that have just turned on, and their phase is 0 in that same frame. Holding the reset on
// does nothing more. With phase 0.9 and frequency input 0.4 the frame outputs 0.9 and keeps 0.9 +
// 0.2 - 1 = 0.1.
CInstStreamRamp::CInstStreamRamp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamRamp", kCodeText, 21582, 21581, typeId, synth, parent, x, y) {}

const char* const CInstStreamImpulse::kCodeText =
    "float val = 1.0;movaps xmm0,val;movaps out0,xmm0;xorps xmm0,xmm0;movaps val,xmm0;";

CInstStreamImpulse::CInstStreamImpulse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamImpulse", kCodeText, 21555, 21556, typeId, synth, parent, x, y) {}

// A float lane counts exactly up to 16777216, where adding 1 no longer changes it. movaps needs
// the 16-byte alignment that m_counter declares.
const char* const CInstStreamCounter::kCodeText =
    "float f_increment = 1;__const p_counter;"
    "x86_32;movaps xmm0,[p_counter];movaps out0,xmm0;addps xmm0,f_increment;movaps [p_counter],xmm0;"
    "x86_64;mov rax,p_counter;movaps xmm0,[rax];movaps out0,xmm0;addps xmm0,f_increment;movaps [rax],xmm0;x86;";

CInstStreamCounter::CInstStreamCounter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamCounter", kCodeText, 24667, 24666, typeId, synth, parent, x, y) {
  BindField("p_counter", m_counter);
}

// The reset changes memory the audio thread reads: it waits for the frame being run.
void CInstStreamCounter::L2R_TriggerId(TriggerId, int i) {
  if (i != kCounterResetIn) return;
  // The frame code loads, increments and stores the count, so zeros written between its load and
  // its store would be lost.
  CSingleLock audio(&AudioLock(), true);
  std::fill(std::begin(m_counter), std::end(m_counter), 0.0f);
}

// Lanes 0 and 1 lie at offset 0, lanes 2 and 3 at offset 16. The 64-bit form loads rax once, so
// nothing before the final stores may change it.
const char* const CInstStreamCounterDouble::kCodeText =
    "streamdoubleout out0;double f_increment = 1;__const p_counter;"
    "x86_32;movapd xmm0,[p_counter];movapd xmm1,[p_counter+16];"
    "x86_64;mov rax,p_counter;movapd xmm0,[rax];movapd xmm1,[rax+16];x86;"
    "movapd out0[0],xmm0;movapd out0[2],xmm1;addpd xmm0,f_increment;addpd xmm1,f_increment;"
    "x86_32;movapd [p_counter],xmm0;movapd [p_counter+16],xmm1;"
    "x86_64;movapd [rax],xmm0;movapd [rax+16],xmm1;x86;";

CInstStreamCounterDouble::CInstStreamCounterDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamCounterDouble", kCodeText, 24671, 24670, typeId, synth, parent, x, y) {
  BindField("p_counter", m_counter);
}

void CInstStreamCounterDouble::L2R_TriggerId(TriggerId, int i) {
  if (i != kCounterResetIn) return;
  CSingleLock audio(&AudioLock(), true);
  std::fill(std::begin(m_counter), std::end(m_counter), 0.0);
}

// The mask is kBufferSize - 1 and wraps the index only because the size is a power of two: 2048
// reads value 0, -1 reads value 2047.
const char* const CInstStreamFloatArrayRead::kCodeText =
    "int mask = 2047;int tmp=0;__const p_buffer;cvtps2dq xmm0,in1;pand xmm0,mask;movaps tmp,xmm0;"
    "push rsi;x86_64;mov rax,p_buffer;x86;"
    "mov esi,tmp[0];x86_32;fld [p_buffer+rsi*4];x86_64;fld [rax+rsi*4];x86;fstp out0[0];"
    "mov esi,tmp[1];x86_32;fld [p_buffer+rsi*4];x86_64;fld [rax+rsi*4];x86;fstp out0[1];"
    "mov esi,tmp[2];x86_32;fld [p_buffer+rsi*4];x86_64;fld [rax+rsi*4];x86;fstp out0[2];"
    "mov esi,tmp[3];x86_32;fld [p_buffer+rsi*4];x86_64;fld [rax+rsi*4];x86;fstp out0[3];"
    "pop rsi;";

CInstStreamFloatArrayRead::CInstStreamFloatArrayRead(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamFloatArrayRead", kCodeText, 22371, 22370, typeId, synth, parent, x, y) {
  BindField("p_buffer", m_buffer);
  // The buffer is all zeros until this queued relink reaches RefreshLinks.
  QueueForRelink();
}

void CInstStreamFloatArrayRead::L2R_TriggerId(TriggerId id, int) { Refill(id); }

void CInstStreamFloatArrayRead::RefreshLinks() {
  CInstStreamFixed::RefreshLinks();
  Refill(GetEngine() ? GetEngine()->NextTriggerId() : 0);
}

// Only the copied values change; the rest of the buffer keeps what it held.
void CInstStreamFloatArrayRead::Refill(TriggerId id) {
  if (GetInputCount() <= kArrayIn) return;
  // The array is fetched before the lock is taken, so the audio thread waits only for the copy.
  const FloatArray* values = GetInput(kArrayIn)->GetFloatArray(id);
  if (!values || values->empty()) return;
  const size_t count = std::min(values->size(), static_cast<size_t>(kBufferSize));
  CSingleLock audio(&AudioLock(), true);
  std::copy(values->begin(), values->begin() + static_cast<std::ptrdiff_t>(count), m_buffer);
}
