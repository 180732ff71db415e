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
  std::string s = Format("%.4e", static_cast<double>(v));
  if (s.size() < 16) s.resize(16, ' ');
  return s;
}

std::string PadTo(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// The report file of a report name: name + ".txt", or "temp.txt" without a name.
std::string ReportPath(const std::string& name) { return name.empty() ? "temp.txt" : name + ".txt"; }

// Asks before a report without a name or over an existing report; false when the user says No.
bool ConfirmReportName(const std::string& name) {
  if (name.empty()) {
    Beep();
    if (MessageBox("Report name is not given, Report will not be saved.\nDo you still want to continue?", "Warning",
                   Buttons::YesNo, Icon::Warning) == kIdNo)
      return false;
  }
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
  if (!dir.empty()) g_lastDataDir = dir;
  return spec.chosen;
}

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
  static const TableDialogDef d = [] {
    TableDialogDef t{379, "Data File Report", {}};
    auto& r = t.rows;
    r.push_back(TextRow(kIdHeader, "&Header:", Of(&CReport::m_header), kAnalysisTextChars));
    r.push_back(GroupRow("Species"));
    for (int k = 0; k < 4; ++k) r.push_back(LabelRow(std::to_string(k + 1)));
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

CReport::CReport() : CAnalysisFileDialog(Def(), AnalysisKind::Report) {
  On(kIdRead, [this] { OnReadFile(); });
  On(kIdSave, [this] { OnSaveFile(); });
  On(kIdReport, [this] { WriteReport(); });
}

std::string CReport::ErrorText(int code) const {
  if (code == 1) return "Slope can not be zero or negative.";
  if (code == 2) return "Ep From and Ep To can not be the same.";
  return CAnalysisFileDialog::ErrorText(code);
}

bool CReport::TransferFields(AnalysisTransfer& t) {
  ReportFile f;
  f.species = m_species, f.peakShape = m_peakShape, f.dataType = m_dataType, f.reportType = m_reportType;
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
  CDataFile rec(static_cast<std::size_t>(std::max<std::int64_t>(g_maxPoints, 1)));
  if (!rec.HasArrays()) return {};
  if (LoadDataFile(path, rec) <= 0) return {};
  CDataProc e(std::max<std::int32_t>(rec.m_pointCount, 2));
  FilePeakOptions o;
  o.peakShape = m_peakShape, o.dataType = m_dataType, o.lastSegment = true;
  if (!SearchFilePeaks(rec, o, e)) return {};
  const int n = std::clamp(m_species, 1, 4);
  std::string line = PadTo(path, 32) + ":  ";
  for (int k = 0; k < n; ++k) {
    float v = 0.0f;
    if (FirstPeakIn(e, m_epFrom[k], m_epTo[k], v)) v = std::fabs(v);
    if (m_reportType == 0) v = (v - m_intercept[k]) / m_slope[k];
    line += v == 0.0f ? std::string(16, ' ') : FormatColumn(v);
  }
  return line + "\n";
}

void CReport::WriteReport() {
  if (!UpdateData(true)) return;
  const int n = std::clamp(m_species, 1, 4);
  const bool conc = m_reportType == 0;
  if (conc) {
    for (int k = n - 1; k >= 0; --k) {
      if (!(m_slope[k] > 0.0f)) return ShowError(1);
      if (m_epFrom[k] == m_epTo[k]) return ShowError(2);
    }
  }
  if (!ConfirmReportName(m_reportName)) return;
  const std::vector<std::string> files = ChooseDataFiles("Data File Report", m_dataDir);
  if (files.empty()) return;
  m_dataDir = g_lastDataDir;
  const std::string reportPath = ReportPath(m_reportName);
  if (!std::ofstream(reportPath, std::ios::binary | std::ios::trunc)) {
    MessageBox("Can not open file for write.", "Error");
    return;
  }

  std::string& r = m_reportText;
  r = m_header.empty() ? "Data File Report\n\n" : m_header + "\n\n";
  r += std::string(32, ' ');
  for (int k = 0; k < n; ++k) r += PadTo(m_name[k], 16);
  r += "\n";
  {
    WaitCursor wait;
    for (const std::string& f : files) r += ReadDataFile(f);
  }
  bool blank = false;
  auto section = [&] {
    if (!blank) r += "\n";
    blank = true;
  };
  if (conc) {
    section();
    for (int k = 0; k < n; ++k) {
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
  if (!WriteReportText(reportPath, r)) {
    MessageBox("Can not open file for write.", "Error");
    return;
  }
  ShowReport(r);
  OnOK();
}
