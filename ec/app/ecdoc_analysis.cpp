// The Analysis menu: dialogs whose entries the program keeps while it runs (shared by
// all documents, not in the settings file) and the special plots they make.
#include <algorithm>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/keptmove.h"
#include "app/reportdlgs.h"
#include "base/settings.h"
#include "dataproc/analysisdlgs.h"
#include "platform/ui.h"

extern float g_calibResult, g_stdAddResultA, g_stdAddResultB, g_stdAddResultC;

namespace {

// The last entries of a point dialog (Calibration Curve, Standard Addition).
struct PointsKept {
  float conc[6] = {}, height[6] = {};
  float unknownConc = 0.0f, unknownHeight = 0.0f, slope = 0.0f, intercept = 0.0f, correlation = 0.0f;
  std::string header, note, xTitle, xUnit, yTitle, yUnit;
};
PointsKept g_calibKept, g_stdAddKept;

// Copies the kept entries into the dialog (toDialog) or back.
void Exchange(PointsKept& k, CPointsDialog& d, bool toDialog) {
  const KeptMove move{toDialog};
  for (int i = 0; i < 6; ++i) move(k.conc[i], d.m_conc[i]), move(k.height[i], d.m_height[i]);
  move(k.unknownConc, d.m_unknownConc), move(k.unknownHeight, d.m_unknownHeight);
  move(k.slope, d.m_slope), move(k.intercept, d.m_intercept), move(k.correlation, d.m_correlation);
  move(k.header, d.m_header), move(k.note, d.m_note);
  move(k.xTitle, d.m_xTitle), move(k.xUnit, d.m_xUnit), move(k.yTitle, d.m_yTitle), move(k.yUnit, d.m_yUnit);
}

// Runs the dialog on the kept entries; true when it asked for a plot.
bool RunPointsDialog(CPointsDialog& dlg, PointsKept& kept) {
  Exchange(kept, dlg, true);
  if (dlg.DoModal() == platform::kIdCancel) return false;
  Exchange(kept, dlg, false);
  return dlg.m_plotRequest != 0;
}

// The Data File Report dialog's last entries (header and note start empty at each opening).
struct ReportKept {
  std::int32_t dataType = 0, peakShape = 0, reportType = 0, species = 1;
  float epFrom[4] = {}, epTo[4] = {}, slope[4] = {}, intercept[4] = {};
  std::string unit, reportName, name[4];
};
ReportKept g_reportKept;

// The Time Dependence dialog's last settings.
struct TimeDepKept {
  std::int32_t dataType = 0, peakShape = 0, reportType = 0, fileCount = 10, onePoint = 1;
  float epFrom = 0.0f, epTo = 0.0f, intercept = 0.0f, slope = 0.0f;
  std::string yTitle, yUnit, header, note, reportName, base;
};
TimeDepKept g_timeDepKept;

bool AllEqual(const float* v, int n) { return n < 1 || std::all_of(v, v + n, [&](float a) { return a == v[0]; }); }

}  // namespace

void CEcDoc::ResetAnalysisEntries() {
  g_calibKept = g_stdAddKept = PointsKept();
  g_reportKept = ReportKept();
  g_timeDepKept = TimeDepKept();
}

// Shows the points of a point dialog as a special plot with their least-squares line;
// false when they cannot be plotted (the error was shown).
bool CEcDoc::PlotAnalysisPoints(const CPointsDialog& dlg) {
  m_xyLinearFit = 1;
  const int n = std::clamp(dlg.m_count, 0, 10);
  if (AllEqual(dlg.m_file.x, n)) return ShowError(kMsgXEqual), false;
  if (AllEqual(dlg.m_file.y, n)) return ShowError(kMsgYEqual), false;
  if (static_cast<size_t>(n) > std::min(m_dataX.size(), m_dataY.size())) return ShowMemoryError(), false;
  std::copy(dlg.m_file.x, dlg.m_file.x + n, m_dataX.data());
  std::copy(dlg.m_file.y, dlg.m_file.y + n, m_dataY.data());
  DataTexts& t = NewDerivedTexts();
  t.header = dlg.m_header;
  t.xTitle = dlg.m_xTitle, t.xUnit = dlg.m_xUnit;
  t.yTitle = dlg.m_yTitle, t.yUnit = dlg.m_yUnit;
  m_plotPointCount = n, m_plotRangeStart = 0, m_plotRangeEnd = n;
  ClearResults();
  m_specialPlot = 0;
  m_xyPlot = 1;
  return true;
}

