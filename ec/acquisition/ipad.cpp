// Integrated pulsed amperometric detection: a six-step waveform (Start, Forward
// Scan, Reverse Scan, Hold, Oxidation, Reduction) repeated for a number of cycles.
// The instrument samples the current at a fixed tick from 10 ms before the end of
// the Start step, through both scans, to 10 ms into the Hold step, and sends per
// cycle the largest and smallest converter reading and the sum of the samples;
// the loop stores their mean, one point per cycle.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "acquisition/panes.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {

namespace {
constexpr float kTick = 1.5259e-5f;  // s per sample of the integration window
constexpr float kEdge = 0.01f;       // s of the window in the Start and Hold steps
}  // namespace

void RunIpad(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 2), kRunErrorNoMemory}})) return;
  const float* E = r.m_stepE;
  const float* T = r.m_stepTime;
  float period = 0;
  for (int k = 0; k < 6; ++k) period += T[k];
  r.m_si = period;
  r.m_initE = E[0];
  float emax = -10, emin = 10;
  for (float e : {r.m_initE, E[0], E[1], E[2], E[3], E[4], E[5]}) emax = std::max(emax, e), emin = std::min(emin, e);
  if (!SpanAllowed(r, emax, emin)) return;
  // One point per cycle, without merging: the cycles must fit the arrays.
  const long long cycles = static_cast<long long>(std::max(0.0f, std::trunc(r.m_segments)));
  if (cycles > M) {
    r.ShowRunError(kRunErrorTooManyCycles);
    return;
  }
  if (!r.NeedsMet({{period > 0, kRunErrorZeroStepTimes}, {T[1] > 0 && T[2] > 0, kRunErrorNoScanTime}})) return;
  // A wide span moves the E1 DAC to 0.2 mV counts; its range goes with the words.
  if (r.m_voltsPerCount > 0.0001001f) r.SetPotentialRange(0);
  const float shift = RangeShift(r, emax, emin, r.m_initE);
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);
  std::int32_t* tab = r.m_wStepTable;
  for (int k = 0; k < 6; ++k) tab[table::kDacWord + k] = r.EToDacWord(E[k] + shift);
  r.m_wPointsTotal = static_cast<std::int32_t>(cycles);

  // Timers and counts of the window: 10 ms, the forward and reverse scans in ticks
  // (each with its increment per tick), 10 ms.
  PhaseTimer(r, 0, T[0] - kEdge);
  const auto edge = static_cast<std::int32_t>(kEdge / kTick + 0.001f);
  tab[table::kPoints + 0] = edge;
  PhaseTimer(r, 1, kTick);
  const float n1 = T[1] / kTick, n2 = T[2] / kTick;
  tab[table::kPoints + 1] = static_cast<std::int32_t>(n1 + 0.001f);
  r.SetIncrementWords2((E[1] - E[0]) / n1);
  tab[table::kDataMode + 1] = r.m_wEHigh, tab[table::kAvgCount + 1] = r.m_wELow;
  tab[table::kPoints + 2] = static_cast<std::int32_t>(n2 + 0.001f);
  r.SetIncrementWords2((E[2] - E[1]) / n2);
  tab[table::kDataMode + 2] = r.m_wEHigh, tab[table::kAvgCount + 2] = r.m_wELow;
  tab[table::kPoints + 3] = edge;
  PhaseTimer(r, 3, T[3] - kEdge);
  PhaseTimer(r, 4, T[4]);
  PhaseTimer(r, 5, T[5]);
  const double samples = static_cast<double>(tab[table::kPoints]) + tab[table::kPoints + 1] +
                         tab[table::kPoints + 2] + tab[table::kPoints + 3];
  r.m_avgCount = static_cast<std::int32_t>(samples);
  // The integration counts go back with the run's results.
  for (int k = 0; k < 4; ++k) r.m_resultBlock[k] = tab[table::kPoints + k];

  // The live plot: one point per cycle against time.
  PanePlot plot{r, rec};
  plot.scales = std::clamp(r.m_scalesDuringRun, 1, 3);
  plot.x0 = plot.xMax = period * static_cast<float>(std::clamp<long long>(cycles, 1, 500));
  r.m_yRange = r.m_sensitivity;
  PaneRanges(r, r.m_sensitivity, r.m_sensitivity);
  DrawLayout(plot, false);

  if (!PreRun(r, dc, false, false)) return;
  r.SendCommand(wire::kStartIpad);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);

  Silence silence(r, period);
  r.m_iNN = 0, r.m_charge = 0, r.m_overflow = 0;
  const float fs = r.m_adcFullScale1;
  for (long long i = 0; i < cycles; ++i) {
    const float x = static_cast<float>(i + 1) * period;
    r.m_x[i] = x;
    // The extremes of the cycle's samples (converter volts, no calibration), then their sum.
    const float w1 = r.ReadValueWait2(dc);
    if (r.m_abortState) return;
    const float w2 = r.ReadValueWait2(dc);
    if (r.m_abortState) return;
    const float hi = (w1 - 32768.0f) * fs / 32768.0f, lo = (w2 - 32768.0f) * fs / 32768.0f;
    rec.TextArea();
    if (hi > r.m_adcOverflow1 || lo < -r.m_adcOverflow1) {
      r.m_statusText.clear();
      platform::AppendFormat(r.m_statusText, "Point %d Overflow!  Max=%.0fV  Min=%.0fV", static_cast<int>(i + 1), hi, lo);
      rec.Note(r.m_statusText);
    }
    const float mean = r.MeanReading(r.ReadValueWait4(dc), samples);
    if (r.m_abortState) return;
    const float v = Volts1(r, mean);
    CheckOverflow(r, rec, v);
    const float y = Current(r, v, r.m_sensScale);
    r.m_y[i] = y;
    r.m_charge += y * period;
    rec.Values(x, y);
    if (plot.scales == 1) rec.GrowY(y);
    rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %+.3eC ", x, y, r.m_charge);
    if (plot.scales == 1) rec.Plot(x, y);
    else PlotInPanes(plot, x, y, 0);
    const auto stored = static_cast<std::int32_t>(i + 1);
    if (r.CheckAbortLevel(y)) {
      r.m_iNN = stored;
      return;
    }
    GrowTimeAxis(plot, x, stored);
    r.m_iNN = stored;
    rec.EndPoint();
  }
  SendStopBytes(r);
}

}  // namespace acq
