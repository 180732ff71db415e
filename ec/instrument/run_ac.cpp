// The runner's sine-excitation services: the generator words, the sampling clock,
// the A.C. amplitude range, the lock-in read-back, the pick of a spectral line and
// the current range, filter, signal gain and D.C. bias by frequency. The
// arithmetic is in acsignal.cpp; these members send what it gives.
#include <algorithm>
#include <cmath>

#include "base/techmodes.h"
#include "base/techname.h"
#include "instrument/acsignal.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/ui.h"

float CRun::SetSineGenerator() {
  ac::SineWords w;
  const float produced = ac::SineGenerator(m_amplitude, m_freq, &w);
  // m_wSine holds the block as: divider, stage2, freqLow, freqHigh, amplitude, outputRange, stage2Word.
  m_wSine[0] = w.divider, m_wSine[1] = w.stage2, m_wSine[2] = w.freqLow, m_wSine[3] = w.freqHigh;
  m_wSine[4] = w.amplitude, m_wSine[5] = w.outputRange, m_wSine[6] = w.stage2Word;
  return produced;
}

void CRun::FindBestClockDivider(float frequency, std::int32_t firstDivider) {
  m_bestClockDivider = ac::BestClockDivider(frequency, firstDivider);
}

void CRun::SetAcAmplitudeRange(float amplitude) {
  const ac::AmplitudeRange r = ac::AcAmplitudeRange(amplitude, g_dacCal);
  m_wPotentialRange = r.range;
  m_voltsPerCount = r.voltsPerCount;
  SendCommand(wire::kSetPotentialRange);
}

namespace {

void ReadLockIn(CRun& r, platform::DrawContext* dc, std::uint32_t command, float periods, bool both) {
  // A measurement over no period has no mean: it is never asked for, and the run ends saying why
  // (the loop ends at its look at Ended(), as after a stop).
  if (!(periods >= 1) || r.m_wStartA < 1) {
    r.RaiseRunError(kRunErrorNoLockInPeriod);
    r.m_abortState = 1;
    return;
  }
  r.SendCommand(command);
  if (r.m_linkOk != 1) return;
  const float perQuarter = static_cast<float>(r.m_wStartA);
  float s[4], w[2];
  const double count = static_cast<double>(periods) * perQuarter;
  if (!r.ReadQuarterSums(dc, count, s, w)) return;
  float q[4];
  for (int k = 0; k < 4; ++k) {
    q[k] = ac::QuarterValue(s[k], periods, perQuarter, r.m_adcFullScale1);
    if (both) q[k] /= r.m_adcScale1;
  }
  const ac::Phasor p1 = ac::QuarterPhasor(q[0], q[1], q[2], q[3]);
  r.m_lockInReal1 = p1.re, r.m_lockInImag1 = p1.im;
  r.m_lockInDc1 = q[0] + q[1] + q[2] + q[3];
  r.m_lockInMax1 = (w[0] - 32768.0f) * r.m_adcFullScale1 / 32768.0f;
  r.m_lockInMin1 = (w[1] - 32768.0f) * r.m_adcFullScale1 / 32768.0f;
  if (!both) return;
  if (!r.ReadQuarterSums(dc, count, s, nullptr)) return;
  for (int k = 0; k < 4; ++k) q[k] = ac::QuarterValue(s[k], periods, perQuarter, r.m_adcFullScale2) / r.m_adcScale2;
  const ac::Phasor p2 = ac::QuarterPhasor(q[0], q[1], q[2], q[3]);
  r.m_lockInReal2 = p2.re, r.m_lockInImag2 = p2.im;
}

}  // namespace

void CRun::ReadLockInSums(platform::DrawContext* dc, std::uint32_t command, float periods) {
  ReadLockIn(*this, dc, command, periods, true);
}

void CRun::ReadLockInChannel1(platform::DrawContext* dc, std::uint32_t command, float periods) {
  ReadLockIn(*this, dc, command, periods, false);
}

