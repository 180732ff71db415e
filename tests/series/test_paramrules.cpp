// The normalisation rules and snap styles of the earlier-series parameter records, as
// tables of input -> stored value.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "series/paramrecord.h"
#include "series/paramrules.h"

namespace {

using namespace records;

// The rule changes its argument in place. std::function lets plain rules and lambdas that bind a
// grid share one table.
struct OneValue {
  const char* rule;
  std::function<void(float&)> apply;
  float in, out;
};

TEST(ParamRules, QuantisingRulesGiveTheValuesOfTheParts) {
  // Binds the 1 ms grid. A half step goes down here, whether the lower step is odd or even: 0.0015
  // gives 0.001 and 0.0025 gives 0.002.
  const auto grid1ms = [](float& v) { NearGrid(v, 0.001f); };
  // The ladder and the staircase move in opposite directions. Below 1 ms the ladder climbs to the
  // next 1-2-5 value (0.0003 gives 0.0005), while the staircase descends (0.0004 gives 0.0002).
  // The ladder leaves 4e-7 alone, being under its lowest rung, and uses the near-grid rule above 1
  // ms. The graded width's grid coarsens with size: 0.00123 keeps tenths of a millisecond, 123.4
  // only whole seconds.
  const OneValue cases[] = {
      {"1 mV", Round1mV, 0.0005f, 0.001f},
      {"1 mV", Round1mV, -0.0005f, -0.001f},
      {"1 mV", Round1mV, 0.1234567f, 0.123f},
      {"1 mV", Round1mV, 1.0005f, 1.000f},
      {"1 mV", Round1mV, 0.00049f, 0.0f},
      {"1 mV", Round1mV, 1.2344f, 1.234f},
      {"1 mV", Round1mV, 1.2345f, 1.234f},
      {"1 mV", Round1mV, 1.2346f, 1.235f},
      {"1 mV", Round1mV, -0.0125f, -0.012f},
      {"quiet", QuietTimeRule, 1.99f, 1.9f},
      {"quiet", QuietTimeRule, 1.991f, 2.0f},
      {"quiet", QuietTimeRule, 2.09f, 2.0f},
      {"quiet", QuietTimeRule, 0.05f, 0.0f},
      {"quiet", QuietTimeRule, 2.095f, 2.1f},
      {"quiet", QuietTimeRule, 2.092f, 2.1f},
      {"quiet", QuietTimeRule, 2.05f, 2.0f},
      {"quiet", QuietTimeRule, 1.999f, 2.0f},
      {"quiet", QuietTimeRule, 2.0f, 2.0f},
      {"near grid", grid1ms, 0.0015f, 0.001f},
      {"near grid", grid1ms, 0.0025f, 0.002f},
      {"signed grid", [](float& v) { SignedGridDown(v, 0.001f); }, -0.0041f, -0.004f},
      {"signed grid", [](float& v) { SignedGridDown(v, 0.001f); }, 0.0119f, 0.011f},
      {"signed grid", [](float& v) { SignedGridDown(v, 0.001f); }, 0.01195f, 0.012f},
      {"graded width", GradedPulseWidth, 0.0034f, 0.003f},
      {"graded width", GradedPulseWidth, 1.234f, 1.23f},
      {"graded width", GradedPulseWidth, 123.4f, 123.0f},
      {"graded width", GradedPulseWidth, 0.00123f, 0.0012f},
      {"ladder", SampleIntervalLadder, 0.0016f, 0.002f},
      {"ladder", SampleIntervalLadder, 0.0015f, 0.001f},
      {"ladder", SampleIntervalLadder, 0.0007f, 0.001f},
      {"ladder", SampleIntervalLadder, 0.0003f, 0.0005f},
      {"ladder", SampleIntervalLadder, 0.00015f, 0.0002f},
      {"ladder", SampleIntervalLadder, 7e-5f, 1e-4f},
      {"ladder", SampleIntervalLadder, 0.0000012f, 0.000002f},
      {"ladder", SampleIntervalLadder, 4e-7f, 4e-7f},
      {"ladder", SampleIntervalLadder, 0.0025f, 0.002f},
      {"ladder", SampleIntervalLadder, 0.0018f, 0.002f},
      {"ladder", SampleIntervalLadder, 0.00011f, 0.0002f},
      {"staircase", StaircaseIncrement, 0.0004f, 0.0002f},
      {"staircase", StaircaseIncrement, 0.0009f, 0.0005f},
      {"staircase", StaircaseIncrement, 0.0015f, 0.001f},
      {"staircase", StaircaseIncrement, 0.00199f, 0.002f},
      {"staircase", StaircaseIncrement, 0.0003f, 0.0002f},
      {"staircase", StaircaseIncrement, 0.0007f, 0.0005f},
      {"staircase", StaircaseIncrement, 0.0012f, 0.001f},
      {"staircase", StaircaseIncrement, 0.0001f, 0.0001f},
  };
  // The results are whole steps of the single-precision grid (1234 x 0.001f is not the float
  // nearest 1.234), so they are compared to within a few units of the last place.
  for (const auto& c : cases) {
    float v = c.in;
    c.apply(v);
    EXPECT_FLOAT_EQ(v, c.out) << c.rule << " " << c.in;
  }
}

// Out-of-range values are bounded and NaN becomes 0, because converting either straight to an
// integer is undefined in C++.
TEST(ParamRules, TruncIsTowardZeroAndBounded) {
  EXPECT_EQ(Trunc(24.9999996), 24);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(NAN), 0);
  EXPECT_EQ(Trunc(1e300), 2147483647);
  EXPECT_EQ(Trunc(-1e300), -2147483647 - 1);
  // 5 V/s over 2 channels on the 0.1 V/s grid (the single-precision step shows).
  float rate = 2.5f;
  // 0.1f is slightly more than 0.1, so 2.5 / 0.1f is 24.9999996. That truncates to 24 steps, and
  // the rate becomes 2.4, not 2.5.
  QuantizeToStep(rate, 0.1f, 0);
  EXPECT_EQ(rate, 2.4f);
}

