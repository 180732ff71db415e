// The Analysis dialogs that report on many stored data files: "Data File Report" (peaks of up
// to four species in each file, *.rep) and "Time Dependence" (one peak against the files'
// recording times, *.td, and the Combine tool).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dataproc/analysisdlgs.h"

// "Data File Report" (template 379).
class CReport : public CAnalysisFileDialog {
 public:
  CReport();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdRead = 1153, kIdSave = 1152, kIdReport = 1148;
  static constexpr int kIdName[4] = {1132, 370, 380, 1123};
  static constexpr int kIdIntercept[4] = {1136, 375, 384, 393};
  static constexpr int kIdSlope[4] = {1135, 374, 383, 392};
  static constexpr int kIdEpFrom[4] = {1133, 371, 381, 391};
  static constexpr int kIdEpTo[4] = {1134, 372, 382, 1124};
  static constexpr int kIdSpecies = 1155, kIdReportName = 1156, kIdUnit = 499, kIdPeakShape = 1161,
                       kIdDataType = 1162, kIdHeader = 269, kIdNote = 281, kIdConc = 201;

  // Report: the files chosen, one line each, written to the report file and shown.
  void WriteReport();
  // The report line of one data file; empty when the file gives none.
  std::string ReadDataFile(const std::string& path);

  std::string m_name[4];
  float m_intercept[4] = {}, m_slope[4] = {}, m_epFrom[4] = {}, m_epTo[4] = {};
  std::int32_t m_species = 0, m_peakShape = -1, m_dataType = -1, m_reportType = -1;
  std::string m_reportName, m_unit, m_header, m_note;
  std::int32_t m_reservedInt = 0;
  float m_reservedFloat = 0.0f;
  std::string m_dataDir;     // initial folder of the data file dialog; the chosen files' after a report
  std::string m_reportText;  // every line written so far

 protected:
  std::string ErrorText(int code) const override;
  bool CollectForSave() override { return UpdateData(true); }
  bool TransferFields(AnalysisTransfer& t) override;
  void ShowRead() override { UpdateData(false); }

 public:
  // The dialog's own messages (the file messages 7 and 8 are the base's).
  enum Message : int { kMsgSlope = 1, kMsgSameWindow = 2 };
};

// "Time Dependence" (template 382).
class CTimeDep : public CAnalysisFileDialog {
 public:
  CTimeDep();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdRead = 380, kIdSave = 381, kIdReport = 1148, kIdPlot = 530, kIdBrowse = 1230,
                       kIdCombine = 1635;
  static constexpr int kIdEpFrom = 1133, kIdEpTo = 1134, kIdSlope = 1159, kIdIntercept = 1160, kIdPeakShape = 1161,
                       kIdDataType = 1162, kIdReportName = 1164, kIdConc = 201, kIdYTitle = 262, kIdYUnit = 499,
                       kIdHeader = 269, kIdNote = 281, kIdBase = 304, kIdFileCount = 1633, kIdOnePoint = 1634;
  static constexpr int kMaxSeries = 1024;
  static constexpr int kMaxCombined = 65535;

  void WriteReport();
  void OnPlot();
  void OnCombine();
  void OnFolderBrowse();
  // Measures the files into the series (time order, times from the earliest file, values
  // through the calibration line for a concentration report).
  void MeasureFiles(const std::vector<std::string>& files);
  // Seconds from a fixed day to a recording date and time (year, month, day, h, min, s).
  static std::int64_t RecordingSeconds(const std::int32_t dateTime[6]);

  float m_epFrom = 0.0f, m_epTo = 0.0f, m_slope = 0.0f, m_intercept = 0.0f;
  std::int32_t m_peakShape = -1, m_dataType = -1, m_reportType = -1;
  std::string m_reportName, m_yTitle, m_yUnit, m_header, m_note, m_base;
  std::int32_t m_fileCount = 10, m_onePoint = 1;
  std::int32_t m_reservedInt = 0;
  float m_reservedFloat = 0.0f;
  std::int32_t m_plotRequest = 0;
  std::string m_initialDir;  // of the file dialogs; set by Folder Browse
  std::vector<float> m_time, m_value;  // the series
  std::string m_reportText;

 protected:
  std::string ErrorText(int code) const override;
  bool CollectForSave() override { return UpdateData(true); }
  bool TransferFields(AnalysisTransfer& t) override;
  void ShowRead() override { UpdateData(false); }

 public:
  // The dialog's own messages (the file messages 7 and 8 are the base's).
  enum Message : int { kMsgSlope = 1, kMsgSameWindow = 2, kMsgNoFile = 3, kMsgTooManyPoints = 4, kMsgNoFiles = 5 };

 private:
  // The checks before Report and Plot; false stops them (the error was shown).
  bool CheckEntries();
};
