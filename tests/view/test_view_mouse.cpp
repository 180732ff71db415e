// Mouse gestures of the plot view: coordinate maps, readout texts, zoom and axis
// stretch, manual results on a voltammogram, the impedance circle, printing.
#include <algorithm>
#include <array>
#include <string>

#include "app/equationhelp.h"
#include "base/techname.h"
#include "graph/graphoptions.h"
#include "graph/plotdialogs.h"
#include "support/message_table.h"
#include "view_fixture.h"

namespace {

class MouseTest : public ViewTest {
 protected:
  // A painted CV view of 1000 x 700 pixels (its plot frame and visible range set).
  void Paint(int perSegment = 500) {
    CEcDoc& d = *doc_;
    MakeCv(d, perSegment);
    d.PreparePlotData();
    d.m_dataDrawn = 1;
    d.AddView(&view_);
    platform::RecordingContext rc({1000, 700});
    view_.OnDraw(rc);
  }
  void TearDown() override { doc_->RemoveView(&view_); }
  // The device point of a logical point of the plot frame.
  platform::Point Dev(int lx, int ly) const {
    platform::Mapping m;
    m.windowExt = {10000, 10000};
    m.viewportOrg = {view_.m_xPlotOrg, view_.m_yPlotOrg};
    m.viewportExt = {view_.m_cxPlot, -view_.m_cyPlot};
    return m.ToDevice({lx, ly});
  }
  platform::Point DevData(float x, float y) const { return Dev(view_.DataToPixelX(x), view_.DataToPixelY(y)); }
  CEcView view_;
};

// Each view message's name against its number and text, typed from the message table.
TEST(ViewMessages, EveryNameStandsForItsNumberAndText) {
  const std::initializer_list<MessageRow> kRows = {
      {CEcView::kMsgLandscape, 1,
       "The print orientation should be landscape.\nPlease use Print Setup command to set it properly."},
      {CEcView::kMsgNoReverseStep, 2, "Reverse step does not exist."},
      {CEcView::kMsgSelectionCrossesZero, 3, "Selection has to be either above or below 0 on the Y axis."},
      {CEcView::kMsgNoAxisOperation, 4, "No axis operation is taken for the range selected."},
  };
  ExpectMessageTable(kRows, [](int code) { return CEcView::ViewErrorText(code); });
}

TEST_F(MouseTest, DataAndFrameMapBothWays) {
  Paint();
  for (int reversed = 0; reversed < 2; ++reversed) {
    doc_->m_xInvert = reversed;
    const bool rev = CEcView::IsXAxisReversed(*doc_);
    const float x0 = view_.m_fXMin, x1 = view_.m_fXMax;
    EXPECT_EQ(view_.DataToPixelX(x0), rev ? 9500 : 2000);
    EXPECT_EQ(view_.DataToPixelX(x1), rev ? 2000 : 9500);
    for (int lx : {2000, 3333, 5750, 9499}) {
      const float x = view_.PixelToDataX(lx);
      EXPECT_NEAR(view_.DataToPixelX(x), lx, 1) << lx;
    }
    for (int ly : {2000, 4100, 9500}) EXPECT_NEAR(view_.DataToPixelY(view_.PixelToDataY(ly)), ly, 1);
  }
  doc_->m_xInvert = 0;
  // Device points map to the same logical frame the paint used.
  const platform::Point l = view_.DeviceToLogical(Dev(4000, 6000));
  EXPECT_NEAR(l.x, 4000, 15);
  EXPECT_NEAR(l.y, 6000, 15);
}

TEST_F(MouseTest, NearestPointOnFallingData) {
  Paint(10);
  CEcDoc& d = *doc_;
  // x falls with the index over the visible range: the nearest in x wins, ties take the earlier.
  const float xs[5] = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
  for (int i = 0; i < 5; ++i) d.m_dataX[i] = xs[i];
  d.m_plotRangeStart = 0, d.m_plotRangeEnd = 5;
  EXPECT_EQ(view_.NearestVisiblePoint(0.31f), 2);
  EXPECT_EQ(view_.NearestVisiblePoint(0.36f), 1);
  EXPECT_EQ(view_.NearestVisiblePoint(-1.0f), 4);
  // Nothing beyond the value on the far side: the last visible point.
  EXPECT_EQ(view_.NearestVisiblePoint(0.9f), 4);
}

TEST_F(MouseTest, ReadoutTexts) {
  Paint(10);
  CEcDoc& d = *doc_;
  struct Case {
    int technique, kind;
    float x, y;
    const char* text;
  } cases[] = {
      {0, 0, 0.25f, 1.5e-6f, "E=0.2500V  i=1.500e-6A  "},
      {4, 0, 2.0f, -3e-5f, "t=2.000e+0s  i=-3.000e-5A  "},
      {3, 0, 0.1f, -5.5f, "E=0.1000V  log(i/A)=-5.5000  "},
      {11, 0, 0.5f, 1e-9f, "t=5.00000e-001s  i=1.000e-9A  "},
      {11, 0, 12.0f, 1e-9f, "t=12.000s  i=1.000e-9A  "},
      {9, 2, 0.2f, 45.0f, "E=0.2000V  Phase=45.0 Degree  "},
      {40, 0, 3.0f, 1.25f, "Time=3.0s  Distance=1.25um  "},
      {14, 0, 10.0f, 20.0f, "x=1.000e+1  y=2.000e+1  "},
      // FT A.C. voltammetry: a spectrum reads its frequency, the other kinds a potential.
      {41, 15, 30.0f, 2.5e-7f, "Freq=30.00Hz  i=2.500e-7A  "},
      {41, 3, 0.25f, 2.5e-7f, "E=0.2500V  i=2.500e-7A  "},
  };
  for (const Case& c : cases) {
    d.m_plotted.technique = c.technique, d.m_plotted.plotKind = c.kind;
    EXPECT_EQ(view_.ReadoutText(c.x, c.y, 0.0f), c.text) << c.technique << "/" << c.kind;
  }
  d.m_xyPlot = 1;
  EXPECT_EQ(view_.ReadoutText(1.0f, 2.0f, 0.0f), "X=1.000e+0  Y=2.000e+0  ");
  d.m_xyPlot = 0;
  // Impedance with cursor lock shows the point's frequency first.
  g_cursorLock = 1;
  d.m_plotted.technique = 14, d.m_plotted.plotKind = 0;
  EXPECT_EQ(view_.ReadoutText(10.0f, 20.0f, 1000.0f), "Freq=1.000e+003  Z\"=2.000e+1  Z'=1.000e+1  ");
  g_cursorLock = 0;
}

// Data Proc > Fourier Spectrum of a CV, an i-t and a square wave voltammogram, kept or only shown:
// the readout reads the spectrum's frequency, never the potential or the time of the data it came
// from.
TEST_F(MouseTest, ASpectrumReadsItsFrequency) {
  struct Case {
    int technique;
    const char* text;
  } cases[] = {
      {kTechCv, "Freq=2.000e+0Hz  Y=3.000e-7  "},
      {kTechIt, "Freq=2.000e+0Hz  Y=3.000e-7  "},
      {kTechSwv, "Freq=2.000e+0/V  Y=3.000e-7  "},
  };
  Paint(64);
  CEcDoc& d = *doc_;
  for (const Case& c : cases)
    for (int override : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << c.technique << " override " << override);
      MakeCv(d, 64);
      d.m_technique = d.m_snapshot.m_technique = c.technique;
      d.m_params = d.m_snapshot;
      d.m_firstIndex = 0, d.m_lastIndex = d.m_pointCount;
      d.PreparePlotData();
      host_->dialogScripts.push_back([override](platform::Dialog& ft) { ft.SetCheck(172, override); });
      d.OnDataProcFourierSpectrum();
      ASSERT_EQ(d.m_snapshot.m_procFourierSpectra, 1);
      platform::RecordingContext rc({1000, 700});
      view_.OnDraw(rc);  // a paint without override forgets the data copy's flag, not the plot's
      d.m_plotted.technique = c.technique, d.m_plotted.plotKind = 0;
      EXPECT_EQ(view_.ReadoutText(2.0f, 3e-7f, 0.0f), c.text);
    }
}

