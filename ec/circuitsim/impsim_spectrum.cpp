// CImpSimEngine: element impedance models, the frequency grid, the spectrum of the
// circuit and the hand-over of spectra.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "circuitsim/impsim.h"
#include "circuitsim/impsim_internal.h"
#include "platform/ui.h"

using namespace circuit;
using Complex = std::complex<double>;

namespace {
constexpr double kHalfPi = 1.5707963268;
constexpr double kOpenD = kOpen;
// 2 pi as the grid and the fit data take it (single precision values).
constexpr float kTwoPiGrid = 6.2831854820251465f;
constexpr float kTwoPiData = 6.283185005187988f;
}  // namespace

void CImpSimEngine::ComplexTanh(double x, double y, double& re, double& im) {
  double e = std::exp(2.0 * std::clamp(x, -154.0, 154.0));
  if (e < 1e-20) e = 1e-20;
  double d = e + 1.0 / e + 2.0 * std::cos(2.0 * y);
  if (d >= 0 && d < 1e-20) d = 1e-20;
  else if (d < 0 && d > -1e-20) d = -1e-20;
  re = (e - 1.0 / e) / d;
  im = 2.0 * std::sin(2.0 * y) / d;
}

void CImpSimEngine::ComplexCoth(double x, double y, double& re, double& im) {
  double e = std::exp(2.0 * std::clamp(x, -154.0, 154.0));
  if (e < 1e-20) e = 1e-20;
  double d = e + 1.0 / e - 2.0 * std::cos(2.0 * y);
  if (d >= 0 && d < 1e-20) d = 1e-20;
  else if (d < 0 && d > -1e-20) d = -1e-20;
  re = (e - 1.0 / e) / d;
  im = -2.0 * std::sin(2.0 * y) / d;
}

namespace {

// What one element's impedance needs of its values, worked out once per spectrum.
struct Coef {
  int type = 0;
  bool open = false;
  double a = 0, b = 0, c = 0, d = 0, e = 0;
};

Coef MakeCoef(const CircuitElement& el) {
  Coef k;
  k.type = el.type;
  const double p1 = el.value[0], p2 = el.value[1], p3 = el.value[2];
  switch (el.type) {
    case kResistor:
    case kInductor:
      k.a = p1;
      break;
    case kCapacitor:
      k.open = !(p1 > 1e-20);
      k.a = k.open ? 0 : 1.0 / p1;
      break;
    case kWarburg:
      k.open = p1 == 0;
      k.a = k.open ? 0 : 1.0 / (p1 * 1.41421356);
      break;
    case kConstantPhase:
      k.open = p1 == 0;
      k.a = std::cos(-p2 * kHalfPi) / p1;
      k.b = std::sin(-p2 * kHalfPi) / p1;
      k.c = p2;
      break;
    case kColeCole:
      k.a = p1, k.b = p2, k.c = p3;
      k.d = std::cos(p2 * kHalfPi), k.e = std::sin(p2 * kHalfPi);
      break;
    case kColeDavidson:
    case kOpenFiniteDiffusion:
    case kFiniteDiffusion:
    case kGerischer:
      k.a = p1, k.b = p2, k.c = p3;
      break;
    default:
      k.type = 0;
      break;
  }
  return k;
}

// The impedance of an element at angular frequency w (s = sqrt(w), lnw = log(w)).
Complex ElementZ(const Coef& k, double w, double s, double lnw) {
  switch (k.type) {
    case kResistor:
      return {k.a, 0};
    case kCapacitor:
      return {0, w > 1e-20 && !k.open ? -k.a / w : -kOpenD};
    case kInductor:
      return {0, w * k.a};
    case kWarburg: {
      if (s == 0 || k.open) return {kOpenD, -kOpenD};
      const double re = k.a / s;
      return {re, -re};
    }
    case kConstantPhase: {
      const double p = w > 0 ? std::exp(k.c * lnw) : std::pow(w, k.c);
      if (p == 0 || k.open || !std::isfinite(p)) return {kOpenD, -kOpenD};
      return {k.a / p, k.b / p};
    }
    case kColeCole: {
      const double wt = w * k.c;
      const double a = wt > 0 ? std::exp(k.b * std::log(wt)) : 0.0;
      const double dr = 1.0 + a * k.d, di = a * k.e;
      double d2 = dr * dr + di * di;
      if (d2 < 1e-20) d2 = 1e-20;
      return {k.a * dr / d2, -k.a * di / d2};
    }
    case kColeDavidson: {
      const double wt = w * k.c;
      double m = std::exp(k.b * std::log(std::sqrt(1.0 + wt * wt)));
      const double phi = std::atan(wt);
      if (m < 1e-20) m = 1e-20;
      return {k.a * std::cos(k.b * phi) / m, -k.a * std::sin(k.b * phi) / m};
    }
    case kOpenFiniteDiffusion:
    case kFiniteDiffusion: {
      const double x = k.b * s / std::sqrt(2.0);
      double a, b;
      if (k.type == kOpenFiniteDiffusion) CImpSimEngine::ComplexTanh(x, x, a, b);
      else CImpSimEngine::ComplexCoth(x, x, a, b);
      double d = k.a * s * std::sqrt(2.0);
      if (d < 1e-20) d = 1e-20;
      return {(a + b) / d, (b - a) / d};
    }
    case kGerischer: {
      const double theta = std::atan2(w, k.b);
      const double d = k.a * std::sqrt(std::sqrt(k.b * k.b + w * w));
      if (!(d > 1e-20) || !std::isfinite(d)) return {kOpenD, -kOpenD};
      return {std::cos(theta / 2) / d, -std::sin(theta / 2) / d};
    }
    default:
      return {0, 0};
  }
}

double LogW(double w) { return w > 0 ? std::log(w) : -std::numeric_limits<double>::infinity(); }

}  // namespace