bool CRun::PickMaxMagnitudeOf3(std::int32_t n) {
  return ac::PickMaxMagnitudeOf3(m_work[0], m_work[1], std::min(n, 16384), m_fftBin, &m_binReal, &m_binImag);
}

namespace {
void ApplyMap(CRun& r, const ac::SensitivityMap& m) {
  if (m.selectModule) {
    r.m_wExtRange1 = m.moduleSubRange;  // command 64: sub-range word first, then the range word
    r.m_wExtRange2 = m.moduleRange;
    r.SelectExternalRange();
  } else if (m.releaseModule) {
    r.ReleaseExternalRange();
  }
  r.m_sensScale = m.scale;
  r.m_wSens = m.range;
  r.m_wGain[0] = m.g1, r.m_wGain[1] = m.g2, r.m_wGain[2] = m.g3;
  r.m_wConfig = m.word;
}
}  // namespace

void CRun::MapSensitivityForFrequency(std::int32_t index, float frequency) {
  ApplyMap(*this, ac::MapSensitivity(index, frequency, m_accessory, SensitivityScale(index)));
}

void CRun::MapFtSensitivity(std::int32_t index, float frequency) {
  ApplyMap(*this, ac::MapFtSensitivity(index, frequency, m_accessory, SensitivityScale(index)));
}

void CRun::SetImpedanceSensitivity(std::int32_t index, float frequency) {
  MapSensitivityForFrequency(index, frequency);
  m_impSensApplied = index;
  SetMeasureConfig(m_wSens, m_wGain[0], m_wGain[1], m_wGain[2]);
  SetFilterForFrequency(frequency, m_wSens);
  SleepMs(10);
}

void CRun::SetFtSensitivity(std::int32_t index, float frequency) {
  MapFtSensitivity(index, frequency);
  m_impSensApplied = index;
  SetMeasureConfig(m_wSens, m_wGain[0], m_wGain[1], m_wGain[2]);
  SleepMs(20);
}

void CRun::SetCurrentRangeSwitched(std::int32_t range) {
  if (m_internalDummy) {
    SetSensitivity(range);
    return;
  }
  // The cell switched off while the range changes, then connected again.
  SetOpenCircuit(0);
  SleepMs(10);
  SetSensitivity(range);
  SetOpenCircuit(1);
  SleepMs(10);
}

void CRun::SetFilterForFrequency(float frequency, std::int32_t range) {
  const ac::FilterChoice c = ac::FilterForFrequency(frequency, range);
  SetRcFilter(c.code);
  if (!c.pumping) {
    SleepMs(static_cast<float>(c.waitMs));
    return;
  }
  // A long settling wait keeps the window alive and ends on a stop request (the
  // next read of the run then ends the run).
  const std::uint32_t start = platform::TickCount();
  while (!m_runControl.stopRequested && platform::TickCount() - start < c.waitMs) {
    WaitPumping(std::min<std::uint32_t>(50, c.waitMs - (platform::TickCount() - start)));
  }
}

float CRun::SetAcSignalGain(float e, float frequency, std::int32_t flag) {
  (void)flag;
  // Only A.C. impedance's FT mode reads the potential through the current channel's
  // path; every other sine technique reads it on channel 2, whose gain the callers
  // divide out.
  const std::int32_t mode = m_technique == kTechImp ? m_impMode : kImpModeSingleFreq;
  const ac::SignalGain g = ac::AcSignalGain(m_amplitude, frequency, mode);
  if (mode == kImpModeFt) {
    SetIBias(e);
    SetGains(0, g.a, g.b);
  } else if (mode == kImpModeSingleFreq || mode == kImpModeGalvanostatic) {
    SetE2Raw(e);
    SetEGains(0, g.a, g.b);
  }
  return g.factor;
}

