// Pulse amperometries: differential pulse amperometry (one and two electrodes),
// double differential pulse amperometry and triple pulse amperometry. The
// instrument repeats a cycle of potential steps from one start block (commands
// 69, 70, 71) and sends summed readings of the sampled pulses every cycle; the
// loop groups cycles into stored points (the arrays halve when full) against a
// time axis that doubles, and ends the run by time with the stop bytes.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "acquisition/acq_internal.h"
#include "acquisition/panes.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace acq {
namespace {

constexpr double kMaxSum = 16776960;  // largest sample count of a summed reading (65535 x 256)

// Converter samples summed over the last third of a pulse of width T: the divisor
// of its reading (0 when the pulse is too short to hold one).
double PulseSamples(const RunRegisters& r, float width) {
  double n = (width / 3) / r.m_baseSamplePeriod;
  if (n > kMaxSum) n = kMaxSum;
  return n >= 1 ? std::trunc(n) : 0;
}

// The count of a pulse into two words of the pulse block (low 16 bits, high bits).
void CountWords(RunRegisters& r, int at, double n) {
  const auto c = static_cast<std::int64_t>(n);
  r.m_wPulseTable[at] = static_cast<std::int32_t>(c & 0xFFFF);
  r.m_wPulseTable[at + 1] = static_cast<std::int32_t>(c >> 16);
}

// The start command and the trigger; false when the link failed.
bool Start(CRun& r, platform::DrawContext* dc, std::uint32_t code) {
  r.SendCommand(code);
  if (r.m_linkOk != 1) return false;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  return true;
}

// n summed 5-byte readings in the order the instrument sends them, each divided by
// its count; false when a stop or a failed link ended a wait.
bool ReadSums(RunLink& r, platform::DrawContext* dc, std::initializer_list<double> divisors, float* out) {
  int j = 0;
  for (double d : divisors) {
    out[j++] = r.MeanReading(r.ReadValueWait5(dc), d);
    if (r.m_abortState) return false;
  }
  return true;
}

// Stored blocks kept at the given offsets during the run, laid out one after the
// other with n points each, x repeated per block.
void LayOut(RunData& r, std::int32_t n, std::initializer_list<std::int32_t> offsets) {
  std::int32_t j = 0;
  for (std::int32_t at : offsets) {
    if (j > 0)
      for (std::int32_t k = 0; k < n; ++k) r.m_y[j * n + k] = r.m_y[at + k], r.m_x[j * n + k] = r.m_x[k];
    ++j;
  }
}

// Neighbouring points merged in every block (at the given offsets): x of the later
// point, the mean of each pair; blocks of cap points each.
void Halve(RunData& r, std::int32_t cap, std::initializer_list<std::int32_t> offsets) {
  for (std::int32_t k = 0; k < cap / 2; ++k) {
    r.m_x[k] = r.m_x[2 * k + 1];
    for (std::int32_t at : offsets) r.m_y[at + k] = (r.m_y[at + 2 * k] + r.m_y[at + 2 * k + 1]) / 2;
  }
}

// The "Overflow!" style text on the status line's row.
void OverflowOnStatusRow(RunPlotState& r, RunRecorder& rec, int x, const char* text, std::int32_t* shown) {
  if (*shown == 0) platform::Beep(platform::BeepKind::Default);
  *shown = 1;
  rec.Text(x, r.m_statusY1, text);
}

// ---------------------------------------------------------------- DPA, DDPA

enum class Dpa { kOne, kTwoElectrodes, kDouble };

float DpaDifference(const RunData& r, int, std::int32_t k) { return r.m_y[k] - r.m_y[r.m_maxPoints / 2 + k]; }
float DdpaDifference(const RunData& r, int c, std::int32_t k) {
  const std::int32_t q = r.m_maxPoints / 4;
  return c == 0 ? r.m_y[k] - r.m_y[q + k] : r.m_y[2 * q + k] - r.m_y[3 * q + k];
}

void RunPulseAmperometry(CRun& r, platform::DrawContext* dc, Dpa kind) {
  RunRecorder rec(r, dc);
  const bool ddpa = kind == Dpa::kDouble, dual = kind == Dpa::kTwoElectrodes;
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 16), kRunErrorNoMemory}})) return;
  const int K = ddpa ? 6 : 3;  // steps per cycle
  // The option words: the Open Circuit option travels in the data-mode word.
  r.m_wStartC = dual ? (r.m_e2Scan ? 2 : 1) : ddpa ? (r.m_openCircuit2 ? 1 : 0) : 0;
  r.m_wDataMode = r.m_openCircuit ? 1 : 0;

  // Potentials: the one held before the first cycle, the steps as DAC words.
  const float* E = r.m_stepE;
  const float* T = r.m_stepTime;
  const float q = r.m_quietTime > 0 ? r.m_initE : T[0] > 0 ? E[0] : E[1];
  const float shift = RangeShift(r, r.m_highE, r.m_lowE, q);
  r.m_wEHigh = r.EToDacWord(E[0] + shift);
  r.m_wELow = r.EToDacWord(E[1] + shift);
  r.m_wPulse1[0] = r.EToDacWord(E[2] + shift);
  if (ddpa)
    for (int k = 0; k < 3; ++k) r.m_wPulse1[1 + k] = r.EToDacWord(E[3 + k] + shift);

  // Timing: the cycle period and a timer per step (a pulse is timed in thirds).
  double period = 0;
  for (int k = 0; k < K; ++k) period += T[k];
  // The pulses are read as sums over their last thirds; each needs a sample.
  const int pulses[4] = {1, 2, 4, 5};
  double N[4] = {1, 1, 1, 1};
  for (int j = 0; j < (ddpa ? 4 : 2); ++j) {
    N[j] = PulseSamples(r, T[pulses[j]]);
    if (N[j] < 1) {
      r.ShowRunError(kRunErrorPulseTooShort);
      return;
    }
  }
  if (!r.NeedsMet({{period > 0, kRunErrorZeroStepTimes}})) return;
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);
  r.m_si = static_cast<float>(period);
  r.m_runTime = r.m_si * r.m_segments;
  for (int k = 0; k < K; ++k) PhaseTimer(r, k, k % 3 == 0 ? T[k] : T[k] / 3);
  r.m_wPulseTable[0] = T[0] >= 0.001f ? 1 : 0;
  CountWords(r, 2, N[0]);
  CountWords(r, 4, N[1]);
  if (ddpa) {
    r.m_wPulseTable[6] = T[3] >= 0.001f ? 1 : 0;
    CountWords(r, 8, N[2]);
    CountWords(r, 10, N[3]);
  }

  // The live plot.
  const float P = r.m_si;
  PanePlot plot{r, rec};
  plot.dual = dual || ddpa;
  plot.variant1Right = ddpa;
  plot.scales = std::clamp(r.m_scalesDuringRun, 1, 3);
  plot.x0 = plot.xMax = r.m_segments >= 400 ? 400 * P : P * std::max(1.0f, r.m_segments);
  plot.xLimit = r.m_runTime + P / 2;
  plot.value = ddpa ? &DdpaDifference : dual ? nullptr : &DpaDifference;
  PaneRanges(r, r.m_sensitivity, dual ? r.m_sensitivity2 : r.m_sensitivity);
  if (ddpa) r.m_yRange2 = r.m_yRange;  // both differences on the first channel's scale
  DrawLayout(plot, false);

  if (!PreRun(r, dc, false, false)) return;
  if (!Start(r, dc, ddpa ? 70 : 69)) return;
  // Summed 5-byte readings until the stop bytes (the points are laid out at the end: a loss
  // found in the tail is said, not placed).
  r.BeginReadingStream(5, 1, 1, false);

  // Readings every cycle; the first after the trigger and a cycle.
  Silence silence(r, P);
  const std::int32_t q4 = M / 4, half = M / 2;
  const std::int32_t full = ddpa ? q4 : half;  // points each block holds
  std::int32_t n = 0, g = 1, countdown = 1;
  double t = 0, s[4] = {0, 0, 0, 0};
  r.m_iNN = 0, r.m_overflow = r.m_overflow2 = 0;
  for (;;) {
    if (r.CheckStop(dc)) break;
    t += P;
    if (t > r.m_runTime + P / 2) {
      SendStopBytes(r);
      break;
    }
    float v[4];
    const float tf = static_cast<float>(t);
    float y[4] = {0, 0, 0, 0};  // the values stored and written for this cycle
    float shown1 = 0, shown2 = 0;  // what the status line and the plot show
    if (kind == Dpa::kOne) {
      if (!ReadSums(r, dc, {N[0], N[1]}, v)) break;
      const float u1 = Volts1(r, v[0]), u2 = Volts1(r, v[1]);
      if (std::fabs(u1) > r.m_adcOverflow1 || std::fabs(u2) > r.m_adcOverflow1)
        OverflowOnStatusRow(r, rec, 8500, "Overflow!", &r.m_overflow);
      y[0] = Current(r, u1, r.m_sensScale), y[1] = Current(r, u2, r.m_sensScale);
      shown1 = y[0] - y[1];
    } else if (kind == Dpa::kTwoElectrodes) {
      // Channel 1 and channel 2 of pulse 1, then of pulse 2.
      if (!ReadSums(r, dc, {N[0], N[0], N[1], N[1]}, v)) break;
      const float a = Volts1(r, v[0]), b = Volts2(r, v[1]), c = Volts1(r, v[2]), e = Volts2(r, v[3]);
      const float level = r.m_adcOverflow1;
      if (std::fabs(a) > level || std::fabs(c) > level) OverflowOnStatusRow(r, rec, 8500, "i1 Overflow!", &r.m_overflow);
      if (std::fabs(b) > level || std::fabs(e) > level) OverflowOnStatusRow(r, rec, 9000, "i2 Overflow!", &r.m_overflow);
      // Channel 2 shows its pulse difference with the Pulse option, else the mean.
      const float x2 = r.m_wStartC == 2 ? b - e : (b + e) / 2;
      y[0] = Current(r, a - c, r.m_sensScale), y[1] = Current(r, x2, r.m_sensScale2);
      shown1 = y[0], shown2 = y[1];
    } else {
      if (!ReadSums(r, dc, {N[0], N[1], N[2], N[3]}, v)) break;
      bool over = false;
      for (int j = 0; j < 4; ++j) {
        const float u = Volts1(r, v[j]);
        over = over || std::fabs(u) > r.m_adcOverflow1;
        y[j] = Current(r, u, r.m_sensScale);
      }
      rec.TextArea();
      if (over) OverflowOnStatusRow(r, rec, 8500, "Overflow!", &r.m_overflow);
      shown1 = y[0] - y[1], shown2 = y[2] - y[3];
    }
    const int values = ddpa ? 4 : 2;
    rec.Value(tf);
    for (int j = 0; j < values; ++j) rec.Value(y[j]), s[j] += y[j];

    // Every g cycles a stored point, the mean of the group; the arrays halve when full.
    if (--countdown == 0) {
      r.m_x[n] = tf;
      if (ddpa) {
        for (int j = 0; j < 4; ++j) r.m_y[j * q4 + n] = static_cast<float>(s[j] / g);
      } else {
        r.m_y[n] = static_cast<float>(s[0] / g);
        r.m_y[half + n] = static_cast<float>(s[1] / g);
      }
      if (n == full - 1) {
        if (ddpa) Halve(r, full, {0, q4, 2 * q4, 3 * q4});
        else Halve(r, full, {0, half});
        n = full / 2 - 1, g *= 2, r.m_si *= 2;
      }
      s[0] = s[1] = s[2] = s[3] = 0;
      countdown = g;
      r.m_iNN = ++n;
    }

    if (plot.scales > 1 || plot.dual) rec.TextArea();
    if (kind == Dpa::kOne) rec.StatusF("t = %+.2fs  i = %+.3eA    ", tf, shown1);
    else if (dual) rec.StatusF("t = %+.2fs i1 = %+.3eA  i2 = %+.3eA  ", tf, shown1, shown2);
    else rec.StatusF("t = %+.2fs  i1 = %+.3eA  i2 = %+.3eA ", tf, shown1, shown2);
    PlotValues(plot, tf, shown1, shown2);
    GrowTimeAxis(plot, t, n);
    rec.TextArea();
    if (rec.EndPoint()) rec.TextArea();
    if (r.CheckAbortLevel(shown1)) break;
    if (ddpa && r.CheckAbortLevel(shown2)) break;
  }
  // The blocks behind one another: the pulse-2 currents (or channel 2) behind the
  // first, for DDPA i2, i3 and i4 in turn, each with its copy of the times.
  r.DropPointCutByFault();
  n = std::min(n, r.m_iNN);
  if (ddpa) LayOut(r, n, {0, q4, 2 * q4, 3 * q4});
  else FollowWithChannel2(r, n);
}

