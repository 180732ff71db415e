// Graphics menu commands of the document: overlay and parallel plots, zoom and
// manual-results modes, colours and fonts, the clipboard copy and the derived
// plots built from the present data.
#include <algorithm>
#include <cmath>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/frameflags.h"
#include "app/settings.h"
#include "graph/plotdialogs.h"
#include "platform/ui.h"

void CEcDoc::RegisterGraphicsCommands() {
  OnCmd(ID_GRAPHICS_OVERLAY_PLOTS, [this] { OnGraphicsOverlayPlots(); });
  OnCmd(ID_GRAPHICS_ADD_DATA_TO_OVERLAY, [this] { OnGraphicsAddDataToOverlay(); });
  OnCmd(ID_GRAPHICS_PARALLEL_PLOTS, [this] { OnGraphicsParallelPlots(); });
  OnCmd(ID_GRAPHICS_ADD_DATA_TO_PARALLEL, [this] { OnGraphicsAddDataToParallel(); });
  OnCmd(ID_GRAPHICS_ZOOM_IN, [this] { OnGraphicsZoomIn(); });
  OnCmd(ID_GRAPHICS_MANUAL_RESULTS, [this] { OnGraphicsManualResults(); });
  OnCmd(ID_GRAPHICS_COLOR_AND_LEGEND, [this] { OnGraphicsColorAndLegend(); });
  OnCmd(ID_GRAPHICS_FONT, [this] { OnGraphicsFont(); });
  OnCmd(32822, [this] { OnGraphicsCopyToClipboard(); });
  OnCmd(ID_GRAPHICS_SPECIAL_PLOTS, [this] { OnGraphicsSpecialPlots(); });
}

namespace {
void Reprepare(CEcDoc& d) {
  d.ClearResults();
  d.m_xyPlot = d.m_peakParamPlot = d.m_semilogPlot = d.m_specialPlot = 0;
  d.m_zoomed = d.m_manualBaselineOn = d.m_pointModifyOn = d.m_manualResultsOn = d.m_manualResultsLast = 0;
  d.PreparePlotData();
}
bool DataCheck(CEcDoc& d) {
  if (d.m_plotRangeEnd - d.m_plotRangeStart < 1) {
    d.ShowError(37);
    return false;
  }
  return true;
}
bool ChooseFiles(CEcDoc& d, const char* title) {
  d.m_fileFilter = "Data Files (*.bin) |*.bin||";
  d.m_fileNameBuffer = "*.bin";
  d.m_fileDialogTitle = title;
  return d.SelectDataFiles() != 0;
}
// Joins a new selection to the list kept so far: one "|" between them.
void JoinLists(CEcDoc& d, std::string kept) {
  while (!kept.empty() && kept.back() == '|') kept.pop_back();
  d.m_fileList = kept.empty() ? d.m_fileList : kept + "|" + d.m_fileList;
  d.m_workFileList = d.m_fileList;
  int bars = 0;
  for (size_t i = 0; i + 1 < d.m_fileList.size(); ++i) bars += d.m_fileList[i] == '|';
  d.m_fileListCount = 1 + bars;
  d.InvalidateOverlays();
}
}  // namespace

void CEcDoc::OnGraphicsOverlayPlots() {
  if (m_runRequested || g_docCommandsLocked) return;
  if (m_plotMode == 1 &&
      platform::MessageBox("Overwrite existing overlay?\n\nThis will remove all but the first data series from the "
                           "current overlay; to add data series, use the Add Data to Overlay command instead.",
                           {}, platform::Buttons::YesNoCancel, platform::Icon::Warning, 1) != platform::kIdYes)
    return;
  if (!ChooseFiles(*this, "Overlay Data Display")) return;
  InvalidateOverlays();
  if (!HasData()) {
    if (m_fileListCount < 2) {
      platform::MessageBox("Error: Overlay Plots require 2 or more data files.", {}, platform::Buttons::Ok,
                           platform::Icon::Stop);
      return;
    }
    PopNextFileName();
    const std::string first = m_listFileName;
    m_fileList = m_workFileList;
    --m_fileListCount;
    if (!OnOpenDocument(first)) return;
    SetTitle(first);
  }
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = 1;
  UpdateAllViews();
}

void CEcDoc::OnGraphicsAddDataToOverlay() {
  if (m_runRequested || g_docCommandsLocked) return;
  const std::string kept = m_fileList;
  if (!ChooseFiles(*this, "Add Data to Overlay")) return;
  JoinLists(*this, kept);
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = 1;
  UpdateAllViews();
}

void CEcDoc::OnGraphicsParallelPlots() {
  if (m_runRequested || g_docCommandsLocked) return;
  if (!ChooseFiles(*this, "Parallel Data Display")) return;
  InvalidateOverlays();
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = 2;
  UpdateAllViews();
}

void CEcDoc::OnGraphicsAddDataToParallel() {
  if (m_runRequested || g_docCommandsLocked) return;
  const std::string kept = m_fileList;
  if (!ChooseFiles(*this, "Add Data to Parallel Plots")) return;
  JoinLists(*this, kept);
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = 2;
  UpdateAllViews();
}

