// Cyclic and linear sweep voltammetry with a second channel: the current of a
// second working electrode or the auxiliary voltage beside the working
// electrode's current (RunSweepDual), and the sweep driven on the second
// electrode's DAC with the channels exchanged (RunSweepSwap).
#include <algorithm>
#include <cmath>
#include <utility>

#include "acquisition/sweep_internal.h"
#include "base/techname.h"
#include "instrument/wire.h"
#include "platform/text.h"

namespace acq {
namespace sweep {
namespace {

// Data modes of the two loops, by the one-channel mode they stand for.
using namespace sweepmode;

// avgShift of the two-channel after-scan mode by the doubled rate.
std::int32_t DoubledRateShift(float r2) {
  const struct { double upTo; std::int32_t shift; } rungs[] = {{0.6251, 6}, {1.251, 5}, {2.51, 4},
                                                               {5.01, 3},   {10.01, 2}, {20.01, 1}};
  for (const auto& g : rungs)
    if (r2 <= g.upTo) return g.shift;
  return 0;
}

// Both channels share the one first-overflow beep of the run.
void CheckOverflows(CRun& r, RunRecorder& rec, float volts1, float volts2) {
  CheckOverflow(r, rec, volts1);
  r.m_overflow2 = r.m_overflow;
  CheckOverflow2(r, rec, volts2);
  r.m_overflow = r.m_overflow2;
}

// The status line into s (cleared; its room is kept from point to point).
void StatusLine(const CRun& r, int segment, float e, float i1, float second, bool voltage, bool autoSens,
                std::string& s) {
  s.clear();
  if (r.m_technique == kTechCv) platform::AppendFormat(s, "Seg = %ld  ", static_cast<long>(segment + 1));
  else if (r.m_ocpAsInitE) platform::AppendFormat(s, "Eoc = %+.4fV  ", r.m_ocpE);
  platform::AppendFormat(s, "E = %+.4fV  i1 = %+.3eA  Q1 = %+.3eC  ", e, i1, r.m_charge);
  if (!voltage && !autoSens) {
    platform::AppendFormat(s, "i2 = %+.3eA   ", second);
  } else if (!voltage) {
    platform::AppendFormat(s, "i2 = %+.3eA  AutoSens=%.1e  AutoSens2=%.1e    ", second, r.m_sensScale, r.m_sensScale2);
  } else if (!autoSens) {
    platform::AppendFormat(s, "V = %+.4fV   ", second);
  } else {
    platform::AppendFormat(s, "AutoSens=%.1e  V = %+.4fV", r.m_sensScale, second);
    s.append(r.m_technique == kTechCv ? 6 : r.m_ocpAsInitE ? 7 : 5, ' ');
  }
}

// One reading pair (channel 1 a, channel 2 b) in the loop's data mode; n readings
// of the per-millivolt modes are averaged (the ranged mode keeps the last one).
bool ReadPair(CRun& r, platform::DrawContext* dc, int form, int n, float divisor, float* a, float* b) {
  double sa = 0, sb = 0;
  float ra = 0, rb = 0;
  for (int j = 0; j < n; ++j) {
    if (form == kRanged) {
      const std::int32_t range1 = r.ReadValueWait1(dc);
      if (r.Ended()) return false;
      ra = r.MeanReading(r.ReadValueWait4(dc), divisor);
      if (r.Ended()) return false;
      const std::int32_t range2 = r.ReadValueWait1(dc);
      if (r.Ended()) return false;
      rb = r.MeanReading(r.ReadValueWait4(dc), divisor);
      if (r.Ended()) return false;
      r.m_wSens = range1, r.m_wSens2 = range2;
      continue;
    }
    const int bytes = form == kSums4 ? 4 : form == kSums5 ? 5 : 2;
    sa += ReadRaw(r, dc, bytes);
    if (r.Ended()) return false;
    sb += ReadRaw(r, dc, bytes);
    if (r.Ended()) return false;
  }
  if (form != kRanged) {
    const double count = (form == kSums4 || form == kSums5) ? static_cast<double>(n) * divisor : n;
    ra = r.MeanReading(sa, count), rb = r.MeanReading(sb, count);
    if (r.Ended()) return false;
  }
  *a = ra, *b = rb;
  return true;
}

// The loop of both two-channel sweeps after their set-up.
void RunTwoChannels(CRun& r, platform::DrawContext* dc, const Plan& p, bool swap) {
  RunRecorder rec(r, dc);
  const int form = r.m_wDataMode - (swap ? kSwapBase : kDualBase);
  const bool voltage = !swap && r.m_auxRecord;
  const bool autoSens = form == kRanged;
  // The dual loop exchanges the channels only with a scan option of electrode 2
  // (without one the swap loop runs).
  const bool exchange = swap || (r.m_swapElectrodes && (r.m_e2Scan || r.m_e2DiffScan));
  const std::int32_t half = r.m_maxPoints / 2;
  // Live plot: channel 1 on the left, channel 2 on the right.
  if (autoSens) r.m_yRange = r.m_yRange2 = 1e-10f;
  float x0 = r.m_lowE, x1 = r.m_highE;
  if (!swap) x0 = std::min(r.m_lowE, r.m_initE), x1 = std::max(r.m_highE, r.m_initE);
  rec.DualFrame(x0, x1, voltage);
  if (!PreRunSteps(r, dc)) return;
  Rotation(r);
  if (swap) {
    // One millivolt step of the E2 DAC per timer period.
    SetSampleTimer(r, static_cast<float>(0.001 / r.m_scanRate));
    r.SetIncrementWordsScaled(-0.001f);
    r.m_wPointsTotal = static_cast<std::int32_t>(p.points + 1);
  } else if (r.m_autoSens) {
    r.SetFilters(r.m_ieFilter, 4, 5);
    r.SetSecondStageFilters(0, 5);
  }
  const bool started = StartScan(r, rec, dc, p.afterScan);
  if (swap) r.m_wPointsTotal = static_cast<std::int32_t>(p.points);
  if (!started) return;
  const float si = r.m_si;
  const double travel = (r.m_segments - 1) * p.span + p.first;
  Silence silence(r, p.afterScan, travel / r.m_scanRate, si / r.m_scanRate);
  SweepPoll control;
  // Pairs of readings of one width (a range byte before each in the ranged form).
  const int perPoint = 2 * (p.afterScan || swap ? 1 : p.readings);
  const int width = form == kRanged ? 5 : form == kSums4 ? 4 : form == kSums5 ? 5 : 2;
  r.BeginReadingStream(width, perPoint, 2, form != kRanged);
  control.bytesPerPoint = width * perPoint;
  float E = FirstPotential(r, form == kFast || form == kKept || form == kRanged);
  std::string line;
  line.reserve(160);
  for (long long k = 0;; ++k) {
    // The swap loop stores the potential after the step.
    if (swap) control.Step(r, &E, k);
    if (!p.afterScan) {
      if (control.Poll(r, dc, k, p.points, &E) != SweepPoll::kGo) break;
    } else if (k >= p.points) {
      break;  // the instrument ended the transfer by itself
    }
    float a = 0, b = 0;
    if (!ReadPair(r, dc, form, p.afterScan || swap ? 1 : p.readings, p.divisor, &a, &b)) break;
    if (k == 0) silence.FirstPointCame();
    if (exchange) std::swap(a, b);
    if (autoSens) {
      r.m_sensScale = r.SensitivityScale(r.m_wSens);
      if (r.m_accessory == wire::kAccessoryBooster) r.m_sensScale /= 10;
      r.m_sensScale2 = r.SensitivityScale(r.m_wSens2 + 1);
    }
    r.m_x[k] = E;
    const float volts1 = Volts1(r, a), volts2 = Volts2(r, b);
    CheckOverflows(r, rec, volts1, volts2);
    float i1 = Current(r, volts1, r.m_sensScale);
    float second = Channel2Value(r, volts2, voltage);
    r.m_y[k] = i1;
    r.m_y[half + k] = second;
    r.m_charge += i1 * si / r.m_scanRate;
    rec.Values(E, i1, second);
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (rec.Shown()) {
      rec.TextArea();
      StatusLine(r, control.segment, E, i1, second, voltage, autoSens && !swap, line);
      rec.StatusLine(line);
      PlotDual(rec, E, i1, second);
    }
    if (!swap) control.Step(r, &E, k + 1);
    if (r.CheckAbortLevel(i1) || r.CheckAbortLevel(second)) break;
    rec.EndPoint();
  }
  control.KeepSegmentsReached(r);  // also after a stop seen inside a reading
  // Channel 2 follows channel 1 in the arrays handed back, also after a stop.
  FollowWithChannel2(r, r.m_iNN);
}

}  // namespace

Plan PlanSweepDual(CRun& r) {
  Plan p;
  const float v = r.m_scanRate;
  const float r2 = 2 * v;  // two readings per point: the rate tests count both
  const bool fine = r.m_voltsPerCount < 0.000101f;
  r.m_wStartTail[6] = r.m_auxRecord ? 2 : 1;
  r.m_scanDirection = static_cast<std::int32_t>(r.m_initPolarity);
  // Fast scans at 0.2 mV per count: at least 2 mV per point.
  if (!fine && v > 25.0 && r.m_sampleInterval < 0.002) r.m_sampleInterval = 0.002f;
  r.m_sampleInterval = static_cast<float>(static_cast<long long>(r.m_sampleInterval / 0.001 + 0.49) * 0.001);
  r.m_si = r.m_sampleInterval;
  Spans(r, &p.first, &p.span);
  if (!(v > 0) || !(p.span > 0)) return p;
  const float travel = (SegmentsSet(r) - 1) * p.span + p.first;
  long long limit = r2 > r.m_maxScanRateLimit ? r.m_pointLimit / 2 : r.m_maxPoints / 2;
  limit = std::min<long long>(limit, r.m_maxPoints / 2);  // channel 2 lives in the second half
  p.limit = limit;
  FitInterval(r, travel, limit);
  std::int32_t form;
  if (v > 500) {
    form = kFast;
    PlanFastSweep(r, p.first, p.span);
    p.span = r.m_highE - r.m_lowE;
    p.fast = true;
  } else {
    SlowSweepWords(r, p.first, p.span);
    if (r2 > r.m_maxScanRateLimit) {
      form = kKept;
      const float real = static_cast<float>(1e8 / (65536 - r.m_wTimerReload) * r.m_voltsPerCount);
      if (r.m_wTimerMode == 0 && std::fabs(real - v) / v > 0.005f) r.m_scanRate = real;
      r.m_avgShift = DoubledRateShift(r2);
      if (r2 <= 20.01) {
        r.m_avgCount = static_cast<std::int32_t>(r.m_si / 0.001 + 0.001);
      } else {
        r.m_wStartA = static_cast<std::int32_t>(p.first / r.m_voltsPerCount + 0.001);
        r.m_wStartB = static_cast<std::int32_t>(p.span / r.m_voltsPerCount + 0.001);
        // Counted in DAC steps, a point per interval (as the one-channel loop does);
        // 10 or 5 steps would give a point per millivolt under labels of the interval.
        r.m_wStartC = static_cast<std::int32_t>(r.m_si / r.m_voltsPerCount + 0.001);
      }
    } else if (r2 > 0.2001 && r2 < r.m_maxScanRateLimit) {
      form = kWords;
      r.m_avgShift = 6;
    } else {
      // Samples of half a millivolt step: the other half carries channel 2.
      float s = SamplesIn(0.001 / v / 2, r);
      const int per = fine ? 8 : 4;
      if (r.m_autoSens) {
        form = kRanged;
        s = std::min(s, 65536.0f);
        r.m_avgShift = 0;
        r.m_avgCount = static_cast<std::int32_t>(s / 10);
        p.divisor = static_cast<float>(r.m_avgCount) * per;
      } else {
        form = s >= 65536 ? kSums5 : kSums4;
        s = std::min(s, 16711425.0f);
        SplitCount(r, s / 10, &p.divisor);
        p.divisor *= per;
      }
      if (!(p.divisor > 0)) p.divisor = 1;
    }
  }
  r.m_wDataMode = kDualBase + form;
  p.afterScan = form == kFast || form == kKept;
  FitSegments(r, limit, p.first, p.span);
  p.points = std::clamp<long long>(PointsOf(r, p.first, p.span), 0, r.m_maxPoints / 2);
  // Two words per point in the fast sweep's count.
  r.m_wPointsTotal = static_cast<std::int32_t>(form == kFast ? 2 * p.points : p.points);
  p.readings = std::max(1, static_cast<int>(r.m_si / 0.001 + 0.001));
  p.valid = true;
  return p;
}

Plan PlanSweepSwap(CRun& r) {
  Plan p;
  const float v = r.m_scanRate;
  const float r2 = 2 * v;
  r.m_wStartTail[6] = 1;
  r.m_secondChannel = 1;
  r.m_scanDirection = static_cast<std::int32_t>(r.m_initPolarity);
  // The interval as set (not rounded), at least 1 mV.
  r.m_si = std::max(r.m_sampleInterval, 0.001f);
  Spans(r, &p.first, &p.span);
  if (!(v > 0) || !(p.span > 0)) return p;
  const float travel = (SegmentsSet(r) - 1) * p.span + p.first;
  long long limit = r2 > 0.5001 ? r.m_pointLimit / 2 : r.m_maxPoints / 2;
  limit = std::min<long long>(limit, r.m_maxPoints / 2);
  p.limit = limit;
  FitInterval(r, travel, limit);
  const float si = r.m_si;
  r.m_wStartTail[1] = static_cast<std::int32_t>(si / 0.001 + 0.001);
  std::int32_t form;
  if (r2 > 10.0001) {
    form = kFast;
  } else if (r2 > r.m_maxScanRateLimit && r2 < 10.0001) {
    form = kKept;
  } else if (r2 > 0.2001 && r2 < r.m_maxScanRateLimit) {
    form = kWords;
    r.m_avgShift = 8;
  } else if (r.m_autoSens) {
    form = kRanged;
    // Half a millivolt step less the time four bytes take on the line.
    float s = SamplesIn((0.001 / v) / 2 - 4 * r.m_minInterval, r);
    s = std::clamp(s, 1.0f, 65536.0f);
    r.m_avgShift = 0;
    r.m_avgCount = static_cast<std::int32_t>(s);
    p.divisor = s;
  } else {
    // A millivolt step less the time the pair's bytes take on the line.
    float s = SamplesIn(0.001 / v - 8 * r.m_minInterval, r);
    form = kSums4;
    if (s >= 65536) {
      form = kSums5;
      s = std::min(SamplesIn(0.001 / v - 10 * r.m_minInterval, r), 16711425.0f);
    }
    s = std::max(s, 1.0f);
    float whole = 1;
    SplitCount(r, s, &whole);
    p.divisor = s;
  }
  r.m_wDataMode = kSwapBase + form;
  p.afterScan = form == kFast || form == kKept;
  FitSegments(r, limit, p.first, p.span);
  // The span made a whole number of intervals, moving the vertex the scan reaches last.
  float q = p.span / si;
  if (q - static_cast<long long>(q + 0.0001) > 0.0005) {
    q = static_cast<float>(static_cast<long long>(q) + 1);
    if (r.m_scanDirection == 0) r.m_lowE = r.m_highE - q * si;
    else r.m_highE = r.m_lowE + q * si;
    Spans(r, &p.first, &p.span);
  }
  r.m_wStartA = static_cast<std::int32_t>(p.first / si + 0.001);
  r.m_wStartB = static_cast<std::int32_t>(p.span / si + 0.001);
  p.points = std::clamp<long long>(PointsOf(r, p.first, p.span), 0, r.m_maxPoints / 2);
  r.m_wPointsTotal = static_cast<std::int32_t>(p.points);
  p.valid = true;
  return p;
}

}  // namespace sweep

void RunSweepDual(CRun& r, platform::DrawContext* dc) {
  sweep::Plan p = sweep::PlanSweepDual(r);
  if (!r.NeedsMet({{r.m_scanRate > 0, kRunErrorNoScanRate}, {p.valid, kRunErrorHighLowApart}})) return;
  r.SetAdcRanges(1, 1);  // both channels on the 10 V range
  if (p.fast && !sweep::SendFastSweep(r)) return;
  if (r.m_swapElectrodes && r.m_e2DiffScan) {
    r.SetPotentials(r.m_eDacStart, r.m_eBiasStart + r.m_diffE);
    r.SetE2(-r.m_diffE);
  }
  sweep::RunTwoChannels(r, dc, p, false);
}

void RunSweepSwap(CRun& r, platform::DrawContext* dc) {
  sweep::Plan p = sweep::PlanSweepSwap(r);
  if (!r.NeedsMet({{r.m_scanRate > 0, kRunErrorNoScanRate}, {p.valid, kRunErrorHighLowApart}})) return;
  // The working electrode held by the bias DAC at the Electrode 2 potential, the
  // sweep on the E2 DAC from Init E.
  r.SetPotentials(0, r.m_e2Potential);
  r.SetE2(r.m_initE);
  sweep::RunTwoChannels(r, dc, p, true);
}

}  // namespace acq
