// The streams of the sine techniques: A.C. voltammetry and its second harmonic
// with their handshakes, FT A.C. voltammetry, hydrodynamic modulation, the LVDT
// monitor, the sampling scheme and the square wave generator. The A.C. answers
// come from the cell's small-signal impedance about its present D.C. state; a cell the
// switches do not hold answers none.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "streams_common.h"

namespace qevsim {
namespace stream {
namespace {

constexpr double kTwoPi = 2 * M_PI;

// A potential increment of the bias DAC: counts of 10/32768 V x 1.02564, 16 fraction bits.
double BiasIncrement(int lo, int hi) {
  const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
  return v / 65536.0 * 10.0 / 32768 * 1.02564;
}

bool SendCode(Instrument& in, double code, int bytes) {
  return in.SendLE(static_cast<std::uint64_t>(std::llround(std::clamp(code, 0.0, 65535.0))), bytes);
}

}  // namespace

// ACV and SHACV. Per point the D.C. potential steps, the instrument sums c - s sine
// periods of (L / d) readings into four quarter sums (quarters of the fundamental,
// or of the second harmonic when the quarter boundaries span half a period) with the
// largest and smallest reading, then answers the range handshake (auto-sensitivity),
// the D.C. bias handshake and waits for the program's go-on byte.
void AcvStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double ts = w.Timer(9);
  const int L = w[17];
  const int q = w[29], d = std::max(1, w[33] & 0xFF);
  if (L < 8 || !(ts > 0) || q < 1) return;
  const int perPeriod = L / d;
  const double f = 1.0 / (ts * L), omega = kTwoPi * f;
  const int c = std::max(1, w[24]), periods = std::max(1, c - w[20]);
  const long points = w.Long(15);
  const bool autoSens = w[19] == 1, dcBias = w[13] == 1;
  const double step = BiasIncrement(w[3], w[4]);
  const double e0 = in.CellPotential();
  // The excitation: the table's peak, negative for the inverted table of a falling scan.
  const double a = (in.TableWord(L / 4) - 32768) * in.VoltsPerCount();
  Cell& cell = in.cell();
  const double held = in.Held() ? 1 : 0;
  double acScale = in.RangeScale(), dcScale = acScale, bias = 0;
  std::vector<double> ac(static_cast<std::size_t>(perPeriod));
  for (long k = 0; k < points; ++k) {
    const double e = e0 + (k + 1) * step;
    const double idc = Hold(in, e, c / f + 0.05);
    const std::complex<double> i1 = held * a / cell.Impedance(omega);
    const std::complex<double> i2 = held * cell.SecondHarmonic(omega, std::fabs(a));
    for (int m = 0; m < perPeriod; ++m) {
      const double th = kTwoPi * m * d / L;
      ac[static_cast<std::size_t>(m)] = std::abs(i1) * std::sin(th + std::arg(i1)) + std::abs(i2) * std::sin(2 * th + std::arg(i2));
    }
    for (;;) {
      if (!in.Pace(c / f)) return;
      long double sums[4] = {0, 0, 0, 0};
      double hi = 0, lo = 65535;
      const double dcVolts = (idc / dcScale - bias) * (dcScale / acScale);
      const double noise = cell.Noise() / std::sqrt(static_cast<double>(periods)) / acScale;
      for (int m = 0; m < perPeriod; ++m) {
        const double code = in.CodeOf(dcVolts + ac[static_cast<std::size_t>(m)] / acScale + noise, 1);
        sums[((m * d) % (4 * q)) / q] += static_cast<long double>(code) * periods;
        hi = std::max(hi, code), lo = std::min(lo, code);
      }
      for (const long double s : sums)
        if (!in.SendLE(static_cast<std::uint64_t>(std::llround(s)), 5)) return;
      if (!SendCode(in, hi, 2) || !SendCode(in, lo, 2)) return;
      if (!autoSens) break;
      const int b = in.HandshakeByte(60);
      if (b < 0) return;
      if (b == 0) break;
      const int range = in.HandshakeByte(10);
      if (range < 0) return;
      in.ApplyConfig(range);
      acScale = dcScale = in.RangeScale();
    }
    for (int guard = 0; dcBias && guard < 64; ++guard) {
      const double volts = std::clamp(idc / dcScale, -10.0, 10.0);
      if (!in.SendLE(static_cast<std::uint64_t>(std::llround(in.CodeOf(volts, 1) * in.AdcCount())), 4)) return;
      const int b = in.HandshakeByte(60);
      if (b < 0) return;
      if (b == 0) {
        const int lo8 = in.HandshakeByte(10), hi8 = lo8 < 0 ? -1 : in.HandshakeByte(10);
        if (hi8 < 0 || in.HandshakeByte(10) < 0) return;
        bias = ((lo8 | (hi8 << 8)) - 32768) * 10.0 / 32767 * 1.02564;
        break;
      }
      const int reduced = in.HandshakeByte(10);
      if (reduced < 0) return;
      dcScale = Instrument::ConfigScale(reduced);
    }
    // The program's go-on byte once the point's time is up.
    if (in.HandshakeByte(600) != 0) return;
  }
}

// FTACV: the sine table stepped once per timer period, a sample every s steps,
// while the potential sweeps; the cell is solved in time, so the harmonics of its
// response are its own.
void FtAcvStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double h = w.Timer(9);
  const int s = std::max(1, 2 * w[29]);
  const long points = w.Long(15);
  if (!(h > 0) || points < 1) return;
  const int segments = std::max(1, w[24]);
  const double e = BiasIncrement(w[3], w[4]);
  const double e0 = in.CellPotential();
  const double a = (in.TableWord(128) - 32768) * in.VoltsPerCount();
  const double dt = s * h;
  const long half = points / 2;
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    const double dc = (segments == 2 && k > half) ? e0 + (points - k) * e : e0 + k * e;
    const double th = kTwoPi * ((static_cast<long long>(k) * s) % 512) / 512.0;
    const double i = in.cell().Step(dc + a * std::sin(th), dt);
    if (!SendCode(in, in.CodeOf(in.ConverterVolts(i), 1), 2)) return;
    if ((k & 63) == 63 && !pace.Wait(64 * dt)) return;
  }
}

