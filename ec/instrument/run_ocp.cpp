// The open-circuit potential reading and the ADC calibration check.
#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/ui.h"

platform::Hook<void(CRun&)> CRun::s_checkAdcCalibration{"CRun::s_checkAdcCalibration"};

void CRun::CheckAdcCalibration() {
  if (s_checkAdcCalibration) s_checkAdcCalibration(*this);
}

double CRun::ReadOcp() {
  m_port.m_model = m_model;
  SetMeasureConfig(3, 0, 0, 0);
  if (m_linkOk != 1) return 0.0;
  SleepMs(10);
  CheckAdcCalibration();
  if (m_linkOk != 1) return 0.0;
  SetIBias(0);
  SleepMs(10);
  SetFilters(3, 0, 3);
  m_accessory = QueryAccessory();
  platform::host().SetWaitCursor(true);
  SetGalvanostat(0);
  SetOpenCircuit(1);
  SetEReadout(1);
  SleepMs(100);
  m_adcCount = static_cast<std::int32_t>(static_cast<double>(0.1f) / m_baseSamplePeriod);
  SendCommand(wire::kPotentialReadBegin);
  m_adcInput = m_accessory == wire::kAccessoryBooster ? 0 : 9;
  SendCommand(wire::kReadAdc);
  float raw = 0;
  bool ok = m_linkOk == 1;
  if (ok) {
    raw = m_port.ReadLE32();
    ok = !m_port.Failed();
  }
  float e = static_cast<float>((raw / static_cast<double>(m_adcCount) - 32768) * m_adcFullScale1 / 32768 - g_adcOffset[0]);
  e = static_cast<float>(static_cast<double>(e) / g_adcScale[0]);
  SetEReadout(0);
  SetOpenCircuit(0);
  SendCommand(wire::kPotentialReadEnd);
  SleepMs(1);
  platform::host().SetWaitCursor(false);
  // A reading that did not arrive is reported by the link result, never as 0 V.
  if (!ok) {
    FailLinkAsNoted("no reading of the open circuit potential");
    return 0.0;
  }
  // The potential input reads the cell's potential negated.
  return -static_cast<double>(e);
}
