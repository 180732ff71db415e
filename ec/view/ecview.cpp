// The plot view: paint pass, plot modes, axis directions and coordinate maps.
#include "view/ecview.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/commands.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techname.h"
#include "circuitsim/impsim.h"
#include "dataproc/dataproc.h"
#include "graph/graphdraw.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::Point;

namespace {

// The screen's font scale for a window of cx x cy pixels. Fonts are sized in the 10000-unit
// frame, which follows the window's height; a window narrower than a usual wide one (8:5)
// scales its text down with its width, so labels and titles keep the room a wide window
// gives them. Wide windows keep the full scale.
int ScreenFontScale(int cx, int cy) {
  constexpr long long kFull = 25, kWide = 8, kHigh = 5;
  const long long across = static_cast<long long>(cx) * kHigh, down = static_cast<long long>(cy) * kWide;
  if (cx <= 0 || cy <= 0 || across >= down) return static_cast<int>(kFull);
  return static_cast<int>(std::max(1LL, (kFull * across + down / 2) / down));
}

}  // namespace

int PointIntervalStep(int index) {
  static const int kSteps[17] = {1, 2, 4, 5, 8, 10, 16, 20, 32, 50, 64, 100, 128, 200, 256, 500, 512};
  return index >= 1 && index <= 17 ? kSteps[index - 1] : 1;
}

platform::Hook<std::unique_ptr<CEcView::Pipeline3D>()> CEcView::s_makePipeline3D{
    "CEcView::s_makePipeline3D", platform::HookBase::Need::Optional};

CEcView::CEcView() {
  ++g_viewCount;
  BindCommands(*this, CmdOwner::View);
  if (s_makePipeline3D) m_pipeline = s_makePipeline3D();
}
CEcView::~CEcView() {
  m_pipeline.reset();
  --g_viewCount;
}

CEcDoc* CEcView::GetDocument() const { return static_cast<CEcDoc*>(platform::View::GetDocument()); }

void CEcView::SelectArea(DC& dc, int x0, int y0, int cx, int cy) {
  platform::Mapping m;
  m.windowExt = {10000, 10000};
  m.viewportOrg = {x0, y0};
  m.viewportExt = {std::max(cx, 1), -std::max(cy, 1)};
  dc.SetMapping(m);
}

platform::Font CEcView::ScaledFont(const GraphTextRecords& role) const {
  platform::Font f = g_graphFonts[role.face].ToFont();
  f.height *= m_nFontScale;
  f.width *= m_nFontScale;
  // The text column's fonts share one scale, so that the column fits the window.
  if (role.face == kParameterText.face || role.face == kResultsText.face) {
    f.height = static_cast<int>(std::lround(static_cast<float>(f.height) * m_fColumnScale));
    f.width = static_cast<int>(std::lround(static_cast<float>(f.width) * m_fColumnScale));
  }
  return f;
}

int CEcView::MeasureLineHeight(DC& dc) {
  const platform::Size s = dc.TextExtent("Ag");
  return std::max(1, std::abs(s.cy));
}

void CEcView::DrawLine(DC& dc, Point from, Point to) {
  dc.MoveTo(from.x, from.y);
  dc.LineTo(to.x, to.y);
}

// Posts one piece of long work found by the paint; the paint itself returns at once.
bool CEcView::PostLongWork(const char* what) {
  CEcDoc* doc = GetDocument();
  std::function<void(platform::View&)>* hook = nullptr;
  const std::string w = what;
  if (w == "run") hook = &doc->m_runExperimentHook;
  else if (w == "sim") hook = &doc->m_runCvSimulationHook;
  else if (w == "mechanism") hook = &doc->m_editMechanismHook;
  else if (w == "fit") hook = &doc->m_runCvFitHook;
  else if (w == "editor") hook = &doc->m_circuitEditorHook;
  if (!hook || !*hook) return false;
  auto call = *hook;
  platform::host().PostCall([call, this] { call(*this); });
  return true;
}

bool CEcView::ShowsTheWork(const CEcDoc& d) const {
  if ((d.m_runRequested && d.m_runStarted) || (d.m_simRequested && d.m_simStarted))
    return !d.m_workView || d.m_workView == this;
  const platform::App* app = platform::App::Current();
  const platform::ChildFrame* front = app && app->GetMainFrame() ? app->GetMainFrame()->ActiveChild() : nullptr;
  return !front || front->GetDocument() != &d || front->GetView() == this;
}

bool CEcView::WorkInAnotherWindow(const CEcDoc& d) const {
  return (d.m_runRequested || d.m_simRequested) && !ShowsTheWork(d);
}

bool CEcView::ShowsZplot(const CEcDoc& d) const {
  return d.ZplotShown() || (d.m_bVtkZplot && !d.m_xyPlot && WorkInAnotherWindow(d));
}

