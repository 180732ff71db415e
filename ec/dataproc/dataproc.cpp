// CDataProc: construction, least-squares convolution, derivatives, integrals,
// semi-integration and arithmetic.
#include "dataproc/dataproc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The filter's inner loop is also built for processors with wider vectors and chosen at run time;
// without fused multiply-add (-ffp-contract=off) every build gives the same numbers.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__)
#define QEV_FILTER_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QEV_FILTER_CLONES
#endif
// GCC's unroll-and-jam leaves the filter's loop scalar; other compilers have no such switch.
#if defined(__GNUC__) && !defined(__clang__)
#define QEV_NO_UNROLL_AND_JAM __attribute__((optimize("no-loop-unroll-and-jam")))
#else
#define QEV_NO_UNROLL_AND_JAM
#endif

namespace {

std::int64_t PowerOfTwoAtLeast(std::int64_t n) {
  std::int64_t p = 2;
  while (p < n) p *= 2;
  return p;
}

// Above this length the semi-integral convolution goes through the Fourier
// domain; below it the direct sum is cheap and is used as it stands.
constexpr std::int32_t kDirectSemiIntegral = 4096;

}  // namespace

namespace {

// Arrays of engines that have ended, at most one engine's worth, for the next engine.
platform::BlockPool<float>& ArrayPool() {
  static platform::BlockPool<float> pool(5);
  return pool;
}

}  // namespace

void CDataProc::ReleaseArrayPool() { ArrayPool().Clear(); }

CDataProc::CDataProc(std::int32_t points) {
  m_weightBlock.Allocate(49 * 49);
  if (m_weightBlock.empty()) return;
  m_weights = m_weightBlock.data();
  std::fill(m_weights, m_weights + 49 * 49, 1.0f);
  Reserve(std::clamp<std::int64_t>(points, 2, kDataProcMaxPoints));
}

CDataProc::~CDataProc() {
  for (auto& b : m_blocks) ArrayPool().Give(b);
}

bool CDataProc::Reserve(std::int64_t points) {
  if (m_weightBlock.empty() || points > kDataProcMaxPoints) return false;
  std::int64_t want = PowerOfTwoAtLeast(std::max<std::int64_t>(points, 2));
  if (want <= m_capacity) return true;
  platform::Block<float> grown[5];
  for (auto& b : grown)
    if (!ArrayPool().Take(b, static_cast<size_t>(want))) {
      for (auto& g : grown) ArrayPool().Give(g);
      m_allocFailed = true;
      return false;
    }
  for (int k = 0; k < 5; ++k)
    if (!m_blocks[k].empty()) std::memcpy(grown[k].data(), m_blocks[k].data(), m_blocks[k].size() * sizeof(float));
  for (int k = 0; k < 5; ++k) ArrayPool().Give(m_blocks[k]);
  for (int k = 0; k < 5; ++k) m_blocks[k] = std::move(grown[k]);
  m_workA = m_blocks[2].data();
  m_workB = m_blocks[3].data();
  m_workC = m_blocks[4].data();
  m_capacity = static_cast<std::int32_t>(want);
  if (!m_viewing) OwnData();
  return true;
}

void CDataProc::ViewData(float* x, float* y, std::int32_t points) {
  if (!Ok() || !x || !y) return;
  m_x = x, m_y = y;
  m_dataPoints = std::clamp(points, 0, m_capacity);
  m_viewing = true;
}

void CDataProc::OwnData() {
  m_x = m_blocks[0].data(), m_y = m_blocks[1].data();
  m_dataPoints = m_capacity;
  m_viewing = false;
}

bool CDataProc::RangeOk(std::int32_t start, std::int32_t end, std::int32_t minPoints) const {
  return m_capacity > 0 && start >= 0 && end <= m_dataPoints && end - start >= std::max(minPoints, 1);
}

// Half-width of the convolution window for a range of `length` points. The
// window never reaches beyond the range: a window as long as the range or
// longer shrinks to the longest odd window inside it.
int CDataProc::HalfWindow(std::int32_t length) const {
  int m = m_filterPoints > length ? (length - 1) / 2 : m_filterPoints / 2;
  m = std::min(m, (length - 1) / 2);
  return std::clamp(m, 0, 24);
}

// ---------------------------------------------------------------------------
// Weight table

float CDataProc::GenFact(int a, int b) {
  double f = 1.0;
  for (int j = a - b + 1; j <= a; ++j) f *= j;
  return static_cast<float>(f);
}

