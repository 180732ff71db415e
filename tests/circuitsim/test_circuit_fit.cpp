// Spectrum grid, initial estimates and the fit of element values.
#include <gtest/gtest.h>

#include <cmath>

#include "circuit_fixture.h"
#include "platform/headless/headless_host.h"

using namespace circuit_test;

namespace {

struct FitFixture : ::testing::Test {
  platform::ScopedHeadlessHost host;
  CImpSimEngine e;
};

}  // namespace

// The accuracy bar: every value within 3% from the initial estimates alone (three noise draws).
TEST_F(FitFixture, RandlesWithConstantPhaseElementIsFittedFromTheEstimatesAlone) {
  for (std::uint32_t seed : {20240611u, 3u, 8u}) {
    CImpSimEngine f;
    const Randles r = BuildRandles(f);
    // The exponent is fitted too: free it as the element dialog does.
    f.Element(r.q).fixed[1] = 0;
    f.Element(r.q).freeCount = 2;
    const Spectrum s = NoisyRandles(seed);
    f.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
    ASSERT_TRUE(f.PrepareFitData());
    f.RunFit(nullptr);
    EXPECT_EQ(g_impFitMode, 0);
    auto value = [&](int k, int p) { return static_cast<double>(f.Element(k).value[p]); };
    EXPECT_NEAR(value(r.ru, 0), 100, 3) << seed;
    EXPECT_NEAR(value(r.rct, 0), 1000, 30) << seed;
    EXPECT_NEAR(value(r.q, 0), 20e-6, 0.6e-6) << seed;
    EXPECT_NEAR(value(r.q, 1), 0.9, 0.027) << seed;
    EXPECT_NEAR(value(r.w, 0), WarburgY0(150), 0.03 * WarburgY0(150)) << seed;
    // The root-mean-square error is the noise's.
    EXPECT_NEAR(f.m_fitError, 0.01, 0.003) << seed;
    // The undo history holds the circuit as it was before the fit.
    f.UndoRedo(true);
    EXPECT_FLOAT_EQ(f.Element(r.rct).value[0], 1.0f);
  }
}

// The constant phase element's w^-n are worked out four frequencies at a time; they may differ from
// the library's exp in the last bit, never enough to change a float of the spectrum: the fit takes
// the same path to the same vertex as with the library's exp one frequency at a time (the values
// and errors below).
TEST_F(FitFixture, RandlesFitEndsAtTheVertexOfThePointByPointPowers) {
  struct Vertex {
    std::uint32_t seed;
    float ru, q, n, rct, w, error;
  };
  for (const Vertex& want : {Vertex{20240611u, 99.9991379f, 2.01153216e-05f, 0.899277747f, 1001.07642f, 0.00474647246f, 0.0100156786f},
                             Vertex{3u, 100.123779f, 2.00416544e-05f, 0.900504529f, 1001.3175f, 0.00475216052f, 0.00949648675f},
                             Vertex{8u, 99.8202362f, 1.98952603e-05f, 0.900767386f, 999.63269f, 0.00475189462f, 0.0103812255f}}) {
    CImpSimEngine f;
    const Randles r = BuildRandles(f);
    f.Element(r.q).fixed[1] = 0;
    f.Element(r.q).freeCount = 2;
    const Spectrum s = NoisyRandles(want.seed);
    f.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
    ASSERT_TRUE(f.PrepareFitData());
    f.RunFit(nullptr);
    EXPECT_FLOAT_EQ(f.Element(r.ru).value[0], want.ru) << want.seed;
    EXPECT_FLOAT_EQ(f.Element(r.q).value[0], want.q) << want.seed;
    EXPECT_FLOAT_EQ(f.Element(r.q).value[1], want.n) << want.seed;
    EXPECT_FLOAT_EQ(f.Element(r.rct).value[0], want.rct) << want.seed;
    EXPECT_FLOAT_EQ(f.Element(r.w).value[0], want.w) << want.seed;
    EXPECT_FLOAT_EQ(f.m_fitError, want.error) << want.seed;
  }
}

