// The potential-step streams of the simulated instrument: chronoamperometry with
// one or two channels and chronocoulometry (start code 16), and chronocoulometry
// on the charge integrator (start code 17).
#include <algorithm>
#include <cmath>

#include "instrument/wire.h"
#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr int kParts = 4;           // implicit steps of a cell per interval
constexpr double kShortest = 1e-4;  // s: below this the cells' iR feedback oscillates

// The two working electrodes advanced over the stream's intervals. Intervals too
// short for a stable step of a cell are gathered until they make one; its
// current (or channel 2's reading) meanwhile stays what it was.
struct Electrodes {
  Instrument& in;
  double pending1 = 0, current = 0;
  double pending2 = 0, volts2 = 0;
  // The working electrode held at e for dt; its current at the end (A). *charge,
  // when given, takes the current's integral over dt (C).
  double Advance(double e, double dt, double* charge) {
    const double part = dt / kParts;
    if (part >= kShortest) {
      for (int k = 0; k < kParts; ++k) {
        current = in.cell().Step(e, part);
        if (charge) *charge += current * part;
      }
      return current;
    }
    pending1 += dt;
    if (pending1 >= kShortest) current = in.cell().Step(e, pending1), pending1 = 0;
    if (charge) *charge += current * dt;
    return current;
  }
  // Converter volts of channel 2 for one interval: the auxiliary input (block
  // word 35 = 2) wired to the applied potential, else the second electrode's current.
  double Channel2(int config, double e, double dt) {
    if (config == 2) return e + in.cell2().Noise() * 1e5;  // a tenth of a millivolt of noise
    const double part = dt / kParts;
    if (part >= kShortest) {
      for (int k = 0; k < kParts; ++k) volts2 = in.SecondChannelVolts(config, part);
      return volts2;
    }
    pending2 += dt;
    if (pending2 >= kShortest) volts2 = in.SecondChannelVolts(config, pending2), pending2 = 0;
    return volts2;
  }
};

// Coulombs per volt of the integrator from the last configuration word (command
// 120): 1e-6 C/V, a decade less for each of its three gain stages (bits 4-6).
double IntegratorScale(const Instrument& in) {
  const int c = in.MeasureConfig();
  return 1e-6 / std::pow(10.0, ((c >> 4) & 1) + ((c >> 5) & 1) + ((c >> 6) & 1));
}

struct StepPlan {
  double si;
  long points;
  int perStep, mode;
  double levels[2];  // the two step potentials, alternating from the first
  double Level(long k) const { return levels[(k / perStep) % 2]; }
};

StepPlan Plan(Instrument& in, const Words& w) {
  const double bias = BiasVolts(w[1], w[2]);
  return {w.Timer(9), w.Long(15), std::max(1, w[17]), w[19],
          {DacVolts(in, w[5]) + bias, DacVolts(in, w[6]) + bias}};
}

// Chronocoulometry on the integrator. Two idle readings first (a settling one,
// then the offset), then per point one word of the integrator's output: the offset
// plus the charge on the configured scale. In mode 12 with block word 30 set the
// integrator is discharged when it would run past its range: half way between two
// readings it restarts from a residual of 60 mV with the sign it had (no offset
// then), and the next reading carries the reset flag in its lowest bit (that bit
// is clear in every other reading).
void ChargeStream(Instrument& in, const Packet& p) {
  const Words w{p};
  const StepPlan s = Plan(in, w);
  const bool flagged = s.mode == 12 && w[29] == 1;
  const double scale = IntegratorScale(in);
  constexpr double kOffset = 0.1, kSettling = 0.02, kResidual = 0.06, kRange = 9.0;
  if (!in.SendLE(in.CodeOf(kOffset + kSettling, 1), 2) || !in.SendLE(in.CodeOf(kOffset, 1), 2)) return;
  // A held clock holds the first reading (the idle readings answer the start at once).
  if (!in.Pace(0)) return;
  double start = kOffset, zero = kOffset;  // integrator volts at its start; what the program takes as zero
  double q = 0;                            // charge since the integrator started (C)
  double last = 0;                         // the last reading less the program's zero (V)
  Electrodes cells{in};
  Pacer pace{in};
  for (long k = 0; k < s.points; ++k) {
    const double e = s.Level(k);
    cells.Advance(e, s.si / 2, &q);
    bool reset = false;
    if (flagged && std::fabs(start + q / scale) > kRange) {
      start = last >= 0 ? kResidual : -kResidual;
      zero = 0;
      q = 0;
      reset = true;
    }
    cells.Advance(e, s.si / 2, &q);
    const double volts = start + q / scale;
    std::uint32_t code = in.CodeOf(volts, 1);
    if (flagged) code = (code & ~1u) | (reset ? 1u : 0u);
    last = volts - zero;
    if (!in.SendLE(code, 2) || !pace.Wait(s.si)) return;
  }
}

}  // namespace

// Chronoamperometry and chronocoulometry: points at the timer interval, the step
// potentials alternating. Modes 20-25 send two readings per point, channel 1's
// current first, then channel 2 (block word 35: 2 the auxiliary voltage, else the
// second electrode's current).
void StepStream(Instrument& in, const Packet& p) {
  if (p.code == wire::kStartCharge) return ChargeStream(in, p);
  const Words w{p};
  const StepPlan s = Plan(in, w);
  const bool dual = s.mode >= 20 && s.mode <= 25;
  const bool summed = (s.mode >= 3 && s.mode <= 5) || (s.mode >= 23 && s.mode <= 25);
  const double n = summed ? w[21] + 65536.0 * w[22] : 1;
  const int width = wire::ReadingBytes(s.mode), config = w[34];
  // Surface interrogation: the substrate run (block word 35 = 99) steps the cell's
  // working electrode; the probe run after it reads the probe.
  const bool probe = !dual && in.ProbeRun();
  if (probe) in.ProbeRunStarted();
  ProbeTip tip{in};
  SubstrateEnd substrate{in, !dual && config == 99};
  Electrodes cells{in};
  Pacer pace{in};
  for (long k = 0; k < s.points; ++k) {
    const double e = s.Level(k);
    substrate.e = e;
    const double i = probe ? tip.Current(e, s.si) : cells.Advance(e, s.si, nullptr);
    if (substrate.substrate ? !SendVolts(in, i / in.RangeScale2(), 1, n, width) : !SendSum(in, i, n, width)) return;
    if (dual && !SendVolts(in, cells.Channel2(config, e, s.si), 2, n, width)) return;
    if (!pace.Wait(s.si)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
