// Amperometric i-t: readings at a fixed interval grouped into stored points; the
// arrays halve (pairs merged) when full, so a run of any length fits. One loop
// body serves one channel and two (a second electrode's current, or with the
// auxiliary signal a voltage on the second converter channel).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "acquisition/acq_internal.h"
#include "acquisition/panes.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace acq {
namespace {

// ---------------------------------------------------------------- timing

struct Band {
  double below, step;
};
constexpr Band kBandsOne[] = {{1e-5, 1e-6}, {1e-4, 5e-6}, {1e-3, 5e-5}, {1e-2, 1e-4}};
constexpr Band kBandsTwo[] = {{5e-5, 1e-6}, {5e-4, 1e-5}, {5e-2, 1e-4}};

// The interval on its grid: within each band (tested in order, each on the value
// the previous one left) rounded up to whole steps, a remainder of at most a
// thousandth of a step dropped; above the last band it stays as it is.
template <std::size_t N>
float SnapInterval(float si, const Band (&bands)[N]) {
  double lower = 0;
  for (const Band& b : bands) {
    if (si >= lower && si < b.below) {
      const float x = static_cast<float>(si / b.step);
      long long m = static_cast<long long>(x + 1e-6);
      if (x - m > 0.001) ++m;
      si = static_cast<float>(m * b.step);
    }
    lower = b.below;
  }
  return si;
}

long long CountFor(const CRun& r) { return static_cast<long long>(static_cast<double>(r.m_runTime / r.m_si) + 0.01); }

// Interval and point count. Where the points would come faster than the line can
// carry them, the instrument keeps them: the interval doubles until they fit its memory.
void Timing(CRun& r, bool dual) {
  r.m_si = 1e-6f;
  if (r.m_sampleInterval > r.m_si) r.m_si = r.m_sampleInterval;
  if (dual) {
    r.m_si = SnapInterval(r.m_si, kBandsTwo);
    if (r.m_si < 1e-6f) r.m_si = 1e-6f;
  } else {
    r.m_si = SnapInterval(r.m_si, kBandsOne);
  }
  long long count = CountFor(r);
  const bool kept = dual ? r.m_minSampleTime > r.m_si / 2 : r.m_minSampleTime > r.m_si;
  const long long limit = dual ? r.m_pointLimit / 2 : r.m_pointLimit;
  if (kept) {
    while (count > limit) {
      r.m_si *= 2;
      count = CountFor(r);
    }
  }
  r.m_wPointsTotal = static_cast<std::int32_t>(std::clamp<long long>(count, 0, 0x7FFFFFFF));
  SetSampleTimer(r, r.m_si);
}

// Summed readings over whole mains cycles: the window is the interval less the
// given byte times; more than 65536 samples take the wider sum (the second byte
// count). Returns the data mode (base, or base + 1 for the wider sum).
std::int32_t MainsSumIn(CRun& r, int bytes, int widerBytes, std::int32_t base, float* divisor) {
  const double P = r.m_lineFrequency == 50 ? 0.02 : 0.0166667;
  auto samples = [&](int b) {
    double w = (r.m_si - b * static_cast<double>(r.m_minInterval)) / P;
    if (w > 1) w = std::floor(w);
    return w * P / r.m_baseSamplePeriod;
  };
  double n = samples(bytes);
  std::int32_t mode = base;
  if (n > 65536) mode = base + 1, n = std::min(samples(widerBytes), 16777216.0);
  SplitCount(r, n, divisor);
  return mode;
}

// Data mode of one channel; returns the divisor of a summed reading.
float ModeOne(CRun& r) {
  float divisor = 1;
  const float si = r.m_si;
  if (si < 8e-6) {
    r.m_wDataMode = timemode::kKept;
  } else if (si < r.m_minSampleTime) {
    r.m_wDataMode = timemode::kKeptAveraged;
    SetAveragingCount(r, si - 4e-6f);
  } else if (si < 0.01) {
    r.m_wDataMode = timemode::kWords;
    SetAveragingCount(r, (si - 2 * r.m_minInterval) / 2);
  } else {
    r.m_wDataMode = MainsSumIn(r, 4, 5, timemode::kSums4, &divisor);
  }
  return divisor;
}

// Data mode of two channels (a pair of readings per point); returns the divisor.
float ModeTwo(CRun& r) {
  float divisor = 1;
  const float si = r.m_si;
  if (si < 1.999e-5) {
    r.m_wDataMode = timemode::kTwoChannels + timemode::kKept;
    SetSampleTimer(r, si);
  } else if (si / 2 < r.m_minSampleTime) {
    r.m_wDataMode = timemode::kTwoChannels + timemode::kKeptAveraged;
    SetAveragingCount(r, si - 2e-6f);
  } else if (si < 0.01) {
    r.m_wDataMode = timemode::kTwoChannels + timemode::kWords;
    SetAveragingCount(r, si / 4);
  } else {
    const double w3 = (si - 6 * static_cast<double>(r.m_minInterval)) / r.m_baseSamplePeriod;
    if (w3 <= 255) {
      r.m_wDataMode = timemode::kTwoChannels + timemode::kSums3;
      r.m_avgCount = std::max(1, static_cast<std::int32_t>(w3));
      divisor = static_cast<float>(r.m_avgCount);
    } else {
      r.m_wDataMode = MainsSumIn(r, 8, 10, timemode::kTwoChannels + timemode::kSums4, &divisor);
    }
  }
  return divisor;
}

// ---------------------------------------------------------------- the live plot

// Zero Time: the whole plot cleared and framed again over the starting time axis.
void RestartPlot(PanePlot& p) {
  p.rec.TextArea();
  p.rec.Clear(true);
  p.xMax = p.x0;
  DrawLayout(p, false);
}

// ---------------------------------------------------------------- requests

// Zero Current: byte 2, the acknowledgement 254 254, then the bias word that moves
// the last reading to zero; offsets add up over the run. The wait for the
// acknowledgement is bounded (silence and total time); false when it never came.
bool ZeroCurrent(CRun& r, float uLast, float* bias) {
  r.m_port.WriteByte(2);
  const std::uint32_t start = platform::TickCount();
  int seen = 0;
  while (seen < 2) {
    const std::int32_t b = r.m_port.ReadByteTimeout(1000);
    if (b < 0 || platform::TickCount() - start > 3000) return false;
    seen = b == 254 ? seen + 1 : 0;
  }
  float x = uLast;
  if (r.m_wGain[1] == 1) x /= 10;
  if (r.m_wGain[2] == 1) x /= 10;
  const float b = *bias - x;
  *bias = b > 9.99f ? 9.99f : b < -9.99f ? -9.99f : b;
  r.IBiasToDacWord(*bias);
  r.SendWord(r.m_wIBias);
  r.SleepMs(2);
  return true;
}

}  // namespace

