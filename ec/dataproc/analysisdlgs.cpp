/*
 * Moves the entries of the analysis dialogs to and from their files and fits the line behind
 * Calibration Curve and Standard Addition. One Transfer function per file format lists the fields
 * once and serves reading and writing alike. In the points dialogs, CollectPoints fills m_file
 * from the fields and counts the points, so it must run before CheckPoints, FitLine or a save.
 * Read goes the other way: TransferFields fills m_file, then ShowRead copies it into the fields.
 * CCalib and CStdadd supply the checks and the fit, while a Layout tells the shared code where the
 * unknown sits.
 */
#include "dataproc/analysisdlgs.h"

#include <algorithm>
#include <cmath>

#include "dataproc/dataproc.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace platform;

namespace {

// The extension of a file name (a dot in a folder name does not count), in lower case.
std::string ExtensionOf(const std::string& path) {
  const std::string name = BaseName(path);
  const size_t dot = name.rfind('.');
  // Both "run" and "run." give an empty extension, and "run.CAL" gives "cal", so the result can be
  // compared directly with the lower-case extensions in KindInfo.
  return dot == std::string::npos ? std::string() : ToLower(name.substr(dot + 1));
}

FileFilter FilterOf(AnalysisKind kind) {
  const AnalysisKindInfo& k = KindInfo(kind);
  return {k.filter, std::string("*.") + k.extension};
}

}  // namespace

// ------------------------------------------------------------------ files

bool TransferPointsFile(AnalysisTransfer& t, AnalysisKind kind, PointsFile& f) {
  // Unlike the two functions below, this one reads straight into f, so after a refused read f may
  // hold part of the file; a caller that must keep its values passes a copy.
  if (!TransferHeader(t, kind, f.version)) return false;
  t.Reserved(f.reservedA);
  t.Reserved(f.reservedB);
  for (int k = 0; k < 10; ++k) {
    t.Float(f.x[k]);
    t.Float(f.y[k]);
  }
  t.Reserved(f.reservedC);
  for (std::string* s : {&f.xTitle, &f.xUnit, &f.yTitle, &f.yUnit, &f.header, &f.note}) t.Text(*s);
  t.ReservedTexts();
  return t.Ok();
}

namespace {
bool InRange(std::int32_t v, int lo, int hi) { return v >= lo && v <= hi; }
// A NaN fails both comparisons and so counts as out of range.
bool Volts(float v) { return v >= -10.0f && v <= 10.0f; }
}  // namespace

bool TransferTimeDepFile(AnalysisTransfer& t, TimeDepFile& f) {
  TimeDepFile g = f;  // a refused read changes nothing
  if (!TransferHeader(t, AnalysisKind::TimeDependence, g.version)) return false;
  for (std::int32_t* v : {&g.peakShape, &g.dataType, &g.reportType}) t.Int(*v);
  t.Reserved(g.reservedInt);
  for (float* v : {&g.slope, &g.intercept, &g.epFrom, &g.epTo}) t.Float(*v);
  t.Reserved(g.reservedFloat);
  for (std::string* v : {&g.reportName, &g.yTitle, &g.yUnit, &g.header, &g.note}) t.Text(*v);
  t.ReservedTexts();
  if (!t.Ok()) return false;
  if (t.Reading() && !(InRange(g.peakShape, 0, 2) && InRange(g.dataType, 0, 2) && InRange(g.reportType, 0, 1) &&
                       Volts(g.epFrom) && Volts(g.epTo)))
    return false;
  f = std::move(g);
  return true;
}

bool TransferReportFile(AnalysisTransfer& t, ReportFile& f) {
  ReportFile g = f;  // a refused read changes nothing
  if (!TransferHeader(t, AnalysisKind::Report, g.version)) return false;
  for (std::int32_t* v : {&g.species, &g.peakShape, &g.dataType, &g.reportType}) t.Int(*v);
  t.Reserved(g.reservedInt);
  for (float& v : g.slope) t.Float(v);
  for (float& v : g.intercept) t.Float(v);
  for (int k = 0; k < 4; ++k) t.Float(g.epFrom[k]), t.Float(g.epTo[k]);
  t.Reserved(g.reservedFloat);
  for (std::string& v : g.name) t.Text(v);
  for (std::string* v : {&g.reportName, &g.unit, &g.header, &g.note}) t.Text(*v);
  t.ReservedTexts();
  if (!t.Ok()) return false;
  if (t.Reading()) {
    bool fits = InRange(g.species, 1, 4) && InRange(g.peakShape, 0, 2) && InRange(g.dataType, 0, 2) &&
                InRange(g.reportType, 0, 1);
    // All four species are checked, whatever g.species says. The name limit counts UTF-16 code
    // units: 15 plain letters become 30 bytes, 30 / 2 = 15, and the file is refused.
    for (int k = 0; k < 4; ++k)
      fits = fits && Volts(g.epFrom[k]) && Volts(g.epTo[k]) &&
             Utf8ToUtf16le(g.name[k]).size() / 2 <= static_cast<std::size_t>(kReportNameChars);
    if (!fits) return false;
  }
  f = std::move(g);
  return true;
}

