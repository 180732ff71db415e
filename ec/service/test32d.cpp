/*
 * Drives single hardware elements of the instrument over its serial link and reads back raw sums.
 * A setter stores its words in members, and SendTestCommand picks the members that belong to the
 * code, so the value must be stored before the send. Settings in volts are first turned into DAC
 * words, using the range and calibration factors current at that moment. The outcome is kept in
 * m_linkOk, which each send renews, while m_linkFaults only counts up here.
 */
#include "service/test32d.h"

#include <cmath>

#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/ui.h"

float g_ccCap = 1.0f;

// The low byte goes first, so 32768 is sent as 0x00, 0x80. Only 16 bits are kept, and a negative
// value goes out in two's complement.
void CTest32D::SendWord(std::int32_t value) {
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void CTest32D::SendByte(std::int32_t value) { m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF)); }

void CTest32D::SendTestCommand(std::int32_t code) {
  m_port.m_model = m_model;
  // Retried as the runner's commands are (the calibration check runs before every run); a check
  // that had to be made again counts as a fault of the link.
  m_linkOk = m_port.CheckLink();
  if (m_linkOk != 1) {
    ++m_linkFaults;
    platform::Sleep(200);
    m_linkOk = m_port.CheckLinkRetrying(CRun::kLinkRetries - 1, [](std::uint32_t ms) { platform::Sleep(ms); });
  }
  // With the link still down, not one byte of the command is sent; a caller learns of it only
  // through m_linkOk.
  if (m_linkOk != 1) {
    m_linkOk = 0;
    return;
  }
  SendWord(code);
  // Codes above 126 carry neither a count nor words from here.
  if (code > 126) return;
  // The count precedes the words, and an empty list still sends a count of 0. E1 at 0 V thus goes
  // out as the code, 1, 32768.
  auto words = [&](std::initializer_list<std::int32_t> w) {
    SendWord(static_cast<std::int32_t>(w.size()));
    for (std::int32_t v : w) SendWord(v);
  };
  switch (code) {
    case wire::kSetSensitivity: case wire::kGalvanostaticOn: words({m_sens1}); break;
    case wire::kCellOff: case wire::kCellOn: case wire::kGalvanostaticOff: case wire::kIdentify:
    case wire::kQueryAccessory: words({}); break;
    case wire::kSetE1: words({m_e1Word}); break;
    case wire::kSetEBias: words({m_eBiasWord}); break;
    case wire::kSetAuxDac: words({m_e2Word, 0}); break;
    case wire::kSetFilters: words({m_filters[0], m_filters[1], m_filters[2]}); break;
    case wire::kReadAdc: words({m_adcInput, m_sampleCount}); break;
    case wire::kSetGain: words({m_gains[0], m_gains[1], m_gains[2]}); break;
    case wire::kSetAdcRanges: words({m_adcRanges[0], m_adcRanges[1]}); break;
    case wire::kSelectAdc: words({m_adcInput}); break;
    case wire::kSetIBias: words({m_iBiasWord}); break;
    case wire::kSetIrComp: words({m_irWord}); break;
    case wire::kSetPotentialRange: words({m_e1Range}); break;
    case wire::kSetRotation: words({m_rdeWord}); break;
    case wire::kClosedLoop: words({m_controller[0], m_controller[1], m_controller[2], 0, 0}); break;
    case wire::kSetOpenCircuit: case wire::kSetEReadout: case wire::kSetGalvanostat: case wire::kSwitch94:
    case wire::kSetFourElectrode: words({m_switches[code - 91]}); break;
    case wire::kSineSetup: words({m_sine[0], m_sine[1], m_sine[2], m_sine[3], m_sine[4], m_sine[5], m_sine[6]}); break;
    case wire::kCcTest:
      // The 32-bit period count is split into two words, low half first.
      words({m_e1Word, m_timerReload, m_timerRange, static_cast<std::int32_t>(m_periodCount & 0xFFFF),
             static_cast<std::int32_t>(m_periodCount >> 16)});
      break;
    case wire::kStoreWrite: case wire::kStoreRead: words({m_address, m_byteCount}); break;
    case wire::kDacTrim: words({m_address, m_trimOp, m_trimValue}); break;
    case wire::kMonostable: words({}); break;
    case wire::kSetSensitivity2: words({m_sens2}); break;
    case wire::kSetGain2: words({m_gains2[0], m_gains2[1], m_gains2[2]}); break;
    case wire::kSetEGain: words({m_eGains[0], m_eGains[1], m_eGains[2]}); break;
    case wire::kSetFilters2: words({m_filters2[0], m_filters2[1]}); break;
    default: break;  // the code alone
  }
  if (m_port.Failed()) m_linkOk = 0, ++m_linkFaults;
}

