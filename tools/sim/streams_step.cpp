// The potential-step streams of the simulated instrument.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

// Chronoamperometry and chronocoulometry: points at the timer interval, steps alternating.
void StepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  const long points = w.Long(15);
  const int perStep = std::max(1, w[17]), mode = w[19];
  const double n = mode >= 3 ? w[21] + 65536.0 * w[22] : 1;
  const double bias = BiasVolts(w[1], w[2]);
  const double levels[2] = {DacVolts(in, w[5]) + bias, DacVolts(in, w[6]) + bias};
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double i = Hold(in, levels[(k / perStep) % 2], si);
    if (!SendSum(in, i, n, WidthOf(mode)) || !pace.Wait(si)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
