// The amperometric i-t stream of the simulated instrument.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

// Amperometric i-t: the cell at its applied potential, a reading every interval.
void AmperometricStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  const long points = w.Long(15);
  const int mode = w[19];
  const double n = mode >= 4 ? w[21] + 65536.0 * w[22] : 1;
  const double E = in.CellPotential();
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double i = Hold(in, E, si, 1);
    if (!SendSum(in, i, n, WidthOf(mode)) || !pace.Wait(si)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
