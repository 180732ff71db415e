/*
 * Picks filter indexes, RC codes, range codes and gain stages for two channels from the timing
 * settings of the selected technique. Times and rates are reduced to decades with log10, so ten
 * times slower moves an index up by one, and each result is clamped to the steps its filter has.
 * The Auto methods derive the index from the technique, while the Limit methods start from a
 * chosen index. SelectGains turns the time scale and sensitivities into the range codes that
 * RcAndIndex needs, so it has to run first. The second i/E filter tests the rcCode1 left by the
 * first one, so the first must be worked out before it.
 */
#include "controls/autofilter.h"
#include "base/techname.h"

#include <algorithm>
#include <cmath>

namespace {
// Logarithms of a time scale or a rate: a value that is zero, negative or not
// finite has none; it is taken as far below every threshold instead.
constexpr float kNoLog = -30.0f;

float L(float x) {
  // Written as a negated comparison so that NaN, which fails every comparison, also takes this
  // branch.
  if (!(x > 0.0f) || !std::isfinite(x)) return kNoLog;
  return std::log10(x);
}
double Ld(double x) {
  if (!(x > 0.0) || !std::isfinite(x)) return kNoLog;
  return std::log10(x);
}
// The clamp comes before the cast because converting a double outside the int32 range is
// undefined. The cast truncates toward zero: 2.7 gives 2 and -1.2 gives -1.
std::int32_t I(double y) { return static_cast<std::int32_t>(std::clamp(y, -1e6, 1e6)); }
// Adding 0.999 before truncation rounds a part decade up, while an exact decade stays put: 200
// gives 2.301 + 0.999, truncated to 3, so index 5, and 100 gives index 6. A rate without a
// logarithm gives 37, which the callers clamp to their highest index.
std::int32_t RateIndex(float x) { return 8 - I(L(x) + 0.999f); }
// The small addition keeps an exact decade from dropping to the one below when its logarithm comes
// out just short: 1000 gives 3. An input without a logarithm gives about -30, which ends at the
// lowest index after clamping.
std::int32_t TimeIndex(float x) { return I(L(x) + 0.0001f); }
std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); }

// The step time of DPA and TPA (and, with steps 3 and 4, IPAD) that sets the time scale.
float PickStep(const float* t, int a, int b) { return (t[a] > 0.001f && t[b] > t[a]) ? t[a] : t[b]; }
// The array counts from 0, so these are steps 2, 3, 5 and 6. One zero among them makes the result
// zero, which has no logarithm.
float SmallestOf2356(const float* t) { return std::min(std::min(t[1], t[2]), std::min(t[4], t[5])); }
}  // namespace

// Returns the power of ten of the technique's characteristic time, truncated toward zero. For a
// sweep that time is 0.059 divided by the scan rate: a rate of 1 gives 0.059, logarithm -1.23,
// decade -1; a rate of 0.1 gives decade 0.
std::int32_t CAutoFilter::TimeScaleDecade() const {
  auto D = [](float x) { return I(L(x)); };
  switch (technique) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel: {
      if (!(scanRate > 0.0f)) return kNoTimeScaleDecade;
      return I(Ld(0.059 / static_cast<double>(scanRate)));
    }
    case kTechScv: return D(stepPeriod);
    case kTechCa:
    case kTechCc:
    case kTechIt:
    case kTechBe:
    case kTechCp:
    case kTechCpcr:
    case kTechStep:
    case kTechIstep: return D(10 * sampleInterval);
    case kTechDpv:
    case kTechNpv:
    case kTechDnpv: return D(pulseWidth / 10);
    case kTechSstep: return D(2 * pulseWidth / 10);
    case kTechSwv: return D((1 / frequency) / 10);
    case kTechAcv:
    case kTechShacv: return D(1 / frequency);
    // Steps of 0.05 and 0.2 use 0.05, giving 0.005 and decade -2. A first step of 0.001 or less is
    // passed over in favour of the second.
    case kTechDpa:
    case kTechTpa: return D(PickStep(stepTimes, 1, 2) / 10);
    case kTechDdpa: return D(SmallestOf2356(stepTimes) / 10);
    case kTechSsf: {
      std::int32_t a = scanRate > 0.0f ? I(Ld(0.059 / static_cast<double>(scanRate))) : kNoTimeScaleDecade;
      // The slower of ramp and step counts here, whereas the filter choices for this technique
      // take the smaller index, that is the faster of the two.
      return std::max(a, D(10 * stepTime));
    }
    case kTechIpad: return D(PickStep(stepTimes, 2, 3) / 10);
    default: return 1;
  }
}

