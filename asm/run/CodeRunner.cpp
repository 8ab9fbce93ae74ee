#include "asm/run/CodeRunner.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <ucontext.h>

#include "asm/run/CodeFaultRecord.h"
#include "platform/base/DebugOutput.h"

namespace {

const int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr int kSignalCount = sizeof kGuardedSignals / sizeof kGuardedSignals[0];

// The guarded call in progress on a thread; it lives on that call's stack.
struct GuardFrame {
  sigjmp_buf jump;
  uintptr_t codeBase;
  uint32_t codeSize;
  GuardFrame* outer;
  // Where a fault inside this call is recorded.
  SCodeFaultRecord* record;
  // The frame a stretch is running; written by the stretch entry before each frame.
  int32_t currentFrame;
  char message[kCodeFaultMessageSize];
  // A guarded call of a native function (CallGuardedFunction): a fault inside its range is not
  // recorded, only its signal noted.
  bool native = false;
  int signal = 0;
};

// The signal handler finds the calling thread's guarded call through a pthread key: reading a
// key is a plain load from the thread's own slots and allocates nothing, so it is safe in the
// handler. Initial-exec TLS would be too, but it marks the library as needing static TLS, of which
// a process has room for only a handful of libraries: a host loading several exported plug-ins
// would fail to load the later ones.
pthread_key_t g_frameKey;
bool g_frameKeyMade = false;

struct sigaction g_previous[kSignalCount];
std::mutex g_installMutex;
std::once_flag g_installedOnce;

GuardFrame* CurrentFrame() {
  return g_frameKeyMade ? static_cast<GuardFrame*>(pthread_getspecific(g_frameKey)) : nullptr;
}

void SetCurrentFrame(GuardFrame* frame) {
  if (g_frameKeyMade) pthread_setspecific(g_frameKey, frame);
}

// Blocks called from guarded code. Slots are claimed and cleared with atomics so that the handler
// can read them at any moment without a lock.
constexpr int kCalledCodeSlots = 512;
struct CalledCodeSlot {
  std::atomic<uintptr_t> base{0};
  std::atomic<uint32_t> size{0};
};
CalledCodeSlot g_calledCode[kCalledCodeSlots];
// The base of a slot being filled in (no code lives at address 1).
constexpr uintptr_t kClaimedSlot = 1;

// The registered block holding ip (the end included for a breakpoint), if any.
bool FindCalledCode(uintptr_t ip, bool breakpoint, uintptr_t* base, uint32_t* size) {
  for (CalledCodeSlot& slot : g_calledCode) {
    const uintptr_t low = slot.base.load(std::memory_order_acquire);
    if (low == 0 || low == kClaimedSlot) continue;
    const uint32_t length = slot.size.load(std::memory_order_acquire);
    if (ip >= low && (ip < low + length || (breakpoint && ip == low + length))) {
      *base = low;
      *size = length;
      return true;
    }
  }
  return false;
}

// Threads handing a signal to the previous handler right now. A previous handler that raises the
// signal again reaches us again: the second time it gets the default action.
constexpr int kForwardingSlots = 16;
std::atomic<pthread_t> g_forwarding[kForwardingSlots];

int ClaimForwardingSlot() {
  const pthread_t self = pthread_self();
  for (auto& slot : g_forwarding) {
    if (pthread_equal(slot.load(), self)) return -1;
  }
  for (int i = 0; i < kForwardingSlots; ++i) {
    pthread_t expected{};
    if (g_forwarding[i].compare_exchange_strong(expected, self)) return i;
  }
  return -1;
}

// The thread whose faults outside generated code go to handlers of their own (RouteThreadFaults):
// the handler reads the thread and its table without a lock; the table is filled before the
// thread is published.
std::atomic<bool> g_routedSet{false};
std::atomic<pthread_t> g_routedThread{};
struct sigaction g_routed[kSignalCount];

bool HasHandlerFunction(const struct sigaction& action) {
  if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

int SignalIndex(int sig) {
  for (int i = 0; i < kSignalCount; ++i) {
    if (kGuardedSignals[i] == sig) return i;
  }
  return -1;
}

// Hands a signal that is not ours to the handler that was installed before; with the default
// action the signal is raised again so that the process ends as it would have without us.
void ForwardSignal(int sig, siginfo_t* info, void* context) {
  const int index = SignalIndex(sig);
  if (g_routedSet.load(std::memory_order_acquire) && pthread_equal(g_routedThread.load(), pthread_self())) {
    const struct sigaction& routed = g_routed[index];
    if (HasHandlerFunction(routed)) {
      // Called directly, with no forwarding slot held: the handler may leave by a jump (a stack
      // overflow raised as the script's error) and the thread goes on to fault again later.
      if (routed.sa_flags & SA_SIGINFO)
        routed.sa_sigaction(sig, info, context);
      else
        routed.sa_handler(sig);
      return;
    }
  }
  const struct sigaction previous = g_previous[index];
  const bool hasHandler = (previous.sa_flags & SA_SIGINFO) ? previous.sa_sigaction != nullptr
                                                           : previous.sa_handler != SIG_DFL;
  if (hasHandler) {
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
    const int slot = ClaimForwardingSlot();
    if (slot >= 0) {
      if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(sig, info, context);
      } else {
        previous.sa_handler(sig);
      }
      g_forwarding[slot].store(pthread_t{});
      return;
    }
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  raise(sig);
}

void FaultHandler(int sig, siginfo_t* info, void* context) {
  GuardFrame* frame = CurrentFrame();
  // Only faults the processor raised count; signals sent by kill and the like are passed on.
  if (frame && info && info->si_code > 0 && context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    const auto ip = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    const uintptr_t low = frame->codeBase;
    const uintptr_t high = low + frame->codeSize;
    // A breakpoint reports the address after the int3, which may be the end of the code.
    const bool inside = ip >= low && (ip < high || (sig == SIGTRAP && ip == high));
    if (inside && frame->native) {
      frame->signal = sig;
      siglongjmp(frame->jump, 1);
    }
    if (inside) {
      ReportCodeFault(low, frame->codeSize, ip, frame->message, frame->record);
      siglongjmp(frame->jump, 1);
    }
    // A block the guarded code called: the guarded call is abandoned all the same.
    uintptr_t calledBase = 0;
    uint32_t calledSize = 0;
    if (!frame->native && FindCalledCode(ip, sig == SIGTRAP, &calledBase, &calledSize)) {
      ReportCodeFault(calledBase, calledSize, ip, frame->message, frame->record);
      siglongjmp(frame->jump, 1);
    }
  }
  const int savedErrno = errno;
  ForwardSignal(sig, info, context);
  errno = savedErrno;
}

// An alternate signal stack for the calling thread, so that the handler also runs when the
// fault exhausted the thread's stack. A stack that somebody else installed is left in place.
class AlternateStack {
 public:
  AlternateStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    const size_t size = 64 * 1024 + static_cast<size_t>(SIGSTKSZ);
    m_memory = std::malloc(size);
    if (!m_memory) return;
    stack_t stack{};
    stack.ss_sp = m_memory;
    stack.ss_size = size;
    stack.ss_flags = 0;
    if (sigaltstack(&stack, nullptr) != 0) {
      std::free(m_memory);
      m_memory = nullptr;
    }
  }
  ~AlternateStack() {
    if (!m_memory) return;
    stack_t stack{};
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
    std::free(m_memory);
  }
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

 private:
  void* m_memory = nullptr;
};

void EnsureAlternateStack() {
  thread_local AlternateStack stack;
  (void)stack;
}

}  // namespace

