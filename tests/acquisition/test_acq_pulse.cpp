// Pulse, staircase and square wave voltammetry against the simulated instrument,
// with one channel and with a second working electrode on channel 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "acquisition/acquisition.h"
#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Cottrell current of the simulated solution (A, reductions negative) t s after a step
// to a potential where every O arriving is reduced.
double Cottrell(double t) { return -96485.332 * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI / t); }

// The second electrode as a dialog would set it: the dispatcher clears these options
// (this instrument series runs one working electrode), so the entry sets them again.
struct Electrode2 {
  int scan = 0;         // Electrode 2 "Scan"
  float potential = 0;  // E2 (V)
  int range = 4;        // channel 2's range: 10^-range A/V (sent as its sensitivity index, range - 1)
} g_e2;

template <void (*Loop)(CRun&, platform::DrawContext*)>
void WithElectrode2(CRun& r, platform::DrawContext* dc) {
  r.m_e2On = 1, r.m_e2Scan = g_e2.scan, r.m_twoChannelData = 1;
  r.SetSensitivity2(g_e2.range - 1);
  r.SetE2(g_e2.potential);
  Loop(r, dc);
}

// The loop table of a run: the program's, or with the second electrode.
void EnterLoops(bool electrode2) {
  RegisterAcquisitionLoops();
  if (!electrode2) return;
  CRun::RegisterLoop(2, &WithElectrode2<acq::RunStaircaseDual>);
  CRun::RegisterLoop(6, &WithElectrode2<acq::RunPulseVoltDual>);
  CRun::RegisterLoop(7, &WithElectrode2<acq::RunPulseVoltDual>);
  CRun::RegisterLoop(8, &WithElectrode2<acq::RunSquareWaveDual>);
}

RunLoopFn LoopOf(int technique, bool dual) {
  switch (technique) {
    case 2: return dual ? &acq::RunStaircaseDual : &acq::RunStaircase;
    case 8: return dual ? &acq::RunSquareWaveDual : &acq::RunSquareWave;
    default: return dual ? &acq::RunPulseVoltDual : &acq::RunPulseVolt;
  }
}

// Calls a loop as the dispatcher does after its set-up, without the set-up's waits:
// potentials at Init E, channel 1 on 1 uA/V, channel 2 on 100 uA/V with the second
// electrode at 0 V.
void CallLoop(CRun& r, bool dual) {
  r.m_smdeDrops = 0;
  r.SetPotentials(r.m_initE, 0);
  r.SetGains(0, 0, 0);
  r.SetSensitivity(6), r.m_sensScale = 1e-6f;
  r.SetSensitivity2(3), r.m_sensScale2 = 1e-4f;  // index 3: 1e-4 A/V
  r.SetE2(0);
  LoopOf(r.m_technique, dual)(r, nullptr);
}

int Count(const std::vector<std::uint8_t>& bytes, std::size_t from, std::uint8_t b) {
  return static_cast<int>(std::count(bytes.begin() + static_cast<long>(from), bytes.end(), b));
}

int Peak(const float* y, int n) {
  int peak = 0;
  for (int k = 0; k < n; ++k) peak = std::fabs(y[k]) > std::fabs(y[peak]) ? k : peak;
  return peak;
}

class PulseTest : public AcqTest {
 protected:
  void TearDown() override {
    g_e2 = Electrode2{};
    AcqTest::TearDown();
  }
  // A scan from 0.5 V down to finalE by 4 mV over the couple at 0.25 V.
  static void Voltammetry(CRun& r, int technique, float finalE = 0.0f) {
    Common(r, technique);
    r.m_initE = 0.5f, r.m_finalE = finalE, r.m_incrE = 0.004f, r.m_amplitude = technique == 8 ? 0.025f : 0.01f;
    r.m_pulseWidth = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f, r.m_freq = 25, r.m_segments = 1;
    r.m_sensitivity2 = static_cast<float>(std::pow(10.0, -g_e2.range));
  }
  // The words of the last packet of a code (block word i + 1 at i).
  std::vector<std::uint16_t> Block(int code) const {
    auto p = sim_->Packets();
    for (auto it = p.rbegin(); it != p.rend(); ++it)
      if (it->code == code) return it->words;
    return {};
  }
};

