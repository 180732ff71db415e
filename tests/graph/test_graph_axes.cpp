// Tick choice, label factors and number formats of the plot axes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/settings.h"
#include "base/techname.h"
#include "graph/graphdraw.h"

using platform::RecordingContext;

namespace {

// Resets the settings on entry, so that a test starts from the defaults whatever ran before it,
// and again on scope exit. The destructor also runs when an ASSERT leaves the test early, so
// values written to globals such as g_xAxisNotation do not leak into the next test.
struct SettingsGuard {
  SettingsGuard() { ResetAllSettings(); }
  ~SettingsGuard() { ResetAllSettings(); }
};

// Picks recorded texts by exact equality of the alignment flags, in the order they were drawn. The
// alignment is what tells the groups apart: X labels and the X title are centre|top, Y labels
// right|top. A change of alignment in the drawing code would show up here as an empty list.
std::vector<std::string> TextsWithAlign(const RecordingContext& dc, unsigned align) {
  std::vector<std::string> out;
  for (const auto& op : dc.Ops())
    if (op.kind == platform::DrawOp::Kind::Text && op.align == align) out.push_back(op.text);
  return out;
}

}  // namespace

// In most rows the count is the range over the step, rounded up: 1.2 / 0.2 gives 6, while 1.21 /
// 0.2 = 6.05 gives 7. The first and last rows do not follow that, so the count cannot simply be
// recomputed from the step.
TEST(GraphAxes, ChooseTickStepBands) {
  struct Case {
    float r, step;
    int n;
  } cases[] = {{0.5f, 0.1f, 10}, {1.0f, 0.1f, 10}, {1.1f, 0.2f, 6},  {1.2f, 0.2f, 6},   {1.21f, 0.2f, 7},
               {2.0f, 0.2f, 10}, {2.05f, 0.3f, 7}, {2.5f, 0.3f, 9},  {3.3f, 0.4f, 9},   {4.2f, 0.5f, 9},
               {7.0f, 1, 7},     {12.0f, 1, 12},   {15.0f, 2, 8},    {25.0f, 3, 9},     {33.0f, 4, 9},
               {40.0f, 5, 8},    {100.0f, 10, 10}, {150.0f, 20, 8},  {250.0f, 30, 9},   {320.0f, 40, 8},
               {400.0f, 50, 8},  {1000.0f, 100, 10}, {1500.0f, 200, 8}, {2500.0f, 300, 7}};
  CGraphDraw g;
  for (const auto& c : cases) {
    // The call has two results: the count is returned and the step is left in m_fTickStep. One
    // object serves all the rows, so a step left from the row before must not influence the next.
    int n = g.ChooseTickStep(c.r);
    EXPECT_FLOAT_EQ(g.m_fTickStep, c.step) << "r=" << c.r;
    EXPECT_EQ(n, c.n) << "r=" << c.r;
  }
}

TEST(GraphAxes, CountTicksAndRoundStep) {
  // 0.35 / 0.2 = 1.75 is rounded up to 2.
  EXPECT_EQ(CGraphDraw::CountTicks(0.35f, 0.2f), 2);
  // A zero distance still counts one tick, so callers do not get a count of 0.
  EXPECT_EQ(CGraphDraw::CountTicks(0.0f, 0.2f), 1);
  EXPECT_EQ(CGraphDraw::CountTicks(4.2f, 0.2f), 30);  // 21 -> next member 30
  // The quotient would be 1e9; the count is capped at 2000, which bounds the tick loops.
  EXPECT_EQ(CGraphDraw::CountTicks(1e9f, 1.0f), 2000);
  // Steps are rounded up to two significant digits. The 0.0234 case shows the direction, since
  // rounding to nearest would give 0.023 and not 0.024.
  EXPECT_NEAR(CGraphDraw::RoundStep(6.6665f), 6.7f, 1e-6);
  EXPECT_NEAR(CGraphDraw::RoundStep(2.001f), 2.0f, 1e-6);  // within 0.002: rounded down
  EXPECT_NEAR(CGraphDraw::RoundStep(0.0234f), 0.024f, 1e-8);
}

