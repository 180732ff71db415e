// The acquisition loops against the simulated instrument over a pseudo-terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>

#include "acq_fixture.h"
#include "acquisition/acq_internal.h"
#include "acquisition/acquisition.h"
#include "base/frameflags.h"
#include "base/techname.h"
#include "impedance/impedance.h"
#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "instrument/silence.h"
#include "platform/draw.h"
#include "platform/paths.h"

namespace {

TEST(SampleTimer, WordsForPeriodsAndAveragingCounts) {
  struct Case {
    float s;
    int mode, reload, divider;
  } cases[] = {{2e-7f, 0, 65516, -1},
               {1e-4f, 0, 55536, -1},
               {6.5535e-4f, 0, 1, -1},
               {6.5536e-4f, 1, 65536 - 65536 / 12, -1},
               {1e-3f, 1, 65536 - 100000 / 12, -1},
               {0.01f, 2, 3036, 16},
               {1.0f, 2, 6, 1526},
               {43.0f, 3, 4, 5468}};
  for (const Case& c : cases) {
    RunControl control;
    CRun r(control);
    r.m_wTimerDivider = -7;
    acq::SetSampleTimer(r, c.s);
    EXPECT_EQ(r.m_wTimerMode, c.mode) << c.s;
    EXPECT_EQ(r.m_wTimerReload, c.reload) << c.s;
    EXPECT_EQ(r.m_wTimerDivider, c.divider == -1 ? -7 : c.divider) << c.s;
  }
  struct Avg {
    float s;
    int count, shift;
  } avgs[] = {{3.9e-6f, 1, 0}, {4e-6f, 2, 1}, {1e-3f, 256, 8}, {0.065536f, 32768, 15}, {1.0f, 32768, 15}};
  for (const Avg& a : avgs) {
    RunControl control;
    CRun r(control);
    acq::SetAveragingCount(r, a.s);
    EXPECT_EQ(r.m_avgCount, a.count) << a.s;
    EXPECT_EQ(r.m_avgShift, a.shift) << a.s;
  }
  EXPECT_FLOAT_EQ(acq::RoundUpOneDigit(2.3e-5f), 3e-5f);
  EXPECT_FLOAT_EQ(acq::RoundUpOneDigit(9.2f), 10.0f);
  EXPECT_FLOAT_EQ(acq::RoundUpOneDigit(1.0f), 1.0f);
}

TEST(GalvanostatRange, ThresholdsInSinglePrecision) {
  struct Case {
    float i;
    bool booster;
    int range;
    float value;
  } cases[] = {{3.25e-6f, false, 6, 3.25f}, {3.25e-5f, false, 4, 0.325f}, {0.2f, false, 0, 0.2f},
               {0.2f, true, 0, 0.1f},       {0.19f, false, 1, 1.9f},      {0.0f, false, 9, 0.0f},
               {-5e-6f, false, 5, -0.5f},   {1e-3f, false, 3, 1.0f}};
  for (const Case& c : cases) {
    std::int32_t r = -1;
    EXPECT_NEAR(acq::PickGalvanostatRange(c.i, c.booster, &r), c.value, 1e-5f * std::max(1.0f, std::fabs(c.value)))
        << c.i;
    EXPECT_EQ(r, c.range) << c.i;
  }
  std::int32_t r = 7;
  EXPECT_EQ(acq::PickGalvanostatRange(std::nanf(""), false, &r), 0.0f);
  EXPECT_EQ(r, 7);
}

constexpr double kF = 96485.332, kRT = 8.314462 * 298.15;

TEST_F(AcqTest, CyclicVoltammogramHasReversiblePeaks) {
  Start({100.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 0);
  r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_segments = 2, r.m_scanRate = 0.1f,
  r.m_sampleInterval = 0.001f;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 1000);
  int lo = 0, hi = 0;
  for (int k = 0; k < 500; ++k) lo = r.m_y[k] < r.m_y[lo] ? k : lo;
  hi = 500;
  for (int k = 500; k < 1000; ++k) hi = r.m_y[k] > r.m_y[hi] ? k : hi;
  const double ip = 0.4463 * kF * 0.0707 * 1e-6 * std::sqrt(kF * 0.1 * 1e-5 / kRT);
  EXPECT_NEAR(-r.m_y[lo], ip, 0.1 * ip);
  double dEp = r.m_x[hi] - r.m_x[lo];
  EXPECT_GE(dEp, 0.057);
  EXPECT_LE(dEp, 0.070);
  EXPECT_NEAR(r.m_x[0], 0.5f, 1e-6);
}

TEST_F(AcqTest, ChronoamperometryFollowsCottrell) {
  Start({50.0});
  CRun r(control_);
  Common(r, 4);
  r.m_sensIndex = 3, r.m_sensitivity = 1e-4f;
  r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_pulseWidth = 1.0f, r.m_segments = 1,
  r.m_sampleInterval = 0.01f;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 100);
  const double k = kF * 0.0707 * 1e-6 * std::sqrt(1e-5 / M_PI);
  for (int i : {9, 29, 59, 99}) EXPECT_NEAR(-r.m_y[i] * std::sqrt(r.m_x[i]), k, 0.05 * k) << r.m_x[i];
}

TEST_F(AcqTest, PulseAndSquareWavePeakAtTheFormalPotential) {
  struct Case {
    int technique;
    float amplitude;
    int points;
  } cases[] = {{6, 0.01f, 125}, {8, 0.025f, 125}, {2, 0, 125}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    if (!sim_) Start({200.0});
    CRun r(control_);
    Common(r, c.technique);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.004f, r.m_amplitude = c.amplitude;
    r.m_pulseWidth = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f, r.m_freq = 25, r.m_segments = 1;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, c.points) << r.m_abortState << " link " << r.m_linkOk << " " << host_->LastBoxText() << " mode "
                                 << r.m_wDataMode;
    if (c.technique == 2) {
      EXPECT_FLOAT_EQ(r.m_x[0], 0.5f);
      EXPECT_NEAR(r.m_x[c.points - 1], 0.004f, 1e-5);
      continue;
    }
    int peak = 0;
    for (int k = 0; k < r.m_iNN; ++k) peak = std::fabs(r.m_y[k]) > std::fabs(r.m_y[peak]) ? k : peak;
    EXPECT_NEAR(r.m_x[peak], 0.25, 0.012);
  }
}

