// The constant-current loops beside chronopotentiometry against the simulated
// instrument: multi-current steps, the current ramp and potentiometric stripping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "platform/text.h"

namespace {

constexpr double kF = 96485.332;
// nFAC sqrt(pi D) / 2 of the simulated cell (A s^1/2): I sqrt(tau) of a current step.
const double kSand = kF * 0.0707 * 1e-6 * std::sqrt(M_PI * 1e-5) / 2;
float SandCurrent(double tau) { return static_cast<float>(kSand / std::sqrt(tau)); }

// The note of a run that the potential window ended.
constexpr const char* kLimitNote = "Potential exceeds limit! Experiment Stopped.";
bool Drew(const platform::RecordingContext& dc, const std::string& text) {
  return std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind == platform::DrawOp::Kind::Text && op.text == text;
  });
}

class GalvTest : public AcqTest {
 protected:
  static void Istep(CRun& r, std::initializer_list<std::pair<float, float>> steps, float si, float cycles) {
    Common(r, 32);
    r.m_cathodicPositive = 1;
    r.m_highE = 0.6f, r.m_lowE = -0.2f, r.m_sampleInterval = si, r.m_segments = cycles;
    int k = 0;
    for (auto [I, T] : steps) r.m_stepE[k] = I, r.m_stepTime[k] = T, ++k;
  }
  static void Ramp(CRun& r, float from, float to, float rate, float si) {
    Common(r, 21);
    r.m_cathodicPositive = 1;
    r.m_current = from, r.m_current2 = to, r.m_scanRate = rate, r.m_sampleInterval = si;
    // Without current the potential of a solution of O alone lies far positive.
    r.m_highE = 1.0f, r.m_lowE = -0.2f;
  }
};

// A cathodic step whose transition comes at 1 s: the potential sits near the
// formal potential and falls out of the window at the Sand time; the loop stops
// the instrument there, the reading outside stored.
TEST_F(GalvTest, MultiCurrentStepsEndAtTheWindowAfterTheSandTime) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Istep(r, {{SandCurrent(1.0), 3.0f}}, 0.005f, 1);
  const std::size_t control = sim_->ControlBytes().size();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_GT(n, 150);
  ASSERT_LT(n, 300);
  EXPECT_LT(r.m_y[n - 1], -0.2f);
  EXPECT_NEAR(r.m_x[n - 1], 1.0, 0.12);
  EXPECT_NEAR(r.m_y[n / 2], 0.25, 0.05);  // on the plateau
  EXPECT_EQ(StopBytesSince(control), 2);
  EXPECT_TRUE(Sent(41));
  EXPECT_TRUE(Drew(dc, kLimitNote));
}

// Steps inside the window run to their point count: the table in the block (the
// range of each current and its signed value by the sign convention), points one
// after the other. Reduction, then a quarter of it back: the product of the
// reduction is never exhausted.
TEST_F(GalvTest, MultiCurrentStepsRunTheirTable) {
  Start({200.0});
  struct Case { int cathodicPositive; float I; int sign; } cases[] = {{1, 2e-6f, 1}, {1, -2e-6f, -1}, {0, 2e-6f, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cathodicPositive << " " << c.I);
    CRun r(control_);
    Istep(r, {{c.I, 0.3f}, {-c.I / 4, 0.2f}}, 0.002f, 2);
    r.m_cathodicPositive = c.cathodicPositive;
    r.m_highE = 1.0f;
    const std::size_t from = PacketCount();
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const auto w = LastBlock(88, from);
    ASSERT_EQ(w.size(), 152u);
    EXPECT_EQ(w[96], 1);
    EXPECT_EQ(w[97], 1);
    EXPECT_EQ(w[98], 0);
    EXPECT_EQ(w[72], 150);
    EXPECT_EQ(w[73], 100);
    EXPECT_EQ(w[48], 6);  // 2 uA on range 6, as 2.0
    EXPECT_EQ(w[49], 6);  // 0.5 uA as 0.5
    EXPECT_EQ(w[84], r.EToDacWord(2.0f * c.sign));
    EXPECT_EQ(w[85], r.EToDacWord(-0.5f * c.sign));
    EXPECT_EQ(w[115 + 15], 500);
    if (c.sign > 0) {
      // A reduction first: the whole table runs inside the window.
      ASSERT_EQ(r.m_iNN, 500);
      for (int k = 0; k < 500; k += 37) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.002f);
      EXPECT_LT(r.m_y[149], r.m_y[0]);
      EXPECT_GT(r.m_y[249], r.m_y[150]);
    } else {
      // An oxidation first, of nothing reduced: the current charges the double
      // layer and the potential leaves the window within the first step.
      EXPECT_LT(r.m_iNN, 150);
      EXPECT_GT(r.m_y[r.m_iNN - 1], 1.0f);
    }
  }
}

