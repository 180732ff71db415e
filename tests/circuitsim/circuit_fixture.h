// Circuits built the way the editor builds them (placing and linking), spectra of known
// circuits computed here, and a deterministic noise source.
#pragma once
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "circuitsim/impsim.h"

namespace circuit_test {

using Complex = std::complex<double>;
using namespace circuit;

// Element numbers of a Randles circuit with a constant phase element: Ru in series with
// (Q parallel with (Rct in series with W)).
struct Randles {
  int ru = 0, q = 0, rct = 0, w = 0;
};

inline Randles BuildRandles(CImpSimEngine& e) {
  Randles r;
  r.ru = e.PlaceElement(kResistor, 1000, 5000);
  r.q = e.PlaceElement(kConstantPhase, 3000, 6000);
  r.rct = e.PlaceElement(kResistor, 3000, 4000);
  r.w = e.PlaceElement(kWarburg, 5000, 4000);
  e.Connect(+1, -r.ru);
  e.Connect(+r.ru, -r.q);
  e.Connect(+r.ru, -r.rct);
  e.Connect(+r.rct, -r.w);
  e.Connect(+r.q, -2);
  e.Connect(+r.w, -2);
  return r;
}

// Warburg coefficient sigma (ohm s^-1/2) as the element's Y0 = 1 / (sigma sqrt 2).
inline double WarburgY0(double sigma) { return 1.0 / (sigma * std::sqrt(2.0)); }

inline Complex RandlesZ(double w, double ru, double rct, double q, double n, double sigma) {
  const Complex jw(0, w);
  const Complex zq = 1.0 / (q * std::pow(jw, n));
  const Complex zw = sigma * Complex(1, -1) / std::sqrt(w);
  return ru + 1.0 / (1.0 / zq + 1.0 / (rct + zw));
}

// Normal deviates from the standard Mersenne twister (the same numbers everywhere).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : g_(seed) {}
  double Next() {
    const double u1 = (g_() + 1.0) / 4294967297.0, u2 = (g_() + 1.0) / 4294967297.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  std::mt19937 g_;
};

struct Spectrum {
  std::vector<float> f, re, im;
};

// n log-spaced frequencies from high to low (as a run records them).
inline std::vector<double> LogFrequencies(double high, double low, int n) {
  std::vector<double> f(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) f[static_cast<size_t>(i)] = high * std::pow(low / high, i / (n - 1.0));
  return f;
}

// Ru 100 ohm, Rct 1 kohm, Q 20e-6 with n 0.9, Warburg coefficient 150 ohm s^-1/2, sampled at 60
// log-spaced frequencies (100 kHz down to 10 mHz) with 1% noise on each component.
inline Spectrum NoisyRandles(std::uint32_t seed) {
  Spectrum s;
  Noise noise(seed);
  for (double f : LogFrequencies(1e5, 0.01, 60)) {
    const Complex z = RandlesZ(2 * M_PI * f, 100, 1000, 20e-6, 0.9, 150);
    s.f.push_back(static_cast<float>(f));
    s.re.push_back(static_cast<float>(z.real() * (1 + 0.01 * noise.Next())));
    s.im.push_back(static_cast<float>(z.imag() * (1 + 0.01 * noise.Next())));
  }
  return s;
}

}  // namespace circuit_test
