#include "ruby/bridges/InstRubyStreamBridges.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineAudio.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"
#include "ruby/host/FrameFeed.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"

namespace {

// Per frame: v = ring[read position]; all four lanes of out0 = v; the read position moves on and
// wraps at 8192. A read entry is not cleared.
const char kRubyToMonoText[] =
    "__const p_buffer;__const p_counter;streamout out0;"
    "x86_32;mov eax,[p_counter];and eax,8191;fld [p_buffer+eax*4];fst out0[0];fst out0[1];fst out0[2];fstp out0[3];"
    "inc eax;and eax,8191;mov [p_counter],eax;"
    "x86_64;push rbx;push rsi;mov rsi,p_counter;mov eax,[rsi];and eax,8191;mov rbx,p_buffer;"
    "movss xmm0,[rbx+4*rax];shufps xmm0,xmm0,0;movaps out0,xmm0;inc eax;and eax,8191;mov [rsi],eax;pop rsi;pop rbx;"
    "x86;";

// Per frame: ring[write position] = lane 0 of in0; the write position moves on and wraps at 4096.
const char kToRubyText[] =
    "__const p_buffer;__const p_counter;streamin in0;"
    "x86_32;mov eax,[p_counter];fld in0[0];fstp [p_buffer+eax*4];inc eax;and eax,4095;mov [p_counter],eax;"
    "x86_64;push rbx;push rsi;mov rsi,p_counter;mov eax,[rsi];mov rbx,p_buffer;movss xmm0,in0[0];"
    "movss [rbx+4*rax],xmm0;inc eax;and eax,4095;mov [rsi],eax;pop rsi;pop rbx;"
    "x86;";

// Reduces a ring position into 0 .. size - 1.
int32_t Wrap(int64_t position, int32_t size) {
  const int64_t r = position % size;
  return static_cast<int32_t>(r < 0 ? r + size : r);
}

// The value events the bridges post from inside audio blocks come from a fixed pool made once,
// so that a block allocates nothing; they are freed wherever the queue disposes of them. Only
// when every slot is taken does an event come from the heap.
class CBridgeValueEvent final : public CTimedEventValue {
 public:
  using CTimedEventValue::CTimedEventValue;
  static void* operator new(std::size_t size);
  static void operator delete(void* p);
};

class CBridgeEventPool {
 public:
  static constexpr size_t kSlots = 1024;
  static CBridgeEventPool& Instance() {
    static CBridgeEventPool pool;
    return pool;
  }
  void* Take() {
    const size_t start = m_hint.fetch_add(1, std::memory_order_relaxed);
    for (size_t k = 0; k < kSlots; ++k) {
      const size_t slot = (start + k) % kSlots;
      bool free = false;
      if (m_used[slot].compare_exchange_strong(free, true, std::memory_order_acquire)) return &m_slots[slot];
    }
    return nullptr;
  }
  bool Give(void* p) {
    auto* slot = static_cast<Slot*>(p);
    if (slot < m_slots || slot >= m_slots + kSlots) return false;
    m_used[static_cast<size_t>(slot - m_slots)].store(false, std::memory_order_release);
    return true;
  }

 private:
  struct Slot {
    alignas(CBridgeValueEvent) unsigned char bytes[sizeof(CBridgeValueEvent)];
  };
  Slot m_slots[kSlots];
  std::atomic<bool> m_used[kSlots] = {};
  std::atomic<size_t> m_hint{0};
};

void* CBridgeValueEvent::operator new(std::size_t size) {
  if (size == sizeof(CBridgeValueEvent))
    if (void* slot = CBridgeEventPool::Instance().Take()) return slot;
  return ::operator new(size);
}

void CBridgeValueEvent::operator delete(void* p) {
  if (p && !CBridgeEventPool::Instance().Give(p)) ::operator delete(p);
}

// A value event of the bridges: a Ruby value from an output, at the engine's current time.
void PostValue(CInst* component, int output, VALUE value) {
  IEngineServices* engine = component->GetEngine();
  if (!engine || output >= component->GetOutputCount()) return;
  auto* event = new CBridgeValueEvent(nullptr, value);
  event->SetSource(component->GetOutputAt(static_cast<int16_t>(output)));
  event->SetTime(engine->GetEventTime());
  engine->PostTimedEvent(event);
}

// Drops the events a component posted that have not run yet (they point at its outputs).
void CancelPosted(CInst* component) {
  IEngineServices* engine = component->GetEngine();
  if (!engine) return;
  CSingleLock audio(&engine->GetAudioLock(), true);
  engine->CancelTimedEvents(component, true);
}

// The Ruby value a value event carries; false for other events.
bool EventValue(CTimedEventBase* event, VALUE* value) {
  if (!event || event->GetTypeCode() != TET_ScriptValue) return false;
  auto* valueEvent = dynamic_cast<CTimedEventValue*>(event);
  if (!valueEvent) return false;
  *value = valueEvent->GetValue();
  return true;
}

}  // namespace

