// Titles, point mapping and a recorded drawing pass of a small CV.
#include <gtest/gtest.h>

#include <functional>

#include "base/settings.h"
#include "graph/graphdraw.h"

using platform::DrawOp;
using platform::Point;
using platform::RecordingContext;

namespace {
// One row of the title table: the technique and plot kind to set, an optional hook for the
// remaining switches, and the four strings expected afterwards.
struct TitleCase {
  const char* name;
  int technique, kind;
  // May be null, for rows that need only the technique and kind. It can also change globals, as
  // CvTime does with g_cvTimeDisplay.
  std::function<void(CGraphDraw&)> setup;
  const char *xTitle, *xUnit, *yTitle, *yUnit;
};
}  // namespace

class TitleTable : public ::testing::TestWithParam<TitleCase> {};

// DrawAxisTitles takes no drawing context; it leaves its result in the four string members, so
// each row can be checked without a recorded picture.
TEST_P(TitleTable, TitlesAndUnits) {
  ResetAllSettings();
  g_cvTimeDisplay = 0;
  const auto& c = GetParam();
  CGraphDraw g;
  g.m_nTechnique = c.technique;
  g.m_nPlotKind = c.kind;
  // The hook runs after the technique and kind are set and before the titles are built, so its
  // switches are in place when DrawAxisTitles reads them.
  if (c.setup) c.setup(g);
  g.DrawAxisTitles();
  EXPECT_EQ(g.m_strXTitle, c.xTitle);
  EXPECT_EQ(g.m_strXUnit, c.xUnit);
  EXPECT_EQ(g.m_strYTitle, c.yTitle);
  EXPECT_EQ(g.m_strYUnit, c.yUnit);
  // The time display switch is a global that outlives g. Clearing it keeps a row that sets it from
  // changing the titles of a later test.
  g_cvTimeDisplay = 0;
}