void CEcDoc::OnGraphicsZoomIn() {
  if (m_runRequested || g_docCommandsLocked) return;
  m_zoomOn = m_zoomOn ? 0 : 1;
  m_manualBaselineOn = m_pointModifyOn = m_manualResultsOn = 0;
  if (m_plotRangeEnd - m_plotRangeStart < 1) {
    ShowError(37);
    return;
  }
  if (!m_zoomOn && m_zoomed) {
    m_zoomed = 0;
    UpdateAllViews();
  }
}

void CEcDoc::OnGraphicsManualResults() {
  if (m_runRequested || g_docCommandsLocked) return;
  const std::int32_t start = m_plotRangeStart, end = m_plotRangeEnd, kind = m_plotted.plotKind;
  const std::int32_t last = m_manualResultsLast;
  const int t = m_technique;
  if (t >= 0 && t <= 3) {
    // One segment (the first shown) is prepared; the choice itself stays.
    const std::int32_t keepTo = m_snapshot.m_segmentTo;
    m_snapshot.m_segmentTo = m_snapshot.m_segmentFrom;
    PreparePlotData();
    m_snapshot.m_segmentTo = keepTo;
  } else {
    if (t == 4 || t == 5) m_graphType = 1;
    else if (t == 15 || t == 16 || t == 21 || t == 26 || t == 32 || t == 43) m_graphType = 2;
    PreparePlotData();
  }
  if (!DataCheck(*this)) return;
  m_zoomOn = m_zoomed = m_manualBaselineOn = m_pointModifyOn = 0;
  m_manualResultsOn = m_manualResultsOn ? 0 : 1;
  m_manualResultsLast = m_manualResultsOn;
  if (start == m_plotRangeStart && end == m_plotRangeEnd && kind == m_plotted.plotKind && last) return;
  if (m_manualResultsOn) UpdateAllViews();
}

namespace {
// After a colour or font change: prepare again unless a gesture or derived plot is shown.
void AfterStyleChange(CEcDoc& d) {
  if (!d.m_zoomOn && !d.m_manualResultsOn && !d.m_xyPlot && !d.m_peakParamPlot && !d.m_semilogPlot &&
      !d.m_specialPlot) {
    if (d.m_pointCount < 1) return;
    d.m_manualResultsOn = d.m_manualResultsLast = 0;
    d.PreparePlotData();
  }
  if (!DataCheck(d)) return;
  d.m_manualBaselineOn = d.m_pointModifyOn = 0;
  d.m_dataDrawn = 1;
  d.UpdateAllViews();
}
}  // namespace

void CEcDoc::OnGraphicsColorAndLegend() {
  if (m_runRequested || g_docCommandsLocked) return;
  CColor dlg;
  std::copy(std::begin(g_customColors), std::end(g_customColors), dlg.m_crCustom);
  for (int c = 0; c < 10; ++c) {
    dlg.m_nLegend[c] = g_curveLegend[c], dlg.m_nSize[c] = g_curveLegendSize[c];
    dlg.m_nInterval[c] = m_pointIntervals[c], dlg.m_crCurve[c] = g_curveColors[c];
  }
  dlg.m_nGridLine = g_gridLineIndex, dlg.m_nAxisThickness = g_axisLineThickness;
  dlg.m_crBkgnd = g_bkgndColor, dlg.m_crGrid = g_gridColor, dlg.m_crAxis = g_axisColorRef();
  dlg.m_nColorBar = g_colorBarIndex;
  if (dlg.DoModal() == platform::kIdCancel) return;
  std::copy(std::begin(dlg.m_crCustom), std::end(dlg.m_crCustom), g_customColors);
  for (int c = 0; c < 10; ++c) {
    g_curveLegend[c] = dlg.m_nLegend[c], g_curveLegendSize[c] = dlg.m_nSize[c];
    m_pointIntervals[c] = dlg.m_nInterval[c], g_curveColors[c] = dlg.m_crCurve[c];
  }
  g_gridLineIndex = dlg.m_nGridLine, g_axisLineThickness = dlg.m_nAxisThickness;
  g_bkgndColor = dlg.m_crBkgnd, g_gridColor = dlg.m_crGrid, g_axisColorRef() = dlg.m_crAxis;
  g_colorBarIndex = dlg.m_nColorBar;
  SaveSettings(0);
  AfterStyleChange(*this);
}

void CEcDoc::OnGraphicsFont() {
  if (m_runRequested || g_docCommandsLocked) return;
  CFontDlg dlg;
  dlg.LoadFromSettings();
  if (dlg.DoModal() == platform::kIdCancel) return;
  dlg.StoreToSettings();
  SaveSettings(0);
  AfterStyleChange(*this);
}

