// Electrochemical noise, the open circuit potential against time and bulk
// electrolysis against the simulated instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "platform/text.h"

namespace {

constexpr double kF = 96485.332;

struct Stats {
  double mean = 0, sd = 0;
};
Stats Of(const float* y, int n) {
  Stats s;
  for (int k = 0; k < n; ++k) s.mean += y[k];
  s.mean /= n;
  for (int k = 0; k < n; ++k) s.sd += (y[k] - s.mean) * (y[k] - s.mean);
  s.sd = std::sqrt(s.sd / (n - 1));
  return s;
}

class OpenCircuitTest : public AcqTest {
 protected:
  // The last packet of a code sent after from and before the first start code.
  std::vector<std::uint16_t> SetBefore(int code, int start, std::size_t from) const {
    auto p = sim_->Packets();
    std::vector<std::uint16_t> w;
    for (std::size_t k = from; k < p.size() && p[k].code != start; ++k)
      if (p[k].code == code) w = p[k].words;
    return w;
  }
  static void Noise(CRun& r, int mode, int gain) {
    Common(r, 37);
    r.m_sensIndex = 7, r.m_sensitivity = 1e-8f;  // a scale that resolves nanoamperes
    r.m_ecnMode = mode, r.m_sens2Index = gain;
    r.m_sampleInterval = 0.1f, r.m_runTime = 20;
  }
  static void Ocpt(CRun& r, float si, float runTime) {
    Common(r, 26);
    r.m_sampleInterval = si, r.m_runTime = runTime, r.m_highE = 1, r.m_lowE = -1;
  }
  // Bulk electrolysis at -0.2 V (every O reduced), 1 s per point.
  static void Be(CRun& r, int autoSens) {
    Common(r, 12);
    r.m_initE = -0.2f, r.m_sampleInterval = 1, r.m_runTime = 40000, r.m_endCurrentRatio = 1, r.m_autoSens = autoSens;
  }
};

// Current noise: the cell's noise (1 nA standard deviation) around zero, the
// retrieve file in the run's sign convention like the stored points.
TEST_F(OpenCircuitTest, CurrentNoiseHasTheCellsStandardDeviation) {
  Start({200.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Noise(r, 0, 0);
  const std::size_t control = sim_->ControlBytes().size();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 200);
  const Stats s = Of(r.m_y, n);
  EXPECT_NEAR(s.sd, 1e-9, 0.15e-9);
  EXPECT_LT(std::fabs(s.mean), 3e-10);
  EXPECT_FLOAT_EQ(r.m_x[199], 20.0f);
  EXPECT_EQ(StopBytesSince(control), 2);
  const std::vector<float> v = Retrieved();
  ASSERT_EQ(v.size(), 400u);
  for (int k = 0; k < n; k += 17) EXPECT_EQ(v[2 * k + 1], r.m_y[k]) << k;
  EXPECT_EQ(LastBlock(30)[19], 5);
  EXPECT_EQ(LastBlock(30)[20], 0);
  EXPECT_TRUE(std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind == platform::DrawOp::Kind::Text && op.text == platform::Format("t = %+.3fs  i = %+.3eA    ", v[398], v[399]);
  }));
}

