// CParam29: the generic table pass over both dialog variants, the two-channel warnings with
// their texts and their order, the normalisation and the 1-2-5 snaps from 1e-3 A/V.
#include <gtest/gtest.h>

#include "series/param29.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam29;

// Couples the record table with a way to reach the technique number, returned by reference so that
// the shared pass can set it in a record as well as read it.
recordtest::TablePass<P> Pass() {
  return {CParam29Table(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam29, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam29, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam29, EachTechniqueOpensItsDialog) {
  const std::vector<std::pair<int, const char*>> shared = {{5, "CCc29"},   {12, "CBe29"},  {16, "CPsa29"}, {18, "CDpa29"},
                                                           {19, "CTpa29"}, {20, "CDdpa29"}, {26, "COcpt23"}};
  // Techniques whose dialog does not depend on the channel count are written once; both lists
  // start as copies of them and then get their own names for the others.
  auto one = shared, two = shared;
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv2900"},  {1, "CLsv2900"}, {4, "CCa29"},   {6, "CDpv2900"},
                                                         {7, "CNpv2900"}, {8, "CSwv2900"}, {11, "CIt2900"}})
    one.push_back(p);
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv2902"},  {1, "CLsv2902"}, {4, "CCa2902"}, {6, "CDpv2902"},
                                                         {7, "CNpv2902"}, {8, "CSwv2902"}, {11, "CIt2902"}})
    two.push_back(p);
  Pass().OpensEach(one);
  // m_secondChannel chooses the variant: the same technique 0 opens CCv2900 without it and CCv2902
  // with it.
  Pass().OpensEach(two, [](P& r) { r.m_secondChannel = 1; });
}

TEST(CParam29, CancelLeavesEverything) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 6;
  r.m_secondChannel = 1;
  r.m_stepCount = 2.9f;
  // The copy is taken after the fields are set, so the comparison covers them too. A step count of
  // 2.9 is a good probe because an accepted dialog would turn it into 2.
  const P before = r;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(r.EditParameters(), 0);
  EXPECT_TRUE(r == before);
}

TEST(CParam29, CopiesAfterOk) {
  platform::ScopedHeadlessHost host;
  P cv;
  cv.m_stepCount = 2.9f;
  host->dialogScripts.push_back([](Dialog& d) {
    // The dialog already gets 2 for a stored 2.9: the count is cut off, not rounded, on its way
    // in, and comes back as 2.0 after OK.
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_segments, 2);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(cv.EditParameters(), 1);
  EXPECT_EQ(cv.m_stepCount, 2.0f);
  EXPECT_EQ(cv.m_stepCountCopy, 2.0f);
  // Index 4 of a new record is 5e-5 A/V, for both channels.
  EXPECT_EQ(cv.m_sensitivityValue, 5e-5f);
  EXPECT_EQ(cv.m_sensitivity2Value, 5e-5f);

  P it;
  it.m_technique = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_scalesDuringRun, 2);
    // The list counts from 0 and the record from 1, so choosing position 0 must come back as 1.
    // Both entries are made before AcceptValid, which must leave them alone.
    d.SetSel(377, 0);
    d.SetText(138, "0.05");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(it.EditParameters(), 1);
  EXPECT_EQ(it.m_scalesDuringRun, 1);
  EXPECT_EQ(it.m_sampleIntervalCopy, 0.05f);
}

