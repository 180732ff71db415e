#include "dataproc/analysisdlgs.h"

#include <algorithm>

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
  return dot == std::string::npos ? std::string() : ToLower(name.substr(dot + 1));
}

FileFilter FilterOf(AnalysisKind kind) {
  const AnalysisKindInfo& k = KindInfo(kind);
  return {k.filter, std::string("*.") + k.extension};
}

}  // namespace

// ------------------------------------------------------------------ files

bool TransferPointsFile(AnalysisTransfer& t, AnalysisKind kind, PointsFile& f) {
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

CAnalysisFileDialog::CAnalysisFileDialog(const TableDialogDef& def, AnalysisKind kind)
    : TableDialog(def), kind_(kind) {}

std::string CAnalysisFileDialog::ErrorText(int code) const {
  if (code == 7) return KindInfo(kind_).notThisKind;
  if (code == 8) return KindInfo(kind_).mustHaveExt;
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
  if (ExtensionOf(path) != KindInfo(kind_).extension) return ShowError(7);
  std::string bytes;
  if (!ReadAnalysisBytes(path, bytes)) {
    MessageBox("Can not open file for read.", "Error");
    return;
  }
  // The whole file is read and checked before the dialog takes any of it.
  AnalysisTransfer t(std::move(bytes));
  if (!TransferFields(t)) return ShowError(7);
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
    return ShowError(8);
  }
  AnalysisTransfer t;
  TransferFields(t);
  if (!WriteAnalysisBytes(path, t.Bytes())) MessageBox("Can not open file for write.", "Error");
}

// ------------------------------------------------------------------ Calibration Curve

const TableDialogDef& CCalib::Def() {
  static const TableDialogDef d = [] {
    TableDialogDef t{378, "Calibration Curve", {}};
    auto& r = t.rows;
    r.push_back(TextRow(kIdHeader, "&Header:", Of(&CCalib::m_header), kAnalysisTextChars));
    r.push_back(GroupRow("Standards"));
    r.push_back(LabelRow("Concentration"));
    r.push_back(LabelRow("Peak Height"));
    for (int k = 0; k < 6; ++k) {
      const auto s = static_cast<std::size_t>(k);
      r.push_back(FloatRow(kIdConc[k], "Standard " + std::to_string(k + 1) + ":", Of(&CCalib::m_conc, s)));
      r.push_back(FloatRow(kIdHeight[k], "", Of(&CCalib::m_height, s)));
    }
    r.push_back(FloatRow(kIdUnknownConc, "Unknown:", Of(&CCalib::m_unknownConc)).Disabled());
    r.push_back(FloatRow(kIdUnknownHeight, "", Of(&CCalib::m_unknownHeight)));
    r.push_back(GroupRow("Least Square Line"));
    r.push_back(FloatRow(kIdSlope, "Slope:", Of(&CCalib::m_slope)).Disabled());
    r.push_back(FloatRow(kIdIntercept, "Intercept:", Of(&CCalib::m_intercept)).Disabled());
    r.push_back(FloatRow(kIdCorrelation, "Correlation:", Of(&CCalib::m_correlation)).Disabled());
    r.push_back(GroupRow("Plot Titles"));
    r.push_back(TextRow(kIdXTitle, "X Axis Title:", Of(&CCalib::m_xTitle)));
    r.push_back(TextRow(kIdXUnit, "X Unit:", Of(&CCalib::m_xUnit)));
    r.push_back(TextRow(kIdYTitle, "Y Axis Title:", Of(&CCalib::m_yTitle)));
    r.push_back(TextRow(kIdYUnit, "Y Unit:", Of(&CCalib::m_yUnit)));
    r.push_back(TextRow(kIdNote, "&Note:", Of(&CCalib::m_note), kAnalysisTextChars));
    r.push_back(ButtonRow(kIdRead, "&Read"));
    r.push_back(ButtonRow(kIdSave, "&Save"));
    r.push_back(ButtonRow(kIdCalculate, "&Calculate"));
    r.push_back(ButtonRow(kIdPlot, "&Plot"));
    return t;
  }();
  return d;
}

CCalib::CCalib() : CAnalysisFileDialog(Def(), AnalysisKind::Calibration) {
  On(kIdRead, [this] { OnReadFile(); });
  On(kIdSave, [this] { OnSaveFile(); });
  On(kIdCalculate, [this] { OnCalculate(); });
  On(kIdPlot, [this] { OnPlot(); });
}

std::string CCalib::ErrorText(int code) const {
  if (code == 3) return "At least 3 data points for calibration curve.";
  return CAnalysisFileDialog::ErrorText(code);
}

bool CCalib::CollectPoints() {
  if (!UpdateData(true)) return false;
  for (int k = 0; k < 6; ++k) m_file.x[k] = m_conc[k], m_file.y[k] = m_height[k];
  m_file.x[9] = m_unknownConc, m_file.y[9] = m_unknownHeight;
  // Standard 1 always counts; the list ends at the first empty row (a blank with a height counts).
  m_count = 1;
  for (int k = 1; k < 6 && !(m_file.x[k] == 0.0f && m_file.y[k] == 0.0f); ++k) ++m_count;
  return true;
}

void CCalib::FitLine() {
  CDataProc e(std::max(m_count, 2));
  if (e.Ok()) {
    for (int k = 0; k < m_count; ++k) e.m_x[k] = m_file.x[k], e.m_y[k] = m_file.y[k];
    e.LinearRegression(0, m_count);
  }
  m_slope = e.m_slope, m_intercept = e.m_intercept, m_correlation = e.m_correlation;
  m_unknownConc = 0.0f;
  if (m_unknownHeight != 0.0f && m_slope > 0.0f) m_unknownConc = (m_unknownHeight - m_intercept) / m_slope;
}

void CCalib::OnCalculate() {
  if (!CollectPoints()) return;
  if (m_count < 3) return ShowError(3);
  FitLine();
  UpdateData(false);
}

void CCalib::OnPlot() {
  if (!CollectPoints()) return;
  if (m_count < 3) return ShowError(3);
  m_plotRequest = 1;
  OnOK();
  if (!Ended()) m_plotRequest = 0;
}

bool CCalib::CollectForSave() { return CollectPoints(); }

bool CCalib::TransferFields(AnalysisTransfer& t) {
  PointsFile f = m_file;
  f.xTitle = m_xTitle, f.xUnit = m_xUnit, f.yTitle = m_yTitle, f.yUnit = m_yUnit;
  f.header = m_header, f.note = m_note;
  if (!TransferPointsFile(t, AnalysisKind::Calibration, f)) return false;
  m_file = f;
  return true;
}

void CCalib::ShowRead() {
  for (int k = 0; k < 6; ++k) m_conc[k] = m_file.x[k], m_height[k] = m_file.y[k];
  m_unknownConc = m_file.x[9], m_unknownHeight = m_file.y[9];
  m_xTitle = m_file.xTitle, m_xUnit = m_file.xUnit, m_yTitle = m_file.yTitle, m_yUnit = m_file.yUnit;
  m_header = m_file.header, m_note = m_file.note;
  UpdateData(false);
}