// Potential noise: the open circuit potential found, offset away (ten times over
// behind the first stage of the x1000 gain) and the fluctuation amplified; stored
// as the fluctuation itself, 20 uV standard deviation.
TEST_F(OpenCircuitTest, PotentialNoiseAboutTheOpenCircuitPotential) {
  Start({200.0});
  // Without gain 20 uV lie below one converter step: the sums of many samples
  // still resolve them.
  struct Case { int gain; float times; std::vector<std::uint16_t> codes; } cases[] = {
      {0, 1, {0, 0, 0}}, {2, 1, {0, 1, 1}}, {3, 10, {1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    CRun r(control_);
    Noise(r, 1, c.gain);
    const std::size_t from = PacketCount();
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 200);
    EXPECT_NEAR(r.m_ocpE, 0.25f, 3.1e-4);  // within a step of the converter (0.3 mV)
    const Stats s = Of(r.m_y, 200);
    EXPECT_NEAR(s.sd, 2e-5, 0.3e-5);
    EXPECT_LT(std::fabs(s.mean), 4e-4);  // within the bias DAC's step of Eoc
    r.IBiasToDacWord(c.times * r.m_ocpE);  // the input reads -Eoc: the offset is Eoc
    EXPECT_EQ(SetBefore(11, 30, from), (std::vector<std::uint16_t>{static_cast<std::uint16_t>(r.m_wIBias)}));
    EXPECT_EQ(SetBefore(8, 30, from), c.codes);
    EXPECT_TRUE(Sent(48, from));
    EXPECT_TRUE(Sent(47, from));
  }
}

// Both signals: the current on the left, the potential's fluctuation on the
// right (offset on the E2 DAC, the potential channel's stages); handed back as two
// curves, each with its times.
TEST_F(OpenCircuitTest, NoiseOfBothSignals) {
  Start({200.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Noise(r, 2, 1);
  const std::size_t from = PacketCount();
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 200);
  for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[n + k], r.m_x[k]);
  EXPECT_NEAR(Of(r.m_y, n).sd, 1e-9, 0.15e-9);
  EXPECT_NEAR(Of(r.m_y + n, n).sd, 2e-5, 0.3e-5);
  EXPECT_EQ(SetBefore(123, 30, from), (std::vector<std::uint16_t>{0, 0, 1}));
  EXPECT_EQ(SetBefore(5, 30, from)[1], 1);  // the offset goes on the E2 DAC as it is
  EXPECT_EQ(LastBlock(30, from)[20], 2);
  EXPECT_EQ(Retrieved().size(), 600u);
  const std::vector<float> v = Retrieved();
  EXPECT_TRUE(std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind == platform::DrawOp::Kind::Text &&
           op.text == platform::Format("t = %+.3fs  Eoc = %.4fV i = %+.3eA  V = %.6fV    ", v[597], r.m_ocpE, v[598], v[599]);
  }));
}

// The remaining time counts from the run's start: none is shown while the open circuit
// search waits before it, and what is shown lies within the run time, falling.
TEST_F(OpenCircuitTest, NoiseCountsDownFromTheRunsStart) {
  Start({200.0});
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    Noise(r, mode, 1);
    r.m_runTime = 5;
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    std::vector<float> shown;
    for (const platform::DrawOp& op : dc.Ops()) {
      const std::string::size_type at = op.text.find("s remaining");
      if (op.kind == platform::DrawOp::Kind::Text && at != std::string::npos)
        shown.push_back(std::stof(op.text.substr(0, at)));
    }
    ASSERT_FALSE(shown.empty());
    for (std::size_t k = 0; k < shown.size(); ++k) {
      EXPECT_GE(shown[k], -1.0f) << k;
      EXPECT_LE(shown[k], 5.0f) << k;
      if (k > 0) EXPECT_LT(shown[k], shown[k - 1]) << k;
    }
  }
}

