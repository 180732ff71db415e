// CDataProc: the discrete Fourier transform and the operations built on it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "base/techname.h"
#include "dataproc/dataproc.h"

// The transform's loops are also built for processors with wider vectors and chosen at run time;
// without fused multiply-add (-ffp-contract=off) every build gives the same numbers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__)
#define QEV_FFT_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QEV_FFT_CLONES
#endif

namespace {

bool IsPowerOfTwo(std::int64_t n) { return n >= 2 && (n & (n - 1)) == 0; }

std::int32_t PowerOfTwoAtLeast(std::int64_t n) {
  std::int64_t p = 2;
  while (p < n) p *= 2;
  return static_cast<std::int32_t>(p);
}

// Points of a block whose first stages run while the block stays in the cache.
constexpr int kBlockBits = 14;
// The longest transform: twice the longest data (the semi-integrals pad their range), and room.
constexpr int kTableBits = 26;
static_assert(CDataProc::kLongestTransform == std::int64_t{1} << kTableBits);
// Twiddles of a long stage worked out together, then used by every group.
constexpr std::int64_t kTwiddleRun = 512;

// The twiddle factors of every transform, worked out once for the process: w(k) = exp(-2 pi i k /
// 2^kTableBits) for k < 2^(kTableBits - 1), as the product of a fine step (k mod 2^kFineBits) and a
// coarse one, each from its own table (a transform of n points takes w(k 2^kTableBits / n)); and
// those of the stages that run in the cache, exp(-2 pi i j / s) at s/2 + j for each span s of a
// block, each from its own angle. The factors are held in double precision.
struct TwiddleTable {
  static constexpr int kFineBits = 12;
  static constexpr std::int64_t kFine = std::int64_t{1} << kFineBits;
  static constexpr std::int64_t kCoarse = (std::int64_t{1} << (kTableBits - 1)) >> kFineBits;
  static constexpr std::int64_t kBlock = std::int64_t{1} << kBlockBits;
  double fr[kFine], fi[kFine], cr[kCoarse], ci[kCoarse];
  double br[kBlock], bi[kBlock];
  TwiddleTable() {
    const double step = -2.0 * std::numbers::pi / static_cast<double>(std::int64_t{1} << kTableBits);
    for (std::int64_t k = 0; k < kFine; ++k) fr[k] = std::cos(step * k), fi[k] = std::sin(step * k);
    for (std::int64_t c = 0; c < kCoarse; ++c) {
      const double a = step * static_cast<double>(c * kFine);
      cr[c] = std::cos(a), ci[c] = std::sin(a);
    }
    br[0] = 1.0, bi[0] = 0.0;
    for (std::int64_t span = 2; span <= kBlock; span *= 2)
      for (std::int64_t j = 0; j < span / 2; ++j) {
        const double a = -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(span);
        br[span / 2 + j] = std::cos(a), bi[span / 2 + j] = std::sin(a);
      }
  }
  // w(k).
  void At(std::int64_t k, double& wr, double& wi) const {
    const std::int64_t f = k & (kFine - 1), c = k >> kFineBits;
    wr = cr[c] * fr[f] - ci[c] * fi[f];
    wi = cr[c] * fi[f] + ci[c] * fr[f];
  }
};
const TwiddleTable& Twiddles() {
  static const TwiddleTable table;
  return table;
}

int Log2(std::int64_t n) {
  int b = 0;
  while ((std::int64_t{1} << b) < n) ++b;
  return b;
}

std::uint32_t ReverseBits(std::uint32_t v, int bits) {
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  v = (v >> 16) | (v << 16);
  return bits == 0 ? 0 : v >> (32 - bits);
}

// Bit-reversed order. The index splits into a high part, a middle and a low part
// of kL bits each side; the 2^kL x 2^kL entries of one middle and those of its
// partner are gathered row by row into two tiles and written back row by row, so
// the arrays are read and written in runs of whole cache lines.
constexpr int kL = 6;
constexpr std::int64_t kTile = std::int64_t{1} << kL;
void BitReverse(float* v, int bits, float* tileA, float* tileB) {
  const std::int64_t n = std::int64_t{1} << bits;
  if (bits < 2 * kL + 1) {
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t j = ReverseBits(static_cast<std::uint32_t>(i), bits);
      if (i < j) std::swap(v[i], v[j]);
    }
    return;
  }
  const int mid = bits - 2 * kL, high = bits - kL;
  std::int64_t low[kTile];
  for (std::uint32_t c = 0; c < kTile; ++c) low[c] = ReverseBits(c, kL);
  auto gather = [&](std::int64_t m, float* tile) {
    for (std::int64_t a = 0; a < kTile; ++a)
      std::memcpy(tile + a * kTile, v + ((a << high) | (m << kL)), kTile * sizeof(float));
  };
  // Row a of middle m takes entry (low[c], low[a]) of the partner's tile.
  auto scatter = [&](std::int64_t m, const float* tile) {
    for (std::int64_t a = 0; a < kTile; ++a) {
      float* row = v + ((a << high) | (m << kL));
      const float* col = tile + low[a];
      for (std::int64_t c = 0; c < kTile; ++c) row[c] = col[low[c] * kTile];
    }
  };
  for (std::int64_t m = 0; m < (std::int64_t{1} << mid); ++m) {
    const std::int64_t rm = ReverseBits(static_cast<std::uint32_t>(m), mid);
    if (rm < m) continue;
    gather(m, tileA);
    if (rm == m) {
      scatter(m, tileA);
      continue;
    }
    gather(rm, tileB);
    scatter(m, tileB);
    scatter(rm, tileA);
  }
}

