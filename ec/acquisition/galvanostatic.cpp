// The constant-current loops built like chronopotentiometry: multi-current steps
// (a table of currents repeated for a number of cycles), chronopotentiometry with
// a current ramp, and potentiometric stripping analysis (deposition, then the
// potential while the deposit is stripped by a constant current).
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/wire.h"
#include "platform/draw.h"

namespace acq {
namespace {

// Data mode of the readings of one potential per interval: single words below the
// streaming interval (fast words, or words with a look at the window from firstWord on), else
// sums of 3 or 4 bytes.
// Returns the divisor of a reading.
float PotentialMode(CRun& r, float si, float firstWord) {
  if (si < firstWord) {
    r.m_wDataMode = stepmode::kFastWords, r.m_avgCount = 1;
    return 1;
  }
  if (si < r.m_minSampleTime) {
    r.m_wDataMode = stepmode::kWords, r.m_avgCount = 1;
    return 1;
  }
  float c = (si - 3 * r.m_minInterval) / r.m_baseSamplePeriod;
  r.m_wDataMode = stepmode::kSums3;
  if (c > 255) r.m_wDataMode = stepmode::kSums4, c = std::min(65535.0f, (si - 4 * r.m_minInterval) / r.m_baseSamplePeriod);
  r.m_avgCount = std::max(1, static_cast<std::int32_t>(c));
  return static_cast<float>(r.m_avgCount);
}

// One potential reading of the data mode (UpdateWhileWaiting after the sums);
// false when a stop or a failed link ended the wait.
bool ReadPotential(CRun& r, platform::DrawContext* dc, float* raw) {
  const std::int32_t mode = r.m_wDataMode;
  *raw = ReadRaw(r, dc, mode == stepmode::kSums3 ? 3 : mode == stepmode::kSums4 ? 4 : 2);
  if (r.Ended()) return false;
  if (mode >= stepmode::kWords) r.UpdateWhileWaiting(dc);
  return true;
}

// The potential readings of the data mode stream until the count or the stop bytes, `perPoint`
// of them to a stored point.
void BeginPotentialStream(CRun& r, std::int32_t perPoint) {
  const std::int32_t mode = r.m_wDataMode;
  r.BeginReadingStream(mode == stepmode::kSums3 ? 3 : mode == stepmode::kSums4 ? 4 : 2, perPoint);
}

// The time axis doubles when t passes its end; the stored points come again.
void GrowTimeAxis(RunRecorder& rec, const RunData& r, float t, std::int32_t stored) {
  if (!rec.GrowTime(t)) return;
  for (std::int32_t k = 0; k < stored; ++k) rec.Plot(r.m_x[k], r.m_y[k]);
}

// The end of the galvanostatic runs: the cell off and the galvanostat off.
void GalvanostatOff(CRun& r) {
  if (r.m_linkOk != 1) return;  // a broken link takes no more commands
  r.CellOff();
  r.SendCommand(wire::kGalvanostaticOff);
}

}  // namespace

// ---------------------------------------------------------------- multi-current steps

void RunMultiCurrentStep(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 2), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  std::int32_t* tab = r.m_wStepTable;
  float total = 0;
  for (int k = 0; k < 12; ++k) total += r.m_stepTime[k];
  const float cycles = std::max(0.0f, r.m_segments);
  const auto wholeCycles = static_cast<long long>(cycles);
  const double limit = std::min<double>(r.m_sampleInterval < r.m_minSampleTime ? r.m_pointLimit : M, M);
  r.m_si = r.m_sampleInterval;
  while (limit < total / r.m_si * cycles) r.m_si *= 2;
  for (int k = 0; k < 12; ++k)
    while (r.m_stepTime[k] / r.m_si > 65535) r.m_si *= 2;
  bool any = false;
  for (int k = 0; k < 12; ++k) {
    float& T = r.m_stepTime[k];
    const bool on = !(T < r.m_si || T < 0.0009999f);
    tab[table::kOn + k] = on ? 1 : 0;
    if (!on) {
      T = 0;
      continue;
    }
    any = true;
    const float I = r.m_stepE[k];
    std::int32_t range = r.m_wSens;
    float v = PickGalvanostatRange(std::fabs(I), r.m_accessory == wire::kAccessoryBooster, &range);
    if (I < 0) v = -v;
    if (r.m_cathodicPositive == 0) v = -v;
    tab[table::kDacWord + k] = r.EToDacWord(v);
    tab[table::kDataMode + k] = range;  // the data mode column carries each step's current range
    r.m_wSens = range;
  }
  if (!any) {
    r.RaiseRunError(kRunErrorEmptySteps);
    return;
  }
  // The point count exactly as the steps round it; the interval doubles until it
  // fits the limit and the arrays.
  long long points = 0;
  for (;;) {
    long long perCycle = 0;
    for (int k = 0; k < 12; ++k) {
      tab[table::kPoints + k] = tab[table::kOn + k] ? static_cast<std::int32_t>(r.m_stepTime[k] / r.m_si + 0.001f) : 0;
      perCycle += tab[table::kPoints + k];
    }
    points = perCycle * wholeCycles;
    if (points <= limit) break;
    r.m_si *= 2;
  }
  r.m_wPointsTotal = static_cast<std::int32_t>(points);
  r.m_expectedDuration = static_cast<float>(points) * r.m_si;
  r.m_runTime = r.m_si;
  SetStepTiming(r);

