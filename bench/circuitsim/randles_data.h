// The fit benches' data: a Randles circuit with a constant phase element and a Warburg element
// (100 ohm, 1000 ohm, 20 uF s^(n-1) with n = 0.9, sigma 150), 60 frequencies from 100 kHz down
// to 10 mHz with 1% noise, and the circuit set up for fitting from the initial estimates.
#pragma once
#include <cmath>

#include "circuit_fixture.h"

namespace circuit_test {

inline Spectrum NoisyRandles() {
  Spectrum s;
  Noise noise(20240611);
  for (double f : LogFrequencies(1e5, 0.01, 60)) {
    const Complex z = RandlesZ(2 * M_PI * f, 100, 1000, 20e-6, 0.9, 150);
    s.f.push_back(static_cast<float>(f));
    s.re.push_back(static_cast<float>(z.real() * (1 + 0.01 * noise.Next())));
    s.im.push_back(static_cast<float>(z.imag() * (1 + 0.01 * noise.Next())));
  }
  return s;
}

// The circuit as a user draws it, with the exponent of the constant phase element free.
inline Randles BuildFitCircuit(CImpSimEngine& e) {
  const Randles r = BuildRandles(e);
  e.Element(r.q).fixed[1] = 0;
  e.Element(r.q).freeCount = 2;
  return r;
}

}  // namespace circuit_test
