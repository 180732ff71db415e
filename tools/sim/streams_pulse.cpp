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
  Readings(const Words& w, bool summed) : width(wire::ReadingBytes(w[19])), n(1), dual(w[19] >= 20), config(w[34]) {
    if (summed) n = w[21] + 65536.0 * w[22];
  }
  // Summed readings come in data modes 3-5 (23-25); the other modes send one averaged word.
  static bool Summed(int mode) { return mode % 20 >= 3; }
  bool One(Instrument& in, double current) const { return SendSum(in, current, n, width); }
  // Channel 2 over dt seconds: measured, then sent.
  double Measure2(Instrument& in, double dt) const { return in.SecondChannelVolts(config, dt); }
  bool Send2(Instrument& in, double volts) const { return SendVolts(in, volts, 2, n, width); }
  bool Two(Instrument& in, double dt) const { return Send2(in, Measure2(in, dt)); }
};

}  // namespace

// Differential and normal pulse: base and pulse phases of each period, each sampled at
// its end. Differential pulse reports the pulse sample first, then the sample taken
// before the pulse (first less second is then the pulse's change of the current);
// two channels send ch1 pulse, ch2 pulse, ch1 base, ch2 base. Normal pulse sends the
// pulse reading (ch1, ch2).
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
    bool ok = true;
    if (normal) {
      Hold(in, base, t0);
      const double i = Hold(in, start + (k + 1) * pulse, t1);
      ok = rd.One(in, i) && (!rd.dual || rd.Two(in, t0 + t1));
    } else {
      const double iBase = Hold(in, base, t0);
      const double v2Base = rd.dual ? rd.Measure2(in, t0) : 0;
      const double level = base + pulse;
      const double iPulse = Hold(in, level, t1);
      const double v2Pulse = rd.dual ? rd.Measure2(in, t1) : 0;
      ok = rd.One(in, iPulse) && (!rd.dual || rd.Send2(in, v2Pulse)) && rd.One(in, iBase) &&
           (!rd.dual || rd.Send2(in, v2Base));
      base = level + back;
    }
    if (!ok || !pace.Wait(t0 + t1)) return;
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
