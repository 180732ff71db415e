// The segment-table streams of the simulated instrument: sweep-step functions
// (81), multi-potential steps (82) and integrated pulsed amperometric detection
// (85). Their 152-word block (from word 0): the timers of twelve phases (4 words
// each), per segment its data mode (48), averaging count (60), points (72), DAC
// word (84) and on flag (96), six sweep directions (108), the word 37 (114) and the
// 37-word common block (115 on).
#include <algorithm>
#include <cmath>
#include <vector>

#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr int kDataMode = 48, kAvgCount = 60, kPoints = 72, kDacWord = 84, kOn = 96, kSweepUp = 108, kCommon = 115;

// A word of the common block (its index from 0).
int Common(const Words& w, int i) { return w[kCommon + i]; }
// The potential of a DAC word of the tables (the E bias of the block added).
double Potential(Instrument& in, const Words& w, int word) {
  return DacVolts(in, word) + BiasVolts(Common(w, 1), Common(w, 2));
}

// The auxiliary input of the sweep-step functions: the potential readout's
// output (the negated cell potential), with a tenth of a millivolt of noise.
double Aux(Instrument& in, double e) { return -e + in.cell2().Noise() * 1e5; }

}  // namespace

// Sweep-step functions: the segments in turn, sweeps (even) and steps (odd). A
// sweep reads once per millivolt (its timer is one DAC count; the block carries
// the span in mV and the interval in mV in common word 17): data mode 2 an
// averaged word, 4 a 4-byte sum of the averaging count times the counts per mV
// (common word 20), 14 a current sum and a voltage sum of ten times the averaging
// count. A step reads once per interval: 3 or 4 bytes, or 14 as a pair. Data mode 1
// keeps the segment's points (one word each) and sends every kept segment after
// the last one; a stopped programme sends nothing more.
void SweepStepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const int perPoint = std::max(1, Common(w, 17));
  const int countsPerMv = std::max(1, Common(w, 20));
  std::vector<std::uint16_t> kept;
  Pacer pace{in};
  for (int s = 0; s < 12; ++s) {
    const int mode = w[kDataMode + s];
    if (!w[kOn + s] || mode == 0) continue;
    const bool step = s % 2 == 1;
    const double tick = w.Timer(4 * s);
    const double avg = std::max(1, w[kAvgCount + s]);
    const double E0 = Potential(in, w, w[kDacWord + s]);
    if (step) {
      const long points = w[kPoints + s];
      const double n = avg;
      const int width = mode == 3 ? 3 : 4;
      for (long j = 0; j < points; ++j) {
        const double i = MeanOver(in, E0, tick, 0.5);
        if (mode == 1) {
          kept.push_back(static_cast<std::uint16_t>(in.CodeOf(in.ConverterVolts(i), 1)));
          if (!pace.Wait(tick)) return;
          continue;
        }
        if (!SendSum(in, i, n, width)) return;
        if (mode == 14 && !SendVolts(in, Aux(in, E0), 2, n, 4)) return;
        if (!pace.Wait(tick)) return;
      }
      continue;
    }
    // A sweep: one reading per mV over the whole points' span.
    const double up = w[kSweepUp + s / 2] ? 1.0 : -1.0;
    const double perCount = in.VoltsPerCount();
    const double dt = 0.001 / perCount * tick;  // the time of one mV
    const long points = w[kPoints + s] / perPoint;
    double E = E0;
    for (long j = 0; j < points; ++j) {
      double pointSum = 0;
      for (int m = 0; m < perPoint; ++m) {
        E += up * 0.001;
        const double i = Hold(in, E, dt, 2);
        pointSum += i;
        if (mode == 1) continue;
        bool ok = true;
        if (mode == 2) ok = SendSum(in, i, 1, 2);
        else if (mode == 4) ok = SendSum(in, i, avg * countsPerMv, 4);
        else if (mode == 14) ok = SendSum(in, i, avg * 10, 4) && SendVolts(in, Aux(in, E), 2, avg * 10, 4);
        if (!ok || !pace.Wait(dt)) return;
      }
      if (mode == 1) {
        kept.push_back(static_cast<std::uint16_t>(in.CodeOf(in.ConverterVolts(pointSum / perPoint), 1)));
        if (!pace.Wait(dt * perPoint)) return;
      }
    }
  }
  for (std::uint16_t c : kept)
    if (!in.SendLE(c, 2)) return;
}

