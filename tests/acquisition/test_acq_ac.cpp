// The sine techniques against the simulated instrument: A.C. voltammetry and its
// second harmonic, FT A.C. voltammetry, hydrodynamic modulation, the LVDT monitor,
// the sampling scheme and the square wave generator.
#include <gtest/gtest.h>

#include <utility>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "acquisition/acquisition.h"
#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/silence.h"
#include "platform/draw.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

class AcTest : public AcqTest {
 protected:
  // A.C. voltammetry over the couple at 0.25 V: 5 mV at 20 Hz, 10 mV steps.
  static void Acv(CRun& r, int technique) {
    Common(r, technique);
    r.m_initE = 0.05f, r.m_finalE = 0.45f, r.m_incrE = 0.01f;
    r.m_amplitude = 0.005f, r.m_freq = 20, r.m_period = 0.15f;
  }
};

// Width at half height (V) of a peak above the smaller end value, crossings
// interpolated between points.
double HalfWidth(const float* x, const float* y, int n) {
  int top = 0;
  for (int k = 1; k < n; ++k) top = y[k] > y[top] ? k : top;
  const double base = std::min(y[0], y[n - 1]);
  const double half = base + (y[top] - base) / 2;
  int a = top, b = top;
  while (a > 0 && y[a - 1] >= half) --a;
  while (b < n - 1 && y[b + 1] >= half) ++b;
  auto cross = [&](int i, int j) { return x[i] + (half - y[i]) / (y[j] - y[i]) * (x[j] - x[i]); };
  const double left = a > 0 ? cross(a - 1, a) : x[0];
  const double right = b < n - 1 ? cross(b, b + 1) : x[n - 1];
  return std::fabs(right - left);
}

TEST_F(AcTest, AcvPeaksAtTheFormalPotentialWithAReversibleWidth) {
  StartQuiet();
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Acv(r, 9);
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 40);
  int top = 0;
  for (int k = 1; k < n; ++k) top = r.m_y[k] > r.m_y[top] ? k : top;
  EXPECT_NEAR(r.m_x[top], 0.25, 0.011);
  const double width = HalfWidth(r.m_x, r.m_y, n);
  EXPECT_GT(width, 0.080);
  EXPECT_LT(width, 0.110);
  // Magnitude, in-phase and quadrature curves behind one another.
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(r.m_y[k], std::hypot(r.m_y[n + k], r.m_y[2 * n + k]), 1e-3 * r.m_y[k]) << k;
    EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
  }
}


int CountCode(const qevsim::Instrument& sim, int code) {
  auto p = sim.Packets();
  return static_cast<int>(std::count_if(p.begin(), p.end(), [&](const qevsim::Packet& q) { return q.code == code; }));
}

// The second harmonic has two lobes about the formal potential, the in-phase part
// changing sign between them.
TEST_F(AcTest, ShacvShowsTwoLobesAboutTheFormalPotential) {
  StartQuiet();
  CRun r(control_);
  Acv(r, 10);
  r.m_amplitude = 0.02f;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 40);
  // The quarters of the second harmonic: four boundaries over half the 1000-sample period.
  const auto w = LastBlock(24);
  ASSERT_EQ(w.size(), 37u);
  EXPECT_EQ(w[17], 1000);
  EXPECT_EQ(w[29], 125);
  EXPECT_EQ(w[32], 500);
  int lobe1 = 0, lobe2 = n - 1;
  for (int k = 0; k < n; ++k) {
    if (r.m_x[k] < 0.25f && r.m_y[k] > r.m_y[lobe1]) lobe1 = k;
    if (r.m_x[k] > 0.25f && r.m_y[k] > r.m_y[lobe2]) lobe2 = k;
  }
  EXPECT_NEAR(r.m_x[lobe1], 0.22, 0.021);
  EXPECT_NEAR(r.m_x[lobe2], 0.28, 0.021);
  EXPECT_NEAR(r.m_y[lobe1], r.m_y[lobe2], 0.15 * r.m_y[lobe1]);
  int dip = lobe1;
  for (int k = lobe1; k <= lobe2; ++k) dip = r.m_y[k] < r.m_y[dip] ? k : dip;
  EXPECT_NEAR(r.m_x[dip], 0.25, 0.011);
  EXPECT_LT(r.m_y[dip], 0.3 * r.m_y[lobe1]);
  const float* inPhase = r.m_y + n;
  EXPECT_LT(inPhase[lobe1] * inPhase[lobe2], 0);
}