// ---- Frames and Arrays to a mono stream ----

CInstStreamRubyToMono::CInstStreamRubyToMono(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                             uint16_t y)
    : CInstStreamBase(typeId, synth, parent, x, y), IBufferedInput(synth),
      m_ring(std::make_unique<float[]>(2 * kRingSize)) {
  CBridgeEventPool::Instance();  // made here, not in the first audio block
  if (!UseCachedCode("CInstStreamRubyToMono")) SetCode("CInstStreamRubyToMono", kRubyToMonoText);
  BindField("p_buffer", m_ring.get());
  BindField("p_counter", &m_readPos);
  IBufferedInput::Register();
}

CInstStreamRubyToMono::~CInstStreamRubyToMono() {
  IBufferedInput::Unregister();
  CancelPosted(this);
}

void CInstStreamRubyToMono::OnInsert() {
  CInstStreamBase::OnInsert();
  IBufferedInput::Register();
}

void CInstStreamRubyToMono::OnRemove() {
  IBufferedInput::Unregister();
  CancelPosted(this);
  CInstStreamBase::OnRemove();
}

// Before the block's events run: the largest block only grows; the request type tells scripts
// how many samples the coming block needs.
void CInstStreamRubyToMono::OnBufferedBlock(int frames) {
  m_largestBlock = std::max(m_largestBlock, frames);
  if (GetInputCount() == 0 && GetSynth()) PostValue(this, StreamBlockRequestPins::Out::kBlockLength, INT2FIX(frames));
}

void CInstStreamRubyToMono::T_Event(CTimedEventBase* event, int i) {
  VALUE value = Qnil;
  if (i != StreamRubyToMonoPins::In::kValue || !EventValue(event, &value)) return;
  if (!RTEST(value) || (!IsFrameValue(value) && !RB_TYPE_P(value, T_ARRAY))) return;
  // A script may change its Frame or Array at any time, so its samples were read on the Ruby
  // thread when it sent them; an audio block takes them from the event and waits for nothing. A
  // value event made elsewhere carries none and is read here only on the Ruby thread.
  auto* valueEvent = static_cast<CTimedEventValue*>(event);
  if (!valueEvent->GetSamples() && CRubyInterpreter::GetInstance()->IsRubyThread()) valueEvent->TakeSamples();
  if (const std::vector<float>* samples = valueEvent->GetSamples())
    Place(samples->data(), static_cast<int32_t>(std::min<size_t>(samples->size(), kRingSize)));
}

void CInstStreamRubyToMono::Place(const float* samples, int32_t n) {
  if (n <= 0) return;
  int32_t at = Wrap(static_cast<int64_t>(m_readPos) + m_largestBlock - n, kRingSize);
  for (int32_t k = 0; k < n; ++k) {
    m_ring[static_cast<size_t>(at)] = samples[k];
    at = at + 1 == kRingSize ? 0 : at + 1;
  }
}

float CInstStreamRubyToMono::R2L_GetFloat(TriggerId, int i) { return i == 2 ? m_ring[0] : m_ring[200]; }

int32_t CInstStreamRubyToMono::R2L_GetInt(TriggerId, int i) {
  if (i == 1) return m_readPos;
  return static_cast<int32_t>(i == 2 ? m_ring[0] : m_ring[200]);
}

// ---- a mono stream to a Frame ----

