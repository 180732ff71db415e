// The simulator against the textbook: Randles-Sevcik, Nicholson's peak separation,
// the irreversible wave, the surface-confined wave and the catalytic plateau; and
// the potential program's rules.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "cvsim_fixture.h"
#include "instrument/runflags.h"
#include "platform/headless/headless_host.h"

using namespace cvtest;

namespace {

MechanismParams OneCouple(float ks, float alpha, int system) {
  CSimMechanism m = Parsed("A + e = B\r\n");
  m.m_mech.rate[1] = ks;
  m.m_mech.second[1] = 0.0f;
  m.m_mech.alpha[1] = alpha;
  m.m_mech.system = system;
  m.m_mech.conc[1] = system == 0 ? 0.001f : 1e-9f;  // 1 mM, or 1 nmol/cm2 on the surface
  m.m_mech.diff[1] = m.m_mech.diff[2] = 1e-5f;
  m.m_mech.capacitance = 0.0f;
  m.m_mech.dimensionless = 0;
  m.m_mech.temperature = 25.0f;
  return m.m_mech;
}

TEST(CvSimulator, ReversibleCoupleFollowsRandlesSevcikAndNicholson) {
  platform::ScopedHeadlessHost host;
  // Switching 0.3 V past E0: 2000 points of 1 mV.
  const Curve c = Simulate(OneCouple(1e4f, 0.5f, 0), Sweep(0.7f, -0.3f));
  ASSERT_EQ(c.ok, 1);
  ASSERT_EQ(c.x.size(), 2000u);
  EXPECT_FLOAT_EQ(c.si, 0.001f);
  const Peak red = FindPeak(c, 0, 1000, 1), ox = FindPeak(c, 1000, 2000, -1);
  const double theory = 0.4463 * F * 1.0 * 1e-6 * std::sqrt(F * 0.1 * 1e-5 / (R * T));
  EXPECT_NEAR(red.i / theory, 1.0, 0.005);
  EXPECT_NEAR(red.e * 1000, -28.5, 1.0);
  const double separation = (ox.e - red.e) * 1000;
  EXPECT_GE(separation, 57.0);
  EXPECT_LE(separation, 60.0);
  EXPECT_LT(c.boxes, 148);
}

TEST(CvSimulator, IrreversibleWaveFollowsItsPeakEquation) {
  platform::ScopedHeadlessHost host;
  const Curve c = Simulate(OneCouple(1e-5f, 0.5f, 0), Sweep(0.3f, -0.7f));
  ASSERT_EQ(c.x.size(), 2000u);
  const Peak red = FindPeak(c, 0, 1000, 1);
  const double theory = 0.4958 * F * 1e-6 * std::sqrt(0.5 * F * 0.1 * 1e-5 / (R * T));
  EXPECT_NEAR(red.i / theory, 1.0, 0.01);
}

TEST(CvSimulator, SurfaceWaveHasTheLavironHeightAndWidth) {
  platform::ScopedHeadlessHost host;
  const Curve c = Simulate(OneCouple(1e4f, 0.5f, 1), Sweep(0.5f, -0.5f));
  ASSERT_EQ(c.x.size(), 2000u);
  const Peak red = FindPeak(c, 0, 1000, 1);
  const double theory = F * F * 0.1 * 1.0 * 1e-9 / (4 * R * T);
  EXPECT_NEAR(red.i / theory, 1.0, 0.01);
  EXPECT_NEAR(red.e, 0.0, 0.001);
  // Width at half height from the linearly interpolated crossings.
  const double half = red.i / 2;
  double upper = 0, lower = 0;
  for (size_t k = 1; k < 1000; ++k) {
    const double a = c.y[k - 1], b = c.y[k];
    const double at = c.x[k - 1] + (half - a) / (b - a) * (c.x[k] - c.x[k - 1]);
    if (a < half && b >= half) upper = at;
    if (a >= half && b < half) lower = at;
  }
  EXPECT_NEAR((upper - lower) * 1000, 90.6, 1.0);
  // The oxidation mirrors it: fractions sum to one.
  const Peak ox = FindPeak(c, 1000, 2000, -1);
  EXPECT_NEAR(ox.i / red.i, -1.0, 0.01);
}

TEST(CvSimulator, CatalyticCurrentReachesItsPlateau) {
  platform::ScopedHeadlessHost host;
  CSimMechanism m = Parsed(PresetText(7));  // EC': A + e = B, B = A
  m.m_sweep = Sweep(0.5f, -0.5f);
  m.m_mech.rate[1] = 1e4f;
  m.m_mech.rate[2] = 1000.0f;  // pseudo-first-order regeneration, 1/s
  m.m_mech.conc[1] = 0.001f;
  m.m_mech.capacitance = 0.0f;
  m.m_mech.dimensionless = 0;
  ASSERT_TRUE(m.CheckMechanismConstants());
  ASSERT_TRUE(m.PrepareMechanism());
  EXPECT_EQ(m.m_tables.dependentCount, 1);
  const Curve c = Simulate(m.m_mech, m.m_sweep);
  const double plateau = F * 1e-6 * std::sqrt(1e-5 * 1000.0);
  EXPECT_NEAR(c.y[950] / plateau, 1.0, 0.02);  // at -0.45 V
}

TEST(CvSimulator, DimensionlessCurveIsTheRandlesSevcikFunction) {
  platform::ScopedHeadlessHost host;
  MechanismParams m = OneCouple(1e4f, 0.5f, 0);
  m.dimensionless = 1;
  const Curve c = Simulate(m, Sweep(0.5f, -0.5f));
  EXPECT_NEAR(FindPeak(c, 0, 1000, 1).i, 0.4463, 0.003);
  m.system = 1;
  m.conc[1] = 1e-9f;
  EXPECT_NEAR(FindPeak(Simulate(m, Sweep(0.5f, -0.5f)), 0, 1000, 1).i, 0.25, 0.002);
}

TEST(CvSimulator, OxidationWrittenWithMinusMirrorsTheCurve) {
  platform::ScopedHeadlessHost host;
  CSimMechanism m = Parsed("A - e = B\r\n");
  m.m_mech.rate[1] = 1e4f;
  m.m_mech.conc[1] = 1e-9f;
  m.m_mech.system = 1;
  m.m_mech.dimensionless = 1;
  // Start negative going positive: A is oxidised, the current is negative.
  SweepParams s = Sweep(0.5f, -0.5f);
  s.initE = -0.5f;
  s.polarity = 1.0f;
  const Curve c = Simulate(m.m_mech, s);
  EXPECT_NEAR(FindPeak(c, 0, 1000, -1).i, -0.25, 0.002);
}

TEST(CvSimulator, ChargingCurrentOnlyWithoutElectronTransfer) {
  platform::ScopedHeadlessHost host;
  MechanismParams m = OneCouple(1e4f, 0.5f, 0);
  m.conc[1] = 0.001f;
  m.rate[1] = 0.0f;  // no electron transfer at all
  m.capacitance = 20.0f;
  const Curve c = Simulate(m, Sweep(0.5f, -0.5f));
  EXPECT_NEAR(c.y[10], 0.1 * 20e-6, 1e-12);     // negative-going: cathodic positive
  EXPECT_NEAR(c.y[1500], -0.1 * 20e-6, 1e-12);  // back: anodic
}

TEST(CvSimulator, RefusesNarrowPotentialWindows) {
  platform::ScopedHeadlessHost host;
  MechanismParams m = OneCouple(1e4f, 0.5f, 0);
  Curve c = Simulate(m, Sweep(0.1f, 0.091f));
  EXPECT_EQ(c.ok, 0);
  EXPECT_EQ(host->LastBoxText(), "High E and Low E should be at least 0.010V apart.");
  SweepParams lsv = Sweep(0.5f, -0.5f);
  lsv.technique = 1;
  lsv.finalE = lsv.initE;
  c = Simulate(m, lsv);
  EXPECT_EQ(c.ok, 0);
  EXPECT_EQ(host->LastBoxText(), "Init E and Final E should be at least 0.010V apart.");
  EXPECT_EQ(host->boxes.back().spec.caption, "Error");
  // A potential no dialog gives (from a file) is refused: the sweep would never reach its limit.
  SweepParams far = Sweep(0.3f, 0.0f);
  far.initE = 1e38f;
  EXPECT_EQ(Simulate(m, far).ok, 0);
  EXPECT_EQ(host->LastBoxText(), "Init E, High E and Low E should be within -10V and +10V.");
}

TEST(CvSimulator, SampleIntervalRules) {
  platform::ScopedHeadlessHost host;
  const std::int32_t keep = g_maxPoints;
  g_maxPoints = 262144;
  MechanismParams m = OneCouple(1e4f, 0.5f, 0);
  // M = 262 points per volt of sweep: a 1 V window of two segments keeps 1 mV.
  Curve c = Simulate(m, Sweep(0.5f, -0.5f));
  EXPECT_FLOAT_EQ(c.si, 0.001f);
  EXPECT_EQ(c.x.size(), 2000u);
  // The user's larger interval wins, also above the 20 mV cap of the automatic one.
  SweepParams s = Sweep(0.5f, -0.5f);
  s.sampleInterval = 0.05f;
  c = Simulate(m, s);
  EXPECT_FLOAT_EQ(c.si, 0.05f);
  EXPECT_EQ(c.x.size(), 40u);
  // 12 V of sweep with arrays of 10000 points: 1.2 V per thousand points, the interval is 1 + 1 mV.
  g_maxPoints = 10000;
  c = Simulate(m, Sweep(0.5f, -0.5f, 100.0f, 12.0f));
  EXPECT_FLOAT_EQ(c.si, 0.002f);
  EXPECT_EQ(c.x.size(), 6000u);
  // 30 V with 1000 points: the automatic interval stops at 20 mV and the arrays keep 20 segments.
  g_maxPoints = 1000;
  c = Simulate(m, Sweep(0.5f, -0.5f, 100.0f, 30.0f));
  EXPECT_FLOAT_EQ(c.si, 0.02f);
  EXPECT_FLOAT_EQ(c.segments, 20.0f);
  EXPECT_EQ(c.x.size(), 1000u);
  g_maxPoints = keep;
  // A segment count below one (from a file) is one segment, not a sweep that never ends.
  c = Simulate(m, Sweep(0.5f, -0.5f, 0.1f, 0.0f));
  EXPECT_EQ(c.ok, 1);
  EXPECT_EQ(c.x.size(), 0u);  // the arrays keep no point of a count below one
  SweepParams odd = Sweep(0.3f, 0.0f, 1.0f, 1e-39f);
  odd.polarity = 25.0f;
  odd.sampleInterval = 0.3f;
  EXPECT_EQ(Simulate(m, odd).ok, 1);
}

TEST(CvSimulator, StopKeepsThePointsAndCountsThePartSegment) {
  platform::ScopedHeadlessHost host;
  MechanismParams m = OneCouple(1e4f, 0.5f, 0);
  // Stop during segment 3 of 5: a flag the headless run reads before each point.
  RunControl control;
  CSimEngine e(control);
  e.SetMechanism(m);
  e.SetSweep(Sweep(0.5f, -0.5f, 0.1f, 5.0f));
  int points = 0;
  host->onPump = [&] {
    if (++points == 2500) control.stopRequested = 1;
  };
  platform::RecordingContext dc;
  ASSERT_EQ(e.Simulate(&dc), 1);
  host->onPump = nullptr;
  EXPECT_FLOAT_EQ(e.m_segmentCount, 3.0f);
  EXPECT_EQ(e.m_pointCount, 2499);
}

TEST(CvSimulator, ReverseTurnsTheSweepAndIsIgnoredWhilePaused) {
  platform::ScopedHeadlessHost host;
  MechanismParams m = OneCouple(1e4f, 0.5f, 0);
  RunControl control;
  CSimEngine e(control);
  e.SetMechanism(m);
  e.SetSweep(Sweep(0.5f, -0.5f));
  int pumps = 0;
  host->onPump = [&] {
    ++pumps;
    if (pumps == 100) control.pauseRequested = 1, control.reverseScanRequested = 1;  // discarded while paused
    if (pumps == 103) control.pauseRequested = 0;
    if (pumps == 300) control.reverseScanRequested = 1;
  };
  platform::RecordingContext dc;
  ASSERT_EQ(e.Simulate(&dc), 1);
  host->onPump = nullptr;
  EXPECT_EQ(e.m_reversedByUser, 1);
  // The pause took three pumps; the request at pump 300 turns the 297th point (0.203 V): the sweep
  // goes back up to 0.5 V and ends there, two segments done.
  EXPECT_NEAR(e.X()[295], 0.204f, 1e-4);
  EXPECT_NEAR(e.X()[296], 0.203f, 1e-4);
  EXPECT_NEAR(e.X()[297], 0.204f, 1e-4);
  EXPECT_EQ(e.m_pointCount, 297 + 297);
}

}  // namespace

