#include "ruby/host/RubySignals.h"

#include <signal.h>

#include <array>
#include <iterator>

#include "asm/run/CodeRunner.h"

namespace {

constexpr int kRestored[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGINT, SIGTERM, SIGHUP,
                             SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGSYS};
// The fault signals, first in kRestored.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr int kChained[] = {SIGVTALRM, SIGCHLD};
constexpr int kChainedCount = static_cast<int>(std::size(kChained));

// The interpreter's handler and the host's of each chained signal, filled once before the chain
// handler is installed and never changed afterwards (the handler only reads them).
struct SChain {
  struct sigaction interpreter {};
  struct sigaction host {};
};
std::array<SChain, kChainedCount> g_chain;

bool IsHandler(const struct sigaction& action) {
  if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void Call(const struct sigaction& action, int sig, siginfo_t* info, void* context) {
  if (action.sa_flags & SA_SIGINFO)
    action.sa_sigaction(sig, info, context);
  else
    action.sa_handler(sig);
}

void ChainHandler(int sig, siginfo_t* info, void* context) {
  for (int i = 0; i < kChainedCount; ++i) {
    if (kChained[i] != sig) continue;
    if (IsHandler(g_chain[i].interpreter)) Call(g_chain[i].interpreter, sig, info, context);
    if (IsHandler(g_chain[i].host)) Call(g_chain[i].host, sig, info, context);
    return;
  }
}

struct SSnapshot {
  std::array<struct sigaction, std::size(kRestored)> restored{};
  std::array<struct sigaction, kChainedCount> chained{};
};
SSnapshot g_snapshot;

}  // namespace

CRubySignalGuard::CRubySignalGuard() {
  // The guard first, so that the snapshot holds it on the fault signals.
  InstallCodeFaultHandler();
  for (size_t i = 0; i < std::size(kRestored); ++i) sigaction(kRestored[i], nullptr, &g_snapshot.restored[i]);
  for (int i = 0; i < kChainedCount; ++i) sigaction(kChained[i], nullptr, &g_snapshot.chained[i]);
  // The interpreter keeps the handler it finds on a fault signal and calls it after its own: it
  // finds none, so that a fault it hands back does not come round to it again through the guard.
  struct sigaction none {};
  none.sa_handler = SIG_DFL;
  sigemptyset(&none.sa_mask);
  for (int sig : kFaults) sigaction(sig, &none, nullptr);
}

void CRubySignalGuard::RestoreAfterStart() {
  std::array<struct sigaction, std::size(kFaults)> interpreter{};
  for (size_t i = 0; i < std::size(kFaults); ++i) sigaction(kFaults[i], nullptr, &interpreter[i]);
  for (size_t i = 0; i < std::size(kRestored); ++i) sigaction(kRestored[i], &g_snapshot.restored[i], nullptr);
  // The interpreter's fault handlers serve its own thread (this one) behind the guard.
  for (size_t i = 0; i < std::size(kFaults); ++i)
    if (IsHandler(interpreter[i])) RouteThreadFaults(kFaults[i], interpreter[i]);
  for (int i = 0; i < kChainedCount; ++i) {
    struct sigaction current {};
    sigaction(kChained[i], nullptr, &current);
    if (IsHandler(current)) {
      // Both reach any thread of the process (the interpreter's timer signal and the end of any
      // child process): the host's blocking calls restart after them instead of failing with
      // EINTR. The interpreter's own waits (poll, sleeps) still return on them.
      current.sa_flags |= SA_RESTART;
      sigaction(kChained[i], &current, nullptr);
    }
    if (!IsHandler(g_snapshot.chained[i])) continue;  // nothing of the host's to pass on to
    g_chain[i].interpreter = current;
    g_chain[i].host = g_snapshot.chained[i];
    struct sigaction chain {};
    chain.sa_sigaction = ChainHandler;
    chain.sa_flags = SA_SIGINFO | (current.sa_flags & (SA_ONSTACK | SA_RESTART));
    sigemptyset(&chain.sa_mask);
    sigaction(kChained[i], &chain, nullptr);
  }
  // Puts the guard back on top should anything have replaced it.
  InstallCodeFaultHandler();
}
