// Chronopotentiometry against the simulated instrument: switching on the
// potential limits, the hold phases, the auxiliary and two-current loop, and the
// words of the start block (current ranges, gains, limits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "platform/draw.h"

namespace {

constexpr double kF = 96485.332;

// The constant current whose transition time (from a fresh solution of the
// simulated cell) is tau.
float SandCurrent(double tau) {
  return static_cast<float>(kF * 1e-6 * std::sqrt(M_PI * 1e-5) * 0.0707 / (2 * std::sqrt(tau)));
}

using Words = std::vector<std::uint16_t>;

// Index of the last packet with the code, or -1.
int LastIndex(const std::vector<qevsim::Packet>& p, int code, int before = -1) {
  int end = before < 0 ? static_cast<int>(p.size()) : before;
  for (int k = end - 1; k >= 0; --k)
    if (p[k].code == code) return k;
  return -1;
}

Words LastWords(const std::vector<qevsim::Packet>& p, int code, int before = -1) {
  int k = LastIndex(p, code, before);
  return k < 0 ? Words{} : p[k].words;
}

// Ends of the monotonic stretches of the stored potentials: the point where
// the potential stops falling (a minimum) or rising (a maximum).
struct Turn {
  int k;
  bool minimum;
};
std::vector<Turn> Turns(const CRun& r) {
  std::vector<Turn> turns;
  int dir = 0;
  for (int k = 1; k < r.m_iNN; ++k) {
    const float d = r.m_y[k] - r.m_y[k - 1];
    const int s = d > 0 ? 1 : d < 0 ? -1 : 0;
    if (s == 0) continue;
    if (dir != 0 && s != dir) turns.push_back({k - 1, dir < 0});
    dir = s;
  }
  return turns;
}

class CpTest : public AcqTest {
 protected:
  // A cathodic start, four segments switched on the potential limits.
  static void Cp(CRun& r, float highE, float lowE, float si) {
    Common(r, 15);
    r.m_current = r.m_current2 = SandCurrent(1.0);
    r.m_highE = highE, r.m_lowE = lowE, r.m_initPolarity = 0, r.m_segments = 4, r.m_priority = 0;
    r.m_sampleInterval = si, r.m_stepTime[0] = 5, r.m_stepTime[1] = 5;
  }
  // One short cathodic segment switched on time.
  static void Short(CRun& r, float si) {
    Common(r, 15);
    r.m_current = r.m_current2 = SandCurrent(1.0);
    r.m_highE = 0.6f, r.m_lowE = -0.5f, r.m_initPolarity = 0, r.m_segments = 1, r.m_priority = 1;
    r.m_sampleInterval = si, r.m_stepTime[0] = 0.05f, r.m_stepTime[1] = 0.05f;
  }
};

// Switching by potential: every cathodic segment ends at the first reading past
// Low E, the first at the Sand time, the anodic one after a third of it (the
// reversal at equal current), every anodic one at the first reading past High
// E. Both converter ranges: the instrument compares its sums with the limits as
// the loop encoded them (full scale 10 V, and 2.5 V below 0.248 V).
TEST_F(CpTest, SwitchingByPotentialEndsEachSegmentAtItsLimit) {
  struct Case { float highE, lowE; int adcRange; } cases[] = {{0.55f, -0.1f, 1}, {0.2f, -0.1f, 0}};
  Start({50.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highE);
    CRun r(control_);
    const float si = 0.005f;
    Cp(r, c.highE, c.lowE, si);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const auto p = sim_->Packets();
    const Words nine = LastWords(p, 9, LastIndex(p, 28));
    ASSERT_EQ(nine.size(), 2u);
    EXPECT_EQ(nine[0], c.adcRange);
    EXPECT_EQ(r.m_plotLayoutFlag, 0);
    ASSERT_GT(r.m_iNN, 100);
    const std::vector<Turn> turns = Turns(r);
    ASSERT_EQ(turns.size(), 3u);  // four segments
    for (const Turn& t : turns) {
      const float e = r.m_y[t.k];
      if (t.minimum) {
        EXPECT_LE(e, c.lowE + 1e-3f) << t.k;
        EXPECT_GT(e, c.lowE - 0.15f) << t.k;
      } else {
        EXPECT_GE(e, c.highE - 1e-3f) << t.k;
        EXPECT_LT(e, c.highE + 0.15f) << t.k;
      }
    }
    EXPECT_TRUE(turns[0].minimum && !turns[1].minimum && turns[2].minimum);
    EXPECT_NEAR(r.m_x[turns[0].k], 1.0, 0.1);  // the Sand time
    if (c.highE > 0.5f) {
      EXPECT_NEAR(r.m_x[turns[1].k] - r.m_x[turns[0].k], 1.0 / 3, 0.06);
    }
    EXPECT_GE(r.m_y[r.m_iNN - 1], c.highE - 1e-3f);  // the last (anodic) segment at High E too
    EXPECT_LT(r.m_x[r.m_iNN - 1], 5.0f);             // far from the 20 s the segment times allow
    for (int k = 0; k < r.m_iNN; k += 97) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * si);
  }
}

