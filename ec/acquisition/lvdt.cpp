// The LVDT monitor: the instrument excites the transformer from an uploaded sine
// and returns two half-period sums per reading; their difference is the output
// voltage V0, and the distance moved since the first reading follows from it.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"

namespace acq {

namespace {
constexpr float kExcitation = 4.9f;                 // V peak, inverted sine
constexpr float kLvdtVoltsPerCount = 5.0f / 32768;  // the excitation DAC's scale
constexpr std::int32_t kTableLength = 400;
constexpr float kSumSamples = 500 * 50;             // ADC samples in one half-period sum
constexpr float kMicrometresPerVolt = 20120;
}  // namespace

std::int32_t LvdtTableWord(std::int32_t j) {
  const float s = std::sin(static_cast<float>(2.0 * 3.141592653589793 * j / kTableLength));
  return static_cast<std::int32_t>(32768 - static_cast<double>(s) * kExcitation / kLvdtVoltsPerCount + 0.001);
}

float LvdtHalfVolts(float sum) { return (sum / kSumSamples - 32768.0f) * 2.5f / 32768.0f / 2.0f; }

void RunLvdtMonitor(CRun& r, platform::DrawContext* dc) {
  if (!r.m_x || !r.m_y) return;
  r.m_voltsPerCount = kLvdtVoltsPerCount;
  r.SendCommand(wire::kCellOff);
  if (r.m_linkOk != 1) {
    r.ShowRunError(1);
    return;
  }
  for (std::int32_t j = 0; j < kTableLength; ++j) r.SendWord(LvdtTableWord(j));
  r.m_port.ReadByte();
  if (r.m_port.Failed()) {
    r.m_linkOk = 0;
    r.ShowRunError(1);
    return;
  }
  r.SetFullClientMapping(dc);
  r.WriteStatus(dc, r.m_statusY1 + 100, std::string(56, ' '));
  const float interval = r.m_period;
  const double n = interval > 0 ? static_cast<double>(r.m_runTime) / interval + 0.001 : 0.0;
  const std::int32_t half = r.m_maxPoints / 2;
  const std::int32_t points = static_cast<std::int32_t>(std::clamp(n, 0.0, static_cast<double>(half)));
  r.m_wPointsTotal = points;
  r.m_yRange = 10000;
  Frame(r, dc, 0, r.m_runTime);
  r.m_expectedDuration = r.m_runTime;
  r.SendCommand(wire::kSetE1);
  if (r.m_linkOk != 1) {
    r.ShowRunError(1);
    return;
  }
  MarkStart(r);
  r.m_iNN = 0;
  float reference = 0;
  for (std::int32_t k = 0; k < points; ++k) {
    const float s1 = r.ReadValueWait5(dc);
    if (r.m_abortState) break;
    const float s2 = r.m_port.ReadLE40();
    if (r.m_port.Failed()) {
      r.m_linkOk = 0, r.m_abortState = 1;
      break;
    }
    const float v0 = LvdtHalfVolts(s1) - LvdtHalfVolts(s2);
    if (k == 0) reference = v0;
    const float distance = (v0 - reference) * kMicrometresPerVolt;
    const float t = static_cast<float>(k + 1) * interval;
    r.m_x[k] = t;
    r.m_y[k] = distance;
    r.m_y[half + k] = v0;
    for (float v : {t, distance, v0}) r.WriteTmpValue(&v);
    if (dc) r.RescaleYAxis(dc, distance);
    StatusF(r, dc, "time = %+.1fs  distance = %.1fum   V0 = %+.6fV    ", t, distance, v0);
    if (dc) r.PlotFolded(dc, t, distance);
    r.m_iNN = k + 1;
    if (r.CheckStop(dc)) break;
    if (g_runRedrawRequested) r.DrawRunFrame(dc);
  }
  if (r.m_linkOk == 1) SendStopBytes(r);
  FollowWithChannel2(r, r.m_iNN);
}

}  // namespace acq
