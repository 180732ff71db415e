// Helpers of the CV simulation tests: a parsed mechanism and a headless simulation.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>
#include <memory>

#include "cvsim/cvfit.h"
#include "cvsim/mechanism.h"
#include "cvsim/simengine.h"
#include "instrument/runflags.h"

namespace cvtest {

constexpr double F = 96485.3, R = 8.31451, T = 298.15;

// A mechanism model parsed from text; the checks and the derivation done (silent).
inline CSimMechanism Parsed(const std::string& text) {
  CSimMechanism m;
  m.m_silent = true;
  m.m_workingText = text;
  m.m_mech.text = text;
  m.ParseMechanism();
  return m;
}

struct Curve {
  std::vector<float> x, y;
  int ok = 0;
  float segments = 0, si = 0;
  int boxes = 0;
};

inline Curve Simulate(const MechanismParams& m, const SweepParams& s) {
  RunControl control;
  CSimEngine e(control);
  e.SetMechanism(m);
  e.SetSweep(s);
  e.m_cathodicPositive = 1;
  Curve c;
  c.ok = e.Simulate(nullptr);
  c.x.assign(e.X(), e.X() + e.m_pointCount);
  c.y.assign(e.Y(), e.Y() + e.m_pointCount);
  c.segments = e.m_segmentCount;
  c.si = e.m_sampleInterval;
  c.boxes = e.m_boxCount;
  return c;
}

// Peak of the curve between from and to (indexes), by a parabola through the largest (sign 1)
// or smallest (sign -1) sample and its neighbours.
struct Peak {
  double e = 0, i = 0;
};
inline Peak FindPeak(const Curve& c, size_t from, size_t to, int sign) {
  size_t k = from;
  for (size_t j = from; j < to; ++j)
    if (sign * c.y[j] > sign * c.y[k]) k = j;
  Peak p;
  if (k == 0 || k + 1 >= c.y.size()) return {c.x[k], c.y[k]};
  const double y0 = c.y[k - 1], y1 = c.y[k], y2 = c.y[k + 1];
  const double den = y0 - 2 * y1 + y2;
  const double dx = den != 0 ? 0.5 * (y0 - y2) / den : 0.0;
  p.i = y1 - 0.25 * (y0 - y2) * dx;
  p.e = c.x[k] + dx * (c.x[k + 1] - c.x[k]);
  return p;
}

// A CV sweep starting at high going negative.
inline SweepParams Sweep(float high, float low, float rate = 0.1f, float segments = 2.0f) {
  SweepParams s;
  s.technique = 0;
  s.initE = high, s.highE = high, s.lowE = low;
  s.polarity = 0.0f;
  s.segments = s.sweepSegments = segments;
  s.scanRate = rate;
  s.sampleInterval = 0.001f;
  return s;
}


// A one-electron CV from 0.5 V to -0.5 V and back, 2 mV per point, simulated and noised.
struct Measured {
  CSimMechanism m;
  SweepParams s;
  std::vector<float> y;
  Measured(float ks, float e0, float alpha, double noise, float interval = 0.002f) {
    m = Parsed("A + e = B\r\n");
    m.m_mech.rate[1] = ks;
    m.m_mech.second[1] = e0;
    m.m_mech.alpha[1] = alpha;
    m.m_mech.conc[1] = 0.001f;
    m.m_mech.capacitance = 0.0f;
    m.m_mech.dimensionless = 0;
    s = Sweep(0.5f, -0.5f);
    s.sampleInterval = interval;
    const Curve c = Simulate(m.m_mech, s);
    y = c.y;
    float peak = 0;
    for (float v : y) peak = std::max(peak, std::fabs(v));
    std::uint32_t seed = 4711;
    for (float& v : y) {
      double sum = 0;
      for (int k = 0; k < 12; ++k) seed = seed * 1664525u + 1013904223u, sum += (seed >> 8) / 16777216.0;
      v += static_cast<float>(noise * peak * (sum - 6.0));
    }
  }
  // An engine holding these data, the mechanism's constants as its start values.
  std::unique_ptr<CCvFitEngine> Engine(float ks, float e0, float alpha) const {
    auto f = std::make_unique<CCvFitEngine>();
    f->m_system = 0, f->m_nR = 1, f->m_nS = 2;
    std::memcpy(f->m_letters, m.m_letters, sizeof m.m_letters);
    std::memcpy(f->m_texts, m.m_mech.equations, sizeof m.m_mech.equations);
    f->m_D[1] = f->m_D[2] = 1e-5;
    f->m_dimensionless = 0;
    f->m_initE = s.initE, f->m_highE = s.highE, f->m_lowE = s.lowE, f->m_initPN = 0;
    f->m_segments = f->m_sweepSegments = 2, f->m_scanRate = s.scanRate, f->m_dE = s.sampleInterval;
    f->m_N = static_cast<int>(y.size());
    std::copy(y.begin(), y.end(), f->m_measured);
    f->m_maxIndex = static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin());
    f->m_minIndex = static_cast<int>(std::min_element(y.begin(), y.end()) - y.begin());
    f->m_start[1][0] = f->m_mechK[1][0] = ks;
    f->m_start[1][1] = f->m_mechK[1][1] = e0;
    f->m_start[1][2] = f->m_mechK[1][2] = alpha;
    f->m_mechCap = f->m_startCap = 0.0f;
    return f;
  }
};

}  // namespace cvtest