  const float X = total * cycles / r.m_si < 500 ? total * cycles : 500 * r.m_si;
  rec.TimeFrame(X, r.m_lowE, r.m_highE);
  Drops(r);
  if (!PreconditionCellOff(r, dc)) return;
  r.SetPotentials(0, 0);
  if (r.QuietTime(dc) == 1) return;  // stopped: nothing is started
  Rotation(r);
  r.SetFilters(r.m_ieFilter, r.m_rcFilter, r.m_signalFilter);
  r.SendCommand(wire::kGalvanostaticOn);
  SetSampleTimer(r, r.m_si);
  r.SendCommand(wire::kStartMultiCurrent);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0, r.m_charge = 0;
  MarkStart(r);

  const std::int32_t mode = r.m_wDataMode;
  if (mode <= stepmode::kWords) r.m_avgCount = 1;
  const float divisor = static_cast<float>(std::max(1, r.m_avgCount));
  Silence silence(r, r.m_si);
  BeginPotentialStream(r, 1);
  for (long long k = 0; k < points; ++k) {
    const float x = static_cast<float>(k + 1) * r.m_si;
    r.m_x[k] = x;
    float raw;
    if (!ReadPotential(r, dc, &raw)) break;
    raw = r.MeanReading(raw, divisor);
    if (r.Ended()) break;
    const float e = -Volts1(r, raw);
    r.m_y[k] = e;
    rec.Values(x, e);
    rec.TextArea();
    rec.StatusF("t = %+.2fs  E = %+.4f ", x, e);
    bool outside = false;
    if (mode != stepmode::kFastWords && (e > r.m_highE || e < r.m_lowE)) {
      rec.Note("Potential exceeds limit! Experiment Stopped.");
      SendStopBytes(r);
      outside = true;
    }
    GrowTimeAxis(rec, r, x, static_cast<std::int32_t>(k));
    if (dc) rec.GrowY(e);
    rec.Plot(x, e);
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    rec.EndPoint();
    if (outside || r.CheckAbortLevel(e)) break;
  }
  GalvanostatOff(r);
}

// ---------------------------------------------------------------- current ramp

