// Peak and wave search, regression and polynomial fits, interactive peak
// fitting and the smoothing layout of the present data.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "base/techname.h"
#include "dataproc/dataproc.h"
#include "dataproc/docnumeric.h"
#include "dataproc/peakfit.h"
#include "platform/headless/headless_host.h"

namespace {

// A voltammetric peak (Gaussian, sigma 10 mV) on a sloping background,
// sampled at 1 mV from -0.2 V to 0.6 V.
constexpr int kPoints = 801;
constexpr double kSigma = 0.01, kHeight = 1e-5, kE0 = 0.2;

void FillVoltammogram(CDataProc& e, double sign) {
  for (int i = 0; i < kPoints; ++i) {
    const double x = -0.2 + 0.001 * i;
    e.m_x[i] = static_cast<float>(x);
    e.m_y[i] = static_cast<float>(sign * kHeight * std::exp(-0.5 * std::pow((x - kE0) / kSigma, 2)) +
                                  sign * (2e-6 + 1e-6 * x));
  }
  e.m_sampleInterval = 0.001f;
  e.m_peakWidth = 0.1f;
  e.m_technique = 0;
}

// The peak shapes by name against the numbers that files and the peak definition keep.
TEST(DataProcPeaks, ShapeNamesStandForTheirNumbers) {
  EXPECT_EQ(kPeakGaussian, 0);
  EXPECT_EQ(kPeakDiffusive, 1);
  EXPECT_EQ(kPeakSigmoidal, 2);
}

TEST(DataProcPeaks, PeakOfASyntheticVoltammogram) {
  struct Case {
    double sign;
    float polarity;
    int cathodicPositive;
  };
  // Maxima (polarity 0) and minima (polarity 1, or with the other axis convention).
  for (Case c : {Case{1, 0, 1}, Case{-1, 1, 1}, Case{-1, 0, 0}}) {
    CDataProc e(kPoints);
    FillVoltammogram(e, c.sign);
    e.m_peakPolarity = c.polarity;
    e.m_cathodicPositive = c.cathodicPositive;
    e.m_peakShape = 0;
    e.SearchPeaks(0, kPoints);
    ASSERT_EQ(e.m_peakCount, 1) << c.sign;
    EXPECT_NEAR(e.m_peakX[0], kE0, 0.0011);
    EXPECT_NEAR(e.m_peakHeight[0], c.sign * kHeight, 1e-3 * kHeight);
    EXPECT_NEAR(e.m_peakArea[0], c.sign * kHeight * kSigma * std::sqrt(2 * std::numbers::pi), 1e-2 * kHeight * kSigma);
    EXPECT_NEAR(e.m_peakHalfWidth[0], 2.3548 * kSigma, 0.0021);
    EXPECT_EQ(e.m_heightLineX1[0], e.m_peakX[0]);
    EXPECT_NEAR(e.m_heightLineY1[0] - e.m_heightLineY2[0], e.m_peakHeight[0], 1e-12);
  }
}

TEST(DataProcPeaks, DiffusivePeakAndWave) {
  CDataProc e(kPoints);
  FillVoltammogram(e, 1);
  e.m_peakShape = 1;
  e.SearchPeaks(0, kPoints);
  ASSERT_EQ(e.m_peakCount, 1);
  EXPECT_NEAR(e.m_peakX[0], kE0, 0.0011);
  EXPECT_GT(e.m_peakHeight[0], 0.9 * kHeight);

  // A sigmoidal wave of 1e-5 centred at 0.2 V.
  for (int i = 0; i < kPoints; ++i) {
    const double x = -0.2 + 0.001 * i;
    e.m_y[i] = static_cast<float>(kHeight / (1 + std::exp(-(x - kE0) / 0.008)));
  }
  e.m_peakShape = 2;
  e.SearchPeaks(0, kPoints);
  ASSERT_EQ(e.m_peakCount, 1);
  EXPECT_NEAR(e.m_peakX[0], kE0, 0.0021);
  EXPECT_NEAR(e.m_peakHeight[0], kHeight, 0.05 * kHeight);
  EXPECT_LT(e.m_peakHalfX[0], e.m_peakX[0]);
  EXPECT_LE(e.m_peakStartIndex[0], 400);
  EXPECT_GE(e.m_peakEndIndex[0], 400);
}

TEST(DataProcPeaks, PeakTableNeverOverflows) {
  // Sixty separate peaks: the table keeps the first thirty.
  const int n = 60 * 120;
  CDataProc e(n);
  for (int i = 0; i < n; ++i) {
    const double x = 0.001 * i;
    const double centre = 0.06 + 0.12 * std::floor(x / 0.12);
    e.m_x[i] = static_cast<float>(x);
    e.m_y[i] = static_cast<float>(std::exp(-0.5 * std::pow((x - centre) / 0.008, 2)));
  }
  e.m_sampleInterval = 0.001f;
  e.m_peakWidth = 0.1f;
  e.SearchPeaks(0, n);
  EXPECT_EQ(e.m_peakCount, CDataProc::kPeakTableSize);
  EXPECT_NEAR(e.m_peakX[29], 0.06 + 0.12 * 29, 0.0011);
  EXPECT_EQ(e.m_coefficients[0], 0.0);  // the field after the table is untouched
}

TEST(DataProcPeaks, DerivativeSearchLimits) {
  // Amperometric peaks of 2 s width every 20 s, sampled at 0.1 s.
  const int n = 1000;
  auto fill = [&](CDataProc& e) {
    for (int i = 0; i < n; ++i) {
      const double t = 0.1 * i;
      const double centre = 10 + 20 * std::floor(t / 20);
      e.m_x[i] = static_cast<float>(t);
      e.m_y[i] = static_cast<float>(1e-6 * std::exp(-0.5 * std::pow((t - centre) / 0.5, 2)));
    }
    e.m_sampleInterval = 0.1f;
    e.m_derivPeakPolarity = 0;
    e.m_peakWidth = 0.1f;
    e.m_maxPeakWidth = 10.0f;
  };
  struct Case {
    float minHeight, minWidth;
    int expected;
  };
  for (Case c : {Case{1e-9f, 0.1f, 5}, Case{2e-6f, 0.1f, 0}, Case{1e-9f, 8.0f, 0}}) {
    CDataProc e(n);
    fill(e);
    e.m_minPeakHeight = c.minHeight;
    e.m_peakWidth = c.minWidth;
    e.SearchDerivativePeaks(0, n);
    EXPECT_EQ(e.m_peakCount, c.expected) << c.minHeight << " " << c.minWidth;
    if (c.expected > 0) {
      EXPECT_NEAR(e.m_peakX[0], 10.0f, 0.11f);
      EXPECT_NEAR(e.m_peakHeight[0], 1e-6f, 2e-8f);
    }
  }
}

// The peak tables of a table of signals, pinned to the bit by a print of everything a search
// leaves: every shape and polarity, rising and falling sweeps, noise, a flat stretch, a NaN, a
// range shorter than the smoothing window, ranges that start and end inside the arrays, and the
// derivative search. A change in how the search smooths or walks shows here.
namespace {

struct Signal {
  int n;
  float x0, step;                            // x = x0 + step * i
  std::vector<std::array<double, 3>> peaks;  // centre, height, sigma (a negative sigma: a wave of that width)
  double slope = 0, noise = 0;
  int flatFrom = -1, flatTo = -1, nanAt = -1;
};

struct SearchCase {
  Signal s;
  int shape = 0;
  float polarity = 0;
  int cathodic = 1, technique = 0;
  float peakWidth = 0.1f, si = 0.001f;
  bool derivative = false;
  int start = 0, end = -1;
  std::uint64_t print;
};

void FillSignal(CDataProc& e, const Signal& s) {
  std::uint32_t lcg = 12345;
  for (int i = 0; i < s.n; ++i) {
    const double x = s.x0 + static_cast<double>(s.step) * i;
    double y = s.slope * x;
    for (const auto& p : s.peaks)
      y +=
          p[2] > 0 ? p[1] * std::exp(-0.5 * std::pow((x - p[0]) / p[2], 2)) : p[1] / (1 + std::exp((p[0] - x) / -p[2]));
    lcg = lcg * 1664525u + 1013904223u;
    y += s.noise * (static_cast<double>(lcg >> 8) / 16777216.0 - 0.5);
    if (i >= s.flatFrom && i < s.flatTo) y = 0;
    e.m_x[i] = static_cast<float>(x);
    e.m_y[i] = i == s.nanAt ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(y);
  }
}

// FNV-1a over the bytes of what the search left.
std::uint64_t PrintOfSearch(const CDataProc& e) {
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&](const void* p, size_t n) {
    for (size_t k = 0; k < n; ++k) h = (h ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ull;
  };
  const std::int32_t ints[] = {e.m_peakCount, e.m_peakNegative, e.m_order, e.m_filterPoints};
  add(ints, sizeof ints);
  add(&e.m_sampleInterval, sizeof(float));
  add(e.m_peakStartIndex, sizeof e.m_peakStartIndex);
  add(e.m_peakEndIndex, sizeof e.m_peakEndIndex);
  for (const float* t :
       {e.m_peakX, e.m_peakHeight, e.m_peakHalfX, e.m_peakHalfWidth, e.m_peakArea, e.m_baseLineX1, e.m_baseLineY1,
        e.m_baseLineX2, e.m_baseLineY2, e.m_heightLineX1, e.m_heightLineY1, e.m_heightLineX2, e.m_heightLineY2,
        e.m_upperLineX1, e.m_upperLineY1, e.m_upperLineX2, e.m_upperLineY2})
    add(t, sizeof(float) * CDataProc::kPeakTableSize);
  return h;
}

}  // namespace

TEST(DataProcPeaks, PeakTablesOfATableOfSignalsStayAsPinned) {
  const Signal two{4001, -0.2f, 0.0005f, {{0.3, 1e-5, 0.02}, {0.9, 6e-6, 0.03}}, 2e-6, 4e-7};
  const Signal falling{4001, 1.8f, -0.0005f, {{0.3, -1e-5, 0.02}, {0.9, -6e-6, 0.03}}, -1e-6, 4e-7};
  const Signal wave{3001, -0.5f, 0.0005f, {{0.25, 1e-5, -0.01}}, 1e-6, 1e-7};
  const Signal flat{6001, 0.0f, 0.0005f, {{1.0, 1e-5, 0.02}, {2.2, 1e-5, 0.04}}, 0, 2e-7, 2500, 3300};
  Signal nan = two;
  nan.nanAt = 1030;
  Signal noisy = two;
  noisy.noise = 3e-6;
  const Signal along{20001, 0.0f, 0.0002f, {{1.0, 1e-5, 0.02}, {2.5, 8e-6, 0.03}, {3.2, 5e-6, -0.02}}, 1e-6, 0};
  const Signal pulses{3000, 0.0f, 0.1f, {{40, 1e-6, 0.6}, {120, 2e-6, 1.5}, {200, -1e-6, 0.8}, {260, 5e-7, 3}},
                      0,    2e-8};
  const SearchCase cases[] = {
      {two, 0, 0, 1, 0, 0.1f, 0.0005f, false, 0, -1, 0xba68dc2ccd4cd52aull},
      {two, 0, 0, 0, 0, 0.04f, 0.0005f, false, 0, -1, 0x5c7b75fad703ca2aull},
      {two, 1, 0, 1, 0, 0.1f, 0.0005f, false, 0, -1, 0xd194e6019a804dd5ull},
      {two, 2, 0, 1, 0, 0.1f, 0.0005f, false, 0, -1, 0x3132a0b32df7f9baull},
      {falling, 0, 1, 1, 0, 0.1f, 0.0005f, false, 0, -1, 0x6c3c7204f16579a2ull},
      {falling, 1, 0, 0, 0, 0.1f, 0.0005f, false, 0, -1, 0xb22e1bfb26f81218ull},
      {wave, 2, 0, 1, 0, 0.05f, 0.0005f, false, 0, -1, 0x5c9c6fb7fbd2fdb6ull},
      {wave, 2, 0, 1, 0, 0.05f, 0.0005f, false, 700, 2400, 0x5c9c6fb7fbd2fdb6ull},
      {flat, 0, 0, 1, 0, 0.2f, 0.0005f, false, 0, -1, 0xb19fdda0a6fa4526ull},
      {nan, 0, 0, 1, 0, 0.1f, 0.0005f, false, 0, -1, 0x5305a143a7dd0b2dull},
      {noisy, 0, 0, 1, 0, 0.05f, 0.0005f, false, 0, -1, 0x486541a2142481c0ull},
      {noisy, 1, 1, 0, 0, 0.05f, 0.0005f, false, 123, 3877, 0xa1abb96d91308bc4ull},
      {two, 0, 0, 1, 0, 0.1f, 0.0005f, false, 1000, 1030, 0x5305a143a7dd0b2dull},
      {two, 0, 0, 1, kTechPsa, 0.1f, 0.0005f, false, 0, -1, 0x0fb56a57d2bdaa37ull},
      {along, 0, 0, 1, 0, 0.1f, 0.0002f, false, 0, -1, 0xb85f5488826a5768ull},
      {along, 2, 0, 1, 0, 0.1f, 0.0002f, false, 7000, 20001, 0x3ace55f6b95b5a7aull},
      {pulses, 0, 0, 1, 0, 0.5f, 0.1f, true, 0, -1, 0xd29d6d2b8ac54bacull},
      {pulses, 0, 1, 1, 0, 0.5f, 0.1f, true, 0, -1, 0x956113454740a9e8ull},
      {pulses, 0, 0, 1, 0, 0.5f, 0.1f, true, 350, 2900, 0xd29d6d2b8ac54bacull},
  };
  int k = 0;
  for (const SearchCase& c : cases) {
    CDataProc e(c.s.n);
    FillSignal(e, c.s);
    e.m_peakShape = c.shape, e.m_peakPolarity = c.polarity, e.m_derivPeakPolarity = static_cast<int>(c.polarity);
    e.m_cathodicPositive = c.cathodic, e.m_technique = c.technique;
    e.m_peakWidth = c.peakWidth, e.m_sampleInterval = c.si, e.m_maxPeakWidth = 10.0f, e.m_minPeakHeight = 1e-9f;
    const int end = c.end < 0 ? c.s.n : c.end;
    if (c.derivative) e.SearchDerivativePeaks(c.start, end);
    else e.SearchPeaks(c.start, end);
    EXPECT_EQ(PrintOfSearch(e), c.print) << "case " << k << ", " << e.m_peakCount << " peaks";
    ++k;
  }
}

// A search over millions of points keeps its smoothing only where its walks read it: most of the
// pages of m_workA are never touched (they would have been written whole), and the smoothed slope
// at any point of the range is the filter's.
TEST(DataProcPeaks, ALongSearchTouchesOnlyThePagesItWalks) {
  constexpr int n = 1 << 22;
  CDataProc::ReleaseArrayPool();
  CDataProc e(n);
  ASSERT_TRUE(e.Ok());
  for (int i = 0; i < n; ++i) {
    const double x = 0.01 * i;
    e.m_x[i] = static_cast<float>(x);
    e.m_y[i] = static_cast<float>(1e-5 * std::exp(-0.5 * std::pow((x - 20000.0) / 0.1, 2)) + 1e-9 * x);
  }
  e.m_sampleInterval = 0.01f, e.m_peakWidth = 0.5f;
  e.SearchPeaks(0, n);
  ASSERT_EQ(e.m_peakCount, 1);
  EXPECT_NEAR(e.m_peakX[0], 20000.0f, 0.011f);
  const long page = sysconf(_SC_PAGESIZE);
  const auto first = reinterpret_cast<std::uintptr_t>(e.m_workA) / page * page;
  const size_t size = reinterpret_cast<std::uintptr_t>(e.m_workA + n) - first;
  std::vector<unsigned char> in((size + page - 1) / page);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(first), size, in.data()), 0);
  const auto resident = std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
  EXPECT_LT(resident, static_cast<std::ptrdiff_t>(in.size() / 4)) << resident << " of " << in.size() << " pages";
  // The slope anywhere in the range is the filter's, to the bit.
  std::vector<float> slopes;
  for (int i : {0, 1, 2, 3, 777777, 2097151, 2097152, n - 3, n - 1}) slopes.push_back(e.SmoothedSlope(i));
  e.m_order = 1, e.m_filterPoints = 5;
  e.LeastSquaresFilter(0, n);
  size_t k = 0;
  for (int i : {0, 1, 2, 3, 777777, 2097151, 2097152, n - 3, n - 1}) EXPECT_EQ(slopes[k++], e.m_workA[i]) << i;
}