// Tafel: down to Final E and back, one point per millivolt; the reduction wave
// lifts log|i| by decades between the ends.
TEST_F(AcqTest, TafelSweepsToFinalEAndBack) {
  Start({200.0});
  platform::RecordingContext dc({640, 480});
  CRun r(control_);
  Common(r, 3);
  r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_scanRate = 0.1f, r.m_segments = 3;
  ASSERT_EQ(r.Run(&dc), 1) << host_->LastBoxText();
  ASSERT_EQ(r.m_iNN, 1000);
  EXPECT_FLOAT_EQ(r.m_x[0], 0.5f);
  EXPECT_NEAR(r.m_x[499], 0.001f, 1e-5);
  EXPECT_NEAR(r.m_x[500], 0.0f, 1e-5);
  EXPECT_NEAR(r.m_x[999], 0.499f, 1e-4);
  EXPECT_LT(r.m_y[450], 0.0f);
  EXPECT_GT(std::log10(std::fabs(r.m_y[450])) - std::log10(std::fabs(r.m_y[10]) + 1e-12), 1.0);
  EXPECT_EQ(r.m_initPolarity, 0.0f);
  EXPECT_FLOAT_EQ(r.m_segments, 3.0f);
  auto c = sim_->ControlBytes();
  EXPECT_EQ(std::count(c.begin(), c.end(), wire::kStopByte), 4);  // two per sweep
}

// A garbled word of a summed reading gives a mean the converter cannot produce: the run
// ends as a failed link with the points before kept, and no stored point lies beyond the
// converter's range (a difference of two currents at most twice the full scale).
TEST_F(AcqTest, GarbledReadingsEndTheRunAsAFailedLink) {
  struct Case {
    const char* what;
    int technique;
    int points;
  } cases[] = {{"lsv", 1, 500}, {"tafel", 3, 1000}, {"ca", 4, 1000}, {"i-t", 11, 1000}, {"dpv", 6, 125}};
  int endedMidRun = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qevsim::Options opt{100.0};
    opt.garble = 0.01;
    Start(opt);
    {
      CRun r(control_);
      Common(r, c.technique);
      r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.1f;
      r.m_sampleInterval = 0.001f, r.m_segments = c.technique == 3 ? 2 : 1, r.m_pulseWidth = 1.0f, r.m_runTime = 1.0f;
      r.m_incrE = 0.004f, r.m_amplitude = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f;
      r.Run(nullptr);
      const float fullScale =
          std::max(std::fabs(acq::Volts1(r, 0.0f)), std::fabs(acq::Volts1(r, 65535.0f))) * std::fabs(r.m_sensScale);
      for (std::int32_t k = 0; k < r.m_iNN; ++k)
        ASSERT_LE(std::fabs(r.m_y[k]), 2.0f * fullScale * 1.01f) << "point " << k;
      EXPECT_LE(r.m_iNN, c.points);
      if (r.m_linkOk != 1) { EXPECT_EQ(host_->LastBoxText(), "Link failed."); }
      if (r.m_linkOk != 1 && r.m_iNN > 0) ++endedMidRun;
    }
    Restart();
  }
  // Garbles hit most runs at 1% of the bytes: some of them after points came, which stay.
  EXPECT_GE(endedMidRun, 2);
}

// A byte lost or garbled in the instrument's data ends the run as a failed link where it
// shows, which may be a reading after the one it struck (a lost byte shifts the next reading
// into the last): the point read before the fault is not kept, neither in the arrays nor in
// the retrieve file, and every point kept is the clean run's. The log names the fault.
TEST_F(AcqTest, APointReadJustBeforeAFaultInTheDataIsNotKept) {
  auto lsv = [](CRun& r) {
    Common(r, 1);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_scanRate = 0.1f, r.m_sampleInterval = 0.001f, r.m_segments = 1;
  };
  std::vector<float> clean;
  {
    Start({100.0});
    CRun r(control_);
    lsv(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    ASSERT_EQ(r.m_iNN, 500);
    clean.assign(r.m_y, r.m_y + r.m_iNN);
  }
  int dropped = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Restart();
    qevsim::Options opt{100.0};
    opt.drop = 0.002, opt.seed = seed;
    Start(opt);
    CRun r(control_);
    lsv(r);
    r.Run(nullptr);
    if (r.m_linkOk == 1 || !r.Outcome().DataFault()) continue;
    ++dropped;
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    EXPECT_NE(LinkFaultText().find("a reading outside the converter's range"), std::string::npos) << LinkFaultText();
    // (A fault at the first reading leaves no point, and the retrieve file of the last run as it was.)
    EXPECT_EQ(RetrieveBytes().size(), r.m_iNN > 0 ? retrieve::kHeaderBytes + 8u * r.m_iNN : 0u);
    for (std::int32_t k = 0; k < r.m_iNN; ++k)
      ASSERT_NEAR(r.m_y[k], clean[k], 0.05 * std::fabs(clean[k]) + 2e-8) << "point " << k << " of " << r.m_iNN;
  }
  EXPECT_GE(dropped, 2);
}

// A byte lost from a stream of plain readings frames the later ones from the wrong bytes, and
// they still look like currents. A stream the stop bytes end (the sweeps) shows it in the tail
// after the stop, one the instrument ends after its count (chronoamperometry, pulses) in the
// wait for a last byte that never comes: either way the run says "Link failed." and keeps only
// the points before the readings stopped lining up, each the clean run's, in the arrays and in
// the retrieve file. (A loss in the tail after the stop keeps every point: the run still says
// it, as the loss cannot be placed.) A second loss that puts the count of whole readings right
// again leaves the readings between the two misframed: their bytes show it, and the run fails
// the same way. A run that says nothing kept every point as the clean run has it.
TEST_F(AcqTest, AStreamThatLostAByteSaysSoAndKeepsThePointsBeforeIt) {
  struct Case {
    const char* what;
    int technique;
    double drop;
    unsigned first, seeds;  // seeds first, first + 1, ...
  } cases[] = {{"cv, streamed 2-byte readings", 0, 0.0005, 4, 6}, {"ca", 4, 0.0005, 4, 2}, {"dpv", 6, 0.002, 4, 2}};
  auto load = [](CRun& r, int technique) {
    Common(r, technique);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.5f;
    r.m_sampleInterval = 0.001f, r.m_segments = 2, r.m_pulseWidth = 1.0f;
    r.m_incrE = 0.004f, r.m_amplitude = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> clean;
    {
      qevsim::Options opt{100.0};
      opt.noise = 0;
      Start(opt);
      CRun r(control_);
      load(r, c.technique);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      clean.assign(r.m_y, r.m_y + r.m_iNN);
    }
    int said = 0;
    for (unsigned seed = c.first; seed < c.first + c.seeds; ++seed) {
      SCOPED_TRACE(seed);
      RestartLosingBytes(100.0, c.drop, seed);
      CRun r(control_);
      load(r, c.technique);
      r.Run(nullptr);
      int wrong = 0;
      for (std::int32_t k = 0; k < r.m_iNN && k < static_cast<std::int32_t>(clean.size()); ++k)
        wrong += !(std::fabs(r.m_y[k] - clean[k]) <= 0.01f * std::fabs(clean[k]) + 1e-9f);
      EXPECT_EQ(wrong, 0) << r.m_iNN << " points kept; " << LinkFaultText();
      if (host_->LastBoxText() == "Link failed.") {
        ++said;
        EXPECT_EQ(RetrieveBytes().size(), retrieve::kHeaderBytes + 8u * r.m_iNN);  // the retrieve file's too
      } else {
        EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
        EXPECT_EQ(r.m_iNN, static_cast<std::int32_t>(clean.size()));
      }
    }
    EXPECT_GE(said, 1);
    Restart();
  }
}

