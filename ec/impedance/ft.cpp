// A.C. impedance in the FT mode: from 100 kHz down to 100 Hz three decades, each
// excited at once by a multi-sine of twelve components whose transferred current and
// potential periods are transformed; below 100 Hz one frequency at a time from the
// four quarter-period sums of the current under a single sine.
#include <algorithm>
#include <cmath>

#include "base/techmodes.h"
#include "impedance/imp_internal.h"
#include "instrument/acsignal.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace imp {
namespace {

// The multi-sine: bins of its twelve components in a period of 5120 waveform points,
// their phases (degrees) and the frequency multipliers of the single-sine bands.
constexpr int kBins[12] = {99, 83, 68, 56, 47, 38, 32, 26, 22, 18, 15, 12};
constexpr float kPhases[12] = {75, 282, 145, 211, 47, 345, 184, 258, 310, 106, 324, 12};
constexpr float kMultipliers[12] = {1, 1.21f, 1.47f, 1.78f, 2.15f, 2.61f, 3.16f, 3.83f, 4.64f, 5.62f, 6.81f, 8.25f};
constexpr std::int32_t kWaveLength = 5120;
constexpr std::int32_t kSingleSineAt = 23232;  // address of the single sine

// The three multi-sine bands (runner bands 1-3).
struct MultiBand {
  int band;
  float sampleTime;  // s
  std::int32_t step, perPeriod, avgCount, avgShift, eFilter, signalFilter;
  float reference;
  std::int32_t filterOffset, probeBlocks;
  float overload;
  std::int32_t blocks, highest;
  float binHz;  // bin b is b x binHz
  std::int32_t potentialRepeat;  // the potential's repeat factor is this / blocks, at least 1
  const char* name;
};
const MultiBand kMulti[3] = {
    {1, 0.2e-6f, 10, 512, 1, 0, 1, 1, 100000, -1, 3, 9.6f, 127, 7, 1000 / 1.024f, 1000, "10-100K Hz"},
    {2, 2e-6f, 5, 1024, 1, 0, 2, 2, 10000, 0, 2, 9.0f, 64, 8, 100 / 1.024f, 100, "1-10K Hz"},
    {3, 20e-6f, 5, 1024, 16, 4, 2, 2, 1000, 1, 2, 9.8f, 16, 9, 10 / 1.024f, 10, "100-1000 Hz"},
};

// The seven single-sine bands (runner bands 4-10).
struct QuarterBand {
  int band;
  double above, below;  // the band runs when High Frequency > above and Low Frequency < below
  float numerator;      // f[k] = numerator / m[k]
  float periodUnit;     // sample period m[k] x this
  std::int32_t adcStep;
  bool byTime;           // periods = f x measuring time (else the cycles value)
  std::int32_t avg[3];   // averaging exponent for k 0-3, 4-7, 8-11
  float reference;
  std::int32_t filterOffset, biasFrom, highest, decimals;
  // E and signal filter codes: [0] for the points k up to lastEarly, [1] for the later ones.
  std::int32_t eFilter[2], signalFilter[2], lastEarly;
};
const QuarterBand kQuarter[7] = {
    {4, 10.01, 99.9, 97.65625f, 2e-6f, 4, true, {0, 0, 0}, 100, 2, 3, 8, 1, {2, 2}, {2, 3}, 5},
    {5, 1.01, 9.99, 9.765625f, 20e-6f, 1, true, {3, 3, 3}, 10, 3, 3, 11, 2, {3, 3}, {3, 4}, 5},
    {6, 0.101, 0.99, 0.97656244f, 0.2e-3f, 1, false, {6, 7, 8}, 1, 4, 2, 11, 3, {5, 5}, {3, 4}, 3},
    {7, 0.0101, 0.099, 0.09765625f, 2e-3f, 1, false, {9, 10, 11}, 0.1f, 5, 2, 11, 4, {5, 6}, {4, 5}, 3},
    {8, 0.00101, 0.0099, 0.0097656241f, 20e-3f, 1, false, {13, 14, 15}, 0.01f, 6, 1, 11, 5, {6, 7}, {5, 6}, 3},
    {9, 0.000101, 0.00099, 0.0009765625f, 0.2f, 1, false, {16, 16, 16}, 0.001f, 7, 1, 11, 6, {7, 8}, {6, 7}, 3},
    {10, 0.0000101, 0.000099, 0.000097656244f, 2.0f, 1, false, {16, 16, 16}, 0.0001f, 8, 1, 11, 6, {8, 8}, {8, 8}, 3},
};

// The frequencies a band's k steps visit: every one, or one in 12 / 6 / 4 / 3 / 2 by
// points per decade.
int KStep(int band, std::int32_t perDecade) {
  if (band <= 5) return 1;
  if (perDecade <= 1) return 12;
  if (perDecade == 2) return 6;
  if (perDecade == 3) return 4;
  if (perDecade == 4) return 3;
  if (perDecade <= 6) return 2;
  return 1;
}

class FtRun {
 public:
  FtRun(CRun& r, platform::DrawContext* dc) : r_(r), dc_(dc), rec_(r, dc) {}
  void Go();

