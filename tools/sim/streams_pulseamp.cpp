// The pulse amperometry streams of the simulated instrument (differential, double
// differential and triple pulse amperometry) and differential normal pulse
// voltammetry. The potential words of the start blocks add to the E bias DAC; a
// sampled pulse is read as the sum of its samples over the pulse's last third (the
// sampling width in differential normal pulse). The amperometries run until the
// program's stop bytes.
#include <algorithm>
#include <cmath>

#include "instrument/wire.h"
#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr long kMaxCycles = 10000000;  // the program stops the stream long before

double Count(const Words& w, int lo) { return std::max(1.0, w[lo] + 65536.0 * w[lo + 1]); }

// The second electrode through a phase of dt: held at E2, or following the first
// one's potential e; the mean current over the phase's last part (a fraction of
// dt) as channel 2's converter volts.
double Electrode2Volts(Instrument& in, double e, bool follows, double dt, double tail = 1) {
  const double at = follows ? e : in.E2Potential();
  if (tail < 1)
    for (int k = 0; k < 4; ++k) in.cell2().Step(at, dt * (1 - tail) / 4);
  double s = 0;
  for (int k = 0; k < 4; ++k) s += in.cell2().Step(at, dt * tail / 4);
  return s / 4 / in.RangeScale2();
}

}  // namespace

// Differential pulse amperometry (69) and its double form (70). Block words (from
// 0): 0-5 the step potentials, 6 the Open Circuit option of the first cleaning, 7
// the electrode-2 word (69: 1 held at E2, 2 pulsed with E1) or the second
// cleaning's Open Circuit option (70), 9-32 the step timers (a pulse's timer is a
// third of it), 33-44 the pulse words (cleaning flags and sample counts).
void PulseAmpStream(Instrument& in, const Packet& p) {
  Words w{p};
  const bool twice = p.code == wire::kStartDdpa;
  const int K = twice ? 6 : 3;
  const bool dual = !twice && w[7] >= 1;
  const double bias = in.BiasPotential();
  double E[6], T[6];
  for (int k = 0; k < K; ++k) {
    E[k] = DacVolts(in, w[k]) + bias;
    T[k] = k % 3 == 0 ? w.Timer(9 + 4 * k) : 3 * w.Timer(9 + 4 * k);
  }
  const bool cleaning[2] = {w[33] != 0, w[39] != 0};
  const bool openCircuit[2] = {w[6] != 0, twice && w[7] != 0};
  const double N[4] = {Count(w, 35), Count(w, 37), Count(w, 41), Count(w, 43)};
  double period = 0;
  for (int k = 0; k < K; ++k) period += T[k];
  if (!(period > 0)) return;
  Pacer pace{in};
  for (long c = 0; c < kMaxCycles; ++c) {
    for (int seq = 0; seq < K / 3; ++seq) {
      const int k0 = 3 * seq;
      if (cleaning[seq] && !openCircuit[seq]) Hold(in, E[k0], T[k0]);
      if (dual) Electrode2Volts(in, E[k0], w[7] == 2, T[k0]);
      for (int j = 1; j <= 2; ++j) {
        const int k = k0 + j;
        const double i = MeanOver(in, E[k], T[k], 1.0 / 3);
        const double n = N[2 * seq + j - 1];
        if (!SendSum(in, i, n, 5)) return;
        if (dual && !SendVolts(in, Electrode2Volts(in, E[k], w[7] == 2, T[k], 1.0 / 3), 2, n, 5)) return;
      }
    }
    if (!pace.Wait(period)) return;
  }
}

// Triple pulse amperometry (71): E1 for t1, E2 for t2, E3 for t3, one sum per cycle
// over the last third of t3; with an increment (words 3, 4) E3 moves every cycle
// before it is read. Two electrodes (word 7 = 1): channel 2's sum first.
void TriplePulseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double bias = in.BiasPotential();
  const double E1 = DacVolts(in, w[0]) + bias, E2 = DacVolts(in, w[1]) + bias;
  double E3 = DacVolts(in, w[2]) + bias;
  const double step = Increment(in, w[3], w[4]);
  const double t1 = w.Timer(9), t2 = w.Timer(13), t3 = 3 * w.Timer(17);
  const bool first = w[33] != 0, second = w[35] != 0;
  const double N = Count(w, 37);
  const bool dual = w[7] == 1;
  const double period = t1 + t2 + t3;
  if (!(period > 0)) return;
  Pacer pace{in};
  for (long c = 0; c < kMaxCycles; ++c) {
    E3 += step;
    if (first) Hold(in, E1, t1);
    if (second) Hold(in, E2, t2);
    if (dual) Electrode2Volts(in, 0, false, t1 + t2);
    const double i = MeanOver(in, E3, t3, 1.0 / 3);
    if (dual && !SendVolts(in, Electrode2Volts(in, E3, false, t3, 1.0 / 3), 2, N, 5)) return;
    if (!SendSum(in, i, N, 5) || !pace.Wait(period)) return;
  }
}

// Differential normal pulse voltammetry (72): the base at word 0's potential, the
// first pulse one increment (words 3, 4) further every period, the second pulse at
// word 2's level moved as far; a sum over the sampling width at the end of each
// pulse. Timers (words 8-23): base, first pulse less the sample, second pulse less
// the sample, the sample; the sample count in words 24, 25; the width by the data
// mode (word 5).
void DnpvStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double bias = in.BiasPotential();
  const double base = DacVolts(in, w[0]) + bias, second = DacVolts(in, w[2]) + bias;
  const double step = Increment(in, w[3], w[4]);
  const double tBase = w.Timer(8), t1 = w.Timer(12), t2 = w.Timer(16), ts = w.Timer(20);
  const int width = wire::ReadingBytes(w[5]);
  const double n = width == 3 ? std::max(1, w[24]) : Count(w, 24);
  const double period = tBase + t1 + t2 + 2 * ts;
  if (!(period > 0)) return;
  Pacer pace{in};
  for (long k = 1; k < kMaxCycles; ++k) {
    Hold(in, base, tBase);
    const double e1 = base + k * step, e2 = second + k * step;
    const double i1 = MeanOver(in, e1, t1 + ts, ts / (t1 + ts));
    const double i2 = MeanOver(in, e2, t2 + ts, ts / (t2 + ts));
    if (!SendSum(in, i1, n, width) || !SendSum(in, i2, n, width) || !pace.Wait(period)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