// Calls ReadjustParameters directly, without a dialog. Either m_e2On or m_e2Scan is enough to make
// a record count as two-channel. A width of 0.05 s is raised to 0.1 s, and the period of 0.15 s
// then has to grow to 0.2 s, twice the new width.
TEST(CParam29, TwoChannelWarnings) {
  struct Case {
    const char* what;
    int technique;
    int e2On, e2Scan;
    float width, period, frequency;
    const char* box;  // nullptr: none
    float widthAfter, periodAfter, frequencyAfter;
  };
  // The frequency limit includes its end: 25 Hz is cut to 20 with a message, while exactly 20 Hz
  // passes silently.
  const Case cases[] = {
      {"DPV two channels", 6, 1, 0, 0.05f, 0.15f, 100, "Minimum 0.1 sec pulse width for two channel measurement.", 0.1f,
       0.2f, 100},
      {"NPV scanning E2", 7, 0, 1, 0.05f, 0.15f, 100, "Minimum 0.1 sec pulse width for two channel measurement.", 0.1f,
       0.2f, 100},
      {"DPV one channel", 6, 0, 0, 0.05f, 0.15f, 100, nullptr, 0.05f, 0.15f, 100},
      {"SWV 25 Hz", 8, 1, 0, 0.25f, 0.2f, 25, "Maximum 20 Hz for two channel measurement.", 0.25f, 0.2f, 20},
      {"SWV 20 Hz", 8, 1, 0, 0.25f, 0.2f, 20, nullptr, 0.25f, 0.2f, 20},
      {"SWV one channel", 8, 0, 0, 0.25f, 0.2f, 25, nullptr, 0.25f, 0.2f, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    r.m_e2On = c.e2On;
    r.m_e2Scan = c.e2Scan;
    r.m_pulseWidth = c.width;
    r.m_pulsePeriod = c.period;
    r.m_frequency = c.frequency;
    r.ReadjustParameters();
    if (c.box) {
      // Must be an ASSERT, because the next lines index boxes[0], which does not exist when no box
      // was shown.
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->boxes[0].spec.text, c.box);
      EXPECT_EQ(host->boxes[0].spec.caption, "Warning");
      EXPECT_EQ(host->beeps.size(), 1u);
    } else {
      EXPECT_TRUE(host->boxes.empty());
    }
    EXPECT_FLOAT_EQ(r.m_pulseWidth, c.widthAfter);
    EXPECT_FLOAT_EQ(r.m_pulsePeriod, c.periodAfter);
    EXPECT_EQ(r.m_frequency, c.frequencyAfter);
  }
  platform::ScopedHeadlessHost host;
  P r;
  // A code without a text still brings up a box, with an empty string in it.
  r.ShowReadjustWarning(7);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "");
}

TEST(CParam29, NoDialogStillNormalises) {
  platform::ScopedHeadlessHost host;
  P r;
  // Technique 2 has no dialog in this record, yet EditParameters returns 1 as after OK and runs
  // the normalisation. Going from 0.3 down to -0.2 gives High E 0.3, Low E -0.2 and polarity 0.
  r.m_technique = 2;
  r.m_initE = 0.3f;
  r.m_finalE = -0.2f;
  r.m_samplingWidth = 0.25f;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_TRUE(host->dialogsOpened.empty());
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_EQ(r.m_highE, 0.3f);
  EXPECT_EQ(r.m_lowE, -0.2f);
  EXPECT_EQ(r.m_initPolarity, 0.0f);
  EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.1f);
}

