/*
 * Brings the numeric fields of a parameter record into agreement with one another by rewriting
 * them in place through references; no state is kept between calls. Grid rounding runs through
 * QuantizeToStep and Trunc, and the window, timing and frequency rules build on small steps of
 * their own. Within a rule, later tests read what earlier ones stored, so reordering statements
 * changes results.
 */
#include "series/paramrules.h"

#include <cmath>
#include <utility>

namespace records {

std::int32_t Trunc(double x) {
  // The range checks must precede the cast, because converting a NaN or an out-of-range double to
  // an integer is undefined behaviour.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(x);
}

// Counts steps, shifts the count by the bias and cuts toward zero: 0.0123 on a 0.001 grid with
// bias 0.1 gives 12.4, then 12, then 0.012. The bias is added whatever the sign, so it pulls a
// negative count toward zero.
void QuantizeToStep(float& v, float step, float bias) {
  const double g = step;
  v = static_cast<float>(Trunc(v / g + static_cast<double>(bias)) * g);
}

void Round1mV(float& v) {
  const double g = 0.001f;
  // Trunc cuts toward zero, so the half must carry the sign of v: -0.0026 gives -3.1 and ends at
  // -0.003.
  v = static_cast<float>(v >= 0 ? Trunc(v / g + 0.5) * g : Trunc(v / g - 0.5) * g);
}

void GridDown(float& v, float grid) { QuantizeToStep(v, grid, 0.1f); }
void NearGrid(float& v, float grid) { QuantizeToStep(v, grid, 0.49f); }

// Working on the magnitude makes both signs round alike. For -0.00295 on a 0.001 grid this gives
// -0.003, where GridDown alone would reach -2.85 steps and return -0.002.
void SignedGridDown(float& v, float grid) {
  const bool positive = v > 0;
  float a = std::fabs(v);
  GridDown(a, grid);
  v = positive ? a : -a;
}

void QuietTimeRule(float& quietTime) { GridDown(quietTime, 0.1f); }

void GradedPulseWidth(float& width) {
  GridDown(width, 0.0001f);
  // Each test sees the width already rounded by the finer grids: 0.01234 becomes 0.0123, then
  // 0.012 on the 0.5 ms grid.
  if (width > 0.003) GridDown(width, 0.0005f);
  if (width > 0.1) GridDown(width, 0.001f);
  if (width > 1.0) GridDown(width, 0.01f);
  if (width > 10.0) GridDown(width, 0.1f);
  if (width > 100.0) width = static_cast<float>(Trunc(width));
}

void PotentialWindow(float initE, float& highE, float& lowE, float& polarity) {
  // The swap comes first so that at most one of the two widening tests below can apply.
  if (lowE > highE) std::swap(lowE, highE);
  if (highE < initE) {
    highE = initE;
    polarity = 0;
  }
  if (lowE > initE) {
    lowE = initE;
    polarity = 1;
  }
  // Also covers an InitE that already sat on a limit, where no widening took place.
  if (initE == lowE && initE != highE) polarity = 1;
  if (initE == highE && initE != lowE) polarity = 0;
}

void SweepDirection(float initE, float finalE, float& highE, float& lowE, float& polarity) {
  if (initE < finalE) {
    highE = finalE;
    lowE = initE;
    polarity = 1;
  } else {
    highE = initE;
    lowE = finalE;
    polarity = 0;
  }
}

void WindowOrder(float& highE, float& lowE) {
  if (lowE > highE) std::swap(lowE, highE);
}

namespace {
// The polarity from InitE against a window that keeps its limits.
void PolarityFromWindow(float initE, float highE, float lowE, float& polarity) {
  // With ordered limits, an InitE strictly inside the window leaves the caller's polarity
  // untouched.
  if (highE < initE) polarity = 0;
  if (lowE > initE) polarity = 1;
  if (initE == lowE && initE != highE) polarity = 1;
  if (initE == highE && initE != lowE) polarity = 0;
}
}  // namespace

void ZeroWindow(float initE, float& highE, float& lowE, float& polarity) {
  if (lowE > highE) std::swap(lowE, highE);
  PolarityFromWindow(initE, highE, lowE, polarity);
  // Only one side moves: limits both at 0.2 with InitE 0.5 become 0.2 and 0.5. The polarity was
  // already settled above.
  if (highE == lowE && initE != lowE) {
    if (highE < initE) highE = initE;
    if (lowE > initE) lowE = initE;
  }
}

// The struct is passed by value but holds references, so every assignment reaches the record's own
// fields.
void FreeWindow(FinalEWindow w, bool polarityFromOrder) {
  // Must happen before FinalPotential, which could otherwise drop the only segment and leave zero.
  if (w.segments == 1.0f) w.enableFinalE = 0;
  if (w.highE == w.lowE) {
    if (w.highE < w.initE) {
      w.highE = w.initE;
      w.polarity = 0;
    }
    if (w.highE > w.initE) {
      w.lowE = w.initE;
      w.polarity = 1;
    }
  }
  // A polarity chosen here survives only when InitE lies strictly inside the window;
  // PolarityFromWindow overrides it at or beyond a limit.
  if (polarityFromOrder) {
    if (w.lowE < w.highE) w.polarity = 1;
    if (w.lowE > w.highE) {
      std::swap(w.lowE, w.highE);
      w.polarity = 0;
    }
  } else {
    WindowOrder(w.highE, w.lowE);
  }
  PolarityFromWindow(w.initE, w.highE, w.lowE, w.polarity);
  // Runs last because it relies on ordered limits and the final polarity.
  if (w.enableFinalE) FinalPotential(w);
}

void FinalPotential(FinalEWindow w) {
  if (w.highE < w.finalE) w.finalE = w.highE;
  if (w.lowE > w.finalE) w.finalE = w.lowE;
  // The small addition lets a count stored just under a whole number, such as 2.9995, still count
  // as 3.
  const std::int32_t n = Trunc(static_cast<double>(w.CycleCount()) + static_cast<double>(0.001f));
  const std::int32_t r = n % 2;  // -1 for a negative odd n
  const float polarity = w.polarity;
  const double nearLow = static_cast<double>(w.lowE) + static_cast<double>(0.01f);
  const double nearHigh = static_cast<double>(w.highE) - static_cast<double>(0.01f);
  const bool endsLow = w.finalE < nearLow, endsHigh = w.finalE > nearHigh;
  bool drop = false;
  // An even count starting negative begins its last segment at LowE. With n = 2, LowE -0.5 and
  // FinalE -0.495, that segment would span 5 mV, so it is dropped. Odd counts mirror this.
  if (r == 0) drop = (polarity == 0.0f && endsLow) || (polarity == 1.0f && endsHigh);
  if (r == 1) drop = (polarity == 0.0f && endsHigh) || (polarity == 1.0f && endsLow);
  if (!drop) return;
  if (w.cycles) *w.cycles -= 1.0f;
  w.segments -= 1.0f;
  w.enableFinalE = 0;
}

namespace {
void SamplingAndMargin(float& pw, float& sw, float& pp) {
  // SW is settled before the margin is computed, since the least period includes it.
  if (sw >= pw) sw = pw / 2.0f;
  const double least = static_cast<double>(pw) + sw + static_cast<double>(0.0025f);
  if (pp < least) pp = static_cast<float>(least);
}
}  // namespace

// PW 0.05, SW 0.05 and PP 0.06 become PW 0.03 and SW 0.015; the least period is then 0.0475, so PP
// stays.
void PulseTiming(float& pw, float& sw, float& pp) {
  if (pp < 2.0 * pw) pw = static_cast<float>(pp / 2.0);
  SamplingAndMargin(pw, sw, pp);
}

// The same 0.05, 0.05 and 0.06 keep PW, raise PP to 0.1 and set SW to 0.025.
void RaisedPeriodPulseTiming(float& pw, float& sw, float& pp) {
  if (pp < 2.0 * pw) pp = static_cast<float>(2.0 * pw);
  SamplingAndMargin(pw, sw, pp);
}

void PulseSpacing(float& pw, float& sw, float& pp) {
  if (pp < 2.0 * pw) pp = static_cast<float>(2.0 * pw);
  if (sw >= pw) sw = static_cast<float>(pw / 2.0);
  // Catches an SW below PW but too close to it: 0.00995 against 0.01 becomes 0.0099.
  if (sw > pw - 0.0001) sw = static_cast<float>(pw - static_cast<double>(0.0001f));
}

void ThirdWidthPulseTiming(float& pw, float& sw, float& pp) {
  if (pp < 2.0 * pw) pw = static_cast<float>(pp / 2.0);
  sw = static_cast<float>(pw / 3.0);
  // Takes effect only for widths under 0.75 ms: PW 0.0006 gives a third of 0.0002, cut to 0.0001.
  if (pw - 0.0005 < sw) sw = static_cast<float>(pw - static_cast<double>(0.0005f));
  const double least = static_cast<double>(pw) + sw + static_cast<double>(0.0025f);
  if (pp < least) pp = static_cast<float>(least);
}

void DoublePulseTiming(float& pw1, float& pw2, float& sw, float& pp) {
  // Widths 0.05 and 0.04 need 0.1 with the spare time, so a period of 0.09 sets both to 0.03.
  if (static_cast<double>(pw1) + pw2 + 0.01 > pp) pw1 = pw2 = static_cast<float>(pp / 3.0);
  if (sw >= pw1) sw = static_cast<float>(pw1 / 2.0);
  if (sw >= pw2) sw = static_cast<float>(pw2 / 2.0);
}

void SampleIntervalLadder(float& interval) {
  if (interval > 0.0009999) {
    NearGrid(interval, 0.001f);
    return;
  }
  struct Band {
    double above;
    float value;
  };
  // The first match wins, so thresholds must descend. Each sits just above a rung, which keeps
  // 0.0005 in place while 0.0003 moves up to 0.0005.
  static constexpr Band kBands[] = {{0.0005001, 0.001f}, {0.0002001, 0.0005f}, {0.0001001, 0.0002f},
                                    {5.001e-5, 1e-4f},   {2.001e-5, 5e-5f},    {1.001e-5, 2e-5f},
                                    {5.001e-6, 1e-5f},   {2.001e-6, 5e-6f},    {1.001e-6, 2e-6f},
                                    {5.001e-7, 1e-6f}};
  for (const Band& b : kBands)
    if (interval > b.above) {
      interval = b.value;
      return;
    }
}

void StaircaseIncrement(float& incrE) {
  GridDown(incrE, 0.0001f);
  // The gaps between the ranges leave 0.1, 0.5 and 1 mV alone despite float error; 0.0003 becomes
  // 0.0002 and 0.0007 becomes 0.0005.
  if (incrE > 0.00011 && incrE < 0.00049) incrE = 0.0002f;
  if (incrE > 0.00051 && incrE < 0.00099) incrE = 0.0005f;
  if (incrE > 0.00101) GridDown(incrE, 0.001f);
}

void StaircaseSamplingWidth(float& samplingWidth, float stepPeriod) {
  // The sampling width must leave more than 0.1 ms of the period: 0.00995 in a period of 0.01
  // becomes 0.005.
  if (stepPeriod - 0.0001 <= samplingWidth) samplingWidth = stepPeriod / 2.0f;
}

void DataInterval(float& interval, float cathodicTime, float anodicTime) {
  if (static_cast<double>(cathodicTime) / interval < 2) interval = cathodicTime / 2.0f;
  // Tests the interval as already shortened: times 10 and 4 with interval 8 give 5, then 2, which
  // suits both.
  if (static_cast<double>(anodicTime) / interval < 2) interval = anodicTime / 2.0f;
}

void ItTiming(float& runTime, float& interval) {
  // Past roughly 2.1 million seconds the count of 1 ms steps would saturate in Trunc; the limit
  // stays well below that.
  if (runTime <= 1000000.0) GridDown(runTime, 0.001f);
  if (interval > runTime / 10.0) interval = static_cast<float>(runTime / 10.0);
}

void ModulationAmplitude(float& amplitude, float rotationRate) {
  if (rotationRate < amplitude) amplitude = rotationRate;
}

void ImpedanceFrequencyOrder(float& highFrequency, float& lowFrequency) {
  if (highFrequency < lowFrequency) std::swap(highFrequency, lowFrequency);
  if (lowFrequency == highFrequency) highFrequency = static_cast<float>(10.0 * lowFrequency);
}

void ImpedanceFrequencies(float& highFrequency, float& lowFrequency) {
  ImpedanceFrequencyOrder(highFrequency, lowFrequency);
  float& h = highFrequency;
  float& l = lowFrequency;
  // High frequencies move up and low ones down: 500 becomes 1000 as the high one and 100 as the
  // low one. A high value within 1 % above a decade, such as 1005, stays as it is.
  if (h > 10100.0) h = 100000.0f;
  if (h > 1010.0 && h < 10000.0) h = 10000.0f;
  if (h > 101.0 && h < 1000.0) h = 1000.0f;
  if (h > 10.1 && h < 100.0) h = 100.0f;
  if (l > 990.0 && l < 10000.0) l = 1000.0f;
  if (l > 99.0 && l < 1000.0) l = 100.0f;
  if (l > 9.9 && l < 100.0) l = 10.0f;
}

void ImpedanceTimeInterval(float& interval, float frequency, float cycles, double minInterval, float* runTime) {
  if (frequency > 10.01) {
    if (minInterval > 0 && interval < minInterval) interval = static_cast<float>(minInterval);
  } else {
    const float t = static_cast<float>(1.0 / frequency * cycles);
    if (t > interval) interval = t;
  }
  // Rounded before the run time is checked, so the ten intervals are counted with the stored
  // value: 8.7 becomes 9, and a run of 50 becomes 90.
  interval = static_cast<float>(Trunc(static_cast<double>(interval) + static_cast<double>(0.4f)));
  if (!runTime) return;
  if (static_cast<double>(*runTime) / interval < 10) *runTime = static_cast<float>(10.0 * interval);
  *runTime = static_cast<float>(Trunc(static_cast<double>(*runTime) + static_cast<double>(0.4f)));
}

void TriplePulsePolarity(float incrE, float finalE, float thirdE, float& polarity) {
  // A zero increment leaves the polarity alone; equal potentials give 1.0.
  if (incrE != 0) polarity = finalE < thirdE ? 0.0f : 1.0f;
}

void AcFrequencyDecade(float& frequency, float& samplePeriod, bool clampBelowOne) {
  // Infinity divided by 10 stays infinite, so the loop below would never end.
  if (!std::isfinite(frequency)) return;
  if (clampBelowOne && frequency < 1) frequency = 1.0f;
  float m = frequency, s = 1.0f;
  // Splits the frequency into a mantissa m and an inverse scale s: 350 gives 3.5 and 0.01, hence 2
  // / 0.01 = 200.
  while (m >= 10) {
    m = m / 10.0f;
    s = s / 10.0f;
  }
  if (m >= 5 && m < 10) frequency = static_cast<float>(5.0 / s);
  else if (m >= 2 && m < 5) frequency = static_cast<float>(2.0 / s);
  else if (m >= 1 && m < 2) frequency = static_cast<float>(1.0 / s);
  // Tests the frequency after snapping, so 2.7, now 2, also gets the longer sample period.
  if (frequency < 2.1 && samplePeriod < 2) samplePeriod = 2.0f;
}

void SstepPointBudget(float (&stepTime)[6], float (&width)[6], float& cycles, std::int32_t maxPoints) {
  int sampled = 0;
  for (int i = 0; i < 6; ++i) {
    float& t = stepTime[i];
    float& w = width[i];
    if (t > 0 && t < 0.009999) t = 0;
    if (w > 0 && w < 0.004999) w = 0.005f;
    // Only odd indices are sampled, so only their widths are fitted and counted.
    if (i % 2 == 0) continue;
    if (t == 0) w = 0;
    // Keeps 5 ms of the step outside the sampling width: a step of 0.05 with width 0.048 gets
    // 0.045.
    if (t > 0 && static_cast<double>(t) - w < 0.005) w = static_cast<float>(static_cast<double>(t) - 0.005f);
    if (w > 0) ++sampled;
  }
  // Avoids dividing by zero; with nothing sampled the cycle count needs no limit.
  if (sampled == 0) return;
  // Each sampled step counts one point per cycle: 1000 points over 3 sampled steps allow 333
  // cycles.
  const double limit = static_cast<double>(maxPoints) / sampled;
  if (cycles > limit) cycles = static_cast<float>(Trunc(limit));
}

int ChannelCount(std::int32_t& e1On, int others, bool& noneSelected) {
  const int count = (e1On ? 1 : 0) + others;
  // Written on both paths, so the caller need not initialise the flag.
  noneSelected = count == 0;
  if (!noneSelected) return count;
  e1On = 1;
  return 1;
}

}  // namespace records
