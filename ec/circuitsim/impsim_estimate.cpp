// CImpSimEngine: start values and narrow limits read off the measured spectrum.
#include <algorithm>
#include <cmath>

#include "circuitsim/impsim.h"

using namespace circuit;

// Derives start values and narrow limits for the elements from the measured spectrum.
// EstimateFromSpectrum works on copies of the points in a fixed order: it takes out a series
// capacitor and inductor, reads the series resistance, then either sets a lone diffusion-like
// element or hands circles to resistor pairs. The `used` flags run through these steps, so a pair
// search passes by elements already set. CircleRadius finds the arcs, and FindParallelPair picks
// their elements from the connection lists. Saved values must be current beforehand, because fixed
// parameters are restored from them at the end.
double CImpSimEngine::CircleRadius(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double A = 2 * (x2 - x1), B = 2 * (y2 - y1), C = x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1;
  const double D = 2 * (x3 - x1), E = 2 * (y3 - y1), F = x3 * x3 - x1 * x1 + y3 * y3 - y1 * y1;
  const double det = A * E - D * B;
  // The perpendicular bisectors meet at the centre unless the points lie on a line; 1e20 then
  // stands for no circle. For (0,0), (1,1), (2,0) det is -8, the centre (1,0) and the radius 1.
  if (std::fabs(det) <= 1e-20) return 1e20;
  const double cx = (C * E - F * B) / det, cy = (A * F - D * C) / det;
  return std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
}

namespace {
bool Holds(const CImpSimEngine& e, int ref, int target) {
  const int n = e.ListCount(ref);
  const std::int32_t* list = e.List(ref);
  for (int j = 1; j <= n; ++j)
    if (list[j] == target) return true;
  return false;
}
// target at the node of terminal ref, directly or through one terminal of its list.
bool AtNode(const CImpSimEngine& e, int ref, int target) {
  if (Holds(e, ref, target)) return true;
  const int n = e.ListCount(ref);
  const std::int32_t* list = e.List(ref);
  for (int j = 1; j <= n; ++j)
    if (Holds(e, list[j], target)) return true;
  return false;
}
bool ListIs(const CImpSimEngine& e, int ref, int a, int b = 0) {
  const int n = e.ListCount(ref);
  const std::int32_t* list = e.List(ref);
  if (b == 0) return n == 1 && list[1] == a;
  return n == 2 && ((list[1] == a && list[2] == b) || (list[1] == b && list[2] == a));
}
bool Positive(double v) { return std::isfinite(v) && v > 0; }
}  // namespace

// Both results stay 0 when no pair is found. The lowest-numbered match wins, so a caller gets a
// different pair next time only after marking this one in `used`.
void CImpSimEngine::FindParallelPair(int& resistor, int& partner, const bool* used) const {
  resistor = partner = 0;
  auto isCL = [this](int k) { return m_el[k].type == kCapacitor || m_el[k].type == kInductor; };
  if (m_N >= 4 && ListIs(*this, 1, -3, -4) && ListIs(*this, -2, 3, 4)) {
    if (m_el[3].type == kResistor && !used[3] && isCL(4) && !used[4]) {
      resistor = 3, partner = 4;
      return;
    }
    if (m_el[4].type == kResistor && !used[4] && isCL(3) && !used[3]) {
      resistor = 4, partner = 3;
      return;
    }
  }
  for (int r = 3; r <= m_N; ++r) {
    if (m_el[r].type != kResistor || used[r] || !ElementConnected(r)) continue;
    for (int c = 3; c <= m_N; ++c) {
      if (c == r || !isCL(c) || used[c] || !ElementConnected(c)) continue;
      // -k and k are the two ends of element k. Both ends have to meet, and the second half covers
      // a partner placed the other way round.
      if ((AtNode(*this, -c, -r) && AtNode(*this, c, r)) || (AtNode(*this, -c, r) && AtNode(*this, c, -r))) {
        resistor = r, partner = c;
        return;
      }
    }
  }
}

