// The hardware test object: mostly a command sender used without its window (the
// test command set, the primitives that set one hardware element or take one ADC
// reading, the ADC calibration check, calibration and store write), and the
// "Hardware Test" service panel (template 814) on which every element of the
// instrument is set and read by hand. No menu opens the panel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/serialport.h"
#include "platform/hook.h"
#include "platform/tabledialog.h"

struct SelfTestValues;

// Capacitor factor of the CC test (1.0 until a calibration check sets it).
extern float g_ccCap;

class CTest32D : public platform::TableDialog {
 public:
  CTest32D();
  bool OnInitDialog() override;

  // ---- link ----
  // Link check once; then the code, and for the codes of the test set their count and words.
  void SendTestCommand(std::int32_t code);
  void SendWord(std::int32_t value);
  void SendByte(std::int32_t value);
  // Little-endian readers over the bounded byte reads; a silent instrument marks the link failed.
  std::uint32_t ReadWord();
  std::uint32_t ReadDword();
  // The panel's numbered messages (TestErrorText); the numbers are the system's own. A failed
  // store write is followed by an empty box.
  // The panel's controls that its code names: the model field, the first current range, the
  // cell mode's radio group, the four readings and the self test button.
  static constexpr int kIdModel = 476, kIdSens1 = 321, kIdCellMode = 201, kIdI1 = 449, kIdI2 = 450, kIdRef = 484,
                       kIdExt = 1512, kIdSelfTest = 463;
  enum Message : std::int32_t {
    kMsgLinkFailed = 1, kMsgInvalidModel = 2, kMsgAmpBooster = 3, kMsgInterfaceAdapter = 4, kMsgStoreFailed = 8,
    kMsgNoClosedLoop = 39,
  };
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
  void SetRde(float volts);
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
  float ReadExtVolts();
  // Command 63: 0 link failed, 1 no answer within 200 ms, else the accessory byte plus 2.
  std::int32_t QueryAccessory();
  // Command 62: ROM version, revision date and check bytes (the text into m_idText).
  bool ReadIdentification(SelfTestValues& v);

  // ---- self test ----
  // Runs the self test on the instrument and shows "Hardware Test Results".
  void RunSelfTest();
  // The measurements; false when the link failed or an accessory refused the test.
  bool MeasureSelfTest(SelfTestValues& v);

  // Current channel 2's sensitivities and gains on an external 1 kohm dummy cell (the
  // panel's Test CH 2); reports by message boxes.
  void OnTestCh2();

  // ---- calibration ----
  void CheckAdcCalibration();
  // The store's ADC image (18 words); false when the link failed.
  bool ReadAdcImage(std::uint32_t s[18]);
  // The offsets, scales, charge and DAC range factors (the g_ values) from the image.
  void DeriveAdcCalibration(const std::uint32_t s[18]);
  // Every value derived within its limits (offsets, scales, the DAC range scales 1-3).
  bool AdcCalibrationPasses() const;
  // Reads of the image at most, when a value fails its check, until every word of it came alike
  // twice, before it counts as the link's.
  static constexpr int kStoreReads = 4;
  // The check's end: the image did not come alike (the link garbles bytes), and what
  // the user declined to calibrate (the question's title; "" none).
  bool m_storeUnsteady = false;
  std::string m_declined;
  void CalibrateAndStore();
  void RunAdcCalibration();
  void ReadReferenceScale();
  // The write unlock after command 111 (each byte echoed, then the store's ready byte) and
  // the acknowledge after the data; a failing step shows "Error n." and the empty error box.
  bool UnlockStore();
  bool StoreAcknowledged();
  void ShowStoreFailure(const char* text);