// The polarity is a float holding 0 for a sweep that starts downward and 1 for one that starts
// upward.
struct Window {
  float initE, highE, lowE, polarity;
};

TEST(ParamRules, PotentialWindowRules) {
  struct Case {
    const char* rule;
    std::function<void(Window&)> apply;
    Window in, out;
  };
  // This rule stretches the window until it holds initE and, when initE sits on an edge, points
  // the polarity inward. Example: initE 0.5 with a window of 0.2 to -0.2 raises highE to 0.5 and
  // sets polarity 0.
  const auto pot = [](Window& w) { PotentialWindow(w.initE, w.highE, w.lowE, w.polarity); };
  // Only a window of zero width is stretched to initE; a real window keeps its limits even with
  // initE outside, though the polarity is still set.
  const auto zero = [](Window& w) { ZeroWindow(w.initE, w.highE, w.lowE, w.polarity); };
  // Takes only the two limits. The 9 and 7 in its row are markers that have to come through
  // untouched.
  const auto order = [](Window& w) { WindowOrder(w.highE, w.lowE); };
  const Case cases[] = {
      {"potential", pot, {0.5f, 0.2f, -0.2f, 1}, {0.5f, 0.5f, -0.2f, 0}},
      {"potential", pot, {0.1f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.1f, 1}},   // all equal: polarity kept
      {"potential", pot, {0, -0.5f, 0.5f, 0}, {0, 0.5f, -0.5f, 0}},       // swapped first
      {"potential", pot, {-0.5f, 0.5f, 0.3f, 0}, {-0.5f, 0.5f, -0.5f, 1}},
      {"potential", pot, {0.5f, 0.5f, -0.5f, 1}, {0.5f, 0.5f, -0.5f, 0}},
      {"zero", zero, {0.5f, 0.2f, 0.2f, 1}, {0.5f, 0.5f, 0.2f, 0}},
      {"zero", zero, {0, 0.3f, 0.3f, 0}, {0, 0.3f, 0, 1}},
      {"zero", zero, {0.5f, 0.2f, -0.2f, 1}, {0.5f, 0.2f, -0.2f, 0}},     // the window stays
      {"order", order, {9, -1, 1, 7}, {9, 1, -1, 7}},
  };
  for (const auto& c : cases) {
    Window w = c.in;
    c.apply(w);
    // Exact comparison is right here, since these rules only copy and swap values and never
    // compute new ones.
    EXPECT_EQ(w.highE, c.out.highE) << c.rule;
    EXPECT_EQ(w.lowE, c.out.lowE) << c.rule;
    EXPECT_EQ(w.polarity, c.out.polarity) << c.rule;
  }
  // Arbitrary starting values, all overwritten: the window is derived from the two potentials
  // alone. Equal potentials give polarity 0, a rising pair gives 1.
  float high = 5, low = 5, pol = 1;
  SweepDirection(0.2f, 0.2f, high, low, pol);
  EXPECT_EQ(high, 0.2f);
  EXPECT_EQ(low, 0.2f);
  EXPECT_EQ(pol, 0.0f);
  SweepDirection(-0.2f, 0.3f, high, low, pol);
  EXPECT_EQ(high, 0.3f);
  EXPECT_EQ(low, -0.2f);
  EXPECT_EQ(pol, 1.0f);
}