void CEcView::OnDraw(DC& dc) {
  CEcDoc* doc = GetDocument();
  if (!doc) return;
  CEcDoc& d = *doc;
  // The three-dimensional plot covers the view: only a printed page is drawn from it. It gives
  // way while the document does not show it (a run or simulation asked for draws in the view).
  // A window that shows it while another one works, and has not got it back yet, draws nothing
  // (the 3-D data are no plot of their own).
  if (m_pipeline && m_pipeline->IsLive()) {
    if (ShowsZplot(d)) {
      if (dc.IsPrinting()) m_pipeline->DrawDC(dc);
      return;
    }
    m_pipeline->SetActive(0);
  } else if (m_pipeline && ShowsZplot(d) && WorkInAnotherWindow(d)) {
    return;
  }
  // Toolbar refresh: the main frame shows the bar that matches the editor mode.
  if (g_toolbarRefreshRequested) g_toolbarRefreshRequested = 0;
  // A change of technique or of the circuit editor since this window's last paint only asks for
  // a fresh paint (a window's first paint takes the document as it stands). A printed page is
  // drawn as the document stands (a batch print changes the technique file by file).
  if (m_nLastPaintTechnique < 0) m_nLastPaintTechnique = d.m_technique, m_nLastPaintImpSimMode = d.m_circuitEditorOn;
  if (!dc.IsPrinting() && (d.m_technique != m_nLastPaintTechnique || d.m_circuitEditorOn != m_nLastPaintImpSimMode)) {
    m_nLastPaintTechnique = d.m_technique;
    m_nLastPaintImpSimMode = d.m_circuitEditorOn;
    d.UpdateAllViews();
    if (d.m_technique == kTechImp && d.m_circuitEditorOn) d.OnSimMechanism();
    return;
  }
  // The frame's bars and commands follow the document painted; printing is allowed unless refused below.
  g_lastTechnique = d.m_technique;
  g_impSimMode = d.m_circuitEditorOn;
  d.m_printingAllowed = 1;
  m_bPrinting = dc.IsPrinting() ? 1 : m_bPrinting;
  // Printed pages are landscape only.
  if (m_bPrinting && !m_bLandscape) {
    platform::host().Beep(platform::BeepKind::Default);
    ShowViewError(kMsgLandscape);
    d.m_printingAllowed = 0;
    m_bPrinting = 0;
    return;
  }
  // The circuit editor draws itself: the circuit as it stands at once (and on a printed
  // page only that), its pending work after this paint.
  if (d.m_technique == kTechImp && d.m_circuitEditorOn) {
    g_mechanismRequested = 0;
    const platform::Size dev = dc.DeviceSize();
    if (!g_impFitMode) d.ImpSimEngine().DrawStatic(dc, dev, m_bPrinting != 0);
    if (!m_bPrinting) PostLongWork("editor");
    return;
  }
  // The view's size, read by the run and the simulation that draw into it: not this window's
  // while the document's work goes on in another one.
  const bool elsewhere = WorkInAnotherWindow(d);
  d.m_statusCurrent = 0;
  const platform::Size dev = dc.DeviceSize();
  if (!elsewhere) g_viewWidth = dev.cx, g_viewHeight = dev.cy;
  // A requested mechanism, run or simulation: long work is posted and runs after this paint, in
  // this window (the one in front, where the user asked for it, when it shows the document); a
  // paint during it asks it to draw again.
  if (d.m_mechanismRequested) {
    d.m_mechanismRequested = 0;
    PostLongWork("mechanism");
  }
  if (d.m_runRequested && !d.m_simRequested && !elsewhere) {
    if (!d.m_runStarted) {
      d.m_runStarted = 1;
      d.m_workView = this;
      PostLongWork("run");
    } else {
      d.m_runControl.redrawRequested = 1;
    }
    return;
  }
  if (d.m_simRequested && !elsewhere) {
    if (!d.m_simStarted) {
      d.m_simStarted = 1;
      d.m_workView = this;
      PostLongWork("sim");
    } else {
      d.m_runControl.redrawRequested = 1;
    }
    return;
  }
  // A plot made invalid by a command is drawn by the paint that follows.
  if (!d.m_dataDrawn) {
    d.m_dataDrawn = 1;
    d.UpdateAllViews();
    return;
  }
  // Nothing to plot.
  if (d.m_plotPointCount < 1 && d.m_plotPointCount2 < 1 && d.m_plotPointCount3 < 1) return;

  // Device size, font scale and the parts shown (screen or printer settings).
  if (!m_bPrinting) {
    m_cxDevice = dev.cx;
    m_cyDevice = dev.cy;
    if (m_cxDevice < 10 || m_cyDevice < 10) return;
    m_fAspect = static_cast<float>(m_cxDevice) / static_cast<float>(m_cyDevice);
    m_bShowBaseline = g_showBaselineScreen, m_bShowHeader = g_showHeaderScreen, m_bShowAxis = g_showAxisScreen;
    m_bShowParam = g_showParamScreen, m_bShowResult = g_showResultScreen;
    m_nFontScale = ScreenFontScale(m_cxDevice, m_cyDevice);
  } else {
    m_cxDevice = dev.cx;
    m_cyDevice = dev.cy;
    m_bShowBaseline = g_showBaselinePrinter, m_bShowHeader = g_showHeaderPrinter, m_bShowAxis = g_showAxisPrinter;
    m_bShowParam = g_showParamPrinter, m_bShowResult = g_showResultPrinter;
    m_nFontScale = 20;
  }
  // Plot box and marks reset; the inverted marks of the screen go with the old picture.
  if (!m_bPrinting) m_overlay.clear(), m_readout.clear();
  m_cxPlot = m_cxDevice, m_cyPlot = m_cyDevice;
  m_xBoxLeft = 2000, m_xBoxRight = 9500, m_yBoxBottom = 2000, m_yBoxTop = 9500;
  m_nMarkState = m_nMarkLines = m_nMarkCount = m_nMoveCount = m_bCursorReadout = 0;
  m_fTextLine = 0.0f;
  m_nColumnX = m_nTextX = 8000, m_fColumnScale = 1.0f;

  // The drawing object, set up from the plotted data and the graph settings.
  CGraphDraw g;
  const platform::Font before = dc.CurrentFont();
  const auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  g.LoadGraphFonts();
  g.m_nTechnique = d.m_technique;
  g.m_nPlotKind = pl.plotKind;
  if (d.m_technique == kTechSisecm) {
    if (pl.plotKind == plotkind::kSisecmFirstRun) g.m_nPlotKind = d.m_sisecmDisplay;
    else if (pl.plotKind == plotkind::kSisecmSecondRun) g.m_nPlotKind = d.m_channel;
  }
  g.m_nPlotKind2 = d.m_graphType2;
  g.m_bPenUp = 1;
  g.m_bPrinting = m_bPrinting;
  g.m_nFontScale = m_nFontScale;
  g.m_bShowAxis = m_bShowAxis;
  g.m_bXReversed = IsXAxisReversed(d);
  g.m_bYReversed = IsYAxisReversed(d);
  g.m_bXGrid = g_xGrid, g.m_bYGrid = g_yGrid;
  const bool derived = d.m_xyPlot || d.m_peakParamPlot || d.m_semilogPlot;
  g.m_bUserXTitle = derived ? 1 : d.m_xTitleOn;
  g.m_bUserYTitle = derived ? 1 : d.m_yTitleOn;
  g.m_bEVsRef = g_eVsRef;
  g.m_bSpectrum = p.m_procFourierSpectra;
  g.m_bXYPlot = d.m_xyPlot;
  if (d.m_dimensionless && (p.m_sourceSimulation || p.m_sourceFit)) g.m_bDimensionless = 1;
  g.m_bDensity = pl.density, g.m_bSecondChannel = pl.secondChannel, g.m_bVoltageChannel = pl.voltageChannel;
  g.m_bQcm = pl.qcm;
  static constexpr std::int32_t ExperimentParams::*kHistory[8] = {
      &ExperimentParams::m_procDerivative1, &ExperimentParams::m_procDerivative2,
      &ExperimentParams::m_procDerivative3, &ExperimentParams::m_procDerivative4,
      &ExperimentParams::m_procDerivative5, &ExperimentParams::m_procIntegration,
      &ExperimentParams::m_procSemiIntegral, &ExperimentParams::m_procSemiDerivative};
  for (int k = 0; k < 8; ++k) g.m_bHistory[k] = d.PlottedProcessing(kHistory[k]) ? 1 : 0;
  g.m_nNoiseMode = p.m_ecnMode;
  g.m_nAxisThickness = g_axisLineThickness, g.m_nYTitleRotation = g_yTitleRotation;
  g.m_nColorScale = g_colorBarIndex, g.m_nGridStyle = g_gridLineIndex;
  g.m_nFtXMode = p.m_ftXMode, g.m_nFtYMode = p.m_ftYMode, g.m_nFtPart = p.m_ftPart;
  g.m_nScanMode = p.m_secmMode, g.m_nScanSignal = d.m_secmZData, g.m_nImpedanceSignal = d.m_secmData;
  g.m_nXDivisions = d.m_xDivisions, g.m_nXMinorDivisions = d.m_xMinor;
  g.m_nYDivisions = d.m_yDivisions, g.m_nYMinorDivisions = d.m_yMinor;
  g.m_crCurve = g_curveColors[0];
  g.m_nSymbol = p.m_procFourierSpectra ? 0 : g_curveLegend[0];
  g.m_nSymbolSize = g_curveLegendSize[0];
  g.m_crBackground = g_bkgndColor, g.m_crGrid = g_gridColor, g.m_crAxis = g_axisColorRef();
  const DataTexts& texts = d.PlotTexts();
  g.m_strUserXTitle = texts.xTitle, g.m_strUserXUnit = texts.xUnit;
  g.m_strUserYTitle = texts.yTitle, g.m_strUserYUnit = texts.yUnit;
  g.m_strRefElectrode = texts.refElectrode;
  if ((d.m_technique == kTechCv || d.m_technique == kTechLsv) && (HasVoltageChannel(p) || p.m_qcmOn))
    g.m_nPlotKind = pl.channel;
  // Point interval of curve 0.
  m_step = PointIntervalStep(d.m_pointIntervals[0]);
  // Axis titles, pens, fonts and the background.
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  SelectArea(dc, 0, m_cyDevice, m_cxDevice, m_cyDevice);
  g.ClearBackground(dc);

  // The data, by plot mode.
  switch (d.m_plotMode) {
    case CEcDoc::kPlotOverlay: PlotOverlay(dc, g); break;
    case CEcDoc::kPlotParallel: PlotParallel(dc, g); break;
    case CEcDoc::kPlotTwoCurve: PlotTwoCurve(dc, g); break;
    default: PlotPresent(dc, g); break;
  }
  // Restore the cursor, fonts and raster operation.
  platform::host().SetWaitCursor(false);
  g.DeletePensAndFonts(dc);
  dc.SetFont(before);
  dc.SetRop(platform::RasterOp::CopyPen);
  // A spectrum shown without replacing the present data does not mark them as a spectrum.
  if (d.m_spectrumShown) {
    if (!d.m_proc.Override(OverrideOf::Fourier)) d.m_params.m_procFourierSpectra = 0;
    d.m_spectrumShown = 0;
  }
}

