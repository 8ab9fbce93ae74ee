/*
 * Runs posted work, timers, descriptor watches and idle handlers on one UI thread. Their
 * containers are guarded by one mutex, which is released while callbacks run. The loop runs in one
 * of three ways: a thread sleeping in poll on real time, a caller driving RunPending and AdvanceBy
 * on a virtual clock, or a thread woken by posted work on that virtual clock. Post and RunSync
 * bring work in from other threads, and RunModal nests further rounds inside a callback. Stop
 * drops queued work, timers and watches, after which the loop can be started again.
 */
#include "platform/ui/window/UiLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <future>

#include "platform/base/DebugOutput.h"
#include "platform/ui/window/Window.h"

namespace {

// Uses the same clock as the timer descriptor, so due times can be armed as absolute values.
uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// A failing callback must not take the loop down with it. depth counts the callbacks running,
// one inside another.
template <typename F>
void RunGuarded(int& depth, const F& f, const char* what) {
  ++depth;
  try {
    f();
  } catch (const std::exception& e) {
    DebugOutput(std::string("UI loop: ") + what + " threw: " + e.what() + "\n");
  } catch (...) {
    DebugOutput(std::string("UI loop: ") + what + " threw\n");
  }
  --depth;
}

}  // namespace

UiLoop& UiLoop::Instance() {
  // The loop's thread paints through the window system: made before the loop, the window system
  // is destroyed after it at exit, once the loop's thread has stopped.
  WindowSystem::Instance();
  static UiLoop loop;
  return loop;
}

// The descriptors live as long as the loop object, so that a thread waking the loop never writes
// to a descriptor number that was closed and handed out again.
UiLoop::UiLoop()
    : m_eventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_timerFd(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

UiLoop::~UiLoop() {
  // Must come before the closes, because the loop's thread polls and reads these descriptors.
  Stop();
  if (m_eventFd >= 0) close(m_eventFd);
  if (m_timerFd >= 0) close(m_timerFd);
}

bool UiLoop::StartThread() {
  if (m_mode != Mode::Stopped) return false;
  if (m_eventFd < 0 || m_timerFd < 0) {
    DebugOutput("UI loop: cannot create its event descriptors\n");
    return false;
  }
  uint64_t stale = 0;
  // The descriptor is non-blocking, so this returns at once when there is no wake-up. Work posted
  // before the start is still in the queue, and the first poll round finds it there.
  ssize_t r = read(m_eventFd, &stale, sizeof stale);  // forget wake-ups from before the start
  (void)r;
  m_stopRequested = false;
  m_mode = Mode::Thread;
  std::promise<void> started;
  std::future<void> startedFuture = started.get_future();
  m_thread = std::thread([this, &started] {
    m_uiThread = std::this_thread::get_id();
    started.set_value();
    ThreadMain();
  });
  // Returning earlier would let callers use IsUiThread before the thread's id is stored.
  startedFuture.wait();
  m_previousDispatcher = SetUiThreadDispatcher(this);
  return true;
}

bool UiLoop::StartManual(uint64_t startMs) {
  if (m_mode != Mode::Stopped) return false;
  // This clock stands still until AdvanceBy or a modal loop moves it.
  m_virtualNow = startMs;
  m_uiThread = std::this_thread::get_id();
  m_mode = Mode::Manual;
  m_previousDispatcher = SetUiThreadDispatcher(this);
  return true;
}

bool UiLoop::StartManualThread(uint64_t startMs) {
  if (m_mode != Mode::Stopped) return false;
  m_virtualNow = startMs;
  m_stopRequested = false;
  m_fed = true;
  std::promise<void> started;
  std::future<void> running = started.get_future();
  // Set before the thread starts, so that its first round already reads the virtual clock.
  m_mode = Mode::Manual;
  m_thread = std::thread([this, &started] {
    m_uiThread = std::this_thread::get_id();
    started.set_value();
    FedThreadMain();
  });
  running.wait();
  m_previousDispatcher = SetUiThreadDispatcher(this);
  return true;
}

bool UiLoop::WaitForPosted() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The condition is tested under the mutex that Post and Stop hold while changing it, so a
  // notification cannot fall between test and sleep. A stop wins over work still queued.
  m_postedChanged.wait(lock, [this] { return !m_posted.empty() || m_stopRequested; });
  return !m_stopRequested;
}

// Each wake-up runs pending work at the current virtual time; nothing here moves the clock.
void UiLoop::FedThreadMain() {
  while (WaitForPosted()) RunPending();
}