// Auto-sensitivity starts at 1e-3 A/V and settles the range inside each point; the
// D.C. bias handshake takes the current's D.C. part off: the same peak as on a
// fixed range.
TEST_F(AcTest, AutoSensitivityAndDcBiasHandshakesGiveTheFixedRangePeak) {
  StartQuiet();
  CRun fixed(control_);
  Acv(fixed, 9);
  fixed.m_incrE = 0.02f;
  ASSERT_EQ(fixed.Run(nullptr), 1) << host_->LastBoxText();
  CRun r(control_);
  Acv(r, 9);
  r.m_incrE = 0.02f;
  r.m_autoSens = 1;
  r.m_biasDc = 3;  // "On"
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 20);
  const auto w = LastBlock(24);
  EXPECT_EQ(w[19], 1);  // auto-sensitivity data mode
  EXPECT_EQ(w[13], 1);  // D.C. bias on
  for (int k : {2, 7, 9, 12, 17}) EXPECT_NEAR(r.m_y[k], fixed.m_y[k], 0.05 * fixed.m_y[k]) << k;
  EXPECT_LE(r.m_sensScale, 1e-5f);  // moved up from 1e-3 A/V
}

// A garbled byte of a point's four quarter sums gives sums whose means the converter cannot give
// (beyond its range, or beyond the extremes sent with them): the run fails as a failed link, says
// so, and no point it keeps holds a current beyond what the range can measure (a quarter value of
// at most 2.5 V, a magnitude of at most 10 V x 1.414 at the sensitivity). Before, currents four
// orders beyond it were saved as good (0.33 A at 1e-5 A/V) and the run said nothing. A garble
// into a value the converter can give stays as the protocol allows (it has no checksum). The
// line itself did not fail: the port's state (g_linkOk) is not marked dead.
TEST_F(AcTest, QuarterSumsTheConverterCannotGiveFailTheRun) {
  struct Case {
    int technique;
    std::vector<unsigned> seeds;
  } cases[] = {{9, {1, 3, 4}}, {10, {7, 8, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    int said = 0;
    for (unsigned seed : c.seeds) {
      SCOPED_TRACE(seed);
      Restart();
      qevsim::Options o{100.0};
      o.noise = 0, o.garble = 0.01, o.seed = seed;
      Start(o);
      CRun r(control_);
      Common(r, c.technique);
      r.m_initE = 0.5f, r.m_finalE = 0.45f, r.m_incrE = 0.004f, r.m_amplitude = 0.025f, r.m_freq = 100;
      r.Run(nullptr);
      if (host_->LastBoxText() == "Link failed.") {
        ++said;
        EXPECT_EQ(g_linkOk, 1) << "a garbled reading is no dead line: the port's state stays";
      }
      const double most = 10 * 1.5 * r.m_sensitivity;
      const std::int32_t n = r.m_iNN;
      for (std::int32_t k = 0; k < 3 * n; ++k) EXPECT_LE(std::fabs(r.m_y[k]), most) << k << " of " << n << " points";
    }
    EXPECT_GE(said, 1);
  }
}

// A stop keeps the points so far, laid out as three curves, with their retrieve values.
TEST_F(AcTest, AcvStopKeepsThePointsAsThreeCurves) {
  qevsim::Options o = HeldForStop(100);  // few readings after the Stop, whatever the load
  o.noise = 0;
  Start(o);
  CRun r(control_);
  Acv(r, 9);
  host_->onPump = [&] {
    if (r.m_iNN >= 5) AskStop();
  };
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  host_->onPump = nullptr;
  const int n = r.m_iNN;
  ASSERT_GE(n, 5);
  ASSERT_LT(n, 40);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(r.m_y[k], std::hypot(r.m_y[n + k], r.m_y[2 * n + k]), 1e-3 * r.m_y[k]) << k;
    EXPECT_EQ(r.m_x[2 * n + k], r.m_x[k]);
  }
  const auto bytes = RetrieveBytes();
  EXPECT_EQ(bytes.size(), retrieve::kHeaderBytes + 16u * n);
  const auto control = sim_->ControlBytes();
  EXPECT_GE(std::count(control.begin(), control.end(), 27), 2);
}

// A second run with the same amplitude and direction finds the table held; a
// falling scan has a negative check word, which never matches.
TEST_F(AcTest, SineTableIsSentOnlyWhenTheInstrumentHoldsAnother) {
  StartQuiet(200);
  auto run = [&](float initE, float finalE) {
    CRun r(control_);
    Acv(r, 9);
    r.m_initE = initE, r.m_finalE = finalE, r.m_incrE = 0.05f;
    EXPECT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    return r.m_wAc3;
  };
  EXPECT_EQ(run(0.05f, 0.45f), 50);
  EXPECT_EQ(CountCode(*sim_, 23), 2);
  run(0.05f, 0.45f);
  EXPECT_EQ(CountCode(*sim_, 23), 2);
  EXPECT_EQ(run(0.45f, 0.05f), -49);
  EXPECT_EQ(CountCode(*sim_, 23), 4);
  run(0.45f, 0.05f);
  EXPECT_EQ(CountCode(*sim_, 23), 6);
}

// FTACV: every sample in order, out to Final E and back; the current holds the
// fundamental of the excitation, strongest near the formal potential.
TEST_F(AcTest, FtAcvRecordsTheSweepAndTheSineResponse) {
  StartQuiet(200);
  CRun r(control_);
  Common(r, 41);
  r.m_initE = 0.05f, r.m_finalE = 0.45f, r.m_freq = 20, r.m_amplitude = 0.05f, r.m_segments = 2;
  r.m_tolerance = 8192, r.m_runTime = 32;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 8192);
  EXPECT_FLOAT_EQ(r.m_x[0], 0.05f);
  EXPECT_NEAR(r.m_x[4096], 0.45f, 1e-4);
  EXPECT_NEAR(r.m_x[n - 1], 0.05f, 1e-3);
  EXPECT_NEAR(r.m_scanRate, 0.8f / (8192 / 32.0f / 20), 1e-4);
  // Fundamental amplitude by sine periods (32 samples each), largest near 0.25 V on the way out.
  int best = 0;
  double bestAmp = 0;
  for (int p = 0; p < 128; ++p) {
    double re = 0, im = 0;
    for (int j = 0; j < 32; ++j) {
      const double th = 2 * M_PI * j / 32;
      re += r.m_y[32 * p + j] * std::sin(th), im += r.m_y[32 * p + j] * std::cos(th);
    }
    if (std::hypot(re, im) > bestAmp) bestAmp = std::hypot(re, im), best = p;
  }
  EXPECT_NEAR(r.m_x[32 * best + 16], 0.25, 0.02);
}

