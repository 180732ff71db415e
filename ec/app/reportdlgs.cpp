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

std::size_t Utf16Length(const std::string& s) { return Utf8ToUtf16le(s).size() / 2; }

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
      return TextRow(kIdName[k], l, Of(&CReport::m_name, static_cast<std::size_t>(k)), 14);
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
  CReport& s = *this;
  // Read into copies: a refused file changes nothing.
  std::uint32_t version = 1;
  std::int32_t ints[5] = {s.m_species, s.m_peakShape, s.m_dataType, s.m_reportType, s.m_reservedInt};
  float slope[4], icpt[4], ep[8], reservedFloat = s.m_reservedFloat;
  std::string texts[8] = {s.m_name[0], s.m_name[1], s.m_name[2], s.m_name[3], s.m_reportName, s.m_unit, s.m_header,
                          s.m_note};
  for (int k = 0; k < 4; ++k) slope[k] = s.m_slope[k], icpt[k] = s.m_intercept[k], ep[2 * k] = s.m_epFrom[k],
                              ep[2 * k + 1] = s.m_epTo[k];
  if (!TransferHeader(t, Kind(), version)) return false;
  for (int k = 0; k < 4; ++k) t.Int(ints[k]);
  t.Reserved(ints[4]);
  for (float& v : slope) t.Float(v);
  for (float& v : icpt) t.Float(v);
  for (float& v : ep) t.Float(v);
  t.Reserved(reservedFloat);
  for (std::string& v : texts) t.Text(v);
  t.ReservedTexts();
  if (!t.Ok()) return false;
  if (t.Reading()) {
    // Values the dialog cannot show are a damaged file.
    const bool fits = ints[0] >= 1 && ints[0] <= 4 && ints[1] >= 0 && ints[1] <= 2 && ints[2] >= 0 && ints[2] <= 2 &&
                      ints[3] >= 0 && ints[3] <= 1 &&
                      std::all_of(ep, ep + 8, [](float v) { return v >= -10.0f && v <= 10.0f; }) &&
                      std::all_of(texts, texts + 4, [](const std::string& v) { return Utf16Length(v) <= 14; });
    if (!fits) return false;
  }
  s.m_species = ints[0], s.m_peakShape = ints[1], s.m_dataType = ints[2], s.m_reportType = ints[3];
  s.m_reservedInt = ints[4], s.m_reservedFloat = reservedFloat;
  for (int k = 0; k < 4; ++k) s.m_slope[k] = slope[k], s.m_intercept[k] = icpt[k], s.m_epFrom[k] = ep[2 * k],
                              s.m_epTo[k] = ep[2 * k + 1], s.m_name[k] = texts[k];
  s.m_reportName = texts[4], s.m_unit = texts[5], s.m_header = texts[6], s.m_note = texts[7];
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
