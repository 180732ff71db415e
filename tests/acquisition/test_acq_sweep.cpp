// The sweep loops: the fast sweep, the two-channel sweep (second electrode or
// auxiliary voltage) and the sweep on the second electrode with the channels
// exchanged, their set-ups and their runs against the simulated instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "acq_fixture.h"
#include "acquisition/sweep_internal.h"
#include "base/techname.h"
#include "platform/draw.h"

namespace {

using acq::sweep::Plan;

constexpr double kF = 96485.332, kRT = 8.314462 * 298.15;
// Peak current of the simulated couple (1 mM, 0.0707 cm2, 1e-5 cm2/s) at a rate.
double PeakCurrent(double rate) { return 0.4463 * kF * 0.0707 * 1e-6 * std::sqrt(kF * rate * 1e-5 / kRT); }

struct Sweep {
  float initE, lowE, highE;
  int polarity;
  float rate, interval, vpc;
};

void Load(CRun& r, const Sweep& s) {
  r.m_initE = s.initE, r.m_lowE = s.lowE, r.m_highE = s.highE, r.m_initPolarity = static_cast<float>(s.polarity);
  r.m_scanRate = s.rate, r.m_sampleInterval = s.interval, r.m_voltsPerCount = s.vpc;
  r.m_segments = 2;
}

// The fast sweep's set-up: the rate snapped to the ladder, coarser steps under the
// instrument's 65535 steps, the vertices moved onto whole steps.
TEST(SweepPlan, FastSweepSnapsTheRateAndKeepsWholeSteps) {
  struct Case {
    Sweep s;
    float rate;
    int multiple, reload, perPoint, first, segment;
    float si, lowE, highE, firstE;
    long long points;
  } cases[] = {
      {{0.5f, 0.0f, 0.5f, 0, 1000, 0.001f, 0.0002f}, 1000, 1, 65516, 5, 2500, 2500, 0.001f, 0.0f, 0.5f, 0.5f, 1000},
      {{0.5f, 0.0f, 0.5f, 0, 1200, 0.001f, 0.0001f}, 1000, 2, 65516, 5, 2500, 2500, 0.001f, 0.0f, 0.5f, 0.5f, 1000},
      // 15000 + 2 x 30000 + 100 steps do not fit: 2 counts per step at 2 MHz, 2 mV.
      {{0.0f, -3.0f, 3.0f, 0, 800, 0.001f, 0.0002f}, 800, 2, 65486, 5, 7500, 15000, 0.002f, -3.0f, 3.0f, -0.002f, 4500},
      // Vertices off the 0.2 mV steps move onto them.
      {{0.5f, -0.0003f, 0.5f, 0, 1000, 0.001f, 0.0001f}, 1000, 2, 65516, 5, 2501, 2501, 0.001f, -0.0002f, 0.5f, 0.5f, 1000},
      {{0.0f, 0.0f, 0.3333f, 1, 1000, 0.001f, 0.0001f}, 1000, 2, 65516, 5, 1666, 1666, 0.001f, 0.0f, 0.3332f, 0.0f, 666},
      {{0.5f, 0.0f, 0.5f, 0, 999.99f, 0.001f, 0.0002f}, 800, 1, 65511, 5, 2500, 2500, 0.001f, 0.0f, 0.5f, 0.5f, 1000},
      {{0.5f, 0.0f, 0.5f, 0, 4999.99f, 0.002f, 0.0002f}, 5000, 5, 65516, 5, 500, 500, 0.005f, 0.0f, 0.5f, 0.495f, 200},
      // An interval above the smallest one: whole multiples of it, a slower step.
      {{0.5f, 0.0f, 0.5f, 0, 2500, 0.008f, 0.0002f}, 2500, 10, 65456, 4, 250, 250, 0.008f, 0.0f, 0.5f, 0.492f, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s.rate << " V/s, " << c.s.vpc << " V per count");
    RunControl control;
    CRun r(control);
    Load(r, c.s);
    const Plan p = acq::sweep::PlanSweep(r);
    ASSERT_TRUE(p.valid);
    EXPECT_TRUE(p.fast && p.afterScan);
    EXPECT_EQ(r.m_wDataMode, 0);
    EXPECT_EQ(r.m_scanRate, c.rate);
    EXPECT_EQ(r.m_wCmd14, c.multiple);
    EXPECT_EQ(r.m_wTimerMode, 0);
    EXPECT_EQ(r.m_wTimerReload, c.reload);
    EXPECT_EQ(r.m_wStartC, c.perPoint);
    EXPECT_EQ(r.m_wStartA, c.first);
    EXPECT_EQ(r.m_wStartB, c.segment);
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    EXPECT_NEAR(r.m_lowE, c.lowE, 1e-6);
    EXPECT_NEAR(r.m_highE, c.highE, 1e-6);
    EXPECT_EQ(p.points, c.points);
    EXPECT_EQ(r.m_wPointsTotal, c.points);
    EXPECT_NEAR(acq::sweep::FirstPotential(r, p.afterScan), c.firstE, 1e-6);
    EXPECT_EQ(r.m_avgCount, 1);
  }
}

// A slow sweep samples in whole millivolts (its readings are one per millivolt): the interval
// set is rounded to them, 1.5 mV down and 1.6 mV up, and one of half a millivolt or less, which
// rounds to none, is raised to 1 mV by the point limit. A linear sweep 0.5 -> 0 V at 50 mV/s.
TEST(SweepPlan, SlowSweepsSampleWholeMillivolts) {
  struct Case {
    float interval, si;
    long long points;
  } cases[] = {{0.0005f, 0.001f, 500}, {0.0002f, 0.001f, 500}, {0.001f, 0.001f, 500},
               {0.0015f, 0.001f, 500}, {0.0016f, 0.002f, 250}, {0.005f, 0.005f, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    RunControl control;
    CRun r(control);
    Load(r, {0.5f, 0.0f, 0.5f, 0, 0.05f, c.interval, 0.0002f});
    r.m_segments = 1;
    const Plan p = acq::sweep::PlanSweep(r);
    ASSERT_TRUE(p.valid);
    EXPECT_FALSE(p.fast);
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    EXPECT_EQ(p.points, c.points);
    EXPECT_EQ(p.readings, static_cast<int>(c.si / 0.001f + 0.5f));
  }
}

// The two-channel set-up tests twice the rate: slower scans already keep their
// points in the instrument; fast scans at 0.2 mV per count take 2 mV at least.
TEST(SweepPlan, TwoChannelModesFollowTheDoubledRate) {
  struct Case {
    float rate, interval, vpc;
    int autoSens, oneChannelMode, dualMode;
    float si;
    int avgShift;
  } cases[] = {
      {0.3f, 0.001f, 0.0001f, 0, 2, 41, 0.001f, 6},  {0.2f, 0.001f, 0.0001f, 0, 4, 42, 0.001f, 6},
      {0.1f, 0.001f, 0.0002f, 0, 4, 44, 0.001f, 0},  {0.1f, 0.001f, 0.0001f, 1, 14, 54, 0.001f, 0},
      {0.001f, 0.001f, 0.0001f, 0, 5, 45, 0.001f, 0}, {30, 0.001f, 0.0002f, 0, 1, 41, 0.002f, 0},
      {30, 0.001f, 0.0001f, 0, 1, 41, 0.001f, 0},    {1000, 0.001f, 0.0001f, 0, 0, 40, 0.001f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " V/s, " << c.vpc << " V per count, auto " << c.autoSens);
    const Sweep s{0.5f, 0.0f, 0.5f, 0, c.rate, c.interval, c.vpc};
    RunControl control;
    CRun one(control);
    Load(one, s);
    one.m_autoSens = c.autoSens;
    acq::sweep::PlanSweep(one);
    EXPECT_EQ(one.m_wDataMode, c.oneChannelMode);
    CRun r(control);
    Load(r, s);
    r.m_autoSens = c.autoSens;
    r.m_auxRecord = 1;
    const Plan p = acq::sweep::PlanSweepDual(r);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(r.m_wDataMode, c.dualMode);
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    EXPECT_EQ(r.m_wStartTail[6], 2);  // current and auxiliary voltage
    EXPECT_EQ(r.m_avgShift, c.avgShift);
    const long long n = std::lround(1.0 / c.si);
    EXPECT_EQ(p.points, n);
    EXPECT_EQ(r.m_wPointsTotal, c.dualMode == 40 ? 2 * n : n);  // two words per point after a fast sweep
    // 2500 samples of half a millivolt step at 0.1 V/s: 250 per sum, 4 sums at 0.2 mV
    // per count, 8 at 0.1 mV; one channel sums 500 over 5 counts of 0.2 mV.
    if (c.dualMode == 44) {
      EXPECT_FLOAT_EQ(p.divisor, 250 * 4);
      EXPECT_EQ(one.m_avgCount, 500);
    }
    if (c.dualMode == 54) {
      EXPECT_FLOAT_EQ(p.divisor, 250 * 8);
    }
  }
  // Channel 2 takes the second half of the arrays: 2 V of travel in 1 mV points fit
  // 2000 points on one channel, but two channels take 3 mV.
  RunControl control;
  CRun one(control), two(control);
  for (CRun* r : {&one, &two}) {
    Load(*r, {0.5f, -0.5f, 0.5f, 0, 0.1f, 0.001f, 0.0001f});
    r->m_maxPoints = 2000;
  }
  EXPECT_EQ(acq::sweep::PlanSweep(one).points, 2000);
  EXPECT_FLOAT_EQ(one.m_si, 0.001f);
  EXPECT_EQ(acq::sweep::PlanSweepDual(two).points, 666);
  EXPECT_FLOAT_EQ(two.m_si, 0.003f);
}

// The swap set-up keeps the interval as set (at least 1 mV), makes the span a
// whole number of intervals and picks its modes by the doubled rate.
TEST(SweepPlan, SwapKeepsTheIntervalAndWholeIntervalSpans) {
  struct Case {
    float rate, interval, lowE;
    int autoSens, mode;
    float si, newLowE;
    int word30;
  } cases[] = {
      {0.05f, 0.0005f, 0.0f, 0, 64, 0.001f, 0.0f, 1},      {0.05f, 0.0015f, 0.0f, 0, 64, 0.0015f, -0.001f, 1},
      {0.05f, 0.001f, -0.5005f, 0, 64, 0.001f, -0.501f, 1}, {0.05f, 0.001f, 0.0f, 1, 74, 0.001f, 0.0f, 1},
      {0.001f, 0.001f, 0.0f, 0, 65, 0.001f, 0.0f, 1},      {0.2f, 0.001f, 0.0f, 0, 62, 0.001f, 0.0f, 1},
      {1, 0.001f, 0.0f, 0, 61, 0.001f, 0.0f, 1},           {6, 0.003f, 0.0f, 0, 60, 0.003f, -0.001f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " V/s, " << c.interval << " V, low " << c.lowE);
    RunControl control;
    CRun r(control);
    Load(r, {0.5f, c.lowE, 0.5f, 0, c.rate, c.interval, 0.0001f});
    r.m_autoSens = c.autoSens;
    const Plan p = acq::sweep::PlanSweepSwap(r);
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(r.m_wDataMode, c.mode);
    EXPECT_FLOAT_EQ(r.m_si, c.si);
    EXPECT_NEAR(r.m_lowE, c.newLowE, 1e-6);
    EXPECT_EQ(r.m_wStartTail[1], c.word30);
    EXPECT_EQ(r.m_wStartTail[6], 1);
    EXPECT_EQ(r.m_secondChannel, 1);
    const long long steps = std::lround((0.5 - c.newLowE) / c.si + 0.001);
    EXPECT_EQ(r.m_wStartA, steps);
    EXPECT_EQ(p.points, 2 * steps);
  }
}

// ---------------------------------------------------------------- runs

// Runs of the electrode-2 variants come through an entry that sets the options
// again (the dispatcher of this series clears them) and puts channel 2 on range.
int g_range2 = 4;     // channel 2's range: 10^-g_range2 A/V (its index is one less)
float g_held = 0.0f;  // potential of the electrode that is not swept (V)

void DualWithElectrode2(CRun& r, platform::DrawContext* dc) {
  r.m_e2On = 1, r.m_twoChannelData = 1;
  r.SetE2(g_held);
  r.SetSensitivity2(g_range2 - 1);
  acq::RunSweepDual(r, dc);
}

void SwapElectrodes(CRun& r, platform::DrawContext* dc) {
  r.m_e2On = 1, r.m_swapElectrodes = 1, r.m_twoChannelData = 1;
  r.m_e2Potential = g_held;
  // Both converters on channel 1's range (channel 1's code is the index plus one).
  r.SetSensitivity2(r.m_wSens - 1);
  r.SetGains2(r.m_wGain[0], r.m_wGain[1], r.m_wGain[2]);
  acq::RunSweepSwap(r, dc);
}

// The last packet of a code the instrument read (code 0 when none came).
qevsim::Packet LastPacket(const std::vector<qevsim::Packet>& packets, int code) {
  for (auto it = packets.rbegin(); it != packets.rend(); ++it)
    if (it->code == code) return *it;
  return {};
}

int Word(const qevsim::Packet& p, int i) { return i < static_cast<int>(p.words.size()) ? p.words[i] : -1; }

// Index of the most negative (sign < 0) or most positive value in [from, to).
int PeakAt(const float* y, int from, int to, int sign) {
  int at = from;
  for (int k = from; k < to; ++k)
    if (sign * y[k] > sign * y[at]) at = k;
  return at;
}

int CountText(const platform::RecordingContext& dc, const std::string& text, int x) {
  int n = 0;
  for (const auto& op : dc.Ops())
    if (op.kind == platform::DrawOp::Kind::Text && op.text == text && op.points[0].x == x) ++n;
  return n;
}

bool AnyTextMatches(const platform::RecordingContext& dc, const std::regex& re) {
  for (const std::string& t : dc.Texts())
    if (std::regex_match(t, re)) return true;
  return false;
}

// A status line of the two-channel loops: its head (segment or Eoc), E, i1, Q1,
// then the second channel's part, with the trailing blanks.
std::regex StatusLine(const std::string& head, const std::string& second) {
  const std::string num = R"([+-]\d\.\d{3}e[+-]\d{2,3})", volts = R"([+-]\d\.\d{4})";
  const std::string scale = R"(\d\.\de[+-]\d{2,3})";
  auto fill = [&](std::string t) {
    for (std::size_t at; (at = t.find("SCALE")) != std::string::npos;) t.replace(at, 5, scale);
    for (std::size_t at; (at = t.find("NUM")) != std::string::npos;) t.replace(at, 3, num);
    for (std::size_t at; (at = t.find("VOLTS")) != std::string::npos;) t.replace(at, 5, volts);
    return t;
  };
  return std::regex(fill(head + "E = VOLTSV  i1 = NUMA  Q1 = NUMC  " + second));
}

void CvFromHalfVolt(CRun& r, float rate) {
  r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_segments = 2, r.m_scanRate = rate, r.m_sampleInterval = 0.001f;
}

// Above 500 V/s the instrument steps on its own, keeps the points and sends them
// after the scan: the rate is snapped, the vertices sit on whole steps, and the
// transfer holds exactly the points asked for.
TEST_F(AcqTest, FastSweepTransfersAVoltammogramAfterTheScan) {
  Start({20.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 0);
  r.m_sensIndex = 2, r.m_sensitivity = 1e-3f;
  CvFromHalfVolt(r, 1200);
  r.m_lowE = -0.0003f;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_linkOk, 1);
  EXPECT_EQ(r.m_scanRate, 1000.0f);
  EXPECT_NEAR(r.m_lowE, -0.0002f, 1e-6);
  const qevsim::Packet start = LastPacket(sim_->Packets(), 13);
  ASSERT_EQ(start.code, 13);
  const std::vector<std::uint16_t> fast = sim_->FastSweepWords();
  ASSERT_EQ(fast.size(), 5u);
  EXPECT_EQ(fast[0], Word(start, 0));  // E1 word
  EXPECT_EQ(fast[1], 2);               // 2 counts of 0.1 mV per step
  EXPECT_EQ(fast[2], 2501);
  EXPECT_EQ(fast[3], 2501);
  EXPECT_EQ(fast[4], 0);
  EXPECT_EQ(Word(start, 19), 0);
  EXPECT_EQ(Word(start, 15), 1000);  // points
  EXPECT_EQ(Word(start, 9), 65516);  // 5 MHz steps
  ASSERT_EQ(r.m_iNN, 1000);
  const auto control = sim_->ControlBytes();
  EXPECT_EQ(std::count(control.begin(), control.end(), wire::kStopByte), 0);  // the instrument stopped by itself
  // 1 mV apart, reflected at the vertex that sits on a whole step.
  for (int k = 1; k < r.m_iNN; ++k) {
    ASSERT_LE(std::fabs(r.m_x[k] - r.m_x[k - 1]), 0.00101f) << k;
    ASSERT_GE(r.m_x[k], r.m_lowE - 1e-6f) << k;
  }
  EXPECT_NEAR(r.m_x[501], 2 * r.m_lowE + 0.001f, 1e-5);
  // A reversible voltammogram at 1000 V/s, its peaks lowered and pushed apart by
  // the drop of their current over the cell's 100 ohm.
  const int lo = PeakAt(r.m_y, 0, 500, -1), hi = PeakAt(r.m_y, 500, 1000, 1);
  const double ip = PeakCurrent(1000), ru = 100;
  for (int k = 0; k < 20; ++k) ASSERT_LT(std::fabs(r.m_y[k]), 0.02 * ip) << k;
  EXPECT_GT(-r.m_y[lo], 0.6 * ip);
  EXPECT_LT(-r.m_y[lo], ip);
  EXPECT_LT(r.m_x[lo], 0.2215);
  EXPECT_GT(r.m_x[lo], 0.2215 + 1.5 * ru * r.m_y[lo]);
  EXPECT_GT(r.m_y[hi], 0.3 * ip);
  EXPECT_GT(r.m_x[hi], 0.2785);
  EXPECT_LT(r.m_x[hi], 0.2785 + 1.5 * ru * r.m_y[hi]);
  EXPECT_TRUE(std::find(dc.Texts().begin(), dc.Texts().end(), "Wait for post-run data transfer ...") != dc.Texts().end());
}

// The auxiliary input reads the cell potential: channel 2 follows E within a
// millivolt, with the sign convention applied; channel 2 is handed back behind
// channel 1 over the same potentials; the status line shows V.
TEST_F(AcqTest, DualSweepRecordsTheAuxiliaryVoltage) {
  struct Case {
    int technique;
    float rate;
    int cathodicPositive, autoSens, mode;
    const char *head, *second;
    float interval = 0.001f;
  } cases[] = {
      {0, 0.1f, 0, 0, 44, "Seg = [12]  ", "V = VOLTSV   "},
      {0, 0.3f, 1, 0, 41, "Seg = [12]  ", "V = VOLTSV   "},
      {0, 0.1f, 0, 1, 54, "Seg = [12]  ", "AutoSens=SCALE  V = VOLTSV      "},
      {1, 0.1f, 0, 0, 44, "", "V = VOLTSV   "},
      // Kept points stepped in DAC counts: one point per interval, not per millivolt.
      {0, 30.0f, 0, 0, 41, "Seg = [12]  ", "V = VOLTSV   ", 0.002f},
  };
  Start({100.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "technique " << c.technique << " at " << c.rate << " V/s");
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    Common(r, c.technique);
    CvFromHalfVolt(r, c.rate);
    r.m_finalE = 0.0f, r.m_segments = c.technique == 0 ? 2 : 1;
    r.m_auxRecord = 1, r.m_cathodicPositive = c.cathodicPositive, r.m_autoSens = c.autoSens;
    r.m_sampleInterval = c.interval;
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    const qevsim::Packet start = LastPacket(sim_->Packets(), 13);
    EXPECT_EQ(Word(start, 19), c.mode);
    EXPECT_EQ(Word(start, 34), 2);
    const int n = static_cast<int>((c.technique == 0 ? 1.0f : 0.5f) / c.interval + 0.5f);
    ASSERT_EQ(r.m_iNN, n);
    const float sign = c.cathodicPositive ? -1.0f : 1.0f;
    for (int k = 0; k < n; ++k) {
      ASSERT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]) << k;
      ASSERT_NEAR(r.m_y[n + k], sign * r.m_x[k], 0.0012) << k;
    }
    // Channel 1 still carries the reduction wave, in the run's sign convention.
    const int lo = PeakAt(r.m_y, 0, c.technique == 0 ? n / 2 : n, c.cathodicPositive ? 1 : -1);
    if (c.rate < 1) {
      EXPECT_NEAR(r.m_x[lo], 0.22, 0.015);
    }
    EXPECT_TRUE(AnyTextMatches(dc, StatusLine(c.head, c.second)));
  }
}