// Multi-potential steps: the twelve steps (points each in the table, at their
// DAC words) repeated for the cycles of common word 28, a reading every interval
// (common timer words 9-12) by the data mode (common word 19): 1 one averaged
// word, 3 or 4 a sum of the averaging count (21); the run's point count (15, 16)
// ends it.
void MultiStepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(kCommon + 9);
  if (!(si > 0)) return;
  const long total = Common(w, 15) + 65536L * Common(w, 16);
  const int cycles = Common(w, 28);
  const int mode = Common(w, 19);
  const int width = mode == 3 ? 3 : mode == 4 ? 4 : 2;
  const double n = mode == 1 ? 1 : std::max(1, Common(w, 21));
  long sent = 0;
  Pacer pace{in};
  for (int c = 0; c < cycles; ++c)
    for (int j = 0; j < 12; ++j) {
      if (!w[kOn + j]) continue;
      const double E = Potential(in, w, w[kDacWord + j]);
      for (long k = 0; k < w[kPoints + j]; ++k) {
        if (sent++ >= total) return;
        const double i = MeanOver(in, E, si, 0.5);
        if (!SendSum(in, i, n, width) || !pace.Wait(si)) return;
      }
    }
}

// Integrated pulsed amperometric detection: per cycle the Start step (less 10 ms),
// the window of samples (the edge ticks at E0, the forward and the reverse scan by
// their increments per tick, the edge ticks at E3), the rest of the Hold step, the
// oxidation and the reduction; then the largest and smallest sample's converter
// code and the 4-byte sum of all the window's samples. Cycles: common words 15, 16.
void IpadStream(Instrument& in, const Packet& p) {
  Words w{p};
  double E[6];
  for (int k = 0; k < 6; ++k) E[k] = Potential(in, w, w[kDacWord + k]);
  const double tick = w.Timer(4);
  const double t0 = w.Timer(0), t3 = w.Timer(12), t4 = w.Timer(16), t5 = w.Timer(20);
  const long cycles = Common(w, 15) + 65536L * Common(w, 16);
  const long edge0 = w[kPoints], n1 = w[kPoints + 1], n2 = w[kPoints + 2], edge3 = w[kPoints + 3];
  const double d1 = Increment(in, w[kAvgCount + 1], w[kDataMode + 1]);
  const double d2 = Increment(in, w[kAvgCount + 2], w[kDataMode + 2]);
  const double period = t0 + t3 + t4 + t5 + (edge0 + n1 + n2 + edge3) * tick;
  if (!(period > 0) || !(tick > 0)) return;
  Pacer pace{in};
  for (long c = 0; c < cycles; ++c) {
    Hold(in, E[0], t0);
    double sum = 0, hi = 0, lo = 65535;
    // A stretch of ticks from potential e changing by de per tick, stepped in parts.
    auto stretch = [&](long ticks, double e, double de) {
      const long parts = std::clamp(ticks / 40, 1L, 40L);
      for (long q = 0; q < parts; ++q) {
        const long a = ticks * q / parts, b = ticks * (q + 1) / parts;
        if (b <= a) continue;
        const double i = in.cell().Step(e + de * (a + b) / 2.0, (b - a) * tick);
        const double code = in.CodeOf(in.ConverterVolts(i), 1);
        sum += code * static_cast<double>(b - a);
        hi = std::max(hi, code), lo = std::min(lo, code);
      }
      return e + de * static_cast<double>(ticks);
    };
    stretch(edge0, E[0], 0);
    const double peak = stretch(n1, E[0], d1);
    stretch(n2, peak, d2);
    stretch(edge3, E[3], 0);
    const auto s32 = static_cast<std::uint64_t>(std::clamp(std::llround(sum), 0LL, 4294967295LL));
    if (!in.SendLE(static_cast<std::uint64_t>(hi), 2) || !in.SendLE(static_cast<std::uint64_t>(lo), 2) ||
        !in.SendLE(s32, 4))
      return;
    Hold(in, E[3], t3);
    Hold(in, E[4], t4);
    Hold(in, E[5], t5);
    if (!pace.Wait(period)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
