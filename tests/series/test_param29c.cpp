// CParam29C and CParam29D, the twin records, through one set of typed tests: the generic table
// pass over both variants, the decade lists the dialogs are opened with, the rules before and
// after the sweep, CA, i-t, CP and SSF dialogs, the two-channel limits with their warnings, the
// normalisation and the snaps; then where 29D differs (the electrode swap, warning 5).
#include <gtest/gtest.h>

#include "series/param29c.h"
#include "series/param29d.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using records::M;

// Declared without a body on purpose of the specialisations below: each record type needs its own,
// and a type without one compiles here but fails to link.
template <class P>
const records::RecordTable<P>& TableOf();
template <>
const records::RecordTable<CParam29C>& TableOf<CParam29C>() {
  return CParam29CTable();
}
template <>
const records::RecordTable<CParam29D>& TableOf<CParam29D>() {
  return CParam29DTable();
}

// Same pass for both twins; only the table and the record type change with P, so a rule that holds
// for one class is checked on the other by the same code.
template <class P>
recordtest::TablePass<P> Pass() {
  return {TableOf<P>(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

// Holds no state. Each test builds its own record and headless host, so nothing carries over from
// one type or case to the next.
template <class P>
class Twin29 : public ::testing::Test {};
using Twins = ::testing::Types<CParam29C, CParam29D>;
// Has to stand before the first TYPED_TEST of the suite, which is expanded once for each type in
// the list.
TYPED_TEST_SUITE(Twin29, Twins);

TYPED_TEST(Twin29, TableMembersBelongToTheirDialogs) { Pass<TypeParam>().MembersBelongToTheirDialogs(); }
TYPED_TEST(Twin29, TableValuesGoInAndComeBack) { Pass<TypeParam>().ValuesGoInAndComeBack(); }

TYPED_TEST(Twin29, EachTechniqueOpensItsDialog) {
  using P = TypeParam;
  // The two classes open differently named dialogs only for CV and LSV with two channels; d picks
  // the name there, and the rest of both lists is common.
  const bool d = std::is_same_v<P, CParam29D>;
  const std::vector<std::pair<int, const char*>> shared = {
      {3, "CTafel23C"},  {5, "CCc23C"},   {9, "CAcv23C"},   {10, "CShacv23C"}, {12, "CBe23C"},  {13, "CHmv23C"},
      {15, "CCp23B"},    {16, "CPsa23B"}, {20, "CDdpa23C"}, {21, "CCpcr23"},   {22, "CDnpv23C"}, {26, "COcpt23D"},
      {27, "CSsf"},      {29, "CStep23C"}, {32, "CCpcs"},   {33, "CIpad23C"},  {37, "CEcn23C"}};
  auto one = shared, two = shared;
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv2900C"}, {1, "CLsv2900C"}, {2, "CScv23C"},
                                                         {4, "CCa23C"},   {6, "CDpv23C"},   {7, "CNpv23C"},
                                                         {8, "CSwv23C"},  {11, "CIT29C"},   {18, "CDpa23C"},
                                                         {19, "CTpa23C"}})
    one.push_back(p);
  for (auto p : std::vector<std::pair<int, const char*>>{{0, d ? "CCv2902D" : "CCv2902C"},
                                                         {1, d ? "CLsv2902D" : "CLsv2902C"},
                                                         {2, "CScv26C"},
                                                         {4, "CCa26C"},
                                                         {6, "CDpv26C"},
                                                         {7, "CNpv26C"},
                                                         {8, "CSwv26C"},
                                                         {11, "CIT292C"},
                                                         {18, "CDpa32C"},
                                                         {19, "CTpa3202B"}})
    two.push_back(p);
  Pass<P>().OpensEach(one);
  // The first call relies on a new record being one-channel; this one sets m_secondChannel before
  // each dialog is opened.
  Pass<P>().OpensEach(two, [](P& r) { r.m_secondChannel = 1; });
}

// Every dialog with a sensitivity list offers the decades from 1 mA/V (CC with its charge
// scales, ECN to 1e-9), so a position means the same in dialog and record.
TYPED_TEST(Twin29, DialogsOfferTheDecadesFrom1mAPerV) {
  using P = TypeParam;
  struct Case {
    int technique, second;
    int count;  // entries of the first channel's list
  };
  // Ten entries run from 1e-3 to 1e-12. Technique 5 has 14 because the charge scales follow the
  // decades, and technique 37 stops at 1e-9, which leaves 7.
  const Case cases[] = {{0, 0, 10},  {0, 1, 10},  {1, 1, 10}, {2, 0, 10},  {2, 1, 10},  {3, 0, 10},  {4, 1, 10},
                        {5, 0, 14},  {6, 0, 10},  {8, 1, 10}, {9, 0, 10},  {10, 0, 10}, {11, 0, 10}, {11, 1, 10},
                        {12, 0, 10}, {13, 0, 10}, {18, 1, 10}, {19, 0, 10}, {19, 1, 10}, {20, 0, 10}, {22, 0, 10},
                        {29, 0, 10}, {33, 0, 10}, {37, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("technique " + std::to_string(c.technique) + " variant " + std::to_string(c.second + 1));
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    r.m_secondChannel = c.second;
    // Position 3 is 1e-3 divided by ten three times, 1e-6. Giving both channels the same index
    // lets one text check both lists.
    r.m_sensitivity = r.m_sensitivity2 = 3;
    // The script is queued first and runs inside EditParameters, within the same loop pass, so the
    // reference to c is still valid when it is used.
    host->dialogScripts.push_back([&c](Dialog& d) {
      EXPECT_EQ(d.ItemCount(321), c.count);
      EXPECT_EQ(d.GetText(321), "1.e-006");
      // List 510 belongs to the second channel and is empty in dialogs without one, so its checks
      // are made only where it has entries.
      if (d.ItemCount(510) > 0) {
        EXPECT_EQ(d.ItemCount(510), 10);
        EXPECT_EQ(d.GetText(510), "1.e-006");
      }
      // Cancelling ends the dialog without needing valid fields; EditParameters then returns 0.
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
    EXPECT_EQ(host->dialogsOpened.size(), 1u);
  }
}

TYPED_TEST(Twin29, FreshRecordAndNoDialog) {
  using P = TypeParam;
  const P fresh;
  EXPECT_EQ(fresh.m_sensitivity, 4);
  // The value of a new record does not match its index: 1e-6 is stored, while index 4 stands for
  // 1e-7. They agree only once EditParameters has run, as the i-t part below shows.
  EXPECT_EQ(fresh.m_sensitivity2Value, 1e-6f);
  EXPECT_EQ(fresh.m_model, 3200);
  EXPECT_EQ(fresh.m_scalesDuringRun, 3);
  EXPECT_EQ(fresh.m_stepTime[5], 100.0f);
  {
    platform::ScopedHeadlessHost host;
    P it;
    it.m_technique = 11;
    host->dialogScripts.push_back([](Dialog& d) {
      // The record's 3 arrives as 2, since the dialog counts its list positions from 0.
      EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_scalesDuringRun, 2);
      recordtest::AcceptValid(d);
    });
    ASSERT_EQ(it.EditParameters(), 1);
    // Derived from index 4 after OK: 1e-3 down four decades is 1e-7, which replaces the 1e-6 that
    // channel 2 started with.
    EXPECT_EQ(it.m_sensitivityValue, 1e-7f);
    EXPECT_EQ(it.m_sensitivity2Value, 1e-7f);
  }
  // None of these numbers has a dialog, the negative one included. EditParameters returns 1
  // without a box and still applies the rules and the step from index to value.
  for (int t : {14, 17, 23, 31, 36, 40, 43, -2}) {
    SCOPED_TRACE(t);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = t;
    r.m_initE = 0.1f;
    r.m_finalE = 0.35f;
    // For the first channel index 12 lies past the ten decades, among the charge scales, and
    // stands for 1e-8.
    r.m_sensitivity = 12;
    r.m_sensitivity2 = 12;  // outside channel 2's table: its value stays
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_TRUE(host->dialogsOpened.empty());
    EXPECT_TRUE(host->boxes.empty());
    // Final E 0.35 is above Init E 0.1, so the pair becomes High E and Low E in that order and the
    // polarity is 1.
    EXPECT_FLOAT_EQ(r.m_highE, 0.35f);
    EXPECT_EQ(r.m_lowE, 0.1f);
    EXPECT_EQ(r.m_initPolarity, 1.0f);
    EXPECT_EQ(r.m_sensitivityValue, 1e-8f);
    EXPECT_EQ(r.m_sensitivity2Value, 1e-6f);
  }
}

// What the rules before a dialog leave in the record when the user cancels, and what the
// dialog showed.
TYPED_TEST(Twin29, CancelKeepsTheRulesBefore) {
  using P = TypeParam;
  struct Case {
    const char* what;
    int technique, second;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    void (*set)(P&);
    void (*check)(const P&);
    float shownInterval;  // -1: not checked
  };
  // Each entry sets a record, cancels the dialog and looks at what remains. Auxiliary recording
  // survives a CV at 0.25 V/s and an i-t interval of 5 ms, but is cleared at 0.2501 V/s in LSV and
  // at 4 ms in CA. Auto Sens at 0.008 V/s stays in the one-channel LSV and is cleared in the
  // two-channel one.
  const Case cases[] = {
      {"CV Auto Sens at 100 points/V", 0, 0, [](P& r) { r.m_autoSens = 1; },
       [](const P& r) { EXPECT_EQ(r.m_autoSens, 0); }, -1},
      {"CV Auto Sens at 10 points/V", 0, 1, [](P& r) { r.m_autoSens = 1; r.m_scanRate = 0.01f; },
       [](const P& r) { EXPECT_EQ(r.m_autoSens, 1); }, -1},
      {"CV aux above 0.25 V/s", 0, 0, [](P& r) { r.m_auxRecording = 1; r.m_scanRate = 0.3f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }, -1},
      {"CV aux raises the interval", 0, 0,
       [](P& r) { r.m_auxRecording = 1; r.m_scanRate = 0.25f; r.m_sampleInterval = 0.0005f; },
       [](const P& r) {
         // At 0.25 V/s the auxiliary channel is allowed, but the interval is raised from 0.0005 to
         // 0.001. The dialog still shows 0.0005, so its fields are filled before this rule changes
         // the record.
         EXPECT_EQ(r.m_auxRecording, 1);
         EXPECT_EQ(r.m_sampleInterval, 0.001f);
       },
       0.0005f},
      {"LSV Auto Sens at 8 points/V, two channels", 1, 1, [](P& r) { r.m_autoSens = 1; r.m_scanRate = 0.008f; },
       [](const P& r) { EXPECT_EQ(r.m_autoSens, 0); }, -1},
      {"LSV Auto Sens at 8 points/V, one channel", 1, 0, [](P& r) { r.m_autoSens = 1; r.m_scanRate = 0.008f; },
       [](const P& r) { EXPECT_EQ(r.m_autoSens, 1); }, -1},
      {"LSV aux at 0.2501 V/s", 1, 0, [](P& r) { r.m_auxRecording = 1; r.m_scanRate = 0.2501f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }, -1},
      {"CA aux at 4 ms", 4, 1, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }, -1},
      {"i-t aux at 5 ms", 11, 0, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.005f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 1); }, -1},
      {"CP aux at 0.4 ms", 15, 0, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.0004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }, -1},
      {"PSA current", 16, 0, [](P& r) { r.m_cathodicCurrent = -2e-6f; },
       [](const P& r) { EXPECT_EQ(r.m_cathodicCurrent, 2e-6f); }, -1},
      {"SSF step interval", 27, 0, [](P& r) { r.m_auxRecording = 1; r.m_runTime = 0.004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    r.m_secondChannel = c.second;
    c.set(r);
    // Starts at -1, a value no case expects, so a script that never ran cannot pass for a shown
    // interval.
    float shown = -1;
    host->dialogScripts.push_back([&shown](Dialog& d) {
      // The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
      // giving a null pointer.
      shown = dynamic_cast<CTechniqueDialog&>(d).m_sampleInterval;
      d.Command(platform::kIdcCancel);
    });
    // Returning 0 does not mean the record is untouched: rules applied before the dialog stay in
    // it, and c.check looks for just that.
    EXPECT_EQ(r.EditParameters(), 0);
    c.check(r);
    if (c.shownInterval >= 0) EXPECT_EQ(shown, c.shownInterval);
  }
}

// After OK: the one-channel LSV clears Auto Sens above ten points a second; the two-channel
// LSV leaves the dialog's box as it is. i-t copies its interval.
TYPED_TEST(Twin29, RulesAfterOk) {
  using P = TypeParam;
  for (int second : {0, 1}) {
    SCOPED_TRACE(second);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = 1;
    r.m_secondChannel = second;
    r.m_scanRate = 0.02f;
    host->dialogScripts.push_back([](Dialog& d) {
      recordtest::MakeValid(d);
      // Set after MakeValid so that these are the values OK reads: 0.02 V/s over 0.001 V is 20
      // points a second, above the limit of ten.
      d.SetText(137, "0.02");
      d.SetText(138, "0.001");
      recordtest::Tick(d, {&M::m_autoSens});
      d.Command(platform::kIdcOk);
    });
    // OK can be refused by the dialog's own checks; the text of the last box then says which field
    // was at fault.
    ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
    // The loop variable is also the expected result: 0 for one channel, where the rule clears the
    // box, and 1 for two channels, where it stays ticked.
    EXPECT_EQ(r.m_autoSens, second);
  }
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 11;
  r.m_secondChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    recordtest::MakeValid(d);
    d.SetText(138, "0.02");
    recordtest::Tick(d, {&M::m_i2On});
    d.Command(platform::kIdcOk);
  });
  ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
  // The interval typed into field 138 must reach the second interval member as well, while the
  // second current ticked in the same dialog stays on.
  EXPECT_EQ(r.m_sampleInterval2, 0.02f);
  EXPECT_EQ(r.m_i2On, 1);
}