// Neighbouring rows often differ in one switch, to show which one decides. The same m_bHistory[5]
// gives the unit C on a time axis and VA on a potential axis, and kind 4 is a resistance for
// technique 9 but falls back to the current for technique 14. The row names become test names, so
// they must stay unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleTable,
    ::testing::Values(
        TitleCase{"CvPlain", 0, 0, nullptr, "Potential", "V", "Current", "A"},
        TitleCase{"CvVsRef", 0, 0, [](CGraphDraw& g) { g.m_bEVsRef = 1; g.m_strRefElectrode = "Ag/AgCl"; },
                  "Potential", "V vs Ag/AgCl", "Current", "A"},
        TitleCase{"CvVsEmptyRef", 0, 0, [](CGraphDraw& g) { g.m_bEVsRef = 1; }, "Potential", "V", "Current", "A"},
        TitleCase{"CvTime", 0, 0, [](CGraphDraw&) { g_cvTimeDisplay = 1; }, "Time", "sec", "Current", "A"},
        TitleCase{"SimulatorKeepsPotential", 0, 0, [](CGraphDraw& g) { g_cvTimeDisplay = 1; g.m_bNoTimeAxis = 1; },
                  "Potential", "V", "Current", "A"},
        TitleCase{"LsvPower", 1, 10, [](CGraphDraw& g) { g.m_bQcm = 1; }, "Potential", "V", "Power", "W"},
        TitleCase{"LsvPowerDensity", 1, 10, [](CGraphDraw& g) { g.m_bDensity = 1; }, "Potential", "V",
                  "Power Density", "(W/cm^2)"},
        TitleCase{"AcvResistanceBlank", 9, 4, nullptr, "Potential", "V", "Resistance", " ohm"},
        TitleCase{"ImpedanceKind4Base", 14, 4, nullptr, "log (Freq/Hz)", "", "Current", "A"},
        TitleCase{"Nyquist", 14, 0, nullptr, "Z'", "ohm", "-Z\"", "ohm"},
        TitleCase{"MottSchottky", 28, 17, nullptr, "Potential", "V", "1/(Cs*Cs)", "F^-2"},
        TitleCase{"ItIntegrated", 11, 0, [](CGraphDraw& g) { g.m_bHistory[5] = 1; }, "Time", "sec", "Charge", "C"},
        TitleCase{"DpvIntegrated", 6, 0, [](CGraphDraw& g) { g.m_bHistory[5] = 1; }, "Potential", "V", "Charge", "VA"},
        TitleCase{"ImpIntegrated", 14, 2, [](CGraphDraw& g) { g.m_bHistory[5] = 1; }, "log (Freq/Hz)", "", "Integral",
                  ""},
        TitleCase{"CvDerivative", 0, 0, [](CGraphDraw& g) { g.m_bHistory[0] = 1; }, "Potential", "V", "Derivative",
                  "A/s"},
        TitleCase{"SecondDerivativeWins", 0, 0, [](CGraphDraw& g) { g.m_bHistory[0] = 1; g.m_bHistory[1] = 1; },
                  "Potential", "V", "2nd Derivative", ""},
        TitleCase{"RampPotential", 21, 3, [](CGraphDraw& g) { g.m_bEVsRef = 1; g.m_strRefElectrode = "SCE"; },
                  "Current", "A", "Potential", "V vs SCE"},
        TitleCase{"RampPower", 21, 4, nullptr, "Current", "A", "Power", "Watt"},
        TitleCase{"ProbeHeight", 25, 0, [](CGraphDraw& g) { g.m_nScanMode = 2; }, "Distance", "um", "Height", "um"},
        TitleCase{"TwoCurveCvQcmKind9", 0, 9, [](CGraphDraw& g) { g.m_nPass = 3; g.m_bQcm = 1; }, "Potential", "V",
                  "Resistance", "ohm"},
        TitleCase{"TwoCurveImpPhase", 14, 1, [](CGraphDraw& g) { g.m_nPass = 3; }, "log (Freq/Hz)", "", "-Phase",
                  "deg"},
        TitleCase{"ChronocoulometrySqrt", 5, 1, nullptr, "Sqrt(time/sec)", "", "Charge", "C"},
        TitleCase{"SpectrumLog", 11, 0, [](CGraphDraw& g) { g.m_bSpectrum = 1; g.m_nFtXMode = 1; g.m_nFtYMode = 1; g.m_nFtPart = 2; },
                  "Frequency", "Hz", "log (FT Imag Coefficient)", ""},
        TitleCase{"NoiseBoth", 37, 5, [](CGraphDraw& g) { g.m_nNoiseMode = 2; }, "log Freq", "Hz", "log Z", "ohm"},
        TitleCase{"CpCapacityDensity", 15, 3, [](CGraphDraw& g) { g.m_bDensity = 1; }, "Charge Density", "(Q/cm^2)",
                  "Potential", "V"}),
    [](const auto& info) { return std::string(info.param.name); });

// DrawAxisTitles does more than build text: for this sweep with the QCM on it also resets
// m_bSecondChannel. Code that reads that flag sees a different value before and after the call.
TEST(GraphTitles, QcmClearsSecondChannelOfSweeps) {
  CGraphDraw g;
  g.m_nTechnique = 0;
  g.m_nPlotKind = 2;
  g.m_bQcm = 1;
  g.m_bSecondChannel = 1;
  g.DrawAxisTitles();
  EXPECT_EQ(g.m_bSecondChannel, 0);
  EXPECT_EQ(g.m_strYTitle, "Delta Freq");
}

