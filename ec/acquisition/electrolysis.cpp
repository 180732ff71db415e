// Bulk electrolysis with coulometry: an optional pre-electrolysis at its own
// potential, then the electrolysis, each a phase of readings grouped into points
// that carry the charge so far and the mean current. The electrolysis ends when
// the current has fallen to the set percentage of its initial value or when the
// run time is over; with auto-sensitivity the instrument chooses the current range
// and sends it with every reading.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/serial.h"

namespace acq {
namespace {

// Samples summed per reading: the interval less the bytes, up to 65536 in four
// bytes, beyond in five (the wider byte count), at most 16777216.
void SummedReading(RunRegisters& r, float si, float bytes, float widerBytes, float* divisor) {
  float c = (si - bytes) / r.m_baseSamplePeriod;
  r.m_wDataMode = stepmode::kSums4;
  if (c > 65536) r.m_wDataMode = stepmode::kSums5, c = std::min((si - widerBytes) / r.m_baseSamplePeriod, 16777216.0f);
  SplitCount(r, c, divisor);
}

float Scale(const CRun& r) {
  return r.SensitivityScale(r.m_wSens) / (r.m_accessory == wire::kAccessoryBooster ? 10.0f : 1.0f);
}

// One phase (pre-electrolysis when pre is set): command 27, readings until its end,
// then the cell off and the layout (charges at 0..n-1, currents at n..2n-1).
void Phase(CRun& r, platform::DrawContext* dc, bool pre, float divisor) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints, half = M / 2;
  r.SendCommand(wire::kStartElectrolysis);
  if (r.m_linkOk != 1) return;
  std::int32_t f = 1;
  float t0 = r.m_si;
  if (r.m_si < 0.099999f) {
    f = std::max(1, static_cast<std::int32_t>(r.m_sampleInterval / 0.01f + 0.1f));
    r.m_si = static_cast<float>(f) * 0.01f;
    t0 = 0.01f;
  }
  const std::int32_t f0 = f;
  float x1 = std::min(1000 * r.m_si, pre ? r.m_holdTime : r.m_runTime);
  if (!(x1 > 0)) x1 = 1000 * r.m_si;
  rec.TimeFrame(x1, 0, 1.1f);
  if (pre) rec.Note("Preelectrolysis");

  Silence silence(r, t0);
  const std::int32_t mode = r.m_wDataMode;
  const int bytes = mode == stepmode::kSums3 ? 3 : mode == stepmode::kSums4 ? 4 : 5;
  Series pts{0, half};
  pts.f = f;
  double t = 0, statusSum = 0, initialSum = 0;
  std::int32_t j = 0, inStatus = 0;
  r.m_charge = 0, r.m_iNN = 0;
  float latest = 0;
  for (;;) {
    t += t0;
    if (r.m_autoSens) {
      const std::int32_t range = r.ReadValueWait1(dc);
      if (r.Ended()) break;
      r.m_wSens = range;
    }
    const float raw = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.Ended()) break;
    r.m_sensScale = Scale(r);
    const float i = Current(r, Volts1(r, raw), r.m_sensScale);
    latest = i;
    r.m_charge += static_cast<float>(i * t0);
    const float tf = static_cast<float>(t);
    if (!pre) {
      rec.Values(tf, r.m_charge, i);
    }
    statusSum += i;
    if (j < f0) initialSum += i;
    ++j;
    // Every f readings a point: the charge at its time, the mean current beside it.
    if (pts.Add(i)) {
      const float mean = static_cast<float>(pts.sum / pts.f);
      r.m_x[pts.n] = tf, r.m_y[pts.n] = r.m_charge, r.m_y[half + pts.n] = mean;
      pts.sum = 0, pts.inGroup = 0;
      pts.Advance(r, &r.m_si, half, true);
      r.m_iNN = pts.n;
    }
    bool ended = false;
    // Every f0 readings the status line, the live plot and the end tests.
    if (++inStatus >= f0) {
      const double is = statusSum / f0;
      const double i0 = initialSum / f0;
      const double p = i0 != 0 ? std::fabs(100 * is / i0) : 100;
      statusSum = 0, inStatus = 0;
      latest = static_cast<float>(is);
      rec.TextArea();
      if (pre)
        rec.StatusF(r.m_autoSens ? "t=%.1fs  i= %+.4eA  Q=%+.4eC  AutoSens=%.0e      "
                                    : "t=%.1fs  i= %+.4eA  Q=%+.4eC  ManualSens=%.0e      ",
                tf, is, r.m_charge, r.m_sensScale);
      else
        rec.StatusF(r.m_autoSens ? "t=%.1fs  i= %+.4eA  i%s=%.2f  Q=%+.4eC  AutoSens=%.0e     "
                                    : "t=%.1fs  i= %+.4eA  i%s=%.2f  Q=%+.4eC  ManualSens=%.0e     ",
                tf, is, "%", p, r.m_charge, r.m_sensScale);
      if (!r.m_bePlotCharge) {
        if (!pre && rec.GrowTime(tf))
          for (std::int32_t k = 0; k < pts.n && i0 != 0; ++k) rec.Plot(r.m_x[k], static_cast<float>(r.m_y[half + k] / i0));
        rec.Plot(tf, static_cast<float>(p / 100));
      } else {
        if (!pre && rec.GrowTime(tf))
          for (std::int32_t k = 0; k < pts.n; ++k) rec.Plot(r.m_x[k], std::fabs(r.m_y[k]));
        rec.GrowY(r.m_charge);
        rec.Plot(tf, std::fabs(r.m_charge));
      }
      if (!pre && (t + 0.001 > r.m_runTime || (r.m_endCurrentRatio > 0 && p < r.m_endCurrentRatio))) {
        SendStopBytes(r);
        ended = true;
      }
    }
    if (ended || r.CheckStop(dc)) break;
    if (pre && t > r.m_holdTime) {
      SendStopBytes(r);
      break;
    }
    rec.EndPoint();
    if (r.CheckAbortLevel(latest)) break;
  }
  r.WaitPumping(100);
  // A reading the instrument had on its way when it stopped is not the next phase's.
  platform::ThePort().Purge();
  r.CellOff();
  for (std::int32_t k = 0; k < r.m_iNN; ++k) r.m_x[k] = static_cast<float>(k + 1) * r.m_si;
  FollowWithChannel2(r, r.m_iNN);
}