void CEcDoc::OnGraphicsCopyToClipboard() {
  platform::host().SetWaitCursor(true);
  bool copied = false;
  bool any = false;
  for (platform::View* v : Views()) {
    const platform::Size s = v->ClientSize();
    if (s.cx < 1 || s.cy < 1) continue;  // a window with no area copies nothing and says nothing
    any = true;
    copied = v->CopyToClipboard();
    break;
  }
  platform::host().SetWaitCursor(false);
  if (any && !copied) ShowError(4);
}

void CEcDoc::FinishDerivedPlot(std::int32_t n, std::int32_t& flag) {
  m_plotPointCount = n;
  m_plotRangeStart = 0;
  m_plotRangeEnd = n;
  ClearResults();
  m_xyPlot = m_peakParamPlot = m_semilogPlot = m_specialPlot = 0;
  flag = 1;
  UpdateAllViews();
}

int CEcDoc::BuildPeakParameterPlot(const float* x, const float* y, int n, int type) {
  // The table holds 100 points: any beyond are left out.
  n = std::clamp(n, 0, kMaxPeakPoints);
  if (n < 3) {
    ShowError(18);
    return 0;
  }
  const auto [xmn, xmx] = std::minmax_element(x, x + n);
  const auto [ymn, ymx] = std::minmax_element(y, y + n);
  if (*xmn == *xmx) return ShowError(14), 0;
  if (*ymn == *ymx) return ShowError(15), 0;
  if (static_cast<size_t>(n) > m_dataX.size()) return 0;
  std::copy(x, x + n, m_dataX.data());
  std::copy(y, y + n, m_dataY.data());
  static const char* const kTitles[5][4] = {{"Scan Rate", "(V/s)", "Peak Current", "A"},
                                            {"Sqrt (Scan Rate)", "", "Peak Current", "A"},
                                            {"Log (Scan Rate)", "", "Peak Potential", "V"},
                                            {"Sqrt (Angular Freq)", "", "Current", "A"},
                                            {"1 / sqrt(Angular Freq)", "", "1 / Current (A)", ""}};
  const int t = std::clamp(type, 0, 4);
  m_peakPlotType = t;
  m_dataTexts.xTitle = kTitles[t][0], m_dataTexts.xUnit = kTitles[t][1];
  m_dataTexts.yTitle = kTitles[t][2], m_dataTexts.yUnit = kTitles[t][3];
  FinishDerivedPlot(n, m_peakParamPlot);
  return 1;
}

int CEcDoc::BuildSpecialPlot(float windowE) {
  if (m_technique != 1) return 0;
  const std::int64_t n = std::min<std::int64_t>(m_pointCount, static_cast<std::int64_t>(m_workX.size()));
  const float* x = m_workX.data();
  const float* y = m_workY.data();
  float e0 = 0.0f;
  bool found = false;
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    if ((y[i] >= 0 && y[i + 1] <= 0) || (y[i] <= 0 && y[i + 1] >= 0)) {
      e0 = std::fabs(y[i + 1]) < std::fabs(y[i]) ? x[i + 1] : x[i];
      found = true;
      break;
    }
  }
  if (!found) ShowError(25);
  const float q = e0 / 0.001f;
  e0 = static_cast<float>(static_cast<int>(q >= 0 ? q + 0.5f : q - 0.5f)) * 0.001f;
  m_zeroCurrentE = e0;
  m_polarWindow = windowE;
  float hi = e0 + windowE / 2, lo = e0 - windowE / 2;
  if (lo > hi) std::swap(lo, hi);
  if (hi > m_snapshot.m_highE || lo < m_snapshot.m_lowE || hi == lo) {
    ShowError(23);
    return 0;
  }
  std::int64_t start = 0, end = 0;
  if (n > 2 && x[2] < x[1]) {
    for (std::int64_t i = 0; i < n; ++i)
      if (x[i] <= hi) { start = i; break; }
    for (std::int64_t i = 0; i < n; ++i) {
      if (x[i] == lo) { end = i; break; }
      if (x[i] < lo) { end = i > 0 ? i - 1 : 0; break; }
    }
  } else {
    for (std::int64_t i = 0; i < n; ++i)
      if (x[i] >= lo) { start = i; break; }
    for (std::int64_t i = 0; i < n; ++i) {
      if (x[i] == hi) { end = i; break; }
      if (x[i] > hi) { end = i > 0 ? i - 1 : 0; break; }
    }
  }
  std::int32_t m = 0;
  const float area = m_densityOn && m_electrodeArea != 0.0f ? m_electrodeArea : 1.0f;
  for (std::int64_t i = start; i <= end && i < n && static_cast<size_t>(m) < m_dataX.size(); ++i, ++m) {
    m_dataX[m] = x[i];
    m_dataY[m] = y[i] / area;
  }
  if (m < 1) {
    ShowError(23);
    return 0;
  }
  FinishDerivedPlot(m, m_specialPlot);
  return 1;
}

void CEcDoc::OnGraphicsSpecialPlots() {
  if (m_runRequested || g_docCommandsLocked) return;
  BuildSpecialPlot(m_polarWindow);
}