// Notes, per pane (the viewport origin's x), the x labels under the axis and the
// ends of the curve's lines, in the pane's logical units.
class PaneAxisRecorder : public platform::RecordingContext {
 public:
  PaneAxisRecorder() : RecordingContext({640, 480}) {}
  void TextOut(int x, int y, const std::string& text) override {
    RecordingContext::TextOut(x, y, text);
    if (Ops().back().align == platform::kAlignCenter) texts.push_back({GetMapping().viewportOrg.x, x, text});
  }
  void LineTo(int x, int y) override {
    RecordingContext::LineTo(x, y);
    if (CurrentPen().color == curve) lastEnd[GetMapping().viewportOrg.x] = x;
  }
  struct Text { int org, x; std::string text; };
  std::vector<Text> texts;
  std::map<int, int> lastEnd;
  platform::Color curve = RunPlotState().m_curveColor[0];
};

// Both panes of a sweep with the auxiliary signal over 0.1 - 0.4 V (an axis that
// rounds outwards), the current axis grown on the way: the points after a growth
// keep to the potential axis drawn, the last one (back at 0.4 V) stands at its
// place on the axis of each pane.
TEST_F(AcqTest, DualSweepCurvesKeepToThePotentialAxisDrawn) {
  Start({100.0});
  PaneAxisRecorder dc;
  CRun r(control_);
  Common(r, 0);
  r.m_initE = 0.4f, r.m_highE = 0.4f, r.m_lowE = 0.1f, r.m_segments = 2, r.m_scanRate = 0.1f, r.m_sampleInterval = 0.001f;
  r.m_sensIndex = 5, r.m_sensitivity = 1e-6f;  // the peaks lie beyond it
  r.m_auxRecord = 1;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_GT(r.m_yRange, r.m_sensitivity);
  const float last = r.m_x[r.m_iNN - 1];
  ASSERT_NEAR(last, 0.4f, 0.002f);
  ASSERT_EQ(dc.lastEnd.size(), 2u);
  for (const auto& [org, end] : dc.lastEnd) {
    SCOPED_TRACE(org);
    // The labels of the pane's last potential axis: those before its last title.
    std::vector<std::pair<float, int>> labels;
    for (auto t = dc.texts.rbegin(); t != dc.texts.rend(); ++t) {
      if (t->org != org) continue;
      if (t->text == "Potential / V") {
        if (!labels.empty()) break;
        continue;
      }
      labels.push_back({std::stof(t->text), t->x});
    }
    ASSERT_GE(labels.size(), 2u);
    const auto [v0, x0] = labels.back();
    const auto [v1, x1] = labels.front();
    EXPECT_NEAR(end, x0 + (x1 - x0) * (last - v0) / (v1 - v0), 40);
  }
}

