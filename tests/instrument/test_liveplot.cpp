// The live plot frame: the panes of each technique's layout, and the two view
// switches a click during the run asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "instrument/recorder.h"
#include "instrument/run.h"
#include "instrument/run_plot_layout.h"
#include "instrument/runflags.h"
#include "platform/draw.h"
#include "platform/headless/headless_host.h"
#include "platform/text.h"
#include "support/text_places.h"

namespace {

using L = LivePlotLayout;

// A small runner on a 640 x 480 client.
class LivePlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_maxPoints;
    g_maxPoints = 1024;
    g_viewWidth = 640, g_viewHeight = 480;
  }
  void TearDown() override { g_maxPoints = saved_; }
  std::int32_t saved_ = 0;
  RunControl control_;  // the runners' run control, fresh for every test
};

struct LayoutCase {
  const char* name;
  int technique, scales, twoChannel, aux, frameOption, plotLayout, secmMode, ecnMode;
  L layout;
  std::vector<LivePaneRect> panes;
};

const LivePaneRect kFull{0, 480, 640, 480};
const LivePaneRect kLeft{32, 456, 288, 432}, kRight{352, 456, 288, 432};

TEST_F(LivePlotTest, PaneGeometryOfEveryLayout) {
  const LayoutCase cases[] = {
      {"CV", 0, 1, 0, 0, 1, 0, 0, 0, L::kFull, {kFull}},
      {"CV two channels", 0, 1, 1, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"CA auxiliary", 4, 1, 0, 1, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"i-t auxiliary one scale", 11, 1, 0, 1, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"i-t one scale", 11, 1, 0, 0, 1, 0, 0, 0, L::kStacked, {kFull}},
      {"i-t two scales", 11, 2, 0, 0, 1, 0, 0, 0, L::kStacked, {{0, 471, 640, 230}, {0, 231, 640, 230}}},
      {"DPA three scales", 18, 3, 0, 0, 1, 0, 0, 0, L::kStacked,
       {{0, 471, 640, 153}, {0, 311, 640, 153}, {0, 151, 640, 153}}},
      {"TPA two channels, two scales", 19, 2, 1, 0, 1, 0, 0, 0, L::kDualColumns,
       {{16, 471, 288, 230}, {16, 231, 288, 230}, {336, 471, 288, 230}, {336, 231, 288, 230}}},
      {"IPAD two channels, three scales", 33, 3, 1, 0, 1, 0, 0, 0, L::kDualColumns,
       {{16, 471, 288, 153}, {16, 311, 288, 153}, {16, 151, 288, 153},
        {336, 471, 288, 153}, {336, 311, 288, 153}, {336, 151, 288, 153}}},
      {"DDPA one scale", 20, 1, 0, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"DPA two channels one scale", 18, 1, 1, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"DDPA two scales", 20, 2, 0, 0, 1, 0, 0, 0, L::kDualColumns,
       {{16, 471, 288, 230}, {16, 231, 288, 230}, {336, 471, 288, 230}, {336, 231, 288, 230}}},
      {"BE", 12, 1, 0, 0, 1, 0, 0, 0, L::kFull, {kFull}},
      {"IMP Bode", 14, 1, 0, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"IMP plane", 14, 1, 0, 0, 0, 0, 0, 0, L::kFull, {kFull}},
      {"CP hold phases", 15, 1, 0, 0, 1, 1, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"CP plain", 15, 1, 0, 0, 1, 0, 0, 0, L::kFull, {kFull}},
      {"IMPT", 17, 1, 0, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"IMPE", 28, 1, 0, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"PAC", 24, 1, 0, 0, 1, 0, 0, 0, L::kFull, {kFull}},
      {"PAC two channels", 24, 1, 1, 0, 1, 0, 0, 0, L::kSideBySide, {kLeft, kRight}},
      {"PSC height", 25, 1, 0, 0, 1, 0, 2, 0, L::kFull, {kFull}},
      {"PSC impedance", 25, 1, 0, 0, 1, 0, 3, 0, L::kSideBySide, {kLeft, kRight}},
      {"PSC constant impedance", 25, 1, 0, 0, 1, 0, 4, 0, L::kSideBySide, {kLeft, kRight}},
      {"ECN both", 37, 1, 0, 0, 1, 0, 0, 2, L::kSideBySide, {kLeft, kRight}},
      {"ECN one", 37, 1, 0, 0, 1, 0, 0, 1, L::kFull, {kFull}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRun run(control_);
    run.m_technique = c.technique, run.m_scalesDuringRun = c.scales, run.m_twoChannelData = c.twoChannel;
    run.m_auxRecord = c.aux, run.m_frameOption = c.frameOption, run.m_plotLayoutFlag = c.plotLayout;
    run.m_secmMode = c.secmMode, run.m_ecnMode = c.ecnMode;
    for (int i = 0; i < 8; ++i) run.m_x[i] = 0.1f * (i + 1), run.m_y[i] = 1e-7f * i, run.m_y[512 + i] = -1e-7f * i;
    run.m_iNN = 8, run.m_pointCount2 = 4;
    run.m_clientWidth = 10, run.m_clientHeight = 10;  // the redraw takes the view's present size
    const LivePlotPlan plan = PlanLivePlot(run);
    // The plan follows the view size only after the redraw has taken it.
    platform::RecordingContext dc({640, 480});
    control_.redrawRequested = 1;
    run.DrawRunFrame(&dc);
    EXPECT_EQ(control_.redrawRequested, 0);
    EXPECT_FALSE(dc.Ops().empty());
    const LivePlotPlan after = PlanLivePlot(run);
    EXPECT_EQ(plan.layout, c.layout);
    EXPECT_EQ(after.layout, c.layout);
    EXPECT_EQ(after.panes, c.panes);
    // The redraw leaves the mapping of the last pane it drew.
    const platform::Mapping m = dc.GetMapping();
    const LivePaneRect& last = c.panes.back();
    EXPECT_EQ(m.viewportOrg.x, last.x0);
    EXPECT_EQ(m.viewportOrg.y, last.y0);
    EXPECT_EQ(m.viewportExt.cx, last.width);
    EXPECT_EQ(m.viewportExt.cy, -last.height);
    // Drawing twice gives the same picture.
    const auto first = dc.Ops().size();
    dc.Clear();
    run.DrawRunFrame(&dc);
    EXPECT_EQ(dc.Ops().size(), first);
  }
}

TEST_F(LivePlotTest, ElectrolysisToggleSwitchesChargeAndRelativeCurrent) {
  CRun run(control_);
  platform::RecordingContext dc({640, 480});
  run.m_technique = 12;
  run.m_charge = -2.5e-3f;
  for (int i = 0; i < 3; ++i) run.m_x[i] = i, run.m_y[i] = -1e-3f * i, run.m_y[512 + i] = 1e-4f / (i + 1);
  run.m_iNN = 2;
  control_.plotToggleRequested = 1;
  run.ToggleAbsoluteCurrentPlot(&dc);
  EXPECT_EQ(control_.plotToggleRequested, 1);  // two points: left pending
  EXPECT_EQ(run.m_bePlotCharge, 0);
  EXPECT_TRUE(dc.Ops().empty());

  run.m_iNN = 3;
  run.ToggleAbsoluteCurrentPlot(&dc);
  EXPECT_EQ(control_.plotToggleRequested, 0);
  EXPECT_EQ(run.m_bePlotCharge, 1);
  EXPECT_EQ(run.m_graph.m_nPlotKind, 0);
  EXPECT_FLOAT_EQ(run.m_graph.m_fYMin, 0);
  // The axis rounds its top up to a tick.
  EXPECT_GE(run.m_graph.m_fYMax, 2.5e-3f);
  EXPECT_LT(run.m_graph.m_fYMax, 3e-3f);
  EXPECT_FALSE(dc.Ops().empty());

  run.ToggleAbsoluteCurrentPlot(&dc);  // no request: nothing
  EXPECT_EQ(run.m_bePlotCharge, 1);
  control_.plotToggleRequested = 1;
  run.ToggleAbsoluteCurrentPlot(&dc);
  EXPECT_EQ(control_.plotToggleRequested, 0);
  EXPECT_EQ(run.m_bePlotCharge, 0);
  EXPECT_EQ(run.m_graph.m_nPlotKind, 10);
  EXPECT_GE(run.m_graph.m_fYMax, 1.1f);
  EXPECT_LE(run.m_graph.m_fYMax, 1.2f);
}

TEST_F(LivePlotTest, ImpedanceToggleSwitchesBodeAndComplexPlane) {
  CRun run(control_);
  platform::RecordingContext dc({640, 480});
  run.m_technique = 14;
  run.m_lowFreq = 1, run.m_highFreq = 100000;
  // Z' from 12 to 230 ohm, Z'' from -180 to -3 ohm.
  const float re[] = {12, 100, 230}, im[] = {-3, -180, -50}, f[] = {100000, 100, 1};
  for (int i = 0; i < 3; ++i) run.m_x[i] = f[i], run.m_y[i] = re[i], run.m_y[512 + i] = im[i];
  run.m_iNN = 3;
  control_.plotToggleRequested = 1;
  run.ToggleImpedancePlot(&dc);
  EXPECT_EQ(control_.plotToggleRequested, 1);  // before the first point the request waits
  EXPECT_EQ(run.m_frameOption, 1);

  run.m_impedancePlotReady = 1;
  run.ToggleImpedancePlot(&dc);
  EXPECT_EQ(control_.plotToggleRequested, 0);
  EXPECT_EQ(run.m_frameOption, 0);
  EXPECT_FLOAT_EQ(run.m_graph.m_fXMin, 0);
  EXPECT_FLOAT_EQ(run.m_graph.m_fXMax, 300);
  EXPECT_FLOAT_EQ(run.m_graph.m_fYMin, 0);
  EXPECT_FLOAT_EQ(run.m_graph.m_fYMax, 300);
  EXPECT_EQ(dc.GetMapping().viewportExt.cx, 640);  // the plane fills the client

  control_.plotToggleRequested = 1;
  run.ToggleImpedancePlot(&dc);
  EXPECT_EQ(control_.plotToggleRequested, 0);
  EXPECT_EQ(run.m_frameOption, 1);
  // log |Z| from log10(12.37) to log10(206.2); the phase pane keeps -5 to 45 up to 60.9 degrees.
  EXPECT_FLOAT_EQ(run.m_plotArea[0], 0);
  EXPECT_FLOAT_EQ(run.m_plotArea[1], 5);
  EXPECT_NEAR(run.m_plotArea[2], 0.9f, 1e-6);
  EXPECT_NEAR(run.m_plotArea[3], 2.4f, 1e-6);
  EXPECT_FLOAT_EQ(run.m_plotAreaHalf[2], -5);
  EXPECT_FLOAT_EQ(run.m_plotAreaHalf[3], 65);
  // Back on the whole client, as the loops expect.
  EXPECT_EQ(dc.GetMapping().viewportOrg.y, 480);
}

TEST_F(LivePlotTest, SecmImageFrameDrawsTheStoredCells) {
  CRun run(control_);
  platform::RecordingContext dc({640, 480});
  run.m_technique = 23;
  run.m_graph.m_fXMin = 0, run.m_graph.m_fXMax = 4, run.m_graph.m_fYMin = 0, run.m_graph.m_fYMax = 3;
  run.m_graph.m_fCellSize = 1, run.m_graph.m_fZMin = 0, run.m_graph.m_fZMax = 1;
  run.m_iNN = 6;
  control_.redrawRequested = 1;
  run.DrawSecmImageFrame(&dc);
  EXPECT_EQ(control_.redrawRequested, 0);
  int cells = 0;
  for (const auto& op : dc.Ops())
    if (op.kind == platform::DrawOp::Kind::FillRect) ++cells;
  // The colour bar's 1280 bands and one cell per stored point.
  EXPECT_EQ(cells, 1280 + 6);
}

}  // namespace