// ---------------------------------------------------------------- TPA

void RunTriplePulse(CRun& r, platform::DrawContext* dc, bool dual) {
  RunRecorder rec(r, dc);
  r.m_wStartC = dual ? 1 : 0;
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 16), kRunErrorNoMemory}})) return;
  const float* E = r.m_stepE;
  const float* T = r.m_stepTime;
  const bool increment = r.m_incrE != 0;
  const bool rising = E[2] < r.m_finalE;
  const float q = r.m_quietTime > 0 ? r.m_initE : T[0] > 0 ? E[0] : T[1] > 0 ? E[1] : E[2];
  const double N = PulseSamples(r, T[2]);
  if (N < 1) {
    r.ShowRunError(kRunErrorPulseTooShort);
    return;
  }
  const float shift = RangeShift(r, r.m_highE, r.m_lowE, q);
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);
  r.m_wEHigh = r.EToDacWord(E[0] + shift);
  r.m_wELow = r.EToDacWord(E[1] + shift);
  r.m_wPulse1[0] = r.EToDacWord(E[2] + shift);
  r.m_wPulse1[1] = r.m_wPulse1[2] = r.m_wPulse1[3] = 0;
  if (increment) {
    r.SetIncrementWords(rising ? r.m_incrE : -r.m_incrE);
    r.m_wPulse1[1] = r.m_wIncrLo, r.m_wPulse1[2] = r.m_wIncrHi;
  }
  r.m_wDataMode = r.m_openCircuit ? 1 : 0;
  r.m_si = T[0] + T[1] + T[2];
  if (!r.NeedsMet({{r.m_si > 0, kRunErrorZeroStepTimes}})) return;
  r.m_runTime = r.m_si * r.m_segments;
  PhaseTimer(r, 0, T[0]);
  PhaseTimer(r, 1, T[1]);
  PhaseTimer(r, 2, T[2] / 3);
  if (increment) r.m_runTime = std::fabs((r.m_finalE - E[2]) / r.m_incrE) * r.m_si;
  r.m_wPulseTable[0] = T[0] >= 0.001f ? 1 : 0;
  r.m_wPulseTable[2] = T[1] >= 0.001f ? 1 : 0;
  CountWords(r, 4, N);

  // The live plot: current against time, or against E3 in increment mode.
  const float P = r.m_si;
  if (increment) r.m_lowE = std::min(E[2], r.m_finalE), r.m_highE = std::max(E[2], r.m_finalE);
  PanePlot plot{r, rec};
  plot.dual = dual;
  plot.scales = std::clamp(r.m_scalesDuringRun, 1, 3);
  plot.xStart = increment ? r.m_lowE : 0;
  plot.x0 = plot.xMax = increment ? r.m_highE : P * std::min(std::max(1.0f, r.m_segments), 400.0f);
  plot.xLimit = r.m_runTime + P / 2;
  PaneRanges(r, r.m_sensitivity, r.m_sensitivity2);
  DrawLayout(plot, false);

  if (!PreRun(r, dc, false, false)) return;
  if (!Start(r, dc, wire::kStartTpa)) return;
  r.BeginReadingStream(5, 1, 1, false);  // summed 5-byte readings until the stop bytes

  Silence silence(r, P);
  const std::int32_t half = M / 2, full = dual ? half : M;
  std::int32_t k = 0, g = 1, c = 1;
  double t = 0, s1 = 0, s2 = 0;
  float e = E[2];
  r.m_iNN = 0, r.m_overflow = r.m_overflow2 = 0;
  for (;;) {
    if (r.CheckStop(dc)) break;
    t += P;
    if (t > r.m_runTime + P / 2) {
      SendStopBytes(r);
      break;
    }
    if (increment) e += rising ? r.m_incrE : -r.m_incrE;
    float v1 = 0, v2 = 0;
    if (dual) {
      // Channel 2's sum comes first.
      v2 = r.MeanReading(r.ReadValueWait5(dc), N);
      if (r.m_abortState) break;
    }
    v1 = r.MeanReading(r.ReadValueWait5(dc), N);
    if (r.m_abortState) break;
    const float u1 = Volts1(r, v1), u2 = dual ? Volts2(r, v2) : 0.0f;
    const float i1 = Current(r, u1, r.m_sensScale);
    const float i2 = dual ? Current(r, u2, r.m_sensScale2) : 0.0f;
    const float tf = static_cast<float>(t);
    const float x = increment ? e : tf;
    s1 += i1, s2 += i2;
    rec.Values(tf, i1);
    if (dual) rec.Value(i2);
    if (--c == 0) {
      r.m_x[k] = x;
      r.m_y[k] = static_cast<float>(s1 / g);
      if (dual) r.m_y[half + k] = static_cast<float>(s2 / g);
      if (k == full - 1) {
        if (dual) Halve(r, full, {0, half});
        else Halve(r, full, {0});
        k = full / 2 - 1, g *= 2, r.m_si *= 2;
      }
      s1 = s2 = 0, c = g;
      r.m_iNN = ++k;
    }
    if (plot.scales > 1 || dual) rec.TextArea();
    if (dual) {
      if (std::fabs(u1) > r.m_adcOverflow1) OverflowOnStatusRow(r, rec, 8500, "Ch1 Overflow!", &r.m_overflow);
      if (std::fabs(u2) > r.m_adcOverflow1) OverflowOnStatusRow(r, rec, 9300, "Ch2 Overflow!", &r.m_overflow2);
    } else if (std::fabs(u1) > r.m_adcOverflow1) {
      OverflowOnStatusRow(r, rec, 8500, "Overflow!", &r.m_overflow);
    }
    if (dual) {
      if (increment) rec.StatusF("E = %.3f, i1 = %+.3eA  i2 = %+.3eA  ", e, i1, i2);
      else rec.StatusF("t = %+.2fs  i1 = %+.3eA  i2 = %+.3eA  ", tf, i1, i2);
    } else {
      if (increment) rec.StatusF("E = %.3f, i = %+.3eA  ", e, i1);
      else rec.StatusF("t = %+.2fs  i = %+.3eA  ", tf, i1);
    }
    PlotValues(plot, x, i1, i2);
    if (!increment) GrowTimeAxis(plot, t, k);
    rec.TextArea();
    if (rec.EndPoint()) rec.TextArea();
    if (r.CheckAbortLevel(i1)) break;
  }
  if (increment) {
    r.m_si = r.m_incrE;
    r.m_initPolarity = E[2] <= r.m_finalE ? 1.0f : 0.0f;
  }
  if (dual) FollowWithChannel2(r, k);
}

}  // namespace

void RunDpa(CRun& r, platform::DrawContext* dc) { RunPulseAmperometry(r, dc, Dpa::kOne); }
void RunDpaDual(CRun& r, platform::DrawContext* dc) { RunPulseAmperometry(r, dc, Dpa::kTwoElectrodes); }
void RunDdpa(CRun& r, platform::DrawContext* dc) { RunPulseAmperometry(r, dc, Dpa::kDouble); }
void RunTpa(CRun& r, platform::DrawContext* dc) { RunTriplePulse(r, dc, false); }
void RunTpaDual(CRun& r, platform::DrawContext* dc) { RunTriplePulse(r, dc, true); }

}  // namespace acq
