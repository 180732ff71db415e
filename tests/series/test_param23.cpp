// CParam23: the generic table pass and the series' own rules.
#include <gtest/gtest.h>

#include "series/param23.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// The accessor names its return type because a lambda would otherwise deduce a plain integer and
// return a copy. With the reference, the shared pass can write the technique into the record as
// well as read it.
recordtest::TablePass<CParam23> Pass() {
  return {CParam23Table(), [](CParam23& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam23, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam23, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam23, EachTechniqueOpensItsDialog) {
  // Each pair is a technique index and the class name of the dialog it must open. Indexes 23 to
  // 25, 30 and 31 are left out; a later test runs 30 as a technique without a dialog.
  Pass().OpensEach({{0, "CCv23"},    {1, "CLsv23"},   {2, "CScv23"},   {3, "CTafel23"}, {4, "CCa23"},
                    {5, "CCc23"},    {6, "CDpv23"},   {7, "CNpv23"},   {8, "CSwv23"},   {9, "CAcv23"},
                    {10, "CShacv23"}, {11, "CIt23"},  {12, "CBe23"},   {13, "CHmv23"},  {14, "CImp23"},
                    {15, "CCp23"},   {16, "CPsa23"},  {17, "CImpt23"}, {18, "CDpa23"},  {19, "CTpa23"},
                    {20, "CDdpa23"}, {21, "CCpcr23"}, {22, "CDnpv23"}, {26, "COcpt23"}, {27, "CSsf"},
                    {28, "CImpE23"}, {29, "CMps"},    {32, "CCpcs"}});
}

TEST(CParam23, NewCvRecordConfirmedUnchanged) {
  platform::ScopedHeadlessHost host;
  CParam23 r;
  // A script stands in for the user and has to be queued before EditParameters, which runs it
  // while the dialog is open.
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  // A return of 1 means the dialog ended with OK, and a cancelled one gives 0. ASSERT stops here
  // because the values below mean nothing if the dialog was not accepted.
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.NoOfCycles, 2.0f);
  EXPECT_EQ(r.AutoSens, 0);
  EXPECT_EQ(r.Sensitivity, 1e-6f);
  EXPECT_EQ(r.SensitivityIndex, 15);
  EXPECT_EQ(r.QuietTime, 2.0f);
  EXPECT_EQ(r.SampleInterval, 0.001f);
  EXPECT_EQ(r.InitialScanPolarity, 0.0f);
}

TEST(CParam23, AutoSensIsClearedBeforeTheDialogForFastScans) {
  // The two rates lie on either side of 0.05: at 0.1 the option must be cleared, at 0.01 it must
  // survive.
  for (float rate : {0.1f, 0.01f}) {
    platform::ScopedHeadlessHost host;
    CParam23 r;
    r.AutoSens = 1;
    r.ScanRate = rate;
    host->dialogScripts.push_back([rate](Dialog& d) {
      EXPECT_EQ(d.GetCheck(523), rate > 0.05f ? 0 : 1);
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
    // Cancel does not bring the option back, because it was cleared in the record itself before
    // the dialog opened.
    EXPECT_EQ(r.AutoSens, rate > 0.05f ? 0 : 1) << rate;
  }
}

TEST(CParam23, ScalesDuringRunIsShownMinusOne) {
  platform::ScopedHeadlessHost host;
  CParam23 r;
  r.TechniqueIndex = 18;
  host->dialogScripts.push_back([](Dialog& d) {
    // The list counts from 0 and the stored number from 1, so entry 2 reads "3" and choosing entry
    // 0 must come back as 1.
    EXPECT_EQ(d.GetSel(377), 2);
    EXPECT_EQ(d.ItemText(377, 2), "3");
    d.SetSel(377, 0);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.ScalesDuringRun, 1);
}

TEST(CParam23, ItIntervalGoesIntoBothCopiesBeforeTheTimingRule) {
  platform::ScopedHeadlessHost host;
  CParam23 r;
  r.TechniqueIndex = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(138, "0.5");
    d.SetText(158, "2");
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  // The entered 0.5 is copied before the timing rule runs, so this member keeps it while
  // SampleInterval is cut to a tenth of the 2 entered in the other field, 0.2. Copying after the
  // rule would give 0.2 in both.
  EXPECT_EQ(r.SecondSampleInterval, 0.5f);
  EXPECT_FLOAT_EQ(r.SampleInterval, 0.2f);
  // Floats of this size are 0.125 apart, so the literal still carries a fraction. The exact
  // comparison below would therefore catch any rounding to a whole number.
  r.RunTime = 2000000.7f;
  r.ReadjustParameters();
  EXPECT_EQ(r.RunTime, 2000000.7f);
}

// ReadjustParameters alone, technique by technique: what is set, what must come out.
struct Readjust {
  const char* what;
  int technique;
  // Plain function pointers are enough as long as the lambdas in the table capture nothing; one
  // with a capture would not convert.
  void (*set)(CParam23&);
  void (*check)(const CParam23&);
};

TEST(CParam23, ReadjustRulesByTechnique) {
  // Members a case does not set keep their constructor values. Some rules take their limit from
  // another member: the CP interval of 0.8 falls to 0.3, half of the shorter step of 0.6, and the
  // HMV amplitude of 500 falls to the rotation rate of 400.
  const Readjust cases[] = {
      {"SCV increment", 2, [](CParam23& r) { r.IncrE = 0.0004f; }, [](const CParam23& r) { EXPECT_EQ(r.IncrE, 0.0002f); }},
      {"SCV sampling width", 2, [](CParam23& r) { r.SamplingWidth = 0.19995f; },
       [](const CParam23& r) { EXPECT_EQ(r.SamplingWidth, 0.1f); }},
      {"IMP decades", 14, [](CParam23& r) { r.HighFrequency = r.LowFrequency = 50; },
       [](const CParam23& r) {
         // Equal ends are pulled apart in both directions: from 50 the high end rises to 1000 and
         // the low end drops to 10.
         EXPECT_EQ(r.HighFrequency, 1000.0f);
         EXPECT_EQ(r.LowFrequency, 10.0f);
       }},
      {"IMPT at 1 Hz", 17, [](CParam23& r) { r.Frequency = 1; r.SampleInterval = 5; },
       [](const CParam23& r) { EXPECT_EQ(r.SampleInterval, 10.0f); }},
      {"IMPT at 100 Hz", 17, [](CParam23& r) { r.Frequency = 100; r.SampleInterval = 2; r.RunTime = 30; },
       [](const CParam23& r) {
         EXPECT_EQ(r.SampleInterval, 5.0f);
         // The run time is checked against the corrected interval: ten times 5 is 50. Ten times
         // the original 2 would be 20, and the 30 would have stayed.
         EXPECT_EQ(r.RunTime, 50.0f);
       }},
      {"ACV 150 Hz", 9, [](CParam23& r) { r.Frequency = 150; }, [](const CParam23& r) { EXPECT_EQ(r.Frequency, 100.0f); }},
      {"ACV 3.5 Hz", 9, [](CParam23& r) { r.Frequency = 3.5f; }, [](const CParam23& r) { EXPECT_EQ(r.Frequency, 2.0f); }},
      {"SHACV 0.5 Hz", 10, [](CParam23& r) { r.Frequency = 0.5f; r.PulsePeriod = 1; },
       [](const CParam23& r) {
         EXPECT_EQ(r.Frequency, 1.0f);
         EXPECT_EQ(r.PulsePeriod, 2.0f);
       }},
      {"DNPV widths", 22, [](CParam23& r) { r.PulseWidth = r.SecondPulseWidth = 0.1f; r.PulsePeriod = 0.2f; },
       [](const CParam23& r) {
         // Each width is held to a third of the period. The division by 3.0 is done in double and
         // then narrowed, so the expected value must be formed the same way for an exact match.
         EXPECT_EQ(r.PulseWidth, static_cast<float>(0.2f / 3.0));
         EXPECT_EQ(r.SecondPulseWidth, r.PulseWidth);
       }},
      {"TPA without increment", 19, [](CParam23& r) { r.IncrE = 0; r.InitE = 0.3f; r.FinalE = 0.1f; r.StepE[2] = 0.5f; },
       [](const CParam23& r) { EXPECT_EQ(r.InitialScanPolarity, 0.0f); }},
      {"TPA with increment", 19, [](CParam23& r) { r.IncrE = 0.01f; r.InitE = 0.3f; r.FinalE = 0.1f; r.StepE[2] = 0.05f; },
       [](const CParam23& r) { EXPECT_EQ(r.InitialScanPolarity, 1.0f); }},
      {"CP data interval", 15, [](CParam23& r) { r.StepTime[0] = 1; r.StepTime[1] = 0.6f; r.SampleInterval = 0.8f; },
       [](const CParam23& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.3f); }},
      {"BE interval and time", 12, [](CParam23& r) { r.SampleInterval = 0.015f; r.HoldTimeAtFinalE = 2.51f; },
       [](const CParam23& r) {
         EXPECT_EQ(r.SampleInterval, 0.01f);
         EXPECT_EQ(r.HoldTimeAtFinalE, 3.0f);
       }},
      {"HMV amplitude", 13, [](CParam23& r) { r.Amplitude = 500; r.RotationRate = 400; },
       [](const CParam23& r) { EXPECT_EQ(r.Amplitude, 400.0f); }},
      {"CV window", 0, [](CParam23& r) { r.InitE = 0.5f; r.HighE = 0.2f; r.LowE = -0.2f; r.InitialScanPolarity = 1; },
       [](const CParam23& r) {
         // The start at 0.5 lies above the window, so the upper edge moves up to it. From the top
         // the sweep can go down only, which turns the polarity from 1 to 0.
         EXPECT_EQ(r.HighE, 0.5f);
         EXPECT_EQ(r.InitialScanPolarity, 0.0f);
       }},
      {"CV interval", 0, [](CParam23& r) { r.SampleInterval = 0.0007f; },
       [](const CParam23& r) { EXPECT_EQ(r.SampleInterval, 0.001f); }},
      {"OCPT order", 26, [](CParam23& r) { r.HighE = -1; r.LowE = 1; },
       [](const CParam23& r) {
         EXPECT_EQ(r.HighE, 1.0f);
         EXPECT_EQ(r.LowE, -1.0f);
       }},
      {"no dialog: sweep direction", 30, [](CParam23& r) { r.InitE = 0.2f; r.FinalE = -0.3f; r.InitialScanPolarity = 1; },
       [](const CParam23& r) {
         // The window is derived from the two end potentials, the larger as HighE. Going from 0.2
         // to -0.3 is a falling sweep, so the polarity becomes 0.
         EXPECT_EQ(r.HighE, 0.2f);
         EXPECT_EQ(r.LowE, -0.3f);
         EXPECT_EQ(r.InitialScanPolarity, 0.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for every case keeps one rule's changes from reaching the next.
    CParam23 r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam23, TechniqueWithoutDialogFollowsTheIndex) {
  platform::ScopedHeadlessHost host;
  CParam23 r;
  r.TechniqueIndex = 30;
  r.SensitivityIndex = 2;
  EXPECT_EQ(r.EditParameters(), 1);
  // With no dialog to accept, the value is still refreshed from the index, here entry 2.
  EXPECT_EQ(r.Sensitivity, 0.02f);
}

TEST(CParam23, SnapSensitivity) {
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // Values move up to the next step, so 3e-7 becomes 5e-7, but a slight excess is tolerated:
  // 2.0005e-6 still counts as 2e-6, while 2.0015e-6 goes on to 5e-6. Above the top step the result
  // is 0.1 at index 0; 1e-13 is too small to snap and leaves value and index alone.
  for (const Case& c : {Case{3e-7f, 5e-7f, 16}, Case{2.0005e-6f, 2e-6f, 14}, Case{2.0015e-6f, 5e-6f, 13},
                        Case{1e-13f, 1e-13f, 15}, Case{0.2f, 0.1f, 0}}) {
    CParam23 r;
    r.Sensitivity = c.in;
    r.SnapSensitivity();
    EXPECT_EQ(r.Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.SensitivityIndex, c.index) << c.in;
  }
}

}  // namespace