// Each two-channel loop runs to its end: its points, its hand-back layout, its
// retrieve values and status line; channel 1 still shows the couple, channel 2 the
// second electrode held at E2.
TEST_F(PulseTest, DualLoopsRunToTheirEndWithBothCurves) {
  struct Case {
    const char* name;
    int technique, segments, scan;
    float e2;
    int points, curves, retrieve;
  } cases[] = {
      {"DPV", 6, 1, 0, 0.0f, 125, 2, 3},
      {"NPV", 7, 1, 0, 0.0f, 125, 2, 3},
      {"NPV, E2 at 0.5 V", 7, 1, 0, 0.5f, 125, 2, 3},
      {"SCV", 2, 2, 0, 0.0f, 250, 2, 3},
      {"SWV, mean", 8, 1, 0, 0.0f, 125, 6, 7},
      {"SWV, difference", 8, 1, 1, 0.0f, 125, 6, 7},
  };
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_e2.scan = c.scan, g_e2.potential = c.e2;
    EnterLoops(true);
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    Voltammetry(r, c.technique);
    r.m_segments = static_cast<float>(c.segments);
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    ASSERT_EQ(n, c.points);
    for (int j = 1; j < c.curves; ++j)
      for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[j * n + k], r.m_x[k]) << j << " " << k;
    const float* y2 = r.m_y + (c.curves / 2) * n;  // channel 2's value
    // Retrieve values per point and the last status line.
    auto v = Retrieved();
    ASSERT_EQ(v.size(), static_cast<std::size_t>(n * c.retrieve));
    const float* last = &v[static_cast<std::size_t>((n - 1) * c.retrieve)];
    EXPECT_EQ(last[1], r.m_y[n - 1]);
    EXPECT_EQ(last[c.retrieve == 3 ? 2 : 4], y2[n - 1]);
    std::string status;
    for (const auto& op : dc.Ops())
      if (op.kind == platform::DrawOp::Kind::Text && op.points[0] == platform::Point{100, r.m_statusY1}) status = op.text;
    EXPECT_EQ(status, platform::Format("E = %+.3fV  i1 = %+.3eA  i2 = %+.3eA  ", last[0], last[1], y2[n - 1]));
    if (c.technique == 2) {
      // Down to Final E and back.
      EXPECT_FLOAT_EQ(r.m_x[0], 0.5f);
      EXPECT_NEAR(r.m_x[124], 0.004f, 1e-5);
      EXPECT_NEAR(r.m_x[125], 0.0f, 1e-5);
      EXPECT_NEAR(r.m_x[249], 0.496f, 1e-4);
    } else if (c.technique == 7) {
      EXPECT_NEAR(r.m_y[n - 1], Cottrell(0.05), 0.1 * -Cottrell(0.05));  // the 50 ms pulse to 0 V
    } else {
      EXPECT_NEAR(r.m_x[Peak(r.m_y, n)], 0.25, 0.012);
    }
    if (c.curves == 6) {
      for (int k = 0; k < n; ++k) {
        ASSERT_FLOAT_EQ(r.m_y[k], r.m_y[n + k] - r.m_y[2 * n + k]) << k;
        const float f2 = r.m_y[4 * n + k], b2 = r.m_y[5 * n + k];
        ASSERT_FLOAT_EQ(y2[k], c.scan ? f2 - b2 : (f2 + b2) / 2) << k;
      }
      // Forward and reverse half periods of 20 ms, channel 2 read in each.
      for (int k : {30, 80, 124}) {
        EXPECT_NEAR(r.m_y[4 * n + k], Cottrell((2 * k + 1) * 0.02), 0.05 * -Cottrell((2 * k + 1) * 0.02)) << k;
        EXPECT_NEAR(r.m_y[5 * n + k], Cottrell((2 * k + 2) * 0.02), 0.05 * -Cottrell((2 * k + 2) * 0.02)) << k;
      }
      continue;
    }
    for (int k : {30, 80, 124}) {
      double expected;
      if (c.e2 > 0.4f) expected = 0;  // nothing is reduced at 0.5 V
      else if (c.technique == 6) expected = Cottrell((k + 1) * 0.2) - Cottrell(k * 0.2 + 0.15);  // pulse less base
      else expected = Cottrell((k + 1) * 0.2);
      EXPECT_NEAR(y2[k], expected, 0.05 * std::fabs(expected) + 1e-7) << k;
    }
  }
}