TEST(CParam29, Rules) {
  recordtest::CheckRules<P>({
      {"CV widened to Init E", 0, [](P& r) { r.m_initE = 0.5f; r.m_highE = 0.2f; r.m_lowE = -0.2f; },
       [](const P& r) {
         // Init E 0.5 lies above the window, so High E moves up to it; a sweep that starts at the
         // top can only go down, hence polarity 0.
         EXPECT_EQ(r.m_highE, 0.5f);
         EXPECT_EQ(r.m_initPolarity, 0.0f);
       }},
      {"CV swapped", 0, [](P& r) { r.m_initE = 0.2f; r.m_highE = 0.1f; r.m_lowE = 0.3f; r.m_initPolarity = 1; },
       [](const P& r) {
         // The limits are exchanged because High E was below Low E. Init E 0.2 lies inside the
         // window, so the chosen polarity stays.
         EXPECT_EQ(r.m_highE, 0.3f);
         EXPECT_EQ(r.m_lowE, 0.1f);
         EXPECT_EQ(r.m_initPolarity, 1.0f);
       }},
      {"OCPT order", 26, [](P& r) { r.m_highE = -0.5f; r.m_lowE = 0.5f; },
       [](const P& r) { EXPECT_EQ(r.m_highE, 0.5f); }},
      {"LSV 0.0025", 1, [](P& r) { r.m_sampleInterval = 0.0025f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"PSA 0.0016", 16, [](P& r) { r.m_sampleInterval = 0.0016f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"CC 12.345", 5, [](P& r) { r.m_pulseWidth = 12.345f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 12.3f); }},
      {"CA 0.00299", 4, [](P& r) { r.m_pulseWidth = 0.00299f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.003f); }},
      {"DPV short", 6, [](P& r) { r.m_pulseWidth = 0.002f; r.m_pulsePeriod = 0.003f; },
       [](const P& r) {
         // The width is capped at half the period as entered, 0.003 / 2 = 0.0015, before the
         // period is raised. In the other order 0.002 would fit into half of 0.00475 and stay.
         EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.0015f);
         EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.00075f);
         EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.00475f);
       }},
      {"BE 0.25 s, 10.5 s", 12, [](P& r) { r.m_sampleInterval = 0.25f; r.m_preelectrolysisTime = 10.5f; },
       [](const P& r) {
         // The halfway value 10.5 goes to 10, while 10.51 in the next case goes to 11; adding a
         // half and cutting off would fail here.
         EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.2f);
         EXPECT_EQ(r.m_preelectrolysisTime, 10.0f);
       }},
      {"BE 0.26 s, 10.51 s", 12, [](P& r) { r.m_sampleInterval = 0.26f; r.m_preelectrolysisTime = 10.51f; },
       [](const P& r) {
         EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.3f);
         EXPECT_EQ(r.m_preelectrolysisTime, 11.0f);
       }},
      {"TPA -0.0123", 19, [](P& r) { r.m_incrE = -0.0123f; r.m_field67 = 0.005f; r.m_field68 = 0.5f; },
       [](const P& r) {
         // The increment is cut to whole millivolts towards zero with its sign kept; 0.0127 below
         // also becomes 0.012. The small 0.005 is cleared, the larger 0.5 stays.
         EXPECT_FLOAT_EQ(r.m_incrE, -0.012f);
         EXPECT_EQ(r.m_field67, 0.0f);
         EXPECT_EQ(r.m_field68, 0.5f);
       }},
      {"TPA 0.0127", 19, [](P& r) { r.m_incrE = 0.0127f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_incrE, 0.012f); }},
      {"step potentials rounded", 18, [](P& r) { r.m_stepE[4] = -0.1236f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_stepE[4], -0.124f); }},
  });
}

TEST(CParam29, Snaps) {
  struct Case {
    float in, out;
    int index;
  };
  // The list falls from 1e-3 with three entries a decade, and a value goes up to the next entry:
  // 3e-6 becomes 5e-6 at index 7. A slight excess such as 5.0005e-4 is tolerated. For 1e-11 and 0
  // nothing is changed, so index 4 is just the new record's own.
  for (const Case& c : {Case{6e-4f, 1e-3f, 0}, Case{5.0005e-4f, 5e-4f, 1}, Case{3e-6f, 5e-6f, 7}, Case{2.5e-11f, 5e-11f, 22},
                        Case{1e-11f, 1e-11f, 4}, Case{0, 0, 4}}) {
    P r;
    r.m_sensitivityValue = c.in;
    r.SnapSensitivity();
    EXPECT_EQ(r.m_sensitivityValue, c.out) << c.in;
    EXPECT_EQ(r.m_sensitivity, c.index) << c.in;
    r.m_sensitivity2Value = c.in;
    r.SnapSecondSensitivity();
    EXPECT_EQ(r.m_sensitivity2Value, c.out) << c.in;
    EXPECT_EQ(r.m_sensitivity2, c.index) << c.in;
  }
}

}  // namespace
