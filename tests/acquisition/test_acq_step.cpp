// Chronoamperometry with one and two channels and chronocoulometry (charge
// integrated by the program, or read from the instrument's integrator) against
// the simulated instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "platform/draw.h"
#include "service/test32d.h"
#include "streams_common.h"

namespace {

constexpr double kF = 96485.332;
// n F A C sqrt(D / pi) of the simulated couple (A s^0.5): the Cottrell current
// times sqrt(t); the Anson charge rises by twice it times sqrt(t).
const double kCottrell = kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);
const double kAnson = 2 * kCottrell;
// Double-layer charge of a 20 mV step (20 uF/cm2 on 0.0707 cm2), C.
constexpr double kLayer20mV = 20e-6 * 0.0707 * 0.02;

struct Fit {
  double slope = 0, intercept = 0, worst = 0;  // worst: largest residual
};

// y against sqrt(x) over the points with x >= from, least squares.
Fit SqrtFit(const CRun& r, float from) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int k = 0; k < r.m_iNN; ++k) {
    if (r.m_x[k] < from) continue;
    double x = std::sqrt(r.m_x[k]), y = r.m_y[k];
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  Fit f;
  f.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  f.intercept = (sy - f.slope * sx) / n;
  for (int k = 0; k < r.m_iNN; ++k)
    if (r.m_x[k] >= from)
      f.worst = std::max(f.worst, std::fabs(r.m_y[k] - (f.slope * std::sqrt(r.m_x[k]) + f.intercept)));
  return f;
}

qevsim::Packet LastPacket(const qevsim::Instrument& sim, int code) {
  auto packets = sim.Packets();
  for (auto it = packets.rbegin(); it != packets.rend(); ++it)
    if (it->code == code) return *it;
  return {};
}

// The loop of the run's technique alone.
void RunStepLoop(CRun& r, platform::DrawContext* dc) {
  if (r.m_technique == 5) acq::RunChronocoul(r, dc);
  else if (r.m_auxRecord) acq::RunChronoampDual(r, dc);
  else acq::RunChronoamp(r, dc);
}

// The second working electrode on, at 0 V on channel 2's range of 1e-5 A/V (index 4).
void WithElectrode2(CRun& r, platform::DrawContext* dc) {
  r.m_e2On = 1;
  r.m_twoChannelData = 1;
  r.SetE2(0.0f);
  r.SetSensitivity2(4);
  acq::RunChronoampDual(r, dc);
}

class StepTest : public AcqTest {
 protected:
  // Steps from 0.5 V to 0 V (and back, and so on): the couple (E0' 0.25 V, only
  // its oxidized form in the solution) is reduced at the diffusion limit at 0 V.
  static void Steps(CRun& r, int technique, float width, float segments, float interval) {
    Common(r, technique);
    r.m_sensIndex = 3, r.m_sensitivity = 1e-4f;
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_initPolarity = 0;
    r.m_pulseWidth = width, r.m_segments = segments, r.m_sampleInterval = interval;
    r.m_smdeDrops = 0, r.m_stopDelayMs = 0;
  }
};