// A reduction gives a peak of the sign of the reduction currents of the other
// techniques (cathodic positive here): differential pulse whichever way its pulse
// goes, with the height of a reversible couple's differential pulse peak,
// nFAC sqrt(D / (pi tp)) (1 - s) / (1 + s), s = exp(nF dE / 2RT), dE the pulse step
// (negative when the pulse goes down with the scan).
TEST_F(PulseTest, ReductionPeaksArePositiveWithCathodicPositive) {
  struct Case {
    const char* name;
    int technique;
    float amplitude;
    double step;  // the pulse step of differential pulse (V); 0: no height checked
    bool electrode2;
  } cases[] = {
      {"DPV, 50 mV", 6, 0.05f, -0.05, false},
      {"DPV, 10 mV", 6, 0.01f, -0.01, false},
      {"DPV, pulse against the scan", 6, -0.05f, 0.05, false},
      {"DPV, second electrode on", 6, 0.01f, -0.01, true},
      {"DNPV", 22, 0.05f, 0, false},
      {"SWV", 8, 0.025f, 0, false},
  };
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnterLoops(c.electrode2);
    CRun r(control_);
    Voltammetry(r, c.technique);
    r.m_amplitude = c.amplitude;
    r.m_pulseWidth2 = 0.05f;
    r.m_sensIndex = 3, r.m_sensitivity = 1e-4f;
    r.m_cathodicPositive = 1;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 125);
    const int peak = Peak(r.m_y, r.m_iNN);
    EXPECT_GT(r.m_y[peak], 0.0f);
    if (c.step == 0) continue;
    // The peak lies half the pulse step past the formal potential, on the base potential.
    EXPECT_NEAR(r.m_x[peak], 0.25 - c.step / 2, 0.012);
    const double s = std::exp(96485.332 * c.step / (2 * 8.314462 * 298.15));
    const double height = 96485.332 * 0.0707 * 1e-6 * std::sqrt(1e-5 / (M_PI * 0.05)) * (1 - s) / (1 + s);
    EXPECT_NEAR(r.m_y[peak], std::fabs(height), 0.2 * std::fabs(height));
  }
}

// A stop mid-run keeps the points read so far, laid out as at the end of a run.
TEST_F(PulseTest, DualStopKeepsThePointsOfEveryCurve) {
  struct Case { int technique, curves, retrieve; } cases[] = {{7, 2, 3}, {2, 2, 3}, {8, 6, 7}};
  Start(HeldForStop(20.0));  // few readings after the Stop, whatever the load
  EnterLoops(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    CRun r(control_);
    Voltammetry(r, c.technique);
    const std::size_t before = sim_->ControlBytes().size();
    host_->onPump = [&] {
      if (r.m_iNN >= 20) AskStop();
    };
    EXPECT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    ClearStop();
    EXPECT_EQ(r.m_abortState, 1);
    const int n = r.m_iNN;
    ASSERT_GE(n, 20);
    ASSERT_LT(n, 100);
    EXPECT_EQ(Count(sim_->ControlBytes(), before, wire::kStopByte), 2);
    EXPECT_EQ(Retrieved().size(), static_cast<std::size_t>(n * c.retrieve));
    for (int j = 1; j < c.curves; ++j)
      for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[j * n + k], r.m_x[k]);
    const int ch2 = c.curves == 6 ? 4 * n : n;  // channel 2's (forward) currents
    const double t = c.curves == 6 ? 21 * 0.02 : 11 * 0.2;
    EXPECT_NEAR(r.m_y[ch2 + 10], Cottrell(t), 0.05 * -Cottrell(t));
    if (c.curves == 6) {
      EXPECT_FLOAT_EQ(r.m_y[3 * n + 10], (r.m_y[4 * n + 10] + r.m_y[5 * n + 10]) / 2);
    }
  }
}

