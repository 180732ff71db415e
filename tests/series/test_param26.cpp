// CParam26: the generic table pass, the second electrode, the series rules and the two
// nearest-decade snaps whose last decade takes every smaller value.
#include <gtest/gtest.h>

#include "series/param26.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam26;

// The accessor hands back a reference to m_technique, so the shared pass can set the technique of
// a record as well as read it. Both table tests and the dialog test below start from this pair of
// table and accessor.
recordtest::TablePass<P> Pass() {
  return {CParam26Table(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam26, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam26, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

// Technique 15 is not in this map: IndexTablesOfBothChannels relies on it returning 1 without
// opening a dialog. Some dialog classes differ in their suffix, such as CTafel23 among the 26
// ones, and the strings must match exactly.
TEST(CParam26, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv26"},   {1, "CLsv26"},   {2, "CScv26"},   {3, "CTafel23"}, {4, "CCa26"},
                    {5, "CCc26"},   {6, "CDpv26"},   {7, "CNpv26"},   {8, "CSwv26"},   {9, "CAcv26"},
                    {10, "CShacv26"}, {11, "CIt26"}, {12, "CBe23"},   {13, "CHmv26"},  {14, "CImp23"},
                    {16, "CPsa26"}, {17, "CImpt26"}, {26, "COcpt23"}, {27, "CSsf"},    {28, "CImpE23"},
                    {29, "CMps"}});
}

TEST(CParam26, CancelLeavesEverything) {
  platform::ScopedHeadlessHost host;
  P r;
  // The value 3e-3 lies between the decades used by Snaps. If Cancel ran the step that derives the
  // value from the index, it would replace this number and the comparison with the copy would
  // fail.
  r.m_sensitivityValue = 3e-3f;
  const P before = r;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(r.EditParameters(), 0);
  EXPECT_TRUE(r == before);
}

TEST(CParam26, E2IsTheSecondStepPotential) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_sweepSegments = 3;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(522, "0.3");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.m_stepE[1], 0.3f);
  // OK copies the segment count to the cycle count. The two fields are compared with each other,
  // so the check holds for whatever segment count the dialog gave back.
  EXPECT_EQ(r.m_cycleCount, r.m_sweepSegments);
  // The same record goes on to technique 27, whose dialog must show the 0.3 typed as E2. Both
  // dialogs share slot 1 of m_stepE, so an edit in one changes what the other displays.
  r.m_technique = 27;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_stepE[1], 0.3f);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);

  P it;
  it.m_technique = 11;
  host->dialogScripts.push_back(recordtest::AcceptValid);
  ASSERT_EQ(it.EditParameters(), 1);
  EXPECT_EQ(it.m_sampleIntervalCopy, it.m_sampleInterval);
}

TEST(CParam26, IndexTablesOfBothChannels) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 15;
  // Index 11 is the last decade of Snaps, 1e-12, yet the next index, 12, gives 1e-6 again. The
  // second channel does the same one step after its own last decade: 6 gives 1e-7 and 7 gives
  // 1e-6.
  r.m_sensitivity = 12;
  r.m_sensitivity2 = 7;
  r.m_initE = 0.2f;
  r.m_finalE = 0.5f;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_TRUE(host->dialogsOpened.empty());
  EXPECT_EQ(r.m_sensitivityValue, 1e-6f);
  EXPECT_EQ(r.m_sensitivity2Value, 1e-6f);
  // With no dialog, the window comes from Init E and Final E: the larger becomes High E and the
  // smaller Low E. Final 0.5 above Init 0.2 means an upward scan, hence polarity 1.
  EXPECT_EQ(r.m_highE, 0.5f);
  EXPECT_EQ(r.m_lowE, 0.2f);
  EXPECT_EQ(r.m_initPolarity, 1.0f);
  r.m_sensitivity = 11;
  r.m_sensitivity2 = 6;
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.m_sensitivityValue, 1e-12f);
  EXPECT_EQ(r.m_sensitivity2Value, 1e-7f);
}

