#include "engine/runtime/TimedEventQueue.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>

#include "engine/component/Inst.h"
#include "engine/component/TimedEventBase.h"
#include "platform/base/DebugOutput.h"

namespace {

class CSystemEventClock : public ITimedEventClock {
 public:
  uint32_t NowMs() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
};

// The script component type whose runaway events halt it.
constexpr uint16_t kScriptComponentType = 1110;

// Heap order: the event that runs later sinks.
struct RunsLater {
  template <typename E>
  bool operator()(const E& a, const E& b) const {
    return a.event->RunsAfter(*b.event);
  }
};

}  // namespace

ITimedEventClock* GetSystemEventClock() {
  static CSystemEventClock clock;
  return &clock;
}

CTimedEventQueue::Options& CTimedEventQueue::DefaultOptions() {
  static Options options;
  return options;
}

CTimedEventQueue::CTimedEventQueue(ITimedEventQueueOwner* owner) : CTimedEventQueue(owner, DefaultOptions()) {}

CTimedEventQueue::CTimedEventQueue(ITimedEventQueueOwner* owner, const Options& options)
    : m_pOwner(owner), m_pClock(options.clock ? options.clock : GetSystemEventClock()) {
  m_lastBlockTime.store(m_pClock->NowMs());
  if (options.tickThread) m_thread = std::thread([this] { ThreadMain(); });
}

CTimedEventQueue::~CTimedEventQueue() { Stop(); }

void CTimedEventQueue::Push(Heap& heap, Entry entry) {
  heap.push_back(entry);
  std::push_heap(heap.begin(), heap.end(), RunsLater());
}

CTimedEventQueue::Entry CTimedEventQueue::PopTop(Heap& heap) {
  std::pop_heap(heap.begin(), heap.end(), RunsLater());
  Entry top = heap.back();
  heap.pop_back();
  return top;
}

void CTimedEventQueue::Post(CTimedEventBase* event) {
  if (!event) return;
  {
    CSingleLock lock(&m_heapLock, true);
    Push(m_realTime, {event, m_postCount++});
  }
  if (m_sleeping.load()) {
    {
      std::lock_guard<std::mutex> hold(m_threadMutex);
      m_posted = true;
    }
    m_threadWake.notify_all();
  }
}

void CTimedEventQueue::SetAudioDriven(bool driven) {
  // Before a device drives the clock, the clock takes in the ticks a sleeping thread left out
  // (as the ticks had moved it), so that it goes on from there with the first block.
  if (driven && !m_audioDriven.load() && m_sleeping.load()) {
    const double clock = GetClock();
    m_lastTickTime.store(m_pClock->NowMs());
    m_clock.store(clock, std::memory_order_relaxed);
  }
  m_audioDriven.store(driven);
}

double CTimedEventQueue::GetClock() const {
  const double clock = m_clock.load(std::memory_order_relaxed);
  if (!m_sleeping.load()) return clock;
  // The ticks the sleeping thread leaves out: the clock stands while an audio device delivers
  // blocks, and otherwise runs with the wall clock from the last tick or block (wrap-safe).
  const uint32_t now = m_pClock->NowMs();
  const uint32_t lastBlock = m_lastBlockTime.load();
  if (m_audioDriven.load() && now - lastBlock < kTakeoverMs) return clock;
  uint32_t since = m_lastTickTime.load();
  if (static_cast<int32_t>(since - lastBlock) < 0) since = lastBlock;
  return clock + static_cast<double>(now - since) * 0.001;
}

void CTimedEventQueue::PostGui(CTimedEventBase* event) {
  if (!event) return;
  CSingleLock lock(&m_heapLock, true);
  Push(m_gui, {event, m_postCount++});
}

void CTimedEventQueue::Pause() {
  CSingleLock lock(&m_heapLock, true);
  m_paused.store(true);
}

void CTimedEventQueue::Clear() {
  std::vector<CTimedEventBase*> dropped;
  {
    CSingleLock lock(&m_heapLock, true);
    while (!m_realTime.empty()) dropped.push_back(PopTop(m_realTime).event);
    while (!m_gui.empty()) dropped.push_back(PopTop(m_gui).event);
  }
  for (CTimedEventBase* event : dropped) DisposeTimedEvent(event, false);
}

void CTimedEventQueue::Stop() {
  Pause();
  // The tick thread ends before the heaps go: a tick in progress finishes first.
  {
    std::lock_guard<std::mutex> lock(m_threadMutex);
    m_stopping.store(true);
  }
  m_threadWake.notify_all();
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();
  }
  Clear();
  CSingleLock lock(&m_heapLock, true);
  Heap().swap(m_realTime);
  Heap().swap(m_gui);
}