namespace {

// Gram polynomials of order 0 to 4 and their derivatives in closed form.
float GramClosed(int i, int m, int k, int s) {
  const double x = i, M = m;
  switch (k) {
    case 0:
      return s == 0 ? 1.0f : 0.0f;
    case 1:
      return static_cast<float>(s == 0 ? x / M : 1.0 / M);
    case 2: {
      const double d = M * (2 * M - 1);
      if (s == 0) return static_cast<float>((3 * x * x - M * (M + 1)) / d);
      if (s == 1) return static_cast<float>(6 * x / d);
      return static_cast<float>(6 / d);
    }
    case 3: {
      const double d = (M - 1) * M * (2 * M - 1);
      const double c = 3 * M * M + 3 * M - 1;
      if (s == 0) return static_cast<float>(x * (5 * x * x - c) / d);
      if (s == 1) return static_cast<float>((15 * x * x - c) / d);
      if (s == 2) return static_cast<float>(30 * x / d);
      return static_cast<float>(30 / d);
    }
    default: {
      const double d = 2 * M * (2 * M - 1) * (2 * M - 3) * (M - 1);
      const double c = 6 * M * M + 6 * M - 5;
      if (s == 0) return static_cast<float>((3 * M * (M * M - 1) * (M + 2) - 5 * x * x * (c - 7 * x * x)) / d);
      if (s == 1) return static_cast<float>((-10 * c * x + 140 * x * x * x) / d);
      if (s == 2) return static_cast<float>((-10 * c + 420 * x * x) / d);
      if (s == 3) return static_cast<float>(840 * x / d);
      return static_cast<float>(840 / d);
    }
  }
}

}  // namespace

float CDataProc::GramPoly(int i, int m, int k, int s) {
  if (k < 0 || s < 0 || s > k) return 0.0f;
  if (k <= 4) return GramClosed(i, m, k, s);
  // Higher orders by the three-term recurrence, one level at a time; rows
  // hold the derivatives 0 to s of the last three orders.
  constexpr int kMaxS = 49;
  if (s >= kMaxS) return 0.0f;
  float r2[kMaxS], r1[kMaxS], r0[kMaxS];
  for (int ss = 0; ss <= s; ++ss) {
    r2[ss] = ss <= 3 ? GramClosed(i, m, 3, ss) : 0.0f;
    r1[ss] = ss <= 4 ? GramClosed(i, m, 4, ss) : 0.0f;
  }
  for (int kk = 5; kk <= k; ++kk) {
    const float den = static_cast<float>(kk) * static_cast<float>(2 * m - kk + 1);
    const float a = static_cast<float>(4 * kk - 2) / den;
    const float b = static_cast<float>((kk - 1) * (2 * m + kk)) / den;
    for (int ss = 0; ss <= s; ++ss) {
      const float lower = ss > 0 ? r1[ss - 1] : 0.0f;
      r0[ss] = ss > kk ? 0.0f
                       : a * (static_cast<float>(i) * r1[ss] + static_cast<float>(ss) * lower) - b * r2[ss];
    }
    for (int ss = 0; ss <= s; ++ss) {
      r2[ss] = r1[ss];
      r1[ss] = r0[ss];
    }
  }
  return r1[s];
}

float CDataProc::ConvolutionWeight(int i, int t, int m, int n, int s) {
  float sum = 0.0f;
  for (int k = 0; k <= n; ++k) {
    const float c = static_cast<float>(2 * k + 1) * GenFact(2 * m, k) / GenFact(2 * m + k + 1, k + 1);
    sum += c * GramPoly(i, m, k, 0) * GramPoly(t, m, k, s);
  }
  return sum;
}

void CDataProc::BuildWeightTable(int m, int n, int s) {
  if (!m_weights || m < 0 || m > 24) return;
  if (m == m_tableM && n == m_tableN && s == m_tableS) return;
  for (int t = -m; t <= m; ++t)
    for (int j = -m; j <= m; ++j) W(t, j) = ConvolutionWeight(j, t, m, n, s);
  m_tableM = m;
  m_tableN = n;
  m_tableS = s;
}

// ---------------------------------------------------------------------------
// Least-squares convolution

void CDataProc::ConvolveHead(std::int32_t start, int m) {
  for (int k = 0; k < m; ++k) {
    float sum = 0.0f;
    for (int j = -m; j <= m; ++j) sum += W(k - m, j) * m_y[start + m + j];
    m_workA[start + k] = sum;
  }
}

