#pragma once
// CTimedEventQueue: the engine's two time-ordered heaps of timed events. The real-time heap runs
// inside every audio block, each due event at its frame, and from a 10 ms tick thread once no
// audio block has arrived for 1000 ms. The tick thread sleeps while the real-time heap is empty
// (a post wakes it); meanwhile the clock reads as the ticks would have moved it. The GUI heap
// runs on the UI thread. Any thread may post or cancel; the queue owns every queued event.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mfc/Locks.h"

class CInst;
class CTimedEventBase;

// Millisecond clock of the takeover logic (32-bit, wrapping): real or virtual (tests).
class ITimedEventClock {
 public:
  virtual ~ITimedEventClock() = default;
  virtual uint32_t NowMs() = 0;
};
// The monotonic clock of the process in milliseconds.
ITimedEventClock* GetSystemEventClock();

// An output stage of an engine-driven audio device (ASIO or DirectSound output component).
class IBlockOutputStage {
 public:
  virtual ~IBlockOutputStage() = default;
  virtual bool IsReady() = 0;
  // Runs the compiled code for frames first .. first + count - 1.
  virtual void RunFrames(int first, int count, int channels) = 0;
  // After an active block: hands the rendered frames to the driver's buffers.
  virtual void DeliverBlock(void* driverBuffers, int frames, int channels) = 0;
};

// Renders the frames of one block between the due timed events. Frame numbers count from the
// block's start.
class IBlockRenderer {
 public:
  virtual ~IBlockRenderer() = default;
  // Before the events run (the block's run has begun).
  virtual void BeginBlock(int frames) { (void)frames; }
  // Whether the one-frame step before a due event renders; the final stretch always does.
  virtual bool RendersStep() = 0;
  virtual void RenderFrames(int first, int count) = 0;
  // After the last stretch, before the clock moves on.
  virtual void EventsDone(int frames) { (void)frames; }
  // After the clock has moved on and the poly sections have recycled their voices.
  virtual void EndBlock(int frames) { (void)frames; }
};

// What the queue needs of its engine.
class ITimedEventQueueOwner {
 public:
  virtual ~ITimedEventQueueOwner() = default;
  virtual float GetSampleRate() const = 0;
  virtual bool IsMuted() const = 0;  // mute counter above 0
  virtual IBlockOutputStage* GetAsioOutputStage() = 0;
  virtual IBlockOutputStage* GetDirectSoundOutputStage() = 0;
  virtual void NotifyBlockStart(int frames) = 0;        // every stream end point
  virtual void NotifyBlockEventsDone(int frames) = 0;   // every stream end point
  virtual void CollectFinishedPolyVoices() = 0;
  virtual void FlushViewRedraws() = 0;
  // Halts a runaway script component; false when the component is not one.
  virtual bool HaltRunawayComponent(CInst* inst) = 0;
  // The lock a tick holds while it runs due events: the engine's audio lock.
  virtual CMutex& GetAudioLock() { return GlobalAudioLock(); }
};

class CTimedEventQueue {
 public:
  static constexpr int kRunLimit = 10000;
  static constexpr uint32_t kTakeoverMs = 1000;
  static constexpr uint32_t kTickMs = 10;

  struct Options {
    ITimedEventClock* clock = nullptr;  // null: the system clock
    bool tickThread = true;             // false: the owner (a test) calls Tick itself
  };
  // The options new queues take when the engine creates them (tests change them).
  static Options& DefaultOptions();

  explicit CTimedEventQueue(ITimedEventQueueOwner* owner);
  CTimedEventQueue(ITimedEventQueueOwner* owner, const Options& options);
  // Stops the tick thread and disposes of the events still queued.
  ~CTimedEventQueue();
  CTimedEventQueue(const CTimedEventQueue&) = delete;
  CTimedEventQueue& operator=(const CTimedEventQueue&) = delete;

  void Post(CTimedEventBase* event);
  void PostGui(CTimedEventBase* event);
  void Pause();
  bool IsPaused() const { return m_paused.load(); }
  // Pops and disposes of every event of both heaps.
  void Clear();
  // Pauses, ends the tick thread (waiting for a running tick), then clears and frees the heaps.
  void Stop();
  // Disposes of every event for the instance (as target or as owner of the source connector).
  void CancelEvents(CInst* inst, bool discard);

  // The 10 ms tick: runs the real-time heap in wall-clock time while no audio block arrives.
  void Tick();
  // Block runs (the caller holds the audio lock). Every kind of block runs through RunBlock: due
  // events run at their frame, the renderer renders the frames between them.
  void RunBlock(int frames, IBlockRenderer& renderer);
  void RunForAsioBlock(void* driverBuffers, int frames, int channels);
  void RunForDirectSoundBlock(int16_t* buffer, int frames);
  // The GUI heap, on the UI thread; afterwards the owner's view redraws are flushed.
  void RunGuiEvents();

  double GetClock() const;
  void SetAudioDriven(bool driven);
  bool IsAudioDriven() const { return m_audioDriven.load(); }
  size_t GetRealTimeCount() const;
  size_t GetGuiCount() const;
  bool HasTickThread() const { return m_thread.joinable(); }

 private:
  struct Entry {
    CTimedEventBase* event;
    uint64_t postStamp;  // value of the post counter when the event was posted
  };
  using Heap = std::vector<Entry>;
  static void Push(Heap& heap, Entry entry);
  static Entry PopTop(Heap& heap);

  // Runs the events of one heap that are due (time <= horizon; for the GUI run time < horizon).
  // beforeEvent(time) runs before each event. Past the run limit, events posted after the run
  // began are held over for the next run, so that a run always ends.
  template <typename BeforeEvent>
  int RunHeap(Heap& heap, double horizon, bool gui, BeforeEvent beforeEvent);
  void ThreadMain();

  ITimedEventQueueOwner* m_pOwner;
  ITimedEventClock* m_pClock;
  std::atomic<uint32_t> m_lastBlockTime;
  std::atomic<uint32_t> m_lastTickTime{0};
  std::atomic<bool> m_audioDriven{false};
  std::atomic<bool> m_paused{false};
  std::atomic<double> m_clock{0.0};
  Heap m_realTime;
  Heap m_gui;
  uint64_t m_postCount = 0;  // incremented by every post
  mutable CMutex m_heapLock;

  std::thread m_thread;
  std::mutex m_threadMutex;
  std::condition_variable m_threadWake;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_sleeping{false};  // the tick thread waits for a post, not for its next tick
  bool m_posted = false;                // under m_threadMutex: a post woke the sleeping thread
};
