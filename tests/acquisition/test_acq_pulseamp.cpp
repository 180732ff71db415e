// Pulse amperometries (DPA with one and two electrodes, DDPA, TPA in time and
// increment mode) and differential normal pulse voltammetry against the simulated
// instrument: the currents of the cell, the stored layout, the start blocks, the
// stop, the halving of the arrays and the time axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "platform/text.h"

namespace {

constexpr double kF = 96485.332;
// i sqrt(t) of the simulated cell's diffusion-limited reduction (A s^1/2, negative).
const double kCottrell = -kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);
// Mean diffusion-limited current over the last third of a pulse of width T.
double PulseCurrent(double T) {
  const double a = 2 * T / 3, b = T;
  return kCottrell * 2 * (std::sqrt(b) - std::sqrt(a)) / (b - a);
}

// The second electrode as its dialog sets it: the dispatcher clears these options
// (this instrument series runs one working electrode), so the entry sets them again.
int g_pulseOption = 0;
template <void (*Loop)(CRun&, platform::DrawContext*)>
void WithElectrode2(CRun& r, platform::DrawContext* dc) {
  r.m_e2On = 1, r.m_e2Scan = g_pulseOption, r.m_twoChannelData = 1;
  r.SetSensitivity2(4);  // 1e-5 A/V
  r.m_sensitivity2 = 1e-5f, r.m_sensScale2 = 1e-5f;
  r.SetE2(0.0f);
  Loop(r, dc);
}

std::string LastStatus(const platform::RecordingContext& dc, const CRun& r) {
  std::string s;
  for (const auto& op : dc.Ops())
    if (op.kind == platform::DrawOp::Kind::Text && op.points[0] == platform::Point{100, r.m_statusY1}) s = op.text;
  return s;
}

class PulseAmpTest : public AcqTest {
 protected:
  void TearDown() override {
    g_pulseOption = 0;
    AcqTest::TearDown();
  }
  // DPA: a long cleaning at 0.6 V (the couple at 0.25 V oxidized), pulse 1 to
  // 0 V where every O arriving is reduced, pulse 2 back at 0.6 V.
  static void Dpa(CRun& r, float cycles) {
    Common(r, 18);
    r.m_initE = 0.6f;
    const float E[3] = {0.6f, 0.0f, 0.6f}, T[3] = {0.5f, 0.05f, 0.05f};
    std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
    r.m_segments = cycles;
  }
  // DDPA: the DPA sequence, then a second one where nothing reacts (all at 0.6 V).
  static void Ddpa(CRun& r, float cycles) {
    Common(r, 20);
    r.m_initE = 0.6f;
    const float E[6] = {0.6f, 0.0f, 0.6f, 0.6f, 0.6f, 0.6f}, T[6] = {0.5f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f};
    std::copy(E, E + 6, r.m_stepE), std::copy(T, T + 6, r.m_stepTime);
    r.m_segments = cycles;
  }
  // TPA: E1 0.6 V, E2 0.6 V, the read pulse E3 for 0.06 s.
  static void Tpa(CRun& r, float e3, float cycles) {
    Common(r, 19);
    r.m_initE = 0.6f, r.m_finalE = 0.6f;
    const float E[3] = {0.6f, 0.6f, e3}, T[3] = {0.3f, 0.1f, 0.06f};
    std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
    r.m_incrE = 0, r.m_segments = cycles;
  }
};

