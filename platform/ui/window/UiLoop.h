#pragma once
// The process-wide UI thread loop. In the plug-in it runs on its own thread and sleeps in poll() on
// an eventfd (posted work) and a timerfd (the next due timer); a window system connection can be
// added as one more descriptor. In tests the same loop is driven by hand on a virtual clock.
// It is installed as the process's IUiThreadDispatcher while it runs.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/UiThread.h"

class UiLoop : public IUiThreadDispatcher {
 public:
  using TimerCallback = std::function<void(uint32_t timerId)>;

  // The one loop of the process.
  static UiLoop& Instance();

  UiLoop();
  ~UiLoop() override;
  UiLoop(const UiLoop&) = delete;
  UiLoop& operator=(const UiLoop&) = delete;

  // Runs the loop on a thread of its own (the plug-in). False when it already runs.
  bool StartThread();
  // Makes the calling thread the UI thread without running anything by itself; the caller drives
  // the loop with RunPending and AdvanceBy on a virtual clock that starts at startMs.
  bool StartManual(uint64_t startMs = 0);
  // The virtual clock of StartManual on a thread of its own, fed by other threads (a script): the
  // thread runs what is posted to it and what that brings due, and the clock moves only by
  // AdvanceBy. A modal loop waits there for posted work instead of moving the clock, so that the
  // feeding thread goes on while a dialog is up.
  bool StartManualThread(uint64_t startMs = 0);
  // Stops the loop (joining its thread), drops queued work and all timers, and uninstalls it.
  void Stop();
  bool IsRunning() const { return m_mode != Mode::Stopped; }
  bool IsManual() const { return m_mode == Mode::Manual; }

  // IUiThreadDispatcher
  bool IsUiThread() const override;
  void Post(std::function<void()> work) override;
  // Runs the work on the UI thread and waits for it (runs it at once on the UI thread itself or
  // when no loop runs).
  void RunSync(const std::function<void()>& work);

  // Milliseconds on the loop's clock (monotonic, or the virtual clock when driven by hand).
  uint64_t NowMs() const;

  // Periodic timers: the callback runs on the UI thread every period; a timer that is late fires
  // once and is then rescheduled from now (no bursts of missed ticks). Ids are never 0.
  uint32_t AddTimer(uint32_t periodMs, TimerCallback callback);
  bool ChangeTimer(uint32_t timerId, uint32_t periodMs);
  bool RemoveTimer(uint32_t timerId);
  bool HasTimer(uint32_t timerId) const;
  size_t TimerCount() const;

  // Work run after each round of posted work and timers (painting of invalidated windows).
  using IdleHandler = std::function<void()>;
  int AddIdleHandler(IdleHandler handler);
  void RemoveIdleHandler(int handle);

  // A descriptor watched for input (a window system connection); the callback runs on the UI thread.
  bool AddWatch(int fd, std::function<void()> onReadable);
  void RemoveWatch(int fd);

  // A modal loop on the UI thread: runs the loop (posted work, timers, window input and painting)
  // until done() answers true; in manual mode the virtual clock moves on to each next timer.
  // False when called off the UI thread, when the loop stops, or (manual mode) when nothing is
  // left that could ever make done() true.
  bool RunModal(const std::function<bool()>& done);
  int ModalDepth() const { return m_modalDepth; }
  // How many of the loop's callbacks (posted work, timers, idle work, watched input) run on the UI
  // thread, one inside another: 1 in a callback of the loop's top level, more where a callback runs
  // the loop again (RunPending, a modal loop). Read on the UI thread.
  int CallbackDepth() const { return m_callbackDepth; }

  // Manual driving (tests). RunPending runs queued work, due timers and idle work at the current
  // time until nothing is left; AdvanceBy moves the virtual clock forward, stopping at each timer's
  // due time in order. Both return the number of callbacks run.
  // RunPending may also be called on the UI thread of a running loop to let waiting work run
  // (for example while shutting down); maxCallbacks bounds how many callbacks it runs.
  size_t RunPending(size_t maxCallbacks = SIZE_MAX);
  size_t AdvanceBy(uint64_t ms);

 private:
  enum class Mode { Stopped, Thread, Manual };
  struct Timer {
    uint32_t period = 0;
    uint64_t due = 0;
    std::shared_ptr<TimerCallback> callback;
  };

  void ThreadMain();
  void FedThreadMain();
  // The fed loop's wait for posted work or a stop; false on a stop.
  bool WaitForPosted();
  // One round of the loop. A modal loop passes its end condition: the round stops as soon as it
  // holds, so work that comes after runs in the loop outside (not inside a dialog that has ended).
  bool PollOnce(const std::function<bool()>* done = nullptr);
  void Wake();
  size_t RunPosted(size_t maxCallbacks = SIZE_MAX, const std::function<bool()>* done = nullptr);
  size_t RunDueTimers(uint64_t now, size_t maxCallbacks = SIZE_MAX);
  size_t RunIdle();
  bool NextDue(uint64_t* due) const;
  void ArmTimerFd();

  std::atomic<Mode> m_mode{Mode::Stopped};
  std::thread m_thread;
  std::atomic<std::thread::id> m_uiThread{};
  std::atomic<bool> m_stopRequested{false};
  IUiThreadDispatcher* m_previousDispatcher = nullptr;
  const int m_eventFd;
  const int m_timerFd;

  mutable std::mutex m_mutex;
  std::deque<std::function<void()>> m_posted;
  std::map<uint32_t, Timer> m_timers;
  uint32_t m_nextTimerId = 1;
  std::map<int, std::shared_ptr<IdleHandler>> m_idle;
  int m_nextIdle = 1;
  std::map<int, std::shared_ptr<std::function<void()>>> m_watches;
  std::atomic<uint64_t> m_virtualNow{0};
  bool m_fed = false;                    // StartManualThread's loop
  std::condition_variable m_postedChanged;  // posted work or a stop, for the fed loop
  int m_modalDepth = 0;
  int m_callbackDepth = 0;  // the UI thread's alone
};