// The engine reads a caller's arrays where they lie: the peaks of each shape and the regression
// are those of a copy, to the bit, its own arrays stay as they were, a range beyond the viewed
// points is refused, and OwnData reads its own arrays again.
TEST(DataProcPeaks, ViewedDataGiveTheResultsOfACopy) {
  CDataProc fill(kPoints);
  FillVoltammogram(fill, 1);
  const std::vector<float> x0(fill.m_x, fill.m_x + kPoints), y0(fill.m_y, fill.m_y + kPoints);
  std::vector<float> x = x0, y = y0;
  for (int shape : {kPeakGaussian, kPeakDiffusive, kPeakSigmoidal}) {
    CDataProc copy(kPoints), e(kPoints);
    FillVoltammogram(copy, 1);
    FillVoltammogram(e, 1);  // the settings; its data are replaced by zeros below
    std::fill(e.m_x, e.m_x + e.Capacity(), 0.0f);
    std::fill(e.m_y, e.m_y + e.Capacity(), 0.0f);
    copy.m_peakShape = e.m_peakShape = shape;
    copy.SearchPeaks(0, kPoints);
    e.ViewData(x.data(), y.data(), kPoints);
    e.SearchPeaks(0, kPoints);
    ASSERT_EQ(e.m_peakCount, copy.m_peakCount) << shape;
    ASSERT_GE(e.m_peakCount, 1) << shape;
    for (int k = 0; k < e.m_peakCount; ++k) {
      EXPECT_EQ(e.m_peakX[k], copy.m_peakX[k]) << shape;
      EXPECT_EQ(e.m_peakHeight[k], copy.m_peakHeight[k]) << shape;
      EXPECT_EQ(e.m_peakArea[k], copy.m_peakArea[k]) << shape;
      EXPECT_EQ(e.m_baseLineY2[k], copy.m_baseLineY2[k]) << shape;
    }
    e.LinearRegression(0, kPoints);
    copy.LinearRegression(0, kPoints);
    EXPECT_EQ(e.m_slope, copy.m_slope);
    EXPECT_EQ(e.m_correlation, copy.m_correlation);
    e.SearchPeaks(0, kPoints + 1);  // one point beyond the viewed arrays
    EXPECT_EQ(e.m_peakCount, 0);
    e.OwnData();
    EXPECT_EQ(std::count(e.m_y, e.m_y + e.Capacity(), 0.0f), e.Capacity());  // never written
    e.SearchPeaks(0, kPoints);                                               // its own zeros: no peak
    EXPECT_EQ(e.m_peakCount, 0);
  }
  EXPECT_EQ(x, x0);  // the caller's arrays unchanged
  EXPECT_EQ(y, y0);
}