// One radix-2 stage over count pairs: b takes the twiddle, a + wb and a - wb.
inline void Butterflies(float* ra, float* ia, float* rb, float* ib, const double* wr, const double* wi,
                        std::int64_t count) {
  for (std::int64_t j = 0; j < count; ++j) {
    const double tr = wr[j] * rb[j] - wi[j] * ib[j];
    const double ti = wr[j] * ib[j] + wi[j] * rb[j];
    const double ar = ra[j], ai = ia[j];
    rb[j] = static_cast<float>(ar - tr);
    ib[j] = static_cast<float>(ai - ti);
    ra[j] = static_cast<float>(ar + tr);
    ia[j] = static_cast<float>(ai + ti);
  }
}

// Two stages at once, spans 2h and 4h, over the quarters p0..p3 of a group: the
// first stage with w1 = W(2h)^j, the second with w2 = W(4h)^j and -i w2.
inline void Radix4(float* r0, float* i0, std::int64_t h, const double* w1r, const double* w1i, const double* w2r,
                   const double* w2i, std::int64_t count) {
  float *r1 = r0 + h, *i1 = i0 + h, *r2 = r1 + h, *i2 = i1 + h, *r3 = r2 + h, *i3 = i2 + h;
  // The quarters never overlap (count <= h).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
  for (std::int64_t j = 0; j < count; ++j) {
    const double br = w1r[j] * r1[j] - w1i[j] * i1[j], bi = w1r[j] * i1[j] + w1i[j] * r1[j];
    const double dr = w1r[j] * r3[j] - w1i[j] * i3[j], di = w1r[j] * i3[j] + w1i[j] * r3[j];
    const float y0r = static_cast<float>(r0[j] + br), y0i = static_cast<float>(i0[j] + bi);
    const float y1r = static_cast<float>(r0[j] - br), y1i = static_cast<float>(i0[j] - bi);
    const float y2r = static_cast<float>(r2[j] + dr), y2i = static_cast<float>(i2[j] + di);
    const float y3r = static_cast<float>(r2[j] - dr), y3i = static_cast<float>(i2[j] - di);
    const double tr = w2r[j] * y2r - w2i[j] * y2i, ti = w2r[j] * y2i + w2i[j] * y2r;
    // -i w2 times y3.
    const double ur = w2i[j] * y3r + w2r[j] * y3i, ui = w2i[j] * y3i - w2r[j] * y3r;
    r0[j] = static_cast<float>(y0r + tr), i0[j] = static_cast<float>(y0i + ti);
    r2[j] = static_cast<float>(y0r - tr), i2[j] = static_cast<float>(y0i - ti);
    r1[j] = static_cast<float>(y1r + ur), i1[j] = static_cast<float>(y1i + ui);
    r3[j] = static_cast<float>(y1r - ur), i3[j] = static_cast<float>(y1i - ui);
  }
}

