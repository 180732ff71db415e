// Shared pieces of the simulated instrument's data streams: the pacing of a
// stream against the instrument's own clock, the start-block words, the DAC
// conversions and the readings in the widths the program's loops read.
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "instrument/wire.h"
#include "sim.h"

namespace qevsim {
namespace stream {

constexpr double kFaraday = 96485.332;

inline double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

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

inline double DacVolts(Instrument& in, int word) { return (word - 32768) * in.VoltsPerCount(); }
// 1 while the galvanostat drives the cell, else 0: the current it would apply does not flow.
inline double GalvanostatOn(const Instrument& in) {
  return in.WorkingElectrode() == Instrument::Electrode::kCurrent ? 1 : 0;
}
inline double BiasVolts(int word, int frac) { return ((word + frac / 65536.0) - 32768) * 10.0 / 32767 * 1.02564; }
inline double Increment(Instrument& in, int lo, int hi) {
  auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) | (static_cast<std::uint32_t>(hi) << 16));
  return v / 65536.0 * in.VoltsPerCount();
}

// The cell held at e for dt, in a few implicit steps; the current at the end (A).
inline double Hold(Instrument& in, double e, double dt, int parts = 4) {
  double i = 0;
  for (int k = 0; k < parts; ++k) i = in.cell().Step(e, dt / parts);
  return i;
}

// The cell held at e for dt: the mean current (A) over the last part of it (a
// fraction of dt), in a few implicit steps.
inline double MeanOver(Instrument& in, double e, double dt, double tail, int parts = 4) {
  if (tail < 1) Hold(in, e, dt * (1 - tail), parts);
  double s = 0;
  for (int k = 0; k < parts; ++k) s += in.cell().Step(e, dt * tail / parts);
  return s / parts;
}

// A sum of n converter samples: one sample is a whole code, a sum of many resolves
// fractions of a step.
inline double SummedCode(Instrument& in, double volts, int channel, double n) {
  return n > 1 ? in.MeanCodeOf(volts, channel) : in.CodeOf(volts, channel);
}

// A reading of current i as a sum of n converter samples in the given width.
inline bool SendSum(Instrument& in, double i, double n, int bytes) {
  double code = SummedCode(in, in.ConverterVolts(i), 1, n);
  return in.SendLE(static_cast<std::uint64_t>(std::llround(code * std::max(1.0, n))), bytes);
}

// A voltage at the converter of channel 1 or 2 as a sum of n samples in the given width.
inline bool SendVolts(Instrument& in, double volts, int channel, double n, int bytes) {
  double code = SummedCode(in, volts, channel, n);
  return in.SendLE(static_cast<std::uint64_t>(std::llround(code * std::max(1.0, n))), bytes);
}

// The probe of the surface interrogation technique: an ultramicroelectrode of
// 5 um radius one radius above the conducting substrate, in the cell's solution.
// Its current is the steady-state disk current 4 n F D C a raised by the
// substrate's positive feedback at that distance, on the Nernst wave of the
// couple, with the disk's approach to its steady state after each step of the
// potential (Shoup and Szabo). The probe is read on channel 1's range, the
// substrate on channel 2's (command 10 routes it to the converter).
struct ProbeTip {
  Instrument& in;
  double since = 0;    // s since the last step of the potential
  double lastE = 1e9;  // V
  static constexpr double kRadius = 5e-4;  // cm
  static constexpr double kDistance = 1.0;  // tip-substrate distance in radii
  double Current(double e, double dt);
};

// Tells the instrument where a surface interrogation substrate run ended when the
// stream of that run returns, however it returns.
struct SubstrateEnd {
  Instrument& in;
  bool substrate;
  double e = 0;
  ~SubstrateEnd() {
    if (substrate) in.SubstrateRunEnded(e);
  }
};

// The generators, one file per technique family; streams.cpp enters them.
void SweepStream(Instrument& in, const Packet& p);        // 13: CV, LSV
void StepStream(Instrument& in, const Packet& p);         // 16: CA, CC; 17: CC on the integrator
void PulseStream(Instrument& in, const Packet& p);        // 19: DPV, NPV
void StaircaseStream(Instrument& in, const Packet& p);    // 20: SCV
void SquareWaveStream(Instrument& in, const Packet& p);   // 22: SWV
void AmperometricStream(Instrument& in, const Packet& p); // 26: i-t
void ChronopotStream(Instrument& in, const Packet& p);    // 28: CP
void PulseAmpStream(Instrument& in, const Packet& p);     // 69: DPA, 70: DDPA
void TriplePulseStream(Instrument& in, const Packet& p);  // 71: TPA
void DnpvStream(Instrument& in, const Packet& p);         // 72: DNPV
void SweepStepStream(Instrument& in, const Packet& p);    // 81: SSF
void MultiStepStream(Instrument& in, const Packet& p);    // 82: STEP
void IpadStream(Instrument& in, const Packet& p);         // 85: IPAD
void MultiCurrentStream(Instrument& in, const Packet& p); // 88: ISTEP
void CurrentRampStream(Instrument& in, const Packet& p);  // 68: CPCR
void PsaStream(Instrument& in, const Packet& p);          // 28 with the galvanostat switch: PSA
void OcptStream(Instrument& in, const Packet& p);         // 26 at open circuit readout: OCPT
void NoiseStream(Instrument& in, const Packet& p);        // 30: ECN
void ElectrolysisStream(Instrument& in, const Packet& p); // 27: BE
void AcvStream(Instrument& in, const Packet& p);          // 24: ACV, SHACV
void FtAcvStream(Instrument& in, const Packet& p);        // 21: FTACV
void HmvStream(Instrument& in, const Packet& p);          // 51: HMV
void SineRecordStream(Instrument& in, const Packet& p);   // 99: the sampling scheme, impedance records
void SwgStream(Instrument& in, const Packet& p);          // 73 with 9 words: the square wave generator
void LvdtStream(Instrument& in, const Packet& p);         // 3 after the LVDT table
void ImpedanceRecordStream(Instrument& in, const Packet& p);  // 99, data modes 0 and 1
void ImpedancePairStream(Instrument& in, const Packet& p);    // 100: records of 100 Hz - 1 kHz
void LockInStream(Instrument& in, const Packet& p);           // 54: lock-in quarter sums
void FtProbeStream(Instrument& in, const Packet& p);          // 52: FT mode, range probe
void FtQuarterStream(Instrument& in, const Packet& p);        // 55: FT mode, quarter sums
void FtWaveformStream(Instrument& in, const Packet& p);       // 56: FT mode, one period of samples
void GalvanoLockInStream(Instrument& in, const Packet& p);    // 58, 59: galvanostatic lock-in

}  // namespace stream
}  // namespace qevsim
