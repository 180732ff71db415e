// Segment-table programmes against the simulated instrument: sweep-step functions
// (streamed and kept segments, the auxiliary voltage, the stop), multi-potential
// steps and integrated pulsed amperometric detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "instrument/wire.h"
#include "platform/text.h"
#include "sim.h"

namespace {

constexpr double kF = 96485.332;
// i sqrt(t) of the simulated cell's diffusion-limited reduction (A s^1/2, negative).
const double kCottrell = -kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);
// Randles-Sevcik peak current of the simulated couple at v V/s (A).
double PeakCurrent(double v) { return 0.4463 * kF * 0.0707 * 1e-6 * std::sqrt(kF / 8.314462 / 298.15 * v * 1e-5); }

// Index of the largest value of the sign s (1 anodic, -1 cathodic) in [a, b).
int PeakAt(const float* y, int a, int b, int s) {
  int at = a;
  for (int k = a; k < b; ++k) at = s * y[k] > s * y[at] ? k : at;
  return at;
}

struct Segment {
  bool sweep;
  float a, b, c;  // sweep: Init E, Final E, rate; step: E, time
};

class SegmentsTest : public AcqTest {
 protected:
  // A sweep-step programme: sweep S.I. si (V), step S.I. ssi (s); segments in turn
  // (a sweep, then a step, ...), the rest empty.
  static void Ssf(CRun& r, std::initializer_list<Segment> segments, float si = 0.002f, float ssi = 0.01f) {
    Common(r, 27);
    r.m_initE = 0.5f, r.m_sampleInterval = si, r.m_runTime = ssi;
    for (int k = 0; k < 6; ++k) r.m_stepE2[k] = r.m_stepTime2[k] = r.m_stepE[k] = r.m_stepTime[k] = 0, r.m_stepRate[k] = 0.1f;
    int s = 0;
    for (const Segment& g : segments) {
      const int k = s / 2;
      if (g.sweep) r.m_stepE2[k] = g.a, r.m_stepTime2[k] = g.b, r.m_stepRate[k] = g.c;
      else r.m_stepE[k] = g.a, r.m_stepTime[k] = g.b;
      ++s;
    }
  }
};

// A streamed programme: a reduction sweep, a step at the foot of the wave, the
// sweep back, a step at 0.5 V. Each segment's points where the layout puts them,
// the end indices, the peaks of the couple, the Cottrell decay of the step.
TEST_F(SegmentsTest, SweepStepFunctionsStreamEverySegment) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Ssf(r, {{true, 0.5f, 0.0f, 0.1f}, {false, 0.0f, 0.5f}, {true, 0.0f, 0.5f, 0.3f}, {false, 0.5f, 0.2f}});
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int ends[12] = {250, 300, 550, 570, 570, 570, 570, 570, 570, 570, 570, 570};
  ASSERT_EQ(r.m_iNN, 570);
  for (int s = 0; s < 12; ++s) EXPECT_EQ(r.m_resultBlock[s], ends[s]) << s;
  const auto w = LastBlock(81);
  ASSERT_EQ(w.size(), 152u);
  EXPECT_EQ(w[48], 4);   // 0.1 V/s: 4-byte sums
  EXPECT_EQ(w[49], 4);   // a step of 0.01 s: (0.01 - 0.0024) / 2e-6 samples in 4 bytes
  EXPECT_EQ(w[50], 2);   // 0.3 V/s: averaged words
  EXPECT_EQ(w[61], 3800);
  EXPECT_EQ(w[72], 500);  // the sweeps' spans in mV
  EXPECT_EQ(w[73], 50);
  EXPECT_EQ(w[108], 0);  // sweep 1 runs negative, sweep 2 positive
  EXPECT_EQ(w[109], 1);
  EXPECT_NEAR(r.m_x[0], 0.498f, 1e-5);
  EXPECT_NEAR(r.m_x[249], 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(r.m_x[250], 0.01f);
  EXPECT_FLOAT_EQ(r.m_x[299], 0.5f);
  EXPECT_NEAR(r.m_x[300], 0.002f, 1e-5);
  EXPECT_FLOAT_EQ(r.m_x[569], 0.2f);
  const int lo = PeakAt(r.m_y, 0, 250, -1);
  EXPECT_NEAR(r.m_x[lo], 0.2215, 0.012);
  EXPECT_NEAR(r.m_y[lo], -PeakCurrent(0.1), 0.1 * PeakCurrent(0.1));
  const int hi = PeakAt(r.m_y, 300, 550, 1);
  EXPECT_NEAR(r.m_x[hi], 0.28, 0.02);
  EXPECT_GT(r.m_y[hi], 0.0f);
  // The step at 0 V: the depletion the sweep began goes on.
  EXPECT_LT(r.m_y[260], 0.0f);
  EXPECT_LT(std::fabs(r.m_y[299]), std::fabs(r.m_y[260]));
  // Retrieve file: the twelve point counts, then E and i (t and i) per point.
  const std::vector<float> v = Retrieved();
  ASSERT_EQ(v.size(), 12u + 2 * 570);
  std::int32_t first;
  std::memcpy(&first, &v[0], 4);
  EXPECT_EQ(first, 250);
  EXPECT_EQ(v[12 + 2 * 569 + 1], r.m_y[569]);
}