void CImpSimEngine::ComputeElementImpedance(int k, double w, double s) {
  CircuitElement& e = m_el[k];
  m_keptFill[k] = 0;  // the fields no longer hold a spectrum's last point
  const Coef c = MakeCoef(e);
  if (c.type == 0) return;  // no element type: left as it was
  m_z[k] = ElementZ(c, w, s, LogW(w));
  e.zRe = static_cast<float>(m_z[k].real());
  e.zIm = static_cast<float>(m_z[k].imag());
}

void CImpSimEngine::SetTypeLimits(int k) {
  CircuitElement& e = m_el[k];
  const ElementTypeInfo* t = TypeInfo(e.type);
  if (!t) return;
  e.paramCount = t->paramCount;
  for (int p = 0; p < t->paramCount; ++p) {
    e.lower[p] = t->lower[p];
    e.upper[p] = t->upper[p];
  }
}

// ---- spectrum ----

void CImpSimEngine::SetFrequencyRange(float low, float high, int pointsPerDecade) {
  m_lowFreq = low;
  m_highFreq = high;
  m_pointsPerDecade = pointsPerDecade;
  m_rangeSet = 1;
}

bool CImpSimEngine::Simulate() {
  if (m_N < 3 || m_linkCount < 1 || ListCount(+1) < 1 || ListCount(-2) < 1) {
    SignalBeep();
    platform::MessageBox("Inanition circuit!", "Error!");
    return false;
  }
  if (m_lowFreq > m_highFreq) std::swap(m_lowFreq, m_highFreq);
  if (m_pointsPerDecade < 1) m_pointsPerDecade = 12;
  const float r = static_cast<float>(std::exp(std::log(10.0) / m_pointsPerDecade));
  // Points from the low frequency up to the high one (at most one past the limit is
  // counted; a low frequency of 0 or less gives one point).
  int n = 1;
  float f = m_lowFreq;
  while (n <= kCurveHalf) {
    f = f * r;
    if (!(f <= m_highFreq) || !(f > 0)) break;
    ++n;
  }
  if (n > kCurveHalf || n < 2) {
    platform::MessageBox("total n out of range", "    ERROR");
    return false;
  }
  m_n = n;
  BuildFrequencyGrid(r);
  ComputeSpectrum();
  return true;
}

