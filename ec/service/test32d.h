// The hardware test object used as a command sender without its panel: the
// test command set, the primitives that set one hardware element or take one
// ADC reading, and the ADC calibration check, calibration and store write.
#pragma once
#include <cstdint>
#include <string>

#include "instrument/serialport.h"

struct SelfTestValues;

// Capacitor factor of the CC test (1.0 until a calibration check sets it).
extern float g_ccCap;

class CTest32D {
 public:
  CTest32D();
  CTest32D(const CTest32D&) = delete;
  CTest32D& operator=(const CTest32D&) = delete;

  // ---- link ----
  // Link check once; then the code, and for the codes of the test set their count and words.
  void SendTestCommand(std::int32_t code);
  void SendWord(std::int32_t value);
  void SendByte(std::int32_t value);
  // Little-endian readers over the bounded byte reads; a silent instrument marks the link failed.
  std::uint32_t ReadWord();
  std::uint32_t ReadDword();
  static std::string TestErrorText(std::int32_t code);
  void ShowTestError(std::int32_t code);

  // ---- primitives ----
  void SetSens1(std::int32_t code);
  void SetGains(std::int32_t a, std::int32_t b, std::int32_t c);
  void SetE1Range(std::int32_t code);
  void SetE1(float volts);
  void SetEBias(float volts);
  void SetE2(float volts);
  void SetIBias(float volts);
  void SetIrComp(float volts);
  void SetAdcRanges(std::int32_t a, std::int32_t b);
  void SetSwitch(std::int32_t code, std::int32_t value);  // 91 ... 95
  void ZeroDacs();
  void SetCcTimer(float seconds);
  std::int32_t E1ToDacWord(float volts);
  std::int32_t AuxDacWord(float volts) const;
  // Sum of 50000 conversions of an input after both ADCs are set to 10 V (command 7).
  std::uint32_t AdcSum(std::int32_t input);

  void SetSens2(std::int32_t code);
  void SetGains2(std::int32_t a, std::int32_t b, std::int32_t c);
  // Calibrated volts of one input over 50000 conversions at 10 V (0 when the link failed).
  float ReadVolts(std::int32_t input, int adc);
  float ReadI1Volts();
  float ReadI2Volts();
  float ReadEVolts();  // then leaves the instrument on current channel 1
  // Command 63: 0 link failed, 1 no answer within 200 ms, else the accessory byte plus 2.
  std::int32_t QueryAccessory();
  // Command 62: ROM version, revision date and check bytes.
  bool ReadIdentification(SelfTestValues& v);

  // ---- self test ----
  // Runs the self test on the instrument and shows "Hardware Test Results".
  void RunSelfTest();
  // The measurements; false when the link failed or an accessory refused the test.
  bool MeasureSelfTest(SelfTestValues& v);

  // ---- calibration ----
  void CheckAdcCalibration();
  void CalibrateAndStore();
  void RunAdcCalibration();
  void ReadReferenceScale();

  // ---- fields ----
  std::int32_t m_model = 2360;
  std::int32_t m_linkOk = 0;
  CSerialPort m_port;
  std::int32_t m_sampleCount = 0;
  std::int32_t m_address = 1;
  std::int32_t m_byteCount = 0;
  std::int32_t m_adcInput = 0;
  std::int32_t m_sens1 = 0;
  std::int32_t m_gains[3] = {0, 0, 0};
  std::int32_t m_e1Word = 32768, m_eBiasWord = 32768, m_e2Word = 32768, m_iBiasWord = 32768, m_irWord = 0;
  std::int32_t m_filters[3] = {0, 0, 0};
  std::int32_t m_filters2[2] = {0, 0};
  std::int32_t m_timerReload = 0, m_timerRange = 0;
  std::uint32_t m_periodCount = 0;
  std::int32_t m_adcRanges[2] = {1, 1};
  std::int32_t m_e1Range = 0;
  std::int32_t m_switches[5] = {0, 0, 0, 0, 0};
  std::int32_t m_sine[7] = {0, 0, 1, 0, 0, 0, 0};
  std::uint8_t m_lastBytes[4] = {0, 0, 0, 0};
  std::uint8_t m_image[72];
  float m_adcSpan1 = 10.0f, m_adcSpan2 = 10.0f;
  float m_offsetLimit = 0.12f;
  float m_scaleMax = 1.05f, m_scaleMin = 0.95f;
  std::int32_t m_calibValid = 0;
  float m_ref = 5.0f;  // the panel's Ref field (V)
  std::int32_t m_busy = 0;
  std::int32_t m_galvanostatTest = 0, m_secondChannel = 0, m_detailedReport = 0;
  std::int32_t m_sens2 = 1;
  std::int32_t m_gains2[3] = {0, 0, 0};
  float m_i1Volts = 0, m_eVolts = 0, m_i2Volts = 0;
  float m_lastA1 = 0, m_lastA2 = 0;  // the last two-point step's readings
  std::int32_t m_refused = 0;         // the self test was refused for an accessory

 private:
  bool m_checking = false;  // guards the check that a fine-range conversion may start
};

class CRun;
// The runner's calibration check before a run (installed as CRun::s_checkAdcCalibration): the
// hardware test's check on the run's model; the run's link flag takes the check's.
void CheckRunAdcCalibration(CRun& run);
