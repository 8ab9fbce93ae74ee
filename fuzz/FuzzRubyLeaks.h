#pragma once
// Leak checking of the targets whose inputs reach the script interpreter. The interpreter keeps its
// objects in pages it maps itself, which the leak checker does not read: all that live script
// objects hold would look lost. After each input the pages not seen before become roots of the
// check (HandRubyHeapToLeakCheck), so that only memory no script object holds is reported. The
// interpreter loses a few small blocks of its own while it starts (ruby_setup) and reads its
// start-up options (ruby_process_options), once per process; its library is built without frame
// pointers, so the slow unwinder is needed to name those frames.
#include <set>

#include "engine/synth/TimedEventBase.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyTypes.h"

#if defined(TW_FUZZ_LIBFUZZER)
#include <sanitizer/lsan_interface.h>

extern "C" void rb_objspace_each_objects(int (*callback)(void* start, void* end, size_t stride, void* data),
                                         void* data);

#if defined(TW_FUZZ_RUBY_CODE_COMPILED)
// The interpreter's parser loses a few bytes on some syntax errors, in frames that have no names.
// A target that defines this runs no script code (every component is halted): what it evaluates
// is only the compiling of a component's code text, so the compiling call is named instead.
#define TW_FUZZ_RUBY_COMPILE_SUPPRESSION "leak:EvalCode\n"
#else
#define TW_FUZZ_RUBY_COMPILE_SUPPRESSION ""
#endif
extern "C" const char* __lsan_default_suppressions() {
  return "leak:ruby_setup\nleak:ruby_process_options\n" TW_FUZZ_RUBY_COMPILE_SUPPRESSION;
}
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace tw::fuzz {

// Registers the interpreter's object pages as roots of the leak check, on its own thread.
class CRubyHeapRootsItem : public CTimedEventBase {
 public:
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "FuzzHeapRoots"; }
  void ExecuteOnRubyThread() override {
#if defined(TW_FUZZ_LIBFUZZER)
    rb_objspace_each_objects(
        [](void* start, void* end, size_t, void*) {
          static std::set<void*> known;
          if (known.insert(start).second)
            __lsan_register_root_region(start, static_cast<size_t>(static_cast<char*>(end) - static_cast<char*>(start)));
          return 0;
        },
        nullptr);
#endif
  }
};

inline void HandRubyHeapToLeakCheck(CRubyInterpreter* host) {
#if defined(TW_FUZZ_LIBFUZZER)
  host->PostAndWait(new CRubyHeapRootsItem, true);
#else
  (void)host;
#endif
}

}  // namespace tw::fuzz