// A row lists the inputs first and then the expected values in nearly the same order. fromOrder is
// the second argument of FreeWindow.
struct FinalCase {
  const char* what;
  float initE, highE, lowE, finalE, polarity, segments;
  std::int32_t enable;
  bool fromOrder;
  // expected
  float highOut, lowOut, finalOut, polOut, segmentsOut;
  std::int32_t enableOut;
};

TEST(ParamRules, FreeWindowAndFinalPotential) {
  // The last segment starts at the vertex where the one before it ended. With polarity 0 that is
  // lowE for two segments and highE for three. If finalE lies within about 10 mV of that vertex,
  // the segment is dropped: -0.495 against -0.5 goes from 2 to 1, and -0.45 stays at 2. The option
  // is cleared along with the drop, and also when there was just one segment.
  const FinalCase cases[] = {
      {"drop at the low end", 0, 0.5f, -0.5f, -0.5f, 0, 2, 1, false, 0.5f, -0.5f, -0.5f, 0, 1, 0},
      {"ends 50 mV before", 0, 0.5f, -0.5f, -0.45f, 0, 2, 1, false, 0.5f, -0.5f, -0.45f, 0, 2, 1},
      {"47: within 10 mV", 0, 0.5f, -0.5f, -0.495f, 0, 2, 1, false, 0.5f, -0.5f, -0.495f, 0, 1, 0},
      {"38B: -0.995 of -1", 0, 1, -1, -0.995f, 0, 2, 1, false, 1, -1, -0.995f, 0, 1, 0},
      {"38B: clamped, even", 0, 1, -1, 1.5f, 0, 2, 1, false, 1, -1, 1, 0, 2, 1},
      {"odd count at the high end", 0, 1, -1, 0.995f, 0, 3, 1, false, 1, -1, 0.995f, 0, 2, 0},
      {"one segment clears the option", 0, 0.5f, -0.5f, -0.5f, 0, 1, 1, false, 0.5f, -0.5f, -0.5f, 0, 1, 0},
      {"InitE outside keeps the window", 1, 0.5f, -0.5f, 0, 1, 2, 0, false, 0.5f, -0.5f, 0, 0, 2, 0},
      {"zero width below InitE", 0.8f, 0.5f, 0.5f, 0, 1, 2, 0, false, 0.8f, 0.5f, 0, 0, 2, 0},
      {"zero width above InitE", 0.2f, 0.5f, 0.5f, 0, 0, 2, 0, false, 0.5f, 0.2f, 0, 1, 2, 0},
      {"20A: ordered window", 0.1f, 0.4f, -0.2f, 0, 0, 2, 0, true, 0.4f, -0.2f, 0, 1, 2, 0},
      {"20A: reversed window", 0.1f, -0.2f, 0.4f, 0, 1, 2, 0, true, 0.4f, -0.2f, 0, 0, 2, 0},
  };
  for (const auto& c : cases) {
    // The cycle counter starts equal to the segments, so that the checks below show both being
    // lowered together.
    float initE = c.initE, high = c.highE, low = c.lowE, fin = c.finalE, pol = c.polarity, seg = c.segments,
          cyc = c.segments;
    std::int32_t enable = c.enable;
    // The braces build an argument that refers to these locals, which is how the rule's changes
    // show up here. With fromOrder set, polarity follows the order in which the limits were
    // entered: 0.4 and -0.2 give 1, the reversed pair is swapped and gives 0.
    FreeWindow({initE, high, low, fin, pol, seg, &cyc, enable}, c.fromOrder);
    EXPECT_EQ(high, c.highOut) << c.what;
    EXPECT_EQ(low, c.lowOut) << c.what;
    EXPECT_EQ(fin, c.finalOut) << c.what;
    EXPECT_EQ(pol, c.polOut) << c.what;
    EXPECT_EQ(seg, c.segmentsOut) << c.what;
    EXPECT_EQ(cyc, c.segmentsOut) << c.what;
    EXPECT_EQ(enable, c.enableOut) << c.what;
  }
  // Without a cycle counter the segments are the count (and alone go down).
  float initE = 0, high = 0.5f, low = -0.5f, fin = -0.5f, pol = 0, seg = 2;
  std::int32_t enable = 1;
  // The cycle counter is passed as a pointer so that it may be null, as here.
  FinalPotential({initE, high, low, fin, pol, seg, nullptr, enable});
  EXPECT_EQ(seg, 1.0f);
  EXPECT_EQ(enable, 0);
  // A polarity other than 0 or 1 drops nothing.
  pol = 0.5f;
  seg = 2;
  enable = 1;
  // The potentials still hold the values that dropped a segment above, so the odd polarity is the
  // only reason the count stays at 2.
  FinalPotential({initE, high, low, fin, pol, seg, nullptr, enable});
  EXPECT_EQ(seg, 2.0f);
}