// Hold phases: a cathodic segment starts with the High E hold, an anodic one
// with the Low E hold. The hold currents are stored behind the potentials on
// their own time axis; the live plot takes the hold layout.
TEST_F(CpTest, HoldCurrentsFollowThePotentialsOnTheirOwnTime) {
  Start({50.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  const float si = 0.005f;
  Cp(r, 0.55f, -0.1f, si);
  r.m_segments = 3;
  r.m_stepTime[2] = 0.25f, r.m_stepTime[3] = 0.25f;
  r.m_statusIntervalMs = 0;  // every status line drawn: the lines of both kinds are looked at below
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_EQ(r.m_plotLayoutFlag, 1);
  const auto p = sim_->Packets();
  const int start = LastIndex(p, 28);
  const Words w = p[start].words;
  EXPECT_EQ(w[13], 50);
  EXPECT_EQ(w[14], 50);
  auto auxWord = [&](float e) { return static_cast<int>(e * 32767.0 / 10.0 / r.m_dacGain + 32768 + 0.1); };
  EXPECT_EQ(w[0], auxWord(0.55f));
  EXPECT_EQ(w[1], auxWord(-0.1f));
  EXPECT_EQ(LastWords(p, 8, start), (Words{0, 0, 0}));
  EXPECT_EQ(LastWords(p, 9, start), (Words{1, 1}));
  EXPECT_GE(LastIndex(p, 48, start), 0);
  // Two cathodic segments with a High E hold each, one anodic with a Low E hold.
  ASSERT_EQ(r.m_pointCount2, 150);
  EXPECT_FLOAT_EQ(r.m_si2, si);
  const int n = r.m_iNN;
  ASSERT_GT(n, 100);
  for (int m = 0; m < 150; ++m) ASSERT_FLOAT_EQ(r.m_x[n + m], (m + 1) * si) << m;
  const float* hold = r.m_y + n;
  // High E hold in the fresh solution: next to nothing flows.
  for (int m = 0; m < 50; ++m) EXPECT_LT(std::fabs(hold[m]), 1e-7f) << m;
  // Low E hold after the cathodic transition: a decaying reduction current,
  // below the current that reached the transition.
  for (int m = 50; m < 100; ++m) EXPECT_LT(hold[m], 0.0f) << m;
  EXPECT_LT(std::fabs(hold[50]), 1.1f * r.m_current);
  EXPECT_GT(std::fabs(hold[50]), 1.2f * std::fabs(hold[99]));
  // High E hold after the anodic transition: the oxidation of what was formed.
  for (int m = 100; m < 150; ++m) EXPECT_GT(hold[m], 0.0f) << m;
  EXPECT_GT(hold[100], 1.5f * hold[149]);
  // The potentials themselves still reach both limits.
  EXPECT_LE(*std::min_element(r.m_y, r.m_y + n), -0.1f + 1e-3f);
  EXPECT_GE(*std::max_element(r.m_y, r.m_y + n), 0.55f - 1e-3f);
  // Status lines of both kinds; the hold pane titled with the current.
  const std::vector<std::string> texts = dc.Texts();
  const std::regex potential(R"(Seg = 1  t = \+\d+\.\d\ds  E = [+-]\d\.\d{4} {14})");
  const std::regex current(R"(Seg = 2  t = \+\d+\.\d\ds  i = [+-]\d\.\d{3}e[+-]\d{2,3}A {13})");
  auto any = [&](const std::regex& re) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return std::regex_match(s, re); });
  };
  EXPECT_TRUE(any(potential));
  EXPECT_TRUE(any(current));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& s) { return s.find("Current") != std::string::npos; }));
}