void RunCurrentRamp(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 4), kRunErrorNoMemory},
                   {r.m_sampleInterval > 0, kRunErrorNoInterval},
                   {r.m_scanRate != 0, kRunErrorNoScanRate}}))
    return;
  const float i0 = r.m_current, i1 = r.m_current2;
  r.m_initPolarity = i0 <= i1 ? 1.0f : 0.0f;
  // One range for both currents: that of the larger magnitude.
  const bool booster = r.m_accessory == wire::kAccessoryBooster;
  const float a = std::fabs(i0), b = std::fabs(i1);
  std::int32_t range = r.m_wSens;
  float va, vb;
  if (a <= b) {
    vb = PickGalvanostatRange(b, booster, &range);
    va = b > 0 ? a / b * vb : 0;
  } else {
    va = PickGalvanostatRange(a, booster, &range);
    vb = b / a * va;
  }
  r.m_wSens = range;
  float vInit = i0 > 0 ? -std::fabs(va) : std::fabs(va);
  float vFinal = i1 > 0 ? -std::fabs(vb) : std::fabs(vb);
  if (r.m_cathodicPositive == 0) vInit = -vInit, vFinal = -vFinal;
  // The ramp's points: at least 10 (down to 0.1 ms), at most 65535.
  const float D = std::fabs((i0 - i1) / r.m_scanRate);
  r.m_si = r.m_sampleInterval;
  auto count = [&] { return static_cast<long long>(D / r.m_si + 0.001f); };
  while (count() < 10 && r.m_si > 0.0001f) r.m_si /= 2;
  while (count() > 65535) r.m_si *= 2;
  long long points = count();
  if (!r.NeedsMet({{points >= 1, kRunErrorTooFewPoints}})) return;
  r.SetIncrementWords((vFinal - vInit) / static_cast<float>(points));
  r.m_wE1 = r.EToDacWord(vInit);
  const float firstWord = g_fastComSpeed ? 0.0012499f / 6 : 0.0012499f;
  const float divisor = PotentialMode(r, r.m_si, firstWord);
  r.m_wPointsTotal = static_cast<std::int32_t>(points);

  rec.TimeFrame(D, r.m_lowE, r.m_highE);
  Drops(r);
  if (!PreconditionCellOff(r, dc)) return;
  r.SendCommand(wire::kPotentialReadBegin);
  const float g = PotentialGain(r, false);
  SetLimits(r, g, divisor);
  r.SetFilters(r.m_ieFilter, r.m_rcFilter, r.m_signalFilter);
  r.m_wStartTail[3] = r.m_fourElectrode ? 1 : 0;
  if (r.QuietTime(dc) == 1) return;  // stopped: nothing is started
  r.SendCommand(wire::kGalvanostaticOn);
  Rotation(r);
  r.SetPotentials(vInit, 0);
  SetSampleTimer(r, r.m_si);
  r.SendCommand(wire::kStartCurrentRamp);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0;
  MarkStart(r);

  Silence silence(r, r.m_si);
  Series pot{0, M};
  BeginPotentialStream(r, pot.f);
  const float t0 = r.m_si;
  long long left = points;
  for (long long n = 1;; ++n) {
    float raw;
    if (!ReadPotential(r, dc, &raw)) break;
    raw = r.MeanReading(raw, divisor);
    if (r.Ended()) break;
    const float t = static_cast<float>(n) * t0;
    const float e = -Volts1(r, raw) / g;
    if (r.CheckStop(dc)) break;
    // The ramp's last reading, or one outside the window, ends the run unstored (the retrieve
    // file too); leaving the window is said, as chronopotentiometry says it.
    const bool outside = e > r.m_highE || e < r.m_lowE;
    if (--left == 0 || outside) {
      if (outside) rec.Note("Potential exceeds limit! Experiment Stopped.");
      SendStopBytes(r);
      break;
    }
    rec.Values(t, e);
    rec.TextArea();
    rec.StatusF("t = %+.2fs  E = %+.4f ", t, e);
    GrowTimeAxis(rec, r, t, pot.n);
    rec.Plot(t, e);
    if (pot.Add(e)) {
      pot.Store(r, t);
      pot.Advance(r, &r.m_si);
      r.m_iNN = pot.n;
      r.m_readingsPerPoint = pot.f;
    }
    rec.EndPoint();
  }
  if (r.m_linkOk == 1) {
    r.CellOff();
    r.SendCommand(wire::kGalvanostaticOff);
    r.SendCommand(wire::kPotentialReadEnd);
  }
  for (std::int32_t k = 0; k < r.m_iNN; ++k) r.m_x[k] = static_cast<float>(k + 1) * r.m_si;
}