struct Pulse {
  float pw, sw, pp;
};

// PulseTiming fits pw and sw to pp: pw is cut to half of pp (0.1 with 0.15 gives 0.075) and an sw
// above pw becomes half of pw (0.06 with 0.05 gives 0.025). Only then is pp raised, if it is below
// pw + sw + 0.0025: 0.0095 + 0.009 + 0.0025 gives 0.021 instead of 0.019.
TEST(ParamRules, PulseTimingRules) {
  struct Case {
    const char* rule;
    // The rules share this signature, and the three arguments go in as pw, sw, pp. Swapping two of
    // them would still compile.
    void (*apply)(float&, float&, float&);
    Pulse in, out;
  };
  // The raised and spacing rules keep pw and lift pp to twice its value, 0.15 to 0.2. The third
  // rule limits sw to pw / 3, so 0.02 with 0.05 becomes 0.01667. Expected sums are formed in
  // double and cast once, to follow the rounding of the stored float.
  const Case cases[] = {
      {"timing", PulseTiming, {0.1f, 0.01f, 0.15f}, {0.075f, 0.01f, 0.15f}},
      {"timing", PulseTiming, {0.05f, 0.06f, 0.2f}, {0.05f, 0.025f, 0.2f}},
      {"timing", PulseTiming, {0.05f, 0.02f, 0.06f}, {0.03f, 0.02f, 0.06f}},
      {"timing", PulseTiming, {0.05f, 0.02f, 0.07f}, {0.035f, 0.02f, 0.07f}},
      {"timing", PulseTiming, {0.01f, 0.009f, 0.019f},
       {0.0095f, 0.009f, static_cast<float>(static_cast<double>(0.0095f) + 0.009f + (double)0.0025f)}},
      {"raised", RaisedPeriodPulseTiming, {0.1f, 0.01f, 0.15f}, {0.1f, 0.01f, 0.2f}},
      {"spacing", PulseSpacing, {0.1f, 0.08f, 0.15f}, {0.1f, 0.08f, 0.2f}},
      {"spacing", PulseSpacing, {0.1f, 0.1f, 0.15f}, {0.1f, 0.05f, 0.2f}},
      {"third", ThirdWidthPulseTiming, {0.05f, 0.02f, 0.2f}, {0.05f, static_cast<float>(0.05f / 3.0), 0.2f}},
      {"third",
       ThirdWidthPulseTiming,
       {0.001f, 0.0008f, 0.003f},
       {0.001f, static_cast<float>(0.001f / 3.0),
        static_cast<float>(0.001f + static_cast<double>(static_cast<float>(0.001f / 3.0)) + (double)0.0025f)}},
  };
  for (const auto& c : cases) {
    Pulse p = c.in;
    c.apply(p.pw, p.sw, p.pp);
    EXPECT_FLOAT_EQ(p.pw, c.out.pw) << c.rule;
    EXPECT_FLOAT_EQ(p.sw, c.out.sw) << c.rule;
    EXPECT_FLOAT_EQ(p.pp, c.out.pp) << c.rule;
  }
  // Two widths of 0.1 do not fit a period of 0.2, so both are cut to a third of it, 0.0667.
  float w1 = 0.1f, w2 = 0.1f, sw = 0.05f, pp = 0.2f;
  DoublePulseTiming(w1, w2, sw, pp);
  EXPECT_EQ(w1, static_cast<float>(0.2f / 3.0));
  EXPECT_EQ(w2, w1);
  EXPECT_EQ(sw, 0.05f);  // below both widths now
  sw = 0.09f;
  // The widths carry over from the first call. 0.09 now exceeds 0.0667, so sw falls to half the
  // width, 0.0333.
  DoublePulseTiming(w1, w2, sw, pp);
  EXPECT_EQ(sw, static_cast<float>(w1 / 2.0));
  // A sampling width practically as long as the 0.2 step is halved to 0.1, while 0.19 is short
  // enough to stay.
  float sampling = 0.19995f;
  StaircaseSamplingWidth(sampling, 0.2f);
  EXPECT_EQ(sampling, 0.1f);
  sampling = 0.19f;
  StaircaseSamplingWidth(sampling, 0.2f);
  EXPECT_EQ(sampling, 0.19f);
}