// A sound line carrying a rough signal: white noise of 40 % of the range at 1e-6 A/V moves the
// readings' last byte as much as their first, as misframed readings do. Nothing was lost and the
// readings' count adds up: the run says nothing and keeps every point (before, "Link failed."
// with none kept, for readings that "stopped lining up").
TEST_F(AcqTest, ARoughSignalOnASoundLineKeepsEveryPoint) {
  struct Case {
    const char* what;
    int technique;
    std::int32_t points;
  } cases[] = {{"i-t", kTechIt, 1000}, {"cv", kTechCv, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qevsim::Options opt{100.0};
    opt.noise = 4e-6;
    Start(opt);
    CRun r(control_);
    Common(r, c.technique);
    r.m_sensIndex = 5, r.m_sensitivity = 1e-6f;
    r.m_initE = c.technique == kTechIt ? 0.6f : 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_initPolarity = 0;
    r.m_scanRate = 0.5f, r.m_segments = 2;
    r.m_sampleInterval = c.technique == kTechIt ? 0.002f : 0.001f, r.m_runTime = 2.0f;
    EXPECT_EQ(r.Run(nullptr), 1);
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText() << " " << LinkFaultText();
    EXPECT_EQ(r.m_iNN, c.points);
    Restart();
  }
}

// An instrument that stops answering in the middle of its data ends the run within the wait
// for its next reading: 5 s after that reading was due (one interval after the last), said so.
// "Link failed." with the points before kept, the log naming that wait and its bound. Inside a
// stream of readings two link checks, within that bound, tell the silence from lost bytes; none is
// made after them (each would wait again for a dead line). A hang-up is told at once and named as such.
TEST_F(AcqTest, AStallEndsTheRunWithinTheWaitForTheNextReading) {
  constexpr const char* kDue = "no byte of the instrument's data (its next reading was due ";
  struct Case {
    const char* what;
    int technique;
    long stallAfter, hangupAfter;
    const char* fault;
    int afterCommand = -1;    // the faults are counted from this command's packet on
    std::uint32_t dueMs = 0;  // the interval of the technique's readings (an upper bound)
    int checks = 0;           // link checks made before the run is said to have failed
  } cases[] = {
      {"cv", 0, 1500, -1, kDue, -1, 10, CRun::kSilenceChecks},
      {"dpa", 18, 52, -1, kDue, 69, 200, CRun::kSilenceChecks},
      {"ocpt", 26, 43, -1, kDue, wire::kStartAmperometric, 100, CRun::kSilenceChecks},
      {"dpv", 6, 600, -1, kDue, -1, 200, CRun::kSilenceChecks},
      {"i-t", 11, 900, -1, kDue, -1, 10, CRun::kSilenceChecks},
      {"cv hang-up", 0, -1, 1500, "the port failed ("},  // a port that failed is not checked
      {"impedance", 14, 9000, -1, "no byte of the instrument's data"},
      {"impedance hang-up", 14, -1, 9000, "the port failed ("},  // a hang-up, or the read error after it
      {"impedance, hang-up at 18000", 14, -1, 18000, "the port failed ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterImpedanceLoops();
    qevsim::Options opt{100.0};
    opt.noise = 0;
    opt.stallAfterBytes = c.stallAfter, opt.hangupAfterBytes = c.hangupAfter;
    opt.stallAfterCommand = c.afterCommand;
    Start(opt);
    CRun r(control_);
    Common(r, c.technique);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.1f;
    r.m_sampleInterval = 0.001f, r.m_segments = 2, r.m_runTime = 5.0f;
    r.m_incrE = 0.004f, r.m_amplitude = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f, r.m_pulseWidth = 0.05f;
    if (c.technique == 18) {
      const float E[3] = {0.6f, 0.0f, 0.6f}, T[3] = {0.1f, 0.05f, 0.05f};
      std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
      r.m_initE = 0.6f, r.m_segments = 20;
    }
    if (c.technique == 26) r.m_sampleInterval = 0.1f, r.m_highE = 1, r.m_lowE = -1;
    if (c.technique == 14) {
      r.m_initE = 0.25f, r.m_amplitude = 0.005f, r.m_impMode = 0, r.m_highFreq = 100000, r.m_lowFreq = 0.01f;
      for (std::int32_t& n : r.m_impPointsPerDecade) n = 10;
      for (float& k : r.m_impCycles) k = 1;
      for (std::int32_t& k : r.m_impSensIndex) k = 0;
    }
    const long long waitedBefore = platform::ThePort().ExpiredWaitMs();
    EXPECT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_GT(r.m_iNN, 0);
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    const std::string said = LinkFaultText();
    EXPECT_EQ(said.rfind(c.fault, 0), 0u) << said;
    if (c.stallAfter >= 0) EXPECT_LE(LastLinkFault().boundMs, 6000u) << said;
    if (c.dueMs) EXPECT_LE(LastLinkFault().boundMs, c.dueMs + 5000) << said;
    EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waitedBefore, c.checks * WaitLengthMs(wire::kLinkTimeoutMs))
        << said;
    Restart();
  }
}

// A retrieve file that cannot be written shows no box while the run goes on (before, one came at the
// run's first value): the run says it in its one message at its end, below "Link failed." of a run
// whose instrument fell silent, or in a box of its own after a run that has nothing else to say.
TEST_F(AcqTest, ARetrieveFileThatCannotBeWrittenIsSaidAtTheRunsEnd) {
  struct Case {
    const char* what;
    long stallAfter;
    const char *caption, *first;
  } cases[] = {{"whole run", -1, "Warning", "The retrieve file could not be written (No such file or directory)"},
               {"silent instrument", 1500, "Error", "Link failed."}};
  CRun::s_retrievePath = [] { return std::string("/nonexistent-folder/qev.tmp"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qevsim::Options opt{100.0};
    opt.noise = 0, opt.stallAfterBytes = c.stallAfter;
    Start(opt);
    host_->boxes.clear();
    std::size_t boxesDuringRun = 0;
    host_->onPump = [&] { boxesDuringRun = std::max(boxesDuringRun, host_->boxes.size()); };
    CRun r(control_);
    Common(r, kTechCv);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.1f;
    r.m_sampleInterval = 0.001f, r.m_segments = 2;
    EXPECT_EQ(r.Run(nullptr), 1);
    host_->onPump = nullptr;
    EXPECT_GT(r.m_iNN, 0);
    EXPECT_EQ(boxesDuringRun, 0u);
    ASSERT_EQ(host_->boxes.size(), 1u);
    EXPECT_EQ(host_->boxes[0].spec.caption, c.caption);
    const std::string& text = host_->boxes[0].spec.text;
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << text;
    EXPECT_NE(text.find("/nonexistent-folder/qev.tmp\nFile > Retrieve will not have the data of this run."),
              std::string::npos)
        << text;
    Restart();
  }
  CRun::s_retrievePath = nullptr;
}

// The points before a stall are exactly the whole readings that came: a stall inside a reading
// loses that reading alone, not the point read before it. A Stop pressed while the instrument is
// silent after its last reading is not answered: the run says so with its failed link, keeps
// the points, and the link checks after the stop bytes end within the stream's own bound for
// the silence (the next reading's interval + 5 s from its last byte), counted as they ran out.
TEST_F(AcqTest, AStallInsideAReadingKeepsEveryWholeReadingBeforeIt) {
  struct Case {
    const char* what;
    int technique;
  } cases[] = {{"i-t", kTechIt}, {"ocpt", kTechOcpt}};
  auto load = [&](CRun& r, int technique) {
    Common(r, technique);
    r.m_initE = 0, r.m_highE = 1, r.m_lowE = -1, r.m_sampleInterval = 0.1f, r.m_runTime = 20;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The width of the technique's readings, from a short clean run.
    Start({20.0});
    int size = 0;
    {
      CRun r(control_);
      load(r, c.technique);
      r.m_runTime = 1;
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      size = wire::ReadingBytes(r.m_wDataMode);
    }
    ASSERT_GT(size, 1);
    Restart();
    const struct {
      int into;
      bool stop;  // Stop pressed once the readings before the stall are stored
    } variants[] = {{0, false}, {1, false}, {size - 1, false}, {0, true}};
    for (const auto& v : variants) {
      SCOPED_TRACE(testing::Message() << v.into << (v.stop ? ", stopped" : ""));
      qevsim::Options o{20.0};
      o.noise = 0;
      o.stallAfterCommand = wire::kStartAmperometric, o.stallAfterBytes = 10 * size + v.into;
      Start(o);
      CRun r(control_);
      load(r, c.technique);
      long long waitedAtStop = -1;
      host_->onPump = [&] {
        if (!v.stop || r.m_iNN < 10 || control_.stopRequested) return;
        AskStop();
        waitedAtStop = platform::ThePort().ExpiredWaitMs();
      };
      EXPECT_EQ(r.Run(nullptr), 1);
      host_->onPump = nullptr;
      ClearStop();
      EXPECT_EQ(r.m_iNN, 10) << LinkFaultText();
      if (!v.stop) {
        EXPECT_EQ(host_->LastBoxText(), "Link failed.");
      } else {
        ASSERT_GE(waitedAtStop, 0);
        EXPECT_EQ(host_->LastBoxText(), std::string("Link failed.\n\n") + RunLink::kStopNotAnsweredAdvice);
        EXPECT_NE(LinkFaultText().find(" after the stop bytes"), std::string::npos) << LinkFaultText();
        EXPECT_LE(platform::ThePort().ExpiredWaitMs() - waitedAtStop, 100 + ReplySilence::kAllowanceMs)
            << LinkFaultText();
      }
      Restart();
    }
  }
}

// A stream that the instrument ends by itself after a count the run knows, and that lost a byte on
// the way, ends a byte short of it: the reading awaited last never comes whole. The instrument did
// not fall silent: it answers the link checks made before the run is said to have failed (the
// second, where the first one's echo was lost as well), so the run fails as one whose bytes were
// lost and keeps no point the framing cannot vouch for (before, it was taken for a silence). A stall
// at the same byte keeps every whole point: the checks get no answer, and the silence ends within
// the stream's bound, its wait ended the checks' time early (the checks are the only waits that run
// out besides the bounded read of a value's rest).
TEST_F(AcqTest, AKnownCountThatEndsShortLostBytesWhereAStallThereKeepsEveryWholePoint) {
  struct Case {
    const char* what;
    int start;
    void (*load)(CRun&);
    std::uint32_t dueMs;  // the interval of the stream's readings
    int into;             // the fault strikes this many bytes into the stream's last reading
    bool inPart;          // a value whose rest is awaited by the port's bounded read (2- and 3-byte values)
  };
  const Case cases[] = {
      {"multi-step", wire::kStartMultiStep,
       [](CRun& r) {
         Common(r, kTechStep);
         r.m_initE = 0.6f, r.m_sampleInterval = 0.002f, r.m_segments = 2;
         const float E[3] = {0.6f, 0.0f, 0.6f}, T[3] = {0.2f, 0.3f, 0.2f};
         std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
       },
       2, 1, true},
      {"differential pulse, pulse and base in turn", wire::kStartPulse,
       [](CRun& r) {
         Common(r, kTechDpv);
         r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.004f, r.m_amplitude = 0.05f;
         r.m_pulseWidth = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f;
       },
       200, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> clean;
    long long streamed = 0;
    int size = 0, perPoint = 0;
    {
      Restart();
      StartQuiet();
      CRun r(control_);
      c.load(r);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      clean.assign(r.m_y, r.m_y + r.m_iNN);
      streamed = r.m_streamBytes, size = r.m_readingBytes, perPoint = r.m_readingsPerPoint;
    }
    ASSERT_GT(size, 1);
    const long at = static_cast<long>(streamed) - size + c.into;
    const auto whole = static_cast<std::int32_t>(at / (size * perPoint));
    // A lost byte, alone or with the echo of the first link check (the instrument's next byte after
    // its stream): the line that loses one may lose the other.
    enum Fault { kLoss, kLossAndEcho, kStall };
    for (const Fault fault : {kLoss, kLossAndEcho, kStall}) {
      const bool stall = fault == kStall;
      SCOPED_TRACE(stall ? "a stall" : fault == kLoss ? "a lost byte" : "a lost byte and the first check's echo");
      Restart();
      qevsim::Options o{100.0};
      o.noise = 0;
      if (stall) o.stallAfterCommand = c.start, o.stallAfterBytes = at;
      else o.loseAfterCommand = c.start, o.loseAfterBytes = {at};
      if (fault == kLossAndEcho) o.loseAfterBytes.push_back(static_cast<long>(streamed));
      Start(o);
      CRun r(control_);
      c.load(r);
      const long long waitedBefore = platform::ThePort().ExpiredWaitMs();
      r.Run(nullptr);
      const std::string said = LinkFaultText();
      EXPECT_EQ(host_->LastBoxText(), "Link failed.") << said;
      if (stall) {
        EXPECT_EQ(r.m_iNN, whole) << said;
        EXPECT_NE(said.find(", nor an answer to a link check after it, within "), std::string::npos) << said;
        // The checks' waits, stretched here to the tests' shortest wait, are not the instrument's.
        const long long stretched = CRun::kSilenceChecks * (WaitLengthMs(wire::kLinkTimeoutMs) - wire::kLinkTimeoutMs);
        EXPECT_LE(LastLinkFault().boundMs, c.dueMs + 5000 + stretched) << said;
        EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waitedBefore,
                  (c.inPart ? WaitLengthMs(CSerialPort::kReplyTimeoutMs) : 0) +
                      CRun::kSilenceChecks * WaitLengthMs(wire::kLinkTimeoutMs))
            << said;
      } else {
        EXPECT_NE(said.find("answered a link check: bytes of its data were lost"), std::string::npos) << said;
        EXPECT_LE(r.m_iNN, whole) << said;
      }
      ASSERT_LE(r.m_iNN, static_cast<std::int32_t>(clean.size()));
      for (std::int32_t k = 0; k < r.m_iNN; ++k)
        ASSERT_NEAR(r.m_y[k], clean[k], 1e-3 * std::fabs(clean[k]) + 1e-12) << "point " << k << ": " << said;
    }
  }
}

// An instrument that falls silent after its last reading, inside a reading of the tail it sends after
// the stop, lost no byte: every point that came whole is kept, as a stall inside the data keeps them,
// and the run fails saying the instrument fell silent. Whether it is silent or bytes were lost is
// asked once the rest of the reading has not come, with link checks inside the stream's bound
// (the checks that do not come back are the only waits that run out).
TEST_F(AcqTest, ASilenceInTheTailAfterTheStopKeepsEveryWholePoint) {
  struct Case {
    const char* what;
    int technique, start;
  } cases[] = {{"cv, 2-byte readings", kTechCv, wire::kStartSweep},
               {"lsv, 4-byte readings", kTechLsv, wire::kStartSweep},
               {"dpa, 5-byte readings", kTechDpa, wire::kStartDpa}};
  auto load = [](CRun& r, int technique) {
    Common(r, technique);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.5f;
    r.m_sampleInterval = 0.001f, r.m_segments = 2;
    if (technique == kTechLsv) r.m_scanRate = 0.2f, r.m_sampleInterval = 0.0005f, r.m_segments = 1;
    if (technique == kTechDpa) {
      const float E[3] = {0.6f, 0.0f, 0.6f}, T[3] = {0.1f, 0.05f, 0.05f};
      std::copy(E, E + 3, r.m_stepE), std::copy(T, T + 3, r.m_stepTime);
      r.m_initE = 0.6f, r.m_segments = 20, r.m_runTime = 5.0f;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> clean;
    long long streamed = 0;
    int size = 0;
    {
      StartQuiet();
      CRun r(control_);
      load(r, c.technique);
      ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
      clean.assign(r.m_y, r.m_y + r.m_iNN);
      streamed = r.m_streamBytes, size = r.m_readingBytes;
    }
    ASSERT_GT(size, 1);
    Restart();
    // Three whole readings after the last point, then part of one: the instrument is silent from
    // there, and the program sends its stop bytes only once it is.
    std::atomic<bool> stalled{false};
    qevsim::Options o{100.0};
    o.noise = 0;
    o.stallAfterCommand = c.start, o.stallAfterBytes = streamed + 3 * size + size / 2;
    o.hold = [this, &stalled] {
      if (sim_->Stalled()) stalled = true;
      return false;
    };
    Start(o);
    CRun r(control_);
    load(r, c.technique);
    host_->onPump = [&] {
      if (r.m_iNN > 0 && !stalled) ASSERT_TRUE(WaitUntil([&] { return stalled.load(); }));
    };
    const long long waitedBefore = platform::ThePort().ExpiredWaitMs();
    EXPECT_EQ(r.Run(nullptr), 1);
    host_->onPump = nullptr;
    ASSERT_EQ(r.m_iNN, static_cast<std::int32_t>(clean.size())) << LinkFaultText();
    for (std::int32_t k = 0; k < r.m_iNN; ++k)
      ASSERT_NEAR(r.m_y[k], clean[k], 0.01 * std::fabs(clean[k]) + 1e-9) << "point " << k;
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    EXPECT_EQ(LinkFaultText().rfind("no further byte of a reading after the stop", 0), 0u) << LinkFaultText();
    EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waitedBefore,
              CRun::kSilenceChecks * WaitLengthMs(wire::kLinkTimeoutMs))
        << LinkFaultText();
    Restart();
  }
}

// An instrument that stops answering in the middle of the set-up ends the run after one round of
// link checks (the run's first wait that ran out): no later command of the set-up or of the
// clean-up checks the dead line again, each for seconds. The log names the check, its bound and
// how long the round took.
TEST_F(AcqTest, AStallInTheSetUpEndsTheRunAfterOneRoundOfLinkChecks) {
  qevsim::Options opt{100.0};
  opt.noise = 0;
  opt.stallAfterCommand = wire::kSetFilters, opt.stallAfterBytes = 0;
  Start(opt);
  CRun r(control_);
  Common(r, 11);
  r.m_initE = 0, r.m_sampleInterval = 0.01f, r.m_runTime = 2.0f;
  const long long waitedBefore = platform::ThePort().ExpiredWaitMs();
  EXPECT_EQ(r.Run(nullptr), 0);
  EXPECT_EQ(r.m_iNN, 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  const std::string said = LinkFaultText();
  EXPECT_EQ(said.rfind("no echo of the link check's sync byte within ", 0), 0u) << said;
  EXPECT_NE(said.find(", at each of 11 link checks ("), std::string::npos) << said;
  EXPECT_LE(platform::ThePort().ExpiredWaitMs() - waitedBefore, (CRun::kLinkRetries + 1) * WaitLengthMs(110)) << said;
}

TEST_F(AcqTest, StopKeepsThePointsAndSendsTwoStopBytes) {
  Start(HeldForStop(20.0));  // few readings after the Stop, whatever the load
  CRun r(control_);
  Common(r, 1);
  r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_scanRate = 0.1f, r.m_sampleInterval = 0.001f, r.m_segments = 1;
  host_->onPump = [&] {
    if (r.m_iNN >= 50) AskStop();
  };
  EXPECT_EQ(r.Run(nullptr), 1);
  EXPECT_EQ(r.m_abortState, 1);
  EXPECT_GE(r.m_iNN, 50);
  EXPECT_LT(r.m_iNN, 500);
  auto c = sim_->ControlBytes();
  EXPECT_EQ(std::count(c.begin(), c.end(), wire::kStopByte), 2);
}

// Control > Reverse Scan during a CV turns the scan at once (byte 18): the
// potentials run back up from where the request came, and the run ends at the
// next vertex with its segments complete. Control > Pause holds the scan (bytes
// 19, then 17) and the run goes on with no point lost.
TEST_F(AcqTest, ReverseTurnsTheScanAndPauseHoldsIt) {
  // Near real time, and the instrument never more than a few readings ahead of the program;
  // once the program has asked to reverse, the instrument's clock waits until the request has
  // reached it: the points measured before the turn that are still on the line are few, as
  // with the instrument, whatever the load.
  static std::atomic<bool> reverseAsked;  // read on the instrument's thread until the fixture ends
  reverseAsked = false;
  qevsim::Options o;
  o.speed = 2.0;
  o.hold = HoldUntilHeard(&reverseAsked, wire::kReverseByte, 16);
  Start(o);
  for (bool reverse : {true, false}) {
    SCOPED_TRACE(reverse ? "reverse" : "pause");
    const std::size_t bytesBefore = sim_->ControlBytes().size();
    CRun r(control_);
    Common(r, 0);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.3f, r.m_segments = 2, r.m_scanRate = 0.1f,
    r.m_sampleInterval = 0.001f;
    int asked = 0, pumps = 0;
    host_->onPump = [&] {
      if (!asked && r.m_iNN >= 50) {
        asked = r.m_iNN;
        if (reverse) control_.reverseScanRequested = 1, reverseAsked = true;
        else control_.pauseRequested = 1;
      }
      if (!reverse && control_.pauseRequested && ++pumps > 50) control_.pauseRequested = 0;
    };
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    host_->onPump = nullptr;
    const auto all = sim_->ControlBytes();
    const std::vector<std::uint8_t> bytes(all.begin() + static_cast<long>(bytesBefore), all.end());
    auto count = [&](std::uint8_t b) { return std::count(bytes.begin(), bytes.end(), b); };
    if (!reverse) {
      EXPECT_EQ(count(wire::kPauseByte), 1);
      EXPECT_EQ(count(wire::kResumeByte), 1);
      ASSERT_EQ(r.m_iNN, 400);
      for (int k = 1; k < 400; ++k) ASSERT_NEAR(std::fabs(r.m_x[k] - r.m_x[k - 1]), 0.001f, 1e-5f) << k;
      continue;
    }
    EXPECT_EQ(count(wire::kReverseByte), 1);
    EXPECT_EQ(r.m_scanReversed, 1);
    // Down to the turn, then up to High E: about twice the points before the request.
    int turn = 1;
    while (turn < r.m_iNN && r.m_x[turn] < r.m_x[turn - 1]) ++turn;
    ASSERT_LT(turn, r.m_iNN);
    // Readings still on the line keep the old direction: a few.
    EXPECT_GE(turn, asked);
    EXPECT_LT(turn, asked + 20);
    for (int k = turn; k < r.m_iNN; ++k) ASSERT_GT(r.m_x[k], r.m_x[k - 1]) << k;
    EXPECT_NEAR(r.m_iNN, 2 * turn, 2);
    EXPECT_EQ(host_->LastBoxText(), "");
    EXPECT_NEAR(r.m_x[r.m_iNN - 1], 0.5f, 0.0025f);
    EXPECT_FLOAT_EQ(r.m_segments, 2.0f);
  }
}

TEST_F(AcqTest, ZeroCurrentOffsetsTheReadingsToZero) {
  // The instrument never runs more than a few readings ahead of the program, and once the
  // program has asked, its clock waits until the request has reached it: the readings on
  // their way meanwhile are few, whatever the load.
  static std::atomic<bool> heldForRequest;  // read on the instrument's thread until the fixture ends
  heldForRequest = false;
  qevsim::Options o;
  o.speed = 20.0;
  o.hold = HoldUntilHeard(&heldForRequest, 2, 16);
  Start(o);
  CRun r(control_);
  Common(r, 11);
  r.m_initE = 0.0f, r.m_runTime = 4, r.m_sampleInterval = 0.05f;
  int asked = -1;
  host_->onPump = [&] {
    if (asked < 0 && r.m_iNN >= 20) asked = r.m_iNN, control_.zeroCurrentRequested = 1, heldForRequest = true;
  };
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  ASSERT_GT(asked, 0);
  EXPECT_EQ(control_.zeroCurrentRequested, 0);
  auto c = sim_->ControlBytes();
  EXPECT_EQ(std::count(c.begin(), c.end(), 2), 1);
  const float before = std::fabs(r.m_y[asked - 1]);
  ASSERT_GT(before, 1e-6f);  // a reduction current was flowing
  // Once the instrument has taken the request (readings already on their way are not offset)
  // the reading sits near zero; the decay then drifts past it.
  int zeroed = asked;
  while (zeroed < r.m_iNN && std::fabs(r.m_y[zeroed]) >= 0.25f * before) ++zeroed;
  ASSERT_LT(zeroed, r.m_iNN - 10);
  EXPECT_LT(zeroed, asked + 10) << "a few readings on their way";
  // From the zero (about point 21) to point 80 the diffusion current falls to sqrt(21 / 80),
  // about half of it: the last reading sits near half the current at the zero.
  EXPECT_LT(std::fabs(r.m_y[r.m_iNN - 1]), 0.6f * before);
}

// Small arrays: the square wave keeps three curves in them and the i-t loop merges
// pairs of points when full; neither writes past the arrays (the sanitizer watches).
TEST_F(AcqTest, PointCountsStayWithinTheArrays) {
  const std::int32_t kept = g_maxPoints;
  g_maxPoints = 60;
  Start({200.0});
  {
    CRun r(control_);
    Common(r, 8);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_incrE = 0.004f, r.m_amplitude = 0.025f, r.m_freq = 25;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_iNN, 20);  // a third of the arrays
    EXPECT_FLOAT_EQ(r.m_x[40], r.m_x[0]);
    EXPECT_FLOAT_EQ(r.m_y[0], r.m_y[20] - r.m_y[40]);
  }
  {
    CRun r(control_);
    Common(r, 11);
    r.m_initE = 0.0f, r.m_runTime = 10, r.m_sampleInterval = 0.05f;
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_LE(r.m_iNN, 60);
    EXPECT_GE(r.m_iNN, 30);
    EXPECT_GT(r.m_si, 0.05f);  // the interval doubled at each merge
    for (int k = 1; k < r.m_iNN; ++k) ASSERT_GT(r.m_x[k], r.m_x[k - 1]) << k;
    EXPECT_NEAR(r.m_x[r.m_iNN - 1], 10.0f, 2 * r.m_si);
  }
  g_maxPoints = kept;
}

// A loop that cannot run with its settings (values a macro can set beyond the dialogs' lists)
// says why with its run error, sends no start code and leaves no data; it never ends in silence.
TEST_F(AcqTest, SettingsALoopCannotRunWithAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    int technique, start;
    void (*set)(CRun&);
    const char* text;
  } const cases[] = {
      {"FTACV at 3 points per sine", kTechFtacv, wire::kStartFtAcv,
       [](CRun& r) {
         r.m_initE = 0.05f, r.m_finalE = 0.45f, r.m_freq = 20, r.m_amplitude = 0.05f, r.m_segments = 1;
         r.m_tolerance = 8192, r.m_runTime = 3;
       },
       "Data Points per Sine should be 4, 8, 16, 32, 64, 128 or 256."},
      {"Tafel at 0 V/s", kTechTafel, wire::kStartSweep,
       [](CRun& r) { r.m_initE = 0.0f, r.m_finalE = 0.4f, r.m_scanRate = 0; },
       "The scan rate should be greater than 0."},
      {"square wave generator at 0 Hz", kTechSwg, wire::kStartSwg,
       [](CRun& r) { r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_freq = 0, r.m_segments = 10; },
       "The frequency should be greater than 0."},
      {"OCPT for 0 s", kTechOcpt, wire::kStartAmperometric, [](CRun& r) { r.m_sampleInterval = 0.1f, r.m_runTime = 0; },
       "The run time should be greater than 0."},
      {"i-t for 0 s", kTechIt, wire::kStartAmperometric, [](CRun& r) { r.m_sampleInterval = 0.1f, r.m_runTime = 0; },
       "The run time should be greater than 0."},
      {"CA without a pulse width", kTechCa, wire::kStartStep, [](CRun& r) { r.m_pulseWidth = 0, r.m_segments = 1; },
       "No data point would be sampled. Please check the parameters."},
      {"CV whose sample interval is as wide as its window", kTechCv, wire::kStartSweep,
       [](CRun& r) {
         r.m_initE = 0.1f, r.m_highE = 0.1f, r.m_lowE = 0.0f, r.m_initPolarity = 0;
         r.m_scanRate = 0.1f, r.m_sampleInterval = 0.5f, r.m_segments = 2;
       },
       "No data point would be sampled: the sample interval should be less than High E - Low E."},
  };
  Start({200.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    Common(r, c.technique);
    r.m_highE = 1.0f, r.m_lowE = -1.0f;  // a window the run's own checks take
    c.set(r);
    host_->boxes.clear();
    const std::size_t from = PacketCount();
    EXPECT_EQ(r.Run(nullptr), 0);
    EXPECT_EQ(host_->LastBoxText(), c.text);
    EXPECT_EQ(r.m_iNN, 0);
    EXPECT_FALSE(Sent(c.start, from));
  }
}

// An instrument out of step answers a link check that the program did not make (as one that took
// the bytes of a packet that came too slowly for a check's): an echo and an answer that nobody
// asked for. Each later check took them for its own and left its own pair to the next exchange,
// down to the run's start command, whose stream then began with two bytes too many: in a sweep
// of 2-byte readings a whole reading at the start (2.918e-05 A at 1e-5 A/V), and every point read
// the value of the point before it. The checks drop what came before their sync byte: the run
// reads the clean run's points.
TEST_F(AcqTest, AnEchoAndAnswerNobodyAskedForAreNeverTheFirstReading) {
  auto cv = [](CRun& r) {
    Common(r, 0);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0, r.m_initPolarity = 0;
    r.m_scanRate = 0.5f, r.m_sampleInterval = 0.001f, r.m_segments = 2;  // 2-byte readings
  };
  std::vector<float> clean;
  for (int stray : {-1, static_cast<int>(wire::kSetWeProtect)}) {
    SCOPED_TRACE(stray);
    Restart();
    qevsim::Options o{100.0};
    o.noise = 0, o.strayCheckAfterCommand = stray;
    Start(o);
    CRun r(control_);
    cv(r);
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    if (stray < 0) {
      clean.assign(r.m_y, r.m_y + r.m_iNN);
      continue;
    }
    ASSERT_EQ(r.m_iNN, static_cast<std::int32_t>(clean.size()));
    int wrong = 0;
    for (std::int32_t k = 0; k < r.m_iNN; ++k) wrong += r.m_y[k] != clean[static_cast<std::size_t>(k)];
    EXPECT_EQ(wrong, 0) << "the first point reads " << r.m_y[0] << " A, the clean run's " << clean[0] << " A";
  }
}

// A stop while the first reading is awaited stores nothing: the run did not run (its caller
// keeps the data it shows), and the last run's retrieve file stays. Pulse, square-wave and A.C.
// voltammetry lay their curves out at the end.
TEST_F(AcqTest, StopBeforeTheFirstReadingLeavesNoPoint) {
  struct Case {
    int technique, code;
    std::function<void(CRun&)> more = nullptr;
  } cases[] = {
      {1, 13},
      {4, 16},
      {6, 19},
      {8, 22},
      {11, 26},
      {9, 24},
      // Sweep-step functions: a sweep and a step, streamed.
      {kTechSsf, wire::kStartSweepStep,
       [](CRun& r) {
         for (int k = 0; k < 6; ++k) r.m_stepE2[k] = r.m_stepTime2[k] = r.m_stepE[k] = r.m_stepTime[k] = 0;
         r.m_stepE2[0] = 0.5f, r.m_stepTime2[0] = 0.0f, r.m_stepRate[0] = 0.05f, r.m_stepTime[0] = 5;
         r.m_sampleInterval = 0.002f, r.m_runTime = 0.01f;
       }},
      // The LVDT monitor, whose readings E1's code starts after its table.
      {kTechLvdt, wire::kSetE1, [](CRun& r) { r.m_runTime = 10, r.m_period = 0.5f; }},
  };
  const std::string earlier(retrieve::kHeaderBytes + 8 * 372, '\x5a');
  // The instrument's clock stands still: no reading comes however late the program sees the
  // start code go out (the stop byte is still taken).
  qevsim::Options o{1.0};
  o.hold = [] { return true; };
  Start(o);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    CRun r(control_);
    Common(r, c.technique);
    r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.001f;
    r.m_sampleInterval = 0.001f, r.m_segments = 1, r.m_pulseWidth = 20.0f, r.m_incrE = 0.004f, r.m_amplitude = 0.05f;
    r.m_sampleWidth = 0.0167f, r.m_period = 20.0f, r.m_freq = 0.05f, r.m_runTime = 100;
    if (c.more) c.more(r);
    std::ofstream(platform::ReplaceExtension(platform::ProgramPath(), ".tmp"), std::ios::binary) << earlier;
    const std::size_t before = sim_->Packets().size();
    host_->onPump = [&] {
      auto p = sim_->Packets();
      for (std::size_t k = before; k < p.size(); ++k)
        if (p[k].code == c.code) control_.stopRequested = 1;
    };
    EXPECT_EQ(r.Run(nullptr), 0);
    host_->onPump = nullptr;
    control_.ClearRequests();
    EXPECT_EQ(r.m_abortState, 1) << host_->LastBoxText();
    EXPECT_EQ(r.m_iNN, 0);
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    const auto bytes = RetrieveBytes();
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == earlier) << bytes.size() << " bytes";
  }
}

