// CParam38A: the generic table pass, the auxiliary-recording and Auto Sens fix-ups, the
// sensitivity-list selector, the series rules and the snap with its own top rungs.
#include <gtest/gtest.h>

#include "series/param38a.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// The explicit return type makes the accessor yield a reference, so the table pass can write the
// technique into a record; a plain lambda would return a copy.
recordtest::TablePass<CParam38A> Pass() {
  return {CParam38ATable(), [](CParam38A& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam38A, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam38A, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// The list skips 23 to 25, 30 and 31, so this test says nothing about those indices.
TEST(CParam38A, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv38A"},   {1, "CLsv38A"},    {2, "CScv23A"},  {3, "CTafel23A"}, {4, "CCa38A"},
                    {5, "CCc23A"},   {6, "CDpv23"},     {7, "CNpv23"},   {8, "CSwv23"},    {9, "CAcv23B"},
                    {10, "CShacv23B"}, {11, "CIt38A"},  {12, "CBe38A"},  {13, "CHmv23"},   {14, "CImp23A"},
                    {15, "CCp23C"},  {16, "CPsa23"},    {17, "CImpt23"}, {18, "CDpa23"},   {19, "CTpa23"},
                    {20, "CDdpa23"}, {21, "CCpcr23"},   {22, "CDnpv23"}, {26, "COcpt23a"}, {27, "CSsf"},
                    {28, "CImpE23"}, {29, "CStep23B"},  {32, "CCpcs"}});
}

TEST(CParam38A, NewCvRecordConfirmedUnchanged) {
  platform::ScopedHeadlessHost host;
  CParam38A r;
  // AutoSens is the one field set by hand. The dialog is confirmed untouched, so the 0 expected
  // afterwards comes from the fix-up, not from an edit.
  r.AutoSens = 1;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.NoOfCycles, 1.0f);
  EXPECT_EQ(r.AutoSens, 0);
  EXPECT_EQ(r.AuxiliarySignalRecording, 0);
  EXPECT_EQ(r.Sensitivity, 1e-6f);
  EXPECT_EQ(r.SensitivityIndex, 15);
  EXPECT_EQ(r.SampleInterval, 0.001f);
}

TEST(CParam38A, AuxiliaryRecording) {
  // The flag survives OK at a scan rate of 0.25 and is cleared at 0.3. It is still 1 while the
  // dialog is open, so the typed rate decides. Each pass has its own host and record, so no script
  // carries over.
  for (auto [rate, kept] : {std::pair{"0.25", 1}, std::pair{"0.3", 0}}) {
    platform::ScopedHeadlessHost host;
    CParam38A r;
    r.AuxiliarySignalRecording = 1;
    host->dialogScripts.push_back([rate](Dialog& d) {
      EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_auxiliarySignalRecording, 1);
      d.SetText(137, rate);
      recordtest::AcceptValid(d);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(r.AuxiliarySignalRecording, kept) << rate;
  }
  platform::ScopedHeadlessHost host;
  // For technique 4 the flag is already dropped when the dialog opens, so the record loses it even
  // though the edit is cancelled.
  CParam38A ca;
  ca.TechniqueIndex = 4;
  ca.AuxiliarySignalRecording = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_auxiliarySignalRecording, 0);  // opens unchecked
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(ca.EditParameters(), 0);
  EXPECT_EQ(ca.AuxiliarySignalRecording, 0);
}

TEST(CParam38A, SelectorShowsTheSeriesList) {
  platform::ScopedHeadlessHost host;
  CParam38A r;
  r.TechniqueIndex = 6;
  r.SensitivityIndex = 2;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemCount(321), 34);
    EXPECT_EQ(d.GetSel(321), 2);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Sensitivity, 0.04f);
  // No script is queued for technique 30, yet the edit returns 1. Index 34 is one past the last of
  // the 34 list positions, and Sensitivity keeps the 0.04 of the first edit.
  r.TechniqueIndex = 30;
  r.SensitivityIndex = 34;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.Sensitivity, 0.04f);
}

