// Chronoamperometry and chronocoulometry: a sequence of potential steps sampled
// at a fixed interval from the start of the first step to the end of the last.
// Chronoamperometry records one current, or a second channel beside it (a second
// electrode's current or an auxiliary voltage); chronocoulometry integrates the
// current in software on the current ranges, or reads the instrument's charge
// integrator on the charge scales.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "acquisition/acq_internal.h"
#include "base/settings.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "service/test32d.h"

namespace acq {
namespace {

enum class Kind { kAmp, kAmpDual, kCoul };

// Sensitivity indexes 12-15 are the charge scales of chronocoulometry.
bool ChargeScale(const CRun& r) { return r.m_sensIndex >= 12 && r.m_sensIndex <= 15; }

// Sample interval, step width, points per step, steps and point count, then the
// timer words. False when no point would be recorded (nothing is sent then).
bool ChronoTiming(CRun& r, Kind kind) {
  const bool integrator = kind == Kind::kCoul && ChargeScale(r);
  r.m_si = 1e-6f;
  if (r.m_sampleInterval > r.m_si) r.m_si = r.m_sampleInterval;
  const float w = r.m_pulseWidth;
  if (!(w > 0) || !std::isfinite(w) || !(r.m_segments >= 1) || !std::isfinite(r.m_segments)) return false;
  // At least 100 points per step for one or two steps, at least 5 always.
  if (!integrator && r.m_segments <= 2.01 && w / r.m_si < 100) r.m_si = w / 100;
  if (w / r.m_si < 5) r.m_si = w / 5;
  // Point limits. The data stay in the instrument below the streaming interval
  // (for two channels, when two readings do not fit in it); the arrays hold
  // m_maxPoints floats each and no limit reaches past them.
  const bool kept = kind == Kind::kAmpDual ? r.m_minSampleTime > 2 * r.m_si : r.m_minSampleTime > r.m_si;
  if (kind != Kind::kCoul) r.m_maxPoints = std::min(r.m_maxPoints, kept ? r.m_pointLimit : g_maxPoints);
  else if (!kept) r.m_maxPoints = std::min(r.m_maxPoints, g_maxPoints);
  const std::int32_t M = std::max(r.m_maxPoints, 0);
  const float perStep = (kind == Kind::kCoul && kept) ? static_cast<float>(r.m_pointLimit) : 65500.0f;
  const std::int32_t runLimit = kind == Kind::kAmp ? M : M / 2;
  const std::int32_t storeLimit = kind == Kind::kAmpDual ? M / 2 : M;
  if (runLimit < 1) return false;
  if (w / r.m_si > perStep) r.m_si = std::max(r.m_si, RoundUpOneDigit(w / perStep));
  if (w * r.m_segments / r.m_si > runLimit)
    r.m_si = std::max(r.m_si, RoundUpOneDigit(w * r.m_segments / static_cast<float>(runLimit)));
  // Whole timer units.
  double unit = 0;
  if (r.m_si <= 1e-4) unit = 1e-6;
  else if (r.m_si <= 1e-3) unit = 1e-5;
  else if (r.m_si <= 1e-2) unit = 1e-4;
  if (unit > 0) {
    const float g = static_cast<float>(unit);
    const float q = r.m_si / g;
    auto n = static_cast<std::int64_t>(q + 1e-6);
    if (q - static_cast<float>(n) > 0.001) ++n;
    r.m_si = std::max<float>(static_cast<float>(n) * g, 1e-6f);
  }
  r.m_pulseWidth = static_cast<float>(static_cast<std::int64_t>(w / r.m_si + 0.001)) * r.m_si;
  r.m_wStartA = static_cast<std::int32_t>(r.m_pulseWidth / r.m_si + 0.001);
  if (r.m_wStartA < 1) return false;
  if (static_cast<double>(r.m_wStartA) * r.m_segments > storeLimit)
    r.m_segments = static_cast<float>(storeLimit / r.m_wStartA);
  const std::int64_t points = static_cast<std::int64_t>(r.m_segments + 0.001) * r.m_wStartA;
  r.m_wPointsTotal = static_cast<std::int32_t>(std::clamp<std::int64_t>(points, 0, storeLimit));
  SetSampleTimer(r, r.m_si);
  return r.m_wPointsTotal > 0;
}

}  // namespace

float SummedMode(CRun& r, int channels, std::int32_t firstMode, float cap) {
  auto samples = [&](int bytes) {
    return (r.m_si - static_cast<float>(channels * bytes) * r.m_minInterval) / r.m_baseSamplePeriod;
  };
  float n = samples(3);
  if (n <= 255) {
    r.m_wDataMode = firstMode;
    r.m_avgCount = std::max<std::int32_t>(1, static_cast<std::int32_t>(n));
    r.m_avgShift = 0;
    return static_cast<float>(r.m_avgCount);
  }
  n = samples(4);
  r.m_wDataMode = firstMode + 1;
  if (n > 65536) r.m_wDataMode = firstMode + 2, n = std::min(samples(5), cap);
  float divisor = 1;
  SplitCount(r, n, &divisor);
  return divisor;
}

namespace {

// Data mode and averaging of the one-channel loops; the samples per summed reading.
float OneChannelMode(CRun& r) {
  if (r.m_si < 8e-6) {
    r.m_wDataMode = timemode::kKept;
  } else if (r.m_si < r.m_minSampleTime) {
    r.m_wDataMode = timemode::kKeptAveraged;
    SetAveragingCount(r, static_cast<float>(r.m_si - 4e-6));
  } else {
    return SummedMode(r, 1, timemode::kSums3, 16777216.0f);
  }
  return 1;
}

// Data mode and averaging with two readings per point (channel 1 first).
float DualMode(CRun& r) {
  if (r.m_si < 1e-5) {
    r.m_wDataMode = timemode::kTwoChannels + timemode::kKept;
  } else if (r.m_minSampleTime > r.m_si / 2) {
    r.m_wDataMode = timemode::kTwoChannels + timemode::kKeptAveraged;
    SetAveragingCount(r, static_cast<float>(r.m_si - 2e-6));
  } else {
    return SummedMode(r, 2, timemode::kTwoChannels + timemode::kSums3, 16776960.0f);
  }
  return 1;
}

bool Summed(std::int32_t mode) {
  using namespace timemode;
  return (mode >= kSums3 && mode <= kSums5) || (mode >= kTwoChannels + kSums3 && mode <= kTwoChannels + kSums5);
}

// Drops, preconditioning, the cell, quiet time and rotation. On the charge scales
// the current path is set to range 4 before the cell goes on. False when a step
// was stopped or the link failed.
bool BeforeStart(CRun& r, platform::DrawContext* dc, bool integrator) {
  Drops(r);
  const float* pre = r.m_preconditionTime;
  if (r.m_preconditionOn && (pre[0] > 0 || pre[1] > 0 || pre[2] > 0)) {
    r.CellOn();
    if (r.Precondition(dc) == 1) return false;
    r.CellOff();
  }
  if (integrator) {
    r.m_wSens = 4;
    r.m_sensScale = 1e-4f;
    r.SetMeasureConfig(4, 0, 0, 0);
  }
  r.CellOn();
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1 || r.m_abortState) return false;
  Rotation(r);
  return true;
}

// The integrator on a charge scale: its modes (10 and 11 kept, 12 streamed), the
// coulombs per volt, gain stages and configuration word, and the reset flag
// (mode 12 on the most sensitive scale only).
void IntegratorSetup(CRun& r) {
  r.m_wDataMode = std::min(r.m_wDataMode + timemode::kIntegrator, timemode::kIntegrator + timemode::kWords);
  static const struct { float scale; std::int32_t g1, g2, g3; } kScales[4] = {
      {1e-6f, 0, 0, 0}, {1e-7f, 0, 0, 1}, {1e-8f, 0, 1, 1}, {1e-9f, 1, 1, 1}};
  const auto& s = kScales[r.m_sensIndex - 12];
  r.m_sensScale = s.scale;
  r.m_wGain[0] = s.g1, r.m_wGain[1] = s.g2, r.m_wGain[2] = s.g3;
  r.SetMeasureConfig(10, s.g1, s.g2, s.g3);
  r.m_wStartTail[1] = (r.m_wDataMode == timemode::kIntegrator + timemode::kWords && r.m_sensIndex == 12) ? 1 : 0;
}

// The start command; then the trigger, the start of the clock and the run state.
// False when the link failed or a stop came while the trigger was awaited.
bool StartCommand(CRun& r, platform::DrawContext* dc, std::uint32_t code) {
  r.SendCommand(code);
  if (r.m_linkOk != 1) return false;
  r.m_pointsPerStep = r.m_wStartA;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_charge = 0;
  r.m_iNN = 0;
  r.m_overflow = r.m_overflow2 = 0;
  return r.m_abortState == 0 && r.m_linkOk == 1;
}

// The end of every point: count it, poll the run control, answer a redraw, test
// the abort levels. False ends the run.
bool PointDone(CRun& r, RunRecorder& rec, platform::DrawContext* dc, std::int32_t k, bool pollStop, float y1,
               const float* y2) {
  r.m_iNN = k + 1;
  if (pollStop && r.CheckStop(dc)) return false;
  rec.EndPoint();
  if (r.CheckAbortLevel(y1)) return false;
  return !(y2 && r.CheckAbortLevel(*y2));
}

// The charge of the integrator through its resets (mode 12 with the reset flag).
// A reset discharges the integrator half way between two readings and leaves a
// small residual of the sign it had; the two readings after it are bridged along
// the slope of the two charges before it, and the readings after those continue
// from a base that carries the bridged charge and the residual. The charges
// before the first point are the run's starting charge (0 at t = 0), so a reset
// at the first or second point takes its slope from the start of the run (none
// at the first point: the charge collected before it showed in no reading).
struct ResetBridge {
  float base = 0;        // charge at the integrator's restart
  int countdown = 0;     // readings still bridged
  float previous = 0;    // last reading (V, offset removed)
  float q1 = 0, q2 = 0;  // the charges of the two points before this one
  // The charge of one reading u (V); reset: the reading carries the reset flag.
  float Next(float u, bool reset, float scale, float* offset) {
    const float slope = q1 - q2;
    float q;
    if (reset) {
      const float residual = 0.06f * scale / g_ccCap;
      base = slope / 2 + q1 + (previous >= 0 ? residual : -residual);
      *offset = 0;
      countdown = 2;
    }
    if (countdown > 0) {
      --countdown;
      q = q1 + slope;
    } else {
      q = -u * scale / g_ccCap + base;
    }
    previous = u;
    q2 = q1, q1 = q;
    return q;
  }
};

// Chronoamperometry with one current, and chronocoulometry.
void OneChannel(CRun& r, platform::DrawContext* dc, bool coulometry) {
  RunRecorder rec(r, dc);
  const Kind kind = coulometry ? Kind::kCoul : Kind::kAmp;
  const bool integrator = coulometry && ChargeScale(r);
  if (!coulometry) r.m_wStartTail[6] = 0;
  if (!r.NeedsMet({{ChronoTiming(r, kind), kRunErrorNoPoints}})) return;
  const float divisor = OneChannelMode(r);
  rec.Frame(0, r.m_pulseWidth * r.m_segments);
  if (!BeforeStart(r, dc, integrator)) return;
  if (integrator) IntegratorSetup(r);
  const std::int32_t mode = r.m_wDataMode;
  using namespace timemode;
  const bool kept =
      mode == kKept || mode == kKeptAveraged || mode == kIntegrator + kKept || mode == kIntegrator + kKeptAveraged;
  if (!StartCommand(r, dc, integrator ? 17 : 16)) return;
  // Kept data may come only when the run is over; a streamed reading one interval after the last.
  Silence silence(r, kept ? r.m_pulseWidth * r.m_segments * 1.5 : r.m_si);
  // The integrator's two idle readings come first: a settling one, then its offset.
  float offset = 0;
  if (integrator) {
    r.m_port.ReadLE16();
    const float second = r.m_port.ReadLE16();
    if (r.ReplyFailed()) return;
    offset = Volts1(r, second);
  }
  const bool resets = integrator && r.m_wStartTail[1] == 1;
  ResetBridge bridge;
  const int bytes = integrator ? 2 : BytesOfMode(mode);
  const bool pollStop = (mode >= kSums3 && mode <= kSums5) || mode == kIntegrator + kWords;
  const std::int32_t points = r.m_wPointsTotal;
  r.BeginReadingStream(bytes, 1);
  for (std::int32_t k = 0; k < points; ++k) {
    const float t = static_cast<float>(k + 1) * r.m_si;
    float raw = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    if (k == 0) silence.Allow(r.m_si);
    if (Summed(mode)) {
      raw = r.MeanReading(raw, divisor);
      if (r.m_abortState) break;
    }
    float y;
    if (integrator) {
      const float u = Volts1(r, raw) - offset;
      const bool reset = resets && (static_cast<std::int64_t>(raw + 0.001) & 1) != 0;
      CheckOverflow(r, rec, u);
      r.m_charge = resets ? bridge.Next(u, reset, r.m_sensScale, &offset) : -u * r.m_sensScale / g_ccCap;
      y = r.m_cathodicPositive ? r.m_charge : -r.m_charge;
    } else {
      const float v = Volts1(r, raw);
      CheckOverflow(r, rec, v);
      if (coulometry) {
        r.m_charge += -v * r.m_sensScale * r.m_si;
        y = r.m_cathodicPositive ? r.m_charge : -r.m_charge;
      } else {
        y = Current(r, v, r.m_sensScale);
        r.m_charge += y * r.m_si;
      }
    }
    r.m_x[k] = t;
    r.m_y[k] = y;
    if (rec.Shown()) {
      if (coulometry) rec.StatusF("t = %+.6fs  Q = %+.3eC      ", t, y);
      else rec.StatusF("t = %+.6fs  i = %+.3eA ", t, y);
    }
    rec.Values(t, y);
    PlotPoint(rec, t, y);
    if (!PointDone(r, rec, dc, k, pollStop, y, nullptr)) break;
  }
}

}  // namespace

