/*
 * Turns raw converter readings into volts and currents, tests them for overflow, plots them and
 * decides after a stored point whether the run goes on. Around that path sit the steps taken
 * before a run and the helpers that fit timing, averaging and potentials to the instrument's
 * registers. State lives in the run object and the recorder passed in, so results such as the
 * timer words or the DAC range carry from one call to the next.
 */
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/ui.h"

namespace acq {

void SetSampleTimer(RunRegisters& r, float seconds) { r.SetSampleTimer(seconds); }

void SetAveragingCount(RunRegisters& r, float seconds) { r.SetAveragingCount(seconds); }

// Scales the value into 1 to 10, lifts it to the next whole digit and scales back: 0.023 becomes
// 2.3, then 3, and returns 0.03. Zero, negative and non-finite values come back unchanged, since
// the scaling loops could not settle on them.
float RoundUpOneDigit(float v) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  double scale = 1;
  float m = v;
  while (m > 10.0001f) m /= 10, scale *= 10;
  while (m < 0.999999f) m *= 10, scale /= 10;
  // Both comparisons are strict, so a value that is already a whole digit stays as it is.
  for (int d = 1; d <= 9; ++d)
    if (m > d && m < d + 1) {
      m = static_cast<float>(d + 1);
      break;
    }
  return static_cast<float>(m * scale);
}

int BytesOfMode(std::int32_t mode) {
  // Chronopotentiometry's two-current modes read as its auxiliary-voltage modes.
  if (mode >= stepmode::kSecondCurrent + stepmode::kFastWords && mode <= stepmode::kSecondCurrent + stepmode::kSums4)
    mode -= stepmode::kSecondCurrent - stepmode::kTwoReadings;
  return wire::ReadingBytes(mode);
}

float ReadRaw(RunLink& r, platform::DrawContext* dc, int bytes) {
  switch (bytes) {
    case 3: return r.ReadValueWait3(dc);
    case 4: return r.ReadValueWait4(dc);
    case 5: return r.ReadValueWait5(dc);
    default: return r.ReadValueWait2(dc);
  }
}

// Raw 32768 is zero volts at the converter; 49152 gives half the full scale, from which the offset
// is taken before dividing by the scale.
float Volts1(const CRun& r, float raw) {
  return ((raw - 32768.0f) * r.m_adcFullScale1 / 32768.0f - r.m_adcOffset1) / r.m_adcScale1;
}

float Volts2(const CRun& r, float raw) {
  return ((raw - 32768.0f) * r.m_adcFullScale2 / 32768.0f - r.m_adcOffset2) / r.m_adcScale2;
}

float Current(const CRun& r, float volts, float scale) {
  float i = -volts * scale;
  return r.m_cathodicPositive == 0 ? -i : i;
}

void CheckOverflow(CRun& r, RunRecorder& rec, float volts, const char* text) {
  // Written as a negated test so that a NaN counts as no overflow.
  if (!(std::fabs(volts) > r.m_adcOverflow1)) return;
  if (r.m_overflow == 0) platform::Beep(platform::BeepKind::Default);
  r.m_overflow = 1;
  rec.Note(text);
}

void CheckOverflow2(CRun& r, RunRecorder& rec, float volts, const char* text) {
  if (!(std::fabs(volts) > r.m_adcOverflow1)) return;
  if (r.m_overflow2 == 0) platform::Beep(platform::BeepKind::Default);
  r.m_overflow2 = 1;
  rec.Note(text, 5100);
}

float Channel2Value(const CRun& r, float volts, bool voltage) {
  float v = voltage ? -volts : -volts * r.m_sensScale2;
  return r.m_cathodicPositive == 0 ? -v : v;
}

void PlotDual(RunRecorder& rec, float x, float y1, float y2) {
  if (!rec.Shown()) return;
  rec.Select(LivePlot::Pane::kFirst);
  rec.GrowY(y1);
  rec.Plot(x, y1);
  rec.Select(LivePlot::Pane::kSecond);
  rec.GrowY(y2);
  rec.Plot(x, y2);
  rec.TextArea();
}

void FollowWithChannel2(CRun& r, std::int32_t n) {
  // Must precede the clamp below, which reads m_iNN.
  r.DropPointCutByFault();
  const std::int32_t half = r.m_maxPoints / 2;
  n = std::clamp<std::int32_t>(std::min(n, r.m_iNN), 0, half);
  if (!r.m_x || !r.m_y) return;
  // n <= M/2, so the copy never overtakes its source.
  for (std::int32_t k = 0; k < n; ++k) {
    // With n = 3 and half = 8, y[8..10] moves to y[3..5].
    r.m_x[n + k] = r.m_x[k];
    r.m_y[n + k] = r.m_y[half + k];
  }
}

