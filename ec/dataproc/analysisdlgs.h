// The dialogs of the Analysis menu that keep their entries in analysis files
// (analysisfile.h), each a table on platform::TableDialog with its Read, Save
// and calculation handlers.
#pragma once
#include <cstdint>
#include <string>

#include "dataproc/analysisfile.h"
#include "platform/tabledialog.h"

// What a *.cal or *.sa file holds, in its field order.
struct PointsFile {
  std::uint32_t version = 1;
  std::int32_t reservedA = 0, reservedB = 0;
  float x[10] = {}, y[10] = {};  // the points (*.cal: 0-5 the standards, 9 the unknown)
  float reservedC = 0.0f;
  std::string xTitle, xUnit, yTitle, yUnit, header, note;
};
// One field list for both directions; false when a read is refused (type word, a field
// past the end, a text too long).
bool TransferPointsFile(AnalysisTransfer& t, AnalysisKind kind, PointsFile& f);

// What a *.rep file holds (the Data File Report's settings), in its field order.
struct ReportFile {
  std::uint32_t version = 1;
  std::int32_t species = 1, peakShape = 0, dataType = 0, reportType = 0, reservedInt = 0;
  float slope[4] = {}, intercept[4] = {}, epFrom[4] = {}, epTo[4] = {};
  float reservedFloat = 0.0f;
  std::string name[4], reportName, unit, header, note;
};
// Longest species name of a report.
constexpr int kReportNameChars = 14;
// As TransferPointsFile; a read is also refused when it holds values the dialog cannot show
// (a species count outside 1-4, a list index or report type out of range, a potential outside
// +-10 V, a species name over 14 characters).
bool TransferReportFile(AnalysisTransfer& t, ReportFile& f);

// What a *.td file holds (the Time Dependence settings), in its field order.
struct TimeDepFile {
  std::uint32_t version = 1;
  std::int32_t peakShape = 0, dataType = 0, reportType = 0, reservedInt = 0;
  float slope = 0.0f, intercept = 0.0f, epFrom = 0.0f, epTo = 0.0f, reservedFloat = 0.0f;
  std::string reportName, yTitle, yUnit, header, note;
};
// As TransferReportFile: list indexes and potentials the dialog cannot show refuse a read.
bool TransferTimeDepFile(AnalysisTransfer& t, TimeDepFile& f);

// Shared by the dialogs of the analysis files: the Read and Save procedures and the error box.
class CAnalysisFileDialog : public platform::TableDialog {
 public:
  CAnalysisFileDialog(const platform::TableDialogDef& def, AnalysisKind kind);
  // The numbered messages shared by the analysis files' dialogs (ErrorText); the numbers are the
  // system's own, the lower ones each dialog's own.
  enum FileMessage : int { kMsgNotThisKind = 7, kMsgExtension = 8 };
  // The kind's error box.
  void ShowError(int code);
  void OnReadFile();
  void OnSaveFile();

 protected:
  virtual std::string ErrorText(int code) const;
  // Collects and checks the dialog's values before a Save; false stops the Save.
  virtual bool CollectForSave() = 0;
  // Moves the dialog's fields through a transfer; on reading, false refuses the file.
  virtual bool TransferFields(AnalysisTransfer& t) = 0;
  // Shows the values just read.
  virtual void ShowRead() = 0;
  AnalysisKind Kind() const { return kind_; }
  std::string m_saveDir;  // initial folder of the save dialog ("" none)

 private:
  AnalysisKind kind_;
};

// The two twin dialogs of peak heights against concentrations (Calibration Curve and
// Standard Addition): their fields, a least-squares line, Calculate and Plot.
class CPointsDialog : public CAnalysisFileDialog {
 public:
  static constexpr int kIdRead = 380, kIdSave = 381, kIdCalculate = 1147, kIdPlot = 530;
  static constexpr int kIdConc[6] = {1165, 1166, 1167, 1168, 1169, 1170};
  static constexpr int kIdHeight[6] = {1172, 1173, 1174, 1175, 1176, 367};
  static constexpr int kIdUnknownConc = 1171, kIdUnknownHeight = 368, kIdSlope = 1159, kIdIntercept = 1160,
                       kIdCorrelation = 1177, kIdHeader = 269, kIdNote = 281, kIdXTitle = 260, kIdXUnit = 498,
                       kIdYTitle = 262, kIdYUnit = 499;
  // The twins' numbered messages (ErrorText): too few points (worded by each dialog), an unknown
  // of zero height, a slope that gives no concentration.
  enum Message : int { kMsgTooFewPoints = 3, kMsgZeroUnknown = 4, kMsgSlope = 5 };

  // Takes the dialog's values into the point arrays and counts the points; false when a
  // field was refused (the arrays and the count stay).
  bool CollectPoints();
  // The line through the counted points and the unknown's concentration; false when the
  // line gives no concentration the dialog can use.
  virtual bool FitLine() = 0;
  void OnCalculate();
  void OnPlot();

  float m_conc[6] = {}, m_height[6] = {};
  float m_unknownConc = 0.0f, m_unknownHeight = 0.0f, m_slope = 0.0f, m_intercept = 0.0f, m_correlation = 0.0f;
  std::string m_header, m_note, m_xTitle, m_xUnit, m_yTitle, m_yUnit;
  std::int32_t m_plotRequest = 0, m_count = 0;
  PointsFile m_file;  // the point arrays (x, y) and what a file brings besides the fields

  // What the twins differ in: the table's words and the place of the unknown among the points.
  struct Layout {
    int templateId;
    const char* caption;
    const char* group;     // caption of the rows' group
    const char* rowLabel;  // "Standard", "Addition"
    int rows;
    bool unknownFirst;  // the unknown is point 0 (standard addition) or point 9 (calibration)
    bool intercept;     // the line's intercept is shown
  };

 protected:
  CPointsDialog(const platform::TableDialogDef& def, AnalysisKind kind, const Layout& layout);
  static platform::TableDialogDef MakeDef(const Layout& layout);
  // The error code that stops Calculate and Plot before the fit (0 none).
  virtual int CheckPoints() const = 0;
  // Plot closes the dialog only when the fit is usable.
  virtual bool PlotNeedsFit() const = 0;

  bool CollectForSave() override { return CollectPoints(); }
  bool TransferFields(AnalysisTransfer& t) override;
  void ShowRead() override;

 private:
  const Layout& layout_;
};

// "Calibration Curve" (template 378): peak heights of up to six standards against their
// concentrations, a least-squares line, and the unknown's concentration from its height.
class CCalib : public CPointsDialog {
 public:
  CCalib();
  static const platform::TableDialogDef& Def();
  bool FitLine() override;

 protected:
  std::string ErrorText(int code) const override;
  int CheckPoints() const override { return m_count < 3 ? kMsgTooFewPoints : 0; }
  bool PlotNeedsFit() const override { return false; }
};

// "Standard Addition" (template 380): the unknown's peak height and the heights after up to
// four additions of known concentration; the line is pulled through the unknown's own point
// and the unknown's concentration is its height over the slope.
class CStdadd : public CPointsDialog {
 public:
  CStdadd();
  static const platform::TableDialogDef& Def();
  bool FitLine() override;

 protected:
  std::string ErrorText(int code) const override;
  int CheckPoints() const override;
  bool PlotNeedsFit() const override { return true; }
};
