// The extremes of an array, and those kept per run of its values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/extremes.h"

namespace {

// The loop ExtremesOf stands for, from lo = hi = v[first].
platform::Extremes LoopExtremes(const float* v, std::int64_t first, std::int64_t end) {
  platform::Extremes e{v[first], v[first], false};
  for (std::int64_t i = first; i < end; ++i) {
    if (v[i] < e.lo) e.lo = v[i];
    if (v[i] > e.hi) e.hi = v[i];
    if (v[i] != v[i]) e.nan = true;
  }
  return e;
}

std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

void ExpectSame(const platform::Extremes& got, const platform::Extremes& want, const char* what, std::int64_t first,
                std::int64_t end) {
  EXPECT_EQ(Bits(got.lo), Bits(want.lo)) << what << " lo over " << first << " to " << end;
  EXPECT_EQ(Bits(got.hi), Bits(want.hi)) << what << " hi over " << first << " to " << end;
  EXPECT_EQ(got.nan, want.nan) << what << " nan over " << first << " to " << end;
}

// Arrays of both zeros, NaNs (also first), infinities and plain values: ExtremesOf and the kept
// runs give the loop's values to the bit (of the two zeros, the first one the loop meets) over
// ranges that start and end anywhere in a run, and over whole arrays.
TEST(RunExtremes, GiveTheLoopsExtremesToTheBit) {
  std::mt19937 rng(11);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::int64_t n = 5 * platform::RunExtremes::kRun + 37;
  for (int fill = 0; fill < 6; ++fill) {
    platform::Block<float> a(static_cast<size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
      const std::uint32_t r = rng() % 16;
      const float z = r % 2 ? 0.0f : -0.0f;
      float v = static_cast<float>(rng() % 2001) - 1000.0f;
      if (fill == 0 && r < 2) v = z;
      if (fill == 1 || fill == 3) v = r < 4 ? z : std::fabs(v) + 1.0f;  // the least a zero, of both signs
      if (fill == 2) v = r < 4 ? z : -std::fabs(v) - 1.0f;               // the greatest a zero
      if (fill == 3 && r == 5) v = nan;
      if (fill == 4) v = r < 2 ? inf : r < 4 ? -inf : v;
      if (fill == 5) v = i % 700 < 600 ? nan : static_cast<float>(i % 7) - 3.0f;  // whole runs of NaN
      a[static_cast<size_t>(i)] = v;
    }
    const float* v = std::as_const(a).data();
    platform::RunExtremes runs;
    runs.Build(std::as_const(a), 0, n);
    ASSERT_TRUE(runs.Stands(std::as_const(a)));
    for (std::int64_t first : {std::int64_t{0}, std::int64_t{1}, std::int64_t{511}, std::int64_t{512}, std::int64_t{700}})
      for (std::int64_t end : {first + 1, first + 3, std::int64_t{1024}, std::int64_t{1537}, n - 1, n}) {
        if (end <= first) continue;
        const platform::Extremes want = LoopExtremes(v, first, end);
        ExpectSame(platform::ExtremesOf(v + first, end - first), want, "ExtremesOf", first, end);
        ExpectSame(runs.Of(std::as_const(a), first, end), want, "runs", first, end);
      }
  }
}

// Kept runs stand for the array until it is written: a write anywhere (through an element, a
// pointer taken for writing, a new block in its place) makes them stand no more, and the extremes
// then come from the values; built again, they stand for the new values. Runs built for part of
// the array cover only that part.
TEST(RunExtremes, StandOnlyForTheValuesTheyWereWorkedOutFor) {
  const std::int64_t n = 4 * platform::RunExtremes::kRun;
  platform::Block<float> a(static_cast<size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) a[static_cast<size_t>(i)] = static_cast<float>(i % 100);
  platform::RunExtremes runs;
  runs.Build(std::as_const(a), 600, 1500);
  EXPECT_TRUE(runs.Cover(std::as_const(a), 512, 1536));
  EXPECT_FALSE(runs.Cover(std::as_const(a), 0, 1536));
  EXPECT_FALSE(runs.Cover(std::as_const(a), 512, 1537));
  EXPECT_EQ(runs.Of(std::as_const(a), 0, n).hi, 99.0f);
  a[1000] = 5000.0f;  // into the middle of a kept run
  EXPECT_FALSE(runs.Stands(std::as_const(a)));
  EXPECT_EQ(runs.RunOf(std::as_const(a), 1), nullptr);
  EXPECT_EQ(runs.Of(std::as_const(a), 0, n).hi, 5000.0f);
  runs.Build(std::as_const(a), 0, n);
  ASSERT_TRUE(runs.Stands(std::as_const(a)));
  EXPECT_EQ(runs.RunOf(std::as_const(a), 1)->e.hi, 5000.0f);
  EXPECT_EQ(runs.RunOf(std::as_const(a), 1)->first, std::as_const(a)[512]);
  EXPECT_EQ(runs.RunOf(std::as_const(a), 1)->last, std::as_const(a)[1023]);
  float* p = a.data();
  p[3] = -7.0f;
  EXPECT_FALSE(runs.Stands(std::as_const(a)));
  EXPECT_EQ(runs.Of(std::as_const(a), 0, n).lo, -7.0f);
  platform::Block<float> b(static_cast<size_t>(n));
  a = std::move(b);  // another block in its place: zeros
  EXPECT_FALSE(runs.Stands(std::as_const(a)));
  EXPECT_EQ(runs.Of(std::as_const(a), 0, n).hi, 0.0f);
}

}  // namespace
