/*
 * Turns frequency, amplitude and sensitivity index into the codes, dividers and gain stages the
 * instrument is set to, and turns sums, transforms and records back into phasors, spectral lines
 * and a verdict on stray samples. The functions keep no state between calls; they change only what
 * the caller hands in, such as the calibration factors. The sensitivity maps share one path:
 * frequency picks a band, index picks its entry, an accessory may alter it, and the control word
 * is packed last. Frequency limits differ between functions, so a band found in one does not hold
 * in another.
 */
#include "instrument/acsignal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "base/techmodes.h"
#include "instrument/wire.h"

namespace ac {

float SineGenerator(float amplitude, float frequency, SineWords* w) {
  float a = amplitude;
  w->outputRange = 1;
  // Below 10 kHz a small amplitude is made ten times larger on output range 0, so that more of the
  // 4095 counts are used: 0.05 becomes 0.5, a peak of 0.707 and 2895 counts.
  if (amplitude < 0.1 && frequency < 10000) a = 10 * amplitude, w->outputRange = 0;
  const float peak = a * 1.414f;
  w->amplitude = static_cast<std::int32_t>(static_cast<double>(peak) * 4095);
  w->stage2 = 0, w->stage2Word = 0;
  double clock;
  if (frequency > 100) {
    w->divider = 1, clock = 50e6;
  } else if (frequency > 10) {
    w->divider = 10, clock = 5e6;
  } else if (frequency > 1) {
    w->divider = 100, clock = 5e5;
  } else {
    w->divider = 250, w->stage2 = 1;
    if (frequency > 0.1) w->stage2Word = 252, clock = 50000;
    else if (frequency > 0.01) w->stage2Word = 216, clock = 5000;
    else w->stage2Word = 56, clock = 1000;
  }
  // The frequency step is the clock over 2^28, so a slower clock gives low frequencies a finer
  // step: 0.186 Hz at 50 MHz, 0.00186 Hz at 500 kHz. 1000 Hz becomes 5368 steps, which is 999.87
  // Hz, and this real frequency is what the function returns.
  const double step = clock / 268435456.0;
  double n = static_cast<double>(frequency) / step + 0.001;
  // The word is 28 bits wide; a frequency beyond it (or not a number) takes the nearest end.
  n = std::isfinite(n) ? std::clamp(n, 0.0, 268435455.0) : 0.0;
  const std::int32_t N = static_cast<std::int32_t>(n);
  w->freqLow = N % 16384;
  w->freqHigh = N / 16384;
  return static_cast<float>(step * N);
}

ClockChoice ChooseClockDivider(float frequency, std::int32_t firstDivider) {
  ClockChoice c;
  // Each divider gives a record of 2048 ticks; the one whose record comes nearest a whole number
  // of cycles wins, and the strict comparison below keeps the smaller divider on a tie. At 10 kHz
  // a divider of 100 gives 40.96 cycles: against 41 the ratio is 0.999, against 40 it is 1.024, so
  // 41 is taken.
  for (std::int32_t d = std::max(firstDivider, 1); d < 255; ++d) {
    const float tick = 1.0f / (50000000.0f / static_cast<float>(d));
    const float T = tick * 2048.0f;
    const float y = T * frequency;
    if (!std::isfinite(y) || y < 0) break;
    const float n = std::trunc(y);
    const float rb = y / (n + 1);
    float r = rb, cycles = n + 1;
    if (n > 0) {
      const float ra = y / n;
      if (!(std::fabs(rb - 1) <= std::fabs(ra - 1))) r = ra, cycles = n;  // a tie takes n + 1 cycles
    }
    if (std::fabs(c.ratio - 1) > std::fabs(r - 1)) {
      c.ratio = r, c.divider = static_cast<float>(d), c.recordSeconds = T, c.cycles = cycles;
    }
  }
  return c;
}

float BestClockDivider(float frequency, std::int32_t firstDivider) {
  return ChooseClockDivider(frequency, firstDivider).divider;
}

AmplitudeRange AcAmplitudeRange(float amplitude, float* dacCal) {
  std::int32_t range = 5;
  if (amplitude > 0.0089) range = 4;
  if (amplitude > 0.045) range = 3;
  if (amplitude > 0.089) range = 2;
  if (amplitude > 0.58) range = 1;
  if (amplitude > 3.2767) range = 0;
  AmplitudeRange out;
  out.range = range;
  if (range == 0) {
    out.voltsPerCount = 0.0002f;
  } else if (range == 1) {
    out.voltsPerCount = 0.0001f;
  } else {
    static const float kFullScale[6] = {0, 0, 0.65535f, 0.1f, 0.05f, 0.01f};
    // This is a reference into the caller's array: a factor outside 0.9 to 1.1, or not a number,
    // is replaced there by 1 and stays so after the call. dacCal therefore needs entries up to
    // index 4.
    float& factor = dacCal[range - 1];
    if (factor > 1.1f || factor < 0.9f || !std::isfinite(factor)) factor = 1.0f;  // 0.9 and 1.1 as entered stay
    const float span = factor * kFullScale[range];
    out.voltsPerCount = span / 32768;
  }
  return out;
}

// Averages the sum of one quarter, takes off the mid-scale code 32768 and scales to full scale.
// The division by 4 makes the four quarters add up to an average: a mean of 49152 at full scale 10
// gives 1.25.
float QuarterValue(float sum, float periods, float perQuarter, float fullScale) {
  if (!(periods > 0) || !(perQuarter > 0)) return 0;
  const float mean = sum / periods / perQuarter;
  return (mean - 32768.0f) * fullScale / 32768.0f / 4.0f;
}

Phasor QuarterPhasor(float q1, float q2, float q3, float q4) {
  Phasor p;
  // A constant offset cancels in both sums. Quarters of 1, 1, -1, -1 give re 4 and im 0, while 1,
  // -1, -1, 1 give re 0 and im 4, so the two parts separate sine from cosine.
  p.re = q1 + q2 - q3 - q4;
  p.im = q1 - q2 - q3 + q4;
  return p;
}

bool PickMaxMagnitudeOf3(const float* re, const float* im, std::int32_t n, std::int32_t bin, float* outRe,
                         float* outIm) {
  if (!re || !im || bin < 1 || bin + 1 >= n) return false;
  int bestAt = -1;
  float best = -1;
  bool shared = false;
  for (int j = bin - 1; j <= bin + 1; ++j) {
    const float m = re[j] * re[j] + im[j] * im[j];
    if (m > best) {
      best = m, bestAt = j, shared = false;
    } else if (m == best) {
      shared = true;
    }
  }
  // A tie for the largest is refused, so a record of zeros yields no result and the outputs stay
  // untouched. Values that are not numbers fail both comparisons above and cannot become the best.
  if (shared || bestAt < 0) return false;
  *outRe = re[bestAt];
  *outIm = im[bestAt];
  return true;
}

Line SpectralLine(float frequency, float dt, std::int32_t n) {
  Line line;
  if (!(frequency > 0) || !(dt > 0) || n < 4 || !std::isfinite(frequency) || !std::isfinite(dt)) return line;
  const float rate = 1.0f / dt;
  float fs = rate;
  std::int64_t m = 1;
  while (frequency > fs && m < (std::int64_t{1} << 40)) fs *= 2, m *= 2;
  std::int64_t index;
  if (frequency < fs / 2) {
    index = static_cast<std::int64_t>(frequency / (fs / static_cast<float>(n)) + 0.5f) * m;
  } else {
    index = static_cast<std::int64_t>((fs - frequency) / (fs / static_cast<float>(n)) + 0.5f) * m;
    line.aliased = true;
  }
  if (m >= 4 || index < 1 || index + 1 >= n) {
    // Beyond a doubled rate the doubled line is too coarse (or outside the record):
    // the alias of the frequency folded into the record instead.
    const double cycles = static_cast<double>(frequency) * n / rate;
    index = static_cast<std::int64_t>(std::llround(std::fmod(cycles, static_cast<double>(n))));
    if (index >= n) index -= n;
    line.aliased = index > n / 2;
    if (line.aliased) index = n - index;
  }
  line.index = (index >= 1 && index + 1 < n) ? static_cast<std::int32_t>(index) : -1;
  return line;
}

namespace {

// Range code and gain stages of one index: bit 0 G1, bit 1 G2, bit 2 G3.
struct Rg {
  std::int8_t r;
  std::uint8_t g;
};
constexpr std::uint8_t G1 = 1, G2 = 2, G3 = 4, kAll = 7;
using Band = std::array<Rg, 13>;

// Indices 1 .. plain on their own range; the staged ones after them as listed; every
// later index on range index - 3 with all three stages.
constexpr Band MakeBand(int plain, std::initializer_list<Rg> staged) {
  // The staged entries begin at index plain + 1, so their place in the list sets their index: a
  // plain of 6 with two staged entries puts those at 7 and 8 and fills 9 to 12 with ranges 6 to 9.
  Band b{};
  b[0] = {0, 0};
  int i = 1;
  for (; i <= plain; ++i) b[i] = {static_cast<std::int8_t>(i), 0};
  for (const Rg& s : staged) b[i++] = s;
  for (; i <= 12; ++i) b[i] = {static_cast<std::int8_t>(i - 3), kAll};
  return b;
}

// Frequency bands of the mappings: above 100000.1, 10000.1, 1000.1, 100.1, 10.01, 1.01 Hz, the rest.
int BandOf(float f, bool ft) {
  if (!ft && f > 100000.1) return 0;
  if (f > 10000.1) return 1;
  if (f > 1000.1) return 2;
  if (f > 100.1) return 3;
  if (f > 10.01) return 4;
  if (f > 1.01) return 5;
  return 6;
}

constexpr std::array<Band, 7> kSingle = {
    MakeBand(2, {{2, G2}, {3, G2}, {3, G1 | G2}}),
    MakeBand(3, {{3, G2}, {3, G2 | G3}, {4, G2 | G3}}),
    MakeBand(4, {{4, G3}, {5, G3}, {5, G2 | G3}}),
    MakeBand(6, {{6, G3}, {6, G2 | G3}}),
    MakeBand(7, {{7, G3}, {8, G3}, {9, G3}, {9, G2 | G3}}),
    MakeBand(8, {{8, G3}, {9, G3}, {9, G2 | G3}}),
    MakeBand(9, {{9, G3}, {9, G2 | G3}}),
};

// The FT mapping has no band above 100 kHz (index 0 unused).
constexpr std::array<Band, 7> kFt = {
    Band{},
    MakeBand(1, {{1, G2}, {2, G2}, {3, G2}, {3, G1 | G2}, {4, G1 | G2}}),
    MakeBand(2, {{2, G3}, {3, G3}, {4, G3}, {4, G2 | G3}, {5, G2 | G3}}),
    MakeBand(4, {{4, G3}, {5, G3}, {5, G2 | G3}, {6, G2 | G3}}),
    MakeBand(4, {{4, G3}, {5, G3}, {6, G3}, {6, G2 | G3}, {7, G2 | G3}}),
    MakeBand(5, {{5, G3}, {6, G3}, {7, G3}, {7, G2 | G3}, {8, G2 | G3}}),
    MakeBand(7, {{7, G3}, {8, G3}, {8, G2 | G3}, {9, G2 | G3}}),
};

static_assert([] {
  // Every mapping keeps range code + stages = index.
  for (const auto* table : {&kSingle, &kFt})
    for (std::size_t b = table == &kFt ? 1 : 0; b < 7; ++b)
      for (int i = 0; i <= 12; ++i) {
        const Rg e = (*table)[b][i];
        if (e.r + (e.g & 1) + ((e.g >> 1) & 1) + ((e.g >> 2) & 1) != i) return false;
      }
  return true;
}());

SensitivityMap FromEntry(Rg e, float scale) {
  SensitivityMap m;
  m.range = e.r;
  m.g1 = e.g & G1 ? 1 : 0;
  m.g2 = e.g & G2 ? 1 : 0;
  m.g3 = e.g & G3 ? 1 : 0;
  m.scale = scale;
  return m;
}

Rg EntryOf(const Band& b, std::int32_t index) { return b[static_cast<std::size_t>(std::clamp(index, 0, 12))]; }

void Booster(SensitivityMap& m, std::int32_t index) {
  if (index == 0) {
    m.range = 0, m.g3 = 0, m.scale = 0.2f;
  } else if (index == 1) {
    m.range = 0, m.g3 = 1, m.scale = 0.02f;
  } else {
    m.range = std::max(m.range - 1, 0);
  }
}

// Packed last, since Booster() and the module branches change these fields. Index 7 at 500 Hz
// without an accessory is range 6 with G3: 6 + 64 = 70.
void Finish(SensitivityMap& m) { m.word = m.range + 16 * m.g1 + 32 * m.g2 + 64 * m.g3; }

}  // namespace

SensitivityMap MapSensitivity(std::int32_t index, float frequency, std::int32_t accessory, float scaleOfIndex) {
  SensitivityMap m = FromEntry(EntryOf(kSingle[BandOf(frequency, false)], index), scaleOfIndex);
  if (accessory == wire::kAccessoryRangeModuleImp) {
    // The mapped range decides here, not the index. At 5 Hz index 8 is range 8 and selects module
    // range 0, while index 10 is range 9 with G3 and selects module range 1, keeping G3.
    if (m.range >= 8) {
      m.selectModule = true;
      m.moduleRange = m.range == 8 ? 0 : 1;
      m.moduleSubRange = 0;
      m.range = 3;
    } else if (index < 8) {
      m.releaseModule = true;
    }
  }
  if (accessory == wire::kAccessoryBooster) Booster(m, index);
  Finish(m);
  return m;
}

SensitivityMap MapFtSensitivity(std::int32_t index, float frequency, std::int32_t accessory, float scaleOfIndex) {
  SensitivityMap m = FromEntry(EntryOf(kFt[BandOf(frequency, true)], index), scaleOfIndex);
  if (accessory == wire::kAccessoryRangeModuleImp) {
    // Unlike in MapSensitivity(), the index decides. G1 and G2 are dropped and G3 comes from the
    // table, so index 10 gives module range 1, sub-range 0 and G3.
    if (index >= 8) {
      static const std::int32_t kModule[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 2, 1}};
      const auto& e = kModule[std::min(index, 12) - 8];
      m.selectModule = true;
      m.g1 = 0, m.g2 = 0;
      m.moduleRange = e[0], m.moduleSubRange = e[1], m.g3 = e[2];
      m.range = 3;
    } else {
      m.releaseModule = true;
    }
  }
  if (accessory == wire::kAccessoryBooster) Booster(m, index);
  Finish(m);
  return m;
}