  // ---- the panel's handlers ----
  void OnSetDacs();
  void SetDacsFromPanel();
  void OnSetXyzDacs();
  bool CheckClosedLoop();
  void OnReadAdcs();
  void OnSetFilters();
  void OnSetSens1();
  void OnSetSens2();
  void OnSetESens();
  void OnSetCellMode();
  void OnCellOn();
  void OnCellOff();
  void OnSetComPort();
  void OnSetSineWave();
  void OnCcTest();
  void OnCcStop() { m_stop = 1; }
  // The CC test's reading: two bytes, little-endian; -1 when stopped or the instrument stayed
  // silent past the test's time.
  std::int32_t WaitCcReply(double seconds);
  void OnReadOffset();
  void OnAdjustOffset();
  void OnReadFullScale();
  void OnAdjustFullScale();
  void OnClosedLoop();
  void OnMotorStepper();
  void OnMotorStepper2();
  void OnAdcOffset();
  void OnMonostable();
  void OnFindModel();
  void OnSelfTest();
  void OnModelChange();
  void SetModelFlags();
  // Command 98's seven words for a sine amplitude (V) and frequency (Hz).
  static void SineWords(float amplitude, float frequency, std::int32_t words[7]);
  // An auxiliary DAC's offset trim byte and gain trim value for the measured volts.
  static std::int32_t OffsetTrim(float volts);
  static std::int32_t GainTrim(float fullScaleVolts);
  // The models of the model search (ending with 0), and the model-dependent flags.
  static const std::vector<std::int32_t>& ModelSearchList();
  static bool HasSecondChannel(std::int32_t model);
  static bool HasGalvanostat(std::int32_t model);

  // The closed-loop controller's panel, which belongs to the control dialogs.
  static platform::Hook<void(std::int32_t model)> s_closedLoopPanel;

  // ---- the panel's fields (template 814) ----
  float m_e1Volts = 0, m_eBiasVolts = 0, m_e2Volts = 0, m_iBiasVolts = 0, m_irVolts = 0, m_rdeVolts = 0;
  float m_xyzu[4] = {0, 0, 0, 0};
  std::int32_t m_cellMode = 0;
  std::int32_t m_offsetCheck = 0, m_voltCheck = 1;
  float m_ccE1 = 1.0f, m_ccTime = 0.001f;
  std::int32_t m_externalCell = 0, m_diagnose = 0;
  std::int32_t m_eFilterSel = 0, m_rc1Sel = 0, m_sig1Sel = 0, m_rc2Sel = 0, m_sig2Sel = 0;
  std::int32_t m_sens1Sel = 3, m_sens2Sel = 2;
  std::int32_t m_gain1Sel[3] = {0, 0, 0}, m_gain2Sel[3] = {0, 0, 0}, m_eGainSel[3] = {0, 0, 0};
  std::int32_t m_e1RangeSel = 1;
  float m_sineAmp = 0, m_sineFreq = 1000;
  std::int32_t m_portSel = 0;
  float m_fsVolts = 10, m_offsetVolts = 0;
  std::int32_t m_auxDac = 0;
  std::int32_t m_scanModel = 0;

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
  // Link faults since the calibration sequence began: failed link checks (also those that a
  // retry mended) and replies that did not come. A calibration with any is not stored.
  std::int32_t m_linkFaults = 0;
  float m_ref = 5.0f;  // the panel's Ref field (V)
  std::int32_t m_busy = 0;
  std::int32_t m_galvanostatTest = 0, m_secondChannel = 0, m_detailedReport = 0;
  std::int32_t m_sens2 = 1;
  std::int32_t m_gains2[3] = {0, 0, 0};
  float m_i1Volts = 0, m_eVolts = 0, m_i2Volts = 0;
  float m_lastA1 = 0, m_lastA2 = 0;  // the last two-point step's readings
  std::int32_t m_refused = 0;         // the self test was refused for an accessory
  std::int32_t m_stop = 0;            // the CC test's Stop
  std::int32_t m_closedLoopPresent = 0;
  std::int32_t m_linkModel = 2360;    // the candidate of the model search
  std::int32_t m_controller[3] = {0, 0, 0};  // command 90: sub-command, flag, value
  std::int32_t m_rdeWord = 32768;
  std::int32_t m_eGains[3] = {0, 0, 0};
  std::int32_t m_trimOp = 0, m_trimValue = 0;  // command 113 (the DAC index is m_address)
  std::int32_t m_offsetTrims[4] = {0, 0, 0, 0}, m_gainTrims[4] = {0, 0, 0, 0};
  float m_extVolts = 0;
  std::string m_idText;  // the identification's 16 characters
  std::int32_t m_idVersionByte = 0;  // its sixteenth byte, signed

 private:
  bool m_checking = false;  // guards the check that a fine-range conversion may start
};

class CRun;
// The runner's calibration check before a run (installed as CRun::s_checkAdcCalibration): the
// hardware test's check on the run's model; the run's link flag takes the check's.
void CheckRunAdcCalibration(CRun& run);
