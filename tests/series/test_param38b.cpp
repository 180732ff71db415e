// CParam38B: the generic table pass, the option flags before and after the dialog, the
// selectors of the shared dialogs, the series rules and the snap.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "series/param38b.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// The pass is built anew on each call, so the tests share no state through it. The accessor must
// return a reference for the technique to be set through it.
recordtest::TablePass<CParam38B> Pass() {
  return {CParam38BTable(), [](CParam38B& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam38B, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam38B, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// Indices 23 to 25, 30, 31 and 34 to 36 are left out of the list; 31 is exercised by the point
// budget test, which opens no dialog.
TEST(CParam38B, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv3200C"},  {1, "CLsv23C"},   {2, "CScv23C"},  {3, "CTafel23C"}, {4, "CCa23C"},
                    {5, "CCc23C"},    {6, "CDpv23C"},   {7, "CNpv23C"},  {8, "CSwv23C"},   {9, "CAcv23C"},
                    {10, "CShacv23C"}, {11, "CIt23C"},  {12, "CBe23C"},  {13, "CHmv23C"},  {14, "CImp23C"},
                    {15, "CCp23C"},   {16, "CPsa23B"},  {17, "CImpt23C"}, {18, "CDpa23C"}, {19, "CTpa23C"},
                    {20, "CDdpa23C"}, {21, "CCpcr32C"}, {22, "CDnpv23C"}, {26, "COcpt23D"}, {27, "CSsf"},
                    {28, "CImpe23C"}, {29, "CStep23C"}, {32, "CCpcs32C"}, {33, "CIpad23C"}, {37, "CEcn23C"},
                    {38, "CSmpl"}});
}

TEST(CParam38B, NewCvRecordConfirmedUnchanged) {
  platform::ScopedHeadlessHost host;
  CParam38B r;
  r.AutoSens = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(321), 12);  // the series' list
    // Position 4 is the default selection and stands for 1e-5, the sensitivity expected after OK.
    EXPECT_EQ(d.GetSel(321), 4);
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.NoOfCycles, 2.0f);
  EXPECT_EQ(r.AutoSens, 0);
  EXPECT_EQ(r.AuxiliarySignalRecording, 0);
  EXPECT_EQ(r.Sensitivity, 1e-5f);
  EXPECT_EQ(r.SampleInterval, 0.001f);
  EXPECT_EQ(r.EnableFinalE, 0);
}