CAnalysisFileDialog::CAnalysisFileDialog(const TableDialogDef& def, AnalysisKind kind)
    : TableDialog(def), kind_(kind) {}

std::string CAnalysisFileDialog::ErrorText(int code) const {
  if (code == kMsgNotThisKind) return KindInfo(kind_).notThisKind;
  if (code == kMsgExtension) return KindInfo(kind_).mustHaveExt;
  return {};
}

void CAnalysisFileDialog::ShowError(int code) {
  Beep();
  MessageBox(ErrorText(code), KindInfo(kind_).errorCaption, Buttons::Ok, Icon::Warning);
}

void CAnalysisFileDialog::OnReadFile() {
  FileDialogSpec spec;
  spec.filters = {FilterOf(kind_)};
  spec.fileMustExist = true;
  spec.pathMustExist = true;
  if (!host().OpenFileDialog(spec) || spec.chosen.empty()) return;
  const std::string path = spec.chosen.front();
  if (ExtensionOf(path) != KindInfo(kind_).extension) return ShowError(kMsgNotThisKind);
  std::string bytes;
  if (!ReadAnalysisBytes(path, bytes)) {
    MessageBox("Can not open file for read.", "Error");
    return;
  }
  // The whole file is read and checked before the dialog takes any of it.
  AnalysisTransfer t(std::move(bytes));
  // Built from bytes, t is in reading mode, so the same TransferFields that saves now loads. On a
  // refusal ShowRead is skipped and the fields keep their entries.
  if (!TransferFields(t)) return ShowError(kMsgNotThisKind);
  ShowRead();
}

void CAnalysisFileDialog::OnSaveFile() {
  if (!CollectForSave()) return;
  FileDialogSpec spec;
  spec.filters = {FilterOf(kind_)};
  spec.overwritePrompt = true;
  spec.initialDir = m_saveDir;
  if (!host().SaveFileDialog(spec) || spec.chosen.empty()) return;
  std::string path = spec.chosen.front();
  const std::string ext = ExtensionOf(path);
  // A name without an extension is completed: "run" and "run." both become "run.cal" for a
  // calibration. The completed name is not the one the file dialog returned, so whether to replace
  // an existing file has to be asked here.
  if (ext.empty()) {
    if (path.empty() || path.back() != '.') path += '.';
    path += KindInfo(kind_).extension;
    if (FileExists(path)) {
      Beep();
      if (MessageBox("This file already exists.\n\nReplace existing file?", "Save As", Buttons::OkCancel,
                     Icon::Warning) != kIdOk)
        return;
    }
  } else if (ext != KindInfo(kind_).extension) {
    return ShowError(kMsgExtension);
  }
  AnalysisTransfer t;
  TransferFields(t);
  if (!WriteAnalysisBytes(path, t.Bytes())) MessageBox("Can not open file for write.", "Error");
}

// ------------------------------------------------------------------ the twin point dialogs

TableDialogDef CPointsDialog::MakeDef(const Layout& l) {
  TableDialogDef t{l.templateId, l.caption, {}};
  auto& r = t.rows;
  using D = CPointsDialog;
  auto unknown = [&] {
    r.push_back(FloatRow(kIdUnknownConc, "Unknown:", Of(&D::m_unknownConc)).Disabled());
    r.push_back(FloatRow(kIdUnknownHeight, "", Of(&D::m_unknownHeight)));
  };
  r.push_back(TextRow(kIdHeader, "&Header:", Of(&D::m_header), kAnalysisTextChars));
  r.push_back(GroupRow(l.group));
  r.push_back(LabelRow("Concentration"));
  r.push_back(LabelRow("Peak Height"));
  if (l.unknownFirst) unknown();
  for (int k = 0; k < l.rows; ++k) {
    const auto s = static_cast<std::size_t>(k);
    r.push_back(FloatRow(kIdConc[k], std::string(l.rowLabel) + " " + std::to_string(k + 1) + ":", Of(&D::m_conc, s)));
    r.push_back(FloatRow(kIdHeight[k], "", Of(&D::m_height, s)));
  }
  if (!l.unknownFirst) unknown();
  r.push_back(GroupRow("Least Square Line"));
  r.push_back(FloatRow(kIdSlope, "Slope:", Of(&D::m_slope)).Disabled());
  if (l.intercept) r.push_back(FloatRow(kIdIntercept, "Intercept:", Of(&D::m_intercept)).Disabled());
  r.push_back(FloatRow(kIdCorrelation, "Correlation:", Of(&D::m_correlation)).Disabled());
  r.push_back(GroupRow("Plot Titles"));
  r.push_back(TextRow(kIdXTitle, "X Axis Title:", Of(&D::m_xTitle)));
  r.push_back(TextRow(kIdXUnit, "X Unit:", Of(&D::m_xUnit)));
  r.push_back(TextRow(kIdYTitle, "Y Axis Title:", Of(&D::m_yTitle)));
  r.push_back(TextRow(kIdYUnit, "Y Unit:", Of(&D::m_yUnit)));
  r.push_back(TextRow(kIdNote, "&Note:", Of(&D::m_note), kAnalysisTextChars));
  r.push_back(ButtonRow(kIdRead, "&Read"));
  r.push_back(ButtonRow(kIdSave, "&Save"));
  r.push_back(ButtonRow(kIdCalculate, "&Calculate"));
  r.push_back(ButtonRow(kIdPlot, "&Plot"));
  return t;
}

