// A.C. impedance in the galvanostatic mode: from at most 10 kHz down, one frequency
// at a time, the cell driven by the generator's sine through the current range
// (command 40) and the potential answer summed by the instrument in four quarter-
// period sums. The current range follows the answer's size; each decade measures the
// D.C. potential once and offsets it with the current bias. The impedance is scaled
// by a reference measurement on the internal resistor made before the cell is on.
#include <algorithm>
#include <cmath>

#include "impedance/imp_internal.h"
#include "instrument/acsignal.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace imp {
namespace {

constexpr float kGeneratorPeak = 1.5710919f;  // V, the sine tables' amplitude
constexpr std::int32_t kTag = 62843;           // trunc(kGeneratorPeak x 40000 + 0.1)

// How a band keeps the frequency of a point: the timer's actual frequency (also
// divided by 12 under the prescaler), or the nominal grid frequency.
enum class Kept { kTimer, kTimerPrescaled, kNominal };

// The nine bands from 1-10 kHz down (runner bands 2-10).
struct GalvBand {
  int band;
  float lowest;          // B: the grid is B x 10^(k/p)
  double above, below;   // runs when High Frequency > above and Low Frequency < below
  std::int32_t n;        // samples per cycle
  std::int32_t filter;   // potential and signal filter (the RC filter is 0)
  bool record;           // command 58 (else 59)
  bool byTime;           // cycles = f x measuring time (else the cycles value)
  std::int32_t maxCycles;  // 0: no cap
  float loFactor, hiFactor;  // response window A / loFactor .. A x hiFactor
  std::uint32_t settleMs;    // after a range step
  int decimals;
  Kept kept;
  float averaging;       // fraction of the interval averaged (0: not set per point)
  std::int32_t word2, word4, word5;  // word 2; words 4 and 5 of the records (58)
  std::int32_t firstWord10[10];      // word 10 of the band's points 1, 2, ... (then the last)
  std::int32_t stepWord10;           // word 10 added per range step
  double estimate[2];                // time estimate factor at 19200 and 115200 baud (bands from 1 Hz up)
};
const GalvBand kBands[9] = {
    {2, 1000, 1000.0001, 9999.9999, 400, 0, true, true, 2560, 5, 4, 1000, 1, Kept::kTimer, 0, 32768, 25, 4,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, {8.583333, 3.0}},
    {3, 100, 100.0001, 999.9999, 4000, 1, true, true, 256, 10, 2, 1000, 1, Kept::kTimer, 0, 0, 250, 4,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, {9.333333, 3.9166667}},
    {4, 10, 10.01, 99.9, 4000, 2, false, true, 0, 10, 2, 1000, 1, Kept::kTimer, 0.85f, 1000, 0, 0,
     {3, 2, 1, 1, 1, 1, 1, 1, 1, 1}, 2, {2.1666667, 2.5}},
    {5, 1, 1.01, 9.99, 4000, 3, false, true, 0, 10, 2, 1000, 2, Kept::kTimer, 1.0f, 1000, 0, 0,
     {3, 2, 1, 1, 1, 1, 1, 1, 1, 0}, 2, {1.8333334, 1.5}},
    {6, 0.1f, 0.101, 0.999, 4000, 4, false, false, 0, 10, 2, 10000, 3, Kept::kTimerPrescaled, 0.95f, 1000, 0, 0,
     {2, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, {0, 0}},
    {7, 0.01f, 0.0101, 0.0999, 4000, 5, false, false, 0, 10, 2, 100000, 4, Kept::kNominal, 0.95f, 1000, 0, 0,
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, {0, 0}},
    {8, 0.001f, 0.00101, 0.00999, 4000, 6, false, false, 0, 10, 2, 1000000, 5, Kept::kNominal, 0.95f, 1000, 0, 0,
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0}},
    {9, 0.0001f, 0.000101, 0.000999, 4000, 7, false, false, 0, 10, 2, 10000000, 6, Kept::kNominal, 0.95f, 1000, 0, 0,
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0}},
    {10, 0.00001f, 0.0000101, 0.0000999, 4000, 8, false, false, 0, 10, 2, 100000000, 7, Kept::kNominal, 0.95f, 1000,
     0, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {0, 0}},
};

