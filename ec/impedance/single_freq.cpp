// A.C. impedance in the single-frequency mode: from High Frequency down to Low
// Frequency on a grid of points per decade in eleven decade bands. From 100 Hz up
// the instrument transfers sampled records of the current and the potential, whose
// transforms give the impedance at the excitation's line; below 100 Hz it returns
// the lock-in quarter sums of both. Each frequency first finds its current range
// (from the last impedance, or by a probe of the signal).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/techmodes.h"
#include "impedance/imp_internal.h"
#include "instrument/acsignal.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace imp {
namespace {

// The bands of the single-frequency run, band b the decade 10^(5-b) .. 10^(6-b) Hz.
struct SfBand {
  double above, below;  // the band runs when High Frequency > above and Low Frequency < below
  std::int32_t highest;  // highest sensitivity index
  std::int32_t eFilter, signalFilter;
  std::int32_t biasFrom;  // D.C. bias compensation when the Bias DC Current choice is at least this
  int decimals, blanksAuto, blanksManual;
  float estimateC;  // c of the sensitivity from the estimate
};
// The limits sit just inside each decade, so a range that ends exactly on a decade boundary does
// not start the neighbouring band. High 100000 with Low 10000 runs band 1 alone: band 0 needs High
// above 100000, and band 2 needs Low below 9999.9999.
constexpr SfBand kBands[11] = {
    {100000, 1e30, 5, 6, 0, 4, 1, 4, 5, 1.6f},       {10000.0001, 99999.9999, 6, 6, 0, 4, 1, 5, 5, 1.6f},
    {1000.0001, 9999.9999, 7, 6, 0, 4, 1, 5, 5, 1.6f}, {100.0001, 999.9999, 7, 6, 1, 4, 1, 5, 5, 1.7f},
    {10.01, 99.9, 8, 2, 2, 3, 1, 5, 5, 1.9f},          {1.01, 9.99, 9, 4, 4, 3, 2, 5, 5, 2.7f},
    {0.101, 0.999, 10, 5, 5, 2, 3, 4, 5, 2.7f},        {0.0101, 0.0999, 11, 6, 6, 2, 4, 4, 5, 2.7f},
    {0.00101, 0.00999, 12, 7, 7, 1, 5, 5, 5, 2.7f},    {0.000101, 0.000999, 12, 8, 8, 1, 6, 5, 5, 2.7f},
    {0.0000101, 0.0000999, 12, 8, 8, 1, 7, 5, 5, 2.7f},
};

// The record bands 0-3: frequency grid of the record, grid size, the grid index that
// is replaced by the next one, the first clock divider, the band's word.
struct RecordBand {
  float gridStep;
  std::int32_t gridCount, replaced, firstDivider, settleWord, command;
  float T[3], P[3], R[3];  // probe thresholds: general, at s = 0, at s = 1
  bool overloadSetsDown;
  float extreme;            // start of the record's largest and smallest reading
  float L[2];               // acceptance limit: general, at s = 1
};
const RecordBand kRecords[4] = {
    {1000000.0f / 1024, 1024, 537, 50, 65336, 99, {2.49f, 0.249f, 2.49f}, {0.8f, 0.15f, 0.8f}, {0.05f, 0.01f, 0.05f},
     true, 2.5f, {2.0f, 2.0f}},
    {100000.0f / 2048, 2048, 2001, 80, 65486, 99, {2.49f, 0.249f, 2.49f}, {1.6f, 0.15f, 1.6f}, {0.1f, 0.01f, 0.1f},
     true, 2.5f, {2.0f, 2.0f}},
    {10000.0f / 2048, 2048, 1003, 100, 65516, 99, {4.75f, 0.24f, 2.4f}, {1.6f, 0.4f, 1.6f}, {0.1f, 0.025f, 0.1f},
     true, 9.0f, {8.0f, 2.0f}},
    {5000.0f / 1024, 1024, -1, 0, 2, 100, {4.75f, 0.24f, 2.4f}, {1.6f, 0.4f, 1.6f}, {0.1f, 0.025f, 0.1f}, false, 9.0f,
     {8.0f, 2.0f}},
};

// The lock-in bands 4-10: averaging factor, wait before each read, probe variant and window factor.
struct LockBand {
  float averaging;
  std::uint32_t waitMs;
  bool variant1;
  float window;
};
const LockBand kLocks[7] = {{0.7f, 0, true, 0.8f},   {0.95f, 0, true, 0.8f},   {0.5f, 0, false, 0.8f},
                            {1, 100, false, 0.8f},    {1, 100, false, 0.8f},    {1, 100, false, 0.89f},
                            {1, 1000, false, 0.8f}};

// The threshold triples hold the general value first, so s = 0 reads entry 1, s = 1 reads entry 2
// and every other index reads entry 0.
float AtS(const float v[3], std::int32_t s) { return s == 0 ? v[1] : s == 1 ? v[2] : v[0]; }

// One single-frequency run from set-up to the end of the cell's use. Go walks the bands, Band the
// grid frequencies of one band, and Frequency probes, measures and stores one point. The magnitude
// of each stored point stays in estimate_ and picks the range of the next frequency, so the order
// from high to low frequency is part of the method.
class SingleFreqRun {
 public:
  SingleFreqRun(CRun& r, platform::DrawContext* dc) : r_(r), dc_(dc), rec_(r, dc) {}
  void Go();

