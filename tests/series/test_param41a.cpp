// CParam41A: the generic table pass, the electrode 2 variants and the two-channel warning.
#include <gtest/gtest.h>

#include "series/param41a.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// The accessor gives a reference to the live field, so a technique set through it reaches the
// record under test.
recordtest::TablePass<CParam41A> Pass() {
  return {CParam41ATable(), [](CParam41A& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam41A, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam41A, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam41A, EachTechniqueOpensTheDialogOfItsVariant) {
  // These nine do not depend on SecondChannel. Technique 26 opens COcpt41, the dialog that
  // CParam41 uses as well.
  const std::vector<std::pair<int, const char*>> common = {
      {5, "CCc41A"},  {9, "CAcv41A"}, {10, "CShacv41A"}, {18, "CDpa41A"}, {19, "CTpa41A"},
      {20, "CDdpa41A"}, {26, "COcpt41"}, {27, "CSsf"},    {29, "CStep41A"}};
  auto one = common, two = common;
  const std::pair<int, const char*> first[] = {{0, "CCv41A"},  {1, "CLsv41A"}, {2, "CScv41A"}, {4, "CCa41A"},
                                               {6, "CDpv41A"}, {7, "CNpv41A"}, {8, "CSwv41A"}, {11, "CIt41A"},
                                               {22, "CDnpv41A"}};
  const std::pair<int, const char*> second[] = {{0, "CCv4102A"},  {1, "CLsv4102A"}, {2, "CScv4102A"},
                                                {4, "CCa4102A"},  {6, "CDpv4102A"}, {7, "CNpv4102A"},
                                                {8, "CSwv4102A"}, {11, "CIt4102A"}, {22, "CDnpv562A"}};
  one.insert(one.end(), std::begin(first), std::end(first));
  two.insert(two.end(), std::begin(second), std::end(second));
  Pass().OpensEach(one);
  Pass().OpensEach(two, [](CParam41A& r) { r.SecondChannel = 1; });
  // A negative SecondChannel counts as present too: the test for the variant is against zero.
  Pass().OpensEach(two, [](CParam41A& r) { r.SecondChannel = -1; });
}

TEST(CParam41A, NewCvRecordConfirmedUnchanged) {
  platform::ScopedHeadlessHost host;
  CParam41A r;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  ASSERT_EQ(r.EditParameters(), 1);
  // With one channel the CV edit opens dialog 607; the two-channel test below gets 603 for the
  // same technique.
  EXPECT_EQ(host->dialogsOpened, std::vector<int>{607});
  EXPECT_EQ(r.NoOfCycles, 2.0f);
  EXPECT_EQ(r.Sensitivity, 1e-6f);
  EXPECT_EQ(r.Electrode2Sensitivity, 1e-6f);
  EXPECT_TRUE(host->boxes.empty());
}

TEST(CParam41A, TwoElectrodeScanAbove5VsWarnsOnce) {
  platform::ScopedHeadlessHost host;
  CParam41A r;
  r.SecondChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    // Scan and On exclude each other, so choosing Scan leaves Electrode2On at 0 in the record. The
    // scan rate limit applies in this mode as well.
    d.Command(203);  // Electrode 2: Scan
    d.SetText(137, "10");
    d.SetText(522, "0.3");
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(host->dialogsOpened, std::vector<int>{603});
  EXPECT_EQ(r.Electrode2Scan, 1);
  EXPECT_EQ(r.Electrode2On, 0);
  EXPECT_EQ(r.ScanRate, 5.0f);
  // ASSERT stops the test before boxes[0] is read if no warning came up. The count of one also
  // shows that lowering 10 to 5 does not warn a second time.
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "Maximum 5 V/s for two channel measurement.");
  EXPECT_EQ(host->boxes[0].spec.caption, "Warning");
  EXPECT_EQ(host->beeps.size(), 1u);
  EXPECT_EQ(r.StepE[1], 0.3f);  // the electrode 2 potential is DPA's Pulse E1
}

TEST(CParam41A, TheLimitFollowsTheElectrode2FlagsAlone) {
  // SecondChannel is not set in either pass. Electrode2On alone brings 8 down to 5 with one
  // warning; without it the rate stays at 8 and no box appears.
  for (int on : {1, 0}) {
    platform::ScopedHeadlessHost host;
    CParam41A r;
    r.TechniqueIndex = 1;
    r.Electrode2On = on;
    r.ScanRate = 8;
    r.ReadjustParameters();
    EXPECT_EQ(r.ScanRate, on ? 5.0f : 8.0f);
    EXPECT_EQ(host->boxes.size(), on ? 1u : 0u);
  }
}

TEST(CParam41A, ThirdWidthPulseTiming) {
  struct Case {
    float pw, pp, sw, pwOut, swOut, ppOut;
  };
  // In the first row the sampling width may be at most a third of the pulse, so 0.02 is cut to
  // about 0.0167 while pulse and period stay. The division is done in double and then narrowed so
  // that the exact comparison holds. In the second row the pulse is cut to a whole millisecond,
  // 0.0012 to 0.001, and the period grows from 0.003 to about 0.00383.
  for (const Case& c : {Case{0.05f, 0.2f, 0.02f, 0.05f, static_cast<float>(0.05f / 3.0), 0.2f},
                        Case{0.0012f, 0.003f, 0.0005f, 0.001f, 0, 0}}) {
    CParam41A r;
    r.TechniqueIndex = 6;
    r.PulseWidth = c.pw;
    r.PulsePeriod = c.pp;
    r.SamplingWidth = c.sw;
    r.ReadjustParameters();
    // A ppOut of 0 is no expected period. It marks the row whose results are spelled out here,
    // with a tolerance because the period is written to a few digits.
    if (c.ppOut == 0) {
      EXPECT_FLOAT_EQ(r.PulseWidth, 0.001f);
      EXPECT_FLOAT_EQ(r.SamplingWidth, 0.001f / 3);
      EXPECT_NEAR(r.PulsePeriod, 0.0038333, 1e-6);
    } else {
      EXPECT_EQ(r.PulseWidth, c.pwOut);
      EXPECT_EQ(r.SamplingWidth, c.swOut);
      EXPECT_EQ(r.PulsePeriod, c.ppOut);
    }
  }
}

TEST(CParam41A, UpperStepsShareTheSweepSlots) {
  platform::ScopedHeadlessHost host;
  CParam41A r;
  r.TechniqueIndex = 29;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(1094, "0.5");  // Step E of step 7
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  // The potential of step 7 is kept in StepInitE[0], which is also the initial potential of the
  // first sweep in technique 27. Editing one technique therefore changes what the other one shows.
  EXPECT_EQ(r.StepInitE[0], 0.5f);
  r.TechniqueIndex = 27;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_sweepInitE[0], 0.5f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
}

TEST(CParam41A, ItKeepsTheEnteredIntervalInItsCopy) {
  // Both dialog variants must follow the same rule, so the test runs with and without the second
  // channel.
  for (int second : {0, 1}) {
    platform::ScopedHeadlessHost host;
    CParam41A r;
    r.TechniqueIndex = 11;
    r.SecondChannel = second;
    host->dialogScripts.push_back([](Dialog& d) {
      d.SetText(138, "0.5");
      d.SetText(158, "2");
      recordtest::AcceptValid(d);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    // The copy is taken before the interval is adjusted and keeps the typed 0.5. SampleInterval
    // itself is then limited to 2 / 10 = 0.2.
    EXPECT_EQ(r.SecondSampleInterval, 0.5f);
    EXPECT_FLOAT_EQ(r.SampleInterval, 0.2f);
  }
}

TEST(CParam41A, WarningCodesAndSnaps) {
  platform::ScopedHeadlessHost host;
  CParam41A r;
  // Code 2 still brings up a box.
  r.ShowReadjustWarning(2);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "");
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // 0.06 lies above the ladder and drops to its top rung, 0.01; 5e-4 goes down to 1e-4. 5e-11 is
  // too small to be snapped, so value and index stay.
  for (const Case& c : {Case{0.06f, 0.01f, 0}, Case{5e-4f, 1e-4f, 2}, Case{5e-11f, 5e-11f, 4}}) {
    CParam41A s;
    s.Sensitivity = c.in;
    s.Electrode2Sensitivity = c.in;
    s.SnapSensitivity();
    EXPECT_EQ(s.Sensitivity, c.out) << c.in;
    EXPECT_EQ(s.SensitivityIndex, c.index) << c.in;
    EXPECT_EQ(s.Electrode2Sensitivity, c.in);  // the second pair is left alone
    // Each pair has its own snap, so a caller that changes both sensitivities must call both
    // methods.
    s.SnapSecondSensitivity();
    EXPECT_EQ(s.Electrode2Sensitivity, c.out) << c.in;
    EXPECT_EQ(s.Electrode2SensitivityIndex, c.index) << c.in;
  }
}

}  // namespace