TEST(CParam38B, AdjustmentsBeforeTheDialogStayOnCancel) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam38B&);
    // The check takes the record and the open dialog together, because some adjustments reach both
    // and one reaches the record alone.
    void (*check)(const CParam38B&, const CTechniqueDialog&);
  };
  const Case cases[] = {
      {"CV interval raised in the record only", 0,
       [](CParam38B& r) {
         // The dialog still shows 0.0005 while the record already holds 0.001, so its members were
         // loaded before the interval was raised. Reading the interval from the dialog at this
         // point would give the older value.
         r.AuxiliarySignalRecording = 1;
         r.ScanRate = 0.05f;
         r.SampleInterval = 0.0005f;
       },
       [](const CParam38B& r, const CTechniqueDialog& d) {
         EXPECT_EQ(d.m_sampleInterval, 0.0005f);
         EXPECT_EQ(r.SampleInterval, 0.001f);
         EXPECT_EQ(r.AuxiliarySignalRecording, 1);
       }},
      {"CP below 0.5 ms", 15,
       [](CParam38B& r) {
         // An interval of 0.4 ms is too short for auxiliary recording, so the flag is off in the
         // record and in the dialog from the start.
         r.AuxiliarySignalRecording = 1;
         r.SampleInterval = 0.0004f;
       },
       [](const CParam38B& r, const CTechniqueDialog& d) {
         EXPECT_EQ(d.m_auxiliarySignalRecording, 0);
         EXPECT_EQ(r.AuxiliarySignalRecording, 0);
       }},
      {"SSF sweep above 0.2 V/s", 27,
       [](CParam38B& r) {
         r.AuxiliarySignalRecording = 1;
         r.RunTime = 0.01f;
         r.StepScanRate[4] = 0.25f;
       },
       [](const CParam38B& r, const CTechniqueDialog& d) {
         // The SSF dialog carries the flag in m_auxRecord, not in m_auxiliarySignalRecording as
         // the CP dialog does. One sweep rate of 0.25 is enough to clear it.
         EXPECT_EQ(d.m_auxRecord, 0);
         EXPECT_EQ(r.AuxiliarySignalRecording, 0);
       }},
      {"PSA current sign", 16, [](CParam38B& r) { r.CathodicCurrent = -0.002f; },
       [](const CParam38B& r, const CTechniqueDialog& d) {
         // The sign is removed before the dialog is filled, so both sides hold the positive 0.002.
         EXPECT_EQ(d.m_strippingCurrent, 0.002f);
         EXPECT_EQ(r.CathodicCurrent, 0.002f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam38B r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    // Set by the script and compared with null afterwards, to prove that the dialog really opened.
    // It must not be dereferenced after EditParameters, since the dialog may be gone by then.
    CTechniqueDialog* seen = nullptr;
    CParam38B* rec = &r;
    host->dialogScripts.push_back([&seen, rec, &c](Dialog& d) {
      // The cast to a reference throws if the dialog is of another type, so a wrong dialog cannot
      // pass unnoticed. The check runs here, before Cancel, while dialog and record can still be
      // compared.
      seen = &dynamic_cast<CTechniqueDialog&>(d);
      c.check(*rec, *seen);
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
    EXPECT_NE(seen, nullptr);
  }
}

TEST(CParam38B, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam38B&);
    void (*check)(const CParam38B&);
  };
  // Sample intervals go to whole milliseconds: 0.0025 is cut to 0.002, while 0.0007 is raised to
  // 0.001. For OCPT the interval is held to a tenth of the run time, 2 / 10 = 0.2.
  const Case cases[] = {
      {"CV one segment", 0, [](CParam38B& r) { r.EnableFinalE = 1; r.SweepSegments = 1; },
       [](const CParam38B& r) { EXPECT_EQ(r.EnableFinalE, 0); }},
      {"CV final E drops a segment", 0,
       [](CParam38B& r) { r.EnableFinalE = 1; r.HighE = 1; r.LowE = -1; r.FinalE = -0.995f; },
       [](const CParam38B& r) {
         // The final potential lies only 0.005 from LowE, so the return segment is dropped. That
         // leaves one of the two segments, the cycle count follows, and a single segment cannot
         // have a final potential, so the flag goes off too.
         EXPECT_EQ(r.SweepSegments, 1.0f);
         EXPECT_EQ(r.NoOfCycles, 1.0f);
         EXPECT_EQ(r.EnableFinalE, 0);
       }},
      {"CV final E clamped", 0, [](CParam38B& r) { r.EnableFinalE = 1; r.HighE = 1; r.LowE = -1; r.FinalE = 1.5f; },
       [](const CParam38B& r) {
         // A final potential beyond the window is pulled back to HighE. It is then far from LowE,
         // so both segments and the flag stay.
         EXPECT_EQ(r.FinalE, 1.0f);
         EXPECT_EQ(r.SweepSegments, 2.0f);
         EXPECT_EQ(r.EnableFinalE, 1);
       }},
      {"CV window stays", 0, [](CParam38B& r) { r.InitE = 0.5f; r.HighE = 0.2f; r.LowE = -0.2f; r.InitialScanPolarity = 1; },
       [](const CParam38B& r) {
         // InitE lies above the window, yet HighE is not widened to take it in; only the scan
         // direction turns, from 1 to 0.
         EXPECT_EQ(r.InitialScanPolarity, 0.0f);
         EXPECT_EQ(r.HighE, 0.2f);
       }},
      {"CA zero window", 4, [](CParam38B& r) { r.HighE = r.LowE = 0.3f; },
       [](const CParam38B& r) {
         EXPECT_EQ(r.InitialScanPolarity, 1.0f);
         EXPECT_EQ(r.LowE, 0.0f);
         EXPECT_EQ(r.HighE, 0.3f);
       }},
      {"CP holds with aux", 15, [](CParam38B& r) { r.AuxiliarySignalRecording = 1; },
       [](const CParam38B& r) {
         EXPECT_EQ(r.StepTime[2], 0.0f);
         EXPECT_EQ(r.StepTime[3], 0.0f);
         EXPECT_EQ(r.StepTime[1], 100.0f);
       }},
      {"interval 0.0025", 0, [](CParam38B& r) { r.SampleInterval = 0.0025f; r.ScanRate = 0.01f; },
       [](const CParam38B& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.002f); }},
      {"interval 0.0007", 1, [](CParam38B& r) { r.SampleInterval = 0.0007f; },
       [](const CParam38B& r) { EXPECT_EQ(r.SampleInterval, 0.001f); }},
      {"IMP 50 and 50", 14, [](CParam38B& r) { r.HighFrequency = r.LowFrequency = 50; },
       [](const CParam38B& r) {
         // Equal limits leave no range to sweep. The upper one is moved to ten times the lower, 10
         // * 50 = 500, and the lower stays.
         EXPECT_EQ(r.HighFrequency, 500.0f);
         EXPECT_EQ(r.LowFrequency, 50.0f);
       }},
      {"IMPT 100 Hz", 17, [](CParam38B& r) { r.SampleInterval = 1; r.RunTime = 3; },
       [](const CParam38B& r) {
         // The interval rises to its minimum for this frequency, but the run time of 3 is left
         // alone although it covers less than two intervals.
         EXPECT_EQ(r.SampleInterval, 2.0f);
         EXPECT_EQ(r.RunTime, 3.0f);
       }},
      {"IMPT 1 Hz", 17, [](CParam38B& r) { r.Frequency = 1; r.SampleInterval = 2; },
       [](const CParam38B& r) { EXPECT_EQ(r.SampleInterval, 10.0f); }},
      {"OCPT i-t timing", 26, [](CParam38B& r) { r.RunTime = 2; r.SampleInterval = 0.5f; },
       [](const CParam38B& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.2f); }},
      {"ACV keeps its frequency", 9, [](CParam38B& r) { r.Frequency = 150; },
       [](const CParam38B& r) { EXPECT_EQ(r.Frequency, 150.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam38B r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam38B, SstepPointBudget) {
  // The limit is a global shared with other tests, so it is saved here and put back at the end.
  const std::int32_t saved = g_maxPoints;
  g_maxPoints = 120000;
  CParam38B r;
  r.TechniqueIndex = 31;
  for (float& t : r.StepTime) t = 1;
  // With these settings a cycle costs three points: 120000 / 40000 = 3. The 50000 cycles asked for
  // would need 150000, so the count is cut to what fits.
  for (int k : {1, 3, 5}) r.StepScanRate[k] = 0.1f;
  r.NoOfCycles = 50000;
  r.ReadjustParameters();
  // This must stay an EXPECT: a failed ASSERT would return at once and skip the line that restores
  // the limit.
  EXPECT_EQ(r.NoOfCycles, 40000.0f);
  g_maxPoints = saved;
}

TEST(CParam38B, SnapAndSmplPositions) {
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // Values between rungs go up here: 0.05 to 0.2, 0.005 to 0.01 and 2e-6 to 1e-5. A value far
  // below the ladder is kept, and the index stays at the default 4.
  for (const Case& c : {Case{0.05f, 0.2f, 0}, Case{0.01f, 0.01f, 1}, Case{0.005f, 0.01f, 1}, Case{2e-6f, 1e-5f, 4},
                        Case{1e-13f, 1e-13f, 4}}) {
    CParam38B r;
    r.Sensitivity = c.in;
    r.SnapSensitivity();
    EXPECT_EQ(r.Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.SensitivityIndex, c.index) << c.in;
  }
  platform::ScopedHeadlessHost host;
  CParam38B r;
  r.TechniqueIndex = 38;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(321), 13);  // the dialog's own list
    // Position 12 is the last of the dialog's 13 entries but one past the 12 of the series' list.
    // The index is stored as chosen all the same.
    d.SetSel(321, 12);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.SensitivityIndex, 12);
  EXPECT_EQ(r.Sensitivity, 1e-6f);  // 12 lies outside the series' list
}

}  // namespace