void CDataProc::ConvolveTail(std::int32_t end, int m) {
  for (int k = 0; k < m; ++k) {
    float sum = 0.0f;
    for (int j = -m; j <= m; ++j) sum += W(k + 1, j) * m_y[end - m - 1 + j];
    m_workA[end - m + k] = sum;
  }
}

namespace {

// out[q] = the sum over j of w[j] srcs[j][q], each sum taken in the order of j from zero as a plain
// loop would (no reordering, no fused multiply-add): 64 points at a time, whose sums the compiler
// keeps in vector registers of the processor's width. Every point's sum is the one it would have
// alone, whatever the source of each tap.
// (Unroll-and-jam of the taps would merge two taps' loops into one the compiler leaves scalar.)
QEV_FILTER_CLONES QEV_NO_UNROLL_AND_JAM void ConvolveTaps(const float* w, int taps, const float* const* srcs, std::int64_t count,
                                    float* out) {
  constexpr int kLanes = 64;
  std::int64_t q = 0;
  for (bool last = false; !last && count >= kLanes; q += kLanes) {
    // The last points in a block of their own that overlaps the one before (worked out again, the same).
    if (q + kLanes >= count) q = count - kLanes, last = true;
    float a[kLanes] = {};
    for (int j = 0; j < taps; ++j) {
      const float wj = w[j];
      const float* s = srcs[j] + q;
      for (int l = 0; l < kLanes; ++l) a[l] += wj * s[l];
    }
    std::memcpy(out + q, a, sizeof a);
  }
  for (; q < count; ++q) {
    float a = 0.0f;
    for (int j = 0; j < taps; ++j) a += w[j] * srcs[j][q];
    out[q] = a;
  }
}

// to[c row + u] = from[8 u + c] for the groups u in [0, groups), c in [0, 8): a group's values dealt
// out to eight rows.
QEV_FILTER_CLONES void DealOut(const float* __restrict from, std::int64_t groups, float* __restrict to, std::int64_t row) {
  for (int c = 0; c < 8; ++c)
    for (std::int64_t u = 0; u < groups; ++u) to[c * row + u] = from[8 * u + c];
}

}  // namespace

void CDataProc::MakeKernel(std::int32_t start, std::int32_t end, FilterKernel& k) {
  k.start = start, k.end = end;
  k.m = HalfWindow(end - start);
  k.order = std::clamp(m_order, 0, 48);
  if (k.m == 0) return;
  // A window of 2m + 1 points supports polynomials up to order 2m.
  BuildWeightTable(k.m, std::min(std::max(k.order, 2), 2 * k.m), k.order);
  std::memcpy(k.table, m_weights, sizeof k.table);
}

void CDataProc::FilterValues(const FilterKernel& k, std::int32_t from, std::int32_t to, float* out) const {
  const int m = k.m;
  if (m == 0) {
    for (std::int32_t p = from; p < to; ++p) out[p - from] = k.order == 0 ? m_y[p] : 0.0f;
    return;
  }
  // The first and last m points: the rows of the window's ends.
  const std::int32_t headEnd = std::min(to, k.start + m), tailStart = std::max(from, k.end - m);
  for (std::int32_t p = from; p < headEnd; ++p) {
    const int row = (p - k.start) - m;
    float sum = 0.0f;
    for (int j = -m; j <= m; ++j) sum += k.Weight(row, j) * m_y[k.start + m + j];
    out[p - from] = sum;
  }
  for (std::int32_t p = tailStart; p < to; ++p) {
    const int row = (p - (k.end - m)) + 1;
    float sum = 0.0f;
    for (int j = -m; j <= m; ++j) sum += k.Weight(row, j) * m_y[k.end - m - 1 + j];
    out[p - from] = sum;
  }
  const std::int32_t a = std::max(from, k.start + m), b = std::min(to, k.end - m);
  if (a >= b) return;
  float w[49];
  const float* srcs[49];
  for (int j = -m; j <= m; ++j) w[j + m] = k.Weight(0, j), srcs[j + m] = m_y + a + j;
  ConvolveTaps(w, 2 * m + 1, srcs, b - a, out + (a - from));
}