TEST(DataProcFits, RegressionOfExactData) {
  struct Case {
    float a, b;  // y = a x + b
    float correlation;
  };
  for (Case c : {Case{2, 1, 1}, Case{-2, 0, -1}, Case{0, 3, 0}}) {
    CDataProc e(16);
    for (int i = 0; i < 10; ++i) {
      e.m_x[i] = 0.5f * i - 1;
      e.m_y[i] = c.a * e.m_x[i] + c.b;
    }
    e.LinearRegression(0, 10);
    EXPECT_FLOAT_EQ(e.m_slope, c.a);
    EXPECT_NEAR(e.m_intercept, c.b, 1e-6f);
    EXPECT_FLOAT_EQ(e.m_correlation, c.correlation);
  }
  CDataProc e(4);
  e.m_slope = 5;
  e.LinearRegression(0, 2);
  EXPECT_EQ(e.m_slope, 0.0f);
}

TEST(DataProcFits, PolynomialFitsReproduceAParabola) {
  for (bool exact : {false, true}) {
    CDataProc e(64);
    auto f = [](double x) { return 1.5 - 0.5 * x + 0.25 * x * x; };
    for (int i = 0; i < 20; ++i) {
      e.m_workA[i] = static_cast<float>(0.3 * i - 2);
      e.m_workB[i] = static_cast<float>(f(e.m_workA[i]));
    }
    for (int i = 0; i < 50; ++i) e.m_x[i] = static_cast<float>(0.1 * i - 2);
    e.m_pointCount = 50;
    e.m_order = 2;
    if (exact) {
      e.m_fitPointCount = 20;
      e.BestExactPolyFit();
    } else {
      e.PolyFit(20, 2);
    }
    EXPECT_NEAR(e.m_coefficients[0], 1.5, 1e-5) << exact;
    EXPECT_NEAR(e.m_coefficients[1], -0.5, 1e-5);
    EXPECT_NEAR(e.m_coefficients[2], 0.25, 1e-5);
    for (int i = 0; i < 50; ++i) ASSERT_NEAR(e.m_workC[i], f(e.m_x[i]), 1e-4) << i;
  }
}

