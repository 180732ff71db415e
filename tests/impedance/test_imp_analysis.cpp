// The impedance arithmetic: impedance from phasors and from quarter sums, the grid
// of frequencies, the range from an estimate, and the tail smoothing of a run's points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/settings.h"
#include "dataproc/dataproc.h"
#include "impedance/imp_internal.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/headless/headless_host.h"

namespace {

TEST(ImpedanceArithmetic, PhasorsQuartersAndPhase) {
  // Equal spectra: 1 ohm; the potential a quarter period ahead: Z' = 0, Z'' = 1.
  imp::Impedance z = imp::FromPhasors(3, 4, 3, 4, false);
  EXPECT_FLOAT_EQ(z.re, 1);
  EXPECT_NEAR(z.im, 0, 1e-6);
  EXPECT_TRUE(z.ok);
  z = imp::FromPhasors(3, 4, -4, 3, false);
  EXPECT_NEAR(z.re, 0, 1e-6);
  EXPECT_FLOAT_EQ(z.im, 1);
  z = imp::FromPhasors(3, 4, -4, 3, true);  // an aliased line: the order of the phases reverses
  EXPECT_FLOAT_EQ(z.im, -1);
  // Phases fold into -180 .. 180.
  z = imp::FromPhasors(-1, -0.01f, -1, 0.01f, false);
  EXPECT_GT(z.phase, -180);
  EXPECT_LT(z.phase, 180);
  // A zero current phasor has no impedance (never an infinite one).
  EXPECT_FALSE(imp::FromPhasors(0, 0, 1, 1, false).ok);
  EXPECT_FALSE(imp::FromPhasors(NAN, 0, 1, 1, false).ok);
  // Quarters q1 = q2 = 1, q3 = q4 = -1: P = 4, Q = 0; K = 2 gives 0.5 ohm.
  z = imp::FromQuarters(4, 0, 2);
  EXPECT_FLOAT_EQ(z.re, 0.5f);
  EXPECT_FLOAT_EQ(z.im, 0);
  EXPECT_FALSE(imp::FromQuarters(0, 0, 2).ok);
  // Displayed phase: negated, -90 at Z' = 0 (Z'' = -5: magnitude 5).
  EXPECT_FLOAT_EQ(imp::DisplayedPhase(0, -5), -90);
  EXPECT_FLOAT_EQ(imp::DisplayedPhase(1, -1), 45);
}

TEST(ImpedanceArithmetic, GridAndRangeFromTheEstimate) {
  EXPECT_FLOAT_EQ(imp::GridFrequency(0, 0, 10), 100000);
  EXPECT_NEAR(imp::GridFrequency(3, 5, 10), 316.2278f, 1e-3);
  EXPECT_FLOAT_EQ(imp::GridFrequency(10, 0, 1), 0.00001f);
  // 1000 ohm at 0.005 V: 4 (c = 1.6), 5 (c = 2.7); one less above 0.15 V.
  EXPECT_EQ(imp::SensitivityFromEstimate(1000, 1.6f, 0.005f, 7, 0, false, 0), 4);
  EXPECT_EQ(imp::SensitivityFromEstimate(1000, 2.7f, 0.005f, 12, 0, false, 0), 5);
  EXPECT_EQ(imp::SensitivityFromEstimate(1000, 1.6f, 0.2f, 7, 0, false, 0), 3);
  EXPECT_EQ(imp::SensitivityFromEstimate(1e8f, 1.6f, 0.005f, 6, 0, false, 0), 6);  // held to the band's highest
  EXPECT_EQ(imp::SensitivityFromEstimate(1e6f, 1.6f, 0.005f, 12, 3, false, 0), 3);  // the cap
  EXPECT_EQ(imp::SensitivityFromEstimate(1e6f, 1.6f, 0.005f, 12, 0, true, 2), 2);   // stepped down: not above it
  // No estimate (0, or not finite) never gives an index outside the ranges.
  EXPECT_EQ(imp::SensitivityFromEstimate(0, 1.6f, 0.005f, 7, 0, false, 0), 0);
  EXPECT_EQ(imp::SensitivityFromEstimate(INFINITY, 1.6f, 0.005f, 7, 0, false, 0), 7);
  EXPECT_EQ(imp::SensitivityFromEstimate(NAN, 1.6f, 0.005f, 7, 0, false, 0), 0);
}

// The run's smoothing reads only the last five points and leaves the numbers that a
// smoothing of all points stored so far leaves (the engine's tail smoothing).
TEST(ImpedanceSmoothing, WindowedTailSmoothingGivesTheWholeRangesNumbers) {
  platform::ScopedHeadlessHost host;
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 4096;
  RunControl control;
  {
    CRun fast(control), slow(control);
    imp::RunTools tools;
    CDataProc reference(2048);
    reference.m_smoothPoints = 5;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    const int h = 2048;
    for (int k = 0; k < 1500; ++k) {
      const float re = 100 + 50 * std::sin(k * 0.01f) + u(rng), im = -30 + u(rng);
      fast.m_y[k] = slow.m_y[k] = re;
      fast.m_y[h + k] = slow.m_y[h + k] = im;
      tools.Smooth(fast, k);
      if (k > 2) {
        for (const int base : {0, h}) {
          std::copy(slow.m_y + base, slow.m_y + base + k + 1, reference.m_y);
          reference.SmoothRange(0, k + 1);
          std::copy(reference.m_y, reference.m_y + k + 1, slow.m_y + base);
        }
      }
      ASSERT_EQ(fast.m_y[k], slow.m_y[k]) << k;
      ASSERT_EQ(fast.m_y[h + k], slow.m_y[h + k]) << k;
      if (k > 0) {
        ASSERT_EQ(fast.m_y[k - 1], slow.m_y[k - 1]) << k;
      }
    }
  }
  g_maxPoints = 200000;
  {
    // 100,000 points of an impedance - time run: constant time per point.
    CRun r(control);
    imp::RunTools tools;
    for (int k = 0; k < 100000; ++k) {
      r.m_y[k] = 100, r.m_y[100000 + k] = -50;
      tools.Smooth(r, k);
    }
    EXPECT_FLOAT_EQ(r.m_y[99999], 100);
  }
  g_maxPoints = kept;
}

// The 15-point tail smoothing of the first half: nothing below eight points; from then on
// the last seven of points 0 .. count are recomputed as the engine does, the rest and the
// second half stay.
TEST(ImpedanceSmoothing, FifteenPointTailOfTheFirstHalf) {
  platform::ScopedHeadlessHost host;
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 4096;
  {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (const std::int32_t count : {5, 7, 8, 14, 30}) {
      SCOPED_TRACE(count);
      RunControl control;
      CRun r(control);
      for (int k = 0; k < 2048; ++k) r.m_y[k] = 10 + 0.1f * k + u(rng), r.m_y[2048 + k] = u(rng);
      std::vector<float> before(r.m_y, r.m_y + 4096);
      r.m_iNN = count;
      imp::SmoothY15(r);
      CDataProc reference(count + 1);
      reference.m_smoothPoints = 15;
      std::copy(before.begin(), before.begin() + count + 1, reference.m_y);
      if (count > 7) reference.SmoothRange(0, count + 1);
      int changed = 0;
      for (int k = 0; k < 4096; ++k) {
        const float want = k <= count ? reference.m_y[k] : before[static_cast<size_t>(k)];
        ASSERT_EQ(r.m_y[k], want) << k;
        changed += r.m_y[k] != before[static_cast<size_t>(k)];
      }
      if (count <= 7) EXPECT_EQ(changed, 0);
      if (count >= 14) {
        EXPECT_GT(changed, 0);
        for (int k = 0; k <= count - 7; ++k) EXPECT_EQ(r.m_y[k], before[static_cast<size_t>(k)]) << k;
      }
    }
  }
  g_maxPoints = kept;
}

}  // namespace