void CEcDoc::OnAnalysisCalibrationCurve() {
  if (IsBusy()) return;
  CCalib dlg;
  if (!RunPointsDialog(dlg, g_calibKept)) return;
  dlg.FitLine();
  g_calibResult = dlg.m_unknownConc;
  if (!PlotAnalysisPoints(dlg)) return;
  m_calibPlot = 1;
  UpdateAllViews();
}

void CEcDoc::OnAnalysisStandardAddition() {
  if (IsBusy()) return;
  CStdadd dlg;
  if (!RunPointsDialog(dlg, g_stdAddKept)) return;
  if (!PlotAnalysisPoints(dlg)) return;
  dlg.FitLine();
  g_calibResult = dlg.m_unknownConc;
  g_stdAddResultA = dlg.m_slope, g_stdAddResultB = dlg.m_file.y[0], g_stdAddResultC = dlg.m_correlation;
  m_stdAddPlot = 1;
  UpdateAllViews();
}

void CEcDoc::OnAnalysisDataFileReport() {
  if (IsBusy()) return;
  CReport dlg;
  ReportKept& k = g_reportKept;
  auto exchange = [&](bool toDialog) {
    const KeptMove move{toDialog};
    move(k.dataType, dlg.m_dataType), move(k.peakShape, dlg.m_peakShape), move(k.reportType, dlg.m_reportType);
    move(k.species, dlg.m_species), move(k.unit, dlg.m_unit), move(k.reportName, dlg.m_reportName);
    for (int i = 0; i < 4; ++i) {
      move(k.epFrom[i], dlg.m_epFrom[i]), move(k.epTo[i], dlg.m_epTo[i]);
      move(k.slope[i], dlg.m_slope[i]), move(k.intercept[i], dlg.m_intercept[i]), move(k.name[i], dlg.m_name[i]);
    }
  };
  exchange(true);
  dlg.m_dataDir = g_lastDataDir;
  if (dlg.DoModal() == platform::kIdCancel) return;
  exchange(false);
}

void CEcDoc::OnAnalysisTimeDependence() {
  if (IsBusy()) return;
  CTimeDep dlg;
  TimeDepKept& k = g_timeDepKept;
  auto exchange = [&](bool toDialog) {
    const KeptMove move{toDialog};
    move(k.dataType, dlg.m_dataType), move(k.peakShape, dlg.m_peakShape), move(k.reportType, dlg.m_reportType);
    move(k.fileCount, dlg.m_fileCount), move(k.onePoint, dlg.m_onePoint);
    move(k.epFrom, dlg.m_epFrom), move(k.epTo, dlg.m_epTo), move(k.intercept, dlg.m_intercept), move(k.slope, dlg.m_slope);
    move(k.yTitle, dlg.m_yTitle), move(k.yUnit, dlg.m_yUnit), move(k.header, dlg.m_header), move(k.note, dlg.m_note);
    move(k.reportName, dlg.m_reportName), move(k.base, dlg.m_base);
  };
  exchange(true);
  if (dlg.DoModal() == platform::kIdCancel) return;
  exchange(false);
  if (!dlg.m_plotRequest) return;

  // The series as an X-Y plot of value against time.
  const bool conc = dlg.m_reportType == 0;
  const std::size_t n = std::min({dlg.m_time.size(), m_dataX.size(), m_dataY.size()});
  std::copy(dlg.m_time.begin(), dlg.m_time.begin() + static_cast<std::ptrdiff_t>(n), m_dataX.begin());
  std::copy(dlg.m_value.begin(), dlg.m_value.begin() + static_cast<std::ptrdiff_t>(n), m_dataY.begin());
  DataTexts& t = NewDerivedTexts();
  t.header = dlg.m_header;
  t.xTitle = "Time", t.xUnit = "sec";
  t.yTitle = !dlg.m_yTitle.empty() ? dlg.m_yTitle : conc ? "Concentration" : "Peak Current";
  // A concentration without a unit shows none (not the unit of an earlier plot).
  t.yUnit = !dlg.m_yUnit.empty() ? dlg.m_yUnit : conc ? "" : "A";
  m_plotPointCount = static_cast<std::int32_t>(n), m_plotRangeStart = 0, m_plotRangeEnd = m_plotPointCount;
  m_xyLinearFit = 0;
  ClearResults();
  m_xyPlot = 1;
  UpdateAllViews();
}