// A small CV drawn through the whole pass, compared primitive by primitive.
TEST(GraphDraw, RecordedCvPass) {
  ResetAllSettings();
  RecordingContext dc({1000, 1000});
  // 10000 logical units over 1000 pixels make 10 units a pixel, the scale behind the pen widths
  // and coordinates below.
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 1000});
  CGraphDraw g;
  g.m_cxViewport = g.m_cyViewport = 1000;
  g.m_nAxisThickness = 1;
  // The lower limit is deliberately not a round one. By the time points are plotted the axis
  // starts at -0.4, which is why the mapping further down uses x + 0.4 and a span of 1.6.
  g.m_fXMin = -0.35f;
  g.m_fXMax = 1.2f;
  g.m_fYMin = 0.0f;
  g.m_fYMax = 2.4e-6f;
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  g.ClearBackground(dc);
  g.DrawXAxis(dc);
  g.DrawYAxis(dc);
  // Marks where the axes end in the recording, so that the curve's primitives can be looked at
  // alone later.
  const size_t axisOps = dc.Ops().size();

  // The frame comes first after the background, in the frame pen.
  ASSERT_GT(axisOps, 5u);
  EXPECT_EQ(dc.Ops()[0].kind, DrawOp::Kind::Rectangle);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(dc.Ops()[i].kind, DrawOp::Kind::Line);
    EXPECT_EQ(dc.Ops()[i].pen.width, 10);
  }
  // The frame starts at the lower left corner and goes up the left side; y grows upwards in this
  // logical frame. The fourth line runs back along the bottom and closes it.
  EXPECT_EQ(dc.Ops()[1].points, (std::vector<Point>{{2000, 2000}, {2000, 9500}}));
  EXPECT_EQ(dc.Ops()[4].points, (std::vector<Point>{{9500, 2000}, {2000, 2000}}));

  g.m_crCurve = platform::Rgb(255, 0, 0);
  g.m_nSymbol = 0;
  g.m_nSymbolSize = 1;
  // CreatePensAndFonts has already run, so the new colour and size reach the curve pen only
  // through this rebuild.
  g.RebuildCurvePens(dc);
  g.ComputeSymbolShapes(dc);
  // With the pen up the first point only sets the start of the line, so it records nothing.
  g.m_bPenUp = 1;
  const float pts[][2] = {{0.0f, 0.0f}, {0.4f, 1.2e-6f}, {0.8f, 2.3e-6f}, {0.4f, 0.6e-6f},
                          {5.0f, 1e-6f}, {0.0f, 0.3e-6f}, {-0.4f, 0.0f},  {1.2f, 2.5e-6f}};
  // Eight points give four lines. The first only moves, the next three draw, x = 5 breaks the
  // line, (0, 0.3e-6) starts a new one, (-0.4, 0) draws from there, and the last is dropped for
  // its y.
  for (auto& p : pts) g.PlotPoint(dc, p[0], p[1]);
  g.DeletePensAndFonts(dc);

  std::vector<std::vector<Point>> lines;
  for (size_t i = axisOps; i < dc.Ops().size(); ++i) {
    const auto& op = dc.Ops()[i];
    ASSERT_EQ(op.kind, DrawOp::Kind::Line);
    EXPECT_EQ(op.pen, (platform::Pen{platform::PenStyle::Solid, 1, platform::Rgb(255, 0, 0)}));
    lines.push_back(op.points);
  }
  // x: 2000 + 7500 (x + 0.4) / 1.6; y: 2000 + 7500 y / 2.4e-6. The point beyond the
  // X range breaks the line; the one above the Y range is dropped.
  std::vector<std::vector<Point>> want = {{{3875, 2000}, {5750, 5750}},
                                          {{5750, 5750}, {7625, 9187}},
                                          {{7625, 9187}, {5750, 3875}},
                                          {{3875, 2937}, {2000, 2000}}};
  // The sizes must match before the loop below indexes both lists with the same i.
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    for (int k = 0; k < 2; ++k) {
      // One unit of tolerance covers the float arithmetic and the cut to whole units: 2.3e-6 maps
      // to 9187.5 and is expected as 9187.
      EXPECT_NEAR(lines[i][k].x, want[i][k].x, 1) << i;
      EXPECT_NEAR(lines[i][k].y, want[i][k].y, 1) << i;
    }
  // The context gets back what it had before the pass.
  EXPECT_EQ(dc.CurrentPen(), platform::Pen{});
  EXPECT_EQ(dc.CurrentFont(), platform::Font{});
}

TEST(GraphDraw, PensFontsAndPrinterRotation) {
  ResetAllSettings();
  RecordingContext dc;
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 1000});
  CGraphDraw g;
  g.LoadGraphFonts();
  g.m_nAxisThickness = 1;
  g.m_nSymbolSize = 2;
  g.CreatePensAndFonts(dc);
  // Widths are in logical units: thickness 1 gives a frame of 10, or one pixel here, with ticks at
  // 6. Symbol size 2 gives a curve pen of 20.
  EXPECT_EQ(g.m_penFrame.width, 10);
  EXPECT_EQ(g.m_penTick.width, 6);
  EXPECT_EQ(g.m_penCurve.width, 20);
  EXPECT_EQ(g.m_fontLabel.height, -15 * 25);
  EXPECT_EQ(g.m_fontTitleV.escapement, 2700);  // logical; in the y-up frame it reads upwards on the device
  g.DeletePensAndFonts(dc);
  CGraphDraw p;
  p.LoadGraphFonts();
  // Printing changes the font scale from the 25 seen above to 20, so a title of size 21 becomes
  // 420 units high.
  p.m_bPrinting = 1;
  p.m_nYTitleRotation = 0;
  p.CreatePensAndFonts(dc);
  EXPECT_EQ(p.m_nFontScale, 20);
  EXPECT_EQ(p.m_fontTitle.height, -21 * 20);
  EXPECT_EQ(p.m_fontTitleV.escapement, 900);  // the printer rotation 0, logical
  p.DeletePensAndFonts(dc);
}

