// The amperometric i-t stream of the simulated instrument.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

namespace {

// Converter samples behind each reading of a data mode: summed modes carry the
// count in the averaging words (3-byte sums the low word alone); the others send
// one sample or the instrument's own average.
double SumCount(const Words& w, int mode) {
  switch (mode) {
    case 4: case 5: case 24: case 25: return w[21] + 65536.0 * w[22];
    case 23: return w[21];
    default: return 1;
  }
}

// Channel 2 over one interval: the auxiliary input, or the second electrode's
// current stepped in a few parts like channel 1's cell.
double Channel2Volts(Instrument& in, int config, double si) {
  if (config == 2) return in.SecondChannelVolts(config, si);
  double v = 0;
  for (int k = 0; k < 4; ++k) v = in.SecondChannelVolts(config, si / 4);
  return v;
}

}  // namespace

// Amperometric i-t: the cell at its applied potential, a reading every interval.
// Modes 0-5 carry channel 1 alone; modes 20-25 a pair per point, channel 1 then
// channel 2 (block word 35: 2 the auxiliary input, else the second electrode).
// Post-run modes (0, 1, 20, 21) send the point count; streamed modes go on until
// the stop bytes (a Zero Time restart needs more points), within a bound.
void AmperometricStream(Instrument& in, const Packet& p) {
  if (in.FollowsCell()) return OcptStream(in, p);  // the same start code with the potential read out
  Words w{p};
  const double si = w.Timer(9);
  if (!(si > 0)) return;
  const long points = w.Long(15);
  const int mode = w[19];
  const bool dual = mode >= 20;
  const bool postRun = mode <= 1 || mode == 20 || mode == 21;
  const double n = SumCount(w, mode);
  const int width = wire::ReadingBytes(mode);
  const int config = w[34];
  const long last = postRun ? points : 3 * points + 64;
  const double E = in.CellPotential();
  Pacer pace{in};
  for (long k = 0; k < last; ++k) {
    double i = Hold(in, E, si, 4);
    if (!SendSum(in, i, n, width)) return;
    if (dual && !SendVolts(in, Channel2Volts(in, config, si), 2, n, width)) return;
    if (!pace.Wait(si)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