TEST(GraphAxes, LabelScaleAndPrefix) {
  // The second argument chooses the factors: 0 takes powers of ten, 1 powers of a thousand, so
  // 24e-6 gives 1e-5 or 1e-6. An exact power of ten belongs to the decade below, which is why 1.0
  // gives 0.1.
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(1.0f, 0), 0.1f);
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(2.4e-6f, 0), 1e-6f);
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(24e-6f, 0), 1e-5f);
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(24e-6f, 1), 1e-6f);
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(20000.0f, 1), 1000.0f);
  // Values the scale search cannot work on give 1 instead of looping.
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(0.0f, 0), 1.0f);
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(std::numeric_limits<float>::infinity(), 0), 1.0f);
  EXPECT_FLOAT_EQ(CGraphDraw::GetLabelScale(std::nanf(""), 1), 1.0f);
  // The prefix is the one that leaves a number from 1 up to 1000 in front of it: 5e-4 reads as 500
  // u, 0.5 as 500 m and 1e11 as 100 G. A value of 5 needs none.
  struct P {
    float v;
    const char* prefix;
  } prefixes[] = {{2.4e-6f, "u"}, {5e-4f, "u"}, {0.5f, "m"}, {3e-10f, "p"}, {2e-14f, "f"},
                  {5.0f, ""},     {20000.0f, "k"}, {3e7f, "M"}, {1e11f, "G"}, {5e13f, "T"}};
  for (const auto& p : prefixes) {
    // A new object for each row, so that a prefix left by an earlier row cannot pass for this
    // one's result.
    CGraphDraw g;
    g.SetSiPrefix(p.v, 0);
    EXPECT_EQ(g.m_strPrefix, p.prefix) << p.v;
  }
}

TEST(GraphAxes, NumberFormats) {
  CGraphDraw g;
  // Plain notation holds for 0.05 and 150.7, while 0.0004 and 1000.5 already switch to an
  // exponent. Trailing zeros are dropped, as in 2.0004 giving "2", and the exponent has a sign
  // only when negative or written as e+, without padding zeros.
  struct N {
    float v;
    const char* text;
  } numbers[] = {{0.0004f, "4e-4"}, {12340.0f, "1.234e+4"}, {2.5f, "2.5"},  {2.0004f, "2"},      {150.7f, "151"},
                 {9.9996f, "10."},  {0.0f, "0"},            {-1.2e-5f, "-1.2e-5"}, {1000.5f, "1e+3"}, {0.05f, "0.05"}};
  for (const auto& n : numbers) EXPECT_EQ(g.FormatNumber(n.v), n.text) << n.v;
  // A value that rounds to zero loses its minus sign and its decimals, so no "-0.00" reaches an
  // axis.
  EXPECT_EQ(g.FormatFixed(-0.0001f, 2), "0");
  EXPECT_EQ(g.FormatFixed(0.3f, 1), "0.3");
  // Nine decimals are asked for and seven are written: the count is held to 7.
  EXPECT_EQ(g.FormatFixed(1.25f, 9), "1.2500000");
  EXPECT_EQ(g.FormatFixed(3e38f, 7).size() > 30, true);  // long texts are whole, not cut to a buffer
  // The second argument is the number of digits after the point, kept even when they are zeros
  // (2.50e-3). The exponent is not padded to two digits as printf would do (1e-06).
  EXPECT_EQ(g.FormatExponent(1e-6f, 0), "1e-6");
  EXPECT_EQ(g.FormatExponent(1.234e12f, 3), "1.234e+12");
  EXPECT_EQ(g.FormatExponent(2.5e-3f, 2), "2.50e-3");
}

// One axis drawn on a recording context, with its snapped range, labels and title.
struct AxisCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it
  // must be unique there and hold only letters, digits and underscores.
  const char* name;
  bool xAxis;
  int technique;
  // With 0 the title carries a power of ten ("1e-6A"), with 1 an SI prefix ("uA").
  int notation;
  float from, to;
  // 0 leaves the step to the axis; another value fixes the number of divisions.
  int divisions;
  float wantMin, wantMax;
  // In drawing order: left to right for X, from the top value down for Y.
  std::vector<std::string> labels;
  std::string title;
};