TEST(ParamRules, TimeAndFrequencyRules) {
  float si = 0.8f;
  // Both times must hold at least two intervals, so the tighter one decides: 0.8 is brought down
  // to 0.3, half of 0.6. In the next call the limit of 0.01 decides and gives 0.005.
  DataInterval(si, 1, 0.6f);
  EXPECT_FLOAT_EQ(si, 0.3f);
  si = 0.0075f;
  DataInterval(si, 0.01f, 100);
  EXPECT_EQ(si, 0.005f);
  si = 0;  // 0/0: not a number, not below 2
  DataInterval(si, 0, 0);
  EXPECT_EQ(si, 0.0f);

  float run = 2, interval = 0.5f;
  // The interval is limited to a tenth of the run time, 2 / 10 = 0.2.
  ItTiming(run, interval);
  EXPECT_FLOAT_EQ(interval, 0.2f);
  run = 2000000.7f;
  ItTiming(run, interval);
  EXPECT_EQ(run, 2000000.7f);

  // Inputs, then expected results. The order is settled first: 1 and 30 are swapped, and an equal
  // pair has its high value multiplied by ten. Then the high goes up to a decade and the low down
  // to one, so 50 and 50 become 500 and 50, then 1000 and 10. Values close to a decade count as on
  // it: 10050 stays and 995 becomes 1000, while 12000 goes up to 100000.
  struct Imp {
    float high, low, highOut, lowOut;
  };
  for (const Imp& c : {Imp{50, 50, 1000, 10}, Imp{20000, 1, 100000, 1}, Imp{10050, 1, 10050, 1},
                       Imp{12000, 1, 100000, 1}, Imp{5000, 1, 10000, 1}, Imp{100000, 500, 100000, 100},
                       Imp{100000, 995, 100000, 1000}, Imp{100, 100, 1000, 100}, Imp{1, 30, 100, 1}, Imp{1, 50, 100, 1}}) {
    float h = c.high, l = c.low;
    ImpedanceFrequencies(h, l);
    EXPECT_EQ(h, c.highOut) << c.high << " " << c.low;
    EXPECT_EQ(l, c.lowOut) << c.high << " " << c.low;
  }
  float h = 50, l = 50;
  // The ordering step alone, without the decades: the equal pair is only spread by a factor of
  // ten.
  ImpedanceFrequencyOrder(h, l);
  EXPECT_EQ(h, 500.0f);
  EXPECT_EQ(l, 50.0f);

  // The interval must cover cycles / frequency and be no less than least; the run time must cover
  // ten intervals. At 0.01 Hz, 10 cycles need 1000 s and so a run of 10000 s. Both end as whole
  // seconds, but the interval does not turn at one half: 2.6 gives 2 and 2.7 gives 3.
  struct Impt {
    float frequency, cycles, interval, run;
    double least;
    bool withRun;
    float intervalOut, runOut;
  };
  const Impt impt[] = {
      {1, 10, 5, 400, 5, true, 10, 400},     {100, 10, 2, 30, 5, true, 5, 50},
      {0.01f, 10, 5, 400, 5, true, 1000, 10000}, {0.1f, 3, 5, 400.6f, 5, true, 30, 401},
      {100, 10, 1, 30, 2, false, 2, 30},     {1, 10, 2, 30, 2, false, 10, 30},
      {100, 10, 2.7f, 30, 2, false, 3, 30},  {100, 10, 2.6f, 30, 2, false, 2, 30},
      {0.5f, 10, 5, 30, 2, false, 20, 30},   {100, 10, 1.5f, 8, 0, true, 1, 10},
      {0.5f, 10, 5, 30, 0, true, 20, 200},
  };
  for (const auto& c : impt) {
    float iv = c.interval, rt = c.run;
    // A null run time switches off the second half of the rule, which is why a run of 30 survives
    // beside an interval of 20.
    ImpedanceTimeInterval(iv, c.frequency, c.cycles, c.least, c.withRun ? &rt : nullptr);
    EXPECT_EQ(iv, c.intervalOut) << c.frequency << " Hz, " << c.interval << " s";
    EXPECT_EQ(rt, c.runOut) << c.frequency << " Hz, " << c.interval << " s";
  }

  // The frequency goes down to a 1-2-5 value: 7 gives 5, 3.5 gives 2. The period is raised to 2 at
  // the low results, but a longer one, such as 3, is kept. clamp lifts 0.5 to 1, and infinity has
  // to come back unchanged.
  struct Ac {
    float f, period;
    bool clamp;
    float fOut, periodOut;
  };
  for (const Ac& c : {Ac{150, 1, false, 100, 1}, Ac{7, 1, false, 5, 1}, Ac{3.5f, 1, false, 2, 2},
                      Ac{0.5f, 1, false, 0.5f, 2}, Ac{0.5f, 1, true, 1, 2}, Ac{15, 1, false, 10, 1},
                      Ac{300, 1, false, 200, 1}, Ac{1.5f, 3, false, 1, 3}, Ac{INFINITY, 1, true, INFINITY, 1}}) {
    float f = c.f, p = c.period;
    AcFrequencyDecade(f, p, c.clamp);
    EXPECT_EQ(f, c.fOut) << c.f;
    EXPECT_EQ(p, c.periodOut) << c.f;
  }

  float amplitude = 500;
  ModulationAmplitude(amplitude, 400);
  EXPECT_EQ(amplitude, 400.0f);
  float pol = 0;
  TriplePulsePolarity(0.01f, 0.5f, 0.2f, pol);
  EXPECT_EQ(pol, 1.0f);
  // With a first argument of 0 the polarity is left as it was, here 1 from the call above. The
  // next call differs only in that argument and does set 0.
  TriplePulsePolarity(0, 0.1f, 0.2f, pol);
  EXPECT_EQ(pol, 1.0f);
  TriplePulsePolarity(0.01f, 0.1f, 0.2f, pol);
  EXPECT_EQ(pol, 0.0f);
}