// A double-click on the X axis band opens Axis Options for that axis. Its freeze range is the range
// the plot then draws and Graph Options shows; "Axis Label" is the font of the tick labels, "Axis
// Title" the font of the axis titles; the "X Y Axis" colour draws the axes.
TEST_F(MouseTest, AxisOptionsEditWhatThePlotDraws) {
  Paint();
  const platform::Color axisColor = 0x00A05010;
  host_->fontAnswers.push_back({"Courier New", -20, 700});
  host_->fontAnswers.push_back({"Times New Roman", -18, 400});
  host_->colorAnswers.push_back(axisColor);
  const std::string labelFace = g_graphFonts[kFontAxis].font.faceName;  // as the plot draws its tick labels
  host_->dialogScripts.push_back([&](platform::Dialog& g) {
    EXPECT_EQ(g.TemplateId(), 1035);
    EXPECT_EQ(g.GetText(COptionX::kIdLabelFace), labelFace);
    EXPECT_NEAR(std::stof(g.GetText(COptionX::kIdFrom)), view_.m_fXMin, 1e-6);
    g.SetCheck(COptionX::kIdFreeze, 1);
    g.SetText(COptionX::kIdFrom, "0.1");
    g.SetText(COptionX::kIdTo, "0.3");
    g.Command(COptionX::kIdLabelFont);
    g.Command(COptionX::kIdTitleFont);
    g.Command(COptionX::kIdAxisColor);
  });
  view_.OnLButtonDblClk(0, Dev(5750, view_.m_yBoxBottom - 250));
  ASSERT_TRUE(host_->dialogScripts.empty());

  platform::RecordingContext rc({1000, 700});
  view_.OnDraw(rc);
  EXPECT_FLOAT_EQ(view_.m_fXMin, 0.1f);
  EXPECT_FLOAT_EQ(view_.m_fXMax, 0.3f);
  auto faceOf = [&](const std::string& text) {
    for (const platform::DrawOp& op : rc.Ops())
      if (op.kind == platform::DrawOp::Kind::Text && op.text == text) return op.font.face;
    return std::string("(not drawn)");
  };
  for (const char* label : {"0.18", "-0.4"}) EXPECT_EQ(faceOf(label), "Courier New") << label;
  for (const char* title : {"Potential / V", "Current / 1e-6A"}) EXPECT_EQ(faceOf(title), "Times New Roman") << title;
  EXPECT_TRUE(std::any_of(rc.Ops().begin(), rc.Ops().end(), [&](const platform::DrawOp& op) {
    return op.kind != platform::DrawOp::Kind::Text && op.pen.color == axisColor;
  }));
  host_->dialogScripts.push_back([](platform::Dialog& g) {
    EXPECT_EQ(g.GetText(IDC_GO_XFROM), "0.1");
    EXPECT_EQ(g.GetText(IDC_GO_XTO), "0.3");
    g.Command(platform::kIdcCancel);
  });
  doc_->OnGraphicsGraphOptions();
  EXPECT_TRUE(host_->dialogScripts.empty());
}