 private:
  // kNext goes on to the next frequency or band; kEnd leaves both loops and takes the run to
  // EndOfRun, whether the range is finished, the arrays are full or a stop came.
  enum class Step { kNext, kEnd };
  bool BandRuns(int b) const;
  bool SineTable();
  void EstimateDuration();
  Step Band(int b);
  Step Frequency(int b, int i);
  // Waveform bands.
  bool RecordSetUp(int b, float f);
  bool RecordProbe(int b);
  // 1 accepted (I and E set), 0 rejected, -1 the run ends.
  int RecordMeasure(int b, bool acceptAll);
  bool ReadRecord(int b, std::int32_t n, bool potential, float g, float* vmax, float* vmin);
  // Lock-in bands.
  void LockSetUp(int b, float f);
  bool LockProbe(int b);
  int LockMeasure(int b, bool acceptAll);
  void Phasors(float g);
  void ApplySensitivity() { r_.SetImpedanceSensitivity(s_, r_.m_freq); }
  bool Stopped() const { return r_.Ended(); }

  CRun& r_;
  platform::DrawContext* dc_;
  RunRecorder rec_;
  RunTools tools_;
  float peak_ = 0;
  // s_ counts sensitivity indices from 0, while the user's m_impSensIndex counts from 1 and uses 0
  // or less for automatic. cap_ is an upper limit on s_ that applies only when positive, steps_
  // counts the range changes of the probes at one frequency, and k_ is the index of the next point
  // to store.
  std::int32_t s_ = 3, cap_ = 0, steps_ = 0, sMax_ = 5, k_ = 0;
  // down_ records that the range had to be lowered in this band: from then on a probe no longer
  // raises it. aliased_ tells FromPhasors that the sampled line appears with its phase order
  // reversed.
  bool down_ = false, aliased_ = false;
  // estimate_ is an impedance magnitude; zero or less means none is known, which makes an
  // automatic frequency probe first. g_ is the potential channel's gain, divided out of the
  // readings.
  float estimate_ = 0, g_ = 1;
  float ir_ = 0, ii_ = 0, er_ = 0, ei_ = 0;
  std::int32_t sumCount_ = 1;
};

bool SingleFreqRun::BandRuns(int b) const {
  const SfBand& band = kBands[b];
  // A band without points per decade is left out even when the frequency range covers it.
  if (r_.m_impPointsPerDecade[b] <= 0) return false;
  if (b == 0) return r_.m_highFreq > band.above;
  return r_.m_highFreq > band.above && r_.m_lowFreq < band.below;
}

bool SingleFreqRun::SineTable() {
  // Only the lock-in bands, below 100 Hz, use the table, so a run that stays above skips the
  // loading and counts as successful.
  if (!(r_.m_lowFreq < 100)) return true;
  r_.SetIBias(0);
  r_.SetAcAmplitudeRange(peak_);
  r_.SleepMs(3);
  // The 0.1 keeps truncation from losing a unit: a peak of 0.01 held as a float gives 299.99999,
  // which would become 299 instead of 300.
  r_.m_wAc3 = static_cast<std::int32_t>(static_cast<double>(peak_) * 30000 + 0.1);
  const std::int32_t result = r_.LoadSineTable(dc_, 4096, peak_, 0, 0);
  if (result == -2) r_.RaiseRunError(kRunErrorTableRefused);
  return result == 0;
}

void SingleFreqRun::EstimateDuration() {
  double T = 0;
  const bool fast = g_fastComSpeed == 1, slow = g_fastComSpeed == 0;
  static const double kSlow[6] = {8.75, 8.25, 8.583333, 9.333333, 2.1666667, 1.8333334};
  static const double kFast[6] = {3, 3, 3, 3.9166667, 2.5, 1.5};
  static const double kDecades[6][2] = {{100000, 1e30}, {10000, 100000}, {1000, 10000}, {100, 1000}, {10, 100}, {1, 10}};
  for (int b = 0; b < 6; ++b) {
    const bool takes = b == 0 ? r_.m_highFreq > kDecades[b][0]
                              : r_.m_highFreq > kDecades[b][0] && r_.m_lowFreq < kDecades[b][1];
    if (takes && (fast || slow))
      T += r_.m_impPointsPerDecade[b] * (fast ? kFast[b] : kSlow[b]) * r_.m_impCycles[b];
  }
  static const double kHigh[5] = {0.10001, 0.010001, 0.0010001, 0.00010001, 0.000010001};
  static const double kLow[5] = {0.9999, 0.09999, 0.009999, 0.0009999, 0.00009999};
  for (int b = 6; b <= 10; ++b) {
    if (!(r_.m_highFreq > kHigh[b - 6] && r_.m_lowFreq < kLow[b - 6])) continue;
    const int N = r_.m_impPointsPerDecade[b];
    for (int i = 0; i < N; ++i) {
      const float f = GridFrequency(b, i, N);
      // The small margins keep a grid frequency that equals Low or High Frequency from dropping
      // out through float rounding.
      if (r_.m_lowFreq * 0.9999 < f && f < r_.m_highFreq * 1.0001) T += (1 / f) * r_.m_impCycles[b] + 0.3;
    }
    if (b == 7) T += 100;
  }
  r_.m_expectedDuration = static_cast<float>(T);
}

void SingleFreqRun::Go() {
  CRun& r = r_;
  // Nothing has been sent to the instrument at this point, so a run that fails these checks
  // returns without EndOfRun. The later exits all go through it.
  if (!r.NeedsMet({{r.m_x && r.m_y, kRunErrorNoMemory}, {r.m_highFreq > 0 && r.m_lowFreq > 0, kRunErrorNoFrequency}}))
    return;
  BodeFrame(r, rec_);
  // The amplitude is taken as an rms value and turned into the peak of the sine: 0.005 V becomes
  // about 0.00707 V. SineTable and the amplitude ranges use it, so it must be set before them.
  peak_ = r.m_amplitude / 0.70710677f;
  if (r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  if (!SineTable()) return EndOfRun(r);
  r.m_iNN = 0;
  r.SetPotentials(r.m_eDacSaved, r.m_eBiasSaved);
  if (!DropsAndPrecondition(r, dc_)) return EndOfRun(r);
  // The first probe starts from this middle index and steps up or down from there.
  s_ = 3;
  r.SetImpedanceSensitivity(3, r.m_highFreq);
  if (!CellOnAndQuiet(r, dc_)) return EndOfRun(r);
  EstimateDuration();
  r.MarkRunStart();
  r.m_iBias = 0;
  r.SetIBias(0);
  for (int b = 0; b <= 10; ++b) {
    // This and the next two steps stand before the BandRuns test, so the settings change at the
    // band boundary even when that band itself is skipped. Band sets the converter ranges of bands
    // 0 and 1 to 0, 0.
    if (b == 2) r.SetAdcRanges(1, 1);
    // RecordSetUp puts 2 here for bands 0 to 2; from band 3 on the word must be 0 again.
    if (b == 3) r.m_wSine99[2] = 0;
    if (b == 4) {
      // The lock-in bands send no generator words: the generator's output off.
      r.m_wSine[4] = 0;
      r.SendCommand(wire::kSineSetup);
    }
    if (!BandRuns(b)) continue;
    if (Band(b) == Step::kEnd) break;
  }
  EndOfRun(r);
}

SingleFreqRun::Step SingleFreqRun::Band(int b) {
  CRun& r = r_;
  const SfBand& band = kBands[b];
  // The lower the frequency, the smaller the choice that turns compensation on: choice 4 covers
  // all bands, while choice 2 covers only bands 6 to 10, below 1 Hz.
  r.m_dcBiasOn = r.m_biasDc >= band.biasFrom ? 1 : 0;
  // Band 0 forces this mode to 1 and gives the previous value back after its last frequency, also
  // when the run ends inside the band.
  const std::int32_t keptHighFreqMode = r.m_wWeProtect;
  if (b == 0) {
    r.m_wWeProtect = 1;
    r.SendCommand(wire::kSetWeProtect);
  }
  sMax_ = band.highest;
  r.SetEAndSignalFilters(band.eFilter, band.signalFilter);
  if (b <= 1) r.SetAdcRanges(0, 0);
  if (b >= 4 && r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  const int N = r.m_impPointsPerDecade[b];
  const float decade = static_cast<float>(std::pow(10.0, 5 - b));
  // Below band 0 the start is held to the top of the decade, since High Frequency may lie far
  // above it.
  const float top = b == 0 ? r.m_highFreq : std::min(r.m_highFreq, 10 * decade);
  float best = 10 * decade;
  int i0 = 0;
  for (int i = 0; i < N; ++i) {
    const float d = std::fabs(top - GridFrequency(b, i, N));
    // The start is the grid point nearest to the top, so it may lie slightly above High Frequency.
    // On a tie the lower index stays.
    if (d < best) i0 = i, best = d;
  }
  // A limit found in one band does not bind the next one; estimate_ and s_ carry over on purpose
  // of the range choice.
  cap_ = 0, down_ = false;
  Step step = Step::kNext;
  for (int i = i0; i >= 0 && step == Step::kNext; --i) step = Frequency(b, i);
  if (b == 0) {
    // RecordSetUp raised the amplitude for each frequency of band 0; the following bands need the
    // plain peak again.
    r.SetAcAmplitudeRange(peak_);
    r.SleepMs(3);
    r.m_wWeProtect = keptHighFreqMode;
    r.SendCommand(wire::kSetWeProtect);
  }
  return step;
}

// Sets up the frequency, then repeats range choice, gain, bias compensation and measurement until
// a result is accepted. The phasors left in ir_, ii_, er_ and ei_ give the impedance, which is
// stored if the current was not zero.
SingleFreqRun::Step SingleFreqRun::Frequency(int b, int i) {
  CRun& r = r_;
  const int N = r.m_impPointsPerDecade[b];
  const float f = GridFrequency(b, i, N);
  const bool record = b <= 3;
  const std::int32_t fixed = r.m_impSensIndex[b];
  if (record) {
    if (!RecordSetUp(b, f)) return Step::kEnd;
    if (r.m_fftBin < 0) return Step::kNext;  // no line of the record holds it: not measured
  } else {
    LockSetUp(b, f);
  }
  bool rejected = false;
  for (int tries = 0;; ++tries) {
    // With automatic range only a missing estimate costs a probe; otherwise the magnitude of the
    // previous point serves. After a rejection the reduced estimate is used instead of a new
    // probe.
    if (fixed <= 0 && !rejected && !(estimate_ > 0)) {
      const bool ok = record ? RecordProbe(b) : LockProbe(b);
      if (!ok) return Step::kEnd;
    }
    // A fixed range is kept until a measurement is rejected; after that it is chosen from the
    // estimate like an automatic one.
    if (fixed <= 0 || rejected) {
      // For 1000 ohm in band 3 the index is 3 + 1.7 = 4.7, truncated to 4, and 3 when the
      // amplitude is above 0.15 V, before the limits apply.
      s_ = SensitivityFromEstimate(estimate_, kBands[b].estimateC, r.m_amplitude, sMax_, cap_, down_,
                                   r.m_impSensApplied);
      ApplySensitivity();
    }
    // Measurement preparation.
    if (record) {
      if (b == 0) r.SetFilters(6, 0, 0);
      else r.SetEAndSignalFilters(6, b == 3 ? 1 : 0);
    } else if (b <= 5) {
      r.SetEAndSignalFilters(kBands[b].eFilter, kBands[b].signalFilter);
    }
    // The gain is chosen after the range is applied, and the measurement divides the potential by
    // this same g_.
    g_ = r.SetAcSignalGain(r.m_initE, r.m_freq, 0);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    // An overload during compensation lowers the range even when the user fixed it, and the
    // compensation is repeated on the new range before anything is measured.
    if (r.m_dcBiasOverload) {
      s_ = std::max(s_ - 1, 0);  // never below the least sensitive range
      ApplySensitivity();
      down_ = true;
      r.CompensateDcBias();
    }
    // Every rejection lowers the range; at 0 (or after as many tries as ranges) it is taken.
    const int m = record ? RecordMeasure(b, tries > 13) : LockMeasure(b, tries > 13);
    if (m < 0) return Step::kEnd;
    if (m == 1) break;
    // A tenth of the estimate lowers its logarithm by one and so the index by one: 4.7 becomes
    // 3.7, index 3.
    estimate_ = estimate_ > 0 ? estimate_ / 10 : 0;
    cap_ = s_ - 1;
    rejected = true;
  }
  const Impedance z = FromPhasors(ir_, ii_, er_, ei_, record && aliased_);
  Impedance zc = z;
  if (z.ok && b == 0) {
    // The transfer of band 0 loses a little magnitude at the top of the band.
    static const float kAbove[8] = {900000, 800000, 700000, 600000, 500000, 400000, 300000, 200000};
    static const float kC[8] = {0.045f, 0.038f, 0.028f, 0.021f, 0.006f, 0.004f, 0.002f, 0.001f};
    float c0 = 0;
    // The thresholds descend, so the first one exceeded decides: 650000 Hz takes 0.021.
    for (int j = 0; j < 8; ++j)
      if (r.m_freq > kAbove[j]) {
        c0 = kC[j];
        break;
      }
    // The current divided by the scale is the channel's voltage again, so q is that voltage per
    // volt of potential. The correction grows linearly up to q = 10: at 650000 Hz and q = 5 it is
    // 0.0105, and from 10 on the full 0.021.
    const float q = (std::sqrt(ir_ * ir_ + ii_ * ii_) / r.m_sensScale) / std::sqrt(er_ * er_ + ei_ * ei_);
    const float c = q <= 10 ? c0 * q / 10 : c0;
    const float mag = z.mag * (1 + c);
    // Only the magnitude is corrected; both parts are rebuilt with the measured phase.
    zc.re = mag * std::cos(z.phase / 180 * kPi), zc.im = mag * std::sin(z.phase / 180 * kPi);
    zc.mag = std::sqrt(zc.re * zc.re + zc.im * zc.im);
  }
  const std::int32_t k = k_;
  // Z' and Z'' share the y array, half each, so a run can hold only m_maxPoints / 2 points.
  if (zc.ok && k < r.m_maxPoints / 2) {
    estimate_ = zc.mag;
    const Stored st = StorePoint(r, rec_, tools_, k, r.m_freq, zc);
    const SfBand& band = kBands[b];
    // The doubled percent signs survive this first formatting, so the result is itself a format
    // for Status. Band 0 with automatic range gives "Freq=%.1fHz  Z=%.3e  Phase=%.1f
    // AutoSens=%4.0e" and four blanks.
    const std::string fmt = platform::Format("Freq=%%.%dfHz  Z=%%.3e  Phase=%%.1f  %sSens=%%4.0e", band.decimals,
                                             r.m_impSensIndex[b] > 0 ? "Manu" : "Auto") +
                            std::string(r.m_impSensIndex[b] > 0 ? band.blanksManual : band.blanksAuto, ' ');
    Status(r, rec_, dc_, fmt.c_str(), r.m_x[k], st.mag, st.phase, r.m_sensScale);
    rec_.Impedance(r.m_x[k], st.zr, st.zi);
    k_ = k + 1;
    r.m_iNN = k_;
  }
  // A point where no current answered the excitation has no impedance: it is neither
  // stored nor drawn, and the estimate stays as it was.
  if (k_ >= r.m_maxPoints / 2) return Step::kEnd;
  if (!record) {
    if (r.m_freq < r.m_lowFreq) return Step::kEnd;  // the first frequency below the range is the last
    if (r.CheckStop(dc_)) return Step::kEnd;
    rec_.EndPoint();
    // The largest channel reading times the scale is the largest current of this point, which is
    // what the abort level is compared with.
    if (r.CheckAbortLevel(r.m_lockInMax1 * r.m_sensScale)) return Step::kEnd;
  }
  return Step::kNext;
}

// ---------------------------------------------------------------- record bands

bool SingleFreqRun::RecordSetUp(int b, float f) {
  CRun& r = r_;
  const RecordBand& band = kRecords[b];
  // Two outcomes must be kept apart: a return of false ends the whole run, while true with the bin
  // still negative only skips this frequency.
  r.m_fftBin = -1;
  if (b <= 2) {
    float best = 10 * static_cast<float>(std::pow(10.0, 5 - b));
    std::int32_t at = 0;
    for (std::int32_t k = 0; k < band.gridCount; ++k) {
      const float d = std::fabs(f - static_cast<float>(k) * band.gridStep);
      if (d < best) at = k, best = d;
    }
    if (at == band.replaced) ++at;
    r.m_freq = static_cast<float>(at) * band.gridStep;
    // The one percent margin allows for the rounding to the grid: with Low Frequency 100000, the
    // 99609.375 Hz line is still measured.
    if (r.m_freq < r.m_lowFreq * 0.99f) return false;
    if (b == 0) {
      static const float kAbove[9] = {100000, 200000, 300000, 400000, 500000, 600000, 700000, 800000, 900000};
      static const float kA[9] = {1.04f, 1.11f, 1.19f, 1.25f, 1.39f, 1.52f, 1.61f, 1.79f, 1.92f};
      float a = 1.0f;
      // These thresholds ascend, so the last one exceeded wins: 650000 Hz raises the amplitude by
      // 1.52, and a line at or below 100000 Hz keeps 1.
      for (int j = 0; j < 9; ++j)
        if (r.m_freq > kAbove[j]) a = kA[j];
      r.SetAcAmplitudeRange(peak_ * a);
      r.SleepMs(3);
    }
    steps_ = 0;
    if (r.m_impSensIndex[b] > 0) s_ = r.m_impSensIndex[b] - 1, ApplySensitivity();
    r.m_wPointsTotal = 2048;
    // m_freq takes the frequency the generator set-up returns; the clock divider and the spectral
    // line below are computed from it and must follow.
    r.m_freq = r.SetSineGenerator();
    r.FindBestClockDivider(r.m_freq, band.firstDivider);
    if (!(r.m_bestClockDivider > 0)) return false;
    // The sample clock is 50 MHz over the divider: a divider of 50 samples every microsecond.
    r.m_si = 1.0f / (50000000.0f / r.m_bestClockDivider);
    r.m_wSine99[2] = 2;
    r.m_wStartTail[1] = static_cast<std::int32_t>(r.m_bestClockDivider + 0.1f);
    r.SetSampleTimer(r.m_si);
    r.m_wCmd53 = band.settleWord;
    // A line above half the sample rate folds back: sampled at 1 MHz, 900 kHz appears at 100 kHz
    // with its phase reversed, which aliased_ passes on.
    const ac::Line line = ac::SpectralLine(r.m_freq, r.m_si, 2048);
    r.m_fftBin = line.index;
    aliased_ = line.aliased;
    return true;
  }
  r.m_wPointsTotal = 1024;
  r.m_si = 0.0002f;
  r.SetSampleTimer(r.m_si);
  r.SetAveragingCount(r.m_si - 0.000004f);
  r.m_wCmd53 = 2;
  const float fs = 1.0f / r.m_si;
  float best = fs;
  std::int32_t at = 0;
  for (std::int32_t k = 0; k < 1024; ++k) {
    const float d = std::fabs(f - static_cast<float>(k) * fs / 1024);
    if (d < best) at = k, best = d;
  }
  r.m_freq = static_cast<float>(at) * fs / 1024;
  // The line needs a neighbour on both sides within the record; at either edge the frequency is
  // skipped.
  r.m_fftBin = at >= 1 && at + 1 < 1024 ? at : -1;
  aliased_ = false;
  if (r.m_freq < r.m_lowFreq * 0.99f) return false;
  steps_ = 0;
  if (r.m_impSensIndex[b] > 0) s_ = r.m_impSensIndex[b] - 1, ApplySensitivity();
  r.SetSineGenerator();
  return true;
}

// Bands 0 to 2 deliver one quantity per call, the current first and the potential in a second
// call. Band 3 delivers both as alternating readings in one call. Only current samples widen vmax
// and vmin, which RecordMeasure tests for overload. False ends the run.
bool SingleFreqRun::ReadRecord(int b, std::int32_t n, bool potential, float g, float* vmax, float* vmin) {
  CRun& r = r_;
  // Each sample is the sum of `count` converter readings: a sum the converter cannot give is
  // garbled, and so is a sample far outside the record's envelope.
  const double count = std::max(1, r.m_wSineCycles);
  for (std::int32_t j = 0; j < n; ++j) {
    if (b == 3) {
      const float c1 = r.ReadValueWait3(dc_);
      if (Stopped()) return false;
      const float c2 = r.ReadValueWait3(dc_);
      if (Stopped()) return false;
      const float u1 = Volts1(r, r.MeanReading(c1, count));
      const float m2 = r.MeanReading(c2, count);
      if (Stopped()) return false;
      *vmax = std::max(*vmax, u1), *vmin = std::min(*vmin, u1);
      r.m_work[0][j] = -u1 * r.m_sensScale, r.m_work[1][j] = 0;
      // The potential waits in the third work array, because the transform of the current uses the
      // first two.
      r.m_work[2][j] = Volts2(r, m2) / g;
      continue;
    }
    const float c = r.MeanReading(r.ReadValueWait3(dc_), count);
    if (Stopped()) return false;
    if (potential) {
      r.m_work[0][j] = Volts2(r, c) / g, r.m_work[1][j] = 0;
    } else {
      const float u1 = Volts1(r, c);
      *vmax = std::max(*vmax, u1), *vmin = std::min(*vmin, u1);
      r.m_work[0][j] = -u1 * r.m_sensScale, r.m_work[1][j] = 0;
    }
  }
  if (b == 3 && !r.RecordWithinEnvelope(r.m_work[2], n, (Volts2(r, 1) - Volts2(r, 0)) / g)) return false;
  // The difference of two neighbouring codes cancels the calibration offset and leaves the size of
  // one code in the record's own units.
  const float perCode = potential ? (Volts2(r, 1) - Volts2(r, 0)) / g : (Volts1(r, 1) - Volts1(r, 0)) * r.m_sensScale;
  return r.RecordWithinEnvelope(r.m_work[0], n, perCode);
}

int SingleFreqRun::RecordMeasure(int b, bool acceptAll) {
  CRun& r = r_;
  const RecordBand& band = kRecords[b];
  const float A = r.m_impCycles[b];
  // The number of records summed, rounded and limited. With 0.5 set, bands 0 to 2 sum 32; band 3,
  // whose record lasts 0.2048 s, sums 2.
  const double sums = b <= 2 ? std::min(std::trunc(A * 64.0 + 0.5), 63.0) : std::min(std::trunc(A / (1024 * 0.0002) + 0.5), 255.0);
  r.m_wSineCycles = static_cast<std::int32_t>(std::max(1.0, sums));  // at least one record
  r.m_wDataMode = 1;
  const std::int32_t n = r.m_wPointsTotal;
  Silence silence(r, n * r.m_si * r.m_wSineCycles);
  r.SendCommand(static_cast<std::uint32_t>(band.command));
  if (r.m_linkOk != 1) return -1;
  // The extremes start at the opposite ends, so the readings themselves pull them into place.
  float vmax = -band.extreme, vmin = band.extreme;
  if (!ReadRecord(b, n, false, g_, &vmax, &vmin)) return -1;
  const float L = s_ == 1 ? band.L[1] : band.L[0];
  if (!acceptAll && !(s_ < 1 || (vmax <= L && vmin >= -L))) {
    // In these bands the potential record still follows the rejected current record. It must be
    // read and dropped, or the next exchange would take its values for replies; band 3 has already
    // read both.
    if (b <= 2) {
      for (std::int32_t j = 0; j < n; ++j) {
        r.ReadValueWait3(dc_);
        if (Stopped()) return -1;
      }
    }
    return 0;
  }
  tools_.Fft(r, n);
  r.m_binReal = r.m_binImag = 0;
  r.PickMaxMagnitudeOf3(n);
  ir_ = r.m_binReal, ii_ = r.m_binImag;
  if (b <= 2) {
    if (!ReadRecord(b, n, true, g_, &vmax, &vmin)) return -1;
  } else {
    for (std::int32_t j = 0; j < n; ++j) r.m_work[0][j] = r.m_work[2][j], r.m_work[1][j] = 0;
  }
  tools_.Fft(r, n);
  r.m_binReal = r.m_binImag = 0;
  r.PickMaxMagnitudeOf3(n);
  er_ = r.m_binReal, ei_ = r.m_binImag;
  return 1;
}

// Steps the range until the current signal is large enough without overloading, then takes one
// full record for the estimate. The loop count bounds the exchanges.
bool SingleFreqRun::RecordProbe(int b) {
  CRun& r = r_;
  const RecordBand& band = kRecords[b];
  for (int guard = 0; guard < 64; ++guard) {
    ApplySensitivity();
    g_ = r.SetAcSignalGain(r.m_initE, r.m_freq, 0);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    // With mode 0 the reply is three values, the largest, the smallest and the sum, instead of the
    // full record that RecordMeasure asks for with mode 1.
    r.m_wDataMode = 0;
    if (b <= 2) r.m_wSineCycles = 2;
    r.SendCommand(static_cast<std::uint32_t>(band.command));
    if (r.m_linkOk != 1) return false;
    const float hi = r.ReadValueWait2(dc_);
    const float lo = Stopped() ? 0 : r.ReadValueWait2(dc_);
    // The record's extremes and the sum of its readings: a mean outside them is garbled.
    const float mean = Stopped() ? 0 : r.MeanReading(r.ReadValueWait4(dc_), std::max(1, r.m_wPointsTotal));
    if (Stopped() || !r.MeansWithinExtremes(&mean, 1, hi, lo)) return false;
    const float vmax = Volts1(r, hi), vmin = Volts1(r, lo);
    // T limits each extreme, P the peak-to-peak swing, and below R the range may go up. In band 2
    // at index 3 a swing of 2 V exceeds 1.6 and steps down, 0.5 V stops the search, and 0.05 V is
    // under 0.1 and steps up.
    const float T = AtS(band.T, s_), P = AtS(band.P, s_), R = AtS(band.R, s_);
    if (vmax > T || vmin < -T) {
      if (s_ == 0) break;
      --s_, ++steps_;
      if (band.overloadSetsDown) down_ = true;
      continue;
    }
    if (vmax - vmin > P) {
      if (s_ == 0) break;
      --s_, down_ = true, ++steps_;
      continue;
    }
    // Once the range was lowered it is not raised again, which keeps the search from swinging
    // between two neighbouring ranges.
    if (vmax - vmin > R || down_ || steps_ >= 6 || s_ >= sMax_) break;
    ++s_, ++steps_;
  }
  // One record exchange gives the estimate.
  if (RecordMeasure(b, true) < 0) return false;
  const Impedance z = FromPhasors(ir_, ii_, er_, ei_, aliased_);
  // Zero leaves no estimate, so the next automatic frequency probes again unless a stored point
  // has set one by then.
  estimate_ = z.ok ? z.mag : 0;
  return true;
}

// ---------------------------------------------------------------- lock-in bands

void SingleFreqRun::LockSetUp(int b, float f) {
  CRun& r = r_;
  const LockBand& band = kLocks[b - 4];
  r.m_freq = f;
  const std::int32_t h = r.m_maxPoints / 2;
  if (k_ < h) r.m_x[k_] = f;
  // One period is always 4096 samples, matching the sine table: at 10 Hz that is a sample about
  // every 24.4 microseconds.
  r.m_si = 1.0f / static_cast<float>(4096.0f * f);
  r.SetSampleTimer(r.m_si);
  r.SetAveragingCount(r.m_si * band.averaging);
  if (b == 4) r.m_avgCount = 1, r.m_avgShift = 0;
  r.m_wPointsTotal = 4096;
  r.m_wStartA = 1024;
  const float A = r.m_impCycles[b];
  // In bands 4 and 5 the cycles setting acts as a time in seconds: 50 Hz with 1 gives 50 periods.
  // From band 6 on it is the number of periods itself, and the 0.1 guards the truncation.
  const double periods = b <= 5 ? std::trunc(static_cast<double>(f) * A) : std::trunc(A + 0.1);
  // A measurement sums at least one whole period.
  sumCount_ = static_cast<std::int32_t>(std::clamp(periods, 1.0, 65535.0));
  r.m_wSineCycles = sumCount_;
  steps_ = 0;
  if (r.m_impSensIndex[b] > 0) s_ = r.m_impSensIndex[b] - 1, ApplySensitivity();
}

void SingleFreqRun::Phasors(float g) {
  // The current's sign is inverted here just as ReadRecord does, so both kinds of band give the
  // same phase convention.
  ir_ = -r_.m_lockInReal1 * r_.m_sensScale, ii_ = -r_.m_lockInImag1 * r_.m_sensScale;
  er_ = r_.m_lockInReal2 / g, ei_ = r_.m_lockInImag2 / g;
}

// Unlike the record probe, each pass already returns the lock-in sums, so the phasors of the last
// pass give the estimate and no extra measurement follows.
bool SingleFreqRun::LockProbe(int b) {
  CRun& r = r_;
  const LockBand& band = kLocks[b - 4];
  Silence silence(r, sumCount_ / r.m_freq + band.waitMs / 1000.0);
  for (int guard = 0; guard < 64; ++guard) {
    ApplySensitivity();
    g_ = r.SetAcSignalGain(r.m_initE, r.m_freq, 0);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    if (band.waitMs && !Wait(r, band.waitMs)) return false;
    r.ReadLockInSums(dc_, wire::kStartLockIn, static_cast<float>(sumCount_));
    if (Stopped()) return false;
    Phasors(g_);
    const float mx = r.m_lockInMax1, mn = r.m_lockInMin1, p = mx - mn;
    const float T = s_ == 0 ? 0.24f : s_ == 1 ? 2.4f : 4.75f;
    if (mx > T || mn < -T) {
      if (s_ == 0) break;
      --s_, ++steps_;
      if (b == 6) down_ = true;
      continue;
    }
    // Bands 4 and 5 also step down on too large a swing; the slower bands instead stop as soon as
    // an extreme passes a twelfth of the overload limit, 0.396 V of 4.75 V.
    if (band.variant1) {
      const float P = s_ == 0 ? 0.4f : 1.6f;
      if (p > P) {
        if (s_ == 0) break;
        --s_, down_ = true, ++steps_;
        continue;
      }
    } else if (mx > T / 12 || mn < -T / 12) {
      break;
    }
    const float Q = band.variant1 ? (s_ == 0 ? 0.032f : 0.125f) : (s_ == 0 ? 0.032f : s_ == 1 ? 0.32f : 0.625f);
    if (band.window * Q < p && p < Q) break;
    const float R = band.variant1 ? (s_ == 0 ? 0.025f : 0.1f) : (s_ == 0 ? 0.025f : s_ == 1 ? 0.25f : 0.5f);
    if (p > R || down_ || steps_ >= 6 || s_ >= sMax_) break;
    ++s_, ++steps_;
  }
  const Impedance z = FromPhasors(ir_, ii_, er_, ei_, false);
  estimate_ = z.ok ? z.mag : 0;
  return true;
}

int SingleFreqRun::LockMeasure(int b, bool acceptAll) {
  CRun& r = r_;
  const LockBand& band = kLocks[b - 4];
  Silence silence(r, sumCount_ / r.m_freq + band.waitMs / 1000.0);
  if (band.waitMs && !Wait(r, band.waitMs)) return -1;
  r.ReadLockInSums(dc_, wire::kStartLockIn, static_cast<float>(sumCount_));
  if (Stopped()) return -1;
  Phasors(g_);
  // On the lowest range, or when acceptAll is set, the result is taken whatever its extremes,
  // since Frequency has no lower range to try.
  return acceptAll || s_ < 1 || (r.m_lockInMax1 <= 9.5f && r.m_lockInMin1 >= -9.5f) ? 1 : 0;
}

}  // namespace

// The run object lives for this call only, so the estimate, the range and the point count start
// fresh in each run.
void RunImpedanceSingleFreq(CRun& r, platform::DrawContext* dc) {
  SingleFreqRun run(r, dc);
  run.Go();
}

void RunImpedance(CRun& r, platform::DrawContext* dc) {
  switch (r.m_impMode) {
    case kImpModeFt: RunImpedanceFt(r, dc); break;
    case kImpModeSingleFreq: RunImpedanceSingleFreq(r, dc); break;
    case kImpModeGalvanostatic: RunImpedanceGalvanostatic(r, dc); break;
    default: r.RaiseRunError(kRunErrorNoLoop); break;  // no loop measures in another mode
  }
}

}  // namespace imp
