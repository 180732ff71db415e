// The command object of the control dialogs (cell on at a potential, purge,
// stirrer, rotating disk, mercury drops, the step function, the accessory query)
// and the document's small command sender for the multiplexer and output lines.
#pragma once
#include <cstdint>

#include "instrument/serialport.h"

class CInstLink {
 public:
  CInstLink() = default;
  ~CInstLink() = default;  // the shared port stays open

  void SendCommand(std::uint32_t code);
  void SendWord(std::int32_t value);
  void CellOnCommand();
  void CellOffCommand();
  void PurgeOn();
  void PurgeOff();
  void StirOn();
  void StirOff();
  void RotationOn();
  void RotationOff();
  void CellOnAtPotential();
  void CellOff();
  void StopAndZero();
  void DispenseDrop();
  void RunStepFunction();
  // 0 link failed, 1 no answer within 200 ms, else the accessory byte + 2.
  std::int32_t QueryAccessory();
  std::int32_t PotentialToDac(float e) const;
  void SetTimerWords(float t);
  float PickSensitivity(float current);
  void WaitTicks(std::int32_t n);
  void SleepPumping(std::uint32_t ms);
  void PumpMessages();
  void SleepMs(float ms);

  // Command 10 with fixed configuration words, its reply converted to volts (0 when the
  // link failed): two readings of the 250000-count converter (+/-5 V), their difference;
  // two sums of 3702 12-bit conversions (+/-10 V, negated), their difference; one 24-bit
  // conversion (+/-10 V, negated, over the 3.5/4 divider).
  float ReadSlowAdcDifference();
  float ReadSummedAdcDifference();
  float ReadAdc24Volts();
  // The configuration words that tell the instrument which of the three it answers.
  static constexpr std::int32_t kSlowAdcMode = 1, kSummedAdcMode = 2, kSummedAdcCount = 3702;
  static constexpr std::int32_t kAdc24Words[2] = {8320, 31250};

  std::int32_t m_linkResult = 0;
  std::int32_t m_stirLevel = 0;
  std::int32_t m_currentMode = 0;
  std::int32_t m_model = 2300;
  CSerialPort m_port;
  std::int32_t m_e1Word = 0;
  std::int32_t m_eBiasWord = 0;
  std::int32_t m_cmd36Word2 = 0;
  std::int32_t m_rotationWord = 0;
  std::int32_t m_step2Word = 0, m_step3Word = 0;
  std::int32_t m_adcConfig[11] = {};
  std::int32_t m_timerMode = 0, m_timerDivider = 1, m_timerReload = 0;
  std::int32_t m_potentialRange = 0;
  std::int32_t m_step1Used = 0;
  std::int32_t m_currentFlag = 0;
  std::int32_t m_sensCode = 0;
  std::int32_t m_stepWord8 = 0;
  std::int32_t m_cycleCountLow = 0, m_cycleCountHigh = 0;
  std::int32_t m_stepTimerMode[3] = {0, 0, 0};
  std::int32_t m_stepTimerDivider[3] = {1, 1, 1};
  std::int32_t m_stepTimerReload[3] = {0, 0, 0};
  float m_cellOnE = 0;
  float m_e1 = 0, m_t1 = 0, m_e2 = 0, m_t2 = 0, m_e3 = 0, m_t3 = 0;
  float m_cycles = 0;
  float m_rotationRate = 0;
};

// What the document's sender works on: the document's own port object and
// fields. The document calls SendInstCommand(m_port, m_model, code, m_instCmd)
// and reads linkResult and reply afterwards.
struct DocInstCommand {
  std::int32_t relay = 0;        // 108: 1 relay on, 0 off
  std::int32_t channelWord = 0;  // 109: multiplexer channel word
  std::int32_t outputLine = 0;   // 114: line number 0-9 or pulse index
  std::int32_t outputValue = 0;  // 114: value
  std::int32_t linkResult = 0;   // 1 the instrument answered (and replied where a reply is due)
  std::int32_t reply = 0;        // reply byte of 108 and 109 (0: no multiplexer)
};

// One link check (no retry), the code and its words; for 108, 109 and 114 the
// reply byte, waited for at most a few seconds: silence is a failed link.
void SendInstCommand(CSerialPort& port, std::int32_t model, std::uint32_t code, DocInstCommand& cmd);