void CImpSimEngine::EstimateFromSpectrum() {
  const int n = std::clamp(m_n, 0, static_cast<int>(kCurveHalf));
  // With fewer than two points nothing is touched, so the restoring of fixed parameters at the end
  // is skipped too.
  if (n < 2) return;
  double zr[kCurveHalf], zi[kCurveHalf];
  bool used[kElementSlots] = {};
  for (int i = 0; i < n; ++i) zr[i] = m_measRe[i], zi[i] = m_measIm[i];
  const float* w = W();

  int count[kTypeCount + 1] = {};
  for (int k = 3; k <= m_N; ++k)
    if (!m_shorted[k] && TypeInfo(m_el[k].type)) ++count[m_el[k].type];
  const bool resistors = count[kResistor] > 0;
  const bool bothCL = count[kCapacitor] > 0 && count[kInductor] > 0;
  auto aloneAtTerminal = [this](int k) {
    return (ListIs(*this, -k, 1) && ListIs(*this, 1, -k)) || (ListIs(*this, k, -2) && ListIs(*this, -2, k));
  };
  // Writes even a fixed parameter, so the closing loop that puts the saved values back has to come
  // after the last call.
  auto setValue = [this](int k, double v, double lo, double hi) {
    m_el[k].value[0] = static_cast<float>(v);
    m_el[k].lower[0] = static_cast<float>(lo);
    m_el[k].upper[0] = static_cast<float>(hi);
  };

  // Flat real part at either end: a series capacitor (low end) or inductor (high end).
  double C = 0, L = 0, shiftC = 0, shiftL = 0;
  if (n >= 4) {
    auto flat = [&](int a, int b, int c, int d) {
      return std::fabs(zr[a] - zr[b]) < 1e-6 && std::fabs(zr[b] - zr[c]) < 1e-6 && std::fabs(zr[c] - zr[d]) < 1e-6;
    };
    if (flat(0, 1, 2, 3)) {
      // The sweep may run up or down, so the ends are compared to learn which is low. A
      // capacitor's reactance is -1/(wC): w = 10 and zi = -100 give C = 0.001.
      if (w[0] < w[n - 1]) C = -1.0 / (w[0] * zi[0]);
      if (w[0] > w[n - 1]) L = w[0] == 0 ? 1.0 : zi[0] / w[0];
    }
    if (flat(n - 1, n - 2, n - 3, n - 4)) {
      if (w[n - 1] > w[0]) L = zi[n - 1] / w[n - 1];
      if (w[n - 1] < w[0]) C = -1.0 / (w[n - 1] * zi[n - 1]);
    }
  }
  // The range also drops a reactance of the wrong sign and the infinity that a zero frequency can
  // cause.
  if (C > 0 && C <= 1) {
    for (int k = 3; k <= m_N; ++k) {
      if (m_el[k].type != kCapacitor || m_shorted[k] || !aloneAtTerminal(k)) continue;
      setValue(k, C, 0.995 * C, 1.005 * C);
      used[k] = true;
      shiftC = C;
      // Takes the capacitor's reactance out so that later steps see the rest of the circuit; w =
      // 10 and C = 0.001 add 100.
      for (int i = 0; i < n; ++i) zi[i] += 1.0 / (w[i] * C);
      break;
    }
  }
  if (L > 0 && L <= 1) {
    for (int k = 3; k <= m_N; ++k) {
      // The inductor's own list must hold nothing but 1 or -2; other elements may share that
      // terminal, which aloneAtTerminal would refuse.
      if (m_el[k].type != kInductor || m_shorted[k] || !(ListIs(*this, -k, 1) || ListIs(*this, k, -2))) continue;
      setValue(k, L, 0.995 * L, 1.005 * L);
      used[k] = true;
      shiftL = L;
      for (int i = 0; i < n; ++i) zi[i] -= w[i] * L;
      break;
    }
  }

  // Series resistance: the smallest real part (the largest when capacitors and inductors are
  // both present).
  if (resistors) {
    int p = 0;
    for (int i = 1; i < n; ++i)
      if (bothCL ? zr[i] > zr[p] : zr[i] < zr[p]) p = i;
    double R = zr[p];
    if (R > 0 && !bothCL) {
      for (int k = 3; k <= m_N; ++k) {
        if (m_el[k].type != kResistor || m_shorted[k] || !aloneAtTerminal(k)) continue;
        m_el[k].value[0] = static_cast<float>(R);
        if (std::fabs(zi[p]) > 0.1) {
          const int q = p <= n - 2 ? p + 1 : p - 1;
          // With reactance left at p, the centre of the limits moves down by an amount
          // extrapolated from neighbour q. For zr 100 and 102, zi -10 and -20, that is 1.07 * 2 *
          // 2 = 4.28, so the limits surround 95.72.
          if (std::fabs(zi[p]) > 1e-20) R -= 1.07 * std::fabs((zr[q] - zr[p]) * zi[q] / zi[p]);
        }
        m_el[k].lower[0] = static_cast<float>(R - 0.005 * R);
        m_el[k].upper[0] = static_cast<float>(R + 0.005 * R);
        used[k] = true;
        break;
      }
    }
  }

  const bool distributed = count[kColeCole] + count[kColeDavidson] + count[kOpenFiniteDiffusion] +
                               count[kFiniteDiffusion] + count[kGerischer] >
                           0;
  if (!distributed && (count[kWarburg] > 0) != (count[kConstantPhase] > 0)) {
    // One diffusion-like element: values from the lowest-frequency point.
    const int l = w[0] < w[n - 1] ? 0 : n - 1;
    for (int k = 3; k <= m_N; ++k) {
      CircuitElement& e = m_el[k];
      if (used[k] || m_shorted[k] || e.fixed[0]) continue;
      switch (e.type) {
        case kResistor: e.value[0] = 10000.0f; break;
        case kCapacitor:
        case kInductor: e.value[0] = 0.618f; break;
        case kWarburg: {
          // Solves zi = -1/(y0 * sqrt(2w)) for y0: w = 4 and zi = -50 give 1 / 141.4, about
          // 0.00707. A positive zi gives a negative y0 and leaves the element as it was.
          const double y0 = -1.0 / (1.414 * zi[l] * std::sqrt(w[l]));
          if (!Positive(y0)) break;
          setValue(k, y0, 0.95 * y0, 1.05 * y0);
          e.value[1] = 0.5f;
          break;
        }
        case kConstantPhase: {
          const double nn = e.value[1];
          const double y0 = std::cos(-nn * 3.1415926536 / 2) / (std::pow(static_cast<double>(w[l]), nn) * zr[l]);
          if (!Positive(y0)) break;
          setValue(k, y0, 0.95 * y0, 1.05 * y0);
          break;
        }
        default: break;
      }
    }
  } else if (!distributed && resistors && !bothCL) {
    // Semicircles in the complex plane: a resistor with its parallel capacitor or inductor. Where
    // they lie depends on the spectrum alone: found once for it (the fit makes estimates at every
    // simplex vertex).
    CircleMemo& memo = *m_circles;
    // The circles are found in the shifted imaginary parts, so both shifts belong to the key;
    // without them another series estimate would reuse stale circles.
    if (memo.generation != m_freqGeneration || memo.n != n || memo.shiftC != shiftC || memo.shiftL != shiftL) {
      memo.generation = m_freqGeneration;
      memo.n = n;
      memo.shiftC = shiftC;
      memo.shiftL = shiftL;
      memo.count = 0;
      int hits = 0;
      double previous = 0;
      for (int i = 1; i <= n - 4; ++i) {
        const double r = CircleRadius(zr[i], zi[i], zr[i + 1], zi[i + 1], zr[i + 2], zi[i + 2]);
        // Three agreements in a row, within 3.82 percent, make a circle, which takes four radii:
        // 100, 102, 101, 103 is accepted at 103.
        if (r > 1e-20 && r < 1e20 && previous > 0 && std::fabs(r - previous) / r < 0.0382) ++hits;
        else hits = 0;
        previous = r;
        if (hits < 3) continue;
        // The circle's three points are not used again.
        const double D = 2 * r;
        double c = 1.0, ind = 1.0;
        if (w[i] > 1e-20) {
          // Solves zr = D / (1 + (wDC)^2) for C: D = 100, zr = 50 and w = 10 give 0.001, and the
          // inductor's formula gives 10. A zr below 0 or above D makes the root NaN, which
          // Positive refuses later.
          c = std::sqrt(D / zr[i] - 1) / (w[i] * D);
          ind = D * std::sqrt(zr[i]) / (w[i] * std::sqrt(D - zr[i]));
        }
        memo.hit[memo.count++] = {D, c, ind};
        hits = 0;
        previous = 0;
        i += 2;
      }
    }
    for (int h = 0; h < memo.count; ++h) {
      const CircleHit& hit = memo.hit[h];
      int res = 0, partner = 0;
      FindParallelPair(res, partner, used);
      const double pv = partner ? (m_el[partner].type == kCapacitor ? hit.c : hit.ind) : 0;
      // A circle that gives no real value (its points left of the origin) sets nothing.
      if (res && partner && Positive(pv)) {
        // A refused circle leaves its pair unmarked, so the next circle is offered the same pair.
        used[res] = used[partner] = true;
        setValue(res, hit.d, 0.8 * hit.d, 1.2 * hit.d);
        setValue(partner, pv, 0.8 * pv, 1.2 * pv);
      }
    }
  }

  // Fixed parameters keep their saved values.
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    const int count = std::clamp(e.paramCount, 0, 5);
    for (int p = 0; p < count; ++p)
      if (e.fixed[p]) e.value[p] = e.lower[p] = e.upper[p] = m_savedValue[k][p];
  }
}