// The points of each segment of a sweep-step run, as the layout leaves them (its end indices).
std::vector<std::vector<float>> SegmentPoints(const CRun& r) {
  std::vector<std::vector<float>> out(12);
  for (int s = 0, from = 0; s < 12; from = std::min(r.m_resultBlock[s], r.m_iNN), ++s)
    out[static_cast<std::size_t>(s)].assign(r.m_y + from,
                                            r.m_y + std::max(from, std::min(r.m_resultBlock[s], r.m_iNN)));
  return out;
}

// A byte lost in a streamed segment frames its later readings from the wrong bytes (words that
// still look like currents), and the segments after it; a byte lost among the words of the kept
// segments, sent by count after the run, shows only at their end. A run that says "Link failed."
// keeps of each segment only points the clean run has; one that says nothing keeps every point as
// it has them. (Before, the loop closed its segments up without the outcome's cut, and a segment
// read from the wrong bytes up to the next one's was kept: 150 to 190 points.)
TEST_F(SegmentsTest, ALostByteKeepsNoPointReadFromTheWrongBytes) {
  struct Case {
    const char* name;
    void (*set)(CRun&);
    std::vector<unsigned> seeds;
  } cases[] = {
      // (Seed 4 loses two bytes close together in the sweep, each where the word's two bytes
      // differ little: the framing does not see the stretch between them, and the readings after
      // it are one reading late; the leap of the reading that held the first loss places it.)
      {"streamed",
       [](CRun& r) {
         Ssf(r, {{true, 0.5f, 0.0f, 0.5f}, {false, 0.0f, 0.5f}});
       },
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"kept",
       [](CRun& r) {
         Ssf(r, {{true, 0.5f, 0.0f, 1.0f}, {false, 0.0f, 0.2f}, {true, 0.0f, 0.5f, 1.0f}});
       },
       {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> clean;
    {
      Restart();
      StartQuiet(100);
      CRun r(control_);
      c.set(r);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      clean = SegmentPoints(r);
    }
    int said = 0;
    for (unsigned seed : c.seeds) {
      SCOPED_TRACE(seed);
      RestartLosingBytes(100.0, 0.002, seed);
      CRun r(control_);
      c.set(r);
      r.Run(nullptr);
      said += host_->LastBoxText() == "Link failed.";
      const auto kept = SegmentPoints(r);
      for (std::size_t s = 0; s < 12; ++s) {
        ASSERT_LE(kept[s].size(), clean[s].size()) << s;
        int wrong = 0;
        for (std::size_t k = 0; k < kept[s].size(); ++k)
          wrong += !(std::fabs(kept[s][k] - clean[s][k]) <= 1e-3f * std::fabs(clean[s][k]) + 1e-12f);
        EXPECT_EQ(wrong, 0) << "segment " << s + 1 << ": " << kept[s].size() << " points kept; " << LinkFaultText();
      }
    }
    EXPECT_GE(said, 1);
  }
}

// At 1e-6 A/V the sweep into the wave reaches the converter's rail, and there every reading reads
// alike however it is framed, through the step held after it. A byte lost a few readings before the
// rail leaves those readings framed from the wrong bytes, in range and too few for the framing to see;
// only the programme's count shows the loss: the step's last reading never comes whole. The
// instrument answers the link check made then, so the run fails saying that bytes were lost and keeps
// none of the misframed points (before, it was taken for a silence that kept every point, two of them
// misframed). A stall at the same byte keeps every whole point, the check unanswered.
TEST_F(SegmentsTest, ALossHiddenByTheRailIsFoundByTheProgrammesCount) {
  auto load = [](CRun& r) {
    Ssf(r, {{true, 0.5f, 0.0f, 0.5f}, {false, 0.0f, 0.5f}});
    r.m_sensIndex = 5, r.m_sensitivity = 1e-6f;
  };
  std::vector<float> clean;
  {
    StartQuiet(100);
    CRun r(control_);
    load(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 300);
    clean.assign(r.m_y, r.m_y + r.m_iNN);
    // The sweep streams two averaged words a point (one per millivolt of its 2 mV points).
    ASSERT_EQ(LastBlock(81).at(48), 2);
  }
  // The sweep's first point at the rail, where it stays to its end.
  int rail = 249;
  while (rail > 0 && clean[static_cast<std::size_t>(rail - 1)] == clean[249]) --rail;
  ASSERT_GT(rail, 10);
  ASSERT_LT(rail, 240);
  // The high byte of the first reading two points before the rail.
  const long at = 4L * (rail - 2) + 1;
  for (const bool stall : {false, true}) {
    SCOPED_TRACE(stall ? "a stall" : "a lost byte");
    Restart();
    qevsim::Options o{100.0};
    o.noise = 0;
    if (stall) o.stallAfterCommand = wire::kStartSweepStep, o.stallAfterBytes = at;
    else o.loseAfterCommand = wire::kStartSweepStep, o.loseAfterBytes = {at};
    Start(o);
    CRun r(control_);
    load(r);
    r.Run(nullptr);
    const std::string said = LinkFaultText();
    EXPECT_EQ(host_->LastBoxText(), "Link failed.") << said;
    if (stall) {
      EXPECT_EQ(r.m_iNN, rail - 2) << said;
      EXPECT_NE(said.find(", nor an answer to a link check after it, within "), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find("answered a link check: bytes of its data were lost"), std::string::npos) << said;
      EXPECT_LE(r.m_iNN, rail - 2) << said;
    }
    for (std::int32_t k = 0; k < r.m_iNN; ++k)
      ASSERT_NEAR(r.m_y[k], clean[static_cast<std::size_t>(k)],
                  1e-3 * std::fabs(clean[static_cast<std::size_t>(k)]) + 1e-12)
          << "point " << k << ": " << said;
  }
}

// Kept segments: the fast sweeps stay in the instrument and come after the run, one
// word per point; the streamed step between them is read live. Nothing is lost to
// the purge, and the kept points start at the segment's start.
TEST_F(SegmentsTest, KeptSegmentsArriveAfterTheRun) {
  Start({100.0});
  CRun r(control_);
  Ssf(r, {{true, 0.5f, 0.0f, 1.0f}, {false, 0.0f, 0.2f}, {true, 0.0f, 0.5f, 1.0f}});
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const auto w = LastBlock(81);
  ASSERT_EQ(w.size(), 152u);
  EXPECT_EQ(w[48], 1);
  EXPECT_EQ(w[60], 6);  // the ladder at 1 V/s
  EXPECT_EQ(w[49], 4);
  EXPECT_EQ(w[50], 1);
  ASSERT_EQ(r.m_iNN, 520);
  EXPECT_EQ(r.m_resultBlock[0], 250);
  EXPECT_EQ(r.m_resultBlock[1], 270);
  EXPECT_EQ(r.m_resultBlock[2], 520);
  EXPECT_FLOAT_EQ(r.m_x[0], 0.5f);
  EXPECT_NEAR(r.m_x[249], 0.002f, 1e-5);
  EXPECT_NEAR(r.m_x[270], 0.0f, 1e-5);
  const int lo = PeakAt(r.m_y, 0, 250, -1);
  EXPECT_NEAR(r.m_x[lo], 0.22, 0.02);
  EXPECT_NEAR(r.m_y[lo], -PeakCurrent(1.0), 0.12 * PeakCurrent(1.0));
  const int hi = PeakAt(r.m_y, 270, 520, 1);
  EXPECT_GT(r.m_y[hi], 0.3 * PeakCurrent(1.0));
  // Only the streamed step reached the retrieve file.
  EXPECT_EQ(Retrieved().size(), 12u + 2 * 20);
}

// The auxiliary voltage: every point carries the potential beside the current, the
// voltages follow the currents at the end.
TEST_F(SegmentsTest, AuxiliaryVoltageFollowsTheCurrents) {
  Start({100.0});
  CRun r(control_);
  Ssf(r, {{true, 0.5f, 0.1f, 0.1f}, {false, 0.1f, 0.2f}});
  r.m_auxRecord = 1;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const auto w = LastBlock(81);
  EXPECT_EQ(w[48], 14);
  EXPECT_EQ(w[49], 14);
  EXPECT_EQ(w[61], 1600);  // (0.01 - 6 x 0.0006) / 2 / 2e-6
  EXPECT_EQ(w[115 + 35], 1);
  const int n = r.m_iNN;
  ASSERT_EQ(n, 220);
  for (int k = 0; k < 200; k += 17) EXPECT_NEAR(r.m_y[n + k], r.m_x[k], 0.0015) << k;
  for (int k = 200; k < 220; ++k) EXPECT_NEAR(r.m_y[n + k], 0.1f, 0.0015) << k;
  for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[n + k], r.m_x[k]);
}

// With the auxiliary signal the live plot has two panes, the currents left and the
// voltage right; each axis grows with its own signal, and every segment frames both.
TEST_F(SegmentsTest, AuxiliaryVoltageHasItsOwnPane) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Ssf(r, {{true, 0.5f, 0.1f, 0.1f}, {false, 0.1f, 0.2f}});
  r.m_auxRecord = 1;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  // The potential (up to 0.5 V) outgrew the voltage pane's first 10 uV; the currents
  // stay in microamperes.
  EXPECT_FLOAT_EQ(r.m_yRange2, 0.5f);
  EXPECT_FLOAT_EQ(r.m_plotAreaHalf[3], 0.5f);
  EXPECT_FLOAT_EQ(r.m_plotArea[3], r.m_yRange);
  EXPECT_LT(r.m_yRange, 1e-4f);
  // The sweep's panes over potential, the step's over time; the right pane titled by
  // the voltage from its first frame on.
  const std::vector<std::string> texts = dc.Texts();
  for (const char* title : {"Potential / V", "Time / sec", "Voltage / 1e-6V", "Voltage / V"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), title), texts.end()) << title;
}