// HMV: the limiting current of the rotating disk follows the square root of the
// rotation rate; the two half-period sums of the modulation differ by what the
// rotation table's halves give.
void HmvStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double ts = w.Timer(9);
  const long points = w.Long(15);
  const int cycles = std::max(1, w[17]);
  const double samples = std::max(1, w[21]) * 100.0 * cycles;
  const auto table = in.RotationTable();
  if (!(ts > 0) || table.size() != 200) return;
  const double period = 200 * ts;
  // Mean square root of the rotation rate (rpm) over each half of the table.
  double root[2] = {0, 0};
  for (int j = 0; j < 200; ++j) {
    const double rpm = std::max(0.0, (table[static_cast<std::size_t>(j)] - 32768) * 10000.0 / 32767 * 1.02564);
    root[j < 100 ? 0 : 1] += std::sqrt(rpm) / 100;
  }
  const Cell::Params& cp = in.cell().params();
  const double f = kFaraday / (8.314462 * cp.temperature);
  // Levich: 0.62 n F A D^(2/3) nu^(-1/6) C sqrt(omega), omega = rpm x 2 pi / 60, nu = 0.01 cm^2/s.
  const double levich = 0.62 * kFaraday * cp.area * std::pow(cp.diffusion, 2.0 / 3) * std::pow(0.01, -1.0 / 6) *
                        cp.concentration * std::sqrt(kTwoPi / 60);
  const double step = BiasIncrement(w[3], w[4]);
  const double e0 = in.CellPotential();
  const double held = in.Held() ? 1 : 0;
  for (long k = 0; k < points; ++k) {
    const double e = e0 + (k + 1) * step;
    const double reduced = held / (1 + std::exp(std::clamp(f * (e - cp.formalE), -60.0, 60.0)));
    if (!in.Pace(cycles * period)) return;
    bool over = false;
    for (int half = 0; half < 2; ++half) {
      const double i = -levich * root[half] * reduced + in.cell().Noise();
      const double volts = in.ConverterVolts(i);
      over = over || std::fabs(volts) > 9.8;
      if (!in.SendLE(static_cast<std::uint64_t>(std::llround(in.CodeOf(volts, 1) * samples)), 5)) return;
    }
    const std::uint8_t status = over ? 1 : 0;
    if (!in.Send(&status, 1)) return;
  }
}