// Truncates a non-negative bin position, saturating at `limit`.
std::int64_t BinOf(float v, std::int64_t limit) {
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(limit)) return limit;
  return static_cast<std::int64_t>(v);
}

// The transform of n = 2^bits complex values in place (bits <= kTableBits).
QEV_FFT_CLONES void Transform(float* re, float* im, int bits) {
  const std::int64_t n = std::int64_t{1} << bits;
  float tiles[2 * kTile * kTile];
  BitReverse(re, bits, tiles, tiles + kTile * kTile);
  BitReverse(im, bits, tiles, tiles + kTile * kTile);

  // The short stages run block by block in the cache; the long ones two at a time over the whole
  // arrays, so the block takes the stage left over.
  const TwiddleTable& tw = Twiddles();
  int blockBits = std::min(bits, kBlockBits);
  if ((bits - blockBits) % 2) --blockBits;
  const std::int64_t block = std::int64_t{1} << blockBits;
  const double* br = tw.br;  // span s: entries s/2 .. s - 1
  const double* bi = tw.bi;
  for (std::int64_t base = 0; base < n; base += block) {
    float* r = re + base;
    float* i = im + base;
    if (block == 2) {
      Butterflies(r, i, r + 1, i + 1, br + 1, bi + 1, 1);
      continue;
    }
    // Spans 2 and 4, whose twiddles are 1 and -i.
    for (std::int64_t g = 0; g < block; g += 4) {
      const float y0r = r[g] + r[g + 1], y0i = i[g] + i[g + 1], y1r = r[g] - r[g + 1], y1i = i[g] - i[g + 1];
      const float y2r = r[g + 2] + r[g + 3], y2i = i[g + 2] + i[g + 3];
      const float y3r = r[g + 2] - r[g + 3], y3i = i[g + 2] - i[g + 3];
      r[g] = y0r + y2r, i[g] = y0i + y2i, r[g + 2] = y0r - y2r, i[g + 2] = y0i - y2i;
      r[g + 1] = y1r + y3i, i[g + 1] = y1i - y3r, r[g + 3] = y1r - y3i, i[g + 3] = y1i + y3r;
    }
    std::int64_t h = 4;
    if (blockBits % 2) {
      for (std::int64_t g = 0; g < block; g += 8) Butterflies(r + g, i + g, r + g + 4, i + g + 4, br + 4, bi + 4, 4);
      h = 8;
    }
    for (; 4 * h <= block; h *= 4)
      for (std::int64_t g = 0; g < block; g += 4 * h) Radix4(r + g, i + g, h, br + h, bi + h, br + 2 * h, bi + 2 * h, h);
  }

  double w1r[kTwiddleRun], w1i[kTwiddleRun], w2r[kTwiddleRun], w2i[kTwiddleRun];
  for (int b = blockBits; b < bits; b += 2) {
    const std::int64_t h = std::int64_t{1} << b;  // spans 2h and 4h
    // W(2h)^j = w(j << s1), W(4h)^j = w(j << s2).
    const int s1 = kTableBits - b - 1, s2 = kTableBits - b - 2;
    for (std::int64_t j0 = 0; j0 < h; j0 += kTwiddleRun) {
      const std::int64_t count = std::min(kTwiddleRun, h - j0);
      for (std::int64_t j = 0; j < count; ++j) {
        tw.At((j0 + j) << s1, w1r[j], w1i[j]);
        tw.At((j0 + j) << s2, w2r[j], w2i[j]);
      }
      for (std::int64_t g = 0; g < n; g += 4 * h) Radix4(re + g + j0, im + g + j0, h, w1r, w1i, w2r, w2i, count);
    }
  }
}

