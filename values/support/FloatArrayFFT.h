#pragma once
// The radix-2 complex FFT behind the spectrum components and the wave-table memories.
#include <cstdint>

// Transforms the complex sequence real + i*imaginary (n values each) in place. Direction 1 is the
// forward transform scaled by 1/n: X[k] = (1/n) sum x[j] e^(-2 pi i jk/n); any other direction is
// the inverse without scaling: x[j] = sum X[k] e^(+2 pi i jk/n). n must be 0, 1 or a power of two.
// Allocates nothing; the twiddle factors come from a half-angle recurrence.
void ComplexFFT(int16_t direction, int n, double* real, double* imaginary);

// a itself when a is below 2, else the largest power of two not above a.
uint32_t FloorPowerOfTwo(uint32_t a);