TEST(CParam26, Rules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(P&);
    void (*check)(const P&);
  };
  // The lambdas capture nothing, so they convert to plain function pointers. The rows call the
  // rules directly, without a dialog. A tie such as 0.0015 falls to 0.001, and 37 Hz falls to 20.
  const Case cases[] = {
      {"CV swap keeps the polarity", 0, [](P& r) { r.m_lowE = 0.5f; r.m_highE = -0.5f; r.m_initPolarity = 1; },
       [](const P& r) {
         EXPECT_EQ(r.m_highE, 0.5f);
         EXPECT_EQ(r.m_lowE, -0.5f);
         EXPECT_EQ(r.m_initPolarity, 1.0f);
       }},
      {"CV widened to Init E", 0, [](P& r) { r.m_lowE = 0.5f; r.m_highE = -0.5f; r.m_initE = 0.8f; r.m_initPolarity = 1; },
       [](const P& r) {
         // Init E at 0.8 lies outside the swapped window of -0.5 to 0.5, so High E is moved out to
         // it. The scan then starts at the top and can only go down, which overrides the polarity
         // of 1 set by the row.
         EXPECT_EQ(r.m_highE, 0.8f);
         EXPECT_EQ(r.m_initPolarity, 0.0f);
       }},
      {"SCV 0.0015", 2, [](P& r) { r.m_incrE = 0.0015f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_incrE, 0.001f); }},
      {"CA 0.0037", 4, [](P& r) { r.m_pulseWidth = 0.0037f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.0035f); }},
      {"CV 0.0015", 0, [](P& r) { r.m_sampleInterval = 0.0015f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.001f); }},
      {"quiet 2.58", 8, [](P& r) { r.m_quietTime = 2.58f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 2.5f); }},
      {"ACV 37 Hz", 9, [](P& r) { r.m_frequency = 37; },
       [](const P& r) { EXPECT_EQ(r.m_frequency, 20.0f); }},
      {"ACV 2 Hz period", 10, [](P& r) { r.m_frequency = 2; r.m_pulsePeriod = 1; },
       [](const P& r) { EXPECT_EQ(r.m_pulsePeriod, 2.0f); }},
      {"DPV raised period", 6, [](P& r) { r.m_pulsePeriod = 0.019f; r.m_pulseWidth = 0.009f; r.m_samplingWidth = 0.008f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.0195f); }},
      {"i-t long run", 11, [](P& r) { r.m_runTime = 2000000; r.m_sampleInterval = 1e6f; },
       [](const P& r) {
         EXPECT_EQ(r.m_runTime, 2000000.0f);
         EXPECT_EQ(r.m_sampleInterval, 1e6f);  // no interval limit in this series
       }},
      {"IMP low 5000", 14, [](P& r) { r.m_lowFrequency = 5000; r.m_highFrequency = 10050; },
       [](const P& r) {
         EXPECT_EQ(r.m_lowFrequency, 1000.0f);
         EXPECT_EQ(r.m_highFrequency, 10050.0f);
       }},
      {"step potentials rounded", 29, [](P& r) { r.m_stepE[5] = 0.1234f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_stepE[5], 0.123f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    P r;
    r.m_technique = c.technique;
    c.set(r);
    r.ReadjustParameters();
    c.check(r);
  }
}

TEST(CParam26, Snaps) {
  // Distance is linear, not logarithmic: 0.05 is 0.04 from 0.01 but 0.05 from 0.1, so it goes down
  // to index 1, while 0.06 goes up to index 0. Zero and negative values end on the last decade,
  // 1e-12.
  recordtest::CheckSnaps<P>(
      {{0, 5, 0.05f, 0.01f, 1}, {0, 5, 0.06f, 0.1f, 0}, {0, 5, 0, 1e-12f, 11}, {0, 5, -1, 1e-12f, 11}});
  recordtest::CheckSecondSnaps<P>({{0, 5, 3e-9f, 1e-7f, 6}});
}

}  // namespace
