// Helpers of the CV simulation tests: a parsed mechanism and a headless simulation.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "cvsim/mechanism.h"
#include "cvsim/simengine.h"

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
  CSimEngine e;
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

}  // namespace cvtest
