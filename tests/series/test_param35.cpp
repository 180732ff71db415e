// CParam35: the generic table pass, the channel count and the multichannel limits.
#include <gtest/gtest.h>

#include "series/param35.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

recordtest::TablePass<CParam35> Pass() {
  // The explicit reference return lets the pass write the technique into the record. A deduced
  // return type would yield a copy.
  return {CParam35Table(), [](CParam35& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam35, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam35, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam35, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv35"},  {1, "CLsv35"},  {4, "CCa35"},  {5, "CCc35"},   {6, "CDpv35"},
                    {7, "CNpv35"}, {8, "CSwv35"},  {11, "CIt35"}, {18, "CDpa35"}, {19, "CTpa35"},
                    {26, "COcpt23"}, {27, "CSsf35"}, {29, "CStep35"}});
}

// A record with `channels` channels selected (E1 and electrodes 2 ..).
CParam35 WithChannels(int technique, int channels) {
  CParam35 r;
  r.TechniqueIndex = technique;
  // E1 is the first channel, so one electrode fewer than the requested count is switched on. A
  // count of 1 switches on none, and 8 fills entries 0 to 6.
  for (int k = 0; k + 1 < channels; ++k) r.ElectrodeOn[k] = 1;
  return r;
}

TEST(CParam35, NoChannelSelectedSelectsE1AndWarns) {
  platform::ScopedHeadlessHost host;
  CParam35 r;
  // With E1 off and no electrode chosen the record has no channel at all. The correction turns E1
  // back on, and the single channel it leaves is not subject to the rate limits below.
  r.E1On = 0;
  r.ScanRate = 3.0f;
  r.ReadjustParameters();
  EXPECT_EQ(r.E1On, 1);
  EXPECT_EQ(r.ScanRate, 3.0f);  // one channel: no limit
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "At least one channel needs to be selected.");
}

TEST(CParam35, MultichannelLimits) {
  struct Case {
    const char* what;
    int technique, channels, mode;
    float rate, interval;
    float rateOut, intervalOut;
    const char* warning;  // nullptr: none
  };
  const char* kRate = "Scan rate readjusted for multichannal measurements.";
  const char* kInterval = "Sampling interval readjusted for multichannal measurements.";
  // The value that triggers a correction is not the value it sets: with two channels 2.5 passes,
  // while 3.0 is cut to 2.4. Each further channel lowers the limit, down to 0.6 for eight.
  // Sequential mode, ScanMode 1, skips the limit. For i-t, six and seven channels share the
  // interval 0.0015.
  const Case cases[] = {
      {"CV 2 ch 3.0", 0, 2, 0, 3.0f, 0.001f, 2.4f, 0.001f, kRate},
      {"CV 2 ch 2.5", 0, 2, 0, 2.5f, 0.001f, 2.5f, 0.001f, nullptr},
      {"CV sequential", 0, 2, 1, 3.0f, 0.001f, 3.0f, 0.001f, nullptr},
      {"CV 3 ch", 0, 3, 0, 10, 0.001f, 1.6f, 0.001f, kRate},
      {"CV 4 ch", 0, 4, 0, 10, 0.001f, 1.2f, 0.001f, kRate},
      {"CV 5 ch", 0, 5, 0, 10, 0.001f, 0.9f, 0.001f, kRate},
      {"CV 6 ch", 0, 6, 0, 10, 0.001f, 0.8f, 0.001f, kRate},
      {"CV 7 ch", 0, 7, 0, 10, 0.001f, 0.7f, 0.001f, kRate},
      {"CV 8 ch", 0, 8, 0, 10, 0.001f, 0.6f, 0.001f, kRate},
      {"CA 8 ch", 4, 8, 0, 0.1f, 0.001f, 0.1f, 0.002f, kInterval},
      {"CA 5 ch", 4, 5, 0, 0.1f, 0.001f, 0.1f, 0.001f, nullptr},
      {"CC 2 ch", 5, 2, 0, 0.1f, 1e-5f, 0.1f, 0.0005f, kInterval},
      {"i-t 3 ch", 11, 3, 0, 0.1f, 1e-5f, 0.1f, 0.001f, kInterval},
      {"i-t 6 ch", 11, 6, 0, 0.1f, 1e-5f, 0.1f, 0.0015f, kInterval},
      {"i-t 7 ch", 11, 7, 0, 0.1f, 1e-5f, 0.1f, 0.0015f, kInterval},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedHeadlessHost host;
    CParam35 r = WithChannels(c.technique, c.channels);
    r.ScanMode = c.mode;
    r.ScanRate = c.rate;
    r.SampleInterval = c.interval;
    r.ReadjustParameters();
    EXPECT_FLOAT_EQ(r.ScanRate, c.rateOut);
    EXPECT_FLOAT_EQ(r.SampleInterval, c.intervalOut);
    // A warning must be the only box shown. A null pointer in the table demands that no box
    // appears, so a limit that acts without need fails the case even if the numbers match.
    if (c.warning) {
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->boxes[0].spec.text, c.warning);
    } else {
      EXPECT_TRUE(host->boxes.empty());
    }
  }
}