CInstStreamToRuby::CInstStreamToRuby(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamBase(typeId, synth, parent, x, y), IStreamEndPoint(synth),
      m_ring(std::make_unique<float[]>(kRingSize)), m_frameSlot(new VALUE(Qnil)),
      m_feed(std::make_shared<CFrameFeed>()) {
  CBridgeEventPool::Instance();  // made here, not in the first audio block
  if (!UseCachedCode("CInstStreamToRuby")) SetCode("CInstStreamToRuby", kToRubyText);
  BindField("p_buffer", m_ring.get());
  BindField("p_counter", &m_writePos);
  // The Frame is made before anyone else can see it, so the feed is attached right after.
  if (CRubyInterpreter::GetInstance()->CreateGlobalValue(m_frameSlot, RGK_Frame)) AttachFrameFeed(*m_frameSlot, m_feed);
  IStreamEndPoint::Register();
}

CInstStreamToRuby::~CInstStreamToRuby() {
  IStreamEndPoint::Unregister();
  CancelPosted(this);
  if (NIL_P(*m_frameSlot)) {
    delete m_frameSlot;
    return;
  }
  if (CRubyInterpreter::GetInstance()->PostAndWait(new CTimedEventFreeGlobalValue(m_frameSlot))) {
    delete m_frameSlot;
  } else {
    // Still a collector root: leave the slot behind, holding nil, so the Frame can go.
    *m_frameSlot = Qnil;
  }
}

void CInstStreamToRuby::OnInsert() {
  CInstStreamBase::OnInsert();
  IStreamEndPoint::Register();
}

void CInstStreamToRuby::OnRemove() {
  IStreamEndPoint::Unregister();
  CancelPosted(this);
  CInstStreamBase::OnRemove();
}

void CInstStreamToRuby::EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) {
  R2L_Compile(stamp, index, code, codeSize, 0);
}

void CInstStreamToRuby::EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) {
  R2L_AllocateOffsets(stamp, dataSize, 0);
}

void CInstStreamToRuby::EndPointInit(TriggerId stamp, CMonoSoundProcess* process) { R2L_InitData(stamp, process, 0); }

bool CInstStreamToRuby::L2R_StreamIsActive(TriggerId, int) { return true; }

void CInstStreamToRuby::L2R_ReLink(TriggerId id, int) {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ReLinkStreams(id);
}

// After each rendered block: the compact type sends the block's samples.
void CInstStreamToRuby::OnBlockDone(int frames) {
  if (GetInputCount() <= StreamToRubyPins::In::kRequest) SendFrame(frames);
}

// The request input: an immediate Integer asks for that many samples; anything else for none.
void CInstStreamToRuby::T_Event(CTimedEventBase* event, int i) {
  VALUE value = Qnil;
  if (i != StreamToRubyPins::In::kRequest || !EventValue(event, &value)) return;
  const long n = RB_FIXNUM_P(value) ? FIX2LONG(value) : 0;
  SendFrame(static_cast<int32_t>(std::clamp<long>(n, 0, kRingSize)));
}

void CInstStreamToRuby::SendFrame(int32_t n) {
  if (n < 1) return;
  const int32_t m = std::min(n, kRingSize);
  const int32_t p = m_writePos & (kRingSize - 1);
  float* out = m_feed->WriteBuffer();
  const float* ring = m_ring.get();
  // The m samples that end at the write position, oldest first.
  if (p < m) {
    std::memcpy(out, ring + (kRingSize - (m - p)), sizeof(float) * static_cast<size_t>(m - p));
    std::memcpy(out + (m - p), ring, sizeof(float) * static_cast<size_t>(p));
  } else {
    std::memcpy(out, ring + (p - m), sizeof(float) * static_cast<size_t>(m));
  }
  m_feed->Publish(m);
  if (!NIL_P(*m_frameSlot)) PostValue(this, StreamToRubyPins::Out::kFrame, *m_frameSlot);
}

void RegisterRubyStreamBridges() {
  RegisterPrimitiveClasses({
      {"CInstStreamRubyToMono", &MakePrimitive<CInstStreamRubyToMono>,
       kPinsVariable, StreamRubyToMonoPins::Out::kStream + 1},
      {"CInstStreamToRuby", &MakePrimitive<CInstStreamToRuby>, kPinsVariable, StreamToRubyPins::Out::kFrame + 1},
  });
}
