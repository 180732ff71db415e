// "iR Compensation" (template 161): how the next runs compensate the solution
// resistance, and the iR test: a potential step at the test potential, the current
// response fitted to an exponential for Ru and the cell's RC constant, then the
// positive-feedback level raised step by step while the step response stays within
// the allowed overshoot. The dialog talks to the instrument through its own port object.
#pragma once
#include <cstdint>
#include <vector>

#include "instrument/serialport.h"
#include "platform/tabledialog.h"

class CIrComp : public platform::TableDialog {
 public:
  CIrComp();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;

  // "&Test". A link that fails during the test ends it: the instrument is left safe (no
  // compensation, cell off) and "Link failed." is shown.
  void RunTest();
  // Amperes per volt of range code k (0-8, a tenth with the current booster); sets the
  // feedback resistance. Codes beyond 8 are held to 8.
  float SensitivityToScale(std::int32_t k);
  // Amplifier mode of an accessory answer (3, 4, 5 -> 1, 2, 3; anything else 0).
  static std::int32_t AmpModeOf(std::int32_t accessory);
  // The compensation range word of manual compensation: 1 when the resistance is above a
  // tenth of the feedback resistance of range code k, else 0.
  static std::int32_t ManualRangeWord(float manualR, std::int32_t k, std::int32_t ampMode);
  // Least-squares line through (m_time[i], m_value[i]) for first <= i < end.
  void FitLine(int first, int end);

  static constexpr int kIdStep = 154, kIdLevel = 369, kIdManual = 373, kIdTestE = 368, kIdOvershoot = 351,
                       kIdNextRun = 372, kIdAutomatic = 201, kIdManualMode = 202, kIdOnce = 203, kIdAlways = 204,
                       kIdTest = 367, kIdResistance = 370, kIdRc = 371, kIdLevelShown = 353, kIdUncomp = 354;

  float m_stepAmplitude = 0, m_compLevel = 0, m_manualResistance = 0, m_testPotential = 0, m_overshoot = 0;
  CSerialPort m_port;
  std::int32_t m_testDone = 0, m_compForNextRun = 0, m_compAlways = 0, m_compAutomatic = 1, m_stabilizerOn = 0,
               m_searchDescending = 0, m_linkResult = 0, m_technique = 0, m_model = 2360, m_expRangeCode = 0,
               m_irRange = 0, m_ampMode = 0, m_eLowWord = 0, m_biasHigh = 0, m_biasLow = 0, m_irDacWord = 0,
               m_eHighWord = 0, m_rangeCode = 0, m_highestRange = 7, m_gainA = 0, m_gainB = 0, m_gainC = 0,
               m_potentialFilter = 1, m_rcCode = 0, m_signalFilter = 1, m_timerReload = 0, m_captureWord4 = 0,
               m_averaging = 1, m_pointsBefore = 0, m_pointsAfter = 0;
  float m_adcFullScale = 10.0f, m_dacCalibration = 1.0f;
  float m_resistance = 0, m_rcConstant = 0, m_levelResult = 0, m_compResistance = 0, m_uncompResistance = 0;
  float m_feedbackResistance = 0, m_fitSlope = 0, m_fitIntercept = 0;
  std::vector<float> m_time, m_value;  // 1024 entries each

 private:
  // Link check, code and words; false (nothing sent) when the instrument did not answer.
  bool SendCommand(std::int32_t code);
  void SendWord(std::int32_t w);
  void Wait(std::uint32_t ms);
  // Command 44: the values before the step (their mean, the baseline) and after it; the
  // extremes of all in *lo and *hi. False when the reply did not come whole.
  bool Capture(float* baseline, float* lo, float* hi, bool keepAfter);
  float Volts(float value) const { return (value - 32768.0f) / 32768.0f * m_adcFullScale; }
  void SetRangeFromIndex(std::int32_t k);
  std::int32_t RcCodeFor(std::int32_t range, bool modelException) const;
  void ShowResults();
  void OnNextRunClicked();
  // Ends the test after a failed link: compensation off, cell off, the message.
  void Abort();
  void LeaveSafe();
};
