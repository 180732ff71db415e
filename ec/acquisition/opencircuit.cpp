// The loops at open circuit: electrochemical noise (the current, the potential's
// fluctuation about the open circuit potential, or both) and the open circuit
// potential against time. Both time the run themselves and end it with the stop
// bytes; readings are grouped into stored points that merge pairwise when the
// arrays are full.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "base/plotkind.h"
#include "base/techmodes.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace acq {
namespace {

// The open circuit potential: 100 ms sums of the potential input until two agree
// within 0.1 mV, kept with the cell's sign (the input reads it negated). False when a stop
// or a failed link ended a reading.
bool FindEoc(CRun& r, platform::DrawContext* dc) {
  float previous = 0;
  for (;;) {
    r.m_adcCount = static_cast<std::int32_t>(0.1f / r.m_baseSamplePeriod);
    r.m_adcInput = 9;
    r.SendCommand(wire::kReadAdc);
    if (r.m_linkOk != 1) return false;
    const float s = r.MeanReading(r.ReadValueWait4(dc), std::max(1, r.m_adcCount));
    if (r.Ended()) return false;
    const float e = Volts1(r, s);
    if (std::fabs(e - previous) <= 0.0001f) {
      r.m_ocpE = -e;
      return true;
    }
    previous = e;
  }
}

// The offset that takes Eoc away from the reading before the amplification (ten times Eoc,
// held to the DAC, behind the first x10 stage of the x1000 gain), and the gain codes. The
// input reads -Eoc: the offset is Eoc.
float EocOffset(const CRun& r, int gain) { return gain == 3 ? std::clamp(10 * r.m_ocpE, -9.999f, 9.999f) : r.m_ocpE; }
float GainCodes(int gain, std::int32_t codes[3]) {
  static constexpr std::int32_t kCodes[4][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  static constexpr float kGain[4] = {1, 10, 100, 1000};
  gain = std::clamp(gain, 0, 3);
  std::copy(kCodes[gain], kCodes[gain] + 3, codes);
  return kGain[gain];
}

// The time axis doubles (never beyond cap) when t passes its end; the stored
// points come again into the present pane.
void GrowTime(RunRecorder& rec, const RunData& r, float t, float cap, std::int32_t base, std::int32_t n) {
  if (!rec.GrowTime(t, cap, false)) return;
  for (std::int32_t k = 0; k < n; ++k) rec.Plot(r.m_x[k], r.m_y[base + k]);
}

}  // namespace

// ---------------------------------------------------------------- noise

void RunNoise(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 4), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  const bool potential = r.m_ecnMode == 1;
  const int gain = std::clamp(r.m_sensIndex2Copy, 0, 3);
  r.m_wStartC = r.m_ecnMode;
  r.m_si = r.m_sampleInterval;
  SetSampleTimer(r, r.m_si);
  const float cap = r.m_runTime + r.m_si / 2;
  if (potential) r.m_yRange = 1e-6f;
  rec.SetTitles({.kind = plotkind::kNoiseSignal, .noise = r.m_ecnMode});
  rec.TextArea();
  rec.Frame(0, std::min(500 * r.m_si, r.m_runTime));
  r.DispenseDrop();
  r.SetGalvanostat(0);
  r.SetOpenCircuit(1);
  r.SetEReadout(1);
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  r.SetGains(0, 0, 0);
  float g = 1;
  if (potential) {
    r.SendCommand(wire::kPotentialReadBegin);
    r.WaitPumping(100);
    if (!FindEoc(r, dc)) {
      if (r.m_linkOk == 1) r.SendCommand(wire::kPotentialReadEnd);
      return;
    }
    r.SetIBias(EocOffset(r, gain));
    std::int32_t codes[3];
    g = GainCodes(gain, codes);
    if (gain > 0) r.SetGains(codes[0], codes[1], codes[2]);
  }
  r.m_wDataMode = timemode::kSums5;
  float divisor = 1;
  SplitCount(r, std::min<double>((r.m_si - 8 * r.m_minInterval - 0.0003f) / r.m_baseSamplePeriod, 16777216.0), &divisor);
  r.SendCommand(wire::kStartNoise);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0, r.m_charge = 0, r.m_overflow = 0;
  MarkStart(r);