void CEcView::Layout() {
  CEcDoc& d = *GetDocument();
  m_cxPlot = m_cxDevice, m_cyPlot = m_cyDevice;
  const bool header = m_bShowHeader && !d.PlotTexts().header.empty();
  if (header) m_cyPlot = static_cast<int>(static_cast<float>(m_cyDevice) * 0.95f);
  // The plot's share of the width: the text column's left edge (80%, less where its text needs room).
  const float share = static_cast<float>(m_nColumnX) / 10000.0f;
  if (m_bShowParam || m_bShowResult) m_cxPlot = static_cast<int>(static_cast<float>(m_cxDevice) * share);
  m_xPlotOrg = static_cast<int>(static_cast<float>(m_cxPlot) * (1.0f - g_xScale) / 2.0f);
  m_yPlotOrg = m_cyDevice - static_cast<int>(static_cast<float>(m_cyPlot) * (1.0f - g_yScale) / 2.0f);
  m_cxPlot = static_cast<int>(static_cast<float>(m_cxPlot) * g_xScale);
  m_cyPlot = static_cast<int>(static_cast<float>(m_cyPlot) * g_yScale);
  m_xTextOrg = m_xPlotOrg, m_yTextOrg = m_yPlotOrg, m_cxText = m_cxPlot, m_cyText = m_cyPlot;
  if (header) m_cyText = static_cast<int>(static_cast<float>(m_cyPlot) / 0.95f);
  if (m_bShowParam || m_bShowResult || d.m_manualResultsLast)
    m_cxText = static_cast<int>(static_cast<float>(m_cxPlot) / share);
}

void CEcView::LayOutTextArea() {
  if (GetDocument()->m_plotMode != CEcDoc::kPlotTwoCurve) {
    Layout();
    return;
  }
  m_xTextOrg = 0, m_yTextOrg = m_cyDevice, m_cxText = m_cxDevice, m_cyText = m_cyDevice;
}

void CEcView::DrawColumnResults(DC& dc) {
  CEcDoc& d = *GetDocument();
  // Two panes have results only for noise (the statistics of both signals).
  if (d.m_plotMode == CEcDoc::kPlotTwoCurve) {
    if (d.m_technique == kTechEcn) DrawResults(dc);
    return;
  }
  DrawResultsIfEnabled(dc);
}

void CEcView::PlanTextColumn(DC& dc, const ColumnContent& content) {
  m_nColumnX = m_nTextX = 8000, m_fColumnScale = 1.0f, m_nResultsWidest = 0;
  m_nColumnRight = m_nAboveRight = 0;
  CEcDoc& d = *GetDocument();
  if ((!content.params && !content.results && content.legend.empty()) || d.m_xyPlot) return;
  LayOutTextArea();  // the column's area as it is by default
  if (m_cxText < 10 || m_cyText < 10) return;
  // The column's left edge: 80% of the text area, or, for fonts larger than the standard ones,
  // further left with them where its lines need it (the plot keeping 65%).
  constexpr int kStandardX = 8000, kWidestX = 6500;
  const float chosen = static_cast<float>(std::abs(g_graphFonts[kParameterText.face].font.height));
  const float standard = static_cast<float>(std::abs(Settings::DefaultFont(kParameterText.face).font.height));
  const int widestX =
      chosen > standard ? std::max(kWidestX, 10000 - static_cast<int>(std::lround(2000.0f * chosen / standard)))
                        : kStandardX;
  // The smallest scale of the column's fonts: 6 points on this surface for the smaller of the two
  // (half a pixel over, so that rounding keeps it), or none where a font is asked smaller still.
  const float smallest = 6.0f * static_cast<float>(dc.DotsPerInch()) / 72.0f + 0.5f;
  auto pixels = [&](const GraphTextRecords& role) {
    return static_cast<float>(std::abs(g_graphFonts[role.face].font.height)) * static_cast<float>(m_nFontScale) *
           static_cast<float>(m_cyText) / 10000.0f;
  };
  const float asked = std::min(pixels(kParameterText), pixels(kResultsText));
  const float least = asked > smallest ? smallest / asked : 1.0f;
  // Every line of the column, measured in its font on this surface and written nowhere.
  platform::MeasuringContext measure(dc);
  const platform::Font font = dc.CurrentFont();
  struct Measured {
    float scale = 0.0f;
    int x = 0, widest = 0, dropped = 0, right = 0;
    bool fits = false;
  };
  // The column at a scale of its fonts and a left edge, as the drawing writes it: the results (or
  // the legend) going on in columns beside the first, what is not held left out and counted.
  float lastScale = 0.0f;
  int lastX = 0;
  auto measureAt = [&](float scale, int x) {
    lastScale = scale, lastX = x;
    Measured m;
    m.scale = scale, m.x = x;
    m_fColumnScale = scale;
    m_nColumnX = m_nTextX = x;
    auto pass = [&](bool params, bool everything) {
      measure.SetFont(font);
      m_bMeasuring = true, m_bMeasureAll = everything;
      m_nDropped = 0, m_nMeasuredWidth = 0, m_nColumnRight = 0;
      m_fTextLine = 0.0f;
      if (params) {
        if (content.params) DrawHeaderAndParams(measure);
        if (!content.legend.empty()) DrawLegendEntries(measure, nullptr, content, content.legend);
      }
      if (content.results) DrawColumnResults(measure);
    };
    if (content.results) {
      // A further column of results is begun only where it holds their widest line whole.
      m_nResultsWidest = 0;
      pass(false, true);
      m_nResultsWidest = static_cast<int>(std::ceil(static_cast<float>(m_nMeasuredWidth) * 1.02f));
    }
    pass(true, false);
    m.widest = m_nMeasuredWidth, m.dropped = m_nDropped, m.right = m_nColumnRight;
    m.fits = m.dropped == 0 && static_cast<float>(m.widest) * 1.02f <= static_cast<float>(10000 - kColumnMargin - x);
    m_bMeasuring = m_bMeasureAll = false;
    m_nDropped = 0;
    return m;
  };
  // The fonts asked, in the standard column; else the largest scale found to hold every line, in
  // the column as wide as the fonts may make it, else (fonts no larger than the standard ones) in
  // the standard column and then in the widest. Where none holds them all, the smallest scale in
  // the widest column leaves out what it cannot hold.
  Measured best = measureAt(1.0f, kStandardX);
  auto search = [&](int x) {
    if (x != kStandardX) best = measureAt(1.0f, x);
    if (best.fits || least >= 1.0f) return;
    best = measureAt(least, x);
    if (!best.fits) return;
    float fits = least, fails = 1.0f;
    for (int step = 0; step < 6; ++step) {
      const float mid = std::sqrt(fits * fails);
      const Measured m = measureAt(mid, x);
      if (m.fits) fits = mid, best = m;
      else fails = mid;
    }
  };
  if (!best.fits) {
    if (widestX == kStandardX) search(kStandardX);
    if (!best.fits) search(widestX != kStandardX ? widestX : kWidestX);
  }
  // A column made wide for its lines narrows again to what they take (20% of the area at least).
  if (best.fits && best.x != kStandardX) {
    const float used = static_cast<float>(std::max(best.widest, best.right - best.x)) * 1.02f;
    const int x = std::clamp(10000 - kColumnMargin - static_cast<int>(std::ceil(used)), best.x, kStandardX);
    if (x != best.x)
      if (const Measured m = measureAt(best.scale, x); m.fits) best = m;
  }
  if (lastScale != best.scale || lastX != best.x) measureAt(best.scale, best.x);  // its widest results line
  m_fColumnScale = best.scale;
  m_nColumnX = m_nTextX = best.x;
  m_nColumnRight = m_nAboveRight = 0;
  m_fTextLine = 0.0f;
  dc.SetFont(font);
}

