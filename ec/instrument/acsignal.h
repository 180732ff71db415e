// Sine excitation and its read-back, as the runner's services for every technique
// that puts a sine on the cell (A.C. voltammetries, the sampling scheme, the
// impedance runs): the generator words, the sampling-clock divider, the A.C.
// amplitude range, the lock-in quarter sums and their phasors, the pick of a
// spectral line, and the current-range, filter and signal-gain choice by
// frequency. Everything here is arithmetic on plain values; the runner members
// that send the results (run_ac.cpp) call it.
#pragma once
#include <cstdint>

namespace ac {

// The seven words of the sine generator, in the order the command packets carry them.
struct SineWords {
  std::int32_t stage2Word = 0;   // second clock stage: 252, 216 or 56 (divides by 256 - word); 0 when off
  std::int32_t stage2 = 0;       // 1 when the second clock stage is in use
  std::int32_t divider = 1;      // first clock divider: 1, 10, 100 or 250
  std::int32_t freqLow = 0;      // low 14 bits of the 28-bit frequency word
  std::int32_t freqHigh = 0;     // frequency word / 16384
  std::int32_t amplitude = 0;    // peak volts x 4095 (of ten times the amplitude on output range 0)
  std::int32_t outputRange = 0;  // 0: small amplitude below 10 kHz, made from ten times the amplitude
};

// The generator words for an A.C. amplitude (V r.m.s. as entered) and a frequency
// (Hz); returns the frequency the generator produces (at most one step below the
// request).
float SineGenerator(float amplitude, float frequency, SineWords* words);

// Divider d (first .. 254) of the 50 MHz sampling clock with which a record of 2048
// samples holds most nearly a whole number of cycles of the frequency; the smaller
// divider on a tie, 0 when none was tried.
float BestClockDivider(float frequency, std::int32_t firstDivider);
// The same search with what it found for the winner: the ratio of the cycles held
// to the whole cycle count, the record length (s) and that whole cycle count.
struct ClockChoice {
  float divider = 0;
  float ratio = 100;
  float recordSeconds = 0;
  float cycles = 0;
};
ClockChoice ChooseClockDivider(float frequency, std::int32_t firstDivider);

// Potential DAC range 0-5 for an A.C. amplitude and its volts per count. A
// calibration factor of the finest ranges outside 0.9-1.1 is reset to 1.0 in
// dacCal (the process-wide table, elements 1-4).
struct AmplitudeRange {
  std::int32_t range = 1;
  float voltsPerCount = 0.0001f;
};
AmplitudeRange AcAmplitudeRange(float amplitude, float* dacCal);

// A quarter-period sum (ADC codes over `periods` periods of `perQuarter` readings
// each) as the quarter's mean volts / 4; 0 when periods or perQuarter is not
// positive (no sum was taken).
float QuarterValue(float sum, float periods, float perQuarter, float fullScale);

// In-phase (first half +1, second half -1) and quadrature (first and last quarter
// +1) combinations of four quarter values; a constant level cancels in both.
struct Phasor {
  float re = 0, im = 0;
};
Phasor QuarterPhasor(float q1, float q2, float q3, float q4);

// Of the lines bin - 1, bin, bin + 1 of a transformed record of n lines, the one
// whose squared magnitude is strictly the largest; false (out untouched) on a tie
// or when the three lines do not all lie inside the record.
bool PickMaxMagnitudeOf3(const float* re, const float* im, std::int32_t n, std::int32_t bin, float* outRe,
                         float* outIm);

// A record of n samples under a steady excitation stays within its own envelope: the band
// of its 1st to 99th percentile, widened on each side by that band's width and by `floor`
// (a few converter codes in the samples' unit: a record that hardly moves). The first
// sample outside (a garbled byte), or -1 when none is; records shorter than 64 samples are
// not judged. Linear, allocates nothing.
std::int32_t FirstOutsideEnvelope(const float* v, std::int32_t n, float floor);

// The spectral line of a frequency in a record of n samples taken every dt seconds.
// The sampling rate is doubled (and the line multiplied by the doubling m) until
// it reaches the frequency; at or above half that rate the frequency counts as
// aliased: its line is taken from the rate minus the frequency and the phase order
// of the impedance reverses. From a fourfold rate on, that rule misses the line (or
// leaves the record): the line is the alias folded into the record instead. index -1: no line with a
// neighbour on each side holds the frequency (the DC line, n < 4, dt or f not
// positive).
struct Line {
  std::int32_t index = -1;
  bool aliased = false;
};
Line SpectralLine(float frequency, float dt, std::int32_t n);

// Current range and gain stages of an impedance sensitivity index (0-12, 10^-index
// A/V) at a frequency: each stage adds a decade of gain on a coarser range.
struct SensitivityMap {
  std::int32_t range = 0;         // range code 0-9
  std::int32_t g1 = 0, g2 = 0, g3 = 0;
  float scale = 0;                // amperes per volt
  std::int32_t word = 0;          // range + 16 g1 + 32 g2 + 64 g3
  // The external low-current module (accessory 22): select with these words, or release.
  bool selectModule = false, releaseModule = false;
  std::int32_t moduleRange = 0, moduleSubRange = 0;
};
// The single-frequency mapping. accessory: 3 amplifier booster, 22 external module;
// scaleOfIndex: the run's amperes per volt of the index (0 outside 0-12).
SensitivityMap MapSensitivity(std::int32_t index, float frequency, std::int32_t accessory, float scaleOfIndex);
// The mapping of the FT-mode bands.
SensitivityMap MapFtSensitivity(std::int32_t index, float frequency, std::int32_t accessory, float scaleOfIndex);

// RC filter code for a frequency and range code, and the settling wait (ms) after it.
struct FilterChoice {
  std::int32_t code = 0;
  std::uint32_t waitMs = 5;
  bool pumping = false;  // the long waits keep the window alive
};
FilterChoice FilterForFrequency(float frequency, std::int32_t range);
// min(offset + 5 - range, 6), 0 where that is below 1.
std::int32_t RcFilterCodeForRange(std::int32_t offset, std::int32_t range);

// Gain of the potential (A.C. signal) reading for an amplitude and frequency and the
// two gain-stage words (a, b) that give it; mode: the impedance measurement mode.
struct SignalGain {
  float factor = 1;
  std::int32_t a = 0, b = 0;
};
SignalGain AcSignalGain(float amplitude, float frequency, std::int32_t mode);

}  // namespace ac