void CAutoFilter::SelectGains() {
  moduleSwitch = 1;
  moduleRange = 0;
  rangeCode1 = 3;
  gainStage1A = gainStage1B = gainStage1C = 0;
  // A time without a logarithm comes back as about -30; the maximum brings it up to the same floor
  // that a missing scan rate uses.
  const std::int32_t d = std::max(TimeScaleDecade(), kNoTimeScaleDecade);
  // The limit lies just above 0.01 so that a rate entered as 0.01 still counts as slow despite
  // float rounding. Zero and negative rates count too.
  const bool slowAuto =
      (technique == kTechCv || technique == kTechLsv || technique == kTechTafel) && scanRate < 0.0100001f && autoSens;
  if (ampMode == 2) {
    switch (sensitivity1) {
      case 7: moduleSwitch = 0; break;
      case 9: gainStage1C = 1; break;
      case 10: gainStage1C = 1; moduleRange = 1; break;
      case 11: gainStage1C = 1; moduleRange = 2; break;
      default: break;
    }
  } else {
    // Outside mode 3 the range code runs one above the sensitivity index, which is why the
    // thresholds below are one higher than those of channel 2.
    const std::int32_t r0 = ampMode == 3 ? sensitivity1 : sensitivity1 + 1;
    rangeCode1 = r0;
    if (technique == kTechEcn) return;
    if (r0 >= 5 && r0 <= 12) {
      // A fast time scale moves range steps into gain stages. With r0 = 9, decade -1 gives range 8
      // with stage C on; decade -2 also meets the next test and gives range 7 with C and B on.
      if (d <= r0 - 10) --rangeCode1, ++gainStage1C;
      if (d <= r0 - 11) --rangeCode1, ++gainStage1B;
    }
    std::int32_t* order[3] = {&gainStage1C, &gainStage1B, &gainStage1A};
    for (int k = 0; k < 3 && rangeCode1 > 9; ++k) {
      --rangeCode1;
      *order[k] = 1;
    }
    bool fixed = slowAuto || (technique == kTechBe && autoSens);
    for (int t : {kTechImp, kTechCp, kTechPsa, kTechImpt, kTechCpcr, kTechImpe, kTechQcm, kTechIstep})
      fixed = fixed || technique == t;
    // Overrides whatever was worked out above: these techniques, and slow or bulk runs with
    // automatic sensitivity, start from range 3 with no gain stage on.
    if (fixed) rangeCode1 = 3, gainStage1A = gainStage1B = gainStage1C = 0;
  }
  // Channel 2.
  rangeCode2 = sensitivity2;
  gainStage2A = gainStage2B = gainStage2C = 0;
  const std::int32_t r2 = sensitivity2;
  if (r2 >= 4 && r2 <= 11) {
    // Same scheme as channel 1, but stage B comes on first and C second. With sensitivity 8,
    // decade -1 gives range 7 and decade -2 gives range 6.
    if (d <= r2 - 9) --rangeCode2, ++gainStage2B;
    if (d <= r2 - 10) --rangeCode2, ++gainStage2C;
  }
  std::int32_t* order2[3] = {&gainStage2A, &gainStage2C, &gainStage2B};
  for (int k = 0; k < 3 && rangeCode2 > 9; ++k) {
    --rangeCode2;
    *order2[k] = 1;
  }
  if (slowAuto || (technique == kTechBe && autoSens)) rangeCode2 = 3, gainStage2A = gainStage2B = gainStage2C = 0;
}

std::int32_t CAutoFilter::AutoPotentialFilter() const {
  std::int32_t v = 1;
  if (technique == kTechCv || technique == kTechLsv || technique == kTechTafel) v = RateIndex(10000 * scanRate);
  else if (technique == kTechAcv || technique == kTechShacv)
    v = I(Ld(static_cast<double>(100000.0f / frequency) + 0.00001));
  // Each formula may run past the filter's steps, so the limits are applied once here. A zero scan
  // rate ends at 8.
  return Clamp(v, 0, 8);
}