// HMV: the modulated limiting current makes a wave centred on the formal potential.
// An instrument that falls silent after its first points ends the run within one reading
// interval and the usual allowance: the silence the program accepts after the receipt that asks
// for the next point is that point's own time (its sine cycles) and the allowance, never more,
// so that with the program's pacing before the receipt it ends within the interval between two
// points (A.C.: the sample period) and the allowance of the last byte. The points read are kept.
TEST_F(AcTest, ASilenceAfterAPointEndsWithinTheIntervalAndTheAllowance) {
  struct Case {
    const char* what;
    int technique, startCode, pointBytes;
    double intervalMs;  // between two points
  } cases[] = {{"acv, 2 cycles at 20 Hz in a sample period of 0.15 s", 9, wire::kStartAcv, 24, 150},
               {"shacv", 10, wire::kStartAcv, 24, 150},
               {"hmv, one modulation cycle at 5 Hz", 13, wire::kStartHmv, 11, 200}};
  // (A stream of whole points asks the instrument whether it is still there: one that stalled does
  // not answer.)
  const std::regex said(
      R"(due (\d+) ms after its last byte\)(, nor an answer to a link check after it,)? within (\d+) ms)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qevsim::Options o{100.0};
    o.noise = 0;
    o.stallAfterCommand = c.startCode, o.stallAfterBytes = 2 * c.pointBytes;
    Start(o);
    CRun r(control_);
    if (c.technique == 13) {
      Common(r, 13);
      r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.01f;
      r.m_rotationRate = 2500, r.m_amplitude = 400, r.m_freq = 5, r.m_segments = 1;
    } else {
      Acv(r, c.technique);
    }
    EXPECT_EQ(r.Run(nullptr), 1);
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    EXPECT_GE(r.m_iNN, 1) << LinkFaultText();
    std::smatch m;
    const std::string text = LinkFaultText();
    ASSERT_TRUE(std::regex_search(text, m, said)) << text;
    const double due = std::stod(m[1]), within = std::stod(m[3]);
    EXPECT_LE(due, c.intervalMs) << text;
    EXPECT_EQ(within, due + ReplySilence::kAllowanceMs) << text;
    Restart();
  }
}

