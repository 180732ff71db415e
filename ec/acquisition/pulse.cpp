// Pulse, staircase and square wave voltammetry: one (or two) summed readings per
// period. Each technique has one loop body for both channel counts; a two-channel
// run reads a second working electrode beside channel 1, keeps its currents at
// M/2 + k during the run, shows them in a second pane and hands them back behind
// channel 1's points.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "acquisition/acq_internal.h"
#include "base/techname.h"
#include "instrument/wire.h"
#include "platform/text.h"

namespace acq {
namespace {

constexpr double kMaxSum = 16776960;  // largest sample count of a summed reading

// Streamed summed readings of n converter samples: the 3-byte mode (base + kSums3) while
// n stays at or below threeUpTo, else 4 bytes or above 65535 samples 5 bytes; n above
// capAbove becomes 16776960. base: 0, or timemode::kTwoChannels. Sets the averaging words and
// returns the divisor of the sums.
float SummedMode(RunRegisters& r, float n, int base, double threeUpTo, double capAbove) {
  r.m_avgShift = 0;
  if (!(n > threeUpTo)) {
    r.m_wDataMode = base + timemode::kSums3;
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(n));
    return static_cast<float>(r.m_avgCount);
  }
  r.m_wDataMode = base + (n > 65535 ? timemode::kSums5 : timemode::kSums4);
  float divisor = 1;
  SplitCount(r, n > capAbove ? kMaxSum : static_cast<double>(n), &divisor);
  return divisor;
}

// The live plot: one pane over the run's potentials, or with two channels channel 1
// on the left and channel 2 on the right over Low E .. High E.
void Frames(CRun& r, RunRecorder& rec, bool dual) {
  if (dual) rec.DualFrame(r.m_lowE, r.m_highE, false);
  else rec.Frame(std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
}

// The start command, the trigger and the start of acquisition; false when the
// link failed.
bool Begin(CRun& r, platform::DrawContext* dc, std::uint32_t code) {
  r.SendCommand(code);
  if (r.m_linkOk != 1) return false;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0, r.m_overflow2 = 0;
  return true;
}

// n readings of one width in the order the instrument sends them, each divided by
// its sample count; false when a stop or a failed link ended a wait.
bool Read(RunLink& r, platform::DrawContext* dc, int bytes, float divisor, float* out, int n) {
  for (int j = 0; j < n; ++j) {
    out[j] = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.m_abortState) return false;
  }
  return true;
}

float Larger(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }


// The end of every point once its values are stored: the retrieve values, the
// status line and the live plot (channel 2, when given, in its own pane), the count,
// the stop poll (when the loop polls in this data mode), a redraw and the abort
// levels in order. False when the run ends at this point.
bool FinishPoint(CRun& r, RunRecorder& rec, platform::DrawContext* dc, long long k, float x, float y1,
                 const float* y2, std::initializer_list<float> retrieve, std::initializer_list<float> levels,
                 bool poll) {
  for (float v : retrieve) rec.Value(v);
  if (rec.Shown()) {
    if (y2) {
      rec.StatusF("E = %+.3fV  i1 = %+.3eA  i2 = %+.3eA  ", x, y1, *y2);
      PlotDual(rec, x, y1, *y2);
    } else {
      rec.GrowY(y1);
      rec.StatusF("E = %+.3fV  i = %+.3eA ", x, y1);
      rec.Plot(x, y1);
    }
  }
  r.m_iNN = static_cast<std::int32_t>(k + 1);
  if (poll && r.CheckStop(dc)) return false;
  rec.EndPoint();
  for (float v : levels)
    if (r.CheckAbortLevel(v)) return false;
  return true;
}

// The last potential is held to Final E.
void HoldLastToFinal(CRun& r, bool up) {
  if (r.m_iNN <= 0) return;
  float& x = r.m_x[r.m_iNN - 1];
  if (up ? x > r.m_finalE : x < r.m_finalE) x = r.m_finalE;
}

// Curves kept at rising offsets during the run (the first at 0, each at or beyond
// its place) laid out one after another with n points each, x repeated per curve.
void LayOutCurves(RunData& r, std::int32_t n, std::initializer_list<std::int32_t> offsets) {
  std::int32_t j = 0;
  for (std::int32_t at : offsets) {
    if (j > 0)
      for (std::int32_t k = 0; k < n; ++k) r.m_y[j * n + k] = r.m_y[at + k], r.m_x[j * n + k] = r.m_x[k];
    ++j;
  }
}

// Differential (technique 6) and normal (7) pulse voltammetry.
void PulseVolt(CRun& r, platform::DrawContext* dc, bool dual) {
  RunRecorder rec(r, dc);
  const bool dpv = r.m_technique == kTechDpv;
  const bool up = !(r.m_finalE < r.m_initE);
  if (!r.NeedsMet({{r.m_incrE > 0, kRunErrorNoIncrement}})) return;
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  const float pulse = dpv ? (up ? r.m_amplitude : -r.m_amplitude) : r.m_si;
  r.SetIncrementWords(pulse);
  r.m_wEHigh = r.m_wIncrLo, r.m_wELow = r.m_wIncrHi;
  r.SetIncrementWords(dpv ? r.m_si - pulse : r.m_si);
  r.m_wE1 = r.EToDacWord(dpv ? r.m_initE + r.m_si : r.m_initE);
  r.m_wStartC = dpv ? 0 : 1;
  const std::int32_t N = r.m_maxPoints, half = N / 2;
  long long points = static_cast<long long>(std::fabs((r.m_finalE - r.m_initE) / r.m_incrE) + 0.001);
  // The start block carries the low 16 bits of the count; the arrays hold N (two channels N/2).
  points = std::clamp<long long>(points, 0, std::min(65535, dual ? half : N));
  r.m_wPointsTotal = static_cast<std::int32_t>(points);
  const float n = r.m_sampleWidth / r.m_baseSamplePeriod;
  const float divisor =
      dual ? SummedMode(r, n, timemode::kTwoChannels, 255.99, kMaxSum) : SummedMode(r, n, 0, 255, kMaxSum);
  Frames(r, rec, dual);
  if (!PreRun(r, dc, true)) return;
  // Base and pulse phases of each period.
  SetSampleTimer(r, r.m_period - r.m_pulseWidth);
  r.m_wStepTable[0] = r.m_wTimerReload, r.m_wStepTable[12] = r.m_wTimerMode, r.m_wStepTable[24] = r.m_wTimerDivider;
  SetSampleTimer(r, r.m_pulseWidth);
  r.m_wStepTable[1] = r.m_wTimerReload, r.m_wStepTable[13] = r.m_wTimerMode, r.m_wStepTable[25] = r.m_wTimerDivider;
  if (!Begin(r, dc, wire::kStartPulse)) return;
  Silence silence(r, r.m_period);
  const int bytes = BytesOfMode(r.m_wDataMode);
  const int readings = (dpv ? 2 : 1) * (dual ? 2 : 1);
  r.BeginReadingStream(bytes, readings, readings);
  const float sign = (dpv && r.m_amplitude < 0) ? -1.0f : 1.0f;
  const float ch1 = r.m_adcFullScale1 / 32768.0f;
  for (long long k = 0; k < points; ++k) {
    const float E = static_cast<float>(k + 1) * r.m_si + r.m_initE;
    float v[4];
    if (!Read(r, dc, bytes, divisor, v, readings)) break;
    float i1, i2 = 0;
    if (dpv && dual) {
      // Channel 1 first sample, channel 2 first sample, channel 1 second, channel 2 second;
      // all four on channel 1's converter scale.
      const float a1 = (v[0] - 32768.0f) * ch1, b1 = (v[1] - 32768.0f) * ch1;
      const float a2 = (v[2] - 32768.0f) * ch1, b2 = (v[3] - 32768.0f) * ch1;
      CheckOverflow(r, rec, Larger(a1, a2), "Ch 1 Overflow!");
      CheckOverflow2(r, rec, Larger(b1, b2), "Ch 2 Overflow!");
      i1 = Current(r, sign * (a1 - a2), r.m_sensScale);
      i2 = Current(r, sign * (b1 - b2), r.m_sensScale2);
    } else if (dpv) {
      const float u1 = (v[0] - 32768.0f) * ch1 / r.m_adcScale1, u2 = (v[1] - 32768.0f) * ch1 / r.m_adcScale1;
      CheckOverflow(r, rec, Larger(u1, u2));
      i1 = Current(r, sign * (u1 - u2), r.m_sensScale);
    } else if (dual) {
      const float u1 = Volts1(r, v[0]), u2 = Volts2(r, v[1]);
      CheckOverflow(r, rec, u1, "CH 1 Overflow!");
      CheckOverflow2(r, rec, u2, "CH 2 Overflow!");
      i1 = Current(r, u1, r.m_sensScale);
      i2 = Current(r, u2, r.m_sensScale2);
    } else {
      const float u = Volts1(r, v[0]);
      CheckOverflow(r, rec, u);
      i1 = Current(r, u, r.m_sensScale);
    }
    r.m_x[k] = E;
    r.m_y[k] = i1;
    bool go;
    if (dual) {
      r.m_y[half + k] = i2;
      go = FinishPoint(r, rec, dc, k, E, i1, &i2, {E, i1, i2}, {i1, i2}, true);
    } else {
      go = FinishPoint(r, rec, dc, k, E, i1, nullptr, {E, i1}, {i1}, true);
    }
    if (!go) break;
  }
  HoldLastToFinal(r, up);
  if (dual) FollowWithChannel2(r, r.m_iNN);
}

// Staircase voltammetry (technique 2): segments between Init E and Final E.
void Staircase(CRun& r, platform::DrawContext* dc, bool dual) {
  RunRecorder rec(r, dc);
  if (!r.NeedsMet({{r.m_incrE > 0, kRunErrorNoIncrement}})) return;
  const std::int32_t N = r.m_maxPoints, half = N / 2;
  const float gap = r.m_period - r.m_sampleWidth;
  const bool kept = (dual ? 2 * r.m_minSampleTime : r.m_minSampleTime) > gap;
  // Points of the whole run: one channel at most 65535, two channels half the
  // arrays (of the kept-data limit when the instrument keeps the points); never
  // more than the arrays hold.
  const std::int32_t capacity = dual ? half : N;
  long long limit = dual ? (kept ? r.m_pointLimit / 2 : half) : 65535;
  limit = std::max<long long>(1, std::min<long long>(limit, capacity));
  r.m_si = r.m_incrE;
  int M = 1;
  const int segments = std::max(1, static_cast<int>(r.m_segments + 0.001f));
  long long perSeg = 0, total = 0;
  // Points per segment on the grid of the interval; Final E moved onto it.
  auto grid = [&] {
    perSeg = static_cast<long long>(std::fabs(r.m_finalE - r.m_initE) / r.m_si + 0.001);
    r.m_finalE = r.m_finalE > r.m_initE ? r.m_initE + perSeg * r.m_si : r.m_initE - perSeg * r.m_si;
    total = perSeg * segments;
  };
  grid();
  // A run over the limit reports one point every k steps. One pass of coarser steps
  // fits the limit except where the grid rounds up; further passes cover that.
  for (int pass = 0; pass < 3 && total > limit; ++pass) {
    const int k = static_cast<int>(total / limit) + 1;
    r.m_si *= static_cast<float>(k), M *= k;
    grid();
  }
  total = std::min<long long>(total, capacity);
  r.m_wPointsTotal = static_cast<std::int32_t>(perSeg);
  r.m_wStartB = static_cast<std::int32_t>(total);
  r.m_wStartA = M;
  r.SetIncrementWords(-r.m_incrE);
  r.m_wEHigh = r.m_wIncrLo, r.m_wELow = r.m_wIncrHi;
  r.SetIncrementWords(r.m_incrE);
  r.m_wE1 = r.EToDacWord(r.m_initE);
  SetSampleTimer(r, r.m_period);
  // Two channels share the sampling width.
  const float s = dual ? r.m_sampleWidth / 2 : r.m_sampleWidth;
  float divisor = 1;
  if (kept) {
    r.m_wDataMode = (dual ? timemode::kTwoChannels : 0) + timemode::kKeptAveraged;
    SetAveragingCount(r, s);
    if (dual && r.m_avgCount > 256) r.m_avgCount = 256, r.m_avgShift = 8;
  } else {
    const float n = s / r.m_baseSamplePeriod;
    divisor = dual ? SummedMode(r, n, timemode::kTwoChannels, 255, 16777216) : SummedMode(r, n, 0, 255, kMaxSum);
  }
  Frames(r, rec, dual);
  if (!PreRun(r, dc, true)) return;
  r.m_scanDirection = r.m_initE < r.m_finalE ? 1 : 0;
  const bool up = r.m_scanDirection == 1;
  if (!Begin(r, dc, wire::kStartStaircase)) return;
  // Kept points come after the run; streamed ones every reported step.
  const double step = r.m_period * M;
  Silence silence(r, kept ? step * static_cast<double>(total) * 1.5 : step);
  const int bytes = kept ? 2 : BytesOfMode(r.m_wDataMode);
  r.BeginReadingStream(bytes, dual ? 2 : 1, dual ? 2 : 1);
  // One channel polls the stop only where the instrument keeps the points; two
  // channels at every point.
  const bool poll = dual || kept;
  float E = r.m_initE;
  long long k = 0;
  bool go = true;
  for (int seg = 0; seg < segments && go; ++seg) {
    for (long long p = 0; p < perSeg && k < total; ++p) {
      const float x = E;
      E += r.m_scanDirection == 1 ? r.m_si : -r.m_si;
      float v[2];
      if (!Read(r, dc, bytes, divisor, v, dual ? 2 : 1)) {
        go = false;
        break;
      }
      if (kept && k == 0) silence.Allow(step);
      const float u = Volts1(r, v[0]);
      CheckOverflow(r, rec, u);
      const float i = Current(r, u, r.m_sensScale);
      r.m_x[k] = x;
      r.m_y[k] = i;
      if (dual) {
        const float u2 = Volts2(r, v[1]);
        CheckOverflow2(r, rec, u2, "CH 2 Overflow!");
        const float i2 = Current(r, u2, r.m_sensScale2);
        r.m_y[half + k] = i2;
        go = FinishPoint(r, rec, dc, k, x, i, &i2, {x, i, i2}, {i, i2}, poll);
      } else {
        go = FinishPoint(r, rec, dc, k, x, i, nullptr, {x, i}, {i}, poll);
      }
      ++k;
      if (!go) break;
    }
    r.m_scanDirection = 1 - r.m_scanDirection;
  }
  HoldLastToFinal(r, up);
  if (dual) FollowWithChannel2(r, r.m_iNN);
}

// Square wave voltammetry (technique 8): a forward and a reverse reading per step.
void SquareWave(CRun& r, platform::DrawContext* dc, bool dual) {
  RunRecorder rec(r, dc);
  if (!r.NeedsMet({{r.m_incrE > 0, kRunErrorNoIncrement}, {r.m_freq > 0, kRunErrorNoFrequency}})) return;
  const bool up = r.m_finalE >= r.m_initE;
  const std::int32_t N = r.m_maxPoints;
  const float steps = std::fabs((r.m_finalE - r.m_initE) / r.m_incrE);
  long long n = static_cast<long long>(static_cast<double>(steps) + 0.0001);
  // Three curves share the arrays, six with two channels.
  n = std::clamp<long long>(n, 0, dual ? N / 6 : N / 3);
  r.m_wPointsTotal = static_cast<std::int32_t>(n);
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  const float a = up ? r.m_amplitude : -r.m_amplitude;
  r.m_wE1 = r.EToDacWord(r.m_initE - a + r.m_si);
  r.SetIncrementWords(2 * a);
  r.m_wEHigh = r.m_wIncrLo, r.m_wELow = r.m_wIncrHi;
  r.SetIncrementWords(r.m_si - 2 * a);
  const float q = 1.0f / r.m_freq / 4;
  r.m_avgShift = 0;
  const int base = dual ? timemode::kTwoChannels : 0;
  float divisor = 1;
  bool kept = true;
  // Single-precision limits: a frequency entered exactly at one stays below it.
  if (r.m_freq > 10000.001f) {
    r.m_wDataMode = base + timemode::kKept;
  } else if (r.m_freq > (g_fastComSpeed ? 2400.006f : 200.001f)) {
    r.m_wDataMode = base + timemode::kKeptAveraged;
    SetAveragingCount(r, q);
  } else {
    kept = false;
    divisor = SummedMode(r, q / r.m_baseSamplePeriod, base, 255, kMaxSum);
  }
  Frames(r, rec, dual);
  if (!PreRun(r, dc, true)) return;
  SetSampleTimer(r, 1.0f / r.m_freq / 2);
  if (!Begin(r, dc, wire::kStartSquareWave)) return;
  Silence silence(r, kept ? static_cast<double>(n) / r.m_freq * 1.5 : 1.0 / r.m_freq);
  const int bytes = BytesOfMode(r.m_wDataMode);
  r.BeginReadingStream(bytes, dual ? 4 : 2, dual ? 4 : 2);
  // During the run: channel 1 difference, forward, reverse at 0, N/3, 2N/3 (two
  // channels N/6 apart), channel 2's value, forward, reverse from N/2 on.
  const std::int32_t part = dual ? N / 6 : N / 3, half = N / 2;
  float* diff = r.m_y;
  float* fwd = r.m_y + part;
  float* rev = r.m_y + 2 * part;
  float* value2 = r.m_y + half;
  float* fwd2 = r.m_y + half + part;
  float* rev2 = r.m_y + half + 2 * part;
  // One channel polls the stop only in the streamed modes; two channels at every point.
  const bool poll = dual || !kept;
  for (long long k = 0; k < n; ++k) {
    const float x = r.m_initE + static_cast<float>(k + 1) * r.m_si;
    // One channel: forward, reverse. Two: ch1 forward, ch2 forward, ch1 reverse, ch2 reverse.
    float v[4];
    if (!Read(r, dc, bytes, divisor, v, dual ? 4 : 2)) break;
    if (kept && k == 0) silence.Allow(1.0 / r.m_freq);
    const float vf = Volts1(r, v[0]), vr = Volts1(r, dual ? v[2] : v[1]);
    CheckOverflow(r, rec, Larger(vf, vr), dual ? "Ch 1 Overflow!" : "Overflow!");
    const float f = Current(r, vf, r.m_sensScale), b = Current(r, vr, r.m_sensScale);
    const float d = f - b;
    r.m_x[k] = x, diff[k] = d, fwd[k] = f, rev[k] = b;
    bool go;
    if (dual) {
      const float wf = Volts2(r, v[1]), wr = Volts2(r, v[3]);
      CheckOverflow2(r, rec, Larger(wf, wr), "Ch 2 Overflow!");
      const float f2 = Current(r, wf, r.m_sensScale2), b2 = Current(r, wr, r.m_sensScale2);
      // A second electrode that scans keeps the difference, a held one the mean.
      const float y2 = r.m_e2Scan ? f2 - b2 : (f2 + b2) / 2;
      value2[k] = y2, fwd2[k] = f2, rev2[k] = b2;
      go = FinishPoint(r, rec, dc, k, x, d, &y2, {x, d, f, b, y2, f2, b2}, {f, b, f2, b2}, poll);
    } else {
      go = FinishPoint(r, rec, dc, k, x, d, nullptr, {x, d, f, b}, {f, b}, poll);
    }
    if (!go) break;
  }
  HoldLastToFinal(r, up);
  r.DropPointCutByFault();  // the curves are laid out with the points kept
  const std::int32_t m = r.m_iNN;
  if (dual) LayOutCurves(r, m, {0, part, 2 * part, half, half + part, half + 2 * part});
  else LayOutCurves(r, m, {0, part, 2 * part});
}

}  // namespace

void RunPulseVolt(CRun& r, platform::DrawContext* dc) { PulseVolt(r, dc, false); }
void RunPulseVoltDual(CRun& r, platform::DrawContext* dc) { PulseVolt(r, dc, true); }
void RunStaircase(CRun& r, platform::DrawContext* dc) { Staircase(r, dc, false); }
void RunStaircaseDual(CRun& r, platform::DrawContext* dc) { Staircase(r, dc, true); }
void RunSquareWave(CRun& r, platform::DrawContext* dc) { SquareWave(r, dc, false); }
void RunSquareWaveDual(CRun& r, platform::DrawContext* dc) { SquareWave(r, dc, true); }

}  // namespace acq
