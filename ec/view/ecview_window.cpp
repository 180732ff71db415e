// The plot view's window-level behaviour: printing and print preview, the error
// box, keys, size and update, the right button, parallel and two-curve plots.
#include <algorithm>
#include <cmath>

#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "circuitsim/impsim.h"
#include "app/dochooks.h"
#include "graph/graphdraw.h"
#include "instrument/runflags.h"
#include "platform/ui.h"
#include "view/ecview.h"

namespace {
constexpr int kPrintDirect = 57608;
}  // namespace

// Holds the code of the latest key OnKeyDown received while a document was attached. A key outside
// its switch stores 0, so a stale code does not linger.
std::int32_t g_lastKeyScanCode = 0;

// An unknown code yields an empty string, which ShowViewError takes as the signal to stay silent.
// A new message code therefore needs its own case here before it can be seen.
std::string CEcView::ViewErrorText(int code) {
  switch (code) {
    case kMsgLandscape:
      return "The print orientation should be landscape.\nPlease use Print Setup command to set it properly.";
    case kMsgNoReverseStep: return "Reverse step does not exist.";
    case kMsgSelectionCrossesZero: return "Selection has to be either above or below 0 on the Y axis.";
    case kMsgNoAxisOperation: return "No axis operation is taken for the range selected.";
    default: return {};
  }
}

