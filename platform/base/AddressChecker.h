#pragma once
// TW_ADDRESS_CHECKED is 1 in code that the compiler instruments with the address checker: g++
// marks such a build with __SANITIZE_ADDRESS__, clang only answers __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define TW_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_ADDRESS_CHECKED 1
#endif
#endif

#if defined(TW_ADDRESS_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

// While one lives, what the calling thread allocates is left out of the leak check at exit (in the
// address-checked build; elsewhere it does nothing). For a library's own blocks kept to the
// process's end, named where they are made: a suppression by function would need the whole stack
// of every allocation, which the checker's fast unwinder does not give through such a library.
class LeakCheckPause {
 public:
#if defined(TW_ADDRESS_CHECKED)
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#else
  // User-provided, so that a scope holding one is no unused variable to the compiler.
  LeakCheckPause() {}
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};
