#pragma once
// The process-wide pseudo-random generator of generated-code data: the classic linear
// congruential generator with the range 0..32767 that stored schematics were made with.
#include <cstdint>

constexpr int kAsmRandMax = 32767;
void AsmSrand(uint32_t seed);
int AsmRand();