class AxisTable : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisTable, SnapsLabelsAndTitles) {
  SettingsGuard guard;
  const AxisCase& c = GetParam();
  // A wide window's frame, where the screen's full font scale holds and every label fits.
  RecordingContext dc({2000, 1000});
  dc.SetLogicalFrame(10000, 10000, {0, 0, 2000, 1000});
  CGraphDraw g;
  g.m_nTechnique = c.technique;
  // Fills the title and unit members from the technique, so the technique has to be set before it,
  // and the axis drawing that completes the title comes after it.
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  if (c.xAxis) {
    g_xAxisNotation = c.notation;
    g.m_nXDivisions = c.divisions;
    g.m_fXMin = c.from;
    g.m_fXMax = c.to;
    g.DrawXAxis(dc);
    // The tolerance is a fraction of the span, because the same check serves volts and microamps;
    // a fixed 1e-5 would accept anything on a 2.4e-6 axis.
    EXPECT_NEAR(g.m_fXMin, c.wantMin, std::fabs(c.wantMax - c.wantMin) * 1e-5);
    EXPECT_NEAR(g.m_fXMax, c.wantMax, std::fabs(c.wantMax - c.wantMin) * 1e-5);
    // The title shares the labels' alignment and is drawn after them, so it is expected as the
    // last text.
    EXPECT_EQ(TextsWithAlign(dc, platform::kAlignCenter | platform::kAlignTop),
              [&] { auto v = c.labels; v.push_back(c.title); return v; }());
  } else {
    g_yAxisNotation = c.notation;
    g.m_nYDivisions = c.divisions;
    g.m_fYMin = c.from;
    g.m_fYMax = c.to;
    g.DrawXAxis(dc);
    // Throws away what the X axis recorded, so that the texts collected below come from the Y axis
    // alone.
    dc.Clear();
    g.DrawYAxis(dc);
    EXPECT_NEAR(g.m_fYMin, c.wantMin, std::fabs(c.wantMax - c.wantMin) * 1e-5);
    EXPECT_NEAR(g.m_fYMax, c.wantMax, std::fabs(c.wantMax - c.wantMin) * 1e-5);
    EXPECT_EQ(TextsWithAlign(dc, platform::kAlignRight | platform::kAlignTop), c.labels);
    // The Y title is not among the right-aligned texts. It is read from the member, which by now
    // holds the finished text with factor and unit.
    EXPECT_EQ(g.m_strYTitle, c.title);
  }
  g.DeletePensAndFonts(dc);
}

// For CvPotential the span 1.55 takes step 0.2, so -0.35 moves out to -0.4 while 1.2 already lies
// on a tick: nine labels. A time of 20000 is divided by 1e+4 and labelled 0 to 2.0, but 100 to 105
// V keeps its plain values. NegativeRange extends -0.1e-6 up to 0, the next multiple of 0.3e-6.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisTable,
    ::testing::Values(
        AxisCase{"CvPotential", true, 0, 0, -0.35f, 1.2f, 0, -0.4f, 1.2f,
                 {"-0.4", "-0.2", "0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2"}, "Potential / V"},
        AxisCase{"MicroampsScientific", false, 0, 0, 0.0f, 2.4e-6f, 0, 0.0f, 2.4e-6f,
                 {"2.4", "2.1", "1.8", "1.5", "1.2", "0.9", "0.6", "0.3", "0"}, "Current / 1e-6A"},
        AxisCase{"MicroampsEngineering", false, 0, 1, 0.0f, 2.4e-6f, 0, 0.0f, 2.4e-6f,
                 {"2.4", "2.1", "1.8", "1.5", "1.2", "0.9", "0.6", "0.3", "0"}, "Current / uA"},
        AxisCase{"HighPotentialUnscaled", true, 0, 0, 100.0f, 105.0f, 0, 100.0f, 105.0f,
                 {"100.0", "100.5", "101.0", "101.5", "102.0", "102.5", "103.0", "103.5", "104.0", "104.5", "105.0"},
                 "Potential / V"},
        AxisCase{"LongTimeGetsFactor", true, 4, 0, 0.0f, 20000.0f, 0, 0.0f, 20000.0f,
                 {"0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0"}, "Time / 1e+4sec"},
        AxisCase{"UserDivisions", true, 0, 0, -1.0f, 1.0f, 3, -0.99998f, 0.99998f, {"-1.0", "-0.3", "0.3", "1.0"},
                 "Potential / V"},
        AxisCase{"HalvedZeroSpanning", true, 4, 0, -5.9f, 6.9f, 0, -6.0f, 8.0f,
                 {"-6.0", "-4.0", "-2.0", "0", "2.0", "4.0", "6.0", "8.0"}, "Time / sec"},
        AxisCase{"NegativeRange", false, 0, 0, -2.4e-6f, -0.1e-6f, 0, -2.4e-6f, 0.0f,
                 {"0", "-0.3", "-0.6", "-0.9", "-1.2", "-1.5", "-1.8", "-2.1", "-2.4"}, "Current / 1e-6A"}),
    [](const auto& info) { return std::string(info.param.name); });