TEST_F(AcTest, HmvGivesAWaveAtTheFormalPotential) {
  StartQuiet(200);
  CRun r(control_);
  Common(r, 13);
  r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.01f;
  r.m_rotationRate = 2500, r.m_amplitude = 400, r.m_freq = 5, r.m_segments = 1;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 50);
  // The table spans (50 - 20)^2 to (50 + 20)^2 rpm.
  const auto table = sim_->RotationTable();
  ASSERT_EQ(table.size(), 200u);
  const auto rpm = [](int word) { return (word - 32768) * 10000.0 / 32767 * 1.02564; };
  EXPECT_NEAR(rpm(*std::max_element(table.begin(), table.end())), 4900, 5);
  EXPECT_NEAR(rpm(*std::min_element(table.begin(), table.end())), 900, 5);
  const float plateau = r.m_y[n - 1];
  EXPECT_LT(plateau, 0);  // reduction
  EXPECT_NEAR(r.m_y[0], 0, 0.02 * std::fabs(plateau));
  // Half the plateau at 0.25 V.
  int at = 0;
  for (int k = 0; k < n; ++k) at = std::fabs(r.m_y[k] - plateau / 2) < std::fabs(r.m_y[at] - plateau / 2) ? k : at;
  EXPECT_NEAR(r.m_x[at], 0.25, 0.011);
  // The rotation output, left running by the loop, is turned off by the idle sequence.
  EXPECT_EQ(LastBlock(84), std::vector<std::uint16_t>{32768});
  EXPECT_EQ(g_rotationOn, 0);
}

// LVDT: Run Time / Sample Interval readings on the interval's grid, distance from
// the first reading, the two curves behind one another.
TEST_F(AcTest, LvdtMonitorCountsReadingsOnTheIntervalGrid) {
  StartQuiet(200);
  CRun r(control_);
  Common(r, 40);
  r.m_runTime = 10, r.m_period = 0.5f, r.m_amplitude = 2, r.m_freq = 1000;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 20);
  EXPECT_FLOAT_EQ(r.m_x[0], 0.5f);
  EXPECT_FLOAT_EQ(r.m_x[n - 1], 10.0f);
  EXPECT_EQ(r.m_y[0], 0.0f);
  EXPECT_GT(std::fabs(r.m_y[n - 1]), 1.0f);  // the core moved some micrometres
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
    EXPECT_NEAR(r.m_y[k], (r.m_y[n + k] - r.m_y[n]) * 20120, 1e-3);
  }
  // The table of 400 words follows command 1; command 3 started the readings.
  EXPECT_GE(CountCode(*sim_, 3), 1);
}

