// The table from technique start code to data-stream generator. Each generator
// reads the start block, steps the cell with Instrument::cell(), sends each point
// in the widths the program's loop reads, paces itself with Instrument::Pace
// (which honours the stop, pause, resume and reverse bytes) and returns when done
// or stopped.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "sim.h"

namespace qevsim {
namespace {

constexpr double kFaraday = 96485.332;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Keeps the instrument's own schedule so that per-point overheads do not add up;
// a pause moves the schedule on.
struct Pacer {
  Instrument& in;
  double start = Now(), sim = 0;
  bool Wait(double dt) {
    sim += dt;
    double due = start + sim / in.Speed();
    double t0 = Now();
    double left = due - t0;
    bool ok = in.Pace(left > 0 ? left * in.Speed() : 0);
    double over = Now() - t0 - std::max(0.0, left);
    if (over > 0.05) start += over;  // a pause
    return ok;
  }
};

struct Words {
  const Packet& p;
  int operator[](std::size_t i) const { return i < p.words.size() ? p.words[i] : 0; }
  double Timer(int at) const {
    double count = 65536 - (*this)[at];
    int mode = (*this)[at + 1];
    double n = (*this)[at + 2] + 65536.0 * (*this)[at + 3];
    double ticks = count * (mode & 1 ? 12 : 1) * (mode >= 2 ? std::max(1.0, n) : 1);
    return ticks * 1e-8;
  }
  long Long(int at) const { return (*this)[at] + 65536L * (*this)[at + 1]; }
};

double DacVolts(Instrument& in, int word) { return (word - 32768) * in.VoltsPerCount(); }
double BiasVolts(int word, int frac) { return ((word + frac / 65536.0) - 32768) * 10.0 / 32767 * 1.02564; }
double Increment(Instrument& in, int lo, int hi) {
  auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
  return v / 65536.0 * in.VoltsPerCount();
}

// The cell held at e for dt, in a few implicit steps; the current at the end (A).
double Hold(Instrument& in, double e, double dt, int parts = 4) {
  double i = 0;
  for (int k = 0; k < parts; ++k) i = in.cell().Step(e, dt / parts);
  return i;
}

// A reading of current i as a sum of n converter samples in the given width.
bool SendSum(Instrument& in, double i, double n, int bytes) {
  double code = in.CodeOf(in.ConverterVolts(i), 1);
  return in.SendLE(static_cast<std::uint64_t>(std::llround(code * std::max(1.0, n))), bytes);
}

int WidthOf(int mode) {
  switch (mode % 10) {
    case 3: return 3;
    case 4: return 4;
    case 5: return 5;
    default: return 2;
  }
}

// Sweeps (CV, LSV): one reading per millivolt (modes 2, 4, 5, 14) or per point (1, 3).
void SweepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double vpc = in.VoltsPerCount();
  const double tick = w.Timer(9);
  if (!(tick > 0)) return;
  const double v = vpc / tick;
  const int mode = w[19], spp = std::max(1, w[20]);
  const double avg = w[21] + 65536.0 * w[22];
  double E = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  int dir = w[25] ? 1 : 0;
  const int segments = std::max(1, w[24]);
  double first = w[17] * 0.001, span = w[18] * 0.001, step = 0.001;
  if (mode == 1 || mode == 3) {
    if (v > 25.1) first = w[17] * vpc, span = w[18] * vpc, step = spp * vpc;
    else step = std::max(1, w[21]) * 0.001;
  }
  double low, high;
  if (dir == 0) low = E - first, high = low + span;
  else high = E + first, low = high - span;
  const double n = avg * spp;
  Pacer pace{in};
  int seg = 0;
  while (seg < segments) {
    int parts = std::max(1, static_cast<int>(step / 0.001 + 0.5));
    double i = Hold(in, E, step / v, parts);
    bool ok;
    if (mode == 4 || mode == 5) {
      ok = SendSum(in, i, n, mode);
    } else if (mode == 14) {
      int k = 1;
      while (k < 12 && std::fabs(i) * std::pow(10.0, k + 1) < 9.0) ++k;
      std::uint8_t range = static_cast<std::uint8_t>(k);
      double code = in.CodeOf(i * std::pow(10.0, k), 1);
      ok = in.Send(&range, 1) && in.SendLE(static_cast<std::uint64_t>(code), 2);
    } else {
      ok = SendSum(in, i, 1, 2);
    }
    if (!ok || !pace.Wait(step / v)) return;
    if (in.TakeReverse()) dir = 1 - dir, ++seg;
    E += dir ? step : -step;
    if (E > high + 1e-9) E = 2 * high - E, dir = 0, ++seg;
    if (E < low - 1e-9) E = 2 * low - E, dir = 1, ++seg;
  }
}

// Chronoamperometry and chronocoulometry: points at the timer interval, steps alternating.
void StepStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  const long points = w.Long(15);
  const int perStep = std::max(1, w[17]), mode = w[19];
  const double n = mode >= 3 ? w[21] + 65536.0 * w[22] : 1;
  const double bias = BiasVolts(w[1], w[2]);
  const double levels[2] = {DacVolts(in, w[5]) + bias, DacVolts(in, w[6]) + bias};
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double i = Hold(in, levels[(k / perStep) % 2], si);
    if (!SendSum(in, i, n, WidthOf(mode)) || !pace.Wait(si)) return;
  }
}

