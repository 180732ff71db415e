// Approach curves: analytical tip currents, simulation and the distance fit.
#include "cvsim/approach.h"

#include <algorithm>
#include <cmath>

#include "platform/memory.h"

namespace {

// Computes tip current against distance over an insulating or a conducting substrate, and fits a
// measured curve to that theory by shifting its distance axis. InsulatorK and
// ConductorCoefficients turn the tip ratio into formula constants once per curve, and the two
// current functions then evaluate single distances. SimulateApproachCurve samples them on a fixed
// grid. FitApproachCurve works in tip radii, holds the unscaled measured currents in the upper
// half of its arrays during the search and puts the theoretical curve there at the end.
constexpr float kPi = 3.1415927f;

struct Node {
  float rg, k[4];
};
// The rows must stay in ascending rg, because the segment search in ConductorCoefficients relies
// on it.
const Node kNodes[5] = {
    {1.1f, {0.5882629f, 0.6007009f, 0.3872741f, -0.8698220f}},
    {1.5f, {0.6368360f, 0.6677381f, 0.3581836f, -1.4968650f}},
    {2.0f, {0.6686604f, 0.6973984f, 0.3218171f, -1.7446910f}},
    {5.1f, {0.7203500f, 0.7512800f, 0.2665100f, -1.6209100f}},
    {10.0f, {0.7449932f, 0.7582943f, 0.2353042f, -1.6830870f}},
};

// A search never needs this many passes; it keeps bad data from holding the program.
constexpr int kMaxPasses = 100000;

}  // namespace

float InsulatorK(float rg) { return 2.08f / std::pow(rg, 0.358f); }

float InsulatorApproachCurrent(float L, float rg, float k) {
  // The formula divides by L, so contact is answered before it.
  if (L == 0.0f) return 0.0f;
  const float num = (L - 0.145f / rg) * k + 1.585f;
  const float den = (L + 0.0023f * rg) * k + 1.57f + std::log(rg) / L + (2.0f / (kPi * rg)) * std::log(1.0f + kPi * rg / (2.0f * L));
  return num / den;
}

void ConductorCoefficients(float rg, float k[4]) {
  // The negated test also catches a NaN ratio; zero coefficients then give zero current at any
  // distance above zero.
  if (!(rg <= 10.0f)) {
    std::fill(k, k + 4, 0.0f);
    return;
  }
  int seg = 0;  // RG up to 1.5 (also below 1.1) uses the first segment
  while (seg < 3 && rg > kNodes[seg + 1].rg) ++seg;
  const Node &a = kNodes[seg], &b = kNodes[seg + 1];
  // RG 3 lies between 2.0 and 5.1, so t = 1 / 3.1 = 0.32; below 1.1 t is negative and the first
  // segment is extrapolated.
  const float t = (rg - a.rg) / (b.rg - a.rg);
  for (int i = 0; i < 4; ++i) k[i] = a.k[i] + (b.k[i] - a.k[i]) * t;
}

float ConductorApproachCurrent(float L, const float k[4]) { return k[0] + k[1] / L + k[2] * std::exp(k[3] / L); }

void SimulateApproachCurve(const ApproachSettings& s, float* x, float* y) {
  const bool insulator = s.substrate == 0;
  const float ki = InsulatorK(s.rg);
  float kc[4];
  ConductorCoefficients(s.rg, kc);
  for (int i = 0; i < kApproachPoints; ++i) {
    // The conductor formula divides by L, so its grid runs from 0.01 to 10, the insulator's from 0
    // to 9.99.
    const float L = insulator ? 0.01f * static_cast<float>(i) : 0.01f * static_cast<float>(i + 1);
    float v = insulator ? InsulatorApproachCurrent(L, s.rg, ki) : ConductorApproachCurrent(L, kc);
    x[i] = L;
    y[i] = v;
    if (!s.dimensionless) x[i] = L * s.tipRadius, y[i] = v * s.io;
  }
}

