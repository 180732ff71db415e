// CParam26B: the generic table pass, the sweep and i-t option rules around the dialogs, the
// second electrode's modes, the normalisation and the 1-2-5 snaps with the charge scales.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "series/param26b.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam26B;
using records::M;

recordtest::TablePass<P> Pass() {
  return {CParam26BTable(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam26B, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam26B, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// Techniques 22, 31, 33 and 35 have dialogs here, so the index test below uses 23 when it needs a
// technique without one.
TEST(CParam26B, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv26B"},     {1, "CLsv26B"},   {2, "CScv26B"},   {3, "CTafel23A"}, {4, "CCa26B"},
                    {5, "CCc23B"},     {6, "CDpv26B"},   {7, "CNpv26B"},   {8, "CSwv26B"},   {9, "CAcv23B"},
                    {10, "CShacv23B"}, {11, "CIt26B"},   {12, "CBe23"},    {13, "CHmv23"},   {14, "CImp23B"},
                    {15, "CCp23B"},    {16, "CPsa23B"},  {17, "CImpt23b"}, {18, "CDpa23"},   {19, "CTpa23"},
                    {20, "CDdpa23"},   {21, "CCpcr23"},  {22, "CDnpv23"},  {26, "COcpt23a"}, {27, "CSsf"},
                    {28, "CImpe23B"},  {29, "CStep23B"}, {31, "CSstep"},   {32, "CCpcs"},    {33, "CIpad"},
                    {35, "CSwg"}});
}

TEST(CParam26B, RulesBeforeTheSweepDialogs) {
  platform::ScopedHeadlessHost host;
  P fast;
  // At 1 V/s both options are cleared before the dialog. The next block runs at 0.4 V/s, where
  // only Auto Sens goes, so the two options have separate limits.
  fast.m_scanRate = 1.0f;
  fast.m_autoSens = fast.m_auxRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(fast.EditParameters(), 0);
  EXPECT_EQ(fast.m_autoSens, 0);
  EXPECT_EQ(fast.m_auxRecording, 0);
  EXPECT_EQ(fast.m_sensitivityValue, 1e-6f);  // no index-to-value step

  // The raised interval reaches the record only; the dialog shows the one from before.
  P slow;
  slow.m_scanRate = 0.4f;
  slow.m_sampleInterval = 0.0004f;
  slow.m_autoSens = slow.m_auxRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    // Order matters here: the flags are adjusted before the dialog is filled and the interval
    // after it. The dialog therefore shows Auto Sens already cleared beside the old 0.4 ms, while
    // the record has 1 ms even after Cancel.
    EXPECT_EQ(dlg.m_sampleInterval, 0.0004f);
    EXPECT_EQ(dlg.m_autoSens, 0);
    EXPECT_EQ(dlg.m_auxiliarySignalRecording, 1);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(slow.EditParameters(), 0);
  EXPECT_EQ(slow.m_sampleInterval, 0.001f);

  P lsv;
  lsv.m_technique = 1;
  // This record keeps its initial scan rate, at which LSV leaves auxiliary recording on, so the
  // flag must reach the dialog unchanged.
  lsv.m_auxRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_auxiliarySignalRecording, 1);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(lsv.EditParameters(), 0);

  P psa;
  psa.m_technique = 16;
  psa.m_cathodicCurrent = -1e-5f;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(psa.EditParameters(), 0);
  // The sign is dropped before the dialog, so Cancel does not bring the negative current back.
  EXPECT_EQ(psa.m_cathodicCurrent, 1e-5f);
}