// A run longer than the first time axis: both panes widen it (held to the run's end,
// drawn out to a whole label) and every later point keeps to the axis drawn: the
// last point (at the run time) stands at the time axis's label for it.
TEST_F(OpenCircuitTest, NoiseOfBothSignalsKeepsToTheWidenedTimeAxis) {
  Start({200.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Noise(r, 2, 1);
  r.m_sampleInterval = 0.01f, r.m_runTime = 6;  // the first axis ends at 5 s
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  const float t = r.m_x[r.m_iNN - 1];
  ASSERT_NEAR(t, 6.0f, 1e-3f);
  // The time labels of the last frame drawn (centred), and the curve's last line.
  int at0 = -1, at6 = -1;
  platform::Point last{};
  for (const platform::DrawOp& op : dc.Ops()) {
    if (op.kind == platform::DrawOp::Kind::Text && op.align == platform::kAlignCenter) {
      if (op.text == "0") at0 = op.points[0].x;
      if (op.text == "6.0") at6 = op.points[0].x;
    }
    if (op.kind == platform::DrawOp::Kind::Line && op.pen.color == r.m_curveColor[0]) last = op.points[1];
  }
  ASSERT_GT(at6, at0);
  EXPECT_NEAR(last.x, at0 + (at6 - at0) * t / 6.0f, 20);
}

// The open circuit potential relaxes from the potential last applied (a fresh
// instrument's 0 V) to the rest potential; the run ends with the stop bytes after
// the reading at the run time.
TEST_F(OpenCircuitTest, OpenCircuitPotentialDriftsToRest) {
  Start({500.0});
  CRun r(control_);
  Ocpt(r, 0.5f, 60);
  const std::size_t control = sim_->ControlBytes().size(), from = PacketCount();
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  ASSERT_EQ(n, 120);
  EXPECT_EQ(StopBytesSince(control), 2);
  EXPECT_NEAR(r.m_y[0], 0.25 - 0.25 * std::exp(-0.05), 0.002);
  EXPECT_NEAR(r.m_y[n - 1], 0.25, 0.002);
  EXPECT_LT(r.m_y[10], r.m_y[40]);
  for (int k = 0; k < n; k += 13) EXPECT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.5f);
  for (int code : {48, 26, 47}) EXPECT_TRUE(Sent(code, from)) << code;
  EXPECT_EQ(LastBlock(91, from)[0], 1);
  EXPECT_EQ(LastBlock(93, from)[0], 0);
}

// The interval on its grid and the data mode by the interval, the mains periods of
// a long one (any line frequency but 50 Hz counts as 60 Hz: never no samples).
TEST_F(OpenCircuitTest, OpenCircuitIntervalsAndDataModes) {
  struct Case {
    float si;
    int line;
    float snapped;
    int mode;
    long samples;  // summed samples (modes 4 and 5)
  } cases[] = {
      {0.0000123f, 60, 0.000015f, 1, 0},
      {0.00012f, 60, 0.00015f, 1, 0},
      {0.01f, 60, 0.01f, 2, 0},
      {1.0f, 50, 1.0f, 5, 490000},
      {1.0f, 60, 1.0f, 5, 491666},
      {1.0f, 55, 1.0f, 5, 491666},
  };
  Start({1000.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.si << " s at " << c.line << " Hz");
    CRun r(control_);
    Ocpt(r, c.si, 10 * c.snapped);
    r.m_lineFrequency = c.line;
    const std::size_t from = PacketCount();
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_FLOAT_EQ(r.m_si, c.snapped);
    EXPECT_EQ(r.m_iNN, 10);
    const auto w = LastBlock(26, from);
    ASSERT_EQ(w.size(), 37u);
    EXPECT_EQ(w[19], c.mode);
    if (c.samples) {
      EXPECT_NEAR(w[21] + 65536.0 * w[22], c.samples, 2);
    }
  }
}

// Bulk electrolysis of the cell's volume: the current falls exponentially and
// the run ends at 1 % of the first one; the charge reaches nFVC less what is left.
TEST_F(OpenCircuitTest, BulkElectrolysisConvertsTheCellsVolume) {
  Start({2000.0});
  for (int autoSens : {1, 0}) {
    SCOPED_TRACE(autoSens);
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    Be(r, autoSens);
    const std::size_t control = sim_->ControlBytes().size(), from = PacketCount();
    ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    // 1 % after ln(100) time constants of V / (k A) = 141 s; on the fixed 1 mA/V
    // scale the last currents come in steps of the converter.
    EXPECT_NEAR(n, 651, autoSens ? 15 : 25);
    const double total = kF * 0.05 * 1e-6;
    EXPECT_NEAR(-r.m_y[n - 1], 0.99 * total, (autoSens ? 0.02 : 0.03) * total);  // charges at 0 .. n-1
    EXPECT_NEAR(r.m_y[n], -total * (1 - std::exp(-1 / 141.4)), 0.03 * total / 141);  // first current
    for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[n + k], r.m_x[k]);
    EXPECT_EQ(StopBytesSince(control), 2);
    EXPECT_EQ(LastBlock(27, from)[30], autoSens);
    const std::vector<float> v = Retrieved();
    ASSERT_EQ(v.size(), static_cast<std::size_t>(3 * n));
    EXPECT_EQ(v[3 * (n - 1) + 1], r.m_y[n - 1]);
    const std::string sens = autoSens ? "AutoSens" : "ManualSens";
    EXPECT_TRUE(std::any_of(dc.Ops().begin(), dc.Ops().end(), [&](const platform::DrawOp& op) {
      return op.kind == platform::DrawOp::Kind::Text && op.text.rfind("t=", 0) == 0 &&
             op.text.find("  i%=") != std::string::npos && op.text.find(sens + "=") != std::string::npos;
    }));
  }
}