FilterChoice FilterForFrequency(float f, std::int32_t range) {
  static const double kAbove[] = {100000, 10000, 1000, 100, 10, 1, 0.1, 0.01, 0.001, 0.0001, 0.00001};
  int d = 0;
  for (int k = 0; k < 11; ++k)
    if (f > kAbove[k]) {
      d = 3 + k;
      break;
    }
  FilterChoice c;
  // 0.0005 Hz gives d = 12; on range 5 the code is 6 and settle is 11, so the wait is 300 ms with
  // pumping set. At 0.00001 Hz and below d stays 0, and the code ends as 0.
  c.code = std::min(d - 1 - range, 6);
  if (c.code < 1) c.code = 0;
  static const std::uint32_t kWait[] = {30, 300, 3000, 30000, 300000, 3000000};
  const int settle = c.code + range;
  if (settle >= 10) {
    c.waitMs = kWait[std::min(settle, 15) - 10];
    c.pumping = settle >= 11;
  }
  return c;
}

std::int32_t RcFilterCodeForRange(std::int32_t offset, std::int32_t range) {
  const std::int32_t c = std::min(offset + 5 - range, 6);
  return c < 1 ? 0 : c;
}

std::int32_t FirstOutsideEnvelope(const float* v, std::int32_t n, float floor) {
  if (n < 64) return -1;
  double lo = v[0], hi = v[0];
  for (std::int32_t j = 0; j < n; ++j) {
    if (!std::isfinite(v[j])) return j;
    lo = std::min<double>(lo, v[j]), hi = std::max<double>(hi, v[j]);
  }
  if (!(hi - lo > floor)) return -1;
  // The percentiles to one bin of a histogram between the extremes: a far outlier leaves
  // the bulk in a few bins, and the band's bin widths then keep the judgement on the safe side.
  constexpr int kBins = 1024;
  std::array<std::int32_t, kBins> count{};
  const double width = (hi - lo) / kBins;
  auto bin = [&](float x) { return std::min(kBins - 1, static_cast<int>((x - lo) / width)); };
  for (std::int32_t j = 0; j < n; ++j) ++count[static_cast<std::size_t>(bin(v[j]))];
  // Up to one percent of the samples, 20 of 2048, is passed over at each end, so a few strays
  // cannot widen the band they are judged by.
  const std::int32_t tail = n / 100;
  int a = 0, b = kBins - 1;
  for (std::int32_t below = 0; below + count[static_cast<std::size_t>(a)] <= tail; ++a)
    below += count[static_cast<std::size_t>(a)];
  for (std::int32_t above = 0; above + count[static_cast<std::size_t>(b)] <= tail; --b)
    above += count[static_cast<std::size_t>(b)];
  const double p1 = lo + a * width, p99 = lo + (b + 1) * width;
  // The accepted band is the 1 to 99 percent span widened by its own width on both sides: a span
  // of -1 to 1 accepts -3 to 3, plus the floor.
  const double low = p1 - (p99 - p1) - floor, high = p99 + (p99 - p1) + floor;
  for (std::int32_t j = 0; j < n; ++j)
    if (!(v[j] >= low && v[j] <= high)) return j;
  return -1;
}