void CImpSimEngine::BuildFrequencyGrid(float r) {
  const int n = std::clamp(m_n, 1, static_cast<int>(kCurveHalf));
  m_w[n - 1] = m_lowFreq * kTwoPiGrid;
  m_sqrtW[n - 1] = std::sqrt(m_w[n - 1]);
  ++m_freqGeneration;
  for (int i = n - 2; i >= 0; --i) {
    m_w[i] = m_w[i + 1] * r;
    m_sqrtW[i] = std::sqrt(m_w[i]);
  }
}

// Impedances of one element at a block of frequencies (pw: w^-n of a constant phase element).
// The common types go four frequencies at a time, up to m rounded up to a multiple of 4 (the
// arrays have room for it).
QEV_VECTOR_CLONES static void ElementBlock(const Coef& k, const float* w, const float* s, const double* pw, int m,
                                           double* re, double* im) {
  const V4 zero = {}, one = zero + 1.0, open = zero + kOpenD;
  auto wide = [](const float* p, V4& v) {
    F4 f;
    Load(f, p);
    v = __builtin_convertvector(f, V4);
  };
  switch (k.type) {
    case kResistor:
      for (int i = 0; i < m; i += 4) Store(re + i, zero + k.a), Store(im + i, zero);
      return;
    case kInductor:
      for (int i = 0; i < m; i += 4) {
        V4 wv;
        wide(w + i, wv);
        Store(re + i, zero), Store(im + i, wv * k.a);
      }
      return;
    case kCapacitor:
      if (k.open) break;
      for (int i = 0; i < m; i += 4) {
        V4 wv;
        wide(w + i, wv);
        const M4 ok = wv > 1e-20;
        Store(re + i, zero), Store(im + i, ok ? -k.a / (ok ? wv : one) : -open);
      }
      return;
    case kWarburg:
      if (k.open) break;
      for (int i = 0; i < m; i += 4) {
        V4 sr;
        wide(s + i, sr);
        const M4 none = sr == 0;
        const V4 v = k.a / (none ? one : sr);
        Store(re + i, none ? open : v), Store(im + i, none ? -open : -v);
      }
      return;
    case kConstantPhase:
      if (k.open) break;
      for (int i = 0; i < m; i += 4) {
        V4 q;
        Load(q, pw + i);
        const M4 none = (q == 0) | ((q - q) != 0);
        Store(re + i, none ? open : k.a * q), Store(im + i, none ? -open : k.b * q);
      }
      return;
    default:
      break;
  }
  for (int i = 0; i < m; ++i) {
    const Complex z = ElementZ(k, w[i], s[i], LogW(w[i]));
    re[i] = z.real(), im[i] = z.imag();
  }
}

void CImpSimEngine::SetWorkFrequencies(const float* w, int n) {
  m_n = std::clamp(n, 0, static_cast<int>(kCurveHalf));
  for (int i = 0; i < m_n; ++i) {
    m_w[i] = w[i];
    m_sqrtW[i] = std::sqrt(std::max(w[i], 0.0f));
  }
  ++m_freqGeneration;
}

namespace {
// exp(x) = 2^(k/128) exp(r), with k the integer nearest to x 128/ln 2 and |r| <= ln 2/256: the
// powers of 2^(1/128) from a table (each as a double and the part it leaves out, relative to it)
// and exp(r) - 1 from its series to r^5 (the terms left out are below 2^-60 of the result).
struct ExpTable {
  double tail[128];
  std::uint64_t bits[128];  // of 2^(i/128), less i in the exponent field's lowest bits
  double ln2HighN, ln2LowN;  // ln 2/128 in two parts, the first exact in products with k
  ExpTable() {
    for (int i = 0; i < 128; ++i) {
      const long double v = std::exp2(static_cast<long double>(i) / 128);
      const double high = static_cast<double>(v);
      tail[i] = static_cast<double>((v - high) / high);
      std::uint64_t b;
      std::memcpy(&b, &high, sizeof b);
      bits[i] = b - (static_cast<std::uint64_t>(i) << 45);
    }
    const long double ln2N = 0.693147180559945309417232121458176568L / 128;
    std::uint64_t b;
    const double d = static_cast<double>(ln2N);
    std::memcpy(&b, &d, sizeof b);
    b &= ~((std::uint64_t{1} << 20) - 1);  // 33 bits: k up to 2^20 multiplies it exactly
    std::memcpy(&ln2HighN, &b, sizeof b);
    ln2LowN = static_cast<double>(ln2N - ln2HighN);
  }
};
const ExpTable& Exp2Table() {
  static const ExpTable table;
  return table;
}
}  // namespace

