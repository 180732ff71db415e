// Fast, exact "%.Nf" and "%.Ne" of the values the program stores (single precision):
// the digits come from integer arithmetic on the value's binary form, rounded half to even
// as printf does in the C locale. Other values go to std::to_chars, which prints the same.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

namespace platform {

namespace {

using U128 = unsigned __int128;

constexpr int kMaxPow5 = 55;
struct Pow5Table {
  U128 v[kMaxPow5 + 1];
  constexpr Pow5Table() : v() {
    v[0] = 1;
    for (int k = 1; k <= kMaxPow5; ++k) v[k] = v[k - 1] * 5;
  }
};
constexpr Pow5Table kPow5;

constexpr std::uint64_t kPow10[] = {1ull,         10ull,         100ull,         1000ull,         10000ull,
                                    100000ull,    1000000ull,    10000000ull,    100000000ull,    1000000000ull,
                                    10000000000ull};

// A float's value as m * 2^e (m < 2^24); false for zero, infinities and NaN.
bool Decompose(float f, std::uint32_t& m, int& e) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const int be = static_cast<int>(bits >> 23 & 0xFF);
  const std::uint32_t frac = bits & 0x7FFFFF;
  if (be == 0xFF) return false;
  if (be == 0) {
    if (frac == 0) return false;
    m = frac, e = -149;
  } else {
    m = frac | 0x800000, e = be - 150;
  }
  return true;
}

// num / 2^shift rounded half to even (shift 1..127).
U128 ShiftRound(U128 num, int shift) {
  const U128 q = num >> shift, r = num - (q << shift), half = U128{1} << (shift - 1);
  return (r > half || (r == half && (q & 1))) ? q + 1 : q;
}

// num / den rounded half to even.
U128 DivRound(U128 num, U128 den) {
  const U128 q = num / den, r = num - q * den;
  return (r > den - r || (r == den - r && (q & 1))) ? q + 1 : q;
}

constexpr std::uint64_t Pow5(int k) { return k == 0 ? 1 : 5 * Pow5(k - 1); }
constexpr std::uint64_t Pow5Small(int k) { return Pow5(k); }
constexpr int kMaxPow5Small = 17;  // 5^17 < 2^40: times m < 2^24 below 2^64

// num / 2^shift rounded half to even (shift 1..63).
std::uint64_t ShiftRound64(std::uint64_t num, int shift) {
  const std::uint64_t q = num >> shift, r = num - (q << shift), half = std::uint64_t{1} << (shift - 1);
  return (r > half || (r == half && (q & 1))) ? q + 1 : q;
}

std::uint64_t DivRound64(std::uint64_t num, std::uint64_t den) {
  const std::uint64_t q = num / den, r = num - q * den;
  return (r > den - r || (r == den - r && (q & 1))) ? q + 1 : q;
}

// m * 2^e * 10^j rounded half to even to an integer below 2^64; false when the
// arithmetic would not fit (the caller falls back). 64-bit arithmetic where it fits.
bool ScaledRound(std::uint32_t m, int e, int j, std::uint64_t& out) {
  if (j >= 0 && j <= kMaxPow5Small) {
    static constexpr std::uint64_t kP[] = {Pow5(0),  Pow5(1),  Pow5(2),  Pow5(3),  Pow5(4),  Pow5(5),
                                           Pow5(6),  Pow5(7),  Pow5(8),  Pow5(9),  Pow5(10), Pow5(11),
                                           Pow5(12), Pow5(13), Pow5(14), Pow5(15), Pow5(16), Pow5(17)};
    const std::uint64_t num = kP[j] * m;
    const int s = e + j;
    if (s < 0 && s > -64) {
      out = ShiftRound64(num, -s);
      return true;
    }
    if (s <= -66) {  // num < 2^64 <= 2^(-s-2): below half a unit
      out = 0;
      return true;
    }
  } else if (j < 0 && -j <= 27) {
    const std::uint64_t den = Pow5Small(-j);
    const int a = e + j;  // m * 2^a / 5^-j
    if (a >= 0 && a <= 39) {
      out = DivRound64(std::uint64_t{m} << a, den);
      return true;
    }
    if (a < 0 && -a < 64 && (den >> (63 + a)) == 0) {
      out = DivRound64(m, den << -a);
      return true;
    }
  }
  U128 r;
  if (j >= 0) {
    if (j > 44) return false;  // 5^44 < 2^103: times m below 2^127
    const U128 num = kPow5.v[j] * m;
    const int s = e + j;  // the power of two left
    if (s >= 0) {
      if (s >= 64 || (num >> (127 - s)) != 0) return false;
      r = num << s;
    } else if (-s >= 128) {
      r = 0;  // num < 2^127 <= 2^(-s-1): below half a unit
    } else {
      r = ShiftRound(num, -s);
    }
  } else {
    const int J = -j;
    if (J > kMaxPow5) return false;
    const int a = e - J;  // m * 2^a / 5^J
    if (a >= 0) {
      if (a > 100) return false;
      r = DivRound(U128{m} << a, kPow5.v[J]);
    } else {
      const U128 den = kPow5.v[J];
      if (-a > 100 || (den >> (127 + a)) != 0) return false;
      r = DivRound(U128{m}, den << -a);
    }
  }
  if (r >> 64) return false;
  out = static_cast<std::uint64_t>(r);
  return true;
}

// Writes the decimal digits of v, at least width of them (leading zeros).
char* Digits(char* p, std::uint64_t v, int width = 1) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n < width) buf[n++] = '0';
  while (n) *p++ = buf[--n];
  return p;
}

