// CParam32: the generic table pass over both dialog variants and the probe dialogs, the
// invalid-technique message, the six warnings (texts, order, what they correct), the probe
// grid rule and the decade snaps.
#include <gtest/gtest.h>

#include "series/param32.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam32;

// Hands the table to the shared pass along with a reference to the technique number, which the
// pass needs to write in order to move a record from one dialog to another.
recordtest::TablePass<P> Pass() {
  return {CParam32Table(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam32, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam32, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam32, EachTechniqueOpensItsDialog) {
  const std::vector<std::pair<int, const char*>> shared = {
      {5, "CCc32"},   {12, "CBe32"},   {16, "CPsa32"}, {18, "CDpa32"}, {19, "CTpa32"}, {20, "CDdpa32"},
      {23, "CSecm32"}, {24, "CPac32"}, {25, "CPxc32"}, {26, "COcpt23"}, {27, "CSsf"},   {34, "CSc32"}};
  // The common dialogs go into both lists first; only the techniques with a separate two-channel
  // dialog are added by name below.
  auto one = shared, two = shared;
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv3200"},  {1, "CLsv3200"}, {4, "CCa32"},   {6, "CDpv3200"},
                                                         {7, "CNpv3200"}, {8, "CSwv3200"}, {11, "CIt3200"}})
    one.push_back(p);
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv3202"},  {1, "CLsv3202"}, {4, "CCa3202"}, {6, "CDpv3202"},
                                                         {7, "CNpv3202"}, {8, "CSwv3202"}, {11, "CIt3202"}})
    two.push_back(p);
  // Gives the probe techniques a grid of 100 by 100 in steps of 1. A new record has zero
  // distances, which would bring up the grid and travel warnings after OK.
  Pass().OpensEach(one, [](P& r) {
    r.m_incrDistance = 1;
    r.m_xDistance = r.m_yDistance = 100;
  });
  Pass().OpensEach(two, [](P& r) {
    r.m_secondChannel = 1;
    r.m_incrDistance = 1;
    r.m_xDistance = r.m_yDistance = 100;
  });
}

TEST(CParam32, InvalidTechniqueMessage) {
  platform::ScopedHeadlessHost host;
  P r;
  // Technique 2 is not known to this record. A message appears instead of a dialog, but
  // EditParameters still returns 1 and normalises the potentials and the sampling width.
  r.m_technique = 2;
  r.m_initE = 0.3f;
  r.m_finalE = -0.2f;
  r.m_samplingWidth = 0.25f;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_TRUE(host->dialogsOpened.empty());
  ASSERT_EQ(host->boxes.size(), 1u);
  // rfind with position 0 tests only whether the text starts this way, so what follows the prefix
  // is left unchecked.
  EXPECT_EQ(host->boxes[0].spec.text.rfind("Invalid technique ID = 2.\n\nPlease report this error to ", 0), 0u);
  // This box comes without a beep, unlike the readjust warnings in CParam29.
  EXPECT_TRUE(host->beeps.empty());
  EXPECT_EQ(r.m_highE, 0.3f);
  EXPECT_EQ(r.m_lowE, -0.2f);
  EXPECT_EQ(r.m_initPolarity, 0.0f);
  EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.1f);
  // The index to value step still runs: index 4 is 1e-7 A/V.
  EXPECT_EQ(r.m_sensitivityValue, 1e-7f);

  P negative;
  negative.m_technique = -1;
  ASSERT_EQ(negative.EditParameters(), 1);
  // The host is shared with the first record and already holds its box, so the newest one is taken
  // from the back.
  EXPECT_EQ(host->boxes.back().spec.text.rfind("Invalid technique ID = -1.", 0), 0u);
}

