// The pulse, staircase and square-wave streams of the simulated instrument.
// Data modes 20-25 add channel 2: the second working electrode (or, with block
// word 35 = 2, the auxiliary input) read beside each channel-1 reading, in the
// order the program's two-channel loops read them.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

// The readings of one data mode: width, samples per reading and the second channel.
struct Readings {
  int width;
  double n;
  bool dual;
  int config;  // channel 2's configuration (block word 35)
  Readings(const Words& w, bool summed) : width(WidthOf(w[19])), n(1), dual(w[19] >= 20), config(w[34]) {
    if (summed) n = w[21] + 65536.0 * w[22];
  }
  // Summed readings come in data modes 3-5 (23-25); the other modes send one averaged word.
  static bool Summed(int mode) { return mode % 20 >= 3; }
  bool One(Instrument& in, double current) const { return SendSum(in, current, n, width); }
  // Channel 2 over dt seconds.
  bool Two(Instrument& in, double dt) const { return SendVolts(in, in.SecondChannelVolts(config, dt), 2, n, width); }
};

}  // namespace

// Differential and normal pulse: base and pulse phases of each period. One channel
// sends (pulse, base) in differential pulse, the reading the program subtracts from
// first, and the pulse reading in normal pulse; two channels send (ch1 pulse, ch2,
// ch1 base, ch2) and (ch1, ch2).
void PulseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double t0 = w.Timer(8), t1 = w.Timer(12);  // words 9-12 and 13-16: base and pulse phases
  const long points = w[16];
  const bool normal = w[20] == 1;
  const Readings rd(w, true);
  const double bias = BiasVolts(w[1], 0);
  const double start = DacVolts(in, w[0]) + bias;
  const double pulse = Increment(in, w[4], w[5]), back = Increment(in, w[2], w[3]);
  double base = start;
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    const double r1 = Hold(in, base, t0);
    const double level = normal ? start + (k + 1) * pulse : base + pulse;
    const double r2 = Hold(in, level, t1);
    bool ok = rd.One(in, r2) && (!rd.dual || rd.Two(in, normal ? t0 + t1 : t0));
    if (!normal) ok = ok && rd.One(in, r1) && (!rd.dual || rd.Two(in, t1));
    if (!ok || !pace.Wait(t0 + t1)) return;
    if (!normal) base = level + back;
  }
}

// Staircase: one reading per reported step (ch1, then ch2 with two channels), the
// direction turning after each segment.
void StaircaseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double period = w.Timer(9);
  const long perSeg = w.Long(15), total = perSeg * std::max(1, w[24]);
  const int M = std::max(1, w[17]);
  const Readings rd(w, Readings::Summed(w[19]));
  const double up = Increment(in, w[3], w[4]), down = Increment(in, w[5], w[6]);
  double E = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  int dir = w[25] ? 1 : 0;
  Pacer pace{in};
  for (long k = 0; k < total; ++k) {
    double i = Hold(in, E, period * M);
    if (!rd.One(in, i) || (rd.dual && !rd.Two(in, period * M)) || !pace.Wait(period * M)) return;
    E += (dir ? up : down) * M;
    if (perSeg > 0 && (k + 1) % perSeg == 0) dir = 1 - dir;
  }
}

// Square wave: forward and reverse half periods around each staircase step; two
// channels send ch1 forward, ch2 forward, ch1 reverse, ch2 reverse.
void SquareWaveStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double half = w.Timer(9);
  const long points = w.Long(15);
  const Readings rd(w, Readings::Summed(w[19]));
  const double twoA = Increment(in, w[5], w[6]), back = Increment(in, w[3], w[4]);
  const double si = twoA + back, a = twoA / 2;
  const double r0 = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double x = r0 + a + k * si;  // the staircase potential of point k
    double f = Hold(in, x + a, half);
    bool ok = rd.One(in, f) && (!rd.dual || rd.Two(in, half));
    double b = Hold(in, x - a, half);
    ok = ok && rd.One(in, b) && (!rd.dual || rd.Two(in, half));
    if (!ok || !pace.Wait(2 * half)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
