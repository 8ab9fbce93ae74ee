// Signal handlers around the interpreter's start: the generated-code guard still catches faults,
// other faults reach the host's handler once, the host's own handlers come back, SIGTERM still
// ends the process, and the interpreter keeps SIGCHLD (for system) chained to the host's.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeRunner.h"
#include "platform/base/ExecutableMemory.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"

using namespace rubytest;

namespace {

// mov rax, [0]; ret — faults on its first instruction.
const uint8_t kFaultingCode[] = {0x48, 0x8B, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00, 0xC3};

bool RunFaultingCode() {
  ExecutableMemory code;
  if (!code.Load(kFaultingCode, sizeof(kFaultingCode))) return false;
  SCodeFaultRecord record;
  const bool ran = CallGeneratedCode(code.Code(), sizeof(kFaultingCode), 0, nullptr, &record);
  return !ran && record.faultAddress.load() == reinterpret_cast<uintptr_t>(code.Code());
}

TEST(RubySignalsTest, FaultInGeneratedCodeIsStillCaughtAfterStart) {
  StartRuby();
  ASSERT_TRUE(CRubyInterpreter::GetInstance()->IsRunning());
  twtest::DebugCapture debug;
  EXPECT_TRUE(RunFaultingCode());
  EXPECT_NE(debug.Text().find("Assembler Exception at 0x"), std::string::npos) << debug.Text();
  // The test and the interpreter go on.
  EXPECT_EQ(EvalInspect("1 + 1"), "2");
}

TEST(RubySignalsTest, AChildProcessEndingLeavesTheHostsWaitsAlone) {
  StartRuby();
  ASSERT_TRUE(CRubyInterpreter::GetInstance()->IsRunning());
  // A child process of the host ends while the interpreter is idle: the interpreter takes the
  // signal, and its timer signal must not go on interrupting the host's waits.
  ASSERT_EQ(twtest::RunCommand({"true"}), 0);
  // The interpreter's timer ticks until its thread has woken for the signal, which can take a
  // while on a loaded machine: measure from when that thread has answered a request since.
  ASSERT_EQ(EvalInspect("1 + 1"), "2");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int interrupted = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < end) {
    struct pollfd p {};
    p.fd = fds[0];
    p.events = POLLIN;
    if (poll(&p, 1, 50) < 0 && errno == EINTR) ++interrupted;
  }
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(interrupted, 0);
  EXPECT_EQ(EvalInspect("[system('true'), `echo hi`]"), "[true, \"hi\\n\"]");
}

std::atomic<int> g_hostFaults{0};

void HostFaultHandler(int) {
  const char* text = ++g_hostFaults == 1 ? "host handler\n" : "host handler again\n";
  (void)!write(2, text, strlen(text));
  _exit(42);
}

void InstallHost(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

TEST(RubySignalsDeathTest, FaultOutsideGeneratedCodeReachesTheHostsHandlerOnce) {
#if defined(__SANITIZE_THREAD__)
  // The thread checker delivers synchronous faults through its own handler, not the chain
  // under test; the plain and address-checked passes run this case.
  GTEST_SKIP() << "fault handler chain not observable under the thread checker";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallHost(SIGSEGV, HostFaultHandler);
        StartRuby();
        if (RunFaultingCode()) (void)!write(2, "guard caught\n", 13);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
      },
      ::testing::ExitedWithCode(42), "guard caught\nhost handler\n$");
}

TEST(RubySignalsDeathTest, TermStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        signal(SIGTERM, SIG_DFL);
        StartRuby();
        if (!CRubyInterpreter::GetInstance()->IsRunning()) _exit(3);
        raise(SIGTERM);
        sleep(5);
        _exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

std::atomic<int> g_hostChildSignals{0};
void HostChildHandler(int) { ++g_hostChildSignals; }
void HostIntHandler(int) {}

void (*HandlerOf(int sig))(int) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler;
}

TW_CHILD_TEST(RubySignalsChild, HostHandlersComeBackAndChildSignalsAreShared) {
  InstallHost(SIGINT, HostIntHandler);
  InstallHost(SIGUSR1, HostIntHandler);
  InstallHost(SIGCHLD, HostChildHandler);
  signal(SIGTERM, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  StartRuby();
  ASSERT_TRUE(CRubyInterpreter::GetInstance()->IsRunning());
  EXPECT_EQ(HandlerOf(SIGINT), &HostIntHandler);
  EXPECT_EQ(HandlerOf(SIGUSR1), &HostIntHandler);
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(HandlerOf(SIGPIPE), SIG_DFL);
  // system waits for its child through the interpreter's SIGCHLD handling; the host still hears it.
  EXPECT_EQ(EvalInspect("[system('true'), $?.exitstatus, `echo hi`]"), "[true, 0, \"hi\\n\"]");
  EXPECT_GT(g_hostChildSignals.load(), 0);
}

TEST(RubySignalsTest, HostHandlersComeBackAndChildSignalsAreShared) {
  twtest::RunChildTest("RubySignalsChild", "HostHandlersComeBackAndChildSignalsAreShared");
}

}  // namespace