TEST(CParam32, CreateNewPatternComesBack) {
  for (bool pattern : {true, false}) {
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = 34;
    r.m_incrDistance = 1;
    r.m_xDistance = r.m_yDistance = 100;
    // Set to 1 for both runs, so the OK run proves that the flag is cleared and not merely left at
    // 0.
    r.m_createNewPattern = 1;
    host->dialogScripts.push_back([pattern](Dialog& d) {
      recordtest::MakeValid(d);
      // Button 1335 closes the dialog as accepted, like OK, and the flag is the only thing here
      // that tells the two apart afterwards.
      d.Command(pattern ? 1335 : platform::kIdcOk);
    });
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(r.m_createNewPattern, pattern ? 1 : 0);
  }
}

TEST(CParam32, Warnings) {
  // Each list gives the expected texts in order. The differential CV limit includes its end: 0.26
  // V/s is cut to 0.25 with a warning, 0.25 passes. A SECM increment of 1 over 600 is silently
  // doubled to 2. A distance of 1 with increment 1 gives too few points, and the warning leaves
  // the record as it was. A PSC travel of zero becomes 1, but a negative one is valid.
  recordtest::CheckWarnings<P>({
      {"two-channel DPV", 6, [](P& r) { r.m_e2On = 1; r.m_pulseWidth = 0.05f; r.m_pulsePeriod = 0.15f; },
       {"Minimum 0.1 sec pulse width for two channel measurement."},
       [](const P& r) {
         // Width and period are raised first, 0.05 to 0.1 and 0.15 to 0.2; the sampling width is
         // then held to a third of the corrected width.
         EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.1f);
         EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.2f);
         EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.1f / 3);
       }},
      {"one-channel DPV", 6, [](P& r) { r.m_pulseWidth = 0.05f; r.m_pulsePeriod = 0.15f; }, {},
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.05f); }},
      {"two-channel SWV", 8, [](P& r) { r.m_e2Scan = 1; r.m_frequency = 25; },
       {"Maximum 20 Hz for two channel measurement."}, [](const P& r) { EXPECT_EQ(r.m_frequency, 20.0f); }},
      {"differential CV 0.26", 0, [](P& r) { r.m_differentialScan = 1; r.m_scanRate = 0.26f; },
       {"Maximum 0.25V/s scan rate for differential CV scan."}, [](const P& r) { EXPECT_EQ(r.m_scanRate, 0.25f); }},
      {"differential CV 0.25", 0, [](P& r) { r.m_differentialScan = 1; r.m_scanRate = 0.25f; }, {},
       [](const P& r) { EXPECT_EQ(r.m_scanRate, 0.25f); }},
      {"SECM doubles", 23, [](P& r) { r.m_xDistance = 600; r.m_yDistance = 100; r.m_incrDistance = 1; }, {},
       [](const P& r) { EXPECT_EQ(r.m_incrDistance, 2.0f); }},
      {"SECM narrow X", 23, [](P& r) { r.m_xDistance = 1; r.m_yDistance = 100; r.m_incrDistance = 1; },
       {"Minimum 2 points needed for X direction.\nPlease readjust distance or increment."},
       [](const P& r) { EXPECT_EQ(r.m_xDistance, 1.0f); }},
      {"SPC no distance", 34, [](P& r) { r.m_incrDistance = 1; },
       {"Minimum 2 points needed for X direction.\nPlease readjust distance or increment.",
        "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
       [](const P& r) { EXPECT_EQ(r.m_incrDistance, 1.0f); }},
      // An increment of zero (which the dialogs never return) would double forever.
      {"SECM zero increment ends", 23, [](P& r) { r.m_xDistance = 600; r.m_yDistance = 600; }, {},
       [](const P& r) { EXPECT_EQ(r.m_incrDistance, 0.0f); }},
      {"PSC zero travel", 25, [](P&) {}, {"Distance can not be zero.\nPlease readjust distance."},
       [](const P& r) { EXPECT_EQ(r.m_xDistance, 1.0f); }},
      {"PSC negative travel", 25, [](P& r) { r.m_xDistance = -5; }, {}, [](const P& r) { EXPECT_EQ(r.m_xDistance, -5.0f); }},
  });
}