TEST(DataProcFits, InverseOfADiagonalAndAFullMatrix) {
  CDataProc::Matrix a = {}, inv = {};
  a[1][1] = 2;
  a[2][2] = 4;
  CDataProc::InvertMatrix(2, a, inv);
  EXPECT_EQ(inv[1][1], 0.5);
  EXPECT_EQ(inv[2][2], 0.25);
  EXPECT_EQ(inv[1][2], 0.0);
  a[1][2] = 1;
  a[2][1] = 3;  // [[2,1],[3,4]], determinant 5
  CDataProc::InvertMatrix(2, a, inv);
  EXPECT_NEAR(inv[1][1], 0.8, 1e-12);
  EXPECT_NEAR(inv[1][2], -0.2, 1e-12);
  EXPECT_NEAR(inv[2][1], -0.6, 1e-12);
  EXPECT_NEAR(inv[2][2], 0.4, 1e-12);
  EXPECT_EQ(a[2][1], 3.0);  // the matrix itself is kept
}

TEST(PeakFit, PicksMeasureAndRefuse) {
  platform::ScopedHeadlessHost host;
  CPeakFit fit(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    const double x = -0.2 + 0.001 * i;
    fit.m_x[i] = static_cast<float>(x);
    fit.m_y[i] = static_cast<float>(kHeight * std::exp(-0.5 * std::pow((x - kE0) / kSigma, 2)) + 1e-6 * x);
  }
  fit.m_start = 0;
  fit.m_end = kPoints;
  fit.m_pickX1 = 0.25f;  // picked right to left: the pair is ordered
  fit.m_pickY1 = static_cast<float>(1e-6 * 0.25);
  fit.m_pickX2 = 0.15f;
  fit.m_pickY2 = static_cast<float>(1e-6 * 0.15);
  ASSERT_EQ(fit.FitPeak(), 1);
  EXPECT_EQ(fit.m_pickIndex1, 350);
  EXPECT_NEAR(fit.m_x[fit.m_peakIndex], kE0, 1e-4);
  EXPECT_NEAR(fit.m_height, kHeight, 1e-3 * kHeight);
  EXPECT_EQ(fit.m_peakNegative, 0);

  fit.m_pickX1 = 0.25f;  // the same abscissa twice
  fit.m_pickX2 = 0.2501f;
  EXPECT_EQ(fit.FitPeak(), 0);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "At least 10 points to define a Gausian peak.");
  EXPECT_EQ(host->boxes[0].spec.caption, "Error");
  EXPECT_EQ(host->beeps.size(), 1u);
}

