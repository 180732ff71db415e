// Impedance - time and impedance - potential: one impedance point after another at
// one frequency and amplitude, at a fixed potential against time (17) or stepping the
// potential from Init E to Final E (28). Above 100 Hz each point is a transfer of
// the current and potential records and their transforms; below, the lock-in sums.
#include <algorithm>
#include <cmath>

#include "base/plotkind.h"
#include "base/techname.h"
#include "impedance/imp_internal.h"
#include "instrument/acsignal.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace imp {
namespace {

// The order from high to low frequency carries meaning: the code compares bands with <= and >=,
// indexes the per-band tables by them and offsets kLockFilter from kE. kA to kD take records, kE
// and below the lock-in sums, so a new band must be placed in order and given its table entries.
enum Band { kA, kB, kC, kD, kE, kF1, kF2, kF3, kF4, kF5, kF6 };

// Band of a frequency (single-precision value against the double limits).
Band BandOf(float f) {
  // The limits lie a little above the round values, so a decade itself falls in the lower band:
  // 1000 Hz is kD and 100 Hz is kE. Table() repeats the 100.01 limit, so the sine table is loaded
  // just for the lock-in bands.
  if (f > 100000.0078125) return kA;  // the single-precision value of 100000.01
  if (f > 10000.01) return kB;
  if (f > 1000.01) return kC;
  if (f > 100.01) return kD;
  if (f > 10.01) return kE;
  if (f > 1.001) return kF1;
  if (f > 0.1001) return kF2;
  if (f > 0.01001) return kF3;
  if (f > 0.001001) return kF4;
  if (f > 0.0001001) return kF5;
  return kF6;  // the lowest frequencies are measured as its own
}

// Indexed by band: kHighest is the most sensitive range index that automatic ranging may reach,
// kBiasFrom the least m_biasDc that turns the DC bias on, which falls from 4 to 1 as the frequency
// does.
constexpr std::int32_t kHighest[11] = {5, 6, 7, 7, 8, 9, 10, 11, 12, 12, 12};
constexpr std::int32_t kBiasFrom[11] = {4, 4, 4, 4, 3, 3, 2, 2, 1, 1, 1};
constexpr std::int32_t kLockFilter[7] = {2, 4, 5, 6, 7, 8, 8};

// Search limits of the record bands: general, at r = 0, at r = 1.
struct Limits {
  float L1[3], L2[3], L3[3];
};
const Limits kLimits[4] = {
    {{2.49f, 0.249f, 2.49f}, {1.2f, 0.12f, 1.2f}, {0.1f, 0.01f, 0.1f}},
    {{1.25f, 0.1245f, 1.25f}, {1.5f, 0.15f, 1.5f}, {0.1f, 0.01f, 0.1f}},
    {{4.0f, 0.249f, 2.49f}, {8.0f, 0.4f, 4.0f}, {0.5f, 0.025f, 0.25f}},
    {{4.0f, 0.0249f, 0.249f}, {8.0f, 0.4f, 4.0f}, {0.5f, 0.025f, 0.25f}},
};
// The three values are not in index order: range 0 reads the second, range 1 the third, and every
// later range the first.
float At(const float v[3], std::int32_t r) { return r == 0 ? v[1] : r == 1 ? v[2] : v[0]; }

// One run from set-up to end. Each pass measures one point into ir_, ii_, er_ and ei_; Store()
// turns them into an impedance and leaves its size in mag_; Pace() waits or moves E_; the next
// range is chosen from mag_. A mag_ of 0 means no valid point yet, which is what sends automatic
// ranging through a search.
class TrendRun {
 public:
  TrendRun(CRun& r, platform::DrawContext* dc) : r_(r), dc_(dc), rec_(r, dc) {}
  void Go();

 private:
  void Frame(float interval);
  bool Table();
  void RecordSetUp();
  // 1 measured, -1 the run ends.
  int RecordPoint();
  bool RecordSearch();
  bool ReadRecords(std::int32_t n, float g);
  void RecordRange();
  int LockPoint();
  bool LockSearch();
  void LockRange(float c);
  bool Store();
  bool Pace();
  bool Stopped() const { return r_.Ended(); }
  float C1() const { return r_.m_impSensIndex[1]; }