// A font chosen in Axis Options is the font kept: its size and style as chosen (a chooser gives
// 16 points as 21 units, 10 points as 13), shown again by the dialog, kept through the settings
// file for every document, and shown so by Graphics > Font there.
TEST_F(MouseTest, AxisFontsAreKeptAsChosenInEveryDocument) {
  Paint();
  platform::FontSpec label{"Arial", -21, 700};
  label.italic = true;  // "Bold Oblique" 16
  platform::FontSpec title{"Times New Roman", -13, 400};
  title.italic = true;  // "Italic" 10
  host_->fontAnswers = {label, title};
  host_->dialogScripts.push_back([](platform::Dialog& g) {
    g.Command(COptionX::kIdLabelFont);
    g.Command(COptionX::kIdTitleFont);
    EXPECT_EQ(g.GetText(COptionX::kIdLabelStyle), "Bold Italic");
    EXPECT_EQ(g.GetText(COptionX::kIdLabelSize), "16");
    EXPECT_EQ(g.GetText(COptionX::kIdTitleStyle), "Italic");
    EXPECT_EQ(g.GetText(COptionX::kIdTitleSize), "10");
  });
  view_.OnLButtonDblClk(0, Dev(5750, view_.m_yBoxBottom - 250));
  ASSERT_TRUE(host_->dialogScripts.empty());
  auto expectKept = [](const char* where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(g_fontSizeAxisLabel, 16);
    EXPECT_EQ(g_fontSizeAxisTitle, 10);
    EXPECT_EQ(g_graphFonts[kAxisLabelText.face].font.italic, 1);
    EXPECT_EQ(g_graphFonts[kAxisTitleText.face].font.italic, 1);
  };
  expectKept("the document where they were chosen");
  // A document opened later reads the settings file again, for every document.
  auto later = std::make_unique<TestDoc>();
  expectKept("after another document was opened");
  host_->dialogScripts.push_back([](platform::Dialog& g) {
    // The Font dialog's axis rows have the ids of the Axis Options fields.
    EXPECT_EQ(g.GetText(COptionX::kIdLabelStyle), "Bold Italic");
    EXPECT_EQ(g.GetText(COptionX::kIdLabelSize), "16");
    EXPECT_EQ(g.GetText(COptionX::kIdTitleStyle), "Italic");
    EXPECT_EQ(g.GetText(COptionX::kIdTitleSize), "10");
    g.Command(platform::kIdcCancel);
  });
  later->OnGraphicsFont();
  EXPECT_TRUE(host_->dialogScripts.empty());
}