// The axis titles of each technique's first plot kind, from its row of the traits table.
TEST(GraphAxes, EveryTechniqueTitlesItsFirstPlot) {
  const struct {
    int technique;
    const char* x;
    const char* y;
  } kCases[] = {
      {kTechCv, "Potential / V", "Current / A"},
      {kTechLsv, "Potential / V", "Current / A"},
      {kTechScv, "Potential / V", "Current / A"},
      {kTechTafel, "Potential / V", "log(Current/A)"},
      {kTechCa, "Time / sec", "Current / A"},
      {kTechCc, "Time / sec", "Charge / C"},
      {kTechDpv, "Potential / V", "Current / A"},
      {kTechNpv, "Potential / V", "Current / A"},
      {kTechSwv, "Potential / V", "Current / A"},
      {kTechAcv, "Potential / V", "AC Current / A"},
      {kTechShacv, "Potential / V", "Current / A"},
      {kTechIt, "Time / sec", "Current / A"},
      {kTechBe, "Time / sec", "Charge / C"},
      {kTechHmv, "Potential / V", "Current / A"},
      {kTechImp, "Z' / ohm", "-Z\" / ohm"},
      {kTechCp, "Time / sec", "Potential / V"},
      {kTechPsa, "Time / sec", "Potential / V"},
      {kTechImpt, "Time / sec", "log (Z/ohm)"},
      {kTechDpa, "Time / sec", "Current / A"},
      {kTechTpa, "Time / sec", "Current / A"},
      {kTechDdpa, "Time / sec", "Current / A"},
      {kTechCpcr, "Time / sec", "Potential / V"},
      {kTechDnpv, "Potential / V", "Current / A"},
      {kTechSecm, "Distance / um", "Current / A"},
      {kTechPac, "Distance / um", "Current / A"},
      {kTechPsc, "Distance / um", "Current / A"},
      {kTechOcpt, "Time / sec", "Potential / V"},
      {kTechSsf, "Potential / V", "Current / A"},
      {kTechImpe, "Potential / V", "log (Z/ohm)"},
      {kTechStep, "Time / sec", "Current / A"},
      {kTechQcm, "Time / sec", "Delta Freq / Hz"},
      {kTechSstep, "Time / sec", "Current / A"},
      {kTechIstep, "Time / sec", "Potential / V"},
      {kTechIpad, "Time / sec", "Current / A"},
      {kTechSpc, "Potential / V", "Current / A"},
      {kTechSwg, "Potential / V", "Current / A"},
      {kTechSonic, "Time / sec", "Potential / V"},
      {kTechEcn, "Time / sec", "Current / A"},
      {kTechSmpl, "Time / sec", "Current / A"},
      {kTechSisecm, "Potential / V", "Current / A"},
      {kTechLvdt, "Time / sec", "Distance / um"},
      {kTechFtacv, "Potential / V", "Current / A"},
      {kTechZccc, "Time / sec", "Current / A"},
      {kTechIchrg, "Time / sec", "Potential / V"},
  };
  // Ties the table's length to the technique count, so a technique added without a row stops the
  // build.
  static_assert(std::size(kCases) == kTechniqueCount);
  SettingsGuard guard;
  for (const auto& c : kCases) {
    CGraphDraw g;
    g.m_nTechnique = c.technique;
    g.DrawAxisTitles();
    // Logarithmic titles such as "log (Z/ohm)" carry the unit inside the title and leave the unit
    // member empty; then no separator may be added.
    auto joined = [](const std::string& t, const std::string& u) { return u.empty() ? t : t + " / " + u; };
    EXPECT_EQ(joined(g.m_strXTitle, g.m_strXUnit), c.x) << c.technique;
    EXPECT_EQ(joined(g.m_strYTitle, g.m_strYUnit), c.y) << c.technique;
  }
}

TEST(GraphAxes, LongXLabelsOnlyOddTicksAndTrailingZeroCut) {
  SettingsGuard guard;
  RecordingContext dc;
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 1000});
  CGraphDraw g;
  g.m_nTechnique = 0;
  // A span of 0.004 on top of 1000 needs several decimals to tell the ticks apart, which makes the
  // labels long.
  g.m_fXMin = 1000.0f;
  g.m_fXMax = 1000.004f;
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  g.DrawXAxis(dc);
  auto labels = TextsWithAlign(dc, platform::kAlignCenter | platform::kAlignTop);
  labels.pop_back();  // the title
  ASSERT_FALSE(labels.empty());
  // Nine characters leave room for four digits, the point and four decimals.
  for (const auto& l : labels) EXPECT_LE(l.size(), 9u) << l;
  // Every second major tick is unlabelled once the labels got long.
  EXPECT_LT(labels.size(), 8u);
}

