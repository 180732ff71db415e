// Surface interrogation SECM against the simulated instrument: a substrate run and
// a probe run (each a sweep or a step sequence) with the action between them, the
// data set laid out substrate first, and stops in either run or between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "platform/draw.h"

namespace {

constexpr double kF = 96485.332;
// The simulated probe at steady state over the conducting substrate: 4 F D C a
// (a = 5 um) times the positive feedback one radius above it.
const double kProbeLimit = 4 * kF * 1e-5 * 1e-6 * 5e-4 * (0.68 + 0.78377 + 0.3315 * std::exp(-1.0672));

class SisecmTest : public AcqTest {
 protected:
  // Substrate: sweep 0.5 -> 0 V and back at 0.1 V/s on 1e-4 A/V; probe: sweep 0.5 -> 0 V
  // at 0.05 V/s on 1e-8 A/V; no wait between the runs.
  static void Setup(CRun& r) {
    Common(r, 39);
    r.m_sensIndex = 3, r.m_sensitivity = 1e-4f;
    r.m_sens2Index = 7, r.m_sensitivity2 = 1e-8f;
    r.m_stepE2[0] = 0.5f, r.m_stepTime2[0] = 0.0f, r.m_stepRate[0] = 0.1f, r.m_segments = 2;
    r.m_sampleInterval = 0.001f;
    r.m_stepE2[1] = 0.5f, r.m_stepTime2[1] = 0.0f, r.m_stepRate[1] = 0.05f, r.m_impCycles[6] = 1;
    r.m_sampleWidth = 0.002f;
    r.m_pulseWidth = 0.5f, r.m_pulseWidth2 = 0.5f, r.m_stepTime[0] = 0.01f, r.m_stepTime[1] = 0.01f;
    r.m_quietTime = 0, r.m_runTime = 0;
    r.m_scanDirection = 0, r.m_smplChannel = 0;  // both sweeps
    r.m_motor = 0, r.m_delayTime = 0, r.m_tolerance = 0;
    r.m_initE = 0.5f, r.m_finalE = 0.0f;
    r.m_smdeDrops = 0, r.m_stopDelayMs = 0;
  }
  // Start blocks (code 13 or 16) in the order sent.
  std::vector<qevsim::Packet> Starts() const {
    std::vector<qevsim::Packet> out;
    for (const auto& p : sim_->Packets())
      if (p.code == 13 || p.code == 16) out.push_back(p);
    return out;
  }
  int Count(int code) const {
    int n = 0;
    for (const auto& p : sim_->Packets()) n += p.code == code;
    return n;
  }
};

// Both runs as sweeps: the substrate's cyclic voltammogram (reduction peak near
// E0' 0.25 V less 29 mV) first, then the probe's steady-state wave (half-wave at
// E0', plateau at the feedback current), each with its count; only the probe's
// points go to the retrieve file.
TEST_F(SisecmTest, SweepsOnSubstrateThenProbe) {
  Start({50.0});
  CRun r(control_);
  Setup(r);
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 1000);
  ASSERT_EQ(r.m_iNN2, 250);
  const int n = r.m_iNN, m = r.m_iNN2;
  // Substrate: 0.5 V down to 0 and back.
  EXPECT_NEAR(r.m_x[0], 0.5f, 1e-6f);
  EXPECT_NEAR(r.m_x[499], 0.001f, 1e-5f);
  EXPECT_NEAR(r.m_x[n - 1], 0.5f, 0.0011f);
  const int peak = static_cast<int>(std::min_element(r.m_y, r.m_y + 500) - r.m_y);
  EXPECT_NEAR(r.m_x[peak], 0.25f - 0.0285f, 0.01f);
  const double ip = 0.4463 * kF * 0.0707 * 1e-6 * std::sqrt(kF * 0.1 * 1e-5 / (8.314 * 298.15));
  EXPECT_NEAR(-r.m_y[peak], ip, 0.1 * ip);
  // Probe: 2 mV apart from 0.5 V down to 0.
  EXPECT_NEAR(r.m_x[n], 0.499f, 1e-5f);  // half an interval on, in whole millivolts
  EXPECT_NEAR(r.m_x[n + m - 1], 0.001f, 1e-5f);
  EXPECT_NEAR(r.m_y[n + m - 1], -kProbeLimit, 0.03 * kProbeLimit);
  EXPECT_NEAR(r.m_y[n], 0.0, 0.03 * kProbeLimit);
  int half = n;
  while (half < n + m && r.m_y[half] > -kProbeLimit / 2) ++half;
  EXPECT_NEAR(r.m_x[half], 0.25f, 0.006f);
  // The two start blocks: the substrate's marked 99 in block word 35.
  const auto starts = Starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].code, 13);
  EXPECT_EQ(starts[0].words[34], 99);
  EXPECT_EQ(starts[1].words[34], 0);
  EXPECT_EQ(starts[0].words[24], 2);  // segments
  EXPECT_EQ(starts[1].words[24], 1);
  EXPECT_EQ(Retrieved().size(), static_cast<std::size_t>(2 * m));
}