void CEcView::FitBoxToFonts(DC& dc, CGraphDraw& g) {
  // The box leaves room for the labels and titles as the present fonts write the present ranges
  // (the standard box where they fit in it).
  g.FitBoxToFonts(dc);
  m_xBoxLeft = g.m_nBoxLeft, m_xBoxRight = g.m_nBoxRight, m_yBoxBottom = g.m_nBoxBottom, m_yBoxTop = g.m_nBoxTop;
}

void CEcView::Axes(DC& dc, CGraphDraw& g, bool widenTwoChannel, bool withOverlays) {
  CEcDoc& d = *GetDocument();
  d.ComputePlotRange(d.m_plotRangeStart, d.m_plotRangeEnd);
  if (widenTwoChannel) {
    const float r[4] = {d.m_plotXMin, d.m_plotXMax, d.m_plotYMin, d.m_plotYMax};
    const std::int32_t pn = d.m_plotPointCount;
    d.ComputePlotRange(pn + d.m_plotRangeStart, pn + d.m_plotRangeEnd);
    d.m_plotXMin = std::min(r[0], d.m_plotXMin), d.m_plotXMax = std::max(r[1], d.m_plotXMax);
    d.m_plotYMin = std::min(r[2], d.m_plotYMin), d.m_plotYMax = std::max(r[3], d.m_plotYMax);
  }
  // An overlaid file on data of another scale (a derivative, a smaller run) is drawn whole, not
  // cut at the frame: the range is the union of the present data's and the files'.
  if (withOverlays) {
    auto widen = [](float v, float& lo, float& hi) {
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    };
    for (const CEcDoc::OverlayCurve& c : d.OverlayCurves()) {
      if (!c.loaded) continue;
      const size_t n = std::min(c.x.size(), c.y.size());
      for (size_t i = 0; i < n; ++i) {
        if (!d.m_xFreeze) widen(c.x[i], d.m_plotXMin, d.m_plotXMax);
        if (!d.m_yFreeze) widen(c.y[i], d.m_plotYMin, d.m_plotYMax);
      }
    }
  }
  if (!d.m_zoomed) m_fXMin = d.m_plotXMin, m_fXMax = d.m_plotXMax, m_fYMin = d.m_plotYMin, m_fYMax = d.m_plotYMax;
  g.m_fXMin = m_fXMin, g.m_fXMax = m_fXMax, g.m_fYMin = m_fYMin, g.m_fYMax = m_fYMax;
  FitBoxToFonts(dc, g);
  m_nHeaderBandBottom =
      m_yPlotOrg - static_cast<int>(static_cast<long long>(m_yBoxTop + g.TopReach(dc)) * m_cyPlot / 10000);
  g.DrawXAxis(dc);
  g.DrawYAxis(dc);
  m_fXMin = g.m_fXMin, m_fXMax = g.m_fXMax, m_fYMin = g.m_fYMin, m_fYMax = g.m_fYMax;
  if (!d.m_zoomed) d.m_plotXMin = m_fXMin, d.m_plotXMax = m_fXMax, d.m_plotYMin = m_fYMin, d.m_plotYMax = m_fYMax;
}

void CEcView::SwitchCurve(DC& dc, CGraphDraw& g, int k, bool legendSample) {
  k = ((k % 10) + 10) % 10;
  g.m_crCurve = g_curveColors[k];
  g.m_nSymbol = g_curveLegend[k];
  g.m_nSymbolSize = legendSample ? (g_curveLegend[k] == 0 ? 1 : 4) : g_curveLegendSize[k];
  g.m_bShowAxis = 0;
  g.m_bPenUp = 1;
  g.RebuildCurvePens(dc);
  g.ComputeSymbolShapes(dc);
}

namespace {
// Walks a curve's visible range with the segment rules of the present data plot (mode0) or of the
// overlay (otherwise), plotting through plot(i); k is the curve counter.
struct CurveRules {
  int technique = 0, plotKind = 0, pn = 0, firstStep = 0, currentRecord = 0;
  float segments = 1;
};
}  // namespace

struct CEcView::KeptCurves {
  std::vector<CGraphDraw::CurveColumns> pieces;
};

int CEcView::CurveColumnBuilds() const {
  int n = 0;
  if (m_keptCurves)
    for (const auto& c : m_keptCurves->pieces) n += c.builds;
  return n;
}

std::int64_t CEcView::CurveColumnPoints() const {
  std::int64_t n = 0;
  if (m_keptCurves)
    for (const auto& c : m_keptCurves->pieces) n += static_cast<std::int64_t>(c.points.size());
  return n;
}

void CEcView::PlotPiece(DC& dc, CGraphDraw& g, std::size_t piece, std::int64_t first, std::int64_t end, int step) {
  if (!m_keptCurves) m_keptCurves = std::make_shared<KeptCurves>();
  auto& pieces = m_keptCurves->pieces;
  if (pieces.size() <= piece) pieces.resize(piece + 1);
  const CEcDoc& d = *GetDocument();
  g.PlotPoints(dc, d.m_dataX, d.m_dataY, first, end, step, pieces[piece], &d.m_dataXRuns, &d.m_dataYRuns);
}

