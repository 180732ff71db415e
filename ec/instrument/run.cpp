#include "instrument/run.h"

#include <algorithm>
#include <cmath>

#include "base/techname.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

std::int32_t g_rotationOn = 0;
float g_rdeCalibration = 1.0f;
float g_dacCal[8] = {1, 1, 1, 1, 1, 1, 1, 1};
float g_adcOffset[4] = {0, 0, 0, 0};
float g_adcScale[4] = {1, 1, 1, 1};
std::int32_t g_secmRunFlag = 0;

namespace {
std::int32_t Low16(long long v) { return static_cast<std::int32_t>(v & 0xFFFF); }
std::int32_t High16(long long v) { return static_cast<std::int32_t>((v >> 16) & 0xFFFF); }
// Filter codes 4 and 8 need hardware that only the impedance techniques use.
std::int32_t MapFilter(std::int32_t c) { return c == 4 ? 3 : c == 8 ? 7 : c; }
bool IsImpedance(std::int32_t technique) {
  return technique == kTechImp || technique == kTechImpt || technique == kTechImpe;
}
}  // namespace


// ------------------------------------------------------------------ waits

void CRun::PumpMessages() { platform::PumpMessages(); }

void CRun::WaitPumping(std::uint32_t ms) {
  PumpMessages();
  platform::Sleep(ms);
  PumpMessages();
}

void CRun::SleepMs(float ms) {
  if (ms >= 1) platform::Sleep(static_cast<std::uint32_t>(ms));
}

// ------------------------------------------------------------------ packets

