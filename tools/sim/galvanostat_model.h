// The working electrode under galvanostatic or potentiostatic control, shared by
// the constant-current streams of the simulated instrument.
#pragma once
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "streams_common.h"

namespace qevsim {
namespace stream {

// The working electrode under galvanostatic or potentiostatic control: planar
// semi-infinite diffusion of O and R (equal diffusion coefficients, only O in
// the bulk), the faradaic current a sum of current steps whose surface
// concentrations superpose, and the double layer taking the part of an applied
// current that the surface can no longer carry (past a transition time), up to
// the ends of the solvent window. Currents here are reducing-positive.
class Electrode {
 public:
  explicit Electrode(const Cell::Params& c)
      : c_(c),
        k_(2.0 / (kFaraday * c.area * std::sqrt(M_PI * c.diffusion))),
        f_(kFaraday / (8.314462 * c.temperature)),
        lo_(c.concentration * 1e-6),
        hi_(c.concentration * (1 - 1e-6)),
        capacity_(c.cdl * c.area) {}

  // The interval ending at t under the applied current i; the potential at t (V).
  double Galvanostatic(double t, double dt, double i) {
    if ((dl_ < 0 && i < 0) || (dl_ > 0 && i > 0)) {
      // The current first takes back the charge of the double layer.
      const double was = dl_;
      dl_ -= i * dt / capacity_;
      if ((was < 0) != (dl_ < 0)) dl_ = 0;
      Faradaic(t - dt, 0);
    } else {
      const double drawn = Drawn(t);
      const double co = c_.concentration - drawn - k_ * (i - iFar_) * std::sqrt(dt);
      double carried = i;
      if (co < lo_ || co > hi_) {
        // The surface is exhausted: it carries what keeps it at its limit.
        const double limit = co < lo_ ? lo_ : hi_;
        carried = iFar_ + (c_.concentration - limit - drawn) / (k_ * std::sqrt(dt));
        dl_ -= (i - carried) * dt / capacity_;
        const double e = Nernst(limit);
        dl_ = std::clamp(dl_, c_.formalE - kWindow - e, c_.formalE + kWindow - e);
      }
      Faradaic(t - dt, carried);
    }
    return Nernst(Surface(t)) + dl_;
  }

  // The interval ending at t with the potential held at e; the current (A).
  double Potentiostatic(double t, double dt, double e) {
    dl_ = 0;
    const double theta = std::exp(std::clamp(f_ * (e - c_.formalE), -700.0, 700.0));
    const double target = std::clamp(c_.concentration * theta / (1 + theta), lo_, hi_);
    Faradaic(t - dt, iFar_ + (c_.concentration - target - Drawn(t)) / (k_ * std::sqrt(dt)));
    return iFar_;
  }

 private:
  static constexpr double kWindow = 1.5;         // V either side of the formal potential
  static constexpr std::size_t kMaxSteps = 20000;  // beyond it the current stays as it is

  double Drawn(double t) const {
    double s = 0;
    for (const auto& [at, di] : steps_) s += di * std::sqrt(std::max(0.0, t - at));
    return k_ * s;
  }
  double Surface(double t) const { return std::clamp(c_.concentration - Drawn(t), lo_, hi_); }
  double Nernst(double co) const { return c_.formalE + std::log(co / (c_.concentration - co)) / f_; }
  void Faradaic(double from, double i) {
    if (i == iFar_ || steps_.size() >= kMaxSteps) return;
    steps_.emplace_back(from, i - iFar_);
    iFar_ = i;
  }

  Cell::Params c_;
  double k_, f_, lo_, hi_, capacity_;
  std::vector<std::pair<double, double>> steps_;  // start and change of the faradaic current
  double iFar_ = 0;                               // faradaic current now
  double dl_ = 0;                                 // potential carried by the double layer beyond the surface's
};

}  // namespace stream
}  // namespace qevsim