// DPA runs its cycles to the end: pulse 1 follows the diffusion-limited current of
// its width, pulse 2 oxidizes what it made; both stored, pulse 2 behind pulse 1;
// the retrieve file, the status line with the difference, the start block.
TEST_F(PulseAmpTest, DpaPulsesFollowTheCellAndAreStoredOneBehindTheOther) {
  Start({50.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Dpa(r, 10);
  const std::size_t control = sim_->ControlBytes().size();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 10);
  EXPECT_FLOAT_EQ(r.m_si, 0.6f);
  EXPECT_FLOAT_EQ(r.m_runTime, 6.0f);
  for (int k = 0; k < n; ++k) {
    ASSERT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.6f) << k;
    ASSERT_EQ(r.m_x[n + k], r.m_x[k]) << k;
  }
  for (int k = 2; k < n; ++k) {
    EXPECT_NEAR(r.m_y[k], PulseCurrent(0.05), 0.12 * -PulseCurrent(0.05)) << k;
    EXPECT_GT(r.m_y[n + k], 0.3 * -PulseCurrent(0.05)) << k;  // the oxidation of pulse 2
  }
  const std::vector<float> v = Retrieved();
  ASSERT_EQ(v.size(), 30u);
  EXPECT_EQ(v[27], r.m_x[9]);
  EXPECT_EQ(v[28], r.m_y[9]);
  EXPECT_EQ(v[29], r.m_y[19]);
  EXPECT_EQ(LastStatus(dc, r), platform::Format("t = %+.2fs  i = %+.3eA    ", v[27], v[28] - v[29]));
  EXPECT_EQ(StopBytesSince(control), 2);
  // Block words: the three potentials, the option words, the cleaning flag and the
  // sample counts of the thirds of the pulses (0.05 / 3 / 2e-6 = 8333).
  const auto w = LastBlock(69);
  ASSERT_EQ(w.size(), 56u);
  EXPECT_EQ(w[0], r.EToDacWord(0.6f));
  EXPECT_EQ(w[1], r.EToDacWord(0.0f));
  EXPECT_EQ(w[2], r.EToDacWord(0.6f));
  EXPECT_EQ(w[6], 0);
  EXPECT_EQ(w[7], 0);
  EXPECT_EQ(w[33], 1);
  EXPECT_EQ(w[35], 8333);
  EXPECT_EQ(w[36], 0);
  EXPECT_EQ(w[37], 8333);
}

// DDPA: four currents per cycle in four blocks; the first difference shows the
// reduction, the second (nothing reacts) stays near zero.
TEST_F(PulseAmpTest, DdpaStoresFourCurrentsAndShowsTwoDifferences) {
  Start({50.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Ddpa(r, 8);
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_twoChannelData, 1);
  const int n = r.m_iNN;
  ASSERT_EQ(n, 8);
  EXPECT_FLOAT_EQ(r.m_si, 0.75f);
  for (int b = 1; b < 4; ++b)
    for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[b * n + k], r.m_x[k]);
  for (int k = 2; k < n; ++k) {
    EXPECT_NEAR(r.m_y[k], PulseCurrent(0.05), 0.12 * -PulseCurrent(0.05)) << k;
    EXPECT_LT(std::fabs(r.m_y[2 * n + k] - r.m_y[3 * n + k]), 0.05 * -PulseCurrent(0.05)) << k;
  }
  ASSERT_EQ(Retrieved().size(), 40u);
  const std::vector<float> v = Retrieved();
  EXPECT_EQ(LastStatus(dc, r), platform::Format("t = %+.2fs  i1 = %+.3eA  i2 = %+.3eA ", v[35], v[36] - v[37], v[38] - v[39]));
  const auto w = LastBlock(70);
  ASSERT_EQ(w.size(), 56u);
  EXPECT_EQ(w[39], 1);  // the second cleaning lasts 0.05 s
  EXPECT_EQ(w[41], 8333);
  EXPECT_EQ(w[43], 8333);
}

// Two electrodes: channel 1 stores its pulse difference; channel 2, held at E2 =
// 0 V, its mean (Pulse off) or difference (Pulse on) of its two readings.
TEST_F(PulseAmpTest, DpaWithTheSecondElectrode) {
  Start({50.0});
  CRun::RegisterLoop(18, &WithElectrode2<acq::RunDpaDual>);
  for (int pulse : {0, 1}) {
    SCOPED_TRACE(pulse);
    g_pulseOption = pulse;
    CRun r(control_);
    Dpa(r, 6);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    ASSERT_EQ(n, 6);
    EXPECT_EQ(LastBlock(69)[7], pulse ? 2 : 1);
    for (int k = 2; k < n; ++k) {
      EXPECT_LT(r.m_y[k], 1.2 * PulseCurrent(0.05)) << k;  // i1 - i2: reduction less oxidation
      if (pulse) {
        // Pulsed with E1: reduction at 0 V less oxidation at 0.6 V.
        EXPECT_LT(r.m_y[n + k], 1.2 * PulseCurrent(0.05)) << k;
      } else {
        // Held at 0 V the whole run: the slow Cottrell decay, both readings alike.
        const double t = (k + 1) * 0.6;
        EXPECT_NEAR(r.m_y[n + k], kCottrell / std::sqrt(t), 0.15 * -kCottrell / std::sqrt(t)) << k;
      }
    }
  }
}

