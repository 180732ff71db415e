// Amperometric i-t with one and two channels against the simulated instrument:
// timing and data modes, the second channel (auxiliary voltage or a second
// electrode), the arrays' halving, the panes of Scales during Run, Zero Time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "acq_fixture.h"
#include "acquisition/acquisition.h"
#include "instrument/run.h"
#include "instrument/run_plot_layout.h"
#include "instrument/runflags.h"
#include "platform/draw.h"

namespace {

// i sqrt(t) of the simulated cell's diffusion-limited reduction (A s^1/2).
const double kCottrell = 96485.332 * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);

class ItTest : public AcqTest {
 protected:
  // An i-t run at initE with the given interval and run time.
  static void It(CRun& r, float initE, float interval, float runTime) {
    Common(r, 11);
    r.m_initE = initE, r.m_sampleInterval = interval, r.m_runTime = runTime;
    r.m_curveLegend[0] = 1;  // "Point": the panes count each reading's pixel
  }
  // The second electrode's variant, which the dispatcher does not pass on: the
  // entry sets the option again, channel 2's range (the decade of its
  // sensitivity) and E2 = -0.1 V, where the reduction is diffusion-limited.
  static void RegisterElectrode2() {
    CRun::RegisterLoop(11, [](CRun& r, platform::DrawContext* dc) {
      r.m_i2On = 1, r.m_twoChannelData = 1;
      r.SetSensitivity2(static_cast<std::int32_t>(std::lround(-std::log10(r.m_sensitivity2))) - 1);
      r.SetE2(-0.1f);
      acq::RunAmperometricDual(r, dc);
    });
  }
  // Words of the last start command 26.
  std::vector<std::uint16_t> StartBlock() const {
    auto p = sim_->Packets();
    for (auto k = p.rbegin(); k != p.rend(); ++k)
      if (k->code == 26) return k->words;
    return {};
  }
};

// Auxiliary signal through the dispatcher: one scale, two plots side by side,
// channel 2 the cell potential, handed back behind channel 1.
TEST_F(ItTest, AuxiliaryVoltageRecordsTheCellPotential) {
  Start({100.0});
  PaneRecorder dc;
  CRun r(control_);
  It(r, 0.3f, 0.02f, 2.0f);
  r.m_auxRecord = 1, r.m_scalesDuringRun = 3;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_scalesDuringRun, 1);
  EXPECT_EQ(r.m_wDataMode, 24);
  const std::int32_t n = r.m_iNN;
  ASSERT_EQ(n, 100);
  auto words = StartBlock();
  ASSERT_GE(words.size(), 35u);
  EXPECT_EQ(words[34], 2);  // current and auxiliary voltage
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(r.m_x[k], 0.02f * (k + 1), 1e-4);
    EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
    EXPECT_NEAR(r.m_y[n + k], 0.3f, 0.002);      // volts
    EXPECT_LT(std::fabs(r.m_y[k]), 1e-4f);        // amperes
  }
  float t = 0, i1 = 0, q = 0, v = 0;
  ASSERT_EQ(std::sscanf(r.m_statusText.c_str(), "t = %fs  i1 = %eA  Q1 = %eC  V = %fV  ", &t, &i1, &q, &v), 4)
      << r.m_statusText;
  EXPECT_FLOAT_EQ(t, 2.0f);
  EXPECT_NEAR(v, 0.3f, 0.002);
  EXPECT_EQ(r.m_statusText.substr(r.m_statusText.size() - 3), "V  ");
  // Every reading in both plots, nothing elsewhere.
  const LivePaneRect left = SideBySideRect(r.PlotArea(), 0), right = SideBySideRect(r.PlotArea(), 1);
  EXPECT_EQ(dc.panes.size(), 2u);
  EXPECT_GE(dc.CountIn(left), n);
  EXPECT_GE(dc.CountIn(right), n);
  EXPECT_EQ(PlanLivePlot(r).layout, LivePlotLayout::kSideBySide);
}