// A second working electrode held where the couple is reduced: its current is
// the diffusion-limited decay i2 ~ t^-1/2 while electrode 1 sweeps. Channel 2 on
// a range too sensitive overflows: "Ch 2 Overflow!" at every such point, and a
// later channel 1 overflow beeps no more.
TEST_F(AcqTest, DualSweepWithASecondElectrodeHeldReducing) {
  struct Case {
    int range2;
    float sensitivity2;
    int sensIndex;
    float sensitivity;
    bool overflow;
  } cases[] = {{4, 1e-4f, 4, 1e-5f, false}, {7, 1e-7f, 6, 1e-7f, true}};
  Start({100.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range2);
    host_->beeps.clear();
    platform::RecordingContext dc({640, 480});
    CRun::RegisterLoop(0, &DualWithElectrode2);
    g_range2 = c.range2, g_held = 0.0f;
    CRun r(control_);
    Common(r, 0);
    r.m_sensIndex = c.sensIndex, r.m_sensitivity = c.sensitivity, r.m_sensitivity2 = c.sensitivity2;
    CvFromHalfVolt(r, 0.1f);
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    const qevsim::Packet start = LastPacket(sim_->Packets(), 13);
    EXPECT_EQ(Word(start, 19), 44);
    EXPECT_EQ(Word(start, 34), 1);
    const int n = 1000;
    ASSERT_EQ(r.m_iNN, n);
    const int chText = CountText(dc, "Ch 2 Overflow!", 5100), text = CountText(dc, "Overflow!", 100);
    if (c.overflow) {
      EXPECT_EQ(chText, n);
      EXPECT_GT(text, 0);
      EXPECT_LT(text, n);
      EXPECT_EQ(host_->beeps.size(), 1u);
      continue;
    }
    EXPECT_EQ(chText + text, 0);
    EXPECT_TRUE(host_->beeps.empty());
    // Cottrell: -i2 sqrt(t) constant; readings every millivolt at 0.1 V/s.
    const double cottrell = kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);
    for (int k : {49, 199, 499, 999}) EXPECT_NEAR(-r.m_y[n + k] * std::sqrt((k + 1) * 0.01), cottrell, 0.08 * cottrell) << k;
    const int lo = PeakAt(r.m_y, 0, 500, -1), hi = PeakAt(r.m_y, 500, 1000, 1);
    EXPECT_NEAR(-r.m_y[lo], PeakCurrent(0.1), 0.1 * PeakCurrent(0.1));
    EXPECT_NEAR(r.m_x[hi] - r.m_x[lo], 0.062, 0.01);
    EXPECT_TRUE(AnyTextMatches(dc, StatusLine("Seg = [12]  ", "i2 = NUMA   ")));
  }
}

