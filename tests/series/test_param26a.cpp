// CParam26A: the generic table pass, the rules around its dialogs (scan rate, sample interval,
// stripping current), its normalisation and the two 1-2-5 snaps.
#include <gtest/gtest.h>

#include "series/param26a.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam26A;
using records::M;

recordtest::TablePass<P> Pass() {
  return {CParam26ATable(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam26A, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam26A, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// Suffixes are mixed on purpose of the table: some techniques open a 26A dialog, others a 26 or 23
// one. Numbers 22 and 31 are left out, and NoDialogStillNormalises counts on them opening nothing.
TEST(CParam26A, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv26A"},    {1, "CLsv26A"},   {2, "CScv23A"},  {3, "CTafel23A"}, {4, "CCa26A"},
                    {5, "CCc26A"},    {6, "CDpv26"},    {7, "CNpv26"},   {8, "CSwv26"},    {9, "CAcv26"},
                    {10, "CShacv26"}, {11, "CIt26A"},   {12, "CBe23"},   {13, "CHmv26"},   {14, "CImp23A"},
                    {15, "CCp23a"},   {16, "CPsa26"},   {17, "CImpt26"}, {18, "CDpa23"},   {19, "CTpa23"},
                    {20, "CDdpa23"},  {21, "CCpcr23"},  {26, "COcpt23a"}, {27, "CSsf26A"}, {28, "CImpE23"},
                    {29, "CStep26A"}, {32, "CCpcs"}});
  // Technique 16 is the one whose dialog depends on the model: these two models get CPsa23 in
  // place of the CPsa26 listed above.
  for (int model : {2633, 2660})
    Pass().OpensEach({{16, "CPsa23"}}, [model](P& r) {
      r.m_model = model;
      // Techniques other than 16 are turned into 23, a number without a row in the list above, so
      // the expected map can hold the single entry for 16.
      if (r.m_technique != 16) r.m_technique = 23;  // only PSA is looked at here
    });
}

// Rules before a dialog stay on Cancel; the dialog shows the adjusted flags.
TEST(CParam26A, CancelKeepsTheRulesBefore) {
  platform::ScopedHeadlessHost host;
  P cv;
  cv.m_autoSens = cv.m_auxRecording = 1;
  // At 0.1 V/s both options are too fast to keep. They are cleared before the dialog is filled, so
  // the dialog shows 0, and the record keeps the 0 even though the user cancels.
  cv.m_scanRate = 0.1f;
  host->dialogScripts.push_back([](Dialog& d) {
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    EXPECT_EQ(dlg.m_autoSens, 0);
    EXPECT_EQ(dlg.m_auxiliarySignalRecording, 0);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(cv.EditParameters(), 0);
  EXPECT_EQ(cv.m_autoSens, 0);
  EXPECT_EQ(cv.m_auxRecording, 0);
  // On this ladder the index of a fresh record gives 0.002, as NoDialogStillNormalises shows. The
  // value still being 1e-6 therefore proves that Cancel returned before the conversion.
  EXPECT_EQ(cv.m_sensitivityValue, 1e-6f);  // no index-to-value step

  P psa;
  psa.m_technique = 16;
  psa.m_model = 2660;
  // A negative stripping current loses its sign before the dialog opens: the dialog shows 2e-6 and
  // the record keeps it after Cancel.
  psa.m_cathodicCurrent = -2e-6f;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_strippingCurrent, 2e-6f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(psa.EditParameters(), 0);
  EXPECT_EQ(psa.m_cathodicCurrent, 2e-6f);
}

// The options that OK brings back, against the scan rate or the sample interval.
TEST(CParam26A, OptionsAfterOk) {
  struct Case {
    const char* what;
    int technique;
    float rate, interval;
    int autoSens, aux;
  };
  // The pairs bracket the limits. In CV, Auto Sens survives 5 mV/s but not 10; in LSV, auxiliary
  // recording survives 25 mV/s but not 50. For CA and i-t the sample interval decides instead: 10
  // ms keeps the auxiliary signal, 5 ms drops it.
  const Case cases[] = {
      {"CV 10 mV/s", 0, 0.01f, 0.001f, 0, 1},   {"CV 5 mV/s", 0, 0.005f, 0.001f, 1, 1},
      {"LSV 50 mV/s", 1, 0.05f, 0.001f, 0, 0},  {"LSV 25 mV/s", 1, 0.025f, 0.001f, 0, 1},
      {"CA 5 ms", 4, 0.1f, 0.005f, 0, 0},       {"CA 10 ms", 4, 0.1f, 0.01f, 0, 1},
      {"i-t 5 ms", 11, 0.1f, 0.005f, 0, 0},     {"i-t 10 ms", 11, 0.1f, 0.01f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    host->dialogScripts.push_back([&c](Dialog& d) {
      // MakeValid runs first so that the rate and interval typed afterwards are the ones in the
      // dialog at OK. The options are ticked here, not in the record, because the rules before the
      // dialog could clear them too early.
      recordtest::MakeValid(d);
      d.SetText(137, std::to_string(c.rate));  // scan rate (absent from CA and i-t)
      // std::to_string writes six decimals, so 0.005f is typed as 0.005000. A row with an interval
      // under half a microsecond would be typed as zero.
      d.SetText(138, std::to_string(c.interval));
      recordtest::Tick(d, {&M::m_autoSens, &M::m_auxiliarySignalRecording});
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
    EXPECT_EQ(r.m_autoSens, c.autoSens);
    EXPECT_EQ(r.m_auxRecording, c.aux);
  }
}

TEST(CParam26A, ConversionsAroundTheDialogs) {
  platform::ScopedHeadlessHost host;
  P it;
  it.m_technique = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    // The dialog holds a list position and the record a different number: choosing position 0
    // comes back as 1. The conversion has to run in both directions, or each visit to the dialog
    // would shift the setting.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_scalesDuringRun, 2);
    d.SetSel(377, 0);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(it.EditParameters(), 1);
  EXPECT_EQ(it.m_scalesDuringRun, 1);

  P dpa;
  dpa.m_technique = 18;
  host->dialogScripts.push_back([](Dialog& d) {
    // One edit field feeds two members: the 500 typed here must arrive in both m_sweepSegments and
    // m_cycleCount.
    d.SetText(128, "500");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(dpa.EditParameters(), 1);
  EXPECT_EQ(dpa.m_sweepSegments, 500.0f);
  EXPECT_EQ(dpa.m_cycleCount, 500.0f);
  // The index 5 of the default record is 2 mA/V on the 1-2-5 ladder.
  EXPECT_EQ(dpa.m_sensitivityValue, 0.002f);
  EXPECT_EQ(dpa.m_sensitivity2Value, 0.002f);

  // E2 of CV is the second step potential; SSF and STEP keep their own.
  P cv;
  host->dialogScripts.push_back([](Dialog& d) {
    recordtest::MakeValid(d);
    d.SetText(522, "0.3");
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(cv.EditParameters(), 1);
  EXPECT_EQ(cv.m_stepE[1], 0.3f);
  // The E2 typed in CV went to slot 1 of the step potentials, so m_e2 must still hold its initial
  // zero.
  EXPECT_EQ(cv.m_e2, 0.0f);
  // Reusing the record is the point of this step. Technique 29 must show 0 from m_e2 and not the
  // 0.3 that CV has just left in m_stepE[1], and its own -0.2 must go back to m_e2.
  cv.m_technique = 29;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_e2Potential, 0.0f);
    d.SetText(522, "-0.2");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(cv.EditParameters(), 1);
  EXPECT_EQ(cv.m_e2, -0.2f);
}

TEST(CParam26A, NoDialogStillNormalises) {
  // The list mixes numbers inside the technique range with one above it and a negative one, so a
  // lookup by technique must cope with -1. No dialog opens, yet the call returns 1 as after OK and
  // the record is normalised.
  for (int t : {22, 31, 40, -1}) {
    SCOPED_TRACE(t);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = t;
    r.m_initE = 0.2f;
    r.m_finalE = 0.5f;
    r.m_quietTime = 2.195f;
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_TRUE(host->dialogsOpened.empty());
    EXPECT_EQ(r.m_highE, 0.5f);
    EXPECT_EQ(r.m_lowE, 0.2f);
    EXPECT_EQ(r.m_initPolarity, 1.0f);
    // The quiet time is not simply rounded to the nearest tenth: 2.195 comes up to 2.2 here, while
    // 2.58 in Rules comes down to 2.5.
    EXPECT_FLOAT_EQ(r.m_quietTime, 2.2f);
    EXPECT_EQ(r.m_sensitivityValue, 0.002f);
  }
}

TEST(CParam26A, Rules) {
  // Several rows pin the direction of a snap. The SCV increment goes down the 1-2-5 steps, 0.0003
  // to 0.0002 and 0.0007 to 0.0005, and the CA width gets a coarser grid as it grows: 0.0037 gives
  // 0.0035, 150.7 gives 150. For the CP row the interval ends at 0.002, half of the shorter step
  // time of 0.004.
  recordtest::CheckRules<P>({
      {"aux clears E2 in CV", 0, [](P& r) { r.m_auxRecording = r.m_e2On = 1; },
       [](const P& r) { EXPECT_EQ(r.m_e2On, 0); }},
      {"aux clears E2 in CA", 4, [](P& r) { r.m_auxRecording = r.m_e2On = 1; },
       [](const P& r) { EXPECT_EQ(r.m_e2On, 0); }},
      {"aux clears i2 in i-t", 11, [](P& r) { r.m_auxRecording = r.m_i2On = r.m_e2On = 1; },
       [](const P& r) {
         // In i-t the auxiliary signal displaces the second current and leaves E2 alone, unlike CV
         // and CA, where it displaces E2.
         EXPECT_EQ(r.m_i2On, 0);
         EXPECT_EQ(r.m_e2On, 1);
       }},
      {"no aux keeps E2", 1, [](P& r) { r.m_e2On = 1; }, [](const P& r) { EXPECT_EQ(r.m_e2On, 1); }},
      {"CP storage interval", 15,
       [](P& r) { r.m_stepTime[0] = 0.01f; r.m_stepTime[1] = 0.004f; r.m_sampleInterval = 0.01f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"SSF with E2", 27, [](P& r) { r.m_e2On = 1; r.m_sweepScanRate[3] = 8; r.m_runTime = 0.0001f; },
       [](const P& r) {
         // With the second electrode on, SSF has tighter limits: the scan rate of 8 is cut to 5
         // and 0.0001 is raised to 0.0002. The next row repeats the input without E2 and must come
         // through unchanged.
         EXPECT_EQ(r.m_sweepScanRate[3], 5.0f);
         EXPECT_EQ(r.m_runTime, 0.0002f);
       }},
      {"SSF without E2", 27, [](P& r) { r.m_sweepScanRate[3] = 8; r.m_runTime = 0.0001f; },
       [](const P& r) {
         EXPECT_EQ(r.m_sweepScanRate[3], 8.0f);
         EXPECT_EQ(r.m_runTime, 0.0001f);
       }},
      {"STEP interval", 29, [](P& r) { r.m_sampleInterval = 0.0001f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0002f); }},
      {"ACV keeps 37 Hz", 9, [](P& r) { r.m_frequency = 37; }, [](const P& r) { EXPECT_EQ(r.m_frequency, 37.0f); }},
      {"SHACV 37 Hz", 10, [](P& r) { r.m_frequency = 37; }, [](const P& r) { EXPECT_EQ(r.m_frequency, 20.0f); }},
      {"SHACV 2 Hz period", 10, [](P& r) { r.m_frequency = 2; r.m_pulsePeriod = 1; },
       [](const P& r) { EXPECT_EQ(r.m_pulsePeriod, 2.0f); }},
      {"SCV 0.0003", 2, [](P& r) { r.m_incrE = 0.0003f; }, [](const P& r) { EXPECT_EQ(r.m_incrE, 0.0002f); }},
      {"SCV 0.0007", 2, [](P& r) { r.m_incrE = 0.0007f; }, [](const P& r) { EXPECT_EQ(r.m_incrE, 0.0005f); }},
      {"SCV 0.0015", 2, [](P& r) { r.m_incrE = 0.0015f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_incrE, 0.001f); }},
      {"CA 0.0037", 4, [](P& r) { r.m_pulseWidth = 0.0037f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.0035f); }},
      {"CA 150.7", 4, [](P& r) { r.m_pulseWidth = 150.7f; }, [](const P& r) { EXPECT_EQ(r.m_pulseWidth, 150.0f); }},
      {"CV 0.0016", 0, [](P& r) { r.m_sampleInterval = 0.0016f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"CV 0.0015", 0, [](P& r) { r.m_sampleInterval = 0.0015f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.001f); }},
      {"quiet 2.58", 8, [](P& r) { r.m_quietTime = 2.58f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 2.5f); }},
      {"i-t keeps its interval", 11, [](P& r) { r.m_runTime = 10; r.m_sampleInterval = 5; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 5.0f); }},
      {"IMP high 5000", 14, [](P& r) { r.m_highFrequency = 5000; },
       [](const P& r) { EXPECT_EQ(r.m_highFrequency, 10000.0f); }},
      {"IMP equal 100", 14, [](P& r) { r.m_highFrequency = r.m_lowFrequency = 100; },
       [](const P& r) { EXPECT_EQ(r.m_highFrequency, 1000.0f); }},
      {"DPV period", 6, [](P& r) { r.m_pulsePeriod = 0.1f; r.m_pulseWidth = 0.06f; r.m_samplingWidth = 0.05f; },
       [](const P& r) {
         // The limits chain: the width is cut to half the period, 0.05 of 0.1, and the sampling
         // width then to half of that new width, 0.025. Limiting the sampling width before the
         // pulse width would use the old 0.06.
         EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.05f);
         EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.025f);
       }},
      {"step potentials rounded, not m_e2", 29, [](P& r) { r.m_stepE[5] = 0.1234f; r.m_e2 = 0.1234f; },
       [](const P& r) {
         // Rounding to 1 mV covers the step potential array but not m_e2, which keeps its fourth
         // decimal.
         EXPECT_FLOAT_EQ(r.m_stepE[5], 0.123f);
         EXPECT_EQ(r.m_e2, 0.1234f);
       }},
  });
}

TEST(CParam26A, Snaps) {
  // The snap takes the next larger step, not the nearest: 0.03 is closer to 0.02 but goes to 0.05,
  // while an exact 0.02 stays. A value too small for the ladder, 1e-13, is left as it is and the
  // index remains 5.
  recordtest::CheckSnaps<P>(
      {{0, 5, 0.03f, 0.05f, 1}, {0, 5, 0.02f, 0.02f, 2}, {0, 5, 3e-6f, 5e-6f, 13}, {0, 5, 1e-13f, 1e-13f, 5}});
  // The second channel treats 1e-11 as too small and leaves value and index alone, but lifts 6e-11
  // to 1e-10. Three steps per decade put 1e-10 at index 27, counting from 0.1 at index 0.
  recordtest::CheckSecondSnaps<P>({{0, 5, 1e-11f, 1e-11f, 5}, {0, 5, 6e-11f, 1e-10f, 27}});
}

}  // namespace