ApproachFitResult FitApproachCurve(const ApproachSettings& s, bool simulatedData, float* xOut, float* yOut,
                                   float* y2Out, std::int64_t n, std::int64_t capacity) {
  ApproachFitResult r;
  if (n < 2 || capacity < 2 * n) {
    r.error = "The data set is too long to be fitted: the fit needs room for twice its points.";
    return r;
  }
  // Worked on copies: a refused fit leaves the data as they were.
  platform::Block<float> xb, yb, y2b;
  if (!xb.Allocate(2 * n) || !yb.Allocate(2 * n) || !y2b.Allocate(n)) {
    r.error = "Not enough memory to fit the approach curve.";
    return r;
  }
  float* x = xb.data();
  float* y = yb.data();
  float* y2 = y2b.data();
  std::copy(xOut, xOut + 2 * n, x);
  std::copy(yOut, yOut + 2 * n, y);
  std::copy(y2Out, y2Out + n, y2);
  const float a = s.tipRadius;
  const std::int64_t N = n;

  // Preparation: distances from the substrate in tip radii, the closest point first.
  if (!simulatedData) {
    if (x[1] > x[0]) {
      // The upper half is the buffer for the reversal: with a radius of 5, positions 0, 5, 10
      // become distances 0, 1, 2, and the currents change places with them.
      for (std::int64_t p = 0; p < N; ++p) x[N + p] = x[N - 1 - p], y[N + p] = std::fabs(y[N - 1 - p]);
      const float last = x[N - 1];
      for (std::int64_t p = 0; p < N; ++p) {
        x[p] = (last - x[N + p]) / a;
        x[N + p] = x[p];
        y[p] = y[N + p];
      }
    } else if (x[1] < x[0]) {
      const float x0 = x[0];
      for (std::int64_t p = 0; p < N; ++p) {
        x[p] = (x0 - x[p]) / a;
        x[N + p] = x[p];
        y[p] = std::fabs(y[p]);
        y[N + p] = y[p];
      }
    }
  } else {
    // A last current below 0.001 is taken as a sign of amperes, so the distances still have to be
    // divided by the radius.
    if (y[N - 1] < 0.001f)
      for (std::int64_t p = 0; p < N; ++p) x[p] /= a;
    const float x0 = x[0];
    for (std::int64_t p = 0; p < N; ++p) {
      x[p] -= x0;
      x[N + p] = x[p];
      y[N + p] = y[p];
    }
  }
  // Reference point: the first at five tip radii or more.
  std::int64_t m = N - 1;
  for (std::int64_t p = 0; p < N; ++p)
    if (x[p] >= 5.0f) {
      m = p;
      break;
    }
  r.reference = static_cast<int>(m);
  const float yref = y[N + m];
  if (!(yref != 0.0f) || !std::isfinite(yref)) {
    r.error = "The approach curve cannot be fitted: its current at the reference distance is zero.";
    return r;
  }

  const bool insulator = s.substrate == 0;
  const float ki = InsulatorK(s.rg);
  float kc[4];
  ConductorCoefficients(s.rg, kc);
  auto theory = [&](float L, float floor) {
    L = std::max(L, floor);
    return insulator ? InsulatorApproachCurrent(L, s.rg, ki) : ConductorApproachCurrent(L, kc);
  };
  // The search moves the curve by step; a pass that fails to lower the error reverses the
  // direction and halves the step. Fourteen halvings take it from 1 to 0.00006, below the limit.
  float prev = 1e20f, step = 1.0f, dir = 1.0f, iref = 1.0f;
  for (r.passes = 1; r.passes <= kMaxPasses; ++r.passes) {
    // The reference distance is never taken below 0.001 radii, where the theory has no value.
    iref = theory(x[m], 0.001f);
    for (std::int64_t p = 0; p < N; ++p) y[p] = y[N + p] / yref * iref;
    float err = 0.0f;
    for (std::int64_t p = 0; p < m; ++p) {
      const float t = theory(x[p], insulator ? 0.001f : 0.01f);
      y2[p] = t;
      err += (t - y[p]) * (t - y[p]);
    }
    if (!(err < prev)) dir = -dir, step /= 2.0f;
    if (step < 0.0001f) break;
    // Simulated data are not shifted, so their error repeats and the halvings alone end the loop.
    if (!simulatedData) {
      for (std::int64_t p = 0; p < N; ++p) x[p] += dir * step;
      // Lifting the whole curve keeps its shape while the closest point stays at 0.01 or more,
      // clear of the division by L.
      if (!insulator && x[0] < 0.01f) {
        const float lift = 0.01f - x[0];
        for (std::int64_t p = 0; p < N; ++p) x[p] += lift;
      }
    }
    prev = err;
    if (!insulator && x[0] > 10.0f) break;
  }
  for (std::int64_t p = 0; p < N; ++p) x[N + p] = x[p], y[N + p] = theory(x[p], insulator ? 0.0f : 0.001f);
  if (!s.dimensionless && iref != 0.0f && std::isfinite(iref)) {
    // The fit scaled the measured currents by iref / yref; the inverse returns both curves to the
    // units of the input.
    const float back = yref / iref;
    for (std::int64_t p = 0; p < N; ++p) {
      x[p] *= a;
      x[N + p] = x[p];
      y[p] *= back;
      y[N + p] *= back;
    }
  }
  std::copy(x, x + 2 * n, xOut);
  std::copy(y, y + 2 * n, yOut);
  std::copy(y2, y2 + n, y2Out);
  r.ok = true;
  r.iref = iref;
  r.yref = yref;
  return r;
}