TEST_F(MouseTest, ZoomBoxAndAxisStretch) {
  Paint();
  CEcDoc& d = *doc_;
  d.m_zoomOn = 1;
  g_cursorLock = 0;
  // Press at data (0.1, y) and release at (0.3, y'): the range becomes the box, smaller value first.
  const float ya = view_.PixelToDataY(3000), yb = view_.PixelToDataY(8000);
  view_.OnLButtonDown(platform::kMouseLeft, DevData(0.3f, yb));
  view_.OnMouseMove(platform::kMouseLeft, DevData(0.2f, ya));
  EXPECT_FALSE(view_.m_overlay.empty());
  view_.OnLButtonUp(0, DevData(0.1f, ya));
  EXPECT_EQ(d.m_zoomed, 1);
  EXPECT_NEAR(view_.m_fXMin, 0.1f, 0.002f);
  EXPECT_NEAR(view_.m_fXMax, 0.3f, 0.002f);
  EXPECT_LT(view_.m_fYMin, view_.m_fYMax);
  // A press and release at one point changes nothing.
  const float before = view_.m_fXMin;
  view_.OnLButtonDown(platform::kMouseLeft, Dev(5000, 5000));
  view_.OnLButtonUp(0, Dev(5000, 5000));
  EXPECT_EQ(view_.m_fXMin, before);
  // An axis drag from left of the box to right of it is refused with its message.
  d.m_zoomOn = 0;
  view_.m_bOverXAxis = 1;
  view_.m_bTracking = 1;
  view_.m_xAxisDragStart = 1900;
  view_.OnLButtonUp(0, Dev(9700, 1800));
  EXPECT_EQ(host_->LastBoxText(), "No axis operation is taken for the range selected.");
  // Dragging the right half outwards keeps the left edge: the value under the press lands under the release.
  d.m_xInvert = CEcView::IsXAxisReversed(d) ? 1 - d.m_xInvert : d.m_xInvert;  // a left-to-right axis
  ASSERT_EQ(CEcView::IsXAxisReversed(d), 0);
  const float xmin = view_.m_fXMin, xmax = view_.m_fXMax;
  view_.StretchAxis(true, 8000, 9000);
  EXPECT_FLOAT_EQ(view_.m_fXMin, xmin);
  EXPECT_NEAR(view_.m_fXMax, xmin + (xmax - xmin) * 6000.0f / 7000.0f, 1e-6f);
}

