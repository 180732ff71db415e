// CParam17B and CParam20A: the generic table pass, the recording options around the dialogs,
// the CC lists, the series rules (20A's IMP decades to 1 MHz and amplitude limit) and the snaps.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "series/param17b.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// The technique must be returned by reference, because the pass sets it in each new record before
// it opens a dialog.
recordtest::TablePass<CParam17B> Pass17B() {
  return {CParam17BTable(), [](CParam17B& r) -> std::int32_t& { return r.TechniqueIndex; }};
}
recordtest::TablePass<CParam20A> Pass20A() {
  return {CParam20ATable(), [](CParam20A& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

// Entries common to both series; the tests append the rest. Indices 5 and 27 name the same class
// in both series but stand in the appended lists, so a change to either has to be made twice.
const std::vector<std::pair<int, const char*>> kShared = {
    {2, "CScv23C"},  {3, "CTafel23C"}, {6, "CDpv23C"},  {7, "CNpv23C"},   {8, "CSwv23C"},  {10, "CShacv23C"},
    {13, "CHmv23C"}, {16, "CPsa23B"},  {17, "CImpt23C"}, {18, "CDpa23C"}, {19, "CTpa23C"}, {20, "CDdpa23C"},
    {22, "CDnpv23C"}, {28, "CImpe23C"}, {29, "CStep23C"}, {33, "CIpad23C"}, {37, "CEcn23C"}};

TEST(CParam17B, TableMembersBelongToTheirDialogs) { Pass17B().MembersBelongToTheirDialogs(); }
TEST(CParam17B, TableValuesGoInAndComeBack) { Pass17B().ValuesGoInAndComeBack(); }
TEST(CParam20A, TableMembersBelongToTheirDialogs) { Pass20A().MembersBelongToTheirDialogs(); }
TEST(CParam20A, TableValuesGoInAndComeBack) { Pass20A().ValuesGoInAndComeBack(); }

// Index 31 is absent, so OpensEach expects it to open no dialog and still return 1. The cycle
// limit check in SeriesRules relies on the same behaviour.
TEST(CParam17B, EachTechniqueOpensItsDialog) {
  auto v = kShared;
  v.insert(v.end(), {{0, "CCv17B"},  {1, "CLsv17B"},   {4, "CCa17B"},  {5, "CCc23C"},   {9, "CAcv17B"},
                     {11, "CIt17B"}, {12, "CBe23C"},   {14, "CImp23C"}, {15, "CCp17B"}, {21, "CCpcr32C"},
                     {26, "COcpt17b"}, {27, "CSsf"},   {30, "CQcm"},   {32, "CCpcs32C"}, {38, "CSmpl"}});
  Pass17B().OpensEach(v);
}

// Here index 30 is the one without a dialog, while 31 and 35 have one.
TEST(CParam20A, EachTechniqueOpensItsDialog) {
  auto v = kShared;
  v.insert(v.end(), {{0, "CCv23C"},  {1, "CLsv23C"}, {4, "CCa23C"},   {5, "CCc23C"},   {9, "CAcv23C"},
                     {11, "CIt23C"}, {12, "CBe23"},  {14, "CImp20A"}, {15, "CCp23B"},  {21, "CCpcr23"},
                     {26, "COcpt23a"}, {27, "CSsf"}, {31, "CSstep"},  {32, "CCpcs"},   {35, "CSwg"}});
  Pass20A().OpensEach(v);
}

TEST(CParam17B, OptionsBeforeTheDialog) {
  struct Case {
    float rate;
    int auxShown, qcmShown;
  };
  // The two limits differ by a hair. At exactly 0.25 V/s both options are shown; at 0.250005 the
  // auxiliary one is already off while QCM is still shown; at 0.3 both are off.
  for (const Case& c : {Case{0.25f, 1, 1}, Case{0.250005f, 0, 1}, Case{0.3f, 0, 0}}) {
    platform::ScopedHeadlessHost host;
    CParam17B r;
    r.ScanRate = c.rate;
    r.SampleInterval = 0.01f;
    r.AuxiliarySignalRecording = r.QcmOn = 1;
    host->dialogScripts.push_back([&c](Dialog& d) {
      auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
      EXPECT_EQ(dlg.m_auxiliarySignalRecording, c.auxShown) << c.rate;
      EXPECT_EQ(dlg.m_qcmOn, c.qcmShown) << c.rate;
      recordtest::AcceptValid(d);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    // Above 0.25 both flags end at 0 after OK, even for 0.250005, where the dialog still showed
    // QCM as on. For 0.25 itself only the display is checked.
    if (c.rate > 0.25f) {
      EXPECT_EQ(r.AuxiliarySignalRecording, 0);
      EXPECT_EQ(r.QcmOn, 0);
    }
  }
}

TEST(CParam17B, QcmAndAuxiliaryExcludeEachOther) {
  struct Case {
    int technique;
    const char* field;  // the rate (CV) or interval (CP) entered
    const char* value;
    int qcmOut, auxOut;
  };
  // With both boxes ticked the winner depends on the technique: CV at 0.05 V/s keeps QCM, CP at 10
  // ms keeps the auxiliary recording.
  for (const Case& c : {Case{0, "137", "0.05", 1, 0}, Case{15, "138", "0.01", 0, 1}}) {
    platform::ScopedHeadlessHost host;
    CParam17B r;
    r.TechniqueIndex = c.technique;
    r.SampleInterval = 0.01f;
    r.ScanRate = 0.01f;
    host->dialogScripts.push_back([&c](Dialog& d) {
      // The control number is held as text in the case, hence the conversion. The value is typed
      // before MakeValid, which would replace it if it were out of range.
      d.SetText(std::atoi(c.field), c.value);
      recordtest::MakeValid(d);
      recordtest::Tick(d, {&records::M::m_auxiliarySignalRecording, &records::M::m_qcmOn});
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(r.QcmOn, c.qcmOut) << c.technique;
    EXPECT_EQ(r.AuxiliarySignalRecording, c.auxOut) << c.technique;
  }
}

TEST(CParam17B, CvIntervalRaisedWithAuxiliaryRecording) {
  platform::ScopedHeadlessHost host;
  CParam17B r;
  r.AuxiliarySignalRecording = 1;
  r.ScanRate = 0.01f;
  r.SampleInterval = 0.0005f;
  host->dialogScripts.push_back([](Dialog& d) {
    // The dialog still shows the old 0.0005, so the raise to 0.001 reaches the record but not the
    // open dialog. It stays in the record although the dialog is cancelled.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_sampleInterval, 0.0005f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
  EXPECT_EQ(r.SampleInterval, 0.001f);
}

TEST(CParam17B, CcListAndSnaps) {
  platform::ScopedHeadlessHost host;
  CParam17B r;
  r.TechniqueIndex = 5;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(321), 12);  // 1.e-001 ... 1.e-012
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // This snap works in whole decades and goes up without tolerance: 0.001 stays at index 2, while
  // 0.001001 already becomes 0.01 at index 1. Zero keeps its value and gets index 4. The records
  // have their default technique, not the CC one used above.
  for (const Case& c : {Case{0.0011f, 0.01f, 1}, Case{0.001f, 0.001f, 2}, Case{0.001001f, 0.01f, 1}, Case{0, 0, 4}}) {
    CParam17B s;
    s.Sensitivity = c.in;
    s.SnapSensitivity();
    EXPECT_EQ(s.Sensitivity, c.out) << c.in;
    EXPECT_EQ(s.SensitivityIndex, c.index) << c.in;
  }
}

TEST(CParam17B, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam17B&);
    void (*check)(const CParam17B&);
  };
  const Case cases[] = {
      {"CV zero window above", 0, [](CParam17B& r) { r.HighE = r.LowE = 0.5f; r.InitE = 0.2f; },
       [](const CParam17B& r) {
         // With both limits at 0.5 the window has no width. The lower limit moves to the initial
         // 0.2, which leaves a window above the start, so the scan goes up.
         EXPECT_EQ(r.LowE, 0.2f);
         EXPECT_EQ(r.InitialScanPolarity, 1.0f);
       }},
      {"CV final E drop", 0,
       [](CParam17B& r) { r.EnableFinalE = 1; r.HighE = 0.4f; r.LowE = -0.2f; r.FinalE = -0.195f; },
       [](const CParam17B& r) {
         // The final E of -0.195 is only 5 mV from the lower limit of -0.2, so it is switched off
         // and a single segment is left.
         EXPECT_EQ(r.SweepSegments, 1.0f);
         EXPECT_EQ(r.EnableFinalE, 0);
       }},
      {"ladder 1.2 uV", 1, [](CParam17B& r) { r.SampleInterval = 0.0000012f; },
       [](const CParam17B& r) { EXPECT_EQ(r.SampleInterval, 2e-6f); }},
      {"SCV 0.0012", 2, [](CParam17B& r) { r.IncrE = 0.0012f; },
       [](const CParam17B& r) { EXPECT_FLOAT_EQ(r.IncrE, 0.001f); }},
      {"IMPT 2.7 s", 17, [](CParam17B& r) { r.SampleInterval = 2.7f; },
       [](const CParam17B& r) { EXPECT_EQ(r.SampleInterval, 3.0f); }},
      {"IMPT 2.6 s", 17, [](CParam17B& r) { r.SampleInterval = 2.6f; },
       [](const CParam17B& r) { EXPECT_EQ(r.SampleInterval, 2.0f); }},
      {"IMPT 0.5 Hz", 17, [](CParam17B& r) { r.Frequency = 0.5f; r.SampleInterval = 5; },
       [](const CParam17B& r) { EXPECT_EQ(r.SampleInterval, 20.0f); }},
      {"IMP equal", 14, [](CParam17B& r) { r.HighFrequency = r.LowFrequency = 100; },
       [](const CParam17B& r) { EXPECT_EQ(r.HighFrequency, 1000.0f); }},
  };
  // The remaining cases pin the rounding directions. The interval ladder goes up, 1.2e-6 to 2e-6,
  // but the SCV increment goes down, 0.0012 to 0.001. For IMPT the turn to the next whole second
  // lies between 2.6 and 2.7, not at one half, and at 0.5 Hz the interval is raised to 20 s, ten
  // periods of 2 s. Equal IMP frequencies are set one decade apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam17B r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
  // The point limit is a global that other tests in the process share, so it is saved here and put
  // back at the end.
  const std::int32_t saved = g_maxPoints;
  g_maxPoints = 262144;
  CParam17B s;
  s.TechniqueIndex = 31;
  for (float& t : s.StepTime) t = 1;
  s.StepScanRate[1] = s.StepScanRate[3] = 0.1f;
  s.StepScanRate[0] = 0.1f;  // an odd step's width counts for nothing
  s.NoOfCycles = 200000;
  // Technique 31 opens no dialog in this series, so no host or script is needed.
  ASSERT_EQ(s.EditParameters(), 1);
  // The limit works out at two points per cycle: 262144 / 2 = 131072, below the 200000 asked for.
  EXPECT_EQ(s.NoOfCycles, 131072.0f);
  g_maxPoints = saved;
}

TEST(CParam20A, ChronocoulometryEntries) {
  platform::ScopedHeadlessHost host;
  CParam20A r;
  r.TechniqueIndex = 30;
  // Technique 30 has no dialog here, so no script is queued, but the call still sets the
  // sensitivity.
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Sensitivity, 1e-9f);  // index 15
  CParam20A cc;
  cc.TechniqueIndex = 5;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(321), 16);
    // Entry 13 of this list is 1e-7.
    d.SetSel(321, 13);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(cc.EditParameters(), 1);
  EXPECT_EQ(cc.Sensitivity, 1e-7f);
  // The index belongs to the technique's own list. Under technique 5 the snap finds 1e-7 at 13;
  // after the switch to technique 0 the same value is at 6, so an index must not be carried from
  // one technique to another.
  cc.SnapSensitivity();
  EXPECT_EQ(cc.SensitivityIndex, 13);
  EXPECT_EQ(cc.Sensitivity, 1e-7f);
  cc.TechniqueIndex = 0;
  cc.SnapSensitivity();
  EXPECT_EQ(cc.SensitivityIndex, 6);
}

TEST(CParam20A, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam20A&);
    void (*check)(const CParam20A&);
  };
  const Case cases[] = {
      {"CV polarity from the order", 0, [](CParam20A& r) { r.LowE = -0.2f; r.HighE = 0.4f; r.InitE = 0.1f; },
       [](const CParam20A& r) { EXPECT_EQ(r.InitialScanPolarity, 1.0f); }},
      {"CV reversed window", 0,
       [](CParam20A& r) { r.LowE = 0.4f; r.HighE = -0.2f; r.InitE = 0.1f; r.InitialScanPolarity = 1; },
       [](const CParam20A& r) {
         // Limits given the wrong way round are swapped, and the polarity then comes out as 0,
         // whatever the record held before; here it was 1.
         EXPECT_EQ(r.HighE, 0.4f);
         EXPECT_EQ(r.InitialScanPolarity, 0.0f);
       }},
      {"IMP 50 kHz", 14, [](CParam20A& r) { r.HighFrequency = 50000; r.LowFrequency = 995; },
       [](const CParam20A& r) {
         // The high end goes up to a decade and the low end down to one, as 150000 to 1000000 and
         // 50 to 10 show in the next case. A low end of 995 still counts as 1000.
         EXPECT_EQ(r.HighFrequency, 100000.0f);
         EXPECT_EQ(r.LowFrequency, 1000.0f);
       }},
      {"IMP 150 kHz", 14, [](CParam20A& r) { r.HighFrequency = 150000; r.LowFrequency = 50; },
       [](const CParam20A& r) {
         EXPECT_EQ(r.HighFrequency, 1000000.0f);
         EXPECT_EQ(r.LowFrequency, 10.0f);
       }},
      {"IMP 101 kHz stays", 14, [](CParam20A& r) { r.HighFrequency = 101000; r.LowFrequency = 5; },
       [](const CParam20A& r) {
         // Just above 100 kHz the value is left alone, although 150000 is raised to the next
         // decade.
         EXPECT_EQ(r.HighFrequency, 101000.0f);
         EXPECT_EQ(r.LowFrequency, 5.0f);
       }},
      {"IMP amplitude single", 14, [](CParam20A& r) { r.Amplitude = 3; },
       [](const CParam20A& r) { EXPECT_EQ(r.Amplitude, 3.0f); }},
      {"IMP amplitude FT", 14, [](CParam20A& r) { r.Amplitude = 3; r.MeasurementModeAbove100Hz = 1; },
       [](const CParam20A& r) { EXPECT_EQ(r.Amplitude, 2.25f); }},
      {"IMPT 100 Hz", 17, [](CParam20A& r) { r.SampleInterval = 1.5f; r.RunTime = 8; },
       [](const CParam20A& r) {
         // The interval drops to a whole second, and the run time of 8 is raised to ten intervals.
         EXPECT_EQ(r.SampleInterval, 1.0f);
         EXPECT_EQ(r.RunTime, 10.0f);
       }},
      {"IMPT 0.5 Hz", 17, [](CParam20A& r) { r.Frequency = 0.5f; r.SampleInterval = 5; },
       [](const CParam20A& r) {
         // A period at 0.5 Hz lasts 2 s, so 20 s is ten periods; a run time of ten such intervals
         // gives the 200.
         EXPECT_EQ(r.SampleInterval, 20.0f);
         EXPECT_GE(r.RunTime, 200.0f);
       }},
      {"OCPT keeps its interval", 26, [](CParam20A& r) { r.RunTime = 10; r.SampleInterval = 5; },
       [](const CParam20A& r) { EXPECT_EQ(r.SampleInterval, 5.0f); }},
      {"CP holds stay", 15, [](CParam20A& r) { r.AuxiliarySignalRecording = 1; r.StepTime[2] = 7; },
       [](const CParam20A& r) { EXPECT_EQ(r.StepTime[2], 7.0f); }},
  };
  // The amplitude pair differs in one field: 3 stays as it is until MeasurementModeAbove100Hz is
  // 1, when it falls to 2.25. The last two cases guard values that must not be touched.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam20A r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam20A, ImpBandsAndSstep) {
  platform::ScopedHeadlessHost host;
  CParam20A r;
  r.TechniqueIndex = 14;
  r.Cycles[2] = 0.5f;  // 100K-1M Hz, a fraction
  r.Cycles[6] = 2.95f; // 0.1-1 Hz, taken in as trunc(v + 0.1)
  host->dialogScripts.push_back([](Dialog& d) {
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    EXPECT_EQ(dlg.m_bandAverage[0], 0.5f);
    // Adding 0.1 to 2.95 gives 3.05, which truncates to 3; plain truncation would show 2. The band
    // above is shown as an average instead and keeps its fraction.
    EXPECT_EQ(dlg.m_bandCycles[0], 3);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);

  CParam20A s;
  s.TechniqueIndex = 31;
  host->dialogScripts.push_back([](Dialog& d) {
    // The fields are looked up by member, so the script does not depend on control numbers.
    d.SetText(recordtest::IdOf(d, records::El(&records::M::m_stepTime, 0)), "0.005");
    d.SetText(recordtest::IdOf(d, &records::M::m_step2SmplWidth), "0.002");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(s.EditParameters(), 1);
  // What was typed does not come back as it was: the step time of 0.005 ends as 0, and the sample
  // width of 0.002 ends as 0.005. The width is kept in StepScanRate, at the index of the second
  // step.
  EXPECT_EQ(s.StepTime[0], 0.0f);
  EXPECT_EQ(s.StepScanRate[1], 0.005f);
}

}  // namespace
