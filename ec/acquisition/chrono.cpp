// Chronoamperometry and chronocoulometry: potential steps sampled at a fixed interval.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "platform/text.h"

namespace acq {
namespace {

// Interval, step width, points per step and point count; false when nothing can run.
void ChronoTiming(CRun& r, bool coulometry) {
  r.m_si = 1e-6f;
  if (r.m_sampleInterval > r.m_si) r.m_si = r.m_sampleInterval;
  const float w = r.m_pulseWidth;
  if ((!coulometry || r.m_sensIndex < 12) && r.m_segments <= 2.01f && w / r.m_si < 100) r.m_si = w / 100;
  if (w / r.m_si < 5) r.m_si = w / 5;
  const bool kept = r.m_minSampleTime > r.m_si;
  if (!coulometry) r.m_maxPoints = std::min(r.m_maxPoints, kept ? r.m_pointLimit : r.m_maxPoints);
  const float P = (coulometry && kept) ? static_cast<float>(r.m_pointLimit) : 65500.0f;
  const float L = coulometry ? static_cast<float>(r.m_maxPoints / 2) : static_cast<float>(r.m_maxPoints);
  if (w / r.m_si > P) r.m_si = std::max(r.m_si, RoundUpOneDigit(w / P));
  if (w * r.m_segments / r.m_si > L) r.m_si = std::max(r.m_si, RoundUpOneDigit(w * r.m_segments / L));
  float g = r.m_si <= 1e-4f ? 1e-6f : r.m_si <= 1e-3f ? 1e-5f : r.m_si <= 1e-2f ? 1e-4f : 0;
  if (g > 0) {
    float q = r.m_si / g;
    long long n = static_cast<long long>(q + 1e-6);
    if (q - n > 0.001f) ++n;
    r.m_si = std::max(1.0f, static_cast<float>(n)) * g;
  }
  r.m_pulseWidth = static_cast<float>(static_cast<long long>(w / r.m_si + 0.001)) * r.m_si;
  r.m_wStartA = std::max<std::int32_t>(1, static_cast<std::int32_t>(r.m_pulseWidth / r.m_si + 0.001));
  if (r.m_wStartA * static_cast<double>(r.m_segments) > r.m_maxPoints)
    r.m_segments = static_cast<float>(r.m_maxPoints / r.m_wStartA);
  long long points = static_cast<long long>(r.m_segments + 0.001f) * r.m_wStartA;
  r.m_wPointsTotal = static_cast<std::int32_t>(std::clamp<long long>(points, 0, r.m_maxPoints));
  SetSampleTimer(r, r.m_si);
}

float ChronoMode(CRun& r) {
  float divisor = 1;
  if (r.m_si < 8e-6f) {
    r.m_wDataMode = 0;
  } else if (r.m_si < r.m_minSampleTime) {
    r.m_wDataMode = 1;
    SetAveragingCount(r, r.m_si - 4e-6f);
  } else {
    double n = (r.m_si - 3 * r.m_minInterval) / r.m_baseSamplePeriod;
    if (n <= 255) {
      r.m_wDataMode = 3, r.m_avgCount = std::max(1, static_cast<std::int32_t>(n)), r.m_avgShift = 0;
      divisor = static_cast<float>(r.m_avgCount);
    } else {
      n = (r.m_si - 4 * r.m_minInterval) / r.m_baseSamplePeriod;
      r.m_wDataMode = 4;
      if (n > 65536) {
        n = std::min<double>((r.m_si - 5 * r.m_minInterval) / r.m_baseSamplePeriod, 16777216.0);
        r.m_wDataMode = 5;
      }
      SplitCount(r, n, &divisor);
    }
  }
  return divisor;
}

void Chrono(CRun& r, platform::DrawContext* dc, bool coulometry) {
  if (!(r.m_pulseWidth > 0) || !(r.m_segments >= 1)) return;
  if (!coulometry) r.m_wStartTail[6] = 0;
  ChronoTiming(r, coulometry);
  const float divisor = ChronoMode(r);
  Frame(r, dc, 0, r.m_pulseWidth * r.m_segments);
  Drops(r);
  r.CellOn();
  if (r.Precondition(dc) == 1) return;
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  Rotation(r);
  const bool postRun = r.m_wDataMode <= 1;
  r.SendCommand(16);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_charge = 0;
  r.m_iNN = 0;
  r.m_overflow = 0;
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  AllowSilence(r, postRun ? r.m_pulseWidth * r.m_segments * 1.5 : 4.0 * r.m_si);
  const int bytes = BytesOfMode(r.m_wDataMode);
  const std::int32_t points = r.m_wPointsTotal;
  for (std::int32_t k = 0; k < points; ++k) {
    float t = static_cast<float>(k + 1) * r.m_si;
    float raw = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    if (k == 0) AllowSilence(r, 4.0 * r.m_si);
    if (!postRun) raw /= divisor;
    float v = Volts1(r, raw);
    CheckOverflow(r, dc, v);
    float i = Current(r, v, r.m_sensScale);
    float y;
    std::string text;
    if (coulometry) {
      r.m_charge += i * r.m_si;
      y = r.m_charge;
      if (dc) text = platform::Format("t = %+.6fs  Q = %+.3eC      ", t, y);
    } else {
      r.m_charge += i * r.m_si;
      y = i;
      if (dc) text = platform::Format("t = %+.6fs  i = %+.3eA ", t, i);
    }
    r.m_x[k] = t;
    r.m_y[k] = y;
    r.m_iNN = k + 1;
    r.WriteTmpValue(&t);
    r.WriteTmpValue(&y);
    if (dc) {
      Status(r, dc, text);
      PlotPoint(r, dc, t, y);
    }
    if (!postRun && r.CheckStop(dc)) break;
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
    if (r.CheckAbortLevel(y)) break;
  }
  r.m_replyTimeoutMs = normalTimeout;
}

}  // namespace

void RunChronoamp(CRun& r, platform::DrawContext* dc) { Chrono(r, dc, false); }
void RunChronocoul(CRun& r, platform::DrawContext* dc) { Chrono(r, dc, true); }

void RunChronoampDual(CRun& r, platform::DrawContext* dc) { RunChronoamp(r, dc); }  // second channel: not built yet

}  // namespace acq