TEST(GraphDraw, PointRulesAndSymbols) {
  ResetAllSettings();
  RecordingContext dc;
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 1000});
  CGraphDraw g;
  g.m_fXMin = 0;
  g.m_fXMax = 1;
  g.m_fYMin = 0;
  g.m_fYMax = 1;
  g.CreatePensAndFonts(dc);
  // Within a millionth of the span beyond either end of either axis: drawn at that end (a value
  // stored on the axis maximum differs from it by rounding); further out: dropped.
  g.m_nSymbol = kStylePoint;
  // The shape data depends on the style, so this call follows a change of m_nSymbol before
  // anything is plotted.
  g.ComputeSymbolShapes(dc);
  struct EdgeCase {
    float x, y;
    bool drawn;
    Point at;
  } const edges[] = {
      {1.0000005f, 0.5f, true, {9500, 5750}},
      {0.5f, 1.0000005f, true, {5750, 9500}},
      {0.5f, -0.0000005f, true, {5750, 2000}},
      {-0.0000005f, 0.5f, true, {2000, 5750}},
      {1.0f, 1.0f, true, {9500, 9500}},
      {1.000002f, 0.5f, false, {}},
      {0.5f, 1.000002f, false, {}},
      {0.5f, -0.000002f, false, {}},
  };
  for (const EdgeCase& c : edges) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    // Each case starts from an empty recording, so the count below is that of this point alone.
    dc.Clear();
    g.PlotPoint(dc, c.x, c.y);
    ASSERT_EQ(dc.Ops().size(), c.drawn ? 1u : 0u);
    if (c.drawn) EXPECT_EQ(dc.Ops()[0].points[0], c.at);
  }
  // The same in the line walk: a curve held at the axis maximum is a line along the top.
  g.m_nSymbol = kStyleLine;
  g.ComputeSymbolShapes(dc);
  g.m_bPenUp = 1;
  dc.Clear();
  const float xs[] = {0.0f, 0.5f, 1.0f}, ys[] = {1.0000005f, 1.0000005f, 1.0000005f};
  // Three points from index 0 with step 1 give two segments, since the raised pen uses up the
  // first. The y values lie just over the maximum and are drawn at 9500, not dropped.
  g.PlotPoints(dc, xs, ys, 0, 3, 1);
  ASSERT_EQ(dc.Ops().size(), 2u);
  EXPECT_EQ(dc.Ops()[0].points, (std::vector<Point>{{2000, 9500}, {5750, 9500}}));
  EXPECT_EQ(dc.Ops()[1].points, (std::vector<Point>{{5750, 9500}, {9500, 9500}}));
  // Symbols are square on a wide viewport.
  g.m_cxViewport = 2000;
  g.m_cyViewport = 1000;
  g.m_nSymbolSize = 2;
  g.m_nSymbol = kStyleSolidStar;
  g.RebuildCurvePens(dc);
  g.ComputeSymbolShapes(dc);
  // Both half sizes are 3 pixels. Of the 10000 units, 30 are 3 of the 1000 pixels in height, and
  // 15 are 3 of the 2000 pixels in width.
  EXPECT_EQ(g.m_nSymbolHalfY, 30);
  EXPECT_EQ(g.m_nSymbolHalfX, 15);
  // A star of five vertices crosses its own outline; alternate filling would leave the middle
  // empty, winding fills it.
  EXPECT_EQ(dc.PolyFillMode(), platform::FillMode::Winding);
  dc.Clear();
  g.PlotPoint(dc, 0.5f, 0.5f);
  ASSERT_EQ(dc.Ops().size(), 1u);
  EXPECT_EQ(dc.Ops()[0].kind, DrawOp::Kind::Polygon);
  EXPECT_EQ(dc.Ops()[0].points.size(), 5u);
  // The fit pen.
  g_penSelect = 2;
  g.m_nSymbol = kStyleNormalCross;
  g.ComputeSymbolShapes(dc);
  dc.Clear();
  g.PlotPoint(dc, 0.25f, 0.25f);
  // Put back before the assertion, because a failing ASSERT leaves the test at once and the global
  // would stay set for later tests.
  g_penSelect = 0;
  ASSERT_EQ(dc.Ops().size(), 2u);
  EXPECT_EQ(dc.Ops()[0].pen.color, platform::Rgb(0, 63, 63));
  // A style above 14 draws nothing.
  g.m_nSymbol = 15;
  dc.Clear();
  g.PlotPoint(dc, 0.75f, 0.75f);
  EXPECT_TRUE(dc.Ops().empty());
  g.DeletePensAndFonts(dc);
}