// A pre-electrolysis at the formal potential converts half the solution: its end
// current goes back with the results, and the electrolysis goes on from there. A
// stop during the pre-electrolysis ends that phase only.
TEST_F(OpenCircuitTest, PreElectrolysisThenElectrolysis) {
  Start({2000.0});
  const double k = 96485.332 * 0.0707 * 5e-3 * 1e-6;  // F A km C
  const double rate = 5e-3 * 0.0707 / 0.05;
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    CRun r(control_);
    Be(r, 1);
    r.m_preE = 0.25f, r.m_holdTime = 20, r.m_runTime = 100, r.m_endCurrentRatio = 0;
    const std::size_t from = PacketCount();
    // Stop once twenty readings of the pre-electrolysis came (counted in bytes, not pumps: a
    // wait may take several readings at once), while only its start has been sent.
    long preFrom = -1;
    bool pressed = false;
    if (stop)
      host_->onPump = [&] {
        const auto p = sim_->Packets();
        const auto starts = std::count_if(p.begin() + from, p.end(), [](const auto& k) { return k.code == 27; });
        if (starts != 1 || pressed) return;
        if (preFrom < 0) preFrom = sim_->BytesSent();
        else if (sim_->BytesSent() - preFrom >= 20 * 4) pressed = true, control_.stopRequested = 1;
      };
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    EXPECT_EQ(pressed, stop);
    control_.ClearRequests();
    const int n = r.m_iNN;
    EXPECT_NEAR(n, 100, 1);  // the electrolysis ran its time
    if (!stop) {
      const double left = 0.5 * std::exp(-rate * 19.5);
      EXPECT_NEAR(r.m_resultValue, -k * left, 0.05 * k * left);
      // The electrolysis went on from what the pre-electrolysis left (0.93 after 20 s; more
      // converted when the simulator ran ahead of a slowed-down program), not from a fresh
      // solution, and its first point is the current of that continued solution.
      const double x0 = sim_->PhaseStartFraction();
      EXPECT_LT(x0, 0.94);
      EXPECT_GT(x0, 0.2);
      EXPECT_NEAR(r.m_y[n], -k * x0, 0.03 * k);
    }
  }
}