void UiLoop::Stop() {
  Mode mode = m_mode.load();
  if (mode == Mode::Stopped) return;
  // Another dispatcher installed since the start is left in place.
  if (GetUiThreadDispatcher() == this) SetUiThreadDispatcher(m_previousDispatcher);
  m_previousDispatcher = nullptr;
  if (mode == Mode::Thread || m_fed) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stopRequested = true;
    }
    m_postedChanged.notify_all();
    Wake();
    if (m_thread.joinable()) {
      // A thread cannot join itself, so a Stop made from one of the loop's own callbacks detaches
      // it.
      if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
      } else {
        m_thread.join();
      }
    }
    // An all-zero setting disarms the timer descriptor, so an old expiry does not wake a later
    // run.
    itimerspec off{};
    timerfd_settime(m_timerFd, 0, &off, nullptr);
  }
  m_mode = Mode::Stopped;
  m_fed = false;
  m_uiThread = std::thread::id();
  // Declared outside the locked block so that queued work and timers are destroyed after the mutex
  // is released; objects they captured may call the loop as they die.
  std::deque<std::function<void()>> dropped;
  std::map<uint32_t, Timer> droppedTimers;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_posted);
    droppedTimers.swap(m_timers);
    m_watches.clear();
  }
}

// While the loop is stopped, no thread counts as the UI thread.
bool UiLoop::IsUiThread() const { return m_mode != Mode::Stopped && std::this_thread::get_id() == m_uiThread.load(); }

void UiLoop::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_posted.push_back(std::move(work));
  }
  m_postedChanged.notify_all();
  Wake();
}

void UiLoop::RunSync(const std::function<void()>& work) {
  // On the UI thread, waiting for posted work would block the very thread that has to run it.
  if (m_mode == Mode::Stopped || IsUiThread()) {
    work();
    return;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The work can be captured by reference because the caller stays here until it has finished. The
  // promise is shared, so it outlives set_value even if the caller wakes and returns first.
  Post([done, &work] {
    try {
      work();
      done->set_value();
    } catch (...) {
      // Carries the failure to the waiting caller, where get rethrows it, instead of leaving it to
      // be logged by RunGuarded.
      done->set_exception(std::current_exception());
    }
  });
  finished.get();
}

uint64_t UiLoop::NowMs() const { return m_mode == Mode::Manual ? m_virtualNow.load() : MonotonicMs(); }

uint32_t UiLoop::AddTimer(uint32_t periodMs, TimerCallback callback) {
  uint32_t id;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids wrap around: after 0xFFFFFFFF the counter goes to 1, because SetTimer returns 0 for
    // failure. Ids of timers still alive are passed over.
    do {
      id = m_nextTimerId++;
      if (m_nextTimerId == 0) m_nextTimerId = 1;
    } while (id == 0 || m_timers.count(id));
    Timer& t = m_timers[id];
    // With a period of 0 the next due time would never move past the present, and the timer would
    // stay due.
    t.period = std::max<uint32_t>(periodMs, 1);
    t.due = NowMs() + t.period;
    t.callback = std::make_shared<TimerCallback>(std::move(callback));
  }
  // The thread may be asleep until a later due time; waking it makes the next round arm the
  // descriptor again.
  Wake();
  return id;
}

bool UiLoop::ChangeTimer(uint32_t timerId, uint32_t periodMs) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_timers.find(timerId);
    if (it == m_timers.end()) return false;
    it->second.period = std::max<uint32_t>(periodMs, 1);
    // Counts from now, so changing a timer also restarts its current wait.
    it->second.due = NowMs() + it->second.period;
  }
  Wake();
  return true;
}

bool UiLoop::RemoveTimer(uint32_t timerId) {
  // Declared before the lock guard and so destroyed after it. No wake-up is needed: if the
  // descriptor still expires for this timer, the round finds nothing due.
  std::shared_ptr<TimerCallback> keep;  // released outside the lock
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_timers.find(timerId);
  if (it == m_timers.end()) return false;
  keep = it->second.callback;
  m_timers.erase(it);
  return true;
}

bool UiLoop::HasTimer(uint32_t timerId) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_timers.count(timerId) != 0;
}

size_t UiLoop::TimerCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_timers.size();
}

int UiLoop::AddIdleHandler(IdleHandler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int handle = m_nextIdle++;
  m_idle[handle] = std::make_shared<IdleHandler>(std::move(handler));
  return handle;
}

void UiLoop::RemoveIdleHandler(int handle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_idle.erase(handle);
}

bool UiLoop::AddWatch(int fd, std::function<void()> onReadable) {
  if (fd < 0) return false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A descriptor has one watch; adding it again replaces the callback.
    m_watches[fd] = std::make_shared<std::function<void()>>(std::move(onReadable));
  }
  Wake();
  return true;
}

void UiLoop::RemoveWatch(int fd) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watches.erase(fd);
  }
  Wake();
}