// A second electrode at a reducing E2 beside channel 1 at an oxidising potential:
// channel 2 decays as t^-1/2, channel 1 stays near zero. A repaint mid-run redraws
// the same two plots.
TEST_F(ItTest, SecondElectrodeFollowsCottrell) {
  Start({50.0});
  RegisterElectrode2();
  PaneRecorder dc;
  CRun r(control_);
  It(r, 0.5f, 0.01f, 1.0f);
  r.m_sensitivity2 = 1e-4f;
  bool redrawn = false;
  host_->onPump = [&] {
    if (!redrawn && r.m_iNN >= 50) redrawn = true, control_.redrawRequested = 1;
  };
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_TRUE(redrawn);
  EXPECT_EQ(control_.redrawRequested, 0);
  const std::int32_t n = r.m_iNN;
  ASSERT_EQ(n, 100);
  auto words = StartBlock();
  ASSERT_GE(words.size(), 35u);
  EXPECT_EQ(words[34], 1);  // two currents
  for (int k : {9, 29, 59, 99}) {
    SCOPED_TRACE(r.m_x[k]);
    const float i2 = r.m_y[n + k];
    EXPECT_NEAR(-i2 * std::sqrt(r.m_x[k]), kCottrell, 0.05 * kCottrell);
    EXPECT_LT(std::fabs(r.m_y[k]), 0.05f * std::fabs(i2));
    EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
  }
  EXPECT_NE(r.m_statusText.find("sens2=1.000e-004"), std::string::npos) << r.m_statusText;
  const LivePaneRect left = SideBySideRect(r.PlotArea(), 0), right = SideBySideRect(r.PlotArea(), 1);
  EXPECT_EQ(dc.panes, (std::vector<LivePaneRect>{left, right}));
}

// Channel 2 beyond its range beside a quiet channel 1: its own text at every
// reading, at channel 2's place on the overflow row, and one beep.
TEST_F(ItTest, ChannelTwoOverflowIsReportedOnItsOwn) {
  Start({100.0});
  RegisterElectrode2();
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  It(r, 0.5f, 0.01f, 0.5f);
  r.m_sensitivity2 = 1e-6f;  // the Cottrell current is about a hundred times this range
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 50);
  EXPECT_EQ(r.m_overflow, 0);
  EXPECT_EQ(r.m_overflow2, 1);
  int ch2 = 0;
  for (const auto& op : dc.Ops()) {
    if (op.kind != platform::DrawOp::Kind::Text) continue;
    EXPECT_NE(op.text, "Ch 1 Overflow!");
    if (op.text != "Ch 2 Overflow!") continue;
    ++ch2;
    EXPECT_EQ(op.points[0], (platform::Point{5100, r.m_statusY2}));
  }
  EXPECT_EQ(ch2, 50);
  EXPECT_EQ(host_->beeps.size(), 1u);
}

// Streamed runs end by time: readings at 1 ... 10 s; the eleventh would come at
// 11 s > 10.5 s, so the loop sends the two stop bytes instead of reading it.
TEST_F(ItTest, StreamedRunsEndAfterTheRunTime) {
  struct Case { const char* name; int aux, mode; } cases[] = {{"one channel", 0, 5}, {"two channels", 1, 25}};
  Start({50.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = sim_->ControlBytes();
    CRun r(control_);
    It(r, 0.3f, 1.0f, 10.0f);
    r.m_auxRecord = c.aux;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_wDataMode, c.mode);
    ASSERT_EQ(r.m_iNN, 10);
    for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(r.m_x[k], k + 1.0f);
    const auto after = sim_->ControlBytes();
    EXPECT_EQ(std::count(after.begin() + before.size(), after.end(), wire::kStopByte), 2);
  }
}

// Small arrays: both channels merge pairwise within their halves, the interval
// doubles, the times stay ordered and the last point lies at the run's end.
TEST_F(ItTest, TwoChannelHalvingStaysWithinTheHalves) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 60;
  Start({200.0});
  {
    CRun r(control_);
    It(r, 0.3f, 0.05f, 10.0f);
    r.m_auxRecord = 1;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const std::int32_t n = r.m_iNN;
    EXPECT_LE(n, 30);
    EXPECT_GE(n, 15);
    EXPECT_FLOAT_EQ(r.m_si, 0.4f);  // 200 readings: three merges
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE(k);
      if (k > 0) {
        EXPECT_GT(r.m_x[k], r.m_x[k - 1]);
      }
      EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
      EXPECT_NEAR(r.m_y[n + k], 0.3f, 0.002);
      EXPECT_LT(std::fabs(r.m_y[k]), 1e-4f);
    }
    EXPECT_NEAR(r.m_x[n - 1], 10.0f, 2 * r.m_si);
  }
  g_maxPoints = kept;
}

