// Two service dialogs of the instrument's earlier series that talk to it directly through
// a port object of their own: the closed-loop position controller of the scanning probe
// stage (command 90) and the calibration of the eight output DACs (commands 5, 111, 112).
// No menu command opens them.
#pragma once
#include <cstdint>

#include "instrument/serialport.h"
#include "platform/tabledialog.h"

// The DAC offsets (V) of the calibration; the gains are g_dacCal (instrument/run.h).
extern float g_dacOffset[8];

// "Closed Loop Controller" (template 588).
class CCloseLp : public platform::TableDialog {
 public:
  CCloseLp();
  static const platform::TableDialogDef& Def();
  // Link check and command 90 with its five words; false when the instrument did not answer.
  bool SendControllerCommand(std::int32_t subCommand, std::int32_t setFlag, std::int32_t value);
  // The presence query until the controller has answered once; false (after the message) when
  // the link or the controller is missing.
  bool CheckController();
  enum Message : std::int32_t { kMsgLinkFailed = 1, kMsgNoController = 2 };
  void ShowControllerError(std::int32_t code);
  void OnTrack();
  void OnStop();
  void OnSetDacs();
  void OnRead();
  void OnSetRate();
  // The data-rate register value of a list index (30,000 down to 2.5 samples/s) and the wait it asks (ms).
  static std::int32_t RateCode(std::int32_t index);
  static std::uint32_t RateWaitMs(std::int32_t index);

  static constexpr int kIdTrack = 1375, kIdStop = 1376, kIdSetDacs = 462, kIdRead = 460, kIdSetRate = 1379;

  float m_track[3] = {}, m_dac[4] = {}, m_reading[3] = {};
  std::int32_t m_hvFilter = 0, m_rate = 5, m_gain = 4;
  CSerialPort m_port;
  std::int32_t m_linkAnswered = 0, m_present = 0, m_model = 3200, m_value = 0;
  float m_fullScale = 2.0f;
};

// "DAC Calibration" (template 765).
class CDac35B : public platform::TableDialog {
 public:
  CDac35B();
  static const platform::TableDialogDef& Def();
  // Link check, then the code and its words (5: the eight DAC codes; 111, 112: address and length).
  bool SendDacCommand(std::int32_t code);
  enum Message : std::int32_t {
    kMsgLinkFailed = 1,
    kMsgGain = 2,
    kMsgOffset = 3,
    kMsgPlus10 = 4,
    kMsgMinus10 = 5,
    kMsgZero = 6,
    kMsgNotStored = 7,
    kMsgNotSaved = 8
  };
  void ShowDacError(std::int32_t code);
  void SetAllDacs(float volts);
  void TestOutput(float volts);
  // Checks the readings and derives gains and offsets; with commit they go into the tables.
  bool Calibrate(bool commit);
  void OnWrite();
  void OnRead();

  static constexpr int kIdSet10 = 1590, kIdSet0 = 1592, kIdSetMinus10 = 1591, kIdCalibrate = 1589, kIdTest9 = 1593,
                       kIdTest0 = 1594, kIdTestMinus9 = 1595, kIdWrite = 1597, kIdRead = 380;
  static const int kPlusIds[8];
  static constexpr std::int32_t kBlockAddress = 244, kBlockLength = 48;

  float m_plus[8] = {}, m_minus[8] = {}, m_zero[8] = {}, m_gain[8] = {}, m_offset[8] = {};
  CSerialPort m_port;
  std::int32_t m_linkAnswered = 0, m_model = 3540, m_blockLength = 0, m_codes[8] = {}, m_blockAddress = 0;
};