void CEcView::PlotPresent(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  const int tech = d.m_technique;
  platform::host().SetWaitCursor(true);
  int k = 0;
  const bool derivedOrManual = d.m_manualResultsLast || d.m_pointModifyOn || d.m_xyPlot || d.m_peakParamPlot ||
                               d.m_semilogPlot || d.m_specialPlot;
  ColumnContent column;
  column.params = m_bShowParam && !derivedOrManual;
  column.results = m_bShowResult && !derivedOrManual;
  // The legend of the curves the walk below may reach (a curve it does not reach leaves its line
  // empty at the column's end).
  const bool legend = !pl.voltageChannel && !pl.qcm;
  if (legend && (column.params || column.results))
    if (const int most = LegendCurvesAtMost(); most != 0) column.legend = PresentLegend(most), column.legendGap = 1.0f;
  PlanTextColumn(dc, column);
  Layout();
  SelectPlotArea(dc);
  g.m_cxViewport = m_cxPlot, g.m_cyViewport = m_cyPlot;
  // A derived plot is one curve of its own points: the data's channels and blocks are not its.
  const bool derivedPlot = d.DerivedPlotShown();
  const bool twoChannel =
      (tech == kTechCv || tech == kTechScv) && pl.channel == 2 && !p.m_procFourierSpectra && !derivedPlot;
  Axes(dc, g, twoChannel);
  // A requested CV fit starts after the axes, as posted work, in the frame they set.
  if (tech == kTechCv || tech == kTechLsv) {
    StoreCvFitFrame(dc, g);
    if (d.CvFitRequested()) PostLongWork("fit");
  }
  if ((tech == kTechCv || tech == kTechScv) && pl.channel == 1 && !derivedPlot) SwitchCurve(dc, g, k = 1);

  // Read through the const arrays: a write access would count as a change of the data.
  const platform::Block<float>& xs = std::as_const(d.m_dataX);
  const platform::Block<float>& ys = std::as_const(d.m_dataY);
  const float* x = xs.data();
  const float* y = ys.data();
  const std::int64_t len = static_cast<std::int64_t>(std::min(xs.size(), ys.size()));
  const std::int64_t start = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
  const std::int64_t end = std::clamp<std::int64_t>(d.m_plotRangeEnd, start, len);
  const std::int64_t PN = d.m_plotPointCount;
  const bool bars = p.m_procFourierSpectra || (tech == kTechFtacv && pl.plotKind == plotkind::kFtacvSpectrum);
  // A peak parameter plot has a few points, each one file: every point is marked, with curve 0's
  // symbol, or a circle where curve 0 is a line or dots.
  std::int64_t step = m_step;
  if (d.m_peakParamPlot) {
    step = 1;
    if (g.m_nSymbol < kStyleFrameCircle) g.m_nSymbol = kStyleFrameCircle, g.m_nSymbolSize = 4;
    g.RebuildCurvePens(dc);
    g.ComputeSymbolShapes(dc);
  }
  // The techniques whose curves break only where a block of PN points ends.
  const bool blockBreaks = tech != kTechCv && tech != kTechCa && tech != kTechCc && tech != kTechCp &&
                           tech != kTechIchrg;
  if (twoChannel) {
    PlotPiece(dc, g, 0, start, end, m_step);
    SwitchCurve(dc, g, ++k);
    const std::int64_t s2 = std::min(len, PN + start), e2 = std::min(len, PN + end);
    PlotPiece(dc, g, 1, s2, e2, m_step);
  } else if (derivedPlot || (tech == kTechCv && !bars && d.m_baselineShownFrom < 0)) {
    PlotPiece(dc, g, 0, start, end, static_cast<int>(step));  // no segment rule here
  } else if (blockBreaks && !bars && d.m_baselineShownFrom < 0 && step == 1) {
    // Every point in order: the walk below in pieces between the ends of the blocks, where it
    // changes to the next curve before the block's first point.
    std::int64_t from = start;
    std::size_t piece = 0;
    for (std::int64_t b : {PN, 2 * PN, 3 * PN}) {
      if (PN <= 0 || b < from || b >= end) continue;
      PlotPiece(dc, g, piece++, from, b, 1);
      SwitchCurve(dc, g, ++k);
      from = b;
    }
    PlotPiece(dc, g, piece, from, end, 1);
  } else {
    const std::int64_t ns = pl.firstStepCount;
    const int segs = static_cast<int>(p.m_segments);
    bool baseline = false;
    WalkRange(start, end, step, [&](std::int64_t i) {
      // A viewed baseline: a curve of its own in the next colour, not joined to the data.
      // The baseline is one curve: the data's block boundaries do not split it.
      if (!baseline && d.m_baselineShownFrom >= 0 && i >= d.m_baselineShownFrom) {
        baseline = true;
        SwitchCurve(dc, g, ++k);
      }
      if (baseline) {
      } else if (tech == kTechCa || tech == kTechCc) {
        if (ns > 0 && i % ns == 0 && i / ns < segs) g.m_bPenUp = 1;
        if (PN > 0 && i > 0 && (i == PN || i == 2 * PN || i == 3 * PN)) SwitchCurve(dc, g, ++k);
      } else if (tech == kTechCp || tech == kTechIchrg) {
        if (!(pl.plotKind == 5 && pl.currentRecord)) {
          if (pl.plotKind == 4) {
            if (i > 0 && x[i] < x[i - 1] / 2) SwitchCurve(dc, g, k = 1 - k);
          } else if (PN > 0 && (i == PN || i == 2 * PN || i == 3 * PN)) {
            SwitchCurve(dc, g, ++k);
          }
        }
      } else if (tech != kTechCv) {
        if (PN > 0 && (i == PN || i == 2 * PN || i == 3 * PN)) SwitchCurve(dc, g, ++k);
      }
      if (bars) {
        g.m_bPenUp = 1;
        const float b = (g.m_fYMin < 0 && d.m_snapshot.m_ftYMode == 0) ? 0.0f : g.m_fYMin;
        g.PlotPoint(dc, x[i], b);
        g.PlotPoint(dc, x[i], std::min(y[i], g.m_fYMax));
      } else {
        g.PlotPoint(dc, x[i], y[i]);
      }
    });
  }
  if (derivedPlot) {
    if ((d.m_xyPlot && d.m_xyLinearFit) || (d.m_peakParamPlot && d.m_peakLinearFit) ||
        (d.m_semilogPlot && d.m_semilogLinearFit) || d.m_specialPlot)
      DrawSpecialPlotFit(dc);
  }
  if (tech == kTechTafel && d.m_corrosionDone) DrawTafelLines(dc);
  if ((tech == kTechCv || tech == kTechLsv) && d.HasCvFitResult() && !derivedPlot) DrawCvFit(dc, g);
  DrawHeaderText(dc);
  if (m_bShowParam && !derivedOrManual) DrawHeaderAndParams(dc);
  if (tech == kTechSmpl && p.m_procFourierSpectra) DrawSpectrumReadout(dc);
  if (k != 0 && legend) DrawLegendEntries(dc, &g, column, PresentLegend(k));
  if (m_bShowResult && !derivedOrManual) DrawResultsIfEnabled(dc);
  if (g_textDisplayEnabled && d.m_insertedCount > 0) DrawInsertedTexts(dc);
  if (m_bPrinting) DrawHistoryLabel(dc);
}

// The spectrum line at the signal frequency of a sampling-scheme run: its frequency, magnitude and
// phase, from the two parts that follow the magnitude.
void CEcView::DrawSpectrumReadout(DC& dc) {
  CEcDoc& d = *GetDocument();
  const ExperimentParams& p = d.m_snapshot;
  // The spectrum is the present data after an overriding transform, else only the plot arrays.
  const bool inData = d.m_spectrumShown ? d.m_proc.Override(OverrideOf::Fourier) != 0 : d.m_params.m_procFourierSpectra != 0;
  const float* x = inData ? d.m_workX.data() : d.m_dataX.data();
  const float* y = inData ? d.m_workY.data() : d.m_dataY.data();
  const std::int64_t len = static_cast<std::int64_t>(inData ? std::min(d.m_workX.size(), d.m_workY.size())
                                                            : std::min(d.m_dataX.size(), d.m_dataY.size()));
  const std::int64_t N = inData ? d.m_pointCount : d.m_plotPointCount;
  const double F = p.m_freq;
  if (!(p.m_si > 0.0f) || !(F > 0.0) || N < 1) return;
  // The bin of F in the spectrum itself (the record may be shorter than the Number of Points asked
  // for: the diagnostic keeps one folded record; the transform pads it to a power of two). A signal
  // above half the sampling rate lands on its alias below it: the line drawn there, not its mirror.
  const double bins = F * static_cast<double>(N) * static_cast<double>(p.m_si);
  if (!(bins < 9e15)) return;
  std::int64_t n = static_cast<std::int64_t>(bins + 0.5) % N;
  if (n > N / 2) n = N - n;
  if (n < 0 || n >= N || n + 2 * N >= len) return;
  const double phase = -std::atan2(static_cast<double>(y[n + 2 * N]), static_cast<double>(y[n + N])) * 180.0 / 3.1415927;
  m_szInfo = platform::Format("Freq=%.1f  Total=%.4e  Phase=%.1f ", static_cast<double>(x[n]),
                              static_cast<double>(y[n]), phase);
  // At the left, under the X axis title (three lines up it would run into the title).
  dc.TextOut(100, m_nLineHeight, m_szInfo);
}