// A link cut inside a reading of a square wave run (a value that came in part): the points read
// before it are kept (the bytes before the cut came in order; the reading it cut was never
// stored), and the three curves are laid out with them, each difference the forward less the
// reverse current of its own step.
TEST_F(PulseTest, SquareWaveCutInsideAReadingLaysOutTheCurvesItKeeps) {
  qevsim::Options o{20.0};
  o.hangupAfterCommand = wire::kStartSquareWave, o.hangupAfterBytes = 401;
  Start(o);
  EnterLoops(false);
  CRun r(control_);
  Voltammetry(r, 8);
  r.Run(nullptr);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  EXPECT_FALSE(r.Outcome().DataFault());
  const int n = r.m_iNN;
  ASSERT_GT(n, 10);
  ASSERT_LT(n, 100);
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(r.m_x[n + k], r.m_x[k]) << k;
    ASSERT_EQ(r.m_x[2 * n + k], r.m_x[k]) << k;
    ASSERT_FLOAT_EQ(r.m_y[k], r.m_y[n + k] - r.m_y[2 * n + k]) << k;
  }
}

// Overflow on both channels: each loop's texts at (100, overflow row) and (5100,
// overflow row) at every overflowing point, one beep per channel.
TEST_F(PulseTest, OverflowTextsOfBothChannels) {
  struct Case { int technique; const char* ch1; const char* ch2; } cases[] = {
      {6, "Ch 1 Overflow!", "Ch 2 Overflow!"},
      {7, "CH 1 Overflow!", "CH 2 Overflow!"},
      {2, "Overflow!", "CH 2 Overflow!"},
      {8, "Ch 1 Overflow!", "Ch 2 Overflow!"},
  };
  Start({200.0});
  g_e2.range = 9;  // 1 nA/V on channel 2: the second electrode's current saturates it
  EnterLoops(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    Voltammetry(r, c.technique);
    r.m_initE = 0.24f, r.m_finalE = 0.2f;  // on the wave
    r.m_sensIndex = 8, r.m_sensitivity = 1e-9f;  // and channel 1 with the cell's current
    const std::size_t beeps = host_->beeps.size();
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 10);
    int one = 0, two = 0;
    for (const auto& op : dc.Ops()) {
      if (op.kind != platform::DrawOp::Kind::Text || op.points[0].y != r.m_statusY2) continue;
      if (op.points[0].x == 100) {
        EXPECT_EQ(op.text, c.ch1);
        ++one;
      }
      if (op.points[0].x == 5100) {
        EXPECT_EQ(op.text, c.ch2);
        ++two;
      }
    }
    EXPECT_EQ(one, 10);
    EXPECT_EQ(two, 10);
    EXPECT_EQ(host_->beeps.size() - beeps, 2u);
  }
}

