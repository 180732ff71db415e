// The System Setup dialog and the Text File Format dialog.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

class CSystem2 : public platform::Dialog {
 public:
  CSystem2();
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnSetComPort();
  void OnEraseAdcCalibration();

  static constexpr int kIdCathodicPositive = 203, kIdAnodicPositive = 204, kIdPositiveLeft = 205,
                       kIdPositiveRight = 206, kIdPositiveUp = 207, kIdPositiveDown = 208, kId60Hz = 209, kId50Hz = 210,
                       kIdDataLength = 1248, kIdSetComPort = 1598, kIdEraseAdc = 1373;
  // The data exchange's controls (Com 1 and English: the first of their radio groups).
  static constexpr int kIdWarnOverwrite = 450, kIdSaveRetrieve = 452, kIdComFirst = 1222, kIdEnglish = 201,
                       kIdSaveText = 1262, kIdStandardSpeed = 211, kIdCheckComIdle = 1630;

  std::int32_t m_warnOverwrite = 0, m_saveRetrieve = 0, m_comIndex = -1, m_oriental = -1, m_dataLengthIndex = -1;
  std::int32_t m_saveTextToo = 0, m_fastSpeed = -1, m_checkComIdle = 0;
  std::int32_t m_cathodicPositive = 1, m_potentialAxisLeft = 1, m_currentAxisUp = 1;
  std::int32_t m_linkOk = 0, m_model = 0;
  std::int32_t m_polarityRadio = 0, m_potentialAxisRadio = 0, m_currentAxisRadio = 0, m_lineFrequency = 0;
  std::int32_t m_cmdCount = 1, m_cmdAddress = 240;
  bool m_setComPortPressed = false;  // Set Com Port: the port is opened afresh even when its settings stayed

 protected:
  // 8 is an empty box after the erasure's own message.
  enum Message : int { kMsgLinkFailed = 1, kMsgEraseFailed = 8 };
  void ShowPortError(int code);

 private:
  void SendPortCommand(int code);
  void SendWord(int word);
};

class CTextForm : public platform::Dialog {
 public:
  CTextForm();
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdMemo = 287, kIdParameters = 288, kIdResults = 289, kIdNumericData = 290, kIdSignificant = 541,
                       kIdInterval = 1055, kIdNanoscope = 1049, kIdExcel3D = 1054, kIdComma = 201, kIdDigiSim = 1110,
                       kIdThreeColumn = 1194, kIdCharge = 1554, kIdTime = 1603, kIdSegmentSeparator = 1604,
                       kIdBatteryCp = 1631, kIdChargeReset = 1695;

  std::int32_t m_memo = 0, m_numericData = 0, m_parameters = 0, m_results = 0, m_sigFigures = 0;
  std::int32_t m_nanoscopeHeader = 0, m_excel3DFormat = 0, m_pointInterval = 0, m_separator = -1;
  std::int32_t m_digiSimFormat = 0, m_threeColumnImpedance = 0, m_charge = 0, m_segmentSeparator = 0, m_time = 0;
  std::int32_t m_batteryTestCp = 0, m_chargeReset = 0, m_technique = 0;
};

// The instrument's write-enable sequence of its calibration store.
constexpr unsigned char kCalibWriteEnable[4] = {0x57, 0x45, 0x4E, 0x21};