  Silence silence(r, r.m_si);
  Series pts{0, M};
  // Summed 5-byte readings until the stop bytes, each point the mean of a group of them.
  r.BeginReadingStream(5, pts.f);
  const float t0 = r.m_si;
  double t = 0;
  for (;;) {
    t += t0;
    if (r.CheckStop(dc)) break;
    if (t > r.m_runTime + t0 / 2) {
      SendStopBytes(r);
      break;
    }
    const float s = r.MeanReading(r.ReadValueWait5(dc), divisor);
    if (r.Ended()) break;
    const float x = (s - 32768.0f) * r.m_adcFullScale1 / 32768.0f - r.m_adcOffset1;
    if (std::fabs(x / r.m_adcScale1) > r.m_adcOverflow1) {
      if (r.m_overflow == 0) platform::Beep(platform::BeepKind::Default);
      r.m_overflow = 1;
      rec.Note("Overflow!");
    }
    // The run's sign convention applies to the current before it is written.
    float value;
    if (potential) {
      value = (x / -r.m_adcScale1) / g;
    } else {
      value = Current(r, x / r.m_adcScale1, r.m_sensScale);
      r.m_charge += value * t0;
    }
    const float tf = static_cast<float>(t);
    rec.Values(tf, value);
    if (pts.Add(value)) {
      const float y = pts.Store(r, tf);
      rec.TextArea();
      if (potential) rec.StatusF("t = %+.3fs  Eoc = %.4fV  V = %.6fV    ", tf, r.m_ocpE, y);
      else rec.StatusF("t = %+.3fs  i = %+.3eA    ", tf, y);
      if (dc) rec.GrowY(y);
      rec.Plot(tf, y);
      const bool abort = r.CheckAbortLevel(y) != 0;
      pts.Advance(r, &r.m_si);
      r.m_iNN = pts.n;
      r.m_readingsPerPoint = pts.f;
      if (abort) break;
    }
    GrowTime(rec, r, tf, cap, 0, pts.n);
    rec.EndPoint();
  }
  if (potential && r.m_linkOk == 1) r.SendCommand(wire::kPotentialReadEnd);
}

void RunNoiseBoth(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 8), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  const int gain = std::clamp(r.m_sensIndex2Copy, 0, 3);
  r.m_wStartC = 2;
  r.m_si = r.m_sampleInterval;
  SetSampleTimer(r, r.m_si);
  const float cap = r.m_runTime + r.m_si / 2;
  // The current on the left, the potential's fluctuation on the right, each pane
  // titled by its plot kind.
  constexpr LivePlot::Titles kLeft{plotkind::kNoiseSignal}, kRight{plotkind::kNoiseBothPotential};
  rec.SetTitles({.noise = kNoiseCurrentPotential});
  rec.DualFrame(0, std::min(500 * r.m_si, r.m_runTime), true, kLeft.kind);
  auto point = [&](bool second, float t, float y) {
    rec.SetTitles(second ? kRight : kLeft);
    rec.Select(second ? LivePlot::Pane::kSecond : LivePlot::Pane::kFirst);
    rec.GrowY(y);
    rec.Plot(t, y);
  };
  r.DispenseDrop();
  r.SetGalvanostat(0);
  r.SetOpenCircuit(1);
  r.SetEReadout(1);
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  r.SetEGains(0, 0, 0);
  auto end = [&] {
    if (r.m_linkOk != 1) return;
    r.SendCommand(wire::kPotentialReadEnd);
    r.SleepMs(3);
  };
  if (!FindEoc(r, dc)) return end();
  r.SetE2Raw(EocOffset(r, gain));
  std::int32_t codes[3];
  const float g = GainCodes(gain, codes);
  if (gain > 0) r.SetEGains(codes[0], codes[1], codes[2]);
  r.m_wDataMode = timemode::kSums5;
  float divisor = 1;
  SplitCount(r, std::min<double>((r.m_si / 2 - 5 * r.m_minInterval) / r.m_baseSamplePeriod, 16777216.0), &divisor);
  r.SendCommand(wire::kStartNoise);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0, r.m_charge = 0, r.m_overflow = r.m_overflow2 = 0;
  MarkStart(r);

  Silence silence(r, r.m_si);
  const std::int32_t half = M / 2;
  Series pts{0, half};
  // Summed 5-byte readings of the current and the potential in turn until the stop bytes.
  r.BeginReadingStream(5, 2 * pts.f, 2);
  const float t0 = r.m_si;
  double t = 0;
  for (;;) {
    t += t0;
    if (r.CheckStop(dc)) break;
    if (t > r.m_runTime + t0 / 2) {
      SendStopBytes(r);
      break;
    }
    const float s1 = r.MeanReading(r.ReadValueWait5(dc), divisor);
    if (r.Ended()) break;
    const float s2 = r.MeanReading(r.ReadValueWait5(dc), divisor);
    if (r.Ended()) break;
    const float x1 = (s1 - 32768.0f) * r.m_adcFullScale1 / 32768.0f - r.m_adcOffset1;
    const float w = ((s2 - 32768.0f) * r.m_adcFullScale2 / 32768.0f - r.m_adcOffset2) / -r.m_adcScale2;
    rec.TextArea();
    CheckOverflow(r, rec, x1 / r.m_adcScale1, "Current Overflow!");
    CheckOverflow2(r, rec, w, "Potential Overflow!");
    const float i = Current(r, x1 / r.m_adcScale1, r.m_sensScale);
    const float V = w / g;
    const float tf = static_cast<float>(t);
    rec.Values(tf, i, V);
    r.m_charge += i * t0;
    if (pts.Add(i)) {
      // The group's mean current and its last potential reading.
      const float y = pts.Store(r, tf);
      r.m_y[half + pts.n] = V;
      rec.StatusF("t = %+.3fs  Eoc = %.4fV i = %+.3eA  V = %.6fV    ", tf, r.m_ocpE, y, V);
      point(false, tf, y);
      point(true, tf, V);
      rec.TextArea();
      const bool abort = r.CheckAbortLevel(y) != 0;
      pts.Advance(r, &r.m_si, half);
      r.m_iNN = pts.n;
      r.m_readingsPerPoint = 2 * pts.f;
      if (abort) break;
    }
    // Both panes again with the time axis doubled (held to the run's end).
    rec.WidenPanes(t, kLeft, kRight, r.m_x, r.m_y, r.m_y + half, pts.n, cap);
    rec.EndPoint();
  }
  end();
  FollowWithChannel2(r, r.m_iNN);
}