// Data modes, sample counts and averaging words at the edges of each loop's rules;
// every run reads all its points in the widths chosen.
TEST_F(PulseTest, DataModesAtTheEdgesOfTheRules) {
  struct Case {
    const char* name;
    int technique;
    bool dual;
    float sampleWidth, period, pulseWidth, freq;
    int code, mode, count, shift;
  } cases[] = {
      {"DPV 255 samples", 6, false, 255 * 2e-6f, 0.2f, 0.05f, 0, 19, 3, 255, 0},
      {"DPV 255.5 samples", 6, false, 255.5f * 2e-6f, 0.2f, 0.05f, 0, 19, 4, 255, 0},
      {"DPV dual 255.98 samples", 6, true, 255.98f * 2e-6f, 0.2f, 0.05f, 0, 19, 23, 255, 0},
      {"DPV dual 255.995 samples", 6, true, 255.995f * 2e-6f, 0.2f, 0.05f, 0, 19, 24, 255, 0},
      {"NPV dual 70000 samples", 7, true, 0.14f, 0.3f, 0.15f, 0, 19, 25, 70000 - 65536, 1},
      {"SCV 255.5 samples", 2, false, 255.5f * 2e-6f, 0.2f, 0, 0, 20, 4, 255, 0},
      {"SCV dual 255 samples each", 2, true, 510 * 2e-6f, 0.2f, 0, 0, 20, 23, 255, 0},
      {"SCV kept", 2, false, 0.009f, 0.01f, 0, 0, 20, 1, 4096, 12},
      {"SCV dual kept, count capped", 2, true, 0.009f, 0.01f, 0, 0, 20, 21, 256, 8},
      {"SWV 200.001 Hz streamed", 8, false, 0, 0, 0, 200.001f, 22, 4, 624, 0},
      {"SWV 10000.001 Hz", 8, false, 0, 0, 0, 10000.001f, 22, 1, 8, 3},
      {"SWV dual 1000 Hz", 8, true, 0, 0, 0, 1000, 22, 21, 64, 6},
      {"SWV dual 20000 Hz", 8, true, 0, 0, 0, 20000, 22, 20, 1, 0},
  };
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    Voltammetry(r, c.technique, 0.46f);
    if (c.sampleWidth > 0) r.m_sampleWidth = c.sampleWidth, r.m_period = c.period, r.m_pulseWidth = c.pulseWidth;
    if (c.freq > 0) r.m_freq = c.freq;
    CallLoop(r, c.dual);
    auto w = Block(c.code);
    ASSERT_EQ(w.size(), 37u);
    EXPECT_EQ(w[19], c.mode);
    EXPECT_EQ(w[21], c.count);
    EXPECT_EQ(w[22], c.shift);
    ASSERT_EQ(r.m_iNN, 10);
    // Readings divided by their sample counts stay within the converters' full scale
    // (10 V on 1 uA/V and on 100 uA/V); a square-wave difference within twice that.
    const int curves = c.technique == 8 ? (c.dual ? 6 : 3) : (c.dual ? 2 : 1);
    for (int j = 0; j < curves; ++j) {
      const float scale = j >= (curves + 1) / 2 && c.dual ? 1.0001e-3f : 1.0001e-5f;
      const bool difference = c.technique == 8 && j % 3 == 0;
      for (int k = 0; k < 10; ++k) ASSERT_LE(std::fabs(r.m_y[j * 10 + k]), difference ? 2 * scale : scale) << j << " " << k;
    }
    if (c.dual && c.technique != 6) {
      const float ch2 = r.m_y[(c.technique == 8 ? 4 : 1) * 10 + 9];
      EXPECT_LT(ch2, -1e-7f);  // the second electrode reduces at 0 V
    }
  }
}

// Square wave at 115200 baud: 1000 Hz streams; a quarter period of 255.5 converter
// periods gives four-byte sums of 255 samples; 2400.006 Hz stays below the limit.
TEST_F(PulseTest, SquareWaveModesAtTheFastPortSpeed) {
  struct Case { float freq; bool dual; int mode, count; } cases[] = {
      {1000, false, 3, 125}, {1.0f / (4 * 255.5f * 2e-6f), true, 24, 255}, {2400.006f, true, 23, 52}};
  Start({200.0}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    CRun r(control_);
    Voltammetry(r, 8, 0.46f);
    r.m_freq = c.freq;
    CallLoop(r, c.dual);
    auto w = Block(22);
    ASSERT_EQ(w.size(), 37u);
    EXPECT_EQ(w[19], c.mode);
    EXPECT_EQ(w[21], c.count);
    EXPECT_EQ(w[22], 0);
    EXPECT_EQ(r.m_iNN, 10);
  }
}