TYPED_TEST(Twin29, TwoChannelLimits) {
  using P = TypeParam;
  const std::string k1 = "Maximum 100 V/s for two channel measurements. Automatically changed to 100 V/s.";
  const std::string k12 =
      "Minimum 2e-5 sec sample interval for two channel measurements. Automatically changed to 2e-5 sec.";
  const std::string k13 = "Maximum 25K Hz for two channel measurements. Automatically changed to 25K Hz.";
  // The list after the setter holds the box texts expected, in order. An empty list also checks
  // something: the record may be corrected, but without a message.
  recordtest::CheckWarnings<P>({
      {"CV 200 V/s", 0, [](P& r) { r.m_e2On = 1; r.m_scanRate = 200; }, {k1},
       [](const P& r) { EXPECT_EQ(r.m_scanRate, 100.0f); }},
      {"CV aux clears the modes", 0, [](P& r) { r.m_e2DiffScan = r.m_auxRecording = 1; r.m_scanRate = 200; }, {},
       [](const P& r) {
         // Auxiliary recording clears the second electrode's modes before the limit is tested. The
         // record then counts as one-channel, so 200 V/s stays and no warning appears.
         EXPECT_EQ(r.m_scanRate, 200.0f);
         EXPECT_EQ(r.m_e2DiffScan, 0);
       }},
      {"LSV scan", 1, [](P& r) { r.m_e2Scan = 1; r.m_scanRate = 100.5f; }, {k1},
       [](const P& r) { EXPECT_EQ(r.m_scanRate, 100.0f); }},
      {"CA 10 us", 4, [](P& r) { r.m_e2On = 1; r.m_sampleInterval = 1e-5f; }, {k12},
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 2e-5f); }},
      {"CA aux keeps Diff Scan", 4, [](P& r) { r.m_e2Scan = r.m_e2DiffScan = r.m_auxRecording = 1; r.m_sampleInterval = 1e-5f; },
       {},
       [](const P& r) {
         // CA clears Scan but leaves Diff Scan set. The interval of 1e-5 also stays, so in CA Diff
         // Scan alone does not bring in the two-channel minimum.
         EXPECT_EQ(r.m_e2Scan, 0);
         EXPECT_EQ(r.m_e2DiffScan, 1);
         EXPECT_EQ(r.m_sampleInterval, 1e-5f);
       }},
      {"i-t second current", 11, [](P& r) { r.m_i2On = 1; r.m_sampleInterval = 1.5e-5f; }, {k12},
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 2e-5f); }},
      {"i-t aux", 11, [](P& r) { r.m_i2On = r.m_e2On = r.m_auxRecording = 1; r.m_sampleInterval = 1.5e-5f; }, {},
       [](const P& r) { EXPECT_EQ(r.m_i2On + r.m_e2On, 0); }},
      {"SWV 30 kHz", 8, [](P& r) { r.m_e2On = 1; r.m_frequency = 30000; }, {k13},
       [](const P& r) { EXPECT_EQ(r.m_frequency, 25000.0f); }},
      {"SWV one channel", 8, [](P& r) { r.m_frequency = 30000; r.m_auxRecording = 1; }, {},
       [](const P& r) { EXPECT_EQ(r.m_frequency, 30000.0f); }},
      {"SSF with E2", 27, [](P& r) { r.m_e2On = 1; r.m_sweepScanRate[3] = 8; r.m_runTime = 0.0001f; }, {},
       [](const P& r) {
         // The SSF limits act silently: the scan rate of 8 is cut to 5 and the step interval of
         // 0.0001 doubled to 0.0002.
         EXPECT_EQ(r.m_sweepScanRate[3], 5.0f);
         EXPECT_EQ(r.m_runTime, 0.0002f);
       }},
      {"STEP interval", 29, [](P& r) { r.m_sampleInterval = 0.0001f; }, {},
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0002f); }},
  });
}