// Phase (and magnitude) corrections of the 1-10 kHz band: above each frequency the
// phase for range indexes 0-5 and 6-9 (degrees) and the magnitude divisor for 6-9.
struct Correction {
  float above, phaseLow, phaseHigh, divisor;
};
constexpr Correction kUpper[] = {
    {8300, 6.3f, -7.6f, 1.051f}, {6900, 5.6f, -6.2f, 1.04f},   {5600, 5.0f, -4.8f, 1.03f},
    {4700, 4.5f, -3.8f, 1.025f}, {3800, 4.1f, -2.8f, 1.018f},  {3100, 3.8f, -2.0f, 1.015f},
    {2600, 3.5f, -1.4f, 1.01f},  {2100, 3.3f, -0.7f, 1.005f},  {1700, 3.1f, 0.0f, 1.003f},
    {1400, 3.0f, 0.5f, 1.002f},  {1200, 2.9f, 0.9f, 1.001f},   {999, 2.8f, 1.4f, 1.0f},
};
// The 100-1000 Hz band, range indexes 0-5: above each frequency the phase (degrees).
constexpr float kMiddle[][2] = {{830, 0.7f}, {690, 0.6f}, {560, 0.6f}, {470, 0.5f}, {380, 0.5f}, {310, 0.4f},
                                {260, 0.4f}, {210, 0.4f}, {170, 0.3f}, {140, 0.3f}, {120, 0.3f}, {99, 0.2f}};

class GalvanoRun {
 public:
  GalvanoRun(CRun& r, platform::DrawContext* dc) : r_(r), dc_(dc), rec_(r, dc) {}
  void Go();

 private:
  bool Tables();
  float TimeEstimate() const;
  bool DcPotential(float* e);
  // The quarter sums of one measurement: P and Q, and the first auxiliary value of a
  // command 59; false when a stop or a silent instrument ended the run.
  bool Measure(const GalvBand& b, float cycles, float f, float* p, float* q);
  bool Band(const GalvBand& b);
  bool Stopped() const { return r_.Ended() || r_.m_linkOk != 1; }

  CRun& r_;
  platform::DrawContext* dc_;
  RunRecorder rec_;
  RunTools tools_;
  float g_ = 0;                 // the generator reference factor
  float gain_ = 10;             // G: the response gain
  std::int32_t range_ = 7;      // the present current range index
  float aux_ = 0;               // first auxiliary value of the latest command 59
  std::int32_t index_ = 0;
};

bool GalvanoRun::Tables() {
  CRun& r = r_;
  r.m_wAc3 = kTag;
  const std::int32_t held = r.SineTableHeld(kTag);
  if (held < 0) return false;
  if (held == 1) return true;
  rec_.Status(r.m_statusY1 + 100, "Transmitting...  ");
  for (int k = 0; k < 600; ++k) r.PumpMessages();
  const float q = r.m_voltsPerCount;
  auto sine = [q](std::int32_t n) {
    return [q, n](std::int32_t i) {
      const float s = kGeneratorPeak * std::sin(2 * kPi * static_cast<float>(i) / static_cast<float>(n));
      return static_cast<std::int32_t>(std::clamp(32768.0 - s / q + 0.001, 0.0, 65535.0));
    };
  };
  std::int32_t result = r.SendTable(4100, 0, sine(4000));
  if (result == 0) result = r.SendTable(4000, 4000, [](std::int32_t) { return 32767; });
  if (result == 0) result = r.SendTable(500, 32768, sine(400));
  if (result == 0) result = r.SendTable(400, 33168, [](std::int32_t) { return 32767; });
  rec_.Status(r.m_statusY1 + 100, std::string(56, ' '));
  if (result == -2) r.RaiseRunError(kRunErrorTableRefused);
  return result == 0;
}