namespace {

TEST(CvSystem, SecondOrderStepKeepsTheMassBalance) {
  // C + D = A beside a couple that does nothing (ks 0): every C and D used makes one A.
  CCvSystem s;
  ASSERT_TRUE(s.Ok());
  s.m_species = 4;
  s.m_reactions = 2;
  const std::int32_t rows[3][5] = {{}, {0, 1, 99, 2, 0}, {0, 3, 4, 1, 0}};
  std::memcpy(s.m_reaction, rows, sizeof rows);
  s.m_first[1] = 0.0, s.m_second[1] = 0.0;
  s.m_first[2] = 2e9, s.m_second[2] = 0.0;  // per (mol/cm2) and second
  s.m_amount[3] = 1e-9, s.m_amount[4] = 0.6e-9;
  s.m_T = 298.15;
  s.SetupSurface(0.001, 0.1);
  for (int p = 0; p < 500; ++p) s.StepSurface(0.0);
  const double A = s.m_theta[1], C = s.m_theta[3], D = s.m_theta[4];
  EXPECT_GT(A, 0.3);  // most of D used
  EXPECT_NEAR(A + C, 1.0 / 1.6, 1e-9);
  EXPECT_NEAR(A + D, 0.6 / 1.6, 1e-9);
}

}  // namespace

namespace {

TEST(CvSystem, GridIsCappedAtWhatTheBuffersHold) {
  CCvSystem s;
  s.m_species = 2;
  s.m_reactions = 1;
  s.m_reaction[1][1] = 1, s.m_reaction[1][2] = 99, s.m_reaction[1][3] = 2;
  s.m_first[1] = 1e30;  // a rate that asks for the thinnest first box
  s.m_amount[1] = 0.001;
  EXPECT_TRUE(s.SetupDiffusive(0.001, 0.1, 2000));
  EXPECT_LE(s.m_boxesRun, CCvSystem::kMaxRunBoxes);
  EXPECT_FALSE(s.SetupDiffusive(0.001, 0.1, 1e8));
  EXPECT_GT(s.m_boxesWanted, CCvSystem::kMaxRunBoxes);
  EXPECT_EQ(s.m_boxesRun, CCvSystem::kMaxRunBoxes);
  // The last step's boxes stay within the buffers.
  EXPECT_TRUE(std::isfinite(s.StepDiffusive(0.0, 100000000)));
  EXPECT_EQ(s.m_boxesNow, CCvSystem::kMaxRunBoxes);
}

}  // namespace
