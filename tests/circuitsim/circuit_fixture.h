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

}  // namespace circuit_test
