// Cyclic and linear sweep voltammetry: the reference loop of the acquisition.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {
namespace {

std::int32_t LadderA(float v) {
  if (v <= 0.78125) return 6;
  if (v <= 1.5625) return 5;
  if (v <= 3.125) return 4;
  if (v <= 6.25) return 3;
  if (v <= 12.5) return 2;
  if (v <= 25.1) return 1;
  return 0;
}

void LadderB(CRun& r, float v) {
  const struct { double v; int count, shift; } rungs[] = {{0.00051, 0, 16}, {0.0011, 32768, 15}, {0.0021, 16384, 14},
                                                          {0.0051, 8192, 13}, {0.011, 4096, 12}, {0.021, 2048, 11},
                                                          {0.051, 1024, 10}};
  for (const auto& g : rungs)
    if (v <= g.v) {
      r.m_avgCount = g.count, r.m_avgShift = g.shift;
      return;
    }
  r.m_avgCount = 512, r.m_avgShift = 9;
}

}  // namespace

void RunSweep(CRun& r, platform::DrawContext* dc) {
  const float v = r.m_scanRate;
  if (!(v > 0)) return;
  const bool fine = r.m_voltsPerCount < 0.000101f;
  r.m_wStartTail[6] = 0;
  r.m_scanDirection = static_cast<std::int32_t>(r.m_initPolarity);
  float siSet = static_cast<float>(static_cast<long long>(r.m_sampleInterval / 0.001 + 0.49) * 0.001);
  r.m_sampleInterval = siSet;
  r.m_si = siSet;
  const float S = r.m_highE - r.m_lowE;
  float F = r.m_scanDirection == 0 ? r.m_initE - r.m_lowE : r.m_highE - r.m_initE;
  if (!(S > 0)) return;
  if (F < 0) F = 0;
  const float segSet = std::max(1.0f, std::floor(r.m_segments + 0.001f));
  const float T = (segSet - 1) * S + F;
  long long L = (r.m_si > 0 && v / r.m_si > r.m_pointsPerSecond) ? r.m_pointLimit : r.m_maxPoints;
  L = std::min<long long>(L, r.m_maxPoints);  // never more points than the arrays hold
  if (L < 1000) L = 1000;
  float c = r.m_si;
  if (!(r.m_si > 0) || T / r.m_si > L) c = static_cast<float>(static_cast<long long>(T / (L / 1000)) / 1000.0 + 0.001);
  c = std::min(c, 0.02f);
  if (c > r.m_si) r.m_si = c;
  if (!(r.m_si > 0)) r.m_si = 0.001f;
  // Slow branch: the timer paces one DAC count.
  SetSampleTimer(r, r.m_voltsPerCount / v);
  r.m_wStartA = static_cast<std::int32_t>(F / 0.001 + 0.001);
  r.m_wStartB = static_cast<std::int32_t>(S / 0.001 + 0.001);
  r.m_wStartC = fine ? 10 : 5;
  float divisor = 1;
  std::int32_t mode;
  if (v > r.m_maxScanRateLimit && v < 25.0 && v / r.m_si < r.m_pointsPerSecond) {
    mode = 3;
    r.m_si = static_cast<float>(static_cast<long long>(r.m_si / 0.001 + 0.001) / 1000.0);
    r.m_avgCount = static_cast<std::int32_t>(r.m_si / 0.001 + 0.001);
    r.m_avgShift = LadderA(v);
  } else if (v > r.m_maxScanRateLimit) {
    mode = 1;
    float real = static_cast<float>(1e8 / (65536 - r.m_wTimerReload) * r.m_voltsPerCount);
    if (r.m_wTimerMode == 0 && std::fabs(real - v) / v > 0.005f) r.m_scanRate = real;
    r.m_avgShift = LadderA(v);
    if (v <= 25.1) {
      r.m_avgCount = static_cast<std::int32_t>(r.m_si / 0.001 + 0.001);
    } else {
      r.m_wStartA = static_cast<std::int32_t>(F / r.m_voltsPerCount + 0.001);
      r.m_wStartB = static_cast<std::int32_t>(S / r.m_voltsPerCount + 0.001);
      r.m_wStartC = static_cast<std::int32_t>(r.m_si / (fine ? 0.0001 : 0.0002) + 0.001);
    }
  } else if (v > 0.2001 && v < r.m_maxScanRateLimit) {
    mode = 2;
    r.m_avgShift = std::max(3, LadderA(v));
  } else if (r.m_autoSens) {
    mode = 14;
    LadderB(r, v);
  } else {
    double s = (0.001 / v) / r.m_baseSamplePeriod;
    mode = s >= 65536 ? 5 : 4;
    s = std::min(s, 16711425.0);
    std::int64_t cnt = static_cast<std::int64_t>(s / 10);
    r.m_avgShift = static_cast<std::int32_t>(cnt >> 16);
    r.m_avgCount = static_cast<std::int32_t>(cnt & 0xFFFF);
    divisor = static_cast<float>((r.m_avgCount + 65536.0 * r.m_avgShift) * (fine ? 10 : 5));
    if (!(divisor > 0)) divisor = 1;
  }
  r.m_wDataMode = mode;
  // Segments and points.
  const float si = r.m_si;
  float segs = std::floor((L - F / si) / (S / si) + 1);
  r.m_segments = std::max(1.0f, std::min(segs, segSet));
  long long points = static_cast<long long>((r.m_segments - 1) * S / si + F / si + 0.001);
  if (r.m_finalEEnabled) {
    bool odd = static_cast<long long>(r.m_segments) % 2 != 0;
    bool neg = r.m_scanDirection == 0;
    float cut = (odd == neg) ? r.m_finalE - r.m_lowE : r.m_highE - r.m_finalE;
    if (cut > 0) points -= static_cast<long long>(cut / si + 0.001);
  }
  points = std::clamp<long long>(points, 0, r.m_maxPoints);
  r.m_wPointsTotal = static_cast<std::int32_t>(points);
  const int n = std::max(1, static_cast<int>(si / 0.001 + 0.001));
  if (mode == 14) r.m_yRange = 1e-10f;
  if (r.m_swapElectrodes) {
    r.SetE2(0);
    r.SetSwitch86(1);
    r.SetSwitch87(0);
    r.SetSensitivity2(r.m_wSens2);
    r.m_sensScale = r.m_sensitivity;
    r.m_wStartTail[7] = 1;
  } else {
    r.m_wStartTail[7] = 0;
  }
  Frame(r, dc, std::min(r.m_lowE, r.m_initE), std::max(r.m_highE, r.m_initE));
  // Pre-run steps.
  Drops(r);
  bool precond = r.m_preconditionOn && (r.m_preconditionTime[0] > 0 || r.m_preconditionTime[1] > 0 || r.m_preconditionTime[2] > 0);
  if (precond || (r.m_depositionOn && r.m_depTime > 0)) {
    r.CellOn();
    if (r.Precondition(dc) == 1 || r.Deposit(dc) == 1) return;
    r.CellOff();
  }
  r.CellOn();
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  Rotation(r);
  if (r.m_autoSens) r.SetFilters(r.m_ieFilter, 4, 5);
  // Start.
  const bool postRun = mode <= 1;
  const double duration = (T > 0 ? T : S) / v;
  r.SendCommand(13);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  g_reverseScanAllowed = 1;
  if (postRun) Status(r, dc, "Wait for post-run data transfer ...");
  MarkStart(r);
  r.m_scanReversed = 0;
  r.m_iNN = 0;
  r.m_charge = 0;
  r.m_overflow = 0;
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  // The first point of a post-run transfer comes after the whole scan.
  AllowSilence(r, postRun ? duration * 1.5 : std::max(1.0, 4.0 * si / v));
  int segment = 0, pending = 0, polls = 0;
  float E = r.m_initE;
  if (si > 0.001001f) {
    float d = postRun ? si : static_cast<float>(static_cast<long long>(si * 1000 / 2) / 1000.0);
    E += r.m_scanDirection == 0 ? -d : d;
  }
  const int bytes = mode == 4 ? 4 : mode == 5 ? 5 : 2;
  const char* fmt = nullptr;
  for (long long k = 0;; ++k) {
    if (!postRun) {
      if (r.CheckStop(dc)) {
        if (r.m_segments > segment) r.m_segments = static_cast<float>(segment + 1);
        break;
      }
      if (g_reverseScanRequested) {
        r.m_port.WriteByte(wire::kReverseByte);
        g_reverseScanRequested = 0;
        r.m_scanReversed = 1;
        pending = 1, polls = 0;
      } else if (pending) {
        // Points measured before the turn may still be on their way.
        platform::Sleep(2);
        if (++polls > 10 || platform::ThePort().QueuedBytes() <= 0) {
          ++segment;
          r.m_scanDirection = 1 - r.m_scanDirection;
          pending = 0;
          platform::Beep(platform::BeepKind::Default);
        }
      }
      if (segment >= static_cast<int>(r.m_segments) || k >= points) {
        SendStopBytes(r);
        break;
      }
    } else if (k >= points) {
      break;
    }
    // One point.
    float raw = 0;
    if (mode == 2 || mode == 4 || mode == 5) {
      double sum = 0;
      for (int j = 0; j < n; ++j) {
        sum += ReadRaw(r, dc, bytes);
        if (r.m_abortState) break;
      }
      raw = static_cast<float>(sum / n / (mode == 2 ? 1.0f : divisor));
    } else if (mode == 14) {
      for (int j = 0; j < n; ++j) {
        std::int32_t range = r.ReadValueWait1(dc);
        if (r.m_abortState) break;
        raw = r.ReadValueWait2(dc);
        if (r.m_abortState) break;
        r.m_wSens = range;
      }
    } else {
      raw = r.ReadValueWait2(dc);
    }
    if (r.m_abortState) break;
    if (k == 0) r.m_replyTimeoutMs = std::max(normalTimeout, static_cast<std::uint32_t>(si / v * 4000 + 5000));
    if (mode == 14) {
      r.m_sensScale = r.SensitivityScale(r.m_wSens);
      if (r.m_accessory == 3) r.m_sensScale /= 10;
    }
    r.m_x[k] = E;
    float volts = Volts1(r, raw);
    CheckOverflow(r, dc, volts);
    float i = Current(r, volts, r.m_sensScale);
    r.m_y[k] = i;
    r.m_charge += i * si / r.m_scanRate;
    r.WriteTmpValue(&E);
    r.WriteTmpValue(&i);
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (dc) {
      r.RescaleYAxis(dc, i);
      std::string text;
      if (r.m_technique == 0) {
        fmt = mode == 14 ? "Seg = %ld  E = %+.4fV  i = %+.3eA  Q = %+.3eC  AutoSens=%.1e  "
                         : "Seg = %ld  E = %+.4fV  i = %+.3eA  Q = %+.3eC  ";
        text = platform::Format(fmt, static_cast<long>(segment + 1), E, i, r.m_charge, r.m_sensScale);
      } else if (r.m_ocpAsInitE) {
        fmt = mode == 14 ? "Eoc = %+.4fV  E = %+.4fV  i = %+.3eA  Q = %+.3eC  AutoSens=%.1e  "
                         : "Eoc = %+.4fV  E = %+.4fV  i = %+.3eA  Q = %+.3eC  ";
        text = platform::Format(fmt, r.m_ocpE, E, i, r.m_charge, r.m_sensScale);
      } else {
        fmt = mode == 14 ? "E = %+.4fV  i = %+.3eA  Q = %+.3eC  AutoSens=%.1e  " : "E = %+.4fV  i = %+.3eA  Q = %+.3eC  ";
        text = platform::Format(fmt, E, i, r.m_charge, r.m_sensScale);
      }
      Status(r, dc, text);
      r.PlotFolded(dc, E, i);
    }
    // Next potential, reflected at the vertices.
    if (r.m_scanDirection == 0) {
      E -= si;
      if (E < r.m_lowE - 1e-6f) E = 2 * r.m_lowE - E, r.m_scanDirection = 1, ++segment;
    } else {
      E += si;
      if (E > r.m_highE + 1e-6f) E = 2 * r.m_highE - E, r.m_scanDirection = 0, ++segment;
    }
    if (r.CheckAbortLevel(i)) break;
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
  }
  r.m_replyTimeoutMs = normalTimeout;
}

void RunSweepDual(CRun& r, platform::DrawContext* dc) { RunSweep(r, dc); }  // second channel: not built yet
void RunSweepSwap(CRun& r, platform::DrawContext* dc) { RunSweep(r, dc); }  // second channel: not built yet

}  // namespace acq