TYPED_TEST(Twin29, Rules) {
  using P = TypeParam;
  // Two equal pulses of 0.1 s would fill the DNPV period of 0.2 s, so the first is cut to a third
  // of it. The CA width loses digits by size: 150.7 becomes 150, while CC turns 1.2345 into 1.23.
  // In SSTEP a width of 0.02 in a step of 0.022 is fitted to 0.017, and without widths the cycle
  // count is left alone.
  recordtest::CheckRules<P>({
      {"CV Final E drops a segment", 0,
       [](P& r) {
         r.m_highE = 0.5f;
         r.m_lowE = -0.5f;
         r.m_enableFinalE = 1;
         r.m_finalE = -0.495f;
       },
       [](const P& r) {
         // Final E lies only 0.005 V from Low E, so the closing stretch is dropped: the 2 segments
         // of a new record become 1 and the Final E flag is switched off.
         EXPECT_EQ(r.m_sweepSegments, 1.0f);
         EXPECT_EQ(r.m_cycleCount, 1.0f);
         EXPECT_EQ(r.m_enableFinalE, 0);
       }},
      {"CV Final E clamped", 0,
       [](P& r) {
         r.m_highE = 0.5f;
         r.m_lowE = -0.5f;
         r.m_enableFinalE = 1;
         r.m_finalE = 0.7f;
       },
       [](const P& r) {
         // Final E 0.7 is outside the window and is pulled back to High E. Ending there does not
         // cost a segment, so the count stays 2 and the flag stays on.
         EXPECT_EQ(r.m_finalE, 0.5f);
         EXPECT_EQ(r.m_enableFinalE, 1);
         EXPECT_EQ(r.m_sweepSegments, 2.0f);
       }},
      {"CV equal limits below Init E", 0, [](P& r) { r.m_highE = r.m_lowE = 0.2f; r.m_initE = 0.5f; r.m_initPolarity = 1; },
       [](const P& r) {
         // Equal limits leave no window, so it is opened up to Init E: High E becomes 0.5. The
         // sweep then starts at the top, and polarity 1 is overruled.
         EXPECT_EQ(r.m_highE, 0.5f);
         EXPECT_EQ(r.m_initPolarity, 0.0f);
       }},
      {"CV equal limits above Init E", 0, [](P& r) { r.m_highE = r.m_lowE = 0.2f; r.m_initE = -0.1f; },
       [](const P& r) {
         // The mirror case: Init E below the limits becomes Low E, and the only way left is up.
         EXPECT_EQ(r.m_lowE, -0.1f);
         EXPECT_EQ(r.m_initPolarity, 1.0f);
       }},
      {"LSV 0.00015", 1, [](P& r) { r.m_sampleInterval = 0.00015f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0002f); }},
      {"LSV 0.0025", 1, [](P& r) { r.m_sampleInterval = 0.0025f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"SCV 0.0007", 2, [](P& r) { r.m_incrE = 0.0007f; }, [](const P& r) { EXPECT_EQ(r.m_incrE, 0.0005f); }},
      {"CA window kept", 4, [](P& r) { r.m_initE = 0.8f; r.m_highE = 0.5f; r.m_lowE = -0.5f; },
       [](const P& r) {
         // Unlike CV, CA does not widen the window to take in Init E: 0.8 stays outside a High E
         // of 0.5, and the polarity follows from the start being above it.
         EXPECT_EQ(r.m_highE, 0.5f);
         EXPECT_EQ(r.m_initPolarity, 0.0f);
       }},
      {"CA 150.7 s", 4, [](P& r) { r.m_pulseWidth = 150.7f; }, [](const P& r) { EXPECT_EQ(r.m_pulseWidth, 150.0f); }},
      {"CC 1.2345 s", 5, [](P& r) { r.m_pulseWidth = 1.2345f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 1.23f); }},
      {"DNPV widths", 22, [](P& r) { r.m_pulseWidth = r.m_pulseWidth2 = 0.1f; r.m_pulsePeriod = 0.2f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.2f / 3); }},
      {"i-t interval", 11, [](P& r) { r.m_runTime = 100; r.m_sampleInterval = 20; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 10.0f); }},
      {"OCPT timed like i-t", 26, [](P& r) { r.m_runTime = 100; r.m_sampleInterval = 20; r.m_lowE = 1; },
       [](const P& r) {
         // An interval may be at most a tenth of the run time: 100 s gives 10. Low E was set to 1,
         // and ordering the pair moves that value to High E.
         EXPECT_FLOAT_EQ(r.m_sampleInterval, 10.0f);
         EXPECT_EQ(r.m_highE, 1.0f);
       }},
      {"BE 2.5 s", 12, [](P& r) { r.m_preelectrolysisTime = 2.5f; r.m_sampleInterval = 0.105f; },
       [](const P& r) {
         // The halfway value 2.5 goes to 2, while 2.6 in the next case goes to 3.
         EXPECT_EQ(r.m_preelectrolysisTime, 2.0f);
         EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.1f);
       }},
      {"BE 2.6 s", 12, [](P& r) { r.m_preelectrolysisTime = 2.6f; },
       [](const P& r) { EXPECT_EQ(r.m_preelectrolysisTime, 3.0f); }},
      {"HMV amplitude", 13, [](P& r) { r.m_rotationRate = 500; r.m_amplitude = 800; },
       [](const P& r) { EXPECT_EQ(r.m_amplitude, 500.0f); }},
      {"SSTEP without widths", 31, [](P& r) { r.m_cycleCount = 1e9f; }, [](const P& r) { EXPECT_EQ(r.m_cycleCount, 1e9f); }},
      {"SSTEP width fitted", 31, [](P& r) { r.m_stepTime[1] = 0.022f; r.m_sweepScanRate[1] = 0.02f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sweepScanRate[1], 0.017f); }},
      {"step table not rounded", 29, [](P& r) { r.m_stepE[0] = 0.1234f; r.m_e2 = 0.2345f; },
       [](const P& r) {
         // Compared exactly, because for this technique digits below a millivolt must survive in
         // both the step table and E2.
         EXPECT_EQ(r.m_stepE[0], 0.1234f);
         EXPECT_EQ(r.m_e2, 0.2345f);
       }},
      {"quiet 2.09", 8, [](P& r) { r.m_quietTime = 2.09f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 2.0f); }},
  });
}

