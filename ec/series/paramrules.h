// Normalisation rules of the earlier-series parameter records.
//
// Every rule works on float fields passed by reference, so any record (whatever its
// field names) uses it. Arithmetic conventions, the same in every rule:
//  - all computation in double precision; a result is stored into its float field
//    rounded to single precision;
//  - a grid, step or bias given as a float (0.001f) is the single-precision value
//    widened to double (0.001f is 0.0010000000474974513): the difference shows,
//    5.0 / 2 / 0.1f is 24.9999996 and truncates to 24. A double constant (0.0009999)
//    is the double nearest the decimal;
//  - Trunc converts toward zero to a 32-bit integer (saturating; not a number gives 0);
//  - comparisons between doubles, "above"/"below" strict, "at least"/"at most" inclusive.
// Rules shared by several series carry their name from the series that first defines
// them; where two series state one rule differently the variants are parameters.
#pragma once
#include <cstdint>

namespace records {

std::int32_t Trunc(double x);

// --- Quantising -------------------------------------------------------------------------
// v = Trunc(v / step + bias) * step.
void QuantizeToStep(float& v, float step, float bias);
// The potential to whole millivolts, half away from zero (as far as the float allows:
// 0.0005 becomes 0.001, 1.0005, stored as 1.0004999, becomes 1.000).
void Round1mV(float& v);
// Down to the grid, except within a tenth of a step below a grid point (bias 0.1).
void GridDown(float& v, float grid);
// Nearest grid point, an exact half going down (bias 0.49).
void NearGrid(float& v, float grid);
// The grid-down rule on |v|, stored positive when v is above 0 and negated otherwise.
void SignedGridDown(float& v, float grid);
// Quiet time on the 0.1 s grid (grid-down).
void QuietTimeRule(float& quietTime);
// A step or pulse width: 0.1 ms grid, 0.5 ms above 3 ms, 1 ms above 0.1 s, 10 ms above 1 s,
// 0.1 s above 10 s, whole seconds above 100 s.
void GradedPulseWidth(float& width);

// --- Potential windows (polarity: 0.0 Negative, 1.0 Positive) ------------------------------
// Swap a reversed window, widen it to InitE setting the polarity, and set the polarity
// when InitE is one of its limits (all three equal: the polarity stays).
void PotentialWindow(float initE, float& highE, float& lowE, float& polarity);
// A sweep from InitE to FinalE: its limits and direction (equal limits: negative).
void SweepDirection(float initE, float finalE, float& highE, float& lowE, float& polarity);
// Swaps a reversed window; nothing else.
void WindowOrder(float& highE, float& lowE);
// CA window of the series with an Enable Final E option: the window keeps its limits
// (InitE may lie outside it) and gives the polarity; a window of zero width is opened to InitE.
void ZeroWindow(float initE, float& highE, float& lowE, float& polarity);

// The CV window with a final potential: the fields it reads and sets.
struct FinalEWindow {
  float& initE;
  float& highE;
  float& lowE;
  float& finalE;
  float& polarity;
  float& segments;   // sweep segments
  float* cycles;     // the cycle counter that follows them (nullptr: none)
  std::int32_t& enableFinalE;
  // The counter n of the final-potential rule: cycles when given, else segments.
  float CycleCount() const { return cycles ? *cycles : segments; }
};
// One segment clears Enable Final E; a window of zero width opens to InitE; a reversed
// window is swapped; the polarity follows InitE against the window (the window stays);
// then, with Enable Final E set, the final-potential rule.
// polarityFromOrder: the variant that sets the polarity from the order of the limits
// (1 when LowE is below HighE; 0, after swapping, when above) instead of plain swapping.
void FreeWindow(FinalEWindow w, bool polarityFromOrder = false);
// FinalE held inside the window; the last segment is dropped (counters down by one,
// Enable Final E cleared) when it would end less than 10 mV before FinalE.
void FinalPotential(FinalEWindow w);

// --- Pulse timing (PW pulse width, SW sampling width, PP pulse period) -----------------
// A period shorter than two widths halves the width; SW below PW; PP at least PW + SW + 2.5 ms.
void PulseTiming(float& pw, float& sw, float& pp);
// As PulseTiming, but a short period is raised to two widths.
void RaisedPeriodPulseTiming(float& pw, float& sw, float& pp);
// Period at least two widths, SW below PW, SW at most PW - 0.1 ms; no margin on the period.
void PulseSpacing(float& pw, float& sw, float& pp);
// As PulseTiming, with SW always a third of PW and at most PW - 0.5 ms.
void ThirdWidthPulseTiming(float& pw, float& sw, float& pp);
// Two pulses: widths a third of the period when both do not fit with 10 ms to spare;
// SW below each width.
void DoublePulseTiming(float& pw1, float& pw2, float& sw, float& pp);

// --- Series rules shared by several records ---------------------------------------------
// A sample interval in V: near-grid 1 mV above 0.9999 mV, else up onto the 1-2-5 ladder
// 1 mV ... 1 uV (an interval of 0.5001 uV or less stays).
void SampleIntervalLadder(float& interval);
// A staircase increment: 0.1 mV grid, 0.2 and 0.5 mV steps, whole millivolts above 1.01 mV.
void StaircaseIncrement(float& incrE);
// A sampling width that does not fit into the step period becomes half of it.
void StaircaseSamplingWidth(float& samplingWidth, float stepPeriod);
// CP: the data interval at most half of each of the two times.
void DataInterval(float& interval, float cathodicTime, float anodicTime);
// i-t: run time on the 1 ms grid (up to 1e6 s), interval at most a tenth of it.
void ItTiming(float& runTime, float& interval);
// HMV: the modulation amplitude at most the rotation rate.
void ModulationAmplitude(float& amplitude, float rotationRate);
// IMP: high frequency above low; equal ones a decade apart; both onto decades (within 1 %).
void ImpedanceFrequencies(float& highFrequency, float& lowFrequency);
// The first two steps of ImpedanceFrequencies alone (order, equal frequencies).
void ImpedanceFrequencyOrder(float& highFrequency, float& lowFrequency);
// IMPT: the sample interval at least the time of `cycles` periods (below 10.01 Hz) or at
// least minInterval (above), in whole seconds; with runTime, the run at least ten intervals,
// in whole seconds.
void ImpedanceTimeInterval(float& interval, float frequency, float cycles, double minInterval, float* runTime);
// TPA with an increment: the polarity from FinalE against the third potential.
void TriplePulsePolarity(float incrE, float finalE, float thirdE, float& polarity);
// ACV/SHACV: the frequency down onto 1, 2, 5 x 10^n Hz (below 1 Hz: raised to 1 Hz when
// clampBelowOne, else kept); a frequency below 2.1 Hz gets a sample period of at least 2 s.
// A frequency that is not finite is left alone.
void AcFrequencyDecade(float& frequency, float& samplePeriod, bool clampBelowOne);
// SSTEP: short step times dropped, sampling widths (odd steps) fitted into their steps, and
// the cycle count limited so that all cycles' points fit into maxPoints.
void SstepPointBudget(float (&stepTime)[6], float (&width)[6], float& cycles, std::int32_t maxPoints);

// The number of selected channels of a multichannel record: channel 1 when its E1 On flag
// is set, plus `others`. With none selected, channel 1 is selected (e1On = 1, count 1) and
// noneSelected is set, for the record's warning.
int ChannelCount(std::int32_t& e1On, int others, bool& noneSelected);

}  // namespace records
