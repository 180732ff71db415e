// The chronopotentiometry stream of the simulated instrument.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

// Chronopotentiometry: the electrode potential under alternating constant
// currents from the surface concentration of the planar-diffusion solution
// (superposed current steps; equal diffusion coefficients, only O in the bulk).
// Each point: status byte (0/1 polarity), a spare byte in mode 1, the reading.
void ChronopotStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  const int mode = w[19];
  const double n = mode >= 3 ? std::max(1, w[21]) : 1;
  const long counts[2] = {std::max(1, w[17]), std::max(1, w[18])};
  const bool byTime = w[20] == 1;
  const int segments = w[24];
  int polarity = w[25] != 0 ? 1 : 0;
  const double vpc = in.VoltsPerCount();
  auto current = [&](int word, int range) { return (word - 32768) * vpc * std::pow(10.0, -range); };
  // Currents applied (A; cathodic reduces O): the cathodic word makes a positive value.
  const double I[2] = {current(w[5], w[29]), current(w[6], w[30])};
  auto limitVolts = [&](int lo, int hi) { return ((lo + 65536.0 * hi) / n - 32768) * 10.0 / 32768; };
  const double g = in.StageGain();
  const double lowE = -limitVolts(w[32], w[33]) / g, highE = -limitVolts(w[34], w[35]) / g;
  const auto& c = in.cell().params();
  const double k = 2.0 / (kFaraday * c.area * std::sqrt(M_PI * c.diffusion));  // per A
  const double f = kFaraday / (8.314462 * c.temperature);
  double t = 0, steps[64][2];  // time and change of the reducing current
  int nSteps = 0;
  Pacer pace{in};
  const std::uint8_t spare = 0;
  for (int s = 0; s < segments; ++s, polarity ^= 1) {
    const double i = polarity == 0 ? I[0] : I[1];
    double prev = 0;
    for (int j = 0; j < nSteps; ++j) prev += steps[j][1];
    if (nSteps < 64) steps[nSteps][0] = t, steps[nSteps][1] = i - prev, ++nSteps;
    for (long q = 0; q < counts[polarity]; ++q) {
      t += si;
      double used = 0;
      for (int j = 0; j < nSteps; ++j) used += k * steps[j][1] * std::sqrt(std::max(0.0, t - steps[j][0]));
      double co = std::clamp(c.concentration - used, c.concentration * 1e-9, c.concentration * (1 - 1e-9));
      double e = c.formalE + std::log(co / (c.concentration - co)) / f;
      std::uint8_t status = static_cast<std::uint8_t>(polarity);
      if (!in.Send(&status, 1) || (mode == 1 && !in.Send(&spare, 1))) return;
      double code = in.CodeOf(-e * g, 1);
      if (!in.SendLE(static_cast<std::uint64_t>(std::llround(code * n)), WidthOf(mode)) || !pace.Wait(si)) return;
      if (!byTime && (polarity == 0 ? e <= lowE : e >= highE)) break;
    }
  }
  const std::uint8_t end = 99;
  in.Send(&end, 1);
}

}  // namespace stream
}  // namespace qevsim
