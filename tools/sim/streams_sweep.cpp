// The sweep streams of the simulated instrument: one channel (data modes 0-5,
// 14), two channels (40-54: the second electrode held at the E2 DAC's potential,
// or the auxiliary input wired to the swept potential when block word 35 is 2)
// and the sweep on the E2 DAC with the electrodes swapped (60-74: the swept
// electrode read on channel 2, the held one on channel 1). Modes 0, 1, 40, 41,
// 60 and 61 keep the readings until the scan is over and then send them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

enum Family { kOne, kDual, kSwap };
using namespace sweepmode;  // the data modes, by the one-channel mode they stand for

// The decade (1-12) of an autoranging reading: the most sensitive range that
// keeps the current below 9 V at the converter.
int Decade(double i) {
  int k = 1;
  while (k < 12 && std::fabs(i) * std::pow(10.0, k + 1) < 9.0) ++k;
  return k;
}

// The cell held at e for dt in a few steps; the current at the end (A).
double HoldCell(Cell& cell, double e, double dt, int parts) {
  double i = 0;
  for (int k = 0; k < parts; ++k) i = cell.Step(e, dt / parts);
  return i;
}

// Bytes of the readings: sent at once while streaming, gathered while kept.
struct Out {
  Instrument& in;
  bool keep;
  std::vector<std::uint8_t> kept;
  bool LE(std::uint64_t value, int bytes) {
    if (!keep) return in.SendLE(value, bytes);
    for (int k = 0; k < bytes; ++k) kept.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    return true;
  }
  bool Volts(double volts, int channel, double n, int bytes) {
    return LE(static_cast<std::uint64_t>(std::llround(in.CodeOf(volts, channel) * std::max(1.0, n))), bytes);
  }
  bool Flush() { return kept.empty() || in.Send(kept.data(), static_cast<int>(kept.size())); }
};

}  // namespace

void SweepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const int mode = w[19];
  const Family family = mode >= kSwapBase ? kSwap : mode >= kDualBase ? kDual : kOne;
  const int form = mode - (family == kSwap ? kSwapBase : family == kDual ? kDualBase : 0);
  const double vpc = in.VoltsPerCount();
  const double tick = w.Timer(9);
  if (!(tick > 0)) return;
  const int spp = std::max(1, w[20]);
  const double avg = w[21] + 65536.0 * w[22];
  const int config = w[34];
  // Surface interrogation: the substrate run (block word 35 = 99) sweeps the cell's
  // working electrode; the probe run after it reads the probe.
  const bool probe = family == kOne && in.ProbeRun();
  if (probe) in.ProbeRunStarted();
  ProbeTip tip{in};
  SubstrateEnd substrate{in, family == kOne && config == 99};
  int dir = w[25] ? 1 : 0;
  const int segments = std::max(1, w[24]);
  const bool kept = form == kFast || form == kKept;
  // Geometry: start, spans and the potential step between readings.
  double start = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  double first, span, interval, perReading;
  long long readings = -1;  // readings to send; -1: until the segments end or a stop
  bool perPoint = true;     // one reading per point (else one per millivolt)
  if (family == kSwap) {
    const double mv = std::max(1, w[29]) * 0.001;  // the E2 DAC steps 1 mV per timer period
    start = in.E2Potential();
    first = w[17] * mv, span = w[18] * mv, interval = mv;
    perReading = mv / 0.001 * tick;
    if (kept) readings = w.Long(15) - 1;  // the count includes the starting potential
  } else if (form == kFast) {
    const std::vector<std::uint16_t> f = in.FastSweepWords();
    if (f.size() < 5) return;
    const double step = f[1] * vpc;
    first = f[2] * step, span = f[3] * step, interval = spp * step;
    perReading = spp * tick;
    readings = w.Long(15) / (family == kDual ? 2 : 1);
  } else {
    const double v = vpc / tick;  // one DAC count per timer period
    const bool counts = (form == kKept || form == kAveraged) && (family == kOne ? v > 25.1 : 2 * v > 20.01);
    perPoint = form == kKept || form == kAveraged;
    if (counts) first = w[17] * vpc, span = w[18] * vpc, interval = spp * vpc;
    else first = w[17] * 0.001, span = w[18] * 0.001, interval = perPoint ? std::max(1, w[21]) * 0.001 : 0.001;
    perReading = interval / v;
    if (perPoint) readings = w.Long(15);
  }
  double low, high;
  if (dir == 0) low = start - first, high = low + span;
  else high = start + first, low = high - span;
  // The readings lie where the program places its points: per-point readings one
  // interval on (after the scan) or half of it in whole millivolts (averaged).
  double e = start;
  if (perPoint && interval > 0.001001) {
    const bool whole = kept || form == kRanged;
    const double d = whole ? interval : std::floor(interval * 1000 / 2) / 1000;
    e += dir ? d : -d;
  }
  int seg = 0;
  // A vertex turns the scan only where the scan reaches it: a scan that starts outside the
  // window (Init E above High E or below Low E) runs from Init E towards its first vertex.
  auto advance = [&] {
    e += dir ? interval : -interval;
    if (dir && e > high + 1e-9) e = 2 * high - e, dir = 0, ++seg;
    if (!dir && e < low - 1e-9) e = 2 * low - e, dir = 1, ++seg;
  };
  const int parts = std::max(1, static_cast<int>(interval / 0.001 + 0.5));
  const double samples = family == kSwap ? (form == kRanged && w[21] == 0 ? 65536.0 : avg)
                         : family == kDual ? avg * (spp == 10 ? 8 : 4)
                                           : avg * spp;
  Out out{in, kept, {}};
  if (kept) out.kept.reserve(static_cast<std::size_t>(std::max(0LL, readings)) * 4);
  Pacer pace{in};
  double owed = 0;  // instrument time not yet waited while the readings are kept
  for (long long k = 0; readings < 0 || k < readings; ++k) {
    if (family == kSwap) advance();
    // A streamed scan goes on until the program's stop bytes (which follow its own
    // count of the segments, a point or two off after a reversal), two more
    // segments at the most; a kept scan ends with its segments.
    if (seg >= segments + (readings < 0 ? 2 : 0)) break;
    // The swept electrode is cell(); the swap holds cell2() at the cell potential.
    // During the sweep the cell is on.
    const double i = probe ? tip.Current(e, perReading) : HoldCell(in.cell(), e, perReading, parts);
    double v1 = substrate.substrate ? i / in.RangeScale2() : in.ConverterVolts(i), v2 = 0, i2 = 0;
    if (seg < segments) substrate.e = e;  // after its segments the substrate rests at the last vertex
    if (family == kSwap) {
      i2 = in.cell2().Step(in.CellPotential(), perReading);
      v1 = in.ConverterVolts(i2);
      v2 = i / in.RangeScale2();
    } else if (family == kDual && config == 2) {
      v2 = e + in.cell2().Noise() * 1e5;  // the auxiliary input: the swept potential, 0.1 mV of noise
    } else if (family == kDual) {
      i2 = in.cell2().Step(in.E2Potential(), perReading);
      v2 = i2 / in.RangeScale2();
    }
    bool ok = true;
    if (form == kRanged) {
      if (family == kOne) {
        const int d = Decade(i);
        std::uint8_t range = static_cast<std::uint8_t>(d);
        ok = out.LE(range, 1) && out.Volts(i * std::pow(10.0, d), 1, 1, 2);
      } else {
        // Each range byte scales what the program stores in that channel: channel
        // 1 is the swept electrode in the swap (read on converter 2), and the
        // second byte stands a decade below channel 2's range.
        const bool aux = family == kDual && config == 2;
        const int d1 = Decade(i), d2 = aux ? 1 : Decade(i2);
        double conv1 = i * std::pow(10.0, d1), conv2 = aux ? v2 : i2 * std::pow(10.0, d2);
        if (family == kSwap) conv1 = i2 * std::pow(10.0, d2), conv2 = i * std::pow(10.0, d1);
        ok = out.LE(static_cast<std::uint8_t>(d1), 1) && out.Volts(conv1, 1, samples, 4) &&
             out.LE(static_cast<std::uint8_t>(d2 - 1), 1) && out.Volts(conv2, 2, samples, 4);
      }
    } else {
      const int bytes = form == kSums4 ? 4 : form == kSums5 ? 5 : 2;
      const double n = bytes == 2 ? 1 : samples;
      ok = out.Volts(v1, 1, n, bytes);
      if (ok && family != kOne) ok = out.Volts(v2, 2, n, bytes);
    }
    if (!ok) return;
    in.NoteSweepReading(e);
    if (kept) {
      owed += perReading;
      if (owed >= 0.005) {
        if (!pace.Wait(owed)) return;
        owed = 0;
      }
    } else {
      if (!pace.Wait(perReading)) return;
      // The scan turns at the reading the reverse byte came in: the next goes the other way.
      for (int n = in.TakeReverse(); n > 0; --n) {
        dir = 1 - dir, ++seg;
        in.NoteTurn(k + 1, e);
      }
    }
    if (family != kSwap) advance();
  }
  if (kept && owed > 0 && !pace.Wait(owed)) return;
  out.Flush();
}

}  // namespace stream
}  // namespace qevsim
