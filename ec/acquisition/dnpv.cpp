// Differential normal pulse voltammetry: every period the instrument leaves the
// base potential (Init E) for a first pulse one increment further than the last
// and a second pulse one amplitude beyond it, and sends the summed currents at the
// ends of both pulses; the loop records their difference against the pulse
// potential and stops the instrument after the last point.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/wire.h"
#include "platform/ui.h"

namespace acq {

void RunDnpv(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 2), kRunErrorNoMemory}, {r.m_incrE > 0, kRunErrorNoIncrement}})) return;
  const bool up = r.m_initE <= r.m_finalE;
  const float a = up ? r.m_initE + r.m_amplitude : r.m_initE - r.m_amplitude;
  const float s = RangeShift(r, r.m_highE, r.m_lowE, r.m_initE);
  r.m_wEHigh = r.m_wELow = r.EToDacWord(r.m_initE + s);
  r.m_wPulse1[0] = r.EToDacWord(a + s);
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  r.SetIncrementWords(r.m_si);
  // Summed readings over the sampling width: 3, 4 or 5 bytes by the sample count.
  const float n = r.m_sampleWidth / r.m_baseSamplePeriod;
  float divisor = 1;
  r.m_avgShift = 0;
  if (!(n > 255)) {
    r.m_wDataMode = timemode::kSums3;
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(n));
    divisor = static_cast<float>(r.m_avgCount);
  } else {
    r.m_wDataMode = n > 65535 ? timemode::kSums5 : timemode::kSums4;
    SplitCount(r, std::min<double>(n, 16776960.0), &divisor);
  }
  // The arrays hold M points.
  const long long points =
      std::min<long long>(static_cast<long long>(std::fabs((r.m_finalE - r.m_initE) / r.m_incrE) + 0.001), M);
  r.m_wStartC = r.m_openCircuit ? 1 : 0;
  // Base, first pulse before its sample, second pulse before its sample, sample.
  PhaseTimer(r, 0, r.m_period - r.m_pulseWidth - r.m_pulseWidth2);
  PhaseTimer(r, 1, r.m_pulseWidth - r.m_sampleWidth);
  PhaseTimer(r, 2, r.m_pulseWidth2 - r.m_sampleWidth);
  PhaseTimer(r, 3, r.m_sampleWidth);
  rec.Frame(std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  if (!PreRun(r, dc, true)) return;
  r.SendCommand(wire::kStartDnpv);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);

  Silence silence(r, r.m_period);
  const int bytes = BytesOfMode(r.m_wDataMode);
  r.m_iNN = 0, r.m_overflow = 0;
  bool ended = false;
  for (long long k = 0; k < points && !ended; ++k) {
    const float E = static_cast<float>(k + 1) * r.m_si + r.m_initE;
    const float r1 = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.m_abortState) break;
    const float r2 = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.m_abortState) break;
    const float u1 = Volts1(r, r1), u2 = Volts1(r, r2);
    // The second pulse less the first.
    const float i = Current(r, u2 - u1, r.m_sensScale);
    r.m_x[k] = E, r.m_y[k] = i;
    rec.Values(E, i);
    rec.GrowY(i);
    if (std::fabs(u1) > r.m_adcOverflow1 || std::fabs(u2) > r.m_adcOverflow1) {
      if (r.m_overflow == 0) platform::Beep(platform::BeepKind::Default);
      r.m_overflow = 1;
      rec.Text(8500, r.m_statusY1, "Overflow!");
    }
    rec.StatusF("E = %+.3fV  i = %+.3eA  ", E, i);
    rec.Plot(E, i);
    r.m_iNN = static_cast<std::int32_t>(k + 1);
    if (r.CheckStop(dc)) ended = true;
    else rec.EndPoint();
    if (!ended && r.CheckAbortLevel(i)) ended = true;
  }
  // After the last point the instrument is stopped here; a stop or an abort level
  // has stopped it already.
  if (!ended && !r.m_abortState) SendStopBytes(r);
  if (r.m_iNN > 0) {
    float& x = r.m_x[r.m_iNN - 1];
    if (up ? x > r.m_finalE : x < r.m_finalE) x = r.m_finalE;
  }
}

}  // namespace acq