typedef std::uint64_t U4 __attribute__((vector_size(32)));

QEV_VECTOR_CLONES void ExpOfProducts(double a, const double* x, double* out, int n) {
  const ExpTable& T = Exp2Table();
  const V4 zero = {};
  const V4 shift = zero + 0x1.8p52, invLn2N = zero + 128 / 0.693147180559945309417232121458176568;
  const V4 high = zero + T.ln2HighN, low = zero + T.ln2LowN;
  const V4 c2 = zero + 1.0 / 2, c3 = zero + 1.0 / 6, c4 = zero + 1.0 / 24, c5 = zero + 1.0 / 120;
  const V4 limit = zero + 700;
  for (int i = 0; i < n; i += 4) {
    V4 v;
    Load(v, x + i);
    const V4 y = a * v;
    const V4 shifted = y * invLn2N + shift;  // k in the lowest bits
    const M4 k = reinterpret_cast<M4>(shifted);
    const V4 kd = shifted - shift;
    const V4 r = (y - kd * high) - kd * low;
    const M4 j = k & 127;
    const V4 tail = {T.tail[j[0]], T.tail[j[1]], T.tail[j[2]], T.tail[j[3]]};
    // Wrapping sums: the bits of k above the exponent field fall off.
    const U4 bits = U4{T.bits[j[0]], T.bits[j[1]], T.bits[j[2]], T.bits[j[3]]} + (reinterpret_cast<U4>(k) << 45);
    const V4 scale = reinterpret_cast<V4>(bits);
    const V4 r2 = r * r;
    const V4 p = tail + r + r2 * (c2 + r * c3) + r2 * r2 * (c4 + r * c5);
    V4 e = scale + scale * p;
    // Beyond +-700 (overflow and underflow near), infinite or NaN: the library's exp.
    const M4 outside = !((y < limit) & (y > -limit));
    if (__builtin_expect(outside[0] | outside[1] | outside[2] | outside[3], 0))
      for (int l = 0; l < 4; ++l)
        if (outside[l]) e[l] = std::exp(y[l]);
    Store(out + i, e);
  }
}

int CImpSimEngine::PowSlot(double exponent, int n) {
  int p = -1;
  for (int s = 0; s < kPowSlots && p < 0; ++s) {
    const PowMemo& pm = m_powMemo[s];
    if (pm.exponent == exponent && pm.generation == m_freqGeneration && pm.n == n) p = s;
  }
  if (p < 0) {
    p = 0;
    for (int s = 1; s < kPowSlots; ++s)
      if (m_powMemo[s].used < m_powMemo[p].used) p = s;
    if (m_lnWGeneration != m_freqGeneration || m_lnWCount < n) {
      m_lnWPositive = true;
      for (int i = 0; i < n; ++i) {
        m_lnW[i] = LogW(m_w[i]);
        m_lnWPositive = m_lnWPositive && m_w[i] > 0;
      }
      m_lnWGeneration = m_freqGeneration;
      m_lnWCount = n;
    }
    double* q = &m_memoPow[p * kPadded];
    ExpOfProducts(exponent, m_lnW, q, n);
    if (!m_lnWPositive)
      for (int i = 0; i < n; ++i)
        if (!(m_w[i] > 0)) q[i] = std::pow(static_cast<double>(m_w[i]), exponent);
    for (int i = 0; i < n; i += 4) {
      V4 v;
      Load(v, q + i);
      Store(q + i, 1.0 / v);
    }
    m_powMemo[p] = {exponent, std::cos(-exponent * kHalfPi), std::sin(-exponent * kHalfPi), m_freqGeneration, n, 0};
  }
  m_powMemo[p].used = ++m_memoClock;
  return p;
}