void UiLoop::Wake() {
  int fd = m_eventFd;
  // Only the polling thread sleeps on this descriptor. The fed thread is woken through
  // m_postedChanged, and the hand-driven loop does not sleep.
  if (fd >= 0 && m_mode == Mode::Thread) {
    uint64_t one = 1;
    ssize_t n = write(fd, &one, sizeof one);
    (void)n;  // a full counter already means "wake up"
  }
}

size_t UiLoop::RunPosted(size_t maxCallbacks, const std::function<bool()>* done) {
  size_t ran = 0;
  // The end condition is asked before each piece of work, so what follows the piece that fulfilled
  // it stays queued for the outer loop.
  while (ran < maxCallbacks && !(done && (*done)())) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_posted.empty()) break;
      // Taken out under the lock but run after it is released, so the work may post more or start
      // a modal loop.
      work = std::move(m_posted.front());
      m_posted.pop_front();
    }
    RunGuarded(m_callbackDepth, work, "posted work");
    ++ran;
  }
  return ran;
}

size_t UiLoop::RunDueTimers(uint64_t now, size_t maxCallbacks) {
  // Only ids are collected here, and each is looked up again before its call, because an earlier
  // callback may remove or change later timers.
  std::vector<std::pair<uint64_t, uint32_t>> due;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [id, t] : m_timers) {
      if (t.due <= now) due.emplace_back(t.due, id);
    }
  }
  // Earliest due time first; equal times run in order of id.
  std::sort(due.begin(), due.end());
  size_t ran = 0;
  for (const auto& [when, id] : due) {
    if (ran >= maxCallbacks) break;
    std::shared_ptr<TimerCallback> callback;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto it = m_timers.find(id);
      if (it == m_timers.end() || it->second.due > now) continue;  // removed or reset meanwhile
      Timer& t = it->second;
      t.due += t.period;
      // A timer due at 100 with period 10 moves to 110 when run at 104, keeping its rhythm. Run at
      // 135 it would still be late at 110, so it moves to 145. This happens before the call, so a
      // modal loop inside the callback does not run the same tick again.
      if (t.due <= now) t.due = now + t.period;  // late: one tick, no burst
      // The shared copy keeps the function alive while it runs, even if it removes its own timer.
      callback = t.callback;
    }
    // A plain copy, because lambdas could not capture structured bindings before C++20.
    const uint32_t timerId = id;
    RunGuarded(m_callbackDepth, [&] { (*callback)(timerId); }, "timer");
    ++ran;
  }
  return ran;
}

size_t UiLoop::RunIdle() {
  std::vector<std::shared_ptr<IdleHandler>> handlers;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handlers are copied out so that they can add or remove handlers while running; one removed
    // during the round is still called in it.
    for (const auto& [handle, h] : m_idle) handlers.push_back(h);
  }
  for (const auto& h : handlers) RunGuarded(m_callbackDepth, *h, "idle work");
  return 0;  // idle work is not counted as a callback
}

bool UiLoop::NextDue(uint64_t* due) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool any = false;
  for (const auto& [id, t] : m_timers) {
    // Written only when a timer exists; on a false return the caller's value is unchanged.
    if (!any || t.due < *due) *due = t.due;
    any = true;
  }
  return any;
}

size_t UiLoop::RunPending(size_t maxCallbacks) {
  size_t total = 0;
  // Callbacks may post more work or make timers due, so rounds repeat until one runs nothing and
  // leaves the queue empty. The limit of 1000 ends rounds that keep producing work.
  for (int round = 0; round < 1000 && total < maxCallbacks; ++round) {
    size_t ran = RunPosted(maxCallbacks - total);
    // Timers get what the posted work left of the budget, so the two together stay within
    // maxCallbacks.
    ran += RunDueTimers(NowMs(), maxCallbacks - total - ran);
    RunIdle();
    total += ran;
    bool more;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      more = !m_posted.empty();
    }
    if (ran == 0 && !more) break;
  }
  return total;
}

// Steps the virtual clock from one due time to the next instead of jumping, so callbacks see the
// time they were due. With a 30 ms timer set at 0, advancing by 100 runs it at 30, 60 and 90 and
// ends at 100. Timers that callbacks add within the span run too.
size_t UiLoop::AdvanceBy(uint64_t ms) {
  const uint64_t target = NowMs() + ms;
  size_t total = RunPending();
  for (;;) {
    uint64_t due = 0;
    if (!NextDue(&due) || due > target) break;
    if (due > m_virtualNow) m_virtualNow = due;
    total += RunPending();
  }
  m_virtualNow = target;
  total += RunPending();
  return total;
}

