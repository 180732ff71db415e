// Amperometric i-t: readings at a fixed interval grouped into stored points; the
// arrays halve (pairs merged) when full, so a run of any length fits.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {
namespace {

void SnapInterval(CRun& r) {
  r.m_si = 1e-6f;
  if (r.m_sampleInterval > r.m_si) r.m_si = r.m_sampleInterval;
  const struct { float below; float step; } bands[] = {{1e-5f, 1e-6f}, {1e-4f, 5e-6f}, {1e-3f, 5e-5f}, {1e-2f, 1e-4f}};
  for (const auto& b : bands) {
    if (r.m_si >= b.below) continue;
    float x = r.m_si / b.step;
    long long m = static_cast<long long>(x + 1e-6f);
    if (x - m > 0.001f) ++m;
    r.m_si = std::max(1.0f, static_cast<float>(m)) * b.step;
  }
}

float ItMode(CRun& r) {
  float divisor = 1;
  const float si = r.m_si;
  if (si < 8e-6f) {
    r.m_wDataMode = 0;
  } else if (si < r.m_minSampleTime) {
    r.m_wDataMode = 1;
    SetAveragingCount(r, si - 4e-6f);
  } else if (si < 0.01f) {
    r.m_wDataMode = 2;
    SetAveragingCount(r, (si - 2 * r.m_minInterval) / 2);
  } else {
    const double P = r.m_lineFrequency == 50 ? 0.02 : 0.0166667;
    auto samples = [&](int bytes) {
      double w = (si - bytes * r.m_minInterval) / P;
      if (w > 1) w = std::floor(w);
      return w * P / r.m_baseSamplePeriod;
    };
    double N = samples(4);
    r.m_wDataMode = 4;
    if (N > 65536) r.m_wDataMode = 5, N = std::min(samples(5), 16777216.0);
    SplitCount(r, N, &divisor);
  }
  return divisor;
}

}  // namespace

