// A.C. impedance in the FT mode against the simulated instrument: the multi-sine
// bands and the single-sine bands against the cell's analytic impedance and against
// the single-frequency mode, the waveform tables, skipped bands and Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "acquisition/acquisition.h"
#include "imp_fixture.h"
#include "platform/draw.h"
#include "platform/serial.h"

namespace {

class FtTest : public ImpTest {
 protected:
  static void Ft(CRun& r, float high, float low) {
    Common(r, 14);
    r.m_impMode = 0;
    r.m_highFreq = high, r.m_lowFreq = low;
    for (std::int32_t& n : r.m_impPointsPerDecade) n = 10;
  }
  static std::complex<double> Z(const CRun& r, int k) { return {r.m_y[k], r.m_y[r.m_iNN + k]}; }
};

// The realism bar: every recorded frequency within 2 % in |Z| and 2 degrees of the
// cell's impedance; the three multi-sine decades give their 12 bins each, then the
// single-sine bands go down to the first frequency below Low Frequency.
TEST_F(FtTest, FtRunMatchesTheCellsImpedance) {
  StartQuiet();
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Ft(r, 100000, 0.2f);
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_GE(n, 36 + 12 + 12 + 4);
  EXPECT_NEAR(r.m_x[0], 96679.68, 0.05);
  EXPECT_NEAR(r.m_x[35], 117.1875, 0.01);
  EXPECT_LT(r.m_x[n - 1], 0.2f);
  EXPECT_GE(r.m_x[n - 2], 0.2f);
  for (int k = 0; k < n; ++k) {
    const double f = r.m_x[k];
    const std::complex<double> z = Z(r, k), a = Analytic(f);
    SCOPED_TRACE(testing::Message() << k << ": " << f << " Hz: " << z << " analytic " << a);
    EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02);
    EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0);
    EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
    if (k > 0) {
      EXPECT_LT(r.m_x[k], r.m_x[k - 1]);
    }
  }
  EXPECT_EQ(r.m_impedanceFlag, 1);
}

// The FT mode and the single-frequency mode agree within 1 % over their common range
// (the single-frequency spectrum read between its grid points in log f).
TEST_F(FtTest, FtAndSingleFrequencyModesAgree) {
  StartQuiet();
  CRun sf(control_);
  Ft(sf, 100000, 10);
  sf.m_impMode = 1;
  ASSERT_EQ(sf.Run(nullptr), 1) << host_->LastBoxText();
  CRun ft(control_);
  Ft(ft, 100000, 10);
  ASSERT_EQ(ft.Run(nullptr), 1) << host_->LastBoxText();
  const int m = sf.m_iNN;
  ASSERT_GE(m, 40);
  ASSERT_GE(ft.m_iNN, 44);
  int compared = 0;
  for (int k = 0; k < ft.m_iNN; ++k) {
    const double f = ft.m_x[k];
    int j = 0;  // sf.m_x falls: j, j + 1 bracket f
    while (j + 1 < m && sf.m_x[j + 1] > f) ++j;
    if (j + 1 >= m || sf.m_x[j] < f) continue;
    const double t = std::log(f / sf.m_x[j]) / std::log(sf.m_x[j + 1] / sf.m_x[j]);
    const std::complex<double> a = Z(sf, j), b = Z(sf, j + 1);
    const double mag = std::exp(std::log(std::abs(a)) * (1 - t) + std::log(std::abs(b)) * t);
    const double phase = std::arg(a) * (1 - t) + std::arg(b) * t;
    const std::complex<double> z = Z(ft, k);
    SCOPED_TRACE(testing::Message() << f << " Hz: FT " << z << " single " << std::polar(mag, phase));
    EXPECT_NEAR(std::abs(z) / mag, 1.0, 0.01);
    EXPECT_NEAR((std::arg(z) - phase) * 180 / M_PI, 0.0, 1.0);
    ++compared;
  }
  EXPECT_GE(compared, 44);
}