void InstallCodeFaultHandler() {
  std::lock_guard<std::mutex> lock(g_installMutex);
  if (!g_frameKeyMade) {
    if (pthread_key_create(&g_frameKey, nullptr) != 0) return;
    g_frameKeyMade = true;
  }
  struct sigaction ours {};
  ours.sa_sigaction = FaultHandler;
  // SA_NODEFER: the handler blocks nothing, so a jump out of it leaves the signal mask as it was
  // and the guarded call needs no signal-mask system call (it runs once per sample frame).
  ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&ours.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (sigaction(kGuardedSignals[i], nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == FaultHandler) continue;
    g_previous[i] = current;
    sigaction(kGuardedSignals[i], &ours, nullptr);
  }
}

bool RouteThreadFaults(int sig, const struct sigaction& handler) {
  const int index = SignalIndex(sig);
  if (index < 0) return false;
  EnsureAlternateStack();
  std::lock_guard<std::mutex> lock(g_installMutex);
  const pthread_t self = pthread_self();
  if (!g_routedSet.load() || !pthread_equal(g_routedThread.load(), self)) {
    g_routedSet.store(false, std::memory_order_release);
    for (struct sigaction& routed : g_routed) routed = {};
  }
  g_routed[index] = handler;
  g_routedThread.store(self);
  g_routedSet.store(true, std::memory_order_release);
  return true;
}