void UiLoop::ArmTimerFd() {
  itimerspec spec{};
  uint64_t due = 0;
  // Without timers the setting stays zero, which disarms the descriptor and leaves poll to wait
  // for the other ones.
  if (NextDue(&due)) {
    uint64_t now = MonotonicMs();
    if (due <= now) due = now + 0;  // already due: fire at once
    // Absolute CLOCK_MONOTONIC time; a zero value would disarm, so never pass zero.
    spec.it_value.tv_sec = static_cast<time_t>(due / 1000);
    // The remainder is turned into nanoseconds: 12345 ms becomes 12 s and 345000000 ns.
    spec.it_value.tv_nsec = static_cast<long>((due % 1000) * 1000000);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
  }
  timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

bool UiLoop::PollOnce(const std::function<bool()>* done) {
  ArmTimerFd();
  // The loop's own descriptors take places 0 and 1 and the watches follow, so entry i belongs to
  // watchCallbacks[i - 2].
  std::vector<pollfd> fds = {{m_eventFd, POLLIN, 0}, {m_timerFd, POLLIN, 0}};
  std::vector<std::shared_ptr<std::function<void()>>> watchCallbacks;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [fd, cb] : m_watches) {
      fds.push_back({fd, POLLIN, 0});
      // The shared pointer keeps the callback alive if it, or an earlier one, removes the watch
      // during this round.
      watchCallbacks.push_back(cb);
    }
  }
  // Work already queued (posted before a modal loop below started, its wake-up taken by the round
  // that started it) runs without waiting for another wake-up.
  bool queued;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    queued = !m_posted.empty();
  }
  int n = poll(fds.data(), fds.size(), queued ? 0 : -1);
  // A signal only interrupts the wait. The round goes on with every revents still 0, so queued
  // work and due timers get their turn.
  if (n < 0 && errno != EINTR) {
    DebugOutput("UI loop: poll failed\n");
    return false;
  }
  uint64_t counter = 0;
  if (fds[0].revents & POLLIN) {
    // Reading resets the counter, without which poll would return at once each time. It comes
    // before the queue is emptied, so work posted later leaves a fresh wake-up.
    ssize_t r = read(m_eventFd, &counter, sizeof counter);
    (void)r;
  }
  if (fds[1].revents & POLLIN) {
    ssize_t r = read(m_timerFd, &counter, sizeof counter);
    (void)r;
  }
  if (m_stopRequested) return true;
  auto ended = [done] { return done && (*done)(); };
  for (size_t i = 2; i < fds.size(); ++i) {
    if (ended()) return true;
    // Hang-ups and errors also call the watch. Poll reports them whether asked or not, so ignoring
    // them would make the loop spin.
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) RunGuarded(m_callbackDepth, *watchCallbacks[i - 2], "watch");
  }
  RunPosted(SIZE_MAX, done);
  // Once the modal condition holds, timers and idle work are left to the loop outside.
  if (ended()) return true;
  RunDueTimers(MonotonicMs());
  RunIdle();
  return true;
}

void UiLoop::ThreadMain() {
  while (!m_stopRequested) {
    if (!PollOnce()) break;
  }
}

// Runs rounds on the UI thread until the condition holds, and returns whether it did; false means
// a wrong thread, a stop or nothing left to wait for. Each way of running needs its own kind of
// wait, hence the three branches.
bool UiLoop::RunModal(const std::function<bool()>& done) {
  if (!IsUiThread()) return false;
  ++m_modalDepth;
  bool result = false;
  if (m_mode == Mode::Manual && m_fed) {
    // As a round of the threaded loop: posted work stops as soon as the loop is done, so that the
    // work after it runs in the loop outside.
    for (;;) {
      RunPosted(SIZE_MAX, &done);
      if ((result = done())) break;
      RunDueTimers(NowMs());
      RunIdle();
      if ((result = done())) break;
      bool more;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        more = !m_posted.empty();
      }
      // Sleeps until another thread posts. The virtual clock is not moved here, unlike in the
      // hand-driven branch.
      if (!more && !WaitForPosted()) break;
    }
  } else if (m_mode == Mode::Manual) {
    for (;;) {
      RunPending();
      if ((result = done())) break;
      uint64_t due = 0;
      // With no timer left, nothing can change the condition any more, so the loop gives up
      // instead of hanging.
      if (!NextDue(&due)) break;
      // Jumps to the next due time without waiting, so a modal loop that depends on timers
      // finishes at once in real time.
      if (due > m_virtualNow) m_virtualNow = due;
    }
  } else {
    // The condition is asked before the stop flag, so a loop that is done reports true even while
    // stopping.
    while (!(result = done()) && !m_stopRequested) {
      if (!PollOnce(&done)) break;
    }
  }
  --m_modalDepth;
  return result;
}
