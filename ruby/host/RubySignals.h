#pragma once
// Signal handlers around the interpreter's start-up. Starting the interpreter takes the fault
// signals and sets handlers of its own for signals that belong to the host. Around it:
// - the fault signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP) get back what they had before
//   (the generated-code guard, which passes other faults to the host's handler); the
//   interpreter's fault handler would pass them back to the guard, which hands them to it again;
// - the host's SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM and SIGSYS
//   come back as they were (a host with default SIGTERM still ends on it);
// - the interpreter keeps SIGVTALRM (its thread interrupts) and SIGCHLD (waiting for child
//   processes), each passed on to the host's handler afterwards when the host had one; both
//   restart interrupted calls, since they reach every thread of the host.

// Snapshot of the handlers before the interpreter's start-up.
class CRubySignalGuard {
 public:
  CRubySignalGuard();                 // takes the snapshot
  // After the start-up: puts the handlers back as said above.
  void RestoreAfterStart();
};