// The mean current at the end of the pre-electrolysis: all of a short one, the last
// second of a longer one, the last hundredth of one of 100 s or more.
float EndCurrent(const CRun& r) {
  const std::int32_t n = r.m_iNN;
  if (n <= 0) return 0;
  const float* current = r.m_y + n;
  const float dt = n >= 2 ? r.m_x[1] - r.m_x[0] : r.m_si;
  std::int32_t m = n;
  if (n * dt >= 100) m = std::max(1, n / 100);
  else if (n * dt > 1 && dt > 0) m = std::clamp(static_cast<std::int32_t>(1 / dt + 0.5f), 1, n);
  double s = 0;
  for (std::int32_t k = n - m; k < n; ++k) s += current[k];
  return static_cast<float>(s / m);
}

}  // namespace

void RunBulkElectrolysis(CRun& r, platform::DrawContext* dc) {
  if (!r.NeedsMet({{HasArrays(r, 8), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  if (r.m_autoSens) {
    r.SetSensitivity(3);
    r.SetGains(0, 0, 0);
  }
  r.m_wStartTail[2] = r.m_autoSens ? 1 : 0;
  r.m_sensScale = Scale(r);
  r.m_wStartTail[3] = r.m_fourElectrode ? 1 : 0;
  for (int k = 0; k < r.m_smdeDrops && k < 1000; ++k) {
    r.DispenseDrop();
    r.SleepMs(1);
  }
  float divisor = 1;
  if (r.m_holdTime > 0.0001f) {
    r.SetPotentials(0, std::clamp(r.m_preE + r.m_eOffset, -10.0f, 10.0f));
    r.m_wStartC = 0;
    r.m_si = 0.1f;
    SetSampleTimer(r, 0.1f);
    r.m_wDataMode = stepmode::kSums4;
    SplitCount(r, (0.1 - 0.005) / r.m_baseSamplePeriod, &divisor);
    // Filter code by the time scale: 6 for the 0.1 s readings.
    const int F = std::min(8, std::max(10, static_cast<int>(std::log10(0.1 / 1e-11) + 0.01)) - 4);
    r.SetFilters(F, 0, F);
    Phase(r, dc, true, divisor);
    // A pre-electrolysis the link ended leaves no electrolysis: its readings are not the run's
    // data, and none of them is kept.
    if (r.RunFailed()) {
      r.m_outcome.KeepBefore(0, "the pre-electrolysis failed, and its readings are not the electrolysis's data");
      return;
    }
    r.m_resultValue = EndCurrent(r);
    RunRecorder(r, dc).NextPhase();
  }
  // The electrolysis; a stop of the pre-electrolysis ended that phase only.
  r.SetPotentials(0, std::clamp(r.m_initE + r.m_eOffset, -10.0f, 10.0f));
  r.SetSensitivity(3);
  r.SetGains(0, 0, 0);
  r.m_runControl.stopRequested = 0;
  r.m_abortState = 0;
  r.m_iNN = 0;
  r.m_wStartC = 1;
  r.m_si = r.m_sampleInterval;
  if (r.m_si >= 0.099999f) {
    SetSampleTimer(r, r.m_si);
    SummedReading(r, r.m_si, 0.005f, 0.005f, &divisor);
    if (!r.m_autoSens) {
      SummedReading(r, r.m_si, 4 * r.m_minInterval, 5 * r.m_minInterval, &divisor);
      const int a = std::clamp(static_cast<int>(std::log10(r.m_sampleInterval / 3e-7) + 0.0001) + 5 - r.m_wSens, 0, 6);
      const int b = static_cast<int>(std::log10(r.m_si / 1e-7) + 0.0001) - 2;
      r.SetFilters(5, a, b);
    }
  } else {
    r.m_wDataMode = stepmode::kSums3;
    r.m_avgCount = 10, r.m_avgShift = 0;
    divisor = 10;
    SetSampleTimer(r, 0.001f);
  }
  Phase(r, dc, false, divisor);
}

}  // namespace acq
