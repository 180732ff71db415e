// The run dispatcher: validation with its run errors, hardware set-up, the live
// plot frame, the technique's acquisition loop and the return to idle.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/frameflags.h"
#include "base/plotkind.h"
#include "base/techname.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
bool In(int t, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), t) != set.end(); }
}  // namespace

std::int32_t CRun::PrepareParameters() {
  const int t = m_technique;
  // Timing limits, six times finer at the fast port speed.
  m_minInterval = 0.0006f, m_maxScanRateLimit = 0.5001f, m_minSampleTime = 0.0019999f, m_pointsPerSecond = 500;
  if (g_fastComSpeed == 1) {
    m_minInterval = 0.0001f;
    m_maxScanRateLimit *= 6, m_pointsPerSecond *= 6, m_minSampleTime /= 6;
  }
  // Potential order: High E above Low E, and the initial polarity.
  if (t == kTechCv || t == kTechCa) {
    if (m_highE < m_lowE) std::swap(m_highE, m_lowE);
    if (m_highE < m_initE) m_initPolarity = 0;
    if (m_initE < m_lowE) m_initPolarity = 1;
    if (m_lowE == m_initE && m_highE != m_initE) m_initPolarity = 1;
    if (m_highE == m_initE && m_lowE != m_initE) m_initPolarity = 0;
    if (m_lowE == m_highE && m_lowE != m_initE) {
      if (m_highE < m_initE) m_highE = m_initE;
      if (m_lowE > m_initE) m_lowE = m_initE;
    }
  } else if (!In(t, {kTechCp, kTechCpcr, kTechOcpt, kTechIstep})) {
    // No window of their own: from Init E and Final E (the square wave generator's two levels are
    // its Step Ei and Step Ef).
    if (m_finalE <= m_initE) m_highE = m_initE, m_lowE = m_finalE, m_initPolarity = 0;
    else m_highE = m_finalE, m_lowE = m_initE, m_initPolarity = 1;
  }
  // Expected duration, counted down while the run waits.
  const float v = m_scanRate, n = m_segments;
  auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  float dur = m_expectedDuration;
  switch (t) {
    case kTechCv: {
      dur = safeDiv((n - 1) * (m_highE - m_lowE), v);
      dur += m_initPolarity == 0 ? safeDiv(m_initE - m_lowE, v) : safeDiv(m_highE - m_initE, v);
      if (m_finalEEnabled) {
        bool odd = static_cast<long long>(n) % 2 != 0;
        bool neg = m_initPolarity == 0;
        if (odd == neg) dur -= safeDiv(m_finalE - m_lowE, v);
        else dur -= safeDiv(m_highE - m_finalE, v);
      }
      break;
    }
    case kTechLsv: dur = safeDiv(std::fabs(m_finalE - m_initE), v); break;
    case kTechScv: dur = safeDiv(std::fabs(m_finalE - m_initE), m_incrE) * m_period * n; break;
    case kTechTafel: dur = safeDiv(std::fabs(m_finalE - m_initE), v) * n + m_holdTime; break;
    case kTechCa:
    case kTechCc: dur = m_pulseWidth * n; break;
    case kTechDpv:
    case kTechNpv:
    case kTechDnpv: dur = safeDiv(std::fabs(m_finalE - m_initE), m_incrE) * m_period; break;
    case kTechSwv: dur = safeDiv(safeDiv(std::fabs(m_finalE - m_initE), m_incrE), m_freq); break;
    case kTechAcv:
    case kTechShacv:
      if (m_freq > 0 && m_period < 1 / m_freq + 0.1f) m_period = 1 / m_freq + 0.1f;
      dur = safeDiv(std::fabs(m_finalE - m_initE), m_incrE) * m_period;
      break;
    case kTechIt:
    case kTechBe:
    case kTechImpt:
    case kTechOcpt:
    case kTechLvdt:
    case kTechZccc:
    case kTechEcn: dur = m_runTime; break;
    case kTechHmv: dur = safeDiv(safeDiv(std::fabs(m_finalE - m_initE), m_incrE), m_freq) * n; break;
    case kTechImp:
    case kTechPsa: dur = 100; break;
    case kTechDpa: dur = (m_stepTime[0] + m_stepTime[1] + m_stepTime[2]) * n; break;
    case kTechTpa:
      dur = m_incrE == 0 ? (m_stepTime[0] + m_stepTime[1] + m_stepTime[2]) * n
                         : std::fabs(safeDiv(m_stepE[2] - m_finalE, m_incrE)) * (m_stepTime[0] + m_stepTime[1] + m_stepTime[2]);
      break;
    case kTechDdpa: {
      float s = 0;
      for (int k = 0; k < 6; ++k) s += m_stepTime[k];
      dur = s * n;
      break;
    }
    case kTechCpcr: dur = std::fabs(safeDiv(m_current - m_current2, v)); break;
    case kTechSecm:
    case kTechSpc: {
      if (!(m_incrDist > 0) || std::fabs(m_xDist) / m_incrDist < 2) return kRunErrorXPoints;
      if (std::fabs(m_yDist) / m_incrDist < 2) return kRunErrorYPoints;
      dur = (m_xDist / m_incrDist) * m_incrTime * (m_yDist / m_incrDist) * m_incrTime;
      break;
    }
    case kTechSsf: {
      float s = 0;
      for (int k = 0; k < 6; ++k) s += m_stepTime[k] + safeDiv(std::fabs(m_stepTime2[k] - m_stepE2[k]), m_stepRate[k]);
      dur = s;
      break;
    }
    case kTechStep:
    case kTechIstep: {
      for (int k = 0; k < 6; ++k) m_stepE[6 + k] = m_stepE2[k], m_stepTime[6 + k] = m_stepTime2[k];
      float s = 0;
      for (int k = 0; k < 12; ++k) s += m_stepTime[k];
      dur = s * n;
      break;
    }
    case kTechSstep:
    case kTechIpad: {
      float s = 0;
      for (int k = 0; k < 6; ++k) s += m_stepTime[k];
      dur = s * n;
      break;
    }
    case kTechSisecm:
      if (m_stepRate[0] > m_maxScanRateLimit || m_stepRate[1] > m_maxScanRateLimit ||
          m_stepTime[0] < m_minSampleTime || m_stepTime[1] < m_minSampleTime)
        return kRunErrorNoTransferTime;
      dur = safeDiv(std::fabs(m_stepTime2[0] - m_stepE2[0]), m_stepRate[0]) * n +
            safeDiv(std::fabs(m_stepTime2[1] - m_stepE2[1]), m_stepRate[1]) * m_impCycles[6];
      break;
    default: break;
  }
  if (std::isfinite(dur)) m_expectedDuration = dur;
  // Fast scans: potentials cut to 10 mV.
  if ((t == kTechCv || t == kTechLsv) && m_scanRate > 5000) {
    auto cut = [](float e) {
      return e >= 0 ? static_cast<float>(static_cast<int>(e / 0.01 + 0.0001) * 0.01)
                    : static_cast<float>(static_cast<int>(e / 0.01 - 0.0001) * 0.01);
    };
    m_initE = cut(m_initE), m_highE = cut(m_highE), m_lowE = cut(m_lowE);
  }
  // Potential range and validation.
  m_voltsPerCount = 0.0001f;
  m_eRange = 0.0001f * 32767;
  auto wide = [&] { m_voltsPerCount = 0.0002f, m_eRange = 0.0002f * 32767; };
  auto spanCheck = [&](float span, float limit, std::int32_t err) -> std::int32_t {
    if (span > limit) wide();
    if (span > 2 * limit) return err;
    return 0;
  };
  std::int32_t err = 0;
  if (t == kTechCv || t == kTechSwg) {
    if (std::fabs(m_highE - m_lowE) < 0.01f) return kRunErrorHighLowApart;
    err = spanCheck(std::max(m_initE, m_highE) - std::min(m_lowE, m_initE), m_maxSpan, kRunErrorHighLowRange);
  } else if (t == kTechCa) {
    if (std::fabs(m_highE - m_lowE) < 0.001f) return kRunErrorHighLowApartFine;
    err = spanCheck(std::max(m_initE, m_highE) - std::min(m_lowE, m_initE), m_maxSpan, kRunErrorHighLowRange);
  } else if (t == kTechScv) {
    if (std::fabs(m_finalE - m_initE) < 0.01f) return kRunErrorInitFinalApart;
    err = spanCheck(std::fabs(m_finalE - m_initE), m_maxSpanSwv, kRunErrorFinalInitRangeSteps);
  } else if (In(t, {kTechDpv, kTechNpv, kTechSwv, kTechLsv, kTechTafel, kTechCc, kTechDnpv, kTechQcm, kTechSonic,
                    kTechIchrg})) {
    if (std::fabs(m_finalE - m_initE) < 0.01f) return kRunErrorInitFinalApart;
    err = spanCheck(std::fabs(m_finalE - m_initE), m_maxSpan, kRunErrorFinalInitRange);
  } else if (In(t, {kTechAcv, kTechShacv, kTechHmv, kTechImpe, kTechFtacv})) {
    if (std::fabs(m_finalE - m_initE) < 0.01f) return kRunErrorInitFinalApart;
  } else if (t == kTechCp || t == kTechIstep) {
    if (std::fabs(m_highE - m_lowE) < 0.02f) return kRunErrorLimitsApart;
  } else if (t == kTechPsa) {
    if (std::fabs(m_depE - m_finalE) < 0.01f) return kRunErrorDepositionFinalApart;
  } else if (t == kTechDpa || t == kTechTpa || t == kTechDdpa) {
    const int last = t == kTechDdpa ? 6 : 3;
    float hi = std::max(m_initE, m_finalE), lo = std::min(m_initE, m_finalE);
    if (t == kTechDdpa) hi = lo = m_stepE[0];
    for (int k = 0; k < last; ++k) hi = std::max(hi, m_stepE[k]), lo = std::min(lo, m_stepE[k]);
    if (t != kTechDdpa) hi = std::max({hi, m_initE, m_finalE}), lo = std::min({lo, m_initE, m_finalE});
    m_highE = hi, m_lowE = lo;
    err = spanCheck(hi - lo, m_maxSpan, kRunErrorPotentialsRange);
    if (!err && t == kTechTpa && m_incrE != 0 && std::fabs(m_finalE - m_stepE[2]) < 0.01f) return kRunErrorE3FinalApart;
  } else if (t == kTechCpcr) {
    if (std::fabs(m_current - m_current2) < 9.999e-10f) return kRunErrorCurrentsApart;
    if (m_scanRate == 0 || m_sampleInterval == 0 ||
        std::fabs((m_current - m_current2) / m_scanRate / m_sampleInterval) < 9.99f)
      return kRunErrorTooFewPoints;
  } else if (In(t, {kTechSecm, kTechPac, kTechPsc, kTechSpc, kTechZccc})) {
    m_initE = m_probeE, m_stepE[1] = m_substrateE, m_e2 = m_substrateE;
  } else if (t == kTechOcpt) {
    if (std::fabs(m_highE - m_lowE) < 0.001f) return kRunErrorLimitsApartFine;
  } else if (t == kTechSisecm) {
    if (std::fabs(m_stepTime2[0] - m_stepE2[0]) < 0.01f || std::fabs(m_stepTime2[1] - m_stepE2[1]) < 0.01f) return kRunErrorInitFinalApart;
  }
  if (err) return err;
  if (t == kTechHmv) {
    double r = std::sqrt(std::max(0.0f, m_rotationRate)) + std::sqrt(std::max(0.0f, m_amplitude));
    if (static_cast<long long>(r * r) > 10000) return kRunErrorRotationRate;
  }
  // Options the technique implies: scales with the auxiliary signal, the sample interval.
  if (m_auxRecord) m_scalesDuringRun = 1;
  m_abortState = 0;
  if (In(t, {kTechCv, kTechLsv, kTechCa, kTechCc, kTechStep})) m_si = m_sampleInterval;
  if (t == kTechSsf) {
    m_scanRate = *std::max_element(m_stepRate, m_stepRate + 6);
    m_si = m_sampleInterval;
  }
  if (t == kTechSstep)
    m_pulseWidth = std::min({m_stepTime[1] - m_stepRate[1], m_stepTime[3] - m_stepRate[3], m_stepTime[5] - m_stepRate[5]});
  return 0;
}