// Scales during Run: every reading goes into each pane at its own scale, the
// stacked panes for one channel, two columns for two. A run longer than 500
// intervals doubles the time axis: every pane is drawn again with the points stored.
TEST_F(ItTest, ScalesDuringRunDrawIntoEveryPane) {
  struct Case { const char* name; bool electrode2; int scales; float runTime; } cases[] = {
      {"one channel, three scales", false, 3, 0.5f}, {"one channel, two scales", false, 2, 0.5f},
      {"two channels, three scales", true, 3, 0.5f}, {"one channel, axis grows", false, 2, 6.0f},
      {"two channels, axis grows", true, 2, 6.0f}};
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun::ClearLoops();
    RegisterAcquisitionLoops();
    if (c.electrode2) RegisterElectrode2();
    PaneRecorder dc;
    CRun r(control_);
    It(r, 0.0f, 0.01f, c.runTime);
    r.m_sensitivity = 1e-4f, r.m_sensitivity2 = 1e-4f, r.m_scalesDuringRun = c.scales;
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    const int readings = static_cast<int>(c.runTime * 100 + 0.5f);
    ASSERT_EQ(r.m_iNN, readings);
    const float f[3] = {10, 1, 0.1f};
    for (int k = 0; k < 6; ++k) {
      EXPECT_FLOAT_EQ(r.m_paneYMax[k], f[k % 3] * 1e-4f) << k;
      EXPECT_FLOAT_EQ(r.m_paneYMin[k], -f[k % 3] * 1e-4f) << k;
    }
    std::vector<LivePaneRect> expected;
    for (int k = 0; k < c.scales; ++k)
      for (int ch = 0; ch < (c.electrode2 ? 2 : 1); ++ch)
        expected.push_back(c.electrode2 ? DualPaneRect(r.PlotArea(), c.scales, 1 + 3 * ch + k)
                                        : StackedPaneRect(r.PlotArea(), c.scales, k));
    // The first reading meets the panes in drawing order; each takes every point.
    EXPECT_EQ(dc.panes, expected);
    if (c.runTime < 1) {
      for (int count : dc.counts) EXPECT_EQ(count, readings);
    } else {
      // 5 s doubled, held to the run time and half a step (the axis rounds it up
      // to a tick); the 501 points stored then come again (a pixel repeated at
      // its spot is drawn once).
      EXPECT_GE(r.m_graph.m_fXMax, 6.005f);
      EXPECT_LT(r.m_graph.m_fXMax, 10.0f);
      for (int count : dc.counts) EXPECT_GE(count, readings + 100);
    }
  }
}

// Zero Time after the time axis has grown: the axis returns to its start, the
// recording begins again at the first interval and runs the whole run time.
TEST_F(ItTest, ZeroTimeRestartsTheTimeAxisAndTheRecording) {
  struct Case { const char* name; int aux; } cases[] = {{"one channel", 0}, {"auxiliary signal", 1}};
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    It(r, 0.0f, 0.02f, 12.0f);
    r.m_auxRecord = c.aux, r.m_sensitivity = 1e-4f;
    float grown = 0, restarted = 0;
    int asked = -1;
    host_->onPump = [&] {
      if (asked < 0 && r.m_iNN >= 550) asked = r.m_iNN, grown = r.m_graph.m_fXMax, control_.zeroTimeRequested = 1;
      if (asked > 0 && restarted == 0 && control_.zeroTimeRequested == 0) restarted = r.m_graph.m_fXMax;
    };
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    ASSERT_GT(asked, 0);
    // 10 s doubled, held to the run time and half a step, rounded up to a tick by the axis.
    EXPECT_GE(grown, 12.01f);
    EXPECT_LT(grown, 20.0f);
    EXPECT_FLOAT_EQ(restarted, 10.0f);  // 500 intervals again
    EXPECT_EQ(r.m_iNN, 600);
    EXPECT_NEAR(r.m_x[0], 0.02f, 1e-6);
    EXPECT_NEAR(r.m_x[r.m_iNN - 1], 12.0f, 1e-3);
    EXPECT_FLOAT_EQ(r.m_si, 0.02f);
  }
}

