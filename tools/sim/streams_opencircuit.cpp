// The open-circuit streams of the simulated instrument (the open circuit potential
// against time, electrochemical noise) and bulk electrolysis of the cell's volume.
#include <algorithm>
#include <cmath>

#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr long kMaxReadings = 10000000;  // the program stops the streams long before
constexpr double kRelaxation = 10.0;     // s: the open circuit's approach to the rest potential

double Summed(const Words& w) { return std::max(1.0, w[21] + 65536.0 * w[22]); }

// Volts at a converter for a potential behind an offset and x10 stages (of which the first
// comes before the offset when all three are on): the potential input reads it negated.
double Amplified(double e, double offset, int stages) {
  return stages >= 3 ? (offset - 10 * e) * 100 : (offset - e) * std::pow(10.0, stages);
}

}  // namespace

// Open circuit potential - time (26 with the potential read out, the amplifier following the
// cell): the potential relaxes from the one the cell was last held at to the rest potential,
// with its noise. Data modes 0-2 send one word, 4 and 5 sums of the averaging count; the
// negated potential, as the potential input reads it.
void OcptStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  if (!(si > 0)) return;
  const int mode = w[19];
  const double n = mode >= 4 ? Summed(w) : 1;
  const int width = mode == 4 ? 4 : mode == 5 ? 5 : 2;
  const long points = w.Long(15);
  const double rest = in.cell().params().ocp, start = in.LastAppliedPotential();
  Pacer pace{in};
  for (long k = 1; k <= 3 * points + 64 && k < kMaxReadings; ++k) {
    const double e = rest + (start - rest) * std::exp(-k * si / kRelaxation) + in.RestPotentialNoise();
    if (!SendVolts(in, -e, 1, n, width) || !pace.Wait(si)) return;
  }
}

// Electrochemical noise (30): with the cell followed (at rest), per interval the current's
// noise (the cell's noise as its standard deviation), the potential's fluctuation about
// the rest potential behind the current-bias offset and the channel-1 stages, or both: the
// current on channel 1 and the potential behind the E2 offset and the potential channel's
// stages on channel 2. A cell held by the switches answers with its current and the DACs'
// potential instead. The mode in common word 20; 5-byte sums.
void NoiseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  if (!(si > 0)) return;
  const int mode = w[20];
  const double n = Summed(w);
  const double rest = in.CellPotential();
  Pacer pace{in};
  for (long k = 0; k < kMaxReadings; ++k) {
    const double e = rest + in.RestPotentialNoise();
    bool ok;
    if (mode == 1) {
      ok = SendVolts(in, Amplified(e, in.IBiasVolts(), static_cast<int>(std::log10(in.StageGain()) + 0.5)), 1, n, 5);
    } else {
      ok = SendSum(in, in.cell().Step(rest, si), n, 5);
      if (ok && mode == 2) ok = SendVolts(in, Amplified(e, in.E2Potential(), in.PotentialGainStages()), 2, n, 5);
    }
    if (!ok || !pace.Wait(si)) return;
  }
}

// Bulk electrolysis (27): the stirred cell's volume electrolysed at the potential
// the DACs put out. The fraction x of O left relaxes to the Nernst fraction of the
// potential, dx/dt = -(k A / V)(x - x_eq), and the current is -F A k C (x - x_eq):
// the charge tends to F V C (1 - x_eq). A pre-electrolysis (common word 20 = 0)
// starts from a fresh solution, the electrolysis goes on from it. With
// auto-sensitivity (common word 30) each reading follows the range byte the
// instrument chose; data mode 3 reads every 10 ms.
void ElectrolysisStream(Instrument& in, const Packet& p) {
  Words w{p};
  const bool pre = w[20] == 0;
  const bool autoSens = w[30] != 0;
  const int mode = w[19];
  const double n = mode == 3 ? std::max(1, w[21]) : Summed(w);
  const int width = mode == 3 ? 3 : mode == 4 ? 4 : 5;
  const double si = mode == 3 ? 0.01 : w.Timer(9);
  if (!(si > 0)) return;
  if (pre || !in.AfterPreElectrolysis()) in.BulkFraction() = 1;
  in.AfterPreElectrolysis() = false;
  in.SetPhaseStartFraction(in.BulkFraction());
  const Cell::Params& c = in.cell().params();
  const double f = kFaraday / (8.314462 * c.temperature);
  const double theta = std::exp(std::clamp(f * (in.DacPotential() - c.formalE), -60.0, 60.0));
  const double eq = theta / (1 + theta);
  // A cell not held passes no current: the solution stays as it is.
  const double rate = in.Held() ? c.massTransfer * c.area / c.volume : 0;
  double& x = in.BulkFraction();
  Pacer pace{in};
  for (long k = 0; k < kMaxReadings; ++k) {
    const double before = x;
    x = eq + (x - eq) * std::exp(-rate * si);
    // The interval's mean current: the charge it passed over its length.
    const double i = -kFaraday * c.volume * c.concentration * (before - x) / si + in.cell().Noise();
    bool ok;
    if (autoSens) {
      const int range = std::clamp(static_cast<int>(std::floor(std::log10(9.0 / std::max(std::fabs(i), 1e-15)))), 1, 9);
      const std::uint8_t b = static_cast<std::uint8_t>(range);
      ok = in.Send(&b, 1) && SendVolts(in, i * std::pow(10.0, range), 1, n, width);
    } else {
      ok = SendSum(in, i, n, width);
    }
    if (!ok || !pace.Wait(si)) break;
  }
  in.AfterPreElectrolysis() = pre;
}

}  // namespace stream
}  // namespace qevsim
