// The per-technique traits table: the general row for indexes no technique has, and the
// defaults that follow the line frequency.
#include <gtest/gtest.h>

#include <cmath>

#include "base/techtraits.h"

TEST(TechniqueTraits, IndexesOutsideTheListGetTheGeneralRow) {
  for (int t : {-1, int{kTechniqueCount}, 1000}) {
    const TechniqueTraits& r = Traits(t);
    EXPECT_TRUE(r.defaults.empty()) << t;
    EXPECT_EQ(r.captions, ColumnCaptions::kPotentialCurrent) << t;
    EXPECT_EQ(r.axisTitles, AxisTitles::kPotentialCurrent) << t;
    EXPECT_EQ(r.panelTitles, PanelTitles::kNone) << t;
    EXPECT_TRUE(r.parameterLines.empty()) << t;
    EXPECT_EQ(r.listingRows, ListingRows::kPotentialSeries) << t;
    EXPECT_EQ(r.plotPrep, PlotPrep::kChannels) << t;
    EXPECT_EQ(r.results.family, Results::kPeaks) << t;
  }
  for (int t = 0; t < kTechniqueCount; ++t) EXPECT_EQ(Traits(t).technique, t);
}

// A default that differs between 50 and 60 Hz lines is the same whole number of line cycles at both.
TEST(TechniqueTraits, LineFrequencyDefaultsAreWholeLineCycles) {
  int found = 0;
  for (int t = 0; t < kTechniqueCount; ++t)
    for (const ParamDefault& d : Traits(t).defaults) {
      if (d.value == d.valueAt60Hz) continue;
      ++found;
      const float cycles50 = d.value * 50, cycles60 = d.valueAt60Hz * 60;
      EXPECT_NEAR(cycles50, std::round(cycles50), 1e-4) << t;
      EXPECT_NEAR(cycles50, cycles60, 1e-4) << t;
    }
  EXPECT_EQ(found, 3);  // the pulse widths of DPV, NPV and DNPV
}