// The cycles are limited so that sampled steps times cycles stays within maxPoints. Three sampled
// steps give 262144 / 3, cut to 87381; two give 131072. Only nonzero widths at indices 1, 3 and 5
// count as sampled: the same widths at 0, 2 and 4 leave even 1e9 cycles alone.
TEST(ParamRules, SstepPointBudget) {
  struct Case {
    const char* what;
    float times[6], widths[6];
    float cycles;
    std::int32_t maxPoints;
    float timesOut[6], widthsOut[6];
    float cyclesOut;
  };
  // In the third row a step time of 0.006 is dropped to 0 and takes its width with it. The
  // remaining widths are kept at least 0.005 long and at least 0.005 short of their step, so 0.001
  // becomes 0.005 and 0.998 becomes 0.995.
  const Case cases[] = {
      {"three sampled steps", {1, 1, 1, 1, 1, 1}, {0, 0.1f, 0, 0.1f, 0, 0.1f}, 100000, 262144,
       {1, 1, 1, 1, 1, 1}, {0, 0.1f, 0, 0.1f, 0, 0.1f}, 87381},
      {"none sampled", {1, 1, 1, 1, 1, 1}, {0.1f, 0, 0.1f, 0, 0.1f, 0}, 1e9f, 262144,
       {1, 1, 1, 1, 1, 1}, {0.1f, 0, 0.1f, 0, 0.1f, 0}, 1e9f},
      {"short times dropped", {0.006f, 0.006f, 1, 1, 1, 1}, {0, 0.1f, 0, 0.001f, 0, 0.998f}, 5, 262144,
       {0, 0, 1, 1, 1, 1}, {0, 0, 0, 0.005f, 0, static_cast<float>(1.0 - (double)0.005f)}, 5},
      {"38B budget", {1, 1, 1, 1, 1, 1}, {0, 0.1f, 0, 0.1f, 0, 0.1f}, 50000, 120000,
       {1, 1, 1, 1, 1, 1}, {0, 0.1f, 0, 0.1f, 0, 0.1f}, 40000},
      {"17B budget", {1, 1, 1, 1, 1, 1}, {0, 0.1f, 0, 0.1f, 0, 0}, 200000, 262144,
       {1, 1, 1, 1, 1, 1}, {0, 0.1f, 0, 0.1f, 0, 0}, 131072},
  };
  for (const auto& c : cases) {
    // Working copies, because the rule edits the arrays and the cycle count in place.
    float t[6], w[6], cyc = c.cycles;
    std::copy(c.times, c.times + 6, t);
    std::copy(c.widths, c.widths + 6, w);
    SstepPointBudget(t, w, cyc, c.maxPoints);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(t[i], c.timesOut[i]) << c.what << " step " << i;
      EXPECT_EQ(w[i], c.widthsOut[i]) << c.what << " step " << i;
    }
    EXPECT_EQ(cyc, c.cyclesOut) << c.what;
  }
}