void CEcView::ShowViewError(int code) {
  const std::string text = ViewErrorText(code);
  if (text.empty()) return;
  platform::host().Beep(platform::BeepKind::Default);
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

// ---- printing ----

bool CEcView::OnPreparePrinting() {
  // The flag stays set through the whole print or preview run, until OnEndPrinting clears it.
  m_bPrinting = 1;
  return true;
}

void CEcView::OnBeginPrinting(DC& dc, platform::Size mm) {
  (void)dc;
  // Orientation comes from the page size in millimetres: 297 by 210 gives 1, 210 by 297 gives 0,
  // and a square page counts as portrait.
  m_bLandscape = mm.cx > mm.cy ? 1 : 0;
}

void CEcView::OnEndPrinting() {
  m_bPrinting = 0;
  g_toolbarRefreshRequested = 1;
}

// ---- window handlers ----

void CEcView::OnRButtonDown(unsigned, platform::Point) {}

void CEcView::OnRButtonDblClk(unsigned, platform::Point) {
  CEcDoc* doc = GetDocument();
  // While g_cvFitPass is positive the toggle request is left as it stands; the double click drops
  // it only outside such a pass.
  if (g_cvFitPass <= 0 && doc) doc->m_runControl.plotToggleRequested = 0;
}

// Translates the key once, then offers it in a fixed order: a running CV fit first, then the
// circuit editor. The first taker that applies ends the search.
void CEcView::OnKeyDown(int key) {
  CEcDoc* d = GetDocument();
  if (!d) return;
  // The circuit editor and the fit read keyboard scan codes.
  int scan = 0;
  switch (key) {
    case platform::kKeyEscape: scan = 0x01; break;
    case platform::kKeyUp: scan = 0x48; break;
    case platform::kKeyDown: scan = 0x50; break;
    case platform::kKeyLeft: scan = 0x4B; break;
    case platform::kKeyRight: scan = 0x4D; break;
    case platform::kKeyDelete: scan = 0x53; break;
    default: break;
  }
  // Stored before the early returns below, so the code is recorded even when the fit swallows the
  // key or the editor is off.
  g_lastKeyScanCode = scan;
  // During a CV fit the keyboard belongs to the fit: Esc stops it and other keys are dropped, so
  // none of them reaches the circuit editor.
  if (dochooks::CvFitRunning()) {
    if (scan == 0x01) dochooks::StopCvFit();
    return;
  }
  if (!d->CircuitEditorOn()) return;
  // The engine gets the key before the views are updated, so the redraw can show its effect.
  // Unmapped keys arrive here as 0.
  d->ImpSimEngine().PostKey(scan);
  if (g_impSimMode && !g_impFitMode) {
    // In simulation without fitting, just the arrows and Delete trigger a redraw; Esc is posted to
    // the engine but repaints nothing.
    if (scan == 0x48 || scan == 0x50 || scan == 0x4B || scan == 0x4D || scan == 0x53) d->UpdateAllViews();
  } else if (g_impSimMode && g_impFitMode) {
    if (scan == 0x01) {
      // Esc stops a running fit, as Fitting Stop does.
      g_impFitStopRequested = 1;
      d->UpdateAllViews();
    }
  }
}

bool CEcView::OnSetCursor() {
  // Returning false tells the caller that no cursor was set here; true below means the shape has
  // been chosen.
  if (!g_impSimMode) return false;
  CEcDoc* d = GetDocument();
  const bool armed = d && d->CircuitEditorOn() && d->ImpSimEngine().PointerArmed();
  // An edit pending in the editor comes first, then fitting mode.
  SetCursor(armed          ? platform::CursorShape::Custom1
            : g_impFitMode ? platform::CursorShape::Custom2
                           : platform::CursorShape::Arrow);
  return true;
}

void CEcView::OnSize(int cx, int cy) {
  // The canvas follows the window; the marks belong to the old size.
  m_overlay.clear();
  m_readout.clear();
  // A pipeline that is not live is skipped and gets no size from here.
  if (m_pipeline && m_pipeline->IsLive()) m_pipeline->OnSize(0, cx, cy);
}

void CEcView::OnUpdate() {
  m_overlay.clear();
  m_readout.clear();
  if (CEcDoc* d = GetDocument(); d && m_pipeline) {
    // Attached before the activation and sync below, which work on the document given here.
    m_pipeline->Attach(this, d);
    const bool shown = ShowsZplot(*d);
    // SetActive is called only when the wanted state differs from the current one, so repeated
    // updates do not restart a live plot. IsLive is asked again afterwards because this call may
    // have changed it.
    if (shown != (m_pipeline->IsLive() != 0)) m_pipeline->SetActive(shown ? 1 : 0);
    if (m_pipeline->IsLive()) m_pipeline->SyncWithDoc();
  }
  Invalidate();
}

// ---- parallel and two-curve plots ----

void CEcView::ComputeParallelGrid(int n) {
  // Each row is capacity, grid rows, grid columns, sorted by capacity, since the search takes the
  // first row that is large enough.
  static const int kTable[][3] = {{1, 1, 1},   {2, 1, 2},   {4, 2, 2},   {6, 2, 3},   {8, 2, 4},   {9, 3, 3},
                                  {12, 3, 4},  {16, 4, 4},  {20, 4, 5},  {25, 5, 5},  {30, 5, 6},  {36, 6, 6},
                                  {42, 6, 7},  {49, 7, 7},  {56, 7, 8},  {64, 8, 8},  {72, 8, 9},  {81, 9, 9},
                                  {90, 9, 10}, {100, 10, 10}};
  // A count outside 1 to 100 leaves the previous grid in force.
  if (n < 1 || n > 100) return;
  // For n = 5 the first capacity not below it is 6, giving 2 rows by 3 columns with one cell left
  // blank.
  for (const auto& row : kTable)
    if (n <= row[0]) {
      m_nGridRows = row[1], m_nGridCols = row[2];
      return;
    }
}

// Columns count from 0 but rows from 1. The vertical origin is the cell's lower edge, measured up
// from the device bottom, so a header strip stays free at the top. With a device height of 800,
// two rows of 400 and g_yScale 0.5, the margin is 100: row 1 gets origin 300 and row 2 gets 700.
void CEcView::SelectCell(DC& dc, CGraphDraw& g, int c, int r, float cw, float ch) {
  m_xPlotOrg = static_cast<int>(cw * static_cast<float>(c)) + static_cast<int>(cw * (1 - g_xScale) / 2);
  m_yPlotOrg = m_cyDevice - static_cast<int>(ch * (1 - g_yScale) / 2) -
               static_cast<int>(ch * static_cast<float>(m_nGridRows - r));
  m_cxPlot = static_cast<int>(cw * g_xScale);
  m_cyPlot = static_cast<int>(ch * g_yScale * 0.95f);
  SelectPlotArea(dc);
  g.m_cxViewport = m_cxPlot, g.m_cyViewport = m_cyPlot;
}

// The document's own curve takes the first cell and the overlay files follow, left to right and
// then down. The drawing object is shared, so its ranges, titles and flags are set anew for each
// cell.
void CEcView::PlotParallel(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  platform::host().SetWaitCursor(true);
  const bool header = m_bShowHeader && !d.PlotTexts().header.empty();
  const float W = static_cast<float>(m_cxDevice);
  const float H = header ? static_cast<float>(static_cast<int>(static_cast<float>(m_cyDevice) * 0.95f))
                         : static_cast<float>(m_cyDevice);
  // The grid holds at most 100 cells and one belongs to the document itself, which leaves 99 for
  // files. The cap is written back to the document.
  if (d.m_fileListCount > 99) d.m_fileListCount = 99;
  ComputeParallelGrid(d.m_fileListCount + 1);
  const float cw = W / static_cast<float>(m_nGridCols), ch = H / static_cast<float>(m_nGridRows);
  const auto& curves = d.OverlayCurves();
  if (!d.m_xyPlot) d.PreparePlotData();
  d.m_plotMode = CEcDoc::kPlotParallel;
  SelectCell(dc, g, 0, 1, cw, ch);
  d.ComputePlotRange(d.m_plotRangeStart, d.m_plotRangeEnd);
  g.m_fXMin = d.m_plotXMin, g.m_fXMax = d.m_plotXMax, g.m_fYMin = d.m_plotYMin, g.m_fYMax = d.m_plotYMax;
  g.DrawXAxis(dc);
  g.DrawYAxis(dc);
  const platform::Font headerFont = ScaledFont(kHeaderText);
  auto cellTitle = [&](const std::string& text) {
    if (!m_bShowHeader) return;
    dc.SetFont(headerFont);
    dc.SetTextColor(g_graphFonts[kFontHeader].color);
    dc.SetTextAlign(platform::kAlignCenter);
    dc.TextOut(5755, m_yBoxTop + 750, text);
  };
  cellTitle(d.m_fileName);
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  // Clamping the start to the data and the end to no less than the start keeps the walk inside
  // both arrays; an inverted or oversized range becomes empty or shorter.
  const std::int64_t s = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
  const std::int64_t e = std::clamp<std::int64_t>(d.m_plotRangeEnd, s, len);
  const float* x = d.m_dataX.data();
  const float* y = d.m_dataY.data();
  const std::int64_t PN = d.m_plotPointCount;
  WalkRange(s, e, m_step, [&](std::int64_t i) {
    // The pen lifts where a new block of PN points begins, so the end of one block is not joined
    // to the start of the next. With PN = 1000 that is at 1000, 2000 and 3000.
    if (PN > 0 && (i == PN || i == 2 * PN || i == 3 * PN)) g.m_bPenUp = 1;
    g.PlotPoint(dc, x[i], y[i]);
  });
  platform::host().SetWaitCursor(false);
  int c = 1, r = 1;
  // The loop consumes names from this working copy, so it starts from the full list and is
  // refilled after the loop.
  d.m_workFileList = d.m_fileList;
  // The file count may exceed the curves held, so this bound guards the indexing of curves.
  const int files = std::min<int>(d.m_fileListCount, static_cast<int>(curves.size()));
  for (int f = 0; f < d.m_fileListCount; ++f) {
    // Popped before the loaded test, so names stay in step with the curves when a file is skipped.
    // Such a file still uses up its cell.
    d.PopNextFileName();
    // The test for empty data also protects the minimum and maximum lookups below, which
    // dereference their results.
    if (f < files && curves[f].loaded && !curves[f].x.empty()) {
      const auto& cv = curves[f];
      SelectCell(dc, g, c, r, cw, ch);
      g.m_bPenUp = 1;
      g.m_nTechnique = cv.technique;
      g.m_nPlotKind = cv.plotKind;
      // The cell's axis titles are the file's own (an X-Y file's typed titles).
      g.m_bSpectrum = cv.spectrum, g.m_bDensity = cv.density;
      g.m_bVoltageChannel = cv.voltageChannel, g.m_bQcm = cv.qcm;
      g.m_bUserXTitle = d.m_xyPlot ? 1 : d.m_xTitleOn;
      g.m_bUserYTitle = d.m_xyPlot ? 1 : d.m_yTitleOn;
      g.m_strUserXTitle = cv.xTitle, g.m_strUserXUnit = cv.xUnit;
      g.m_strUserYTitle = cv.yTitle, g.m_strUserYUnit = cv.yUnit;
      g.m_strRefElectrode = cv.refElectrode;
      g.DrawAxisTitles();
      g.m_bShowAxis = m_bShowAxis;
      SwitchCurve(dc, g, 0);
      // Set again so that the axes follow the view's setting whatever SwitchCurve left in the
      // flag.
      g.m_bShowAxis = m_bShowAxis;
      auto [xmn, xmx] = std::minmax_element(cv.x.begin(), cv.x.end());
      auto [ymn, ymx] = std::minmax_element(cv.y.begin(), cv.y.end());
      g.m_fXMin = *xmn, g.m_fXMax = *xmx, g.m_fYMin = *ymn, g.m_fYMax = *ymx;
      // A flat range is widened to one unit, for example 2 to 2 becomes 2 to 3, so that scaling
      // does not divide by a zero span.
      if (g.m_fXMin == g.m_fXMax) g.m_fXMax = g.m_fXMin + 1.0f;
      if (g.m_fYMin == g.m_fYMax) g.m_fYMax = g.m_fYMin + 1.0f;
      g.DrawXAxis(dc);
      g.DrawYAxis(dc);
      std::string name = d.m_listFileName;
      const size_t slash = name.rfind('/');
      // Strips the folders, turning "/data/a.txt" into "a.txt". A name whose only slash is the
      // first character stays whole.
      if (slash != std::string::npos && slash != 0) name = name.substr(slash + 1);
      d.m_listFileName = name;
      cellTitle(name);
      g.m_bPenUp = 1;
      for (size_t j = 0; j < cv.x.size(); ++j) {
        // Block boundaries are counted in the file's own point numbers, not in the stored ones:
        // with start 500 and pointCount 1000 the pen lifts at j = 500.
        const std::int64_t i = cv.start + static_cast<std::int64_t>(j);
        if (cv.pointCount > 0 && (i == cv.pointCount || i == 2LL * cv.pointCount || i == 3LL * cv.pointCount))
          g.m_bPenUp = 1;
        g.PlotPoint(dc, cv.x[j], cv.y[j]);
      }
    }
    // With three columns the cells after the document's run (1,1), (2,1), (0,2) as column and row.
    if (++c >= m_nGridCols) c = 0, ++r;
  }
  if (header) {
    // The cells left their own plot area selected, so the whole device is selected again before
    // the common header is placed.
    SelectArea(dc, 0, m_cyDevice, m_cxDevice, m_cyDevice);
    dc.SetFont(headerFont);
    dc.SetTextColor(g_graphFonts[kFontHeader].color);
    dc.SetTextAlign(platform::kAlignCenter);
    dc.TextOut(5000, m_yBoxTop + 500, d.PlotTexts().header);
  }
  d.m_workFileList = d.m_fileList;
}

// Draws two stacked panes from one pair of arrays in which the second curve's points lie
// m_plotPointCount places after the first's. The pane index selects the origin, the data window
// and the channel flags.
void CEcView::PlotTwoCurve(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const bool header = m_bShowHeader && !d.PlotTexts().header.empty();
  const int t = d.m_technique;
  // The column beside the panes: the parameters, and the statistics of noise data.
  ColumnContent column;
  column.params = m_bShowParam != 0;
  column.results = t == kTechEcn;
  PlanTextColumn(dc, column);
  int W = m_cxDevice, H = m_cyDevice;
  if (header) H = static_cast<int>(static_cast<float>(H) * 0.95f);
  // m_nColumnX is in ten-thousandths of the width: at 8000 a device 1000 wide leaves 800 for the
  // panes.
  if (m_bShowParam || m_bShowResult)
    W = static_cast<int>(static_cast<float>(W) * static_cast<float>(m_nColumnX) / 10000.0f);
  const float fW = static_cast<float>(W), fH = static_cast<float>(H);
  m_xPlotOrg = static_cast<int>(fW * (1 - g_xScale) / 2);
  m_cxPlot = static_cast<int>(fW * g_xScale);
  m_cyPlot = static_cast<int>(fH / 2 * g_yScale * 0.95f);
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  const std::int64_t N = d.m_plotPointCount;
  const std::int64_t s = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
  const std::int64_t e = std::clamp<std::int64_t>(d.m_plotRangeEnd, s, len);
  const float* x = d.m_dataX.data();
  const float* y = d.m_dataY.data();
  g.m_nPass = 3;
  // Each panel lays the logical frame over half the height: its tick labels are made twice as
  // tall in logical units, so that they read at the axis font's size; the axis titles half as
  // tall again, as much as the room under each panel takes.
  const LogFont label = g.m_lfLabel, title = g.m_lfTitle;
  g.m_lfLabel.height *= 2, g.m_lfTitle.height = g.m_lfTitle.height * 3 / 2;
  g.CreatePensAndFonts(dc);
  int headerBand = 0;  // device row of the top of the upper pane's ticks and labels
  for (int panel = 0; panel < 2; ++panel) {
    // The margin is half the unused part of a half-height pane, hence the division by 4. With a
    // height of 800 and g_yScale 0.5 the upper origin is 300 and the lower 700.
    m_yPlotOrg = m_cyDevice - static_cast<int>(fH * (1 - g_yScale) / 4) - (panel == 0 ? static_cast<int>(fH / 2) : 0);
    SelectPlotArea(dc);
    g.m_cxViewport = m_cxPlot, g.m_cyViewport = m_cyPlot;
    int kind = pl.plotKind;
    // Techniques up to kTechScv use the plotted channel in both panes, impedance uses the pane
    // index, and noise data replaces the kind only in the lower pane.
    if (t <= kTechScv) kind = pl.channel;
    else if (t == kTechImp) kind = panel;
    else if (t == kTechEcn && panel == 1) kind = 1;
    g.m_nPlotKind = kind;
    if ((t == kTechCp || t == kTechIchrg) && pl.plotKind == 10) g.m_bSecondChannel = panel == 0 ? 0 : pl.secondChannel;
    // The upper pane clears the channel flags so that its titles describe the first curve; the
    // lower one takes them from the plotted settings.
    g.m_bVoltageChannel = panel == 0 ? 0 : pl.voltageChannel;
    g.m_bQcm = panel == 0 ? 0 : pl.qcm;
    g.m_bShowAxis = m_bShowAxis;
    g.DrawAxisTitles();
    // The lower pane reads the same range shifted by N and cut at the data's end. With N = 1000, a
    // range of 0 to 1000 and 1500 points, it covers 1000 to 1500.
    const std::int64_t a = std::min(len, s + panel * N), b = std::min(len, e + panel * N);
    if (panel == 0) {
      d.ComputePlotRange(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
      g.m_fXMin = d.m_plotXMin, g.m_fXMax = d.m_plotXMax, g.m_fYMin = d.m_plotYMin, g.m_fYMax = d.m_plotYMax;
    } else {
      g.m_bXReversed = IsXAxisReversed(d);
      // The lower pane's limits go into separate document fields, so the upper curve's range
      // computed before remains intact.
      d.ComputeFilePlotRange(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
      g.m_fXMin = d.m_fileXMin, g.m_fXMax = d.m_fileXMax, g.m_fYMin = d.m_fileYMin, g.m_fYMax = d.m_fileYMax;
    }
    // A pane is half as high as a plot: its box leaves room under it for the labels and the x
    // title in the pane's fonts (the lower pane's bottom is the window's), and beside it for the
    // labels of its range.
    g.FitBoxToFonts(dc);
    // Taken after the box was fitted, since it depends on the box top. Logical units of 10000 map
    // to the pane height: origin 300, height 190 and a full reach of 10000 give device row 110.
    // The wide type keeps the product from overflowing.
    if (panel == 0)
      headerBand =
          m_yPlotOrg - static_cast<int>(static_cast<long long>(g.m_nBoxTop + g.TopReach(dc)) * m_cyPlot / 10000);
    g.DrawXAxis(dc);
    g.DrawYAxis(dc);
    SwitchCurve(dc, g, 0);
    WalkRange(a, b, m_step, [&](std::int64_t i) {
      if (panel == 0 && N > 0 && (i == N || i == 2 * N || i == 3 * N)) g.m_bPenUp = 1;
      g.PlotPoint(dc, x[i], y[i]);
    });
  }
  // The sizes are restored first and the fonts rebuilt from them, so the later text does not use
  // the panes' stretched fonts.
  g.m_lfLabel = label, g.m_lfTitle = title;
  g.CreatePensAndFonts(dc);
  // The header over the panes, above the upper one's ticks.
  DrawHeaderInBand(dc, m_xPlotOrg, m_xPlotOrg + m_cxPlot, headerBand);
  LayOutTextArea();
  if (m_bShowParam) DrawHeaderAndParams(dc);
  DrawColumnResults(dc);
}