TEST(PeakFit, LineBaselineSubtraction) {
  CPeakFit fit(32);
  for (int i = 0; i < 20; ++i) {
    fit.m_x[i] = static_cast<float>(i);
    fit.m_y[i] = 3.0f + 2.0f * i;
  }
  fit.m_start = 0;
  fit.m_end = 20;
  fit.m_pickX1 = 5;
  fit.m_pickY1 = 13;
  fit.m_pickX2 = 10;
  fit.m_pickY2 = 23;
  fit.SubtractLineBaseline();
  fit.SubtractLevel();
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(fit.m_y[i], 2.0f * i - 10.0f);  // before the first pick: as it was, less the level
  for (int i = 5; i < 10; ++i) EXPECT_FLOAT_EQ(fit.m_y[i], 0.0f);
  for (int i = 10; i < 20; ++i) EXPECT_FLOAT_EQ(fit.m_y[i], 2.0f * (i - 10));
}

TEST(DocNumeric, SmoothingLayoutByTechnique) {
  SmoothLayout cv;
  cv.technique = 0;
  cv.pointCount = 300;
  cv.segmentCount = 3;
  cv.segmentRange = [](std::int32_t s) { return IndexRange{(s - 1) * 100, s * 100}; };
  const auto r = SmoothRanges(cv);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0], r[1]);
  EXPECT_EQ(r[5], (IndexRange{200, 300}));

  SmoothLayout swv;
  swv.technique = 8;
  swv.pointCount = 50;
  EXPECT_EQ(SmoothRanges(swv), (std::vector<IndexRange>{{0, 50}, {50, 100}, {100, 150}}));

  SmoothLayout steps;
  steps.technique = 27;
  steps.stepEnds[0] = 3;
  steps.stepEnds[1] = 40;
  for (int k = 2; k < 12; ++k) steps.stepEnds[k] = 40;
  EXPECT_EQ(SmoothRanges(steps), (std::vector<IndexRange>{{3, 40}}));

  // Three square-wave curves: no window reaches from one curve into the next.
  std::vector<float> data(150), out(150);
  for (int i = 0; i < 150; ++i) data[i] = static_cast<float>(i / 50);
  SmoothSettings s;
  s.technique = 8;
  ASSERT_TRUE(SmoothDataArray(s, SmoothRanges(swv), data.data(), out.data(), 150));
  for (int i = 0; i < 150; ++i) EXPECT_NEAR(out[i], data[i], 1e-6f) << i;

  EXPECT_EQ(ClampScanRate(0, 0.0f), 1e-6f);
  EXPECT_EQ(ClampScanRate(1, 20000.0f), 10000.0f);
  EXPECT_EQ(ClampScanRate(4, 0.0f), 0.0f);
  EXPECT_EQ(StepRange(2, 3, 100, 250), (IndexRange{100, 250}));
}

}  // namespace