std::int32_t CAutoFilter::AutoSignalFilter() const {
  std::int32_t v = 1;
  switch (technique) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel:
      // The smaller factor above 100 delays the move to a faster filter: at 600 the product is
      // 600000 and the index 2, where a factor of 2000 would give 1.
      v = RateIndex((scanRate > 100.0f ? 1000 : 2000) * scanRate);
      if (autoSens && scanRate < 0.0100001f) v = 4;
      break;
    case kTechScv: v = TimeIndex(stepPeriod / 3e-7f); break;
    case kTechCa:
    case kTechCc:
    case kTechIt:
    case kTechOcpt: v = TimeIndex(sampleInterval / 1e-7f); break;
    case kTechDpv:
    case kTechNpv:
    // A sample width as long as the pulse or longer leaves no positive time, so the index ends at
    // 0.
    case kTechDnpv: v = TimeIndex((pulseWidth - sampleWidth) / 3e-7f); break;
    // Uses a quarter of the period: at 25 Hz that is 0.01 s, a ratio of about 33333 and index 4.
    case kTechSwv: v = TimeIndex(0.25f / frequency / 3e-7f); break;
    case kTechAcv:
    case kTechShacv: v = TimeIndex(100000 / frequency); break;
    case kTechBe: v = autoSens ? 3 : TimeIndex(sampleInterval / 1e-7f); break;
    case kTechCp:
    case kTechCpcr:
    case kTechIstep:
    case kTechSonic: v = TimeIndex(sampleInterval / 3e-6f); break;
    case kTechDpa:
    case kTechTpa: v = TimeIndex(2 * PickStep(stepTimes, 1, 2) / 3 / 3e-7f); break;
    case kTechDdpa: v = TimeIndex(2 * SmallestOf2356(stepTimes) / 3 / 2e-7f); break;
    case kTechSecm:
    case kTechPsc: v = TimeIndex(secmTime / 1e-8f); break;
    case kTechPac: v = 0; break;
    // With a zero scan rate the ramp's index is 37, so the step time decides.
    case kTechSsf: v = std::min(RateIndex(2000 * scanRate), TimeIndex(stepTime / 3e-7f)); break;
    case kTechStep: v = TimeIndex(sampleInterval / 3e-7f); break;
    case kTechSstep: v = TimeIndex(pulseWidth / 3e-7f); break;
    case kTechSpc:
    case kTechEcn: v = 6; break;
    case kTechSisecm:
      // The first channel reads scanRate2 and stepTime2; the second channel's methods read
      // scanRate and stepTime. Keep the pairs together when changing either.
      v = firstChannelMode == 0 ? RateIndex(2000 * scanRate2) : firstChannelMode == 1 ? TimeIndex(stepTime2 / 1e-7f) : 0;
      break;
    default: v = 1; break;
  }
  return Clamp(v, 0, 8);
}

// Shares the first channel's choice except for this one technique, and even there a second channel
// mode other than 0 or 1 keeps the first channel's index.
std::int32_t CAutoFilter::AutoSignal2Filter() const {
  std::int32_t v = AutoSignalFilter();
  if (technique == kTechSisecm) {
    if (secondChannelMode == 0) v = RateIndex(2000 * scanRate);
    else if (secondChannelMode == 1) v = TimeIndex(stepTime / 1e-7f);
  }
  return Clamp(v, 0, 8);
}

// Expects i from 1 to 8 and keeps two rules: index 1 goes with code 0, and otherwise i equals rc +
// range - 5. A change to one value must therefore adjust the other.
std::int32_t CAutoFilter::RcAndIndex(std::int32_t i, std::int32_t range, std::int32_t* rc) const {
  *rc = i + 5 - range;
  // With i = 5 and range 3 the code would be 7, so it stops at 6 and i drops to 4. With i = 3 and
  // range 8 it would be 0, so the filter falls back to index 1. With i = 5 and range 8 both fit,
  // as code 2 and index 5.
  if (*rc > 6) *rc = 6, i = range + 1;
  else if (*rc < 1) *rc = 0, i = 1;
  i = Clamp(i, 1, 8);
  if (i == 1) *rc = 0;
  return i;
}

