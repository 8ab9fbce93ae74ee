/*
 * Supplies the payload tests with script paths, byte vectors and the test library's image, so that
 * they all work on the same reproducible input.
 */
#pragma once
// Helpers shared by the payload, container and loader tests.
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace payloadtest {

inline std::string Script(const char* name) { return twtest::SourceDir() + "/tests/plugin/payload/" + name; }

// The same size and seed give the same bytes on each run; the top byte is taken because the low
// bits of such a generator repeat quickly.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

inline std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline std::vector<uint8_t> MemoryLibBytes() { return twtest::ReadFileBytes(TW_TEST_MEMORY_LIB); }

}  // namespace payloadtest
