#pragma once
// Signal handlers around the interpreter's start-up. Starting the interpreter takes the fault
// signals and sets handlers of its own for signals that belong to the host. Around it:
// - the fault signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP) get back what they had before
//   (the generated-code guard, which passes other faults to the host's handler), except that a
//   fault outside generated code on the interpreter's thread goes to the interpreter's handler
//   (an overflow of that thread's stack becomes the script's error); the interpreter starts with
//   no handler on them, so that it hands its own faults to none but the default action;
// - the host's SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM and SIGSYS
//   come back as they were (a host with default SIGTERM still ends on it);
// - the interpreter keeps SIGVTALRM (its thread interrupts) and SIGCHLD (waiting for child
//   processes), each passed on to the host's handler afterwards when the host had one; both
//   restart interrupted calls, since they reach every thread of the host.

// Snapshot of the handlers before the interpreter's start-up.
class CRubySignalGuard {
 public:
  CRubySignalGuard();                 // takes the snapshot
  // After the start-up, on the interpreter's thread: puts the handlers back as said above.
  void RestoreAfterStart();
};