void CDataProc::FilterSamples(const FilterKernel& k, std::int32_t rFirst, std::int32_t rEnd, float* out) const {
  constexpr int s = kSampleSpacing;
  static_assert(s == 8, "DealOut deals out groups of eight");
  const int m = k.m;
  // The samples whose whole window lies in the middle of the range; the others by their rows.
  const std::int32_t ra = std::clamp((k.start + m + s - 1) / s, rFirst, rEnd);
  const std::int32_t rb = std::clamp(m == 0 ? ra : (k.end - m + s - 1) / s, ra, rEnd);
  for (std::int32_t r = rFirst; r < ra; ++r) FilterValues(k, r * s, r * s + 1, out + (r - rFirst));
  for (std::int32_t r = rb; r < rEnd; ++r) FilterValues(k, r * s, r * s + 1, out + (r - rFirst));
  if (ra >= rb) return;
  // The points of the windows dealt out by their place in a group of s: phase c holds the values
  // at s u + c, so that each tap reads the values of consecutive samples one after another.
  constexpr std::int32_t kChunk = 512;
  constexpr int kMargin = (24 + s - 1) / s;  // groups before and after a chunk's samples
  constexpr std::int32_t kRow = kChunk + 2 * kMargin;
  float phases[s * kRow];
  float w[49];
  const float* srcs[49];
  for (int j = -m; j <= m; ++j) {
    w[j + m] = k.Weight(0, j);
    const int c = ((j % s) + s) % s, u = (j - c) / s;  // the point r s + j is in group r + u, place c
    srcs[j + m] = phases + c * kRow + kMargin + u;
  }
  for (std::int32_t r0 = ra; r0 < rb; r0 += kChunk) {
    const std::int32_t count = std::min(kChunk, rb - r0);
    // The values from r0 s - m (not below the range's start) to (r0 + count - 1) s + m, whole
    // groups where they lie in the data.
    const std::int64_t lo = static_cast<std::int64_t>(r0) * s - m, hi = static_cast<std::int64_t>(r0 + count - 1) * s + m + 1;
    const std::int64_t g0 = static_cast<std::int64_t>(r0) - kMargin;  // the group of phases[.. + 0]
    const std::int64_t gLo = lo / s, gHi = (hi + s - 1) / s;  // the groups [gLo, gHi) hold them
    const std::int64_t wholeHi = std::min<std::int64_t>(gHi, m_dataPoints / s);  // groups wholly in the data
    if (gLo < wholeHi) DealOut(m_y + gLo * s, wholeHi - gLo, phases + (gLo - g0), kRow);
    for (std::int64_t i = std::max(lo, wholeHi * s); i < hi; ++i) phases[(i % s) * kRow + (i / s - g0)] = m_y[i];
    ConvolveTaps(w, 2 * m + 1, srcs, count, out + (r0 - rFirst));
  }
}

void CDataProc::LeastSquaresFilter(std::int32_t start, std::int32_t end) {
  if (!RangeOk(start, end, 1)) return;
  FilterKernel k;
  MakeKernel(start, end, k);
  FilterValues(k, start, end, m_workA + start);
}

void CDataProc::SmoothRange(std::int32_t start, std::int32_t end) {
  m_order = 0;
  m_filterPoints = m_smoothPoints;
  if (!RangeOk(start, end, 1)) return;
  const int m = HalfWindow(end - start);
  if (m == 0) return;
  BuildWeightTable(m, std::min(2, 2 * m), 0);
  ConvolveTail(end, m);
  std::memcpy(m_y + end - m, m_workA + end - m, static_cast<size_t>(m) * sizeof(float));
}

void CDataProc::SmoothEnds(std::int32_t start, std::int32_t end) {
  m_order = 0;
  m_filterPoints = m_smoothPoints;
  if (!RangeOk(start, end, 1)) return;
  const int m = HalfWindow(end - start);
  if (m == 0) return;
  BuildWeightTable(m, std::min(2, 2 * m), 0);
  ConvolveHead(start, m);
  ConvolveTail(end, m);
  std::memcpy(m_y + start, m_workA + start, static_cast<size_t>(m) * sizeof(float));
  std::memcpy(m_y + end - m, m_workA + end - m, static_cast<size_t>(m) * sizeof(float));
}

void CDataProc::Smooth(std::int32_t start, std::int32_t end) {
  if (m_smoothMode == 0) {
    if (!RangeOk(start, end, 5)) return;
    m_order = 0;
    m_filterPoints = m_smoothPoints;
    LeastSquaresFilter(start, end);
    std::memcpy(m_y + start, m_workA + start, static_cast<size_t>(end - start) * sizeof(float));
  } else if (m_smoothMode == 1) {
    FourierSmooth(start, end);
  }
}