// Command 99. Data mode 2 is the sampling scheme: readings of the selected input (the
// potential input reads the cell's potential negated), each the sum of 256 converter
// samples, at the interval of word 10.
void SineRecordStream(Instrument& in, const Packet& p) {
  Words w{p};
  const std::vector<std::uint16_t> block(p.words.begin(), p.words.begin() + std::min<std::size_t>(7, p.words.size()));
  if (w[12] != 2) {
    ImpedanceRecordStream(in, p);
    return;
  }
  int ticks = 256 - static_cast<std::int16_t>(w[9]);
  if (ticks <= 0) ticks += 65536;
  const double si = ticks * 1e-8;
  const double omega = kTwoPi * Instrument::GeneratorFrequency(block);
  const double peak = Instrument::GeneratorPeak(block);
  const long points = w[7];
  const bool potential = in.ReadingPotential();
  const double e = in.CellPotential(), held = in.Held() ? 1 : 0;
  const std::complex<double> current = held * peak / in.cell().Impedance(omega);
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    const double t = k * si;
    const double volts =
        potential ? -(e + held * peak * std::sin(omega * t))
                  : in.ConverterVolts(std::abs(current) * std::sin(omega * t + std::arg(current)) + in.cell().Noise());
    if (!in.SendLE(static_cast<std::uint64_t>(std::llround(in.CodeOf(volts, 1) * 256.0)), 3)) return;
    if ((k & 63) == 63 && !pace.Wait(64 * si)) return;
  }
}

// The square wave generator: the cell switched between the two levels every half
// period until the cycles are done or the stop bytes come; nothing is sent.
void SwgStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double half = w.Timer(5);
  if (!(half > 0)) return;
  const double cycles = w[3] + 65536.0 * w[4] + 4294967296.0 * w[2];
  const double levels[2] = {DacVolts(in, w[0]) + in.BiasPotential(), DacVolts(in, w[1]) + in.BiasPotential()};
  // Half periods shorter than a few milliseconds are followed in blocks.
  const double chunk = std::max(half, 0.01);
  const long perChunk = std::max(1L, static_cast<long>(chunk / half));
  for (double done = 0; done < 2 * cycles; done += perChunk) {
    if (half >= 0.005) Hold(in, levels[static_cast<long>(done) % 2], half, 2);
    if (!in.Pace(perChunk * half)) return;
  }
}

// The LVDT monitor: two half-period sums per reading, ten readings a second; the
// core moves slowly to and fro by some tens of micrometres. Its demodulator's converter
// spans +-1.25 V.
void LvdtStream(Instrument& in, const Packet&) {
  constexpr double kInterval = 0.1, kSum = 500 * 50, kFullScale = 1.25;
  auto sum = [&](double volts) { return std::llround(Instrument::ConverterCode(volts, kFullScale) * kSum); };
  for (long k = 0;; ++k) {
    if (!in.Pace(kInterval)) return;
    const double t = (k + 1) * kInterval;
    const double micrometres = 40 * std::sin(kTwoPi * t / 30) + in.cell().Noise() * 5e8;
    const double v0 = 0.2 + micrometres / 20120;
    const double v1 = 0.6 + v0 / 2, v2 = v1 - v0;
    if (!in.SendLE(static_cast<std::uint64_t>(sum(v1)), 5) || !in.SendLE(static_cast<std::uint64_t>(sum(v2)), 5)) return;
  }
}

}  // namespace stream
}  // namespace qevsim
