#pragma once
// One fuzz target per reader. A target file holds
//
//   TW_FUZZ_TARGET(name) { ...read data[0..size)... }
//
// Built with clang and TW_FUZZ_LIBFUZZER, the body becomes libFuzzer's LLVMFuzzerTestOneInput,
// one program per target. Built otherwise, the body registers itself under its name, and the replay
// test program runs every file of the target's seed and regression corpora through it.
//
// A body reads the input the way the product reads such a file and lets the reader refuse it the
// product's own way: the errors a reader throws for bad input are caught in the body (see
// TW_FUZZ_REFUSED), anything else (a crash, a sanitizer report, an unexpected exception type) is
// a finding.
#include <cstddef>
#include <cstdint>

namespace tw::fuzz {

using FuzzBody = void (*)(const uint8_t* data, size_t size);

// Called once per target at start-up in the replay build; defined by the replay test program.
bool RegisterFuzzTarget(const char* name, FuzzBody body);

}  // namespace tw::fuzz

#if defined(TW_FUZZ_LIBFUZZER)
#define TW_FUZZ_TARGET(name)                                                           \
  static void TwFuzzBody_##name(const uint8_t* data, size_t size);                     \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {            \
    TwFuzzBody_##name(data, size);                                                     \
    return 0;                                                                          \
  }                                                                                    \
  static void TwFuzzBody_##name(const uint8_t* data, size_t size)
#else
#define TW_FUZZ_TARGET(name)                                                           \
  static void TwFuzzBody_##name(const uint8_t* data, size_t size);                     \
  [[maybe_unused]] static const bool TwFuzzRegistered_##name =                         \
      ::tw::fuzz::RegisterFuzzTarget(#name, &TwFuzzBody_##name);                       \
  static void TwFuzzBody_##name(const uint8_t* data, size_t size)
#endif