// Differential and normal pulse: base and pulse phases of each period.
void PulseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double t0 = w.Timer(8), t1 = w.Timer(12);  // words 8-11 and 12-15: base and pulse phases
  const long points = w[16];
  const int mode = w[19];
  const bool normal = w[20] == 1;
  const double n = w[21] + 65536.0 * w[22];
  const double bias = BiasVolts(w[1], 0);
  const double start = DacVolts(in, w[0]) + bias;
  const double pulse = Increment(in, w[4], w[5]), back = Increment(in, w[2], w[3]);
  double base = start;
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double r1 = Hold(in, base, t0);
    double level = normal ? start + (k + 1) * pulse : base + pulse;
    double r2 = Hold(in, level, t1);
    bool ok = normal ? SendSum(in, r2, n, WidthOf(mode)) : (SendSum(in, r1, n, WidthOf(mode)) && SendSum(in, r2, n, WidthOf(mode)));
    if (!ok || !pace.Wait(t0 + t1)) return;
    if (!normal) base = level + back;
  }
}

// Staircase: one reading per step period, the direction turning after each segment.
void StaircaseStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double period = w.Timer(9);
  const long perSeg = w.Long(15), total = w[18];
  const int M = std::max(1, w[17]), mode = w[19];
  const double n = mode >= 3 ? w[21] + 65536.0 * w[22] : 1;
  const double up = Increment(in, w[3], w[4]), down = Increment(in, w[5], w[6]);
  double E = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  int dir = w[25] ? 1 : 0;
  Pacer pace{in};
  for (long k = 0; k < total; ++k) {
    double i = Hold(in, E, period * M);
    if (!SendSum(in, i, n, WidthOf(mode)) || !pace.Wait(period * M)) return;
    E += (dir ? up : down) * M;
    if (perSeg > 0 && (k + 1) % perSeg == 0) dir = 1 - dir;
  }
}

// Square wave: forward and reverse half periods around each staircase step.
void SquareWaveStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double half = w.Timer(9);
  const long points = w.Long(15);
  const int mode = w[19];
  const double n = mode >= 3 ? w[21] + 65536.0 * w[22] : 1;
  const double twoA = Increment(in, w[5], w[6]), back = Increment(in, w[3], w[4]);
  const double si = twoA + back, a = twoA / 2;
  const double r0 = DacVolts(in, w[0]) + BiasVolts(w[1], w[2]);
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double x = r0 + a + k * si;  // the staircase potential of point k
    double f = Hold(in, x + a, half), b = Hold(in, x - a, half);
    if (!SendSum(in, f, n, WidthOf(mode)) || !SendSum(in, b, n, WidthOf(mode)) || !pace.Wait(2 * half)) return;
  }
}

