// The sweep streams of the simulated instrument.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

// Sweeps (CV, LSV): one reading per millivolt (modes 2, 4, 5, 14) or per point (1, 3).
void SweepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double vpc = in.VoltsPerCount();
  const double tick = w.Timer(9);
  if (!(tick > 0)) return;
  const double v = vpc / tick;
  const int mode = w[19], spp = std::max(1, w[20]);
  const double avg = w[21] + 65536.0 * w[22];
  double E = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  int dir = w[25] ? 1 : 0;
  const int segments = std::max(1, w[24]);
  double first = w[17] * 0.001, span = w[18] * 0.001, step = 0.001;
  if (mode == 1 || mode == 3) {
    if (v > 25.1) first = w[17] * vpc, span = w[18] * vpc, step = spp * vpc;
    else step = std::max(1, w[21]) * 0.001;
  }
  double low, high;
  if (dir == 0) low = E - first, high = low + span;
  else high = E + first, low = high - span;
  const double n = avg * spp;
  Pacer pace{in};
  int seg = 0;
  while (seg < segments) {
    int parts = std::max(1, static_cast<int>(step / 0.001 + 0.5));
    double i = Hold(in, E, step / v, parts);
    bool ok;
    if (mode == 4 || mode == 5) {
      ok = SendSum(in, i, n, mode);
    } else if (mode == 14) {
      int k = 1;
      while (k < 12 && std::fabs(i) * std::pow(10.0, k + 1) < 9.0) ++k;
      std::uint8_t range = static_cast<std::uint8_t>(k);
      double code = in.CodeOf(i * std::pow(10.0, k), 1);
      ok = in.Send(&range, 1) && in.SendLE(static_cast<std::uint64_t>(code), 2);
    } else {
      ok = SendSum(in, i, 1, 2);
    }
    if (!ok || !pace.Wait(step / v)) return;
    if (in.TakeReverse()) dir = 1 - dir, ++seg;
    E += dir ? step : -step;
    if (E > high + 1e-9) E = 2 * high - E, dir = 0, ++seg;
    if (E < low - 1e-9) E = 2 * low - E, dir = 1, ++seg;
  }
}

}  // namespace stream
}  // namespace qevsim