TEST_F(MouseTest, ManualPeakResultOnVoltammogram) {
  Paint();
  CEcDoc& d = *doc_;
  g_reportPeakPotential = 1, g_reportPeakCurrent = 1, g_reportPeakArea = 0, g_reportHalfPeak = 0;
  g_cursorLock = 0;
  d.OnGraphicsManualResults();
  ASSERT_EQ(d.m_manualResultsOn, 1);
  platform::RecordingContext rc({1000, 700});
  view_.OnDraw(rc);
  // One baseline under the forward peak, from 0.1 V to 0.4 V.
  view_.OnLButtonDown(platform::kMouseLeft, DevData(0.1f, 1e-8f));
  view_.OnMouseMove(platform::kMouseLeft, DevData(0.4f, 1e-8f));
  view_.OnLButtonUp(0, DevData(0.4f, 1e-8f));
  std::vector<std::string> texts;
  for (const auto& m : view_.m_overlay)
    if (m.kind == CEcView::OverlayMark::Text) texts.push_back(m.text);
  ASSERT_GE(texts.size(), 2u) << host_->LastBoxText();
  EXPECT_EQ(texts[0], "Ep = 0.250V");
  ASSERT_EQ(texts[1].substr(0, 5), "ip = ");
  EXPECT_NEAR(std::stod(texts[1].substr(5)), 1e-6, 0.1e-6) << texts[1];
  EXPECT_EQ(texts[1].back(), 'A');
  EXPECT_EQ(view_.m_nMarkState, 1);
  EXPECT_EQ(d.m_snapshot.m_segmentTo, 2);  // one segment prepared, the choice kept
}

TEST_F(MouseTest, CircleThroughThreeClicksAndCollinearRefusal) {
  Paint();
  auto setMarks = [&](float x1, float y1, float x2, float y2, float x3, float y3) {
    view_.m_ptLine2End = {view_.DataToPixelX(x1), view_.DataToPixelY(y1)};
    view_.m_ptLine3Start = {view_.DataToPixelX(x2), view_.DataToPixelY(y2)};
    view_.m_ptLine3End = {view_.DataToPixelX(x3), view_.DataToPixelY(y3)};
  };
  view_.m_fXMin = 0, view_.m_fXMax = 10, view_.m_fYMin = 0, view_.m_fYMax = 10;
  // Centre (5, 1), radius 4: meets the x axis at 5 +- sqrt(15).
  setMarks(1, 1, 9, 1, 5, 5);
  ASSERT_TRUE(view_.FitCircleToMarks());
  EXPECT_NEAR(view_.m_fManual[10], 5.0f, 0.02f);
  EXPECT_NEAR(view_.m_fManual[11], 1.0f, 0.02f);
  EXPECT_NEAR(view_.m_fManual[12], 4.0f, 0.02f);
  EXPECT_NEAR(view_.m_fManual[13], 5.0f - std::sqrt(15.0f), 0.05f);
  // Top below the axis: no intercepts.
  view_.m_fYMin = -10;
  setMarks(1, -5, 3, -3, 5, -5);
  ASSERT_TRUE(view_.FitCircleToMarks());
  EXPECT_EQ(view_.m_fManual[13], 0.0f);
  EXPECT_EQ(view_.m_fManual[14], 0.0f);
  // Three points on a line, and one point clicked three times: a message, no division by zero.
  for (auto pts : {std::array<float, 6>{1, 1, 2, 2, 3, 3}, std::array<float, 6>{4, 4, 4, 4, 4, 4}}) {
    const size_t boxes = host_->boxes.size();
    setMarks(pts[0], pts[1], pts[2], pts[3], pts[4], pts[5]);
    EXPECT_FALSE(view_.FitCircleToMarks());
    EXPECT_EQ(host_->boxes.size(), boxes + 1);
  }
}