void CRun::PlaceStatusTexts(platform::DrawContext* dc) {
  MapWholeClient(dc);  // the status texts' frame, in which they are measured
  int h = m_statusLogFont.height != 0 ? std::abs(m_statusLogFont.height) * 25 : 250;
  m_font.face = m_statusLogFont.faceName.empty() ? "Arial" : m_statusLogFont.faceName;
  m_font.height = -h;
  m_font.width = m_statusLogFont.width * 25;
  if (dc) dc->SetFont(m_font);
  // A line of text is taller than the font's character height (ascent and descent): the
  // status lines are spaced by the line's own height so that the lower one is not cut off
  // at the bottom edge of the view.
  int line = h;
  if (dc) line = std::max(h, dc->TextExtent("Ag").cy);
  m_statusY1 = line;
  m_statusY2 = m_statusY1 + line;
  m_statusTopY = 10000 - h / 10;
  // The panes keep out of the status lines' band, and out of the countdown's line when the
  // technique shows one.
  m_statusBand[0] = m_statusY2;
  m_statusBand[1] = ShowsCountdown() ? 10000 - m_statusTopY + line : 0;
  SetFullClientMapping(dc);
}

std::int32_t CRun::Run(platform::DrawContext* dc) {
  const std::int32_t result = RunSteps(dc);
  // The data are dated when the run ends, not when its message is dismissed.
  m_endTime = platform::CalendarTime();
  CloseTmpFile();  // (a run that ended in its set-up still holds it)
  ShowRunEnd();
  return result;
}