void PlotPoint(RunRecorder& rec, float x, float y) {
  if (!rec.Shown()) return;
  rec.GrowY(y);
  rec.Plot(x, y);
}

// The count is set before the stop poll, so point k stays counted even when the run ends here.
bool AfterPoint(CRun& r, RunRecorder& rec, platform::DrawContext* dc, std::int32_t k, float level) {
  r.m_iNN = k + 1;
  if (r.CheckStop(dc)) return false;
  rec.EndPoint();
  return r.CheckAbortLevel(level) == 0;
}

// A negative delay is raised to 0, as the unsigned cast would turn it into a huge wait.
void SendStopBytes(RunLink& r) { r.SendStopBytes(static_cast<std::uint32_t>(std::max(0, r.m_stopDelayMs))); }

// Three drops wait 600, 600 and 100 ms; a stop request is noticed before the next drop.
void Drops(CRun& r) {
  for (int k = 0; k < r.m_smdeDrops && k < 1000 && !r.StopAsked(); ++k) {
    r.DispenseDrop();
    r.WaitUnlessStopped(k + 1 < r.m_smdeDrops ? 600 : 100);
  }
}

bool PreRun(CRun& r, platform::DrawContext* dc, bool deposit, bool rotate) {
  Drops(r);
  r.CellOn();
  if (r.Precondition(dc) == 1) return false;
  if (deposit && r.Deposit(dc) == 1) return false;
  if (r.QuietTime(dc) == 1) return false;
  if (r.m_linkOk != 1 || r.m_abortState) return false;
  if (rotate) Rotation(r);
  return true;
}

void Rotation(CRun& r) {
  if (r.m_rdeRotateRun) r.RotationOn();
  else r.RotationOff();
}

// The three tables lie 12 words apart, so k must stay within 0 to 11. The run's own timer words
// are left holding this phase's period.
void PhaseTimer(RunRegisters& r, int k, float seconds) {
  SetSampleTimer(r, seconds);
  r.m_wStepTable[k] = r.m_wTimerReload;
  r.m_wStepTable[12 + k] = r.m_wTimerMode;
  r.m_wStepTable[24 + k] = r.m_wTimerDivider;
}

// With a reach of 6.5, a highest potential of 7 and q = 1, the shift is -0.5, the start 0.5 and
// the bias 0.5 above its base.
float RangeShift(CRun& r, float highest, float lowest, float q) {
  float shift = 0;
  r.m_eDacStart = q, r.m_eBiasStart = r.m_eOffset;
  if (highest > r.m_eRange) {
    const float d = highest - r.m_eRange;
    shift = -d, r.m_eDacStart = q - d, r.m_eBiasStart = r.m_eOffset + d;
  }
  if (lowest < -r.m_eRange) {
    const float d = -r.m_eRange - lowest;
    shift = d, r.m_eDacStart = q + d, r.m_eBiasStart = r.m_eOffset - d;
  }
  return shift;
}

bool SpanAllowed(CRun& r, float highest, float lowest) {
  const float span = highest - lowest;
  // The coarser count widens the reach to about 6.55 V. RangeShift compares with m_eRange, so it
  // needs the value set here.
  if (span > r.m_maxSpan) r.m_voltsPerCount = 0.0002f, r.m_eRange = 0.0002f * 32767;
  if (span > 2 * r.m_maxSpan) {
    r.ShowRunError(kRunErrorStepPotentialsRange);
    return false;
  }
  return true;
}

// 70000 samples split into a high word of 1 and a low word of 4464, with divisor 70000. Counts
// below 1 become 1, which keeps the divisor above zero.
void SplitCount(RunRegisters& r, double n, float* divisor) {
  std::int64_t c = static_cast<std::int64_t>(std::max(1.0, n));
  r.m_avgShift = static_cast<std::int32_t>(c >> 16);
  r.m_avgCount = static_cast<std::int32_t>(c & 0xFFFF);
  *divisor = static_cast<float>(r.m_avgShift) * 65536.0f + static_cast<float>(r.m_avgCount);
  if (!(*divisor > 0)) *divisor = 1;
}

// The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100
// is 512 ms, or 0.512 s.
float Elapsed(const CRun& r) {
  return static_cast<float>(static_cast<std::uint32_t>(platform::TickCount() - static_cast<std::uint32_t>(r.m_startTick))) /
         1000.0f;
}

void MarkStart(CRun& r) { r.MarkRunStart(); }

bool HasArrays(const CRun& r, std::int32_t points) { return r.m_x && r.m_y && r.m_maxPoints >= points; }

bool TableLoaded(CRun& r, std::int32_t result) {
  if (result == -2) r.ShowRunError(kRunErrorTableRefused);
  return result == 0;
}

}  // namespace acq
