#include "engine/moduletypes/TextShortening.h"

int ShortenedPrefixLength(int length, const std::function<bool(int)>& fits) {
  if (length < 2) return 0;
  // The first candidate in 1 .. length - 1 that does not fit; length - 1 when all fit.
  int lo = 1, hi = length - 1;
  if (fits(hi)) return hi - 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (fits(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}
