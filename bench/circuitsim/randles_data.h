// The fit benches' data (the fit tests' Randles spectrum with its first noise draw) and the
// circuit set up for fitting from the initial estimates.
#pragma once
#include <cmath>

#include "circuit_fixture.h"

namespace circuit_test {

inline Spectrum NoisyRandles() { return NoisyRandles(20240611); }

// The circuit as a user draws it, with the exponent of the constant phase element free.
inline Randles BuildFitCircuit(CImpSimEngine& e) {
  const Randles r = BuildRandles(e);
  e.Element(r.q).fixed[1] = 0;
  e.Element(r.q).freeCount = 2;
  return r;
}

}  // namespace circuit_test