// ---------------------------------------------------------------- potentiometric stripping

void RunPsa(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 4), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  r.m_initE = r.m_depE;
  const bool positive = r.m_initE <= r.m_finalE;
  r.m_initPolarity = positive ? 1.0f : 0.0f;
  r.m_lowE = positive ? r.m_initE : r.m_finalE;
  r.m_highE = positive ? r.m_finalE : r.m_initE;
  r.m_si = r.m_sampleInterval;
  rec.TimeFrame(1000 * r.m_si, r.m_finalE, r.m_depE);
  auto end = [&] {
    if (r.m_linkOk != 1) return;
    r.CellOff();
    r.SendCommand(wire::kGalvanostaticOff);
    r.SendCommand(wire::kPotentialReadEnd);
  };
  Drops(r);
  if (r.m_depTime > 1e-6f) {
    r.CellOn();
    if (r.Precondition(dc) == 1 || r.Deposit(dc) == 1) return end();
  }
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1) return end();
  r.CellOff();
  Rotation(r);
  r.SetPotentials(0, 0);
  r.m_wStartC = 0;
  const float divisor = PotentialMode(r, r.m_si, r.m_minSampleTime);
  const float g = PotentialGain(r, false);
  SetLimits(r, g, divisor);
  r.SetFilters(r.m_ieFilter, 0, r.m_signalFilter);
  r.SendCommand(wire::kPotentialReadBegin);
  r.m_wStartTail[3] = r.m_fourElectrode ? 1 : 0;
  // The stripping current on its range; below 1e-11 A the deposit is stripped
  // chemically (current words of 0 V).
  std::int32_t range = r.m_wSens;
  const float value = PickGalvanostatRange(std::fabs(r.m_current), r.m_accessory == wire::kAccessoryBooster, &range);
  r.m_wSens = range, r.m_wStartTail[1] = range, r.m_wStartTail[2] = range;
  float v = positive ? -value : value;
  if (std::fabs(r.m_current) <= 1e-11f) v = 0;
  r.m_wEHigh = r.m_wELow = r.EToDacWord(v);
  r.SetGalvanostat(1);
  r.SetEReadout(1);
  r.SendCommand(wire::kGalvanostaticOn);
  r.SleepMs(5);
  r.m_wPointsTotal = 1;
  r.m_wStartC = 0;
  SetSampleTimer(r, r.m_si);
  r.SendCommand(wire::kStartPotentiometric);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0;

  Silence silence(r, r.m_si);
  Series pot{0, M};
  const float t0 = r.m_si;
  BeginStrippingStream(r);
  std::int32_t polarity = -1;
  for (long long n = 1;; ++n) {
    if (ReadStrippingStatus(r, dc, &polarity) < 0) break;
    float raw;
    if (!ReadPotential(r, dc, &raw)) break;
    raw = r.MeanReading(raw, divisor);
    if (r.Ended()) break;
    const float t = static_cast<float>(n) * t0;
    const float e = -Volts1(r, raw) / g;
    rec.Values(t, e);
    rec.TextArea();
    rec.StatusF("t = %+.2fs  E = %+.4f   ", t, e);
    GrowTimeAxis(rec, r, t, pot.n);
    rec.Plot(t, e);
    if (pot.Add(e)) {
      pot.Store(r, t);
      pot.Advance(r, &r.m_si);
      r.m_iNN = pot.n;
    }
    rec.EndPoint();
  }
  for (std::int32_t k = 0; k < r.m_iNN; ++k) r.m_x[k] = static_cast<float>(k + 1) * r.m_si;
  end();
}

}  // namespace acq