// Small arrays: both sets merge pairwise within their halves, each doubling
// its own interval, and the layout handed back stays contiguous.
TEST_F(CpTest, SetsMergeWithinTheirHalves) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 64;
  Start({50.0});
  {
    CRun r(control_);
    Short(r, 0.005f);
    r.m_segments = 2, r.m_stepTime[0] = 0.5f, r.m_stepTime[1] = 0.5f;
    r.m_stepTime[2] = 0.5f, r.m_stepTime[3] = 0.9f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_GT(r.m_iNN, 16);
    EXPECT_LE(r.m_iNN, 32);
    EXPECT_GT(r.m_pointCount2, 16);
    EXPECT_LE(r.m_pointCount2, 32);
    EXPECT_GT(r.m_si, 0.005f);
    EXPECT_GT(r.m_si2, r.m_si);  // 280 hold readings against 200 potentials
    const int n = r.m_iNN;
    for (int k = 0; k < n; ++k) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * r.m_si);
    for (int m = 0; m < r.m_pointCount2; ++m) EXPECT_FLOAT_EQ(r.m_x[n + m], (m + 1) * r.m_si2);
    EXPECT_NEAR(r.m_x[n - 1], 1.0f, 2 * r.m_si);
    EXPECT_NEAR(r.m_x[n + r.m_pointCount2 - 1], 1.4f, 2 * r.m_si2);
  }
  {
    // The auxiliary loop merges both channels together: channel 2 (the
    // potential again) stays beside the potential of its own time.
    CRun r(control_);
    Short(r, 0.005f);
    r.m_auxRecord = 1, r.m_stepTime[0] = 0.6f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    EXPECT_GT(n, 16);
    EXPECT_LE(n, 32);
    EXPECT_FLOAT_EQ(r.m_si, 0.02f);
    for (int k = 2; k < n; ++k) {
      EXPECT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]) << k;
      EXPECT_NEAR(r.m_y[n + k], r.m_y[k], 0.006f) << k;
    }
  }
  g_maxPoints = kept;
}

// A stop during a hold keeps what was stored, laid out as at the end, and
// still switches the galvanostat off.
TEST_F(CpTest, StopDuringAHoldKeepsTheLayout) {
  Start(HeldForStop(20.0));  // few readings come after the Stop is asked for, whatever the load
  CRun r(control_);
  Short(r, 0.01f);
  r.m_segments = 2, r.m_stepTime[0] = 0.3f, r.m_stepTime[1] = 0.3f, r.m_stepTime[2] = 0.1f, r.m_stepTime[3] = 5;
  host_->onPump = [&] {
    // Inside the Low E hold of the anodic segment.
    if (r.m_pointCount2 >= 20) AskStop();
  };
  r.Run(nullptr);
  host_->onPump = nullptr;
  ClearStop();
  EXPECT_EQ(r.m_abortState, 1);
  EXPECT_EQ(r.m_iNN, 30);
  EXPECT_GE(r.m_pointCount2, 20);
  EXPECT_LT(r.m_pointCount2, 60);
  for (int m = 0; m < r.m_pointCount2; ++m) EXPECT_FLOAT_EQ(r.m_x[r.m_iNN + m], (m + 1) * 0.01f);
  const auto p = sim_->Packets();
  const int start = LastIndex(p, 28);
  EXPECT_GT(LastIndex(p, 41), start);
  EXPECT_GT(LastIndex(p, 1), start);
  const auto stops = sim_->ControlBytes();
  EXPECT_GE(std::count(stops.begin(), stops.end(), 27), 2);
}

