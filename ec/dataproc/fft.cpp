// CDataProc: the discrete Fourier transform and the operations built on it.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "dataproc/dataproc.h"

namespace {

bool IsPowerOfTwo(std::int64_t n) { return n >= 2 && (n & (n - 1)) == 0; }

std::int32_t PowerOfTwoAtLeast(std::int64_t n) {
  std::int64_t p = 2;
  while (p < n) p *= 2;
  return static_cast<std::int32_t>(p);
}

// Largest span whose twiddle factors are tabulated (beyond it the factors are
// advanced in the loop itself and the groups of the span are taken together).
constexpr std::int64_t kTwiddleTable = std::int64_t{1} << 20;

// Truncates a non-negative bin position, saturating at `limit`.
std::int64_t BinOf(float v, std::int64_t limit) {
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(limit)) return limit;
  return static_cast<std::int64_t>(v);
}

}  // namespace

void CDataProc::FftArrays(float* re, float* im, std::int64_t n) {
  if (!IsPowerOfTwo(n)) return;
  // Bit-reversal reordering.
  for (std::int64_t i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    std::int64_t bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  const std::int64_t table = std::min(n / 2, kTwiddleTable);
  if (static_cast<std::int64_t>(m_twiddles.size()) < 2 * table) m_twiddles.Allocate(static_cast<size_t>(2 * table));
  double* twr = m_twiddles.empty() ? nullptr : m_twiddles.data();
  double* twi = twr ? twr + table : nullptr;

  for (std::int64_t span = 2; span <= n; span *= 2) {
    const std::int64_t half = span / 2;
    const double theta = 2.0 * std::numbers::pi / static_cast<double>(span);
    const double h = std::sin(0.5 * theta);
    const double wpr = -2.0 * h * h;
    const double wpi = std::sin(theta);
    if (twr && half <= table) {
      double wr = 1.0, wi = 0.0;
      for (std::int64_t j = 0; j < half; ++j) {
        twr[j] = wr;
        twi[j] = wi;
        const double w = wr;
        wr = wr + wr * wpr - wi * wpi;
        wi = wi + wi * wpr + w * wpi;
      }
      for (std::int64_t g = 0; g < n; g += span) {
        float* ra = re + g;
        float* ia = im + g;
        float* rb = ra + half;
        float* ib = ia + half;
        for (std::int64_t j = 0; j < half; ++j) {
          const double tr = twr[j] * rb[j] - twi[j] * ib[j];
          const double ti = twr[j] * ib[j] + twi[j] * rb[j];
          rb[j] = static_cast<float>(ra[j] - tr);
          ib[j] = static_cast<float>(ia[j] - ti);
          ra[j] = static_cast<float>(ra[j] + tr);
          ia[j] = static_cast<float>(ia[j] + ti);
        }
      }
    } else {
      double wr = 1.0, wi = 0.0;
      for (std::int64_t j = 0; j < half; ++j) {
        for (std::int64_t a = j; a < n; a += span) {
          const std::int64_t b = a + half;
          const double tr = wr * re[b] - wi * im[b];
          const double ti = wr * im[b] + wi * re[b];
          re[b] = static_cast<float>(re[a] - tr);
          im[b] = static_cast<float>(im[a] - ti);
          re[a] = static_cast<float>(re[a] + tr);
          im[a] = static_cast<float>(im[a] + ti);
        }
        const double w = wr;
        wr = wr + wr * wpr - wi * wpi;
        wi = wi + wi * wpr + w * wpi;
      }
    }
  }
  // The loops above use the positive exponent; exchanging bins k and n - k
  // gives the transform with the negative one.
  for (std::int64_t k = 1; k < n / 2; ++k) {
    std::swap(re[k], re[n - k]);
    std::swap(im[k], im[n - k]);
  }
}

void CDataProc::Fft(std::int32_t n) {
  if (!IsPowerOfTwo(n) || n > m_capacity) return;
  FftArrays(m_workA, m_workB, n);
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
  if (m_technique == 0 || m_technique == 1 || m_technique == 3) return m_sampleInterval / m_scanRate;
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
  Fft(n);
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
  Fft(n);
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
  if (!IsPowerOfTwo(n) || n > m_capacity) return;
  std::memcpy(m_workA, m_y, static_cast<size_t>(n) * sizeof(float));
  std::memset(m_workB, 0, static_cast<size_t>(n) * sizeof(float));
  Fft(n);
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
  const bool threeBlocks = m_spectrumPart == 0 && n <= 32768;
  if (threeBlocks && !Reserve(3 * static_cast<std::int64_t>(n))) return;
  std::memcpy(m_workA, m_y + start, static_cast<size_t>(length) * sizeof(float));
  std::memset(m_workB, 0, static_cast<size_t>(n) * sizeof(float));
  for (std::int32_t j = length; j < n; ++j) m_workA[j] = 0.0f;
  Fft(n);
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
        if (m_technique == 0 || m_technique == 1)
          x *= m_scanRate;
        else if (m_technique == 2)
          x *= m_sampleInterval / m_stepTime;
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
  Fft(nn);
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