namespace {

TEST(DocNumeric, AutoBaselineRangesProposeOnceAndRefuseFlatAxes) {
  const int n = 801;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = -0.2f + 0.001f * i;
    y[i] = static_cast<float>(1e-5 * std::exp(-0.5 * std::pow((x[i] - 0.2) / 0.01, 2)));
  }
  float last[10] = {}, ranges[10] = {};
  bool changed = false;
  ASSERT_EQ(AutoBaselineRanges(x.data(), y.data(), n, 0.001f, last, ranges, changed), 1);
  EXPECT_TRUE(changed);
  EXPECT_LE(ranges[0], 0.2f);
  EXPECT_GE(ranges[1], 0.2f);
  ASSERT_EQ(AutoBaselineRanges(x.data(), y.data(), n, 0.001f, last, ranges, changed), 1);
  EXPECT_FALSE(changed);  // the same proposal again: the document keeps what the user edited

  std::vector<float> flat(n, 1.0f);
  EXPECT_EQ(AutoBaselineRanges(flat.data(), y.data(), n, 0.001f, last, ranges, changed), 0);
}

TEST(DocNumeric, WorkingCurveInversion) {
  // g(x) is rising in x for r up to 1: the inversion lands where g(x) = r.
  const float x = InvertWorkingCurve(-0.5f);
  const float g = 1.0f / (0.6553f * std::exp(-2.4035f / x) + 1.5151f / x + 0.2920f);
  EXPECT_NEAR(g, 0.5f, 1e-3f);
}