int CImpSimEngine::UpdateElementArrays() {
  const int n = std::clamp(m_n, 0, static_cast<int>(kCurveHalf));
  if (m_memoGeneration != m_freqGeneration || m_memoCount != n) {
    // Other frequencies: nothing kept holds them.
    for (auto& pair : m_memo)
      for (ElementMemo& memo : pair) memo.valid = false;
    m_memoGeneration = m_freqGeneration;
    m_memoCount = n;
  }
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    // A fit tries a value and often goes back to the one before: the arrays of the last two
    // value sets of each element are kept. The slot not in use is the one used less recently:
    // a value set found in neither takes it. Values are compared bit for bit, one float at a
    // time: the fit has just stored them one by one, and a wider read of two fresh stores
    // waits for both to reach the cache.
    const int was = m_memoSlot[k];
    int slot = was;
    auto holds = [&](const ElementMemo& memo) {
      if (!memo.valid || memo.key.type != e.type) return false;
      for (int i = 0; i < 3; ++i)
        if (std::bit_cast<std::uint32_t>(memo.key.v[i]) != std::bit_cast<std::uint32_t>(e.value[i])) return false;
      return true;
    };
    bool kept = holds(m_memo[k][slot]);
    if (kept && m_memo[k][slot].fill == m_keptFill[k]) continue;  // as at the last call: the usual case
    if (!kept) {
      slot ^= 1;
      kept = holds(m_memo[k][slot]);
    }
    double* re = &m_memoRe[(2 * k + slot) * kPadded];
    double* im = &m_memoIm[(2 * k + slot) * kPadded];
    ElementMemo& memo = m_memo[k][slot];
    if (slot != was || !kept) {
      m_memoSlot[k] = slot;
      m_inputs->re[k] = re;
      m_inputs->im[k] = im;
    }
    if (!kept) {
      memo.key.type = e.type;
      for (int i = 0; i < 3; ++i) memo.key.v[i] = e.value[i];
      memo.valid = true;
      memo.fill = ++m_memoClock;
      memo.none = !TypeInfo(e.type);
      if (memo.none) continue;
      Coef coef;
      const double* pw = nullptr;
      if (e.type == kConstantPhase) {
        // w^-n at every frequency, and the coefficients, for this exponent.
        const double y0 = e.value[0];
        const PowMemo& pm = m_powMemo[PowSlot(e.value[1], n)];
        coef.type = kConstantPhase;
        coef.open = y0 == 0;
        coef.a = pm.cosine / y0;
        coef.b = pm.sine / y0;
        coef.c = pm.exponent;
        pw = &m_memoPow[(&pm - m_powMemo) * kPadded];
      } else {
        coef = MakeCoef(e);
      }
      ElementBlock(coef, m_w, m_sqrtW, pw, n, re, im);
      // The fused evaluation reads up to a multiple of 4 points: the last point's values fill the rest.
      for (int i = n; n > 0 && i % 4 != 0; ++i) re[i] = re[n - 1], im[i] = im[n - 1];
    }
    // The element's impedance fields hold the last point's impedance.
    if (n > 0 && !memo.none && memo.fill != m_keptFill[k]) {
      m_keptFill[k] = memo.fill;
      m_z[k] = {re[n - 1], im[n - 1]};
      e.zRe = static_cast<float>(m_z[k].real());
      e.zIm = static_cast<float>(m_z[k].imag());
    }
  }
  return n;
}

NetInputs CImpSimEngine::ElementInputs(int offset) const {
  NetInputs in;  // the plans read elements 3..N only
  for (int k = 3; k <= m_N; ++k) {
    const int at = (2 * k + m_memoSlot[k]) * kPadded + offset;
    in.re[k] = &m_memoRe[at];
    in.im[k] = &m_memoIm[at];
  }
  return in;
}

