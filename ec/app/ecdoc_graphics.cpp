// Graphics menu commands of the document: overlay and parallel plots, zoom and
// manual-results modes, colours and fonts, the clipboard copy and the derived
// plots built from the present data.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/graphicsdlgs.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "dataproc/dataproc.h"
#include "graph/graphdraw.h"
#include "graph/graphoptions.h"
#include "graph/plotdialogs.h"
#include "instrument/run.h"
#include "platform/ui.h"

namespace {
// Puts the document back on its own data before a new file plot. The four derived-plot flags and
// the gesture modes go to zero before PreparePlotData runs. m_zoomOn is left alone, so zoom mode
// itself stays as the user set it.
void Reprepare(CEcDoc& d) {
  d.ClearResults();
  d.m_xyPlot = d.m_peakParamPlot = d.m_semilogPlot = d.m_specialPlot = 0;
  d.m_zoomed = d.m_manualBaselineOn = d.m_pointModifyOn = d.m_manualResultsOn = d.m_manualResultsLast = 0;
  d.m_xyPlotFiles = 0;  // listed files are data files again
  d.PreparePlotData();
}
// The plot range is half-open, start included and end excluded, so a difference below 1 means
// there is nothing to draw. The plot commands set m_plotMode only after this check has passed, so
// a failure keeps the former mode.
bool DataCheck(CEcDoc& d) {
  if (d.m_plotRangeEnd - d.m_plotRangeStart < 1) {
    d.ShowError(CEcDoc::kMsgNoData);
    return false;
  }
  return true;
}
// Returns false when SelectDataFiles gives 0. The selection lands in m_fileList and
// m_workFileList, replacing what was there, which is why the Add Data commands save the old list
// before calling this.
bool ChooseFiles(CEcDoc& d, const char* title) {
  d.m_fileFilter = "Data Files (*.bin) |*.bin||";
  d.m_fileNameBuffer = "*.bin";
  d.m_fileDialogTitle = title;
  return d.SelectDataFiles() != 0;
}
// Joins a new selection to the list kept so far: one "|" between them.
void JoinLists(CEcDoc& d, std::string kept) {
  while (!kept.empty() && kept.back() == '|') kept.pop_back();
  // With "a.bin|" kept and "b.bin|c.bin" newly chosen, the trailing bar is gone by now and the
  // result is "a.bin|b.bin|c.bin". With nothing kept the new selection stands alone, without a
  // leading bar.
  d.m_fileList = kept.empty() ? d.m_fileList : kept + "|" + d.m_fileList;
  d.m_workFileList = d.m_fileList;
  int bars = 0;
  // The last character is not looked at, so a bar that ends the list adds no file: "a|b|" gives
  // one bar and a count of 2. Writing i + 1 < size rather than i < size - 1 keeps an empty string
  // from wrapping the unsigned size.
  for (size_t i = 0; i + 1 < d.m_fileList.size(); ++i) bars += d.m_fileList[i] == '|';
  d.m_fileListCount = 1 + bars;
  d.InvalidateOverlays();
}
// The present data as their file holds them are drawn as the present data: that file listed for
// the overlay is dropped from the list (drawn twice, it would take a second legend line). A file of
// data processed since (or of another run) stays, to compare the two.
void DropPresentFile(CEcDoc& d) {
  // Data not saved as they stand, or without a path, differ from whatever a listed file holds, so
  // the list is left whole.
  if (!d.m_dataSaved || d.PathName().empty()) return;
  std::error_code ec;
  // Canonical paths make two spellings of one file compare equal, and the weak form also accepts a
  // path that does not exist. The error_code overload reports failure without throwing; if the
  // present path cannot be resolved, nothing is dropped.
  const std::filesystem::path present = std::filesystem::weakly_canonical(d.PathName(), ec);
  if (ec) return;
  // PopNextFileName takes names off m_workFileList and leaves the current one in m_listFileName,
  // so the loop works on a copy and m_fileList stays intact until the result is known.
  d.m_workFileList = d.m_fileList;
  std::string kept;
  int count = 0;
  bool dropped = false;
  while (!d.m_workFileList.empty()) {
    d.PopNextFileName();
    std::error_code e2;
    // A listed name that cannot be resolved is kept; only a resolved match is dropped. The error
    // code is tested after the call that sets it.
    if (std::filesystem::weakly_canonical(d.m_listFileName, e2) == present && !e2) {
      dropped = true;
      continue;
    }
    kept += (kept.empty() ? "" : "|") + d.m_listFileName;
    ++count;
  }
  // The list and its count change together, and the overlays are invalidated only if a file really
  // went. The rebuilt list may be empty with a count of 0 when the present file was the only one
  // listed.
  if (dropped) d.m_fileList = kept, d.m_fileListCount = count, d.InvalidateOverlays();
  // The loop has emptied the work list, so it is filled again for the next reader of
  // PopNextFileName.
  d.m_workFileList = d.m_fileList;
}
}  // namespace

// Starts a new overlay from a fresh selection. With data in the document the selected files are
// drawn over them; without data the first selected file is opened as the document and the others
// become the overlay.
void CEcDoc::OnGraphicsOverlayPlots() {
  if (m_runRequested || g_docCommandsLocked) return;
  // A new selection replaces the list, so an overlay already on screen is given up only on an
  // explicit Yes; No and Cancel both leave it as it is.
  if (m_plotMode == kPlotOverlay &&
      platform::MessageBox("Overwrite existing overlay?\n\nThis will remove all but the first data series from the "
                           "current overlay; to add data series, use the Add Data to Overlay command instead.",
                           {}, platform::Buttons::YesNoCancel, platform::Icon::Warning, 1) != platform::kIdYes)
    return;
  if (!ChooseFiles(*this, "Overlay Data Display")) return;
  InvalidateOverlays();
  if (!HasData()) {
    // One file would become the document itself and leave nothing to lay over it, so an empty
    // document needs at least two.
    if (m_fileListCount < 2) {
      platform::MessageBox("Error: Overlay Plots require 2 or more data files.", {}, platform::Buttons::Ok,
                           platform::Icon::Stop);
      return;
    }
    // Popping the first name leaves the rest in m_workFileList, which then becomes the overlay
    // list. Choosing a, b and c opens a and keeps b and c with a count of 2.
    PopNextFileName();
    const std::string first = m_listFileName;
    m_fileList = m_workFileList;
    --m_fileListCount;
    // When the first file does not open, the command stops before the plot mode is touched.
    if (!OnOpenDocument(first)) return;
    SetTitle(first);
  }
  // Runs after the possible open above, because only then is it settled which file holds the
  // present data.
  DropPresentFile(*this);
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = kPlotOverlay;
  UpdateAllViews();
}