// The real transform of RealFftArrays, n = 2^bits >= 8.
QEV_FFT_CLONES void RealTransform(float* re, float* im, int bits) {
  const std::int64_t n = std::int64_t{1} << bits, h = n / 2;
  // Z's real parts into im[0, h), its imaginary parts into im[h, n).
  float* zr = im;
  float* zi = im + h;
  for (std::int64_t j = 0; j < h; ++j) {
    zr[j] = re[2 * j];
    zi[j] = re[2 * j + 1];
  }
  Transform(zr, zi, bits - 1);
  // k = 0 and k = n/2: both real.
  const double a0 = zr[0], b0 = zi[0];
  re[0] = static_cast<float>(a0 + b0), im[0] = 0.0f;
  re[h] = static_cast<float>(a0 - b0), im[h] = 0.0f;
  // The pair k, n/2 - k reads and writes the places k, n/2 - k, n/2 + k and n - k alone: the pairs
  // below n/4 are independent of each other, a run of them at a time with their W^k worked out first.
  const TwiddleTable& tw = Twiddles();
  const int t = kTableBits - bits;  // W^k = w(k << t)
  const std::int64_t quarter = n / 4;
  double wr[kTwiddleRun], wi[kTwiddleRun];
  auto pairs = [&](std::int64_t k0, std::int64_t count) {
    for (std::int64_t j = 0; j < count; ++j) tw.At((k0 + j) << t, wr[j], wi[j]);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep
#endif
    for (std::int64_t j = 0; j < count; ++j) {
      const std::int64_t k = k0 + j, m = h - k;
      const double ar = zr[k], ai = zi[k], br = zr[m], bi = -static_cast<double>(zi[m]);  // Z[k], conj Z[m]
      // X[k] = E + W^k O.
      const double er = (ar + br) / 2, ei = (ai + bi) / 2;
      const double orr = (ai - bi) / 2, oi = -(ar - br) / 2;
      const double xr = er + wr[j] * orr - wi[j] * oi, xi = ei + wr[j] * oi + wi[j] * orr;
      // X[m] from Z[m] and conj Z[k]: E' = conj E, O' = conj O, W^m = -conj W^k.
      const double er2 = er, ei2 = -ei;
      const double or2 = orr, oi2 = -oi;
      const double vr = -wr[j], vi = wi[j];
      const double yr = er2 + vr * or2 - vi * oi2, yi = ei2 + vr * oi2 + vi * or2;
      re[k] = static_cast<float>(xr), im[k] = static_cast<float>(xi);
      re[n - k] = static_cast<float>(xr), im[n - k] = static_cast<float>(-xi);
      re[m] = static_cast<float>(yr), im[m] = static_cast<float>(yi);
      re[h + k] = static_cast<float>(yr), im[h + k] = static_cast<float>(-yi);
    }
  };
  for (std::int64_t k0 = 1; k0 < quarter; k0 += kTwiddleRun) pairs(k0, std::min(kTwiddleRun, quarter - k0));
  pairs(quarter, 1);  // its own partner
}

}  // namespace

void CDataProc::FftArrays(float* re, float* im, std::int64_t n) {
  if (IsPowerOfTwo(n) && n <= kLongestTransform) Transform(re, im, Log2(n));
}

void CDataProc::Fft(std::int32_t n) {
  if (!IsPowerOfTwo(n) || n > m_capacity) return;
  FftArrays(m_workA, m_workB, n);
}

void CDataProc::RealFft(std::int32_t n) {
  if (!IsPowerOfTwo(n) || n > m_capacity) return;
  RealFftArrays(m_workA, m_workB, n);
}

// n real values x in re: the pairs z[j] = x[2j] + i x[2j+1] go through a complex transform of
// n/2 points, Z; a split pass then gives X[k] = E + W^k O with E = (Z[k] + conj Z[n/2-k]) / 2,
// O = (Z[k] - conj Z[n/2-k]) / 2i and W = exp(-2 pi i / n), and X[n-k] = conj X[k]. Half the
// work of the complex transform of the same values, and the same spectrum to rounding.
void CDataProc::RealFftArrays(float* re, float* im, std::int64_t n) {
  if (!IsPowerOfTwo(n) || n > kLongestTransform) return;
  if (n < 8) {
    std::memset(im, 0, static_cast<size_t>(n) * sizeof(float));
    FftArrays(re, im, n);
    return;
  }
  RealTransform(re, im, Log2(n));
}