// The high-resolution ADC after OK, against the scan rate and the second electrode's mode.
TEST(CParam26B, HighResolutionAfterOk) {
  struct Case {
    const char* what;
    int technique;
    const char* rate;
    int mode;  // radio position: 0 Off, 1 Constant E, 2 Scan, 3 Diff Scan
    int highRes;
  };
  // The rate limit is lower when the second electrode is in use. In CV at 0.4 V/s the ADC option
  // survives with Off but not with Scan; 0.6 V/s is too fast even with Off. In LSV, 0.3 V/s passes
  // with Diff Scan and 0.4 V/s fails with Constant E.
  const Case cases[] = {
      {"CV 0.4 V/s, Scan", 0, "0.4", 2, 0},  {"CV 0.4 V/s, Off", 0, "0.4", 0, 1},
      {"CV 0.6 V/s, Off", 0, "0.6", 0, 0},   {"LSV 0.3 V/s, Diff Scan", 1, "0.3", 3, 1},
      {"LSV 0.4 V/s, Constant E", 1, "0.4", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    r.m_highResAdc = 1;
    // The same 0.05 s is set in the record and typed in the dialog for every row, so only the rate
    // and the electrode mode can make the results differ.
    r.m_sampleInterval = 0.05f;
    host->dialogScripts.push_back([&c](Dialog& d) {
      recordtest::MakeValid(d);
      d.SetText(137, c.rate);
      d.SetText(138, "0.05");
      // SetCheck moves the radio mark and Command then delivers the click for the same control.
      // The four buttons have consecutive ids from 201, which lets the mode number serve as an
      // offset.
      d.SetCheck(201 + c.mode, 1);
      d.Command(201 + c.mode);
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
    EXPECT_EQ(r.m_highResAdc, c.highRes);
    // One radio choice is spread over three flags, of which at most one may be set; Off leaves the
    // three at zero.
    EXPECT_EQ(r.m_e2On, c.mode == 1 ? 1 : 0);
    EXPECT_EQ(r.m_e2Scan, c.mode == 2 ? 1 : 0);
    EXPECT_EQ(r.m_e2DiffScan, c.mode == 3 ? 1 : 0);
  }
}

TEST(CParam26B, ItOptionsAfterOk) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 11;
  r.m_highResAdc = r.m_i2On = r.m_auxRecording = 1;
  // At 3 ms the outcome depends on the second current: with it on, the interval is below the 3.125
  // ms needed and the ADC option goes; the second record has the same interval without it and
  // keeps the option.
  r.m_sampleInterval = 0.003f;
  host->dialogScripts.push_back(recordtest::AcceptValid);
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.m_sampleInterval2, r.m_sampleInterval);
  // Auxiliary recording and the second current exclude each other. In Rules the auxiliary flag
  // clears m_i2On, whereas here the auxiliary flag itself ends up cleared after OK.
  EXPECT_EQ(r.m_auxRecording, 0);
  EXPECT_EQ(r.m_highResAdc, 0);  // the second current wants 3.125 ms

  P single;
  single.m_technique = 11;
  single.m_highResAdc = 1;
  single.m_sampleInterval = 0.003f;
  host->dialogScripts.push_back(recordtest::AcceptValid);
  ASSERT_EQ(single.EditParameters(), 1);
  EXPECT_EQ(single.m_highResAdc, 1);
}

TEST(CParam26B, IndexTables) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 23;
  r.m_initE = 0.1f;
  r.m_finalE = -0.2f;
  r.m_sensitivity = 40;
  r.m_sensitivity2 = 34;
  // The marker 7.0 shows that index 34 leaves the second value untouched, while index 40 still
  // gives a value, 1e-8, on the first channel. The two channels accept different index ranges.
  r.m_sensitivity2Value = 7.0f;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_TRUE(host->dialogsOpened.empty());
  EXPECT_EQ(r.m_sensitivityValue, 1e-8f);
  EXPECT_EQ(r.m_sensitivity2Value, 7.0f);
  EXPECT_EQ(r.m_highE, 0.1f);
  EXPECT_EQ(r.m_lowE, -0.2f);
  EXPECT_EQ(r.m_initPolarity, 0.0f);
}