// A silent LVDT instrument shows "Link failed." and leaves no data.
TEST_F(AcTest, LvdtWithoutAnInstrumentFailsItsLink) {
  qevsim::Options o;
  o.stallAfterBytes = 0;  // silent from the start
  Start(o);
  CRun r(control_);
  Common(r, 40);
  r.m_runTime = 2, r.m_period = 0.5f;
  EXPECT_EQ(r.Run(nullptr), 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  EXPECT_EQ(r.m_iNN, 0);
}

// A byte of the monitor's readings lost on the way frames every later sum from the wrong bytes,
// sums the converter cannot give (a half-period sum of 25000 samples has nothing in its highest
// byte): the run fails and keeps the distances read before, each as the clean run has it. (Before,
// the loop read the sums unchecked and the run saved misframed distances as good.) A garble into
// a sum the converter can give stays, as the protocol allows (it has no checksum).
TEST_F(AcTest, LvdtSumsTheConverterCannotGiveFailTheRun) {
  auto lvdt = [](CRun& r) {
    Common(r, 40);
    r.m_runTime = 10, r.m_period = 0.1f, r.m_amplitude = 2, r.m_freq = 1000;
  };
  std::vector<float> clean;
  {
    StartQuiet(200);
    CRun r(control_);
    lvdt(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    clean.assign(r.m_y, r.m_y + 2 * r.m_iNN);
  }
  const std::size_t n = clean.size() / 2;
  int said = 0;
  for (double drop : {0.002, 0.0005}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "drop " << drop << " seed " << seed);
      RestartLosingBytes(200.0, drop, seed);
      CRun r(control_);
      lvdt(r);
      r.Run(nullptr);
      said += host_->LastBoxText() == "Link failed.";
      const std::int32_t kept = r.m_iNN;
      ASSERT_LE(static_cast<std::size_t>(kept), n);
      for (std::int32_t k = 0; k < kept; ++k) {
        EXPECT_NEAR(r.m_y[kept + k], clean[n + static_cast<std::size_t>(k)], 1e-6) << k << " of " << kept;  // V0
      }
    }
  }
  EXPECT_GE(said, 2);
}

// The demodulator's converter clips: on a sound line a core's noise beyond its range gives sums at
// the rail, never sums the converter cannot give (before, the simulator sent them, and the run
// failed as if bytes were lost: "a reading outside the converter's range (mean 66869 of 0-65535").
TEST_F(AcTest, LvdtNoiseBeyondTheConverterClipsAtItsRail) {
  qevsim::Options o{200.0};
  o.noise = 3e-5;  // 15 mm of core noise: a reading in fifteen or so beyond a rail
  Start(o);
  CRun r(control_);
  Common(r, 40);
  r.m_runTime = 10, r.m_period = 0.1f;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText() << " " << LinkFaultText();
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 100);
  // V0 = V1 - V2, each of them read on the converter of +-1.25 V.
  for (int k = 0; k < r.m_iNN; ++k) EXPECT_LE(std::fabs(r.m_y[r.m_iNN + k]), 2.5f) << k;
}

// The monitor loops that no run enters, run in the monitor's place: a 128-word raw table or
// a 200-word table after command 1, started with command 2, the distance with their own
// factors from the first reading.
class LvdtVariants : public AcTest, public ::testing::WithParamInterface<std::pair<RunLoopFn, float>> {
 protected:
  void TearDown() override {
    CRun::RegisterLoop(40, &acq::RunLvdtMonitor);
    AcTest::TearDown();
  }
};

TEST_P(LvdtVariants, TableLoopsRunInTheMonitorsPlace) {
  const auto [loop, factor] = GetParam();
  StartQuiet(200);
  CRun::RegisterLoop(40, loop);
  CRun r(control_);
  Common(r, 40);
  r.m_runTime = 5, r.m_period = 0.5f;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 10);
  EXPECT_FLOAT_EQ(r.m_x[n - 1], 5.0f);
  EXPECT_EQ(r.m_y[0], 0.0f);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(r.m_y[k], (r.m_y[n + k] - r.m_y[n]) * factor, 1e-2) << k;
  EXPECT_GE(CountCode(*sim_, 2), 1);
  EXPECT_EQ(CountCode(*sim_, 3), 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, LvdtVariants,
                         ::testing::Values(std::make_pair(&acq::RunLvdtRawTable, 20000.0f),
                                           std::make_pair(&acq::RunLvdtMonitorAlt, 64000.0f)));

// The sine-table loops of the technique switch: their sums per reading and distance factors,
// and a silent instrument ends them with the link error and no data.
TEST(LvdtSineTable, SumsAndFactors) {
  EXPECT_EQ(acq::LvdtSumCount(0.5f, 1000), 484);  // (0.5 s less ten bytes) x 1000 Hz, less 10
  EXPECT_EQ(acq::LvdtSineMicrometresPerVolt(4.0f), 13200.0f);
  EXPECT_EQ(acq::LvdtSineMicrometresPerVolt(3.99f), 20000.0f);
}

class LvdtSilent : public LvdtVariants {};