// FT impedance sets every state of the instrument it depends on: after a noise run in each of
// its modes (the cell left at open circuit, the current bias and the gain stages set to take the
// open-circuit potential away) the spectrum is the cell's, as on a fresh instrument.
TEST_F(FtTest, FtRunAfterANoiseRunMatchesTheCellsImpedance) {
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "noise mode " << mode);
    Restart();
    RegisterAcquisitionLoops();
    StartQuiet();
    CRun noise(control_);
    Common(noise, 37);
    noise.m_sensIndex = 7, noise.m_sensitivity = 1e-8f;
    noise.m_ecnMode = mode, noise.m_sens2Index = 3;
    noise.m_sampleInterval = 0.1f, noise.m_runTime = 2;
    ASSERT_EQ(noise.Run(nullptr), 1) << host_->LastBoxText();
    CRun r(control_);
    Ft(r, 100000, 200);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 36) << host_->LastBoxText();
    for (int k = 0; k < r.m_iNN; ++k) {
      const double f = r.m_x[k];
      const std::complex<double> z = Z(r, k), a = Analytic(f);
      SCOPED_TRACE(testing::Message() << k << ": " << f << " Hz: " << z << " analytic " << a);
      EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02);
      EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0);
    }
  }
}

// An instrument that reads its sine tables slowly (each byte a while after it came, as behind a
// loaded machine: a table of 10 KB takes over 3 s) acknowledges them late but within the wait
// for a reply, which counts from when the table has left the port at its rate: the run measures,
// and no wait ran out.
TEST_F(FtTest, AnInstrumentThatReadsItsTablesSlowlyIsWaitedFor) {
  qevsim::Options o;
  o.speed = 200, o.noise = 0, o.readDelaySec = 300e-6;
  Start(o);
  CRun r(control_);
  Ft(r, 100000, 10000);
  const long long expired = platform::ThePort().ExpiredWaitMs();
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  EXPECT_FALSE(r.RunFailed()) << host_->LastBoxText();
  EXPECT_EQ(platform::ThePort().ExpiredWaitMs(), expired);
  EXPECT_EQ(Count(wire::kAcSetup), 4);
  EXPECT_GT(r.m_iNN, 0);
}

struct BandCase {
  float high, low;
  int zeroBand;    // points per decade 0 in this band (-1: none)
  int expected;    // points stored
  float first;     // first frequency
};

// Bands by the range and their points per decade: a multi-sine band without points
// is skipped; a band stores its 12 bins whatever the range; the single-sine bands
// skip the frequencies above High Frequency and end below Low Frequency.
TEST_F(FtTest, BandsFollowTheRangeAndThePointsPerDecade) {
  StartQuiet();
  const BandCase cases[] = {
      {100000, 200, -1, 36, 96679.68f},  // three decades, points below 200 Hz included
      {5000, 200, -1, 24, 9667.968f},    // 10-100 kHz skipped; 1-10 kHz above 5000 Hz kept
      {100000, 200, 2, 24, 96679.68f},   // the 1-10 kHz band has no points
      {50, 20, -1, 6, 45.42f},           // 10-100 Hz: above 50 Hz skipped, ends below 20 Hz
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.high << " - " << c.low << " Hz, band " << c.zeroBand);
    CRun r(control_);
    Ft(r, c.high, c.low);
    if (c.zeroBand >= 0) r.m_impPointsPerDecade[c.zeroBand] = 0;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_iNN, c.expected);
    EXPECT_NEAR(r.m_x[0], c.first, c.first * 1e-4);
    for (int k = 0; k < r.m_iNN; ++k) EXPECT_TRUE(std::isfinite(r.m_y[k]) && std::isfinite(r.m_y[r.m_iNN + k]));
  }
}