// The auxiliary loop through the dispatcher: the data mode on half the
// interval (the single-word mode with its spare byte, 3-byte and 4-byte sums),
// channel 2 the potential as the auxiliary input gives it, handed back behind
// the potentials; no hold words, command 47 after 41.
TEST_F(CpTest, AuxiliaryLoopRecordsTheSecondChannelBehindThePotential) {
  struct Case { float si; int mode, count; } cases[] = {{0.002f, 11, 256}, {0.005f, 13, 255}, {0.02f, 14, 3800}};
  Start({50.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRun r(control_);
    Short(r, c.si);
    r.m_auxRecord = 1;
    r.m_stepTime[0] = 0.4f;
    const std::size_t before = sim_->Packets().size();
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const auto p = sim_->Packets();
    const int start = LastIndex(p, 28);
    ASSERT_GE(start, static_cast<int>(before));
    const Words w = p[start].words;
    EXPECT_EQ(w[19], c.mode);
    EXPECT_NEAR(w[21], c.count, 1);
    EXPECT_EQ(LastIndex(p, 48, start), LastIndex(p, 48, static_cast<int>(before)));  // no 48 in this run
    const int off = LastIndex(p, 41);
    ASSERT_GT(off, start);
    EXPECT_GT(LastIndex(p, 47), off);
    EXPECT_EQ(LastWords(p, 8, start), (Words{0, 0, 0}));
    const int n = r.m_iNN;
    ASSERT_EQ(n, static_cast<int>(std::lround(0.4f / c.si)));
    EXPECT_EQ(r.m_plotLayoutFlag, 0);
    for (int k = 0; k < n; ++k) {
      ASSERT_FLOAT_EQ(r.m_x[k], (k + 1) * c.si) << k;
      ASSERT_FLOAT_EQ(r.m_x[n + k], r.m_x[k]) << k;
      ASSERT_NEAR(r.m_y[n + k], r.m_y[k], 2e-3f) << k;
    }
    EXPECT_GT(r.m_y[0], 0.28f);  // the cathodic current starts above the formal potential
  }
}

// The second electrode's current (the two-current variant, data mode + 5), on
// the range the run sets for channel 2 from its sensitivity. At 0 V the second
// electrode reduces at the diffusion limit: a Cottrell current.
TEST_F(CpTest, TwoCurrentVariantRecordsTheSecondElectrodesCurrent) {
  Start({50.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Short(r, 0.005f);
  r.m_twoChannelData = 1;
  r.m_sens2Index = 3, r.m_sensitivity2 = 1e-4f;
  r.m_stepTime[0] = 1.0f;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const auto p = sim_->Packets();
  EXPECT_EQ(p[LastIndex(p, 28)].words[19], 18);
  const int n = r.m_iNN;
  ASSERT_EQ(n, 200);
  const double cottrell = kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);  // A s^1/2
  for (int k = 19; k < n; k += 30) {
    const float i = r.m_y[n + k];
    EXPECT_LT(i, 0.0f) << k;
    EXPECT_NEAR(-i * std::sqrt(r.m_x[k]), cottrell, 0.2 * cottrell) << k;
  }
  const std::regex status(R"(Seg = 1  t = \+\d\.\d\ds  E = [+-]\d\.\d{4}V  i = -\d\.\d{4}e-\d{2,3}A )");
  const auto texts = dc.Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return std::regex_match(s, status); }));
}

// Ranges of single currents that the range table in the other suite leaves
// out: the remaining bounds (single precision against double bounds), range 9,
// and the booster on a negative current.
TEST(GalvanostatRangeBounds, EveryDecade) {
  struct Case { float i; bool booster; int range; float value; } cases[] = {
      {3.25e-9f, false, 8, 0.325f}, {3.25e-8f, false, 7, 0.325f}, {3.25e-7f, false, 6, 0.325f},
      {3.25e-4f, false, 3, 0.325f}, {3.25e-3f, false, 2, 0.325f}, {0.0325f, false, 2, 3.25f},
      {1e-10f, false, 9, 0.1f},     {-2e-8f, false, 8, -2.0f},    {0.05f, false, 1, 0.5f},
      {-0.5f, true, 0, -0.25f},     {5.0f, false, 0, 5.0f}};
  for (const Case& c : cases) {
    std::int32_t r = -1;
    EXPECT_NEAR(acq::PickGalvanostatRange(c.i, c.booster, &r), c.value, 1e-5f * std::fabs(c.value)) << c.i;
    EXPECT_EQ(r, c.range) << c.i;
  }
}

