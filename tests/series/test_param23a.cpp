// CParam23A and CParam23B: the generic table pass, the option checks around the sweep,
// CA, i-t and CP dialogs with each series' limits, the series rules and the snaps.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "series/param23a.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

recordtest::TablePass<CParam23A> Pass23A() {
  return {CParam23ATable(), [](CParam23A& r) -> std::int32_t& { return r.TechniqueIndex; }};
}
// The two series have separate record types and tables, so each needs its own pass, although the
// technique member has the same name in both.
recordtest::TablePass<CParam23B> Pass23B() {
  return {CParam23BTable(), [](CParam23B& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam23A, TableMembersBelongToTheirDialogs) { Pass23A().MembersBelongToTheirDialogs(); }
TEST(CParam23A, TableValuesGoInAndComeBack) { Pass23A().ValuesGoInAndComeBack(); }
TEST(CParam23B, TableMembersBelongToTheirDialogs) { Pass23B().MembersBelongToTheirDialogs(); }
TEST(CParam23B, TableValuesGoInAndComeBack) { Pass23B().ValuesGoInAndComeBack(); }

TEST(CParam23A, EachTechniqueOpensItsDialog) {
  // Names that also occur in the CParam23 list are dialogs shared with that series. Indexes 31 and
  // 33 have a dialog here but no entry there. Upper and lower case suffixes both occur, as in
  // CCa23A and CCp23a, and belong to the class names.
  Pass23A().OpensEach({{0, "CCv23A"},   {1, "CLsv23A"}, {2, "CScv23A"},  {3, "CTafel23A"}, {4, "CCa23A"},
                       {5, "CCc23A"},   {6, "CDpv23"},  {7, "CNpv23"},   {8, "CSwv23"},    {9, "CAcv23"},
                       {10, "CShacv23"}, {11, "CIt23A"}, {12, "CBe23"},  {13, "CHmv23"},   {14, "CImp23A"},
                       {15, "CCp23a"},  {16, "CPsa23"}, {17, "CImpt23"}, {18, "CDpa23"},   {19, "CTpa23"},
                       {20, "CDdpa23"}, {21, "CCpcr23"}, {22, "CDnpv23"}, {26, "COcpt23a"}, {27, "CSsf"},
                       {28, "CImpE23"}, {29, "CMps"},   {31, "CSstep"},  {32, "CCpcs"},    {33, "CIpad"}});
}

TEST(CParam23B, EachTechniqueOpensItsDialog) {
  // This series takes some dialogs from CParam23A, such as CScv23A and CTafel23A, and adds 35 and
  // 36. Index 29 opens CStep23B instead of CMps.
  Pass23B().OpensEach({{0, "CCv23B"},    {1, "CLsv23B"},  {2, "CScv23A"},   {3, "CTafel23A"}, {4, "CCa23B"},
                       {5, "CCc23B"},    {6, "CDpv23"},   {7, "CNpv23"},    {8, "CSwv23"},    {9, "CAcv23B"},
                       {10, "CShacv23B"}, {11, "CIt23B"}, {12, "CBe23"},    {13, "CHmv23"},   {14, "CImp23B"},
                       {15, "CCp23B"},   {16, "CPsa23B"}, {17, "CImpt23b"}, {18, "CDpa23"},   {19, "CTpa23"},
                       {20, "CDdpa23"},  {21, "CCpcr23"}, {22, "CDnpv23"},  {26, "COcpt23a"}, {27, "CSsf"},
                       {28, "CImpe23B"}, {29, "CStep23B"}, {31, "CSstep"},  {32, "CCpcs"},    {33, "CIpad"},
                       {35, "CSwg"},     {36, "CSonic23B"}});
}

// Accepts a sweep, CA, i-t or CP dialog with the value entered and every option box ticked.
template <class R>
R AcceptWithBoxes(int technique, int field, const char* value, float rate, float interval) {
  platform::ScopedHeadlessHost host;
  R r;
  r.TechniqueIndex = technique;
  // Rate and interval are set before the dialog opens. The value typed into the field then
  // replaces one of them, and the other keeps what the caller passed.
  r.ScanRate = rate;
  r.SampleInterval = interval;
  host->dialogScripts.push_back([field, value](Dialog& d) {
    d.SetText(field, value);
    recordtest::MakeValid(d);
    // The boxes are ticked inside the open dialog, not in the record beforehand, since the check
    // before the dialog could already clear them. Ticking them last means the options that are off
    // afterwards were cleared by the check that follows OK.
    recordtest::Tick(d, {&records::M::m_autoSens, &records::M::m_auxiliarySignalRecording,
                         &records::M::m_highResolutionAdc});
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(r.EditParameters(), 1);
  return r;
}

TEST(CParam23A, OptionChecks) {
  struct Case {
    const char* what;
    int technique, field;
    const char* value;
    // A value of -1 means the option is not compared for that technique.
    int autoSens, aux, adc;  // after OK
  };
  // The options have separate limits. CV at 0.3 V/s loses AutoSens and the ADC but keeps the
  // auxiliary signal, whereas LSV at 0.1 V/s with an interval of 0.01 has a ratio of 10 and loses
  // the auxiliary signal alone. For CA the edge lies between 5 and 10 ms.
  const Case cases[] = {
      {"CV 0.3 V/s", 0, 137, "0.3", 0, 1, 0},     {"CV 0.005 V/s", 0, 137, "0.005", 1, 1, 1},
      {"LSV 0.1 V/s (ratio 10)", 1, 137, "0.1", 1, 0, 1},    {"CA 10 ms", 4, 138, "0.01", -1, 1, -1},
      {"CA 5 ms", 4, 138, "0.005", -1, 0, -1},    {"CP 2.5 ms", 15, 138, "0.0025", -1, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CParam23A r = AcceptWithBoxes<CParam23A>(c.technique, c.field, c.value, 0.001f, 0.01f);
    if (c.autoSens >= 0) {
      EXPECT_EQ(r.AutoSens, c.autoSens);
    }
    EXPECT_EQ(r.AuxiliarySignalRecording, c.aux);
    if (c.adc >= 0) {
      EXPECT_EQ(r.HighResolutionAdc, c.adc);
    }
  }
}

TEST(CParam23B, OptionChecks) {
  struct Case {
    const char* what;
    int technique, field;
    const char* value;
    int aux, adc;
  };
  // The same rate is treated differently by technique: 0.3 V/s leaves the ADC on for CV and turns
  // it off for LSV. For i-t, 1 ms costs both options and 3 ms just the auxiliary signal.
  const Case cases[] = {
      {"CV 0.3 V/s keeps the ADC", 0, 137, "0.3", 1, 1},
      {"LSV 0.3 V/s", 1, 137, "0.3", 0, 0},
      {"LSV 0.1 V/s", 1, 137, "0.1", 0, 1},
      {"i-t 1 ms", 11, 138, "0.001", 0, 0},
      {"i-t 3 ms", 11, 138, "0.003", 0, 1},
      {"CP 0.49995 ms", 15, 138, "0.00049995", 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CParam23B r = AcceptWithBoxes<CParam23B>(c.technique, c.field, c.value, 0.001f, 0.01f);
    EXPECT_EQ(r.AuxiliarySignalRecording, c.aux);
    if (c.adc >= 0) {
      EXPECT_EQ(r.HighResolutionAdc, c.adc);
    }
  }
  // This host is created after the loop so that it does not overlap the ones AcceptWithBoxes makes
  // for itself. Both records below use it, each queuing its script right before its own call.
  platform::ScopedHeadlessHost host;
  CParam23B cv;
  cv.ScanRate = 1.0f;
  cv.AuxiliarySignalRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(cv.EditParameters(), 0);
  // The option is cleared in the record although the dialog was cancelled, so this comes from the
  // check before the dialog and not from the one after OK.
  EXPECT_EQ(cv.AuxiliarySignalRecording, 0);

  CParam23B cp;
  cp.TechniqueIndex = 15;
  cp.SampleInterval = 0.00049995f;
  cp.AuxiliarySignalRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    // The check before the dialog is stricter than the one after OK: 0.49995 ms loses the option
    // here but keeps it in the table above. The cast to a reference throws if another kind of
    // dialog opens, so a wrong type cannot go unnoticed.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_auxiliarySignalRecording, 0);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(cp.EditParameters(), 0);
}

TEST(CParam23A, CvIntervalAndPsaBeforeTheDialog) {
  platform::ScopedHeadlessHost host;
  CParam23A r;
  r.AuxiliarySignalRecording = 1;
  r.ScanRate = 0.01f;
  r.SampleInterval = 0.0005f;
  host->dialogScripts.push_back([](Dialog& d) {
    // The dialog holds the old 0.0005, yet the record ends at 0.001 even after Cancel. The
    // correction reaches the record but not the dialog's copy.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_sampleInterval, 0.0005f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
  EXPECT_EQ(r.SampleInterval, 0.001f);

  CParam23A psa;
  psa.TechniqueIndex = 16;
  psa.CathodicCurrent = -0.002f;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(psa.EditParameters(), 0);
  // The current is turned into a positive magnitude in the record itself, so the sign change also
  // remains after Cancel.
  EXPECT_EQ(psa.CathodicCurrent, 0.002f);
}

TEST(CParam23A, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam23A&);
    void (*check)(const CParam23A&);
  };
  // On the interval ladder 7e-5 moves up to 1e-4, while 3e-7 must pass through exactly as it was.
  const Case cases[] = {
      {"ladder 7e-5", 0, [](CParam23A& r) { r.SampleInterval = 7e-5f; },
       [](const CParam23A& r) { EXPECT_EQ(r.SampleInterval, 1e-4f); }},
      {"ladder 3e-7", 1, [](CParam23A& r) { r.SampleInterval = 3e-7f; },
       [](const CParam23A& r) { EXPECT_EQ(r.SampleInterval, 3e-7f); }},
      {"SHACV 0.5 Hz", 10, [](CParam23A& r) { r.Frequency = 0.5f; r.PulsePeriod = 1; },
       [](const CParam23A& r) {
         // CParam23 raises the same 0.5 Hz to 1; this series accepts it. The period still grows
         // from 1 to 2, which is one full cycle at 0.5 Hz.
         EXPECT_EQ(r.Frequency, 0.5f);
         EXPECT_EQ(r.PulsePeriod, 2.0f);
       }},
      {"ACV keeps 150 Hz", 9, [](CParam23A& r) { r.Frequency = 150; },
       [](const CParam23A& r) { EXPECT_EQ(r.Frequency, 150.0f); }},
      {"SSTEP widths", 31,
       [](CParam23A& r) {
         r.StepTime[0] = 0.005f;
         r.StepTime[1] = 1.0f;
         r.StepScanRate[1] = 0.998f;
         r.StepScanRate[3] = 0.001f;
       },
       [](const CParam23A& r) {
         // A step of 0.005 is too short to keep and is set to 0.
         EXPECT_EQ(r.StepTime[0], 0.0f);
         // The width has to end 0.005 before its step does: with a step of 1.0, the 0.998 is cut
         // to 0.995. The next check shows the lower bound, where 0.001 is raised to 0.005.
         EXPECT_FLOAT_EQ(r.StepScanRate[1], 0.995f);
         EXPECT_EQ(r.StepScanRate[3], 0.005f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam23A r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
  platform::ScopedHeadlessHost host;
  // No script is queued, because these techniques must be accepted without opening anything. The
  // host is shared, so its list of opened dialogs has to be still empty after the second pass.
  for (int t : {30, 34}) {
    CParam23A r;
    r.TechniqueIndex = t;
    EXPECT_EQ(r.EditParameters(), 1);
    EXPECT_TRUE(host->dialogsOpened.empty());
  }
}

TEST(CParam23B, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam23B&);
    void (*check)(const CParam23B&);
  };
  // Unlike the 50 Hz case, a high end of 1005 is not moved to a decade. In the SONIC cases
  // BiasDcCurrent picks the step that limits StepTime[2]: with 1 it is StepTime[0], so 5 becomes
  // 1; when left alone it is StepTime[1], so 5 becomes 2.
  const Case cases[] = {
      {"ladder 0.0018", 0, [](CParam23B& r) { r.SampleInterval = 0.0018f; r.ScanRate = 0.01f; },
       [](const CParam23B& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.002f); }},
      {"IMP 50 Hz", 14, [](CParam23B& r) { r.HighFrequency = r.LowFrequency = 50; },
       [](const CParam23B& r) {
         EXPECT_EQ(r.HighFrequency, 1000.0f);
         EXPECT_EQ(r.LowFrequency, 10.0f);
       }},
      {"IMP 1005 stays", 14, [](CParam23B& r) { r.HighFrequency = 1005; },
       [](const CParam23B& r) { EXPECT_EQ(r.HighFrequency, 1005.0f); }},
      {"IMP FT amplitude", 14, [](CParam23B& r) { r.MeasurementModeAbove100Hz = 1; r.Amplitude = 3; },
       [](const CParam23B& r) { EXPECT_EQ(r.Amplitude, 2.25f); }},
      {"IMPT 1 Hz", 17, [](CParam23B& r) { r.Frequency = 1; r.SampleInterval = 2; },
       [](const CParam23B& r) { EXPECT_EQ(r.SampleInterval, 10.0f); }},
      {"IMPT 100 Hz, run time kept", 17, [](CParam23B& r) { r.SampleInterval = 2; r.RunTime = 3; },
       [](const CParam23B& r) {
         EXPECT_EQ(r.SampleInterval, 5.0f);
         // The run time stays at 3 although the interval has grown to 5. CParam23 would raise it
         // to ten intervals.
         EXPECT_EQ(r.RunTime, 3.0f);
       }},
      {"SONIC current on", 36, [](CParam23B& r) { r.BiasDcCurrent = 1; r.StepTime[0] = 1; r.StepTime[2] = 5; },
       [](const CParam23B& r) { EXPECT_EQ(r.StepTime[2], 1.0f); }},
      {"SONIC current off", 36, [](CParam23B& r) { r.StepTime[1] = 2; r.StepTime[2] = 5; },
       [](const CParam23B& r) { EXPECT_EQ(r.StepTime[2], 2.0f); }},
      {"BE 2.6 s", 12, [](CParam23B& r) { r.HoldTimeAtFinalE = 2.6f; },
       [](const CParam23B& r) { EXPECT_EQ(r.HoldTimeAtFinalE, 3.0f); }},
      {"technique 23", 23, [](CParam23B& r) { r.HighE = 0.5f; r.LowE = -0.5f; r.InitialScanPolarity = 1; },
       [](const CParam23B& r) {
         // The window set by the case is not kept for this technique: both edges and the polarity
         // are overwritten with 0.
         EXPECT_EQ(r.HighE, 0.0f);
         EXPECT_EQ(r.LowE, 0.0f);
         EXPECT_EQ(r.InitialScanPolarity, 0.0f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam23B r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam23B, ChronocoulometryEntriesAndSnap) {
  platform::ScopedHeadlessHost host;
  CParam23B r;
  // Technique 40 opens no dialog, so EditParameters succeeds without a script and just looks up
  // the sensitivity by index.
  r.TechniqueIndex = 40;
  r.SensitivityIndex = 36;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Sensitivity, 2e-7f);
  // Index 44 has no value to look up, so the sensitivity must stay at the 3e-3 set here and not be
  // replaced.
  r.SensitivityIndex = 44;
  r.Sensitivity = 3e-3f;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Sensitivity, 3e-3f);

  struct Case {
    int technique, index;
    float in, out;
    int indexOut;
  };
  // For technique 5 the index decides: 36 turns 1e-3 into 2e-7. For technique 0 the value decides
  // and the index follows, so 3e-6 becomes 5e-6 at index 13. At 4e-13 the value is too small to
  // snap and neither member changes.
  for (const Case& c : {Case{5, 36, 1e-3f, 2e-7f, 36}, Case{0, 15, 3e-6f, 5e-6f, 13}, Case{0, 15, 4e-13f, 4e-13f, 15}}) {
    CParam23B s;
    s.TechniqueIndex = c.technique;
    s.SensitivityIndex = c.index;
    s.Sensitivity = c.in;
    s.SnapSensitivity();
    EXPECT_EQ(s.Sensitivity, c.out) << c.in;
    EXPECT_EQ(s.SensitivityIndex, c.indexOut) << c.in;
  }
}

}  // namespace
