#include "engine/runtime/SyncInst.h"

#include <thread>

#include "platform/ui/window/UiLoop.h"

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

CSyncEventQueue& CSyncEventQueue::Instance() {
  static CSyncEventQueue* queue = new CSyncEventQueue();  // lives to the end of the process
  return *queue;
}

void CSyncEventQueue::Append(std::initializer_list<SyncEvent*> events) {
  std::lock_guard<std::mutex> lock(m_lock);
  size_t added = 0;
  for (SyncEvent* event : events) {
    if (event) m_events.push_back(event), ++added;
  }
  // A component posting from inside its handler: the running pass delivers the event too.
  if (m_draining && std::this_thread::get_id() == m_drainThread) m_passExtra += added;
  if (!m_events.empty()) PostDrainLocked();
}

namespace {
// Rides with a posted drain: when the loop drops the drain unrun (it stops), the queue learns
// that no drain is on its way, so the next post sends another.
struct DrainTicket {
  DrainTicket() = default;
  DrainTicket(const DrainTicket&) = delete;
  DrainTicket& operator=(const DrainTicket&) = delete;
  ~DrainTicket() {
    if (!ran) CSyncEventQueue::Instance().DrainGone();
  }
  bool ran = false;
};
}  // namespace

void CSyncEventQueue::PostDrainLocked() {
  if (!m_started || m_drainPosted) return;
  m_drainPosted = true;
  auto ticket = std::make_shared<DrainTicket>();
  UiLoop::Instance().Post([ticket] {
    ticket->ran = true;
    CSyncEventQueue::Instance().Drain();
  });
}

void CSyncEventQueue::Drain() {
  // The events queued now and those the handlers post: what other threads post during the pass
  // brings a pass of its own, so that a worker posting without pause never holds the UI thread
  // in one pass.
  size_t left;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_drainPosted = false;
    left = m_events.size();
    m_draining = true;
    m_drainThread = std::this_thread::get_id();
    m_passExtra = 0;
  }
  for (;;) {
    SyncEvent* event;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      left += m_passExtra;
      m_passExtra = 0;
      if (left == 0 || m_events.empty()) {
        m_draining = false;
        return;
      }
      --left;
      event = m_events.front();
      m_events.pop_front();
    }
    CSyncInstHandle* handle = event->GetHandle();
    if (CSyncInst* inst = handle ? handle->GetInst() : nullptr) inst->OnSyncEvent(event);
    delete event;
  }
}

void CSyncEventQueue::DrainGone() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_drainPosted = false;
}

bool CSyncEventQueue::Start() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_started) return false;
  m_started = true;
  if (!m_events.empty()) PostDrainLocked();
  return true;
}

void CSyncEventQueue::Shutdown() {
  std::deque<SyncEvent*> rest;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_started = false;
    rest.swap(m_events);
  }
  for (SyncEvent* event : rest) delete event;
}

bool CSyncEventQueue::IsStarted() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_started;
}

size_t CSyncEventQueue::GetCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_events.size();
}