// Stops mid-run: the points so far, packed as at the end; the stop bytes once.
TEST_F(PulseAmpTest, StopKeepsThePointsPacked) {
  Start(HeldForStop(50.0));  // few readings after the Stop, whatever the load
  for (int technique : {18, 20, 19}) {
    SCOPED_TRACE(technique);
    CRun r(control_);
    if (technique == 18) Dpa(r, 100);
    else if (technique == 20) Ddpa(r, 100);
    else Tpa(r, 0.0f, 100);
    const std::size_t control = sim_->ControlBytes().size();
    host_->onPump = [&] {
      if (r.m_iNN >= 5) AskStop();
    };
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    ClearStop();
    const int n = r.m_iNN;
    ASSERT_GE(n, 5);
    ASSERT_LT(n, 20);
    EXPECT_EQ(StopBytesSince(control), 2);
    const int blocks = technique == 20 ? 4 : technique == 18 ? 2 : 1;
    for (int b = 1; b < blocks; ++b)
      for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[b * n + k], r.m_x[k]);
    EXPECT_LT(r.m_y[n - 1], 0.5 * PulseCurrent(technique == 19 ? 0.06 : 0.05));
  }
}

// The arrays halve when full: small arrays, many cycles; every stored point the
// mean of its group, the interval doubled each time, the blocks within their parts.
TEST_F(PulseAmpTest, ArraysHalveWhenFull) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 64;
  Start({200.0});
  struct Case { int technique, full; } cases[] = {{18, 32}, {20, 16}, {19, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    CRun r(control_);
    if (c.technique == 18) Dpa(r, 100);
    else if (c.technique == 20) Ddpa(r, 100);
    else Tpa(r, 0.0f, 300);
    r.m_stepTime[0] = 0.01f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    EXPECT_GT(n, c.full / 2 - 1);
    EXPECT_LE(n, c.full);
    const float P = c.technique == 18 ? 0.11f : c.technique == 20 ? 0.26f : 0.17f;
    const float cycles = c.technique == 19 ? 300 : 100;
    EXPECT_GT(r.m_si, P * 1.5f);
    // The last point carries the time of the last cycle of its group.
    EXPECT_NEAR(r.m_x[n - 1], cycles * P, r.m_si);
    for (int k = 1; k < n; ++k) ASSERT_NEAR(r.m_x[k] - r.m_x[k - 1], r.m_si, 1e-3f) << k;
  }
  g_maxPoints = kept;
}