void RunAmperometric(CRun& r, platform::DrawContext* dc) {
  if (!(r.m_runTime > 0)) return;
  SnapInterval(r);
  long long count = static_cast<long long>(r.m_runTime / r.m_si + 0.01);
  while (r.m_minSampleTime > r.m_si && count > r.m_pointLimit) {
    r.m_si *= 2;
    count = static_cast<long long>(r.m_runTime / r.m_si + 0.01);
  }
  r.m_wPointsTotal = static_cast<std::int32_t>(std::min<long long>(count, 0x7FFFFFFF));
  SetSampleTimer(r, r.m_si);
  const float divisor = ItMode(r);
  const bool postRun = r.m_wDataMode <= 1;
  const float x0 = (r.m_runTime < 500 * r.m_si || postRun) ? r.m_runTime : 500 * r.m_si;
  Frame(r, dc, 0, x0);
  Drops(r);
  r.CellOn();
  if (r.Precondition(dc) == 1 || r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  Rotation(r);
  SetSampleTimer(r, r.m_si);
  r.SendCommand(26);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  AllowSilence(r, postRun ? r.m_runTime * 1.5 : 4.0 * r.m_si);
  const float si0 = r.m_si;
  const int bytes = r.m_wDataMode == 4 ? 4 : r.m_wDataMode == 5 ? 5 : 2;
  const std::int32_t N = r.m_maxPoints;
  float bias = 0, uLast = 0;
  // Recording (re)start.
  long long n = 0, g = 1, countdown = 1;
  double t = 0, s1 = 0, dt = si0;
  auto restart = [&] {
    r.m_si = si0, dt = si0, n = 0, r.m_iNN = 0, g = 1, countdown = 1, t = 0, s1 = 0, r.m_charge = 0;
    MarkStart(r);
  };
  restart();
  r.m_overflow = 0;
  long long readings = 0;
  for (;;) {
    t += dt;
    if (postRun) {
      if (readings >= r.m_wPointsTotal) break;
    } else {
      if (r.CheckStop(dc)) break;
      if (t > r.m_runTime + dt / 2) {
        SendStopBytes(r);
        break;
      }
    }
    float raw = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    ++readings;
    if (postRun && readings == 1) AllowSilence(r, 4.0 * si0);
    if (!postRun && r.m_wDataMode != 2) raw /= divisor;
    float u = Volts1(r, raw);
    uLast = u;
    CheckOverflow(r, dc, u);
    float i = Current(r, u, r.m_sensScale);
    s1 += i;
    r.m_charge += static_cast<float>(i * dt);
    float tf = static_cast<float>(t);
    r.WriteTmpValue(&tf);
    r.WriteTmpValue(&i);
    if (--countdown == 0) {
      r.m_x[n] = tf;
      r.m_y[n] = static_cast<float>(s1 / g);
      if (dc) {
        r.RescaleYAxis(dc, r.m_y[n]);
        Status(r, dc, platform::Format("t = %+.3fs  i = %+.3eA  Q = %+.3eC ", r.m_x[n], r.m_y[n], r.m_charge));
        r.PlotFolded(dc, r.m_x[n], r.m_y[n]);
      }
      bool abort = r.CheckAbortLevel(r.m_y[n]) != 0;
      if (n >= N - 1) {
        // Full: neighbouring points merge, the group and the interval double.
        for (std::int32_t k = 0; k < N / 2; ++k) {
          r.m_x[k] = r.m_x[2 * k + 1];
          r.m_y[k] = (r.m_y[2 * k] + r.m_y[2 * k + 1]) / 2;
        }
        n = N / 2 - 1;
        g *= 2;
        r.m_si *= 2;
      }
      s1 = 0;
      countdown = g;
      ++n;
      r.m_iNN = static_cast<std::int32_t>(n);
      if (abort) break;
    }
    // The time axis doubles when a reading passes its end.
    if (t > r.m_graph.m_fXMax) {
      float xm = std::min(r.m_graph.m_fXMax * 2, static_cast<float>(r.m_runTime + dt / 2));
      Frame(r, nullptr, 0, xm);
      if (dc) {
        r.m_graph.ClearBackground(*dc);
        Frame(r, dc, 0, xm);
        r.m_graph.m_bPenUp = 1;
        for (long long k = 0; k < n; ++k) r.PlotFolded(dc, r.m_x[k], r.m_y[k]);
      }
    }
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
    if (g_zeroTimeRequested) {
      g_zeroTimeRequested = 0;
      if (!postRun) {  // the instrument goes on; post-run data cannot restart
        Frame(r, nullptr, 0, x0);
        if (dc) {
          r.m_graph.ClearBackground(*dc);
          Frame(r, dc, 0, x0);
        }
        restart();
      }
    }
    if (g_zeroCurrentRequested) {
      // Byte 2, the acknowledgement 254 254 (bounded), then the bias word.
      r.m_port.WriteByte(2);
      int seen = 0;
      for (int tries = 0; seen < 2 && tries < 64; ++tries) {
        std::int32_t b = r.m_port.ReadByteTimeout(1000);
        if (b < 0) break;
        seen = b == 254 ? seen + 1 : 0;
      }
      if (seen < 2) {
        r.m_linkOk = 0, r.m_abortState = 1;
        break;
      }
      float x = uLast;
      if (r.m_wGain[1] == 1) x /= 10;
      if (r.m_wGain[2] == 1) x /= 10;
      bias = std::clamp(bias - x, -9.99f, 9.99f);
      r.IBiasToDacWord(bias);
      r.SendWord(r.m_wIBias);
      r.SleepMs(2);
      g_zeroCurrentRequested = 0;
    }
  }
  r.m_replyTimeoutMs = normalTimeout;
}

void RunAmperometricDual(CRun& r, platform::DrawContext* dc) { RunAmperometric(r, dc); }  // second channel: not built yet

}  // namespace acq