TEST(CParam32, Rules) {
  // The CV interval goes up to the next step, 0.00035 to 0.0005, but the very small 3e-7 is left
  // as it is. CA keeps two decimals of 1.2345.
  recordtest::CheckRules<P>({
      {"LSV span", 1, [](P& r) { r.m_initE = -0.2f; r.m_finalE = 0.3f; },
       [](const P& r) {
         // The sweep rises from -0.2 to 0.3, so Final E becomes High E and the polarity is 1.
         EXPECT_EQ(r.m_highE, 0.3f);
         EXPECT_EQ(r.m_initPolarity, 1.0f);
       }},
      {"CV interval 0.00035", 0, [](P& r) { r.m_sampleInterval = 0.00035f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0005f); }},
      {"CV interval 3e-7", 0, [](P& r) { r.m_sampleInterval = 3e-7f; }, [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 3e-7f); }},
      {"CA 1.2345", 4, [](P& r) { r.m_pulseWidth = 1.2345f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 1.23f); }},
      {"DPV short", 6, [](P& r) { r.m_pulseWidth = 0.002f; r.m_pulsePeriod = 0.003f; },
       [](const P& r) {
         // The width is cut to half of the entered period, 0.003 / 2, and the sampling width to a
         // third of that. Only then is the period raised to 0.0045; raising it first would have
         // let 0.002 through.
         EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.0015f);
         EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.0005f);
         EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.0045f);
       }},
      {"PSA 0.0016", 16, [](P& r) { r.m_sampleInterval = 0.0016f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"TPA", 19, [](P& r) { r.m_incrE = -0.0123f; r.m_field74[3] = 0.001f; r.m_field74[4] = 0.02f; },
       [](const P& r) {
         // Entries of this array are judged one by one: 0.001 is small enough to be cleared, 0.02
         // next to it is kept.
         EXPECT_FLOAT_EQ(r.m_incrE, -0.012f);
         EXPECT_EQ(r.m_field74[3], 0.0f);
         EXPECT_EQ(r.m_field74[4], 0.02f);
       }},
  });
}

TEST(CParam32, ItScalesAndCopies) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 11;
  r.m_secondChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_scalesDuringRun, 2);
    // Position 0 stands for 1 in the record, just as the record's 3 is shown as 2. The interval
    // typed next must also arrive in the copy member.
    d.SetSel(377, 0);
    d.SetText(138, "0.05");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.m_scalesDuringRun, 1);
  EXPECT_EQ(r.m_sampleIntervalCopy, 0.05f);
}

TEST(CParam32, Snaps) {
  struct Case {
    float in, out;
    int index;
  };
  // Here a value goes down to the decade below it, 5e-4 to 1e-4 at index 1, where CParam29 goes up
  // to the next entry. Anything above the list ends at 1e-3. With 1e-13 and 0 both members stay as
  // they were, so the 4 is the new record's own index.
  for (const Case& c : {Case{5e-4f, 1e-4f, 1}, Case{2e-3f, 1e-3f, 0}, Case{0.1f, 1e-3f, 0}, Case{1e-13f, 1e-13f, 4},
                        Case{0, 0, 4}}) {
    P r;
    // Both channels get the same input, since both snaps must give the same value and index.
    r.m_sensitivityValue = r.m_sensitivity2Value = c.in;
    r.SnapSensitivity();
    r.SnapSecondSensitivity();
    EXPECT_EQ(r.m_sensitivityValue, c.out) << c.in;
    EXPECT_EQ(r.m_sensitivity, c.index) << c.in;
    EXPECT_EQ(r.m_sensitivity2Value, c.out) << c.in;
    EXPECT_EQ(r.m_sensitivity2, c.index) << c.in;
  }
}

}  // namespace