void CEcView::DrawHeaderText(DC& dc) {
  CEcDoc& d = *GetDocument();
  if (!m_bShowHeader || d.PlotTexts().header.empty()) return;
  // Over the box, above its top ticks and labels.
  const int left = m_xPlotOrg + static_cast<int>(static_cast<long long>(m_xBoxLeft) * m_cxPlot / 10000);
  const int right = m_xPlotOrg + static_cast<int>(static_cast<long long>(m_xBoxRight) * m_cxPlot / 10000);
  DrawHeaderInBand(dc, left, right, m_nHeaderBandBottom);
}

void CEcView::DrawHeaderInBand(DC& dc, int left, int right, int bandBottom) {
  CEcDoc& d = *GetDocument();
  const std::string& header = d.PlotTexts().header;
  if (!m_bShowHeader || header.empty()) return;
  // The whole surface, in device pixels.
  platform::Mapping m;
  m.windowExt = {std::max(1, m_cxDevice), std::max(1, m_cyDevice)};
  m.viewportExt = m.windowExt;
  dc.SetMapping(m);
  platform::Font font = ScaledFont(kHeaderText);
  font.height = -std::max(1, std::abs(font.height) * m_cyDevice / 10000), font.width = font.width * m_cxDevice / 10000;
  dc.SetFont(font);
  dc.SetTextColor(g_graphFonts[kHeaderText.color].color);
  dc.SetTextAlign(platform::kAlignCenter);
  // A header larger than the band or wider than the box is made smaller as a whole.
  const int gap = std::max(1, m_cyDevice / 200);
  const int band = bandBottom - gap, wide = std::max(1, right - left);
  if (band < 4) return;
  platform::Size e = dc.TextExtent(header);
  const float scale = std::min({1.0f, e.cy > 0 ? static_cast<float>(band) / static_cast<float>(std::abs(e.cy)) : 1.0f,
                                e.cx != 0 ? static_cast<float>(wide) / static_cast<float>(std::abs(e.cx)) : 1.0f});
  if (scale < 1.0f) {
    font.height = std::min(-1, static_cast<int>(static_cast<float>(font.height) * scale));
    font.width = static_cast<int>(static_cast<float>(font.width) * scale);
    dc.SetFont(font);
    e = dc.TextExtent(header);
  }
  // Centred in the band.
  const int top = std::max(0, (band - std::abs(e.cy)) / 2);
  dc.TextOut(left + (right - left) / 2, top, header);
}

void CEcView::DrawTafelLines(DC& dc) {
  CEcDoc& d = *GetDocument();
  const float* rx = d.m_workX.data();
  const std::int64_t len = static_cast<std::int64_t>(d.m_workX.size());
  auto at = [&](std::int32_t i) { return i >= 0 && i < len ? rx[i] : 0.0f; };
  const float e0 = at(d.m_corrosionIndex);
  dc.SetRop(platform::RasterOp::Not);
  auto line = [&](const std::int32_t idx[2], float slope, float icpt, bool anodic) {
    if (idx[0] == 0 && idx[1] == 0) return;
    m_nMarkLines = 1;
    const float xa = at(idx[0]), xb = at(idx[1]);
    float e = anodic ? ((xa - e0) >= (xb - e0) ? xa : xb) : ((e0 - xa) >= (e0 - xb) ? xa : xb);
    StoreFitLinePoint(e0, icpt, 0);
    m_nMarkLines = 1;
    StoreFitLinePoint(e, (e - e0) * slope + icpt, 1);
    if (m_ptLine2Start.y != 0 && m_ptLine2End.y != 0) DrawLine(dc, m_ptLine2End, m_ptLine2Start);
  };
  line(d.m_anodicIdx, d.m_anodicSlope, d.m_anodicIntercept, true);
  line(d.m_cathodicIdx, d.m_cathodicSlope, d.m_cathodicIntercept, false);
  m_ptLine2Start = m_ptLine2End = {0, 0};
}

std::vector<CEcView::LegendEntry> CEcView::PresentLegend(int k) const {
  const CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  std::vector<LegendEntry> entries;
  std::string label;
  for (int c = 0; c <= k; ++c) {
    bool none = false;
    const int t = d.m_technique, kind = pl.plotKind, ch = pl.channel;
    static const char* const kCur[4] = {"Current 1", "Current 2", "Current 3", "Current 4"};
    // Impedance: the two parts, then those of a fitted or simulated spectrum.
    static const char* const kZ[4] = {"Z\"", "Z'", "Z\" Fit", "Z' Fit"};
    if (t == kTechSwv && kind == 4) { if (c < 2) label = c == 0 ? "Forward" : "Reverse"; }
    else if (t == kTechSwv && kind == 5) { if (c < 3) label = (const char*[]){"Difference", "Forward", "Reverse"}[c]; }
    else if (t == kTechSwv && kind == 6) { if (c < 3) label = (const char*[]){"Sum", "Forward", "Reverse"}[c];
    } else if (d.m_baselineShownFrom >= 0)
      label = c == k ? "Baseline" : k == 1 ? "Data" : platform::Format("Segment %d", c + 1);
    else if (t == kTechImp && (kind == 5 || kind == 8)) { if (c < 4) label = kZ[c]; }
    else if (t == kTechImp) { if (c < 2) label = c == 0 ? "Data" : "Fit"; }  // a fitted or simulated spectrum
    else if ((t == kTechImpt || t == kTechImpe || t == kTechPsc) && (kind == 5 || kind == 6)) { if (c < 2) label = kZ[c]; }
    else if ((t == kTechImpt || t == kTechImpe || t == kTechPsc) && (kind == 11 || kind == 12)) { if (c < 2) label = c == 0 ? "Y\"" : "Y'"; }
    else if (t == kTechDdpa && (ch == 1 || ch == 2)) { if (c < 4) label = kCur[c]; }
    else if (t == kTechSstep && kind == 1) { if (c == 0) none = true; else if (c == 1) label = "Current 2"; }
    else if (t == kTechSstep && kind == 2) { if (c == 0) none = true; else if (c == 1) label = "Current 3"; }
    else if (t == kTechSstep && kind == 3) { if (c < 3) label = kCur[c]; }
    else if (pl.secondChannel && (ch == 1 || ch == 2)) { if (c < 2) label = kCur[c]; }
    if (!none) entries.push_back({c, label});
  }
  return entries;
}