TEST(GraphSecm, ColourScalesAndLayout) {
  CGraphDraw g;
  // Scale 0 is built of bands of 256 steps. Step 300 is 44 into the second band, where green is
  // full and red has fallen to 255 - 44 = 211; step 1279 is the end of the fifth.
  struct S {
    int scale, k;
    platform::Color want;
  } cases[] = {{0, 0, platform::Rgb(255, 0, 0)},     {0, 300, platform::Rgb(211, 255, 0)},
               {0, 1279, platform::Rgb(255, 0, 255)}, {2, 1280, platform::Rgb(255, 255, 255)},
               {1, 1280, platform::Rgb(191, 149, 0)}, {3, 0, platform::Rgb(110, 0, 0)},
               {4, 1280, platform::Rgb(255, 255, 255)}, {5, 640, platform::Rgb(55, 55, 255)}};
  for (const auto& c : cases) {
    g.m_nColorScale = c.scale;
    // A marker colour that no case expects, so a lookup that writes nothing cannot pass by keeping
    // the previous case's colour.
    g.m_crCell = 0x123456;
    g.LookupScaleColor(c.k);
    EXPECT_EQ(g.m_crCell, c.want) << c.scale << " " << c.k;
  }
  g.m_nColorScale = 0;
  g.m_crCell = 0x123456;
  g.LookupScaleColor(1280);
  EXPECT_EQ(g.m_crCell, 0x123456u);  // off the multi-colour scale: unchanged

  RecordingContext dc;
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1000, 500});
  CGraphDraw s;
  s.m_cxViewport = 1000;
  s.m_cyViewport = 500;
  s.m_fXMin = 0;
  s.m_fXMax = 100;
  s.m_fYMin = 0;
  s.m_fYMax = 100;
  s.CreatePensAndFonts(dc);
  s.DrawSecmImageAxes(dc);
  // Equal ranges on both axes give a square image on a viewport twice as wide as high: 3500 units
  // across are 350 of 1000 pixels, and 7000 units up are 350 of 500.
  EXPECT_EQ(s.m_nBoxLeft, 2000);
  EXPECT_EQ(s.m_nBoxRight, 5500);
  EXPECT_EQ(s.m_nBoxBottom, 2000);
  EXPECT_EQ(s.m_nBoxTop, 9000);
  auto texts = dc.Texts();
  // The two escaped bytes are the micro sign in UTF-8.
  EXPECT_EQ(texts[0], "0 \xC2\xB5m");
  EXPECT_EQ(texts[1], "100 \xC2\xB5m");
  EXPECT_EQ(texts[4], "0.00e+0 A");
  // Cells never divide by a zero range or cell count.
  s.m_fZMin = s.m_fZMax = 1;
  s.PlotSecmCell(dc, 1, 1, 1.0f);
  // A cell of 1000 on a range of 100 leaves no whole cell along the axis, and the size 0 that
  // follows is itself a bad divisor. These calls have no expectation on the result; they must
  // simply return.
  s.m_fCellSize = 1000;
  s.PlotSecmCell(dc, 1, 1, 1.0f);
  s.m_fCellSize = 0;
  s.PlotSecmCell(dc, 1, 1, 1.0f);
  s.DeletePensAndFonts(dc);
}