// The swap loop sweeps the E2 DAC from Init E (the working electrode read on
// channel 2) and holds the other electrode on the bias DAC; the stored channels
// are exchanged, and each stored potential is the one after the step.
TEST_F(AcqTest, SwapSweepsOnTheSecondElectrode) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun::RegisterLoop(0, &SwapElectrodes);
  g_held = 0.5f;
  CRun r(control_);
  Common(r, 0);
  r.m_sensitivity2 = r.m_sensitivity;
  CvFromHalfVolt(r, 0.05f);
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const qevsim::Packet start = LastPacket(sim_->Packets(), 13);
  EXPECT_EQ(Word(start, 19), 64);
  EXPECT_EQ(Word(start, 34), 1);
  EXPECT_EQ(Word(start, 29), 1);     // 1 mV per point
  EXPECT_EQ(Word(start, 15), 1001);  // the count with the starting potential
  const int n = 1000;
  ASSERT_EQ(r.m_iNN, n);
  EXPECT_NEAR(r.m_x[0], 0.499f, 1e-5);
  EXPECT_NEAR(r.m_x[n - 1], 0.5f, 1e-4);
  // Electrode 1's voltammogram in channel 1, the held electrode's quiet current in channel 2.
  const int lo = PeakAt(r.m_y, 0, 500, -1), hi = PeakAt(r.m_y, 500, 1000, 1);
  EXPECT_NEAR(-r.m_y[lo], PeakCurrent(0.05), 0.1 * PeakCurrent(0.05));
  EXPECT_NEAR(r.m_x[lo], 0.22, 0.01);
  EXPECT_NEAR(r.m_x[hi] - r.m_x[lo], 0.062, 0.01);
  for (int k = 0; k < n; ++k) ASSERT_LT(std::fabs(r.m_y[n + k]), 0.02 * PeakCurrent(0.05)) << k;
  EXPECT_FLOAT_EQ(r.m_x[n + 7], r.m_x[7]);
  EXPECT_TRUE(AnyTextMatches(dc, StatusLine("Seg = [12]  ", "i2 = NUMA   ")));
}