// The interval rules, step widths and counts of the three loops, each stopped before
// its first reading (the dispatcher limits CA and CC to 65536 points; a second
// channel takes half of them).
TEST_F(StepTest, SampleIntervalRules) {
  Start(Held());
  struct Case {
    const char* what;
    int technique, sensIndex, aux;
    float interval, width, segments;
    float si;
    int perStep, steps;
  } cases[] = {
      {"zero becomes 1 us", 4, 3, 0, 0.0f, 0.01f, 3, 1e-6f, 10000, 3},
      {"below 1 us becomes 1 us", 4, 3, 0, 5e-7f, 0.01f, 3, 1e-6f, 10000, 3},
      {"whole microseconds", 4, 3, 0, 3.3e-5f, 0.1f, 3, 3.3e-5f, 3030, 3},
      {"tens of microseconds", 4, 3, 0, 2.345e-4f, 1.0f, 3, 2.4e-4f, 4166, 3},
      {"tenths of milliseconds", 4, 3, 0, 0.0051234f, 1.0f, 3, 0.0052f, 192, 3},
      {"above 10 ms unchanged", 4, 3, 0, 0.05f, 1.0f, 3, 0.05f, 20, 3},
      {"100 points per step for one step", 4, 3, 0, 0.1f, 1.0f, 1, 0.01f, 100, 1},
      {"5 points per step", 4, 3, 0, 0.5f, 1.0f, 3, 0.2f, 5, 3},
      {"65500 points per step", 4, 3, 0, 1e-6f, 10.0f, 1, 2e-4f, 50000, 1},
      {"65536 points per run", 4, 3, 0, 1e-5f, 0.5f, 2, 2e-5f, 25000, 2},
      {"half the points with two channels", 4, 3, 1, 1e-5f, 0.5f, 2, 4e-5f, 12500, 2},
      {"charge by the program: 100 per step", 5, 3, 0, 0.1f, 1.0f, 1, 0.01f, 100, 1},
      {"integrator: no 100 per step rule", 5, 12, 0, 0.1f, 1.0f, 1, 0.1f, 10, 1},
      {"integrator kept: half the points", 5, 12, 0, 1e-5f, 0.5f, 2, 4e-5f, 12500, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRun r(control_);
    Steps(r, c.technique, c.width, c.segments, c.interval);
    r.m_sensIndex = c.sensIndex, r.m_auxRecord = c.aux;
    r.m_maxPoints = std::min(r.m_maxPoints, 65536);  // as the dispatcher leaves it for CA and CC
    StopOnceStarted();
    RunStepLoop(r, nullptr);
    host_->onPump = nullptr;
    control_.ClearRequests();
    EXPECT_NEAR(r.m_si, c.si, c.si * 1e-4);
    EXPECT_EQ(r.m_wStartA, c.perStep);
    EXPECT_FLOAT_EQ(r.m_segments, static_cast<float>(c.steps));
    EXPECT_EQ(r.m_wPointsTotal, c.perStep * c.steps);
    EXPECT_NEAR(r.m_pulseWidth, c.perStep * c.si, 1e-6 * c.width);
    EXPECT_EQ(r.m_maxPoints, 65536);
    EXPECT_EQ(r.m_iNN, 0);
    auto start = LastPacket(*sim_, c.technique == 5 && c.sensIndex >= 12 ? 17 : 16);
    ASSERT_EQ(start.words.size(), 37u);
    EXPECT_EQ(start.words[15] + 65536 * start.words[16], c.perStep * c.steps);
    EXPECT_EQ(start.words[17], c.perStep);
    EXPECT_EQ(start.words[24], c.steps);
  }
}

// Two channels through CRun::Run with the auxiliary signal: channel 2 is the
// cell's potential; each data mode reads its own widths (2, 2, 3, 4, 5 bytes per
// reading, two readings per point); the arrays hand back channel 1's points
// followed by channel 2's with the times repeated.
TEST_F(StepTest, AuxiliaryVoltageInEveryDataMode) {
  Start({50.0});
  struct Case {
    float interval, width, segments;
    int mode, perStep;
  } cases[] = {{5e-6f, 0.01f, 2, 20, 2000},
               {1e-3f, 0.1f, 2, 21, 100},
               {0.004f, 0.4f, 2, 23, 100},
               {0.01f, 1.0f, 2, 24, 100},
               {0.2f, 1.0f, 3, 25, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRun r(control_);
    Steps(r, 4, c.width, c.segments, c.interval);
    r.m_auxRecord = 1;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_wDataMode, c.mode);
    EXPECT_EQ(r.m_maxPoints, 65536);
    const int n = c.perStep * static_cast<int>(c.segments);
    ASSERT_EQ(r.m_iNN, n);
    EXPECT_EQ(r.m_pointsPerStep, c.perStep);
    auto start = LastPacket(*sim_, 16);
    ASSERT_EQ(start.words.size(), 37u);
    EXPECT_EQ(start.words[19], c.mode);
    EXPECT_EQ(start.words[34], 2);
    for (int k = 0; k < n; ++k) {
      const float level = (k / c.perStep) % 2 == 0 ? 0.0f : 0.5f;
      ASSERT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]) << k;
      ASSERT_NEAR(r.m_x[k], (k + 1) * r.m_si, 1e-6f * (k + 1)) << k;
      ASSERT_NEAR(r.m_y[n + k], level, 0.002f) << k;
    }
    // Channel 1 is the reduction current at the end of the first step.
    const int last = c.perStep - 1;
    EXPECT_NEAR(-r.m_y[last] * std::sqrt(r.m_x[last]), kCottrell, 0.1 * kCottrell);
  }
}

