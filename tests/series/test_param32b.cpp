// CParam32B: the generic table pass over both variants and the probe dialogs, the rules
// before the dialogs, the invalid-technique message, the eleven warnings with their order, the
// probe and motor modes, and the decade snaps with the charge scales.
#include <gtest/gtest.h>

#include "series/param32b.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;
using P = CParam32B;

// Pairs the dialog table with an accessor for the technique member. The accessor has to return a
// reference, because with a deduced return type the lambda would hand back a copy and the pass
// could not switch the record from one technique to the next.
recordtest::TablePass<P> Pass() {
  return {CParam32BTable(), [](P& r) -> std::int32_t& { return r.m_technique; }};
}

// Gives a probe record a usable scan: 100 in both directions at an increment of 1. Left at zero
// distance, such a record would raise the "Minimum 2 points needed" or "Distance can not be zero"
// boxes that the warnings test checks.
void Probe(P& r) {
  r.m_incrDistance = 1;
  r.m_xDistance = r.m_yDistance = 100;
}

TEST(CParam32B, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam32B, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam32B, EachTechniqueOpensItsDialog) {
  // Techniques listed here open the same dialog with or without the second channel. The two lists
  // built from it differ in the eight techniques that have a dialog class for each case.
  const std::vector<std::pair<int, const char*>> shared = {
      {5, "CCc32B"},    {12, "CBe32B"},   {13, "CHmv32B"}, {15, "CCp32B"},  {16, "CPsa32B"},   {18, "CDpa32B"},
      {20, "CDdpa32B"}, {21, "CCpcr32B"}, {23, "CSecm32B"}, {24, "CPac32B"}, {25, "CPxc32B"}, {26, "COcpt23a"},
      {27, "CSsf"},     {29, "CStep32B"}, {32, "CCpcs32B"}, {34, "CSpc32B"}};
  auto one = shared, two = shared;
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv3200B"},  {1, "CLsv3200B"}, {4, "CCa3200B"},
                                                         {6, "CDpv3200B"}, {7, "CNpv3200B"}, {8, "CSwv3200B"},
                                                         {11, "CIt3200B"}, {19, "CTpa32B"}})
    one.push_back(p);
  for (auto p : std::vector<std::pair<int, const char*>>{{0, "CCv3202B"},  {1, "CLsv3202B"}, {4, "CCa3202B"},
                                                         {6, "CDpv3202B"}, {7, "CNpv3202B"}, {8, "CSwv3202B"},
                                                         {11, "CIt3202B"}, {19, "CTpa3202B"}})
    two.push_back(p);
  Pass().OpensEach(one, Probe);
  // Probe runs here too, since the shared list still holds the probe techniques. The second
  // channel flag is then the one difference between the two passes, so it alone must select the
  // two-channel dialogs.
  Pass().OpensEach(two, [](P& r) {
    Probe(r);
    r.m_secondChannel = 1;
  });
}