// A Stop during a wait of the set-up (the filters' settling, the quiet time, the mercury drops)
// starts nothing: after it the instrument is sent only the stop bytes (once at most) and the idle
// sequence, to its end (no filters, no cell on, no start command), and the run leaves the present
// data.
TEST_F(AcqTest, AStopDuringTheSetUpStartsNothing) {
  using namespace wire;
  // What the return to idle sends (the cell off, ranges, gains, switches and the fan).
  const std::set<int> idle = {
      kCellOff,         kSetSensitivity,   kSetE1,         kSetEBias,         kSetAuxDac,    kSetIBias,
      kReleaseExtRange, kSetFourElectrode, kStabilizerOff, kPurgeOn,          kStirOn,       kSetRotation,
      kSetIrCompOn,     kSetGain,          kSetEGain,      kPotentialReadEnd, kSetAdcRanges, kSetFan};
  struct Case {
    const char* what;
    int technique;
    int stopAfter;  // the Stop comes once the instrument has taken this command
    int times;      // this many times since the run began
  } cases[] = {
      {"cv, the 10 s settling of filter code 8", kTechCv, kSetIrCompOn, 1},
      {"ocpt, the quiet time (its result not looked at before)", kTechOcpt, kReadAdc, 2},
      {"i-t, the mercury drops", kTechIt, kDispenseDrop, 1},
  };
  Start({20.0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRun r(control_);
    Common(r, c.technique);
    r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_scanRate = 0.1f, r.m_sampleInterval = 0.01f;
    r.m_segments = 1, r.m_runTime = 10;
    r.m_smdeDrops = 0;
    if (c.technique == kTechCv) r.m_eFilter = 8;
    if (c.technique == kTechOcpt) r.m_highE = 1, r.m_lowE = -1, r.m_quietTime = 5, r.m_quietCurrentDisplay = 1;
    if (c.technique == kTechIt) r.m_smdeDrops = 3;
    const std::size_t before = sim_->Packets().size(), control = sim_->ControlBytes().size();
    std::size_t at = 0;
    host_->onPump = [&] {
      if (at) return;
      auto p = sim_->Packets();
      int seen = 0;
      for (std::size_t k = before; k < p.size(); ++k) seen += p[k].code == c.stopAfter;
      if (seen >= c.times) at = p.size(), control_.stopRequested = 1;
    };
    EXPECT_EQ(r.Run(nullptr), 0);
    host_->onPump = nullptr;
    control_.ClearRequests();
    ASSERT_GT(at, 0u);
    EXPECT_EQ(r.m_abortState, 1);
    EXPECT_EQ(r.m_iNN, 0);
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    // The idle sequence ran to its end (its last command may still be on its way).
    EXPECT_TRUE(WaitUntil([&] { return sim_->Packets().back().code == kSetFan; }));
    const auto p = sim_->Packets();
    ASSERT_GT(p.size(), at);
    for (std::size_t k = at; k < p.size(); ++k) EXPECT_TRUE(idle.count(p[k].code)) << "command " << p[k].code;
    // The stop bytes at most once (a timed pre-run wait that a Stop ended sends none: nothing runs).
    EXPECT_LE(StopBytesSince(control), 2);
  }
}

TEST_F(AcqTest, HangUpEndsWithTheLinkErrorKeepingThePoints) {
  qevsim::Options o{20.0};
  o.hangupAfterCommand = 26, o.hangupAfterBytes = 40;  // a few readings into the i-t stream
  Start(o);
  CRun r(control_);
  Common(r, 11);
  r.m_initE = 0.0f, r.m_runTime = 100, r.m_sampleInterval = 0.1f;
  r.m_replyTimeoutMs = 800;
  r.Run(nullptr);
  EXPECT_EQ(r.m_linkOk, 0);
  EXPECT_GT(r.m_iNN, 0);
  EXPECT_LE(r.m_iNN, 20);  // 40 bytes hold at most 20 readings
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
}

}  // namespace

