// Chronopotentiometry: the instrument drives alternating constant currents and
// switches segments itself; the loop sends one start block and follows the
// stream of status bytes and potential (or hold current) readings.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "platform/text.h"

namespace acq {
namespace {

constexpr std::int32_t kEndStatus = 99;

std::int32_t Samples(float time, float si) {
  double n = std::trunc(time / si + 0.001);
  return static_cast<std::int32_t>(std::clamp(n, 0.0, 2147483647.0));
}

// The limit E as a converter sum split into its low and high 16 bits.
void LimitWords(const CRun& r, float e, float g, float divisor, std::int32_t* lo, std::int32_t* hi) {
  float v = -e * g * r.m_adcScale1 + r.m_adcOffset1;
  v = std::clamp(v, -9.999f, 9.999f);
  double s = std::trunc((v * 32768.0 / r.m_adcFullScale1 + 32768.0) * divisor);
  auto S = static_cast<std::int64_t>(std::clamp(s, 0.0, 4294967295.0));
  *hi = static_cast<std::int32_t>(S >> 16);
  *lo = static_cast<std::int32_t>(S & 0xFFFF);
}

// Pairwise merge of n stored points at base into n/2.
void Halve(CRun& r, std::int32_t base, std::int32_t n) {
  for (std::int32_t j = 0; j < n / 2; ++j) {
    r.m_x[base + j] = r.m_x[base + 2 * j + 1];
    r.m_y[base + j] = (r.m_y[base + 2 * j] + r.m_y[base + 2 * j + 1]) / 2;
  }
}

}  // namespace

void RunChronopot(CRun& r, platform::DrawContext* dc) {
  const std::int32_t N = r.m_maxPoints;
  if (N < 8 || !r.m_x || !r.m_y || !(r.m_sampleInterval > 0)) return;
  r.m_wStartTail[6] = 0;
  std::int32_t prevStatus = static_cast<std::int32_t>(r.m_initPolarity);
  r.m_si = r.m_sampleInterval;
  r.m_wStartC = r.m_priority;
  // Segment sample counts fit 16 bits.
  r.m_wStartA = Samples(r.m_stepTime[0], r.m_si);
  while (r.m_wStartA > 65535) r.m_si *= 2, r.m_wStartA = Samples(r.m_stepTime[0], r.m_si);
  r.m_wStartB = Samples(r.m_stepTime[1], r.m_si);
  while (r.m_wStartB > 65535)
    r.m_si *= 2, r.m_wStartA = Samples(r.m_stepTime[0], r.m_si), r.m_wStartB = Samples(r.m_stepTime[1], r.m_si);
  r.m_wStart13 = std::min(65535, Samples(r.m_stepTime[2], r.m_si));
  r.m_wStart14 = std::min(65535, Samples(r.m_stepTime[3], r.m_si));
  r.m_wStartA = std::max(1, r.m_wStartA);
  r.m_wStartB = std::max(1, r.m_wStartB);
  // Totals over the segments, alternating from the initial polarity.
  const long segments = static_cast<long>(std::clamp(r.m_segments + 0.001f, 0.0f, 1e6f));
  double samples = 0, holds = 0;
  for (long s = 0; s < segments; ++s) {
    bool cathodic = ((s % 2) == 0) == (prevStatus == 0);
    samples += cathodic ? r.m_wStartA : r.m_wStartB;
    holds += cathodic ? r.m_wStart13 : r.m_wStart14;
  }
  const float runDuration = static_cast<float>(samples * r.m_si);
  const bool holdPhases = holds * r.m_si > 0;
  // Data mode.
  float divisor = 1;
  if (r.m_si < r.m_minSampleTime) {
    r.m_wDataMode = 1;
    SetAveragingCount(r, r.m_si - 2e-6f);
  } else {
    double c = (r.m_si - 3 * r.m_minInterval) / r.m_baseSamplePeriod;
    r.m_wDataMode = 3;
    if (c > 255) r.m_wDataMode = 4, c = std::min<double>(65535.0, (r.m_si - 4 * r.m_minInterval) / r.m_baseSamplePeriod);
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(c)), r.m_avgShift = 0;
    divisor = static_cast<float>(r.m_avgCount);
  }
  float xMax = 1000 * r.m_si;
  if (r.m_priority == 1 && runDuration > 0) xMax = std::min(runDuration, xMax);
  r.m_yRange = std::max(std::fabs(r.m_highE), std::fabs(r.m_lowE));
  Frame(r, dc, 0, xMax);
  r.m_graph.m_fYMin = std::min(r.m_lowE, r.m_highE), r.m_graph.m_fYMax = std::max(r.m_lowE, r.m_highE);
  if (!(r.m_graph.m_fYMax > r.m_graph.m_fYMin)) r.m_graph.m_fYMax = r.m_graph.m_fYMin + 0.1f;
  Drops(r);
  if (r.m_preconditionOn && (r.m_preconditionTime[0] > 0 || r.m_preconditionTime[1] > 0 || r.m_preconditionTime[2] > 0)) {
    r.CellOn();
    if (r.Precondition(dc) == 1) return;
    r.CellOff();
  }
  r.SendCommand(48);
  r.SetPotentials(0, 0);
  r.m_wStartTail[3] = r.m_fourElectrode ? 1 : 0;
  // Currents and their ranges; in data mode 1 both share the larger one's range.
  const bool booster = r.m_accessory == 3;
  std::int32_t rc = 0, ra = 0;
  float vc = PickGalvanostatRange(r.m_current, booster, &rc);
  float va = PickGalvanostatRange(-r.m_current2, booster, &ra);
  if (r.m_wDataMode == 1 && rc != ra) {
    if (std::fabs(r.m_current) > std::fabs(r.m_current2)) va *= static_cast<float>(std::pow(10.0, rc - ra)), ra = rc;
    else vc *= static_cast<float>(std::pow(10.0, ra - rc)), rc = ra;
  }
  std::int32_t anodicOwn = 0;
  PickGalvanostatRange(-r.m_current2, booster, &anodicOwn);
  r.m_wEHigh = r.EToDacWord(vc), r.m_wStartTail[1] = rc;
  r.m_wELow = r.EToDacWord(va), r.m_wStartTail[2] = ra;
  r.m_wSens = anodicOwn;
  if (holdPhases) {
    const float k = 32767.0f / 10.0f / g_rdeCalibration;
    r.m_wE1 = static_cast<std::int32_t>(r.m_highE * k + 32768 + 0.1f);
    r.m_wEBias = static_cast<std::int32_t>(r.m_lowE * k + 32768 + 0.1f);
  }
  // Potential gain by the larger limit.
  float g = 1;
  std::int32_t g1 = 0, g2 = 0, g3 = 0;
  r.m_adcRange1 = 1;
  if (r.m_auxRecord == 0 && !holdPhases) {
    const float m = std::max(std::fabs(r.m_highE), std::fabs(r.m_lowE));
    if (m >= 2.48) r.m_adcRange1 = 1;
    else if (m >= 0.98) r.m_adcRange1 = 0;
    else if (m >= 0.248) r.m_adcRange1 = 1, g3 = 1, g = 10;
    else if (m >= 0.098) r.m_adcRange1 = 0, g3 = 1, g = 10;
    else r.m_adcRange1 = 1, g2 = g3 = 1, g = 100;
  }
  r.SetGains(g1, g2, g3);
  r.SetAdcRanges(r.m_adcRange1, 1);
  r.SleepMs(5);
  LimitWords(r, r.m_lowE, g, divisor, &r.m_wStartTail[4], &r.m_wStartTail[5]);
  LimitWords(r, r.m_highE, g, divisor, &r.m_wStartTail[6], &r.m_wStartTail[7]);
  r.SetFilters(r.m_eFilter, r.m_rcFilter, r.m_signalFilter);
  r.QuietTime(dc);
  r.SendCommand(40);
  Rotation(r);
  SetSampleTimer(r, r.m_si);
  r.m_wPointsTotal = static_cast<std::int32_t>(std::min(samples, 2147483647.0));
  r.SendCommand(28);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);

  // Acquisition.
  const std::int32_t eCap = holdPhases ? N / 2 : N;  // potential points
  const std::int32_t hBase = N / 2, hCap = N / 2;   // hold points
  std::int32_t k = 0, m = 0, f = 1, f2 = 1, nE = 0, nI = 0, inGroup = 0, inGroup2 = 0;
  long segment = 0;
  double sum = 0, sum2 = 0;
  const float t0 = r.m_si;
  r.m_si2 = r.m_si;
  r.m_segmentStatus = prevStatus;
  r.m_iNN = 0;
  r.m_pointCount2 = 0;
  MarkStart(r);
  const std::uint32_t normalTimeout = r.m_replyTimeoutMs;
  AllowSilence(r, 4.0 * r.m_si);
  const int bytes = BytesOfMode(r.m_wDataMode);
  for (;;) {
    std::int32_t status = r.ReadValueWait1(dc);
    if (r.m_abortState || status == kEndStatus) break;
    if (r.m_wDataMode == 1) {
      r.ReadValueWaitBytes(dc, 1);  // a spare byte, dropped
      if (r.m_abortState) break;
    }
    float raw = ReadRaw(r, dc, bytes);
    if (r.m_abortState) break;
    if (r.m_wDataMode >= 3) r.UpdateWhileWaiting(dc);
    if ((prevStatus == 0 && status == 1) || (prevStatus == 1 && status == 0)) ++segment, prevStatus = status;
    r.m_segmentStatus = status;
    if (status == 2) r.m_sensScale = r.SensitivityScale(r.m_wStartTail[2]);
    if (status == 3) r.m_sensScale = r.SensitivityScale(r.m_wStartTail[1]);
    const float v = Volts1(r, raw / divisor);
    if (status == 0 || status == 1) {
      ++nE;
      float t = static_cast<float>(nE) * t0;
      float e = v / -g;
      r.WriteTmpValue(&t);
      r.WriteTmpValue(&e);
      if (dc) {
        Status(r, dc, platform::Format("Seg = %ld  t = %+.2fs  E = %+.4f              ", segment + 1, t, e));
        CGraphDraw& gr = r.m_graph;
        bool frame = false;
        for (int n = 0; e > gr.m_fYMax && n < 1000; ++n) gr.m_fYMax += 0.1f, frame = true;
        for (int n = 0; e < gr.m_fYMin && n < 1000; ++n) gr.m_fYMin -= 0.1f, frame = true;
        if (t > gr.m_fXMax) gr.m_fXMax *= 2, frame = true;
        if (frame) r.DrawRunFrame(dc);
        r.PlotFolded(dc, t, e);
      }
      sum += e;
      if (++inGroup >= f) {
        r.m_x[k] = t, r.m_y[k] = static_cast<float>(sum / f);
        sum = 0, inGroup = 0;
        if (k >= eCap - 1) {
          Halve(r, 0, eCap);
          k = eCap / 2 - 1, f *= 2, r.m_si *= 2;
        }
        ++k;
        r.m_iNN = k;
      }
    } else {
      ++nI;
      float t = static_cast<float>(nI) * t0;
      float i = -v * r.m_sensScale;
      if (r.m_cathodicPositive == 0) i = -i;
      if (dc) Status(r, dc, platform::Format("Seg = %ld  t = %+.2fs  i = %+.3eA             ", segment + 1, t, i));
      sum2 += i;
      if (holdPhases && ++inGroup2 >= f2) {
        r.m_x[hBase + m] = t, r.m_y[hBase + m] = static_cast<float>(sum2 / f2);
        sum2 = 0, inGroup2 = 0;
        if (m >= hCap - 1) {
          Halve(r, hBase, hCap);
          m = hCap / 2 - 1, f2 *= 2, r.m_si2 *= 2;
        }
        ++m;
        r.m_pointCount2 = m;
      }
    }
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
  }
  r.m_replyTimeoutMs = normalTimeout;
  r.CellOff();
  r.SendCommand(41);
  // Lay out: the potentials, then the hold currents right after them.
  for (std::int32_t j = 0; j < r.m_iNN; ++j) r.m_x[j] = static_cast<float>(j + 1) * r.m_si;
  for (std::int32_t j = 0; j < r.m_pointCount2; ++j) {
    r.m_x[r.m_iNN + j] = static_cast<float>(j + 1) * r.m_si2;
    r.m_y[r.m_iNN + j] = r.m_y[hBase + j];
  }
}

void RunChronopotAux(CRun& r, platform::DrawContext* dc) { RunChronopot(r, dc); }  // second channel: not built yet

}  // namespace acq