void CRun::SendWord(std::int32_t value) {
  if (m_port.Failed()) return;  // the rest of a broken packet is not sprayed onto the line
  m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void CRun::SendWords(const std::int32_t* words, int n) {
  for (int i = 0; i < n; ++i) SendWord(words[i]);
}

void CRun::SendCommonStartBlock(bool countWord) {
  if (countWord) SendWord(37);
  const std::int32_t head[] = {m_wE1,         m_wEBias,     m_wEBiasFrac, m_wIncrLo,   m_wIncrHi,
                               m_wEHigh,      m_wELow,      m_wSens,      m_wGain[0],  m_wTimerReload,
                               m_wTimerMode,  Low16(m_wTimerDivider), High16(m_wTimerDivider),
                               m_wStart13,    m_wStart14,   Low16(m_wPointsTotal), High16(m_wPointsTotal),
                               m_wStartA,     m_wStartB,    m_wDataMode,  m_wStartC,   m_avgCount,
                               m_avgShift,    m_wCellAfterRun,
                               static_cast<std::int32_t>(m_segments + 0.001),
                               static_cast<std::int32_t>(m_initPolarity), m_techVariant, m_wStartD};
  SendWords(head, static_cast<int>(sizeof head / sizeof head[0]));
  SendWords(m_wStartTail, 8);
  SendWord(0);
}

void CRun::SendCommand(std::uint32_t code) {
  m_port.m_model = m_model;
  m_linkOk = m_port.CheckLinkRetrying(kLinkRetries, [this](std::uint32_t ms) { WaitPumping(ms); });
  if (m_linkOk != 1) {
    m_linkOk = 0;
    return;
  }
  SendWord(static_cast<std::int32_t>(code));
  auto count = [&](int n) { SendWord(n); };
  auto timerRow = [&](int i) {
    SendWord(m_wStepTable[i]);
    SendWord(m_wStepTable[12 + i]);
    SendWord(Low16(m_wStepTable[24 + i]));
    SendWord(High16(m_wStepTable[24 + i]));
  };
  auto timer = [&] {
    SendWord(m_wTimerReload);
    SendWord(m_wTimerMode);
    SendWord(Low16(m_wTimerDivider));
    SendWord(High16(m_wTimerDivider));
  };
  auto sineBlock = [&] {
    const std::int32_t w[] = {m_wSine[6], m_wSine[1], m_wSine[0], m_wSine[2], m_wSine[3], m_wSine[4], m_wSine[5]};
    SendWords(w, 7);
  };
  switch (code) {
    // Count 0.
    case wire::kCellOff: case wire::kCellOn: case wire::kPurgeOn: case wire::kPurgeOff: case wire::kDispenseDrop:
    case wire::kStabilizerOn: case wire::kStabilizerOff: case wire::kGalvanostaticOff: case wire::kPotentialReadEnd:
    case wire::kPotentialReadBegin: case wire::kReserved49:
    case wire::kHmvSetup: case wire::kIdentify: case wire::kQueryAccessory: case wire::kReleaseExtRange:
    case wire::kAcWaveform: case wire::kReserved97: case wire::kArmTrigger: case wire::kReserved102:
    case wire::kProbeRunEnd:
      count(0);
      break;
    case wire::kSetSensitivity: count(1); SendWord(m_wSens); break;
    case wire::kSetE1: count(1); SendWord(m_wE1); break;
    case wire::kSetEBias: count(1); SendWord(m_wEBias); break;
    case wire::kSetAuxDac: count(2); SendWord(m_wE2); SendWord(m_wE2Mode); break;
    case wire::kSetFilters: count(3); SendWord(m_wEFilter); SendWord(m_wRcFilter); SendWord(m_wSignalFilter); break;
    case wire::kReadAdc: count(2); SendWord(m_adcInput); SendWord(m_adcCount); break;
    case wire::kSetGain: count(3); SendWords(m_wGain, 3); break;
    case wire::kSetAdcRanges: count(2); SendWord(m_wAdcRange1); SendWord(m_wAdcRange2); break;
    case wire::kSelectAdc: count(1); SendWord(m_adcInput); break;
    case wire::kSetIBias: count(1); SendWord(m_wIBias); break;
    case wire::kCheckElectrode: count(1); SendWord(m_avgCount); break;
    case wire::kSweepSetup:
      count(5);
      SendWord(m_wE1); SendWord(m_wCmd14); SendWord(m_wStartA); SendWord(m_wStartB);
      SendWord(static_cast<std::int32_t>(m_initPolarity));
      break;
    case wire::kSetAdcCount: count(1); SendWord(m_adcCount); break;
    case wire::kAcSetup: count(3); SendWord(m_wStartA); SendWord(m_wStartB); SendWord(m_wAc3); break;
    case wire::kStartLvdt:
      count(10);
      SendWord(m_wSine[6]); SendWord(m_wTimerReload); SendWord(m_wTimerMode);
      SendWord(Low16(m_wTimerDivider)); SendWord(High16(m_wTimerDivider)); SendWord(m_avgCount);
      SendWord(m_wSineCycles); SendWord(m_wPointsTotal); SendWord(m_wStartTail[0]); SendWord(m_wStartTail[1]);
      break;
    case wire::kStirOn: case wire::kStirOff: count(1); SendWord(m_stirLineActiveHigh != 0 ? 1 : 0); break;
    case wire::kGalvanostaticOn: count(1); SendWord(m_wSens); break;
    case wire::kSetWeProtect: count(1); SendWord(m_wWeProtect); break;
    case wire::kSetIrCompOn: count(1); SendWord(m_irCompOn); break;
    case wire::kStartSineReserved53:
      count(17);
      sineBlock();
      SendWord(m_wPointsTotal); SendWord(m_wStartA); SendWord(m_wSineCycles); SendWord(m_avgCount);
      SendWord(m_avgShift); timer(); SendWord(m_wCmd53);
      break;
    case wire::kStartLockIn: case wire::kStartGalvanoLockIn: case wire::kStartGalvanoLockIn2:
      count(10);
      SendWord(m_wPointsTotal); SendWord(m_wStartA); SendWord(m_wSineCycles); SendWord(m_avgCount);
      SendWord(m_avgShift); timer(); SendWord(m_wStart13);
      break;
    case wire::kSetIrComp: count(1); SendWord(m_wIrComp); break;
    case wire::kReserved60: count(4); SendWords(m_wCmd60, 4); break;
    case wire::kSelectExtRange: count(2); SendWord(m_wExtRange1); SendWord(m_wExtRange2); break;
    case wire::kStartSwg:
      count(9);
      SendWord(m_wEHigh); SendWord(m_wELow); SendWord(m_wStartC); SendWord(m_avgCount); SendWord(m_avgShift);
      timer();
      break;
    case wire::kSetPotentialRange: count(1); SendWord(m_wPotentialRange); break;
    case wire::kSetDataMode: count(1); SendWord(m_wDataMode); break;
    case wire::kProbeCommand: count(8); SendWords(m_wCmd78, 7); SendWord(0); break;
    case wire::kConstImpedanceScan: count(1); SendWord(m_wSine[4]); break;
    case wire::kSetRotation: count(1); SendWord(m_wRotation); break;
    case wire::kSwitch86: count(1); SendWord(m_wSwitch86); break;
    case wire::kSwitch87: count(1); SendWord(m_wSwitch87); break;
    case wire::kProbeAdc: count(2); SendWord(m_adcCount); SendWord(m_motorCmd); break;
    case wire::kClosedLoop:
      count(5);
      SendWord(m_closedLoopWord1); SendWord(m_closedLoopWord2); SendWords(m_wClosedLoop, 3);
      break;
    case wire::kSetOpenCircuit: count(1); SendWord(m_wOpenCircuit); break;
    case wire::kSetEReadout: count(1); SendWord(m_wEReadout); break;
    case wire::kSetGalvanostat: count(1); SendWord(m_wGalvanostat); break;
    case wire::kSwitch94: count(1); SendWord(m_wSwitch94); break;
    case wire::kSetFourElectrode: count(1); SendWord(m_wFourElectrode); break;
    case wire::kReserved96: count(1); SendWord(m_avgCount); break;
    case wire::kSineSetup: count(7); sineBlock(); break;
    case wire::kStartSineRecord:
      count(17);
      sineBlock();
      SendWord(m_wPointsTotal); SendWord(m_wCmd53); SendWords(m_wSine99, 3); SendWord(m_wDataMode);
      SendWord(m_wSineCycles); SendWord(m_wStartTail[1]); SendWord(m_wTimerReload); SendWord(m_wTimerMode);
      break;
    case wire::kStartImpedancePair:
      count(17);
      sineBlock();
      SendWord(m_wPointsTotal); SendWord(m_wDataMode); SendWord(m_wSineCycles); timer();
      SendWord(m_avgCount); SendWord(m_avgShift); SendWord(m_wCmd53);
      break;
    case wire::kCcTest: count(1); SendWord(m_wE1); break;
    case wire::kStoreWrite: case wire::kStoreRead: count(2); SendWord(m_wDataMode); SendWord(m_calibAxisWord); break;
    case wire::kSetEFilter: count(1); SendWord(m_wEFilter); break;
    case wire::kSetRcFilter: count(1); SendWord(m_wRcFilter); break;
    case wire::kSetSignalFilter: count(1); SendWord(m_wSignalFilter); break;
    case wire::kSetConfig: count(1); SendWord(m_wConfig); break;
    case wire::kSetSensitivity2: count(1); SendWord(m_wSens2); break;
    case wire::kSetGain2: count(3); SendWords(m_wGain2, 3); break;
    case wire::kSetEGain: count(3); SendWords(m_wEGain, 3); break;
    case wire::kSetFilters2: count(2); SendWord(m_wRcFilter2); SendWord(m_wSignalFilter2); break;
    case wire::kStageMove: case wire::kStageMoveTo: count(6); SendWord(m_motorCmd); SendWords(m_wStageMove, 5); break;
    case wire::kStageMoveTimed:
      count(9);
      SendWord(m_motorCmd); timer();
      SendWord(m_wStageMove[0]); SendWord(m_wStageMove[1]); SendWord(m_wStageMove[2]); SendWord(m_wStageMove[4]);
      break;
    case wire::kStagePosition: count(1); SendWord(m_motorCmd); break;
    case wire::kSetFan: count(1); SendWord(m_wFan); break;
    // The technique start blocks.
    case wire::kStartSweep: case wire::kStartReserved15: case wire::kStartStep: case wire::kStartCharge: case wire::kStartStaircase:
    case wire::kStartFtAcv: case wire::kStartSquareWave: case wire::kStartAcv: case wire::kStartAmperometric:
    case wire::kStartElectrolysis: case wire::kStartPotentiometric:
    case wire::kStartReserved29: case wire::kStartNoise: case wire::kStartHmv: case wire::kStartFtProbe: case wire::kStartFtQuarter:
    case wire::kStartFtWaveform: case wire::kStartReserved61: case wire::kStartCurrentRamp:
      SendCommonStartBlock(true);
      break;
    case wire::kStartPulse: {
      count(37);
      const std::int32_t head[] = {m_wE1, m_wEBias, m_wIncrLo, m_wIncrHi, m_wEHigh, m_wELow, m_wSens, m_wGain[0]};
      SendWords(head, 8);
      timerRow(0);
      timerRow(1);
      const std::int32_t tail[] = {m_wPointsTotal, m_wStartA, m_wStartB, m_wDataMode, m_wStartC, m_avgCount,
                                   m_avgShift, m_wCellAfterRun, static_cast<std::int32_t>(m_segments),
                                   static_cast<std::int32_t>(m_initPolarity), m_techVariant, m_wStartD};
      SendWords(tail, 12);
      SendWords(m_wStartTail, 8);
      SendWord(0);
      break;
    }
    case wire::kStartDpa: case wire::kStartDdpa: case wire::kStartTpa: {
      count(56);
      SendWord(m_wEHigh); SendWord(m_wELow); SendWords(m_wPulse1, 4); SendWord(m_wDataMode); SendWord(m_wStartC);
      SendWord(m_techVariant != 0 ? 1 : 0);
      for (int i = 0; i < 6; ++i) timerRow(i);
      SendWords(m_wPulseTable, 12);
      SendWord(m_wCellAfterRun); SendWord(m_wStartD); SendWords(m_wStartTail, 8); SendWord(0);
      break;
    }
    case wire::kStartDnpv: {
      count(37);
      SendWord(m_wEHigh); SendWord(m_wELow); SendWord(m_wPulse1[0]); SendWord(m_wIncrLo); SendWord(m_wIncrHi);
      SendWord(m_wDataMode); SendWord(m_wStartC); SendWord(m_techVariant);
      for (int i = 0; i < 4; ++i) timerRow(i);
      SendWord(m_avgCount); SendWord(m_avgShift); SendWord(m_wCellAfterRun); SendWord(m_wStartD);
      SendWords(m_wStartTail, 8); SendWord(0);
      break;
    }
    case wire::kStartApproach: {
      count(25);
      SendWord(m_wDataMode); SendWord(m_wStartC); SendWord(m_wEHigh); SendWord(m_wELow);
      for (int i = 0; i < 3; ++i) timerRow(i);
      SendWord(g_secmRunFlag); SendWord(m_avgCount); SendWord(m_motorCmd); SendWords(m_wStageMove, 5); SendWord(0);
      break;
    }
    case wire::kStartProbeScan: {
      count(43);
      SendWord(m_wDataMode); SendWord(m_wStartC); SendWord(m_wEHigh); SendWord(m_wELow);
      for (int i = 0; i < 3; ++i) timerRow(i);
      SendWord(m_wPointsTotal); SendWord(m_wStage1); SendWord(m_wStage2); SendWord(m_wIncrLo); SendWord(m_wIncrHi);
      SendWords(m_wStage3, 2); SendWord(m_wCellAfterRun); SendWord(m_wStartTail[0]); SendWord(g_secmRunFlag);
      SendWord(m_avgCount); timer(); SendWord(m_motorCmd); SendWords(m_wStageMove, 5); SendWord(m_cmd76Word);
      SendWord(m_wSens); SendWord(m_wSens2); SendWord(m_sensSaved); SendWord(m_sens2Saved);
      SendWord(0);
      break;
    }
    case wire::kStartConditioning: {
      count(30);
      SendWord(m_wEHigh); SendWord(m_wELow); SendWord(m_wPulse1[1]); SendWord(m_wPulse1[2]); SendWord(m_wDataMode);
      timerRow(0);
      timerRow(1);
      SendWord(m_wPointsTotal); SendWord(m_wStage1); SendWord(m_wStage2); SendWord(m_wIncrLo); SendWord(m_wIncrHi);
      SendWords(m_wStage3, 2); SendWord(m_wCellAfterRun); SendWord(m_wStartTail[0]); SendWord(m_wStartTail[1]);
      SendWord(g_secmRunFlag); SendWord(m_motorCmd); SendWords(m_wStageMove, 5);
      break;
    }
    case wire::kStartSweepStep: case wire::kStartMultiStep: case wire::kStartIpad: case wire::kStartMultiCurrent: {
      count(152);
      for (int i = 0; i < 12; ++i) timerRow(i);
      SendWords(m_wStepTable + 60, 66);
      SendCommonStartBlock(true);
      break;
    }
    default:
      break;  // a bare code: nothing follows
  }
  if (m_port.Failed()) m_linkOk = 0;  // a byte that could not be written breaks the link
}

// ------------------------------------------------------------------ waiting readers

void CRun::StopPath() {
  m_port.WriteByte(27);
  WaitPumping(100);
  m_port.WriteByte(27);
  WaitPumping(100);
  m_abortState = 1;
}

std::int32_t CRun::WaitOneByte(platform::DrawContext* dc, std::uint32_t* silentSince) {
  UpdateWhileWaiting(dc);
  PumpMessages();
  if (m_runControl.stopRequested) {
    StopPath();
    return -2;
  }
  std::int32_t b = m_port.ReadByteNoWait();
  if (b >= 0) return b;
  const std::uint32_t limit =
      std::max<std::uint32_t>(m_replyTimeoutMs, static_cast<std::uint32_t>(platform::SerialPort::MinimumWaitMs()));
  if (m_port.Failed() || platform::TickCount() - *silentSince >= limit) {
    // A silent or vanished instrument ends the exchange as a failed link.
    platform::SerialPort& port = platform::ThePort();
    if (port.Failed()) NoteLinkFault("the port failed (" + port.LastError() + ")", 0, 0);
    else if (!m_port.Failed())
      NoteLinkFault("no byte of the instrument's data", limit, platform::TickCount() - *silentSince);
    m_linkOk = 0;
    g_linkOk = 0;
    m_abortState = 1;
    return -2;
  }
  platform::Sleep(1);
  return -1;
}

std::int32_t CRun::ReadValueWait1(platform::DrawContext* dc) {
  std::uint32_t since = platform::TickCount();
  for (;;) {
    std::int32_t b = WaitOneByte(dc, &since);
    if (b == -2) return 0;
    if (b >= 0) return b;
  }
}

float CRun::ReadValueWait2(platform::DrawContext* dc) {
  std::uint32_t since = platform::TickCount();
  std::int32_t b0;
  while ((b0 = WaitOneByte(dc, &since)) == -1) {
  }
  if (b0 == -2) return 0.0f;
  std::int32_t b1 = m_port.ReadByte();
  if (m_port.Failed()) {
    m_linkOk = 0;
    m_abortState = 1;
    m_dataCut = 1;
    return 0.0f;
  }
  return static_cast<float>(b0 + 256 * b1);
}

float CRun::ReadValueWait3(platform::DrawContext* dc) {
  std::uint32_t since = platform::TickCount();
  std::int32_t b0;
  while ((b0 = WaitOneByte(dc, &since)) == -1) {
  }
  if (b0 == -2) return 0.0f;
  float rest = m_port.ReadLE16();
  if (m_port.Failed()) {
    m_linkOk = 0;
    m_abortState = 1;
    m_dataCut = 1;
    return 0.0f;
  }
  return static_cast<float>(static_cast<long double>(b0) + 256.0L * rest);
}

// n little-endian bytes, each waited for while the window stays alive; 0 when the wait failed.
float CRun::ReadValueWaitBytes(platform::DrawContext* dc, int n) {
  float v = 0;
  float scale = 1;
  for (int i = 0; i < n; ++i) {
    std::uint32_t since = platform::TickCount();
    std::int32_t b;
    while ((b = WaitOneByte(dc, &since)) == -1) {
    }
    if (b == -2) {
      if (i > 0 && m_linkOk == 0) m_dataCut = 1;  // a value that came in part
      return 0.0f;
    }
    v += static_cast<float>(b) * scale;
    scale *= 256;
  }
  return v;
}

float CRun::ReadValueWait4(platform::DrawContext* dc) { return ReadValueWaitBytes(dc, 4); }

float CRun::MeanReading(double sum, double count) {
  if (m_abortState) return 0.0f;  // the reading was cut short: nothing to judge
  if (!(count > 0)) return 0.0f;
  const double mean = sum / count;
  // The sums come in single precision and some loops divide by a rounded count: a reading
  // at either end of the range may come out a little beyond it. A garbled word lies far beyond.
  constexpr double kMargin = 0.01 * 65536.0;
  if (mean >= -kMargin && mean <= 65535.0 + kMargin) return static_cast<float>(mean);
  NoteLinkFault(platform::Format("a reading outside the converter's range (mean %.0f of 0-65535: bytes lost or garbled)", mean),
                0, 0);
  m_dataCut = 1;
  m_linkOk = 0;
  g_linkOk = 0;
  m_abortState = 1;
  return 0.0f;
}

float CRun::ReadValueWait5(platform::DrawContext* dc) { return ReadValueWaitBytes(dc, 5); }

void CRun::UpdateWhileWaiting(platform::DrawContext* dc) {
  if (!dc) return;
  platform::Mapping map = dc->GetMapping();
  map.viewportOrg = {0, m_clientHeight};
  map.viewportExt = {m_clientWidth, -m_clientHeight};
  dc->SetMapping(map);
  const int t = m_technique;
  bool timed = (t >= kTechCv && t <= kTechIt) || t == kTechImp || (t == kTechCp && m_priority != 0) ||
               (t >= kTechImpt && t <= kTechDnpv) || t == kTechOcpt || t == kTechSsf || t == kTechStep ||
               (t >= kTechSstep && t <= kTechIpad) || t == kTechEcn || (t >= kTechLvdt && t <= kTechZccc);
  if (timed) {
    m_lastRemainTick = static_cast<std::int32_t>(platform::TickCount());
    float remaining = m_expectedDuration - static_cast<float>(m_lastRemainTick - m_startTick) / 1000.0f;
    if (remaining <= m_lastRemaining - 0.1f) {
      m_lastRemaining = remaining;
      m_statusText = platform::Format("%.1fs remaining     ", remaining);
      dc->TextOut(7500, m_statusTopY, m_statusText);
    }
  }
  if (t == kTechBe && m_runControl.plotToggleRequested && m_iNN > 2) ToggleAbsoluteCurrentPlot(dc);
  if (t == kTechImp && m_runControl.plotToggleRequested && m_impedancePlotReady) ToggleImpedancePlot(dc);
  if (RedrawDue()) {
    NoteRedraw();
    if (t == kTechSecm || t == kTechSpc) DrawSecmImageFrame(dc);
    else
      DrawRunFrame(dc);
  }
}

// ------------------------------------------------------------------ switch words

void CRun::SetOpenCircuit(std::uint32_t on) {
  m_wOpenCircuit = static_cast<std::int32_t>(on);
  SendCommand(wire::kSetOpenCircuit);
  SleepMs(3);
}
void CRun::SetEReadout(std::uint32_t on) {
  m_wEReadout = static_cast<std::int32_t>(on);
  SendCommand(wire::kSetEReadout);
  SleepMs(3);
}
void CRun::SetGalvanostat(std::uint32_t on) {
  m_wGalvanostat = static_cast<std::int32_t>(on);
  SendCommand(wire::kSetGalvanostat);
  SleepMs(3);
}
void CRun::SetSwitch94(std::uint32_t on) {
  m_wSwitch94 = static_cast<std::int32_t>(on);
  SendCommand(wire::kSwitch94);
  SleepMs(3);
}
void CRun::SetFourElectrode(std::uint32_t on) {
  m_wFourElectrode = static_cast<std::int32_t>(on);
  SendCommand(wire::kSetFourElectrode);
  SleepMs(3);
}
void CRun::SetSwitch86(std::uint32_t on) {
  m_wSwitch86 = static_cast<std::int32_t>(on);
  SendCommand(wire::kSwitch86);
  SleepMs(3);
}
void CRun::SetSwitch87(std::uint32_t on) {
  m_wSwitch87 = static_cast<std::int32_t>(on);
  SendCommand(wire::kSwitch87);
  SleepMs(3);
}

void CRun::SetPotentialRange(std::uint32_t range) {
  m_wPotentialRange = static_cast<std::int32_t>(range);
  SendCommand(wire::kSetPotentialRange);
  SleepMs(5);
  // Volts per count of the E1 DAC by range word: ranges 0 and 1 fixed, ranges 2-5 their full
  // scale (V) times the calibration of DAC range - 1; a higher word keeps the last value.
  static constexpr float kFullScale[4] = {0.65535f, 0.1f, 0.05f, 0.01f};
  if (range == 0) m_voltsPerCount = 0.0002f;
  else if (range == 1) m_voltsPerCount = 0.0001f;
  else if (range <= 5) m_voltsPerCount = static_cast<float>(g_dacCal[range - 1] * kFullScale[range - 2]) / 32768;
}

// ------------------------------------------------------------------ conversions

std::int32_t CRun::EToDacWord(float e) const {
  return static_cast<std::int32_t>(static_cast<long double>(e) / m_voltsPerCount + 32768 + 0.1f);
}

void CRun::EBiasToDacWords(float e) {
  long long v = static_cast<long long>(
      (static_cast<long double>(e) * 32767 / 10 / m_dacGain + 32768) * 65536 + 0.1f);
  m_wEBias = static_cast<std::int32_t>(v >> 16);
  m_wEBiasFrac = static_cast<std::int32_t>(v & 0xFFFF);
}

std::int32_t CRun::E2ToDacWord(float e) {
  long long v = static_cast<long long>(
      (static_cast<long double>(e) * 32767 / 10 / m_dacGain + 32768) * 65536 + 0.1f);
  m_wE2 = static_cast<std::int32_t>(v >> 16);
  return m_wE2;
}

void CRun::IBiasToDacWord(float x) {
  m_wIBias = static_cast<std::int32_t>(static_cast<long double>(x) * 32767 / 10 / m_dacGain + 32768 + 0.1f);
}

void CRun::IrCompToDacWord(float x) {
  m_wIrComp = static_cast<std::int32_t>(static_cast<long double>(x) * 65535 / 10 + 0.1f);
}

namespace {
// A count rounded down and taken as a 32-bit two's-complement value.
std::uint32_t IncrementCount(long double x) {
  long double f = std::floor(x);
  if (f < 0) f += 4294967296.0L;
  if (f < 0 || f >= 4294967296.0L) f = 0;  // far outside any DAC range
  return static_cast<std::uint32_t>(f);
}
}  // namespace

void CRun::SetIncrementWords(float dE) {
  std::uint32_t n = IncrementCount(static_cast<long double>(dE) / m_voltsPerCount * 65536);
  m_wIncrHi = static_cast<std::int32_t>(n >> 16);
  m_wIncrLo = static_cast<std::int32_t>(n & 0xFFFF);
}

void CRun::SetIncrementWords2(float dE) {
  std::uint32_t n = IncrementCount(static_cast<long double>(dE) / m_voltsPerCount * 65536);
  m_wEHigh = static_cast<std::int32_t>(n >> 16);
  m_wELow = static_cast<std::int32_t>(n & 0xFFFF);
}

void CRun::SetIncrementWordsScaled(float dE) {
  std::uint32_t n = IncrementCount(static_cast<long double>(dE) / (10.0L / 32768) / m_dacGain * 65536);
  m_wIncrHi = static_cast<std::int32_t>(n >> 16);
  m_wIncrLo = static_cast<std::int32_t>(n & 0xFFFF);
}

// ------------------------------------------------------------------ primitives

void CRun::SetPotentials(float e1, float eBias) {
  SetE1(e1);
  SetEBias(eBias);
}
void CRun::SetE1(float e) {
  m_wE1 = EToDacWord(e);
  SendCommand(wire::kSetE1);
  SleepMs(2);
}
void CRun::SetEBias(float e) {
  EBiasToDacWords(e);
  SendCommand(wire::kSetEBias);
  SleepMs(2);
}
void CRun::SetE2(float e) {
  E2ToDacWord(-e);
  m_wE2Mode = 0;
  SendCommand(wire::kSetAuxDac);
  SleepMs(2);
}
void CRun::SetE2Raw(float e) {
  E2ToDacWord(e);
  m_wE2Mode = 1;
  SendCommand(wire::kSetAuxDac);
  SleepMs(2);
}
void CRun::SetIBias(float value) {
  IBiasToDacWord(value);
  SendCommand(wire::kSetIBias);
  SleepMs(2);
}
void CRun::SetIrComp(float value) {
  IrCompToDacWord(value);
  SendCommand(wire::kSetIrComp);
  SleepMs(2);
}
void CRun::SetSensitivity(std::int32_t code) {
  m_wSens = code;
  SendCommand(wire::kSetSensitivity);
  platform::Sleep(18);
}
void CRun::SetSensitivity2(std::int32_t code) {
  m_wSens2 = code;
  SendCommand(wire::kSetSensitivity2);
  platform::Sleep(10);
}

void CRun::SetGains(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t saved[3] = {m_wGain[0], m_wGain[1], m_wGain[2]};
  m_wGain[0] = a, m_wGain[1] = b, m_wGain[2] = c;
  SendCommand(wire::kSetGain);
  m_wGain[0] = saved[0], m_wGain[1] = saved[1], m_wGain[2] = saved[2];
  SleepMs(5);
}

void CRun::SetEGains(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t saved[3] = {m_wEGain[0], m_wEGain[1], m_wEGain[2]};
  m_wEGain[0] = a, m_wEGain[1] = b, m_wEGain[2] = c;
  SendCommand(wire::kSetEGain);
  m_wEGain[0] = saved[0], m_wEGain[1] = saved[1], m_wEGain[2] = saved[2];
  SleepMs(5);
}

void CRun::SetGains2(std::int32_t a, std::int32_t b, std::int32_t c) {
  m_wGain2[0] = a, m_wGain2[1] = b, m_wGain2[2] = c;
  SendCommand(wire::kSetGain2);
  SleepMs(5);
}

void CRun::SetMeasureConfig(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  m_wConfig = b * 16 + d * 64 + c * 32 + a;
  SendCommand(wire::kSetConfig);
  SleepMs(5);
}

void CRun::SetFilters(std::int32_t eFilter, std::int32_t rcFilter, std::int32_t signalFilter) {
  bool map = !IsImpedance(m_technique);
  m_wEFilter = map ? MapFilter(eFilter) : eFilter;
  m_wRcFilter = rcFilter;
  m_wSignalFilter = map ? MapFilter(signalFilter) : signalFilter;
  SendCommand(wire::kSetFilters);
  WaitPumping(100);
}

void CRun::SetEAndSignalFilters(std::int32_t eFilter, std::int32_t signalFilter) {
  m_wEFilter = MapFilter(eFilter);
  m_wSignalFilter = MapFilter(signalFilter);
  SendCommand(wire::kSetEFilter);
  SleepMs(5);
  SendCommand(wire::kSetSignalFilter);
  WaitPumping(100);
}

void CRun::SetEFilter(std::int32_t code) {
  m_wEFilter = MapFilter(code);
  SendCommand(wire::kSetEFilter);
  WaitPumping(100);
}
void CRun::SetRcFilter(std::int32_t code) {
  m_wRcFilter = code;
  SendCommand(wire::kSetRcFilter);
  WaitPumping(100);
}
void CRun::SetSignalFilter(std::int32_t code) {
  m_wSignalFilter = MapFilter(code);
  SendCommand(wire::kSetSignalFilter);
  WaitPumping(100);
}

void CRun::SetSecondStageFilters(std::int32_t rc, std::int32_t signal) {
  m_wRcFilter2 = rc;
  m_wSignalFilter2 = signal;
  SendCommand(wire::kSetFilters2);
  WaitPumping(100);
}

void CRun::SetAdcRanges(std::int32_t r1, std::int32_t r2) {
  m_adcRange1 = r1;
  m_adcRange2 = r2;
  if (r1 == 1) {
    m_adcFullScale1 = 10.0f, m_adcOffset1 = g_adcOffset[0], m_adcScale1 = g_adcScale[0];
  } else {
    m_adcFullScale1 = 2.5f, m_adcOffset1 = g_adcOffset[1], m_adcScale1 = g_adcScale[1];
  }
  m_adcOverflow1 = m_adcOverflow2 = 0.98f * m_adcFullScale1;
  if (r2 == 1) {
    m_adcFullScale2 = 10.0f, m_adcOverflow2 = 0.98f * 10.0f, m_adcOffset2 = g_adcOffset[2], m_adcScale2 = g_adcScale[2];
  } else {
    m_adcFullScale2 = 2.5f, m_adcOverflow1 = m_adcOverflow2 = 0.98f * 2.5f;
    m_adcOffset2 = g_adcOffset[3], m_adcScale2 = g_adcScale[3];
  }
  m_wAdcRange1 = r1;
  m_wAdcRange2 = r2;
  SendCommand(wire::kSetAdcRanges);
  SleepMs(5);
}

void CRun::SetAdcInput(std::int32_t input) {
  m_adcInput = input;
  SendCommand(wire::kSelectAdc);
  SleepMs(5);
}

std::int32_t CRun::QueryAccessory() {
  SendCommand(wire::kQueryAccessory);
  if (m_linkOk != 1) return 0;
  std::int32_t b = m_port.ReadByte();  // bounded: silence reports no accessory and a failed link
  if (m_port.Failed()) {
    m_linkOk = 0;
    return 0;
  }
  return b;
}

void CRun::SelectExternalRange() {
  SendCommand(wire::kSelectExtRange);
  SleepMs(5);
}
void CRun::ReleaseExternalRange() {
  SendCommand(wire::kReleaseExtRange);
  SleepMs(5);
}

float CRun::SensitivityScale(std::int32_t index) const {
  static const float kScale[13] = {1.0f, 0.1f, 0.01f, 1e-3f, 1e-4f, 1e-5f, 1e-6f,
                                   1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
  if (index < 0 || index > 12) return 0.0f;
  if (index == 0 && m_accessory == wire::kAccessoryBooster) return 2.0f;
  return kScale[index];
}

void CRun::CellOff() {
  if (m_cellOnBetweenRuns) return;
  if (m_electrode2On) SetE2(0);
  SendCommand(wire::kCellOff);
  SleepMs(17);
}

void CRun::CellOn() {
  if (m_internalDummy) return;
  if (m_fourElectrode) SetFourElectrode(1);
  SleepMs(1);
  if (m_secondChannel && (m_e2On || m_i2On || m_e2Scan || m_e2DiffScan)) {
    SendCommand(wire::kCellOn);
    SleepMs(17);
    SetSwitch94(1);
  } else if (m_swapElectrodes) {
    SetGalvanostat(1);
    SetEReadout(1);
    SleepMs(10);
    SetSwitch94(1);
  } else {
    SendCommand(wire::kCellOn);
    SleepMs(17);
  }
  if (m_accessory == wire::kAccessoryRangeModule) {
    SleepMs(2);
    SelectExternalRange();
  }
  if (m_electrode2On) SetSwitch94(1);
  SleepMs(1);
}

void CRun::PurgeOn() {
  if (m_purgeIsOn != 0) return;
  SendCommand(wire::kPurgeOn);
  WaitPumping(100);
  m_purgeIsOn = 1;
}

void CRun::PurgeOff() {
  if (m_purgeIsOn != 1) return;
  SendCommand(wire::kPurgeOff);
  WaitPumping(100);
  m_purgeIsOn = 0;
}

void CRun::StirOn() {
  if (m_stirIsOn != 0) return;
  SendCommand(wire::kStirOn);
  WaitPumping(100);
  m_stirIsOn = 1;
}

void CRun::StirOff() {
  if (m_stirIsOn != 1) return;
  SendCommand(wire::kStirOff);
  WaitPumping(100);
  m_stirIsOn = 0;
}

void CRun::RotationOn() {
  float r = g_rdeCalibration * 1.02564f;
  m_wRotation = static_cast<std::int32_t>(static_cast<long double>(m_rotationRate) * 32767 / 10000 / r + 32768);
  SendCommand(wire::kSetRotation);
  SleepMs(2);
  g_rotationOn = 1;
}

void CRun::RotationOff() {
  if (!g_rotationOn) return;
  m_wRotation = 32768;
  g_rotationOn = 0;
  SendCommand(wire::kSetRotation);
  SleepMs(2);
}

void CRun::DispenseDrop() {
  SendCommand(wire::kDispenseDrop);
  WaitPumping(100);
}