// The electrode-2 options as the run entry hands them over (the words "e2on", "e2scan",
// "i2on"): the run uses one working electrode, hands back one current with the
// second-channel flag clear, and its retrieve file says one current per point, so that
// File > Retrieve reads the records as they were written.
TEST_F(AcqTest, SecondElectrodeAskedForRunsOneAndSaysSo) {
  struct Case {
    const char* what;
    int technique, e2On, e2Scan, i2On;
  } cases[] = {
      {"CV, E2 held", 0, 1, 0, 0},
      {"CV, E2 scanned", 0, 1, 1, 0},
      {"i-t, i2 on", 11, 1, 0, 1},
  };
  Start({100.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRun r(control_);
    Common(r, c.technique);
    if (c.technique == 0) CvFromHalfVolt(r, 0.5f);
    else r.m_initE = 0.3f, r.m_sampleInterval = 0.02f, r.m_runTime = 1.0f;
    r.m_secondChannel = 1, r.m_e2On = c.e2On, r.m_e2Scan = c.e2Scan, r.m_i2On = c.i2On;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    ASSERT_EQ(n, c.technique == 0 ? 1000 : 50);
    EXPECT_EQ(r.m_secondChannel, 0);
    EXPECT_EQ(r.m_twoChannelData, 0);
    const std::vector<std::uint8_t> bytes = RetrieveBytes();
    retrieve::Header h;
    ASSERT_TRUE(retrieve::HeaderFromBytes(bytes.data(), bytes.size(), &h));
    EXPECT_EQ(h.e2On, 0);
    EXPECT_EQ(h.e2Scan, 0);
    EXPECT_EQ(h.i2On, 0);
    ASSERT_EQ(retrieve::ValuesPerPoint(h), 2);
    const std::vector<float> v = Retrieved();
    ASSERT_EQ(v.size(), static_cast<std::size_t>(2 * n));
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(v[2 * k], r.m_x[k]) << k;
      ASSERT_EQ(v[2 * k + 1], r.m_y[k]) << k;
    }
  }
}