// A second working electrode (a test entry sets the option again after the
// dispatcher): channel 2 is its current at 0 V, a Cottrell decay from the start
// of the run; both channels overflow at first (each text at its place).
TEST_F(StepTest, SecondElectrodeCurrent) {
  Start({50.0});
  CRun::RegisterLoop(4, &WithElectrode2);
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Steps(r, 4, 1.0f, 2, 0.01f);
  r.m_sensIndex = 4, r.m_sensitivity = 1e-5f, r.m_sensitivity2 = 1e-5f;
  r.m_statusIntervalMs = 0;  // every status line drawn: the line of the point at 1 s is looked at below
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 200);
  EXPECT_EQ(LastPacket(*sim_, 16).words[34], 1);
  const int n = r.m_iNN;
  for (int k : {19, 49, 99, 149, 199}) {
    SCOPED_TRACE(r.m_x[k]);
    EXPECT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]);
    EXPECT_NEAR(-r.m_y[n + k] * std::sqrt(r.m_x[k]), kCottrell, 0.1 * kCottrell);
  }
  EXPECT_GT(r.m_y[105], 0.0f);  // channel 1 oxidizes back on the second step
  EXPECT_EQ(r.m_overflow, 1);
  EXPECT_EQ(r.m_overflow2, 1);
  int ch1 = 0, ch2 = 0, status = 0;
  for (const auto& op : dc.Ops()) {
    if (op.kind != platform::DrawOp::Kind::Text) continue;
    if (op.text == "Ch 1 Overflow!") ch1 += op.points[0].x == 100 && op.points[0].y == r.m_statusY2;
    if (op.text == "Ch 2 Overflow!") ch2 += op.points[0].x == 5100 && op.points[0].y == r.m_statusY2;
    if (op.text.rfind("t = +1.000000s  i1 = ", 0) == 0) {
      ++status;
      EXPECT_NE(op.text.find("A  i2 = -"), std::string::npos) << op.text;
      EXPECT_EQ(op.text.substr(op.text.size() - 3), "A  ") << op.text;
    }
  }
  EXPECT_GT(ch1, 0);
  EXPECT_GT(ch2, 0);
  EXPECT_EQ(status, 1);
}

// Chronocoulometry follows the Anson relation, Q = 2 n F A C sqrt(D t / pi) plus
// the double layer's charge: with the charge integrated by the program (a current
// range) and read from the integrator (a charge scale, its two offset readings
// taken first).
TEST_F(StepTest, ChargeFollowsAnson) {
  Start({50.0});
  struct Case {
    int sensIndex;
    float width, interval;
    int mode, code, points;
  } cases[] = {{3, 1.0f, 0.01f, 4, 16, 100}, {12, 0.08f, 0.002f, 12, 17, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensIndex);
    CRun r(control_);
    Steps(r, 5, c.width, 1, c.interval);
    r.m_sensIndex = c.sensIndex;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_wDataMode, c.mode);
    ASSERT_EQ(r.m_iNN, c.points);
    EXPECT_EQ(r.m_overflow, 0);
    EXPECT_EQ(LastPacket(*sim_, c.code).words.size(), 37u);
    Fit f = SqrtFit(r, 5 * c.interval);
    EXPECT_NEAR(-f.slope, kAnson, 0.05 * kAnson);
    EXPECT_LT(f.worst, 0.01 * std::fabs(r.m_y[r.m_iNN - 1]));
  }
}