SignalGain AcSignalGain(float amplitude, float f, std::int32_t mode) {
  // The columns go by the peak: an amplitude of 0.01 gives 0.0141 and column 1. At 500 Hz that
  // means a factor of 10 in FT mode and 100 in the others.
  const float A = amplitude / 0.707f;
  // Columns by A: up to 0.0015, 0.015, 0.15, above.
  const int col = A <= 0.0015 ? 0 : A <= 0.015 ? 1 : A <= 0.15 ? 2 : 3;
  struct G {
    float factor;
    std::int32_t a, b;
  };
  static const G kX1{1, 0, 0}, kX10a{10, 1, 0}, kX10b{10, 0, 1}, kX100{100, 1, 1};
  static const G kRows[5][4] = {
      {kX10a, kX10a, kX1, kX1},      // above 100000.1 Hz
      {kX100, kX10a, kX10b, kX1},    // 10000.1 - 100000.1 Hz
      {kX100, kX10b, kX10b, kX1},    // 100.00001 - 10000.1 Hz, FT mode
      {kX100, kX100, kX10b, kX1},    // the same band in the other modes
      {kX100, kX100, kX10b, kX1},    // up to 100.00001 Hz
  };
  int row = 4;
  if (f > 100000.1) row = 0;
  else if (f > 10000.1) row = 1;
  else if (f > 100.00001) row = mode == kImpModeFt ? 2 : 3;
  const G& g = kRows[row][col];
  return {g.factor, g.a, g.b};
}

}  // namespace ac
