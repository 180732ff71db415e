// Pulse, staircase and square wave voltammetry: one (or two) summed readings per period.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "platform/text.h"

namespace acq {
namespace {

// Streamed summed readings of n samples: 3-, 4- or 5-byte modes and the divisor.
float SummedMode(CRun& r, double n) {
  float divisor = 1;
  r.m_avgShift = 0;
  if (n <= 255) {
    r.m_wDataMode = 3;
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(n));
    divisor = static_cast<float>(r.m_avgCount);
  } else {
    r.m_wDataMode = n > 65535 ? 5 : 4;
    SplitCount(r, std::min(n, 16776960.0), &divisor);
  }
  return divisor;
}

// The last potential is held to Final E.
void HoldLastToFinal(CRun& r, bool up) {
  if (r.m_iNN <= 0) return;
  float& x = r.m_x[r.m_iNN - 1];
  if (up ? x > r.m_finalE : x < r.m_finalE) x = r.m_finalE;
}

}  // namespace

void RunPulseVolt(CRun& r, platform::DrawContext* dc) {
  const bool dpv = r.m_technique == 6;
  const bool up = !(r.m_finalE < r.m_initE);
  if (!(r.m_incrE > 0)) return;
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  const float pulse = dpv ? (up ? r.m_amplitude : -r.m_amplitude) : r.m_si;
  r.SetIncrementWords(pulse);
  r.m_wEHigh = r.m_wIncrLo, r.m_wELow = r.m_wIncrHi;
  r.SetIncrementWords(dpv ? r.m_si - pulse : r.m_si);
  r.m_wE1 = r.EToDacWord(dpv ? r.m_initE + r.m_si : r.m_initE);
  r.m_wStartC = dpv ? 0 : 1;
  long long points = static_cast<long long>(std::fabs((r.m_finalE - r.m_initE) / r.m_incrE) + 0.001);
  points = std::clamp<long long>(points, 0, std::min(65535, r.m_maxPoints));
  r.m_wPointsTotal = static_cast<std::int32_t>(points);
  const float divisor = SummedMode(r, r.m_sampleWidth / r.m_baseSamplePeriod);
  Frame(r, dc, std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  if (!PreRun(r, dc, true)) return;
  // Base and pulse phases of each period.
  SetSampleTimer(r, r.m_period - r.m_pulseWidth);
  r.m_wStepTable[0] = r.m_wTimerReload, r.m_wStepTable[12] = r.m_wTimerMode, r.m_wStepTable[24] = r.m_wTimerDivider;
  SetSampleTimer(r, r.m_pulseWidth);
  r.m_wStepTable[1] = r.m_wTimerReload, r.m_wStepTable[13] = r.m_wTimerMode, r.m_wStepTable[25] = r.m_wTimerDivider;
  r.SendCommand(19);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0;
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  AllowSilence(r, 4.0 * r.m_period);
  const int bytes = BytesOfMode(r.m_wDataMode);
  for (long long k = 0; k < points; ++k) {
    float E = static_cast<float>(k + 1) * r.m_si + r.m_initE;
    float i;
    if (dpv) {
      float r1 = ReadRaw(r, dc, bytes);
      if (r.m_abortState) break;
      float r2 = ReadRaw(r, dc, bytes);
      if (r.m_abortState) break;
      float u1 = (r1 / divisor - 32768.0f) * r.m_adcFullScale1 / 32768.0f / r.m_adcScale1;
      float u2 = (r2 / divisor - 32768.0f) * r.m_adcFullScale1 / 32768.0f / r.m_adcScale1;
      CheckOverflow(r, dc, std::max(std::fabs(u1), std::fabs(u2)));
      i = -(u1 - u2) * r.m_sensScale;
      if (r.m_amplitude < 0) i = -i;
      if (r.m_cathodicPositive == 0) i = -i;
    } else {
      float raw = ReadRaw(r, dc, bytes);
      if (r.m_abortState) break;
      float u = Volts1(r, raw / divisor);
      CheckOverflow(r, dc, u);
      i = Current(r, u, r.m_sensScale);
    }
    r.m_x[k] = E;
    r.m_y[k] = i;
    r.WriteTmpValue(&E);
    r.WriteTmpValue(&i);
    if (dc) {
      r.RescaleYAxis(dc, i);
      Status(r, dc, platform::Format("E = %+.3fV  i = %+.3eA ", E, i));
      r.PlotFolded(dc, E, i);
    }
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (r.CheckStop(dc)) break;
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
    if (r.CheckAbortLevel(i)) break;
  }
  r.m_replyTimeoutMs = normalTimeout;
  HoldLastToFinal(r, up);
}

void RunStaircase(CRun& r, platform::DrawContext* dc) {
  if (!(r.m_incrE > 0)) return;
  r.m_si = r.m_incrE;
  int M = 1;
  const int segments = std::max(1, static_cast<int>(r.m_segments + 0.001f));
  long long perSeg = 0, total = 0;
  for (int pass = 0; pass < 2; ++pass) {
    perSeg = static_cast<long long>(std::fabs(r.m_finalE - r.m_initE) / r.m_si + 0.001);
    r.m_finalE = r.m_finalE > r.m_initE ? r.m_initE + perSeg * r.m_si : r.m_initE - perSeg * r.m_si;
    total = perSeg * segments;
    const long long limit = std::min<long long>(65535, r.m_maxPoints);
    if (pass == 0 && total > limit) {
      int k = static_cast<int>(total / limit) + 1;
      r.m_si *= static_cast<float>(k), M *= k;
    } else {
      break;
    }
  }
  total = std::min<long long>(total, r.m_maxPoints);  // never more than the arrays hold
  r.m_wPointsTotal = static_cast<std::int32_t>(perSeg);
  r.m_wStartB = static_cast<std::int32_t>(total);
  r.m_wStartA = M;
  r.SetIncrementWords(-r.m_incrE);
  r.m_wEHigh = r.m_wIncrLo, r.m_wELow = r.m_wIncrHi;
  r.SetIncrementWords(r.m_incrE);
  r.m_wE1 = r.EToDacWord(r.m_initE);
  SetSampleTimer(r, r.m_period);
  const float s = r.m_sampleWidth, gap = r.m_period - r.m_sampleWidth;
  float divisor = 1;
  const bool kept = r.m_minSampleTime > gap;
  if (kept) {
    r.m_wDataMode = 1;
    SetAveragingCount(r, s);
  } else {
    divisor = SummedMode(r, s / r.m_baseSamplePeriod);
  }
  Frame(r, dc, std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  if (!PreRun(r, dc, true)) return;
  r.m_scanDirection = r.m_initE < r.m_finalE ? 1 : 0;
  const bool up = r.m_scanDirection == 1;
  r.SendCommand(20);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0;
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  AllowSilence(r, kept ? r.m_period * total * 1.5 : 4.0 * r.m_period * M);
  const int bytes = kept ? 2 : BytesOfMode(r.m_wDataMode);
  float E = r.m_initE;
  long long k = 0;
  bool stop = false;
  for (int seg = 0; seg < segments && !stop; ++seg) {
    for (long long p = 0; p < perSeg && k < total; ++p) {
      float x = E;
      E += r.m_scanDirection == 1 ? r.m_si : -r.m_si;
      float raw = ReadRaw(r, dc, bytes);
      if (r.m_abortState) {
        stop = true;
        break;
      }
      if (kept && k == 0) AllowSilence(r, 4.0 * r.m_period * M);
      float u = Volts1(r, raw / divisor);
      CheckOverflow(r, dc, u);
      float i = Current(r, u, r.m_sensScale);
      r.m_x[k] = x;
      r.m_y[k] = i;
      r.WriteTmpValue(&x);
      r.WriteTmpValue(&i);
      if (dc) {
        r.RescaleYAxis(dc, i);
        Status(r, dc, platform::Format("E = %+.3fV  i = %+.3eA ", x, i));
        r.PlotFolded(dc, x, i);
      }
      r.m_iNN = static_cast<std::int32_t>(++k);
      if (!kept && r.CheckStop(dc)) {
        stop = true;
        break;
      }
      if (g_runRedrawRequested) r.DrawRunFrame(dc);
      if (r.CheckAbortLevel(i)) {
        stop = true;
        break;
      }
    }
    r.m_scanDirection = 1 - r.m_scanDirection;
  }
  r.m_replyTimeoutMs = normalTimeout;
  HoldLastToFinal(r, up);
}

void RunSquareWave(CRun& r, platform::DrawContext* dc) {
  if (!(r.m_incrE > 0) || !(r.m_freq > 0)) return;
  const bool up = r.m_finalE >= r.m_initE;
  const int N = r.m_maxPoints;
  long long n = static_cast<long long>(std::fabs((r.m_finalE - r.m_initE) / r.m_incrE) + 0.0001f);
  n = std::clamp<long long>(n, 0, std::min(65535, N / 3));  // three curves share the arrays
  r.m_wPointsTotal = static_cast<std::int32_t>(n);
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  const float a = up ? r.m_amplitude : -r.m_amplitude;
  r.m_wE1 = r.EToDacWord(r.m_initE - a + r.m_si);
  r.SetIncrementWords(2 * a);
  r.m_wEHigh = r.m_wIncrLo, r.m_wELow = r.m_wIncrHi;
  r.SetIncrementWords(r.m_si - 2 * a);
  const float q = 1.0f / r.m_freq / 4;
  r.m_avgShift = 0;
  float divisor = 1;
  const float fastLimit = g_fastComSpeed ? 2400.006f : 200.001f;
  bool postRun = true;
  if (r.m_freq > 10000.001f) {
    r.m_wDataMode = 0;
  } else if (r.m_freq > fastLimit) {
    r.m_wDataMode = 1;
    SetAveragingCount(r, q);
  } else {
    postRun = false;
    divisor = SummedMode(r, q / r.m_baseSamplePeriod);
  }
  Frame(r, dc, std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  if (!PreRun(r, dc, true)) return;
  SetSampleTimer(r, 1.0f / r.m_freq / 2);
  r.SendCommand(22);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0;
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  AllowSilence(r, postRun ? n / r.m_freq * 1.5 : 4.0 / r.m_freq);
  const int bytes = BytesOfMode(r.m_wDataMode);
  float* diff = r.m_y;
  float* fwd = r.m_y + N / 3;
  float* rev = r.m_y + 2 * (N / 3);
  for (long long k = 0; k < n; ++k) {
    float x = r.m_initE + static_cast<float>(k + 1) * r.m_si;
    float rf = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    float rr = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    if (postRun && k == 0) AllowSilence(r, 4.0 / r.m_freq);
    float vf = Volts1(r, rf / divisor), vr = Volts1(r, rr / divisor);
    CheckOverflow(r, dc, std::max(std::fabs(vf), std::fabs(vr)));
    float f = Current(r, vf, r.m_sensScale), b = Current(r, vr, r.m_sensScale);
    float d = f - b;
    r.m_x[k] = x, diff[k] = d, fwd[k] = f, rev[k] = b;
    r.WriteTmpValue(&x);
    r.WriteTmpValue(&d);
    r.WriteTmpValue(&f);
    r.WriteTmpValue(&b);
    if (dc) {
      r.RescaleYAxis(dc, d);
      Status(r, dc, platform::Format("E = %+.3fV  i = %+.3eA ", x, d));
      r.PlotFolded(dc, x, d);
    }
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (!postRun && r.CheckStop(dc)) break;
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
    if (r.CheckAbortLevel(f) || r.CheckAbortLevel(b)) break;
  }
  r.m_replyTimeoutMs = normalTimeout;
  const int m = r.m_iNN;
  if (m > 0) {
    HoldLastToFinal(r, up);
    // Three consecutive curves, each with its own copy of x: difference, forward, reverse.
    for (int j = 0; j < m; ++j) r.m_y[m + j] = fwd[j];
    for (int j = 0; j < m; ++j) r.m_y[2 * m + j] = rev[j];
    for (int j = 0; j < m; ++j) r.m_x[m + j] = r.m_x[2 * m + j] = r.m_x[j];
  }
}

void RunPulseVoltDual(CRun& r, platform::DrawContext* dc) { RunPulseVolt(r, dc); }  // second channel: not built yet
void RunStaircaseDual(CRun& r, platform::DrawContext* dc) { RunStaircase(r, dc); }  // second channel: not built yet
void RunSquareWaveDual(CRun& r, platform::DrawContext* dc) { RunSquareWave(r, dc); }  // second channel: not built yet

}  // namespace acq