std::int32_t CAutoFilter::AutoIeFilter() {
  if (ampMode == 1 || ampMode == 2) {
    rcCode1 = 0;
    return 1;
  }
  // The signal filter's index is the starting value, kept by techniques that the switch doesn't
  // list.
  std::int32_t i = AutoSignalFilter();
  switch (technique) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel: i = (autoSens && scanRate < 0.0100001f) ? 1 : RateIndex(10000 * scanRate); break;
    case kTechSwv: i = TimeIndex(0.25f / frequency / 3e-7f); break;
    case kTechAcv:
    case kTechShacv:
    case kTechBe:
      if (autoSens) i = 1;
      break;
    case kTechIt:
    case kTechStep: i = TimeIndex(sampleInterval / 3e-7f); break;
    case kTechImp:
    case kTechCp:
    case kTechPsa:
    case kTechImpt:
    case kTechCpcr:
    case kTechImpe:
    case kTechIstep:
    case kTechSonic: i = 1; break;
    case kTechSecm:
    case kTechPsc: i = TimeIndex(secmTime / 3e-8f); break;
    case kTechPac:
      if (pacOption) i -= 2;
      break;
    case kTechSsf: i = std::min(RateIndex(20000 * scanRate), TimeIndex(stepTime / 3e-7f)); break;
    case kTechEcn: i = 5; break;
    case kTechSisecm:
      if (firstChannelMode == 0) i = RateIndex(20000 * scanRate2);
      else if (firstChannelMode == 1) i = TimeIndex(stepTime2 / 3e-7f);
      break;
    default: break;
  }
  i = Clamp(i, 1, 8);
  // Must come before the return: it sets the rangeCode1 that is passed on.
  SelectGains();
  return RcAndIndex(i, rangeCode1, &rcCode1);
}

std::int32_t CAutoFilter::LimitIeFilter() {
  if (ampMode == 1 || ampMode == 2) {
    rcCode1 = 0;
    return 1;
  }
  SelectGains();
  std::int32_t c = Clamp(ieFilterChoice1, 1, 8);
  if (c == 1) {
    rcCode1 = 0;
    return 1;
  }
  return RcAndIndex(c, rangeCode1, &rcCode1);
}

// Has no amplifier mode test, unlike the first channel, so the gains are worked out again on every
// call.
std::int32_t CAutoFilter::AutoIe2Filter() {
  std::int32_t i = AutoSignalFilter();
  switch (technique) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel: i = (autoSens && scanRate < 0.0100001f) ? 1 : RateIndex(10000 * scanRate); break;
    case kTechSwv: i = TimeIndex(0.25f / frequency / 3e-7f); break;
    case kTechAcv:
    case kTechShacv:
    case kTechBe:
      if (autoSens) i = 1;
      break;
    case kTechIt:
    case kTechStep: i = TimeIndex(sampleInterval / 3e-7f); break;
    case kTechImp:
    case kTechCp:
    case kTechPsa:
    case kTechImpt:
    case kTechCpcr:
    case kTechImpe:
    case kTechIstep: i = 1; break;
    case kTechSecm:
    case kTechPsc: i = TimeIndex(secmTime / 1e-8f); break;
    case kTechPac:
      if (pacOption) i -= 2;
      break;
    case kTechSsf: i = std::min(RateIndex(20000 * scanRate), TimeIndex(stepTime / 3e-7f)); break;
    case kTechSisecm:
      if (secondChannelMode == 0) i = RateIndex(20000 * scanRate);
      else if (secondChannelMode == 1) i = TimeIndex(stepTime / 3e-7f);
      break;
    default: break;
  }
  i = Clamp(i, 1, 8);
  SelectGains();
  return RcAndIndex(i, rangeCode2, &rcCode2);
}

std::int32_t CAutoFilter::LimitIe2Filter() {
  // Runs before the test for index 1, so the gains are refreshed even when the filter choice is 1.
  SelectGains();
  std::int32_t c = Clamp(ieFilterChoice2, 1, 8);
  if (c == 1) {
    rcCode2 = 0;
    return 1;
  }
  return RcAndIndex(c, rangeCode2, &rcCode2);
}

std::int32_t CAutoFilter::AutoSecondIeFilter() {
  std::int32_t i = AutoSignalFilter();
  switch (technique) {
    case kTechCv: case kTechLsv:
      i = (autoSens && scanRate < 0.0100001f) ? 1 : RateIndex(10000 * scanRate);
      break;
    case kTechTafel: case kTechImp: case kTechCp: case kTechPsa: case kTechImpt: case kTechCpcr: case kTechImpe: case kTechIstep: case kTechSonic: i = 1; break;
    case kTechAcv: case kTechShacv: case kTechBe: if (autoSens) i = 1; break;
    case kTechIt: case kTechStep: i = TimeIndex(sampleInterval / 3e-7f); break;
    case kTechSecm: case kTechPsc: i = TimeIndex(secmTime / 1e-8f); break;
    case kTechPac: i = pacOption ? 4 : 6; break;
    case kTechSsf: i = std::min(RateIndex(20000 * scanRate), TimeIndex(stepTime / 3e-7f)); break;
    case kTechSisecm:
      if (firstChannelMode == 0) i = RateIndex(20000 * scanRate2);
      else if (firstChannelMode == 1) i = TimeIndex(stepTime2 / 3e-7f);
      break;
    default: break;
  }
  i = Clamp(i, 1, 8);
  if (i == 1) {
    rcCode1 = 0;
    return 1;
  }
  SelectGains();
  // SelectGains doesn't touch rcCode1, so this tests the code left by an earlier filter call.
  // Without an RC code there, this filter falls back to index 1 as well.
  if (rcCode1 < 1) {
    rcCode1 = 0;
    return 1;
  }
  return i;
}