// Set-up rules: the potential held before the first cycle, the cleaning flag, the
// sample counts and their cap, the range shift into the E bias DAC.
TEST_F(PulseAmpTest, SetUpRules) {
  struct Case {
    const char* name;
    float quiet, cleaningTime, pulse1;
    float e0, e1;
    int cleaningFlag, n1lo, n1hi;
    float heldE1;  // potential the E1 DAC holds before the first cycle
  } cases[] = {
      {"quiet time: Init E", 0.5f, 0.5f, 0.1f, 0.6f, 0.0f, 1, 16666, 0, 0.3f},
      {"no quiet time: the cleaning potential", 0, 0.5f, 0.1f, 0.6f, 0.0f, 1, 16666, 0, 0.6f},
      {"cleaning below 1 ms: no cleaning flag", 0, 0.0005f, 0.1f, 0.6f, 0.1f, 0, 16666, 0, 0.6f},
      {"no quiet, no cleaning: Pulse E1", 0, 0.0f, 0.1f, 0.6f, 0.1f, 0, 16666, 0, 0.1f},
      {"capped count", 0, 0.5f, 110.0f, 0.6f, 0.0f, 1, 16776960 & 0xFFFF, 16776960 >> 16, 0.6f},
  };
  Start({1000.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    Common(r, 18);
    r.m_initE = 0.3f, r.m_quietTime = c.quiet;
    const float E[3] = {c.e0, c.e1, 0.6f}, T[3] = {c.cleaningTime, c.pulse1, 0.05f};
    std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
    r.m_segments = 1;
    const std::size_t before = sim_->Packets().size();
    host_->onPump = [&] {
      if (LastBlock(69, before).size() == 56u) control_.stopRequested = 1;
    };
    r.Run(nullptr);
    host_->onPump = nullptr;
    control_.ClearRequests();
    const auto w = LastBlock(69, before);
    ASSERT_EQ(w.size(), 56u);
    EXPECT_EQ(w[33], c.cleaningFlag);
    EXPECT_EQ(w[35], c.n1lo);
    EXPECT_EQ(w[36], c.n1hi);
    // The E1 word last set before the start block: the held potential.
    auto p = sim_->Packets();
    int e1 = -1;
    for (std::size_t k = before; k < p.size(); ++k)
      if (p[k].code == 3) e1 = p[k].words[0];
      else if (p[k].code == 69) break;
    EXPECT_EQ(e1, r.EToDacWord(c.heldE1));
  }
  // Above the E1 DAC's reach (3.2767 V) everything moves down by the excess and the
  // bias DAC carries it.
  CRun r(control_);
  Dpa(r, 1);
  r.m_stepE[0] = 3.5f, r.m_initE = 3.5f;
  const std::size_t before = sim_->Packets().size();
  host_->onPump = [&] {
    if (LastBlock(69, before).size() == 56u) control_.stopRequested = 1;
  };
  r.Run(nullptr);
  host_->onPump = nullptr;
  control_.ClearRequests();
  const auto w = LastBlock(69, before);
  ASSERT_EQ(w.size(), 56u);
  const float d = 3.5f - 0.0001f * 32767;
  EXPECT_EQ(w[0], r.EToDacWord(3.5f - d));
  EXPECT_EQ(w[1], r.EToDacWord(0.0f - d));
  EXPECT_NEAR(r.m_eBiasStart, d, 1e-6);
}

// A pulse too short to hold one converter sample in its last third is refused
// before anything starts; the present data stay.
TEST_F(PulseAmpTest, PulseShorterThanThreeSamplesIsRefused) {
  Start({100.0});
  for (int technique : {18, 20, 19}) {
    SCOPED_TRACE(technique);
    CRun r(control_);
    if (technique == 18) Dpa(r, 5);
    else if (technique == 20) Ddpa(r, 5);
    else Tpa(r, 0.0f, 5);
    r.m_stepTime[technique == 19 ? 2 : 1] = 5e-6f;
    const std::size_t boxes = host_->boxes.size();
    EXPECT_EQ(r.Run(nullptr), 0);
    ASSERT_EQ(host_->boxes.size(), boxes + 1);
    EXPECT_EQ(host_->LastBoxText(), CRun::RunErrorText(kRunErrorPulseTooShort));
    EXPECT_FALSE(Sent(technique == 20 ? 70 : technique == 19 ? 71 : 69));
    EXPECT_FALSE(Sent(2));  // the cell stayed off
  }
}

// TPA in time mode: the read pulse follows the diffusion-limited current; 1000
// cycles start the time axis at 400 periods and end it at the run's end.
TEST_F(PulseAmpTest, TpaTimeModeAndItsTimeAxis) {
  Start({400.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Tpa(r, 0.0f, 1000);
  r.m_stepTime[0] = 0.02f, r.m_stepTime[1] = 0.02f, r.m_stepTime[2] = 0.003f;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 1000);
  const float P = 0.043f;
  EXPECT_FLOAT_EQ(r.m_x[999], 1000 * P);
  // 400 periods, doubled to 800, then held to the run's end and half a period.
  EXPECT_GE(r.m_graph.m_fXMax, 1000.5f * P - 1e-3f);
  EXPECT_EQ(LastBlock(71)[37], 500);  // 0.003 / 3 / 2e-6
  EXPECT_EQ(LastStatus(dc, r), platform::Format("t = %+.2fs  i = %+.3eA  ", r.m_x[999], Retrieved().back()));
  // Deep in the run the 23 ms at 0 V each period take their diffusion-limited current.
  EXPECT_LT(r.m_y[500], 0.0f);
  EXPECT_GT(r.m_y[500], PulseCurrent(0.003));
}

// TPA in increment mode: E3 walks to Final E, the current against it shows the
// couple's wave; the x range, m_si and the polarity as the run leaves them.
TEST_F(PulseAmpTest, TpaIncrementModeWalksE3ToFinalE) {
  Start({200.0});
  CRun r(control_);
  Tpa(r, 0.5f, 1);
  r.m_finalE = 0.0f, r.m_incrE = 0.01f;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 50);
  EXPECT_FLOAT_EQ(r.m_x[0], 0.49f);
  EXPECT_NEAR(r.m_x[49], 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(r.m_si, 0.01f);
  EXPECT_EQ(r.m_initPolarity, 0.0f);
  EXPECT_FLOAT_EQ(r.m_lowE, 0.0f);
  EXPECT_FLOAT_EQ(r.m_highE, 0.5f);
  const auto w = LastBlock(71);
  r.SetIncrementWords(-0.01f);
  EXPECT_EQ(w[3], r.m_wIncrLo);
  EXPECT_EQ(w[4], r.m_wIncrHi);
  // Nothing above the wave, the limiting current below it, half of it at E0'.
  const double limit = PulseCurrent(0.06);
  EXPECT_GT(r.m_y[5], 0.05 * limit);   // 0.44 V
  EXPECT_NEAR(r.m_y[45], limit, 0.12 * -limit);  // 0.04 V
  EXPECT_NEAR(r.m_y[24], limit / 2, 0.2 * -limit);  // 0.25 V
}

// TPA with the second electrode: both currents, channel 2 held at 0 V.
TEST_F(PulseAmpTest, TpaWithTheSecondElectrode) {
  Start({100.0});
  CRun::RegisterLoop(19, &WithElectrode2<acq::RunTpaDual>);
  CRun r(control_);
  Tpa(r, 0.0f, 10);
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 10);
  EXPECT_EQ(LastBlock(71)[7], 1);
  for (int k = 2; k < n; ++k) {
    EXPECT_NEAR(r.m_y[k], PulseCurrent(0.06), 0.12 * -PulseCurrent(0.06)) << k;
    const double t = (k + 1) * 0.46;
    EXPECT_NEAR(r.m_y[n + k], kCottrell / std::sqrt(t), 0.15 * -kCottrell / std::sqrt(t)) << k;
  }
}

// Scales during Run: the pulse amperometries draw every point into every pane.
TEST_F(PulseAmpTest, ScalesDuringRunDrawIntoEveryPane) {
  Start({200.0});
  for (int technique : {18, 20, 19}) {
    SCOPED_TRACE(technique);
    PaneRecorder dc;
    dc.countLines = true;  // five points: a line from each to the next
    CRun r(control_);
    if (technique == 18) Dpa(r, 5);
    else if (technique == 20) Ddpa(r, 5);
    else Tpa(r, 0.0f, 5);
    r.m_scalesDuringRun = 2, r.m_sensitivity = 1e-5f;
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 5);
    std::vector<LivePaneRect> expected;
    for (int k = 0; k < 2; ++k)
      for (int ch = 0; ch < (technique == 20 ? 2 : 1); ++ch)
        expected.push_back(technique == 20 ? DualPaneRect(r.PlotArea(), 2, 1 + 3 * ch + k)
                                           : StackedPaneRect(r.PlotArea(), 2, k));
    EXPECT_EQ(dc.panes, expected);
    for (int count : dc.counts) EXPECT_GE(count, 4);
  }
}

