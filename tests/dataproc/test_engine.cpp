// The engine's convolution, transforms, derivatives, integrals and arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "dataproc/dataproc.h"
#include "dataproc/procdlgs.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DataProcEngine, SizesItsArraysForTheDataInUse) {
  CDataProc small(1000);
  ASSERT_TRUE(small.Ok());
  EXPECT_EQ(small.Capacity(), 1024);
  // A range beyond the arrays is refused, not read.
  small.m_pointCount = 5000;
  small.m_addend = 1.0f;
  small.MathOperation(0);
  small.Smooth(0, 5000);
  EXPECT_EQ(small.m_y[0], 1.0f);
}

TEST(DataProcEngine, FivePointWeightsAndEndRows) {
  CDataProc e(16);
  e.BuildWeightTable(2, 2, 0);
  const float centre[5] = {-3, 12, 17, 12, -3};
  for (int j = -2; j <= 2; ++j) EXPECT_NEAR(e.Weight(0, j), centre[j + 2] / 35.0f, 1e-6f) << j;
  // Every row of a smoothing table sums to one; of a first-derivative table, to zero.
  for (int t = -2; t <= 2; ++t) {
    float sum = 0;
    for (int j = -2; j <= 2; ++j) sum += e.Weight(t, j);
    EXPECT_NEAR(sum, 1.0f, 1e-5f) << t;
  }
  e.BuildWeightTable(2, 2, 1);
  for (int t = -2; t <= 2; ++t) {
    float sum = 0;
    for (int j = -2; j <= 2; ++j) sum += e.Weight(t, j);
    EXPECT_NEAR(sum, 0.0f, 1e-5f) << t;
  }
}

// A least-squares convolution of order k reproduces (the derivatives of) any
// polynomial of degree k, at every point including the ends.
struct PolyCase {
  int window;
  int order;    // derivative order s
  int degree;   // degree of the test polynomial (the fit order is max(s, 2))
};

class LeastSquaresPoly : public ::testing::TestWithParam<PolyCase> {};

TEST_P(LeastSquaresPoly, ReproducesPolynomialOfItsOrder) {
  const PolyCase c = GetParam();
  const int n = 120;
  CDataProc e(n);
  const double a[6] = {0.5, -0.3, 0.02, 0.001, -2e-5, 1e-7};
  auto f = [&](double x, int s) {  // s-th derivative of the test polynomial
    double sum = 0;
    for (int k = s; k <= c.degree; ++k) {
      double coef = a[k];
      for (int q = 0; q < s; ++q) coef *= (k - q);
      sum += coef * std::pow(x, k - s);
    }
    return sum;
  };
  for (int i = 0; i < n; ++i) e.m_y[i] = static_cast<float>(f(i - 60, 0));
  e.m_order = c.order;
  e.m_filterPoints = c.window;
  e.LeastSquaresFilter(0, n);
  double scale = 0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(f(i - 60, c.order)));
  for (int i = 0; i < n; ++i)
    EXPECT_NEAR(e.m_workA[i], f(i - 60, c.order), 2e-4 * scale + 1e-6) << "window " << c.window << " i " << i;
}

INSTANTIATE_TEST_SUITE_P(Windows, LeastSquaresPoly,
                         ::testing::Values(PolyCase{5, 0, 2}, PolyCase{7, 0, 2}, PolyCase{25, 0, 2},
                                           PolyCase{49, 0, 2}, PolyCase{9, 1, 2}, PolyCase{15, 2, 2},
                                           PolyCase{11, 3, 3}, PolyCase{13, 4, 4}, PolyCase{17, 5, 5}));

TEST(DataProcEngine, WindowNeverReadsOutsideAShortRange) {
  // Points outside [5, 13) are NaN: any read beyond the range shows in the result.
  struct Case {
    int window;
    int length;
  };
  for (Case c : {Case{8, 8}, Case{10, 9}, Case{7, 5}, Case{49, 6}, Case{25, 12}}) {
    CDataProc e(32);
    for (int i = 0; i < 32; ++i) e.m_y[i] = kNaN;
    for (int i = 5; i < 5 + c.length; ++i) e.m_y[i] = 1.0f + 0.5f * i + 0.25f * i * i;
    e.m_smoothPoints = c.window;
    e.Smooth(5, 5 + c.length);
    for (int i = 5; i < 5 + c.length; ++i)
      EXPECT_NEAR(e.m_y[i], 1.0f + 0.5f * i + 0.25f * i * i, 1e-3f) << c.window << "/" << c.length << " at " << i;
  }
}

