#pragma once
// What one copy of this library defines in the shared interpreter: its classes (top-level
// constants), the globals its start-up sets and the Kernel functions it defines. Each copy's set is
// installed while its items run, so that a script reaches only its own copy's classes and functions.
#include "ruby/host/RubyTypes.h"

// Ruby thread. Runs definer (a raise inside it is dropped) and returns what it made or replaced;
// the set is kept for the life of the process.
VALUE CaptureCopySet(void (*definer)());
// Ruby thread, inside a protected call. Takes away from's constants and installs to's set
// (either may be Qnil: nothing).
void SwitchCopySet(VALUE from, VALUE to);