TEST_F(FitFixture, FrequencyGrid) {
  const int r = e.PlaceElement(kResistor, 4000, 5000);
  e.Connect(1, -r);
  e.Connect(r, -2);
  struct Row {
    float low, high;
    int ppd, n;
  } rows[] = {{0.01f, 1000, 12, 60}, {1, 1e5f, 5, 25}, {1000, 0.01f, 12, 60}, {0.01f, 1000, 0, 60}};
  for (const Row& row : rows) {
    e.SetFrequencyRange(row.low, row.high, row.ppd);
    ASSERT_TRUE(e.Simulate());
    EXPECT_EQ(e.m_n, row.n) << row.low << " " << row.high;
    EXPECT_LE(e.m_lowFreq, e.m_highFreq);
    // From the highest frequency down to exactly the low one.
    EXPECT_FLOAT_EQ(e.W()[e.m_n - 1], e.m_lowFreq * 6.2831855f);
    EXPECT_GT(e.W()[0], e.W()[1]);
  }
  e.SetFrequencyRange(0.01f, 1000, 12);
  ASSERT_TRUE(e.Simulate());
  EXPECT_NEAR(e.W()[0] / (2 * M_PI), 825.4, 0.1);
  EXPECT_EQ(e.m_pointsPerDecade, 12);

  struct Bad {
    float low, high;
    int ppd;
  } bad[] = {{5, 5, 12}, {0.001f, 1e9f, 300}, {0, 100, 10}, {-1, 100, 10}};
  for (const Bad& b : bad) {
    host->boxes.clear();
    e.SetFrequencyRange(b.low, b.high, b.ppd);
    EXPECT_FALSE(e.Simulate());
    EXPECT_EQ(host->LastBoxText(), "total n out of range");
    EXPECT_EQ(host->boxes.back().spec.caption, "    ERROR");
    EXPECT_EQ(e.m_n, 60);  // the count in force stays
  }

  CImpSimEngine empty;
  host->boxes.clear();
  EXPECT_FALSE(empty.Simulate());
  EXPECT_EQ(host->LastBoxText(), "Inanition circuit!");
  EXPECT_EQ(host->boxes.back().spec.caption, "Error!");
}

TEST_F(FitFixture, SimulatedAndFittedSpectraAreHandedOver) {
  const int r = e.PlaceElement(kResistor, 4000, 5000);
  e.Connect(1, -r);
  e.Connect(r, -2);
  e.Element(r).value[0] = 250;
  e.SetFrequencyRange(1, 1000, 2);
  ASSERT_TRUE(e.Simulate());
  e.StoreSpectrum(1);
  EXPECT_EQ(e.m_resultKind, 1);
  // 1000 Hz itself lies just above the sixth point's product in single precision.
  ASSERT_EQ(e.m_pointCount, 6);
  EXPECT_NEAR(e.m_curveF[5], 1.0, 1e-6);
  EXPECT_NEAR(e.m_curveF[0], 316.23, 0.01);
  EXPECT_FLOAT_EQ(e.m_curveRe[3], 250);
  EXPECT_FLOAT_EQ(e.m_curveIm[3], 0);
  ASSERT_TRUE(e.PrepareFitData());
  e.StoreSpectrum(2);
  EXPECT_EQ(e.m_resultKind, 2);
  EXPECT_NEAR(e.m_curveF[2600 + 5], 1.0, 1e-6);
  EXPECT_FLOAT_EQ(e.m_curveRe[2600 + 3], 250);
  // More points than the engine holds are refused at the fit.
  std::vector<float> f(3000, 1.0f);
  e.SetMeasuredSpectrum(f.data(), f.data(), f.data(), 3000);
  EXPECT_FALSE(e.PrepareFitData());
}

