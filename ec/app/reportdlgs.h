// The Analysis dialogs that report on many stored data files: "Data File Report" (peaks of up
// to four species in each file) and their *.rep settings files.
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
};
