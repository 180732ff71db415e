// The Analysis menu: dialogs whose entries the program keeps while it runs (shared by
// all documents, not in the settings file) and the special plots they make.
#include <algorithm>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "dataproc/analysisdlgs.h"
#include "platform/ui.h"

extern float g_calibResult;

namespace {

// The Calibration Curve dialog's last entries.
struct CalibKept {
  float conc[6] = {}, height[6] = {};
  float unknownConc = 0.0f, unknownHeight = 0.0f, slope = 0.0f, intercept = 0.0f, correlation = 0.0f;
  std::string header, note, xTitle, xUnit, yTitle, yUnit;
};
CalibKept g_calibKept;

bool AllEqual(const float* v, int n) { return n < 1 || std::all_of(v, v + n, [&](float a) { return a == v[0]; }); }

}  // namespace

void CEcDoc::ResetAnalysisEntries() { g_calibKept = CalibKept(); }

void CEcDoc::OnAnalysisCalibrationCurve() {
  if (IsBusy()) return;
  CCalib dlg;
  CalibKept& k = g_calibKept;
  std::copy(std::begin(k.conc), std::end(k.conc), dlg.m_conc);
  std::copy(std::begin(k.height), std::end(k.height), dlg.m_height);
  dlg.m_unknownConc = k.unknownConc, dlg.m_unknownHeight = k.unknownHeight;
  dlg.m_slope = k.slope, dlg.m_intercept = k.intercept, dlg.m_correlation = k.correlation;
  dlg.m_header = k.header, dlg.m_note = k.note;
  dlg.m_xTitle = k.xTitle, dlg.m_xUnit = k.xUnit, dlg.m_yTitle = k.yTitle, dlg.m_yUnit = k.yUnit;
  if (dlg.DoModal() == platform::kIdCancel) return;
  std::copy(std::begin(dlg.m_conc), std::end(dlg.m_conc), k.conc);
  std::copy(std::begin(dlg.m_height), std::end(dlg.m_height), k.height);
  k.unknownConc = dlg.m_unknownConc, k.unknownHeight = dlg.m_unknownHeight;
  k.slope = dlg.m_slope, k.intercept = dlg.m_intercept, k.correlation = dlg.m_correlation;
  k.header = dlg.m_header, k.note = dlg.m_note;
  k.xTitle = dlg.m_xTitle, k.xUnit = dlg.m_xUnit, k.yTitle = dlg.m_yTitle, k.yUnit = dlg.m_yUnit;
  if (!dlg.m_plotRequest) return;

  m_xyLinearFit = 1;
  dlg.FitLine();
  g_calibResult = dlg.m_unknownConc;
  const int n = std::clamp(dlg.m_count, 0, 6);
  if (AllEqual(dlg.m_file.x, n)) return ShowError(14);
  if (AllEqual(dlg.m_file.y, n)) return ShowError(15);
  if (static_cast<size_t>(n) > std::min(m_dataX.size(), m_dataY.size())) return;
  std::copy(dlg.m_file.x, dlg.m_file.x + n, m_dataX.data());
  std::copy(dlg.m_file.y, dlg.m_file.y + n, m_dataY.data());
  m_dataTexts.header = dlg.m_header;
  m_dataTexts.xTitle = dlg.m_xTitle, m_dataTexts.xUnit = dlg.m_xUnit;
  m_dataTexts.yTitle = dlg.m_yTitle, m_dataTexts.yUnit = dlg.m_yUnit;
  m_plotPointCount = n, m_plotRangeStart = 0, m_plotRangeEnd = n;
  ClearResults();
  m_specialPlot = 0;
  m_xyPlot = 1;
  m_calibPlot = 1;
  UpdateAllViews();
}
