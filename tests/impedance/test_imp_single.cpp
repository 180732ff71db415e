// A.C. impedance in the single-frequency mode against the simulated instrument.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "imp_fixture.h"
#include "platform/draw.h"

namespace {

TEST_F(ImpTest, SingleFrequencyRunMatchesTheCellsImpedance) {
  StartQuiet();
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 14);
  r.m_impMode = 1;
  r.m_highFreq = 100000, r.m_lowFreq = 0.1f;
  for (std::int32_t& n : r.m_impPointsPerDecade) n = 10;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_GE(n, 12);
  for (int k = 0; k < n; ++k) {
    const double f = r.m_x[k];
    const std::complex<double> z(r.m_y[k], r.m_y[n + k]), a = Analytic(f);
    SCOPED_TRACE(testing::Message() << f << " Hz: " << z << " analytic " << a);
    EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02);
    EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0);
    if (k > 0) {
      EXPECT_LT(r.m_x[k], r.m_x[k - 1]);
    }
  }
}

// Garbled bytes end the run as a failed link where they show. The lock-in bands below 100 Hz
// (0.3 % of the bytes): a quarter sum whose mean the converter cannot give, or quarter means
// outside the extremes sent with them. The record bands from 100 Hz up (3-byte sums of up to 63
// converter readings, two records a frequency; 0.02 %): a sum the converter cannot give, or a
// sample far outside its record's envelope. A garble that lands inside is believable; in a
// record it moves the record's line by little, and every point kept is the cell's impedance.
TEST_F(ImpTest, GarbledSumsAndRecordsEndTheRunAsAFailedLink) {
  struct Case {
    const char* what;
    double garble;
    float highFreq, lowFreq;
    int pointsPerDecade;
    const char* otherFault;  // found beside the converter's range
    bool keptPointsChecked;
    unsigned firstSeed;  // eight seeds from it
  } cases[] = {
      {"lock-in sums", 0.003, 99, 5, 10, "a record whose means lie outside its own extremes", false, 17},
      {"records", 0.0002, 10000, 100, 6, "a record whose sample", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int range = 0, other = 0;
    for (unsigned seed = c.firstSeed; seed < c.firstSeed + 8; ++seed) {
      SCOPED_TRACE(seed);
      qevsim::Options o;
      o.speed = 200, o.noise = 0, o.garble = c.garble, o.seed = seed;
      Start(o);
      CRun r(control_);
      Common(r, 14);
      r.m_impMode = 1;
      r.m_highFreq = c.highFreq, r.m_lowFreq = c.lowFreq;
      for (std::int32_t& n : r.m_impPointsPerDecade) n = c.pointsPerDecade;
      r.Run(nullptr);
      const int n = r.m_iNN;
      for (int k = 0; k < n && c.keptPointsChecked; ++k) {
        const std::complex<double> z(r.m_y[k], r.m_y[n + k]), a = Analytic(r.m_x[k]);
        EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02) << r.m_x[k] << " Hz of " << n << " points";
        EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0) << r.m_x[k] << " Hz";
      }
      if (r.RunFailed()) {
        EXPECT_EQ(host_->LastBoxText(), "Link failed.");
        range += LinkFaultText().rfind("a reading outside the converter's range", 0) == 0;
        other += LinkFaultText().rfind(c.otherFault, 0) == 0;
      }
      Restart();
    }
    EXPECT_GE(range, 1);
    EXPECT_GE(other, 1);
  }
}

}  // namespace

namespace {

// The live Bode panes share one frequency axis from the first frame to the end, however
// often the log |Z| pane is redrawn for a new range (10 Hz to 10 kHz: the axes round
// 1 ... 4 out once, and a range they rounded is not rounded further).
TEST_F(ImpTest, BodePanesKeepOneFrequencyAxisThroughTheRun) {
  StartQuiet();
  platform::RecordingContext dc({1100, 760});
  CRun r(control_);
  Common(r, 14);
  r.m_impMode = 1;
  r.m_highFreq = 10000, r.m_lowFreq = 10;
  for (std::int32_t& n : r.m_impPointsPerDecade) n = 4;
  std::vector<std::array<float, 4>> seen;  // x range of the log |Z| pane and of the phase pane
  host_->onPump = [&] {
    if (r.m_iNN > 0) seen.push_back({r.m_plotArea[0], r.m_plotArea[1], r.m_plotAreaHalf[0], r.m_plotAreaHalf[1]});
  };
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  host_->onPump = nullptr;
  ASSERT_GE(r.m_iNN, 12);
  ASSERT_FALSE(seen.empty());
  EXPECT_GT(r.m_plotArea[3] - r.m_plotArea[2], 0.5f);  // the log |Z| pane was widened (redrawn) on the way
  const std::array<float, 4> first = seen.front();
  EXPECT_LE(first[0], 1.0f);
  EXPECT_GE(first[1], 4.0f);
  EXPECT_GT(first[0], 0.5f);  // rounded once: the axis does not creep outwards
  EXPECT_LT(first[1], 4.5f);
  for (const auto& x : seen) {
    EXPECT_EQ(x[0], x[2]);
    EXPECT_EQ(x[1], x[3]);
    EXPECT_EQ(x, first);
  }
}

}  // namespace