// Both runs as step sequences with a delay between them: the substrate's Cottrell
// decay, the probe's approach to its steady state; time axes of each run.
TEST_F(SisecmTest, StepsWithDelayBetween) {
  Start({50.0});
  CRun r(control_);
  Setup(r);
  r.m_scanDirection = 1, r.m_smplChannel = 1;
  r.m_delayTime = 0.2f;
  r.m_segments = 1, r.m_impCycles[6] = 2;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 50);
  ASSERT_EQ(r.m_iNN2, 100);
  const int n = r.m_iNN;
  EXPECT_NEAR(r.m_x[0], 0.01f, 1e-6f);
  EXPECT_NEAR(r.m_x[n - 1], 0.5f, 1e-5f);
  EXPECT_NEAR(r.m_x[n], 0.01f, 1e-6f);
  EXPECT_NEAR(r.m_x[n + 99], 1.0f, 1e-5f);
  const double cottrell = kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);
  EXPECT_NEAR(-r.m_y[n - 1] * std::sqrt(0.5), cottrell, 0.1 * cottrell);
  // The probe at 0 V for 0.5 s, then back at 0.5 V where nothing is reduced.
  const double tau = 4 * 1e-5 * 0.5 / (5e-4 * 5e-4), root = 1 / std::sqrt(tau);
  const double approach = 0.7854 + 0.8862 * root + 0.2146 * std::exp(-0.7823 * root);
  EXPECT_NEAR(-r.m_y[n + 49], kProbeLimit * approach, 0.05 * kProbeLimit);
  EXPECT_NEAR(r.m_y[n + 99], 0.0, 0.03 * kProbeLimit);
  const auto starts = Starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].code, 16);
  EXPECT_EQ(starts[0].words[17], 50);
  EXPECT_EQ(starts[1].words[15], 100);
}

// The open-circuit level: the substrate relaxes from where its sweep ended toward
// the rest potential (0.25 V); the probe run starts once it passes the level, from
// above or from below.
TEST_F(SisecmTest, OpenCircuitLevelFromEitherSide) {
  Start({50.0});
  struct Case {
    float from, to, level;
  } cases[] = {{0.0f, 0.5f, 0.3f}, {0.5f, 0.0f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    CRun r(control_);
    Setup(r);
    r.m_stepE2[0] = c.from, r.m_stepTime2[0] = c.to, r.m_segments = 1;
    r.m_motor = 2, r.m_tolerance = c.level;
    platform::RecordingContext dc({640, 480});
    const std::size_t before = sim_->Packets().size();
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_iNN, 500);
    EXPECT_EQ(r.m_iNN2, 250);
    std::vector<float> readings;
    for (const std::string& t : dc.Texts()) {
      const auto at = t.find("OCP Reading = ");
      if (t.rfind("Start when OCP reaches", 0) == 0 && at != std::string::npos)
        readings.push_back(std::stof(t.substr(at + 14)));
    }
    ASSERT_GE(readings.size(), 2u);
    const bool falling = c.to > c.level;
    EXPECT_EQ(readings.front() > c.level, falling) << readings.front();
    // Several readings came before the level was passed.
    int sevens = 0;
    const auto packets = sim_->Packets();
    for (std::size_t k = before; k < packets.size(); ++k) sevens += packets[k].code == 7;
    EXPECT_GE(sevens, 3);
    control_.ClearRequests();
  }
}