int CEcView::LegendCurvesAtMost() const {
  const CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  const int tech = d.m_technique;
  const bool derivedPlot = d.DerivedPlotShown();
  // As PlotPresent walks the curves: a second channel, the channel shown as curve 1, a new curve
  // at the start of each block of points (CV's segments are one curve) and for a viewed baseline.
  if ((tech == kTechCv || tech == kTechScv) && pl.channel == 2 && !p.m_procFourierSpectra && !derivedPlot) return 1;
  int k = (tech == kTechCv || tech == kTechScv) && pl.channel == 1 && !derivedPlot ? 1 : 0;
  const bool bars = p.m_procFourierSpectra || (tech == kTechFtacv && pl.plotKind == plotkind::kFtacvSpectrum);
  if (derivedPlot || (tech == kTechCv && !bars && d.m_baselineShownFrom < 0)) return k;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  const std::int64_t start = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
  const std::int64_t end = std::clamp<std::int64_t>(d.m_plotRangeEnd, start, len);
  const std::int64_t PN = d.m_plotPointCount;
  if ((tech == kTechCp || tech == kTechIchrg) && pl.plotKind == 4) {
    k = std::max(k, 1);  // the two directions of the current take turns
  } else if (tech != kTechCv && PN > 0) {
    for (std::int64_t b : {PN, 2 * PN, 3 * PN})
      if (b >= start && b < end) ++k;
  }
  if (d.m_baselineShownFrom >= 0 && d.m_baselineShownFrom < end) ++k;
  return k;
}

std::vector<CEcView::LegendEntry> CEcView::OverlayLegend() {
  CEcDoc& d = *GetDocument();
  std::vector<LegendEntry> entries{{0, d.m_fileName}};
  d.m_workFileList = d.m_fileList;
  for (int f = 0; f < d.m_fileListCount; ++f) {
    d.PopNextFileName();
    std::string name = d.m_listFileName;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos && slash != 0) name = name.substr(slash + 1);
    d.m_listFileName = name;
    entries.push_back({(f + 1) % 10, name});
  }
  d.m_workFileList = d.m_fileList;
  return entries;
}

void CEcView::DrawLegendEntries(DC& dc, CGraphDraw* g, const ColumnContent& content,
                                const std::vector<LegendEntry>& entries) {
  SelectTextArea(dc);
  dc.SetFont(ScaledFont(kResultsText));
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  SetLineHeight(MeasureLineHeight(dc));
  // An entry is its curve's sample and its label. Entries the column does not hold go on in
  // columns beside it, each opened where the widest entry fits whole.
  constexpr int kSample = 250;
  int widest = 0;
  for (const LegendEntry& e : entries) widest = std::max(widest, kSample + std::abs(dc.TextExtent(e.label).cx));
  BeginColumnFlow();
  float lowest = m_fTextLine;
  for (const LegendEntry& e : entries) {
    // An entry is written whole or left out.
    if (!Room(1.0f)) {
      lowest = std::max(lowest, m_fTextLine);
      if (!NextColumn(dc, 1.0f, widest)) {
        ++m_nDropped;
        m_fTextLine += 1.0f;
        continue;
      }
    }
    const int x = m_nTextX;
    const int y = 9500 - static_cast<int>(static_cast<float>(m_nLineHeight) * m_fTextLine);
    const int c = e.curve % 10;
    const int w = kSample + std::abs(dc.TextExtent(e.label).cx);
    m_nResultsWidth = std::max(m_nResultsWidth, std::min(w, 10000 - kColumnMargin - x));
    m_nColumnRight = std::max(m_nColumnRight, x + std::min(w, 10000 - kColumnMargin - x));
    if (m_bMeasuring) {
      if (!content.legendMayShrink) m_nMeasuredWidth = std::max(m_nMeasuredWidth, w);
    } else if (g) {
      SwitchCurve(dc, *g, c, true);
      const int yc = 9500 - static_cast<int>(static_cast<float>(m_nLineHeight) * (m_fTextLine + 0.5f));
      if (g_curveLegend[c] == 0) {
        g->DrawPointAt(dc, x, yc);
        g->DrawPointAt(dc, x + 200, yc);
      } else {
        g->DrawPointAt(dc, x + 100, yc);
      }
      dc.SetTextColor(g_curveColors[c]);
      ColumnText(dc, x + kSample, y, e.label);
    }
    m_fTextLine += 1.0f;
  }
  // What follows goes on below the lowest entry.
  m_fTextLine = std::max(lowest, m_fTextLine) + content.legendGap;
  m_nTextX = m_nColumnX, m_nResultsWidth = 0;
}

void CEcView::PlotOverlay(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  platform::host().SetWaitCursor(true);
  // The overlay files are read and prepared once per change of the list or the choices.
  const auto& curves = d.OverlayCurves();
  if (!d.m_xyPlot) d.PreparePlotData();
  d.m_plotMode = CEcDoc::kPlotOverlay;
  // The column: the parameters, and with the results the legend of the files.
  ColumnContent column;
  column.params = m_bShowParam != 0;
  if (m_bShowResult) column.legend = OverlayLegend(), column.legendMayShrink = true;
  PlanTextColumn(dc, column);
  Layout();
  SelectPlotArea(dc);
  g.m_cxViewport = m_cxPlot, g.m_cyViewport = m_cyPlot;
  Axes(dc, g, false, true);

  auto walk = [&](const float* x, const float* y, std::int64_t first, std::int64_t count, std::int64_t base,
                  const CurveRules& r, int step, int& k, bool bars) {
    WalkRange(0, count, step, [&](std::int64_t j) {
      const std::int64_t i = base + first + j;  // index in the set's own plot arrays
      if (r.technique == kTechCa || r.technique == kTechCc) {
        if (r.firstStep > 0 && i % r.firstStep == 0 && i / r.firstStep < static_cast<int>(r.segments)) g.m_bPenUp = 1;
      } else if (r.technique == kTechCp || r.technique == kTechIchrg) {
        if (!(r.plotKind == 5 && r.currentRecord) && r.plotKind == 4 && j > 0 && x[j] < x[j - 1] / 2)
          SwitchCurve(dc, g, k = 1 - k);
      } else if (r.pn > 0 && (i == r.pn || i == 2LL * r.pn || i == 3LL * r.pn)) {
        g.m_bPenUp = 1;
      }
      if (bars) {
        g.m_bPenUp = 1;
        const float b = (g.m_fYMin < 0 && d.m_snapshot.m_ftYMode == 0) ? 0.0f : g.m_fYMin;
        g.PlotPoint(dc, x[j], b);
        g.PlotPoint(dc, x[j], std::min(y[j], g.m_fYMax));
      } else {
        g.PlotPoint(dc, x[j], y[j]);
      }
    });
  };
  int k = 0;
  {
    const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
    const std::int64_t s = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
    const std::int64_t e = std::clamp<std::int64_t>(d.m_plotRangeEnd, s, len);
    CurveRules r{d.m_technique, d.m_plotted.plotKind, d.m_plotPointCount, d.m_plotted.firstStepCount,
                 d.m_plotted.currentRecord, d.m_snapshot.m_segments};
    const bool bars = d.m_snapshot.m_procFourierSpectra ||
                      (d.m_technique == kTechFtacv && d.m_plotted.plotKind == plotkind::kFtacvSpectrum);
    walk(d.m_dataX.data() + s, d.m_dataY.data() + s, 0, e - s, s, r, m_step, k, bars);
  }
  platform::host().SetWaitCursor(false);
  for (size_t f = 0; f < curves.size(); ++f) {
    const auto& c = curves[f];
    if (!c.loaded) continue;
    const int ck = static_cast<int>((f + 1) % 10);
    int kk = ck;
    SwitchCurve(dc, g, ck);
    CurveRules r{c.technique, c.plotKind, c.pointCount, c.firstStepCount, c.currentRecord, c.segments};
    walk(c.x.data(), c.y.data(), 0, static_cast<std::int64_t>(c.x.size()), c.start, r, 1, kk, false);
  }
  DrawHeaderText(dc);
  if (m_bShowParam) DrawHeaderAndParams(dc);
  // The legend: the present data and every file by name.
  if (m_bShowResult) DrawLegendEntries(dc, &g, column, column.legend);
  if (g_textDisplayEnabled && d.m_insertedCount > 0) DrawInsertedTexts(dc);
  if (m_bPrinting) DrawHistoryLabel(dc);
  d.m_workFileList = d.m_fileList;
}