float GalvanoRun::TimeEstimate() const {
  const CRun& r = r_;
  const int fast = g_fastComSpeed == 1 ? 1 : 0;
  double t = 0;
  for (const GalvBand& b : kBands) {
    const double lo = b.lowest, hi = 10.0 * b.lowest;
    const std::int32_t p = r.m_impPointsPerDecade[b.band];
    const double amount = r.m_impCycles[b.band];
    if (b.byTime) {
      if (r.m_highFreq > lo && r.m_lowFreq < hi) t += p * b.estimate[fast] * amount;
      continue;
    }
    if (!(r.m_highFreq > 1.0001 * lo && r.m_lowFreq < 9.999 * lo) || p <= 0) continue;
    if (b.band == 7) t += 100;
    for (std::int32_t k = 0; k < p; ++k) {
      const double f = lo * std::pow(10.0, static_cast<double>(k) / p);
      if (0.9999 * r.m_lowFreq < f && f < 1.0001 * r.m_highFreq) t += amount / f + 0.3;
    }
  }
  return static_cast<float>(t);
}

// Channel 1's D.C. reading of the potential input (command 7, input 9, 256 samples).
bool GalvanoRun::DcPotential(float* e) {
  CRun& r = r_;
  r.m_adcInput = 9, r.m_adcCount = 256;
  r.SendCommand(wire::kReadAdc);
  if (r.m_linkOk != 1) return false;
  const float sum = r.m_port.ReadLE32();
  if (r.ReplyFailed()) return false;
  const float mean = r.MeanReading(sum, 256.0);
  if (r.Ended()) return false;
  *e = Volts1(r, mean);
  return true;
}

bool GalvanoRun::Measure(const GalvBand& b, float cycles, float f, float* p, float* q) {
  CRun& r = r_;
  Silence silence(r, cycles / std::max(f, 1e-6f) + 1);
  r.SendCommand(wire::kPotentialReadBegin);
  if (b.record) {
    r.SendCommand(wire::kStartGalvanoLockIn);
    if (r.m_linkOk != 1) return false;
    float s[4];
    s[0] = r.ReadValueWait5(dc_);
    if (Stopped()) return false;
    for (int k = 1; k < 4; ++k) s[k] = r.m_port.ReadLE40();
    if (r.ReplyFailed()) return false;
    for (int k = 0; k < 4; ++k) r.MeanReading(s[k], static_cast<double>(cycles) * b.word4);
    if (Stopped()) return false;
    float v[4];
    for (int k = 0; k < 4; ++k)
      v[k] = ac::QuarterValue(s[k], cycles, static_cast<float>(b.word4), r.m_adcFullScale1);
    const ac::Phasor ph = ac::QuarterPhasor(v[0], v[1], v[2], v[3]);
    *p = ph.re, *q = ph.im;
    return true;
  }
  r.ReadLockInChannel1(dc_, wire::kStartGalvanoLockIn2, cycles);
  if (Stopped()) return false;
  *p = r.m_lockInReal1, *q = r.m_lockInImag1;
  aux_ = r.m_lockInMax1;
  return true;
}

