// Tafel plot: a slow sweep from Init E to Final E, an optional hold at Final E
// and one sweep back; the live plot shows log10 |i| against the potential.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {
namespace {

constexpr float kStep = 0.001f;  // one point per millivolt

// Samples summed per point with auto-sensitivity, by scan rate.
void AutoSensCount(RunRegisters& r, float v) {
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

float LogCurrent(float i) { return std::log10(i == 0 ? 1e-12f : std::fabs(i)); }

// Holds the cell at Final E for the hold time, showing the current; false on a stop.
bool Hold(CRun& r, RunRecorder& rec, platform::DrawContext* dc) {
  float e1 = r.m_finalE, bias = r.m_eBiasStart;
  const float lim = r.m_eRange;
  if (r.m_highE > lim) e1 = r.m_finalE - (r.m_highE - lim), bias = r.m_highE - lim + r.m_eBiasStart;
  if (r.m_lowE < -lim) e1 = -lim - r.m_lowE + r.m_finalE, bias = r.m_lowE + lim + r.m_eBiasStart;
  r.SetPotentials(e1, bias);
  if (!(r.m_holdTime > 0)) return true;
  const std::uint32_t start = platform::TickCount();
  const std::uint32_t span = static_cast<std::uint32_t>(std::min(r.m_holdTime, 4.0e6f) * 1000);
  std::uint32_t last = start;
  while (platform::TickCount() - start < span) {
    r.WaitPumping(1);
    if (r.m_runControl.stopRequested) {
      r.m_abortState = 1;
      return false;
    }
    if (r.m_runControl.skipWaitRequested) {
      r.m_runControl.skipWaitRequested = 0;
      break;
    }
    const std::uint32_t now = platform::TickCount();
    if (now == last || !dc) continue;
    last = now;
    // The current is shown only, through the bounded waiting reader.
    r.m_adcCount = 50000, r.m_adcInput = 0;
    r.SendCommand(wire::kReadAdc);
    if (r.m_linkOk != 1) return false;
    const float raw = r.MeanReading(r.ReadValueWait4(dc), 50000.0);
    if (r.m_abortState) return false;
    float i = Current(r, Volts1(r, raw), r.m_sensScale);
    rec.StatusLine(platform::Format("Hold Time = %.1fs  i = %+.3eA", (now - start) / 1000.0, i) + std::string(77, ' '));
  }
  if (rec.Shown()) rec.StatusLine(std::string(122, ' '));
  return true;
}

}  // namespace

void RunTafel(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const float v = r.m_scanRate;
  if (!r.NeedsMet({{v > 0, kRunErrorNoScanRate}})) return;
  const float savedSegments = r.m_segments;
  const int segmentsAsked = static_cast<int>(std::max(1.0f, savedSegments));
  float up = r.m_finalE > r.m_initE ? 1.0f : 0.0f;
  r.m_highE = std::max(r.m_initE, r.m_finalE);
  r.m_lowE = std::min(r.m_initE, r.m_finalE);
  r.m_initPolarity = up;
  r.m_scanDirection = static_cast<std::int32_t>(up);
  r.m_si = kStep;
  const bool fine = r.m_voltsPerCount < 0.000101f;
  SetSampleTimer(r, r.m_voltsPerCount / v);
  long long count = static_cast<long long>((r.m_highE - r.m_lowE) / kStep + 0.001);
  // Both segments must fit the arrays.
  count = std::clamp<long long>(count, 0, r.m_maxPoints / 2);
  if (count < 1) return;
  r.m_wStartA = r.m_wStartB = static_cast<std::int32_t>(count);
  r.m_wPointsTotal = static_cast<std::int32_t>(count);
  r.m_wStartC = fine ? 10 : 5;
  float divisor = 1;
  if (r.m_autoSens) {
    r.m_wDataMode = sweepmode::kRanged;
    AutoSensCount(r, v);
  } else {
    double s = (0.001 / v) / r.m_baseSamplePeriod;
    r.m_wDataMode = s < 65536 ? sweepmode::kSums4 : sweepmode::kSums5;
    std::int64_t c = static_cast<std::int64_t>(std::min(s, 16711425.0) / 10);
    r.m_avgShift = static_cast<std::int32_t>(c >> 16);
    r.m_avgCount = static_cast<std::int32_t>(c & 0xFFFF);
    divisor = static_cast<float>((r.m_avgShift * 65536.0 + r.m_avgCount) * r.m_wStartC);
    if (!(divisor > 0)) divisor = 1;
  }
  const int mode = r.m_wDataMode;
  const bool ranged = mode == sweepmode::kRanged;  // a range byte before each reading
  r.m_yRange = 2;
  rec.Frame(r.m_lowE, r.m_highE);
  rec.YRange(0, 2, false);
  // Start.
  Drops(r);
  r.CellOn();
  if (r.Precondition(dc) == 1 || r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  if (r.m_autoSens) r.SetFilters(r.m_ieFilter, 4, 5);
  Rotation(r);
  r.m_segments = 1;  // the instrument sweeps one segment per start
  r.SendCommand(wire::kStartSweep);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0;
  r.m_overflow = 0;
  Silence silence(r, kStep / v);  // a point's time
  bool centred = false, ended = false;
  float E = r.m_initE;
  for (int s = 1; s <= 2 && !ended; ++s) {
    const std::int32_t base = r.m_iNN;
    for (long long j = 0; j < count; ++j) {
      const long long k = base + j;
      const float x = E;
      E += r.m_scanDirection == 1 ? kStep : -kStep;
      float raw;
      if (ranged) {
        std::int32_t range = r.ReadValueWait1(dc);
        if (r.m_abortState) break;
        raw = r.ReadValueWait2(dc);
        if (r.m_abortState) break;
        r.m_sensScale = r.SensitivityScale(range);
        if (r.m_accessory == wire::kAccessoryBooster) r.m_sensScale /= 10;
      } else {
        raw = r.MeanReading(ReadRaw(r, dc, mode == sweepmode::kSums5 ? 5 : 4), divisor);
        if (r.m_abortState) break;
      }
      const float u = Volts1(r, raw);
      CheckOverflow(r, rec, u);
      const float i = Current(r, u, r.m_sensScale);
      r.m_x[k] = x;
      r.m_y[k] = i;
      rec.Values(x, i);
      const float L = LogCurrent(i);
      if (rec.Shown()) {
        rec.StatusLine(platform::Format(ranged ? "E = %+.3fV  i = %+.3eA  Log i/A = %+.3f  AutoSens = %.1e "
                                               : "E = %+.3fV  i = %+.3eA  Log i/A = %+.3f  ManuSens = %.1e ",
                                       x, i, L, r.m_sensScale));
        if (!centred) {
          centred = true;
          const float c = std::trunc(10 * L) / 10;
          rec.YRange(c - 0.1f, c + 0.1f, true);
        }
        rec.GrowLogY(L);
        rec.Plot(x, L);
      }
      r.m_iNN = static_cast<std::int32_t>(k + 1);
      if (r.CheckStop(dc)) break;
      rec.EndPoint();
      if (r.CheckAbortLevel(i)) break;
    }
    if (r.m_abortState || r.m_iNN < base + count) break;
    SendStopBytes(r);
    // What the instrument sent after the segment's last point must not be read as the
    // hold's or the back scan's first words.
    platform::ThePort().Purge();
    if (s == 2 || (r.m_holdTime == 0 && s >= segmentsAsked)) break;
    if (!Hold(r, rec, dc)) {
      ended = true;
      break;
    }
    if (s >= segmentsAsked) break;
    // Back from Final E.
    E = r.m_finalE;
    r.m_initPolarity = 1 - r.m_initPolarity;
    r.m_scanDirection = static_cast<std::int32_t>(r.m_initPolarity);
    platform::ThePort().Purge();  // a late word of the forward scan is not the back scan's first
    r.SendCommand(wire::kStartSweep);
    if (r.m_linkOk != 1) break;
  }
  r.m_segments = savedSegments;
  if (!ended) r.m_initPolarity = r.m_initE < r.m_finalE ? 1.0f : 0.0f;
}

}  // namespace acq
