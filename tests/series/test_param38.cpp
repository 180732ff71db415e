// CParam38: the generic table pass, the CV rate check before and after the dialog, PSA's
// stripping current, the i-t copy, the series rules and the snap.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "series/param38.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

recordtest::TablePass<CParam38> Pass() {
  // The accessor returns a reference so that the pass can change the technique in place. Without
  // the explicit return type it would change a copy.
  return {CParam38Table(), [](CParam38& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam38, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam38, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam38, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv38"},    {1, "CLsv38"},   {2, "CScv38"},   {3, "CTafel38"},  {4, "CCa38"},
                    {5, "CCc38"},    {6, "CDpv38"},   {7, "CNpv38"},   {8, "CSwv38"},    {9, "CAcv23"},
                    {10, "CShacv23"}, {11, "CIt38"},  {12, "CBe38"},   {15, "CCp38"},    {16, "CPsa38"},
                    {18, "CDpa38"},  {19, "CTpa38"},  {20, "CDdpa38"}, {21, "CCpcr38"},  {22, "CDnpv38"},
                    {26, "COcpt38"}, {27, "CSsf"},    {29, "CMps38"},  {32, "CCpcs"}});
}

TEST(CParam38, NewCvRecordConfirmedUnchanged) {
  platform::ScopedHeadlessHost host;
  CParam38 r;
  r.AutoSens = 1;
  r.AuxiliarySignalRecording = 1;
  // 2.0 is not a value of the sensitivity scale, whose top entry is 0.2. If the index were
  // converted after all, the number would change and the last check would fail.
  r.Sensitivity = 2.0f;
  host->dialogScripts.push_back([](Dialog& d) {
    // Automatic sensitivity was set on the record but is already cleared when the dialog opens, so
    // the rate check must run before the dialog is filled.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_autoSens, 0);  // opened unchecked
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.AutoSens, 0);
  EXPECT_EQ(r.AuxiliarySignalRecording, 0);
  EXPECT_EQ(r.NoOfCycles, 1.0f);
  EXPECT_EQ(r.QuietTime, 2.0f);
  EXPECT_EQ(r.SampleInterval, 0.001f);
  EXPECT_EQ(r.InitialScanPolarity, 0.0f);
  EXPECT_EQ(r.Sensitivity, 2.0f);  // index 15 is off the scale
}

TEST(CParam38, AutoSensFollowsTheEnteredRate) {
  // The rate limit includes 0.01: the box stays on at that rate and is cleared at 0.02.
  for (auto [rate, kept] : {std::pair{"0.02", 0}, std::pair{"0.01", 1}}) {
    platform::ScopedHeadlessHost host;
    CParam38 r;
    host->dialogScripts.push_back([rate](Dialog& d) {
      d.SetText(137, rate);
      // The box is ticked in the open dialog, after the first rate check has run. Only a second
      // check after OK can clear it again, this time against the rate just typed.
      d.SetCheck(523, 1);
      recordtest::AcceptValid(d);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(r.AutoSens, kept) << rate;
  }
}

TEST(CParam38, FixUpsBeforeTheDialogStayOnCancel) {
  platform::ScopedHeadlessHost host;
  CParam38 r;
  r.AuxiliarySignalRecording = 1;
  r.AutoSens = 1;
  r.ScanRate = 0.02f;
  r.SampleInterval = 0.0005f;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_sampleInterval, 0.0005f);  // shown before the change
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
  // Cancel does not undo the corrections made before the dialog. Automatic sensitivity is off
  // because 0.02 exceeds the rate limit, and the interval has gone from 0.0005 to 0.001 with
  // auxiliary recording still on.
  EXPECT_EQ(r.AutoSens, 0);
  EXPECT_EQ(r.AuxiliarySignalRecording, 1);
  EXPECT_EQ(r.SampleInterval, 0.001f);

  CParam38 psa;
  psa.TechniqueIndex = 16;
  // A negative stripping current loses its sign before the dialog is filled. The dialog therefore
  // shows 0.001, and the record keeps that value after Cancel.
  psa.CathodicCurrent = -0.001f;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_strippingCurrent, 0.001f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(psa.EditParameters(), 0);
  EXPECT_EQ(psa.CathodicCurrent, 0.001f);
}

TEST(CParam38, ItIntervalAndScales) {
  platform::ScopedHeadlessHost host;
  CParam38 r;
  r.TechniqueIndex = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(138, "0.5");
    d.SetText(158, "2");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  // The second interval keeps the 0.5 that was typed, while the working interval ends at 0.2.
  // Reading one in place of the other would give a different value.
  EXPECT_EQ(r.SecondSampleInterval, 0.5f);
  EXPECT_FLOAT_EQ(r.SampleInterval, 0.2f);

  CParam38 dpa;
  dpa.TechniqueIndex = 18;
  host->dialogScripts.push_back([](Dialog& d) {
    // The stored scale is one higher than the list position: the 2 shown here stands for 3, and
    // choosing 0 stores 1.
    EXPECT_EQ(d.GetSel(377), 2);
    d.SetSel(377, 0);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(dpa.EditParameters(), 1);
  EXPECT_EQ(dpa.ScalesDuringRun, 1);
}

TEST(CParam38, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam38&);
    void (*check)(const CParam38&);
  };
  // From 1 ms up, intervals go to whole milliseconds, with 0.0015 falling to 0.001. Below that
  // they move up to a fixed step: 0.0003 becomes 0.0005 and 0.00015 becomes 0.0002, while 4e-7 is
  // left alone. AC frequencies move down instead, so 150 gives 100 and 7 gives 5.
  const Case cases[] = {
      {"interval 0.0016", 0, [](CParam38& r) { r.SampleInterval = 0.0016f; },
       [](const CParam38& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.002f); }},
      {"interval 0.0015", 1, [](CParam38& r) { r.SampleInterval = 0.0015f; },
       [](const CParam38& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.001f); }},
      {"interval 0.0003", 1, [](CParam38& r) { r.SampleInterval = 0.0003f; },
       [](const CParam38& r) { EXPECT_EQ(r.SampleInterval, 0.0005f); }},
      {"interval 0.00015", 1, [](CParam38& r) { r.SampleInterval = 0.00015f; },
       [](const CParam38& r) { EXPECT_EQ(r.SampleInterval, 0.0002f); }},
      {"interval 4e-7", 0, [](CParam38& r) { r.SampleInterval = 4e-7f; },
       [](const CParam38& r) { EXPECT_EQ(r.SampleInterval, 4e-7f); }},
      {"ACV 150 Hz", 9, [](CParam38& r) { r.Frequency = 150; },
       [](const CParam38& r) { EXPECT_FLOAT_EQ(r.Frequency, 100); }},
      {"ACV 7 Hz", 9, [](CParam38& r) { r.Frequency = 7; }, [](const CParam38& r) { EXPECT_FLOAT_EQ(r.Frequency, 5); }},
      {"ACV 3.5 Hz", 10, [](CParam38& r) { r.Frequency = 3.5f; r.PulsePeriod = 1; },
       [](const CParam38& r) {
         // The frequency is lowered from 3.5 to 2, and the period of 1 is raised to 2. The next
         // row shows the same period at 0.5 Hz, where the frequency itself is left as it is.
         EXPECT_FLOAT_EQ(r.Frequency, 2);
         EXPECT_EQ(r.PulsePeriod, 2.0f);
       }},
      {"ACV 0.5 Hz", 9, [](CParam38& r) { r.Frequency = 0.5f; r.PulsePeriod = 1; },
       [](const CParam38& r) {
         EXPECT_EQ(r.Frequency, 0.5f);
         EXPECT_EQ(r.PulsePeriod, 2.0f);
       }},
      {"IMP 50 and 50 Hz", 14, [](CParam38& r) { r.HighFrequency = r.LowFrequency = 50; },
       [](const CParam38& r) {
         // Equal limits leave no range to sweep, so both are replaced, by 1000 and 10.
         EXPECT_EQ(r.HighFrequency, 1000.0f);
         EXPECT_EQ(r.LowFrequency, 10.0f);
       }},
      {"technique 30 gets the sweep window", 30, [](CParam38& r) { r.InitE = 0.4f; r.FinalE = -0.2f; },
       [](const CParam38& r) {
         // The sweep window is filled from the larger and the smaller of the two potentials, for
         // technique 30 as well.
         EXPECT_EQ(r.HighE, 0.4f);
         EXPECT_EQ(r.LowE, -0.2f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam38 r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam38, SstepPointBudget) {
  // The point limit is a global shared with other tests, so it is saved here and put back at the
  // end. The checks in between use EXPECT, which carries on after a failure, so the restoring line
  // is still reached.
  const std::int32_t saved = g_maxPoints;
  g_maxPoints = 262144;
  CParam38 r;
  r.TechniqueIndex = 31;
  for (float& t : r.StepTime) t = 1;
  for (int k : {1, 3, 5}) r.StepScanRate[k] = 0.1f;
  r.NoOfCycles = 100000;
  r.ReadjustParameters();
  // With three steps scanning, a cycle uses 3 of the budget here. Integer division of 262144 by 3
  // gives 87381, so the 100000 cycles are cut to that whole number.
  EXPECT_EQ(r.NoOfCycles, static_cast<float>(262144 / 3));

  CParam38 none;
  none.TechniqueIndex = 31;
  none.NoOfCycles = 100000;
  // Both entries are so small that the correction sets them to 0. Without a scanning step there is
  // nothing to divide the budget by, and the cycle count stays at 100000, above the limit reached
  // in the first part.
  none.StepTime[1] = 0.006f;
  none.StepScanRate[1] = 0.003f;
  none.ReadjustParameters();
  EXPECT_EQ(none.NoOfCycles, 100000.0f);
  EXPECT_EQ(none.StepTime[1], 0.0f);
  EXPECT_EQ(none.StepScanRate[1], 0.0f);
  g_maxPoints = saved;
}

TEST(CParam38, SnapAndConversion) {
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // The top entry is 0.2 and the rest are decades, 0.01 at index 1 and 1e-4 at index 3. A value
  // just above 0.05 goes up to 0.2, and 0.05 itself goes down to 0.01. 1e-12 is below the scale,
  // so it stays, and the index keeps 15.
  for (const Case& c : {Case{0.06f, 0.2f, 0}, Case{0.05f, 0.01f, 1}, Case{5e-4f, 1e-4f, 3}, Case{1e-12f, 1e-12f, 15}}) {
    CParam38 r;
    r.Sensitivity = c.in;
    r.SnapSensitivity();
    EXPECT_EQ(r.Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.SensitivityIndex, c.index) << c.in;
  }
  platform::ScopedHeadlessHost host;
  CParam38 r;
  r.TechniqueIndex = 30;
  r.SensitivityIndex = 10;
  EXPECT_EQ(r.EditParameters(), 1);
  EXPECT_TRUE(host->dialogsOpened.empty());
  // The index is converted even when no dialog opens. Index 10 is nine decades below the 0.01 of
  // index 1, which gives 1e-11.
  EXPECT_EQ(r.Sensitivity, 1e-11f);
}

}  // namespace