// ---- axis directions ----

int CEcView::IsXAxisReversed(const CEcDoc& d) {
  const int R = d.m_xInvert ? 1 : 0;
  if (g_potentialAxisLeft != 1) return R;
  if (d.m_snapshot.m_procFourierSpectra || d.m_xyPlot || d.m_peakParamPlot || d.m_semilogPlot) return R;
  const auto& pl = d.m_plotted;
  bool pot = false;
  switch (d.m_technique) {
    case kTechScv: case kTechDpv: case kTechNpv: case kTechSwv: case kTechAcv: case kTechShacv: case kTechHmv: case kTechDnpv: case kTechImpe: pot = true; break;
    case kTechCv: case kTechLsv: pot = g_cvTimeDisplay == 0; break;
    case kTechTafel: pot = d.m_graphType != 1; break;
    case kTechTpa: pot = d.m_snapshot.m_incrE != 0.0f; break;
    case kTechSsf: pot = !pl.secondChannel && pl.plotKind % 2 == 0 && pl.plotKind != 14; break;
    case kTechSisecm:
      pot = g_cvTimeDisplay == 0 && ((pl.plotKind == 0 && d.m_sisecmDisplay == 0) || (pl.plotKind == 1 && pl.channel == 0));
      break;
    case kTechFtacv: pot = pl.plotKind != plotkind::kFtacvSpectrum; break;
    default: break;
  }
  return pot ? 1 - R : R;
}

int CEcView::IsYAxisReversed(const CEcDoc& d) {
  const int S = d.m_yInvert ? 1 : 0;
  if (d.m_snapshot.m_procFourierSpectra || d.m_xyPlot || d.m_peakParamPlot || d.m_semilogPlot) return S;
  static const int kCurrent[] = {0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21, 22, 26, 27, 30, 32,
                                 33, 37, 38, 39, 41, 43};
  const int t = d.m_technique;
  const int byAxis = g_currentAxisUp == 1 ? S : 1 - S;
  if (std::find(std::begin(kCurrent), std::end(kCurrent), t) != std::end(kCurrent)) return byAxis;
  if ((t == kTechPac || t == kTechPsc) && !d.m_snapshot.m_sourceSimulation && !d.m_snapshot.m_sourceFit) {
    // No separate Y-direction flags are kept per channel: the current convention applies.
    return byAxis;
  }
  return S;
}

// ---- coordinate maps ----

float CEcView::PixelToDataX(int lx) const {
  const float t = (m_fXMax - m_fXMin) * static_cast<float>(lx - m_xBoxLeft) / static_cast<float>(m_xBoxRight - m_xBoxLeft);
  return IsXAxisReversed(*GetDocument()) ? m_fXMax - t : t + m_fXMin;
}
float CEcView::PixelToDataY(int ly) const {
  const float t = (m_fYMax - m_fYMin) * static_cast<float>(ly - m_yBoxBottom) / static_cast<float>(m_yBoxTop - m_yBoxBottom);
  return IsYAxisReversed(*GetDocument()) ? m_fYMax - t : t + m_fYMin;
}
namespace {
int TruncToInt(float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e9f, 1e9f)) : 0; }
}  // namespace
int CEcView::DataToPixelX(float x) const {
  const int d = TruncToInt(static_cast<float>(m_xBoxRight - m_xBoxLeft) * (x - m_fXMin) / (m_fXMax - m_fXMin));
  return IsXAxisReversed(*GetDocument()) ? m_xBoxRight - d : m_xBoxLeft + d;
}
int CEcView::DataToPixelY(float y) const {
  const int d = TruncToInt(static_cast<float>(m_yBoxTop - m_yBoxBottom) * (y - m_fYMin) / (m_fYMax - m_fYMin));
  return IsYAxisReversed(*GetDocument()) ? m_yBoxTop - d : m_yBoxBottom + d;
}

void CEcView::SetFitLineSegment(float a, float b, float c) {
  if (b < a) std::swap(a, b);
  if (c < b) std::swap(b, c);
  if (b < a) std::swap(a, b);
  a = std::clamp(a, m_fXMin, m_fXMax);
  c = std::clamp(c, m_fXMin, m_fXMax);
  const float slope = m_fResult[0], icpt = m_fResult[1];
  auto clip = [&](float& x, float& yv) {
    yv = x * slope + icpt;
    if (yv > m_fYMax) yv = m_fYMax, x = slope != 0.0f ? (m_fYMax - icpt) / slope : x;
    else if (yv < m_fYMin) yv = m_fYMin, x = slope != 0.0f ? (m_fYMin - icpt) / slope : x;
  };
  float ya = 0, yc = 0;
  clip(a, ya);
  clip(c, yc);
  StoreFitLinePoint(a, ya, 0);
  StoreFitLinePoint(c, yc, 1);
}

void CEcView::StoreFitLinePoint(float x, float y, int isEnd) {
  const int w = m_xBoxRight - m_xBoxLeft, h = m_yBoxTop - m_yBoxBottom;
  const int px0 = TruncToInt((x - m_fXMin) / (m_fXMax - m_fXMin) * static_cast<float>(w));
  const int py0 = TruncToInt((y - m_fYMin) / (m_fYMax - m_fYMin) * static_cast<float>(h));
  const CEcDoc& d = *GetDocument();
  Point pt{std::clamp(IsXAxisReversed(d) ? m_xBoxRight - px0 : m_xBoxLeft + px0, m_xBoxLeft, m_xBoxRight),
           std::clamp(IsYAxisReversed(d) ? m_yBoxTop - py0 : m_yBoxBottom + py0, m_yBoxBottom, m_yBoxTop)};
  if (m_nMarkLines == 1) (isEnd ? m_ptLine2End : m_ptLine2Start) = pt;
  else if (m_nMarkLines == 2) (isEnd ? m_ptLine3End : m_ptLine3Start) = pt;
  if (isEnd) ++m_nMarkLines;
}

void CEcView::StoreLine3Point(float x, float y, int isEnd) {
  const int w = m_xBoxRight - m_xBoxLeft, h = m_yBoxTop - m_yBoxBottom;
  const int px0 = TruncToInt((x - m_fXMin) / (m_fXMax - m_fXMin) * static_cast<float>(w));
  const int py0 = TruncToInt((y - m_fYMin) / (m_fYMax - m_fYMin) * static_cast<float>(h));
  const CEcDoc& d = *GetDocument();
  Point pt{IsXAxisReversed(d) ? m_xBoxRight - px0 : m_xBoxLeft + px0,
           IsYAxisReversed(d) ? m_yBoxTop - py0 : m_yBoxBottom + py0};
  if (pt.x < m_xBoxLeft || pt.x > m_xBoxRight || pt.y < m_yBoxBottom || pt.y > m_yBoxTop) pt = {0, 0};
  (isEnd ? m_ptLine3End : m_ptLine3Start) = pt;
}