  CRun& r_;
  platform::DrawContext* dc_;
  RunRecorder rec_;
  RunTools tools_;
  Band band_ = kA;
  bool fixed_ = false, aliased_ = false, wentDown_ = false;
  std::int32_t s_ = 4, attempts_ = 0, cap_ = 0, k_ = 0;
  float peak_ = 0, g_ = 1, E_ = 0, interval_ = 1, mag_ = 0, maxPotential_ = -2.5f;
  float ir_ = 0, ii_ = 0, er_ = 0, ei_ = 0;
  std::int32_t sumCount_ = 1;
};

void TrendRun::Frame(float interval) {
  CRun& r = r_;
  const bool time = r.m_technique == kTechImpt;
  // The time axis opens on the whole run when it spans up to 50 intervals, or when points follow
  // without a pause, and otherwise on the first 50: a 1000 s run at 2 s shows 100 s.
  float x0 = 0, x1 = r.m_runTime <= 50 * interval || !(interval > 0) ? r.m_runTime : 50 * interval;
  if (!time) x0 = std::min(r.m_lowE, r.m_highE), x1 = std::max(r.m_lowE, r.m_highE);
  if (!(x1 > x0)) x1 = x0 + 1;
  rec_.ImpedanceFrame(x0, x1, plotkind::kIqLogZ);  // then kIqPhase on the right
}

bool TrendRun::Table() {
  CRun& r = r_;
  if (!(r.m_freq < 100.01)) return true;
  r.SetAcAmplitudeRange(peak_);
  r.SleepMs(3);
  // The 0.1 is added before the cut to an integer, so a product just under a whole number does not
  // lose a count. An amplitude of 0.01 has a peak of 0.01414 and gives 424.
  r.m_wAc3 = static_cast<std::int32_t>(static_cast<double>(peak_) * 30000 + 0.1);
  const std::int32_t result = r.LoadSineTable(dc_, 4096, peak_, 0, 0);
  if (result == -2) r.RaiseRunError(kRunErrorTableRefused);
  return result == 0;
}

void TrendRun::Go() {
  CRun& r = r_;
  if (!r.NeedsMet({{r.m_x && r.m_y, kRunErrorNoMemory}, {r.m_freq > 0, kRunErrorNoFrequency}})) return;
  const bool time = r.m_technique == kTechImpt;
  const std::int32_t half = r.m_maxPoints / 2;
  interval_ = 1;
  if (time) {
    // A whole number of seconds when the run would not fit the arrays (0: as fast as it goes).
    interval_ = r.m_sampleInterval > 0 ? r.m_sampleInterval : 0;
    if (interval_ > 0 && r.m_runTime / interval_ > half - 1) interval_ = std::trunc(r.m_runTime / half + 0.499f);
  }
  r.m_si = time ? interval_ : 1;
  Frame(interval_);
  peak_ = r.m_amplitude / 0.7071067690849304f;
  if (r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  const bool tableOk = Table();
  struct End {  // every end: the layout, bias and cell, the high-frequency mode off
    CRun& r;
    ~End() {
      EndOfRun(r);
      r.m_wWeProtect = 0;
      r.SendCommand(wire::kSetWeProtect);
    }
  } end{r};
  // Tested only here, after the guard exists, so that a refused table also ends through EndOfRun()
  // and switches the high-frequency mode off.
  if (!tableOk) return;
  k_ = 0, r.m_iNN = 0;
  r.SetPotentials(0, r.m_initE);
  if (!DropsAndPrecondition(r, dc_)) return;
  r.SetImpedanceSensitivity(4, r.m_freq);
  if (!CellOnAndQuiet(r, dc_)) return;
  r.m_expectedDuration = time ? r.m_runTime : r.m_expectedDuration;
  r.MarkRunStart();
  E_ = r.m_initE;
  // A positive entry is the range asked for plus one, so 5 means index 4; otherwise ranging is
  // automatic and its search begins at index 4.
  fixed_ = C1() > 0;
  s_ = fixed_ ? r.m_impSensIndex[1] - 1 : 4;
  r.SetImpedanceSensitivity(s_, r.m_freq);
  g_ = r.SetAcSignalGain(E_, r.m_freq, 0);
  r.m_iBias = 0;
  r.SetIBias(0);
  band_ = BandOf(r.m_freq);
  // The settings made between the band tests, as far as the run's band goes.
  if (band_ >= kC) r.SetAdcRanges(1, 1);
  if (band_ >= kD) r.m_wSine99[2] = 0;
  if (band_ >= kE) r.SetAdcRanges(1, 1);
  r.m_dcBiasOn = r.m_biasDc >= kBiasFrom[band_] ? 1 : 0;
  if (band_ <= kD) {
    RecordSetUp();
    g_ = r.SetAcSignalGain(r.m_initE, r.m_freq, 0);
    attempts_ = 0, wentDown_ = false;
    if (fixed_ && r.m_dcBiasOn) r.CompensateDcBias();
    for (;;) {
      // The search is repeated before each point until one yields an impedance; from then on
      // RecordRange() takes the range straight from mag_.
      if (!fixed_ && !(mag_ > 0) && !RecordSearch()) return;
      // The order matters: Store() needs the phasors of this point and the potential it was taken
      // at. Pace() then moves E_, so that RecordRange() prepares the next point at its new
      // potential.
      if (RecordPoint() < 0 || !Store() || !Pace()) return;
      RecordRange();
    }
  }
  if (band_ == kE) r.SetEAndSignalFilters(2, 2);
  else r.SetEAndSignalFilters(kLockFilter[band_ - kE], kLockFilter[band_ - kE]);
  if (r.m_stabilizerOn) r.SendCommand(wire::kStabilizerOn);
  cap_ = 0;
  for (;;) {
    // Against time, an overload keeps its cap for the rest of the run; when the potential steps,
    // each new potential may try the higher ranges again.
    if (!time) cap_ = 0;
    if (LockPoint() < 0 || !Store() || !Pace()) return;
  }
}

// ---------------------------------------------------------------- record bands

void TrendRun::RecordSetUp() {
  CRun& r = r_;
  if (band_ == kA) {
    r.m_wWeProtect = 1;
    r.SendCommand(wire::kSetWeProtect);
  }
  if (band_ <= kB) r.SetAdcRanges(0, 0);
  if (band_ <= kC) {
    static const std::int32_t kDivider[3] = {50, 80, 100}, kSettle[3] = {65336, 65486, 65516};
    r.m_wPointsTotal = 2048;
    const float fg = r.SetSineGenerator();
    r.FindBestClockDivider(fg, kDivider[band_]);
    r.m_si = 1.0f / (50000000.0f / std::max(r.m_bestClockDivider, 1.0f));
    r.m_wSine99[2] = 2;
    r.m_wStartTail[1] = static_cast<std::int32_t>(r.m_bestClockDivider + 0.1f);
    r.SetSampleTimer(r.m_si);
    r.m_wCmd53 = kSettle[band_];
    const ac::Line line = ac::SpectralLine(r.m_freq, r.m_si, 2048);
    r.m_fftBin = line.index;
    aliased_ = line.aliased;
    return;
  }
  r.m_wPointsTotal = 1024;
  r.m_si = 0.0002f;
  r.SetSampleTimer(r.m_si);
  r.SetAveragingCount(r.m_si - 0.000004f);
  r.m_wCmd53 = 2;
  const float fs = 1.0f / r.m_si;
  std::int32_t j = 0;
  float best = 1e30f;
  for (std::int32_t b = 0; b < 1024; ++b) {
    const float d = std::fabs(static_cast<float>(b) * fs / 1024 - r.m_freq);
    if (d < best) best = d, j = b;
  }
  // The generator runs at the line's own frequency; everything else keeps the one asked.
  const float asked = r.m_freq;
  r.m_freq = static_cast<float>(j) * fs / 1024;
  r.SetSineGenerator();
  r.m_freq = asked;
  // The largest of the line and its two neighbours is picked later, so a line at either edge
  // counts as none, and RecordPoint() then ends the run.
  r.m_fftBin = j >= 1 && j + 1 < 1024 ? j : -1;
  aliased_ = false;
}

bool TrendRun::ReadRecords(std::int32_t n, float g) {
  CRun& r = r_;
  // Each sample is the sum of `count` converter readings: a sum the converter cannot give is
  // garbled, and so is a sample far outside its record's envelope.
  const double count = std::max(1, r.m_wSineCycles);
  maxPotential_ = -2.5f;
  auto current = [&](float c) { return -Volts1(r, r.MeanReading(c, count)) * r.m_sensScale; };
  auto potential = [&](float c) {
    const float v = Volts2(r, r.MeanReading(c, count));
    maxPotential_ = std::max(maxPotential_, v);
    return v / g;
  };
  const float currentPerCode = (Volts1(r, 1) - Volts1(r, 0)) * r.m_sensScale;
  const float potentialPerCode = (Volts2(r, 1) - Volts2(r, 0)) / g;
  for (std::int32_t j = 0; j < n; ++j) {
    const float c = r.ReadValueWait3(dc_);
    if (Stopped()) return false;
    r.m_work[0][j] = current(c), r.m_work[1][j] = 0;
    // In kD the readings come in pairs, current then potential, so the potential has to be parked
    // in m_work[2] until the current's transform is done with rows 0 and 1. In the higher bands
    // the whole current record comes first, and the potential is read after that transform.
    if (band_ == kD) {
      const float c2 = r.ReadValueWait3(dc_);
      if (Stopped()) return false;
      r.m_work[2][j] = potential(c2);
    }
    if (Stopped()) return false;
  }
  if (!r.RecordWithinEnvelope(r.m_work[0], n, currentPerCode)) return false;
  if (band_ == kD && !r.RecordWithinEnvelope(r.m_work[2], n, potentialPerCode)) return false;
  tools_.Fft(r, n);
  r.PickMaxMagnitudeOf3(n);
  // Copied at once, because the potential's transform below reuses m_binReal and m_binImag.
  ir_ = r.m_binReal, ii_ = r.m_binImag;
  for (std::int32_t j = 0; j < n; ++j) {
    if (band_ == kD) {
      r.m_work[0][j] = r.m_work[2][j];
    } else {
      const float c = r.ReadValueWait3(dc_);
      if (Stopped()) return false;
      r.m_work[0][j] = potential(c);
      if (Stopped()) return false;
    }
    r.m_work[1][j] = 0;
  }
  if (band_ != kD && !r.RecordWithinEnvelope(r.m_work[0], n, potentialPerCode)) return false;
  tools_.Fft(r, n);
  r.PickMaxMagnitudeOf3(n);
  er_ = r.m_binReal, ei_ = r.m_binImag;
  return true;
}

int TrendRun::RecordPoint() {
  CRun& r = r_;
  if (r.m_fftBin < 0) return -1;  // no line of the record holds the frequency
  const std::int32_t range = r.m_wSens;
  if (band_ == kB) r.SetFilters(6, ac::RcFilterCodeForRange(-3, range), 0);
  else if (band_ == kC) r.SetFilters(6, ac::RcFilterCodeForRange(-1, range), 0);
  else if (band_ == kD) r.SetFilters(6, ac::RcFilterCodeForRange(1, range), 2);
  r.m_wDataMode = 1;
  // The number of readings summed into one sample, by which ReadRecords() divides again. In kD
  // m_si is 0.0002, so 0.5001 is cut to 0 and the clamp makes it 1.
  r.m_wSineCycles = band_ <= kC ? 63 : std::clamp(static_cast<std::int32_t>(r.m_si / 2 + 0.5f), 1, 255);
  g_ = r.SetAcSignalGain(E_, r.m_freq, 0);
  const std::int32_t n = r.m_wPointsTotal;
  Silence silence(r, n * r.m_si * r.m_wSineCycles);
  r.SendCommand(band_ <= kC ? wire::kStartSineRecord : wire::kStartImpedancePair);
  if (r.m_linkOk != 1) return -1;
  if (!ReadRecords(n, g_)) return -1;
  return 1;
}

// Finds a range by short trial measurements, moving s_ one step at a time. It returns false only
// when the link fails, the run is stopped or the mean contradicts the extremes; running out of
// ranges or tries still returns true.
bool TrendRun::RecordSearch() {
  CRun& r = r_;
  const Limits& lim = kLimits[band_];
  const std::int32_t floor = band_ <= kB ? 0 : 1;
  for (int guard = 0; guard < 64; ++guard) {
    r.SetImpedanceSensitivity(s_, r.m_freq);
    g_ = r.SetAcSignalGain(E_, r.m_freq, 0);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    const std::int32_t range = r.m_wSens;
    if (band_ == kA) r.SetEAndSignalFilters(6, 0);
    else if (band_ == kB) r.SetFilters(6, ac::RcFilterCodeForRange(-3, range), 0);
    else if (band_ == kC) r.SetFilters(6, ac::RcFilterCodeForRange(-1, range), 0);
    else r.SetFilters(6, ac::RcFilterCodeForRange(1, range), 1);
    r.m_wDataMode = 0;
    if (band_ <= kC) r.m_wSineCycles = 2;
    r.SendCommand(band_ <= kC ? wire::kStartSineRecord : wire::kStartImpedancePair);
    if (r.m_linkOk != 1) return false;
    const float hi = r.ReadValueWait2(dc_);
    const float lo = Stopped() ? 0 : r.ReadValueWait2(dc_);
    const float sum = Stopped() ? 0 : r.ReadValueWait4(dc_);
    if (Stopped()) return false;
    const float vmax = Volts1(r, hi), vmin = Volts1(r, lo);
    // The record's extremes and the sum of its readings: a mean outside them is garbled.
    const float code = r.MeanReading(sum, std::max(1, r.m_wPointsTotal));
    if (Stopped() || !r.MeansWithinExtremes(&code, 1, hi, lo)) return false;
    const float mean = Volts1(r, code);
    const float pp = vmax - vmin, total = std::fabs(mean) + pp;
    const float L1 = At(lim.L1, s_), L2 = At(lim.L2, s_), L3 = At(lim.L3, s_);
    // In kA at index 4, a mean of 0.5 V and a swing of 2.2 V make 2.7, above 2.49, so index 3 is
    // tried next. At the floor, which is index 0 in kA and kB and 1 in kC and kD, the range is
    // accepted as it is.
    if (total > L1) {
      if (s_ <= floor) return true;
      --s_, ++attempts_;
      continue;
    }
    if (vmax > L1 / 12 || vmin < -L1 / 12) return true;
    if (pp > L2) {
      if (s_ == 0) return true;
      --s_, wentDown_ = true, ++attempts_;
      continue;
    }
    if (pp > L3 || wentDown_ || attempts_ >= 6 || s_ >= kHighest[band_]) return true;
    ++s_, ++attempts_;
  }
  return true;
}

void TrendRun::RecordRange() {
  CRun& r = r_;
  if (mag_ > 0 && std::isfinite(mag_)) {
    // The index follows the decade of the impedance, as a larger one draws less current: 1000 ohm
    // gives 3 + 1.6, cut to 4. The change to the next index comes at about 2.5 times a power of
    // ten, and an amplitude above 0.15 takes one index off.
    std::int32_t s = static_cast<std::int32_t>(std::log(mag_) / 2.3025898933410645 + 1.6);
    if (r.m_amplitude > 0.15f) --s;
    std::int32_t top = kHighest[band_];
    if (band_ == kC) top = r.m_freq < 5000 ? 7 : 6;  // 5000 Hz itself takes the bound above it
    s_ = std::clamp(s, 0, top);
  }
  if (band_ <= kC) r.SetImpedanceSensitivity(s_, r.m_freq);
  else g_ = r.SetAcSignalGain(E_, r.m_freq, 0);
  if (r.m_dcBiasOn) r.CompensateDcBias();
}

// ---------------------------------------------------------------- lock-in bands

void TrendRun::LockRange(float c) {
  CRun& r = r_;
  if (mag_ > 0 && std::isfinite(mag_)) {
    // The constant c shifts the switching point by band: 1000 ohm gives index 4 in kE, where c is
    // 1.9, and 5 below it, where c is 2.7.
    std::int32_t s = static_cast<std::int32_t>(std::log(mag_) / 2.3025898933410645 + c);
    if (r.m_amplitude > 0.15f) --s;
    s = std::clamp(s, 0, kHighest[band_]);
    if (cap_ > 0 && s > cap_) s = cap_;
    if (wentDown_ && s > r.m_impSensApplied) s = r.m_impSensApplied;
    s_ = std::max(s, 0);
  }
  r.SetImpedanceSensitivity(s_, r.m_freq);
}

bool TrendRun::LockSearch() {
  CRun& r = r_;
  for (int guard = 0; guard < 64; ++guard) {
    r.SetImpedanceSensitivity(s_, r.m_freq);
    g_ = r.SetAcSignalGain(E_, r.m_freq, 0);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    r.ReadLockInSums(dc_, wire::kStartLockIn, static_cast<float>(sumCount_));
    if (Stopped()) return false;
    const float mx = r.m_lockInMax1, mn = r.m_lockInMin1, pp = mx - mn;
    const float L1 = s_ == 0 ? 0.249f : s_ == 1 ? 2.49f : 4.995f;
    if (mx > L1 || mn < -L1) {
      if (s_ == 0) break;
      --s_, ++attempts_;
      continue;
    }
    if (pp > (s_ == 0 ? 0.4f : 1.6f)) {
      if (s_ == 0) break;
      --s_, wentDown_ = true, ++attempts_;
      continue;
    }
    if (wentDown_ || attempts_ >= 6 || pp > (s_ == 0 ? 0.025f : 0.1f) || s_ >= kHighest[band_]) break;
    ++s_, ++attempts_;
  }
  const Impedance z = FromPhasors(-r.m_lockInReal1 * r.m_sensScale, -r.m_lockInImag1 * r.m_sensScale,
                                  r.m_lockInReal2 / g_, r.m_lockInImag2 / g_, false);
  // A reading without a usable impedance gives 0, and LockRange() then keeps the range the search
  // ended on.
  mag_ = z.ok ? z.mag : 0;
  return true;
}

int TrendRun::LockPoint() {
  CRun& r = r_;
  // One period of the signal fills 4096 samples, so the sample time follows the frequency: at 50
  // Hz it is 4.88 us.
  r.m_si = 1.0f / (r.m_freq * 4096);
  r.SetSampleTimer(r.m_si);
  if (band_ == kE) r.m_avgCount = 1, r.m_avgShift = 0;
  else r.SetAveragingCount(r.m_si * 0.95f);
  r.m_wPointsTotal = 4096;
  r.m_wStartA = 1024;
  // A measurement sums at least one whole period.
  const double periods = band_ == kE ? std::trunc(static_cast<double>(r.m_freq)) : std::trunc(r.m_impCycles[5]);
  sumCount_ = static_cast<std::int32_t>(std::clamp(periods, 1.0, 65535.0));
  r.m_wSineCycles = sumCount_;
  g_ = r.SetAcSignalGain(r.m_initE, r.m_freq, 0);
  attempts_ = 0, wentDown_ = false;
  Silence silence(r, sumCount_ / r.m_freq + 1);
  const float c = band_ == kE ? 1.9f : 2.7f;
  if (fixed_) {
    if (r.m_dcBiasOn) r.CompensateDcBias();
  } else if (mag_ > 0) {
    LockRange(c);
  } else {
    if (!LockSearch()) return -1;
    LockRange(c);
  }
  for (int guard = 0; guard < 16; ++guard) {
    if (band_ == kE) r.SetEAndSignalFilters(2, 2);
    g_ = r.SetAcSignalGain(E_, r.m_freq, 0);
    if (r.m_dcBiasOn) r.CompensateDcBias();
    if (r.m_dcBiasOverload) {
      s_ = std::max(s_ - 1, 0);  // never below the least sensitive range
      r.SetImpedanceSensitivity(s_, r.m_freq);
      wentDown_ = true;
      r.CompensateDcBias();
    }
    r.ReadLockInSums(dc_, wire::kStartLockIn, static_cast<float>(sumCount_));
    if (Stopped()) return -1;
    if (s_ > 0 && (r.m_lockInMax1 > 9.95f || r.m_lockInMin1 < -9.95f)) {
      // Dividing mag_ by ten lowers the computed index by one, and the cap holds it there. In kE
      // 50000 ohm gives index 6; after an overload 5000 gives 5 with cap_ at 5, and the point is
      // measured again.
      mag_ /= 10;
      cap_ = s_ - 1;
      s_ = std::max(s_ - 1, 0);
      LockRange(c);
      continue;
    }
    break;
  }
  ir_ = -r.m_lockInReal1 * r.m_sensScale, ii_ = -r.m_lockInImag1 * r.m_sensScale;
  er_ = r.m_lockInReal2 / g_, ei_ = r.m_lockInImag2 / g_;
  aliased_ = false;
  return 1;
}

// ---------------------------------------------------------------- storing and pacing

bool TrendRun::Store() {
  CRun& r = r_;
  const bool time = r.m_technique == kTechImpt;
  const Impedance z = FromPhasors(ir_, ii_, er_, ei_, band_ == kA && aliased_);
  const std::uint32_t now = platform::TickCount();
  // The unsigned difference stays right when the tick counter wraps, and the integer division
  // leaves whole seconds: 2999 ms becomes 2.
  const float t = static_cast<float>(static_cast<std::uint32_t>(now - static_cast<std::uint32_t>(r.m_startTick)) / 1000);
  const float x = time ? t : E_;
  // A point where no current answered has no impedance: not stored, not drawn; the
  // range stays as it was.
  if (z.ok) {
    mag_ = z.mag;
    const Stored st = StorePoint(r, rec_, tools_, k_, x, z);
    const char* what = time ? "Time = %.0fs" : "E = %.3fV";
    const bool manual = fixed_;
    const bool d = band_ == kD;
    const char* tail;
    if (!time || band_ == kD) tail = manual ? "   " : (d && time ? "     " : "   ");
    else tail = manual ? "   " : ((band_ == kA || band_ == kC) ? "    " : "     ");
    const std::string fmt = std::string(what) + "  Z=%.3e  Phase=%.1f  " + (manual ? "ManuSens=" : "AutoSens=") +
                            (d ? "%.1e" : "%4.0e") + tail;
    Status(r, rec_, dc_, fmt.c_str(), x, st.mag, st.phase, r.m_sensScale);
    rec_.ImpedanceTrend(x, st.zr, st.zi);
    ++k_;
    r.m_iNN = k_;
  }
  if (k_ >= r.m_maxPoints / 2) return false;  // the arrays are full
  if (r.CheckStop(dc_)) return false;
  rec_.EndPoint();
  wentDown_ = false;
  if (band_ == kA && r.CheckAbortLevel(maxPotential_ * r.m_sensScale)) return false;
  if (band_ >= kE && r.CheckAbortLevel(r.m_lockInMax1 * r.m_sensScale)) return false;
  return true;
}

bool TrendRun::Pace() {
  CRun& r = r_;
  if (r.m_technique == kTechImpt) {
    const std::uint32_t start = static_cast<std::uint32_t>(r.m_startTick);
    auto over = [&] { return (platform::TickCount() - start) / 1000 > r.m_expectedDuration; };
    if (over()) return false;
    // Point k_ is due k_ intervals after the start of the run, less half a second: k_ = 3 at 2 s
    // waits until 5500 ms. Counting from the start keeps the delays of slow points from adding up,
    // and an interval of 0 gives -500, which does not wait at all.
    const double due = static_cast<double>(k_) * interval_ * 1000 - 500;
    while (static_cast<double>(platform::TickCount() - start) < due) {
      if (over()) return false;
      platform::Sleep(1);
      if (r.CheckStop(dc_)) return false;
      r.UpdateWhileWaiting(dc_);
    }
    return true;
  }
  if (!(r.m_incrE > 0)) return false;  // no step: one point
  const bool up = r.m_initE < r.m_finalE;
  E_ += up ? r.m_incrE : -r.m_incrE;
  // The 0.1 mV margin keeps the last step when added-up rounding carries E_ slightly past Final E.
  // With Init E equal to Final E, a step larger than the margin ends the run after one point.
  if (up ? E_ > r.m_finalE + 0.0001f : E_ < r.m_finalE - 0.0001f) return false;
  r.SetEBias(E_);
  return true;
}

}  // namespace

void RunImpedanceTrend(CRun& r, platform::DrawContext* dc) {
  TrendRun run(r, dc);
  run.Go();
}

}  // namespace imp