// A repaint asked for in the middle of a segment, while a reading is awaited: the
// plot is drawn again as it was, both panes beside each other, nothing over the
// whole client.
TEST_F(SegmentsTest, RepaintKeepsBothPanes) {
  Start({100.0});
  PaneRecorder dc;
  dc.countLines = true;
  CRun r(control_);
  Ssf(r, {{true, 0.5f, 0.1f, 0.1f}, {false, 0.1f, 0.2f}});
  r.m_auxRecord = 1;
  int pumps = 0;
  host_->onPump = [&] {
    // Past the loop's own pump after a point: inside the waits for the next one's bytes.
    if (r.m_iNN >= 50 && ++pumps == 3) control_.redrawRequested = 1;
  };
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  host_->onPump = nullptr;
  ASSERT_GE(pumps, 3);
  EXPECT_EQ(control_.redrawRequested, 0);
  const LivePaneRect whole = r.PlotArea(), left = SideBySideRect(whole, 0), right = SideBySideRect(whole, 1);
  EXPECT_GT(dc.CountIn(left), 0);
  EXPECT_GT(dc.CountIn(right), 0);
  EXPECT_EQ(dc.CountIn(whole), 0);
}

// A stop during a streamed segment ends the programme: the later segments are not
// read, the kept ones before it never arrive and leave no gap; the end indices stay
// at the points kept.
TEST_F(SegmentsTest, StopEndsTheProgrammeWithoutGaps) {
  Start(HeldForStop(20.0));  // few readings after the Stop, whatever the load
  CRun r(control_);
  Ssf(r, {{true, 0.5f, 0.0f, 1.0f}, {false, 0.0f, 1.0f}, {true, 0.0f, 0.5f, 0.1f}});
  const std::size_t control = sim_->ControlBytes().size();
  host_->onPump = [&] {
    if (r.m_iNN >= 260) AskStop();
  };
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  host_->onPump = nullptr;
  ClearStop();
  EXPECT_EQ(StopBytesSince(control), 2);
  // The kept sweep's slot (250 points) closed up: the step's points come first.
  const int n = r.m_iNN;
  ASSERT_GE(n, 10);
  ASSERT_LT(n, 100);
  EXPECT_EQ(r.m_resultBlock[0], 0);
  for (int s = 1; s < 12; ++s) EXPECT_EQ(r.m_resultBlock[s], n) << s;
  for (int k = 0; k < n; ++k) ASSERT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.01f) << k;
  EXPECT_LT(r.m_y[n - 1], 0.0f);
}

