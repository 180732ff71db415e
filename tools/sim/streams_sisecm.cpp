// The probe electrode of the surface interrogation technique.
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

double ProbeTip::Current(double e, double dt) {
  if (!in.Held()) return in.cell().Noise() * 1e-3;  // not connected, or only followed: no current
  const Cell::Params& p = in.cell().params();
  if (std::fabs(e - lastE) > 0.005) since = 0;  // a step of the potential (a sweep moves 1 mV at a time)
  lastE = e;
  since += dt;
  constexpr double kGas = 8.314462618;
  const double f = kFaraday / (kGas * p.temperature);
  // Feedback of a conducting substrate at the distance (tip current over its bulk value).
  const double L = kDistance;
  const double feedback = 0.68 + 0.78377 / L + 0.3315 * std::exp(-1.0672 / L);
  // The disk's current over its steady state, by dimensionless time (1 at long times).
  const double tau = 4 * p.diffusion * since / (kRadius * kRadius);
  const double root = 1 / std::sqrt(std::max(tau, 1e-6));
  const double transient = 0.7854 + 0.8862 * root + 0.2146 * std::exp(-0.7823 * root);
  const double limiting = 4 * kFaraday * p.diffusion * p.concentration * kRadius;
  // Fraction of the oxidized form reduced at the surface (Nernst); reductions are negative.
  const double reduced = 1 / (1 + std::exp(f * (e - p.formalE)));
  const double noise = in.cell().Noise() * 1e-3;
  return -limiting * feedback * transient * reduced + noise;
}

}  // namespace stream
}  // namespace qevsim
