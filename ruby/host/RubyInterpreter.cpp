#include "ruby/host/RubyInterpreter.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "engine/core/EngineHooks.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/BitmapPool.h"
#include "engine/core/EngineServices.h"
#include "platform/base/AddressChecker.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "ruby/host/RubyCopySets.h"
#include "ruby/host/RubySignals.h"
#include "ruby/host/RubyStackPoison.h"
#include "ruby/host/RubyValues.h"
#include "ruby/host/RubyEncoding.h"
#include "ruby/host/RubyWorkItems.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <ruby/io.h>
#pragma GCC diagnostic pop

namespace {

constexpr size_t kRubyStackSize = 16u << 20;
constexpr int kRubyNice = 5;
constexpr auto kBusyWait = std::chrono::milliseconds(10);
constexpr auto kStartWait = std::chrono::milliseconds(20000);
constexpr auto kCollectDelay = std::chrono::milliseconds(250);

const char* const kRubyThreadName = "tarnwick-ruby";  // at most 15 characters
const char* const kStartFailed = "Failed to start Ruby interpreter";
const char* const kVmTaken = "Ruby interpreter already in use by another library in this process";

// Min-heap order of the work queue: the item with the lowest time (its post number) first.
bool HeapAfter(const CTimedEventBase* a, const CTimedEventBase* b) { return a->RunsAfter(*b); }

}  // namespace

struct CRubyInterpreter::SState {
  // Guards everything below up to the lists; the two conditions stand for the "done" and "work"
  // events of the Ruby thread.
  std::mutex lock;
  std::condition_variable doneCv;
  // "work" also wakes an eventfd: the idle Ruby thread waits on it with the interpreter released,
  // so that signals the interpreter queued for it (a child process ended) are handled at once
  // instead of its timer signal firing at the whole process until the next item.
  int workFd = -1;
  bool idle = false;      // "done": the Ruby thread waits for work
  bool work = false;      // "work": items are queued
  bool failed = false;    // the interpreter could not start
  // The process is exiting: nothing is run any more, and the Ruby thread, once it is idle,
  // waits for nothing but the end of the process.
  bool closing = false;
  CString startError;
  std::vector<CTimedEventBase*> heap;
  // The item of the post under way: finished when it has run; abandoned when its poster gave up
  // waiting first (then the Ruby thread disposes of it and its lists).
  CTimedEventBase* postItem = nullptr;
  CTimedEventBase* running = nullptr;
  bool postFinished = false;
  bool postAbandoned = false;
  std::vector<CTimedEventBase*> timedList;
  std::vector<CTimedEventBase*> guiList;

  // Held by a poster for its whole post.
  CMutex postMutex;
  double postCounter = 0.0;

  std::atomic<bool> started{false};
  std::atomic<bool> startReturned{false};
  std::atomic<bool> up{false};
  std::atomic<CInst*> currentTarget{nullptr};
  pthread_t thread{};
  std::atomic<pthread_t> rubyThread{};
  std::atomic<bool> haveRubyThread{false};
  // The start gate: the thread waits here until its priority is set.
  bool gateOpen = false;
  pid_t threadId = 0;
  std::condition_variable gateCv;

  std::array<VALUE, static_cast<size_t>(ERubyClass::Count)> classes{};

  // This copy's record in the process's slot, when it claimed the slot; the serving copy's host
  // once this copy joined it.
  SRubyServerRecord record{};
  std::atomic<IRubyServer*> server{nullptr};
  const char* startErrorText = nullptr;  // startError, as a text that lives as long as the process
  // Serving: each copy's class set, the copy whose set is installed and the copy of the post
  // under way (Ruby thread and under the lock).
  std::vector<std::pair<const SRubyClient*, VALUE>> copySets;
  const SRubyClient* installed = nullptr;
  const SRubyClient* postClient = nullptr;
  // A collection asked for by CollectSoon, due at collectAt (Ruby thread only), and one under
  // way between items (under the lock): a poster waits it out before its busy test.
  bool collectWanted = false;
  std::chrono::steady_clock::time_point collectAt;
  bool collecting = false;
};

