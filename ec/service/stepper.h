// The stepper-motor controller of the X/Y/Z positioner, reached through the
// instrument's link (codes 130-136 and 140), and its two service panels: "8.5V
// Stepper Motor Control" (CStepper) and "5.6V Stepper Motor Control" (CStepper2),
// one class whose differences are a member table.
#pragma once
#include <cstdint>
#include <string>

#include "instrument/serialport.h"
#include "platform/tabledialog.h"

// ---- wire encodings (no instrument) ----
namespace stepper {

// Bits of the control word.
constexpr std::uint32_t kDirectionPositive = 1, kBit1 = 2, kBit2 = 4, kBit3 = 8;
// Reply bytes of a motion.
constexpr int kForwardLimit = 1, kReverseLimit = 2, kControllerError = 33;
// The table address at which a period starts; 65535: no position known.
constexpr std::uint32_t kTableStart = 32768, kNoPosition = 65535;
// The controller's ready and completion bytes of a guarded transfer.
constexpr int kReady = 1, kTaken = 1;

struct StepTimer {
  std::uint32_t reload = 0, mode = 0, divider = 0;
};
// The step timer for a period (s) in 10 ns ticks; the divider carries over from `previous`
// in modes 0 and 1.
StepTimer StepTimerFor(float period, std::uint32_t previousDivider);
// DAC word of a voltage of 0-5 V (command 140).
std::uint32_t DacWord(float volts);
// Calibration words: gain and third coefficient (x 32768), offset in volts (5 V over 65536,
// negative ones in two's complement).
std::uint32_t GainWord(float gain);
float GainOfWord(std::uint32_t word);
std::uint32_t OffsetWord(float volts);
float OffsetOfWord(std::uint32_t word);
// A table voltage as its word, held within 16 bits (the largest amplitude would wrap to 0).
std::uint32_t TableWord(float volts, double add = 0.001);
// The waveforms of the table (the panel's "Waveform:" number): a sine, a sine whose phase is
// modulated by the increment (the adjusting factor), a triangle.
enum Waveform : int { kWaveSine = 0, kWaveModulatedSine = 1, kWaveTriangle = 2 };
// Position (um) from the table address and the period count of command 134.
double PositionUm(std::uint32_t address, std::uint32_t periods, double nmPerPeriod, int stageMode);
// Counts of a length or speed in um (1 nm each), doubled in stage mode 2.
std::uint32_t Counts(float um, int stageMode);

}  // namespace stepper

// What differs between the two panels.
struct StepperVariant {
  int templateId;
  const char* caption;
  float vm, vref;                 // motor supply and DAC reference (V)
  float dacDefault[3];            // DAC 1-6, DAC 7, DAC 8
  float amplitude, amplitudeMax;
  int waveform, waveformMax;
  struct Reading {
    float value, lo, hi;
  } low16, high16, mid16, low78, high78, offset78, amp;
  // The DAC 7/8 aid buttons (high, low, offset, alternate): caption, DAC 7 value, DAC 8 value.
  struct Aid {
    int id;
    const char* caption;
    float dac7, dac8;
  } aids78[4];
  float gain7Num, gain8Num;       // Write Gain of DAC 7/8
  float offset7Ref, offset8Ref;   // Write Offset of DAC 7/8: offset 7 := (ref - r) / 2, offset 8 := ref - r
  // The DAC 1-6 aids: high, low and the two mid buttons.
  const char* highCaption;
  float highValue;
  const char* lowCaption;
  float lowValue;
  const char* midCaption;
  float midValue;
  float gain16Num;                // Write Gain of DAC 1-6
  float offset16Ref;              // Write Offset of DAC 1-6
  bool checkAdjustingFactor;      // Generate: the increment must be the adjusting factor 0.014
  float maxSpeedType0;            // the maximum speed that motor type 0 gives when applied
};
extern const StepperVariant kStepper85;  // "8.5V Stepper Motor Control", template 702
extern const StepperVariant kStepper56;  // "5.6V Stepper Motor Control", template 822