TEST(CParam26B, Rules) {
  // Some results are derived from other fields. IMPT at 1 Hz with 10 cycles needs 10 s, so an
  // interval of 3 becomes 10. The DNPV width of 0.25 is cut to 0.1, a third of the 0.3 period, and
  // the i-t interval of 5 to 1, a tenth of the run time. The HMV amplitude of 500 may not exceed
  // the rotation rate of 300.
  recordtest::CheckRules<P>({
      {"aux clears every E2 mode", 1, [](P& r) { r.m_auxRecording = r.m_e2On = r.m_e2Scan = r.m_e2DiffScan = 1; },
       [](const P& r) { EXPECT_EQ(r.m_e2On + r.m_e2Scan + r.m_e2DiffScan, 0); }},
      {"aux clears i2", 11, [](P& r) { r.m_auxRecording = r.m_i2On = 1; }, [](const P& r) { EXPECT_EQ(r.m_i2On, 0); }},
      {"CV interval ladder", 0, [](P& r) { r.m_sampleInterval = 0.0003f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0005f); }},
      {"SCV 0.0003", 2, [](P& r) { r.m_incrE = 0.0003f; }, [](const P& r) { EXPECT_EQ(r.m_incrE, 0.0002f); }},
      {"CA 0.0123", 4, [](P& r) { r.m_pulseWidth = 0.0123f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.012f); }},
      {"quiet 2.95", 8, [](P& r) { r.m_quietTime = 2.95f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 2.9f); }},
      {"IMP both 50 Hz", 14, [](P& r) { r.m_highFrequency = r.m_lowFrequency = 50; },
       [](const P& r) {
         // Equal limits leave no range to sweep, so they are moved apart: from 50 and 50 the high
         // one goes up to 1000 and the low one down to 10.
         EXPECT_EQ(r.m_highFrequency, 1000.0f);
         EXPECT_EQ(r.m_lowFrequency, 10.0f);
       }},
      {"IMPT 100 Hz", 17, [](P& r) { r.m_frequency = 100; r.m_sampleInterval = 2; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 5.0f); }},
      {"IMPT 1 Hz", 17, [](P& r) { r.m_frequency = 1; r.m_lowFreqCycles = 10; r.m_sampleInterval = 3; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 10.0f); }},
      {"DPV period", 6, [](P& r) { r.m_pulsePeriod = 0.1f; r.m_pulseWidth = 0.06f; r.m_samplingWidth = 0.05f; },
       [](const P& r) {
         EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.05f);
         EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.025f);
         // The widths give way and the period stays at 0.1: 0.06 drops to half the period and the
         // sampling width to half of the new width.
         EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.1f);
       }},
      {"DNPV widths", 22, [](P& r) { r.m_pulsePeriod = 0.3f; r.m_pulseWidth = r.m_pulseWidth2 = 0.25f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth2, 0.1f); }},
      {"HMV amplitude", 13, [](P& r) { r.m_amplitude = 500; r.m_rotationRate = 300; },
       [](const P& r) { EXPECT_EQ(r.m_amplitude, 300.0f); }},
      {"i-t interval", 11, [](P& r) { r.m_runTime = 10; r.m_sampleInterval = 5; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 1.0f); }},
      {"TPA polarity", 19, [](P& r) { r.m_incrE = 0.002f; r.m_finalE = 0.5f; r.m_stepE[2] = 0.1f; },
       [](const P& r) { EXPECT_EQ(r.m_initPolarity, 1.0f); }},
      {"SSTEP width", 31, [](P& r) { r.m_stepTime[1] = 0.1f; r.m_sweepScanRate[1] = 0.098f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sweepScanRate[1], 0.095f); }},
      {"SSF with E2", 27, [](P& r) { r.m_e2On = 1; r.m_sweepScanRate[0] = 8; },
       [](const P& r) { EXPECT_EQ(r.m_sweepScanRate[0], 5.0f); }},
      {"step potentials not rounded", 29, [](P& r) { r.m_stepE[0] = 0.1234f; r.m_sampleInterval = 0.0001f; },
       [](const P& r) {
         // Step potentials keep their fourth decimal in this series, where CParam26A rounds the
         // same 0.1234 to 0.123.
         EXPECT_EQ(r.m_stepE[0], 0.1234f);
         EXPECT_EQ(r.m_sampleInterval, 0.0002f);
       }},
  });
}

TEST(CParam26B, SstepCyclesFitThePoints) {
  // g_maxPoints is a global shared with other tests, so it is put back at the end. The check in
  // between must stay an EXPECT: a failing ASSERT would return early and leave the changed limit
  // behind.
  const std::int32_t saved = g_maxPoints;
  g_maxPoints = 262144;
  P r;
  r.m_technique = 31;
  r.m_stepTime[1] = 0.1f;
  // With this one width set, the cycle count is capped at the point limit itself, 300000 to
  // 262144. A power of two is held exactly by a float, so the comparison can be exact.
  r.m_sweepScanRate[1] = 0.05f;
  r.m_cycleCount = 300000;
  r.ReadjustParameters();
  EXPECT_EQ(r.m_cycleCount, 262144.0f);
  g_maxPoints = saved;
}

TEST(CParam26B, Snaps) {
  // A small tolerance comes before the step up: 1.0005e-6 counts as 1e-6, but 1.002e-6 goes to
  // 2e-6. In the rows that begin with 5, index 38 stays and supplies its value 5e-8 although 1.0
  // went in; with 0 the same input goes to the top step, 0.1 at index 0.
  recordtest::CheckSnaps<P>({{0, 15, 3e-6f, 5e-6f, 13},
                             {0, 15, 1.0005e-6f, 1e-6f, 15},
                             {0, 15, 1.002e-6f, 2e-6f, 14},
                             {0, 15, 1e-13f, 1e-13f, 15},
                             {5, 38, 1.0f, 5e-8f, 38},
                             {0, 38, 1.0f, 0.1f, 0}});
  // The second channel makes no such exception for 5 and 38: 3e-6 goes up to 5e-6 at index 13 as
  // on the ordinary ladder.
  recordtest::CheckSecondSnaps<P>({{5, 38, 3e-6f, 5e-6f, 13}});
}

}  // namespace