namespace {
// Channel 1's D.C. level in volts over a mains period (1/60 s) or 0.2 s; NaN when
// the reading did not come.
float DcLevel(CRun& r) {
  const float period = r.m_lineFrequency == 60 ? 1.0f / 60.0f : 0.2f;
  r.m_adcInput = 0;
  r.m_adcCount = std::max(1, static_cast<std::int32_t>(period / r.m_baseSamplePeriod));
  r.SendCommand(wire::kReadAdc);
  if (r.m_linkOk != 1) return NAN;
  const float sum = r.m_port.ReadLE32();
  if (r.ReplyFailed()) return NAN;
  return ((sum / static_cast<float>(r.m_adcCount) - 32768.0f) * r.m_adcFullScale1 / 32768.0f - r.m_adcOffset1) /
         r.m_adcScale1;
}
}  // namespace

float CRun::CompensateDcBias() {
  m_dcBiasOverload = 0;
  if (!m_dcBiasOn) return 0;
  float v = DcLevel(*this);
  if (std::isnan(v)) return m_iBias;
  if (v > -0.5f && v < 0.5f) return m_iBias;
  if ((v < 0 && m_iBias == 10.0f) || (v > 0 && m_iBias == -10.0f)) return m_iBias;
  SetIBias(0);
  SetMeasureConfig(m_wSens, 0, 0, 0);
  SleepMs(10);
  v = DcLevel(*this);
  if (std::isnan(v)) return m_iBias;
  if (std::fabs(v) > 9.9f) {
    m_dcBiasOverload = 1;
    return m_iBias;
  }
  m_iBias = std::clamp(-v, -10.0f, 10.0f);
  SetIBias(m_iBias);
  SetMeasureConfig(m_wSens, m_wGain[0], m_wGain[1], m_wGain[2]);
  SleepMs(10);
  return m_iBias;
}

// ------------------------------------------------------------------ waveform tables

std::int32_t CRun::SineTableHeld(std::int32_t check) {
  SendCommand(wire::kAcWaveform);
  if (m_linkOk != 1) return -1;
  const float reply = m_port.ReadLE16();
  if (ReplyFailed()) return -1;
  return static_cast<std::int32_t>(reply + 0.1f) == check ? 1 : 0;
}

std::int32_t CRun::SendTable(std::int32_t count, std::int32_t address,
                             const std::function<std::int32_t(std::int32_t)>& word) {
  m_wStartA = count, m_wStartB = address;
  SendCommand(wire::kAcSetup);
  if (m_linkOk != 1) return -1;
  for (std::int32_t j = 0; j < count && !m_port.Failed(); ++j) SendWord(word(j));
  // The instrument acknowledges once it has read the table: the wait for that counts silence from
  // when the table has left the port (seconds of line at 19200 baud, the window kept alive
  // meanwhile), not from when the kernel took it. An answer that comes sooner is taken at once.
  for (std::uint32_t ms;
       !m_port.Failed() && (ms = CSerialPort::UnsentMs()) > 0 && platform::ThePort().QueuedBytes() == 0;)
    WaitPumping(std::min<std::uint32_t>(ms, 20));
  CSerialPort::Drain();
  const std::int32_t ack = m_port.ReadByte();
  if (ReplyFailed()) return -1;
  return ack == wire::kTableAck ? 0 : -2;
}

std::int32_t CRun::LoadSineTable(platform::DrawContext* dc, std::int32_t length, float peak, std::int32_t tailWords,
                                 std::int32_t tailAddress) {
  const std::int32_t held = SineTableHeld(m_wAc3);
  if (held < 0) return -1;
  if (held == 1) return 0;
  SetFullClientMapping(dc);
  WriteStatus(dc, m_statusY1 + 100, "Transmitting...  ");
  for (int k = 0; k < 600; ++k) PumpMessages();
  std::int32_t result = SendTable(length + 100, 0, [&](std::int32_t j) { return SineTableWord(j, length, peak); });
  if (result == 0 && tailWords > 0) result = SendTable(tailWords, tailAddress, [](std::int32_t) { return 32768; });
  WriteStatus(dc, m_statusY1 + 100, std::string(56, ' '));
  return result;
}