TEST_F(MouseTest, ManualBaselineTiltsVisibleData) {
  Paint(100);
  CEcDoc& d = *doc_;
  const float before = PY(10);
  view_.m_fManual[2] = 0.0f, view_.m_fManual[6] = 0.0f;
  view_.m_fManual[3] = 0.5f, view_.m_fManual[7] = 1e-6f;
  d.m_baselineOverride = 0;
  view_.ApplyManualBaseline(1);
  EXPECT_NEAR(PY(10), before - PX(10) * 2e-6f, 1e-12f);
  EXPECT_TRUE(d.m_dataSuffix.empty());
}

TEST_F(MouseTest, PrintedPageIsLandscapeOnly) {
  Paint();
  // Portrait pages are refused with the landscape message and stay empty.
  host_->printPageMm = {210, 297};
  ASSERT_TRUE(host_->PrintView(view_, false));
  EXPECT_EQ(host_->LastBoxText(),
            "The print orientation should be landscape.\nPlease use Print Setup command to set it properly.");
  EXPECT_TRUE(host_->printedPages.back().ops.empty());
  EXPECT_EQ(doc_->m_printingAllowed, 0);
  // Landscape: the plot is drawn on the printer's page, with the history label, and printing ends.
  host_->printPageMm = {297, 210};
  g_toolbarRefreshRequested = 0;
  ASSERT_TRUE(host_->PrintView(view_, true));
  EXPECT_GT(host_->printedPages.back().ops.size(), 100u);
  EXPECT_EQ(view_.m_bPrinting, 0);
  EXPECT_EQ(view_.m_nFontScale, 20);
  EXPECT_EQ(g_toolbarRefreshRequested, 1);
}

TEST_F(MouseTest, GridAndDerivedPlotBounds) {
  struct {
    int n, rows, cols;
  } grid[] = {{1, 1, 1}, {3, 2, 2}, {9, 3, 3}, {10, 3, 4}, {50, 7, 8}, {100, 10, 10}};
  for (auto g : grid) {
    view_.ComputeParallelGrid(g.n);
    EXPECT_EQ(view_.m_nGridRows, g.rows) << g.n;
    EXPECT_EQ(view_.m_nGridCols, g.cols) << g.n;
  }
  view_.ComputeParallelGrid(101);  // outside the table: unchanged
  EXPECT_EQ(view_.m_nGridCols, 10);
  // The peak parameter table holds 100 points.
  std::vector<float> x(150), y(150);
  for (int i = 0; i < 150; ++i) x[i] = 0.01f * static_cast<float>(i + 1), y[i] = 1e-6f * static_cast<float>(i);
  ASSERT_EQ(doc_->BuildPeakParameterPlot(x.data(), y.data(), 150, 0), 1);
  EXPECT_EQ(doc_->m_plotPointCount, CEcDoc::kMaxPeakPoints);
  EXPECT_EQ(doc_->m_peakParamPlot, 1);
  // Equal x values are refused.
  std::fill(x.begin(), x.end(), 1.0f);
  EXPECT_EQ(doc_->BuildPeakParameterPlot(x.data(), y.data(), 5, 0), 0);
  EXPECT_EQ(host_->LastBoxText(), "Plot will not work if all the X points are equal.");
  EXPECT_EQ(CEquationHelp::ContextIdFor(23), 98375u);
  EXPECT_EQ(CEquationHelp::ContextIdFor(43), 139302u);
}

}  // namespace
