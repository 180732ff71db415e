// The pulse, staircase and square-wave streams of the simulated instrument.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {

// Differential and normal pulse: base and pulse phases of each period.
void PulseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double t0 = w.Timer(8), t1 = w.Timer(12);  // words 8-11 and 12-15: base and pulse phases
  const long points = w[16];
  const int mode = w[19];
  const bool normal = w[20] == 1;
  const double n = w[21] + 65536.0 * w[22];
  const double bias = BiasVolts(w[1], 0);
  const double start = DacVolts(in, w[0]) + bias;
  const double pulse = Increment(in, w[4], w[5]), back = Increment(in, w[2], w[3]);
  double base = start;
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double r1 = Hold(in, base, t0);
    double level = normal ? start + (k + 1) * pulse : base + pulse;
    double r2 = Hold(in, level, t1);
    bool ok = normal ? SendSum(in, r2, n, WidthOf(mode)) : (SendSum(in, r1, n, WidthOf(mode)) && SendSum(in, r2, n, WidthOf(mode)));
    if (!ok || !pace.Wait(t0 + t1)) return;
    if (!normal) base = level + back;
  }
}

// Staircase: one reading per step period, the direction turning after each segment.
void StaircaseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double period = w.Timer(9);
  const long perSeg = w.Long(15), total = w[18];
  const int M = std::max(1, w[17]), mode = w[19];
  const double n = mode >= 3 ? w[21] + 65536.0 * w[22] : 1;
  const double up = Increment(in, w[3], w[4]), down = Increment(in, w[5], w[6]);
  double E = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  int dir = w[25] ? 1 : 0;
  Pacer pace{in};
  for (long k = 0; k < total; ++k) {
    double i = Hold(in, E, period * M);
    if (!SendSum(in, i, n, WidthOf(mode)) || !pace.Wait(period * M)) return;
    E += (dir ? up : down) * M;
    if (perSeg > 0 && (k + 1) % perSeg == 0) dir = 1 - dir;
  }
}

// Square wave: forward and reverse half periods around each staircase step.
void SquareWaveStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double half = w.Timer(9);
  const long points = w.Long(15);
  const int mode = w[19];
  const double n = mode >= 3 ? w[21] + 65536.0 * w[22] : 1;
  const double twoA = Increment(in, w[5], w[6]), back = Increment(in, w[3], w[4]);
  const double si = twoA + back, a = twoA / 2;
  const double r0 = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double x = r0 + a + k * si;  // the staircase potential of point k
    double f = Hold(in, x + a, half), b = Hold(in, x - a, half);
    if (!SendSum(in, f, n, WidthOf(mode)) || !SendSum(in, b, n, WidthOf(mode)) || !pace.Wait(2 * half)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