// The charge scales: the current path on range 4 first, then the integrator's
// configuration word and gain stages, start code 17, and the reset flag only in
// mode 12 on the 1e-6 C/V scale. The cell takes 20 mV steps where nothing
// reacts (0.78 V, then 0.8 V again): the readings less the integrator's offset,
// on the scale and the capacitor factor, give no charge after the first step (the
// simulated cell starts it without charging) and the double layer's charge of
// 20 mV after the second, which overflows the 1e-9 C/V scale.
TEST_F(StepTest, ChargeScalesAndIntegratorOffset) {
  Start({50.0});
  struct Case {
    int sensIndex;
    float interval, cap;
    int config, g1, g2, g3, mode, resetFlag;
  } cases[] = {{12, 0.002f, 1.0f, 10, 0, 0, 0, 12, 1},  {13, 0.002f, 1.0f, 74, 0, 0, 1, 12, 0},
               {14, 0.002f, 1.0f, 106, 0, 1, 1, 12, 0}, {15, 0.002f, 1.0f, 122, 1, 1, 1, 12, 0},
               {13, 0.0019f, 1.0f, 74, 0, 0, 1, 11, 0}, {14, 0.002f, 0.9f, 106, 0, 1, 1, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sensIndex << " mode " << c.mode << " cap " << c.cap);
    // The capacitor factor comes from the instrument's calibration store (its CC
    // test reading at -5 V times the factor).
    const std::uint32_t cc = static_cast<std::uint32_t>(32768 - 5 * c.cap * 32768 / 10 + 0.5f);
    sim_->PokeStore(36, {static_cast<std::uint8_t>(cc & 0xFF), static_cast<std::uint8_t>(cc >> 8), 0, 0});
    const std::size_t before = sim_->Packets().size();
    CRun r(control_);
    Steps(r, 5, 0.05f, 2, c.interval);
    r.m_initE = 0.8f, r.m_finalE = 0.78f;
    r.m_sensIndex = c.sensIndex;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_NEAR(g_ccCap, c.cap, 1e-3);
    const int perStep = static_cast<int>(0.05f / c.interval + 0.5f);
    ASSERT_EQ(r.m_iNN, 2 * perStep);
    auto packets = sim_->Packets();
    std::vector<int> configs;
    const qevsim::Packet* start = nullptr;
    for (std::size_t k = before; k < packets.size(); ++k) {
      if (packets[k].code == 120) configs.push_back(packets[k].words.at(0));
      if (packets[k].code == 17) start = &packets[k];
      EXPECT_NE(packets[k].code, 16);
    }
    EXPECT_EQ(configs, (std::vector<int>{4, c.config}));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->words[7], 4);
    EXPECT_EQ(start->words[8], c.g1);
    EXPECT_EQ(start->words[19], c.mode);
    EXPECT_EQ(start->words[29], c.resetFlag);
    EXPECT_EQ(r.m_wGain[1], c.g2);
    EXPECT_EQ(r.m_wGain[2], c.g3);
    const double scale = std::pow(10.0, -(c.sensIndex - 6));
    EXPECT_FLOAT_EQ(r.m_sensScale, static_cast<float>(scale));
    // Two converter counts of the scale, or the noise of the cell's current.
    const double counts = std::max(2 * 10.0 / 32768 * scale / c.cap, 15e-12);
    EXPECT_NEAR(r.m_y[perStep - 1], 0.0, counts);
    if (c.sensIndex == 15) {
      EXPECT_EQ(r.m_overflow, 1);
      continue;
    }
    EXPECT_EQ(r.m_overflow, 0);
    EXPECT_NEAR(r.m_y[r.m_iNN - 1], kLayer20mV / c.cap, std::max(0.05 * kLayer20mV, counts));
  }
}

