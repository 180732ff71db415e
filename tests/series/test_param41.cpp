// CParam41: the generic table pass, the model 4102 variants, the pulse-spacing rule and the snaps.
#include <gtest/gtest.h>

#include "series/param41.h"
#include "series/paramrecord.h"
#include "series/record_fixture.h"

namespace {

using platform::Dialog;

// TechniqueIndex is handed out by reference so that the pass can choose the technique on its own
// records.
recordtest::TablePass<CParam41> Pass() {
  return {CParam41Table(), [](CParam41& r) -> std::int32_t& { return r.TechniqueIndex; }};
}

TEST(CParam41, TableMembersBelongToTheirDialogs) { Pass().MembersBelongToTheirDialogs(); }
TEST(CParam41, TableValuesGoInAndComeBack) { Pass().ValuesGoInAndComeBack(); }

TEST(CParam41, EachTechniqueOpensTheDialogOfItsVariant) {
  // These five open the same dialog whatever SecondChannel holds; the eight in each list below
  // depend on it.
  const std::vector<std::pair<int, const char*>> common = {
      {5, "CCc41"}, {18, "CDpa41"}, {19, "CTpa41"}, {20, "CDdpa41"}, {26, "COcpt41"}};
  auto one = common, two = common;
  const std::pair<int, const char*> first[] = {{0, "CCv41"},  {1, "CLsv41"}, {4, "CCa41"}, {6, "CDpv41"},
                                               {7, "CNpv41"}, {8, "CSwv41"}, {11, "CIt41"}, {22, "CDnpv41"}};
  const std::pair<int, const char*> second[] = {{0, "CCv4102"},  {1, "CLsv4102"}, {4, "CCa4102"},
                                                {6, "CDpv4102"}, {7, "CNpv4102"}, {8, "CSwv4102"},
                                                {11, "CIt4102"}, {22, "CDnpv4102"}};
  one.insert(one.end(), std::begin(first), std::end(first));
  two.insert(two.end(), std::begin(second), std::end(second));
  Pass().OpensEach(one);
  Pass().OpensEach(two, [](CParam41& r) { r.SecondChannel = 1; });
  // The value -1 must select the same dialogs as 1, so the variant hangs on SecondChannel being
  // nonzero, not on its sign.
  Pass().OpensEach(two, [](CParam41& r) { r.SecondChannel = -1; });
}

TEST(CParam41, CountsAndScalesThroughTheDialog) {
  platform::ScopedHeadlessHost host;
  CParam41 r;
  // The record holds the count as a float and the dialog as a whole number. The fraction is cut,
  // not rounded, so 2.9 shows as 2.
  r.SweepSegments = 2.9f;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_segments, 2);
    d.SetText(128, "3");
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.SweepSegments, 3.0f);
  EXPECT_EQ(r.NoOfCycles, 3.0f);

  r.TechniqueIndex = 11;
  // The stored value is one more than the list position. 0 therefore opens with nothing selected
  // (-1), and choosing position 1 stores 2.
  r.ScalesDuringRun = 0;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(dynamic_cast<CTechniqueDialog&>(d).m_scalesDuringRun, -1);
    d.SetSel(377, 1);
    recordtest::AcceptValid(d);
  });
  ASSERT_EQ(r.EditParameters(), 1);
  EXPECT_EQ(r.ScalesDuringRun, 2);
  EXPECT_EQ(r.SecondSampleInterval, r.SampleInterval);
}

TEST(CParam41, ConversionCoversTenIndices) {
  platform::ScopedHeadlessHost host;
  // Index 9 is the last of the ten that convert, and gives 1e-12. Index 12 lies outside them and
  // ends at 1e-6. Electrode 2 has its own index, so its 1e-7 is the same in both passes.
  for (auto [index, out] : {std::pair{12, 1e-6f}, std::pair{9, 1e-12f}}) {
    CParam41 r;
    r.TechniqueIndex = 26;
    r.SensitivityIndex = index;
    host->dialogScripts.push_back(recordtest::AcceptValid);
    ASSERT_EQ(r.EditParameters(), 1);
    EXPECT_EQ(r.Sensitivity, out);
    EXPECT_EQ(r.Electrode2Sensitivity, 1e-7f);
  }
}

TEST(CParam41, WindowAndPulseSpacing) {
  CParam41 cv;
  // The start potential lies above the window, so HighE is widened to 0.5. The scan then starts at
  // the top and can only go down, which turns the polarity to 0.
  cv.InitE = 0.5f;
  cv.HighE = 0.2f;
  cv.LowE = -0.2f;
  cv.InitialScanPolarity = 1;
  cv.ReadjustParameters();
  EXPECT_EQ(cv.HighE, 0.5f);
  EXPECT_EQ(cv.InitialScanPolarity, 0.0f);

  struct Case {
    float pw, sw, pp, swOut, ppOut;
  };
  // The period must be at least twice the pulse width, so 0.15 becomes 2 * 0.1 = 0.2. A sampling
  // width of 0.08 fits within the pulse and stays; one as long as the pulse is halved to 0.05.
  for (const Case& c : {Case{0.1f, 0.08f, 0.15f, 0.08f, 0.2f}, Case{0.1f, 0.1f, 0.15f, 0.05f, 0.2f}}) {
    CParam41 r;
    r.TechniqueIndex = 6;
    r.PulseWidth = c.pw;
    r.SamplingWidth = c.sw;
    r.PulsePeriod = c.pp;
    r.ReadjustParameters();
    EXPECT_FLOAT_EQ(r.PulseWidth, c.pw);
    EXPECT_FLOAT_EQ(r.SamplingWidth, c.swOut);
    EXPECT_FLOAT_EQ(r.PulsePeriod, c.ppOut);
  }
}

TEST(CParam41, Snaps) {
  struct Case {
    float in, out;
    std::int32_t index;
  };
  for (const Case& c : {Case{2e-7f, 1e-7f, 4}, Case{6e-7f, 1e-6f, 3}, Case{5e-13f, 5e-13f, 4}}) {
    CParam41 r;
    // Both electrodes get the same input, which holds the two snaps to the same rungs. 2e-7 goes
    // down to 1e-7 and 6e-7 up to 1e-6, while 5e-13 is left alone and the index stays at 4.
    r.Sensitivity = r.Electrode2Sensitivity = c.in;
    r.SnapSensitivity();
    r.SnapSecondSensitivity();
    EXPECT_EQ(r.Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.SensitivityIndex, c.index) << c.in;
    EXPECT_EQ(r.Electrode2Sensitivity, c.out) << c.in;
    EXPECT_EQ(r.Electrode2SensitivityIndex, c.index) << c.in;
  }
}

}  // namespace