// The first reading after Zero Time continues the instrument's clock: one channel
// takes the next reading, the summed two-channel modes (24, 25) give up two first.
// The cell's own Cottrell constant, taken from the reading before the request,
// tells which instrument time the new first reading had.
TEST_F(ItTest, ZeroTimeInSummedTwoChannelModesSkipsTwoPoints) {
  struct Case { const char* name; int aux, mode, skipped; } cases[] = {{"one channel", 0, 4, 0}, {"two channels", 1, 24, 2}};
  Start({20.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    It(r, 0.0f, 0.03f, 0.5f);
    r.m_auxRecord = c.aux, r.m_sensitivity = 1e-4f;
    int asked = -1;
    float before = 0;
    host_->onPump = [&] {
      if (asked < 0 && r.m_iNN >= 4) {
        asked = r.m_iNN, control_.zeroTimeRequested = 1;
        before = -r.m_y[asked - 1] * std::sqrt(r.m_x[asked - 1]);
      }
    };
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    ASSERT_GT(asked, 0);
    EXPECT_EQ(r.m_wDataMode, c.mode);
    // The reading during which the request came is the last one before the restart.
    const double t0 = (asked + 1 + c.skipped + 1) * 0.03;
    EXPECT_NEAR(-r.m_y[0] * std::sqrt(t0), before, 0.02 * before);
    EXPECT_NEAR(r.m_x[0], 0.03f, 1e-6);
  }
}

// Interval grid, streaming limit, data mode, averaging words, point count, block
// word 35 and the first time axis: the loops alone, each stopped before its first
// reading. Summed counts are those of the single-precision arithmetic.
TEST_F(ItTest, IntervalGridAndDataModes) {
  enum Entry { kOne, kAux, kElectrode2 };
  struct Case {
    const char* name;
    Entry entry;
    float interval, runTime;
    int line, scales;
    float adcPeriod;
    float si;
    int mode, count, shift;
    long points;
    float x0;
  } cases[] = {
      {"3.3e-5 rounds up to 3.5e-5", kOne, 3.3e-5f, 1, 60, 1, 2e-6f, 3.5e-5f, 1, 8, 3, 28571, 1},
      {"0.1 s at 50 Hz: four cycles", kOne, 0.1f, 400, 50, 1, 2e-6f, 0.1f, 4, 40000, 0, 4000, 50},
      {"0.1 s at 60 Hz: five cycles", kOne, 0.1f, 400, 60, 1, 2e-6f, 0.1f, 4, 41666, 0, 4000, 50},
      {"5 us: no averaging", kOne, 5e-6f, 0.01f, 60, 1, 2e-6f, 5e-6f, 0, 1, 0, 2000, 0.01f},
      {"10 us for 10 s: doubled to fit", kOne, 1e-5f, 10, 60, 1, 2e-6f, 4e-5f, 1, 16, 4, 250000, 10},
      {"1.23 ms on the 0.1 ms grid", kOne, 0.00123f, 1, 60, 1, 2e-6f, 0.0013f, 1, 512, 9, 769, 1},
      {"5 ms streamed", kOne, 0.005f, 10, 60, 1, 2e-6f, 0.005f, 2, 512, 9, 2000, 2.5f},
      {"10 ms in single precision lies below 10 ms", kOne, 0.01f, 10, 60, 1, 2e-6f, 0.01f, 2, 2048, 11, 1000, 5},
      {"50 ms: two cycles", kOne, 0.05f, 100, 60, 1, 2e-6f, 0.05f, 4, 16666, 0, 2000, 25},
      {"two channels below 1 us", kAux, 0, 0.01f, 60, 1, 2e-6f, 1e-6f, 20, 1, 0, 10000, 5e-4f},
      {"two channels 15 us", kAux, 1.5e-5f, 0.1f, 60, 1, 2e-6f, 1.5e-5f, 20, 1, 0, 6666, 0.0075f},
      {"two channels 33 us", kAux, 3.3e-5f, 1, 60, 1, 2e-6f, 3.3e-5f, 21, 8, 3, 30303, 0.0165f},
      {"two channels 123 us on the 10 us grid", kAux, 1.23e-4f, 1, 60, 1, 2e-6f, 1.3e-4f, 21, 64, 6, 7692, 0.065f},
      {"two channels 10 us for 10 s: doubled to fit", kAux, 1e-5f, 10, 60, 1, 2e-6f, 8e-5f, 21, 32, 5, 125000, 0.04f},
      {"two channels 5 ms", kAux, 0.005f, 10, 60, 1, 2e-6f, 0.005f, 22, 512, 9, 2000, 2.5f},
      {"two channels 12.3 ms", kAux, 0.0123f, 10, 60, 1, 2e-6f, 0.0123f, 24, 3749, 0, 813, 6.15f},
      {"two channels 3-byte sums", kAux, 0.0137f, 10, 60, 1, 4e-5f, 0.0137f, 23, 252, 0, 729, 6.85f},
      {"two channels just past 255 samples", kAux, 0.0139f, 10, 60, 1, 4e-5f, 0.0139f, 24, 227, 0, 719, 6.95f},
      {"two channels 60 ms stays off the grid", kAux, 0.06f, 100, 60, 1, 2e-6f, 0.06f, 24, 25000, 0, 1666, 30},
      {"two channels 0.5 s at 50 Hz: 5-byte sums", kAux, 0.5f, 100, 50, 1, 2e-6f, 0.5f, 25, 43392, 3, 200, 100},
      {"two channels, two scales, kept data", kElectrode2, 3.3e-5f, 1, 60, 2, 2e-6f, 3.3e-5f, 21, 8, 3, 30303, 1},
      {"two channels, two scales, streamed", kElectrode2, 0.005f, 10, 60, 2, 2e-6f, 0.005f, 22, 512, 9, 2000, 2.5f},
  };
  Start(Held(20.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    It(r, 0.3f, c.interval, c.runTime);
    r.m_auxRecord = c.entry == kAux, r.m_i2On = r.m_twoChannelData = c.entry == kElectrode2;
    r.m_lineFrequency = c.line, r.m_scalesDuringRun = c.scales, r.m_baseSamplePeriod = c.adcPeriod;
    r.m_smdeDrops = 0, r.m_stopDelayMs = 0;
    StopOnceStarted();
    if (c.entry == kOne) acq::RunAmperometric(r, nullptr);
    else acq::RunAmperometricDual(r, nullptr);
    host_->onPump = nullptr;
    control_.ClearRequests();
    EXPECT_EQ(r.m_iNN, 0);
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    EXPECT_EQ(r.m_wDataMode, c.mode);
    EXPECT_EQ(r.m_avgCount, c.count);
    EXPECT_EQ(r.m_avgShift, c.shift);
    EXPECT_EQ(r.m_wPointsTotal, c.points);
    EXPECT_FLOAT_EQ(r.m_graph.m_fXMax, c.x0);
    auto w = StartBlock();
    ASSERT_GE(w.size(), 35u);
    EXPECT_EQ(w[15] + 65536L * w[16], c.points);
    EXPECT_EQ(w[19], c.mode);
    EXPECT_EQ(w[21], c.count);
    EXPECT_EQ(w[22], c.shift);
    EXPECT_EQ(w[34], c.entry == kOne ? 0 : c.entry == kAux ? 2 : 1);
    EXPECT_EQ(w[9], r.m_wTimerReload);
    EXPECT_EQ(w[10], r.m_wTimerMode);
  }
}

// A byte of the stream lost on the way frames every later reading from the wrong bytes, and
// their values still look like currents. The stop bytes end the stream after whole readings,
// so an odd loss shows in the tail after them; a second loss that makes the tail whole again
// leaves the readings between the two misframed, and their bytes show it. Either way the run
// says "Link failed." (a macro then fails) and keeps only the points before the readings
// stopped lining up; a run that says nothing kept every point as the clean run has it.
TEST_F(ItTest, ALostByteOfTheStreamIsSaidAndThePointsAfterItAreNotKept) {
  auto it = [](CRun& r) { It(r, 0.0f, 0.002f, 2.0f); };
  std::vector<float> clean;
  {
    qevsim::Options o{100.0};
    o.noise = 0;
    Start(o);
    CRun r(control_);
    it(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    clean.assign(r.m_y, r.m_y + r.m_iNN);
  }
  int said = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    RestartLosingBytes(100.0, 0.0005, seed);
    CRun r(control_);
    it(r);
    r.Run(nullptr);
    int wrong = 0;
    for (std::int32_t k = 0; k < r.m_iNN && k < static_cast<std::int32_t>(clean.size()); ++k)
      wrong += !(std::fabs(r.m_y[k] - clean[k]) <= 0.01f * std::fabs(clean[k]) + 1e-9f);
    EXPECT_EQ(wrong, 0) << r.m_iNN << " points kept; " << LinkFaultText();
    if (host_->LastBoxText() == "Link failed.") {
      ++said;
      const std::string why = LinkFaultText();
      EXPECT_TRUE(why.find("not whole 2-byte readings") != std::string::npos ||
                  why.find("readings stopped lining up") != std::string::npos)
          << why;
    } else {
      EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    }
  }
  EXPECT_GE(said, 1);
}

// A byte lost among the last readings leaves a misframed stretch too short to be found in them;
// the readings the instrument sent on until the stop reached it go on from them and show it. The
// run fails and keeps the points before the loss, each the clean run's (before, a tail that is not
// whole readings kept none of them). The instrument sends 40 readings beyond the run's 200 before
// it hears the stop: its clock is held there, and the program reads on only once they are sent.
TEST_F(ItTest, ALossAmongTheLastReadingsIsPlacedByTheReadingsSentAfterThem) {
  auto it = [](CRun& r) { It(r, 0.0f, 0.01f, 2.0f); };
  constexpr long kSent = 2 * 240;  // bytes of the stream sent before the instrument holds
  std::atomic<long> start{-1};
  auto begin = [&](unsigned seed, double drop) {
    start = -1;
    qevsim::Options o{100.0};
    o.noise = 0, o.drop = drop, o.seed = seed;
    o.hold = [this, &start] {
      if (start < 0) {
        if (!Sent(wire::kStartAmperometric)) return false;
        start = sim_->BytesSent();
      }
      return sim_->BytesSent() - start >= kSent;
    };
    Start(o);
    host_->onPump = [this, &start] {
      if (start >= 0) WaitUntil([&] { return sim_->BytesSent() - start >= kSent; });
    };
  };
  std::vector<float> clean;
  {
    begin(1, 0);
    CRun r(control_);
    it(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    clean.assign(r.m_y, r.m_y + r.m_iNN);
  }
  // Seeds whose one loss in the run's readings falls among its last 40 readings, and one more in
  // the 40 readings after them (a tail of 79 bytes).
  for (unsigned seed : {36u, 140u}) {
    SCOPED_TRACE(seed);
    host_->onPump = nullptr;
    Restart();
    begin(seed, 0.002);
    CRun r(control_);
    it(r);
    r.Run(nullptr);
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    EXPECT_GT(r.m_iNN, 160);
    EXPECT_LT(r.m_iNN, 200);
    int wrong = 0;
    for (std::int32_t k = 0; k < r.m_iNN && k < static_cast<std::int32_t>(clean.size()); ++k)
      wrong += !(std::fabs(r.m_y[k] - clean[k]) <= 0.01f * std::fabs(clean[k]) + 1e-9f);
    EXPECT_EQ(wrong, 0) << r.m_iNN << " points kept; " << LinkFaultText();
  }
  host_->onPump = nullptr;
}

}  // namespace
