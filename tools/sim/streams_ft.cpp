// The answers of the simulated instrument to A.C. impedance in the FT and the
// galvanostatic modes. The generator plays a table of the waveform memory, one point
// per tick of the sample timer; its components (a multi-sine, or one sine) reach the
// cell, whose small-signal impedance about its present D.C. state gives the response
// of each. Commands 52 (range probe of the current), 56 (one period of samples,
// summed over blocks) and 55 (quarter-period sums) in the FT mode; 58 and 59
// (quarter sums of the potential under an applied current) in the galvanostatic mode.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "instrument/wire.h"
#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr double kTwoPi = 2 * M_PI;
constexpr int kHighestLine = 128;  // components above this line are not followed
constexpr double kReferenceOhms = 1000;  // the galvanostat's internal reference resistor

// One period of a table (n points from address `at`) as its lines 1 .. kHighestLine:
// value(j) = sum over b of Re(line[b] e^(i 2 pi b j / n)).
struct Excitation {
  int n = 0;
  std::vector<std::complex<double>> line;
  std::vector<double> value;  // V, the table itself
  Excitation(const Instrument& in, int at, int points) : n(points) {
    const double q = in.VoltsPerCount();
    value.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) value[static_cast<std::size_t>(j)] = (in.TableWord(at + j) - 32768) * q;
    const int top = std::min(kHighestLine, n / 2 - 1);
    line.assign(static_cast<std::size_t>(top + 1), {0, 0});
    std::vector<std::complex<double>> turn(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) turn[static_cast<std::size_t>(j)] = std::polar(1.0, -kTwoPi * j / n);
    for (int b = 1; b <= top; ++b) {
      std::complex<double> s = 0;
      for (int j = 0; j < n; ++j)
        s += value[static_cast<std::size_t>(j)] * turn[static_cast<std::size_t>((static_cast<long>(b) * j) % n)];
      line[static_cast<std::size_t>(b)] = s * (2.0 / n);
    }
  }
  // The response of a linear element of transfer h(omega) at table point j.
  template <class H>
  std::vector<double> Response(double period, H h, int stride) const {
    std::vector<std::complex<double>> gain(line.size());
    for (std::size_t b = 1; b < line.size(); ++b)
      gain[b] = std::abs(line[b]) > 0 ? line[b] * h(kTwoPi * static_cast<double>(b) / period) : 0.0;
    std::vector<double> out;
    for (int j = 0; j < n; j += stride) {
      double v = 0;
      for (std::size_t b = 1; b < line.size(); ++b)
        if (gain[b] != 0.0) v += (gain[b] * std::polar(1.0, kTwoPi * static_cast<double>(b) * j / n)).real();
      out.push_back(v);
    }
    return out;
  }
};

// Converter code of a voltage on channel 1, not rounded (sums of many samples).
double Code(const Instrument& in, double volts) { return in.MeanCodeOf(volts, 1); }

// What channel 1 reads at the samples of one period under a potential excitation:
// the cell's current through the range (and the current bias), or, with the
// potential input selected, the potential inverted against the current-bias DAC
// through the gain stages.
std::vector<double> PotentialControl(Instrument& in, const Excitation& x, double period, int stride, double samples) {
  const double e = in.CellPotential();
  Hold(in, e, std::max(period, 1e-3), 2);
  if (in.ReadingPotential()) {
    std::vector<double> v;
    for (int j = 0; j < x.n; j += stride)
      v.push_back((in.BiasOffset() - e - x.value[static_cast<std::size_t>(j)]) * in.StageGain());
    return v;
  }
  const bool on = in.Held();
  const double idc = on ? in.cell().LastCurrent() : 0;
  std::vector<double> v = x.Response(period, [&](double w) { return on ? 1.0 / in.cell().Impedance(w) : 0.0; }, stride);
  const double noise = 1 / std::sqrt(std::max(1.0, samples)) / in.RangeScale();
  for (double& s : v) s = in.ConverterVolts(idc + s) + in.cell().Noise() * noise;
  return v;
}

bool SendExtremes(Instrument& in, const std::vector<double>& v) {
  double hi = 0, lo = 65535;
  for (const double s : v) hi = std::max(hi, std::round(Code(in, s))), lo = std::min(lo, std::round(Code(in, s)));
  return in.SendLE(static_cast<std::uint64_t>(hi), 2) && in.SendLE(static_cast<std::uint64_t>(lo), 2);
}

// The technique block's words (0-based): sample timer at 9, block count at 24,
// samples per period 17, repeat factor 18, waveform address 28, sample step (or
// samples per quarter) 29, waveform length 30, converter step of the quarter sums 33.
struct FtBlock {
  double dt;  // s per waveform point
  int blocks, perPeriod, repeat, address, step, length, adcStep;
  explicit FtBlock(const Packet& p) {
    Words w{p};
    dt = w.Timer(9);
    blocks = w[24], perPeriod = w[17], repeat = std::max(1, w[18]);
    address = w[28], step = w[29], length = w[30], adcStep = std::max(1, w[33]);
  }
  bool Valid() const { return dt > 0 && length >= 8 && length <= 16384; }
  double Period() const { return length * dt; }
};