TYPED_TEST(Twin29, Snaps) {
  // Read as technique, index before, value in, value and index expected. A value goes up to the
  // next decade, with a small tolerance: 1.0005e-6 still counts as 1e-6, but 1.002e-6 becomes
  // 1e-5. Too large a value ends at 1e-3, too small a one changes nothing. For CC at index 12, a
  // charge scale, the index wins and 0.5 is replaced by its 1e-8.
  recordtest::CheckSnaps<TypeParam>({{0, 0, 1e-6f, 1e-6f, 3},
                                     {0, 0, 1.0005e-6f, 1e-6f, 3},
                                     {0, 0, 1.002e-6f, 1e-5f, 2},
                                     {0, 4, 0.5f, 1e-3f, 0},
                                     {0, 4, 1e-13f, 1e-13f, 4},
                                     {5, 12, 0.5f, 1e-8f, 12},
                                     {5, 3, 2e-7f, 1e-6f, 3}});
  // Channel 2 has no charge scales, so index 12 gets no special treatment even for CC: 2e-9 goes
  // up to 1e-8 and the index becomes 5.
  recordtest::CheckSecondSnaps<TypeParam>({{5, 12, 2e-9f, 1e-8f, 5}});
}

// 29D: the two-channel CV and LSV swap electrodes only up to 25 V/s; 29C's dialogs have no swap.
TEST(CParam29D, ElectrodeSwapUpTo25VPerS) {
  struct Case {
    int technique;
    const char* rate;
    int swap;
  };
  // The limit includes its end: at 25 V/s the swap stays, at 26 it is cleared. The rate is kept as
  // text because it is typed into field 137.
  for (const Case& c : {Case{0, "30", 0}, Case{0, "25", 1}, Case{1, "26", 0}, Case{1, "20", 1}}) {
    SCOPED_TRACE(std::to_string(c.technique) + " at " + c.rate);
    platform::ScopedHeadlessHost host;
    CParam29D r;
    r.m_technique = c.technique;
    r.m_secondChannel = 1;
    host->dialogScripts.push_back([&c](Dialog& d) {
      recordtest::MakeValid(d);
      d.SetText(137, c.rate);
      recordtest::Tick(d, {&M::m_swapElectrodes});
      d.Command(platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
    EXPECT_EQ(r.m_swapElectrodes, c.swap);
    // The swap is removed without telling the user.
    EXPECT_TRUE(host->boxes.empty());
  }
  platform::ScopedHeadlessHost host;
  CParam29C r;
  r.m_secondChannel = 1;
  r.m_swapElectrodes = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    // An id of 0 means the member is tied to no control in this dialog, so OK has nothing to read
    // for it and the 1 set before must still be there.
    EXPECT_EQ(recordtest::IdOf(d, &M::m_swapElectrodes), 0);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1) << host->LastBoxText();
  EXPECT_EQ(r.m_swapElectrodes, 1);
}

TEST(CParam29D, WarningTexts) {
  platform::ScopedHeadlessHost host;
  CParam29C c;
  CParam29D d;
  // Both classes are called for each code in turn, so the texts come in pairs, 29C first. Only
  // code 5 gives a differing pair, the swap text and an empty one; code 7 gives the same text
  // twice.
  for (int code : {5, 0, 14, 7}) {
    c.ShowReadjustWarning(code);
    d.ShowReadjustWarning(code);
  }
  std::vector<std::string> shown;
  for (const auto& b : host->boxes) shown.push_back(b.spec.text);
  const std::string swap = "Scan rate must be less than 0.25V/s for electrodes swap.";
  const std::string aux = "No electrodes swap if auxiliary channel is turned on.";
  EXPECT_EQ(shown, (std::vector<std::string>{swap, "", "", "", "", "", aux, aux}));
  // Four codes on two records make eight beeps: a box with an empty text beeps like the others.
  EXPECT_EQ(host->beeps.size(), 8u);
}

}  // namespace