// Timing of the segments, as tables: the sweep rates and the step intervals at
// both port speeds.
TEST_F(SegmentsTest, SegmentTimingRules) {
  struct Sweep { float rate; int fast; std::int32_t mode, count; } sweeps[] = {
      {0.2f, 0, 4, 250}, {0.3f, 0, 2, 6}, {0.6f, 0, 1, 7}, {0.6f, 1, 2, 6}, {20.0f, 0, 1, 2}, {60.0f, 0, 1, 99}};
  for (const Sweep& c : sweeps) {
    SCOPED_TRACE(c.rate);
    CRun r(control_);
    r.m_si = 0.002f, r.m_voltsPerCount = 0.0001f, r.m_avgCount = 99;
    r.m_maxScanRateLimit = c.fast ? 3.0006f : 0.5001f;
    acq::SetSweepSegmentTiming(r, c.rate);
    EXPECT_EQ(r.m_wDataMode, c.mode);
    EXPECT_EQ(r.m_avgCount, c.count);
    EXPECT_EQ(r.m_wStartA, 2);
    EXPECT_EQ(r.m_wStartC, 10);
  }
  struct Step { float interval; int fast, aux; std::int32_t mode, count, shift; } steps[] = {
      {0.001f, 0, 0, 1, 256, 8}, {0.01f, 0, 0, 4, 3800, 0}, {0.0022f, 0, 0, 3, 200, 0},
      {0.001f, 1, 0, 4, 300, 0}, {0.01f, 0, 1, 14, 1600, 0}};
  for (const Step& c : steps) {
    SCOPED_TRACE(c.interval);
    CRun r(control_);
    r.m_runTime = c.interval, r.m_auxRecord = c.aux, r.m_avgShift = 0;
    r.m_minInterval = c.fast ? 0.0001f : 0.0006f, r.m_minSampleTime = c.fast ? 0.0019999f / 6 : 0.0019999f;
    acq::SetStepTiming(r);
    EXPECT_EQ(r.m_wDataMode, c.mode);
    EXPECT_EQ(r.m_avgCount, c.count);
    EXPECT_EQ(r.m_avgShift, c.shift);
  }
}