// The galvanostat's potential amplifier lags at the upper frequencies (and its
// finer ranges gain a little above 1 kHz): the answer at f on range index r. The
// program's corrections also take out the half step of the sampled quarter sums
// (2 of 400 table points above 1 kHz, 2 of 4000 below), which the sums here make
// themselves.
std::complex<double> GalvanostatLag(double f, int range) {
  struct Row {
    double above, low, high, gain;
  };
  static const Row kUpper[] = {{8300, 6.3, -7.6, 1.051}, {6900, 5.6, -6.2, 1.04}, {5600, 5.0, -4.8, 1.03},
                               {4700, 4.5, -3.8, 1.025}, {3800, 4.1, -2.8, 1.018}, {3100, 3.8, -2.0, 1.015},
                               {2600, 3.5, -1.4, 1.01},  {2100, 3.3, -0.7, 1.005}, {1700, 3.1, 0.0, 1.003},
                               {1400, 3.0, 0.5, 1.002},  {1200, 2.9, 0.9, 1.001},  {999, 2.8, 1.4, 1.0}};
  static const double kMiddle[][2] = {{830, 0.7}, {690, 0.6}, {560, 0.6}, {470, 0.5}, {380, 0.5}, {310, 0.4},
                                      {260, 0.4}, {210, 0.4}, {170, 0.3}, {140, 0.3}, {120, 0.3}, {99, 0.2}};
  double degrees = 0, gain = 1;
  if (f > 999) {
    for (const Row& r : kUpper)
      if (f > r.above) {
        degrees = range <= 5 ? r.low : r.high;
        if (range >= 6) gain = r.gain;
        break;
      }
  } else if (range <= 5) {
    for (const auto& r : kMiddle)
      if (f > r[0]) {
        degrees = r[1];
        break;
      }
  }
  if (f > 999) degrees -= 1.8;
  else if (degrees > 0) degrees -= 0.18;
  return std::polar(gain, -degrees * M_PI / 180);
}

}  // namespace

// Command 52: the largest and smallest code of the current over the probe's blocks.
void FtProbeStream(Instrument& in, const Packet& p) {
  const FtBlock b(p);
  if (!b.Valid() || b.step < 1) return;
  const Excitation x(in, b.address, b.length);
  if (!in.Pace(std::max(1, b.blocks) * b.Period())) return;
  SendExtremes(in, PotentialControl(in, x, b.Period(), b.step, 1));
}

// Command 56: one period of samples, each the sum of (blocks - 1) x repeat readings.
void FtWaveformStream(Instrument& in, const Packet& p) {
  const FtBlock b(p);
  if (!b.Valid() || b.step < 1) return;
  const Excitation x(in, b.address, b.length);
  const double count = std::max(1, b.blocks - 1) * static_cast<double>(b.repeat);
  if (!in.Pace(std::max(1, b.blocks) * b.repeat * b.Period())) return;
  for (const double v : PotentialControl(in, x, b.Period(), b.step, count)) {
    const double sum = std::min(Code(in, v) * count, 4294967295.0);
    if (!in.SendLE(static_cast<std::uint64_t>(std::llround(sum)), 4)) return;
  }
}

// Command 55: four quarter sums of channel 1 over the periods asked (readings every
// converter step of the table), then the largest and smallest code.
void FtQuarterStream(Instrument& in, const Packet& p) {
  const FtBlock b(p);
  const int quarter = b.step;  // samples per quarter
  if (!b.Valid() || quarter < 1) return;
  const int periods = std::max(1, b.blocks);
  const Excitation x(in, b.address, b.length);
  if (!in.Pace(periods * b.Period())) return;
  const std::vector<double> v = PotentialControl(in, x, b.Period(), b.adcStep, periods * 4.0 * quarter);
  long double q[4] = {0, 0, 0, 0};
  for (std::size_t j = 0; j < v.size() && j < static_cast<std::size_t>(4 * quarter); ++j) q[j / quarter] += Code(in, v[j]);
  for (const long double s : q)
    if (!in.SendLE(static_cast<std::uint64_t>(std::llround(s * periods)), 5)) return;
  SendExtremes(in, v);
}

// Commands 58 and 59, the galvanostatic lock-in: the generator's table through the
// galvanostat's range drives a current (opposite to the table's voltage) into the cell (into
// the internal reference resistor while the cell switch is open); channel 1 reads the
// potential negated plus the current bias through the gain stages. Words: samples per cycle; the table's address (58)
// or the quarter length (59, the table at 0); cycles; readings per quarter and their
// step in table points (58); timer at 5. Four quarter sums; after 59 the largest and
// smallest code.
void GalvanoLockInStream(Instrument& in, const Packet& p) {
  Words w{p};
  const int n = w[0], cycles = std::max(1, w[2]);
  const double dt = w.Timer(5);
  if (n < 8 || n > 16384 || !(dt > 0)) return;
  const bool record = p.code == wire::kStartGalvanoLockIn;
  const int at = record ? w[1] : 0;
  const int stride = record ? std::max(1, w[4]) : 1;
  const int quarter = record ? w[3] : n / 4;
  if (quarter < 1 || 4L * quarter * stride > n) return;
  const Excitation x(in, at, n);
  const double period = n * dt;
  if (!in.Pace(cycles * period)) return;
  const bool on = in.WorkingElectrode() == Instrument::Electrode::kCurrent;
  const double scale = in.GalvanoScale();
  const double rest = on ? in.cell().params().ocp : 0;
  std::vector<double> v =
      x.Response(period, [&](double omega) {
        const std::complex<double> z = on ? in.cell().Impedance(omega) : kReferenceOhms;
        return scale * z * GalvanostatLag(omega / kTwoPi, in.GalvanoRange());
      }, stride);
  const double noise = on ? 1e5 / std::sqrt(static_cast<double>(cycles) * quarter * 4) : 0;
  for (double& s : v) s = (in.BiasOffset() - rest + s) * in.StageGain() + in.cell().Noise() * noise;
  long double q[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4 * quarter; ++j) q[j / quarter] += Code(in, v[static_cast<std::size_t>(j)]);
  for (const long double s : q)
    if (!in.SendLE(static_cast<std::uint64_t>(std::llround(s * cycles)), 5)) return;
  if (!record) SendExtremes(in, v);
}

}  // namespace stream
}  // namespace qevsim
