// A.C. voltammetry: a sine on a slow potential staircase. ACV and its second
// harmonic (SHACV) read four quarter-period sums per step, with the in-point range
// and D.C. bias handshakes; FT A.C. voltammetry records the raw current, a fixed
// number of samples per sine period, for the harmonics to be taken afterwards.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "instrument/acsignal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {
namespace {

// Waits (pumping, Stop honoured) until the tick `due`.
void WaitUntil(RunLink& r, std::uint32_t due) {
  while (static_cast<std::int32_t>(platform::TickCount() - due) < 0 && !r.m_runControl.stopRequested) {
    r.PumpMessages();
    platform::Sleep(1);
  }
}

struct AcvPlan {
  bool second = false;  // second harmonic
  std::int32_t L = 500, d = 5, c = 1, s = 0;
  float sumDivisor = 1;
  std::int32_t points = 0;
};

// Set-up words of ACV and SHACV (no instrument traffic).
AcvPlan PlanAcv(CRun& r) {
  AcvPlan p;
  p.second = r.m_technique == kTechShacv;
  const float f = r.m_freq;
  p.L = p.second ? (f <= 10 ? 10000 : 1000) : (f <= 10 ? 5000 : 500);
  const std::int32_t q = p.second ? p.L / 8 : p.L / 4;
  const bool mid = f >= 5.001 && f <= 10000.001;
  r.m_wStartTail[0] = 0;
  for (int k = 1; k <= 4; ++k) r.m_wStartTail[k] = k * q;
  r.m_wStartTail[5] = mid ? 517 : 258;
  p.d = r.m_wStartTail[5] & 0xFF;
  r.m_wStartTail[6] = 1;
  r.m_wStartTail[7] = p.L / p.d;
  const std::int32_t perPeriod = p.L / p.d;
  // Sine periods summed per point: what the sample period holds, at least one.
  double c = std::trunc((static_cast<double>(r.m_period) - 0.05) * f);
  if (!std::isfinite(c)) c = 1;
  p.c = static_cast<std::int32_t>(std::clamp(c, 1.0, static_cast<double>(65536 / perPeriod)));
  r.m_segments = static_cast<float>(p.c);
  const float least = static_cast<float>(p.c) / f + 0.05f;
  if (r.m_period < least) r.m_period = least;
  p.s = p.c > 20 ? 1 : 0;
  r.m_wStartA = p.L;
  r.m_wStartB = perPeriod * (p.c - p.s);
  r.m_wStartC = p.s;
  r.m_avgCount = 1, r.m_avgShift = 0;
  p.sumDivisor = static_cast<float>(p.c - p.s);
  const long long n = static_cast<long long>(std::fabs((r.m_finalE - r.m_initE) / r.m_si) + 0.001);
  p.points = static_cast<std::int32_t>(std::clamp<long long>(n, 0, r.m_maxPoints / 3));
  r.m_wPointsTotal = p.points;
  return p;
}

// The range handshake of an auto-sensitivity point: 0 accept, else 1 and the new
// range byte (the point is measured again).
struct AutoRange {
  std::int32_t r = 3;
  int tries = 0;
  bool lowered = false;
  // True when the point is accepted.
  bool Judge(CRun& run, float fmax, float fmin, float f) {
    const float div = r == 0 ? 40.0f : r == 1 ? 2.0f : 1.0f;
    const float h = run.m_adcOverflow1 / div;
    bool accept;
    if (fmax > h || fmin < -h) {
      accept = r == 0;
      if (!accept) --r, lowered = true;
    } else {
      const float g = (run.m_adcRange1 == 1 ? 0.6f : 0.15f) / div;
      accept = fmax > g || fmin < -g || lowered || tries >= 6 || r >= 9;
      if (!accept) ++r;
    }
    if (accept) {
      run.m_port.WriteByte(0);
      tries = 0;
      return true;
    }
    ++tries;
    run.MapSensitivityForFrequency(r, f);
    run.m_port.WriteByte(1);
    run.m_port.WriteByte(static_cast<std::uint8_t>(run.m_wConfig & 0xFF));
    return false;
  }
};

// The D.C. bias handshake: the D.C. reading is accepted with the bias word and
// range byte, or measured again on a lower range with a later gain stage.
// False when the reading did not come.
bool DcBiasHandshake(CRun& r) {
  for (int guard = 0; guard < 32; ++guard) {
    const float raw = r.m_port.ReadLE32();
    if (r.m_port.Failed()) return false;
    const float D = ((raw / static_cast<float>(r.m_adcCount) - 32768.0f) * r.m_adcFullScale1 / 32768.0f -
                     r.m_adcOffset1) / r.m_adcScale1;
    const bool inside = D > -9.95f && D < 9.95f;
    const bool lastStage = r.m_wGain[1] == 1 && r.m_wGain[2] == 1;
    // The range cannot go below 0: there the bias is held at its end as well.
    if (inside || lastStage || r.m_wSens <= 0) {
      r.m_iBias = inside ? D : (D > 9.95f ? 9.95f : -9.95f);
      r.m_port.WriteByte(0);
      r.IBiasToDacWord(r.m_iBias);
      r.m_port.WriteByte(static_cast<std::uint8_t>(r.m_wIBias & 0xFF));
      r.m_port.WriteByte(static_cast<std::uint8_t>((r.m_wIBias >> 8) & 0xFF));
      r.m_wConfig = r.m_wGain[2] * 64 + r.m_wGain[1] * 32 + r.m_wGain[0] * 16 + r.m_wSens;
      r.m_port.WriteByte(static_cast<std::uint8_t>(r.m_wConfig & 0xFF));
      r.SleepMs(5);
      return !r.m_port.Failed();
    }
    if (r.m_wGain[2] == 0) r.m_wGain[2] = 1;
    else r.m_wGain[1] = 1;
    --r.m_wSens;
    r.m_port.WriteByte(1);
    r.m_wConfig = r.m_wGain[0] * 16 + r.m_wSens;
    r.m_port.WriteByte(static_cast<std::uint8_t>(r.m_wConfig & 0xFF));
    r.m_dcGainReduced = 1;
  }
  return true;
}

// The three curves of the run behind one another: magnitude, in-phase, quadrature.
void LayOutThree(RunData& r, std::int32_t n) {
  const std::int32_t third = r.m_maxPoints / 3;
  for (int c = 1; c < 3; ++c)
    for (std::int32_t k = 0; k < n; ++k) r.m_y[c * n + k] = r.m_y[c * third + k], r.m_x[c * n + k] = r.m_x[k];
}

}  // namespace