// Bytes 0x34, 0x12 give 0x1234. A value is returned even when the link failed, so m_linkOk has to
// be tested before it is used.
std::uint32_t CTest32D::ReadWord() {
  std::uint32_t v = 0;
  for (int k = 0; k < 2; ++k) {
    m_lastBytes[k] = static_cast<std::uint8_t>(m_port.ReadByte());
    v |= static_cast<std::uint32_t>(m_lastBytes[k]) << (8 * k);
  }
  if (m_port.Failed()) m_linkOk = 0, ++m_linkFaults;
  return v;
}

std::uint32_t CTest32D::ReadDword() {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    m_lastBytes[k] = static_cast<std::uint8_t>(m_port.ReadByte());
    v |= static_cast<std::uint32_t>(m_lastBytes[k]) << (8 * k);
  }
  if (m_port.Failed()) m_linkOk = 0, ++m_linkFaults;
  return v;
}

std::string CTest32D::TestErrorText(std::int32_t code) {
  switch (code) {
    case kMsgLinkFailed: return "Link failed.";
    case kMsgInvalidModel: return "Not a valid model.";
    case kMsgAmpBooster: return "Turn off and disconnect Amp Booster before hardware test.";
    case kMsgInterfaceAdapter: return "Turn off and disconnect L/L Interface adapter before hardware test.";
    case kMsgNoClosedLoop: return "Closed loop controller does not exist.";
    // kMsgStoreFailed has no text of its own and ends here, which makes its box empty.
    default: return {};
  }
}