void CDataProc::InverseFft(std::int32_t n) {
  const float fn = static_cast<float>(n);
  for (std::int32_t k = 0; k < n; ++k) {
    m_workA[k] /= fn;
    m_workB[k] /= -fn;
  }
  Fft(n);
}

float CDataProc::TimeStep() const {
  if (m_technique == kTechCv || m_technique == kTechLsv || m_technique == kTechTafel)
    return m_sampleInterval / m_scanRate;
  return m_sampleInterval;
}

// Removes the line from the mean of the first 8 points to the mean of the last
// 8, copies the range to the work arrays from index 0 and zero-fills them to the
// transform length n. A range shorter than 16 points has no two separate ends to
// average: false, and nothing is done.
bool CDataProc::Detrend(std::int32_t start, std::int32_t end, std::int32_t& n, float& m1, float& slope) {
  const std::int32_t length = end - start;
  if (length < kDetrendMinPoints) return false;
  constexpr float div = 8.0f;
  m1 = 0.0f;
  float m2 = 0.0f;
  for (int q = 0; q < 8; ++q) m1 += m_y[start + q] / div;
  for (int q = 0; q < 8; ++q) m2 += m_y[end - 8 + q] / div;
  slope = (m2 - m1) / static_cast<float>(length);
  for (std::int32_t j = 0; j < length; ++j) {
    m_workA[j] = m_y[start + j] - m1 - static_cast<float>(j) * slope;
    m_workB[j] = 0.0f;
  }
  n = PowerOfTwoAtLeast(length);
  for (std::int32_t j = length; j < n; ++j) m_workA[j] = m_workB[j] = 0.0f;
  return true;
}

void CDataProc::FourierSmooth(std::int32_t start, std::int32_t end) {
  if (!RangeOk(start, end, 1)) return;
  std::int32_t n;
  float m1, slope;
  if (!Detrend(start, end, n, m1, slope)) return;
  RealFft(n);
  const float v = std::fabs(TimeStep()) * static_cast<float>(n) * m_cutoffFrequency;
  std::int64_t kc = BinOf(v, n / 2);
  if (kc >= n / 2) kc = n / 2 - 1;
  for (std::int64_t k = kc; k <= n - kc - 1; ++k) m_workA[k] = m_workB[k] = 0.0f;
  InverseFft(n);
  for (std::int32_t j = 0; j < end - start; ++j) m_y[start + j] = m_workA[j] + m1 + static_cast<float>(j) * slope;
}

void CDataProc::RemoveLineFrequency(std::int32_t start, std::int32_t end) {
  if (!RangeOk(start, end, 1)) return;
  std::int32_t n;
  float m1, slope;
  if (!Detrend(start, end, n, m1, slope)) return;
  RealFft(n);
  m_notchFundamental = 1;
  const float scale = static_cast<float>(n) * std::fabs(TimeStep());
  const bool wanted[3] = {true, m_notchSecond != 0, m_notchThird != 0};
  for (int h = 1; h <= 3; ++h) {
    if (!wanted[h - 1]) continue;
    const float f = static_cast<float>(h * m_lineFrequency);
    const std::int64_t lo = BinOf((f - m_notchHalfWidth) * scale, n);
    std::int64_t hi = BinOf((f + m_notchHalfWidth) * scale, n);
    if (lo >= n / 2 - 1) break;
    hi = std::min<std::int64_t>(hi, n / 2 - 1);
    for (std::int64_t k = lo; k <= hi; ++k) m_workA[k] = m_workB[k] = 0.0f;
    for (std::int64_t k = std::max<std::int64_t>(n - hi, 0); k <= std::min<std::int64_t>(n - lo, n - 1); ++k)
      m_workA[k] = m_workB[k] = 0.0f;
  }
  InverseFft(n);
  for (std::int32_t j = 0; j < end - start; ++j) m_y[start + j] = m_workA[j] + m1 + static_cast<float>(j) * slope;
}