namespace {

// Under the state's lock: there is work; wakes the idle Ruby thread.
void SignalWork(CRubyInterpreter::SState& s);

// How long the exit waits for an item's script to end (a start-up is waited for to its end).
constexpr auto kExitWaitForScript = std::chrono::milliseconds(20000);

void Halt(CInst* target) {
  if (target) EngineHooks().scriptHost.haltComponent(target);
}

VALUE RunItemThunk(VALUE arg) {
  auto* item = reinterpret_cast<CTimedEventBase*>(arg);
  try {
    item->ExecuteOnRubyThread();
  } catch (...) {
    // A C++ exception must not unwind through the interpreter's frames; the item's own work is lost.
  }
  return Qnil;
}

std::atomic<void (*)()> g_classDefiner{nullptr};

void DefineThisCopysClasses() {
  if (void (*definer)() = g_classDefiner.load()) definer();
}

// This copy as the serving host knows it.
const SRubyClient kThisCopy = {&DefineThisCopysClasses};

// The class set the start-up defined (Ruby thread, read once the start is over).
VALUE g_startSet = Qnil;

VALUE DefineClassesThunk(VALUE) {
  g_startSet = CaptureCopySet(&DefineThisCopysClasses);
  return Qnil;
}

// Defines a served copy's classes on the Ruby thread and gives the serving host their set before
// any other item runs (so that the next switch takes them away again).
class CTimedEventDefineCopyClasses : public CTimedEventBase {
 public:
  CTimedEventDefineCopyClasses(const SRubyClient* client, CRubyInterpreter::SState* state)
      : m_client(client), m_state(state) {}
  int32_t GetTypeCode() const override { return TET_None; }
  CString GetTypeName() const override { return "DefineCopyClasses"; }
  void ExecuteOnRubyThread() override;

 private:
  const SRubyClient* m_client;
  CRubyInterpreter::SState* m_state;
};

VALUE SwitchCopySetThunk(VALUE arg) {
  const VALUE* sets = reinterpret_cast<const VALUE*>(arg);
  SwitchCopySet(sets[0], sets[1]);
  return Qnil;
}

}  // namespace

namespace {

void SignalWork(CRubyInterpreter::SState& s) {
  s.work = true;
  const uint64_t one = 1;
  if (s.workFd >= 0) (void)!write(s.workFd, &one, sizeof one);
}

// Waits as the interpreter's own IO waits do (the interpreter lock released, its signals handled
// by this thread) until work is signalled; with a collection asked for, until its time at the latest.
VALUE WaitForWorkThunk(VALUE arg) {
  auto& s = *reinterpret_cast<CRubyInterpreter::SState*>(arg);
  if (s.collectWanted) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(s.collectAt - std::chrono::steady_clock::now());
    const long us = std::max<long>(0, static_cast<long>(left.count()));
    timeval tv{us / 1000000, us % 1000000};
    if (rb_wait_for_single_fd(s.workFd, RB_WAITFD_IN, &tv) <= 0) return Qnil;
  } else {
    rb_thread_wait_fd(s.workFd);
  }
  uint64_t count = 0;
  (void)!read(s.workFd, &count, sizeof count);
  return Qnil;
}

VALUE CollectThunk(VALUE) {
  rb_gc_start();
  return Qnil;
}

}  // namespace

void CTimedEventDefineCopyClasses::ExecuteOnRubyThread() {
  const VALUE set = CaptureCopySet(m_client->defineClasses);
  std::lock_guard<std::mutex> l(m_state->lock);
  m_state->copySets.emplace_back(m_client, set);
}