// A stop in the middle of a two-channel run hands back what was read: N points of
// channel 1, then N of channel 2 over the same potentials.
TEST_F(AcqTest, StopInADualSweepHandsBackBothChannels) {
  Start(HeldForStop(20.0));  // few readings after the Stop, whatever the load
  CRun r(control_);
  Common(r, 0);
  CvFromHalfVolt(r, 0.1f);
  r.m_auxRecord = 1;
  host_->onPump = [&] {
    if (r.m_iNN >= 200) AskStop();
  };
  EXPECT_EQ(r.Run(nullptr), 1);
  EXPECT_EQ(r.m_abortState, 1);
  const int n = r.m_iNN;
  ASSERT_GE(n, 200);
  ASSERT_LT(n, 500);
  EXPECT_FLOAT_EQ(r.m_segments, 1.0f);
  for (int k = 0; k < n; ++k) {
    ASSERT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]) << k;
    ASSERT_NEAR(r.m_y[n + k], r.m_x[k], 0.0012) << k;
  }
  const auto control = sim_->ControlBytes();
  EXPECT_EQ(std::count(control.begin(), control.end(), wire::kStopByte), 2);
}

// A stop ends a CV of many segments with the segments reached as its segment count, whether
// the run-control poll between two points sees it or the waiting read of a point does (the only
// way to stop a post-run transfer, as the two-channel sweep at 1 V/s has).
TEST_F(AcqTest, StoppedCvKeepsTheSegmentsReached) {
  // Once the stop is near (stopNear holds the case's number), the instrument sends a few more
  // bytes and then waits for the case's stop byte: the program runs dry and waits inside a
  // reading. Read on the instrument's thread until the fixture ends.
  static std::atomic<int> stopNear, stopsBefore;
  stopNear = 0, stopsBefore = 0;
  qevsim::Options o;
  o.speed = 20.0;
  o.hold = [this, seen = 0, sentAt = 0L]() mutable {
    const int near = stopNear.load();
    if (near != 0) {
      if (near != seen) seen = near, sentAt = sim_->BytesSent();
      const auto c = sim_->ControlBytes();
      if (sim_->BytesSent() - sentAt >= 16 && std::count(c.begin(), c.end(), wire::kStopByte) == stopsBefore.load())
        return true;
    }
    return platform::ThePort().QueuedBytes() > 16;
  };
  Start(o);
  // The poll looks at the window at most once per point, before the point's reading: a second
  // look at the same point comes from inside the reading.
  struct Case {
    const char* name;
    int aux, looksAtThePoint, dataMode;
  } cases[] = {
      {"streamed, stop at the first look", 0, 1, 3},
      {"streamed, stop inside the reading", 0, 2, 3},
      {"two channels after the scan", 1, 1, 41},
  };
  int caseNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stopNear = 0;
    stopsBefore = StopBytesSince(0);
    ++caseNumber;
    control_.ClearRequests();
    CRun r(control_);
    Common(r, 0);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.25f, r.m_segments = 40, r.m_scanRate = 1.0f;
    r.m_sampleInterval = 0.005f, r.m_auxRecord = c.aux;
    int lookedAt = -1, looks = 0;
    host_->onPump = [&] {
      if (r.m_iNN < 600) return;
      stopNear = caseNumber;
      if (r.m_iNN != lookedAt) lookedAt = r.m_iNN, looks = 0;
      if (++looks == c.looksAtThePoint) control_.stopRequested = 1;
    };
    EXPECT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    EXPECT_EQ(r.m_wDataMode, c.dataMode);
    EXPECT_EQ(r.m_abortState, 1);
    const int n = r.m_iNN;
    ASSERT_GE(n, 600);
    ASSERT_LT(n, 700);
    // The segment counter after the last stored point: its vertices passed, plus one more
    // when the potential of the next point lies past a vertex.
    CRun walk(control_);
    walk.m_si = r.m_si, walk.m_lowE = r.m_lowE, walk.m_highE = r.m_highE, walk.m_scanDirection = 0;
    float e = r.m_x[0];
    int segment = 0;
    for (int k = 1; k <= n; ++k) {
      acq::sweep::NextPotential(walk, &e, &segment);
      if (k < n) ASSERT_FLOAT_EQ(e, r.m_x[k]) << k;
    }
    EXPECT_GE(segment, 11);
    EXPECT_FLOAT_EQ(r.m_segments, static_cast<float>(segment + 1));
  }
  control_.ClearRequests();
}

}  // namespace

