/*
 * Sends commands to the instrument over the serial port and turns its replies into numbers. The
 * control methods fill parameter fields of the object and then call SendCommand, which checks the
 * link and picks the fields that belong to the code, so a field must hold its word before that
 * call. m_linkResult is the shared outcome, 1 for success and 0 for failure, and the readers test
 * it before they wait for a reply. SendInstCommand is a separate path that takes its parameters
 * from a DocInstCommand.
 */
#include "instrument/instlink.h"

#include <chrono>
#include <cmath>

#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/ui.h"

// The runner's waits: the window stays alive.
void CInstLink::PumpMessages() { RunLink::PumpMessages(); }
void CInstLink::SleepPumping(std::uint32_t ms) { RunLink::WaitPumping(ms); }
void CInstLink::SleepMs(float ms) { RunLink::SleepMs(ms); }

void CInstLink::WaitTicks(std::int32_t n) {
  // 55 ms ticks without pumping.
  if (n > 0) platform::Sleep(static_cast<std::uint32_t>(n) * 55);
}

// Low byte first, 16 bits in all: 32768 leaves as 0 and then 128, and higher bits are dropped. The
// port is tested ahead of both bytes, so nothing more is written once it has failed.
void CInstLink::SendWord(std::int32_t value) {
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Checks the link up to eleven times, 200 ms apart, handling window messages in between, so other
// code can run before this returns. If the link stays down nothing is sent and m_linkResult
// becomes 0, whatever CheckLink gave.
void CInstLink::SendCommand(std::uint32_t code) {
  const std::uint32_t t0 = platform::TickCount();
  m_port.m_model = m_model;
  m_linkResult = m_port.CheckLink();
  int checks = 1;
  for (; checks <= 10 && m_linkResult != 1; ++checks) {
    SleepPumping(200);
    m_port.m_model = m_model;
    m_linkResult = m_port.CheckLink();
  }
  if (m_linkResult != 1) {
    CSerialPort::NoteSeriesFailed(checks, platform::TickCount() - t0);
    m_linkResult = 0;
    return;
  }
  // The code goes first, then the number of words that follow, then those words, so a count has to
  // change together with the words sent after it.
  SendWord(static_cast<std::int32_t>(code));
  switch (code) {
    case wire::kSetSensitivity: SendWord(1); SendWord(m_sensCode); break;
    case wire::kCellOff: case wire::kCellOn: case wire::kPurgeOn: case wire::kPurgeOff: case wire::kDispenseDrop:
    case wire::kCellOnAtPotentialOff: case wire::kStartGalvanoLockIn2: case wire::kQueryAccessory: SendWord(0); break;
    case wire::kSetE1: SendWord(1); SendWord(m_e1Word); break;
    case wire::kSetEBias: SendWord(1); SendWord(m_eBiasWord); break;
    case wire::kSelectAdc:
      // Eleven configuration words and the cycle count make 12.
      SendWord(12);
      for (std::int32_t w : m_adcConfig) SendWord(w);
      SendWord(m_cycleCountLow);
      break;
    case wire::kStirOn: case wire::kStirOff: SendWord(1); SendWord(m_stirLevel != 0 ? 1 : 0); break;
    case wire::kCellOnAtPotential: SendWord(2); SendWord(m_eBiasWord); SendWord(m_cmd36Word2); break;
    case wire::kStepFunction: {
      // Eight head words and four for each of three timers: 8 + 3 * 4 = 20. The divider takes two
      // of the four, low half first.
      SendWord(20);
      const std::int32_t head[] = {m_e1Word, m_step2Word, m_step3Word, m_step1Used, m_currentFlag,
                                   m_cycleCountLow, m_cycleCountHigh, m_stepWord8};
      for (std::int32_t w : head) SendWord(w);
      for (int k = 0; k < 3; ++k) {
        SendWord(m_stepTimerReload[k]);
        SendWord(m_stepTimerMode[k]);
        SendWord(m_stepTimerDivider[k] & 0xFFFF);
        SendWord((m_stepTimerDivider[k] >> 16) & 0xFFFF);
      }
      break;
    }
    case wire::kSetPotentialRange: SendWord(1); SendWord(m_potentialRange); break;
    case wire::kSetRotation: SendWord(1); SendWord(m_rotationWord); break;
    default: break;  // a bare code
  }
  if (m_port.Failed()) m_linkResult = 0;  // a byte that could not be written breaks the link
}

void CInstLink::CellOnCommand() {
  SendCommand(wire::kCellOn);
  WaitTicks(2);
}
void CInstLink::CellOffCommand() {
  SendCommand(wire::kCellOff);
  WaitTicks(2);
}
void CInstLink::PurgeOn() {
  SendCommand(wire::kPurgeOn);
  WaitTicks(2);
}
void CInstLink::PurgeOff() {
  SendCommand(wire::kPurgeOff);
  WaitTicks(2);
}
void CInstLink::StirOn() {
  SendCommand(wire::kStirOn);
  WaitTicks(2);
}
void CInstLink::StirOff() {
  SendCommand(wire::kStirOff);
  WaitTicks(2);
}
void CInstLink::DispenseDrop() {
  SendCommand(wire::kDispenseDrop);
  WaitTicks(2);
}

void CInstLink::RotationOn() {
  // The word is centred on 32768. With a calibration of 1, a rate of 1000 gives 3276.7 / 1.02564 +
  // 32768, cut to 35962. The calibration must not be zero.
  float r = g_rdeCalibration * 1.02564f;
  m_rotationWord = static_cast<std::int32_t>(static_cast<long double>(m_rotationRate) * 32767 / 10000 / r + 32768);
  g_rotationOn = 1;
  SendCommand(wire::kSetRotation);
  WaitTicks(2);
}

void CInstLink::RotationOff() {
  // The word for rate 0. m_rotationRate is left alone, so RotationOn can resume the same rate.
  m_rotationWord = 32768;
  g_rotationOn = 0;
  SendCommand(wire::kSetRotation);
  WaitTicks(2);
}

// Maps -10..10 to 1..65535 with 0 at 32768, cutting the fraction: 1.0 gives 36044. Nothing is
// clamped, so the caller keeps e within that span.
std::int32_t CInstLink::PotentialToDac(float e) const {
  return static_cast<std::int32_t>(static_cast<long double>(e) * 32767 / 10 + 32768);
}

void CInstLink::CellOnAtPotential() {
  m_eBiasWord = PotentialToDac(m_cellOnE);
  SendCommand(wire::kCellOnAtPotential);
  WaitTicks(2);
}

// The cell is switched off before the bias goes back to zero, so the bias change comes after the
// off command.
void CInstLink::CellOff() {
  SendCommand(wire::kCellOnAtPotentialOff);
  m_eBiasWord = PotentialToDac(0);
  SendCommand(wire::kSetEBias);
  WaitTicks(2);
}

void CInstLink::StopAndZero() {
  // A bare byte, written without a link check, a code or a count; the two zeroing commands after
  // it go the normal way.
  m_port.WriteByte(27);
  WaitTicks(2);
  m_e1Word = 32768;
  SendCommand(wire::kSetE1);
  WaitTicks(1);
  m_eBiasWord = PotentialToDac(0);
  SendCommand(wire::kSetEBias);
  WaitTicks(2);
}

float CInstLink::ReadSlowAdcDifference() {
  // The three readers share m_adcConfig, so words left by another reader are cleared first.
  for (std::int32_t& w : m_adcConfig) w = 0;
  m_adcConfig[0] = kSlowAdcMode;
  SendCommand(wire::kSelectAdc);
  if (m_linkResult != 1) return 0.0f;
  // 250000 counts are 0 V: 300000 gives 1 V and 500000 gives 5 V.
  auto volts = [](float v) { return (v - 250000) * 5 / 250000; };
  const float a = volts(m_port.ReadLE32());
  const float b = volts(m_port.ReadLE32());
  if (m_port.Failed()) m_linkResult = 0;
  // Zero is also a possible reading, so m_linkResult tells a failure from a true 0.
  return m_linkResult == 1 ? a - b : 0.0f;
}

float CInstLink::ReadSummedAdcDifference() {
  for (std::int32_t& w : m_adcConfig) w = 0;
  m_adcConfig[0] = kSummedAdcMode;
  // This goes out as the twelfth word of the command. RunStepFunction uses the same field but sets
  // it anew from m_cycles.
  m_cycleCountLow = kSummedAdcCount;
  SendCommand(wire::kSelectAdc);
  if (m_linkResult != 1) return 0.0f;
  // The sum is first made a mean: 3790848 / 3702 is 1024, which gives +5 V.
  auto volts = [](float v) { return -(v / kSummedAdcCount - 2048) * 10 / 2048; };
  const float a = volts(m_port.ReadLE32());
  const float b = volts(m_port.ReadLE32());
  if (m_port.Failed()) m_linkResult = 0;
  return m_linkResult == 1 ? a - b : 0.0f;
}

float CInstLink::ReadAdc24Volts() {
  for (std::int32_t& w : m_adcConfig) w = 0;
  m_adcConfig[0] = kAdc24Words[0], m_adcConfig[1] = kAdc24Words[1];
  SendCommand(wire::kSelectAdc);
  if (m_linkResult != 1) return 0.0f;
  const float v = m_port.ReadLE24();
  if (m_port.Failed()) {
    m_linkResult = 0;
    return 0.0f;
  }
  // A count of 0 gives 10 / 4 * 3.5 = 8.75 V, and mid-scale 8388608 gives 0.
  return -((v - 8388608) * 10 / 8388608) / 4 * 3.5f;
}

std::int32_t CInstLink::QueryAccessory() {
  SendCommand(wire::kQueryAccessory);
  if (m_linkResult != 1) return wire::kAccessoryLinkFailed;
  std::int32_t b = m_port.ReadByteTimeout(200);
  // An accessory byte of 255 cannot be told from silence. Other bytes move up by 2 to stay clear
  // of the two failure codes.
  if (b == 255) return wire::kAccessorySilent;
  return b + 2;
}

// Turns a duration into a mode, a reload value and, for long times, a repeat count, at 1e8 counts
// per unit of t. The reload is 65536 less the counts wanted. Modes 1 and 3 count twelve times
// slower; modes 0 and 1 leave m_timerDivider as it was. For example 0.001 is 100000 counts, so
// mode 1 with 65536 - 8333 = 57203.
void CInstLink::SetTimerWords(float t) {
  float x = t * 1e8f;
  long long c = static_cast<long long>(x);
  if (x < 65536) {
    m_timerMode = 0;
    m_timerReload = static_cast<std::int32_t>(65536 - c);
  } else if (x < 786432) {
    m_timerMode = 1;
    m_timerReload = static_cast<std::int32_t>(65536 - static_cast<long long>(x / 12));
  } else {
    // The + 1 keeps one pass below 65536 counts: 0.01 is 1000000 counts, so n is 16, a pass is
    // 62500 and the reload 3036.
    long long n = static_cast<long long>(x / 65536) + 1;
    if (n >= 65536) {
      n = static_cast<long long>(x / 12 / 65536) + 1;
      m_timerMode = 3;
      m_timerReload = static_cast<std::int32_t>(65536 - static_cast<long long>(x / 12) / n);
    } else {
      m_timerMode = 2;
      m_timerReload = static_cast<std::int32_t>(65536 - c / n);
    }
    m_timerDivider = static_cast<std::int32_t>(n);
  }
}

// Takes the first band whose limit holds the magnitude, limit included, stores its code and
// returns the scaled current with its sign: 2e-6 gives code 6 and 2.0. Above 0.3 the code is 0 and
// the current is halved. Nothing is sent here.
float CInstLink::PickSensitivity(float current) {
  float a = std::fabs(current);
  struct Band {
    double limit;
    int code;
    double factor;
  };
  static const Band kBands[] = {{3e-9, 9, 1e9}, {3e-8, 8, 1e8}, {3e-7, 7, 1e7}, {3e-6, 6, 1e6}, {3e-5, 5, 1e5},
                                {3e-4, 4, 1e4}, {3e-3, 3, 1e3}, {0.03, 2, 100}, {0.3, 1, 10}};
  for (const Band& b : kBands) {
    if (a <= static_cast<float>(b.limit)) {
      m_sensCode = b.code;
      return static_cast<float>(current * b.factor);
    }
  }
  m_sensCode = 0;
  return current / 2;
}

void CInstLink::RunStepFunction() {
  m_currentFlag = 0;
  float mx = std::fmax(m_e1, std::fmax(m_e2, m_e3));
  float mn = std::fmin(m_e1, std::fmin(m_e2, m_e3));
  double step;
  if (mx <= 3.2767f && mn >= -3.2767f) {
    m_potentialRange = 1;
    step = 0.0001f;
  } else {
    m_potentialRange = 0;
    step = 0.0002f;
  }
  SendCommand(wire::kSetPotentialRange);
  WaitTicks(1);
  // The coarse range ends at 6.5535, so the excess moves into the bias: a maximum of 8 gives an
  // offset of 1.4465, and the step words are computed from what remains.
  double o = 0;
  if (m_potentialRange == 0) {
    if (mx > 6.5535f) o = static_cast<double>(mx) - 6.5535;
    if (mn < -6.5535f) o = static_cast<double>(mn) + 6.5535;
  }
  auto word = [&](float e) {
    // The added 0.1 keeps a quotient just under a whole number from being cut one too low.
    return static_cast<std::int32_t>((static_cast<double>(e) - o) / step + 32768 + 0.1f);
  };
  m_e1Word = word(m_e1);
  m_step2Word = word(m_e2);
  m_step3Word = word(m_e3);
  float r = g_rdeCalibration * 1.02564f;
  m_eBiasWord = static_cast<std::int32_t>(o * 32767 / 10 / r + 32768);
  SendCommand(wire::kSetEBias);
  // A first step this short is skipped: the start word becomes that of step 2, and this must
  // happen before kSetE1 is sent.
  if (m_t1 < 9.9999e-05f) m_e1Word = m_step2Word;
  SendCommand(wire::kSetE1);
  WaitTicks(1);
  auto timerFor = [&](int k, float t) {
    // SetTimerWords may leave the divider untouched, so the slot's own value is loaded first;
    // otherwise the previous slot's would be stored here.
    m_timerDivider = m_stepTimerDivider[k];
    SetTimerWords(t);
    m_stepTimerMode[k] = m_timerMode;
    m_stepTimerReload[k] = m_timerReload;
    m_stepTimerDivider[k] = m_timerDivider;
  };
  if (m_t1 >= 9.9999e-05f) {
    m_step1Used = 1;
    timerFor(0, m_t1 - 3.5e-06f);
  } else {
    m_step1Used = 0;
  }
  timerFor(1, m_t2 - 3.5e-06f);
  timerFor(2, m_t3 - 3.5e-06f);
  long long n = static_cast<long long>(m_cycles);
  // 100000 cycles split into 34464 low and 1 high.
  m_cycleCountLow = static_cast<std::int32_t>(n % 65536);
  m_cycleCountHigh = static_cast<std::int32_t>(n >> 16);
  if (m_currentMode) {
    m_currentFlag = 1;
    const float q = 1.525879e-4f;
    // Here the levels are currents. The greater one, compared with sign, picks the sensitivity,
    // and the other is scaled by the same factor. With m_e2 = 1e-3 and m_e3 = -1e-3 the words are
    // 39321 and 26214.
    if (m_e3 < m_e2) {
      float c = PickSensitivity(-m_e2);
      m_step2Word = static_cast<std::int32_t>(32768 - static_cast<double>(c) / q + 0.1f);
      m_step3Word = static_cast<std::int32_t>(32768 - (static_cast<double>(c) / m_e2 * m_e3) / q + 0.1f);
    } else {
      float c = PickSensitivity(-m_e3);
      m_step3Word = static_cast<std::int32_t>(32768 - static_cast<double>(c) / q + 0.1f);
      m_step2Word = static_cast<std::int32_t>(32768 - (static_cast<double>(c) / m_e3 * m_e2) / q + 0.1f);
    }
  }
  SendCommand(wire::kStepFunction);
  WaitTicks(2);
}

void SendInstCommand(CSerialPort& port, std::int32_t model, std::uint32_t code, DocInstCommand& cmd) {
  port.m_model = model;
  cmd.linkResult = port.CheckLink();
  if (cmd.linkResult != 1) {
    cmd.linkResult = 0;
    return;
  }
  auto word = [&](std::int32_t v) {
    port.WriteByte(static_cast<std::uint8_t>(v & 0xFF));
    port.WriteByte(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  word(static_cast<std::int32_t>(code));
  bool reply = false, keep = false;
  switch (code) {
    case wire::kMultiplexerRelay: word(1); word(cmd.relay); reply = keep = true; break;
    case wire::kMultiplexerChannel: word(1); word(cmd.channelWord); reply = keep = true; break;
    case wire::kOutputLine: word(2); word(cmd.outputLine); word(cmd.outputValue); reply = true; break;
    case wire::kSetFan: word(1); word(0); break;
    default: break;
  }
  if (port.Failed()) {
    cmd.linkResult = 0;
    return;
  }
  // The reply is read for the output line too, though its value is dropped. cmd.reply keeps its
  // old value on failure, so linkResult has to be read first.
  if (reply) {
    std::int32_t b = port.ReadByte();  // bounded
    if (port.Failed()) {
      cmd.linkResult = 0;
      return;
    }
    if (keep) cmd.reply = b;
  }
}
