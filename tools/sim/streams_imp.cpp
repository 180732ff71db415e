// The impedance answers of the simulated instrument: the records of the current
// and the potential under the generator's sine (commands 99 and 100) with their
// range probe, and the lock-in quarter sums of both channels under the uploaded
// sine (command 54). The current follows the cell's small-signal impedance about
// its present D.C. state (none where the switches do not hold the cell); the potential input
// reads the cell's potential inverted, less the offset potential, through the A.C. signal gain.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>
#include <cstdio>

#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr double kTwoPi = 2 * M_PI;

// Both channels under a sine of peak a at angular frequency w.
struct SineAnswer {
  Instrument& in;
  double a, w, idc, e0;
  std::complex<double> current;  // phasor of the current against a sin(wt)
  SineAnswer(Instrument& instrument, double peak, double omega) : in(instrument), a(in.Held() ? peak : 0), w(omega) {
    idc = in.cell().LastCurrent();
    e0 = in.CellPotential();
    current = a / in.cell().Impedance(w);
  }
  // Volts at the converters at phase th of the excitation.
  double Channel1(double th) const {
    return in.ConverterVolts(idc + std::abs(current) * std::sin(th + std::arg(current)));
  }
  double Channel2(double th) const { return -(e0 + a * std::sin(th) - in.E2Potential()) * in.SignalGain(); }
};

std::vector<std::uint16_t> Block(const Packet& p) {
  return std::vector<std::uint16_t>(p.words.begin(), p.words.begin() + std::min<std::size_t>(7, p.words.size()));
}

bool SendCode(Instrument& in, double code, int bytes) {
  return in.SendLE(static_cast<std::uint64_t>(std::llround(std::clamp(code, 0.0, 65535.0))), bytes);
}

// Records of n samples dt apart (commands 99 and 100): mode 0 the probe of channel 1
// (largest and smallest code, the sum of the record's codes), mode 1 the records
// summed `records` times: all of channel 1 then all of channel 2, or pairs.
void Records(Instrument& in, double dt, long n, int mode, int records, bool pairs, const Packet& p) {
  const auto block = Block(p);
  const double f = Instrument::GeneratorFrequency(block);
  if (!(f > 0) || !(dt > 0) || n < 1) return;
  const double duration = n * dt * (mode == 1 ? std::max(1, records) : 1);
  Hold(in, in.CellPotential(), duration, 2);
  const SineAnswer s(in, Instrument::GeneratorPeak(block), kTwoPi * f);
  if (!in.Pace(duration)) return;
  if (mode == 0) {
    double hi = 0, lo = 65535, sum = 0;
    for (long j = 0; j < n; ++j) {
      const double code = std::round(in.CodeOf(s.Channel1(s.w * j * dt), 1));
      hi = std::max(hi, code), lo = std::min(lo, code), sum += code;
    }
    SendCode(in, hi, 2) && SendCode(in, lo, 2) && in.SendLE(static_cast<std::uint64_t>(sum), 4);
    return;
  }
  const double count = std::max(1, records);
  auto sum = [&](int channel, long j) {
    const double th = s.w * j * dt;
    const double v = channel == 1 ? s.Channel1(th) + in.cell().Noise() / std::sqrt(count) / in.RangeScale()
                                  : s.Channel2(th);
    return in.SendLE(static_cast<std::uint64_t>(std::llround(in.CodeOf(v, channel) * count)), 3);
  };
  if (pairs) {
    for (long j = 0; j < n; ++j)
      if (!sum(1, j) || !sum(2, j)) return;
    return;
  }
  for (int channel = 1; channel <= 2; ++channel)
    for (long j = 0; j < n; ++j)
      if (!sum(channel, j)) return;
}

}  // namespace

// Command 99: data mode 2 is the sampling scheme, 0 and 1 the impedance records of the
// bands from 1 kHz up (samples at the clock divider of word 15).
void ImpedanceRecordStream(Instrument& in, const Packet& p) {
  Words w{p};
  Records(in, w[14] / 50e6, w[7], w[12], w[13], false, p);
}

// Command 100: the records of 100 Hz - 1 kHz, pairs of channel 1 and channel 2.
void ImpedancePairStream(Instrument& in, const Packet& p) {
  Words w{p};
  Records(in, w.Timer(10), w[7], w[8], w[9], true, p);
}

// Command 54: the lock-in measurement under the uploaded sine, stepped once per timer
// tick: four quarter sums of each channel over the periods asked, channel 1's extremes.
void LockInStream(Instrument& in, const Packet& p) {
  Words w{p};
  const long perPeriod = w[0], quarter = w[1];
  const int periods = std::max(1, w[2]);
  const double dt = w.Timer(5);
  if (perPeriod < 4 || quarter < 1 || !(dt > 0)) return;
  const double f = 1.0 / (perPeriod * dt);
  const double duration = periods / f;
  Hold(in, in.CellPotential(), duration, 2);
  const double a = (in.TableWord(static_cast<int>(perPeriod / 4)) - 32768) * in.VoltsPerCount();
  const SineAnswer s(in, a, kTwoPi * f);
  if (!in.Pace(duration)) return;
  long double q1[4] = {0, 0, 0, 0}, q2[4] = {0, 0, 0, 0};
  double hi = 0, lo = 65535;
  const double noise = in.cell().Noise() / std::sqrt(static_cast<double>(periods * perPeriod)) / in.RangeScale();
  for (long j = 0; j < 4 * quarter; ++j) {
    const double th = kTwoPi * j / (4.0 * quarter);
    const double c1 = in.CodeOf(s.Channel1(th) + noise, 1), c2 = in.CodeOf(s.Channel2(th), 2);
    q1[j / quarter] += c1, q2[j / quarter] += c2;
    hi = std::max(hi, std::round(c1)), lo = std::min(lo, std::round(c1));
  }
  for (const long double v : q1)
    if (!in.SendLE(static_cast<std::uint64_t>(std::llround(v * periods)), 5)) return;
  if (!SendCode(in, hi, 2) || !SendCode(in, lo, 2)) return;
  for (const long double v : q2)
    if (!in.SendLE(static_cast<std::uint64_t>(std::llround(v * periods)), 5)) return;
}

}  // namespace stream
}  // namespace qevsim
