// A.C. impedance in the galvanostatic mode against the simulated instrument: the
// sweep's grid and kept frequencies, the impedance against the cell's, the tables,
// an empty range and Stop.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "imp_fixture.h"
#include "platform/draw.h"

namespace {

class GalvanoTest : public ImpTest {
 protected:
  static void Galvano(CRun& r, float high, float low) {
    Common(r, 14);
    r.m_impMode = 2;
    r.m_highFreq = high, r.m_lowFreq = low;
    for (std::int32_t& n : r.m_impPointsPerDecade) n = 5;
  }
};

// 10 points per decade from 10000 Hz down to 1 Hz give 40 points, kept at the
// timer's actual frequencies; each matches the cell's impedance (the corrections of
// the upper decades undo the galvanostat's lag). A second run finds the sine tables
// held; High 50000 Hz behaves as 10000 Hz and 5 points per decade start at 6309.6 Hz.
TEST_F(GalvanoTest, RunFollowsTheGridAndMatchesTheCell) {
  StartQuiet();
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Galvano(r, 10000, 1);
  for (std::int32_t& n : r.m_impPointsPerDecade) n = 10;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 40);
  EXPECT_NEAR(r.m_x[0], 8064.5, 0.1);  // 7943.3 Hz on the timer's 31 ticks
  EXPECT_NEAR(r.m_x[9], 1000, 0.01);
  EXPECT_NEAR(r.m_x[39], 1, 1e-4);
  for (int k = 0; k < n; ++k) {
    const double f = r.m_x[k];
    const std::complex<double> z(r.m_y[k], r.m_y[n + k]), a = sim_->cell().Impedance(2 * M_PI * f);
    SCOPED_TRACE(testing::Message() << k << ": " << f << " Hz: " << z << " cell " << a);
    EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02);
    EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0);
    EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
    if (k > 0) {
      EXPECT_LT(r.m_x[k], r.m_x[k - 1]);
    }
  }
  EXPECT_EQ(Count(23), 4);
  CRun again(control_);
  Galvano(again, 50000, 1000);
  ASSERT_EQ(again.Run(nullptr), 1) << host_->LastBoxText();
  EXPECT_EQ(again.m_highFreq, 10000);
  EXPECT_EQ(Count(23), 4);
  ASSERT_EQ(again.m_iNN, 5);
  EXPECT_NEAR(again.m_x[0], 6410.3, 0.1);
  EXPECT_NEAR(again.m_x[4], 1000, 0.01);
}

// A low frequency of 10000 Hz leaves no band to run: no points, the cell was on.
TEST_F(GalvanoTest, NoBandInTheRangeGivesNoPoints) {
  StartQuiet();
  CRun r(control_);
  Galvano(r, 10000, 10000);
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_iNN, 0);
  EXPECT_GE(Count(2), 1);
  EXPECT_EQ(Count(41), 1);
}

// Stop ends the run after the point being measured: the points stay, laid out as Z'
// then Z'', with their retrieve values.
TEST_F(GalvanoTest, StopKeepsThePoints) {
  StartQuiet();
  CRun r(control_);
  Galvano(r, 10000, 1);
  const int n = RunStoppedAfter(r, 3);
  EXPECT_GE(n, 3);
  EXPECT_LT(n, 6);
}

}  // namespace