void CTimedEventQueue::CancelEvents(CInst* inst, bool discard) {
  std::vector<CTimedEventBase*> cancelled;
  {
    CSingleLock lock(&m_heapLock, true);
    for (Heap* heap : {&m_realTime, &m_gui}) {
      Heap kept;
      kept.reserve(heap->size());
      while (!heap->empty()) {
        Entry e = PopTop(*heap);
        CTimedEventBase* event = e.event;
        const bool concerns = event->GetInst() == inst || (event->GetSource() && event->GetConcernedInst() == inst);
        if (concerns)
          cancelled.push_back(event);
        else
          kept.push_back(e);
      }
      for (const Entry& e : kept) Push(*heap, e);
    }
  }
  for (CTimedEventBase* event : cancelled) DisposeTimedEvent(event, discard);
}

size_t CTimedEventQueue::GetRealTimeCount() const {
  CSingleLock lock(&m_heapLock, true);
  return m_realTime.size();
}

size_t CTimedEventQueue::GetGuiCount() const {
  CSingleLock lock(&m_heapLock, true);
  return m_gui.size();
}

template <typename BeforeEvent>
int CTimedEventQueue::RunHeap(Heap& heap, double horizon, bool gui, BeforeEvent beforeEvent) {
  uint64_t runStart;
  {
    CSingleLock lock(&m_heapLock, true);
    runStart = m_postCount;
  }
  std::vector<Entry> heldOver;
  int count = 0;
  bool halted = false;
  for (;;) {
    CTimedEventBase* event = nullptr;
    {
      CSingleLock lock(&m_heapLock, true);
      while (!heap.empty()) {
        const double time = heap.front().event->GetTime();
        // The GUI run compares with the clock as it reads at each step.
        if (gui ? !(time < GetClock()) : !(time <= horizon)) break;
        Entry e = PopTop(heap);
        if (count >= kRunLimit && e.postStamp >= runStart) {
          heldOver.push_back(e);
          continue;
        }
        event = e.event;
        break;
      }
    }
    if (!event) break;
    beforeEvent(event->GetTime());
    if (!gui) m_clock.store(event->GetTime(), std::memory_order_relaxed);
    try {
      event->Execute();
    } catch (...) {
      // The event is gone either way; events held over still wait for the next run.
      DisposeTimedEvent(event, false);
      CSingleLock lock(&m_heapLock, true);
      for (const Entry& e : heldOver) Push(heap, e);
      throw;
    }
    ++count;
    if (count > kRunLimit && !(gui && halted)) {
      CInst* inst = event->GetConcernedInst();
      if (inst && inst->GetTypeId() == kScriptComponentType && m_pOwner && m_pOwner->HaltRunawayComponent(inst))
        halted = true;
    }
    DisposeTimedEvent(event, false);
  }
  if (!heldOver.empty()) {
    CSingleLock lock(&m_heapLock, true);
    for (const Entry& e : heldOver) Push(heap, e);
  }
  return count;
}

