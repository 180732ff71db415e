// Impedance - time and impedance - potential against the simulated instrument.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "imp_fixture.h"
#include "instrument/retrieve.h"
#include "platform/draw.h"

namespace {

// The cell's impedance at a potential E (V): the surface held at Nernst's ratio.
std::complex<double> AnalyticAt(double f, double e) {
  qevsim::Cell cell;
  const auto& p = cell.params();
  const double th = std::exp(96485.332 / (8.314462 * p.temperature) * (e - p.formalE));
  return cell.ImpedanceAt(2 * M_PI * f, p.concentration * th / (1 + th), p.concentration / (1 + th));
}

class TrendTest : public ImpTest {
 protected:
  // Runs technique 17 or 28 at a frequency; the points stay in r.
  void Trend(CRun& r, int technique, float f) {
    Common(r, technique);
    r.m_freq = f;
    r.m_impCycles[5] = 2;
  }
};

TEST_F(TrendTest, ImpedanceAgainstTimeInEachMethod) {
  StartQuiet();
  for (float f : {20000.0f, 2000.0f, 500.0f, 20.0f}) {
    SCOPED_TRACE(f);
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    Trend(r, 17, f);
    r.m_runTime = 3, r.m_sampleInterval = 1;
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    ASSERT_GE(n, 2);
    const std::complex<double> a = Analytic(f);
    for (int k = 0; k < n; ++k) {
      const std::complex<double> z(r.m_y[k], r.m_y[n + k]);
      EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02) << k;
      EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0) << k;
      EXPECT_EQ(r.m_x[k], std::trunc(r.m_x[k]));  // whole seconds
      if (k > 0) {
        EXPECT_GE(r.m_x[k], r.m_x[k - 1]);
      }
      EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
    }
    EXPECT_LE(r.m_x[n - 1], 4);
  }
}

// A point's Z' and Z'' are smoothed again when the next point is stored. An instrument that falls
// silent before the next point's record leaves the last point waiting for that: the failed run
// keeps the points before it, each as a whole run has it, and says why the last one went.
// (Before, it kept the last point as it stood, unlike any whole run.)
TEST_F(TrendTest, AStallBeforeTheNextRecordKeepsNoPointWaitingForItsSmoothing) {
  auto impe = [](CRun& r) {
    Common(r, 28);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.05f, r.m_freq = 1000;
  };
  std::vector<float> clean;
  {
    StartQuiet();
    CRun r(control_);
    impe(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 11);
    clean.assign(r.m_y, r.m_y + 2 * r.m_iNN);
  }
  Restart();
  CRun r(control_);
  qevsim::Options o{200.0};
  o.noise = 0;
  // The instrument's clock stands still once five points are stored: the sixth record never comes.
  o.hold = [&r] { return r.m_iNN >= 5; };
  Start(o);
  impe(r);
  r.Run(nullptr);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  ASSERT_EQ(r.m_iNN, 4) << LinkFaultText();
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(r.m_y[k], clean[static_cast<std::size_t>(k)]) << k;           // Z'
    EXPECT_FLOAT_EQ(r.m_y[4 + k], clean[11 + static_cast<std::size_t>(k)]) << k;  // Z''
  }
}

TEST_F(TrendTest, ImpedanceAgainstPotentialStepsToFinalE) {
  StartQuiet();
  CRun r(control_);
  Trend(r, 28, 200);
  r.m_initE = 0.1f, r.m_finalE = 0.4f, r.m_incrE = 0.05f;
  r.m_lowE = 0.1f, r.m_highE = 0.4f;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 7);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(r.m_x[k], 0.1 + 0.05 * k, 1e-4);
  // The first three points are never re-smoothed: the cell's impedance at each potential.
  for (int k = 0; k < 3; ++k) {
    const std::complex<double> z(r.m_y[k], r.m_y[n + k]), a = AnalyticAt(200, r.m_x[k]);
    EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02) << k;
  }
  // Smallest at the formal potential.
  int least = 0;
  for (int k = 1; k < n; ++k)
    if (std::hypot(r.m_y[k], r.m_y[n + k]) < std::hypot(r.m_y[least], r.m_y[n + least])) least = k;
  EXPECT_NEAR(r.m_x[least], 0.25, 0.051);
}

// A run that would store more points than half the arrays stops there, its points
// laid out as Z' then Z''.
TEST_F(TrendTest, ImpedanceAgainstTimeStopsAtHalfTheArrays) {
  StartQuiet();
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 16;
  {
    CRun r(control_);
    Trend(r, 17, 20);
    // As fast as it goes for far longer than 8 points take, however busy the machine: the
    // arrays end the run, not the clock.
    r.m_runTime = 1000, r.m_sampleInterval = 0;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(r.m_x[8 + k], r.m_x[k]);
  }
  g_maxPoints = kept;
}

// Stop ends the run after the point being measured; the points stay with their
// retrieve values (x, Z', Z'').
TEST_F(TrendTest, StopKeepsThePointsAndTheirRetrieveValues) {
  StartQuiet();
  CRun r(control_);
  Trend(r, 17, 20);
  r.m_runTime = 100, r.m_sampleInterval = 0.01f;
  const int n = RunStoppedAfter(r, 3);
  EXPECT_GE(n, 3);
  EXPECT_LT(n, 20);
}

}  // namespace