TEST_F(FitFixture, EstimatesReadTheSpectrum) {
  {
    // R in series with C: the real part is flat, the capacitor is set from the low end.
    CImpSimEngine f;
    const int r = f.PlaceElement(kResistor, 2000, 5000), c = f.PlaceElement(kCapacitor, 5000, 5000);
    f.Connect(1, -r);
    f.Connect(r, -c);
    f.Connect(c, -2);
    Spectrum s;
    for (double freq : LogFrequencies(1e4, 1, 20)) {
      s.f.push_back(static_cast<float>(freq));
      s.re.push_back(50);
      s.im.push_back(static_cast<float>(-1 / (2 * M_PI * freq * 2e-5)));
    }
    f.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 20);
    ASSERT_TRUE(f.PrepareFitData());
    f.MarkShortedElements();
    f.EstimateFromSpectrum();
    EXPECT_NEAR(f.Element(c).value[0], 2e-5, 2e-5 * 1e-5);
    EXPECT_NEAR(f.Element(c).lower[0], 0.995 * 2e-5, 1e-10);
    EXPECT_NEAR(f.Element(c).upper[0], 1.005 * 2e-5, 1e-10);
    // The smallest real part, not corrected where the imaginary part is 0.1 or less... here
    // it is larger, and the points around it are equal: the correction is 0.
    EXPECT_FLOAT_EQ(f.Element(r).value[0], 50);
  }
  {
    // R in series with (R parallel C): a clean semicircle gives the parallel pair.
    CImpSimEngine f;
    const int rs = f.PlaceElement(kResistor, 1500, 5000), rp = f.PlaceElement(kResistor, 4000, 6000),
              cp = f.PlaceElement(kCapacitor, 4000, 4000);
    f.Connect(1, -rs);
    f.Connect(rs, -rp);
    f.Connect(rs, -cp);
    f.Connect(rp, -2);
    f.Connect(cp, -2);
    Spectrum s;
    for (double freq : LogFrequencies(1e5, 0.1, 50)) {
      const Complex z = 20.0 + 1.0 / (1.0 / 500.0 + Complex(0, 2 * M_PI * freq * 1e-6));
      s.f.push_back(static_cast<float>(freq));
      s.re.push_back(static_cast<float>(z.real()));
      s.im.push_back(static_cast<float>(z.imag()));
    }
    f.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 50);
    ASSERT_TRUE(f.PrepareFitData());
    f.MarkShortedElements();
    f.EstimateFromSpectrum();
    EXPECT_NEAR(f.Element(rp).value[0], 500, 100);
    EXPECT_NEAR(f.Element(rs).value[0], 20, 1);
    int res = 0, partner = 0;
    const bool used[21] = {};
    f.FindParallelPair(res, partner, used);
    EXPECT_EQ(res, rp);
    EXPECT_EQ(partner, cp);
  }
  EXPECT_EQ(CImpSimEngine::CircleRadius(0, 0, 1, 1, 2, 2), 1e20);
  EXPECT_NEAR(CImpSimEngine::CircleRadius(0, 0, 1, 1, 2, 0), 1.0, 1e-12);
}

TEST_F(FitFixture, FixedValuesAndStopRequests) {
  const Randles r = BuildRandles(e);
  const Spectrum s = NoisyRandles(5);
  e.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
  ASSERT_TRUE(e.PrepareFitData());
  // Every parameter fixed: the fit ends at once with the values unchanged.
  for (int k : {r.ru, r.q, r.rct, r.w}) {
    CircuitElement& el = e.Element(k);
    for (int p = 0; p < el.paramCount; ++p) el.fixed[p] = 1;
    el.freeCount = 0;
  }
  e.RunFit(nullptr);
  EXPECT_FLOAT_EQ(e.Element(r.rct).value[0], 1.0f);
  EXPECT_EQ(e.m_fitCycles, 0);
  EXPECT_GT(e.m_fitError, 0.5f);

  // Fitting Stop during the search ends the fit; the best cycle's values are kept.
  CImpSimEngine f;
  const Randles q = BuildRandles(f);
  f.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
  ASSERT_TRUE(f.PrepareFitData());
  int pumps = 0;
  host->onPump = [&] {
    if (++pumps == 2000) g_impFitStopRequested = 1;
  };
  f.RunFit(nullptr);
  host->onPump = nullptr;
  EXPECT_EQ(g_impFitMode, 0);
  EXPECT_LT(f.m_fitCycles, 40);
  EXPECT_GT(f.Element(q.rct).value[0], 0);
  EXPECT_LT(f.m_fitError, 5.0f);
}