// The point count as the steps round it never passes the arrays: the interval
// doubles instead. Steps shorter than the interval or than 1 ms are empty; none
// left is run error 17.
TEST_F(GalvTest, MultiCurrentStepCountsStayWithinTheArrays) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 2399;
  Start({1000.0});
  {
    CRun r(control_);
    Common(r, 32);
    r.m_highE = 1.0f, r.m_lowE = -0.2f, r.m_sampleInterval = 0.001f, r.m_segments = 100;
    // Steps 7-12 come from the second table.
    for (int k = 0; k < 6; ++k) {
      r.m_stepE[k] = r.m_stepE2[k] = 1e-9f;
      r.m_stepTime[k] = r.m_stepTime2[k] = 0.0019991f;
    }
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const auto w = LastBlock(88);
    ASSERT_EQ(w.size(), 152u);
    const long points = w[115 + 15] + 65536L * w[115 + 16];
    EXPECT_LE(points, 2399);  // 12 steps of 2 samples and 100 cycles would be 2400
    EXPECT_FLOAT_EQ(r.m_si, 0.002f);
    EXPECT_EQ(r.m_iNN, points);
  }
  g_maxPoints = kept;
  CRun r(control_);
  Common(r, 32);
  r.m_highE = 0.6f, r.m_lowE = -0.2f, r.m_sampleInterval = 0.002f, r.m_segments = 1;
  r.m_stepE[0] = 1e-6f, r.m_stepTime[0] = 0.0015f;  // below the interval
  r.m_stepE[1] = 1e-6f, r.m_stepTime[1] = 0.0008f;  // below 1 ms
  const std::size_t from = PacketCount();
  EXPECT_EQ(r.Run(nullptr), 0);
  EXPECT_EQ(host_->LastBoxText(), CRun::RunErrorText(17));
  EXPECT_FALSE(Sent(88, from));
}

// A linear current ramp from zero reaches the transition when the charge passed
// matches the couple's supply: tau^3/2 = 3 nFAC sqrt(pi D) / (4 beta). The run
// stops there, the reading outside the window unstored; x laid out on the interval.
TEST_F(GalvTest, CurrentRampShowsTheRampsTransition) {
  Start({100.0});
  CRun r(control_);
  const float beta = 2e-5f;  // A/s
  Ramp(r, 0.0f, 1e-4f, beta, 0.01f);
  const std::size_t control = sim_->ControlBytes().size();
  platform::RecordingContext dc({640, 480});
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_TRUE(Drew(dc, kLimitNote));  // leaving the window is said
  const double tau = std::pow(3 * kSand / (2 * beta), 2.0 / 3);
  const int n = r.m_iNN;
  ASSERT_GT(n, 10);
  EXPECT_NEAR(r.m_x[n - 1], tau, 0.12 * tau);
  EXPECT_GT(r.m_y[n - 1], -0.2f);
  EXPECT_LT(r.m_y[n - 1], 0.1f);
  EXPECT_EQ(StopBytesSince(control), 2);
  for (int k = 0; k < n; k += 13) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * r.m_si);
  EXPECT_TRUE(Sent(41));
  EXPECT_TRUE(Sent(47));
}