void RunAcVolt(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const float f = r.m_freq;
  if (!r.NeedsMet(
          {{HasArrays(r, 1), kRunErrorNoMemory}, {f > 0, kRunErrorNoFrequency}, {r.m_incrE > 0, kRunErrorNoIncrement}}))
    return;
  switch (r.m_biasDc) {
    case kAcBiasBelow1Hz: r.m_dcBiasOn = f < 1; break;
    case kAcBiasBelow100Hz: r.m_dcBiasOn = f < 100; break;
    case kAcBiasOn: r.m_dcBiasOn = 1; break;
    default: r.m_dcBiasOn = 0; break;
  }
  const bool up = r.m_finalE >= r.m_initE;
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  const std::int32_t L = r.m_technique == kTechShacv ? (f <= 10 ? 10000 : 1000) : (f <= 10 ? 5000 : 500);
  r.SetAcAmplitudeRange(r.m_amplitude);
  r.SleepMs(3);
  const float a = up ? r.m_amplitude : -r.m_amplitude;
  r.m_wAc3 = static_cast<std::int32_t>(static_cast<double>(a) * 10000 + 0.1);
  struct BiasBack {  // every way out leaves the current bias at zero
    CRun& r;
    ~BiasBack() { r.SetIBias(0); }
  } biasBack{r};
  if (!TableLoaded(r, r.LoadSineTable(dc, L, a, 4, 32766))) return;
  const float t = 1.0f / f / static_cast<float>(L);
  SetSampleTimer(r, t);
  const double ticks = std::trunc(static_cast<double>(t) * 1e8);
  if (ticks > 0) {
    const double fa = 1e8 / ticks / L;
    if (std::fabs(fa - f) / f > 0.015) r.m_freq = static_cast<float>(std::trunc(fa));
  }
  const AcvPlan plan = PlanAcv(r);
  if (!r.NeedsMet({{plan.points > 0, kRunErrorNoPoints}})) return;
  r.SetIncrementWordsScaled(r.m_si);
  r.m_wDataMode = r.m_autoSens ? 1 : 0;
  if (r.m_autoSens) r.m_yRange = 1e-10f;
  r.m_wStart13 = r.m_dcBiasOn;
  if (plan.second) r.m_yRange /= 10;
  rec.Frame(std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  if (!PreRun(r, dc, true)) return;
  AutoRange range;
  if (r.m_autoSens) {
    r.m_wSens = 3;
  } else {
    r.m_accessory = r.QueryAccessory();
    range.r = r.m_sensIndex + 1;
  }
  r.SetImpedanceSensitivity(range.r, r.m_freq);
  if (r.m_dcBiasOn) {
    // The D.C. readings of the handshake sum a mains period of converter samples.
    r.m_adcCount = std::max(1, static_cast<std::int32_t>((r.m_lineFrequency == 60 ? 1.0f / 60 : 0.02f) /
                                                        r.m_baseSamplePeriod));
    r.SendCommand(wire::kSetAdcCount);
  }
  r.SendCommand(wire::kStartAcv);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0;
  // A point is due its cycles after the receipt that asks for it (the allowance covers the rest).
  Silence window(r, plan.c / static_cast<double>(r.m_freq));
  const std::int32_t third = r.m_maxPoints / 3;
  const float perQuarter = static_cast<float>(r.m_wStartTail[7] / 4);
  // Each quarter sum holds perQuarter converter readings of every summed period.
  const double perSum = static_cast<double>(plan.sumDivisor) * perQuarter;
  std::uint32_t due = platform::TickCount() + static_cast<std::uint32_t>(r.m_period * 1000);
  bool readEnded = false;
  for (std::int32_t k = 0; k < plan.points; ++k) {
    const float x = r.m_initE + static_cast<float>(k + 1) * r.m_si;
    r.m_x[k] = x;
    float Q[4] = {}, fmax = 0, fmin = 0;
    for (;;) {
      // A quarter sum the converter cannot give, or one beyond the extremes, fails the run.
      float w[2];
      if (!r.ReadQuarterSums(dc, perSum, Q, w)) break;
      fmax = (w[0] - 32768.0f) * r.m_adcFullScale1 / 32768.0f;
      fmin = (w[1] - 32768.0f) * r.m_adcFullScale1 / 32768.0f;
      if (!r.m_autoSens || range.Judge(r, fmax, fmin, r.m_freq)) break;
    }
    if (r.Ended()) {
      readEnded = true;
      break;
    }
    if (r.m_dcBiasOn && !DcBiasHandshake(r)) {
      r.FailLinkAsNoted("no answer in the D.C. bias exchange");
      readEnded = true;
      break;
    }
    float q[4];
    for (int j = 0; j < 4; ++j) q[j] = ac::QuarterValue(Q[j], plan.sumDivisor, perQuarter, r.m_adcFullScale1);
    const ac::Phasor p = ac::QuarterPhasor(q[0], q[1], q[2], q[3]);
    float iX = -r.m_sensScale * p.re, iY = -r.m_sensScale * p.im;
    WaitUntil(r, due);
    due = platform::TickCount() + static_cast<std::uint32_t>(r.m_period * 1000);
    r.m_port.WriteByte(0);
    if (r.m_cathodicPositive == 0) iX = -iX, iY = -iY;
    const float mag = std::sqrt(iX * iX + iY * iY);
    r.m_y[k] = mag, r.m_y[third + k] = iX, r.m_y[2 * third + k] = iY;
    rec.Values(x, mag, iX, iY);
    if (dc) rec.GrowY(mag);
    const float over = std::max(fmax, -fmin);
    if (over > r.m_adcOverflow1)
      CheckOverflow(r, rec, over,
                    platform::Format("Point %d Overflow!  fMax=%.3f  fMin=%.3f  adcov=%.3f ", k, fmax, fmin,
                                     r.m_adcOverflow1).c_str());
    if (r.m_autoSens) rec.StatusF("E = %+.3fV  i = %+.3eA  AutoSens = %4.0e     ", x, mag, r.m_sensScale);
    else rec.StatusF("E = %+.3fV  i = %+.3eA      ", x, mag);
    if (dc) rec.Plot(x, mag);
    if (!AfterPoint(r, rec, dc, k, fmax * r.m_sensScale)) break;
  }
  if (!readEnded) SendStopBytes(r);
  if (r.m_iNN > 0) {
    float& last = r.m_x[r.m_iNN - 1];
    if (up ? last > r.m_finalE : last < r.m_finalE) last = r.m_finalE;
  }
  r.DropPointCutByFault();  // the curves are laid out with the points kept
  LayOutThree(r, r.m_iNN);
}

void RunFtAcv(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const float f = r.m_freq;
  const std::int32_t P = static_cast<std::int32_t>(std::clamp(r.m_tolerance, 0.0f, 1.0e9f));
  const std::int32_t D = static_cast<std::int32_t>(r.m_runTime);
  const float segments = r.m_segments >= 2 ? 2.0f : 1.0f;
  // Points per sine is a power of two from 4 to 256; anything else has no timing.
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory},
                   {f > 0, kRunErrorNoFrequency},
                   {P >= 2, kRunErrorNoPoints},
                   {D >= 4 && D <= 256 && (D & (D - 1)) == 0, kRunErrorPointsPerSine}}))
    return;
  const std::int32_t s = 512 / D;
  r.m_wStartTail[1] = s / 2;
  r.m_wStartTail[2] = static_cast<std::int32_t>(std::log2(s) + 0.5);
  const float e = (r.m_finalE - r.m_initE) * segments / static_cast<float>(P);
  const float h = 1.0f / (512.0f * f);
  r.m_si = e;
  r.SetIncrementWordsScaled(e);
  r.SetAcAmplitudeRange(r.m_amplitude);
  r.SleepMs(3);
  r.m_wAc3 = static_cast<std::int32_t>(static_cast<double>(r.m_amplitude) * 20000 + 0.1);
  if (!TableLoaded(r, r.LoadSineTable(dc, 512, r.m_amplitude, 2, 65535))) return;
  SetSampleTimer(r, h);
  const std::int32_t points = std::min(P, r.m_maxPoints);
  r.m_wStartA = 512;
  r.m_wStartB = (static_cast<std::int32_t>(static_cast<float>(P) / segments) / 512) * s;
  r.m_wPointsTotal = points;
  r.m_wDataMode = static_cast<float>(s) * h < 0.000333f ? 0 : 1;
  SetAveragingCount(r, h - 0.00001f);
  const float sample = static_cast<float>(s) * h;
  // The sweep covers |Final E - Init E| per segment in P samples of s x h seconds.
  r.m_scanRate = std::fabs(r.m_finalE - r.m_initE) * segments / (static_cast<float>(P) * sample);
  rec.Frame(std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  r.SetPotentials(0, r.m_initE);
  if (!PreRun(r, dc, true)) return;
  std::int32_t index = 3;
  if (!r.m_autoSens) {
    r.m_accessory = r.QueryAccessory();
    index = r.m_sensIndex + 1;
  }
  r.SetImpedanceSensitivity(index, f);
  r.m_expectedDuration = static_cast<float>(P) * sample;
  r.SendCommand(wire::kStartFtAcv);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0;
  r.BeginReadingStream(2, 1);  // one 2-byte reading a point until the count or the stop bytes
  Silence window(r, 1.0);
  const std::int32_t half = P / 2;
  bool readEnded = false;
  for (std::int32_t k = 0; k < points; ++k) {
    const float E = (segments == 2 && k > half) ? r.m_finalE - static_cast<float>(k - half) * e
                                               : r.m_initE + static_cast<float>(k) * e;
    r.m_x[k] = E;
    const float raw = r.ReadValueWait2(dc);
    if (r.Ended()) {
      readEnded = true;  // a stop inside the read sent the stop bytes already
      break;
    }
    const float v = Volts1(r, raw);
    if (std::fabs(v) > r.m_adcOverflow1)
      CheckOverflow(r, rec, v, platform::Format("Point %d Overflow!  f1=%.3f   adcov=%.3f ", k + 1, v, r.m_adcOverflow1).c_str());
    const float i = -r.m_sensScale * v;
    r.m_y[k] = i;
    rec.Values(E, i);
    if (dc) rec.GrowY(i);
    rec.StatusF("time=%.4e  E = %+.3fV  i = %+.3eA      ", static_cast<float>(k) * sample, E, i);
    if (dc) rec.Plot(E, i);
    if (!AfterPoint(r, rec, dc, k, v * r.m_sensScale)) break;
  }
  if (!readEnded) SendStopBytes(r);
}

}  // namespace acq