// Extends the overlay instead of replacing it, so no overwrite question is asked. Old files come
// first in the joined list, new ones after them.
void CEcDoc::OnGraphicsAddDataToOverlay() {
  if (m_runRequested || g_docCommandsLocked) return;
  // Copied before ChooseFiles because the selection overwrites m_fileList. On cancel the function
  // returns without using the copy.
  const std::string kept = m_fileList;
  if (!ChooseFiles(*this, "Add Data to Overlay")) return;
  JoinLists(*this, kept);
  DropPresentFile(*this);
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = kPlotOverlay;
  UpdateAllViews();
}

// Works like the overlay command but without DropPresentFile, so the present data's own file stays
// in the list if it was chosen. There is also no step that opens a first file, so an empty
// document ends at DataCheck.
void CEcDoc::OnGraphicsParallelPlots() {
  if (m_runRequested || g_docCommandsLocked) return;
  if (!ChooseFiles(*this, "Parallel Data Display")) return;
  InvalidateOverlays();
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = kPlotParallel;
  UpdateAllViews();
}

void CEcDoc::OnGraphicsAddDataToParallel() {
  if (m_runRequested || g_docCommandsLocked) return;
  const std::string kept = m_fileList;
  if (!ChooseFiles(*this, "Add Data to Parallel Plots")) return;
  // JoinLists already invalidates the overlays, so no separate call is needed here as in
  // OnGraphicsParallelPlots.
  JoinLists(*this, kept);
  Reprepare(*this);
  if (!DataCheck(*this)) return;
  m_plotMode = kPlotParallel;
  UpdateAllViews();
}

void CEcDoc::OnGraphicsZoomIn() {
  if (m_runRequested || g_docCommandsLocked) return;
  // m_zoomOn says that the zoom gesture is active, m_zoomed that a zoomed view is shown. The
  // command toggles the first and ends the other gesture modes, since they cannot share the mouse
  // with it.
  m_zoomOn = m_zoomOn ? 0 : 1;
  m_manualBaselineOn = m_pointModifyOn = m_manualResultsOn = 0;
  if (m_plotRangeEnd - m_plotRangeStart < 1) {
    ShowError(kMsgNoData);
    return;
  }
  // Only leaving the mode with a zoomed view on screen needs a redraw. Switching it on changes
  // nothing visible until the user has picked a region.
  if (!m_zoomOn && m_zoomed) {
    m_zoomed = 0;
    UpdateAllViews();
  }
}

// Toggles the manual-results mode. The data are prepared first in a form suited to it, a single
// segment or a fixed graph type, and the views are redrawn only when the mode goes on and the
// picture may differ.
void CEcDoc::OnGraphicsManualResults() {
  if (m_runRequested || g_docCommandsLocked) return;
  // What was shown before the preparation, kept to tell at the end whether the preparation changed
  // the range or the plot kind.
  const std::int32_t start = m_plotRangeStart, end = m_plotRangeEnd, kind = m_plotted.plotKind;
  const std::int32_t last = m_manualResultsLast;
  const int t = m_technique;
  if (t >= kTechCv && t <= kTechTafel) {
    // One segment (the first shown) is prepared; the choice itself stays.
    const std::int32_t keepTo = m_snapshot.m_segmentTo;
    // Narrowing the range to its first segment lasts only for this PreparePlotData call. The
    // user's end segment is restored right after it, so Graph Options still shows the range that
    // was chosen.
    m_snapshot.m_segmentTo = m_snapshot.m_segmentFrom;
    PreparePlotData();
    m_snapshot.m_segmentTo = keepTo;
  } else {
    // Unlike the segment range above, the graph type set here is not restored afterwards.
    if (t == kTechCa || t == kTechCc) m_graphType = 1;
    else if (t == kTechCp || t == kTechPsa || t == kTechCpcr || t == kTechOcpt || t == kTechIstep || t == kTechIchrg)
      m_graphType = 2;
    PreparePlotData();
  }
  if (!DataCheck(*this)) return;
  m_zoomOn = m_zoomed = m_manualBaselineOn = m_pointModifyOn = 0;
  m_manualResultsOn = m_manualResultsOn ? 0 : 1;
  m_manualResultsLast = m_manualResultsOn;
  // m_manualResultsLast outlives OnGraphicsZoomIn, which clears only m_manualResultsOn. Coming
  // back from zoom with the same range and plot kind therefore finds it set and skips the redraw.
  if (start == m_plotRangeStart && end == m_plotRangeEnd && kind == m_plotted.plotKind && last) return;
  if (m_manualResultsOn) UpdateAllViews();
}

