// The least and greatest of an array of floats, at memory speed; and those of each run of an
// array's values, kept beside it.
#pragma once
#include <cstdint>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/memory.h"

namespace platform {

struct Extremes {
  float lo, hi;
  bool nan;  // some value is NaN
};

// lo and hi of v[0 .. n), n > 0, as the loop `if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i];`
// from lo = hi = v[0] finds them (a NaN never replaces them; of values that compare equal, the
// first stands), four values at a time.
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
  // The only values that compare equal with other bits are the two zeros: the loop keeps the
  // first zero, the lanes the one of the lowest lane.
  for (float* z : {&e.lo, &e.hi})
    if (*z == 0.0f)
      for (const float* p = v; p < v + n; ++p)
        if (*p == 0.0f) {
          *z = *p;
          break;
        }
  return e;
}

// lo and hi of the values of v[0 .. n) that are not NaN (+inf and -inf where none is) as
// ExtremesOf finds them, and whether some value is NaN: what a stretch adds to the extremes of a
// longer array that holds it.
inline Extremes ValuesExtremesOf(const float* v, std::int64_t n) {
  std::int64_t t = 0;
  while (t < n && v[t] != v[t]) ++t;
  if (t == n) return {__builtin_inff(), -__builtin_inff(), true};
  Extremes e = ExtremesOf(v + t, n - t);
  e.nan = e.nan || t > 0;
  return e;
}

// The extremes of each run of kRun values of an array (run k holds the values from k kRun to
// (k + 1) kRun, the last one fewer), worked out for some of its runs and standing for them while the
// array's generation is the one they were worked out at. A run's lo and hi are those of its values
// that are not NaN (+inf and -inf where none is), found as ExtremesOf finds them; nan tells whether
// it holds a NaN. Whoever writes an array keeps them by working them out again (Build) after the write.
class RunExtremes {
 public:
  static constexpr std::int64_t kRun = 512;
  // A run's extremes and its first and last value.
  struct Run {
    Extremes e;
    float first, last;
  };

  // Works out the runs that hold the values [from, to) of the block (within it).
  void Build(const Block<float>& a, std::int64_t from, std::int64_t to) {
    data_ = nullptr;
    runs_.clear();
    const std::int64_t size = static_cast<std::int64_t>(a.size());
    if (from < 0) from = 0;
    if (to > size) to = size;
    if (from >= to) return;
    const float* v = a.data();
    first_ = from / kRun;
    const std::int64_t last = (to - 1) / kRun;
    runs_.resize(static_cast<size_t>(last - first_ + 1));
    for (std::int64_t k = first_; k <= last; ++k) {
      const std::int64_t b = k * kRun, e = b + kRun < size ? b + kRun : size;
      runs_[static_cast<size_t>(k - first_)] = {ValuesExtremesOf(v + b, e - b), v[b], v[e - 1]};
    }
    data_ = v;
    size_ = size;
    generation_ = a.Generation();
  }
  // Run k when it was worked out and stands for the block's present values (nullptr otherwise).
  const Run* RunOf(const Block<float>& a, std::int64_t k) const { return Stands(a) ? Kept(k) : nullptr; }
  // The same for a caller that has asked Stands.
  const Run* Kept(std::int64_t k) const {
    if (k < first_ || k >= first_ + static_cast<std::int64_t>(runs_.size())) return nullptr;
    return &runs_[static_cast<size_t>(k - first_)];
  }
  // Whether they stand for the block's present values and hold the runs of [first, end).
  bool Cover(const Block<float>& a, std::int64_t first, std::int64_t end) const {
    return Stands(a) && first >= first_ * kRun && (end - 1) / kRun < first_ + static_cast<std::int64_t>(runs_.size());
  }
  // Whether they stand for the block's present values.
  bool Stands(const Block<float>& a) const {
    return data_ && data_ == a.data() && size_ == static_cast<std::int64_t>(a.size()) &&
           generation_ == a.Generation();
  }
  // ExtremesOf(values first .. end - 1) of the block, first < end: from the runs where they stand,
  // from the values elsewhere.
  Extremes Of(const Block<float>& a, std::int64_t first, std::int64_t end) const {
    const float* v = a.data();
    Extremes e{v[first], v[first], v[first] != v[first]};
    auto add = [&e](const Extremes& r) {
      if (r.lo < e.lo) e.lo = r.lo;
      if (r.hi > e.hi) e.hi = r.hi;
      e.nan = e.nan || r.nan;
    };
    std::int64_t i = first;
    while (i < end) {
      const std::int64_t k = i / kRun, b = k * kRun, runEnd = b + kRun < size_ ? b + kRun : size_;
      const Run* r = i == b && runEnd <= end ? RunOf(a, k) : nullptr;
      const std::int64_t to = r ? runEnd : (b + kRun < end ? b + kRun : end);
      add(r ? r->e : ValuesExtremesOf(v + i, to - i));
      i = to;
    }
    return e;
  }

 private:
  const float* data_ = nullptr;
  std::int64_t size_ = 0, first_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<Run> runs_;
};

}  // namespace platform