// The point counts: the square wave's six curves hold it to N/6, the two-channel
// pulse loop to N/2, the two-channel staircase reports every k-th step to fit N/2,
// the one-channel staircase to fit 65535 points.
TEST_F(PulseTest, PointCountsFitTheCurvesInTheArrays) {
  Start({200.0});
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 60;
  struct Case { int technique, points, multiple; float si; } cases[] = {
      {8, 10, 1, -0.004f}, {6, 30, 1, -0.004f}, {2, 25, 5, 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    CRun r(control_);
    Voltammetry(r, c.technique);
    CallLoop(r, true);
    EXPECT_EQ(r.m_iNN, c.points);
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    if (c.technique == 2) {
      auto w = Block(20);
      EXPECT_EQ(w[17], c.multiple);
      EXPECT_EQ(w[18], c.points);
      EXPECT_NEAR(r.m_x[c.points - 1], 0.02f, 1e-5);  // the last reported step
    }
    const int curves = c.technique == 8 ? 6 : 2;
    for (int j = 1; j < curves; ++j) EXPECT_EQ(r.m_x[j * c.points], r.m_x[0]);
  }
  g_maxPoints = kept;
  // 200,000 steps: one channel reports every 4th, two channels every 2nd (half the
  // arrays); seen in the start block, the run then stopped.
  struct Long { bool dual; int multiple; } longs[] = {{false, 4}, {true, 2}};
  for (const Long& c : longs) {
    SCOPED_TRACE(c.dual);
    CRun r(control_);
    Voltammetry(r, 2);
    r.m_initE = 1.0f, r.m_finalE = -1.0f, r.m_incrE = 1e-5f;
    const std::size_t before = sim_->Packets().size();
    host_->onPump = [&] {
      auto p = sim_->Packets();
      for (std::size_t k = before; k < p.size(); ++k)
        if (p[k].code == 20) control_.stopRequested = 1;
    };
    CallLoop(r, c.dual);
    host_->onPump = nullptr;
    control_.ClearRequests();
    EXPECT_EQ(r.m_abortState, 1);
    auto w = Block(20);
    ASSERT_EQ(w.size(), 37u);
    EXPECT_EQ(w[17], c.multiple);
    EXPECT_NEAR(w[15] + 65536L * w[16], 200000 / c.multiple, 1);
    EXPECT_FLOAT_EQ(r.m_si, static_cast<float>(c.multiple) * 1e-5f);
  }
}

// Which loops poll the stop (and so the pause) between points: every two-channel
// loop; the one-channel staircase only where the instrument keeps the points; the
// one-channel square wave only where it streams them; pulse at every point.
TEST_F(PulseTest, PauseActsWhereTheLoopPollsBetweenPoints) {
  struct Case {
    const char* name;
    int technique;
    bool dual;
    float period, sampleWidth, freq;
    bool polled;
  } cases[] = {
      {"SCV streamed", 2, false, 0.2f, 0.0167f, 0, false},
      {"SCV kept", 2, false, 0.01f, 0.009f, 0, true},
      {"SCV dual streamed", 2, true, 0.2f, 0.0167f, 0, true},
      {"SWV streamed", 8, false, 0, 0, 25, true},
      {"SWV kept", 8, false, 0, 0, 1000, false},
      {"SWV dual kept", 8, true, 0, 0, 1000, true},
      {"DPV", 6, false, 0.2f, 0.0167f, 0, true},
  };
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    Voltammetry(r, c.technique);
    if (c.period > 0) r.m_period = c.period, r.m_sampleWidth = c.sampleWidth;
    if (c.freq > 0) r.m_freq = c.freq;
    const std::size_t seen = sim_->ControlBytes().size();
    int asked = 0;
    host_->onPump = [&] {
      if (!asked && r.m_iNN >= 5) asked = 1, control_.pauseRequested = 1;
      // Resume once the instrument has the pause byte (or after a while, so that a
      // lost byte cannot hold the test).
      if (asked && control_.pauseRequested && ++asked > 20 &&
          (Count(sim_->ControlBytes(), seen, wire::kPauseByte) > 0 || asked > 3000))
        control_.pauseRequested = 0;
    };
    CallLoop(r, c.dual);
    host_->onPump = nullptr;
    control_.ClearRequests();
    EXPECT_EQ(r.m_iNN, 125);
    auto b = sim_->ControlBytes();
    EXPECT_EQ(Count(b, seen, wire::kPauseByte), c.polled ? 1 : 0);
    EXPECT_EQ(Count(b, seen, wire::kResumeByte), c.polled ? 1 : 0);
  }
}

}  // namespace