// The layout is kept by reference, so the one passed in must outlive the dialog.
CPointsDialog::CPointsDialog(const TableDialogDef& def, AnalysisKind kind, const Layout& layout)
    : CAnalysisFileDialog(def, kind), layout_(layout) {
  On(kIdRead, [this] { OnReadFile(); });
  On(kIdSave, [this] { OnSaveFile(); });
  On(kIdCalculate, [this] { OnCalculate(); });
  On(kIdPlot, [this] { OnPlot(); });
}

bool CPointsDialog::CollectPoints() {
  if (!UpdateData(true)) return false;
  PointsFile& f = m_file;
  // The rows are points 0-5 of a calibration and 1-4 of a standard addition, whose point 0
  // is the unknown itself (no concentration added).
  const int first = layout_.unknownFirst ? 1 : 0;
  // With the unknown first, rows 0-3 go to points 1-4; otherwise rows 0-5 go to points 0-5. Points
  // that have neither a row nor the unknown keep what a file brought, and a later save writes them
  // back.
  for (int k = 0; k < layout_.rows; ++k) f.x[first + k] = m_conc[k], f.y[first + k] = m_height[k];
  const int unknown = layout_.unknownFirst ? 0 : 9;
  f.x[unknown] = layout_.unknownFirst ? 0.0f : m_unknownConc;
  f.y[unknown] = m_unknownHeight;
  // The first point always counts; the list ends at the first empty row (a blank with a
  // height counts). Only the dialog's own rows count, never a value a file left behind them.
  m_count = 1;
  // Example: a standard addition with additions 1 and 2 filled, 3 empty and 4 filled stops at k =
  // 3 with m_count = 3, the unknown included; addition 4 takes no part in the fit.
  for (int k = 1; k < first + layout_.rows && !(f.x[k] == 0.0f && f.y[k] == 0.0f); ++k) ++m_count;
  return true;
}

void CPointsDialog::OnCalculate() {
  if (!CollectPoints()) return;
  if (const int e = CheckPoints()) return ShowError(e);
  // After a refused fit the fields are not refreshed, so the earlier results stay on screen
  // although the members have changed.
  if (FitLine()) UpdateData(false);
}

void CPointsDialog::OnPlot() {
  if (!CollectPoints()) return;
  if (const int e = CheckPoints()) return ShowError(e);
  if (PlotNeedsFit()) {
    if (!FitLine()) return;
    UpdateData(false);  // closing takes the fields back: they show the fit
  }
  // The request is set before OnOK, so that it is already there when the dialog ends, and
  // withdrawn if OnOK leaves the dialog open.
  m_plotRequest = 1;
  OnOK();
  if (!Ended()) m_plotRequest = 0;
}

bool CPointsDialog::TransferFields(AnalysisTransfer& t) {
  // The texts come from the dialog's members but the numbers from m_file, so a save needs
  // CollectPoints first. Working on a copy keeps m_file whole when a read is refused. The version
  // and reserved values a file brought stay in m_file and go out again with the next save.
  PointsFile f = m_file;
  f.xTitle = m_xTitle, f.xUnit = m_xUnit, f.yTitle = m_yTitle, f.yUnit = m_yUnit;
  f.header = m_header, f.note = m_note;
  if (!TransferPointsFile(t, Kind(), f)) return false;
  m_file = f;
  return true;
}