std::int32_t MainsSum(CRun& r, int bytes, int widerBytes, std::int32_t base, float* divisor) {
  return MainsSumIn(r, bytes, widerBytes, base, divisor);
}

float SnapIntervalOneChannel(float si) { return SnapInterval(si, kBandsOne); }

namespace {

// ---------------------------------------------------------------- the loop

void Amperometric(CRun& r, platform::DrawContext* dc, bool dual) {
  RunRecorder rec(r, dc);
  // Pairs are merged per channel: each channel needs room for two points.
  if (!r.NeedsMet({{HasArrays(r, dual ? 4 : 2), kRunErrorNoMemory}, {r.m_runTime > 0, kRunErrorNoRunTime}})) return;
  const bool aux = dual && r.m_auxRecord != 0;
  if (aux) r.m_scalesDuringRun = 1;
  Timing(r, dual);
  const float divisor = dual ? ModeTwo(r) : ModeOne(r);
  const std::int32_t mode = r.m_wDataMode;
  using namespace timemode;
  const bool postRun = mode == kKept || mode == kKeptAveraged || mode == kTwoChannels + kKept ||
                       mode == kTwoChannels + kKeptAveraged;
  r.m_wStartTail[6] = !dual ? 0 : aux ? 2 : 1;

  const int scales = std::clamp(r.m_scalesDuringRun, 1, 3);
  const float span = 500 * r.m_si;
  float x0 = (r.m_runTime < span || (dual ? mode < kTwoChannels + kWords : postRun)) ? r.m_runTime : span;
  if (dual && scales == 1) x0 = span <= r.m_runTime ? span : r.m_runTime;
  PanePlot plot{r, rec};
  plot.dual = dual, plot.aux = aux, plot.scales = scales, plot.x0 = plot.xMax = x0;
  plot.xLimit = static_cast<float>(r.m_runTime + r.m_si / 2);
  PaneRanges(r, r.m_sensitivity, r.m_sensitivity2);
  if (aux) r.m_yRange2 = 1e-5f;
  DrawLayout(plot, false);

  Drops(r);
  r.CellOn();
  if (r.Precondition(dc) == 1 || r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  Rotation(r);
  if (!dual) SetSampleTimer(r, r.m_si);
  r.SendCommand(wire::kStartAmperometric);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);

  // Kept data come after the run; a streamed reading one interval after the last.
  Silence silence(r, postRun ? r.m_runTime * 1.5 : r.m_si);
  const float si0 = r.m_si;
  const int bytes = BytesOfMode(mode);
  const int perReading = dual ? 2 : 1;  // readings of a point before any grouping
  const std::int32_t M = r.m_maxPoints;
  const std::int32_t half = M / 2;
  const std::int32_t full = dual ? half : M;  // points per channel
  float bias = 0, uLast = 0;
  long long n = 0, g = 1, countdown = 1, readings = 0;
  double t = 0, dt = si0, s1 = 0, s2 = 0;
  auto restart = [&] {
    r.m_si = si0, dt = si0, n = 0, r.m_iNN = 0, g = 1, countdown = 1, t = 0, s1 = s2 = 0, r.m_charge = 0;
    r.BeginReadingStream(bytes, perReading, perReading);  // the stop bytes end it, or the instrument after the count
    MarkStart(r);
  };
  restart();
  r.m_overflow = r.m_overflow2 = 0;
  auto read = [&] {
    const float raw = ReadRaw(r, dc, bytes);
    return r.MeanReading(raw, postRun ? 1.0 : static_cast<double>(divisor));
  };
  for (;;) {
    t += dt;
    if (postRun) {
      // The instrument sends the point count; readings, not stored points, are
      // counted (a halving lowers the stored count).
      if (readings >= r.m_wPointsTotal) break;
    } else {
      if (r.CheckStop(dc)) break;
      if (t > r.m_runTime + dt / 2) {
        SendStopBytes(r);
        break;
      }
    }
    const float raw1 = read();
    if (r.m_abortState) break;
    const float raw2 = dual ? read() : 0.0f;
    if (r.m_abortState) break;
    if (postRun && ++readings == 1) silence.Allow(si0);
    const float u1 = Volts1(r, raw1);
    uLast = u1;
    float i1, w = 0;
    if (dual) {
      rec.TextArea();
      CheckOverflow(r, rec, u1, "Ch 1 Overflow!");
      const float u2 = Volts2(r, raw2);
      CheckOverflow2(r, rec, u2, "Ch 2 Overflow!");
      i1 = Current(r, u1, r.m_sensScale);
      w = Channel2Value(r, u2, aux);
    } else {
      CheckOverflow(r, rec, u1);
      i1 = Current(r, u1, r.m_sensScale);
    }
    s1 += i1, s2 += w;
    r.m_charge += static_cast<float>(i1 * dt);
    const float tf = static_cast<float>(t);
    rec.Values(tf, i1);
    if (dual) rec.Value(w);

    bool abort = false;
    if (--countdown == 0) {
      r.m_x[n] = tf;
      r.m_y[n] = static_cast<float>(s1 / g);
      if (dual) r.m_y[half + n] = static_cast<float>(s2 / g);
      if (!dual && rec.Shown()) {
        if (scales == 1) {
          rec.GrowY(r.m_y[n]);
          rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %+.3eC ", r.m_x[n], r.m_y[n], r.m_charge);
          rec.Plot(r.m_x[n], r.m_y[n]);
        } else {
          rec.TextArea();
          rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %+.3eC ", tf, i1, r.m_charge);
          PlotInPanes(plot, tf, i1, 0);
        }
      }
      // The point counts before the abort test, which looks at the newest stored point.
      r.m_iNN = static_cast<std::int32_t>(n + 1);
      abort = r.CheckAbortLevel(r.m_y[n]) != 0 || (dual && r.CheckAbortLevel(r.m_y[half + n]) != 0);
      if (!abort && n >= full - 1) {
        // Full: neighbouring points merge, the group and the interval double.
        for (std::int32_t k = 0; k < full / 2; ++k) {
          r.m_x[k] = r.m_x[2 * k + 1];
          r.m_y[k] = (r.m_y[2 * k] + r.m_y[2 * k + 1]) / 2;
          if (dual) r.m_y[half + k] = (r.m_y[half + 2 * k] + r.m_y[half + 2 * k + 1]) / 2;
        }
        n = full / 2 - 1;
        g *= 2;
        r.m_readingsPerPoint *= 2;
        r.m_si *= 2;
      }
      s1 = s2 = 0;
      countdown = g;
      ++n;
      r.m_iNN = static_cast<std::int32_t>(n);
    }
    if (abort) break;
    if (dual && rec.Shown()) {
      // Two channels: the status line and the plot follow every reading.
      if (aux)
        rec.StatusF("t = %+.3fs  i1 = %+.4eA  Q1 = %+.3eC  V = %+.4fV  ", tf, i1, r.m_charge, w);
      else
        rec.StatusF("t = %+.3fs  i1 = %+.4eA i2 = %+.4eA  Q1 = %+.3eC sens2=%.3e  ", tf, i1, w, r.m_charge,
                   r.m_sensScale2);
      if (scales == 1) PlotDual(rec, tf, i1, w);
      else PlotInPanes(plot, tf, i1, w);
    }

    GrowTimeAxis(plot, t, static_cast<std::int32_t>(n));
    if (rec.EndPoint()) rec.TextArea();
    if (r.m_runControl.zeroTimeRequested) {
      r.m_runControl.zeroTimeRequested = 0;
      // Post-run data cannot restart: the instrument sends only the points left.
      if (!postRun) {
        RestartPlot(plot);
        if (mode == kTwoChannels + kSums4 || mode == kTwoChannels + kSums5) {
          // The summed modes give up two whole points first.
          for (int k = 0; k < 4 && !r.m_abortState; ++k) ReadRaw(r, dc, bytes);
          if (r.m_abortState) break;
        }
        restart();
      }
    }
    if (r.m_runControl.zeroCurrentRequested) {
      if (!ZeroCurrent(r, uLast, &bias)) {
        r.FailLinkAsNoted("no answer while the current was zeroed");
        break;
      }
      r.m_runControl.zeroCurrentRequested = 0;
    }
  }
  if (dual) FollowWithChannel2(r, static_cast<std::int32_t>(n));
}

}  // namespace

void RunAmperometric(CRun& r, platform::DrawContext* dc) { Amperometric(r, dc, false); }
void RunAmperometricDual(CRun& r, platform::DrawContext* dc) { Amperometric(r, dc, true); }

}  // namespace acq