// Current words and ranges in the start block: in the data modes whose readings
// carry no range (1 and 11) both currents share the larger one's range, the
// smaller one's value scaled onto it; word 8 keeps the anodic current's own range.
TEST_F(CpTest, SharedRangeInTheSingleWordModes) {
  struct Case { bool aux; float si, ic, ia; int mode, rc, ra; float vc, va; int own; } cases[] = {
      {false, 0.001f, 1e-3f, 5e-6f, 1, 3, 3, 1.0f, -0.005f, 5},
      {false, 0.001f, 5e-6f, 1e-3f, 1, 3, 3, 0.005f, -1.0f, 3},
      {false, 0.002f, 1e-3f, 5e-6f, 3, 3, 5, 1.0f, -0.5f, 5},
      {false, 0.01f, 1e-3f, 5e-6f, 4, 3, 5, 1.0f, -0.5f, 5},
      {true, 0.002f, 1e-3f, 5e-6f, 11, 3, 3, 1.0f, -0.005f, 5},
      {true, 0.01f, 1e-3f, 5e-6f, 14, 3, 5, 1.0f, -0.5f, 5}};
  Start({50.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRun r(control_);
    Short(r, c.si);
    r.m_auxRecord = c.aux ? 1 : 0;
    r.m_current = c.ic, r.m_current2 = c.ia;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const auto p = sim_->Packets();
    const Words w = p[LastIndex(p, 28)].words;
    EXPECT_EQ(w[19], c.mode);
    EXPECT_EQ(w[29], c.rc);
    EXPECT_EQ(w[30], c.ra);
    EXPECT_EQ(static_cast<int>(w[5]), r.EToDacWord(c.vc) & 0xFFFF);
    EXPECT_EQ(static_cast<int>(w[6]), r.EToDacWord(c.va) & 0xFFFF);
    EXPECT_EQ(w[7], c.own);
    EXPECT_EQ(LastWords(p, 40).at(0), c.own);  // the galvanostat on that range
  }
}

// Gain stages and converter range by the larger limit magnitude (single
// precision against double bounds: 2.48 and 0.98 take the rows they bound from
// below, 0.248 and 0.098 fall below), the first row with hold phases, and the
// limits as converter sums, held to 9.999 V at the converter.
TEST_F(CpTest, GainsAndLimitSumsByTheLimitMagnitude) {
  struct Case { float highE, lowE; bool holds; int range; Words gains; float g; } cases[] = {
      {2.48f, 0.0f, false, 1, {0, 0, 0}, 1},    {0.98f, -0.5f, false, 0, {0, 0, 0}, 1},
      {0.5f, -0.3f, false, 1, {0, 0, 1}, 10},   {0.248f, 0.0f, false, 0, {0, 0, 1}, 10},
      {0.098f, -0.05f, false, 1, {0, 1, 1}, 100}, {12.0f, 0.0f, false, 1, {0, 0, 0}, 1},
      {0.09f, -0.05f, true, 1, {0, 0, 0}, 1}};
  Start({50.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highE);
    CRun r(control_);
    Short(r, 0.01f);
    r.m_highE = c.highE, r.m_lowE = c.lowE;
    if (c.holds) r.m_stepTime[2] = 0.02f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_plotLayoutFlag, c.holds ? 1 : 0);
    const auto p = sim_->Packets();
    const int start = LastIndex(p, 28);
    const Words w = p[start].words;
    EXPECT_EQ(LastWords(p, 8, start), c.gains);
    EXPECT_EQ(LastWords(p, 9, start), (Words{static_cast<std::uint16_t>(c.range), 1}));
    EXPECT_EQ(w[19], 4);
    const double divisor = w[21];
    const double fullScale = c.range == 1 ? 10 : 2.5;
    auto sum = [&](float e) {
      const float v = std::clamp(-e * c.g, -9.999f, 9.999f);
      return static_cast<long long>((v * 32768.0 / fullScale + 32768.0) * divisor);
    };
    EXPECT_EQ(w[32] + 65536LL * w[33], sum(c.lowE));
    EXPECT_EQ(w[34] + 65536LL * w[35], sum(c.highE));
  }
}