namespace {
// After a colour or font change: prepare again unless a gesture or derived plot is shown.
void AfterStyleChange(CEcDoc& d) {
  // Derived plots keep their own points in the plot arrays, so they and the gesture modes are
  // redrawn from what is already there instead of being prepared again from the data.
  if (!d.m_zoomOn && !d.m_manualResultsOn && !d.m_xyPlot && !d.m_peakParamPlot && !d.m_semilogPlot &&
      !d.m_specialPlot) {
    // A document without data ends here quietly: a colour or font choice is valid without anything
    // to draw, so DataCheck's message would be out of place.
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

// Hands the present colours, legends and line settings to the dialog and takes them back unless it
// is cancelled. The dialog edits its own members, so the loops before and after DoModal must cover
// the same fields.
void CEcDoc::OnGraphicsColorAndLegend() {
  if (m_runRequested || g_docCommandsLocked) return;
  CColor dlg;
  std::copy(std::begin(g_customColors), std::end(g_customColors), dlg.m_crCustom);
  for (int c = 0; c < 10; ++c) {
    dlg.m_nLegend[c] = g_curveLegend[c], dlg.m_nSize[c] = g_curveLegendSize[c];
    // The point interval belongs to this document, while legend, size and colour of the ten curves
    // are globals shared by the documents.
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
  // g_axisColorRef returns a reference, so assigning to the call changes the stored axis colour.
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
  // The dialog's choices have to reach the settings before SaveSettings writes them out.
  dlg.StoreToSettings();
  SaveSettings(0);
  AfterStyleChange(*this);
}

// The main window's band between the toolbar and the status bar, with every document
// window in it, goes to the clipboard as a bitmap.
void CEcDoc::OnGraphicsCopyToClipboard() {
  // No check for a run or for locked commands comes first, unlike in the other commands here, so
  // the picture can also be copied while a run is on. Without an application or window system the
  // command does nothing.
  platform::App* app = platform::App::Current();
  platform::WindowSystem* ws = app ? app->Windows() : nullptr;
  if (!ws) return;
  const platform::Size band = ws->MainBandSize();
  if (band.cx < 1 || band.cy < 1) return;  // a window with no band copies nothing and says nothing
  platform::host().SetWaitCursor(true);
  const bool copied = ws->CopyMainBandToClipboard();
  // The wait cursor is taken off before the result is tested, so an error message does not appear
  // under it.
  platform::host().SetWaitCursor(false);
  if (!copied) ShowError(kMsgClipboard);
}

// Common last step of the derived plots, called once the plot arrays and axis texts are filled. It
// makes the n points from index 0 the plotted range and marks the plot kind through flag.
void CEcDoc::FinishDerivedPlot(std::int32_t n, std::int32_t& flag) {
  m_plotPointCount = n;
  m_plotRangeStart = 0;
  m_plotRangeEnd = n;
  ClearResults();
  // The caller passes one of these four members as flag, so the clearing has to come before it is
  // set. Swapping the two lines would wipe the new mark.
  m_xyPlot = m_peakParamPlot = m_semilogPlot = m_specialPlot = 0;
  flag = 1;
  UpdateAllViews();
}

// Plots n given pairs as a peak-parameter plot and returns 1, or 0 when they cannot be plotted.
// The checks come before the first write, so a refused call leaves the plot arrays as they were.
int CEcDoc::BuildPeakParameterPlot(const float* x, const float* y, int n, int type) {
  // The table holds 100 points: any beyond are left out.
  n = std::clamp(n, 0, kMaxPeakPoints);
  if (n < 3) {
    ShowError(kMsgThreePeaks);
    return 0;
  }
  // Needs at least one element, which the three-point check guarantees. Equal extremes would give
  // an axis of zero length, so each direction must have some spread.
  const auto [xmn, xmx] = std::minmax_element(x, x + n);
  const auto [ymn, ymx] = std::minmax_element(y, y + n);
  if (*xmn == *xmx) return ShowError(kMsgXEqual), 0;
  if (*ymn == *ymx) return ShowError(kMsgYEqual), 0;
  if (static_cast<size_t>(n) > m_dataX.size()) return 0;
  std::copy(x, x + n, m_dataX.data());
  std::copy(y, y + n, m_dataY.data());
  static const char* const kTitles[5][4] = {{"Scan Rate", "(V/s)", "Peak Current", "A"},
                                            {"Sqrt (Scan Rate)", "", "Peak Current", "A"},
                                            {"Log (Scan Rate)", "", "Peak Potential", "V"},
                                            {"Sqrt (Angular Freq)", "", "Current", "A"},
                                            {"1 / sqrt(Angular Freq)", "", "1 / Current (A)", ""}};
  // Limits the type to the rows of kTitles, whose order must follow the kPeak constants from
  // kPeakIpVsRate to kPeakKouteckyLevich.
  const int t = std::clamp<int>(type, kPeakIpVsRate, kPeakKouteckyLevich);
  m_peakPlotType = t;
  DataTexts& texts = NewDerivedTexts();
  texts.xTitle = kTitles[t][0], texts.xUnit = kTitles[t][1];
  texts.yTitle = kTitles[t][2], texts.yUnit = kTitles[t][3];
  FinishDerivedPlot(n, m_peakParamPlot);
  return 1;
}

// Finds the first neighbouring pair whose currents lie on opposite sides of zero or touch it, and
// takes the potential of the point nearer zero. The result is rounded to a millivolt, stored in
// m_zeroCurrentE and returned.
float CEcDoc::FindZeroCurrentPotential() {
  // The count is held to the size of the work array, so a larger m_pointCount cannot lead past its
  // end.
  const std::int64_t n = std::min<std::int64_t>(m_pointCount, static_cast<std::int64_t>(m_workX.size()));
  const float* x = m_workX.data();
  const float* y = m_workY.data();
  float e0 = 0.0f;
  bool found = false;
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    // Both comparisons include zero, so a point exactly at zero current counts in either scan
    // direction.
    if ((y[i] >= 0 && y[i + 1] <= 0) || (y[i] <= 0 && y[i + 1] >= 0)) {
      // There is no interpolation. With -2e-6 A at 0.100 V and 1e-6 A at 0.101 V the second point
      // is nearer and 0.101 is taken; on a tie the earlier point wins.
      e0 = std::fabs(y[i + 1]) < std::fabs(y[i]) ? x[i + 1] : x[i];
      found = true;
      break;
    }
  }
  // After the message the function still goes on, and 0 V is stored and returned as the starting
  // value for the dialog.
  if (!found) ShowError(kMsgNoZeroCurrent);
  // Whole millivolts, halves away from zero.
  const float q = e0 / 0.001f;
  // The cast cuts toward zero, so the half is added with the sign of q. For -0.2346 V, q is
  // -234.6, the sum -235.1 is cut to -235, and the result is -0.235.
  e0 = static_cast<float>(static_cast<int>(q >= 0 ? q + 0.5f : q - 0.5f)) * 0.001f;
  m_zeroCurrentE = e0;
  return e0;
}

// Plots the part of a linear sweep that lies in a window of total width windowE centred on zeroE.
// It returns 1 on success and 0 for another technique, a window outside the scan limits or a
// window without points.
int CEcDoc::BuildSpecialPlot(float zeroE, float windowE) {
  if (m_technique != kTechLsv) return 0;
  const std::int64_t n = std::min<std::int64_t>(m_pointCount, static_cast<std::int64_t>(m_workX.size()));
  const float* x = m_workX.data();
  const float* y = m_workY.data();
  // Half the width goes to each side: 0.2 V with a width of 0.1 V gives 0.15 to 0.25 V. A negative
  // width reverses the ends, which the swap puts right.
  float hi = zeroE + windowE / 2, lo = zeroE - windowE / 2;
  if (lo > hi) std::swap(lo, hi);
  if (hi > m_snapshot.m_highE || lo < m_snapshot.m_lowE || hi == lo) {
    ShowError(kMsgWindow);
    return 0;
  }
  std::int64_t start = 0, end = 0;
  // The scan direction is read from points 1 and 2, not from the first pair. Fewer than three
  // points are treated as a rising scan.
  if (n > 2 && x[2] < x[1]) {
    for (std::int64_t i = 0; i < n; ++i)
      if (x[i] <= hi) { start = i; break; }
    // The end index is the last point still inside the window, either an exact hit or the one
    // before the first point beyond lo. For 0.30, 0.20, 0.10 and 0.00 V with a window of 0.05 to
    // 0.25 V, start is 1 and end is 2. The rising branch mirrors this.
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
  // With current density on, currents are divided by the electrode area. An area of zero falls
  // back to 1, so there is no division by zero.
  const float area = m_densityOn && m_electrodeArea != 0.0f ? m_electrodeArea : 1.0f;
  // Here end is inclusive, unlike the plot range. The loop also stops at the end of the data and
  // when the plot arrays are full.
  for (std::int64_t i = start; i <= end && i < n && static_cast<size_t>(m) < m_dataX.size(); ++i, ++m) {
    m_dataX[m] = x[i];
    m_dataY[m] = y[i] / area;
  }
  if (m < 1) {
    ShowError(kMsgWindow);
    return 0;
  }
  // No new axis texts are made, unlike in the other derived plots, because the points are still
  // potential against current.
  FinishDerivedPlot(m, m_specialPlot);
  return 1;
}

void CEcDoc::OnGraphicsSpecialPlots() {
  if (m_runRequested || g_docCommandsLocked) return;
  if (m_technique != kTechLsv) return;
  // The dialog shows the potential the data cross zero current at; the user may edit it.
  FindZeroCurrentPotential();
  CPolarR dlg;
  dlg.m_zeroE = m_zeroCurrentE;
  dlg.m_window = m_polarWindow;
  if (dlg.DoModal() == platform::kIdCancel) return;
  // Both values are stored before the plot is built, so the dialog's entries are kept even if the
  // window is then refused.
  m_zeroCurrentE = dlg.m_zeroE;
  m_polarWindow = dlg.m_window;
  BuildSpecialPlot(m_zeroCurrentE, m_polarWindow);
}

// ------------------------------------------------------------------ derived plots

namespace {
// Index range [start, end) and scan polarity of the first shown segment of sweep data.
struct SweepRange {
  std::int64_t start = 0, end = 0;
  float polarity = 0;
};
// Works out where the first shown segment lies from the scan limits and the sample interval,
// without searching the data. The result always satisfies 0 <= start <= end <= n for n of zero or
// more.
SweepRange FirstShownSegment(const ExperimentParams& p, std::int64_t n) {
  SweepRange r;
  const float pol = p.m_initPolarity != 0.0f ? 1.0f : 0.0f;
  const float si = p.m_si;
  const int s = p.m_segmentFrom;
  // Odd segments run in the initial direction and even ones against it, so the polarity flips with
  // each segment.
  r.polarity = (s % 2 != 0) ? pol : 1.0f - pol;
  r.end = n;
  if (!(si != 0.0f) || !std::isfinite(si)) return r;  // no interval: the whole data set
  // F is the number of points from the initial potential to the first turning point, L that of a
  // full sweep between the limits. Starting upward from 0 V with limits 0.6 and -0.2 V and steps
  // of 0.001 V, F is 600 and L is 800.
  const float F = pol != 0.0f ? (p.m_highE - p.m_initE) / si : (p.m_initE - p.m_lowE) / si;
  const float L = (p.m_highE - p.m_lowE) / si;
  // Converting a NaN, an infinity or a value too large for the integer type is undefined, so those
  // become 0 or are clamped first.
  auto trunc = [](double v) -> std::int64_t {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int64_t>(std::clamp(v, -9.0e15, 9.0e15));
  };
  if (s <= 1) {
    r.start = 0, r.end = trunc(F);
  } else {
    // With F = 600 and L = 800, segment 2 covers 600 to 1400 and segment 3 covers 1400 to 2200.
    // The small 0.001 keeps a quotient such as 1399.9999 from being cut to 1399.
    r.start = trunc((s - 2) * static_cast<double>(L) + F + 0.001);
    r.end = trunc((s - 1) * static_cast<double>(L) + F + 0.001);
  }
  // The end is clamped first because it is then the upper limit for the start. A segment beyond
  // the recorded data comes out empty.
  r.end = std::clamp<std::int64_t>(r.end, 0, n);
  r.start = std::clamp<std::int64_t>(r.start, 0, r.end);
  return r;
}
// Engine settings of a peak search over data with parameters p.
void SetPeakEngine(CDataProc& e, const ExperimentParams& p, std::int32_t peakPolarity, float scanPolarity) {
  // Shared by the peak-parameter and semilog plots, so both search with the same peak definition.
  // It has to run before SearchPeaks.
  e.m_cathodicPositive = g_cathodicPositive;
  e.m_peakShape = p.m_peakShape;
  e.m_derivPeakPolarity = peakPolarity;
  // These three parameters are what OnGraphicsPeakDefinition edits as search range, maximum half
  // width and threshold current.
  e.m_peakWidth = p.paramValue19;
  e.m_maxPeakWidth = p.paramValue20;
  e.m_minPeakHeight = p.paramValue21;
  // Mind the names: the engine's m_peakPolarity takes the scan direction, while the document's
  // peak polarity goes to m_derivPeakPolarity above.
  e.m_peakPolarity = scanPolarity;
  e.m_sampleInterval = p.m_si;
  e.m_sensitivity = p.m_sensitivity;
}
// No points count as all equal, which also keeps the end iterator from being dereferenced.
bool AllEqual(const float* v, std::int64_t n) {
  if (n < 1) return true;
  const auto [mn, mx] = std::minmax_element(v, v + n);
  return *mn == *mx;
}
}  // namespace

// Plots pairs typed or loaded in a dialog, alone or with .xy files as overlay or parallel plots.
// The dialog's texts are kept for next time whenever it is not cancelled, even if nothing is
// plotted.
void CEcDoc::OnGraphicsXYPlot() {
  if (m_runRequested || g_docCommandsLocked) return;
  CXYPlot dlg;
  dlg.m_linearFit = m_xyLinearFit;
  dlg.m_editor = m_xyData, dlg.m_xTitle = m_xyXTitle, dlg.m_xUnit = m_xyXUnit, dlg.m_yTitle = m_xyYTitle;
  dlg.m_yUnit = m_xyYUnit, dlg.m_header = m_xyHeader, dlg.m_note = m_xyNote;
  dlg.m_initialDir = g_lastDataDir;
  dlg.m_typeWord = g_cfgMagic;
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_xyLinearFit = dlg.m_linearFit;
  m_xyData = dlg.m_editor, m_xyXTitle = dlg.m_xTitle, m_xyXUnit = dlg.m_xUnit, m_xyYTitle = dlg.m_yTitle;
  m_xyYUnit = dlg.m_yUnit, m_xyHeader = dlg.m_header, m_xyNote = dlg.m_note;
  if (!dlg.m_plot) return;
  const std::int32_t n = std::clamp<std::int32_t>(dlg.m_pointCount, 0, CXYPlot::kMaxPoints);
  if (n < 1) return;
  if (AllEqual(dlg.m_x.data(), n)) return ShowError(kMsgXEqual);
  if (AllEqual(dlg.m_y.data(), n)) return ShowError(kMsgYEqual);
  // Parallel wins if both options are set. The number is later assigned to m_plotMode as it is, so
  // 0, 1 and 2 must stay in step with the kPlot constants.
  std::int32_t mode = dlg.m_parallel ? 2 : dlg.m_overlay ? 1 : 0;
  if (mode) {
    // The plotted count is zero while the files are being chosen and is put back on cancel, so the
    // former plot gets its points back.
    const std::int32_t kept = m_plotPointCount;
    m_plotPointCount = 0;
    m_fileFilter = "XY Files (*.xy) |*.xy||";
    m_fileNameBuffer = "*.xy";
    m_fileDialogTitle = mode == 2 ? "Parallel Data Display" : "Overlay Data Display";
    if (!SelectDataFiles()) {
      m_plotPointCount = kept;
      return;
    }
    InvalidateOverlays();
  }
  if (static_cast<size_t>(n) > m_dataX.size()) return;
  std::copy(dlg.m_x.begin(), dlg.m_x.begin() + n, m_dataX.data());
  std::copy(dlg.m_y.begin(), dlg.m_y.begin() + n, m_dataY.data());
  DataTexts& texts = NewDerivedTexts();
  texts.header = m_xyHeader;
  texts.xTitle = m_xyXTitle, texts.xUnit = m_xyXUnit;
  texts.yTitle = m_xyYTitle, texts.yUnit = m_xyYUnit;
  // These steps repeat FinishDerivedPlot in place because m_xyPlotFiles and m_plotMode must also
  // be set before UpdateAllViews draws.
  m_plotPointCount = n, m_plotRangeStart = 0, m_plotRangeEnd = n;
  ClearResults();
  m_xyPlot = m_peakParamPlot = m_semilogPlot = m_specialPlot = 0;
  m_xyPlot = 1;
  // Marks the listed files as .xy files instead of data files, until Reprepare clears it.
  m_xyPlotFiles = mode ? 1 : 0;
  m_plotMode = mode;
  UpdateAllViews();
}

// Takes the next file off m_workFileList and leaves its peak, scan rate, rotation rate and
// technique in members for OnGraphicsPeakParameterPlot. A current of zero in m_foundPeakI means
// that the file gave no point.
void CEcDoc::ReadPeakParameters(float from, float to) {
  // Cleared first so that an early return cannot pass off the previous file's peak as this one's.
  m_foundPeakI = 0.0f;
  // The name is popped before anything can fail, so an unreadable file is passed over and the next
  // call gets the next one.
  PopNextFileName();
  CDataFile rec(static_cast<std::size_t>(m_arrayLength), CDataFile::Arrays::ForRead);
  if (!rec.HasArrays()) return;
  rec.m_typeWord = g_cfgMagic;
  rec.m_showErrors = 0;  // a file that cannot be read gives no point and no message
  rec.m_filePath = m_listFileName;
  platform::host().SetWaitCursor(true);
  const int ok = rec.ReadBinaryFile(false);
  platform::host().SetWaitCursor(false);
  if (!ok) return;
  const ExperimentParams& p = rec.m_p;
  const int t = p.m_technique;
  if (t != kTechCv && t != kTechLsv && t != kTechScv) return;
  m_lastFileScanRate = p.m_scanRate;
  m_lastFileRpm = p.m_rotationRate;
  m_lastPeakTechnique = t;
  const std::int64_t n = std::clamp<std::int64_t>(rec.m_pointCount, 0, static_cast<std::int64_t>(rec.Capacity()));
  const float* x = rec.m_x;
  const float* y = rec.m_y;
  // With this option the rotation-rate plots skip the peak search and take the current difference
  // between two potentials.
  if (m_twoPotentialCurrent && (m_peakPlotType == kPeakLevich || m_peakPlotType == kPeakKouteckyLevich)) {
    auto nearest = [&](float e) -> std::int64_t {
      // Stops at the first point closer to e than both its neighbours, so when a cyclic scan
      // passes e several times the first pass is used. The end points are not candidates; index 0
      // is returned when no inner point qualifies.
      for (std::int64_t i = 1; i + 1 < n; ++i) {
        const float di = std::fabs(x[i] - e);
        if (di < std::fabs(x[i - 1] - e) && di < std::fabs(x[i + 1] - e)) return i;
      }
      return 0;
    };
    if (n < 1) return;
    m_foundPeakI = std::fabs(y[nearest(from)] - y[nearest(to)]);
    return;
  }
  // The swap is needed only for the window test below; the difference above is an absolute value,
  // so its order does not matter.
  if (from > to) std::swap(from, to);
  // A linear sweep is one segment, so its whole length is searched. The other two techniques are
  // narrowed to their first shown segment.
  SweepRange r{0, n, p.m_initPolarity != 0.0f ? 1.0f : 0.0f};
  if (t != kTechLsv) r = FirstShownSegment(p, n);
  if (r.end - r.start < 1) return;
  // Sized by the end index, not by the segment length, because the points are copied to the same
  // indices they have in the file.
  CDataProc e(static_cast<std::int32_t>(std::min<std::int64_t>(r.end, kDataProcMaxPoints)));
  if (!e.Ok() || r.end > e.Capacity()) return;
  SetPeakEngine(e, p, m_peakPolarity, r.polarity);
  std::copy(x + r.start, x + r.end, e.m_x + r.start);
  std::copy(y + r.start, y + r.end, e.m_y + r.start);
  e.SearchPeaks(static_cast<std::int32_t>(r.start), static_cast<std::int32_t>(r.end));
  // The first peak in table order that lies in the window is taken, not the largest. The count is
  // held to the table size before indexing.
  for (int k = 0; k < std::min(e.m_peakCount, CDataProc::kPeakTableSize); ++k) {
    if (e.m_peakX[k] >= from && e.m_peakX[k] <= to && e.m_peakHeight[k] != 0.0f) {
      m_foundPeakE = e.m_peakX[k];
      m_foundPeakI = e.m_peakHeight[k];
      return;
    }
  }
}

// Builds one point per file from its peak or current difference, then hands the points to
// BuildPeakParameterPlot. The dialog's choices are stored before the checks, so they survive a
// refused plot.
void CEcDoc::OnGraphicsPeakParameterPlot() {
  if (m_runRequested || g_docCommandsLocked) return;
  CIpV dlg;
  dlg.m_linearFit = m_peakLinearFit;
  dlg.m_from = m_peakFrom, dlg.m_to = m_peakTo;
  dlg.m_twoPotentials = m_twoPotentialCurrent;
  dlg.m_plotType = m_peakPlotType;
  dlg.m_initialDir = g_lastDataDir;
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_peakLinearFit = dlg.m_linearFit;
  m_peakFrom = dlg.m_from, m_peakTo = dlg.m_to;
  m_twoPotentialCurrent = dlg.m_twoPotentials;
  m_peakPlotType = std::clamp<int>(dlg.m_plotType, kPeakIpVsRate, kPeakKouteckyLevich);
  m_workFileList = dlg.m_fileList;
  m_fileListCount = dlg.m_fileCount;
  if (m_peakFrom == m_peakTo) return ShowError(kMsgZeroWindow);
  // A lasting copy of the list; ReadPeakParameters uses up m_workFileList as it goes.
  m_fileList = m_workFileList;
  SaveLastDirectory();
  // Each file gives at most one point and the plot needs three, so fewer files are refused before
  // any is read.
  if (m_fileListCount < 3) return ShowError(kMsgThreeFiles);
  // The table holds kMaxPeakPoints points; further files are not read.
  float px[kMaxPeakPoints], py[kMaxPeakPoints];
  int m = 0;
  const int type = m_peakPlotType;
  for (int f = 0; f < m_fileListCount && m < kMaxPeakPoints; ++f) {
    ReadPeakParameters(m_peakFrom, m_peakTo);
    if (m_foundPeakI == 0.0f) continue;
    const int t = m_lastPeakTechnique;
    // Peak current against scan rate is limited to CV and linear sweeps. The rotation-rate plots
    // need a nonzero rate, without which the reciprocal form would divide by zero.
    const bool use = type <= kPeakIpVsSqrtRate  ? (t == kTechCv || t == kTechLsv)
                     : type == kPeakEpVsLogRate ? true
                                                : m_lastFileRpm != 0.0f;
    if (!use) continue;
    const float r = m_lastFileScanRate, ip = m_foundPeakI;
    // Turns revolutions per minute into radians per second: 1600 rpm gives about 167.6, whose
    // square root is about 12.9 and its reciprocal about 0.077.
    const double w = 2.0 * (static_cast<double>(m_lastFileRpm) / 60.0) * 3.14159265;
    switch (type) {
      case kPeakIpVsRate: px[m] = r, py[m] = std::fabs(ip); break;
      case kPeakIpVsSqrtRate: px[m] = std::sqrt(r), py[m] = std::fabs(ip); break;
      case kPeakEpVsLogRate: px[m] = std::log10(r), py[m] = m_foundPeakE; break;
      case kPeakLevich: px[m] = static_cast<float>(std::sqrt(w)), py[m] = std::fabs(ip); break;
      default: px[m] = 1.0f / static_cast<float>(std::sqrt(w)), py[m] = 1.0f / std::fabs(ip); break;
    }
    ++m;
  }
  // Only m usable points are passed, so skipped files can still bring the count below three, and
  // the message then comes from there.
  BuildPeakParameterPlot(px, py, m, type);
}

// Finds a sigmoid wave between two potentials and plots log((id - i) / i) against potential, where
// id is the height the peak search reports and i the current above a sloping baseline. Returns 1,
// or 0 if no plot is made.
int CEcDoc::BuildSemilogPlot(float from, float to) {
  if (from == to) return ShowError(kMsgZeroWindow), 0;
  const float hi = std::max(from, to), lo = std::min(from, to);
  m_foundPeakI = 0.0f;
  const ExperimentParams& p = m_snapshot;
  const std::int64_t n = std::clamp<std::int64_t>(m_pointCount, 0, static_cast<std::int64_t>(m_workX.size()));
  const int t = m_technique;
  SweepRange r{0, n, p.m_initPolarity != 0.0f ? 1.0f : 0.0f};
  // CV and the similar staircase data use the first shown segment, kTechSsf the range on screen,
  // and other techniques the whole data set.
  if (t == kTechCv || t == kTechScv) r = FirstShownSegment(p, n);
  else if (t == kTechSsf)
    r.start = std::clamp<std::int64_t>(m_plotRangeStart, 0, n),
    r.end = std::clamp<std::int64_t>(m_plotRangeEnd, r.start, n);
  // Two points are the least that will do, since the scan direction is later read from the first
  // two of the range.
  if (r.end - r.start < 2) return ShowError(kMsgNoSigmoid), 0;
  const float* x = m_workX.data();
  const float* y = m_workY.data();
  CDataProc e(static_cast<std::int32_t>(std::min<std::int64_t>(r.end, kDataProcMaxPoints)));
  if (!e.Ok() || r.end > e.Capacity()) return 0;
  SetPeakEngine(e, p, m_peakPolarity, r.polarity);
  std::copy(x + r.start, x + r.end, e.m_x + r.start);
  std::copy(y + r.start, y + r.end, e.m_y + r.start);
  e.SearchPeaks(static_cast<std::int32_t>(r.start), static_cast<std::int32_t>(r.end));
  int found = -1;
  for (int k = 0; k < std::min(e.m_peakCount, CDataProc::kPeakTableSize); ++k) {
    if (e.m_peakX[k] >= lo && e.m_peakX[k] <= hi && e.m_peakHeight[k] != 0.0f) {
      found = k;
      break;
    }
  }
  if (found < 0) return ShowError(kMsgNoSigmoid), 0;
  m_foundPeakE = e.m_peakX[found];
  const float id = m_foundPeakI = e.m_peakHeight[found];
  // The engine's indices are held inside the searched segment, with b never before a, so the reads
  // below stay within the data.
  const std::int64_t a = std::clamp<std::int64_t>(e.m_peakStartIndex[found], r.start, r.end - 1);
  const std::int64_t b = std::clamp<std::int64_t>(e.m_peakEndIndex[found], a, r.end - 1);
  const float x0 = x[a], y0 = y[a];
  const float si = std::fabs(p.m_si);
  // The smoothed slope is per point; dividing by the step size makes it per volt. A zero interval
  // gives a flat baseline.
  float slope = si != 0.0f ? e.SmoothedSlope(static_cast<std::int32_t>(a)) / si : 0.0f;
  // When the potential falls, the slope per volt has the opposite sign: a current rising by 2 per
  // point over steps of -0.001 V has a slope of -2000 per volt.
  if (x[r.start] > x[r.start + 1]) slope = -slope;
  // The points of the peak inside the window; with fewer than three there is no plot to draw, and
  // the plot arrays stay as they were.
  std::int64_t inWindow = 0;
  for (std::int64_t i = a; i <= b; ++i) inWindow += x[i] >= lo && x[i] <= hi ? 1 : 0;
  if (inWindow < 3) return ShowError(kMsgThreePoints), 0;
  std::int32_t m = 0;
  for (std::int64_t i = a; i <= b && static_cast<size_t>(m) < m_dataX.size(); ++i) {
    if (x[i] < lo || x[i] > hi) continue;
    // Subtracts the baseline that runs through the peak's start with that slope. With a flat
    // baseline at 1e-6 A, a current of 3e-6 A gives c = 2e-6; for id = 1e-5 A the ratio is 4 and
    // the plotted logarithm about 0.60.
    float c = (y[i] - y0) - (x[i] - x0) * slope;
    // At the peak's start c is exactly zero, so a tiny current stands in to avoid dividing by
    // zero.
    if (c == 0.0f) c = 1e-20f;
    float q = (id - c) / c;
    // Currents above id make the ratio negative, which has no logarithm. Written as a negated
    // comparison, the test also catches NaN; such points are plotted at -20.
    if (!(q > 0.0f)) q = 1e-20f;
    m_dataX[m] = std::log10(q);
    // The potential goes on the vertical axis and the logarithm on the horizontal one, matching
    // the titles set below.
    m_dataY[m] = x[i];
    ++m;
  }
  DataTexts& texts = NewDerivedTexts();
  texts.xTitle = "log (id-i)/i", texts.xUnit.clear();
  texts.yTitle = "Potential", texts.yUnit = "V";
  FinishDerivedPlot(m, m_semilogPlot);
  return 1;
}

void CEcDoc::OnGraphicsSemilogPlot() {
  if (m_runRequested || g_docCommandsLocked) return;
  CSemilog dlg;
  dlg.m_linearFit = m_semilogLinearFit;
  dlg.m_from = m_semilogFrom, dlg.m_to = m_semilogTo;
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_semilogLinearFit = dlg.m_linearFit;
  // The window is remembered even when BuildSemilogPlot then refuses it, so the dialog opens with
  // it next time.
  m_semilogFrom = dlg.m_from, m_semilogTo = dlg.m_to;
  BuildSemilogPlot(m_semilogFrom, m_semilogTo);
}

// ------------------------------------------------------------------ peak definition and graph options

void CEcDoc::OnGraphicsPeakDefinition() {
  if (m_runRequested || g_docCommandsLocked) return;
  // A reference, so the changes accepted below go straight into the document's snapshot.
  ExperimentParams& p = m_snapshot;
  PeakDefinition rec;
  rec.manualResults = m_manualResultsOn;
  rec.reportArea = g_reportPeakArea, rec.reportPotential = g_reportPeakPotential;
  rec.reportHalfPeak = g_reportHalfPeak, rec.reportCurrent = g_reportPeakCurrent;
  rec.technique = m_technique;
  rec.peakShape = p.m_peakShape;
  rec.displaySetting = m_graphTypeLoaded;
  rec.thresholdIndex = m_peakDefSetting;
  rec.polarity = m_peakPolarity;
  rec.searchRange = p.paramValue19, rec.maxHalfWidth = p.paramValue20, rec.thresholdCurrent = p.paramValue21;
  rec.displayParam = p.m_phase;
  rec.incrementE = p.m_incrE;
  // The state before editing, compared field by field at the end to decide whether a redraw is
  // needed.
  const PeakDefinition kept = rec;
  if (!rec.EditPeakDefinition()) return;
  // Shape and polarity are also written to m_plotted, because no PreparePlotData follows here that
  // could carry them over.
  p.m_peakShape = m_plotted.peakShape = rec.peakShape;
  m_graphTypeLoaded = rec.displaySetting;
  m_peakDefSetting = rec.thresholdIndex;
  m_peakPolarity = m_plotted.peakPolarity = rec.polarity;
  g_reportPeakArea = rec.reportArea, g_reportPeakPotential = rec.reportPotential;
  g_reportHalfPeak = rec.reportHalfPeak, g_reportPeakCurrent = rec.reportCurrent;
  p.paramValue19 = rec.searchRange, p.paramValue20 = rec.maxHalfWidth, p.paramValue21 = rec.thresholdCurrent;
  p.m_phase = rec.displayParam;
  // The report choices are settings: kept in the settings file, which every document opened
  // later reads, as the graph options are.
  SaveSettings(0);
  // In manual-results mode the new definition is stored but the views are not redrawn.
  if (m_manualResultsOn) return;
  // A changed report option changes the results column as much as a changed peak does.
  if (rec.peakShape != kept.peakShape || rec.polarity != kept.polarity || rec.searchRange != kept.searchRange ||
      rec.maxHalfWidth != kept.maxHalfWidth || rec.thresholdCurrent != kept.thresholdCurrent ||
      rec.reportArea != kept.reportArea || rec.reportPotential != kept.reportPotential ||
      rec.reportHalfPeak != kept.reportHalfPeak || rec.reportCurrent != kept.reportCurrent)
    UpdateAllViews();
}

// Copies document and global options into one dialog record, and back only if Edit succeeds. It
// then decides whether the data must be prepared again or only redrawn. An option added here needs
// both its copy in and its copy out.
void CEcDoc::OnGraphicsGraphOptions() {
  if (m_runRequested || g_docCommandsLocked) return;
  ExperimentParams& p = m_snapshot;
  // These choices decide which data are drawn and how they are converted, so they are kept to
  // detect a change after the edit.
  const std::int32_t keptKind = m_graphType, keptKind2 = m_graphType2, keptChannel = m_channel;
  const std::int32_t keptFrom = p.m_segmentFrom, keptTo = p.m_segmentTo;
  const float keptPhase = p.m_phase, keptArea = m_electrodeArea;
  CGraphOptions r;
  r.m_bPrinterAxis = g_showAxisPrinter, r.m_bPrinterBaseline = g_showBaselinePrinter;
  r.m_bPrinterHeader = g_showHeaderPrinter, r.m_bPrinterParam = g_showParamPrinter;
  r.m_bPrinterResult = g_showResultPrinter;
  r.m_bScreenAxis = g_showAxisScreen, r.m_bScreenBaseline = g_showBaselineScreen;
  r.m_bScreenHeader = g_showHeaderScreen, r.m_bScreenParam = g_showParamScreen;
  r.m_bScreenResult = g_showResultScreen;
  r.m_bXFreeze = m_xFreeze, r.m_bYFreeze = m_yFreeze, r.m_bXGrid = g_xGrid, r.m_bYGrid = g_yGrid;
  r.m_bXInvert = m_xInvert, r.m_bYInvert = m_yInvert, r.m_bXTitle = m_xTitleOn, r.m_bYTitle = m_yTitleOn;
  r.m_bEvsRef = g_eVsRef, r.m_bCurrentDensity = m_densityOn, r.m_bCursorLock = g_cursorLock;
  r.m_bAreaGlobal = g_electrodeAreaGlobal, r.m_bCvTimeDisplay = g_cvTimeDisplay;
  r.m_bYFreezeDuringRun = g_yFreezeDuringRun, r.m_bApplyToOverlay = g_applyToOverlay;
  // The signals the data hold choose the dialog and its lists.
  r.m_bSecondChannel = p.m_secondChannel, r.m_bVoltageChannel = HasVoltageChannel(p) ? 1 : 0;
  r.m_bAuxCurrent = p.m_extraDataOn, r.m_bQcm = p.m_qcmOn, r.m_bQcmResistance = p.m_thirdArrayStored;
  r.m_nScanMode = p.m_secmMode, r.m_nNoiseMode = p.m_ecnMode;
  r.m_nTechnique = m_technique, r.m_nPlotKind = m_graphType, r.m_nPlotKind2 = m_graphType2;
  r.m_nChannel = m_channel, r.m_nSegFrom = p.m_segmentFrom, r.m_nSegTo = p.m_segmentTo;
  r.m_nPointCount2 = m_pointCount2, r.m_fSegments = static_cast<float>(p.m_segments);
  r.m_fPhase = p.m_phase, r.m_fArea = m_electrodeArea;
  r.m_fXFrom = m_plotXMin, r.m_fXTo = m_plotXMax, r.m_fYFrom = m_plotYMin, r.m_fYTo = m_plotYMax;
  r.m_fXScale = g_xScale, r.m_fYScale = g_yScale;
  r.m_strHeader = m_dataHeader, r.m_strNote = m_dataNote;
  r.m_strXTitle = m_xTitle, r.m_strXUnit = m_xUnit, r.m_strYTitle = m_yTitle, r.m_strYUnit = m_yUnit;
  r.m_strRefElectrode = g_refElectrode;
  r.m_bZFreeze = m_zFreeze, r.m_bZInvert = m_zInvert, r.m_fZFrom = m_plotZMin, r.m_fZTo = m_plotZMax;
  r.m_nZData = m_secmZData, r.m_nSecmData = m_secmData, r.m_fOverlayDelay = m_secmOverlayDelay;
  r.m_f3dZScale = 1.0f, r.m_n3dAxes = -1;
  // The 3-D view starts from the one shown; the choice is the one asked for next.
  r.m_n3dView = m_iVtkZplotTypeBuilt, r.m_b3dProjectionsOnly = m_bVtkZplotProjectionsOnly;
  const std::int32_t keptXFreeze = r.m_bXFreeze, keptYFreeze = r.m_bYFreeze;
  if (!r.Edit()) return;
  // Freezing or releasing an axis changes how its limits are chosen, so the zoom state and the
  // axis divisions are dropped.
  if (r.m_bXFreeze != keptXFreeze || r.m_bYFreeze != keptYFreeze) {
    m_zoomed = 0;
    m_plotted.xDivisions = m_plotted.xMinor = m_plotted.yDivisions = m_plotted.yMinor = 0;
  }
  if (m_plotMode == kPlotTwoCurve) m_plotMode = kPlotSingle;
  g_showAxisPrinter = r.m_bPrinterAxis, g_showBaselinePrinter = r.m_bPrinterBaseline;
  g_showHeaderPrinter = r.m_bPrinterHeader, g_showParamPrinter = r.m_bPrinterParam;
  g_showResultPrinter = r.m_bPrinterResult;
  g_showAxisScreen = r.m_bScreenAxis, g_showBaselineScreen = r.m_bScreenBaseline;
  g_showHeaderScreen = r.m_bScreenHeader, g_showParamScreen = r.m_bScreenParam;
  g_showResultScreen = r.m_bScreenResult;
  m_xFreeze = r.m_bXFreeze, m_yFreeze = r.m_bYFreeze, g_xGrid = r.m_bXGrid, g_yGrid = r.m_bYGrid;
  m_xInvert = r.m_bXInvert, m_yInvert = r.m_bYInvert, m_xTitleOn = r.m_bXTitle, m_yTitleOn = r.m_bYTitle;
  g_eVsRef = r.m_bEvsRef, m_densityOn = r.m_bCurrentDensity, g_cursorLock = r.m_bCursorLock;
  g_electrodeAreaGlobal = r.m_bAreaGlobal, g_cvTimeDisplay = r.m_bCvTimeDisplay;
  g_yFreezeDuringRun = r.m_bYFreezeDuringRun, g_applyToOverlay = r.m_bApplyToOverlay;
  m_graphType = r.m_nPlotKind, m_graphType2 = r.m_nPlotKind2, m_channel = r.m_nChannel;
  p.m_segmentFrom = r.m_nSegFrom, p.m_segmentTo = r.m_nSegTo;
  p.m_phase = r.m_fPhase, m_electrodeArea = r.m_fArea;
  m_plotXMin = r.m_fXFrom, m_plotXMax = r.m_fXTo, m_plotYMin = r.m_fYFrom, m_plotYMax = r.m_fYTo;
  m_zFreeze = r.m_bZFreeze, m_zInvert = r.m_bZInvert, m_plotZMin = r.m_fZFrom, m_plotZMax = r.m_fZTo;
  m_secmZData = r.m_nZData, m_secmData = r.m_nSecmData, m_secmOverlayDelay = r.m_fOverlayDelay;
  m_iVtkZplotType = r.m_n3dView, m_bVtkZplotProjectionsOnly = r.m_b3dProjectionsOnly;
  g_xScale = r.m_fXScale, g_yScale = r.m_fYScale;
  m_dataHeader = r.m_strHeader, m_dataNote = r.m_strNote;
  m_xTitle = r.m_strXTitle, m_xUnit = r.m_strXUnit, m_yTitle = r.m_strYTitle, m_yUnit = r.m_strYUnit;
  g_refElectrode = r.m_strRefElectrode;
  // Header, note and reference electrode apply to the data texts whichever plot is shown.
  m_dataTexts.header = m_dataHeader, m_dataTexts.note = m_dataNote, m_dataTexts.refElectrode = g_refElectrode;
  SaveSettings(0);
  // The XY, peak-parameter and semilog plots bring their own axis texts, so the data's titles are
  // not set for them. The special plot is not excluded, as it makes none of its own.
  if (!m_xyPlot && !m_peakParamPlot && !m_semilogPlot) {
    m_dataTexts.xTitle = m_xTitle, m_dataTexts.xUnit = m_xUnit;
    m_dataTexts.yTitle = m_yTitle, m_dataTexts.yUnit = m_yUnit;
  }
  // An ordinary plot is prepared again after any edit. A gesture mode or derived plot is left
  // standing unless one of the kept choices changed, or the graph type differs from the loaded
  // one.
  bool prepare = !m_zoomOn && !m_manualResultsOn && !m_xyPlot && !m_peakParamPlot && !m_semilogPlot && !m_specialPlot;
  if (!prepare)
    prepare = m_graphType != keptKind || m_graphType2 != keptKind2 || m_channel != keptChannel ||
              p.m_segmentFrom != keptFrom || p.m_segmentTo != keptTo || p.m_phase != keptPhase ||
              m_electrodeArea != keptArea || m_graphTypeLoaded != m_graphType;
  if (prepare) {
    // Without data the options are already stored and saved by now, so the command ends without an
    // error message.
    if (m_pointCount < 1) return;
    m_manualResultsOn = m_manualResultsLast = 0;
    PreparePlotData();
  }
  if (!DataCheck(*this)) return;
  m_manualBaselineOn = m_pointModifyOn = 0;
  m_dataDrawn = 1;
  // Runs before UpdateAllViews so that the views draw with the 3-D state that follows from the new
  // choices.
  UpdateZplotState();
  UpdateAllViews();
}