// A ramp inside the window runs to its end: the stop bytes after exactly the
// ramp's readings, the last one not stored.
TEST_F(GalvTest, CurrentRampInsideTheWindowEndsWithTheRamp) {
  Start({200.0});
  CRun r(control_);
  Ramp(r, 0.0f, 1e-7f, 1e-7f, 0.01f);
  const std::size_t control = sim_->ControlBytes().size();
  platform::RecordingContext dc({640, 480});
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  EXPECT_FALSE(Drew(dc, kLimitNote));
  EXPECT_EQ(r.m_iNN, 99);
  EXPECT_EQ(StopBytesSince(control), 2);
  EXPECT_FLOAT_EQ(r.m_x[98], 0.99f);
}

// Set-up of the ramp as a table: the common range and the signs of the two range
// values, the interval halved to ten points, the data mode of the interval at both
// port speeds. A ramp without length is refused by the validation.
TEST_F(GalvTest, CurrentRampSetUpRules) {
  struct Case {
    const char* name;
    float from, to, rate, si;
    int cathodicPositive, fast;
    float vInit, vFinal, siOut;
    int range, mode;
  } cases[] = {
      {"1 mA to -5 uA", 1e-3f, -5e-6f, 1e-3f, 0.01f, 1, 0, -1.0f, 0.005f, 0.01f, 3, 4},
      {"the same with anodic currents positive", 1e-3f, -5e-6f, 1e-3f, 0.01f, 0, 0, 1.0f, -0.005f, 0.01f, 3, 4},
      {"9.99 points halved to 19", 0.0f, 9.99e-6f, 1e-4f, 0.01f, 1, 0, 0.0f, -0.999f, 0.005f, 5, 4},
      {"single words below 1.25 ms", 0.0f, 1e-6f, 1e-5f, 0.001f, 1, 0, 0.0f, -1.0f, 0.001f, 6, 1},
      {"averaged words up to the streaming interval", 0.0f, 1e-6f, 1e-5f, 0.0015f, 1, 0, 0.0f, -1.0f, 0.0015f, 6, 2},
      {"fast port: averaged words from 0.21 ms", 0.0f, 1e-6f, 1e-5f, 0.0003f, 1, 1, 0.0f, -1.0f, 0.0003f, 6, 2},
  };
  // Both port speeds, one simulated instrument after the other.
  for (int fast : {0, 1}) {
    Start({1000.0}, fast);
    for (const Case& c : cases) {
      if (c.fast != fast) continue;
      SCOPED_TRACE(c.name);
      CRun r(control_);
      Ramp(r, c.from, c.to, c.rate, c.si);
      r.m_cathodicPositive = c.cathodicPositive;
      r.m_highE = 10, r.m_lowE = -10;
      const std::size_t from = PacketCount();
      host_->onPump = [&] {
        if (LastBlock(68, from).size() == 37u) control_.stopRequested = 1;
      };
      r.Run(nullptr);
      host_->onPump = nullptr;
      control_.ClearRequests();
      const auto w = LastBlock(68, from);
      ASSERT_EQ(w.size(), 37u);
      EXPECT_EQ(w[0], r.EToDacWord(c.vInit));
      r.SetIncrementWords((c.vFinal - c.vInit) / static_cast<float>(w[15]));
      EXPECT_EQ(w[3], r.m_wIncrLo);
      EXPECT_EQ(w[4], r.m_wIncrHi);
      EXPECT_EQ(LastBlock(40, from)[0], c.range);
      EXPECT_EQ(w[19], c.mode);
      EXPECT_FLOAT_EQ(r.m_si, c.siOut);
    }
    if (fast == 0) {
      // A ramp without length is refused before anything starts.
      CRun r(control_);
      Ramp(r, 1e-6f, 1e-6f, 1e-6f, 0.01f);
      const std::size_t from = PacketCount();
      EXPECT_EQ(r.Run(nullptr), 0);
      EXPECT_EQ(host_->LastBoxText(), CRun::RunErrorText(11));
      EXPECT_FALSE(Sent(68, from));
    }
    SimTest::TearDown();
    quit_ = false;
  }
}