// A/x + B e^(-C/x) = D: the special forms by their codes, and the general case's roots.
TEST(DocNumeric, ReciprocalExponentialRoots) {
  struct Case {
    double a, b, c, d;
    int code;
    std::vector<double> roots;  // expected, in order; empty: none
  };
  const Case cases[] = {
      {1, 2, 1, 2, 0, {}},                         // B equal to D
      {0, 0, 1, 2, 1, {}},                         // A and B zero
      {0, 1, 0, 2, 2, {}},                         // A and C zero
      {0, 1, 1, -1, 3, {}},                        // e^(-C/x) = -1 has no root
      {0, 1, 1, 0.5, 11, {1.0 / std::log(2.0)}},   // e^(-1/x) = 1/2
      {2, 0, 1, 4, 12, {0.5}},                     // 2/x = 4
      {1, 1, 0, 3, 13, {0.5}},                     // 1/x + 1 = 3
      {1e-40, 1e-40, 1, 2, 1, {}},                 // "zero" is at most 1e-38 in size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    double roots[3] = {9, 9, 9}, res[3] = {9, 9, 9};
    EXPECT_EQ(SolveReciprocalExp(c.a, c.b, c.c, c.d, roots, res), c.code);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(res[k], 1e-38);
      if (k < c.roots.size()) EXPECT_NEAR(roots[k], c.roots[k], 1e-12);
      else EXPECT_EQ(roots[k], 0.0);
    }
  }
  // 1/x + e^(-1/x) = 1.5 has one negative and one positive root (no stationary point).
  // 2/x + e^(-1/x) = 0.8: the stationary point -1/ln 2 splits the negative side into two
  // intervals with a root each; = 0.5 lies below the minimum there: no root.
  struct General {
    double a, b, c, d;
    int count;
  };
  for (const General& g : {General{1, 1, 1, 1.5, 2}, General{2, 1, 1, 0.8, 2}, General{2, 1, 1, 0.5, 0},
                          General{-1, 1, 1, 0.5, 1}}) {
    SCOPED_TRACE(g.a);
    double roots[3], res[3];
    ASSERT_EQ(SolveReciprocalExp(g.a, g.b, g.c, g.d, roots, res), 20);
    int count = 0;
    for (double x : roots) {
      if (x == 0) continue;
      ++count;
      const double f = g.a / x + g.b * std::exp(-g.c / x) - g.d;
      EXPECT_NEAR(f, 0.0, 1e-9) << x;
    }
    EXPECT_EQ(count, g.count);
  }
}

}  // namespace
