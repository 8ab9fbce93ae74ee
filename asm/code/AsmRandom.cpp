/*
 * Advances one shared atomic state by compare-exchange, so concurrent callers each take their own
 * step; seed 1 first yields 41.
 */
#include "asm/code/AsmRandom.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_state{1};
}

void AsmSrand(uint32_t seed) { g_state.store(seed); }

int AsmRand() {
  uint32_t state = g_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = state * 214013u + 2531011u;
  } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
  return static_cast<int>((next >> 16) & 0x7FFF);
}
