/*
 * Runs the data files the user picks through the peak search and turns the heights into a text
 * report or a time series, and joins numbered files into one. Both WriteReport methods take the
 * same path: fetch and check the entries, confirm the report name, choose files, test that the
 * report can be written, build the text in m_reportText, write it, show it and close.
 * CTimeDep::MeasureFiles fills m_time and m_value, which WriteReport prints and OnPlot leaves in
 * the dialog with m_plotRequest set. ChooseDataFiles also moves the program-wide g_lastDataDir.
 */
#include "app/reportdlgs.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/filepeaks.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "dataproc/dataproc.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace platform;

namespace {

// "%.4e" padded with spaces to 16 characters (a longer number stays whole).
std::string FormatColumn(float v) {
  // A float gives at most 11 characters here, as in "-1.2345e-05", so at least five spaces part
  // two columns.
  std::string s = Format("%.4e", static_cast<double>(v));
  if (s.size() < 16) s.resize(16, ' ');
  return s;
}

// The width is a minimum: a longer string comes back whole and pushes what follows it to the
// right.
std::string PadTo(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// The report file of a report name: the name with ".txt" added where its file name has no
// extension of its own ("metals" and "metals.txt" both write metals.txt), or "temp.txt"
// without a name.
std::string ReportPath(const std::string& name) {
  if (name.empty()) return "temp.txt";
  const std::string file = BaseName(name);
  // Only a dot inside the file name counts: ".metals" (dot first) and "metals." (dot last) both
  // still get ".txt", and a dot in a folder name is not seen because BaseName has cut the folder
  // off.
  const std::size_t dot = file.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < file.size();
  return hasExtension ? name : name + ".txt";
}

// Asks before a report without a name or over an existing report; false when the user says No.
bool ConfirmReportName(const std::string& name) {
  if (name.empty()) {
    Beep();
    if (MessageBox("Report name is not given, Report will not be saved.\nDo you still want to continue?", "Warning",
                   Buttons::YesNo, Icon::Warning) == kIdNo)
      return false;
  }
  // The test uses the completed path, so "metals" finds an existing metals.txt. After a Yes to the
  // first question it looks at temp.txt, so both questions can come up in one call.
  if (FileExists(ReportPath(name))) {
    Beep();
    if (MessageBox("Report name exists, Do you want to override?", "Warning", Buttons::YesNo, Icon::Warning) == kIdNo)
      return false;
  }
  return true;
}

// Chooses data files for a report; empty when cancelled. The folder of the selection becomes
// the program's data folder at once.
std::vector<std::string> ChooseDataFiles(const std::string& title, const std::string& initialDir) {
  FileDialogSpec spec;
  spec.title = title;
  spec.initialDir = initialDir;
  spec.filters = {{"Data Files (*.bin)", "*.bin"}};
  spec.multiSelect = true;
  spec.fileMustExist = true;
  if (!host().OpenFileDialog(spec) || spec.chosen.empty()) return {};
  const std::string dir = DirName(spec.chosen.front());
  // An empty folder part leaves the earlier data folder in place.
  if (!dir.empty()) g_lastDataDir = dir;
  return spec.chosen;
}

// Ties the wait cursor to a scope, so that every return or break out of the scope also restores
// the normal cursor.
struct WaitCursor {
  WaitCursor() { host().SetWaitCursor(true); }
  ~WaitCursor() { host().SetWaitCursor(false); }
};

void ShowReport(const std::string& text) {
  CListRep box;
  box.m_text = text;
  box.DoModal();
}

}  // namespace

// ------------------------------------------------------------------ Data File Report

const TableDialogDef& CReport::Def() {
  // Built once, on the first call. The rows name the fields through member pointers and not
  // addresses, so one table can serve every CReport object.
  static const TableDialogDef d = [] {
    TableDialogDef t{379, "Data File Report", {}};
    auto& r = t.rows;
    r.push_back(TextRow(kIdHeader, "&Header:", Of(&CReport::m_header), kAnalysisTextChars));
    r.push_back(GroupRow("Species"));
    for (int k = 0; k < 4; ++k) r.push_back(LabelRow(std::to_string(k + 1)));
    // Adds the four cells of one grid row, one per species. Only the first cell carries the label;
    // k picks both the control id and the array element, so the two stay in step.
    auto four = [&](const char* label, auto make) {
      for (int k = 0; k < 4; ++k) r.push_back(make(k, k == 0 ? std::string(label) : std::string()));
    };
    four("Species:", [](int k, const std::string& l) {
      return TextRow(kIdName[k], l, Of(&CReport::m_name, static_cast<std::size_t>(k)), kReportNameChars);
    });
    four("Ep From (V):", [](int k, const std::string& l) {
      return FloatRow(kIdEpFrom[k], l, Of(&CReport::m_epFrom, static_cast<std::size_t>(k)), -10, 10);
    });
    four("Ep To (V):", [](int k, const std::string& l) {
      return FloatRow(kIdEpTo[k], l, Of(&CReport::m_epTo, static_cast<std::size_t>(k)), -10, 10);
    });
    // The calibration lines in a box of their own, so that the short "Slope:" starts its own row.
    r.push_back(GroupRow("Calibration Lines"));
    for (int k = 0; k < 4; ++k) r.push_back(LabelRow(std::to_string(k + 1)));
    four("Slope:", [](int k, const std::string& l) {
      return FloatRow(kIdSlope[k], l, Of(&CReport::m_slope, static_cast<std::size_t>(k)));
    });
    four("Intercept:", [](int k, const std::string& l) {
      return FloatRow(kIdIntercept[k], l, Of(&CReport::m_intercept, static_cast<std::size_t>(k)));
    });
    r.push_back(GroupRow("Settings"));
    r.push_back(IntRow(kIdSpecies, "Number of Species:", Of(&CReport::m_species), 1, 4));
    r.push_back(ComboRow(kIdPeakShape, "Peak Shape:", {"Gaussian", "Diffusive", "Sigmoidal"}, Of(&CReport::m_peakShape)));
    r.push_back(ComboRow(kIdDataType, "Data Type:", {"Original", "Semi-derivative", "Derivative"},
                         Of(&CReport::m_dataType)));
    r.push_back(TextRow(kIdUnit, "Concentration Uni&t:", Of(&CReport::m_unit)));
    r.push_back(TextRow(kIdReportName, "Report Filename:", Of(&CReport::m_reportName)));
    r.push_back(GroupRow("Report Data Type"));
    r.push_back(RadioRow(kIdConc, {"Conc.", "Current"}, Of(&CReport::m_reportType)));
    r.push_back(TextRow(kIdNote, "&Note:", Of(&CReport::m_note), kAnalysisTextChars));
    r.push_back(ButtonRow(kIdRead, "&Read"));
    r.push_back(ButtonRow(kIdSave, "&Save"));
    r.push_back(ButtonRow(kIdReport, "R&eport"));
    return t;
  }();
  return d;
}

// Def() is static, so it can be called here before any part of the object exists.
CReport::CReport() : CAnalysisFileDialog(Def(), AnalysisKind::Report) {
  On(kIdRead, [this] { OnReadFile(); });
  On(kIdSave, [this] { OnSaveFile(); });
  On(kIdReport, [this] { WriteReport(); });
}

// The dialog's own codes are answered first and all others go to the base, so a new code here must
// not reuse a number of the base.
std::string CReport::ErrorText(int code) const {
  if (code == kMsgSlope) return "Slope can not be zero or negative.";
  if (code == kMsgSameWindow) return "Ep From and Ep To can not be the same.";
  return CAnalysisFileDialog::ErrorText(code);
}

// The members are copied into a ReportFile and come back only after a successful transfer, so a
// failure leaves the dialog's entries as they were. A new field has to be added to both copy
// blocks.
bool CReport::TransferFields(AnalysisTransfer& t) {
  ReportFile f;
  f.species = m_species, f.peakShape = m_peakShape, f.dataType = m_dataType, f.reportType = m_reportType;
  // No row of the dialog shows the reserved pair; it is carried along so that its values pass from
  // one transfer to the next.
  f.reservedInt = m_reservedInt, f.reservedFloat = m_reservedFloat;
  for (int k = 0; k < 4; ++k) {
    f.slope[k] = m_slope[k], f.intercept[k] = m_intercept[k], f.epFrom[k] = m_epFrom[k], f.epTo[k] = m_epTo[k];
    f.name[k] = m_name[k];
  }
  f.reportName = m_reportName, f.unit = m_unit, f.header = m_header, f.note = m_note;
  if (!TransferReportFile(t, f)) return false;
  m_species = f.species, m_peakShape = f.peakShape, m_dataType = f.dataType, m_reportType = f.reportType;
  m_reservedInt = f.reservedInt, m_reservedFloat = f.reservedFloat;
  for (int k = 0; k < 4; ++k) {
    m_slope[k] = f.slope[k], m_intercept[k] = f.intercept[k], m_epFrom[k] = f.epFrom[k], m_epTo[k] = f.epTo[k];
    m_name[k] = f.name[k];
  }
  m_reportName = f.reportName, m_unit = f.unit, m_header = f.header, m_note = f.note;
  return true;
}

std::string CReport::ReadDataFile(const std::string& path) {
  // The lower bound of 1 keeps a zero or negative g_maxPoints from turning into a huge size in the
  // cast.
  CDataFile rec(static_cast<std::size_t>(std::max<std::int64_t>(g_maxPoints, 1)), CDataFile::Arrays::ForRead);
  if (!rec.HasArrays()) return {};
  // A file that does not load gives an empty string, so it adds no line to the report and the
  // other files go on.
  if (LoadDataFile(path, rec) <= 0) return {};
  CDataProc e(std::max<std::int32_t>(rec.m_pointCount, 2));
  FilePeakOptions o;
  o.peakShape = m_peakShape, o.dataType = m_dataType, o.lastSegment = true;
  if (!SearchFilePeaks(rec, o, e)) return {};
  // The count indexes arrays of four, so it is held to 1 to 4 whatever m_species contains.
  const int n = std::clamp(m_species, 1, 4);
  std::string line = PadTo(path, 32) + ":  ";
  for (int k = 0; k < n; ++k) {
    float v = 0.0f;
    // The sign of the height is dropped before the calibration line is applied.
    if (FirstPeakIn(e, m_epFrom[k], m_epTo[k], v)) v = std::fabs(v);
    // Inverts height = slope * concentration + intercept. With height 3e-6, intercept 1e-6 and
    // slope 2 the result is 1e-6, printed as 1.0000e-06. The division relies on the slope check in
    // WriteReport.
    if (m_reportType == 0) v = (v - m_intercept[k]) / m_slope[k];
    // A value of exactly zero prints as 16 blanks, which keeps the columns of the later species in
    // place.
    line += v == 0.0f ? std::string(16, ' ') : FormatColumn(v);
  }
  return line + "\n";
}

void CReport::WriteReport() {
  if (!UpdateData(true)) return;
  const int n = std::clamp(m_species, 1, 4);
  const bool conc = m_reportType == 0;
  if (conc) {
    // Runs from the last species down, so with several wrong entries the message is about the
    // highest numbered one. Species beyond the count are not checked.
    for (int k = n - 1; k >= 0; --k) {
      // Written as a negated comparison so that a NaN slope is refused as well as zero and
      // negative ones.
      if (!(m_slope[k] > 0.0f)) return ShowError(kMsgSlope);
      if (m_epFrom[k] == m_epTo[k]) return ShowError(kMsgSameWindow);
    }
  }
  if (!ConfirmReportName(m_reportName)) return;
  const std::vector<std::string> files = ChooseDataFiles("Data File Report", m_dataDir);
  if (files.empty()) return;
  // The next file dialog of this object opens in the folder just used.
  m_dataDir = g_lastDataDir;
  const std::string reportPath = ReportPath(m_reportName);
  // Opens the report before the files are measured, so a path that can't be written is found
  // before the long work. It also empties an existing report at this point. The stream is a
  // temporary and is closed again before WriteReportText runs.
  if (!std::ofstream(reportPath, std::ios::binary | std::ios::trunc)) {
    MessageBox("Can not open file for write.", "Error");
    return;
  }

  // A reference to the member, so the text stays available in m_reportText after the method ends.
  std::string& r = m_reportText;
  r = m_header.empty() ? "Data File Report\n\n" : m_header + "\n\n";
  r += std::string(32, ' ');
  for (int k = 0; k < n; ++k) r += PadTo(m_name[k], 16);
  r += "\n";
  {
    // The inner scope ends the wait cursor before a message box or the report box can open.
    WaitCursor wait;
    for (const std::string& f : files) r += ReadDataFile(f);
  }
  bool blank = false;
  // Puts one blank line before the first closing part and none before later ones: with calibration
  // lines and a note it stands above "Slope", with a note alone above "Note".
  auto section = [&] {
    if (!blank) r += "\n";
    blank = true;
  };
  if (conc) {
    section();
    for (int k = 0; k < n; ++k) {
      // One species gives "Slope = ...", two or more give "Slope 1 = ...", "Slope 2 = ...".
      const std::string num = n == 1 ? "" : " " + std::to_string(k + 1);
      r += Format("Slope%s = %.4e\n", num.c_str(), static_cast<double>(m_slope[k]));
      r += Format("Intercept%s = %.4e\n", num.c_str(), static_cast<double>(m_intercept[k]));
    }
    if (!m_unit.empty()) r += "Concentration Unit: " + m_unit + "\n";
  }
  if (!m_note.empty()) {
    section();
    r += "Note: " + m_note + "\n";
  }
  // On failure the dialog stays open with its entries, since OnOK is not reached.
  if (!WriteReportText(reportPath, r)) {
    MessageBox("Can not open file for write.", "Error");
    return;
  }
  ShowReport(r);
  OnOK();
}

// ------------------------------------------------------------------ Time Dependence

const TableDialogDef& CTimeDep::Def() {
  // Same scheme as CReport::Def: one table for all objects, bound to the fields by member
  // pointers.
  static const TableDialogDef d = [] {
    TableDialogDef t{382, "Time Dependence", {}};
    auto& r = t.rows;
    r.push_back(TextRow(kIdHeader, "&Header:", Of(&CTimeDep::m_header), kAnalysisTextChars));
    r.push_back(GroupRow("Peak"));
    r.push_back(FloatRow(kIdEpFrom, "Ep From (V):", Of(&CTimeDep::m_epFrom), -10, 10));
    r.push_back(FloatRow(kIdEpTo, "Ep To  (V):", Of(&CTimeDep::m_epTo), -10, 10));
    r.push_back(ComboRow(kIdPeakShape, "Peak Shape:", {"Gausian", "Diffusive", "Sygmoidal"}, Of(&CTimeDep::m_peakShape)));
    r.push_back(ComboRow(kIdDataType, "Data Type:", {"Original", "Semi-derivative", "derivative"},
                         Of(&CTimeDep::m_dataType)));
    r.push_back(GroupRow("Calibration Line"));
    r.push_back(FloatRow(kIdSlope, "Slope:", Of(&CTimeDep::m_slope)));
    r.push_back(FloatRow(kIdIntercept, "Intercept:", Of(&CTimeDep::m_intercept)));
    r.push_back(GroupRow("Report Data Type"));
    r.push_back(RadioRow(kIdConc, {"Conc.", "Current"}, Of(&CTimeDep::m_reportType)));
    r.push_back(GroupRow("Combine Mulitiple Time based Data Files into One Time Based File "));
    r.push_back(TextRow(kIdBase, "Folder and Base Filename: ", Of(&CTimeDep::m_base)));
    r.push_back(ButtonRow(kIdBrowse, "Folder Browse"));
    r.push_back(CheckRow(kIdOnePoint, "Combine to One Point per File", Of(&CTimeDep::m_onePoint)));
    r.push_back(IntRow(kIdFileCount, "Number of Files:", Of(&CTimeDep::m_fileCount), 3, 8192));
    r.push_back(ButtonRow(kIdCombine, "Combine"));  // beside the count, inside the box
    r.push_back(GroupRow("Report and Plot"));
    r.push_back(TextRow(kIdReportName, "Report Name:", Of(&CTimeDep::m_reportName)));
    r.push_back(TextRow(kIdYTitle, "Y Axis Title:", Of(&CTimeDep::m_yTitle)));
    r.push_back(TextRow(kIdYUnit, "Y Axis Uni&t:", Of(&CTimeDep::m_yUnit)));
    r.push_back(TextRow(kIdNote, "&Note:", Of(&CTimeDep::m_note), kAnalysisTextChars));
    r.push_back(ButtonRow(kIdRead, "&Read"));
    r.push_back(ButtonRow(kIdSave, "&Save"));
    r.push_back(ButtonRow(kIdReport, "R&eport"));
    r.push_back(ButtonRow(kIdPlot, "Plot"));
    return t;
  }();
  return d;
}

CTimeDep::CTimeDep() : CAnalysisFileDialog(Def(), AnalysisKind::TimeDependence) {
  On(kIdRead, [this] { OnReadFile(); });
  On(kIdSave, [this] { OnSaveFile(); });
  On(kIdReport, [this] { WriteReport(); });
  On(kIdPlot, [this] { OnPlot(); });
  On(kIdCombine, [this] { OnCombine(); });
  On(kIdBrowse, [this] { OnFolderBrowse(); });
}

std::string CTimeDep::ErrorText(int code) const {
  switch (code) {
    case kMsgSlope: return "Slope can not be zero or negative.";
    case kMsgSameWindow: return "Ep From and Ep To can not be the same.";
    case kMsgNoFile: return "No data file selected.";
    case kMsgTooManyPoints: return "Exceeds maximum allow points.";
    case kMsgNoFiles: return "No proper data files are found.";
    default: return CAnalysisFileDialog::ErrorText(code);
  }
}

// Works on a copy like CReport::TransferFields, so a failed transfer changes nothing. The Combine
// entries m_base, m_fileCount and m_onePoint are not passed, so a transfer leaves them alone.
bool CTimeDep::TransferFields(AnalysisTransfer& t) {
  TimeDepFile f;
  f.peakShape = m_peakShape, f.dataType = m_dataType, f.reportType = m_reportType, f.reservedInt = m_reservedInt;
  f.slope = m_slope, f.intercept = m_intercept, f.epFrom = m_epFrom, f.epTo = m_epTo;
  f.reservedFloat = m_reservedFloat;
  f.reportName = m_reportName, f.yTitle = m_yTitle, f.yUnit = m_yUnit, f.header = m_header, f.note = m_note;
  if (!TransferTimeDepFile(t, f)) return false;
  m_peakShape = f.peakShape, m_dataType = f.dataType, m_reportType = f.reportType, m_reservedInt = f.reservedInt;
  m_slope = f.slope, m_intercept = f.intercept, m_epFrom = f.epFrom, m_epTo = f.epTo;
  m_reservedFloat = f.reservedFloat;
  m_reportName = f.reportName, m_yTitle = f.yTitle, m_yUnit = f.yUnit, m_header = f.header, m_note = f.note;
  return true;
}

// Each field is clamped to its range first, so a damaged date still gives a defined number. No
// time zone or clock change is considered; the callers use only differences between two results.
std::int64_t CTimeDep::RecordingSeconds(const std::int32_t dt[6]) {
  // Days from 1 March of year 0 on the proleptic Gregorian calendar (leap days counted).
  const std::int64_t month = std::clamp(dt[1], 1, 12);
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the year's end.
  std::int64_t y = std::clamp(dt[0], 0, 1000000) - (month <= 2 ? 1 : 0);
  // Division rounded down, needed for January or February of year 0: y is -1, which gives era -1
  // and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 61 for May, 306 for January.
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + std::clamp(dt[2], 1, 31) - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A cycle of 400 years has 146097 days. For 1 January 2000, era is 4, yoe 399, doy 306 and doe
  // 146037, which makes 730425 days.
  const std::int64_t days = era * 146097 + doe;
  // About 6.3e10 seconds for present dates, too many for 32 bits.
  return days * 86400 + std::int64_t{std::clamp(dt[3], 0, 23)} * 3600 + std::clamp(dt[4], 0, 59) * 60 +
         std::clamp(dt[5], 0, 59);
}

bool CTimeDep::CheckEntries() {
  if (!UpdateData(true)) return false;
  // The slope matters only for a concentration report, where MeasureFiles divides by it; the
  // window is needed for both kinds.
  if (m_reportType == 0 && !(m_slope > 0.0f)) return ShowError(kMsgSlope), false;
  if (m_epFrom == m_epTo) return ShowError(kMsgSameWindow), false;
  return true;
}

void CTimeDep::MeasureFiles(const std::vector<std::string>& files) {
  struct Point {
    std::int64_t stamp;
    float value;
  };
  std::vector<Point> pts;
  bool full = false;
  {
    WaitCursor wait;
    // One record is allocated here and reused for every file.
    CDataFile rec(static_cast<std::size_t>(std::max<std::int64_t>(g_maxPoints, 1)), CDataFile::Arrays::ForRead);
    FilePeakOptions o;
    o.peakShape = m_peakShape, o.dataType = m_dataType, o.lastSegment = false;
    for (const std::string& path : files) {
      // Files that do not load, or have no peak in the window, are passed over without a message
      // and add no point.
      if (!rec.HasArrays() || LoadDataFile(path, rec) <= 0) continue;
      CDataProc e(std::max<std::int32_t>(rec.m_pointCount, 2));
      float height = 0.0f;
      if (!SearchFilePeaks(rec, o, e) || !FirstPeakIn(e, m_epFrom, m_epTo, height)) continue;
      // Tested only when another point is ready, so exactly kMaxSeries points bring no message;
      // one more stops the loop and the points already taken are kept.
      if (pts.size() >= static_cast<std::size_t>(kMaxSeries)) {
        full = true;
        break;
      }
      pts.push_back({RecordingSeconds(rec.m_p.m_dateTime), height});
    }
  }
  if (full) ShowError(kMsgTooManyPoints);
  // Must come before the loop below, which takes the first point as time zero. Files with equal
  // stamps keep the order of the selection.
  std::stable_sort(pts.begin(), pts.end(), [](const Point& a, const Point& b) { return a.stamp < b.stamp; });
  m_time.clear(), m_value.clear();
  for (const Point& p : pts) {
    // The difference is taken in 64 bits before the cast: a float near 6.3e10 has steps of 4096
    // seconds. With no points the loop does not run and front() is not touched.
    m_time.push_back(static_cast<float>(p.stamp - pts.front().stamp));
    m_value.push_back(m_reportType == 0 ? (p.value - m_intercept) / m_slope : p.value);
  }
}

void CTimeDep::WriteReport() {
  if (!CheckEntries()) return;
  if (!ConfirmReportName(m_reportName)) return;
  const std::vector<std::string> files = ChooseDataFiles("Time Dependence", m_initialDir);
  if (files.empty()) return;
  const std::string reportPath = ReportPath(m_reportName);
  // Tests the path and empties the file before the measuring, as in CReport::WriteReport.
  if (!std::ofstream(reportPath, std::ios::binary | std::ios::trunc)) {
    MessageBox("Can not open file for write.", "Error");
    return;
  }
  const bool conc = m_reportType == 0;
  std::string& r = m_reportText;
  r = m_header.empty() ? "Time Dependence\n\n" : m_header + "\n\n";
  // Padded to 16 characters to match the width of FormatColumn.
  r += "Time (s)        ";
  // Blank entries fall back to "Concentration" without a unit, or to "Current/A".
  r += !m_yTitle.empty() ? m_yTitle : conc ? "Concentration" : "Current";
  r += !m_yUnit.empty() ? "/" + m_yUnit : conc ? "" : "/A";
  r += "\n";
  MeasureFiles(files);
  // When no file gave a point, the report holds just the headings and the closing lines.
  for (std::size_t k = 0; k < m_time.size(); ++k) r += FormatColumn(m_time[k]) + FormatColumn(m_value[k]) + "\n";
  if (conc) {
    r += "\n";
    r += Format("Slope = %.4e\n", static_cast<double>(m_slope));
    r += Format("Intercept = %.4e\n", static_cast<double>(m_intercept));
  }
  // A concentration report already has its blank line above "Slope", so the note adds one only for
  // a current report.
  if (!m_note.empty()) r += (conc ? "" : "\n") + std::string("Note: ") + m_note + "\n";
  if (!WriteReportText(reportPath, r)) {
    MessageBox("Can not open file for write.", "Error");
    return;
  }
  ShowReport(r);
  OnOK();
}

void CTimeDep::OnPlot() {
  if (!CheckEntries()) return;
  const std::vector<std::string> files = ChooseDataFiles("Time Dependence", m_initialDir);
  if (files.empty()) return;
  MeasureFiles(files);
  // Set before OnOK, so that it is in place when the dialog ends; if the dialog stays open the
  // request is withdrawn.
  m_plotRequest = 1;
  OnOK();
  if (!Ended()) m_plotRequest = 0;
}

void CTimeDep::OnFolderBrowse() {
  // Fetches the typed entries first, because UpdateData(false) at the end writes all fields back
  // to the controls.
  if (!UpdateData(true)) return;
  FileDialogSpec spec;
  spec.filters = {{"Data Files (*.bin)", "*.bin"}};
  spec.initialDir = m_initialDir;
  if (!host().SaveFileDialog(spec) || spec.chosen.empty()) return;
  const std::string path = spec.chosen.front();
  // This folder also becomes the start folder for the file dialogs of Report and Plot.
  m_initialDir = DirName(path);
  // The base name ends at the first dot of the file's name (a dot in a folder does not count).
  const std::size_t slash = path.rfind('/');
  // "/d.1/run.a.bin" gives "/d.1/run". Without a dot the position is npos and the whole path is
  // kept.
  const std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
  m_base = path.substr(0, dot);
  UpdateData(false);
}

void CTimeDep::OnCombine() {
  if (!UpdateData(true)) return;
  const std::size_t slash = m_base.rfind('/');
  // A typed name gets the same cut as one from Folder Browse, so "run.bin" and "run" mean the same
  // base.
  const std::string base = m_base.substr(0, m_base.find('.', slash == std::string::npos ? 0 : slash + 1));
  // A base ending in "/" names only a folder and is refused.
  if (base.empty() || base.back() == '/') {
    MessageBox("No file base name is given.", "Error!", Buttons::Ok, Icon::Warning);
    return;
  }
  m_base = base;
  const std::int32_t n = m_fileCount;
  // Numbers have no leading zeros: base "run" gives run1.bin, run2.bin, run10.bin.
  auto name = [&](std::int32_t k) { return base + std::to_string(k) + ".bin"; };
  int found = 0;
  // Stops at the fourth file that opens, so a large count does not cost a full scan.
  for (std::int32_t k = 0; k <= n && found < 4; ++k)
    if (std::ifstream(name(k), std::ios::binary)) ++found;
  if (found < 4) return ShowError(kMsgNoFiles);

  WaitCursor wait;
  CDataFile rec(static_cast<std::size_t>(std::max<std::int64_t>(g_maxPoints, 1)), CDataFile::Arrays::ForRead);
  if (!rec.HasArrays()) return;
  std::vector<float> xs, ys;
  std::int64_t t0 = 0;
  std::int32_t firstDate[6] = {};
  bool any = false;
  for (std::int32_t k = 1; k <= n; ++k) {
    const int read = LoadDataFile(name(k), rec);
    // A negative result skips this file, while zero ends the whole run with nothing written.
    if (read < 0) continue;
    if (read == 0) return;
    // Held to the capacity, because the loops below index m_y with this count.
    const std::int32_t points = std::clamp<std::int32_t>(rec.m_pointCount, 0, static_cast<std::int32_t>(rec.Capacity()));
    if (points == 0) continue;  // a file without points has no mean and adds nothing
    const std::int64_t stamp = RecordingSeconds(rec.m_p.m_dateTime);
    // The first file with points sets time zero. Files are taken by number and not sorted by date,
    // so one recorded before it gets negative times.
    if (!any) {
      any = true, t0 = stamp;
      std::copy(rec.m_p.m_dateTime, rec.m_p.m_dateTime + 6, firstDate);
    }
    const double t = static_cast<double>(stamp - t0);
    if (m_onePoint) {
      // Summed in double so that long files do not lose small values; the file's mean becomes its
      // single point.
      double sum = 0.0;
      for (std::int32_t i = 0; i < points; ++i) sum += rec.m_y[i];
      xs.push_back(static_cast<float>(t)), ys.push_back(static_cast<float>(sum / points));
      if (xs.size() >= static_cast<std::size_t>(kMaxCombined)) {
        ShowError(kMsgTooManyPoints);
        break;
      }
    } else {
      // A file goes in whole or not at all: with 65000 points held, 534 more fit and 535 do not.
      // The files taken before it are still written.
      if (xs.size() + static_cast<std::size_t>(points) > static_cast<std::size_t>(kMaxCombined - 1)) {
        ShowError(kMsgTooManyPoints);
        break;
      }
      // Points follow the file's start in steps of m_si: a start at 60 s with step 0.5 gives 60,
      // 60.5, 61.
      const double h = rec.m_p.m_si;
      for (std::int32_t i = 0; i < points; ++i)
        xs.push_back(static_cast<float>(t + i * h)), ys.push_back(rec.m_y[i]);
    }
  }
  if (!any) return ShowError(kMsgNoFiles);
  // The last file read carries the result, dated as the first and holding the combined points
  // with their own x values.
  const std::size_t m = std::min(xs.size(), rec.Capacity());
  std::copy(firstDate, firstDate + 6, rec.m_p.m_dateTime);
  std::copy(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(m), rec.m_x);
  std::copy(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(m), rec.m_y);
  rec.m_pointCount = static_cast<std::int32_t>(m);
  rec.m_firstIndex = 0, rec.m_lastIndex = rec.m_pointCount;
  // m is 0 when the very first file was already over the limit, so the last point is read only if
  // there is one.
  rec.m_p.m_runTime = m > 0 ? xs[m - 1] : 0.0f;
  rec.m_p.m_xValuesStored = 1;
  rec.m_p.m_procXMath = 1;  // the reader keeps stored x values of a time-based file only after an x operation
  rec.m_showErrors = 0;
  // The result has no number after the base, so it can't overwrite one of the numbered inputs.
  rec.WriteBinaryFile(base + ".bin");
}
