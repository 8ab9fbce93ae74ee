#include "engine/runtime/SyncInst.h"

#include "platform/ui/Timers.h"

CSyncInstHandle* CSyncInstHandle::AddRef() {
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_refCount;
  return this;
}

void CSyncInstHandle::Release() {
  bool last;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    last = --m_refCount == 0;
  }
  if (last) delete this;
}

int32_t CSyncInstHandle::GetRefCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_refCount;
}

SyncEvent::~SyncEvent() {
  if (m_pHandle) m_pHandle->Release();
}

CSyncInst::CSyncInst(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y), m_pHandle(new CSyncInstHandle(this)) {}

CSyncInst::~CSyncInst() {
  m_pHandle->Detach();
  m_pHandle->Release();
}

void CSyncInst::PostSyncEvent(SyncEvent* event) { PostSyncEvents({event}); }

void CSyncInst::PostSyncEvents(std::initializer_list<SyncEvent*> events) {
  for (SyncEvent* event : events) {
    if (event) event->AttachHandle(m_pHandle->AddRef());
  }
  CSyncEventQueue::Instance().Append(events);
}

void CSyncInst::OnSyncEvent(SyncEvent*) {}

namespace {
void SyncEventTimerProc(HWND, UINT, UINT_PTR, uint32_t) { CSyncEventQueue::Instance().Drain(); }
}  // namespace

CSyncEventQueue& CSyncEventQueue::Instance() {
  static CSyncEventQueue* queue = new CSyncEventQueue();  // lives to the end of the process
  return *queue;
}

void CSyncEventQueue::Append(std::initializer_list<SyncEvent*> events) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (SyncEvent* event : events) {
    if (event) m_events.push_back(event);
  }
}

void CSyncEventQueue::Drain() {
  for (;;) {
    SyncEvent* event;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_events.empty()) return;
      event = m_events.front();
      m_events.pop_front();
    }
    CSyncInstHandle* handle = event->GetHandle();
    if (CSyncInst* inst = handle ? handle->GetInst() : nullptr) inst->OnSyncEvent(event);
    delete event;
  }
}

bool CSyncEventQueue::StartTimer() {
  if (m_timerId) return false;
  m_timerId = SetTimer(nullptr, 0, 10, &SyncEventTimerProc);
  return m_timerId != 0;
}

void CSyncEventQueue::Shutdown() {
  if (m_timerId) KillTimer(nullptr, m_timerId);
  m_timerId = 0;
  std::deque<SyncEvent*> rest;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    rest.swap(m_events);
  }
  for (SyncEvent* event : rest) delete event;
}

size_t CSyncEventQueue::GetCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_events.size();
}