TEST(DataProcEngine, SmoothRangeChangesOnlyTheLastHalfWindow) {
  CDataProc e(128);
  for (int i = 0; i < 100; ++i) e.m_y[i] = (i % 2) ? 1.0f : -1.0f;
  e.SmoothRange(0, 100);
  for (int i = 0; i < 97; ++i) ASSERT_EQ(e.m_y[i], (i % 2) ? 1.0f : -1.0f);
  for (int i = 97; i < 100; ++i) EXPECT_NE(e.m_y[i], (i % 2) ? 1.0f : -1.0f);
}

TEST(DataProcEngine, FftOfAPureCosine) {
  const int n = 1024, k0 = 37;
  CDataProc e(n);
  for (int j = 0; j < n; ++j) {
    e.m_workA[j] = static_cast<float>(3.0 * std::cos(2 * std::numbers::pi * k0 * j / n + 0.4));
    e.m_workB[j] = 0.0f;
  }
  e.Fft(n);
  for (int k = 0; k < n; ++k) {
    const double mag = std::hypot(e.m_workA[k], e.m_workB[k]);
    if (k == k0 || k == n - k0) {
      EXPECT_NEAR(mag, 1.5 * n, 1e-3 * n);
      // Negative exponent: bin k0 carries the phase +0.4.
      EXPECT_NEAR(std::atan2(e.m_workB[k], e.m_workA[k]), k == k0 ? 0.4 : -0.4, 1e-4);
    } else {
      EXPECT_LT(mag, 1e-3 * n) << k;
    }
  }
}

// The transform against a double-precision one, for every length up to past the
// blocks that run in the cache (both parities of the stages left over), with real
// and complex data: equal within the rounding of floats. Real data also through the
// transform of real values (half the length and a split pass), whatever the imaginary
// array held before.
TEST(DataProcEngine, FftAgreesWithAReferenceTransform) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int bits = 1; bits <= 17; ++bits) {
    const int n = 1 << bits;
    const bool real = bits % 4 < 2;
    CDataProc e(n), r(n);
    std::vector<std::complex<double>> ref(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
      e.m_workA[j] = static_cast<float>(u(rng));
      e.m_workB[j] = real ? 0.0f : static_cast<float>(u(rng));
      ref[static_cast<size_t>(j)] = {e.m_workA[j], e.m_workB[j]};
      r.m_workA[j] = e.m_workA[j];
      r.m_workB[j] = 1e30f;
    }
    // Reference: iterative radix-2 in double, every twiddle from its own angle.
    for (int i = 0, j = 0; i < n; ++i) {
      if (i < j) std::swap(ref[static_cast<size_t>(i)], ref[static_cast<size_t>(j)]);
      int bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j |= bit;
    }
    for (int span = 2; span <= n; span *= 2)
      for (int g = 0; g < n; g += span)
        for (int j = 0; j < span / 2; ++j) {
          const auto w = std::polar(1.0, -2 * std::numbers::pi * j / span);
          auto& a = ref[static_cast<size_t>(g + j)];
          auto& b = ref[static_cast<size_t>(g + j + span / 2)];
          const auto t = w * b;
          b = a - t;
          a = a + t;
        }
    e.Fft(n);
    double worst = 0, worstReal = 0;
    for (int k = 0; k < n; ++k)
      worst = std::max(worst, std::abs(std::complex<double>(e.m_workA[k], e.m_workB[k]) - ref[static_cast<size_t>(k)]));
    // Bins of about sqrt(n); each of the log2 n stages rounds to a float.
    EXPECT_LT(worst, 3e-7 * bits * std::sqrt(n)) << n;
    if (!real) continue;
    r.RealFft(n);
    for (int k = 0; k < n; ++k)
      worstReal =
          std::max(worstReal, std::abs(std::complex<double>(r.m_workA[k], r.m_workB[k]) - ref[static_cast<size_t>(k)]));
    EXPECT_LT(worstReal, 3e-7 * bits * std::sqrt(n)) << "real " << n;
  }
}