// ---------------------------------------------------------------- open circuit potential - time

void RunOcpTime(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 4), kRunErrorNoMemory},
                   {r.m_sampleInterval > 0, kRunErrorNoInterval},
                   {r.m_runTime > 0, kRunErrorNoRunTime}}))
    return;
  r.m_si = r.m_sampleInterval;
  rec.TimeFrame(std::min(500 * r.m_si, r.m_runTime), r.m_lowE, r.m_highE);
  Drops(r);
  if (!PreconditionCellOff(r, dc)) return;
  Rotation(r);
  // The interval on its grid; the count; kept fast points within the limit.
  r.m_si = SnapIntervalOneChannel(std::max(1e-6f, r.m_sampleInterval));
  auto count = [&] { return static_cast<long long>(r.m_runTime / r.m_si + 0.01f); };
  long long points = count();
  if (r.m_si < r.m_minSampleTime)
    while (points > r.m_pointLimit) r.m_si *= 2, points = count();
  r.m_wPointsTotal = static_cast<std::int32_t>(std::min<long long>(points, 0x7FFFFFFF));
  SetSampleTimer(r, r.m_si);
  float divisor = 1;
  const float si = r.m_si;
  // The thresholds in double precision: an interval entered as 0.01 s lies below 0.01.
  if (si < 8e-6) {
    r.m_wDataMode = timemode::kKept;
  } else if (si < r.m_minSampleTime) {
    r.m_wDataMode = timemode::kKeptAveraged;
    SetAveragingCount(r, si - 4e-6f);
  } else if (si < 0.01) {
    r.m_wDataMode = timemode::kWords;
    SetAveragingCount(r, (si - 2 * r.m_minInterval) / 2);
  } else {
    r.m_wDataMode = MainsSum(r, 4, 5, timemode::kSums4, &divisor);
  }
  if (r.QuietTime(dc) == 1) return;  // stopped: nothing is started
  r.SendCommand(wire::kPotentialReadBegin);
  r.SetGalvanostat(0);
  r.SetEReadout(1);
  r.SetOpenCircuit(1);
  r.SendCommand(wire::kStartAmperometric);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0;

  const std::int32_t mode = r.m_wDataMode;
  const int bytes = mode == timemode::kSums4 ? 4 : mode == timemode::kSums5 ? 5 : 2;
  const bool counted = mode <= timemode::kKeptAveraged;  // kept data: read to the point count, no stop polled
  Silence silence(r, r.m_si);
  Series pts{0, M};
  // Readings of one width until the stop bytes (or the count), a group of them to a point.
  r.BeginReadingStream(bytes, pts.f);
  const float t0 = r.m_si, cap = r.m_runTime + t0 / 2;
  double t = 0;
  for (;;) {
    t += t0;
    if (counted) {
      if (pts.n >= points) break;
    } else {
      if (r.CheckStop(dc)) break;
      if (t > cap) {
        SendStopBytes(r);
        break;
      }
    }
    float raw = ReadRaw(r, dc, bytes);
    if (mode >= timemode::kSums4) raw = r.MeanReading(raw, divisor);
    if (r.Ended()) break;
    const float e = -Volts1(r, raw);
    const float tf = static_cast<float>(t);
    rec.Values(tf, e);
    if (pts.Add(e)) {
      pts.Store(r, tf);
      pts.Advance(r, &r.m_si);
      r.m_iNN = pts.n;
      r.m_readingsPerPoint = pts.f;
    }
    rec.TextArea();
    rec.StatusF("t = %+.1fs  E = %+.4f  ", tf, e);
    // The potential axis grows by 0.1 V, the time axis doubles.
    rec.StepY(e, 0.1f);
    if (rec.GrowTime(tf, cap))
      for (std::int32_t k = 0; k < pts.n; ++k) rec.Plot(r.m_x[k], r.m_y[k]);
    rec.Plot(tf, e);
    if (r.CheckStop(dc)) break;
    if (t >= r.m_runTime - t0 * 1e-4) {
      SendStopBytes(r);
      break;
    }
    rec.EndPoint();
    if (pts.n > 0 && r.CheckAbortLevel(r.m_y[pts.n - 1])) break;
  }
  for (std::int32_t k = 0; k < r.m_iNN; ++k) r.m_x[k] = static_cast<float>(k + 1) * r.m_si;
  if (r.m_linkOk == 1) {
    r.CellOff();
    r.SendCommand(wire::kPotentialReadEnd);
    r.SleepMs(3);
  }
}

}  // namespace acq