// Amperometric i-t: the cell at its applied potential, a reading every interval.
void AmperometricStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  const long points = w.Long(15);
  const int mode = w[19];
  const double n = mode >= 4 ? w[21] + 65536.0 * w[22] : 1;
  const double E = in.CellPotential();
  Pacer pace{in};
  for (long k = 0; k < points; ++k) {
    double i = Hold(in, E, si, 1);
    if (!SendSum(in, i, n, WidthOf(mode)) || !pace.Wait(si)) return;
  }
}


// Chronopotentiometry: the electrode potential under alternating constant
// currents from the surface concentration of the planar-diffusion solution
// (superposed current steps; equal diffusion coefficients, only O in the bulk).
// Each point: status byte (0/1 polarity), a spare byte in mode 1, the reading.
void ChronopotStream(Instrument& in, const Packet& p) {
  Words w{p};
  const double si = w.Timer(9);
  const int mode = w[19];
  const double n = mode >= 3 ? std::max(1, w[21]) : 1;
  const long counts[2] = {std::max(1, w[17]), std::max(1, w[18])};
  const bool byTime = w[20] == 1;
  const int segments = w[24];
  int polarity = w[25] != 0 ? 1 : 0;
  const double vpc = in.VoltsPerCount();
  auto current = [&](int word, int range) { return (word - 32768) * vpc * std::pow(10.0, -range); };
  // Currents applied (A; cathodic reduces O): the cathodic word makes a positive value.
  const double I[2] = {current(w[5], w[29]), current(w[6], w[30])};
  auto limitVolts = [&](int lo, int hi) { return ((lo + 65536.0 * hi) / n - 32768) * 10.0 / 32768; };
  const double g = in.StageGain();
  const double lowE = -limitVolts(w[32], w[33]) / g, highE = -limitVolts(w[34], w[35]) / g;
  const auto& c = in.cell().params();
  const double k = 2.0 / (kFaraday * c.area * std::sqrt(M_PI * c.diffusion));  // per A
  const double f = kFaraday / (8.314462 * c.temperature);
  double t = 0, steps[64][2];  // time and change of the reducing current
  int nSteps = 0;
  Pacer pace{in};
  const std::uint8_t spare = 0;
  for (int s = 0; s < segments; ++s, polarity ^= 1) {
    const double i = polarity == 0 ? I[0] : I[1];
    double prev = 0;
    for (int j = 0; j < nSteps; ++j) prev += steps[j][1];
    if (nSteps < 64) steps[nSteps][0] = t, steps[nSteps][1] = i - prev, ++nSteps;
    for (long q = 0; q < counts[polarity]; ++q) {
      t += si;
      double used = 0;
      for (int j = 0; j < nSteps; ++j) used += k * steps[j][1] * std::sqrt(std::max(0.0, t - steps[j][0]));
      double co = std::clamp(c.concentration - used, c.concentration * 1e-9, c.concentration * (1 - 1e-9));
      double e = c.formalE + std::log(co / (c.concentration - co)) / f;
      std::uint8_t status = static_cast<std::uint8_t>(polarity);
      if (!in.Send(&status, 1) || (mode == 1 && !in.Send(&spare, 1))) return;
      double code = in.CodeOf(-e * g, 1);
      if (!in.SendLE(static_cast<std::uint64_t>(std::llround(code * n)), WidthOf(mode)) || !pace.Wait(si)) return;
      if (!byTime && (polarity == 0 ? e <= lowE : e >= highE)) break;
    }
  }
  const std::uint8_t end = 99;
  in.Send(&end, 1);
}

}  // namespace

void RegisterBuiltinStreams() {
  // A generator a test entered first stays.
  auto add = [](int code, StreamFn fn) {
    if (!StreamFor(code)) RegisterStream(code, fn);
  };
  add(13, &SweepStream);
  add(16, &StepStream);
  add(19, &PulseStream);
  add(20, &StaircaseStream);
  add(22, &SquareWaveStream);
  add(26, &AmperometricStream);
  add(28, &ChronopotStream);
}

}  // namespace qevsim