 private:
  bool Tables();
  bool AmplitudeCheck();
  bool Multi(const MultiBand& m);
  bool Quarter(const QuarterBand& q);
  // Reads one period of 32-bit sums (command 56) into the work arrays; false on a stop.
  bool Waveform(std::int32_t n, float divisor, bool current, float g);
  bool QuarterSums(float periods, float perQuarter, ac::Phasor* p, float* vmax, float* vmin);
  std::int32_t Range() const { return r_.m_accessory == wire::kAccessoryBooster ? 3 : r_.m_wSens; }
  bool Stopped() const { return r_.Ended(); }
  bool Point(float f, const Impedance& z, int decimals, bool manual, int trailing);

  CRun& r_;
  platform::DrawContext* dc_;
  RunRecorder rec_;
  RunTools tools_;
  float aPk_ = 0;
  std::int32_t s_ = 2, index_ = 0;
  bool multiStored_ = false;  // a point of a multi-sine band was stored
  bool ch1Wide_ = true;  // the current converter input on its 10 V range
};

bool FtRun::Tables() {
  CRun& r = r_;
  const std::int32_t tag = static_cast<std::int32_t>(7.0 * aPk_ * 10000 + 0.1);
  r.m_wAc3 = tag;
  const std::int32_t held = r.SineTableHeld(tag);
  if (held < 0) return false;
  if (r.m_impedanceFlag && held == 1) return true;
  rec_.Status(r.m_statusY1 + 100, "Transmitting...  ");
  for (int k = 0; k < 500; ++k) r.PumpMessages();
  const float q = r.m_voltsPerCount;
  auto word = [&](double s) { return static_cast<std::int32_t>(std::clamp(32768 - s / q + 0.001, 0.0, 65535.0)); };
  std::int32_t result = r.SendTable(kWaveLength + 1, 0, [&](std::int32_t j) {
    const std::int32_t i = j + 1;
    double s = 0;
    for (int k = 0; k < 12; ++k)
      s += aPk_ * std::sin(static_cast<float>(i * kBins[k] * 0.0012271845f + kPhases[k] * 0.017453292f));
    return word(s);
  });
  if (result == 0)
    result = r.SendTable(kWaveLength + 100, kSingleSineAt, [&](std::int32_t j) {
      return word(aPk_ * std::sin(static_cast<float>(2 * 3.141592653589793 * (j + 1) / kWaveLength)));
    });
  if (result == 0) result = r.SendTable(2, 65534, [](std::int32_t) { return 32768; });
  if (result == 0) result = r.SendTable(4, 32766, [](std::int32_t) { return 32768; });
  rec_.Status(r.m_statusY1 + 100, std::string(40, ' '));
  if (result != 0) {
    // Tables the instrument did not take are not there: the next run sends them again.
    r.m_impedanceFlag = 0;
    if (result == -2) r.RaiseRunError(kRunErrorTableRefused);
    return false;
  }
  r.m_impedanceFlag = 1;
  return true;
}

bool FtRun::QuarterSums(float periods, float perQuarter, ac::Phasor* p, float* vmax, float* vmin) {
  CRun& r = r_;
  float s[4];
  s[0] = r.ReadValueWait5(dc_);
  if (Stopped()) return false;
  for (int k = 1; k < 4; ++k) s[k] = r.m_port.ReadLE40();
  const float hi = r.m_port.ReadLE16(), lo = r.m_port.ReadLE16();
  if (r.ReplyFailed()) return false;
  // Each quarter sum is periods x perQuarter readings: a mean beyond the converter ends the run.
  // Each quarter's mean lies between the extremes of the readings sent with the sums.
  float mean[4];
  for (int k = 0; k < 4; ++k) mean[k] = r.MeanReading(s[k], static_cast<double>(periods) * perQuarter);
  if (Stopped() || !r.MeansWithinExtremes(mean, 4, hi, lo)) return false;
  float q[4];
  for (int k = 0; k < 4; ++k) q[k] = ac::QuarterValue(s[k], periods, perQuarter, r.m_adcFullScale1);
  *p = ac::QuarterPhasor(q[0], q[1], q[2], q[3]);
  *vmax = (hi - 32768) * r.m_adcFullScale1 / 32768;
  *vmin = (lo - 32768) * r.m_adcFullScale1 / 32768;
  return true;
}

bool FtRun::AmplitudeCheck() {
  CRun& r = r_;
  r.WaitPumping(100);
  if (r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  r.SetEBias(0);
  r.SetIBias(0);
  r.SetAdcRanges(1, 1);
  r.SetSampleTimer(2e-6f);
  r.m_wStartTail[0] = kSingleSineAt, r.m_wStartTail[5] = 4, r.m_wStartTail[2] = kWaveLength;
  r.m_wStartTail[1] = kWaveLength / 4 / 4;
  r.m_segments = 100;
  r.m_avgCount = 1, r.m_avgShift = 0;
  r.SetFtSensitivity(3, 100);
  r.SetEAndSignalFilters(2, 2);
  r.SendCommand(wire::kPotentialReadBegin);
  const float g = r.SetAcSignalGain(0, 100, 0);
  Silence silence(r, 100 * kWaveLength * 2e-6 + 1);
  r.SendCommand(wire::kStartFtQuarter);
  if (r.m_linkOk != 1) return false;
  ac::Phasor p;
  float vmax, vmin;
  if (!QuarterSums(100, 320, &p, &vmax, &vmin)) return false;
  r.SendCommand(wire::kPotentialReadEnd);
  r.SleepMs(5);
  const Impedance z = FromQuarters(p.re / -g, p.im / -g, aPk_ * 2 / kPi);
  if (z.ok && z.mag > 0) {
    const float ratio = 1 / z.mag;
    if (ratio > 0.95f && ratio < 1.05f) aPk_ *= ratio;
  }
  return true;
}

bool FtRun::Waveform(std::int32_t n, float divisor, bool current, float g) {
  CRun& r = r_;
  const float fs = r.m_adcFullScale1 / 32768;
  for (std::int32_t j = 0; j < n; ++j) {
    const float mean = r.MeanReading(r.ReadValueWait4(dc_), divisor);
    if (Stopped()) return false;
    // The whole record was measured before its first value came: the rest follows at the
    // line's pace, and a silence within it is a dead line after the usual allowance.
    if (j == 0) Silence::Allow(r, 0);
    const float v = (mean - 32768) * fs;
    r.m_work[0][j] = current ? -v * r.m_sensScale / r.m_adcScale1 : v / g / r.m_adcScale1;
    r.m_work[1][j] = 0;
    r.m_work[2][j] = v;
  }
  // A sample far outside the record's envelope was garbled on the way.
  return r.RecordWithinEnvelope(r.m_work[2], n, fs);
}

bool FtRun::Point(float f, const Impedance& z, int decimals, bool manual, int trailing) {
  CRun& r = r_;
  if (!z.ok || index_ >= r.m_maxPoints / 2) return index_ < r.m_maxPoints / 2;
  const Stored st = StorePoint(r, rec_, tools_, index_, f, z);
  if (decimals > 0) {
    const std::string fmt = platform::Format("Freq=%%.%dfHz  Z=%%.3e  Phase=%%.1f  %sSens=%%4.0e", decimals,
                                             manual ? "Manu" : "Auto") +
                            std::string(static_cast<std::size_t>(trailing), ' ');
    // These status lines show the phase itself (-90 at Z' = 0), not its negation.
    const float phase = st.zr == 0.0f ? -90.0f : std::atan2(st.zi, st.zr) * 180 / kPi;
    Status(r, rec_, dc_, fmt.c_str(), f, st.mag, phase, r.m_sensScale);
  }
  rec_.Impedance(f, st.zr, st.zi);
  r.m_iNN = ++index_;
  return index_ < r.m_maxPoints / 2;
}

bool FtRun::Multi(const MultiBand& m) {
  CRun& r = r_;
  const std::int32_t perDecade = r.m_impPointsPerDecade[m.band];
  const std::int32_t manual = r.m_impSensIndex[m.band];
  r.SetSampleTimer(m.sampleTime);
  r.m_wStartTail[0] = 0, r.m_wStartTail[1] = m.step, r.m_wStartTail[2] = kWaveLength;
  r.m_wStartA = m.perPeriod;
  r.m_avgCount = m.avgCount, r.m_avgShift = m.avgShift;
  r.m_dcBiasOn = r.m_biasDc == kImpBiasOn ? 1 : 0;
  r.SetEAndSignalFilters(m.eFilter, m.signalFilter);
  auto filters = [&] { r.SetFilters(m.eFilter, ac::RcFilterCodeForRange(m.filterOffset, Range()), m.signalFilter); };
  bool wide = true;
  if (manual > 0) {
    s_ = manual - 1;
    r.SetFtSensitivity(s_, m.reference);
    filters();
  } else {
    int steps = 0;
    bool down = false;
    for (int guard = 0; guard < 64; ++guard) {
      r.SetFtSensitivity(s_, m.reference);
      if (r.m_dcBiasOn) r.CompensateDcBias();
      filters();
      r.SetAdcRanges(1, 1);
      r.m_segments = static_cast<float>(m.probeBlocks);
      r.SendCommand(wire::kStartFtProbe);
      if (r.m_linkOk != 1) return false;
      const float hi = r.ReadValueWait2(dc_);
      const float lo = Stopped() ? 0 : r.ReadValueWait2(dc_);
      if (Stopped()) return false;
      const float vmax = (hi - 32768) * r.m_adcFullScale1 / 32768, vmin = (lo - 32768) * r.m_adcFullScale1 / 32768;
      const float div = s_ == 0 ? 40.0f : s_ == 1 ? 2.0f : 1.0f;
      if (vmax > m.overload / div || vmin < -m.overload / div) {
        if (s_ == 0) {
          wide = true;
          break;
        }
        --s_, ++steps, down = true;
        continue;
      }
      if (m.band <= 2) {
        float t = 0.2f / (s_ == 0 ? 20.0f : s_ == 1 ? 2.0f : 1.0f);
        if (m.band == 1 && s_ >= 6) t = 0.5f;
        if (vmax > t || vmin < -t) {
          if (vmin > -2 && vmax < 2) wide = false;
          break;
        }
      } else {
        const float big = std::max(vmax, -vmin);
        if (big > 2.0f / div) break;
        if (big > 0.75f / div) {
          r.SetAdcRanges(0, 0);
          break;
        }
      }
      if (down || steps >= 12 || s_ >= m.highest) break;
      ++s_, ++steps;
    }
  }
  // The potential's repeat factor and the current's; a band without points was skipped.
  const std::int32_t repeatI = m.band == 1 ? 8 * perDecade : perDecade;
  const std::int32_t repeatE = std::max(1, m.potentialRepeat / m.blocks);
  float imax = -10, imin = 10;  // the current's extremes in this band
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (m.band <= 2) r.SetAdcRanges(wide ? 1 : 0, 1);
    r.m_segments = static_cast<float>(m.blocks);
    r.m_wPointsTotal = m.blocks - 2;
    r.m_wStartB = repeatI;
    const float divisor = static_cast<float>((m.blocks - 1) * repeatI);
    Status(r, rec_, dc_, manual > 0 ? "Measuring %s  ManuSens=%4.0e    " : "Measuring %s  AutoSens=%4.0e    ", m.name,
           r.m_sensScale);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    Silence silence(r, m.blocks * repeatI * m.perPeriod * m.step * m.sampleTime + 2);
    r.SendCommand(wire::kStartFtWaveform);
    if (r.m_linkOk != 1) return false;
    if (!Waveform(m.perPeriod, divisor, true, 1)) return false;
    imax = -10, imin = 10;
    for (std::int32_t j = 0; j < m.perPeriod; ++j) imax = std::max(imax, r.m_work[2][j]), imin = std::min(imin, r.m_work[2][j]);
    if (manual <= 0) {
      const float div = s_ == 0 ? 40.0f : s_ == 1 ? 2.0f : 1.0f;
      const float limit = (r.m_adcFullScale1 > 5 ? 9.9f : 2.48f) / div;
      if (imax > limit || imin < -limit) {
        if (s_ > 0) {
          --s_;
          r.SetFtSensitivity(s_, m.reference);
          continue;
        }
        if (r.m_adcFullScale1 < 5) r.SetAdcRanges(1, 1);
      }
    }
    break;
  }
  tools_.Fft(r, m.perPeriod);
  float ire[12], iim[12];
  for (int k = 0; k < 12; ++k) ire[k] = r.m_work[0][kBins[k]], iim[k] = r.m_work[1][kBins[k]];
  r.SendCommand(wire::kPotentialReadBegin);
  const float g = r.SetAcSignalGain(r.m_initE, m.reference, 0);
  r.m_wStartB = repeatE;
  {
    Silence silence(r, m.blocks * repeatE * m.perPeriod * m.step * m.sampleTime + 2);
    r.SendCommand(wire::kStartFtWaveform);
    if (r.m_linkOk != 1) return false;
    if (!Waveform(m.perPeriod, static_cast<float>((m.blocks - 1) * repeatE), false, g)) return false;
  }
  tools_.Fft(r, m.perPeriod);
  const std::int32_t range = r.m_wSens, g1 = r.m_wGain[0], g2 = r.m_wGain[1], g3 = r.m_wGain[2];
  r.SetMeasureConfig(range, 0, g2, g3);
  r.SendCommand(wire::kPotentialReadEnd);
  r.SetIBias(r.m_dcBiasOn ? r.m_iBias : 0);
  r.SetMeasureConfig(range, g1, g2, g3);
  for (int k = 0; k < 12; ++k) {
    const int b = kBins[k];
    const Impedance z = FromPhasors(ire[k], iim[k], r.m_work[0][b], r.m_work[1][b], false);
    multiStored_ = true;
    if (!Point(static_cast<float>(b) * m.binHz, z, 0, false, 0)) return false;
  }
  if (r.CheckStop(dc_)) return false;
  rec_.EndPoint();
  // The abort levels see the current of this band only.
  if (r.CheckAbortLevel(imax * r.m_sensScale) || r.CheckAbortLevel(imin * r.m_sensScale)) return false;
  return true;
}

bool FtRun::Quarter(const QuarterBand& qb) {
  CRun& r = r_;
  const std::int32_t perDecade = r.m_impPointsPerDecade[qb.band];
  const std::int32_t manual = r.m_impSensIndex[qb.band];
  if (r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  r.m_dcBiasOn = r.m_biasDc >= qb.biasFrom ? 1 : 0;
  const int step = KStep(qb.band, perDecade);
  for (int k = 0; k < 12; k += step) {
    // The frequency the band excites (the sample period makes it) is the one recorded.
    const float f = qb.numerator / kMultipliers[k];
    if (index_ < r.m_maxPoints / 2) r.m_x[index_] = f;
    if (f > r.m_highFreq) continue;
    const int later = k <= qb.lastEarly ? 0 : 1;
    const std::int32_t eF = qb.eFilter[later], sF = qb.signalFilter[later];
    r.SetEAndSignalFilters(eF, sF);
    const float period = kMultipliers[k] * qb.periodUnit;
    r.SetSampleTimer(period);
    const std::int32_t L = kWaveLength / qb.adcStep / 4;
    r.m_wStartTail[0] = kSingleSineAt, r.m_wStartTail[5] = qb.adcStep, r.m_wStartTail[2] = kWaveLength;
    r.m_wStartTail[1] = L;
    const double periods = qb.byTime ? std::trunc(static_cast<double>(f) * r.m_impCycles[qb.band])
                                     : std::trunc(r.m_impCycles[qb.band] + 0.001);
    // A measurement sums at least one whole period.
    const std::int32_t N = static_cast<std::int32_t>(std::clamp(periods, 1.0, 65535.0));
    r.m_segments = static_cast<float>(N);
    const std::int32_t e = qb.avg[k / 4];
    r.m_avgCount = e >= 16 ? 65536 : 1 << e, r.m_avgShift = e;
    int steps = 0;
    bool down = false;
    if (manual > 0) s_ = manual - 1;
    ac::Phasor p;
    float vmax = 0, vmin = 0;
    for (int guard = 0; guard < 64; ++guard) {
      if (s_ != r.m_impSensApplied) {
        r.SetFtSensitivity(s_, qb.reference);
        if (r.m_dcBiasOn) {
          if (qb.band >= 7)
            r.SetFilters(eF, ac::RcFilterCodeForRange(4, Range()), qb.band == 7 ? sF : 5);
          r.CompensateDcBias();
        }
      }
      r.SetFilters(eF, ac::RcFilterCodeForRange(qb.filterOffset, Range()), sF);
      Silence silence(r, N / f + 1);
      r.SendCommand(wire::kStartFtQuarter);
      if (r.m_linkOk != 1) return false;
      if (!QuarterSums(static_cast<float>(N), static_cast<float>(L), &p, &vmax, &vmin)) return false;
      if (manual > 0) break;
      const float div = s_ == 0 ? 40.0f : s_ == 1 ? (qb.band == 4 ? 4.0f : 2.0f) : 1.0f;
      if (vmax > 9.9f / div || vmin < -9.9f / div) {
        if (s_ == 0) break;
        --s_, ++steps, down = true;
        continue;
      }
      if (vmax > 0.5f / div || vmin < -0.5f / div) break;
      if (down || steps >= 12 || s_ > qb.highest) break;
      ++s_, ++steps;
    }
    const Impedance z = FromQuarters(-p.re * r.m_sensScale, -p.im * r.m_sensScale, aPk_ * 2 / kPi);
    const int trailing = qb.band == 5 && manual <= 0 ? 6 : 3;
    if (!Point(f, z, qb.decimals, manual > 0, trailing)) return false;
    if (f < r.m_lowFreq) return false;
    if (r.CheckStop(dc_)) return false;
    rec_.EndPoint();
    if (r.CheckAbortLevel(vmax * r.m_sensScale)) return false;
  }
  return true;
}

void FtRun::Go() {
  CRun& r = r_;
  if (!r.NeedsMet({{r.m_x && r.m_y, kRunErrorNoMemory}, {r.m_highFreq > 0 && r.m_lowFreq > 0, kRunErrorNoFrequency}}))
    return;
  const float keptSegments = r.m_segments;
  BodeFrame(r, rec_);
  aPk_ = r.m_amplitude / 0.70710677f;
  if (7 * aPk_ > 6.553f) {
    aPk_ = 0.93614286f;
    r.m_amplitude = 0.93614286f * 0.70710677f;
  }
  r.SetAcAmplitudeRange(8 * aPk_);
  r.SleepMs(3);
  struct End {  // every way out: the layout of the points (none before the first), bias and cell
    CRun& r;
    float segments;
    const bool& multiStored;
    ~End() {
      // The twelve frequencies of a multi-sine band come from one current and one potential
      // record, and a garbled byte that leaves its sample inside the record's envelope does not
      // show: it moves every frequency of the band. Once the line is seen to garble or lose bytes,
      // no point of those records is known good, so a run with such points keeps none.
      r.FindMisframedStream();  // a loss seen only in the framing is a loss all the same
      if (multiStored && r.Outcome().DataFault())
        r.m_outcome.KeepBefore(0,
                               "every frequency of a multi-sine band comes from records whose garbled bytes need "
                               "not show");
      EndOfRun(r);
      r.m_segments = segments;
    }
  } end{r, keptSegments, multiStored_};
  if (!Tables() || !AmplitudeCheck()) return;
  index_ = 0, r.m_iNN = 0;
  r.SetPotentials(r.m_eDacSaved, r.m_eBiasSaved);
  if (!DropsAndPrecondition(r, dc_)) return;
  s_ = 2;
  r.SetFtSensitivity(2, r.m_highFreq);
  if (!CellOnAndQuiet(r, dc_)) return;
  // The time estimate counts down while the instrument measures.
  double T = g_fastComSpeed == 1 ? 4 : 5;
  const bool fast = g_fastComSpeed == 1;
  static const double kMultiTime[3][2] = {{20, 18}, {14, 10}, {91, 88}};
  static const double kEdges[3][2] = {{10000, 100000}, {1000, 10000}, {100, 1000}};
  for (int b = 0; b < 3; ++b)
    if (r.m_highFreq > kEdges[b][0] && r.m_lowFreq < kEdges[b][1]) T += r.m_impCycles[b + 1] * kMultiTime[b][fast ? 1 : 0];
  for (const QuarterBand& q : kQuarter) {
    if (!(r.m_highFreq > q.above && r.m_lowFreq < q.below)) continue;
    if (q.band <= 5) {
      T += r.m_impPointsPerDecade[q.band] * r.m_impCycles[q.band];
      continue;
    }
    for (int k = 0; k < 12; ++k) {
      const float f = q.numerator / kMultipliers[k];
      if (r.m_lowFreq < f && f < r.m_highFreq) T += r.m_impCycles[q.band] / f + 0.3;
    }
  }
  r.m_expectedDuration = static_cast<float>(T);
  r.m_accessory = r.QueryAccessory();
  r.MarkRunStart();
  Status(r, rec_, dc_, "%s", std::string(51, ' ').c_str());
  const bool runs[3] = {r.m_highFreq > 10000.009765625, r.m_highFreq > 1000 && r.m_lowFreq < 10000,
                        r.m_highFreq > 100 && r.m_lowFreq < 1000};
  for (int b = 0; b < 3; ++b) {
    // A band without points per decade is skipped (its factors would be 0).
    if (!runs[b] || r.m_impPointsPerDecade[kMulti[b].band] <= 0) continue;
    if (!Multi(kMulti[b])) return;
  }
  r.m_impSensApplied = s_ + 1;  // the first single-frequency point applies its range again
  r.SetAdcRanges(1, 1);
  for (const QuarterBand& q : kQuarter) {
    if (!(r.m_highFreq > q.above && r.m_lowFreq < q.below) || r.m_impPointsPerDecade[q.band] <= 0) continue;
    if (!Quarter(q)) return;
  }
}

}  // namespace

void RunImpedanceFt(CRun& r, platform::DrawContext* dc) {
  FtRun run(r, dc);
  run.Go();
}

}  // namespace imp