// Multi-potential steps: the table repeated, one reading per interval, the
// currents of the cell; the instrument ends the run by itself.
TEST_F(SegmentsTest, MultiStepRepeatsTheTable) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 29);
  r.m_initE = 0.6f, r.m_sampleInterval = 0.002f, r.m_segments = 2;
  const float E[3] = {0.6f, 0.0f, 0.6f}, T[3] = {0.2f, 0.3f, 0.2f};
  std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
  const std::size_t control = sim_->ControlBytes().size();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 700);
  EXPECT_EQ(StopBytesSince(control), 0);
  const auto w = LastBlock(82);
  ASSERT_EQ(w.size(), 152u);
  EXPECT_EQ(w[72], 100);
  EXPECT_EQ(w[73], 150);
  EXPECT_EQ(w[74], 100);
  EXPECT_EQ(w[75], 0);
  EXPECT_EQ(w[96 + 3], 0);
  EXPECT_EQ(w[115 + 28], 2);  // cycles
  EXPECT_EQ(w[115 + 15], 700);
  for (int k = 0; k < 700; k += 50) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.002f);
  // The first step to 0 V follows Cottrell.
  for (int k : {120, 150, 249}) {
    const double t = (k + 1) * 0.002 - 0.2 - 0.001;
    EXPECT_NEAR(r.m_y[k], kCottrell / std::sqrt(t), 0.08 * -kCottrell / std::sqrt(t)) << k;
  }
  EXPECT_TRUE(std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind == platform::DrawOp::Kind::Text &&
           op.text == platform::Format("t = %+.3fs  i = %+.3eA  Q = %.4eC    ", r.m_x[699], r.m_y[699], r.m_charge);
  }));
}