TEST(CParam35, AScanBoxAloneSelectsItsElectrode) {
  platform::ScopedHeadlessHost host;
  CParam35 r;
  // Entry 3 of ElectrodeOn is left alone. The scan box by itself makes a second channel, and the
  // rate of 3.0 falls to the two-channel limit of 2.4.
  r.ElectrodeScan[3] = 1;
  r.ScanRate = 3.0f;
  r.ReadjustParameters();
  EXPECT_FLOAT_EQ(r.ScanRate, 2.4f);
}

TEST(CParam35, LimitsAfterOk) {
  platform::ScopedHeadlessHost host;
  CParam35 r;
  r.TechniqueIndex = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(137, "100");  // the LSV dialog takes up to 500 V/s
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  // The dialog accepts 100, and the limit is applied after OK, so the record ends at 10.
  EXPECT_EQ(r.ScanRate, 10.0f);
  // The CA and CC clamps, on values below what their dialogs take.
  for (const auto& row : CParam35Table().rows) {
    if (row.techniques[0] != 4 && row.techniques[0] != 5) continue;
    CParam35 c;
    c.SampleInterval = 1e-5f;
    c.PulseWidth = 0.0001f;
    c.SweepSegments = 3;
    // Calling the row's after step directly bypasses the dialog's range checks. The interval rises
    // to 2e-5 for both techniques, while the smallest pulse width is 0.0002 for technique 4 and
    // 0.001 for technique 5. The three segments are also copied into the cycle count.
    row.after(c);
    EXPECT_EQ(c.SampleInterval, 2e-5f);
    EXPECT_EQ(c.PulseWidth, row.techniques[0] == 4 ? 0.0002f : 0.001f);
    EXPECT_EQ(c.NoOfCycles, 3.0f);
  }
}

TEST(CParam35, ItScalesAreShownMinusOne) {
  platform::ScopedHeadlessHost host;
  CParam35 r;
  r.TechniqueIndex = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    // The record counts from 1 and the list from 0. Selection 2 therefore shows a stored 3, and
    // choosing 0 stores 1.
    EXPECT_EQ(d.GetSel(377), 2);
    d.SetSel(377, 0);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.ScalesDuringRun, 1);
}

TEST(CParam35, StaircaseWithoutDialog) {
  platform::ScopedHeadlessHost host;
  CParam35 r;
  // Technique 2 has no dialog, yet EditParameters still applies the corrections and returns 1.
  r.TechniqueIndex = 2;
  r.SamplingWidth = 0.19995f;
  r.InitE = 0.3f;
  r.FinalE = -0.1f;
  EXPECT_EQ(r.EditParameters(), 1);
  EXPECT_TRUE(host->dialogsOpened.empty());
  // The sampling width drops to 0.1 although 0.19995 is almost 0.2. The window comes from the two
  // potentials: the larger becomes HighE and the smaller LowE.
  EXPECT_EQ(r.SamplingWidth, 0.1f);
  EXPECT_EQ(r.HighE, 0.3f);
  EXPECT_EQ(r.LowE, -0.1f);
}

TEST(CParam35, PotentialTableRoundingStopsAtElectrode6) {
  CParam35 r;
  for (float& p : r.PotentialTable) p = 0.1234f;
  r.ReadjustParameters();
  // Entry 5 is cut to three decimals, and entries 6 and 7 must keep their fourth. The exact
  // comparison on those two would show even a tiny change.
  EXPECT_FLOAT_EQ(r.PotentialTable[5], 0.123f);
  EXPECT_EQ(r.PotentialTable[6], 0.1234f);
  EXPECT_EQ(r.PotentialTable[7], 0.1234f);
}

TEST(CParam35, SnapsAndConversionPerChannel) {
  CParam35 r;
  r.Sensitivity[3] = 3e-7f;
  r.SnapSensitivity4();
  EXPECT_EQ(r.Sensitivity[3], 1e-7f);
  EXPECT_EQ(r.SensitivityIndex[3], 4);
  // 2e-10 is below what the snap handles, so the value stays as set and the index keeps the 4 left
  // by the first snap.
  r.Sensitivity[3] = 2e-10f;
  r.SnapSensitivity4();
  EXPECT_EQ(r.Sensitivity[3], 2e-10f);
  EXPECT_EQ(r.SensitivityIndex[3], 4);
  // SnapSensitivity4 works on entry 3 alone, so the first channel keeps its starting value.
  EXPECT_EQ(r.Sensitivity[0], 1e-6f);

  platform::ScopedHeadlessHost host;
  CParam35 s;
  s.TechniqueIndex = 40;
  // EditParameters turns each index into a value. Index 6 gives 1e-9, and index 3 gives 1e-6, one
  // decade per step. Index 7 lies past the end and leaves the starting 1e-6, not 1e-10.
  s.SensitivityIndex[0] = 7;
  s.SensitivityIndex[1] = 6;
  s.EditParameters();
  EXPECT_EQ(s.Sensitivity[0], 1e-6f);
  EXPECT_EQ(s.Sensitivity[1], 1e-9f);
  EXPECT_EQ(s.Sensitivity[2], 1e-6f);  // index 3
}

}  // namespace
