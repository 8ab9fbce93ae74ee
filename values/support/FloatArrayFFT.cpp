#include "values/support/FloatArrayFFT.h"

#include <emmintrin.h>

#include <cmath>
#include <utility>

void ComplexFFT(int16_t direction, int n, double* real, double* imaginary) {
  // Stage count: the doublings of 1 that stay at or below n.
  int stages = 0;
  for (int64_t size = 2; size <= n; size *= 2) ++stages;

  // Bit-reversal permutation.
  int j = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(real[i], real[j]);
      std::swap(imaginary[i], imaginary[j]);
    }
    int k = n / 2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }

  // Butterflies; (c1, c2) is the stage's root of unity, halved in angle after every stage. When n
  // is a power of two, from the second stage on two neighbouring twiddle steps jj and jj + 1 are
  // done side by side in one SSE2 register: their butterflies touch neighbouring elements, and each
  // lane does the same multiplications, sums and differences as the single form, so the results
  // are the same to the bit.
  const bool paired = n >= 4 && (n & (n - 1)) == 0;
  double c1 = -1.0;
  double c2 = 0.0;
  int64_t l2 = 1;
  for (int stage = 0; stage < stages; ++stage) {
    const int64_t l1 = l2;
    l2 = 2 * l1;
    double u1 = 1.0;
    double u2 = 0.0;
    auto advance = [&] {
      const double z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    };
    if (paired && l1 >= 2) {
      for (int64_t jj = 0; jj < l1; jj += 2) {
        const double u1a = u1;
        const double u2a = u2;
        advance();
        const __m128d w1 = _mm_set_pd(u1, u1a);
        const __m128d w2 = _mm_set_pd(u2, u2a);
        for (int64_t i = jj; i < n; i += l2) {
          const int64_t i1 = i + l1;
          const __m128d re1 = _mm_loadu_pd(real + i1);
          const __m128d im1 = _mm_loadu_pd(imaginary + i1);
          const __m128d t1 = _mm_sub_pd(_mm_mul_pd(w1, re1), _mm_mul_pd(w2, im1));
          const __m128d t2 = _mm_add_pd(_mm_mul_pd(w1, im1), _mm_mul_pd(w2, re1));
          const __m128d re0 = _mm_loadu_pd(real + i);
          const __m128d im0 = _mm_loadu_pd(imaginary + i);
          _mm_storeu_pd(real + i1, _mm_sub_pd(re0, t1));
          _mm_storeu_pd(imaginary + i1, _mm_sub_pd(im0, t2));
          _mm_storeu_pd(real + i, _mm_add_pd(re0, t1));
          _mm_storeu_pd(imaginary + i, _mm_add_pd(im0, t2));
        }
        advance();
      }
    } else {
      for (int64_t jj = 0; jj < l1; ++jj) {
        for (int64_t i = jj; i < n; i += l2) {
          const int64_t i1 = i + l1;
          const double t1 = u1 * real[i1] - u2 * imaginary[i1];
          const double t2 = u1 * imaginary[i1] + u2 * real[i1];
          real[i1] = real[i] - t1;
          imaginary[i1] = imaginary[i] - t2;
          real[i] += t1;
          imaginary[i] += t2;
        }
        advance();
      }
    }
    c2 = std::sqrt((1.0 - c1) * 0.5);
    if (direction == 1) c2 = -c2;
    c1 = std::sqrt((1.0 + c1) * 0.5);
  }

  if (direction == 1 && n > 0) {
    for (int i = 0; i < n; ++i) {
      real[i] /= n;
      imaginary[i] /= n;
    }
  }
}

uint32_t FloorPowerOfTwo(uint32_t a) {
  if (a < 2) return a;
  uint32_t power = 1;
  while (power <= a / 2) power *= 2;
  return power;
}
