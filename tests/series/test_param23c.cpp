// CParam23C: the generic table pass, the checks around the dialogs, the series rules and the
// snap with the charge scales.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "series/param23c.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam23C;

recordtest::TablePass<P> Pass() {
  // The technique is called m_technique in this record and TechniqueIndex in the others, and the
  // accessor hides that difference from the shared pass.
  return {CParam23CTable(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

TEST(CParam23C, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam23C, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam23C, EachTechniqueOpensItsDialog) {
  // Some dialogs are borrowed from other series and keep their names, such as CPsa23B, CCpcr23 and
  // COcpt23a. Index 37 is new compared with the lists for CParam23, CParam23A and CParam23B.
  Pass().OpensEach({{0, "CCv23C"},    {1, "CLsv23C"},   {2, "CScv23C"},   {3, "CTafel23C"}, {4, "CCa23C"},
                    {5, "CCc23C"},    {6, "CDpv23C"},   {7, "CNpv23C"},   {8, "CSwv23C"},   {9, "CAcv23C"},
                    {10, "CShacv23C"}, {11, "CIt23C"},  {12, "CBe23C"},   {13, "CHmv23C"},  {14, "CImp23C"},
                    {15, "CCp23C"},   {16, "CPsa23B"},  {17, "CImpt23C"}, {18, "CDpa23C"},  {19, "CTpa23C"},
                    {20, "CDdpa23C"}, {21, "CCpcr23"},  {22, "CDnpv23C"}, {26, "COcpt23a"}, {27, "CSsf"},
                    {28, "CImpe23C"}, {29, "CStep23C"}, {31, "CSstep"},   {32, "CCpcs"},    {33, "CIpad23C"},
                    {35, "CSwg"},     {36, "CSonic23B"}, {37, "CEcn23C"}});
}

TEST(CParam23C, FreshRecordAndSnap) {
  P fresh;
  fresh.SnapSensitivity();  // 2.0 A/V lies above every threshold
  // A value above the ladder is brought down to its top entry, 0.1 at index 0.
  EXPECT_EQ(fresh.m_sensitivity, 0);
  EXPECT_EQ(fresh.m_sensitivityValue, 0.1f);

  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 30;
  ASSERT_EQ(r.EditParameters(), 1);
  // The starting value of 2.0 is replaced although no dialog opened, because the sensitivity is
  // looked up from the record's index.
  EXPECT_EQ(r.m_sensitivityValue, 1e-6f);
  EXPECT_TRUE(host->dialogsOpened.empty());

  struct Case {
    int technique, index;
    float in, out;
    int indexOut;
  };
  // Steps are whole decades here, so 0.011 goes up to 0.1 while exactly 0.01 stays at index 1. A
  // value as small as 5e-14 is left alone. For technique 5 the index wins, and 13 gives 1e-7
  // whatever value was set.
  for (const Case& c : {Case{0, 5, 0.011f, 0.1f, 0}, Case{0, 5, 0.01f, 0.01f, 1}, Case{0, 5, 5e-14f, 5e-14f, 5},
                        Case{5, 13, 1e-3f, 1e-7f, 13}}) {
    P s;
    s.m_technique = c.technique;
    s.m_sensitivity = c.index;
    s.m_sensitivityValue = c.in;
    s.SnapSensitivity();
    EXPECT_EQ(s.m_sensitivityValue, c.out) << c.in;
    EXPECT_EQ(s.m_sensitivity, c.indexOut) << c.in;
  }
}

TEST(CParam23C, ChecksAroundTheDialogs) {
  struct Case {
    const char* what;
    float rate, interval;
    int autoSens, aux;  // shown in the dialog
  };
  // The rates bracket two separate limits. AutoSens is lost between 0.01 and 0.1 V/s, and
  // auxiliary recording between 0.25 and 0.26 V/s at an interval of 0.01.
  const Case cases[] = {{"0.1 V/s", 0.1f, 0.001f, 0, 1}, {"0.01 V/s", 0.01f, 0.001f, 1, 1},
                        {"0.25 V/s", 0.25f, 0.01f, 0, 1}, {"0.26 V/s", 0.26f, 0.01f, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_scanRate = c.rate;
    r.m_sampleInterval = c.interval;
    r.m_autoSens = r.m_auxRecording = 1;
    // The case is captured by reference, which works because the script runs inside
    // EditParameters, before the loop moves on.
    host->dialogScripts.push_back([&c](Dialog& d) {
      auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
      EXPECT_EQ(dlg.m_autoSens, c.autoSens);
      EXPECT_EQ(dlg.m_auxiliarySignalRecording, c.aux);
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
    // Record and dialog must agree: the options are cleared before the dialog is filled, and
    // Cancel does not restore them.
    EXPECT_EQ(r.m_autoSens, c.autoSens);
    EXPECT_EQ(r.m_auxRecording, c.aux);
  }
}

TEST(CParam23C, Rules) {
  struct Case {
    const char* what;
    int technique;
    void (*set)(P&);
    void (*check)(const P&);
  };
  // Rounding depends on the member. CA widths are cut downwards, so 250.7 gives 250, but IMPT
  // intervals go to the nearest whole number, so 10.6 gives 11. Quiet time drops from 1.95 to 1.9,
  // yet 0.09 is lifted to 0.1. For i-t the interval may be at most a tenth of the run time: 100
  // allows 10, not 20.
  const Case cases[] = {
      {"CV zero window above", 0, [](P& r) { r.m_highE = r.m_lowE = 0.5f; },
       [](const P& r) {
         // A window of zero width is opened by moving one edge to the initial potential. Here the
         // start lies below 0.5, so the lower edge moves and the sweep rises.
         EXPECT_EQ(r.m_lowE, 0.0f);
         EXPECT_EQ(r.m_initPolarity, 1.0f);
       }},
      {"CV zero window below", 0, [](P& r) { r.m_highE = r.m_lowE = 0.5f; r.m_initE = 0.8f; },
       [](const P& r) {
         // With the start at 0.8, above the window, the upper edge moves instead and the sweep
         // falls.
         EXPECT_EQ(r.m_highE, 0.8f);
         EXPECT_EQ(r.m_initPolarity, 0.0f);
       }},
      {"CV final E drops a segment", 0,
       [](P& r) {
         r.m_highE = 0.5f;
         r.m_lowE = -0.5f;
         r.m_sweepSegments = r.m_cycleCount = 2;
         r.m_enableFinalE = 1;
         // The final potential is just 0.005 from the lower edge, so a last segment would cover
         // almost nothing. It is dropped, the count goes from 2 to 1, and the separate final
         // potential is switched off. In the next case, -0.4 is 0.1 away and stays enabled.
         r.m_finalE = -0.495f;
       },
       [](const P& r) {
         EXPECT_EQ(r.m_sweepSegments, 1.0f);
         EXPECT_EQ(r.m_cycleCount, 1.0f);
         EXPECT_EQ(r.m_enableFinalE, 0);
       }},
      {"CV final E kept", 0,
       [](P& r) {
         r.m_highE = 0.5f;
         r.m_lowE = -0.5f;
         r.m_sweepSegments = r.m_cycleCount = 2;
         r.m_enableFinalE = 1;
         r.m_finalE = -0.4f;
       },
       [](const P& r) { EXPECT_EQ(r.m_enableFinalE, 1); }},
      {"LSV 0.0016", 1, [](P& r) { r.m_sampleInterval = 0.0016f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 0.002f); }},
      {"LSV 0.00035", 1, [](P& r) { r.m_sampleInterval = 0.00035f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0005f); }},
      {"CA 0.00347", 4, [](P& r) { r.m_pulseWidth = 0.00347f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.003f); }},
      {"CA 250.7", 4, [](P& r) { r.m_pulseWidth = 250.7f; },
       [](const P& r) { EXPECT_EQ(r.m_pulseWidth, 250.0f); }},
      {"quiet 1.95", 8, [](P& r) { r.m_quietTime = 1.95f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 1.9f); }},
      {"quiet 0.09", 8, [](P& r) { r.m_quietTime = 0.09f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 0.1f); }},
      {"DPV width", 6, [](P& r) { r.m_pulsePeriod = 0.05f; r.m_pulseWidth = 0.05f; },
       [](const P& r) {
         // The width gives way, not the period: at most half of 0.05 is allowed, which is 0.025.
         // The sampling width then has to fit inside that pulse.
         EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.025f);
         EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.0167f);
         EXPECT_FLOAT_EQ(r.m_pulsePeriod, 0.05f);
       }},
      {"IMP 50000 and 0.5", 14, [](P& r) { r.m_highFrequency = 50000; r.m_lowFrequency = 0.5f; },
       [](const P& r) {
         // The high end goes up to the next decade, from 50000 to 100000, while the low end of 0.5
         // is accepted between decades.
         EXPECT_EQ(r.m_highFrequency, 100000.0f);
         EXPECT_EQ(r.m_lowFrequency, 0.5f);
       }},
      {"IMP FT amplitude", 14, [](P& r) { r.m_ftMode = 1; r.m_amplitude = 3; },
       [](const P& r) { EXPECT_EQ(r.m_amplitude, 2.25f); }},
      {"IMPT 1 Hz", 17, [](P& r) { r.m_frequency = 1; r.m_sampleInterval = 2; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 10.0f); }},
      {"IMPT 10.6 s", 17, [](P& r) { r.m_sampleInterval = 10.6f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 11.0f); }},
      {"i-t", 11, [](P& r) { r.m_runTime = 100; r.m_sampleInterval = 20; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 10.0f); }},
      {"CP time priority", 15, [](P& r) { r.m_switchPriority = 1; r.m_stepTime[2] = 5; },
       [](const P& r) { EXPECT_EQ(r.m_stepTime[2], 0.0f); }},
      {"SSTEP unsampled", 31, [](P& r) { r.m_cycleCount = 1e7f; },
       [](const P& r) { EXPECT_EQ(r.m_cycleCount, 1e7f); }},
      {"technique 40", 40, [](P& r) { r.m_initE = 0.2f; r.m_finalE = 0.5f; },
       [](const P& r) {
         // The edges come from the initial and final potentials, the larger one on top, and rising
         // from 0.2 to 0.5 sets the polarity to 1.
         EXPECT_EQ(r.m_highE, 0.5f);
         EXPECT_EQ(r.m_lowE, 0.2f);
         EXPECT_EQ(r.m_initPolarity, 1.0f);
       }},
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

TEST(CParam23C, ImpBandsAndItCopy) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 14;
  // The record keeps the band settings in separately named members, while the dialog keeps them in
  // arrays. The distinct values 7 and 2 show that each lands in its own array and slot,
  // m_bandTimeCycles[5] and m_bandPoints[1].
  r.m_lowFreqCycles = 7;
  r.m_bandPoints10kTo100kHz = 2;
  host->dialogScripts.push_back([](Dialog& d) {
    auto& dlg = dynamic_cast<CTechniqueDialog&>(d);
    EXPECT_EQ(dlg.m_bandTimeCycles[5], 7);
    EXPECT_EQ(dlg.m_bandPoints[1], 2);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);

  P it;
  it.m_technique = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(138, "0.5");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(it.EditParameters(), 1);
  // After OK the copy must hold the interval exactly as entered, 0.5.
  EXPECT_EQ(it.m_sampleIntervalCopy, 0.5f);
}

}  // namespace
