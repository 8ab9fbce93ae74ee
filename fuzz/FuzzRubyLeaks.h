#pragma once
// Leak checking of the targets whose inputs reach the script interpreter. The interpreter keeps its
// objects in pages it maps itself, which the leak checker does not read: all that live script
// objects hold would look lost. After each input the pages not seen before become roots of the
// check (HandRubyHeapToLeakCheck), so that only memory no script object holds is reported. The
// interpreter loses a few small blocks of its own while it starts (ruby_setup) and reads its
// start-up options (ruby_process_options), once per process; its library is built without frame
// pointers, so the slow unwinder is needed to name those frames.
#include "ruby/host/RubyHeapRoots.h"

// A target that reaches other libraries as well names their rules in TW_FUZZ_OTHER_LEAK_RULES
// before it includes this header.
#if defined(TW_FUZZ_LIBFUZZER)
#if !defined(TW_FUZZ_OTHER_LEAK_RULES)
#define TW_FUZZ_OTHER_LEAK_RULES ""
#endif
#if defined(TW_FUZZ_RUBY_CODE_COMPILED)
// The interpreter's parser loses a few bytes on some syntax errors, in frames that have no names.
// A target whose inputs carry components' code texts defines this: the compiling call is named
// instead. What EvalCode evaluates is a component's text being compiled into a block (run later
// through other calls) and the host's own fixed texts; no script runs inside it.
#define TW_FUZZ_RUBY_COMPILE_SUPPRESSION "leak:EvalCode\n"
#else
#define TW_FUZZ_RUBY_COMPILE_SUPPRESSION ""
#endif
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ruby_setup\nleak:ruby_process_options\n" TW_FUZZ_RUBY_COMPILE_SUPPRESSION TW_FUZZ_OTHER_LEAK_RULES;
}
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace tw::fuzz {

// The replay build leaves the interpreter's library out of its check instead (its exported rule).
inline void HandRubyHeapToLeakCheck() {
#if defined(TW_FUZZ_LIBFUZZER)
  ::HandRubyHeapToLeakCheck();
#endif
}

}  // namespace tw::fuzz