TEST(CParam32B, RulesBeforeTheDialogs) {
  struct Case {
    const char* what;
    int technique;
    // Plain function pointers are enough because the lambdas in the table capture nothing. A case
    // that needed a captured value would not convert.
    void (*set)(P&);
    void (*check)(const P&);
  };
  // The CP rows fix the limit between 0.4 ms, where auxiliary recording is switched off, and 0.5
  // ms, where it stays on. CA and i-t already lose it at 4 ms. The PSA row turns a negative
  // current into its positive value.
  const Case cases[] = {
      {"CA 4 ms", 4, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }},
      {"i-t 4 ms", 11, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }},
      {"CP 0.4 ms", 15, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.0004f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 0); }},
      {"CP 0.5 ms", 15, [](P& r) { r.m_auxRecording = 1; r.m_sampleInterval = 0.0005f; },
       [](const P& r) { EXPECT_EQ(r.m_auxRecording, 1); }},
      {"PSA current", 16, [](P& r) { r.m_constantCurrent = -1e-5f; },
       [](const P& r) { EXPECT_EQ(r.m_constantCurrent, 1e-5f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    P r;
    r.m_technique = c.technique;
    c.set(r);
    // Cancelling keeps the dialog's values out of the record, so a change found afterwards must
    // come from the rules that run before the dialog. Those changes stay although EditParameters
    // returns 0.
    host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
    EXPECT_EQ(r.EditParameters(), 0);
    c.check(r);
  }
}

TEST(CParam32B, DefaultCvAndInvalidTechnique) {
  platform::ScopedHeadlessHost host;
  P cv;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  ASSERT_EQ(cv.EditParameters(), 1);
  EXPECT_EQ(cv.m_sweepSegments, 2.0f);
  EXPECT_EQ(cv.m_cycleCount, 2.0f);
  EXPECT_EQ(cv.m_sensitivityValue, 1e-7f);
  EXPECT_TRUE(host->boxes.empty());

  // An unknown technique opens no dialog, so no script is queued. The call shows the message and
  // still returns 1, as if confirmed.
  for (int t : {14, 40}) {
    P r;
    r.m_technique = t;
    ASSERT_EQ(r.EditParameters(), 1);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The text after "to" is left unchecked.
    EXPECT_EQ(host->LastBoxText().rfind("Invalid technique ID = " + std::to_string(t) + ".\n\nPlease report this error to ", 0),
              0u);
  }
  P cc;
  cc.m_technique = 5;
  // For technique 5 the index is read on the charge scale, where 10 stands for 1e-6. Index 12
  // stands for 1e-8 in the snap test, so the scale falls one decade per step.
  cc.m_sensitivity = 10;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  ASSERT_EQ(cc.EditParameters(), 1);
  EXPECT_EQ(cc.m_sensitivityValue, 1e-6f);
}

TEST(CParam32B, TwoChannelTpaShowsTheTenDecades) {
  platform::ScopedHeadlessHost host;
  P r;
  r.m_technique = 19;
  r.m_secondChannel = 1;
  r.m_sensitivity2 = 3;
  host->dialogScripts.push_back([](Dialog& d) {
    // Second sensitivity index 3 is three decades below the 1e-3 of index 0, hence 1e-6. The text
    // must match exactly, including the three-digit exponent. The check sits in the script because
    // the list can only be read while the dialog is open.
    EXPECT_EQ(d.GetText(510), "1.e-006");
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(r.EditParameters(), 0);
}

TEST(CParam32B, Warnings) {
  // Each row gives the technique, the setup, the boxes expected in order, and a check of the
  // record afterwards. An empty list means the record is corrected silently, as in the SECM grid
  // row, where the increment goes from 1 to 8.
  recordtest::CheckWarnings<P>({
      {"CV: three boxes", 0,
       [](P& r) { r.m_e2Scan = 1; r.m_scanRate = 50; r.m_swapElectrodes = 1; r.m_auxRecording = 1; },
       {"Maximum 20 V/s for two channel measurement.", "Scan rate must be less than 0.25V/s for electrode swap.",
        "No auxiliary channel when two current channels are turned on."},
       [](const P& r) {
         // One pass applies all three corrections. The rate is cut from 50 to 20, which is still
         // far above the 0.25 V/s allowed for electrode swap, so the swap is cleared as well. The
         // LSV row, with no second current channel, keeps its auxiliary channel.
         EXPECT_EQ(r.m_scanRate, 20.0f);
         EXPECT_EQ(r.m_swapElectrodes, 0);
         EXPECT_EQ(r.m_auxRecording, 0);
       }},
      {"LSV single-channel swap", 1, [](P& r) { r.m_scanRate = 0.5f; r.m_swapElectrodes = 1; r.m_auxRecording = 1; },
       {"Scan rate must be less than 0.25V/s for electrode swap."}, [](const P& r) { EXPECT_EQ(r.m_auxRecording, 1); }},
      {"SECM grid", 23, [](P& r) { r.m_xDistance = 1000; r.m_yDistance = 3000; r.m_incrDistance = 1; }, {},
       [](const P& r) { EXPECT_EQ(r.m_incrDistance, 8.0f); }},
      {"SECM both zero", 23, [](P& r) { r.m_incrDistance = 1; },
       {"Minimum 2 points needed for X direction.\nPlease readjust distance or increment.",
        "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
       [](const P&) {}},
      {"SECM potentiometry", 23,
       [](P& r) { Probe(r); r.m_probeMode = 1; r.m_e2On = 1; },
       {"No 2nd channel available for potentiometric mode."},
       [](const P& r) {
         // With flags of 0 or 1, a zero sum shows that both second channel switches are off. The
         // setup turned on just one of them.
         EXPECT_EQ(r.m_e2On + r.m_i2On, 0);
         EXPECT_EQ(r.m_highResAdc, 1);
       }},
      {"PSC constant current", 25, [](P& r) { r.m_xDistance = 5; r.m_probeMode = 2; r.m_i2On = 1; },
       {"No 2nd channel available for constant current mode."}, [](const P& r) { EXPECT_EQ(r.m_i2On, 0); }},
      {"PSC Z with constant current", 25, [](P& r) { r.m_scanDirection = 2; r.m_probeMode = 2; r.m_i2On = 1; },
       {"Distance can not be zero.\nPlease readjust distance.",
        "No constant current mode for Z scan. Automatically changed to Amperometric mode."},
       [](const P& r) {
         // The zero distance is replaced by 1. The Z scan then forces probe mode 0, and since
         // constant current mode is gone, the second channel stays on and its warning does not
         // appear. The row before, without the Z scan, loses the channel.
         EXPECT_EQ(r.m_xDistance, 1.0f);
         EXPECT_EQ(r.m_probeMode, 0);
         EXPECT_EQ(r.m_i2On, 1);
       }},
  });
  platform::ScopedHeadlessHost host;
  P r;
  // A number without a text still opens a box, with empty text, so both calls count.
  r.ShowReadjustWarning(0);
  r.ShowReadjustWarning(7);
  ASSERT_EQ(host->boxes.size(), 2u);
  EXPECT_EQ(host->boxes[0].spec.text, "");
  EXPECT_EQ(host->boxes[1].spec.text, "No electrodes swap if auxiliary channel is turned on.");
}

TEST(CParam32B, Rules) {
  // Some rows show a value derived from another. A DPV sampling width of 0.03 is cut to a third of
  // the 0.05 pulse width, and a pulse width equal to the 0.1 period is cut to half of it.
  // EXPECT_FLOAT_EQ allows for the rounding error of such arithmetic, while EXPECT_EQ demands the
  // exact constant.
  recordtest::CheckRules<P>({
      {"quiet 0.09", 8, [](P& r) { r.m_quietTime = 0.09f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_quietTime, 0.1f); }},
      {"potential 0.1235", 8, [](P& r) { r.m_initE = 0.1235f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_initE, 0.123f); }},
      {"CV interval 0.00021", 0, [](P& r) { r.m_sampleInterval = 0.00021f; },
       [](const P& r) { EXPECT_EQ(r.m_sampleInterval, 0.0005f); }},
      {"CA 0.00347", 4, [](P& r) { r.m_pulseWidth = 0.00347f; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.003f); }},
      {"DPV sampling width", 6, [](P& r) { r.m_pulseWidth = 0.05f; r.m_pulsePeriod = 0.2f; r.m_samplingWidth = 0.03f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_samplingWidth, 0.05f / 3); }},
      {"DPV period", 6, [](P& r) { r.m_pulseWidth = 0.1f; r.m_pulsePeriod = 0.1f; },
       [](const P& r) { EXPECT_FLOAT_EQ(r.m_pulseWidth, 0.05f); }},
      {"i-t 50 s", 11, [](P& r) { r.m_sampleInterval = 50; }, [](const P& r) { EXPECT_FLOAT_EQ(r.m_sampleInterval, 40.0f); }},
      {"IMP 995/1005", 14, [](P& r) { r.m_lowFrequency = 995; r.m_highFrequency = 1005; },
       [](const P& r) {
         // Only the lower frequency moves, from 995 to 1000. The upper one keeps 1005 and so still
         // lies above it.
         EXPECT_EQ(r.m_lowFrequency, 1000.0f);
         EXPECT_EQ(r.m_highFrequency, 1005.0f);
       }},
      {"IMPT 100 Hz", 17, [](P& r) { r.m_frequency = 100; r.m_sampleInterval = 2; r.m_runTime = 30; },
       [](const P& r) {
         // At 100 Hz the interval rises from 2 to 5, and the run time of 30 then rises to 50, ten
         // of the new intervals.
         EXPECT_EQ(r.m_sampleInterval, 5.0f);
         EXPECT_EQ(r.m_runTime, 50.0f);
       }},
      {"IMPT 1 Hz", 17, [](P& r) { r.m_frequency = 1; r.m_sampleInterval = 2; },
       [](const P& r) {
         // The lower frequency needs a longer interval, 10 instead of 5. The run time of 400,
         // which this case does not set, already exceeds ten intervals and stays.
         EXPECT_EQ(r.m_sampleInterval, 10.0f);
         EXPECT_EQ(r.m_runTime, 400.0f);
       }},
      {"TPA polarity", 19, [](P& r) { r.m_incrE = 0.01f; r.m_finalE = -0.1f; r.m_stepE[2] = 0.2f; },
       [](const P& r) { EXPECT_EQ(r.m_initPolarity, 0.0f); }},
      {"step table not rounded", 29, [](P& r) { r.m_stepE[0] = 0.1234f; },
       [](const P& r) { EXPECT_EQ(r.m_stepE[0], 0.1234f); }},
  });
}

TEST(CParam32B, Snaps) {
  // The switch between decades lies just above 5e-4: 6e-4 goes up to 1e-3 with index 0, 5e-4 goes
  // down to 1e-4 with index 1. 1e-13 is below the scale and keeps both value and index. The last
  // row uses technique 5, where 0.5 ends as 1e-8 at index 12.
  recordtest::CheckSnaps<P>({{0, 4, 6e-4f, 1e-3f, 0},
                             {0, 4, 5e-4f, 1e-4f, 1},
                             {0, 4, 2e-9f, 1e-9f, 6},
                             {0, 4, 1e-13f, 1e-13f, 4},
                             {5, 12, 0.5f, 1e-8f, 12}});
  // The second sensitivity stays on the decades of technique 0 even under technique 5: 2e-9
  // becomes 1e-9 with index 6, the same pair as in the list above.
  recordtest::CheckSecondSnaps<P>({{5, 12, 2e-9f, 1e-9f, 6}});
}

}  // namespace