void CTimedEventQueue::Tick() {
  if (m_paused.load()) return;
  const uint32_t now0 = m_pClock->NowMs();
  // An audio device delivers blocks: the tick stays out (wrap-safe difference).
  if (m_audioDriven.load() && now0 - m_lastBlockTime.load() < kTakeoverMs) return;
  // Component code of a tick and of a host block never runs at once: the tick holds the audio
  // lock while it runs due events. Waiting gives way to Stop.
  CMutex& audio = m_pOwner->GetAudioLock();
  while (!audio.try_lock()) {
    if (m_stopping.load()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<CMutex> held(audio, std::adopt_lock);
  if (m_paused.load() || (m_audioDriven.load() && m_pClock->NowMs() - m_lastBlockTime.load() < kTakeoverMs)) return;
  const uint32_t lastBlock = m_lastBlockTime.load();
  if (static_cast<int32_t>(m_lastTickTime.load() - lastBlock) < 0) m_lastTickTime.store(lastBlock);
  const uint32_t now = m_pClock->NowMs();
  const double horizon = m_clock.load(std::memory_order_relaxed) + static_cast<double>(now - m_lastTickTime.load()) * 0.001;
  m_lastTickTime.store(now);
  RunHeap(m_realTime, horizon, false, [](double) {});
  m_clock.store(horizon, std::memory_order_relaxed);
}

void CTimedEventQueue::RunBlock(int frames, IBlockRenderer& renderer) {
  if (m_paused.load()) return;
  double t = GetClock();  // read before the block's time: it takes in the ticks a sleeping thread left out
  m_lastBlockTime.store(m_pClock->NowMs());
  renderer.BeginBlock(frames);
  const double dt = 1.0 / static_cast<double>(m_pOwner->GetSampleRate());
  const double horizon = t + frames * dt;
  int i = 0;
  RunHeap(m_realTime, horizon, false, [&](double time) {
    while (i < frames && time > t) {
      if (renderer.RendersStep()) renderer.RenderFrames(i, 1);
      t += dt;
      ++i;
    }
  });
  if (i < frames) renderer.RenderFrames(i, frames - i);
  renderer.EventsDone(frames);
  m_clock.store(horizon, std::memory_order_relaxed);
  m_pOwner->CollectFinishedPolyVoices();
  renderer.EndBlock(frames);
}

namespace {

// A block of an engine-driven device: renders only when active (engine not muted, stage ready);
// otherwise the driver's buffers are zeroed first. Afterwards an active stage delivers the block.
class CDeviceRenderer : public IBlockRenderer {
 public:
  CDeviceRenderer(ITimedEventQueueOwner* owner, IBlockOutputStage* stage, void* buffers, int channels)
      : m_stage(stage), m_buffers(buffers), m_channels(channels), m_active(!owner->IsMuted() && stage && stage->IsReady()) {}
  bool RendersStep() override { return m_active; }
  void RenderFrames(int first, int count) override {
    if (m_active) m_stage->RunFrames(first, count, m_channels);
  }
  void EndBlock(int frames) override {
    if (m_active) m_stage->DeliverBlock(m_buffers, frames, m_channels);
  }

 protected:
  IBlockOutputStage* m_stage;
  void* m_buffers;
  int m_channels;
  bool m_active;
};

// ASIO: float channel buffers; the stream end points hear of the block's start and of its events.
class CAsioRenderer final : public CDeviceRenderer {
 public:
  CAsioRenderer(ITimedEventQueueOwner* owner, void* buffers, int channels)
      : CDeviceRenderer(owner, owner->GetAsioOutputStage(), buffers, channels), m_owner(owner) {}
  void BeginBlock(int frames) override {
    if (!m_active) {
      auto** channels = static_cast<float**>(m_buffers);
      for (int c = 0; channels && c < m_channels; ++c)
        if (channels[c]) std::memset(channels[c], 0, sizeof(float) * static_cast<size_t>(frames));
    }
    m_owner->NotifyBlockStart(frames);
  }
  void EventsDone(int frames) override { m_owner->NotifyBlockEventsDone(frames); }

 private:
  ITimedEventQueueOwner* m_owner;
};

// DirectSound: one 16-bit stereo buffer.
class CDirectSoundRenderer final : public CDeviceRenderer {
 public:
  CDirectSoundRenderer(ITimedEventQueueOwner* owner, int16_t* buffer)
      : CDeviceRenderer(owner, owner->GetDirectSoundOutputStage(), buffer, 2) {}
  void BeginBlock(int frames) override {
    if (!m_active && m_buffers) std::memset(m_buffers, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
  }
};

}  // namespace

void CTimedEventQueue::RunForAsioBlock(void* driverBuffers, int frames, int channels) {
  if (m_paused.load()) return;
  CAsioRenderer renderer(m_pOwner, driverBuffers, channels);
  RunBlock(frames, renderer);
}

void CTimedEventQueue::RunForDirectSoundBlock(int16_t* buffer, int frames) {
  if (m_paused.load()) return;
  CDirectSoundRenderer renderer(m_pOwner, buffer);
  RunBlock(frames, renderer);
}

void CTimedEventQueue::RunGuiEvents() {
  if (!m_paused.load()) RunHeap(m_gui, 0.0, true, [](double) {});
  m_pOwner->FlushViewRedraws();
}

void CTimedEventQueue::ThreadMain() {
  std::unique_lock<std::mutex> lock(m_threadMutex);
  while (!m_stopping.load()) {
    // Nothing to run: sleep until a post (set before the look, so that a post meanwhile wakes).
    m_sleeping.store(true);
    if (GetRealTimeCount() == 0) {
      m_threadWake.wait(lock, [this] { return m_stopping.load() || m_posted; });
    } else {
      m_sleeping.store(false);
      m_threadWake.wait_for(lock, std::chrono::milliseconds(kTickMs), [this] { return m_stopping.load(); });
    }
    m_posted = false;
    if (m_stopping.load()) break;
    lock.unlock();
    try {
      Tick();
    } catch (const std::exception& e) {
      // A component that throws from a timed event must not end the process from this thread.
      DebugOutput(std::string("Timed event failed: ") + e.what());
    } catch (...) {
      DebugOutput("Timed event failed");
    }
    m_sleeping.store(false);
    lock.lock();
  }
}