void RunChronoamp(CRun& r, platform::DrawContext* dc) { OneChannel(r, dc, false); }
void RunChronocoul(CRun& r, platform::DrawContext* dc) { OneChannel(r, dc, true); }

// Chronoamperometry with a second channel: a second working electrode's current,
// or with the auxiliary signal a voltage. Channel 2 lives at m_maxPoints / 2 + k
// during the run and follows channel 1's points when the loop ends.
void RunChronoampDual(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const bool voltage = r.m_auxRecord != 0;
  r.m_wStartTail[6] = voltage ? 2 : 1;
  if (!r.NeedsMet({{ChronoTiming(r, Kind::kAmpDual), kRunErrorNoPoints}})) return;
  const float divisor = DualMode(r);
  rec.DualFrame(0, r.m_pulseWidth * r.m_segments, voltage);
  if (!BeforeStart(r, dc, false)) return;
  const std::int32_t mode = r.m_wDataMode;
  const bool kept = mode == timemode::kTwoChannels + timemode::kKept ||
                    mode == timemode::kTwoChannels + timemode::kKeptAveraged;
  if (!StartCommand(r, dc, wire::kStartStep)) return;
  Silence silence(r, kept ? r.m_pulseWidth * r.m_segments * 1.5 : r.m_si);
  const std::int32_t half = r.m_maxPoints / 2;
  const int bytes = BytesOfMode(mode);
  const std::int32_t points = r.m_wPointsTotal;
  r.BeginReadingStream(bytes, 2, 2);
  for (std::int32_t k = 0; k < points; ++k) {
    const float t = static_cast<float>(k + 1) * r.m_si;
    float raw1 = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    float raw2 = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    if (k == 0) silence.Allow(r.m_si);
    if (Summed(mode)) {
      raw1 = r.MeanReading(raw1, divisor), raw2 = r.MeanReading(raw2, divisor);
      if (r.m_abortState) break;
    }
    const float u1 = Volts1(r, raw1), u2 = Volts2(r, raw2);
    CheckOverflow(r, rec, u1, "Ch 1 Overflow!");
    CheckOverflow2(r, rec, u2, "Ch 2 Overflow!");
    const float y1 = Current(r, u1, r.m_sensScale);
    const float y2 = Channel2Value(r, u2, voltage);
    r.m_x[k] = t;
    r.m_y[k] = y1;
    r.m_y[half + k] = y2;
    r.m_charge += y1 * r.m_si;
    if (rec.Shown()) {
      if (voltage) rec.StatusF("t = %+.6fs  i1 = %+.3eA  V = %+.4fV  ", t, y1, y2);
      else rec.StatusF("t = %+.6fs  i1 = %+.3eA  i2 = %+.3eA  ", t, y1, y2);
    }
    rec.Values(t, y1, y2);
    PlotDual(rec, t, y1, y2);
    if (!PointDone(r, rec, dc, k, !kept, y1, &y2)) break;
  }
  FollowWithChannel2(r, r.m_iNN);
}

}  // namespace acq