// Multi-potential steps: set-up rules as a table; all steps empty is run error 17
// and keeps the present data.
TEST_F(SegmentsTest, MultiStepSetUpRules) {
  struct Case {
    const char* name;
    float interval, cycles;
    std::vector<float> times;
    float si;
    std::vector<int> points;
  } cases[] = {
      {"0.5 ms step empty, one of exactly the interval takes one sample", 0.001f, 1, {0.0005f, 0.001f, 0.01f}, 0.001f, {0, 1, 10}},
      {"600000 points doubled twice", 0.001f, 100, {1, 1, 1, 1, 1, 1}, 0.004f, {250, 250, 250, 250, 250, 250}},
  };
  Start({1000.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    Common(r, 29);
    r.m_sampleInterval = c.interval, r.m_segments = c.cycles;
    for (std::size_t j = 0; j < c.times.size(); ++j) r.m_stepTime[j] = c.times[j], r.m_stepE[j] = 0.6f;
    const std::size_t before = sim_->Packets().size();
    host_->onPump = [&] {
      if (LastBlock(82, before).size() == 152u) control_.stopRequested = 1;
    };
    r.Run(nullptr);
    host_->onPump = nullptr;
    control_.ClearRequests();
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    const auto w = LastBlock(82, before);
    ASSERT_EQ(w.size(), 152u);
    for (std::size_t j = 0; j < c.points.size(); ++j) EXPECT_EQ(w[72 + j], c.points[j]) << j;
  }
  CRun r(control_);
  Common(r, 29);
  r.m_sampleInterval = 0.01f, r.m_segments = 1;
  r.m_stepTime[0] = 0.005f;
  EXPECT_EQ(r.Run(nullptr), 0);
  EXPECT_EQ(host_->LastBoxText(), CRun::RunErrorText(17));
}

// The IPAD waveform: one integrated current per cycle, the mean of the cell's
// current over the window of samples (the scans and 10 ms either side), as a cell
// taken through the same waveform gives it; the window's counts and increments.
TEST_F(SegmentsTest, IpadIntegratesTheCellsCurrentOverItsWindow) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 33);
  const float E[6] = {0.6f, 0.0f, 0.6f, 0.6f, 0.8f, 0.6f}, T[6] = {0.2f, 0.2f, 0.2f, 0.1f, 0.05f, 0.05f};
  std::copy(E, E + 6, r.m_stepE), std::copy(T, T + 6, r.m_stepTime);
  r.m_segments = 5.5f;
  const std::size_t control = sim_->ControlBytes().size();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 5);
  EXPECT_EQ(StopBytesSince(control), 2);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(r.m_x[i], (i + 1) * 0.8f);
  const auto w = LastBlock(85);
  ASSERT_EQ(w.size(), 152u);
  EXPECT_EQ(w[72], 655);
  EXPECT_EQ(w[73], 13107);
  EXPECT_EQ(w[74], 13107);
  EXPECT_EQ(w[75], 655);
  EXPECT_EQ(w[115 + 15], 5);
  r.SetIncrementWords2(-0.6f / (0.2f / 1.5259e-5f));
  EXPECT_EQ(w[49], r.m_wEHigh);
  EXPECT_EQ(w[61], r.m_wELow);
  // The oracle: a fresh cell through five cycles of the waveform.
  qevsim::Cell cell;
  double mean = 0;
  for (int c = 0; c < 5; ++c) {
    double sum = 0, time = 0;
    auto hold = [&](double e, double t, bool window) {
      for (int k = 0; k < 20; ++k) {
        const double i = cell.Step(e, t / 20);
        if (window) sum += i * t / 20, time += t / 20;
      }
    };
    auto ramp = [&](double a, double b, double t) {
      for (int k = 0; k < 40; ++k) {
        const double i = cell.Step(a + (b - a) * (k + 0.5) / 40, t / 40);
        sum += i * t / 40, time += t / 40;
      }
    };
    hold(0.6, 0.19, false);
    hold(0.6, 0.01, true);
    ramp(0.6, 0.0, 0.2);
    ramp(0.0, 0.6, 0.2);
    hold(0.6, 0.01, true);
    hold(0.6, 0.09, false);
    hold(0.8, 0.05, false);
    hold(0.6, 0.05, false);
    mean = sum / time;
  }
  EXPECT_LT(r.m_y[4], 0.0f);
  EXPECT_NEAR(r.m_y[4], mean, 0.1 * std::fabs(mean));
  EXPECT_TRUE(std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind == platform::DrawOp::Kind::Text &&
           op.text == platform::Format("t = %+.3fs  i = %+.3eA  Q = %+.3eC ", r.m_x[4], r.m_y[4], r.m_charge);
  }));
}