void CPointsDialog::ShowRead() {
  // Mirrors CollectPoints: the same first and unknown indexes take the points back to their rows.
  // Slope, intercept and correlation are not in the file and keep their values until the next
  // calculation.
  const int first = layout_.unknownFirst ? 1 : 0, unknown = layout_.unknownFirst ? 0 : 9;
  for (int k = 0; k < layout_.rows; ++k) m_conc[k] = m_file.x[first + k], m_height[k] = m_file.y[first + k];
  m_unknownConc = m_file.x[unknown], m_unknownHeight = m_file.y[unknown];
  m_xTitle = m_file.xTitle, m_xUnit = m_file.xUnit, m_yTitle = m_file.yTitle, m_yUnit = m_file.yUnit;
  m_header = m_file.header, m_note = m_file.note;
  UpdateData(false);
}

// ------------------------------------------------------------------ Calibration Curve

namespace {
constexpr CPointsDialog::Layout kCalibLayout{378, "Calibration Curve", "Standards", "Standard", 6, false, true};
constexpr CPointsDialog::Layout kStdAddLayout{380, "Standard Addition", "Additions", "Addition", 4, true, false};
}  // namespace

const TableDialogDef& CCalib::Def() {
  static const TableDialogDef d = MakeDef(kCalibLayout);
  return d;
}

CCalib::CCalib() : CPointsDialog(Def(), AnalysisKind::Calibration, kCalibLayout) {}

std::string CCalib::ErrorText(int code) const {
  if (code == kMsgTooFewPoints) return "At least 3 data points for calibration curve.";
  return CAnalysisFileDialog::ErrorText(code);
}

bool CCalib::FitLine() {
  CDataProc e(std::max(m_count, 2));
  if (e.Ok()) {
    for (int k = 0; k < m_count; ++k) e.m_x[k] = m_file.x[k], e.m_y[k] = m_file.y[k];
    e.LinearRegression(0, m_count);
  }
  m_slope = e.m_slope, m_intercept = e.m_intercept, m_correlation = e.m_correlation;
  m_unknownConc = 0.0f;
  // The line is solved for x: height 5 with slope 2 and intercept 1 gives (5 - 1) / 2 = 2. A zero
  // height, or a slope that is zero, negative or NaN, leaves the concentration at 0, and the fit
  // still counts as done.
  if (m_unknownHeight != 0.0f && m_slope > 0.0f) m_unknownConc = (m_unknownHeight - m_intercept) / m_slope;
  return true;
}

// ------------------------------------------------------------------ Standard Addition

const TableDialogDef& CStdadd::Def() {
  static const TableDialogDef d = MakeDef(kStdAddLayout);
  return d;
}

CStdadd::CStdadd() : CPointsDialog(Def(), AnalysisKind::StandardAddition, kStdAddLayout) {}

std::string CStdadd::ErrorText(int code) const {
  switch (code) {
    case kMsgTooFewPoints: return "At least 2 data points for standard addition.";
    case kMsgZeroUnknown: return "Unknown peak height can not be zero.";
    case kMsgSlope: return "Slope should be greater than zero.";
    default: return CAnalysisFileDialog::ErrorText(code);
  }
}

int CStdadd::CheckPoints() const {
  // The concentration is this height over the slope, so a zero height could only give zero.
  // m_count includes the unknown, so 2 means one addition.
  if (m_file.y[0] == 0.0f) return kMsgZeroUnknown;
  return m_count < 2 ? kMsgTooFewPoints : 0;
}

bool CStdadd::FitLine() {
  const float* x = m_file.x;
  const float* y = m_file.y;
  const int n = std::clamp(m_count, 1, 5);
  if (n < 3) {
    // Two points give the line directly, since x[0] is 0: heights 2 and 6 with an addition of 4
    // give slope 1 and, below, a concentration of 2 / 1 = 2. An addition of 0 gives slope 0, which
    // is refused below.
    m_slope = x[1] != 0.0f ? (y[1] - y[0]) / x[1] : 0.0f;
    m_correlation = 1.0f;
  } else {
    // A thousand copies of the unknown's own point pull the line through it.
    constexpr int kCopies = 1000;
    CDataProc e(n + kCopies);
    if (e.Ok()) {
      for (int k = 0; k < n; ++k) e.m_x[k] = x[k], e.m_y[k] = y[k];
      // The copies follow the n real points. All have x = 0, which holds the intercept close to
      // y[0] and lets the concentration be y[0] / slope.
      for (int k = n; k < n + kCopies; ++k) e.m_x[k] = 0.0f, e.m_y[k] = y[0];
      e.LinearRegression(0, n + kCopies);
    }
    m_slope = e.m_slope, m_correlation = e.m_correlation;
  }
  m_unknownConc = 0.0f;
  // A slope that is not a finite positive number gives no concentration.
  if (!(m_slope > 0.0f) || !std::isfinite(m_slope)) {
    ShowError(kMsgSlope);
    return false;
  }
  m_unknownConc = y[0] / m_slope;
  return true;
}