TEST_P(LvdtSilent, SineTableLoopsFailTheirLink) {
  qevsim::Options o;
  o.stallAfterBytes = 0;
  Start(o);
  CRun::RegisterLoop(40, GetParam().first);
  CRun r(control_);
  Common(r, 40);
  r.m_runTime = 2, r.m_period = 0.5f;
  EXPECT_EQ(r.Run(nullptr), 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  EXPECT_EQ(r.m_iNN, 0);
}

INSTANTIATE_TEST_SUITE_P(Loops, LvdtSilent,
                         ::testing::Values(std::make_pair(&acq::RunLvdt, 0.0f),
                                           std::make_pair(&acq::RunLvdtQuadrature, 0.0f)));

// The sampling scheme: Number of Points readings Sample Interval apart of the cell's
// current under the generator's sine; channel 1 selects the potential.
TEST_F(AcTest, SamplingSchemeRecordsTheSineResponse) {
  StartQuiet(200);
  for (int channel : {0, 1}) {
    SCOPED_TRACE(channel);
    CRun r(control_);
    Common(r, 38);
    r.m_simulation = 0, r.m_smplChannel = channel;
    r.m_pointCount = 256, r.m_si = 1e-4f, r.m_freq = 100, r.m_amplitude = 0.05f, r.m_initE = 0.25f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 256);
    EXPECT_NEAR(r.m_x[255], 255 * 1e-4f, 1e-7);
    const auto w = LastBlock(99);
    ASSERT_EQ(w.size(), 17u);
    EXPECT_EQ(w[9], static_cast<std::uint16_t>(256 - 10000));
    EXPECT_EQ(w[12], 2);
    float lo = r.m_y[0], hi = r.m_y[0];
    for (int k = 0; k < 256; ++k) lo = std::min(lo, r.m_y[k]), hi = std::max(hi, r.m_y[k]);
    if (channel == 1) {
      EXPECT_NEAR((hi - lo) / 2, 0.05f * 1.414f, 0.005);  // the sine on the potential input
    }
    else EXPECT_GT(hi - lo, 0.01f);                                       // the cell's current answers it
    EXPECT_EQ(CountCode(*sim_, channel == 1 ? 48 : 47) > 0, true);
  }
}

// The diagnostic computes without an instrument and reports in two boxes.
TEST_F(AcTest, SamplingDiagnosticFoldsSixtyFourRecords) {
  CRun r(control_);
  Common(r, 38);
  r.m_simulation = 1, r.m_phase = 90;
  r.m_freq = 762.939453125f;  // 4096 steps of the generator: 2 cycles in the record of divider 64
  ASSERT_EQ(r.Run(nullptr), 1);
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[0].spec.caption, "Inform");
  EXPECT_NE(host_->boxes[0].spec.text.find("Best frequency divider="), std::string::npos);
  EXPECT_EQ(r.m_iNN, 2048);
  EXPECT_NE(host_->boxes[1].spec.text.find("m_iNN=2048  "), std::string::npos);
  EXPECT_NE(host_->boxes[1].spec.text.find("iCnt=131072"), std::string::npos);
  EXPECT_FLOAT_EQ(r.m_bestClockDivider, 64);
  EXPECT_NEAR(r.m_y[0], 1.0f, 1e-4f);  // phase 90: the folded record starts at the top
}

// The square wave generator runs its cycles by the clock and ends with the stop bytes.
TEST_F(AcTest, SquareWaveGeneratorEndsWhenItsCyclesAreDone) {
  StartQuiet(200);
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 35);
  r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_freq = 100, r.m_segments = 20;  // Step Ei and Step Ef
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_iNN, 0);
  const auto w = LastBlock(73);
  ASSERT_EQ(w.size(), 9u);
  EXPECT_EQ(w[3], 20);  // the cycle count's low word
  std::vector<std::string> texts;
  for (const auto& op : dc.Ops())
    if (op.kind == platform::DrawOp::Kind::Text && op.points[0].x == 4000) texts.push_back(op.text);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 3], "Cycles = 20" + std::string(10, ' '));
  EXPECT_EQ(texts[texts.size() - 2], "Remaining Cycles = 0" + std::string(10, ' '));
  EXPECT_EQ(texts.back(), "0.0 sec remaining" + std::string(11, ' '));
  const auto bytes = sim_->ControlBytes();
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), 27), 2);
}

}  // namespace
