// CParam53: the generic table pass, the CV interval rules, the hold-time warning, the count
// biases and the snaps with the chronocoulometry preset.
#include <gtest/gtest.h>

#include "series/param53.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// Builds the shared table pass from the CParam53 table and an accessor. The accessor returns a
// reference, not a copy, so the pass can write the technique into each record it edits.
recordtest::TablePass<CParam53> Pass() {
  return {CParam53Table(), [](CParam53& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam53, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam53, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam53, EachTechniqueOpensItsDialog) {
  Pass().OpensEach({{0, "CCv53"}, {1, "CLsv53"}, {11, "CIt53"}, {26, "COcpt53"}, {43, "CCp53"}});
}

TEST(CParam53, SampleIntervals) {
  struct Case {
    int technique;
    float rate, interval, out;
  };
  const Case cases[] = {
      {0, 0.005f, 0.0003f, 0.001f},   // raised to the distance of 0.2 s
      {0, 0.001f, 0.0003f, 0.0005f},  // kept by the CV step, then up the ladder
      {0, 0.005f, 0.0015f, 0.001f},   // near-grid: the half goes down
      {1, 0.005f, 0.00011f, 0.0002f},
      {1, 0.005f, 5e-7f, 5e-7f},
  };
  for (const Case& c : cases) {
    CParam53 r;
    r.TechniqueIndex = c.technique;
    r.ScanRate = c.rate;
    r.SampleInterval = c.interval;
    r.ReadjustParameters();
    EXPECT_FLOAT_EQ(r.SampleInterval, c.out) << c.technique << " " << c.interval;
  }
}

TEST(CParam53, CvFinalPotentialOnTheSegmentsAlone) {
  CParam53 off;  // Enable Final E clear: FinalE and the segments untouched
  off.HighE = 0.5f;
  off.LowE = -0.5f;
  off.FinalE = 0.9f;
  off.ReadjustParameters();
  EXPECT_FLOAT_EQ(off.FinalE, 0.9f);
  EXPECT_EQ(off.SweepSegments, 2.0f);

  // The last of two segments would start at LowE, where FinalE already lies, so it is dropped. The
  // count falls to 1, and with a single segment the option is cleared too.
  CParam53 on = off;
  on.EnableFinalE = 1;
  on.FinalE = -0.5f;
  on.ReadjustParameters();
  EXPECT_EQ(on.SweepSegments, 1.0f);
  EXPECT_EQ(on.EnableFinalE, 0);

  // With one segment from the start, the option is cleared and FinalE is not clamped: 0.9 stays
  // although HighE is 0.5.
  CParam53 one = off;
  one.EnableFinalE = 1;
  one.SweepSegments = 1;
  one.ReadjustParameters();
  EXPECT_EQ(one.EnableFinalE, 0);
  EXPECT_FLOAT_EQ(one.FinalE, 0.9f);
}

TEST(CParam53, SegmentCountsReachTheirDialogsWithTheirBiases) {
  for (auto [technique, shown] : {std::pair{0, 3}, std::pair{43, 2}}) {
    platform::ScopedHeadlessHost host;
    CParam53 r;
    r.TechniqueIndex = technique;
    // 2.995 separates the two conversions: technique 0 adds enough before truncating to show 3,
    // technique 43 shows 2. Cancel must then leave the unrounded 2.995 in the record.
    r.SweepSegments = 2.995f;
    host->dialogScripts.push_back([shown](Dialog& d) {
      EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_segments, shown);
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(r.EditParameters(), 0);
    EXPECT_EQ(r.SweepSegments, 2.995f);
  }
}

// The swap of HighE and LowE happens under both priorities; only time priority zeroes the hold in
// StepTime[2] and raises the box.
TEST(CParam53, HoldTimesWithTimePriority) {
  for (int priority : {1, 0}) {
    platform::ScopedHeadlessHost host;
    CParam53 r;
    r.TechniqueIndex = 43;
    r.CurrentSwitchingPriority = priority;
    r.StepTime[2] = 5;
    r.StepTime[3] = 0;
    r.HighE = -1;
    r.LowE = 1;
    r.ReadjustParameters();
    EXPECT_EQ(r.HighE, 1.0f);
    EXPECT_EQ(r.LowE, -1.0f);
    EXPECT_EQ(r.StepTime[2], priority ? 0.0f : 5.0f);
    if (priority) {
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->boxes[0].spec.text, "No potential hold if polarity change is time priority.");
    } else {
      EXPECT_TRUE(host->boxes.empty());
    }
  }
}

// The typed 50 reaches SampleInterval unchanged, but TimeSampleInterval ends at 40, a tenth of the
// 400 typed into the other control.
TEST(CParam53, ItIntervalIntoBothFields) {
  platform::ScopedHeadlessHost host;
  CParam53 r;
  r.TechniqueIndex = 11;
  host->dialogScripts.push_back([](Dialog& d) {
    d.SetText(158, "400");
    d.SetText(138, "50");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_FLOAT_EQ(r.TimeSampleInterval, 40.0f);
  EXPECT_EQ(r.SampleInterval, 50.0f);
  EXPECT_EQ(r.Sensitivity, 1e-6f);  // no index conversion
}

TEST(CParam53, Snaps) {
  // A row reads technique, starting index, value in, value out, index out. Technique 5 with index
  // 13 takes the preset 1e-7 and keeps its index; 1e-13 is below the scale and changes nothing.
  recordtest::CheckSnapsOf<CParam53>(
      {{0, 4, 2e-6f, 1e-5f, 4}, {0, 4, 1.0005e-6f, 1e-6f, 5}, {5, 13, 3e-3f, 1e-7f, 13}, {0, 4, 1e-13f, 1e-13f, 4}},
      &CParam53::TechniqueIndex, &CParam53::SensitivityIndex, &CParam53::Sensitivity, &CParam53::SnapSensitivity);
  // No preset for the second pair.
  recordtest::CheckSnapsOf<CParam53>({{5, 13, 3e-3f, 1e-2f, 1}}, &CParam53::TechniqueIndex,
                                     &CParam53::Electrode2SensitivityIndex, &CParam53::Electrode2Sensitivity,
                                     &CParam53::SnapSecondSensitivity);
}

}  // namespace