CRubyInterpreter::CRubyInterpreter() : m_state(std::make_unique<SState>()) {
  m_state->classes.fill(Qnil);
  m_state->workFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CRubyInterpreter* CRubyInterpreter::GetInstance() {
  static CRubyInterpreter* instance = [] {
    auto* host = new CRubyInterpreter();
    SetTimedEventDisposer(host);
    return host;
  }();
  return instance;
}

IRubyServer* CRubyInterpreter::Server() const {
  IRubyServer* server = m_state->server.load();
  return server ? server : const_cast<CRubyInterpreter*>(this);
}

bool CRubyInterpreter::IsStarted() const { return m_state->started.load(); }
bool CRubyInterpreter::IsRunning() const { return Server()->Running(); }
bool CRubyInterpreter::Running() const { return m_state->up.load(); }

CString CRubyInterpreter::GetStartError() const {
  std::lock_guard<std::mutex> l(m_state->lock);
  return m_state->startError;
}

bool CRubyInterpreter::IsRubyThread() const { return Server()->OnRubyThread(); }

bool CRubyInterpreter::OnRubyThread() const {
  return m_state->haveRubyThread.load() && pthread_equal(m_state->rubyThread.load(), pthread_self());
}

CInst* CRubyInterpreter::GetCurrentTarget() const { return Server()->Target(); }
CInst* CRubyInterpreter::Target() const { return m_state->currentTarget.load(); }

VALUE CRubyInterpreter::GetClass(ERubyClass which) const {
  const auto i = static_cast<size_t>(which);
  return i < m_state->classes.size() ? m_state->classes[i] : Qnil;
}

void CRubyInterpreter::SetClass(ERubyClass which, VALUE klass) {
  const auto i = static_cast<size_t>(which);
  if (i < m_state->classes.size()) m_state->classes[i] = klass;
}

CBitmapPool* CRubyInterpreter::GetBitmapPool() {
  CInst* target = GetCurrentTarget();
  if (target) {
    if (IEngineServices* engine = target->GetEngine()) return &engine->GetBitmapPool();
  }
  return GetFallbackBitmapPool();
}

// --- Start ----------------------------------------------------------------------------------------

namespace {

// Brings the interpreter up on the calling thread (the Ruby thread); null on success.
const char* StartInterpreter() {
  int argc = 0;
  char** argv = nullptr;
  ruby_sysinit(&argc, &argv);
  // Another copy of this library in the process (a second exported plug-in) shares the
  // interpreter library, whose VM it already brought up and serves from its own thread.
  if (rb_cObject != 0) return kVmTaken;
  CRubySignalGuard signals;
  // The interpreter keeps blocks of its start-up (ruby_setup, ruby_options) to the process's end,
  // pointed to from pages the leak check does not read.
  const int setup = [] {
    [[maybe_unused]] LeakCheckPause pause;
    return ruby_setup();
  }();
  signals.RestoreAfterStart();
  if (setup != 0) return kStartFailed;

  // The options set the load path and define what the interpreter's prelude defines
  // (Marshal.load among them); the empty program is compiled and never run.
  static char arg0[] = "embedded", arg1[] = "--disable=gems,did_you_mean,error_highlight", arg2[] = "-e",
              arg3[] = "";
  char* options[] = {arg0, arg1, arg2, arg3};
  {
    [[maybe_unused]] LeakCheckPause pause;
    ruby_options(4, options);
  }
  ruby_script("embedded");
  VALUE encoding = rb_enc_from_encoding(Windows1252Encoding());
  rb_enc_set_default_external(encoding);
  rb_enc_set_default_internal(encoding);

  int state = 0;
  rb_protect(DefineClassesThunk, Qnil, &state);
  if (state) {
    // A definer that raised leaves its classes incomplete; the others still serve.
    rb_set_errinfo(Qnil);
  }
  // A script that ends "the process" ends only its own run: exit! raises as exit does, so that
  // the host lives and the script gets its error text.
  rb_eval_string_protect(
      "module Kernel; def exit!(status = false) = raise(SystemExit.new(status, 'exit')); module_function :exit!; end\n"
      "module Process; def self.exit!(status = false) = raise(SystemExit.new(status, 'exit')); end",
      &state);
  if (state) rb_set_errinfo(Qnil);
  return nullptr;
}

}  // namespace

namespace {

// The thread's allocations come from an allocator arena of its own, which the C library grows a
// page at a time (a system call each) as the interpreter's start-up allocates: grown to what a
// start-up takes in a few steps first. Given back at once, the arena keeps the room it was granted.
void ReserveThreadArena() {
  constexpr size_t kPiece = 96u << 10;  // below the size the C library maps on its own
  constexpr int kPieces = 32;           // 3 MB
  void* pieces[kPieces];
  for (void*& piece : pieces) piece = std::malloc(kPiece);
  for (void* piece : pieces) std::free(piece);
}

}  // namespace

void* CRubyInterpreter::ThreadProc(void* arg) {
  auto* host = static_cast<CRubyInterpreter*>(arg);
  ReserveThreadArena();
  CRubyInterpreter::SState& s = *host->m_state;
  {
    std::unique_lock<std::mutex> l(s.lock);
    s.threadId = static_cast<pid_t>(syscall(SYS_gettid));
    s.gateCv.notify_all();
    s.gateCv.wait(l, [&] { return s.gateOpen; });
  }
  s.rubyThread.store(pthread_self());
  s.haveRubyThread.store(true);
  // Named, so that a debugger, top or /proc/PID/task tells the interpreter's thread from the host's.
  pthread_setname_np(pthread_self(), kRubyThreadName);

  // The interpreter library is opened here, with the first Ruby code to run. The stack mark is
  // what RUBY_INIT_STACK sets, for a thread that has the library.
  const bool haveLibrary = OpenRubyLibrary();
  VALUE stackMark = 0;
  if (haveLibrary) ruby_init_stack(&stackMark);
  const char* const error = haveLibrary ? StartInterpreter() : kStartFailed;
  if (error) {
    // Start shows the message on its caller's thread, unless it stopped waiting already.
    bool showHere;
    {
      std::lock_guard<std::mutex> l(s.lock);
      s.failed = true;
      s.startError = error;
      s.startErrorText = error;
      showHere = s.startReturned.load();
    }
    s.doneCv.notify_all();
    if (showHere) ShowMessageBox(error, "Ruby", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  s.copySets.emplace_back(&kThisCopy, g_startSet);
  s.installed = &kThisCopy;
  s.up.store(true);
  host->ServeForever();
  return nullptr;
}

void CRubyInterpreter::SetClassDefiner(void (*definer)()) { g_classDefiner.store(definer); }

void CRubyInterpreter::Start() {
  SState& s = *m_state;
  if (s.started.exchange(true)) return;
  // The first copy in the process to start claims the slot and serves; the others join it.
  s.record = ThisBuildsRubyRecord(this);
  const SRubyServerRecord* serving = nullptr;
  if (!ProcessRubySlot().compare_exchange_strong(serving, &s.record)) {
    JoinServer(*serving);
    return;
  }
  {
    std::lock_guard<std::mutex> l(s.lock);
    s.idle = false;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kRubyStackSize);
  const bool made = pthread_create(&s.thread, &attr, &CRubyInterpreter::ThreadProc, this) == 0;
  pthread_attr_destroy(&attr);
  if (!made) {
    ShowMessageBox("Failed to create Ruby interpreter thread", "Ruby", MB_OK | MB_ICONERROR);
    return;
  }
  pthread_detach(s.thread);
  std::atexit(&CRubyInterpreter::CloseAtExit);
  std::unique_lock<std::mutex> l(s.lock);
  s.gateCv.wait(l, [&] { return s.threadId != 0; });
  // Below normal priority: five steps nicer than the starting thread, for the interpreter's thread
  // alone (an absolute value would raise it in a host that runs niced, or fail there unprivileged).
  errno = 0;
  const int base = getpriority(PRIO_PROCESS, 0);
  const int nice = std::min(errno == 0 ? base + kRubyNice : kRubyNice, 19);
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(s.threadId), nice) != 0) {
    l.unlock();
    ShowMessageBox("Failed to set thread priority for Ruby interpreter", "Ruby", MB_OK | MB_ICONERROR);
    l.lock();
  }
  s.gateOpen = true;
  s.gateCv.notify_all();
  s.doneCv.wait_for(l, kStartWait, [&] { return s.idle || s.failed; });
  s.startReturned.store(true);
  if (s.failed) {
    const CString error = s.startError;
    l.unlock();
    ShowMessageBox(error, "Ruby", MB_OK | MB_ICONERROR);
  }
}

void CRubyInterpreter::JoinServer(const SRubyServerRecord& record) {
  SState& s = *m_state;
  const char* error = RubyInterfaceMismatch(record);
  if (!error) error = record.server->Join(&kThisCopy);
  if (!error) {
    s.server.store(record.server);
    // This copy's static objects, which its items read, outlive the exit's wait as the serving
    // copy's do.
    std::atexit(&CRubyInterpreter::CloseAtExit);
    return;
  }
  {
    std::lock_guard<std::mutex> l(s.lock);
    s.failed = true;
    s.startError = error;
    s.startErrorText = error;
  }
  ShowMessageBox(error, "Ruby", MB_OK | MB_ICONERROR);
}

const char* CRubyInterpreter::Join(const SRubyClient* client) {
  SState& s = *m_state;
  {
    std::unique_lock<std::mutex> l(s.lock);
    if (!s.doneCv.wait_for(l, kStartWait, [&] { return s.up.load() || s.failed; })) return kStartFailed;
    if (s.failed) return s.startErrorText ? s.startErrorText : kStartFailed;
  }
  std::vector<CTimedEventBase*> timed, gui;
  auto* define = new CTimedEventDefineCopyClasses(client, m_state.get());
  const ERubyPost ran = Post(define, true, 0, client, &timed, &gui);
  for (CTimedEventBase* event : timed) delete event;
  for (CTimedEventBase* event : gui) delete event;
  if (ran != ERubyPost::Ran) return kStartFailed;
  delete define;
  return nullptr;
}

// The Ruby thread reads the process's static objects (the plug-in's path, the string tables, the
// settings) while it starts and while it runs an item; those made before the start are destroyed
// by exit handlers that run after this one. So the exit waits here until the thread is idle and
// closes the host, after which the thread runs nothing more.
void CRubyInterpreter::CloseAtExit() { GetInstance()->Server()->CloseForExit(); }

void CRubyInterpreter::CloseForExit() {
  if (OnRubyThread()) return;  // the thread cannot wait for itself
  SState& s = *m_state;
  std::unique_lock<std::mutex> l(s.lock);
  s.closing = true;
  auto quiet = [&] { return s.idle || s.failed; };
  if (!s.up.load()) s.doneCv.wait(l, quiet);
  if (s.doneCv.wait_for(l, kExitWaitForScript, quiet)) SignalWork(s);  // it parks as it wakes
}

// --- Serving --------------------------------------------------------------------------------------

void CRubyInterpreter::ServeForever() {
  SState& s = *m_state;
  for (;;) {
    RunQueuedEvents();
    {
      std::lock_guard<std::mutex> l(s.lock);
      s.idle = true;
    }
    s.doneCv.notify_all();
    for (;;) {
      {
        std::unique_lock<std::mutex> l(s.lock);
        // After the exit closed the host the thread waits for the process's end, reading nothing.
        if (s.closing) s.doneCv.wait(l, [] { return false; });
        if (s.work) {
          s.work = false;
          break;
        }
      }
      CollectIfDue();
      // The interpreter handles what is pending for this thread on the way in and out.
      int state = 0;
      rb_protect(WaitForWorkThunk, reinterpret_cast<VALUE>(&s), &state);
      if (state) {
        EndStackOverflowMark();
        rb_set_errinfo(Qnil);
      }
    }
  }
}

bool CRubyInterpreter::CollectSoon() {
#if defined(TW_ADDRESS_CHECKED)
  return false;
#else
  if (Server() != this) return false;
  SState& s = *m_state;
  if (!s.collectWanted) {
    s.collectWanted = true;
    s.collectAt = std::chrono::steady_clock::now() + kCollectDelay;
  }
  return true;
#endif
}

void CRubyInterpreter::CollectIfDue() {
  SState& s = *m_state;
  if (!s.collectWanted || std::chrono::steady_clock::now() < s.collectAt) return;
  bool wasIdle;
  {
    // Not idle meanwhile, so that the process's exit waits for the collection; none once it
    // closed. Work queued meanwhile waits for it: a host that keeps posting would put it off
    // for ever, and the closed schematics' components with it.
    std::lock_guard<std::mutex> l(s.lock);
    if (s.closing) return;
    wasIdle = s.idle;
    s.idle = false;
    s.collecting = true;
  }
  s.collectWanted = false;
  int state = 0;
  rb_protect(CollectThunk, Qnil, &state);
  if (state) rb_set_errinfo(Qnil);
  {
    std::lock_guard<std::mutex> l(s.lock);
    s.collecting = false;
    s.idle = wasIdle;
  }
  s.doneCv.notify_all();
}

void CRubyInterpreter::RunQueuedEvents() {
  SState& s = *m_state;
  for (;;) {
    CollectIfDue();
    CTimedEventBase* item = nullptr;
    const SRubyClient* client = nullptr;
    {
      std::lock_guard<std::mutex> l(s.lock);
      if (s.heap.empty()) break;
      std::pop_heap(s.heap.begin(), s.heap.end(), HeapAfter);
      item = s.heap.back();
      s.heap.pop_back();
      s.running = item;
      client = item == s.postItem ? s.postClient : nullptr;
    }
    bool disposeHere = false;
    if (!item->GetReleaseOnScriptThread()) {
      // An item of another copy runs with that copy's classes.
      if (client) InstallCopySet(client);
      s.currentTarget.store(item->GetInst());
      // A raise rescued inside the previous item's scripts may have left stale marks.
      ClearAbandonedStackPoison();
      int state = 0;
      rb_protect(RunItemThunk, reinterpret_cast<VALUE>(item), &state);
      if (state) {
        EndStackOverflowMark();
        rb_set_errinfo(Qnil);
      }
      s.currentTarget.store(nullptr);
    } else {
      // Destroyed here, unexecuted, before its poster (if any) hears that it is done.
      bool isPost;
      {
        std::lock_guard<std::mutex> l(s.lock);
        isPost = item == s.postItem;
      }
      delete item;
      item = nullptr;
      std::lock_guard<std::mutex> l(s.lock);
      s.running = nullptr;
      if (isPost) {
        s.postItem = nullptr;
        s.postFinished = !s.postAbandoned;
      }
    }
    std::vector<CTimedEventBase*> dropped;
    if (item) {
      std::lock_guard<std::mutex> l(s.lock);
      s.running = nullptr;
      if (item == s.postItem) {
        s.postItem = nullptr;
        if (s.postAbandoned) {
          // The poster gave up: this thread owns the item and what the run queued.
          disposeHere = true;
          dropped.swap(s.timedList);
          dropped.insert(dropped.end(), s.guiList.begin(), s.guiList.end());
          s.guiList.clear();
        } else {
          s.postFinished = true;
        }
      }
    }
    s.doneCv.notify_all();
    // The target was halted when its poster gave up; what its script queued is dropped here,
    // where the values those events hold may be released.
    for (CTimedEventBase* event : dropped) delete event;
    if (disposeHere) delete item;
  }
}

void CRubyInterpreter::InstallCopySet(const SRubyClient* client) {
  SState& s = *m_state;
  if (client == s.installed) return;
  VALUE sets[2] = {Qnil, Qnil};
  {
    std::lock_guard<std::mutex> l(s.lock);
    for (const auto& [copy, set] : s.copySets) {
      if (copy == s.installed) sets[0] = set;
      if (copy == client) sets[1] = set;
    }
  }
  int state = 0;
  rb_protect(SwitchCopySetThunk, reinterpret_cast<VALUE>(sets), &state);
  if (state) rb_set_errinfo(Qnil);
  s.installed = client;
}

// --- Posting --------------------------------------------------------------------------------------

bool CRubyInterpreter::Closing() const {
  std::lock_guard<std::mutex> l(m_state->lock);
  return m_state->closing;
}

void CRubyInterpreter::Refuse(CTimedEventBase* item) {
  SState& s = *m_state;
  if (!item->GetReleaseOnScriptThread() || !s.up.load()) {
    delete item;
    return;
  }
  // It holds interpreter values: the Ruby thread destroys it at its next run.
  std::lock_guard<std::mutex> l(s.lock);
  s.heap.push_back(item);
  std::push_heap(s.heap.begin(), s.heap.end(), HeapAfter);
}

bool CRubyInterpreter::PostAndWait(CTimedEventBase* item) { return PostAndWait(item, false); }

bool CRubyInterpreter::PostAndWait(CTimedEventBase* item, bool waitWhenBusy) {
  if (!item) return false;
  CInst* const target = item->GetInst();
  const bool flagged = item->GetReleaseOnScriptThread();
  IRubyServer* server = Server();
  if (!m_state->started.load() || !EngineSettings().GetRubyInterpreterOn()) {
    server->Dispose(item, false);
    return false;
  }
  // The editor's negative "Ruby timeout" bounds a poster's wait; otherwise it has no limit.
  const int32_t timeout = EngineSettings().GetRubyTimeout();
  const bool bounded = RunMode == ERunMode::Editor && timeout < 0;
  const int64_t boundMs = bounded ? -static_cast<int64_t>(timeout) : 0;

  std::vector<CTimedEventBase*> timed;
  std::vector<CTimedEventBase*> gui;
  const ERubyPost result = server->Post(item, waitWhenBusy, boundMs, &kThisCopy, &timed, &gui);
  if (result == ERubyPost::Busy || result == ERubyPost::TimedOut) Halt(target);
  if (result != ERubyPost::Ran) return false;

  if (!flagged) delete item;
  IEngineServices* engine = target ? target->GetEngine() : nullptr;
  if (engine) {
    for (CTimedEventBase* event : timed) engine->PostTimedEvent(event);
    for (CTimedEventBase* event : gui) engine->PostGuiEvent(event);
  } else {
    for (CTimedEventBase* event : timed) DisposeEvent(event, false);
    for (CTimedEventBase* event : gui) DisposeEvent(event, false);
  }
  return true;
}

ERubyPost CRubyInterpreter::Post(CTimedEventBase* item, bool waitWhenBusy, int64_t boundMs,
                                 const SRubyClient* client, std::vector<CTimedEventBase*>* timed,
                                 std::vector<CTimedEventBase*>* gui) {
  SState& s = *m_state;
  CInst* const target = item->GetInst();
  const bool flagged = item->GetReleaseOnScriptThread();
  if (!s.started.load() || Closing()) {
    Refuse(item);
    return ERubyPost::Refused;
  }
  if (OnRubyThread()) {
    // A nested post from a script's own call: run it in place (with the classes of the copy whose
    // script called).
    if (!flagged) {
      CInst* outer = s.currentTarget.exchange(target);
      int state = 0;
      rb_protect(RunItemThunk, reinterpret_cast<VALUE>(item), &state);
      if (state) {
        EndStackOverflowMark();
        rb_set_errinfo(Qnil);
      }
      s.currentTarget.store(outer);
    }
    delete item;
    return ERubyPost::Ran;
  }

  std::lock_guard<CMutex> post(s.postMutex);
  item->SetTime(s.postCounter);
  s.postCounter += 1.0;

  const bool bounded = boundMs > 0;
  const auto bound = std::chrono::milliseconds(bounded ? boundMs : 0);

  std::unique_lock<std::mutex> l(s.lock);
  // A collection between items is no busy script: its end is waited for, as the item would wait.
  s.doneCv.wait(l, [&] { return !s.collecting; });
  auto idleOrFailed = [&] { return s.idle || s.failed; };
  bool idle;
  if (!waitWhenBusy)
    idle = s.doneCv.wait_for(l, kBusyWait, idleOrFailed);
  else if (bounded)
    idle = s.doneCv.wait_for(l, bound, idleOrFailed);
  else
    idle = (s.doneCv.wait(l, idleOrFailed), true);
  if (!idle || s.failed) {
    l.unlock();
    Refuse(item);
    return ERubyPost::Busy;
  }
  s.heap.push_back(item);
  std::push_heap(s.heap.begin(), s.heap.end(), HeapAfter);
  s.postItem = item;
  s.postClient = client;
  s.postFinished = false;
  s.postAbandoned = false;
  s.timedList.clear();
  s.guiList.clear();
  s.idle = false;
  SignalWork(s);

  // The poster waits until its item has run and the Ruby thread is idle again, so that the next
  // poster's short busy test does not find it still finishing this run.
  auto finishedAndIdle = [&] { return s.postFinished && (s.idle || s.failed); };
  bool ran;
  if (bounded) {
    s.doneCv.wait_for(l, bound, finishedAndIdle);
    ran = s.postFinished;
  } else {
    s.doneCv.wait(l, finishedAndIdle);
    ran = true;
  }
  if (!ran) {
    s.postAbandoned = true;
    return ERubyPost::TimedOut;
  }
  timed->swap(s.timedList);
  gui->swap(s.guiList);
  return ERubyPost::Ran;
}

bool CRubyInterpreter::DeliverResult(const std::function<void()>& write) {
  auto call = [](void* context) { (*static_cast<const std::function<void()>*>(context))(); };
  return Server()->Deliver(call, const_cast<std::function<void()>*>(&write));
}

bool CRubyInterpreter::Deliver(void (*write)(void*), void* context) {
  SState& s = *m_state;
  std::lock_guard<std::mutex> l(s.lock);
  if (s.running && s.running == s.postItem && s.postAbandoned) return false;
  write(context);
  return true;
}

void CRubyInterpreter::DisposeEvent(CTimedEventBase* item, bool discard) {
  if (item) Server()->Dispose(item, discard);
}

void CRubyInterpreter::Dispose(CTimedEventBase* item, bool discard) {
  SState& s = *m_state;
  if (!item->GetReleaseOnScriptThread() || discard) {
    delete item;
    return;
  }
  if (OnRubyThread() || !s.up.load()) {
    delete item;
    return;
  }
  // Released on the Ruby thread without making the disposing thread (often a queue's timer or
  // audio thread) wait for a script that may be running.
  std::lock_guard<std::mutex> l(s.lock);
  s.heap.push_back(item);
  std::push_heap(s.heap.begin(), s.heap.end(), HeapAfter);
  SignalWork(s);
}

bool CRubyInterpreter::CreateGlobalValue(VALUE* slot, int16_t kind) {
  // A component that feeds scripts starts the interpreter as the script component does.
  Start();
  auto* item = new CTimedEventCreateGlobalValue(kind, slot);
  return PostAndWait(item);
}

void CRubyInterpreter::QueueTimedEvent(CTimedEventBase* event) {
  if (event) Server()->Queue(event, false);
}

void CRubyInterpreter::QueueGuiEvent(CTimedEventBase* event) {
  if (event) Server()->Queue(event, true);
}

void CRubyInterpreter::Queue(CTimedEventBase* event, bool gui) {
  std::lock_guard<std::mutex> l(m_state->lock);
  (gui ? m_state->guiList : m_state->timedList).push_back(event);
}

void CRubyInterpreter::ClearQueuedEvents() { Server()->ClearQueued(); }

void CRubyInterpreter::ClearQueued() {
  std::vector<CTimedEventBase*> events;
  {
    std::lock_guard<std::mutex> l(m_state->lock);
    events.swap(m_state->timedList);
    events.insert(events.end(), m_state->guiList.begin(), m_state->guiList.end());
    m_state->guiList.clear();
  }
  for (CTimedEventBase* event : events) Dispose(event, false);
}

void CRubyInterpreter::PurgeEventsFor(CInst* component) {
  if (component) Server()->Purge(component);
}

void CRubyInterpreter::Purge(CInst* component) {
  SState& s = *m_state;
  const bool onRubyThread = OnRubyThread();
  std::vector<CTimedEventBase*> destroy;
  {
    std::lock_guard<std::mutex> l(s.lock);
    auto concerns = [&](CTimedEventBase* e) {
      return e != s.postItem && e != s.running && (e->GetInst() == component || e->GetConcernedInst() == component);
    };
    // Queued items: those holding interpreter values stay queued, where they are only destroyed;
    // without a target they can no longer reach the component.
    for (auto it = s.heap.begin(); it != s.heap.end();) {
      CTimedEventBase* e = *it;
      if (!concerns(e)) {
        ++it;
      } else if (e->GetReleaseOnScriptThread() && !onRubyThread) {
        e->SetTarget(nullptr);
        e->SetSource(nullptr);
        ++it;
      } else {
        destroy.push_back(e);
        it = s.heap.erase(it);
      }
    }
    std::make_heap(s.heap.begin(), s.heap.end(), HeapAfter);
    for (auto* list : {&s.timedList, &s.guiList}) {
      for (auto it = list->begin(); it != list->end();) {
        if (!concerns(*it)) {
          ++it;
          continue;
        }
        CTimedEventBase* e = *it;
        it = list->erase(it);
        if (e->GetReleaseOnScriptThread() && !onRubyThread && s.up.load()) {
          e->SetTarget(nullptr);
          e->SetSource(nullptr);
          s.heap.push_back(e);
          std::push_heap(s.heap.begin(), s.heap.end(), HeapAfter);
        } else {
          destroy.push_back(e);
        }
      }
    }
  }
  for (CTimedEventBase* e : destroy) delete e;
}