namespace {

TEST_F(AcqTest, ChronopotentiometryShowsTheSandTransition) {
  Start({50.0});
  CRun r(control_);
  Common(r, 15);
  const double tau = 2.0;
  const double i = 96485.332 * 1e-6 * std::sqrt(M_PI * 1e-5) * 0.0707 / (2 * std::sqrt(tau));
  r.m_current = static_cast<float>(i), r.m_current2 = static_cast<float>(i);
  r.m_highE = 0.6f, r.m_lowE = -0.5f, r.m_initPolarity = 0, r.m_segments = 1, r.m_priority = 1;
  r.m_sampleInterval = 0.01f, r.m_stepTime[0] = 3, r.m_stepTime[1] = 3;
  ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
  // Switching by time: one cathodic segment of 3 s.
  ASSERT_EQ(r.m_iNN, 300);
  EXPECT_LT(r.m_y[r.m_iNN - 1], 0.0f);
  EXPECT_NEAR(r.m_x[r.m_iNN - 1], r.m_iNN * 0.01f, 1e-4);
  EXPECT_NEAR(r.m_y[10], 0.25f + 0.0257f * std::log((std::sqrt(tau) - std::sqrt(0.11)) / std::sqrt(0.11)), 0.02);
  int k = 0;
  while (k < r.m_iNN && r.m_y[k] > 0.1f) ++k;
  ASSERT_LT(k, r.m_iNN);
  EXPECT_NEAR(r.m_x[k], tau, 0.2 * tau);
}

}  // namespace
