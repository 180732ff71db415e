// Cyclic and linear sweep voltammetry: the reference loop of the acquisition,
// and the set-up pieces that the two-channel sweep loops share with it.
#include <algorithm>
#include <cmath>

#include "acquisition/sweep_internal.h"
#include "base/techname.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {
namespace sweep {
namespace {

std::int32_t LadderA(float v) {
  if (v <= 0.78125) return 6;
  if (v <= 1.5625) return 5;
  if (v <= 3.125) return 4;
  if (v <= 6.25) return 3;
  if (v <= 12.5) return 2;
  if (v <= 25.1) return 1;
  return 0;
}

void LadderB(RunRegisters& r, float v) {
  const struct { double v; int count, shift; } rungs[] = {{0.00051, 0, 16}, {0.0011, 32768, 15}, {0.0021, 16384, 14},
                                                          {0.0051, 8192, 13}, {0.011, 4096, 12}, {0.021, 2048, 11},
                                                          {0.051, 1024, 10}};
  for (const auto& g : rungs)
    if (v <= g.v) {
      r.m_avgCount = g.count, r.m_avgShift = g.shift;
      return;
    }
  r.m_avgCount = 512, r.m_avgShift = 9;
}

// The fast-sweep ladder: each set rate up to its bound snaps to a rate that a
// step of a whole number of DAC counts at 4 or 5 MHz (or 2.5 MHz) gives.
struct Rung {
  double upTo;
  float rate;
  int multiple[2];     // DAC counts per step at 0.2 / 0.1 mV per count
  float smallest;      // smallest interval (V)
  double frequency[2]; // steps per second at 0.2 / 0.1 mV per count
};
constexpr Rung kFastLadder[] = {
    {999.99, 800, {1, 2}, 0.001f, {4e6, 4e6}},       {1599.99, 1000, {1, 2}, 0.001f, {5e6, 5e6}},
    {1999.99, 1600, {2, 4}, 0.002f, {4e6, 4e6}},     {2499.99, 2000, {2, 4}, 0.002f, {5e6, 5e6}},
    {3199.99, 2500, {5, 5}, 0.004f, {2.5e6, 5e6}},   {3999.99, 3200, {4, 8}, 0.004f, {4e6, 4e6}},
    {4999.99, 4000, {4, 8}, 0.004f, {5e6, 5e6}},     {6399.99, 5000, {5, 10}, 0.005f, {5e6, 5e6}},
    {7999.99, 6400, {8, 16}, 0.008f, {4e6, 4e6}},    {9999.99, 8000, {10, 20}, 0.008f, {4e6, 4e6}},
    {15999.99, 10000, {10, 20}, 0.01f, {5e6, 5e6}},  {19999.99, 16000, {20, 40}, 0.02f, {4e6, 4e6}},
    {1e30, 20000, {20, 40}, 0.02f, {5e6, 5e6}},
};

}  // namespace

float SamplesIn(double seconds, const RunRegisters& r) { return static_cast<float>(seconds / r.m_baseSamplePeriod); }

void Spans(const CRun& r, float* first, float* span) {
  *span = r.m_highE - r.m_lowE;
  *first = static_cast<std::int32_t>(r.m_initPolarity) == 0 ? r.m_initE - r.m_lowE : r.m_highE - r.m_initE;
  if (*first < 0) *first = 0;
}

float SegmentsSet(const RunRegisters& r) { return std::max(1.0f, std::floor(r.m_segments + 0.001f)); }

void FitInterval(CRun& r, float travel, long long limit) {
  const long long thousands = std::max<long long>(1, limit / 1000);
  float c = r.m_si;
  // The smallest whole-millivolt interval above travel / limit.
  if (!(r.m_si > 0) || travel / r.m_si > limit)
    c = static_cast<float>(static_cast<long long>(travel / thousands) / 1000.0 + 0.001);
  c = std::min(c, 0.02f);
  if (c > r.m_si) r.m_si = c;
  if (!(r.m_si > 0)) r.m_si = 0.001f;
}

void PlanFastSweep(CRun& r, float first, float span) {
  const bool fine = r.m_voltsPerCount < 0.000101f;
  const float v = r.m_scanRate;
  const Rung* g = kFastLadder;
  while (v > g->upTo) ++g;
  r.m_scanRate = g->rate;
  std::int32_t multiple = g->multiple[fine ? 1 : 0];
  double frequency = g->frequency[fine ? 1 : 0];
  float smallest = g->smallest;
  float step = 0;
  // Coarser steps until the instrument's step counts fit its 16 bits.
  for (int pass = 0; pass < 32; ++pass) {
    if (r.m_si >= smallest + 1e-5) {
      const std::int32_t k = static_cast<std::int32_t>(r.m_si / smallest + 0.001);
      frequency /= k;
      r.m_si = k * smallest;
      smallest = r.m_si;
      multiple *= k;
    } else {
      r.m_si = smallest;
    }
    step = multiple * r.m_voltsPerCount;
    r.m_wStartC = static_cast<std::int32_t>(r.m_si / step + 0.001);
    r.m_wStartA = static_cast<std::int32_t>(first / step + 0.001);
    r.m_wStartB = static_cast<std::int32_t>(span / step + 0.001);
    if (static_cast<long long>(r.m_wStartA) + 2LL * r.m_wStartB + 100 <= 65535) break;
    multiple *= 2, smallest *= 2, frequency /= 2;
  }
  r.m_wCmd14 = multiple;
  // The vertices on whole steps from Init E.
  if (static_cast<std::int32_t>(r.m_initPolarity) == 0) {
    r.m_lowE = r.m_initE - r.m_wStartA * step;
    r.m_highE = r.m_lowE + r.m_wStartB * step;
  } else {
    r.m_highE = r.m_initE + r.m_wStartA * step;
    r.m_lowE = r.m_highE - r.m_wStartB * step;
  }
  SetSampleTimer(r, static_cast<float>(1.0 / frequency));
  r.m_wStartTail[0] = 0;
}

bool SendFastSweep(CRun& r) {
  r.SendCommand(wire::kSweepSetup);
  if (r.m_linkOk != 1) return false;
  r.m_port.ReadByte();  // the instrument's answer; its meaning is not used
  if (r.ReplyFailed()) return false;
  return true;
}

void FitSegments(CRun& r, long long limit, float first, float span) {
  const float si = r.m_si;
  const float fit = std::floor((limit - first / si) / (span / si) + 1);
  r.m_segments = std::max(1.0f, std::min(fit, SegmentsSet(r)));
}

long long PointsOf(const CRun& r, float first, float span) {
  const float si = r.m_si;
  long long points = static_cast<long long>((r.m_segments - 1) * span / si + first / si + 0.001);
  if (r.m_finalEEnabled) {
    const bool odd = static_cast<long long>(r.m_segments) % 2 != 0;
    const bool negative = static_cast<std::int32_t>(r.m_initPolarity) == 0;
    const float cut = (odd == negative) ? r.m_finalE - r.m_lowE : r.m_highE - r.m_finalE;
    if (cut > 0) points -= static_cast<long long>(cut / si + 0.001);
  }
  return std::max(0LL, points);
}

Plan PlanSweep(CRun& r) {
  Plan p;
  const float v = r.m_scanRate;
  const bool fine = r.m_voltsPerCount < 0.000101f;
  r.m_wStartTail[6] = 0;
  r.m_scanDirection = static_cast<std::int32_t>(r.m_initPolarity);
  r.m_sampleInterval = static_cast<float>(static_cast<long long>(r.m_sampleInterval / 0.001 + 0.49) * 0.001);
  r.m_si = r.m_sampleInterval;
  Spans(r, &p.first, &p.span);
  if (!(v > 0) || !(p.span > 0)) return p;
  const float travel = (SegmentsSet(r) - 1) * p.span + p.first;
  // v / 0 is above any rate: an interval that rounded to 0 takes the fast limit.
  long long limit = (!(r.m_si > 0) || v / r.m_si > r.m_pointsPerSecond) ? r.m_pointLimit : r.m_maxPoints;
  limit = std::min<long long>(limit, r.m_maxPoints);  // never more points than the arrays hold
  p.limit = limit;
  FitInterval(r, travel, limit);
  std::int32_t mode;
  if (v > 500) {
    mode = sweepmode::kFast;
    PlanFastSweep(r, p.first, p.span);
    p.span = r.m_highE - r.m_lowE;
    p.fast = true;
  } else {
    SlowSweepWords(r, p.first, p.span);
    if (v > r.m_maxScanRateLimit && v < 25.0 && v / r.m_si < r.m_pointsPerSecond) {
      mode = sweepmode::kAveraged;
      r.m_si = static_cast<float>(static_cast<long long>(r.m_si / 0.001 + 0.001) / 1000.0);
      r.m_avgCount = static_cast<std::int32_t>(r.m_si / 0.001 + 0.001);
      r.m_avgShift = LadderA(v);
    } else if (v > r.m_maxScanRateLimit) {
      mode = sweepmode::kKept;
      const float real = static_cast<float>(1e8 / (65536 - r.m_wTimerReload) * r.m_voltsPerCount);
      if (r.m_wTimerMode == 0 && std::fabs(real - v) / v > 0.005f) r.m_scanRate = real;
      r.m_avgShift = LadderA(v);
      if (v <= 25.1) {
        r.m_avgCount = static_cast<std::int32_t>(r.m_si / 0.001 + 0.001);
      } else {
        r.m_wStartA = static_cast<std::int32_t>(p.first / r.m_voltsPerCount + 0.001);
        r.m_wStartB = static_cast<std::int32_t>(p.span / r.m_voltsPerCount + 0.001);
        r.m_wStartC = static_cast<std::int32_t>(r.m_si / (fine ? 0.0001 : 0.0002) + 0.001);
      }
    } else if (v > 0.2001 && v < r.m_maxScanRateLimit) {
      mode = sweepmode::kWords;
      r.m_avgShift = std::max(3, LadderA(v));
    } else if (r.m_autoSens) {
      mode = sweepmode::kRanged;
      LadderB(r, v);
    } else {
      float s = SamplesIn(0.001 / v, r);
      mode = s >= 65536 ? sweepmode::kSums5 : sweepmode::kSums4;
      s = std::min(s, 16711425.0f);
      SplitCount(r, s / 10, &p.divisor);
      p.divisor *= fine ? 10 : 5;
    }
  }
  r.m_wDataMode = mode;
  p.afterScan = mode == sweepmode::kFast || mode == sweepmode::kKept;
  FitSegments(r, limit, p.first, p.span);
  p.points = std::clamp<long long>(PointsOf(r, p.first, p.span), 0, r.m_maxPoints);
  r.m_wPointsTotal = static_cast<std::int32_t>(p.points);
  p.readings = std::max(1, static_cast<int>(r.m_si / 0.001 + 0.001));
  if (mode == sweepmode::kRanged) r.m_yRange = 1e-10f;
  p.valid = true;
  return p;
}

void SlowSweepWords(CRun& r, float first, float span) {
  SetSampleTimer(r, r.m_voltsPerCount / r.m_scanRate);
  r.m_wStartA = static_cast<std::int32_t>(first / 0.001 + 0.001);
  r.m_wStartB = static_cast<std::int32_t>(span / 0.001 + 0.001);
  r.m_wStartC = r.m_voltsPerCount < 0.000101f ? 10 : 5;
}

bool StartScan(CRun& r, RunRecorder& rec, platform::DrawContext* dc, bool afterScan) {
  r.SendCommand(wire::kStartSweep);
  if (r.m_linkOk != 1) return false;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_runControl.reverseScanAllowed = 1;
  if (afterScan) rec.StatusLine("Wait for post-run data transfer ...");
  MarkStart(r);
  r.m_scanReversed = 0;
  r.m_iNN = 0;
  r.m_charge = 0;
  r.m_overflow = r.m_overflow2 = 0;
  return true;
}

bool PreRunSteps(CRun& r, platform::DrawContext* dc) {
  Drops(r);
  const bool precondition = r.m_preconditionOn && (r.m_preconditionTime[0] > 0 || r.m_preconditionTime[1] > 0 ||
                                                   r.m_preconditionTime[2] > 0);
  if (precondition || (r.m_depositionOn && r.m_depTime > 0)) {
    r.CellOn();
    if (r.Precondition(dc) == 1 || r.Deposit(dc) == 1) return false;
    r.CellOff();
  }
  r.CellOn();
  return r.QuietTime(dc) != 1 && r.m_linkOk == 1;
}

float FirstPotential(const CRun& r, bool wholeInterval) {
  float e = r.m_initE;
  const float si = r.m_si;
  if (si > 0.001001) {
    const float d = wholeInterval ? si : static_cast<float>(static_cast<long long>(si * 1000 / 2) / 1000.0);
    e += r.m_scanDirection == 0 ? -d : d;
  }
  return e;
}

void NextPotential(CRun& r, float* e, int* segment) {
  if (r.m_scanDirection == 0) {
    *e -= r.m_si;
    if (*e < r.m_lowE - 1e-6f) *e = 2 * r.m_lowE - *e, r.m_scanDirection = 1, ++*segment;
  } else {
    *e += r.m_si;
    if (*e > r.m_highE + 1e-6f) *e = 2 * r.m_highE - *e, r.m_scanDirection = 0, ++*segment;
  }
}

Silence::Silence(CRun& r, bool afterScan, double scanSeconds, double pointSeconds)
    // The first point of a post-run transfer comes after the whole scan.
    : silence_(r, afterScan ? scanSeconds * 1.5 : pointSeconds), pointSeconds_(pointSeconds) {}

SweepPoll::Result SweepPoll::Poll(CRun& r, platform::DrawContext* dc, long long k, long long points, float* e) {
  if (r.CheckStop(dc)) {
    KeepSegmentsReached(r);
    return kStopped;
  }
  if (r.m_runControl.reverseScanRequested) {
    // The readings measured before the turn are those read and those waiting at the port as the
    // byte leaves, counted then: what comes after it may be the first reading of the turned scan
    // (a count taken late, on a loaded machine, placed the turn a point after the instrument's).
    // A point begun counts whole, and the first point always precedes a turn.
    int waiting = 0;
    r.m_port.WriteByteCounted(wire::kReverseByte, &waiting);
    r.m_runControl.reverseScanRequested = 0;
    r.m_scanReversed = 1;
    r.MarkTmpScanReversed();
    const long long first = std::max(1LL, k + (waiting + bytesPerPoint - 1) / bytesPerPoint);
    if (first <= last_.point) {
      // The turn falls before the point whose potential is already set: set again.
      *e = last_.e, r.m_scanDirection = last_.direction, segment = last_.segment;
      turns_.insert(turns_.begin(), last_.turns + 1, first);
      Step(r, e, last_.point);
    } else {
      turns_.push_back(first);
    }
  }
  if (segment >= static_cast<int>(r.m_segments) || k >= points) {
    SendStopBytes(r);
    return kEnd;
  }
  return kGo;
}

void SweepPoll::Step(CRun& r, float* e, long long point) {
  last_ = {*e, r.m_scanDirection, segment, point, 0};
  for (; !turns_.empty() && turns_.front() <= point; turns_.erase(turns_.begin())) {
    Turn(r);
    ++last_.turns;
  }
  NextPotential(r, e, &segment);
}

void SweepPoll::Turn(CRun& r) {
  ++segment;
  r.m_scanDirection = 1 - r.m_scanDirection;
  platform::Beep(platform::BeepKind::Default);
}

void SweepPoll::KeepSegmentsReached(CRun& r) const {
  if (!r.Ended() || !r.m_runControl.stopRequested) return;  // not ended by a stop
  if (r.m_segments > segment) r.m_segments = static_cast<float>(segment + 1);
}

}  // namespace sweep