bool GalvanoRun::Band(const GalvBand& b) {
  CRun& r = r_;
  const std::int32_t p = r.m_impPointsPerDecade[b.band];
  r.SetFilters(b.filter, 0, b.filter);
  if (b.band != 2 && r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  // The first point: the grid point nearest the start frequency (the lower on a tie).
  const float top = 10 * b.lowest;
  const float start = r.m_highFreq > top ? top : r.m_highFreq;
  std::int32_t k0 = 0;
  float best = top;
  for (std::int32_t k = 0; k < p; ++k) {
    const float d = std::fabs(static_cast<float>(b.lowest * std::pow(10.0, static_cast<double>(k) / p)) - start);
    if (d < best) best = d, k0 = k;
  }
  // The D.C. potential, offset by the current bias; read again at unit gain when it
  // is beyond the converter at the response gain.
  r.SetIBias(0);
  float e = 0;
  if (!DcPotential(&e)) return false;
  if (e >= -9.5f && e <= 9.5f) {
    e /= gain_;
    r.SetIBias(-e);
  } else if (gain_ > 1) {
    r.SetGains(0, 0, 0);
    if (!DcPotential(&e)) return false;
    r.SetIBias(-e);
    r.SetGains(0, gain_ > 10 ? 1 : 0, 1);
  } else {
    r.SetIBias(-e);
  }
  const float amplitude = r.m_amplitude;
  const float time = r.m_impCycles[b.band];
  std::int32_t done = 0;  // points of this band
  for (std::int32_t k = k0; k >= 0; --k) {
    if (index_ >= r.m_maxPoints / 2) return false;
    const float nominal = static_cast<float>(b.lowest * std::pow(10.0, static_cast<double>(k) / p));
    const float t = 1.0f / (static_cast<float>(b.n) * nominal);
    r.m_sampleInterval = t;
    r.SetSampleTimer(t);
    const float ticks = static_cast<float>(65536 - r.m_wTimerReload);
    float f = nominal;
    if (b.kept != Kept::kNominal) {
      f = 1e8f / ticks / static_cast<float>(b.n);
      if (b.kept == Kept::kTimerPrescaled && r.m_wTimerMode == 1) f /= 12;
    }
    r.m_freq = f;
    r.m_x[index_] = f;
    if (b.averaging > 0) r.SetAveragingCount(b.averaging * t);
    // A measurement sums at least one whole cycle.
    double cycles = b.byTime ? std::trunc(static_cast<double>(f) * time) : std::trunc(time + 0.001);
    if (b.maxCycles > 0) cycles = std::min(cycles, static_cast<double>(b.maxCycles));
    cycles = std::clamp(cycles, 1.0, 65535.0);
    r.m_wPointsTotal = b.n;
    r.m_wStartA = b.word2;
    r.m_wSineCycles = static_cast<std::int32_t>(cycles);
    if (b.record) r.m_avgCount = b.word4, r.m_avgShift = b.word5;
    std::int32_t word10 = b.firstWord10[std::min<std::int32_t>(done, 9)];
    float scale = r.SensitivityScale(range_);
    float pr = 0, qr = 0;
    // The range follows the answer into its window (a decade step cannot jump over a
    // window twenty times wide; the bound only guards a wavering answer).
    for (int steps = 0;; ++steps) {
      r.m_wStart13 = word10;
      if (!Measure(b, static_cast<float>(cycles), f, &pr, &qr)) return false;
      const float ir = -pr / (gain_ * g_), iq = -qr / (gain_ * g_);
      const float a = std::sqrt(ir * ir + iq * iq);
      std::int32_t next = range_;
      if (a < amplitude / b.loFactor && range_ > 0) --next;
      else if (a > amplitude * b.hiFactor && range_ < 9) ++next;
      if (next == range_ || steps >= 20) {
        pr = ir, qr = iq;
        break;
      }
      range_ = next;
      r.SetCurrentRangeSwitched(range_);
      scale = r.SensitivityScale(range_);
      // The settling wait keeps the window alive and ends on Stop.
      if (!Wait(r, b.settleMs)) return false;
      word10 += b.stepWord10;
    }
    // The impedance: the answer over the applied current's scale, the phase against
    // the generator's.
    const float a = std::sqrt(pr * pr + qr * qr);
    float ratio = a / scale;
    float th = std::atan2(qr, pr) * 180 / kPi;
    if (th > 180) th -= 360;
    if (th < -180) th += 360;
    if (b.band == 2) {
      for (const Correction& c : kUpper)
        if (f > c.above) {
          th += range_ <= 5 ? c.phaseLow : c.phaseHigh;
          if (range_ >= 6) ratio /= c.divisor;
          break;
        }
    } else if (b.band == 3 && range_ <= 5) {
      for (const auto& c : kMiddle)
        if (f > c[0]) {
          th += c[1];
          break;
        }
    }
    Impedance z;
    z.re = ratio * std::cos(th * kPi / 180), z.im = ratio * std::sin(th * kPi / 180);
    z.ok = std::isfinite(z.re) && std::isfinite(z.im);
    if (z.ok) {
      const Stored st = StorePoint(r, rec_, tools_, index_, f, z);
      const std::string fmt =
          platform::Format("Freq=%%.%dfHz  Z=%%.3e  Phase=%%.1f  E=%%.4f  Sens=%%1.0e       ", b.decimals);
      Status(r, rec_, dc_, fmt.c_str(), f, st.mag, st.phase, -e, scale);  // the cell's sign (the input's negated)
      rec_.Impedance(f, st.zr, st.zi);
      r.m_iNN = ++index_;
      ++done;
    }
    if (f < r.m_lowFreq) return false;
    if (r.CheckStop(dc_)) return false;
    rec_.EndPoint();
    if (r.CheckAbortLevel(aux_ * scale)) return false;
  }
  return true;
}

void GalvanoRun::Go() {
  CRun& r = r_;
  if (!r.NeedsMet({{r.m_x && r.m_y, kRunErrorNoMemory}, {r.m_highFreq > 0 && r.m_lowFreq > 0, kRunErrorNoFrequency}}))
    return;
  if (r.m_highFreq > 10000) r.m_highFreq = 10000;
  BodeFrame(r, rec_);
  struct End {  // every way out: the layout of the points, the cell off, potentiostat again
    CRun& r;
    ~End() {
      EndOfRun(r);
      r.SendCommand(wire::kGalvanostaticOff);
      r.SendCommand(wire::kPotentialReadEnd);
    }
  } end{r};
  if (r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  r.SetIBias(0);
  r.SetAcAmplitudeRange(kGeneratorPeak);
  r.SleepMs(3);
  if (!Tables()) return;
  index_ = 0, r.m_iNN = 0;
  r.SetPotentials(0, 0);
  if (r.m_linkOk != 1) return;
  r.SetIBias(0);
  if (r.m_rdeRotateRun) r.RotationOn();
  else r.RotationOff();
  r.m_expectedDuration = TimeEstimate();
  r.MarkRunStart();
  range_ = r.m_wSens;
  r.SendCommand(wire::kPotentialReadBegin);
  r.SendCommand(wire::kGalvanostaticOn);
  r.SendCommand(wire::kStabilizerOn);
  // The reference: 100 Hz through the internal resistor at range 5 and gain 10.
  r.SetFilters(2, 0, 2);
  const float t = 1.0f / (4000 * 100.0f);
  r.m_sampleInterval = t;
  r.SetSampleTimer(t);
  r.SetAveragingCount(0.95f * t);
  r.m_wPointsTotal = 4000, r.m_wStartA = 1000, r.m_wSineCycles = 100, r.m_wStart13 = 1;
  r.SetSensitivity(5);
  const float s5 = r.SensitivityScale(5);
  r.SetGains(0, 0, 1);
  gain_ = 10;
  {
    Silence silence(r, 2);
    r.ReadLockInChannel1(dc_, wire::kStartGalvanoLockIn2, 100);
  }
  if (Stopped()) return;
  aux_ = r.m_lockInMax1;
  g_ = std::sqrt(r.m_lockInReal1 * r.m_lockInReal1 + r.m_lockInImag1 * r.m_lockInImag1) / (10 * s5 * 1000);
  // Without a reference no point can be scaled: the run ends before the cell is on.
  if (!(g_ > 0) || !std::isfinite(g_)) {
    r.RaiseRunError(kRunErrorNoReference);
    return;
  }
  const float A = r.m_amplitude;
  if (A < 0.005001f) r.SetGains(0, 1, 1), gain_ = 100;
  else if (A > 0.005001f && A < 0.05001f) r.SetGains(0, 0, 1), gain_ = 10;
  else if (A > 0.05001f) r.SetGains(0, 0, 0), gain_ = 1;
  range_ = 7;
  r.SetSensitivity(7);
  r.CellOn();
  for (const GalvBand& b : kBands) {
    if (!(r.m_highFreq > b.above && r.m_lowFreq < b.below) || r.m_impPointsPerDecade[b.band] <= 0) continue;
    if (!Band(b)) return;
  }
}

}  // namespace

void RunImpedanceGalvanostatic(CRun& r, platform::DrawContext* dc) {
  GalvanoRun run(r, dc);
  run.Go();
}

}  // namespace imp