// A byte lost from IPAD's records (per cycle the largest and the smallest converter code and the
// sum of the window's codes, 8 bytes) frames every later record from the wrong bytes, and many of
// them still look like currents (before, a run kept them until one came out beyond the converter's
// range, and dropped only the point read last: up to 31 wrong points here). A record whose mean
// lies outside its own extremes ends the run, and the points from where the records are no longer
// known to line up go. A run that says "Link failed." keeps only points of the clean run; one that
// says nothing keeps them all.
TEST_F(SegmentsTest, IpadKeepsNoCycleReadFromTheWrongBytes) {
  struct Case {
    const char* what;
    float E[6];
    std::vector<unsigned> seeds;
  } cases[] = {
      // (Before, seed 5 of the scan kept 199 points, 27 of them wrong: no value of its records left
      // the converter's range, and the run ended in the silence of its last record, which came short.)
      {"the potentials of the dialog's defaults", {0, 0, 0, 0, 0, 0}, {1, 8, 12}},
      {"a scan through the couple", {0.6f, 0.0f, 0.6f, 0.6f, 0.8f, 0.6f}, {5, 8, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = [&c](CRun& r) {
      Common(r, 33);
      std::copy(c.E, c.E + 6, r.m_stepE);
      std::fill(r.m_stepTime, r.m_stepTime + 6, 0.2f);
      r.m_segments = 200;
    };
    std::vector<float> clean;
    {
      Restart();
      StartQuiet(100);
      CRun r(control_);
      set(r);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      clean.assign(r.m_y, r.m_y + r.m_iNN);
    }
    int said = 0;
    for (unsigned seed : c.seeds) {
      SCOPED_TRACE(seed);
      RestartLosingBytes(100.0, 0.002, seed);
      CRun r(control_);
      set(r);
      r.Run(nullptr);
      int wrong = 0;
      for (std::int32_t k = 0; k < r.m_iNN; ++k)
        wrong += !(k < static_cast<std::int32_t>(clean.size()) &&
                   std::fabs(r.m_y[k] - clean[k]) <= 1e-4f * std::fabs(clean[k]) + 1e-12f);
      EXPECT_EQ(wrong, 0) << r.m_iNN << " points kept; " << LinkFaultText();
      if (host_->LastBoxText() == "Link failed.") ++said;
      else EXPECT_EQ(r.m_iNN, static_cast<std::int32_t>(clean.size()));
    }
    EXPECT_GE(said, 1);
  }
}

// IPAD's refusals before the run: more cycles than the arrays hold, potentials
// spanning more than 13.1 V; the present data stay. A current that saturates the
// converter shows the point and its extremes.
TEST_F(SegmentsTest, IpadRefusalsAndTheExtremes) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 64;
  Start({100.0});
  {
    CRun r(control_);
    Common(r, 33);
    r.m_segments = 65;
    EXPECT_EQ(r.Run(nullptr), 0);
    EXPECT_EQ(host_->LastBoxText(), CRun::RunErrorText(kRunErrorTooManyCycles));
    EXPECT_FALSE(Sent(85));
  }
  {
    CRun r(control_);
    Common(r, 33);
    r.m_segments = 5;
    r.m_stepE[1] = 7, r.m_stepE[4] = -6.5f;
    EXPECT_EQ(r.Run(nullptr), 0);
    EXPECT_EQ(host_->LastBoxText(), CRun::RunErrorText(18));
    EXPECT_FALSE(Sent(85));
  }
  g_maxPoints = kept;
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 33);
  const float E[6] = {0.6f, 0.0f, 0.6f, 0.6f, 0.8f, 0.6f}, T[6] = {0.2f, 0.2f, 0.2f, 0.1f, 0.05f, 0.05f};
  std::copy(E, E + 6, r.m_stepE), std::copy(T, T + 6, r.m_stepTime);
  r.m_segments = 2;
  r.m_sensIndex = 8, r.m_sensitivity = 1e-9f;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 2);
  EXPECT_TRUE(std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind == platform::DrawOp::Kind::Text && op.text.rfind("Point 2 Overflow!  Max=", 0) == 0;
  }));
}

}  // namespace