// Mode 12 on the 1e-6 C/V scale: the integrator is reset whenever it would run
// past its range; the charge goes on as one smooth curve far beyond the range.
TEST_F(StepTest, IntegratorResetsKeepTheCurveContinuous) {
  Start({50.0});
  CRun r(control_);
  Steps(r, 5, 1.0f, 1, 0.005f);
  r.m_sensIndex = 12;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_wDataMode, 12);
  ASSERT_EQ(r.m_iNN, 200);
  EXPECT_EQ(r.m_overflow, 0);
  EXPECT_LT(r.m_y[r.m_iNN - 1], -2.0e-5f);  // twice the integrator's range
  Fit f = SqrtFit(r, 0.025f);
  EXPECT_NEAR(-f.slope, kAnson, 0.05 * kAnson);
  // Each point lies on the curve: the bends of neighbouring points follow the
  // fit's, at the resets within what bridging two points along a straight line
  // costs on a bending curve (a few times its bend, 3 nC per point here); a
  // misplaced residual (60 nC) or a slope taken the wrong way would show.
  double worst = 0;
  for (int k = 5; k + 1 < r.m_iNN; ++k) {
    auto fit = [&](int i) { return f.slope * std::sqrt(r.m_x[i]) + f.intercept; };
    double bend = r.m_y[k + 1] - 2.0 * r.m_y[k] + r.m_y[k - 1];
    double expected = fit(k + 1) - 2 * fit(k) + fit(k - 1);
    worst = std::max(worst, std::fabs(bend - expected));
  }
  EXPECT_LT(worst, 20e-9);
}

// A stop in the middle of a streamed run keeps the points read; with two
// channels the arrays hold N points of each. The stop bytes go out once.
TEST_F(StepTest, StopMidRunKeepsThePoints) {
  // Few points come after the Stop is asked for, whatever the load (HeldForStop).
  Start(HeldForStop(10.0));
  struct Case {
    int technique, sensIndex, aux;
  } cases[] = {{4, 3, 0}, {4, 3, 1}, {5, 3, 0}, {5, 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.technique << " " << c.sensIndex << " " << c.aux);
    const auto stopsBefore = sim_->ControlBytes().size();
    CRun r(control_);
    Steps(r, c.technique, 1.0f, 2, 0.01f);
    r.m_sensIndex = c.sensIndex, r.m_auxRecord = c.aux;
    host_->onPump = [&] {
      if (r.m_iNN >= 30) AskStop();
    };
    EXPECT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    ClearStop();
    EXPECT_EQ(r.m_abortState, 1);
    const int n = r.m_iNN;
    EXPECT_GE(n, 30);
    EXPECT_LT(n, 60);
    EXPECT_EQ(r.m_pointsPerStep, 100);
    auto control = sim_->ControlBytes();
    EXPECT_EQ(std::count(control.begin() + stopsBefore, control.end(), wire::kStopByte), 2);
    for (int k = 0; k < n; ++k) ASSERT_NEAR(r.m_x[k], (k + 1) * 0.01f, 1e-5f) << k;
    if (c.aux) {
      for (int k = 0; k < n; ++k) {
        ASSERT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]) << k;
        ASSERT_NEAR(r.m_y[n + k], 0.0f, 0.002f) << k;
      }
    }
    EXPECT_LT(r.m_y[n - 1], 0.0f);  // a reduction current, or its charge
  }
}

// The integrator's offset readings are awaited for a bounded time: an instrument
// that sends only one of them ends the run as a failed link.
void OneOffsetWord(qevsim::Instrument& in, const qevsim::Packet&) { in.SendLE(32768, 2); }

TEST_F(StepTest, SilentIntegratorIsAFailedLink) {
  Start({50.0});
  qevsim::RegisterStream(17, &OneOffsetWord);
  CRun r(control_);
  Steps(r, 5, 1.0f, 1, 0.01f);
  r.m_sensIndex = 12;
  const auto t0 = std::chrono::steady_clock::now();
  r.Run(nullptr);
  qevsim::RegisterStream(17, &qevsim::stream::StepStream);
  EXPECT_LT(SecondsSince(t0), 60.0);  // no hang (the time-outs themselves are the runner's)
  EXPECT_EQ(r.m_linkOk, 0);
  EXPECT_EQ(r.m_iNN, 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
}

}  // namespace