// The live plot names the pre-electrolysis while it runs; once the electrolysis starts the note is
// gone: the electrolysis's status lines never stand beside "Preelectrolysis".
TEST_F(OpenCircuitTest, PreelectrolysisNoteEndsWithItsPhase) {
  Start({2000.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Be(r, 1);
  r.m_preE = 0.25f, r.m_holdTime = 3, r.m_runTime = 5, r.m_endCurrentRatio = 0;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  // Replay the text ops: each text stands at its place until a later one at the same place, a
  // fill over it or a clearing of the whole client overwrites it.
  std::vector<std::pair<platform::DrawOp, bool>> shown;  // text op, still on screen
  bool electrolysisSeen = false, noteWhileElectrolysis = false, noteSeen = false;
  for (const platform::DrawOp& op : dc.Ops()) {
    if (op.kind == platform::DrawOp::Kind::Text) {
      for (auto& t : shown)
        if (t.second && t.first.points == op.points) t.second = false;
      shown.push_back({op, true});
      noteSeen = noteSeen || op.text == "Preelectrolysis";
      if (op.text.find("i%=") != std::string::npos) {
        electrolysisSeen = true;
        for (const auto& t : shown)
          if (t.second && t.first.text == "Preelectrolysis") noteWhileElectrolysis = true;
      }
    } else if (op.kind == platform::DrawOp::Kind::FillRect || op.kind == platform::DrawOp::Kind::Rectangle) {
      for (auto& t : shown) {
        if (!t.second || t.first.points.empty()) continue;
        const platform::Point at = t.first.points[0];
        const int x0 = std::min(op.rect.left, op.rect.right), x1 = std::max(op.rect.left, op.rect.right);
        const int y0 = std::min(op.rect.top, op.rect.bottom), y1 = std::max(op.rect.top, op.rect.bottom);
        if (at.x >= x0 && at.x < x1 && at.y >= y0 && at.y <= y1) t.second = false;
      }
    }
  }
  EXPECT_TRUE(noteSeen);
  EXPECT_TRUE(electrolysisSeen);
  EXPECT_FALSE(noteWhileElectrolysis);
}

// Readings of 10 ms grouped into the interval; small arrays: neighbouring points
// merge, the charge of a merged point the later one (the one its time belongs to).
TEST_F(OpenCircuitTest, ElectrolysisGroupsAndMerges) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 64;
  Start({2000.0});
  CRun r(control_);
  Be(r, 1);
  r.m_sampleInterval = 0.05f, r.m_runTime = 10, r.m_endCurrentRatio = 0;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  const int n = r.m_iNN;
  EXPECT_GT(n, 15);
  EXPECT_LE(n, 32);
  EXPECT_NEAR(r.m_si, 0.05f * 8, 1e-6);  // 200 points merged three times into 32 places
  for (int j = 0; j < n; ++j) ASSERT_FLOAT_EQ(r.m_x[j], (j + 1) * r.m_si);
  // The charge of each point lies on the curve of the charge passed by its time.
  const double total = kF * 0.05 * 1e-6, rate = 5e-3 * 0.0707 / 0.05;
  for (int j = 0; j < n; j += 5)
    EXPECT_NEAR(-r.m_y[j], total * (1 - std::exp(-rate * r.m_x[j])), 0.01 * total) << j;
  g_maxPoints = kept;
}

// A byte lost from the stream frames every later reading from the wrong bytes. On an idle cell's
// flat current noise (no noise drawn: every sum alike) those readings still look like values and
// the loss showed, if at all, hundreds of readings later; on the open circuit potential some of
// them passed before one was found outside the converter's range. Either way a run that says
// "Link failed." keeps only points the clean run has (none where the readings are not known to
// line up anywhere), and a run that says nothing kept every point as the clean run has it.
TEST_F(OpenCircuitTest, ALostByteKeepsNoPointReadFromTheWrongBytes) {
  struct Case {
    const char* name;
    void (*set)(CRun&);
    double drop;
    std::vector<unsigned> seeds;
  } cases[] = {
      {"noise", [](CRun& r) { Noise(r, 0, 0), r.m_runTime = 60; }, 0.001, {2, 9, 11}},
      {"potential", [](CRun& r) { Ocpt(r, 0.1f, 30); }, 0.002, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int said = 0;
    for (unsigned seed : c.seeds) {
      SCOPED_TRACE(seed);
      // The clean run of the seed: the open circuit potential carries a little noise of its own,
      // which the seed draws whatever bytes are lost.
      std::vector<float> clean;
      {
        RestartLosingBytes(200.0, 0, seed);
        CRun r(control_);
        c.set(r);
        ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
        clean.assign(r.m_y, r.m_y + r.m_iNN);
      }
      RestartLosingBytes(200.0, c.drop, seed);
      CRun r(control_);
      c.set(r);
      r.Run(nullptr);
      int wrong = 0;
      for (std::int32_t k = 0; k < r.m_iNN; ++k)
        wrong += k >= static_cast<std::int32_t>(clean.size()) || r.m_y[k] != clean[k];
      EXPECT_EQ(wrong, 0) << r.m_iNN << " of " << clean.size() << " points kept; " << LinkFaultText();
      if (host_->LastBoxText() == "Link failed.") ++said;
      else EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    }
    EXPECT_GE(said, 1);
  }
}

// A stop keeps the points read so far, laid out as at the end of a run.
TEST_F(OpenCircuitTest, StopKeepsThePoints) {
  Start(HeldForStop(200.0));  // few readings after the Stop, whatever the load
  for (int technique : {37, 26, 12}) {
    SCOPED_TRACE(technique);
    CRun r(control_);
    if (technique == 37) Noise(r, 2, 1);
    else if (technique == 26) Ocpt(r, 0.1f, 60);
    else Be(r, 1), r.m_sampleInterval = 0.1f;
    const std::size_t control = sim_->ControlBytes().size();
    host_->onPump = [&] {
      if (r.m_iNN >= 20) AskStop();
    };
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    ClearStop();
    const int n = r.m_iNN;
    ASSERT_GE(n, 20);
    ASSERT_LT(n, 100);
    EXPECT_EQ(StopBytesSince(control), 2);
    for (int k = 0; k < n; ++k) ASSERT_FLOAT_EQ(r.m_x[k], (k + 1) * 0.1f) << k;
    if (technique != 26) {
      for (int k = 0; k < n; ++k) ASSERT_EQ(r.m_x[n + k], r.m_x[k]) << k;
    }
  }
}

}  // namespace