class PsaTest : public AcqTest {
 protected:
  // Deposition at -0.2 V in the stirred solution, stripping to 0.6 V by 200 uA.
  static void Psa(CRun& r, float depTime) {
    Common(r, 16);
    r.m_depositionOn = 1;
    r.m_depE = -0.2f, r.m_finalE = 0.6f, r.m_depTime = depTime, r.m_current = 2e-4f;
    r.m_sampleInterval = 0.01f;
  }
  // Stripping time of a run: the readings on the plateau of the couple.
  static double StrippingTime(const CRun& r) {
    int n = 0;
    for (int k = 0; k < r.m_iNN; ++k) n += r.m_y[k] > 0.13f && r.m_y[k] < 0.37f;
    return n * r.m_si;
  }
};

// The deposit made while the cell was on is stripped at the couple's potential:
// the stripping time grows with the deposition time (the deposition is a wait of
// the program's, so the instrument's time runs on during the set-up around it).
TEST_F(PsaTest, StrippingTimeGrowsWithTheDeposition) {
  Start({100.0});
  double times[2];
  const float dep[2] = {0.5f, 2.0f};
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(dep[j]);
    CRun r(control_);
    Psa(r, dep[j]);
    const std::size_t control = sim_->ControlBytes().size(), from = PacketCount();
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_GT(r.m_iNN, 20);
    EXPECT_EQ(StopBytesSince(control), 0);  // the instrument ends the run itself
    EXPECT_GE(r.m_y[r.m_iNN - 1], 0.59f);
    EXPECT_LT(r.m_y[0], 0.2f);
    times[j] = StrippingTime(r);
    EXPECT_GT(times[j], 0.5);
    const auto w = LastBlock(28, from);
    ASSERT_EQ(w.size(), 37u);
    EXPECT_EQ(w[5], r.EToDacWord(-2.0f));  // 200 uA oxidizing on range 4
    EXPECT_EQ(w[29], 4);
    EXPECT_EQ(w[25], 1);
    EXPECT_TRUE(Sent(93, from));
    for (int k = 0; k < r.m_iNN; k += 11) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.01f);
  }
  EXPECT_GT(times[1], 1.8 * times[0]);
}

// A stop during the deposition ends the run without data and without the
// stripping; a stop while stripping keeps the points read.
TEST_F(PsaTest, StopInEachPhase) {
  Start(HeldForStop(100.0));  // few readings after the Stop, whatever the load
  {
    CRun r(control_);
    Psa(r, 2.0f);
    const std::size_t packets = PacketCount();
    host_->onPump = [&] {
      if (r.m_depositionCharge != 0) AskStop();
    };
    r.Run(nullptr);
    host_->onPump = nullptr;
    ClearStop();
    EXPECT_EQ(r.m_iNN, 0);
    bool strip = false;
    auto p = sim_->Packets();
    for (std::size_t k = packets; k < p.size(); ++k) strip = strip || p[k].code == 28;
    EXPECT_FALSE(strip);
  }
  CRun r(control_);
  Psa(r, 0.5f);
  host_->onPump = [&] {
    if (r.m_iNN >= 30) AskStop();
  };
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  host_->onPump = nullptr;
  ClearStop();
  EXPECT_GE(r.m_iNN, 30);
  EXPECT_LT(r.m_iNN, 200);
  for (int k = 0; k < r.m_iNN; ++k) ASSERT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.01f);
}

}  // namespace