class CStepper : public platform::TableDialog {
 public:
  explicit CStepper(const StepperVariant& v = kStepper85);
  // The calibration aid buttons: DAC 7/8 (the four value buttons of the variant, Write Gain,
  // Write Offset) and DAC 1-6 (high, low, the mid value beside its reading and beside the
  // amplitudes, Write Gain, Write Offset, Adjust Offset).
  static constexpr int kIdDac78High = 1543, kIdDac78Low = 1537, kIdDac78Offset = 1544, kIdDac78Alternate = 1547,
                       kIdWriteGain78 = 1545, kIdWriteOffset78 = 1546;
  static constexpr int kIdDac16High = 1548, kIdDac16Low = 1549, kIdDac16Mid = 1555, kIdDac16MidAmp = 1558,
                       kIdWriteGain16 = 1556, kIdWriteOffset16 = 1557, kIdAdjustOffset16 = 1565;
  // The buttons, the motor type's first radio button and the first DAC gain (DAC k at + k - 1).
  static constexpr int kIdSetDacs = 459, kIdReadCalibration = 1510, kIdWriteCalibration = 1511, kIdGenerate = 1465,
                       kIdHome = 1348, kIdMove = 1025, kIdReadPosition = 380, kIdStop = 1376, kIdCycleStop = 1601,
                       kIdCycle = 1600, kIdMotorType = 212, kIdGainFirst = 1501;
  // The panel's numbered messages (StepperErrorText); the numbers are the system's own.
  enum Message : int {
    kMsgLinkFailed = 1, kMsgNoPosition = 2, kMsgGainRange = 3, kMsgOffsetRange = 4, kMsgNoCalibration = 5,
    kMsgBaud115200 = 6, kMsgBaud19200 = 7, kMsgPortInUse = 8, kMsgMotorMoving = 9, kMsgController = 14,
    kMsgAdjustingFactor = 15,
  };
  bool OnInitDialog() override;

  // ---- wire ----
  void SendMotorCommand(std::uint32_t code);
  void WriteWord(std::uint32_t value);
  void WriteByte(std::uint32_t value);
  std::uint32_t ReadWord();
  void BuildControlWord();
  void SetStepTimer(float period);
  bool SetBaudRate(int baud);
  void PumpMessages();
  // The guard exchange after 130 and 136: 0 passed, else the failed step 1-5.
  int GuardExchange();
  // The end-of-motion byte (-1: stopped, -2: the link failed or the controller stayed silent).
  int WaitMotionEnd(double expectedSeconds);
  // The whole table transfer of command 130.
  void GenerateWaveform();
  // The table voltage of entry i (0 .. N - 1) of the waveform chosen.
  float TableVolts(int i, int n) const;

  // ---- handlers ----
  void OnSetDacs();
  void OnReadCalibration();
  void OnWriteCalibration();
  void OnGenerateWaveform();
  void OnHome();
  void OnMove();
  void OnReadPosition();
  void OnStop() { m_stopRequest = 1; }
  void OnCycle();
  void OnMotorType(int type);
  void ApplyMotorType();
  void CycleMove(int motor, float distance);
  static std::string StepperErrorText(int code);
  void ShowStepperError(int code);
  // A motion's status box (LimitMessage codes).
  void ShowMotionStatus(int code);

  const StepperVariant& m_variant;
  // Fields bound to controls.
  float m_travel = 800, m_frequency = 10000, m_increment = 0.02f, m_speed = 200;
  std::int32_t m_moveMode = 1;
  float m_position = 0, m_amplitude = 4.7f;
  float m_dac[8] = {};
  float m_gain[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  float m_offset[8] = {};
  std::int32_t m_waveform = 0;
  float m_low16 = 0, m_low78 = 0, m_mid16 = 0, m_high78 = 0, m_offset78 = 0, m_amp1 = 0, m_amp2 = 0, m_high16 = 0;
  std::int32_t m_dac16 = 0, m_dac78 = 0;
  float m_cycleSpeed = 3000;
  std::int32_t m_cycles = 10;
  std::int32_t m_motorType = 0, m_motor = 0;
  // Further fields.
  CSerialPort m_port;
  std::int32_t m_linkOk = 0, m_busy = 0, m_stopRequest = 0, m_controllerOk = 1;
  std::int32_t m_dirFlag = 1, m_bit1Flag = 1, m_bit2Flag = 0, m_bit3Flag = 1;
  std::int32_t m_linkModel = 3200;
  std::uint32_t m_calByteCount = 48, m_tableByteCount = 0;
  std::uint32_t m_timerReload = 0, m_timerMode = 0, m_divider = 0;
  std::uint32_t m_distLo = 0, m_distHi = 0, m_speedLo = 0, m_speedHi = 0, m_control = 0;
  std::uint32_t m_dacWord[8] = {};
  std::uint32_t m_gainWord[8], m_offsetWord[8] = {}, m_thirdWord[8];
  float m_third[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  float m_maxSpeed = 3000;

 private:
  // Reads the fields; false (the range message shown) or error 9 when busy.
  bool ReadFields(bool busyTest = true);
  void SetMove(float distanceUm, float speedUm, bool cycle);
  bool Motion(std::uint32_t code, double seconds, int* reply);
  void CalibrationAid(int id);
};

// The 5.6 V panel: the same class with its member table.
class CStepper2 : public CStepper {
 public:
  CStepper2() : CStepper(kStepper56) {}
};