char* Fallback(char* out, char* end, double v, std::chars_format form, int decimals) {
  const auto r = std::to_chars(out, end, v, form, decimals);
  return r.ec == std::errc() ? r.ptr : nullptr;
}

}  // namespace

char* FixedText(char* out, char* end, double v, int decimals) {
  const float f = static_cast<float>(v);
  std::uint32_t m = 0;
  int e = 0;
  std::uint64_t q = 0;
  if (decimals < 0 || decimals > 9 || end - out < 48 || static_cast<double>(f) != v ||
      (f != 0 && (!Decompose(f, m, e) || !ScaledRound(m, e, decimals, q))))
    return Fallback(out, end, v, std::chars_format::fixed, decimals);
  char* p = out;
  if (std::signbit(f)) *p++ = '-';
  p = Digits(p, q / kPow10[decimals]);
  if (decimals > 0) {
    *p++ = '.';
    p = Digits(p, q % kPow10[decimals], decimals);
  }
  return p;
}

// The library's text with the exponent's leading zeros dropped down to `digits`.
char* ExponentFallback(char* out, char* end, double v, int decimals, int digits) {
  char* p = Fallback(out, end, v, std::chars_format::scientific, decimals);
  if (!p || digits >= 2) return p;
  char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<std::size_t>(p - out)));
  if (!e || e + 2 >= p) return p;
  char* d = e + 2;  // after the exponent's sign
  char* z = d;
  while (z + digits < p && *z == '0') ++z;
  std::memmove(d, z, static_cast<std::size_t>(p - z));
  return p - (z - d);
}

char* ExponentText(char* out, char* end, double v, int decimals, int exponentDigits) {
  const float f = static_cast<float>(v);
  std::uint32_t m = 0;
  int e = 0;
  if (decimals < 0 || decimals > 9 || end - out < 48 || static_cast<double>(f) != v ||
      (f != 0 && !Decompose(f, m, e)))
    return ExponentFallback(out, end, v, decimals, exponentDigits);
  // The decimal exponent k: digits = v * 10^(decimals - k) rounded has decimals + 1 digits.
  // From the binary exponent: v lies in [2^b, 2^(b+1)), so k is floor(b log10 2) or one more.
  const int b = e + 31 - __builtin_clz(m | 1);
  int k = f == 0 ? 0 : (b * 78913) >> 18;
  // One comparison settles it but for values a rounding away from a power of ten (the loop
  // below mends those).
  static const struct Powers {
    double v[90];
    Powers() {
      for (int i = 0; i < 90; ++i) v[i] = std::pow(10.0, i - 50);
    }
  } kTen;
  if (f != 0 && k + 51 >= 0 && k + 51 < 90 && std::fabs(v) >= kTen.v[k + 51]) ++k;
  std::uint64_t d = 0;
  for (int tries = 0; f != 0; ++tries) {
    if (tries == 3 || !ScaledRound(m, e, decimals - k, d)) return ExponentFallback(out, end, v, decimals, exponentDigits);
    if (d >= kPow10[decimals + 1]) ++k;
    else if (d < kPow10[decimals]) --k;
    else break;
  }
  char* p = out;
  if (std::signbit(f)) *p++ = '-';
  *p++ = static_cast<char>('0' + d / kPow10[decimals]);
  if (decimals > 0) {
    *p++ = '.';
    p = Digits(p, d % kPow10[decimals], decimals);
  }
  *p++ = 'e';
  *p++ = k < 0 ? '-' : '+';
  return Digits(p, static_cast<std::uint64_t>(k < 0 ? -k : k), exponentDigits);
}

}  // namespace platform
