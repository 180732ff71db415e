// The least and greatest of an array of floats, at memory speed.
#pragma once
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace platform {

struct Extremes {
  float lo, hi;
  bool nan;  // some value is NaN
};

// lo and hi of v[0 .. n), n > 0, as the loop `if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i];`
// from lo = hi = v[0] finds them (a NaN never replaces them), four values at a time.
inline Extremes ExtremesOf(const float* v, std::int64_t n) {
  Extremes e{v[0], v[0], v[0] != v[0]};
  std::int64_t i = 0;
#if defined(__SSE__)
  // MINPS and MAXPS keep their second operand unless the first is below (above) it, which is
  // the test above, NaN values included.
  __m128 l4 = _mm_set1_ps(e.lo), h4 = _mm_set1_ps(e.hi), nan4 = _mm_setzero_ps();
  for (; i + 4 <= n; i += 4) {
    const __m128 x = _mm_loadu_ps(v + i);
    l4 = _mm_min_ps(x, l4);
    h4 = _mm_max_ps(x, h4);
    nan4 = _mm_or_ps(nan4, _mm_cmpunord_ps(x, x));
  }
  float ls[4], hs[4];
  _mm_storeu_ps(ls, l4);
  _mm_storeu_ps(hs, h4);
  for (int j = 0; j < 4; ++j) {
    if (ls[j] < e.lo) e.lo = ls[j];
    if (hs[j] > e.hi) e.hi = hs[j];
  }
  e.nan = e.nan || _mm_movemask_ps(nan4) != 0;
#endif
  for (const float* p = v + i; p < v + n; ++p) {
    if (*p < e.lo) e.lo = *p;
    if (*p > e.hi) e.hi = *p;
    if (*p != *p) e.nan = true;
  }
  return e;
}

}  // namespace platform