void CDataProc::FftBandPass(std::int32_t n, std::int32_t k) {
  if (!IsPowerOfTwo(n) || n > m_dataPoints) return;
  std::memcpy(m_workA, m_y, static_cast<size_t>(n) * sizeof(float));
  RealFft(n);
  auto zero = [&](std::int64_t lo, std::int64_t hi) {
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, n - 1);
    for (std::int64_t b = lo; b <= hi; ++b) m_workA[b] = m_workB[b] = 0.0f;
  };
  const std::int64_t kk = k;
  zero(0, kk - 21);
  zero(kk + 20, n - kk - 21);
  zero(n - kk + 20, n - 1);
  InverseFft(n);
  std::memcpy(m_y, m_workA, static_cast<size_t>(n) * sizeof(float));
}

void CDataProc::FourierSpectrum(std::int32_t start, std::int32_t end) {
  if (!RangeOk(start, end, 1)) return;
  const std::int32_t length = end - start;
  const std::int32_t n = PowerOfTwoAtLeast(length);
  const bool threeBlocks = m_spectrumPart == 0 && n <= kSpectrumPartsMax;
  if (threeBlocks && !Reserve(3 * static_cast<std::int64_t>(n))) return;
  std::memcpy(m_workA, m_y + start, static_cast<size_t>(length) * sizeof(float));
  for (std::int32_t j = length; j < n; ++j) m_workA[j] = 0.0f;
  RealFft(n);
  m_pointCount = n;
  const float fn = static_cast<float>(n);
  auto value = [&](float v) {
    if (m_spectrumLog != 1) return v;
    return v < 1e-38f ? -38.0f : std::log10(v);
  };
  for (std::int32_t k = 0; k < n; ++k) {
    float x = static_cast<float>(k);
    if (m_spectrumAxis != 0) {
      x = static_cast<float>(k) / (fn * m_sampleInterval);
      if (m_spectrumAxis == 1) {
        if (m_technique == kTechCv || m_technique == kTechLsv) x *= m_scanRate;
        else if (m_technique == kTechScv) x *= m_sampleInterval / m_stepTime;
      }
    }
    m_x[k] = x;
    const float re = m_workA[k], im = m_workB[k];
    float y = 0.0f;
    if (m_spectrumPart == 0)
      y = std::sqrt(re * re + im * im) / fn;
    else if (m_spectrumPart == 1)
      y = re / fn;
    else if (m_spectrumPart == 2)
      y = im / fn;
    m_y[k] = value(y);
    if (threeBlocks) {
      m_y[n + k] = value(im / fn);
      m_y[2 * n + k] = value(re / fn);
    }
  }
}

bool CDataProc::FftInterpolate(std::int32_t start, std::int32_t end, std::int32_t factor) {
  if (!RangeOk(start, end, kDetrendMinPoints) || factor < 1) return false;
  const std::int32_t length = end - start;
  const std::int64_t n = PowerOfTwoAtLeast(length);
  const std::int64_t total = n * factor;
  const std::int64_t written = static_cast<std::int64_t>(length) * factor;
  // The radix-2 transform needs a power-of-two length, so the factor must be
  // one too; the resampled data and the longer transform must fit the engine.
  if (!IsPowerOfTwo(total) && factor != 1) return false;
  const std::int64_t m = total;
  if (!Reserve(std::max<std::int64_t>(m, start + written))) return false;
  std::int32_t nn;
  float m1, slope;
  if (!Detrend(start, end, nn, m1, slope)) return false;
  RealFft(nn);
  const std::int64_t shift = m - n;
  for (std::int64_t k = n - 1; k >= n / 2; --k) {
    m_workA[k + shift] = m_workA[k];
    m_workB[k + shift] = m_workB[k];
  }
  for (std::int64_t k = n / 2; k < m - n / 2; ++k) m_workA[k] = m_workB[k] = 0.0f;
  const float fn = static_cast<float>(n);
  for (std::int64_t k = 0; k < m; ++k) {
    m_workA[k] /= fn;
    m_workB[k] /= -fn;
  }
  Fft(static_cast<std::int32_t>(m));
  const float ff = static_cast<float>(factor);
  for (std::int64_t q = 0; q < written; ++q)
    m_y[start + q] = m_workA[q] + m1 + static_cast<float>(q) * slope / ff;
  return true;
}