TEST(DataProcEngine, FourierSmoothingKeepsConstantsAndRemovesHighFrequencies) {
  CDataProc e(1000);
  for (int i = 0; i < 1000; ++i) e.m_y[i] = 2.5f;
  e.m_smoothMode = 1;
  e.m_technique = 7;
  e.m_sampleInterval = 0.001f;
  e.m_cutoffFrequency = 20.0f;
  e.Smooth(0, 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_NEAR(e.m_y[i], 2.5f, 1e-5f);
  // 5 Hz survives a 20 Hz cut-off; 200 Hz does not.
  auto slow = [](int i) { return std::sin(2 * std::numbers::pi * 5 * i * 1e-3); };
  for (int i = 0; i < 1000; ++i)
    e.m_y[i] = static_cast<float>(slow(i) + 0.5 * std::sin(2 * std::numbers::pi * 200 * i * 1e-3));
  e.Smooth(0, 1000);
  double worst = 0;
  for (int i = 100; i < 900; ++i) worst = std::max(worst, std::fabs(e.m_y[i] - slow(i)));
  EXPECT_LT(worst, 0.05);
}

TEST(DataProcEngine, SpectrumOfACosineAndItsBlocks) {
  const int n = 256;
  CDataProc e(n);
  for (int j = 0; j < n; ++j) e.m_y[j] = static_cast<float>(std::cos(2 * std::numbers::pi * 8 * j / n));
  e.m_technique = 7;
  e.m_sampleInterval = 0.01f;
  e.m_spectrumAxis = 1;
  e.FourierSpectrum(0, n);
  EXPECT_EQ(e.m_pointCount, n);
  EXPECT_NEAR(e.m_y[8], 0.5f, 1e-5f);
  EXPECT_NEAR(e.m_x[8], 8 / (n * 0.01f), 1e-4f);
  EXPECT_NEAR(e.m_y[2 * n + 8], 0.5f, 1e-5f);  // real-part block
  EXPECT_NEAR(e.m_y[n + 8], 0.0f, 1e-5f);      // imaginary-part block
  e.m_spectrumLog = 1;
  for (int j = 0; j < n; ++j) e.m_y[j] = 0.0f;
  e.FourierSpectrum(0, n);
  EXPECT_EQ(e.m_y[3], -38.0f);
}

TEST(DataProcEngine, InterpolationKeepsAConstant) {
  CDataProc e(500);
  for (int i = 0; i < 500; ++i) e.m_y[i] = -1.25f;
  EXPECT_TRUE(e.FftInterpolate(0, 500, 4));
  ASSERT_GE(e.Capacity(), 2048);
  for (int i = 0; i < 2000; ++i) ASSERT_NEAR(e.m_y[i], -1.25f, 1e-5f) << i;
}

// The Fourier operations average 8 points at each end of a range to detrend it; a range
// shorter than 16 points has no separate ends, and is left as it is.
TEST(DataProcEngine, FourierOperationsLeaveRangesUnder16PointsAlone) {
  CDataProc e(64);
  auto fill = [&] {
    for (int i = 0; i < 64; ++i) e.m_y[i] = static_cast<float>((i * 7) % 5);
  };
  e.m_sampleInterval = 0.001f;
  e.m_cutoffFrequency = 1.0f;
  e.m_smoothMode = 1;
  fill();
  e.Smooth(10, 25);  // 15 points
  e.RemoveLineFrequency(30, 45);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(e.m_y[i], static_cast<float>((i * 7) % 5)) << i;
  EXPECT_FALSE(e.FftInterpolate(0, 15, 2));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(e.m_y[i], static_cast<float>((i * 7) % 5)) << i;
  // 16 points are smoothed.
  e.Smooth(10, 26);
  bool changed = false;
  for (int i = 10; i < 26; ++i) changed = changed || e.m_y[i] != static_cast<float>((i * 7) % 5);
  EXPECT_TRUE(changed);
  EXPECT_FALSE(e.AllocationFailed());
}

TEST(DataProcEngine, DerivativesOfKnownFunctions) {
  struct Case {
    int order;
    double (*f)(double);
    double (*d)(double);
  };
  const Case cases[] = {
      {1, [](double x) { return 2 * x; }, [](double) { return 2.0; }},
      {2, [](double x) { return x * x; }, [](double) { return 2.0; }},
      {1, [](double x) { return std::sin(x); }, [](double x) { return std::cos(x); }},
  };
  for (const Case& c : cases) {
    const int n = 400;
    CDataProc e(n);
    e.m_sampleInterval = -0.01f;  // made positive by the operation
    for (int i = 0; i < n; ++i) e.m_y[i] = static_cast<float>(c.f(i * 0.01));
    e.m_derivOrder = c.order;
    e.m_derivPoints = 7;
    e.Derivative(0, n);
    EXPECT_GT(e.m_sampleInterval, 0.0f);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(e.m_y[i], c.d(i * 0.01), 2e-2) << "order " << c.order << " i " << i;
  }
  // Six points are too few: unchanged.
  CDataProc e(8);
  for (int i = 0; i < 6; ++i) e.m_y[i] = static_cast<float>(i * i);
  e.Derivative(0, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e.m_y[i], static_cast<float>(i * i));
}

TEST(DataProcEngine, IntegralAndSemiIntegral) {
  CDataProc e(16);
  for (int i = 0; i < 11; ++i) e.m_y[i] = 1.0f;
  e.m_sampleInterval = 0.1f;
  e.Integrate(0, 11);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(e.m_y[i], 0.1f * i, 1e-5f);

  for (int i = 0; i < 8; ++i) e.m_y[i] = 2.0f;
  e.m_sampleInterval = 1.0f;
  e.m_semiMode = 1;
  e.SemiDerivOrInteg(0, 8);
  const float expect[4] = {2.0f, 3.0f, 3.75f, 4.375f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(e.m_y[i], expect[i], 1e-5f);
}

TEST(DataProcEngine, LongSemiIntegralMatchesTheDirectSum) {
  // Beyond a few thousand points the convolution runs through the Fourier
  // domain; it must agree with the Grünwald sum (taken here in double).
  const int n = 6000;
  CDataProc e(n);
  std::vector<double> y(n), w(n);
  for (int i = 0; i < n; ++i) {
    y[i] = std::exp(-std::pow((i - 3000) / 300.0, 2)) + 0.1 * std::sin(i * 0.01);
    e.m_y[i] = static_cast<float>(y[i]);
  }
  w[0] = 1;
  for (int k = 1; k < n; ++k) w[k] = w[k - 1] * (2 * k - 1) / (2 * k);
  e.m_sampleInterval = 0.01f;
  e.SemiIntegrate(0, n);
  double scale = 0, worst = 0;
  for (int i = 0; i < n; i += 7) {
    double s = 0;
    for (int j = 0; j <= i; ++j) s += w[i - j] * y[j];
    s *= 0.1;
    scale = std::max(scale, std::fabs(s));
    worst = std::max(worst, std::fabs(s - e.m_y[i]));
  }
  EXPECT_LT(worst, 1e-5 * scale);
}

TEST(DataProcEngine, ArithmeticOperations) {
  struct Case {
    int op;
    float in, out;
  };
  const Case cases[] = {{0, 1.0f, 3.0f},        {1, 1.0f, -2.0f},      {2, 2.0f, 8.0f},
                        {3, 2.0f, 0.4f},        {4, 100.0f, std::exp(50.0f)}, {5, -100.0f, 2.0f},
                        {5, 0.0f, -20.0f},      {6, -1e11f, 1e22f},    {6, 2e10f, 1e20f},
                        {7, -9.0f, 3.0f},       {8, 0.0f, 1e20f},      {8, 4.0f, 0.25f},
                        {9, 7.0f, 7.0f}};
  for (const Case& c : cases) {
    CDataProc e(4);
    e.m_addend = 2;
    e.m_subtrahend = 3;
    e.m_factor = 4;
    e.m_divisor = 5;
    e.m_pointCount = 1;
    e.m_y[0] = c.in;
    e.m_y[1] = 123.0f;
    e.MathOperation(c.op);
    EXPECT_FLOAT_EQ(e.m_y[0], c.out) << "op " << c.op;
    EXPECT_EQ(e.m_y[1], 123.0f);
  }
}

// The Math Operation names against the numbers the settings keep and the dialog's options.
TEST(DataProcEngine, MathOperationNamesStandForTheDialogsOptions) {
  struct Row {
    int name, number;
    const char* option;
  };
  const Row kRows[] = {
      {CDataProc::kMathAdd, 0, "&Addition"},      {CDataProc::kMathSubtract, 1, "&Subtraction"},
      {CDataProc::kMathMultiply, 2, "&Multiplication"}, {CDataProc::kMathDivide, 3, "Di&vision"},
      {CDataProc::kMathExp, 4, "&Exponential"},   {CDataProc::kMathLog, 5, "&Logarithm"},
      {CDataProc::kMathSquare, 6, "S&quare"},     {CDataProc::kMathSqrt, 7, "Square Roo&t"},
      {CDataProc::kMathReciprocal, 8, "&Reciprocal"},
  };
  const platform::TableRow* options = nullptr;
  for (const platform::TableRow& r : CMathOp::Def().rows)
    if (r.kind == platform::TableRow::Kind::Radio && r.id == CMathOp::kIdOperation) options = &r;
  ASSERT_NE(options, nullptr);
  ASSERT_EQ(options->items.size(), std::size(kRows));
  for (const Row& r : kRows) {
    EXPECT_EQ(r.name, r.number) << r.option;
    EXPECT_EQ(options->items[static_cast<std::size_t>(r.name)], r.option) << r.number;
  }
}

TEST(DataProcEngine, BandPassKeepsTheWantedHarmonic) {
  const int n = 1024;
  CDataProc e(n);
  for (int j = 0; j < n; ++j)
    e.m_y[j] = static_cast<float>(std::cos(2 * std::numbers::pi * 100 * j / n) + std::cos(2 * std::numbers::pi * 300 * j / n));
  e.FftBandPass(n, 100);
  for (int j = 0; j < n; ++j) ASSERT_NEAR(e.m_y[j], std::cos(2 * std::numbers::pi * 100 * j / n), 1e-4) << j;
}

}  // namespace