std::int32_t CAutoFilter::LimitSecondIeFilter() {
  const std::int32_t c = ieFilterChoiceB;
  SelectGains();
  if (c == 1 || rcCode1 < 1) {
    rcCode1 = 0;
    return 1;
  }
  return Clamp(c, 1, 8);
}

namespace {

// The RC code and filter index of the coarse i/E filter, from a filter index i (1-8).
std::int32_t CoarseRc(std::int32_t i, std::int32_t sensitivity, std::int32_t* rc) {
  *rc = (i + 7 - sensitivity) / 2;
  // Each RC step spans two indexes, so the halving drops an odd remainder. Index 4 at sensitivity
  // 10 gives 1 / 2 = 0 and ends here.
  if (*rc < 1) {
    *rc = 0;
    return 1;
  }
  *rc = std::min(*rc, 3);
  // Recomputes the index from the code actually used: i = 4 at sensitivity 6 gives code 2 and
  // index 3, and i = 6 at sensitivity 5 gives code 4, cut to 3, and index 4.
  return Clamp(sensitivity + 2 * *rc - 7, 1, 8);
}

}  // namespace

// Works from sensitivity1 directly and doesn't call SelectGains, so range codes and gain stages
// stay as they were.
std::int32_t CAutoFilter::AutoIeFilterCoarse() {
  std::int32_t i = 1;
  if (technique == kTechCv || technique == kTechLsv) {
    // Steps of the square root of 10 up to 1 V/s; a zero, negative or absurdly slow rate stops
    // at the slowest index, which the clamp gives anyway.
    const float root10 = std::sqrt(10.0f);
    float rate = scanRate;
    std::int32_t k = 0;
    while (rate < 0.9999f && k < 5) rate *= root10, ++k;
    // A rate of 0.1 takes two steps to reach 1, giving index 5; rates of 1 and above give 3. The
    // loop's limit of 0.9999 absorbs the rounding of the repeated products.
    i = k + 3;
  }
  return CoarseRc(Clamp(i, 1, 8), sensitivity1, &rcCode1);
}

std::int32_t CAutoFilter::LimitIeFilterCoarse() {
  return CoarseRc(Clamp(ieFilterChoice1, 1, 8), sensitivity1, &rcCode1);
}

std::int32_t CAutoFilter::AutoSignalFilterFourStep() const {
  // Like RateIndex but three indexes lower, to suit a filter with four steps: a rate of 0.01 gives
  // 20, rounded up to 2 decades, so index 3.
  const std::int32_t rate = 5 - I(L(2000 * scanRate) + 0.999f);
  std::int32_t v = 1;
  switch (technique) {
    case kTechCv: case kTechLsv: v = rate; break;
    case kTechCc: v = TimeIndex(pulseWidth / 0.01f); break;
    case kTechDpv: case kTechNpv: case kTechDnpv: v = TimeIndex(2 * pulseWidth / 3 / 3e-4f); break;
    // The divisor is 1000 times that of AutoSignalFilter, which also lowers the index by three: 25
    // Hz gives 1 here and 4 there.
    case kTechSwv: v = TimeIndex(0.25f / frequency / 3e-4f); break;
    case kTechIt: case kTechStep: v = TimeIndex(sampleInterval / 1e-4f); break;
    case kTechBe: v = autoSens ? 1 : TimeIndex(sampleInterval / 1e-4f); break;
    case kTechDpa: case kTechTpa: v = TimeIndex(2 * PickStep(stepTimes, 1, 2) / 3 / 3e-4f); break;
    case kTechDdpa: v = TimeIndex(2 * SmallestOf2356(stepTimes) / 3 / 2e-4f); break;
    case kTechSecm: case kTechPsc: v = TimeIndex(secmTime / 1e-4f); break;
    case kTechPac: v = pacOption ? 2 : 4; break;
    case kTechSsf: v = std::min(rate, TimeIndex(stepTime / 1e-4f)); break;
    case kTechSstep: v = TimeIndex(pulseWidth / 3e-4f); break;
    default: v = 1; break;  // 4, 16 and the others
  }
  return Clamp(v, 1, 4);
}