// Stops: in the substrate run, during the manual wait, in the probe run. The data
// set keeps the substrate's points taken with their true count, the probe's behind.
TEST_F(SisecmTest, StopKeepsTheSubstratePoints) {
  Start({50.0});
  enum Where { kSubstrate, kBetween, kProbe };
  for (Where where : {kSubstrate, kBetween, kProbe}) {
    SCOPED_TRACE(where);
    CRun r(control_);
    Setup(r);
    r.m_motor = 1;  // the manual go-ahead
    platform::RecordingContext dc({640, 480});
    bool skipped = false;
    host_->onPump = [&] {
      if (where == kSubstrate && r.m_iNN >= 300) control_.stopRequested = 1;
      // The manual wait draws its line and then only pumps.
      const auto& ops = dc.Ops();
      const bool waiting = !ops.empty() && ops.back().kind == platform::DrawOp::Kind::Text &&
                           ops.back().text.rfind("Click Run to Start", 0) == 0;
      if (waiting && where == kBetween) control_.stopRequested = 1;
      if (waiting && where == kProbe && !skipped) control_.skipWaitRequested = 1, skipped = true;
      if (skipped && r.m_iNN >= 100 && r.m_iNN < 1000) control_.stopRequested = 1;
    };
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    if (where == kSubstrate) {
      EXPECT_GE(r.m_iNN, 300);
      EXPECT_LT(r.m_iNN, 1000);
      EXPECT_EQ(r.m_iNN2, 0);
      EXPECT_EQ(Starts().size(), 1u);
    } else if (where == kBetween) {
      EXPECT_EQ(r.m_iNN, 1000);
      EXPECT_EQ(r.m_iNN2, 0);
    } else {
      EXPECT_EQ(r.m_iNN, 1000);
      EXPECT_GE(r.m_iNN2, 100);
      EXPECT_LT(r.m_iNN2, 250);
      EXPECT_NEAR(r.m_x[r.m_iNN], 0.499f, 1e-5f);  // the probe's first point behind the substrate's
    }
    // The substrate's points, first in the arrays: 0.5 V down in 1 mV steps.
    for (int k = 0; k < std::min(r.m_iNN, 500); ++k) ASSERT_NEAR(r.m_x[k], 0.5f - 0.001f * k, 1e-4f) << k;
    control_.ClearRequests();
  }
}

// Entry refusals: a scan rate above 0.5 V/s needs the fast port (nothing is sent);
// a span above 13.1 V is run error 3.
TEST_F(SisecmTest, Refusals) {
  Start({50.0});
  {
    CRun r(control_);
    Setup(r);
    r.m_stepRate[0] = 0.6f;
    r.m_port.m_model = r.m_model;
    r.m_linkOk = 1;
    const std::size_t before = sim_->Packets().size();
    acq::RunSisecm(r, nullptr);
    EXPECT_EQ(r.m_runNotice, "Fast Com Port Speed is required for scan rate > 0.5V/s.");
    EXPECT_EQ(sim_->Packets().size(), before);
    EXPECT_EQ(r.m_iNN, 0);
  }
  {
    CRun r(control_);
    Setup(r);
    r.m_stepE2[0] = 7.0f, r.m_stepTime2[0] = -7.0f;
    EXPECT_EQ(r.Run(nullptr), 0);
    EXPECT_EQ(host_->LastBoxText(), "High E - Low E should be less than 13.1 V.");
    EXPECT_TRUE(Starts().empty());
  }
}

// Sample intervals are rounded to whole millivolts: 1.5 mV is 1 mV, 1.6 mV is 2 mV.
TEST_F(SisecmTest, SweepIntervalRounding) {
  Start({50.0});
  for (auto [set, used] : {std::pair{0.0015f, 0.001f}, std::pair{0.0016f, 0.002f}}) {
    CRun r(control_);
    Setup(r);
    r.m_sampleInterval = set;
    host_->onPump = [&] {
      if (r.m_iNN >= 2) control_.stopRequested = 1;
    };
    r.Run(nullptr);
    host_->onPump = nullptr;
    EXPECT_NEAR(r.m_si, used, 1e-6f) << set;
    control_.ClearRequests();
  }
}

}  // namespace
