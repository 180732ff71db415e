// The chronopotentiometry stream of the simulated instrument.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "galvanostat_model.h"
#include "streams_common.h"

namespace qevsim {
namespace stream {

// Chronopotentiometry. Each segment (polarity 0 cathodic, 1 anodic, starting as
// block word 26 says) is a hold and then the constant current: a cathodic
// segment starts with the High E hold (status 2, block word 14 readings of the
// current at High E on the anodic range), an anodic one with the Low E hold
// (status 3, block word 15 readings on the cathodic range); the hold potentials
// come on the auxiliary DAC words 1 and 2. The current's readings carry the
// polarity as status. Switching by potential (block word 21 = 0) ends a
// segment at the first reading whose sum reaches the limit's sum (Low E in
// words 33-34, High E in 35-36: the converter sums the loop made of them);
// otherwise after its count of readings (words 18, 19). Then the byte 99.
// Per reading: the status, a spare byte in the single-word modes (1, 11, 16),
// the reading; in the two-channel modes (11-14 the auxiliary input, 16-19 the
// second electrode's current) channel 2's reading follows, and there are no holds.
void ChronopotStream(Instrument& in, const Packet& p) {
  if (in.GalvanostatSwitch()) return PsaStream(in, p);  // potentiometric stripping switches it on
  Words w{p};
  const double si = w.Timer(9);
  const int mode = w[19];
  const int base = mode >= 16 ? mode - 15 : mode >= 11 ? mode - 10 : mode;
  const bool twoChannels = mode >= 11, current2 = mode >= 16;
  const double n = base >= 3 ? std::max(1, w[21]) : 1;
  const int width = base == 3 ? 3 : base == 4 ? 4 : 2;
  const long counts[2] = {std::max(1, w[17]), std::max(1, w[18])};
  const long holds[2] = {twoChannels ? 0 : w[13], twoChannels ? 0 : w[14]};
  const double holdE[2] = {BiasVolts(w[0], 0), BiasVolts(w[1], 0)};
  const std::uint8_t holdStatus[2] = {2, 3};
  const int holdRange[2] = {w[30], w[29]};
  const bool byTime = w[20] == 1;
  const int segments = w[24];
  int polarity = w[25] != 0 ? 1 : 0;
  const double vpc = in.VoltsPerCount();
  auto current = [&](int word, int range) { return (word - 32768) * vpc * std::pow(10.0, -range); };
  // The cathodic word makes a positive (reducing) current, the anodic one a negative one.
  const double I[2] = {GalvanostatOn(in) * current(w[5], w[29]), GalvanostatOn(in) * current(w[6], w[30])};
  const double lowSum = w[32] + 65536.0 * w[33], highSum = w[34] + 65536.0 * w[35];
  const double g = in.StageGain();
  Electrode el(in.cell().params());
  Pacer pace{in};
  const std::uint8_t spare = 0;
  double t = 0;
  auto sum = [&](double volts, int channel) { return std::llround(in.CodeOf(volts, channel) * n); };
  // One reading with its status; channel 2's volts follow in the two-channel modes.
  auto send = [&](std::uint8_t status, long long first, double volts2) {
    if (!in.Send(&status, 1) || (base == 1 && !in.Send(&spare, 1))) return false;
    if (!in.SendLE(static_cast<std::uint64_t>(first), width)) return false;
    if (twoChannels && !in.SendLE(static_cast<std::uint64_t>(sum(volts2, 2)), width)) return false;
    return pace.Wait(si);
  };
  for (int s = 0; s < segments; ++s, polarity ^= 1) {
    for (long q = 0; q < holds[polarity]; ++q) {
      t += si;
      const double i = -el.Potentiostatic(t, si, holdE[polarity]) + in.cell().Noise();  // reductions negative
      if (!send(holdStatus[polarity], sum(i / std::pow(10.0, -holdRange[polarity]), 1), 0)) return;
    }
    for (long q = 0; q < counts[polarity]; ++q) {
      t += si;
      const double e = el.Galvanostatic(t, si, I[polarity]);
      const long long reading = sum(-e * g, 1);
      double volts2 = 0;
      if (current2) volts2 = in.cell2().Step(in.E2Potential(), si) / in.RangeScale2();
      else if (twoChannels) volts2 = -e + in.cell2().Noise() * 1e5;  // the potential readout's output, 0.1 mV of noise
      if (!send(static_cast<std::uint8_t>(polarity), reading, volts2)) return;
      if (!byTime && (polarity == 0 ? reading >= lowSum : reading <= highSum)) break;
    }
  }
  const std::uint8_t end = 99;
  in.Send(&end, 1);
}

}  // namespace stream
}  // namespace qevsim
