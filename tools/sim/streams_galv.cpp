// The constant-current streams beside chronopotentiometry: multi-current steps
// (88), the current ramp (68) and potentiometric stripping (28 with the
// galvanostat switch on). The potential readings are the negated cell potential
// through the potential gain stages, as chronopotentiometry's.
#include <algorithm>
#include <cmath>

#include "galvanostat_model.h"
#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr int kDacWord = 84, kDataModeWord = 48, kPoints = 72, kOn = 96, kCommon = 115;

// A reading of the potential e as the data mode sends it (n samples summed, or one word).
bool SendPotential(Instrument& in, double e, double n, int width) {
  return in.SendLE(static_cast<std::uint64_t>(std::llround(in.CodeOf(-e * in.StageGain(), 1) * n)), width);
}

int WidthOfPotentialMode(int mode) { return mode == 3 ? 3 : mode == 4 ? 4 : 2; }

}  // namespace

// Multi-current steps: each enabled step's current (its DAC word on its range,
// the range in the data-mode table; reducing positive) for its points, the table
// repeated for the cycles of common word 24; a reading every interval (common
// timer words 9-12) by the data mode (common 19, count 21) until the point count
// (common 15, 16).
void MultiCurrentStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(kCommon + 9);
  if (!(si > 0)) return;
  const long total = w[kCommon + 15] + 65536L * w[kCommon + 16];
  const int cycles = w[kCommon + 24];
  const int mode = w[kCommon + 19];
  const double n = mode >= 3 ? std::max(1, w[kCommon + 21]) : 1;
  const int width = WidthOfPotentialMode(mode);
  Electrode el(in.cell().params());
  Pacer pace{in};
  double t = 0;
  long sent = 0;
  for (int c = 0; c < cycles; ++c)
    for (int k = 0; k < 12; ++k) {
      if (!w[kOn + k]) continue;
      const double I = GalvanostatOn(in) * DacVolts(in, w[kDacWord + k]) * std::pow(10.0, -w[kDataModeWord + k]);
      for (long q = 0; q < w[kPoints + k]; ++q) {
        if (sent++ >= total) return;
        t += si;
        if (!SendPotential(in, el.Galvanostatic(t, si, I), n, width) || !pace.Wait(si)) return;
      }
    }
}

// Current ramp: from the current of the E1 word (word 0) by the increment per point
// (words 3, 4), on the galvanostat's range; in this block a negative value is the
// reducing current (the ramp's words carry the opposite sign of the step words).
// A reading per interval until the point count (15, 16) and a few more, or the stop.
void CurrentRampStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  if (!(si > 0)) return;
  const long points = w.Long(15);
  const int mode = w[19];
  const double n = mode >= 3 ? std::max(1, w[21]) : 1;
  const int width = WidthOfPotentialMode(mode);
  const double scale = GalvanostatOn(in) * std::pow(10.0, -in.GalvanostatRange());
  const double v0 = DacVolts(in, w[0]), dv = Increment(in, w[3], w[4]);
  // The faradaic current follows the ramp in at most about a thousand steps.
  const long every = std::max(1L, points / 1000);
  Electrode el(in.cell().params());
  Pacer pace{in};
  double I = -v0 * scale;
  for (long k = 0; k < points + 64; ++k) {
    if (k % every == 0) I = -(v0 + dv * k) * scale;
    const double t = (k + 1) * si;
    if (!SendPotential(in, el.Galvanostatic(t, si, I), n, width) || !pace.Wait(si)) return;
  }
}

// Potentiometric stripping: the metal deposited while the cell was on is stripped
// by the current of word 5 (the cathodic current's word on the range of word 29;
// negative oxidizes) or, when it is zero, by the solution's oxidant at an
// equivalent microampere. The potential climbs to the couple's, stays there while
// the deposit lasts (the Nernst potential of the stripped fraction) and then
// rises again with the double layer; the run ends (status 99) at the first
// reading past the limit in the direction of the run (Low E words 33-34, High E
// 35-36).
void PsaStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  if (!(si > 0)) return;
  const int mode = w[19];
  const double n = mode >= 3 ? std::max(1, w[21]) : 1;
  const int width = WidthOfPotentialMode(mode);
  const bool positive = w[25] != 0;
  const double lowSum = w[32] + 65536.0 * w[33], highSum = w[34] + 65536.0 * w[35];
  double I = GalvanostatOn(in) * DacVolts(in, w[5]) * std::pow(10.0, -w[29]);  // reducing positive
  if (I == 0) I = positive ? -1e-6 : 1e-6;
  const Cell::Params& c = in.cell().params();
  const double f = kFaraday / (8.314462 * c.temperature);
  const double capacity = c.cdl * c.area;
  const double Q = positive ? in.DepositCharge() : 0;  // nothing oxidized lies on the electrode
  double stripped = 0;
  double e = in.CellPotential();
  Pacer pace{in};
  const std::uint8_t status = 0, spare = 0, end = 99;
  for (long k = 0; k < 100000000; ++k) {
    // The current charges the double layer until the deposit's Nernst potential is
    // reached; the deposit then carries it while it lasts.
    const double charge = -I * si;  // oxidizing charge of the interval (negative for a reduction)
    if (positive && stripped < Q) {
      const double x = std::clamp(stripped / Q, 1e-6, 1 - 1e-6);
      const double nernst = c.formalE + std::log(x / (1 - x)) / f;
      if (e < nernst) e = std::min(nernst, e + charge / capacity);
      else stripped += charge, e = nernst;
    } else {
      e += charge / capacity;
    }
    e = std::clamp(e + in.RestPotentialNoise() * 0.05, c.formalE - 1.5, c.formalE + 1.5);
    const double reading = std::llround(in.CodeOf(-e * in.StageGain(), 1) * n);
    if (!in.Send(&status, 1) || (mode == 1 && !in.Send(&spare, 1))) return;
    if (!in.SendLE(static_cast<std::uint64_t>(reading), width) || !pace.Wait(si)) return;
    if (positive ? reading <= highSum : reading >= lowSum) break;
  }
  in.DepositCharge() = std::max(0.0, Q - stripped);
  in.Send(&end, 1);
}

}  // namespace stream
}  // namespace qevsim