void RunSweep(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  sweep::Plan p = sweep::PlanSweep(r);
  if (!r.NeedsMet({{r.m_scanRate > 0, kRunErrorNoScanRate}, {p.valid, kRunErrorHighLowApart}})) return;
  // An interval as wide as the window samples nothing: say which setting leaves the run without data.
  if (!r.NeedsMet({{p.points > 0 || r.m_si < p.span, kRunErrorIntervalOverWindow}, {p.points > 0, kRunErrorNoPoints}}))
    return;
  if (p.fast && !sweep::SendFastSweep(r)) return;
  const std::int32_t mode = r.m_wDataMode;
  // With the swap option the working electrode is measured on channel 2's hardware.
  if (r.m_swapElectrodes) {
    r.SetE2(0);
    r.SetSwitch86(1);
    r.SetSwitch87(0);
    r.SetSensitivity2(r.m_wSens2);
    r.m_sensScale = r.m_sensitivity;
    r.m_wStartTail[7] = 1;
  } else {
    r.m_wStartTail[7] = 0;
  }
  rec.Frame(std::min(r.m_lowE, r.m_initE), std::max(r.m_highE, r.m_initE));
  if (!sweep::PreRunSteps(r, dc)) return;
  Rotation(r);
  if (r.m_autoSens) r.SetFilters(r.m_ieFilter, 4, 5);
  // Start.
  const float si = r.m_si;
  const double travel = (r.m_segments - 1) * p.span + p.first;
  if (!sweep::StartScan(r, rec, dc, p.afterScan)) return;
  sweep::Silence silence(r, p.afterScan, travel / r.m_scanRate, si / r.m_scanRate);
  sweep::SweepPoll control;
  float E = sweep::FirstPotential(r, p.afterScan);
  const int bytes = mode == sweepmode::kSums4 ? 4 : mode == sweepmode::kSums5 ? 5 : 2;
  // The auto-sensitivity mode sends a range byte before each reading.
  const bool ranged = mode == sweepmode::kRanged;
  const bool grouped = mode == sweepmode::kWords || mode == sweepmode::kSums4 || mode == sweepmode::kSums5 || ranged;
  r.BeginReadingStream(ranged ? 3 : bytes, grouped ? p.readings : 1, 1, !ranged);
  control.bytesPerPoint = (ranged ? 3 : bytes) * (grouped ? p.readings : 1);
  std::string line;  // the status line, its room kept from point to point
  line.reserve(160);
  for (long long k = 0;; ++k) {
    if (!p.afterScan) {
      if (control.Poll(r, dc, k, p.points, &E) != sweep::SweepPoll::kGo) break;
    } else if (k >= p.points) {
      break;  // the instrument ended the scan by itself
    }
    // One point.
    float raw = 0;
    if (mode == sweepmode::kWords || mode == sweepmode::kSums4 || mode == sweepmode::kSums5) {
      double sum = 0;
      for (int j = 0; j < p.readings; ++j) {
        sum += ReadRaw(r, dc, bytes);
        if (r.Ended()) break;
      }
      raw = r.MeanReading(sum, p.readings * (mode == sweepmode::kWords ? 1.0 : static_cast<double>(p.divisor)));
    } else if (ranged) {
      for (int j = 0; j < p.readings; ++j) {
        const std::int32_t range = r.ReadValueWait1(dc);
        if (r.Ended()) break;
        raw = r.ReadValueWait2(dc);
        if (r.Ended()) break;
        r.m_wSens = range;
      }
    } else {
      raw = r.ReadValueWait2(dc);
    }
    if (r.Ended()) break;
    if (k == 0) silence.FirstPointCame();
    if (ranged) {
      r.m_sensScale = r.SensitivityScale(r.m_wSens);
      if (r.m_accessory == wire::kAccessoryBooster) r.m_sensScale /= 10;
    }
    r.m_x[k] = E;
    const float volts = Volts1(r, raw);
    CheckOverflow(r, rec, volts);
    float i = Current(r, volts, r.m_sensScale);
    r.m_y[k] = i;
    r.m_charge += i * si / r.m_scanRate;
    rec.Values(E, i);
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (rec.Shown()) {
      rec.GrowY(i);
      line.clear();
      if (r.m_technique == kTechCv) platform::AppendFormat(line, "Seg = %ld  ", static_cast<long>(control.segment + 1));
      else if (r.m_ocpAsInitE) platform::AppendFormat(line, "Eoc = %+.4fV  ", r.m_ocpE);
      platform::AppendFormat(line, "E = %+.4fV  i = %+.3eA  Q = %+.3eC  ", E, i, r.m_charge);
      if (ranged) platform::AppendFormat(line, "AutoSens=%.1e  ", r.m_sensScale);
      rec.StatusLine(line);
      rec.Plot(E, i);
    }
    control.Step(r, &E, k + 1);
    if (r.CheckAbortLevel(i)) break;
    rec.EndPoint();
  }
  // A stop seen inside a reading ends the run as one seen by the poll.
  control.KeepSegmentsReached(r);
}

}  // namespace acq