void CImpSimEngine::ComputeSpectrum() {
  if (!m_topologyFrozen) EnsurePlan();
  const int n = UpdateElementArrays();
  if (m_plan->result == NetworkPlan::kBranch && n > 0) {
    EvaluatePlanSpectrum(*m_plan, *m_inputs, n, m_simRe, m_simIm, &m_netRe, &m_netIm);
  } else {
    NetBlock work;
    for (int i0 = 0; i0 < n; i0 += NetBlock::kSize) {
      const int m = std::min(NetBlock::kSize, n - i0);
      EvaluatePlanBlock(*m_plan, m_N, ElementInputs(i0), work, m, m_simRe + i0, m_simIm + i0, &m_netRe, &m_netIm);
    }
  }
}

float CImpSimEngine::SpectrumAndError() {
  if (!m_topologyFrozen) EnsurePlan();
  if (!m_measuredUsable || m_plan->result != NetworkPlan::kBranch || m_n <= 0) {
    ComputeSpectrum();
    return FitError();
  }
  const int n = UpdateElementArrays();
  if (m_weightsGeneration != m_freqGeneration || m_weightsCount != n) {
    // The weights of the points in use; the points after them weigh nothing.
    std::copy(m_invMod2, m_invMod2 + n, m_fusedWeights);
    std::fill(m_fusedWeights + n, m_fusedWeights + kPadded, 0.0);
    m_weightsGeneration = m_freqGeneration;
    m_weightsCount = n;
  }
  const double sum = EvaluatePlanWithError(*m_plan, *m_inputs, n, m_measReD, m_measImD, m_fusedWeights, m_simRe,
                                           m_simIm, &m_netRe, &m_netIm);
  // An open or irreducible network gives an error beyond any fit.
  if (!(sum >= 0) || sum > kImpossibleError) return kImpossibleError;
  return static_cast<float>(sum);
}

void CImpSimEngine::SetMeasuredSpectrum(const float* f, const float* zRe, const float* zIm, int n) {
  n = std::clamp(n, 0, static_cast<int>(kCurveHalf));
  for (int i = 0; i < n; ++i) {
    m_curveF[i] = f[i];
    m_curveRe[i] = zRe[i];
    m_curveIm[i] = zIm[i];
  }
  m_pointCount = n;
}

bool CImpSimEngine::PrepareFitData() {
  const int n = m_pointCount;
  if (n < 2 || n >= kCurveHalf) return false;
  for (int i = 0; i < n; ++i) {
    m_w[i] = m_curveF[i] * kTwoPiData;
    m_sqrtW[i] = std::sqrt(std::max(m_w[i], 0.0f));
    m_measRe[i] = m_curveRe[i];
    m_measIm[i] = m_curveIm[i];
    m_measMod2[i] = m_measRe[i] * m_measRe[i] + m_measIm[i] * m_measIm[i];
  }
  m_n = n;
  ++m_freqGeneration;
  m_measuredUsable = true;
  for (int i = 0; i < n; ++i) {
    m_measuredUsable = m_measuredUsable && m_measMod2[i] > 0;
    m_invMod2[i] = m_measMod2[i] > 0 ? 1.0 / m_measMod2[i] : 0.0;
    m_measReD[i] = m_measRe[i];
    m_measImD[i] = m_measIm[i];
  }
  m_tolerance = static_cast<float>(n * 1e-12);
  return true;
}

void CImpSimEngine::StoreSpectrum(int kind) {
  const int n = std::clamp(m_n, 0, static_cast<int>(kCurveHalf));
  const int base = kind == 2 ? kCurveHalf : 0;
  const float twoPi = kind == 2 ? kTwoPiData : kTwoPiGrid;
  m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    m_curveF[base + i] = m_w[i] / twoPi;
    m_curveRe[base + i] = m_simRe[i];
    m_curveIm[base + i] = m_simIm[i];
  }
  m_resultKind = kind;
}