bool RegisterCalledCode(const void* code, uint32_t codeSize) {
  if (!code || codeSize == 0) return false;
  for (CalledCodeSlot& slot : g_calledCode) {
    // Claimed with a marker first, then the size, then the base: a reader that sees the base
    // sees its size.
    uintptr_t expected = 0;
    if (!slot.base.compare_exchange_strong(expected, kClaimedSlot, std::memory_order_acq_rel)) continue;
    slot.size.store(codeSize, std::memory_order_release);
    slot.base.store(reinterpret_cast<uintptr_t>(code), std::memory_order_release);
    return true;
  }
  return false;
}

void UnregisterCalledCode(const void* code) {
  if (!code) return;
  for (CalledCodeSlot& slot : g_calledCode) {
    uintptr_t expected = reinterpret_cast<uintptr_t>(code);
    if (slot.base.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
  }
}

namespace {

// The caller's floating-point control words: code abandoned mid-way by a fault leaves its own
// behind, so they are saved before every guarded call and put back after a fault.
struct SFloatControl {
  uint32_t mxcsr = 0;
  uint16_t fpuControl = 0;
  void Save() {
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    asm volatile("fnstcw %0" : "=m"(fpuControl));
  }
  void Restore() const {
    asm volatile("fninit\n\tfldcw %0" : : "m"(fpuControl));
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
  }
};

// Readies the fault handler on this thread and a frame for a guarded call of the code range.
void PrepareGuardFrame(GuardFrame& frame, const void* base, uint32_t size, SCodeFaultRecord* record) {
  std::call_once(g_installedOnce, InstallCodeFaultHandler);
  EnsureAlternateStack();
  frame.codeBase = reinterpret_cast<uintptr_t>(base);
  frame.codeSize = size;
  frame.outer = CurrentFrame();
  frame.record = record;
  frame.message[0] = '\0';
}

}  // namespace

bool CallGeneratedCode(const void* code, uint32_t codeSize, int32_t frameCounter, void* data,
                       SCodeFaultRecord* record) {
  if (!record) record = GetCodeFaultRecord();
  if (!code || record->faultAddress.load() != 0) return false;
  GuardFrame frame;
  PrepareGuardFrame(frame, code, codeSize, record);
  SFloatControl control;
  control.Save();

  if (sigsetjmp(frame.jump, 0) == 0) {
    SetCurrentFrame(&frame);
    tw_call_generated_code(code, frameCounter, data);
    SetCurrentFrame(frame.outer);
    return true;
  }
  // Back from the handler: the code was abandoned mid-way, so the floating-point state it left
  // behind is replaced by the caller's.
  SetCurrentFrame(frame.outer);
  control.Restore();
  DebugOutput(frame.message);
  return false;
}

bool CallGeneratedStretch(const void* code, uint32_t codeSize, int32_t firstFrame, int32_t count, void* data,
                          int32_t* positionSlot, int32_t* framesRun, SCodeFaultRecord* record,
                          AfterFrameFn afterFrame, void* context, bool x87Touched) {
  if (framesRun) *framesRun = 0;
  if (!record) record = GetCodeFaultRecord();
  if (!code || record->faultAddress.load() != 0) return false;
  if (count <= 0) return true;
  GuardFrame frame;
  PrepareGuardFrame(frame, code, codeSize, record);
  frame.currentFrame = firstFrame;
  // The stretch entry writes the frame index through this pointer; reading it back after the
  // jump out of the handler must go to memory.
  volatile int32_t* current = &frame.currentFrame;

  SFloatControl control;
  control.Save();

  if (sigsetjmp(frame.jump, 0) == 0) {
    SetCurrentFrame(&frame);
    tw_call_generated_stretch(code, firstFrame, count, data, const_cast<int32_t*>(current), positionSlot, afterFrame,
                              context, x87Touched ? 1 : 0);
    SetCurrentFrame(frame.outer);
    if (framesRun) *framesRun = count;
    return true;
  }
  SetCurrentFrame(frame.outer);
  control.Restore();
  // Index arithmetic in unsigned, as the entry counts.
  if (framesRun) *framesRun = static_cast<int32_t>(static_cast<uint32_t>(*current) - static_cast<uint32_t>(firstFrame));
  DebugOutput(frame.message);
  return false;
}

bool CallGuardedFunction(void (*function)(void*), void* context, const void* rangeBase, uint32_t rangeSize,
                         int* signal) {
  if (signal) *signal = 0;
  if (!function) return false;
  GuardFrame frame;
  PrepareGuardFrame(frame, rangeBase, rangeSize, nullptr);
  frame.native = true;

  SFloatControl control;
  control.Save();

  if (sigsetjmp(frame.jump, 0) == 0) {
    SetCurrentFrame(&frame);
    function(context);
    SetCurrentFrame(frame.outer);
    return true;
  }
  SetCurrentFrame(frame.outer);
  control.Restore();
  if (signal) *signal = frame.signal;
  return false;
}