void CTest32D::ShowTestError(std::int32_t code) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(TestErrorText(code), "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

// ------------------------------------------------------------------ primitives

void CTest32D::SetSens1(std::int32_t code) {
  m_sens1 = code;
  SendTestCommand(wire::kSetSensitivity);
  platform::Sleep(18);
}

void CTest32D::SetSens2(std::int32_t code) {
  m_sens2 = code;
  SendTestCommand(wire::kSetSensitivity2);
  platform::Sleep(5);
}
void CTest32D::SetGains2(std::int32_t a, std::int32_t b, std::int32_t c) {
  m_gains2[0] = a, m_gains2[1] = b, m_gains2[2] = c;
  SendTestCommand(wire::kSetGain2);
  platform::Sleep(5);
}

void CTest32D::SetGains(std::int32_t a, std::int32_t b, std::int32_t c) {
  m_gains[0] = a, m_gains[1] = b, m_gains[2] = c;
  SendTestCommand(wire::kSetGain);
  platform::Sleep(5);
}

void CTest32D::SetE1Range(std::int32_t code) {
  m_e1Range = code;
  // While busy, only the member changes, yet E1ToDacWord converts by the new range at once.
  if (m_busy) return;
  SendTestCommand(wire::kSetPotentialRange);
  platform::Sleep(5);
}

std::int32_t CTest32D::E1ToDacWord(float volts) {
  // A first offset of zero is taken as calibration not yet loaded; the fine ranges need its
  // factors. m_checking stops a conversion made during the check from starting it again.
  if (g_adcOffset[0] == 0.0f && m_e1Range > 1 && !m_checking) CheckAdcCalibration();
  double step = 0.0001, clampTo = -1;
  switch (m_e1Range) {
    case 0: step = 0.0002; break;
    case 1: step = 0.0001; clampTo = 3.2767; break;
    case 2: case 3: case 4: case 5: {
      static const float kFull[4] = {0.65535f, 0.1f, 0.05f, 0.01f};
      // A fine range spans its nominal full scale times its own calibration factor, divided into
      // 32768 steps on either side of zero.
      float f = g_dacCal[m_e1Range - 1] * kFull[m_e1Range - 2];
      clampTo = f;
      step = static_cast<double>(f) / 32768;
      break;
    }
    default: break;
  }
  double v = volts;
  if (clampTo >= 0) v = std::fmax(-clampTo, std::fmin(clampTo, v));
  // Zero volts sits at 32768; 1 V gives 42768 in range 1 and 37768 in range 0. The cast drops the
  // fraction, so the tiny addition saves a quotient lying just under a whole number. Positive full
  // scale of a fine range reaches 65536 and is held to 65535 below.
  double w = v / step + 32768 + 0.00001;
  return static_cast<std::int32_t>(std::fmax(0.0, std::fmin(65535.0, w)));
}

std::int32_t CTest32D::AuxDacWord(float volts) const {
  float ref = g_rdeCalibration * 1.02564f;
  // With ref at 1, 10 V gives 65535, 5 V gives 49151 and -10 V gives 1.
  double w = static_cast<double>(volts) * 32767 / 10 / ref + 32768;
  return static_cast<std::int32_t>(std::fmax(0.0, std::fmin(65535.0, w)));
}

void CTest32D::SetE1(float volts) {
  // The word depends on m_e1Range, so the range must be set before the voltage; a later range
  // change doesn't recompute it.
  m_e1Word = E1ToDacWord(volts);
  SendTestCommand(wire::kSetE1);
  platform::Sleep(2);
}
void CTest32D::SetEBias(float volts) {
  m_eBiasWord = AuxDacWord(volts);
  SendTestCommand(wire::kSetEBias);
  platform::Sleep(2);
}
void CTest32D::SetE2(float volts) {
  m_e2Word = AuxDacWord(volts);
  SendTestCommand(wire::kSetAuxDac);
  platform::Sleep(2);
}
void CTest32D::SetIBias(float volts) {
  m_iBiasWord = AuxDacWord(volts);
  SendTestCommand(wire::kSetIBias);
  platform::Sleep(2);
}
void CTest32D::SetIrComp(float volts) {
  // This scale has no midpoint: 0 V is word 0, 5 V is 32767 and 10 V is 65535. Nothing is clamped,
  // so the caller keeps to 0-10 V.
  m_irWord = static_cast<std::int32_t>(volts * 65535 / 10);
  SendTestCommand(wire::kSetIrComp);
  platform::Sleep(2);
}

void CTest32D::SetAdcRanges(std::int32_t a, std::int32_t b) {
  m_adcRanges[0] = a, m_adcRanges[1] = b;
  SendTestCommand(wire::kSetAdcRanges);
  m_adcSpan1 = a ? 10.0f : 2.5f;
  m_adcSpan2 = b ? 10.0f : 2.5f;
  platform::Sleep(10);
}

void CTest32D::SetSwitch(std::int32_t code, std::int32_t value) {
  static const int kPause[5] = {3, 5, 5, 3, 3};
  // Both five-entry tables are indexed by code - 91, so other codes must stop here.
  if (code < 91 || code > 95) return;
  m_switches[code - 91] = value;
  SendTestCommand(code);
  platform::Sleep(static_cast<std::uint32_t>(kPause[code - 91]));
}

void CTest32D::ZeroDacs() {
  SetE1(0);
  // Every send goes through its own link check and retries; leaving after a failed first one
  // avoids four more rounds of waiting.
  if (m_linkOk != 1) return;
  SetEBias(0);
  SetE2(0);
  SetIBias(0);
  SetIrComp(0);
}

// Picks the finest timer range that holds the time, counted in 10 ns ticks. The reload is 65536
// less the ticks of one period: 0.0001 s is 10000 ticks, giving range 0 and reload 55536.
void CTest32D::SetCcTimer(float seconds) {
  float t = seconds * 1e8f;
  if (t < 65536.0f) {
    m_timerRange = 0;
    m_timerReload = static_cast<std::int32_t>(65536.0f - t);
    m_periodCount = 0;
    return;
  }
  // 786432 is 12 x 65536, the limit with ticks divided by 12. For 0.005 s, 500000 / 12 is about
  // 41667 and the reload 23869.
  if (t < 786432.0f) {
    m_timerRange = 1;
    m_timerReload = static_cast<std::int32_t>(65536.0f - t / 12);
    m_periodCount = 0;
    return;
  }
  // Longer times repeat a period n times. Adding 1 keeps each period within 65536 ticks, so the
  // reload can't go negative: 1 s gives n = 1526, 65530 ticks each and reload 6.
  std::uint32_t n = static_cast<std::uint32_t>(t / 65536) + 1;
  if (n < 65536) {
    m_timerRange = 2;
    m_periodCount = n;
    m_timerReload = static_cast<std::int32_t>(65536 - static_cast<std::uint32_t>(t) / n);
    return;
  }
  // From about 43 s the count would no longer fit 16 bits, so the ticks are divided by 12 as well;
  // 60 s gives n = 7630.
  m_timerRange = 3;
  float t12 = t / 12;
  n = static_cast<std::uint32_t>(t12 / 65536) + 1;
  m_periodCount = n;
  m_timerReload = static_cast<std::int32_t>(65536 - static_cast<std::uint32_t>(t12) / n);
}

std::uint32_t CTest32D::AdcSum(std::int32_t input) {
  m_sampleCount = 50000;
  m_adcInput = input;
  SendTestCommand(wire::kReadAdc);
  // Without a link no reply is awaited and the sum is 0. A failure during the read itself shows
  // only in m_linkOk.
  if (m_linkOk != 1) return 0;
  return ReadDword();
}