// A CV whose Init E lies outside the window scans from Init E towards its first vertex, as the
// program places its points: negative from an Init E above High E, the couple's reduction peak
// at its own potential (0.2215 V at 0.1 V/s) on the way down, its oxidation peak on the way back.
TEST_F(AcqTest, ACvFromOutsideTheWindowScansFromInitE) {
  struct Case {
    float initE, highE, lowE;
    int points;  // Init E to Low E, then Low E to High E, at 5 mV
  } cases[] = {{0.8f, 0.6f, -0.1f, 180 + 140}, {0.5f, 0.1f, -0.2f, 140 + 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ei " << c.initE << " eh " << c.highE << " el " << c.lowE);
    Restart();
    StartQuiet(50);
    CRun r(control_);
    Common(r, 0);
    r.m_initE = c.initE, r.m_highE = c.highE, r.m_lowE = c.lowE, r.m_initPolarity = 0;
    r.m_segments = 2, r.m_scanRate = 0.1f, r.m_sampleInterval = 0.005f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    ASSERT_NEAR(n, c.points, 2);
    const int down = static_cast<int>(std::lround((c.initE - c.lowE) / 0.005f));
    const int lo = PeakAt(r.m_y, 0, down, -1), hi = PeakAt(r.m_y, down, n, 1);
    EXPECT_NEAR(r.m_x[lo], 0.2215, 0.01);
    EXPECT_NEAR(-r.m_y[lo], PeakCurrent(0.1), 0.15 * PeakCurrent(0.1));
    if (c.highE > 0.35f) EXPECT_NEAR(r.m_x[hi], 0.2785, 0.01);
  }
}

// A reversal is placed where the instrument turned, however far behind the program is: every
// potential the run stores is the one the instrument applied, down from 0.5 V to the turn and
// back up to the high vertex, where the run ends with the vertex's reading. Each streaming data
// mode; the program caught up (nothing waits at the port) or behind (its user interface held
// 200 ms before the request, the readings piling up); a reversal that ends a pause. The
// instrument is held once the program is about to ask, until the reverse byte has reached it, so
// that where it turns does not depend on the machine's load.
TEST_F(AcqTest, AReversalIsPlacedWhereTheInstrumentTurned) {
  enum Lag { kCaughtUp, kBehind, kPaused };
  enum Loop { kOne, kAux, kSwap };
  struct Case {
    const char* name;
    float rate, interval;
    int autoSens, askAt;
    Lag lag;
    Loop loop;
  } cases[] = {
      {"sums", 0.1f, 0.001f, 0, 50, kCaughtUp, kOne},
      {"sums, behind", 0.1f, 0.001f, 0, 50, kBehind, kOne},
      {"words, behind", 0.3f, 0.001f, 0, 50, kBehind, kOne},
      {"ranged, behind", 0.1f, 0.001f, 1, 50, kBehind, kOne},
      {"averaged, behind", 1.0f, 0.005f, 0, 20, kBehind, kOne},
      {"sums, after a pause", 0.1f, 0.001f, 0, 50, kPaused, kOne},
      {"two channels, behind", 0.1f, 0.001f, 0, 50, kBehind, kAux},
      {"two channels", 0.1f, 0.001f, 0, 50, kCaughtUp, kAux},
      {"swapped electrodes, behind", 0.1f, 0.001f, 0, 50, kBehind, kSwap},
      {"swapped electrodes", 0.1f, 0.001f, 0, 50, kCaughtUp, kSwap},
  };
  static std::atomic<bool> park;    // the instrument is held until the reverse byte reaches it
  static std::atomic<bool> parked;  // and has been held since
  static std::atomic<long> sent;    // the bytes it had sent then
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    park = parked = false;
    sent = 0;
    qevsim::Options o{2.0};
    o.recordSweep = true;
    // Once asked to park, the instrument holds as soon as a reading of its waits unread at the port,
    // until the reverse byte has come.
    o.hold = [this] {
      if (!park) return false;
      const auto b = sim_->ControlBytes();
      if (std::count(b.begin(), b.end(), wire::kReverseByte) > 0) return park = false;
      if (!parked && platform::ThePort().QueuedBytes() > 0) sent = sim_->BytesSent(), parked = true;
      return parked.load();
    };
    // Held, and every byte it sent has reached the port (none is still on the terminal's way).
    auto held = [] { return WaitUntil([] { return parked && platform::ThePort().BytesRead() >= sent; }); };
    Start(o);
    if (c.loop == kSwap) CRun::RegisterLoop(0, &SwapElectrodes), g_held = 0.5f;
    CRun r(control_);
    Common(r, kTechCv);
    r.m_auxRecord = c.loop == kAux;
    r.m_sensitivity2 = r.m_sensitivity;
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = -1.0f, r.m_initPolarity = 0, r.m_segments = 2;
    r.m_scanRate = c.rate, r.m_sampleInterval = c.interval, r.m_autoSens = c.autoSens;
    bool asked = false, pauseAsked = false;
    host_->onPump = [&] {
      if (asked || r.m_iNN < c.askAt) return;
      switch (c.lag) {
        case kBehind:
          std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the readings pile up meanwhile
          park = true;
          ASSERT_TRUE(held());
          break;
        case kCaughtUp:
          // The point the loop waits for comes, and the instrument holds after it: the request
          // goes out with nothing waiting at the port.
          if (platform::ThePort().QueuedBytes() > 0) return;
          park = true;
          ASSERT_TRUE(held());
          break;
        case kPaused: {
          if (!pauseAsked) pauseAsked = true, control_.pauseRequested = 1;
          const auto b = sim_->ControlBytes();
          if (std::find(b.begin(), b.end(), wire::kPauseByte) == b.end()) return;  // not paused yet
          // Paused (it sends nothing more once it has taken the byte), every byte at the port.
          ASSERT_TRUE(WaitUntil([this] { return platform::ThePort().BytesRead() >= sim_->BytesSent(); }));
          break;
        }
      }
      asked = true;
      control_.reverseScanRequested = 1;
    };
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    EXPECT_EQ(host_->LastBoxText(), "");
    ASSERT_TRUE(asked);
    const std::vector<long> turns = sim_->Turns();
    ASSERT_EQ(turns.size(), 1u);
    const std::vector<double> applied = sim_->SweepPotentials();
    ASSERT_LE(static_cast<size_t>(r.m_iNN), applied.size());
    // (The second electrode's DAC sets its start a fraction of a millivolt off.)
    ASSERT_NEAR(r.m_x[0], applied[0], c.loop == kSwap ? 5e-4 : 5e-5);
    for (int k = 1; k < r.m_iNN; ++k)
      ASSERT_NEAR(r.m_x[k] - r.m_x[0], applied[static_cast<size_t>(k)] - applied[0], 5e-5) << k;
    // Down for the readings before the turn, up again to the vertex (where the first point of
    // the swap, stored after its step, stands a step below), and no further.
    EXPECT_EQ(r.m_iNN, 2 * turns[0] - (c.loop == kSwap ? 0 : 1));
    EXPECT_NEAR(r.m_x[r.m_iNN - 1], c.loop == kSwap ? 0.5f : r.m_x[0], 1e-5);
    EXPECT_FLOAT_EQ(r.m_segments, 2.0f);
    EXPECT_EQ(r.m_scanReversed, 1);
    control_.ClearRequests();
  }
}