// The waveform tables go once: a later run finds the instrument's check word equal to
// its own and sends none; a refused table ends the run with its error and the next
// run sends the tables again.
TEST_F(FtTest, WaveformTablesAreSentOnceAndARefusalEndsTheRun) {
  qevsim::Options o;
  o.speed = 200, o.noise = 0;
  Start(o);
  {
    CRun r(control_);
    Ft(r, 100000, 20000);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(Count(23), 4);
    EXPECT_EQ(r.m_iNN, 12);
    CRun again(control_);
    Ft(again, 100000, 20000);
    again.m_impedanceFlag = r.m_impedanceFlag;
    ASSERT_EQ(again.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(Count(23), 4);
    EXPECT_EQ(again.m_iNN, 12);
  }
  sim_->RefuseTables(true);
  CRun r(control_);
  Ft(r, 100000, 20000);
  r.m_amplitude = 0.01f;  // another check word
  r.m_impedanceFlag = 1;
  r.Run(nullptr);
  EXPECT_EQ(r.m_iNN, 0);
  EXPECT_EQ(r.m_impedanceFlag, 0);
  EXPECT_NE(host_->LastBoxText().find("did not take the waveform table"), std::string::npos) << host_->LastBoxText();
  EXPECT_EQ(Count(23), 5);  // the first refusal ends the upload
}

// Stop ends the run after the band or frequency being measured: the points stay,
// laid out as Z' then Z'', with their retrieve values.
TEST_F(FtTest, StopKeepsThePoints) {
  StartQuiet();
  CRun r(control_);
  Ft(r, 100000, 0.01f);
  const int n = RunStoppedAfter(r, 40);
  EXPECT_GE(n, 40);
  EXPECT_LT(n, 50);
}

// A link that fails inside the instrument's data (a value that came in part) ends the run with
// "Link failed.": the rows kept are the rows measured, Z' and Z'' of one frequency each, every
// row that came whole before the fault (the bytes before a hang-up came in order), and the row
// the fault cut is not among them.
TEST_F(FtTest, ALinkFaultKeepsTheRowsAsMeasured) {
  for (long bytes : {6001L, 9001L, 12001L, 18001L}) {
    SCOPED_TRACE(bytes);
    qevsim::Options o;
    o.speed = 200, o.noise = 0, o.hangupAfterBytes = bytes;
    Start(o);
    CRun r(control_);
    Ft(r, 100000, 0.01f);
    EXPECT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    const int n = r.m_iNN;
    ASSERT_GT(n, 0);
    EXPECT_FALSE(r.Outcome().DataFault()) << LinkFaultText();
    EXPECT_EQ(RetrieveBytes().size(), retrieve::kHeaderBytes + 12u * static_cast<unsigned>(n));
    for (int k = 0; k < n; ++k) {
      const std::complex<double> z = Z(r, k), a = Analytic(r.m_x[k]);
      SCOPED_TRACE(testing::Message() << k << " of " << n << ": " << r.m_x[k] << " Hz: " << z << " analytic " << a);
      EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
      EXPECT_NEAR(std::abs(z) / std::abs(a), 1.0, 0.02);
      EXPECT_NEAR(std::arg(z) * 180 / M_PI, std::arg(a) * 180 / M_PI, 2.0);
    }
    Restart();
  }
}

// Garbled bytes of the instrument's data (0.1 % of them over the whole range, 1 % in the
// single-sine bands) end the run as a failed link where they show: a mean beyond the converter,
// or quarter sums whose means lie outside the extremes sent with them. The run says "Link
// failed." although the clean-up after the loop (bias, cell off) finds the line answering.
TEST_F(FtTest, GarbledDataEndTheRunAsAFailedLink) {
  struct Case {
    float high, low, garble;
    unsigned seed;
    const char* fault;
  } cases[] = {
      {100000, 1, 0.001f, 1, "a reading outside the converter's range"},
      {90, 0.5f, 0.01f, 2, "a record whose means lie outside its own extremes"},
      {90, 0.5f, 0.01f, 3, "a reading outside the converter's range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.high << " to " << c.low << " Hz, garble " << c.garble << ", seed " << c.seed);
    qevsim::Options o;
    o.speed = 200, o.noise = 0, o.garble = c.garble, o.seed = c.seed;
    Start(o);
    CRun r(control_);
    Ft(r, c.high, c.low);
    r.Run(nullptr);
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    EXPECT_EQ(LinkFaultText().rfind(c.fault, 0), 0u) << LinkFaultText();
    Restart();
  }
}

}  // namespace