TEST(GraphAxes, HiddenAxesSnapRangesAndDrawNothing) {
  SettingsGuard guard;
  RecordingContext dc;
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 1000});
  CGraphDraw g;
  // Hiding the axes suppresses the drawing only. The ranges must still be snapped, since the curve
  // is mapped with them: -0.35 becomes -0.4 just as on a visible axis.
  g.m_bShowAxis = 0;
  g.m_fXMin = -0.35f;
  g.m_fXMax = 1.2f;
  g.m_fYMin = 0;
  g.m_fYMax = 2.4e-6f;
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  // Clears the recording after the fonts are made, so that the emptiness check covers the two axis
  // calls alone.
  dc.Clear();
  g.DrawXAxis(dc);
  g.DrawYAxis(dc);
  EXPECT_TRUE(dc.Ops().empty());
  EXPECT_NEAR(g.m_fXMin, -0.4f, 1e-6);
  EXPECT_NEAR(g.m_fYMax, 2.4e-6f, 1e-12);
}

// Neither 0.123 nor 0.456 is a round tick value, so any snapping of the Y range would show as a
// change.
TEST(GraphAxes, Technique35LeavesYAlone) {
  SettingsGuard guard;
  RecordingContext dc;
  CGraphDraw g;
  g.m_nTechnique = 35;
  g.m_fYMin = 0.123f;
  g.m_fYMax = 0.456f;
  g.CreatePensAndFonts(dc);
  dc.Clear();
  g.DrawYAxis(dc);
  EXPECT_TRUE(dc.Ops().empty());
  EXPECT_FLOAT_EQ(g.m_fYMin, 0.123f);
  EXPECT_FLOAT_EQ(g.m_fYMax, 0.456f);
}

// Ranges that used to hang the scale search or crash the mapping.
TEST(GraphAxes, BadRangesAreMendedNotHung) {
  SettingsGuard guard;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  // Reversed, empty, NaN and infinite ranges, then two at the limits of float: -3e38 to 3e38 has
  // finite ends but a span of 6e38 that overflows, and 1e-40 to 2e-40 lies below the smallest
  // normal float.
  struct R {
    float from, to;
  } ranges[] = {{5, 1}, {0, 0}, {2, 2}, {nan, 1}, {0, inf}, {-inf, inf}, {nan, nan}, {-3e38f, 3e38f}, {1e-40f, 2e-40f}};
  for (const auto& r : ranges) {
    RecordingContext dc;
    dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 1000});
    CGraphDraw g;
    g.m_fXMin = g.m_fYMin = r.from;
    g.m_fXMax = g.m_fYMax = r.to;
    g.DrawAxisTitles();
    g.CreatePensAndFonts(dc);
    g.DrawXAxis(dc);
    g.DrawYAxis(dc);
    EXPECT_TRUE(std::isfinite(g.m_fXMin) && std::isfinite(g.m_fXMax)) << r.from << " " << r.to;
    // The strict comparison also fails for NaN, so it covers the Y range below without a separate
    // isfinite check there.
    EXPECT_LT(g.m_fXMin, g.m_fXMax) << r.from << " " << r.to;
    EXPECT_LT(g.m_fYMin, g.m_fYMax) << r.from << " " << r.to;
    g.m_bPenUp = 1;
    // The points have no expectation of their own; the test asks that NaN and infinite coordinates
    // can be passed without a crash, and that an ordinary point can follow them.
    g.PlotPoint(dc, nan, 1.0f);
    g.PlotPoint(dc, 1.0f, inf);
    g.PlotPoint(dc, g.m_fXMin, g.m_fYMin);
    g.DeletePensAndFonts(dc);
  }
  // From above To is drawn as the same range the right way round.
  CGraphDraw g;
  RecordingContext dc;
  g.m_fXMin = 1.2f;
  g.m_fXMax = -0.35f;
  g.CreatePensAndFonts(dc);
  g.DrawXAxis(dc);
  EXPECT_NEAR(g.m_fXMin, -0.4f, 1e-6);
  EXPECT_NEAR(g.m_fXMax, 1.2f, 1e-6);
}

// Positions count from 1, and 17 is the last. Anything outside is held to the nearer end, so a
// damaged setting such as 1 << 30 gives 512 and does not index past the list.
TEST(GraphAxes, SymbolIntervalHeldToItsList) {
  EXPECT_EQ(SymbolIntervalValue(1), 1);
  EXPECT_EQ(SymbolIntervalValue(17), 512);
  EXPECT_EQ(SymbolIntervalValue(0), 1);
  EXPECT_EQ(SymbolIntervalValue(-5), 1);
  EXPECT_EQ(SymbolIntervalValue(18), 512);
  EXPECT_EQ(SymbolIntervalValue(1 << 30), 512);
}
