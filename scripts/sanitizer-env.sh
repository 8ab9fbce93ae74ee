# Sourced by test.sh and fuzz.sh: the run-time options of the sanitizers, kept in one place.
# $top is the checkout.

# No list of the suppressions used at exit: tests compare what the tools they run print.
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The leak check at exit must not follow the thread-local storage that the script interpreter's
# library gets when a plug-in loads it at run time: this sanitizer runtime's tracer faults there.
# The interpreter gives its threads alternate signal stacks of its own, which the sanitizer would
# try to unmap as its own when such a thread ends: it keeps out of alternate stacks.
# The undefined-behaviour checks of the address-checked build end in a trap instruction instead of a
# call with a record of each check (a third of the instrumented size); the sanitizer reports that
# trap, SIGILL, with the stack that names the check's file and line.
export ASAN_OPTIONS="intercept_tls_get_addr=0:use_sigaltstack=0:handle_sigill=1"
export TSAN_OPTIONS="suppressions=$top/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