// Differential normal pulse: the second pulse less the first, against the first
// pulse's potential; the difference peaks near the formal potential; the stop
// bytes after the last point.
TEST_F(PulseAmpTest, DnpvPeaksAtTheCoupleAndStopsTheInstrument) {
  Start({200.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 22);
  r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.004f, r.m_amplitude = 0.05f;
  r.m_pulseWidth = 0.05f, r.m_pulseWidth2 = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.5f;
  const std::size_t control = sim_->ControlBytes().size();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 125);
  EXPECT_NEAR(r.m_x[0], 0.496f, 1e-5);
  EXPECT_NEAR(r.m_x[124], 0.0f, 1e-5);
  int peak = 0;
  for (int k = 0; k < n; ++k) peak = std::fabs(r.m_y[k]) > std::fabs(r.m_y[peak]) ? k : peak;
  // The second pulse lies 50 mV further down: the peak near E0' + 25 mV.
  EXPECT_NEAR(r.m_x[peak], 0.275, 0.02);
  EXPECT_LT(r.m_y[peak], 0.0f);
  EXPECT_EQ(StopBytesSince(control), 2);
  const auto w = LastBlock(72);
  ASSERT_EQ(w.size(), 37u);
  EXPECT_EQ(w[0], r.EToDacWord(0.5f));
  EXPECT_EQ(w[2], r.EToDacWord(0.45f));
  EXPECT_EQ(w[5], 4);  // 0.0167 s / 2e-6 = 8350 samples: 4-byte sums
  EXPECT_EQ(w[24], 8350);
  EXPECT_EQ(LastStatus(dc, r), platform::Format("E = %+.3fV  i = %+.3eA  ", Retrieved()[248], r.m_y[124]));
}

}  // namespace