namespace {

// The runner's m_pointCount is the sampling scheme's "Number of Points" (4096 from
// the document): the redraws replot the points stored so far, whatever it holds.
TEST_F(LivePlotTest, RedrawsReplotOnlyTheStoredPoints) {
  auto opsOf = [this](std::int32_t smplPoints, bool rescale) {
    CRun run(control_);
    run.m_technique = 0;
    run.m_pointCount = smplPoints;
    run.m_yRange = 1e-6f, run.m_graph.m_fYMin = -1e-6f, run.m_graph.m_fYMax = 1e-6f;
    for (int i = 0; i < 5; ++i) run.m_x[i] = 0.1f * (i + 1), run.m_y[i] = 1e-7f * i;
    run.m_iNN = 5;
    platform::RecordingContext dc({640, 480});
    if (rescale) run.RescaleYAxis(&dc, 3e-6f);
    else run.DrawRunFrame(&dc);
    return dc.Ops().size();
  };
  for (bool rescale : {false, true}) {
    SCOPED_TRACE(rescale);
    EXPECT_EQ(opsOf(4096, rescale), opsOf(0, rescale));
  }
}

}  // namespace

namespace {

// A curve in the Solid Line legend is drawn as a line during the run, one line per pane:
// side by side, each point goes to the left pane and then to the right one, and no
// line joins the two curves.
TEST_F(LivePlotTest, LineCurvesStayWithinTheirPanes) {
  CRun run(control_);
  run.m_technique = 0;
  run.m_auxRecord = 1;
  run.m_lowE = 0.0f, run.m_highE = 1.0f;
  run.m_sensitivity = run.m_sensitivity2 = 1.0f;
  run.m_curveLegend[0] = 0;
  run.m_curveLegendSize[0] = 1;
  run.m_clientWidth = 640, run.m_clientHeight = 480;
  platform::RecordingContext dc({640, 480});
  run.SetFullClientMapping(&dc);
  run.PrepareLivePlot(&dc);
  run.SetPlotMapping(&dc);
  run.SetPlotMappingHalf(&dc);
  dc.Clear();
  const int n = 20;
  for (int i = 0; i < n; ++i) {
    const float x = 0.05f * static_cast<float>(i);
    run.SetPlotMapping(&dc);
    run.PlotFolded(&dc, x, 0.5f + 0.01f * static_cast<float>(i));
    run.WriteStatus(&dc, run.m_statusY1, "status");  // text between points moves nothing
    run.SetPlotMappingHalf(&dc);
    run.PlotFolded(&dc, x, -0.5f - 0.01f * static_cast<float>(i));
  }
  int upper = 0, lower = 0;
  for (const auto& op : dc.Ops()) {
    if (op.kind != platform::DrawOp::Kind::Line || op.pen.color != run.m_curveColor[0]) continue;
    ASSERT_EQ(op.points.size(), 2u);
    const bool a = op.points[0].y > 5750, b = op.points[1].y > 5750;
    EXPECT_EQ(a, b) << "a line joins the two panes";
    (a ? upper : lower) += 1;
  }
  EXPECT_EQ(upper, n - 1);
  EXPECT_EQ(lower, n - 1);
}

// The live plot folds a value that leaves the y axis back into it, but one on an axis end
// (a current saturated on its scale, stored as the scale's full value) stays at that end:
// folded by rounding, it would be drawn at the other end.
TEST_F(LivePlotTest, ValuesOnTheAxisEndsAreNotFolded) {
  RunPlotState plot;
  plot.m_graph.m_fYMin = -10.0f * 1e-6f, plot.m_graph.m_fYMax = 10.0f * 1e-6f;
  struct Case {
    float y, folded;
  } const cases[] = {
      {1.000e-5f, 1.000e-5f}, {-1.000e-5f, -1.000e-5f}, {1.0000001e-5f, 1.0000001e-5f},
      {0.5e-5f, 0.5e-5f},     {1.5e-5f, -0.5e-5f},      {-1.5e-5f, 0.5e-5f},
      {4.5e-5f, 0.5e-5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_NEAR(plot.FoldY(c.y), c.folded, 1e-11f);
  }
}

// A sweep-step segment starts its curves anew, in one pane or two: the first points
// of the next segment join nothing drawn before (a sweep over potential, then a step
// over time).
TEST_F(LivePlotTest, SegmentCurvesStartAnew) {
  for (bool dual : {false, true}) {
    SCOPED_TRACE(dual);
    CRun run(control_);
    run.m_technique = kTechSsf;
    run.m_auxRecord = dual ? 1 : 0;
    run.m_sensitivity = 1.0f;
    run.m_curveLegend[0] = 0;
    run.m_curveLegendSize[0] = 1;
    run.m_clientWidth = 640, run.m_clientHeight = 480;
    platform::RecordingContext dc({640, 480});
    run.PrepareLivePlot(&dc);
    run.m_yRange2 = 1.0f;
    RunRecorder rec(run, &dc);
    const int n = 10;
    for (bool step : {false, true}) {
      run.m_yRange = run.m_sensitivity;
      rec.SegmentFrame(0, 1, step, step, dual);
      for (int i = 0; i < n; ++i) {
        const float x = 0.1f * static_cast<float>(i), y = step ? 0.2f : -0.2f;
        if (dual) rec.Select(LivePlot::Pane::kFirst);
        rec.Plot(x, y);
        if (!dual) continue;
        rec.Select(LivePlot::Pane::kSecond);
        rec.Plot(x, -y);
        rec.TextArea();
      }
    }
    int lines = 0;
    for (const auto& op : dc.Ops())
      if (op.kind == platform::DrawOp::Kind::Line && op.pen.color == run.m_curveColor[0]) ++lines;
    EXPECT_EQ(lines, (dual ? 2 : 1) * 2 * (n - 1));
  }
}

}  // namespace

namespace {

// The first impedance point centres the log |Z| axis; later points widen it by tenths.
TEST_F(LivePlotTest, ImpedancePointsCentreAndWidenTheLogAxis) {
  CRun run(control_);
  platform::RecordingContext dc({640, 480});
  run.m_technique = 14;
  run.m_lowFreq = 1, run.m_highFreq = 100000;
  run.m_plotArea[0] = 0, run.m_plotArea[1] = 5, run.m_plotArea[2] = 0, run.m_plotArea[3] = 2;
  run.m_plotAreaHalf[0] = 0, run.m_plotAreaHalf[1] = 5, run.m_plotAreaHalf[2] = -5, run.m_plotAreaHalf[3] = 45;
  run.m_x[0] = 1000, run.m_y[0] = 150, run.m_y[512] = 0, run.m_iNN = 0;
  run.PlotImpedancePoint(&dc, 1000, 150, 0);  // |Z| = 150: log 2.176
  EXPECT_EQ(run.m_impedancePlotReady, 1);
  EXPECT_NEAR(run.m_plotArea[2], 2.0f, 1e-6);
  EXPECT_NEAR(run.m_plotArea[3], 2.2f, 1e-6);
  run.m_iNN = 1;
  // log 3.477: the axis grows to 3.5 and is kept as drawn, out to the label 3.6.
  run.PlotImpedancePoint(&dc, 100, 3000, -10);
  EXPECT_NEAR(run.m_plotArea[3], 3.6f, 1e-5);
  EXPECT_NEAR(run.m_plotAreaXY[1], 3000, 1e-3);
  EXPECT_NEAR(run.m_plotAreaXY[2], -10, 1e-6);
  // A point that is not finite is not drawn and moves nothing.
  const auto ops = dc.Ops().size();
  run.PlotImpedancePoint(&dc, 10, INFINITY, 0);
  run.PlotImpedancePoint(&dc, 10, NAN, 1);
  EXPECT_EQ(dc.Ops().size(), ops);
  EXPECT_NEAR(run.m_plotAreaXY[1], 3000, 1e-3);
}

// Impedance - time: the first point centres the log axis; a time beyond the axis
// doubles it, the end of the axis itself does not.
TEST_F(LivePlotTest, TrendPointsCentreTheLogAxisAndDoubleTheTimeAxis) {
  CRun run(control_);
  platform::RecordingContext dc({640, 480});
  run.m_technique = 17;
  run.m_plotArea[0] = 0, run.m_plotArea[1] = 50, run.m_plotArea[2] = 0, run.m_plotArea[3] = 2;
  run.m_plotAreaHalf[0] = 0, run.m_plotAreaHalf[1] = 50, run.m_plotAreaHalf[2] = -5, run.m_plotAreaHalf[3] = 45;
  run.PlotImpedanceTrendPoint(&dc, 0, 1234, 0);  // log 3.0913
  EXPECT_NEAR(run.m_plotArea[2], 2.9f, 1e-5);
  EXPECT_NEAR(run.m_plotArea[3], 3.1f, 1e-5);
  EXPECT_EQ(run.m_logAxisCentred, 1);
  run.m_x[0] = 0, run.m_y[0] = 1234, run.m_y[512] = 0, run.m_iNN = 1;
  run.PlotImpedanceTrendPoint(&dc, 50, 1234, 0);
  EXPECT_FLOAT_EQ(run.m_plotArea[1], 50);
  run.PlotImpedanceTrendPoint(&dc, 51, 0, -100);  // Z' = 0: the phase pane goes down to -90
  EXPECT_FLOAT_EQ(run.m_plotArea[1], 100);
  EXPECT_FLOAT_EQ(run.m_plotAreaHalf[1], 100);
  EXPECT_LE(run.m_plotAreaHalf[2], -90);
  // Impedance - potential never doubles its axis.
  run.m_technique = 28;
  run.PlotImpedanceTrendPoint(&dc, 500, 1234, 0);
  EXPECT_FLOAT_EQ(run.m_plotArea[1], 100);
}

// The probe scan by impedance: the same two panes against the distance; no axis
// doubling, the first point gives the probe scan's titles, the redraw replots every
// stored point through it.
TEST_F(LivePlotTest, ProbeScanImpedancePointsKeepTheDistanceAxis) {
  CRun run(control_);
  platform::RecordingContext dc({640, 480});
  run.m_technique = 25, run.m_secmMode = 3, run.m_secmSignalKind = 3;
  run.m_plotArea[0] = 0, run.m_plotArea[1] = 50, run.m_plotArea[2] = 0, run.m_plotArea[3] = 2;
  run.m_plotAreaHalf[0] = 0, run.m_plotAreaHalf[1] = 50, run.m_plotAreaHalf[2] = -5, run.m_plotAreaHalf[3] = 45;
  run.m_graph.m_nScanMode = 0;
  run.PlotProbeScanImpedancePoint(&dc, 10, 1234, 0);
  EXPECT_EQ(run.m_graph.m_nScanMode, 3);
  EXPECT_EQ(run.m_logAxisCentred, 1);
  EXPECT_NEAR(run.m_plotArea[2], 2.9f, 1e-5);
  EXPECT_NEAR(run.m_plotArea[3], 3.1f, 1e-5);
  run.PlotProbeScanImpedancePoint(&dc, 80, 0, -100);  // beyond the axis: no doubling
  EXPECT_FLOAT_EQ(run.m_plotArea[1], 50);
  EXPECT_LE(run.m_plotAreaHalf[2], -90);  // Z' = 0: the phase pane widens to -90
  EXPECT_LE(run.m_plotArea[2], 2.0f);     // log |Z| = 2: the magnitude pane widens down
  const auto ops = dc.Ops().size();
  run.PlotProbeScanImpedancePoint(&dc, 10, INFINITY, 0);
  run.PlotProbeScanImpedancePoint(&dc, NAN, 1, 1);
  EXPECT_EQ(dc.Ops().size(), ops);
}

// The status lines under the live plot are spaced by the height of a line of text, which
// is more than the font's character height: the lower line stays inside the view.
TEST_F(LivePlotTest, StatusLinesLeaveRoomForAWholeLineOfText) {
  struct TallText : platform::RecordingContext {
    using platform::RecordingContext::RecordingContext;
    platform::Size TextExtent(const std::string& s) override {
      platform::Size e = platform::RecordingContext::TextExtent(s);
      e.cy = e.cy * 6 / 5;  // ascent and descent, as a real font has them
      return e;
    }
  };
  CRun run(control_);
  run.m_statusLogFont.height = -16;
  TallText dc({640, 480});
  EXPECT_EQ(run.Run(&dc), 0);  // no data buffers: refused once the status lines are set
  const int line = dc.TextExtent("Ag").cy;
  EXPECT_GT(line, 16 * 25);
  EXPECT_GE(run.m_statusY1, line);
  EXPECT_GE(run.m_statusY2 - run.m_statusY1, line);
}

}  // namespace

namespace {

// A live plot that logs what the recorder hands it.
struct LogPlot : LivePlot {
  explicit LogPlot(const RunControl& control) : control(control) {}
  const RunControl& control;
  std::string calls;
  void Point(float x, float y) override { calls += platform::Format("P%g,%g ", x, y); }
  void Impedance(float f, float zr, float zi) override { calls += platform::Format("Z%g,%g,%g ", f, zr, zi); }
  void ImpedanceTrend(float x, float zr, float zi) override { calls += platform::Format("T%g,%g,%g ", x, zr, zi); }
  void ImpedanceFrame(float x0, float x1, std::int32_t kind) override {
    calls += platform::Format("F%g,%g,%d ", x0, x1, kind);
  }
  void Status(int y, const std::string& text) override { calls += platform::Format("S%d,%s ", y, text.c_str()); }
  void Text(int x, int y, const std::string& text) override {
    calls += platform::Format("X%d,%d,%s ", x, y, text.c_str());
  }
  void StatusLine(const std::string& text) override { calls += "L" + text + " "; }
  void GrowY(float y) override { calls += platform::Format("G%g ", y); }
  void TimeFrame(float xEnd, float yLo, float yHi, bool fresh) override {
    calls += platform::Format("A%g,%g,%g,%d ", xEnd, yLo, yHi, fresh);
  }
  bool GrowTime(float t, float cap, bool keep) override {
    calls += platform::Format("D%g,%g,%d ", t, cap, keep);
    return true;
  }
  void StepY(float y, float step) override { calls += platform::Format("E%g,%g ", y, step); }
  void NextPhase() override { calls += "N "; }
  void YAxisAlone() override { calls += "Y "; }
  void TextArea() override { calls += "W "; }
  void Redraw() override {
    calls += "R ";
    EXPECT_EQ(control.redrawRequested, 0);  // a request that comes during the redraw is not lost
  }
};

// The recorder hands a loop's points to the live plot in the order given and lets it
// redraw only at the end of a point, once per request of the view and at most once in
// the redraw interval.
TEST_F(LivePlotTest, RecorderForwardsPointsAndRedrawsOnceWhenAsked) {
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;
  host->fakeNow = 5000;
  LogPlot plot(control_);
  CRun run(control_);
  RunRecorder rec(run, plot);
  rec.ImpedanceFrame(0, 5, 2);
  rec.Status(100, "s");
  rec.Plot(1, 2);
  rec.Impedance(100, 3, -4);
  EXPECT_FALSE(rec.EndPoint());
  control_.redrawRequested = 1;  // a paint during the next point's reading
  rec.ImpedanceTrend(5, 6, 7);
  rec.Plot(8, 9);
  EXPECT_TRUE(rec.EndPoint());
  EXPECT_EQ(control_.redrawRequested, 0);
  EXPECT_FALSE(rec.EndPoint());
  EXPECT_EQ(plot.calls, "F0,5,2 S100,s P1,2 Z100,3,-4 T5,6,7 P8,9 R ");
  // A request soon after waits until the interval has passed, then is served once.
  control_.redrawRequested = 1;
  host->fakeNow += CRun::kRedrawIntervalMs - 1;
  EXPECT_FALSE(rec.EndPoint());
  EXPECT_EQ(control_.redrawRequested, 1);
  host->fakeNow += 1;
  EXPECT_TRUE(rec.EndPoint());
  EXPECT_FALSE(rec.EndPoint());
  EXPECT_EQ(plot.calls, "F0,5,2 S100,s P1,2 Z100,3,-4 T5,6,7 P8,9 R R ");
}

// The single-pane loops' texts: the status line formatted with the program's number
// formats, notes on the second row, texts anywhere, the y axis grown to a value.
TEST_F(LivePlotTest, RecorderHandsOnStatusLinesNotesAndAxisGrowth) {
  LogPlot plot(control_);
  CRun run(control_);
  run.m_statusY2 = 321;
  RunRecorder rec(run, plot);
  rec.StatusF("E = %+.3fV  i = %+.3eA ", 0.25f, -1.5e-6f);
  rec.Note("Overflow!");
  rec.Note("Potential Overflow!", 5100);
  rec.Text(4000, 6000, "Cycles = 3");
  rec.GrowY(2e-5f);
  EXPECT_EQ(plot.calls,
            "LE = +0.250V  i = -1.500e-006A  X100,321,Overflow! X5100,321,Potential Overflow! X4000,6000,Cycles = 3 "
            "G2e-005 ");
}

// The run's live plot redraws as the runner does: the whole run, or for a sweep-step
// run the present segment only.
TEST_F(LivePlotTest, RecorderRedrawsTheRunsFrame) {
  auto ops = [](const platform::RecordingContext& dc) {
    std::string s;
    for (const auto& op : dc.Ops()) {
      s += std::to_string(static_cast<int>(op.kind)) + op.text;
      for (const auto& p : op.points) s += platform::Format(" %d,%d", p.x, p.y);
      s += ";";
    }
    return s;
  };
  for (int first : {-1, 3}) {
    SCOPED_TRACE(first);
    auto fill = [first](CRun& run) {
      run.m_technique = first < 0 ? kTechCv : kTechSsf;
      for (int i = 0; i < 8; ++i) run.m_x[i] = 0.1f * (i + 1), run.m_y[i] = 1e-7f * (i % 3);
      run.m_iNN = 8;
    };
    CRun direct(control_), recorded(control_);
    fill(direct), fill(recorded);
    platform::RecordingContext a({640, 480}), b({640, 480});
    if (first < 0) direct.DrawRunFrame(&a);
    else direct.DrawSweepStepFrame(&a, first, 8);
    RunRecorder rec(recorded, &b);
    if (first >= 0) rec.ShowFrom(first);
    control_.redrawRequested = 1;
    EXPECT_TRUE(rec.EndPoint());
    EXPECT_FALSE(a.Ops().empty());
    EXPECT_EQ(ops(b), ops(a));
  }
}

}  // namespace

namespace {

// A stream of points draws its status line at most at the screen's rate: a line that comes
// sooner is held, drawn by the next one due, by a wait for the instrument once its time has
// come, and at the end of the loop, so the last values always stay shown.
TEST_F(LivePlotTest, StatusLineIsDrawnAtTheScreensRateAndTheLastValuesStayShown) {
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;
  host->fakeNow = 5000;
  platform::RecordingContext dc({640, 480});
  CRun run(control_);
  run.m_technique = kTechLsv;
  run.m_expectedDuration = 0;  // no countdown among the texts
  struct Step {
    std::uint32_t at;  // ms after the start
    const char* line;  // the point's status line; null: a wait for the instrument
  };
  const std::uint32_t rate = run.m_statusIntervalMs;
  const Step steps[] = {{0, "L1"},          {5, "L2"},        {10, "L3"},      {rate, "L4"},
                        {rate + 4, "L5"},   {3 * rate, nullptr}, {3 * rate + 1, "L6"}, {3 * rate + 2, nullptr},
                        {3 * rate + 3, "L7"}};
  {
    RunRecorder rec(run, &dc);
    for (const Step& s : steps) {
      host->fakeNow = 5000 + s.at;
      if (s.line) rec.StatusLine(s.line);
      else
        run.UpdateWhileWaiting(&dc);
    }
    EXPECT_EQ(run.m_statusText, "L7");  // the run's status text follows every point
  }
  std::vector<std::string> drawn;
  for (const std::string& t : dc.Texts())
    if (t[0] == 'L') drawn.push_back(t);
  EXPECT_EQ(drawn, (std::vector<std::string>{"L1", "L4", "L5", "L7"}));
}

}  // namespace

namespace {

// A note drawn where a longer one stood (an overflow note whose value lost its minus sign)
// clears the rest of the longer one: the blank it ends with is narrower than a sign in a
// proportional font, and the end of the earlier note's last digit would stay. A wider note,
// the same note again and a note elsewhere on the row clear nothing.
TEST_F(LivePlotTest, AShorterNoteClearsTheEndOfTheLongerOneItReplaces) {
  platform::RecordingContext dc({640, 480});
  CRun run(control_);
  run.m_technique = kTechFtacv;
  run.m_statusY2 = 500;
  RunRecorder rec(run, &dc);
  const std::string longer = "Point 69 Overflow!  f1=-10.000   adcov=9.800 ";
  const std::string shorter = "Point 70 Overflow!  f1=10.000   adcov=9.800 ";
  auto fills = [&] {
    std::vector<platform::Rect> f;
    for (const auto& op : dc.Ops())
      if (op.kind == platform::DrawOp::Kind::FillRect) f.push_back(op.rect);
    return f;
  };
  rec.Note(longer);
  rec.Note(longer);
  rec.Note("Ch 2 Overflow!", 5100);
  EXPECT_TRUE(fills().empty());
  rec.Note(shorter);
  run.MapWholeClient(&dc);
  const int end = 100 + dc.TextExtent(shorter).cx, oldEnd = 100 + dc.TextExtent(longer).cx;
  const int height = dc.TextExtent(shorter).cy;
  ASSERT_EQ(fills().size(), 1u);
  const platform::Rect f = fills()[0];
  EXPECT_EQ(dc.Ops().back().kind, platform::DrawOp::Kind::FillRect);  // after the note: over what it left
  EXPECT_EQ(dc.Ops().back().color, run.m_bkgndColor);
  EXPECT_EQ(f.left, end);
  EXPECT_GE(f.right, oldEnd);
  EXPECT_LT(f.right, 5100);  // the note beside it stays
  EXPECT_EQ(std::max(f.top, f.bottom), 500);
  EXPECT_EQ(std::min(f.top, f.bottom), 500 - height);
  rec.Note(longer);
  rec.Note(shorter + "  ");
  EXPECT_EQ(fills().size(), 1u);
}

// A bulk electrolysis's pre-electrolysis writes its note under the plot, in the status band; the
// electrolysis that follows wipes the whole client, that band with it, so that the note does not
// stay written over the electrolysis.
TEST_F(LivePlotTest, TheElectrolysisWipesThePreElectrolysisNote) {
  // Every text and every background fill, in device pixels.
  struct Device : platform::RecordingContext {
    using platform::RecordingContext::RecordingContext;
    std::vector<std::pair<platform::Rect, std::string>> drawn;  // a text's box, or a wipe's ("")
    void Add(const platform::Rect& r, const std::string& text) {
      const platform::Point a = ToDevice({r.left, r.top}), b = ToDevice({r.right, r.bottom});
      drawn.push_back({{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, text});
    }
    void TextOut(int x, int y, const std::string& s) override {
      const platform::Size e = TextExtent(s);
      Add({x, y, x + e.cx, y - e.cy}, s);  // y up: the text hangs below its point
      platform::RecordingContext::TextOut(x, y, s);
    }
    void Rectangle(const platform::Rect& r) override {
      Add(r, "");
      platform::RecordingContext::Rectangle(r);
    }
    void FillRect(const platform::Rect& r, platform::Color c) override {
      Add(r, "");
      platform::RecordingContext::FillRect(r, c);
    }
  };
  CRun run(control_);
  run.m_technique = kTechBe;
  run.m_clientWidth = 640, run.m_clientHeight = 480;
  Device dc({640, 480});
  run.PlaceStatusTexts(&dc);
  {
    RunRecorder rec(run, &dc);
    rec.TimeFrame(10, 0, 1.1f);
    rec.Note("Preelectrolysis");
  }
  RunRecorder(run, &dc).NextPhase();
  auto note =
      std::find_if(dc.drawn.begin(), dc.drawn.end(), [](const auto& d) { return d.second == "Preelectrolysis"; });
  ASSERT_NE(note, dc.drawn.end());
  const platform::Rect text = note->first;
  EXPECT_GE(text.top + 1, run.PlotArea().y0) << "the note stands under the plot";
  bool wiped = false;
  for (auto d = note + 1; d != dc.drawn.end(); ++d)
    if (d->second.empty() && d->first.left <= text.left && d->first.right >= text.right && d->first.top <= text.top &&
        d->first.bottom >= text.bottom)
      wiped = true;
  EXPECT_TRUE(wiped) << "note at " << text.left << "," << text.top << " - " << text.right << "," << text.bottom;
}

// A run that takes longer than expected (a loaded machine, a slow instrument): the time
// remaining counts down to 0.0 and stays there, never below.
TEST_F(LivePlotTest, TimeRemainingStopsAtZeroWhenTheRunOverrunsItsExpectedDuration) {
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;
  for (int technique : {kTechSsf, kTechStep, kTechIstep, kTechEcn, kTechOcpt, kTechIt}) {
    SCOPED_TRACE(technique);
    host->fakeNow = 5000;
    platform::RecordingContext dc({640, 480});
    CRun run(control_);
    run.m_technique = technique;
    run.m_expectedDuration = 1.0f;
    run.MarkRunStart();
    for (std::uint32_t ms : {0u, 400u, 900u, 1000u, 1300u, 5000u, 84000u}) {
      host->fakeNow = 5000 + ms;
      run.UpdateWhileWaiting(&dc);
    }
    std::vector<std::string> shown;
    for (const std::string& t : dc.Texts())
      if (t.find("s remaining") != std::string::npos) shown.push_back(t);
    const std::string blanks(5, ' ');
    EXPECT_EQ(shown, (std::vector<std::string>{"1.0s remaining" + blanks, "0.6s remaining" + blanks,
                                               "0.1s remaining" + blanks, "0.0s remaining" + blanks}));
  }
}

}  // namespace

namespace {

// The texts of a run keep to places the layout leaves them: the countdown above every pane's
// frame, the status lines below every pane's titles, the axis titles under their labels, all
// inside the window, at the program's own fonts and with 20-point axis labels.
TEST_F(LivePlotTest, RunTextsKeepOutOfThePlotsAndInsideTheWindow) {
  struct Case {
    const char* name;
    int technique, scales, labelHeight;
  } const cases[] = {
      {"i-t, three scales", kTechIt, 3, 0},
      {"DDPA, two columns", kTechDdpa, 2, 0},
      {"TPA", kTechTpa, 1, 0},
      {"CV", kTechCv, 1, 0},
      {"i-t, three scales, 20 pt", kTechIt, 3, -27},
      {"DDPA side by side, 20 pt", kTechDdpa, 1, -27},
      {"DDPA, three scales, 20 pt", kTechDdpa, 3, -27},
  };
  g_viewWidth = 1100, g_viewHeight = 760;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRun run(control_);
    run.m_technique = c.technique, run.m_scalesDuringRun = c.scales;
    if (c.technique == kTechDdpa) run.m_twoChannelData = 1;
    run.m_clientWidth = 1100, run.m_clientHeight = 760;
    run.m_statusLogFont = Settings::DefaultFont(kFontNumerical).font;
    run.m_axisLogFont = Settings::DefaultFont(kFontAxis).font;
    run.m_axisLabelLogFont = Settings::DefaultFont(kFontAxisLabel).font;
    if (c.labelHeight) run.m_axisLogFont.height = c.labelHeight;
    run.m_lowE = 0, run.m_highE = 20;
    run.m_sensitivity = run.m_sensitivity2 = 1e-5f;
    for (int k = 0; k < 6; ++k) run.m_paneYMin[k] = -1e-5f, run.m_paneYMax[k] = 1e-5f;
    for (int i = 0; i < 20; ++i) run.m_x[i] = static_cast<float>(i), run.m_y[i] = 1e-6f * i;
    run.m_iNN = 20;
    TextPlaces dc({1100, 760});
    run.PlaceStatusTexts(&dc);
    run.PrepareLivePlot(&dc);
    run.DrawRunFrame(&dc);
    const std::size_t plot = dc.placed.size();
    ASSERT_GT(plot, 0u);
    run.WriteStatus(&dc, run.m_statusY1, "t = +19.000s  i = +1.900e-006A  Q = +1.000e-005C");
    run.WriteStatus(&dc, run.m_statusY2, "Overflow!");
    run.WriteCountdown(&dc, platform::Format("%.1fs remaining     ", 99.9));
    ASSERT_EQ(dc.placed.size(), plot + 3);
    const platform::Rect window{0, 0, 1100, 760};
    for (const auto& t : dc.placed) {
      SCOPED_TRACE(t.text);
      EXPECT_GE(t.rect.left, window.left);
      EXPECT_LE(t.rect.right, window.right);
      EXPECT_GE(t.rect.top, window.top);
      EXPECT_LE(t.rect.bottom, window.bottom);
    }
    // Each pane's frame, as drawn.
    std::vector<platform::Rect> frames;
    const CGraphDraw& g = run.m_graph;
    for (const LivePaneRect& p : PlanLivePlot(run).panes) {
      auto y = [&](int logical) { return p.y0 - static_cast<int>(static_cast<long long>(p.height) * logical / 10000); };
      auto x = [&](int logical) { return p.x0 + static_cast<int>(static_cast<long long>(p.width) * logical / 10000); };
      frames.push_back({x(g.m_nBoxLeft), y(g.m_nBoxTop), x(g.m_nBoxRight), y(g.m_nBoxBottom)});
    }
    for (std::size_t k = plot; k < dc.placed.size(); ++k) {
      const auto& status = dc.placed[k];
      SCOPED_TRACE(status.text);
      for (const auto& f : frames) EXPECT_FALSE(Overlap(status.rect, f));
      for (std::size_t j = 0; j < plot; ++j) EXPECT_FALSE(Overlap(status.rect, dc.placed[j].rect)) << dc.placed[j].text;
    }
    // The x titles ("Time / sec") stand clear of every label.
    for (std::size_t j = 0; j < plot; ++j) {
      if (dc.placed[j].text.rfind("Time", 0) != 0) continue;
      for (std::size_t i = 0; i < plot; ++i)
        if (i != j) EXPECT_FALSE(Overlap(dc.placed[j].rect, dc.placed[i].rect)) << dc.placed[i].text;
    }
  }
}

}  // namespace

namespace {

// A pause wipes the end of the status line in the client's frame, whichever pane the loop
// selected last, and leaves that pane selected.
TEST_F(LivePlotTest, PauseWipesTheStatusLineWhicheverPaneIsSelected) {
  struct Mapped : platform::RecordingContext {
    using platform::RecordingContext::RecordingContext;
    std::vector<platform::Mapping> at;  // the mapping of each text
    void TextOut(int x, int y, const std::string& s) override {
      at.push_back(GetMapping());
      platform::RecordingContext::TextOut(x, y, s);
    }
  };
  platform::ScopedHeadlessHost host;
  CRun run(control_);
  run.m_technique = kTechCv;
  run.m_clientWidth = 640, run.m_clientHeight = 480;
  Mapped dc({640, 480});
  run.PlaceStatusTexts(&dc);
  run.SetPlotMappingHalf(&dc);
  const platform::Mapping pane = dc.GetMapping();
  dc.at.clear();
  int pumps = 0;
  host->onPump = [&] {
    if (++pumps == 2) control_.pauseRequested = 0;  // resumed once the pause has begun
  };
  control_.pauseRequested = 1;
  EXPECT_EQ(run.CheckStop(&dc), 0);
  host->onPump = nullptr;
  ASSERT_EQ(dc.at.size(), 1u);
  EXPECT_EQ(dc.Texts().back(), std::string(30, ' '));
  EXPECT_EQ(dc.at[0].viewportOrg.x, 0);
  EXPECT_EQ(dc.at[0].viewportOrg.y, 480);
  EXPECT_EQ(dc.at[0].viewportExt.cx, 640);
  EXPECT_EQ(dc.at[0].viewportExt.cy, -480);
  EXPECT_EQ(dc.GetMapping().viewportOrg.x, pane.viewportOrg.x);
  EXPECT_EQ(dc.GetMapping().viewportOrg.y, pane.viewportOrg.y);
}

}  // namespace