// With no channel on at all, the first one is switched on, none reports it and the count is 1. The
// flag is written on each call, so the second call clears it; there the first channel is still on
// and makes 3 into 4.
TEST(ParamRules, ChannelCount) {
  bool none = false;
  std::int32_t e1 = 0;
  EXPECT_EQ(ChannelCount(e1, 0, none), 1);
  EXPECT_TRUE(none);
  EXPECT_EQ(e1, 1);
  EXPECT_EQ(ChannelCount(e1, 3, none), 4);
  EXPECT_FALSE(none);
  e1 = 0;
  EXPECT_EQ(ChannelCount(e1, 2, none), 2);
  EXPECT_EQ(e1, 0);
}

// A scale runs from its largest rung down, and a value takes the first rung whose threshold it
// exceeds. Half decade puts the threshold near 5 of the decade below, so 5.0e-4 falls to 1e-4 and
// 5.002e-4 rises to 1e-3. The other two styles round up, with about 0.1 % of slack: 2.0005e-6 is
// still 2e-6, but 2.0015e-6 goes to 5e-6.
TEST(ParamRules, SnapStylesTakeTheirRungs) {
  struct Case {
    const char* style;
    Scale scale;
    float in;
    float out;
    std::int32_t index;  // -1: nothing changes
  };
  const Case cases[] = {
      {"half decade", HalfDecade(3, 9), 5.0e-4f, 1e-4f, 1},
      {"half decade", HalfDecade(3, 9), 4e-4f, 1e-4f, 1},
      {"half decade", HalfDecade(3, 9), 5.002e-4f, 1e-3f, 0},
      {"half decade", HalfDecade(3, 9), 3e-7f, 1e-7f, 4},
      {"half decade", HalfDecade(3, 9), 2e-10f, 2e-10f, -1},
      {"half decade", HalfDecade(3, 9), 0, 0, -1},
      {"half decade", HalfDecade(3, 9), -1, -1, -1},
      {"half decade", HalfDecade(3, 9), 5.002e-7f, 1e-6f, 3},
      {"upward decade", UpwardDecade(1, 12), 0.0011f, 0.01f, 1},
      {"upward decade", UpwardDecade(1, 12), 0.001f, 0.001f, 2},
      {"upward decade", UpwardDecade(1, 12), 0.001001f, 0.01f, 1},
      {"upward decade", UpwardDecade(1, 12), 1.0005e-6f, 1e-6f, 5},
      {"upward decade", UpwardDecade(1, 12), 1.002e-6f, 1e-5f, 4},
      {"upward decade", UpwardDecade(1, 12), 1e-13f, 1e-13f, -1},
      {"1-2-5", Ladder125(1, 34), 0.03f, 0.05f, 1},
      {"1-2-5", Ladder125(1, 34), 0.015f, 0.02f, 2},
      {"1-2-5", Ladder125(1, 34), 3e-7f, 5e-7f, 16},
      {"1-2-5", Ladder125(1, 34), 2.0005e-6f, 2e-6f, 14},
      {"1-2-5", Ladder125(1, 34), 2.0015e-6f, 5e-6f, 13},
      {"1-2-5", Ladder125(1, 34), 1e-13f, 1e-13f, -1},
      {"1-2-5", Ladder125(3, 23), 6e-4f, 1e-3f, 0},
      {"1-2-5", Ladder125(3, 23), 5.0005e-4f, 5e-4f, 1},
      {"1-2-5", Ladder125(3, 23), 2.0005e-4f, 2e-4f, 2},
  };
  for (const auto& c : cases) {
    float v = c.in;
    std::int32_t index = -1;
    // Snap returns whether a rung was taken. Zero, negative values and those under the last
    // threshold return false and leave both value and index alone, which the starting index of -1
    // makes visible.
    EXPECT_EQ(Snap(c.scale, v, index), c.index >= 0) << c.style << " " << c.in;
    EXPECT_EQ(v, c.out) << c.style << " " << c.in;
    EXPECT_EQ(index, c.index) << c.style << " " << c.in;
  }
  // The second argument differs between styles: here it is the number of rungs, for the decade
  // styles the exponent of the last rung.
  EXPECT_EQ(Ladder125(1, 34).size(), 34u);
  EXPECT_EQ(Ladder125(1, 34).back().value, 1e-12f);
  EXPECT_EQ(Ladder125(1, 34).back().above, 5.001e-13);
  EXPECT_EQ(HalfDecade(3, 9).back().above, 5.001e-10);
  EXPECT_EQ(UpwardDecade(1, 12).front().above, 0.01001);

  float value = 7;
  IndexToValue({1, 2, 3}, 2, value);
  EXPECT_EQ(value, 3.0f);
  // Index 3 is one past the end and -1 is before the start; neither may disturb the 3.0 stored
  // above.
  IndexToValue({1, 2, 3}, 3, value);
  IndexToValue({1, 2, 3}, -1, value);
  EXPECT_EQ(value, 3.0f);
  // Index 13 counted from the first preset index 12 is entry 1 of the list, 1e-7.
  EXPECT_TRUE(ChronocoulometryPreset(5, 13, 12, {1e-6f, 1e-7f, 1e-8f, 1e-9f}, value));
  EXPECT_EQ(value, 1e-7f);
  EXPECT_FALSE(ChronocoulometryPreset(0, 13, 12, {1e-6f, 1e-7f, 1e-8f, 1e-9f}, value));
  EXPECT_FALSE(ChronocoulometryPreset(5, 16, 12, {1e-6f, 1e-7f, 1e-8f, 1e-9f}, value));
  // The smallest int has to be refused as well, although subtracting 12 from it would overflow a
  // 32-bit integer.
  EXPECT_FALSE(ChronocoulometryPreset(5, -2147483647 - 1, 12, {1e-6f}, value));
}

}  // namespace