// ---------------------------------------------------------------------------
// Derivatives and integrals

void CDataProc::PositiveInterval() { m_sampleInterval = std::fabs(m_sampleInterval); }

void CDataProc::Derivative(std::int32_t start, std::int32_t end) {
  PositiveInterval();
  if (!RangeOk(start, end, 7)) return;
  m_order = m_derivOrder;
  m_filterPoints = m_derivPoints;
  LeastSquaresFilter(start, end);
  const float h = m_sampleInterval;
  const int orders = std::clamp(m_derivOrder, 0, 48);
  for (std::int32_t p = start; p < end; ++p) {
    float v = m_workA[p];
    for (int k = 0; k < orders; ++k) v /= h;
    m_y[p] = v;
  }
}

void CDataProc::Integrate(std::int32_t start, std::int32_t end) {
  PositiveInterval();
  if (!RangeOk(start, end, 2)) return;
  const float h = m_sampleInterval;
  float sum = m_y[start] * h / 2;
  m_y[start] = 0.0f;
  for (std::int32_t i = start + 1; i < end; ++i) {
    const float v = m_y[i];
    m_y[i] = sum + v * h / 2;
    sum += v * h;
  }
}

void CDataProc::SemiDerivOrInteg(std::int32_t start, std::int32_t end) {
  PositiveInterval();
  if (!RangeOk(start, end, 5)) return;
  if (m_semiMode == 0) {
    m_order = 1;
    m_filterPoints = 7;
    LeastSquaresFilter(start, end);
    for (std::int32_t p = start; p < end; ++p) m_y[p] = m_workA[p] / m_sampleInterval;
  }
  SemiIntegrate(start, end);
}

void CDataProc::SemiIntegrate(std::int32_t start, std::int32_t end) {
  PositiveInterval();
  if (!RangeOk(start, end, 1)) return;
  const std::int32_t length = end - start;
  if (length > kDirectSemiIntegral) {
    SemiIntegrateFft(start, end);
    return;
  }
  // Grünwald weights: the coefficients of (1 - z)^(-1/2).
  float* w = m_workC;
  w[0] = 1.0f;
  for (std::int32_t k = 1; k < length; ++k)
    w[k] = w[k - 1] * static_cast<float>(2 * k - 1) / static_cast<float>(2 * k);
  const float root = std::sqrt(m_sampleInterval);
  for (std::int32_t i = 0; i < length; ++i) {
    float sum = 0.0f;
    for (std::int32_t j = 0; j <= i; ++j) sum += w[i - j] * m_y[start + j];
    m_workB[start + i] = root * sum;
  }
  std::memcpy(m_y + start, m_workB + start, static_cast<size_t>(length) * sizeof(float));
}

void CDataProc::MathOperation(int op) {
  if (m_capacity == 0 || op < kMathAdd || op > kMathReciprocal) return;
  const std::int32_t n = std::clamp(m_pointCount, 0, m_dataPoints);
  float* y = m_y;
  switch (op) {
    case kMathAdd:
      for (std::int32_t i = 0; i < n; ++i) y[i] += m_addend;
      break;
    case kMathSubtract:
      for (std::int32_t i = 0; i < n; ++i) y[i] -= m_subtrahend;
      break;
    case kMathMultiply:
      for (std::int32_t i = 0; i < n; ++i) y[i] *= m_factor;
      break;
    case kMathDivide:
      for (std::int32_t i = 0; i < n; ++i) y[i] /= m_divisor;
      break;
    case kMathExp:
      for (std::int32_t i = 0; i < n; ++i) y[i] = std::exp(std::clamp(y[i], -50.0f, 50.0f));
      break;
    case kMathLog:
      for (std::int32_t i = 0; i < n; ++i) y[i] = y[i] == 0.0f ? -20.0f : std::log10(std::fabs(y[i]));
      break;
    case kMathSquare:
      for (std::int32_t i = 0; i < n; ++i) y[i] = y[i] > 1e10f ? 1e20f : y[i] * y[i];
      break;
    case kMathSqrt:
      for (std::int32_t i = 0; i < n; ++i) y[i] = std::sqrt(std::fabs(y[i]));
      break;
    case kMathReciprocal:
      for (std::int32_t i = 0; i < n; ++i) y[i] = y[i] == 0.0f ? 1e20f : 1.0f / y[i];
      break;
  }
}