namespace {

// Waits in which the instrument sends nothing: the filters settling after filter code 8 (10 s), a
// sweep-step segment that the instrument keeps (its whole sweep, 10 s), the quiet time (20 s) and
// a pause. Each sleeps until the window has an event (a timer every 100 ms here, as repaints would
// come), handles it and sleeps again; the third event presses Stop, which ends the wait at once
// and the run with it. Counted on the fake clock and in pumps: the window was served while the
// wait lasted, and the wait woke for the events, not in between. The program's waits take no
// real time on the fake clock, so the instrument's clock stands still through each case (it
// would else run on into the next segment and send it while the program ends the run).
TEST_F(SegmentsTest, WaitsWithNothingToReadSleepUntilAnEventAndEndAtStop) {
  struct Case {
    const char* name;
    std::function<void(CRun&)> set;
    // The wait has begun, as the run's own state shows it (looked at on every pump).
    std::function<bool(const CRun&, const platform::RecordingContext&)> begun;
  };
  auto cv = [](CRun& r) {
    Common(r, 0);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.3f, r.m_segments = 2, r.m_scanRate = 0.1f;
    r.m_sampleInterval = 0.001f;
  };
  auto drew = [](const platform::RecordingContext& dc, const std::string& prefix) {
    for (const std::string& t : dc.Texts())
      if (t.rfind(prefix, 0) == 0) return true;
    return false;
  };
  const Case cases[] = {
      {"the filters settle after filter code 8",
       [&](CRun& r) {
         cv(r);
         CRun::s_selectGainsAndFilters = nullptr;  // the filters as given
         r.m_ieFilter = 8;
       },
       // The readings' scale is set right before the filters' wait.
       [](const CRun& r, const platform::RecordingContext&) { return r.m_sensScale != 0; }},
      {"a sweep-step segment that records nothing",
       [&](CRun& r) { Ssf(r, {{true, 3.0f, -3.0f, 0.6f}, {false, 0.0f, 0.5f}}); },
       [&](const CRun&, const platform::RecordingContext& dc) { return drew(dc, "Segment 1:  Sweep"); }},
      {"the quiet time",
       [&](CRun& r) {
         cv(r);
         r.m_quietTime = 20;
       },
       [&](const CRun&, const platform::RecordingContext& dc) { return drew(dc, "Quiet Time ="); }},
      {"a pause",
       [&](CRun& r) {
         cv(r);
         control_.pauseRequested = 1;  // taken at the first look, before the first point
       },
       // The instrument has been told to pause.
       [&](const CRun&, const platform::RecordingContext&) {
         const std::vector<std::uint8_t> c = sim_->ControlBytes();
         return std::find(c.begin(), c.end(), wire::kPauseByte) != c.end();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    qevsim::Options opt{100.0};
    opt.hold = [] { return true; };
    Start(opt);
    host_->fakeClock = true;
    host_->fakeNow = 1000;
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    c.set(r);
    int pumps = 0, events = 0, timer = 0;
    int pumpsAtBegin = 0, pumpsAtStop = 0;
    std::uint32_t begunAt = 0, stopAt = 0;
    host_->onPump = [&] {
      ++pumps;
      if (timer || !c.begun(r, dc)) return;
      begunAt = host_->fakeNow, pumpsAtBegin = pumps;
      timer = host_->SetTimer(100, [&] {
        if (++events < 3) return;
        control_.stopRequested = 1;
        stopAt = host_->fakeNow, pumpsAtStop = pumps;
        host_->KillTimer(timer);
      });
    };
    r.Run(&dc);
    const std::uint32_t endAt = host_->fakeNow;
    host_->onPump = nullptr;
    control_.ClearRequests();
    CRun::s_selectGainsAndFilters = SelectRunGainsAndFilters;
    ASSERT_NE(timer, 0);
    ASSERT_EQ(events, 3);
    EXPECT_EQ(r.m_abortState, 1);
    EXPECT_LT(stopAt - begunAt, 1000u);            // three events handled inside the wait
    EXPECT_LE(pumpsAtStop - pumpsAtBegin, 3 * 6);  // a few pumps for each event, not one a millisecond
    // Stop ended the wait and the run: its end (stop bytes, the bytes still coming read off, the
    // idle sequence) takes a second or so, where the wait had over 9 s left.
    EXPECT_LT(endAt - stopAt, 5000u);
  }
}

}  // namespace