// Bytes lost from the stream frame the later readings from the wrong bytes: a status read
// from a data byte is one the run cannot have, or the end of the run never comes (in the
// single-word modes the spare byte behind the status reads as status 0; the instrument, done,
// answers the link check made then). Where the loss struck cannot be told from a status byte, so
// the run fails as a failed link, says so and keeps no point. A flat potential (no current: every
// reading alike, as the technique's defaults give), a moving one, and single words; the simulator's
// losses strike by the count of bytes sent, and each seed below loses bytes of the stream.
TEST_F(CpTest, ALostByteOfTheStreamKeepsNoPointAndSaysTheLinkFailed) {
  struct Case {
    const char* name;
    void (*set)(CRun&);
    double drop;
    std::vector<unsigned> seeds;
    const char* why;
  } cases[] = {
      {"flat",
       [](CRun& r) {
         Common(r, 15);
         r.m_current = r.m_current2 = 0, r.m_highE = 1, r.m_lowE = -1, r.m_initPolarity = 0, r.m_segments = 1;
         r.m_priority = 0, r.m_sampleInterval = 0.01f, r.m_stepTime[0] = r.m_stepTime[1] = 2;
       },
       0.002,
       {1, 2, 3},
       "a status byte the instrument does not send"},
      {"moving", [](CRun& r) { Cp(r, 0.55f, -0.1f, 0.005f); }, 0.0005, {2, 8}, "(bytes were lost or garbled)"},
      {"words",
       [](CRun& r) {
         Common(r, 15);
         r.m_current = r.m_current2 = 0, r.m_highE = 1, r.m_lowE = -1, r.m_initPolarity = 0, r.m_segments = 1;
         r.m_priority = 0, r.m_sampleInterval = 0.0002f, r.m_stepTime[0] = r.m_stepTime[1] = 0.1f;
       },
       0.0005,
       {4},
       "answered a link check: bytes of its data were lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t clean = 0;
    {
      Restart();
      StartQuiet(50);
      CRun r(control_);
      c.set(r);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      ASSERT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
      clean = static_cast<std::size_t>(r.m_iNN);
    }
    for (unsigned seed : c.seeds) {
      SCOPED_TRACE(seed);
      RestartLosingBytes(50.0, c.drop, seed);
      CRun r(control_);
      c.set(r);
      r.Run(nullptr);
      EXPECT_TRUE(r.RunFailed());
      EXPECT_EQ(r.m_iNN, 0) << "of " << clean << " points; " << LinkFaultText();
      EXPECT_EQ(r.m_pointCount2, 0);
      EXPECT_EQ(host_->LastBoxText(), "Link failed.");
      EXPECT_NE(LinkFaultText().find(c.why), std::string::npos) << LinkFaultText();
    }
  }
}

// Segment counts: a zero cathodic time still takes one reading, the segments
// alternate from the initial polarity, switching on time draws the time axis to
// the end of a short run; counts above 16 bits double the interval.
TEST_F(CpTest, SegmentCountsAndTheTimeAxis) {
  Start({50.0});
  {
    CRun r(control_);
    Short(r, 0.01f);
    r.m_stepTime[0] = 0, r.m_stepTime[1] = 0.1f, r.m_segments = 3, r.m_initPolarity = 1;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const auto p = sim_->Packets();
    const Words w = p[LastIndex(p, 28)].words;
    EXPECT_EQ(w[17], 1);
    EXPECT_EQ(w[18], 10);
    EXPECT_EQ(w[20], 1);
    EXPECT_EQ(r.m_iNN, 21);  // anodic + cathodic + anodic
    EXPECT_FLOAT_EQ(r.m_expectedDuration, 0.21f);
    EXPECT_FLOAT_EQ(r.m_plotArea[1], 0.21f);
  }
  {
    // The instrument's clock stands still: no reading comes however late the program sees the
    // start code go out.
    Restart();
    qevsim::Options o{50.0};
    o.hold = [] { return true; };
    Start(o);
    CRun r(control_);
    Short(r, 0.01f);
    r.m_stepTime[0] = 700, r.m_stepTime[1] = 1000;
    const std::size_t before = sim_->Packets().size();
    host_->onPump = [&] {
      auto p = sim_->Packets();
      for (std::size_t k = before; k < p.size(); ++k)
        if (p[k].code == 28) control_.stopRequested = 1;
    };
    r.Run(nullptr);
    host_->onPump = nullptr;
    control_.ClearRequests();
    const auto p = sim_->Packets();
    const Words w = p[LastIndex(p, 28)].words;
    EXPECT_FLOAT_EQ(r.m_si, 0.02f);
    EXPECT_EQ(w[17], 35000);
    EXPECT_EQ(w[18], 50000);
    EXPECT_EQ(r.m_iNN, 0);
  }
}

}  // namespace