TEST(CParam38A, SeriesRules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(CParam38A&);
    void (*check)(const CParam38A&);
  };
  // SCV increments below 0.001 fall to 0.0005 or 0.0002. Larger ones are cut to whole thousandths,
  // so 0.0015 gives 0.001, but 0.00199 is near enough to count as 0.002. For CP the interval is
  // held to half the shorter step time: 0.6 / 2 = 0.3.
  const Case cases[] = {
      {"SCV 0.0004", 2, [](CParam38A& r) { r.IncrE = 0.0004f; }, [](const CParam38A& r) { EXPECT_EQ(r.IncrE, 0.0002f); }},
      {"SCV 0.0009", 2, [](CParam38A& r) { r.IncrE = 0.0009f; }, [](const CParam38A& r) { EXPECT_EQ(r.IncrE, 0.0005f); }},
      {"SCV 0.0015", 2, [](CParam38A& r) { r.IncrE = 0.0015f; },
       [](const CParam38A& r) { EXPECT_FLOAT_EQ(r.IncrE, 0.001f); }},
      {"SCV 0.00199", 2, [](CParam38A& r) { r.IncrE = 0.00199f; },
       [](const CParam38A& r) { EXPECT_FLOAT_EQ(r.IncrE, 0.002f); }},
      {"IMP 20000", 14, [](CParam38A& r) { r.HighFrequency = 20000; },
       [](const CParam38A& r) { EXPECT_EQ(r.HighFrequency, 100000.0f); }},
      {"IMP 10050", 14, [](CParam38A& r) { r.HighFrequency = 10050; },
       [](const CParam38A& r) { EXPECT_EQ(r.HighFrequency, 10050.0f); }},
      {"IMPT 1 Hz", 17, [](CParam38A& r) { r.Frequency = 1; r.SampleInterval = 5; },
       [](const CParam38A& r) { EXPECT_EQ(r.SampleInterval, 10.0f); }},
      {"IMPT 100 Hz", 17, [](CParam38A& r) { r.Frequency = 100; r.SampleInterval = 2; r.RunTime = 30; },
       [](const CParam38A& r) {
         // The smallest interval depends on the frequency, 10 at 1 Hz and 5 at 100 Hz. Raising it
         // pulls the run time up to ten intervals, 10 * 5 = 50.
         EXPECT_EQ(r.SampleInterval, 5.0f);
         EXPECT_EQ(r.RunTime, 50.0f);
       }},
      {"SHACV 150 Hz", 10, [](CParam38A& r) { r.Frequency = 150; },
       [](const CParam38A& r) { EXPECT_EQ(r.Frequency, 100.0f); }},
      {"SHACV 3.5 Hz", 10, [](CParam38A& r) { r.Frequency = 3.5f; r.PulsePeriod = 1; },
       [](const CParam38A& r) {
         EXPECT_EQ(r.Frequency, 2.0f);
         EXPECT_EQ(r.PulsePeriod, 2.0f);
       }},
      {"SHACV 0.5 Hz", 10, [](CParam38A& r) { r.Frequency = 0.5f; },
       [](const CParam38A& r) { EXPECT_EQ(r.Frequency, 0.5f); }},
      {"ACV keeps 150 Hz", 9, [](CParam38A& r) { r.Frequency = 150; },
       [](const CParam38A& r) { EXPECT_EQ(r.Frequency, 150.0f); }},
      {"DNPV widths", 22, [](CParam38A& r) { r.PulseWidth = r.SecondPulseWidth = 0.1f; r.PulsePeriod = 0.2f; },
       [](const CParam38A& r) {
         // Two widths of 0.1 would fill the whole period of 0.2. Each is cut to a third of it,
         // which leaves the last third free.
         EXPECT_FLOAT_EQ(r.PulseWidth, 0.2f / 3);
         EXPECT_FLOAT_EQ(r.SecondPulseWidth, 0.2f / 3);
       }},
      {"TPA without increment", 19, [](CParam38A& r) { r.IncrE = 0; r.InitE = -0.2f; r.FinalE = 0.3f; r.StepE[2] = 0.5f; },
       [](const CParam38A& r) { EXPECT_EQ(r.InitialScanPolarity, 1.0f); }},
      {"TPA with increment", 19, [](CParam38A& r) { r.IncrE = 0.01f; r.InitE = -0.2f; r.FinalE = 0.3f; r.StepE[2] = 0.5f; },
       [](const CParam38A& r) { EXPECT_EQ(r.InitialScanPolarity, 0.0f); }},
      {"CP data interval", 15, [](CParam38A& r) { r.StepTime[0] = 1; r.StepTime[1] = 0.6f; r.SampleInterval = 0.8f; },
       [](const CParam38A& r) { EXPECT_FLOAT_EQ(r.SampleInterval, 0.3f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CParam38A r;
    r.TechniqueIndex = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam38A, Snap) {
  struct Case {
    float in, out;
    std::int32_t index;
  };
  // The snap does not always go the same way: 0.15 rises to 0.2 but 0.05 falls to 0.04. At the low
  // end 2.0015e-6, just above the 2e-6 rung, moves up to 5e-6. A value far below the ladder,
  // 1e-13, stays as it is, and its index remains the 15 a new record starts with.
  const Case cases[] = {{0.15f, 0.2f, 0},    {0.1f, 0.1f, 1},       {0.05f, 0.04f, 2}, {0.03f, 0.01f, 3},
                        {3e-7f, 5e-7f, 16},  {2.0015e-6f, 5e-6f, 13}, {1e-13f, 1e-13f, 15}};
  for (const Case& c : cases) {
    CParam38A r;
    r.Sensitivity = c.in;
    r.SnapSensitivity();
    EXPECT_EQ(r.Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.SensitivityIndex, c.index) << c.in;
  }
}

}  // namespace