void CRun::ShowRunEnd() {
  // A retrieve file that could not be written is said with the run's message, or alone.
  const std::string tmp = TakeTmpErrorText();
  if (m_lastRunError != 0) return ShowRunError(m_lastRunError, tmp);
  if (!m_runNotice.empty()) {
    platform::Beep(platform::BeepKind::Default);
    platform::MessageBox(tmp.empty() ? m_runNotice : m_runNotice + "\n\n" + tmp, m_runNoticeCaption,
                         platform::Buttons::Ok, platform::Icon::None);
  } else if (!tmp.empty()) {
    platform::MessageBox(tmp, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  }
}

std::int32_t CRun::RunSteps(platform::DrawContext* dc) {
  // Start state, logical frame, status font and lines.
  m_iNN = 0;
  m_lastRunError = 0;
  m_runNotice.clear();
  m_outcome.Reset();
  m_cutApplied = RunOutcome::kAllStored;
  m_storedBeforeCut = -1;
  m_pointsLaidOut = 0;
  BeginReadingStream(0, 1);
  ClearLinkFault();
  if (g_viewWidth > 0 && g_viewHeight > 0) m_clientWidth = g_viewWidth, m_clientHeight = g_viewHeight;
  m_runControl.plotToggleRequested = 0;
  PlaceStatusTexts(dc);
  // Data buffers.
  if (!m_x || !m_y) {
    RaiseRunError(kRunErrorNoMemory);
    return 0;
  }
  // Retrieve file: its header now, the file replaced once the run has started.
  WriteTmpHeader();
  // The sampling diagnostic (no instrument): its folded record goes to the retrieve file.
  if (m_technique == kTechSmpl && m_simulation) {
    if (RunLoopFn fn = LoopFor(kSamplingDiagnosticLoop)) {
      fn(*this, dc);
      CloseTmpFile();
      return m_lastRunError == 0 ? 1 : 0;
    }
    CloseTmpFile();
    RaiseRunError(kRunErrorNoLoop);
    return 0;
  }
  if (m_technique == kTechLvdt) {  // LVDT: no link check, set-up or idle sequence
    PrepareLivePlot(dc);
    m_port.m_model = m_model;
    RunLoopFn fn = LoopFor(kTechLvdt);
    if (!fn) {
      CloseTmpFile();
      RaiseRunError(kRunErrorNoLoop);
      return 0;
    }
    fn(*this, dc);
    const bool failed = SettleOutcome();
    if (!failed && m_lastRunError == 0 && !StoppedBeforeData()) StartTmpFile();
    CloseTmpFile();
    // A run that ended before its first point (an instrument that never answered, a refusal, a
    // stop) leaves the present data as they are.
    return m_iNN == 0 && (failed || m_lastRunError != 0 || StoppedBeforeData()) ? 0 : 1;
  }
  return RunLinked(dc);
}

bool CRun::StoppedBeforeData() const {
  return m_runControl.stopRequested && m_iNN <= 0 && m_iNN2 <= 0 && m_pointCount2 <= 0;
}

bool CRun::SetUpRun(platform::DrawContext* dc, std::int32_t* result) {
  const int t = m_technique;
  *result = 0;
  // A failed link in the set-up ends the run as its outcome says; another run error is raised.
  auto fail = [&](std::int32_t code) {
    if (code == kRunErrorLinkFailed) SettleOutcome();
    else RaiseRunError(code);
    return false;
  };
  // Probe stage, second channel and electrode 2 state of the run.
  m_sensIndex2Copy = m_sens2Index;
  m_stageLimit = 50000;
  m_stageStepsPerUnit = g_stageStepMode == 1 ? 1500 : g_stageStepMode == 2 ? 650 : 3000;
  // The probe scan's plot titles follow its signal: current, potential, height or impedance.
  m_secmSignalKind = t == kTechPsc ? m_secmMode : 0;
  if (t != kTechCp) m_twoChannelData = 0;
  m_secondChannel = m_e2On = m_i2On = m_e2Scan = m_e2DiffScan = m_sens2Index = m_electrode2On = 0;
  // Link: checked as every command's check is, so that an echo that a loaded machine
  // delays past one check's 110 ms does not end the run (a dead link still does, in seconds).
  m_port.m_model = m_model;
  // A Stop before anything was sent: nothing is (the present data stay).
  if (m_runControl.stopRequested) {
    m_abortState = 1;
    return false;
  }
  // Bytes that nobody asked for come from an instrument still streaming a run that the
  // program did not end (it was killed mid-run): that run is stopped first.
  m_port.StopUnaskedStream(static_cast<std::uint32_t>(m_stopDelayMs), [](std::uint32_t ms) { WaitPumping(ms); });
  if (!CheckLink()) return fail(kRunErrorLinkFailed);
  // Identification, once after start-up.
  if (!g_instrumentIdentified || g_instrumentId.empty()) {
    g_instrumentIdentified = 1;
    SendCommand(wire::kIdentify);
    if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
    std::string id;
    for (int k = 0; k < 16; ++k) id.push_back(static_cast<char>(m_port.ReadByte()));
    std::int32_t lo = m_port.ReadByte(), hi = m_port.ReadByte();
    for (int k = 0; k < 6; ++k) m_port.ReadByte();
    if (ReplyFailed()) {
      g_instrumentIdentified = 0;
      return fail(kRunErrorLinkFailed);
    }
    m_port.ReadByteTimeout(100);
    m_port.ReadByteTimeout(100);
    g_instrumentId = id;
    std::int32_t v = lo + 256 * hi;
    g_firmwareVersion = (v % 256) * 256 + v / 256;
  }
  // ADC calibration.
  if (g_adcOffset[0] == 0.0f) {
    CheckAdcCalibration();
    if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
    if (m_lastRunError != 0) return false;  // a calibration known to be bad is never used
  }
  // From here a Stop during a wait of the set-up (a pumped settling time, a message box, the
  // filters' settling) ends the run before anything starts: the instrument goes back to idle.
  if (StopAsked()) return true;
  m_dacGain = g_rdeCalibration * 1.02564f;
  if (t != kTechSmpl) {
    // Gains off, and the open-circuit potential as Init E when asked.
    SetGains(0, 0, 0);
    if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
    if (m_ocpAsInitE) {
      m_adcCount = static_cast<std::int32_t>(0.1f / m_baseSamplePeriod);
      SendCommand(wire::kPotentialReadBegin);
      m_adcInput = m_accessory == wire::kAccessoryBooster ? 0 : 9;
      SendCommand(wire::kReadAdc);
      if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
      float s = m_port.ReadLE32();
      // A reading that did not come never becomes the starting potential.
      if (ReplyFailed()) return fail(kRunErrorLinkFailed);
      // The potential input reads the cell's potential negated.
      m_initE = -(((s / static_cast<float>(m_adcCount) - 32768.0f) * m_adcFullScale1 / 32768.0f - m_adcOffset1) /
                  m_adcScale1);
    }
    // Parameters checked and prepared (run errors).
    if (std::int32_t e = PrepareParameters()) return fail(e);
    // Ranges, gains, filters and the instrument set-up.
    if (SetUpInstrument(dc) == 0) return m_lastRunError ? false : fail(kRunErrorLinkFailed);
    if (StopAsked()) return true;
  }
  // LSV centred on the open-circuit potential.
  if (t == kTechLsv && m_ocpCenter) {
    double ocp = ReadOcp();
    if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
    m_ocpE = static_cast<float>(ocp);
    float span = m_highE - m_lowE;
    m_highE = m_ocpE + span / 2, m_lowE = m_ocpE - span / 2;
    if (m_finalE >= m_initE) m_initE = m_lowE, m_finalE = m_highE;
    else m_initE = m_highE, m_finalE = m_lowE;
  }
  // Starting potentials: the E1 DAC and the bias DAC.
  const float r = m_eRange, o = m_eOffset;
  auto split = [&](float top, float bottom, float reach) {
    if (bottom >= -reach && top <= reach) m_eDacStart = m_initE, m_eBiasStart = o;
    if (top > reach) m_eDacStart = m_initE - (top - reach), m_eBiasStart = (top - reach) + o;
    if (bottom < -reach) m_eDacStart = m_initE + (-reach - bottom), m_eBiasStart = (bottom + reach) + o;
  };
  auto biasOnly = [&](float e) { m_eDacStart = 0, m_eBiasStart = std::clamp(e + o, -10.0f, 10.0f); };
  if (t == kTechCv) {
    split(std::max(m_initE, m_highE), std::min(m_initE, m_lowE), r);
  } else if (t == kTechCa) {
    if (m_initE > m_highE && m_initE > r) m_initE = m_highE;
    if (m_initE < m_lowE && m_initE < -r) m_initE = m_lowE;
    split(m_highE, m_lowE, r);
  } else if (t == kTechScv) {
    split(m_highE, m_lowE, 32500 * m_voltsPerCount);
  } else if (In(t, {kTechLsv, kTechTafel, kTechCc, kTechDpv, kTechNpv, kTechSwv, kTechDnpv, kTechSsf, kTechStep,
                    kTechSstep, kTechSpc, kTechSwg, kTechSisecm, kTechQcm, kTechSonic, kTechIchrg})) {
    split(m_highE, m_lowE, r);
  } else if (In(t, {kTechAcv, kTechShacv, kTechIt, kTechBe, kTechHmv, kTechImp, kTechImpt, kTechDpa, kTechTpa,
                    kTechDdpa, kTechImpe, kTechIpad, kTechSmpl, kTechFtacv})) {
    biasOnly(m_initE);
  } else if (t == kTechPsa) {
    biasOnly(m_depE);
  } else if (In(t, {kTechSecm, kTechPac, kTechPsc, kTechZccc})) {
    biasOnly(m_probeE);
  } else {
    m_eDacStart = m_eBiasStart = 0;
  }
  // Potential range, starting potentials and no current bias sent.
  SetPotentialRange(m_voltsPerCount <= 0.0001001f ? 1 : 0);
  m_eDacSaved = m_eDacStart, m_eBiasSaved = m_eBiasStart;
  SetPotentials(m_eDacStart, m_eBiasStart);
  SetIBias(0);
  m_iBias = 0;
  if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
  if (StopAsked()) return true;
  // Connection check.
  if (m_checkConnBeforeRun && !In(t, {kTechCp, kTechPsa, kTechCpcr, kTechOcpt, kTechIstep})) {
    m_avgCount = 50000;
    SendCommand(wire::kCheckElectrode);
    if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
    float s = m_port.ReadLE32();
    if (ReplyFailed()) return fail(kRunErrorLinkFailed);
    float e = -(((s / 50000.0f - 32768.0f) * m_adcFullScale1 / 32768.0f - m_adcOffset1) / m_adcScale1);
    if (e < m_initE - 0.1f || e > m_initE + 0.1f) {
      platform::Beep(platform::BeepKind::Default);
      if (platform::MessageBox("Reference or counter electrode may not be connected. Please check the connection.\n\n"
                               "Continue to run?",
                               "Error", platform::Buttons::OkCancel, platform::Icon::Question) == platform::kIdCancel)
        return false;
    }
    if (StopAsked()) return true;
  }
  // iR compensation and scaling.
  {
    float s = SensitivityScale(m_wSens);
    if (m_accessory == wire::kAccessoryBooster) s /= 10;
    float u = m_irCompValue * s * (m_irCompOn ? 10.0f : 100.0f);
    if (u > 10) u = 10;
    IrCompToDacWord(u);
    SendCommand(wire::kSetIrComp);
    SendCommand(wire::kSetIrCompOn);
    m_sensScale = m_sensitivity, m_sensScale2 = m_sensitivity2;
    if (m_accessory == wire::kAccessoryBooster && m_wSens == 0) m_sensScale *= 2;
    // The filters settle (a Stop ends the wait, and the run).
    int k = std::max(m_eFilter, m_ieFilter);
    if (k == 6) WaitUnlessStopped(100);
    if (k == 7) WaitUnlessStopped(1000);
    if (k == 8) WaitUnlessStopped(10000);
  }
  if (m_linkOk != 1) return fail(kRunErrorLinkFailed);
  return true;
}

std::int32_t CRun::RunLinked(platform::DrawContext* dc) {
  std::int32_t result = 0;
  if (!SetUpRun(dc, &result)) return result;
  // A Stop during the set-up starts nothing: no live plot, no loop; the instrument goes to idle.
  const bool stoppedInSetUp = StopAsked();
  if (!stoppedInSetUp) {
    PrepareLivePlot(dc);
    result = DispatchLoop(dc);
  }
  // After the loop. A stream stopped by the program leaves its last readings in the input;
  // they are read off before the idle commands (a link check reading among them can take a data
  // byte for its echo and another for its answer, and every reply after it would come two bytes
  // late). A tail that is not whole readings shows that bytes of the stream were lost.
  // (A loop that sent commands after its stop bytes had the tail read before their link checks.)
  const bool linkBroken = RunFailed() || m_linkOk != 1;
  if (!linkBroken && !stoppedInSetUp) ReadStreamTail();
  bool failed = SettleOutcome();
  if (!failed && m_lastRunError == 0 && !StoppedBeforeData()) StartTmpFile();  // a run that writes no values
  SetFullClientMapping(dc);
  if (dc && ClearsCountdownAtEnd() && !stoppedInSetUp) WriteCountdown(dc, std::string(49, ' '));
  if (dc) m_graph.DeletePensAndFonts(*dc);
  CloseTmpFile();  // after the outcome's cut, which may shorten the file
  if (linkBroken) {
    // A broken link: the instrument cannot be sent to idle; the points the outcome keeps stay
    // in the arrays and in the retrieve file.
    return m_iNN > 0 ? 1 : 0;
  }
  std::int32_t idle = ReturnToIdle();
  // An instrument that is not heard in the idle sequence (it did not answer after the stop
  // bytes) ends the run as a failed link: said, the points read kept.
  if (!failed && RunFailed()) failed = SettleOutcome();
  if (failed) return m_iNN > 0 ? 1 : 0;
  // A loop that refused its parameters with a run error recorded nothing: the
  // present data stay.
  if (result == 0 || (m_lastRunError != 0 && m_iNN == 0)) return 0;
  if (StoppedBeforeData()) return 0;
  return idle;
}

void CRun::DropPointCutByFault() {
  ApplyOutcomeCut();
  m_pointsLaidOut = 1;
}

void CRun::FindMisframedStream() {
  // Found misframed, the stream lost bytes: an earlier stretch that a second loss put right
  // again may have left every reading after it late, so the cut goes back to the first doubtful one.
  if (m_readingBytes > 0 && m_framing.FirstMisframed() >= 0)
    FailDataAtReading(kMisframedWhy, m_framing.FirstDoubtful());
}

void CRun::ApplyOutcomeCut() {
  // A stream that stopped lining up, whether or not anything else failed: its points from there
  // go. In a stream whose framing cannot be followed (readings that carry a range byte, sums) a
  // loss found at one reading may have struck at any reading before it: no point of it is kept.
  FindMisframedStream();
  if (!m_outcome.Failed()) return;
  if (m_readingBytes > 0 && m_framing.Bytes() == 0 && m_outcome.SeenInData())
    m_outcome.FailData(m_outcome.What(), 0,
                       "a stream whose framing cannot be followed: the loss may lie anywhere in it");
  // A value that cannot be seen in a framed stream: the bytes lost may lie further back, behind
  // readings that still looked like values; the readings not known to line up go too.
  if (m_readingBytes > 0 && m_framing.Bytes() > 0 && m_outcome.SeenInData()) {
    const std::int64_t from = m_framing.FirstNotKnownInOrder(m_streamShortBy, m_streamValueOutOfRange);
    m_outcome.FailData(
        m_outcome.What(), PointOfReading(from),
        platform::Format("the readings are not known to line up from reading %lld", static_cast<long long>(from + 1)));
  }
  // Bytes lost from a framed stream are counted at best in whole readings (the tail), and losses
  // that add up to whole readings put the framing right again: a stretch out of order too short
  // to be found may hold them, every reading after it late while in line. Nothing after the
  // earliest such stretch is kept.
  if (m_readingBytes > 0 && m_framing.Bytes() > 0 && m_outcome.DataFault() && m_framing.FirstOutOfOrder() >= 0) {
    const std::int64_t from = m_framing.FirstOutOfOrder();
    m_outcome.FailData(m_outcome.What(), PointOfReading(from),
                       platform::Format("the readings are out of order from reading %lld, where lost bytes may add "
                                        "up to whole readings",
                                        static_cast<long long>(from + 1)));
  }
  const std::int64_t first = m_outcome.FirstDoubtful();
  if (first >= m_cutApplied || m_iNN <= 0) return;  // points from there on are gone already
  // Points laid out after a cut (curves one after another) cannot be cut by their order: a
  // fault placed among them after the layout keeps none.
  std::int32_t keep = m_outcome.PointsKept(m_iNN);
  if (m_pointsLaidOut && keep < m_iNN) {
    m_outcome.FailData(m_outcome.What(), 0, "the points were laid out in curves before the fault was found");
    keep = 0;
  }
  if (keep < m_iNN) {
    if (m_storedBeforeCut < 0) m_storedBeforeCut = m_iNN;
    KeepPoints(keep);
  }
  m_cutApplied = m_outcome.FirstDoubtful();
}

bool CRun::SettleOutcome() {
  FindMisframedStream();
  if (!m_outcome.Failed()) return false;
  ApplyOutcomeCut();
  // A loop that laid its points out had them cut before: the log counts them as stored.
  const std::int32_t stored = std::max(m_storedBeforeCut, m_iNN);
  std::fprintf(stderr, "%s\n", m_outcome.LogText(stored, m_iNN).c_str());
  // What the messages read (LinkFaultText) is the outcome's reason, not a later wait's.
  NoteLinkFault(m_outcome.What().empty() ? m_outcome.Reason() : m_outcome.What(), m_outcome.BoundMs(),
                m_outcome.WaitedMs(), m_outcome.Advice());
  // The outcome decides the run's error, whatever a loop raised before the link failed; a dead
  // line is the port's state from now on (the control dialogs and the document read it there).
  m_lastRunError = kRunErrorLinkFailed;
  if (m_outcome.LineDead()) g_linkOk = 0;
  return true;
}

platform::Hook<void(CRun&)> CRun::s_selectGainsAndFilters{"CRun::s_selectGainsAndFilters"};

std::int32_t CRun::SetUpInstrument(platform::DrawContext* dc) {
  (void)dc;
  const int t = m_technique;
  // Ranges, gains and filters (the filter and gain selection of the control dialogs).
  if (m_accessory == wire::kAccessoryRangeModule && m_autoSens) m_accessory = wire::kAccessoryNone;
  if (s_selectGainsAndFilters) s_selectGainsAndFilters(*this);
  if (m_accessory == wire::kAccessoryRangeModule && m_autoSens) m_accessory = wire::kAccessoryNone;
  const bool cpSecondCurrent = t == kTechCp && m_twoChannelData;
  // Fixed ranges.
  const bool booster = m_accessory == wire::kAccessoryBooster;
  if (((t == kTechTafel || t == kTechBe) && m_autoSens) || t == kTechImp || t == kTechImpt || t == kTechImpe) {
    m_sensitivity = booster ? 0.01f : 0.001f, m_wSens = booster ? 2 : 3, m_wGain[0] = 0;
  } else if (t == kTechAcv && m_autoSens) {
    m_sensitivity = booster ? 0.001f : 1e-5f, m_wSens = booster ? 2 : 5, m_wGain[0] = 0;
  }
  // Set-up.
  m_eOffset = 0, m_timeOffset = 0;
  if (!In(t, {kTechAcv, kTechShacv, kTechImp, kTechCp, kTechPsa, kTechImpt, kTechCpcr, kTechImpe, kTechIstep, kTechEcn,
              kTechSisecm}) &&
      !m_autoSens && !m_cellOnBetweenRuns && !m_accessory && m_calibBeforeRun)
    CalibrateBeforeRun();
  if ((t == kTechCv || t == kTechLsv || t == kTechTafel) && m_autoSens && m_fourElectrode)
    m_rcFilter = std::max(m_rcFilter, 4);
  SetFilters(m_eFilter, m_rcFilter, m_signalFilter);
  SetSecondStageFilters(m_rcFilter2, m_signalFilter2);
  if (m_swapElectrodes) {
    SetFilters(m_eFilter, m_rcFilter2, m_signalFilter);
    SetSecondStageFilters(m_rcFilter, m_signalFilter2);
  }
  if (m_linkOk != 1) return 0;
  SetSensitivity(m_wSens);
  SetGains(m_wGain[0], m_wGain[1], m_wGain[2]);
  SetAdcRanges(1, 1);
  m_wWeProtect = (!g_weProtectAlways && m_wSens == 9) ? 1 : 0;
  SendCommand(wire::kSetWeProtect);
  if (g_fanDuringRun) {
    m_wFan = 1;
  } else {
    bool on = m_wSens < 3;
    if (t == kTechCp || t == kTechCpcr) on = on || std::fabs(m_current) > 0.02f || std::fabs(m_current2) > 0.02f;
    else if (t == kTechPsa) on = on || std::fabs(m_current) > 0.02f;
    else if (t == kTechIstep) {
      for (int k = 0; k < 6; ++k) on = on || std::fabs(m_stepE[k]) > 0.02f || std::fabs(m_stepE2[k]) > 0.02f;
    } else {
      on = on || m_autoSens;
    }
    m_wFan = on ? 1 : 0;
  }
  SendCommand(wire::kSetFan);
  if (t == kTechSisecm || cpSecondCurrent) {
    SetSensitivity2(m_wSens2);
    SetGains2(m_wGain2[0], m_wGain2[1], m_wGain2[2]);
    m_electrode2On = 0;
  }
  m_sensSaved = m_wSens, m_sens2Saved = m_wSens2;
  for (int k = 0; k < 3; ++k) m_gainSaved[k] = m_wGain[k], m_gain2Saved[k] = m_wGain2[k];
  if (In(t, {kTechCp, kTechPsa, kTechCpcr, kTechSecm, kTechPac, kTechPsc, kTechIstep, kTechSpc}))
    m_stabilizerOn = m_stabilizerForced = 1;
  if (m_irCompValue == 0) SendCommand((t == kTechImp || !m_stabilizerOn) ? wire::kStabilizerOff : wire::kStabilizerOn);
  else SendCommand(!m_stabilizerForced ? wire::kStabilizerOff : wire::kStabilizerOn);
  return m_linkOk == 1 ? 1 : 0;
}

void CRun::PrepareLivePlot(platform::DrawContext* dc) {
  const int t = m_technique;
  CGraphDraw& g = m_graph;
  g.m_nTechnique = t;
  g.m_bShowAxis = 1;
  g.m_bXReversed = GetXAxisFlip();
  g.m_bYReversed = GetYAxisFlip();
  g.m_bXGrid = m_xGrid, g.m_bYGrid = m_yGrid;
  g.m_fXMin = m_lowE, g.m_fXMax = m_highE;
  m_yRange = m_sensitivity, m_yRange2 = m_sensitivity2;
  g.m_fYMin = -m_yRange, g.m_fYMax = m_yRange;
  g.m_cxViewport = m_clientWidth, g.m_cyViewport = m_clientHeight;
  g.m_nAxisThickness = m_axisLineThickness;
  g.m_nLabelHeight = m_fontSizeAxisLabel, g.m_nTitleHeight = m_fontSizeAxisTitle;
  g.m_crCurve = m_curveColor[0];
  g.m_crBackground = m_bkgndColor, g.m_crGrid = m_gridColor, g.m_crAxis = m_axisColor;
  g.m_crLabelText = m_axisLabelColor, g.m_crTitleText = m_axisTitleColor;
  if (t == kTechTpa && m_incrE > 0.0005f) m_scalesDuringRun = 1;
  if (In(t, {kTechIt, kTechDpa, kTechTpa, kTechDdpa, kTechIpad}) && m_scalesDuringRun > 1) {
    m_axisLogFont.height *= 2, m_axisLogFont.width = 0;
    m_axisLabelLogFont.height *= 2, m_axisLabelLogFont.width = 0;
  }
  g.m_lfLabel = m_axisLogFont, g.m_lfTitle = m_axisLabelLogFont, g.m_lfText = m_statusLogFont;
  // The curve in the legend of curve 0, as the finished plot draws it: a line stays a line
  // (each pane keeps its own line, PlotFolded), a symbol keeps its shape and size.
  g.m_nSymbol = std::clamp(m_curveLegend[0], 0, static_cast<std::int32_t>(kStyleAsterisk));
  g.m_nSymbolSize = std::max<std::int32_t>(1, m_curveLegendSize[0]);
  g.m_nGridStyle = m_gridLineIndex;
  g.m_nColorScale = m_colorBarIndex;
  if (t == kTechBe) g.m_nPlotKind = plotkind::kElectrolysisRelativeCurrent;
  if (t == kTechTpa) g.m_nPlotKind = m_incrE == 0 ? plotkind::kTpaTime : plotkind::kTpaPotential;
  if (m_auxRecord) g.m_nPlotKind = plotkind::kRunVoltageOrCurrentPanel;
  for (int k = 0; k < 2; ++k) m_plotArea[k] = k == 0 ? g.m_fXMin : g.m_fXMax;
  m_plotArea[2] = g.m_fYMin, m_plotArea[3] = g.m_fYMax;
  for (int k = 0; k < 4; ++k) m_plotAreaHalf[k] = m_plotArea[k];
  m_plotAreaHalf[2] = -m_yRange2, m_plotAreaHalf[3] = m_yRange2;
  g.DrawAxisTitles();
  for (PaneLine& line : m_paneLines) line = PaneLine{};
  m_lastPaneLine = -1;
  if (!dc) return;
  g.CreatePensAndFonts(*dc);
  ClearWholeClient(dc);  // the bands of the status texts too
  FitPlotBox(dc);
  g.ComputeSymbolShapes(*dc);
}

std::int32_t CRun::DispatchLoop(platform::DrawContext* dc) {
  const int t = m_technique;
  // Loop preparation: purge and stir off, averaging reset, cell after the run, point limits.
  m_purgeIsOn = m_stirIsOn = 1;
  PurgeOff();
  StirOff();
  m_avgCount = 1, m_avgShift = 0;
  m_wCellAfterRun = (m_cellOnBetweenRuns ||
                     In(t, {kTechTafel, kTechAcv, kTechShacv, kTechImp, kTechImpt, kTechSecm, kTechImpe, kTechSpc}))
                        ? 1
                        : 0;
  if (t == kTechCa || t == kTechCc || t == kTechStep) m_maxPoints = std::min(m_maxPoints, 65536);
  if (t == kTechSsf) m_maxPoints = std::min(m_maxPoints, 131072);
  if (m_linkOk != 1) return 0;
  // Per-technique preparation the dispatcher owns.
  auto quiet2to1 = [&] {
    if (m_quietCurrentDisplay == 2) m_quietCurrentDisplay = 1;
  };
  if (((t == kTechCv || t == kTechLsv || t == kTechCa || t == kTechIt) && m_auxRecord) || t == kTechImp ||
      t == kTechImpt || t == kTechImpe || (t == kTechCp && (m_auxRecord || m_twoChannelData)))
    quiet2to1();
  if (t == kTechDdpa) m_twoChannelData = 1, quiet2to1();
  if (In(t, {kTechSecm, kTechPac, kTechPsc})) g_probeCurrentValid = 1;
  if (t == kTechCa || t == kTechCc) {
    if (t == kTechCc) {
      m_yRange = m_sensitivity * m_pulseWidth / 1000;
      m_graph.m_fYMin = -m_yRange, m_graph.m_fYMax = m_yRange;
    }
    m_initPolarityInt = static_cast<std::int32_t>(m_initPolarity);
    const float r = m_eRange;
    float hiE = m_highE, loE = m_lowE;
    if (m_highE > r) hiE = r, loE = m_lowE - (m_highE - r);
    if (m_lowE < -r) hiE = (-r - m_lowE) + m_highE, loE = -r;
    m_wEHigh = EToDacWord(hiE), m_wELow = EToDacWord(loE);
    if (m_initPolarityInt == 0) std::swap(m_wEHigh, m_wELow);
    m_graph.m_fXMin = 0, m_graph.m_fXMax = m_pulseWidth * m_segments;
    m_plotArea[0] = m_graph.m_fXMin, m_plotArea[1] = m_graph.m_fXMax;
  }
  RunLoopFn fn = LoopFor(t);
  if (!fn) {
    // No acquisition for this technique: a clear error, never a run without data
    // that would replace the present data.
    RaiseRunError(kRunErrorNoLoop);
    return 0;
  }
  fn(*this, dc);
  if (t == kTechHmv) g_rotationOn = 1;
  // A loop that found no way to measure in the run's mode leaves the present data.
  if (m_lastRunError == kRunErrorNoLoop) return 0;
  return 1;
}

std::int32_t CRun::ReturnToIdle() {
  const int t = m_technique;
  if (In(t, {kTechCp, kTechPsa, kTechCpcr, kTechOcpt, kTechIstep})) {
    m_cellOnBetweenRuns = 0;
    CellOff();
    SetSensitivity(3);
    SetPotentials(0, 0);
  } else if (m_cellOnBetweenRuns) {
    if (m_returnToInitE) SetPotentials(m_eDacSaved, m_eBiasSaved);
    return 1;
  } else {
    CellOff();
    SetSensitivity(1);
    if (m_returnToInitE) SetPotentials(0, 0);
    SetIBias(0);
    m_iBias = 0;
  }
  if (m_accessory == wire::kAccessoryRangeModule) ReleaseExternalRange();
  if (m_fourElectrode) SetFourElectrode(0);
  SendCommand(wire::kStabilizerOff);
  if (m_purgeBetweenRuns) PurgeOn();
  if (m_stirBetweenRuns) StirOn();
  m_rdeRotateBetween ? RotationOn() : RotationOff();
  SetIBias(0);
  m_irCompOn = 0;
  SendCommand(wire::kSetIrCompOn);
  SetGains(0, 0, 0);
  SetEGains(0, 0, 0);
  SendCommand(wire::kPotentialReadEnd);
  SetAdcRanges(1, 1);
  m_wFan = g_fanBetweenRuns ? 1 : 0;
  SendCommand(wire::kSetFan);
  if (t == kTechImp || t == kTechImpt || t == kTechImpe) {
    const std::int32_t idle[7] = {1, 0, 5368, 0, 0, 0, 0};
    for (int k = 0; k < 7; ++k) m_wSine[k] = idle[k];
    SendCommand(wire::kSineSetup);
  }
  if (In(t, {kTechSecm, kTechPac, kTechPsc, kTechSpc})) {
    SleepMs(2.0f);
    SendCommand(wire::kProbeRunEnd);
    SleepMs(5.0f);
  }
  return 1;
}
