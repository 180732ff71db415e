// CParam26C: the generic table pass, the option rules around the sweep, CA, i-t and CP
// dialogs, the second electrode's modes, the CV window with Final E, the normalisation and
// the decade snaps with the charge scales.
#include <gtest/gtest.h>

#include "series/param26c.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam26C;
using records::M;

recordtest::TablePass<P> Pass() {
  return {CParam26CTable(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam26C, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam26C, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// Technique 37 has a dialog here, and 23 still has none. NoDialogStillNormalises depends on that
// gap.
TEST(CParam26C, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv26C"},     {1, "CLsv26C"},   {2, "CScv26C"},   {3, "CTafel23C"}, {4, "CCa26C"},
                    {5, "CCc23C"},     {6, "CDpv26C"},   {7, "CNpv26C"},   {8, "CSwv26C"},   {9, "CAcv23C"},
                    {10, "CShacv23C"}, {11, "CIt26C"},   {12, "CBe23C"},   {13, "CHmv23C"},  {14, "CImp23C"},
                    {15, "CCp23B"},    {16, "CPsa23B"},  {17, "CImpt23C"}, {18, "CDpa23C"},  {19, "CTpa23C"},
                    {20, "CDdpa23C"},  {21, "CCpcr23"},  {22, "CDnpv23C"}, {26, "COcpt23a"}, {27, "CSsf"},
                    {28, "CImpe23C"},  {29, "CStep23C"}, {31, "CSstep"},   {32, "CCpcs"},    {33, "CIpad23C"},
                    {35, "CSwg"},      {37, "CEcn23C"}});
}

TEST(CParam26C, FreshRecord) {
  const P r;
  // Index and value must agree from the start: on this decade ladder index 5 is 1e-6, as Snaps
  // confirms. A changed default for one needs the matching change in the other.
  EXPECT_EQ(r.m_sensitivity, 5);
  EXPECT_EQ(r.m_sensitivityValue, 1e-6f);
  EXPECT_EQ(r.m_scanRate, 0.1f);
  EXPECT_EQ(r.m_stepTime[5], 100.0f);
  platform::ScopedHeadlessHost host;
  P it;
  it.m_technique = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    // The list position shown for a fresh i-t record is 2. Cancel follows at once, since only the
    // value filled into the dialog is of interest.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_scalesDuringRun, 2);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(it.EditParameters(), 0);
}

// What the rules before a dialog leave in the record when the user cancels.
TEST(CParam26C, CancelKeepsTheRulesBefore) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(P&);
    void (*check)(const P&);
  };
  // The rows sit just past a limit where they can: 0.26 V/s against 0.25 for the LSV auxiliary
  // signal. In the SSF row one fast entry, 0.3 in slot 4, is enough to drop the option.
  const Case cases[] = {
      {"CV Auto Sens at 100 points/V", 0, [](P& r) { r.m_autoSens = 1; },
       [](const P& r) { EXPECT_EQ(r.m_autoSens, 0); }},
      {"CV interval raised for aux", 0, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.0005f; r.m_scanRate = 0.001f; },
       [](const P& r) {
         // For CV the slow scan lets the auxiliary signal stay on, and the interval is raised from
         // 0.5 ms to 1 ms to suit it. The option is kept and the timing gives way.
         EXPECT_EQ(r.m_sampleInterval, 0.001f);
         EXPECT_EQ(r.m_auxRecording, 1);
       }},
      {"LSV aux above 0.25 V/s", 1, [](P& r) { r.m_auxRecording = 1; r.m_scanRate = 0.26f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }},
      {"CP aux at 0.4 ms", 15, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.0004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }},
      {"PSA current", 16, [](P& r) { r.m_cathodicCurrent = -3e-6f; },
       [](const P& r) { EXPECT_EQ(r.m_cathodicCurrent, 3e-6f); }},
      {"SSF fast sweep", 27, [](P& r) { r.m_auxRecording = 1; r.m_runTime = 0.01f; r.m_sweepScanRate[4] = 0.3f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    c.set(r);
    // The script runs inside EditParameters and writes through the reference, so the variable has
    // to outlive that call. The start value of -1 cannot be mistaken for a shown interval.
    float shown = -1;
    host->dialogScripts.push_back([&shown](Dialog& d) {
      shown = dynamic_cast<CTechniqueDialog&>(d).m_sampleInterval;
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
    c.check(r);
    // Of the rows above, only the CV one with auxiliary recording gets here. The dialog showed the
    // old 0.0005 while the record already ends with 0.001, so filling the dialog after the rule
    // would break this check.
    if (c.technique == 0 && r.m_auxRecording) EXPECT_EQ(shown, 0.0005f);  // filled before the rule
  }
}

TEST(CParam26C, HighResolutionAfterOk) {
  struct Case {
    const char* rate;
    int mode;  // 0 Off, 1 Constant E, 2 Scan, 3 Diff Scan
    int highRes;
  };
  // At 0.5 V/s any active mode of the second electrode drops the ADC option and Off keeps it. Scan
  // at 0.3 V/s keeps it too, so the lower limit for an active electrode lies between 0.3 and 0.5.
  for (const Case& c : {Case{"0.5", 2, 0}, Case{"0.5", 1, 0}, Case{"0.5", 3, 0}, Case{"0.5", 0, 1}, Case{"0.3", 2, 1}}) {
    SCOPED_TRACE(std::string(c.rate) + " mode " + std::to_string(c.mode));
    platform::ScopedHeadlessHost host;
    P r;
    r.m_highResAdc = 1;
    host->dialogScripts.push_back([&c](Dialog& d) {
      recordtest::MakeValid(d);
      d.SetText(137, c.rate);
      // The mark alone is not the click: Command sends the notification for the button that
      // SetCheck has just selected. Both come before OK so that the mode is settled when the
      // dialog is read.
      d.SetCheck(201 + c.mode, 1);
      d.Command(201 + c.mode);
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
    EXPECT_EQ(r.m_highResAdc, c.highRes);
  }
}

TEST(CParam26C, ItAfterOk) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 11;
  r.m_highResAdc = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    // The interval is typed and the second current ticked after MakeValid, so that these are the
    // settings accepted by OK.
    recordtest::MakeValid(d);
    d.SetText(138, "0.002");
    recordtest::Tick(d, {&M::m_i2On});
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
  EXPECT_EQ(r.m_sampleInterval2, 0.002f);
  EXPECT_EQ(r.m_i2On, 1);
  // The second current and its 2 ms copy of the interval survive; the high-resolution option is
  // the one that gives way.
  EXPECT_EQ(r.m_highResAdc, 0);
}

TEST(CParam26C, NoDialogStillNormalises) {
  for (int t : {23, 40, -3}) {
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = t;
    r.m_initE = -0.1f;
    r.m_finalE = 0.4f;
    // Index 14 gives 1e-8, the same value that index 7 has on the second channel in Snaps. Index 3
    // is the fourth decade down from 0.1, hence 1e-4.
    r.m_sensitivity = 14;
    r.m_sensitivity2 = 3;
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_TRUE(host->dialogsOpened.empty());
    EXPECT_EQ(r.m_highE, 0.4f);
    EXPECT_EQ(r.m_lowE, -0.1f);
    // Final E at 0.4 is above Init E at -0.1, so the window runs from -0.1 to 0.4 and the scan
    // starts upward.
    EXPECT_EQ(r.m_initPolarity, 1.0f);
    EXPECT_EQ(r.m_sensitivityValue, 1e-8f);
    EXPECT_EQ(r.m_sensitivity2Value, 1e-4f);
  }
}

TEST(CParam26C, Rules) {
  // Rounding has its own direction per field: the LSV interval goes up from 0.0003 to 0.0005, the
  // CA width down from 0.00437 to 0.004. An interval as small as 4e-7 is left alone. SSTEP without
  // widths has nothing to count points from, so its 1e9 cycles stay.
  recordtest::CheckRules<P>({
      {"CV Final E drops a segment", 0,
       [](P& r) {
         r.m_sweepSegments = r.m_cycleCount = 2;
         r.m_highE = 0.5f;
         r.m_lowE = -0.5f;
         r.m_enableFinalE = 1;
         r.m_finalE = -0.495f;
       },
       [](const P& r) {
         // Final E at -0.495 is only 5 mV from Low E at -0.5. The extra segment is dropped, two
         // become one in both counters, and the Final E switch goes off.
         EXPECT_EQ(r.m_sweepSegments, 1.0f);
         EXPECT_EQ(r.m_cycleCount, 1.0f);
         EXPECT_EQ(r.m_enableFinalE, 0);
       }},
      {"CV zero window", 0, [](P& r) { r.m_highE = r.m_lowE = 0.2f; r.m_initE = 0.5f; },
       [](const P& r) {
         // A window of zero height at 0.2 is opened by Init E: High E moves up to 0.5. Starting
         // from the top, the scan has to go down, hence polarity 0.
         EXPECT_EQ(r.m_highE, 0.5f);
         EXPECT_EQ(r.m_initPolarity, 0.0f);
       }},
      {"aux clears the E2 modes", 1, [](P& r) { r.m_auxRecording = r.m_e2Scan = r.m_e2DiffScan = 1; },
       [](const P& r) { EXPECT_EQ(r.m_e2Scan + r.m_e2DiffScan, 0); }},
      {"LSV 0.0003", 1, [](P& r) { r.m_sampleInterval = 0.0003f; }, [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0005f); }},
      {"LSV 0.00175", 1, [](P& r) { r.m_sampleInterval = 0.00175f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"LSV 4e-7", 1, [](P& r) { r.m_sampleInterval = 4e-7f; }, [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 4e-7f); }},
      {"potential -0.1236", 8, [](P& r) { r.m_initE = -0.1236f; r.m_finalE = 0.0015f; },
       [](const P& r) {
         // Potentials are rounded to 1 mV with the sign respected: -0.1236 moves away from zero to
         // -0.124. The tie at 0.0015 goes down to 0.001.
         EXPECT_FLOAT_EQ(r.m_initE, -0.124f);
         EXPECT_FLOAT_EQ(r.m_finalE, 0.001f);
       }},
      {"CA 0.00437", 4, [](P& r) { r.m_pulseWidth = 0.00437f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.004f); }},
      {"IMP both 5000", 14, [](P& r) { r.m_highFrequency = r.m_lowFrequency = 5000; },
       [](const P& r) {
         // Equal frequencies are spread to both sides: from 5000 the high one goes to 100000 and
         // the low one to 1000.
         EXPECT_EQ(r.m_highFrequency, 100000.0f);
         EXPECT_EQ(r.m_lowFrequency, 1000.0f);
       }},
      {"IMPT 1 Hz", 17, [](P& r) { r.m_frequency = 1; r.m_sampleInterval = 3; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 10.0f); }},
      {"SSTEP without widths", 31, [](P& r) { r.m_cycleCount = 1e9f; }, [](const P& r) { EXPECT_EQ(r.m_cycleCount, 1e9f); }},
      {"SWV keeps its timing", 8, [](P& r) { r.m_pulsePeriod = 0.01f; r.m_pulseWidth = 0.2f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.01f); }},
  });
}

TEST(CParam26C, Snaps) {
  // Beyond a small tolerance the value goes up to the next decade, not the nearest: 1.0009e-6 is
  // still 1e-6, but 1.002e-6 becomes 1e-5 at index 4. Above the ladder 0.5 is held at 0.1, and
  // 1e-14 keeps its value and index 7. The row that begins with 5 keeps index 13 and takes 1e-7
  // from it.
  recordtest::CheckSnaps<P>({{0, 0, 1e-6f, 1e-6f, 5},
                             {0, 0, 1.0009e-6f, 1e-6f, 5},
                             {0, 0, 1.002e-6f, 1e-5f, 4},
                             {0, 0, 0.5f, 0.1f, 0},
                             {0, 7, 1e-14f, 1e-14f, 7},
                             {5, 13, 0.5f, 1e-7f, 13}});
  // On the second channel index 13 is not kept: 2e-9 goes up to 1e-8 and the index becomes 7.
  recordtest::CheckSecondSnaps<P>({{5, 13, 2e-9f, 1e-8f, 7}});
}

}  // namespace