// ---------------------------------------------------------------------------
// Semi-integration through the Fourier domain

namespace {

// Real data in re and a real kernel in im, both zero-padded to n: replaces
// them by the transform of (data conv kernel) or (data deconv kernel) with the
// inverse scaling applied, so a forward transform then yields the result.
void CombineSpectra(float* re, float* im, std::int64_t n, bool divide) {
  for (std::int64_t k = 0; k <= n / 2; ++k) {
    const std::int64_t mk = (n - k) % n;
    const double a = re[k], b = im[k], c = re[mk], d = im[mk];
    const std::complex<double> y((a + c) / 2, (b - d) / 2);
    const std::complex<double> w((b + d) / 2, -(a - c) / 2);
    const std::complex<double> p = divide ? y / w : y * w;
    const double dn = static_cast<double>(n);
    re[k] = static_cast<float>(p.real() / dn);
    im[k] = static_cast<float>(-p.imag() / dn);
    re[mk] = static_cast<float>(p.real() / dn);
    im[mk] = static_cast<float>(p.imag() / dn);
  }
}

}  // namespace

void CDataProc::SemiIntegrateFft(std::int32_t start, std::int32_t end) {
  const std::int32_t length = end - start;
  const std::int64_t n = 2 * static_cast<std::int64_t>(PowerOfTwoAtLeast(length));
  if (static_cast<std::int64_t>(m_scratchRe.size()) < n &&
      (!m_scratchRe.Allocate(static_cast<size_t>(n)) || !m_scratchIm.Allocate(static_cast<size_t>(n)))) {
    m_scratchRe.Free();
    m_scratchIm.Free();
    m_allocFailed = true;
    return;
  }
  float* re = m_scratchRe.data();
  float* im = m_scratchIm.data();
  float w = 1.0f;
  for (std::int64_t k = 0; k < n; ++k) {
    if (k < length) {
      if (k > 0) w = w * static_cast<float>(2 * k - 1) / static_cast<float>(2 * k);
      re[k] = m_y[start + k];
      im[k] = w;
    } else {
      re[k] = im[k] = 0.0f;
    }
  }
  FftArrays(re, im, n);
  CombineSpectra(re, im, n, false);
  FftArrays(re, im, n);
  const float root = std::sqrt(m_sampleInterval);
  for (std::int32_t i = 0; i < length; ++i) m_y[start + i] = root * re[i];
}

void CDataProc::FftSemiDerivOrInteg(std::int32_t start, std::int32_t end) {
  PositiveInterval();
  if (!RangeOk(start, end, 14)) return;
  const std::int32_t length = end - start;
  const std::int64_t n = 2 * static_cast<std::int64_t>(PowerOfTwoAtLeast(length));
  if (n > kDataProcMaxPoints) return;
  if (static_cast<std::int64_t>(m_scratchRe.size()) < n &&
      (!m_scratchRe.Allocate(static_cast<size_t>(n)) || !m_scratchIm.Allocate(static_cast<size_t>(n)))) {
    m_scratchRe.Free();
    m_scratchIm.Free();
    m_allocFailed = true;
    return;
  }
  float* re = m_scratchRe.data();
  float* im = m_scratchIm.data();
  for (std::int64_t k = 0; k < n; ++k) {
    re[k] = k < length ? m_y[start + k] : 0.0f;
    im[k] = k < n / 2 ? 1.0f / std::sqrt(static_cast<float>(k + 1)) : 0.0f;
  }
  FftArrays(re, im, n);
  CombineSpectra(re, im, n, m_semiMode == 0);
  FftArrays(re, im, n);
  const float root = std::sqrt(m_sampleInterval);
  for (std::int32_t i = 0; i < length; ++i) m_y[start + i] = m_semiMode == 0 ? re[i] / root : re[i] * root;
}
