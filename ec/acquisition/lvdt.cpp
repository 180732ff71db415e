// The LVDT monitor: the instrument excites the transformer from an uploaded sine
// and returns two half-period sums per reading; their difference is the output
// voltage V0, and the distance moved since the first reading follows from it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/acq_internal.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "instrument/wire.h"

namespace acq {

namespace {
constexpr float kExcitation = 4.9f;                 // V peak, inverted sine
constexpr float kLvdtVoltsPerCount = 5.0f / 32768;  // the excitation DAC's scale
constexpr std::int32_t kTableLength = 400;
constexpr float kSumSamples = 500 * 50;             // ADC samples in one half-period sum
constexpr float kMicrometresPerVolt = 20120;

// Word j of an inverted sine of `length` words at the 4.9 V excitation.
std::int32_t InvertedSineWord(std::int32_t j, std::int32_t length) {
  const float s = std::sin(static_cast<float>(2.0 * 3.141592653589793 * j / length));
  return static_cast<std::int32_t>(32768 - static_cast<double>(s) * kExcitation / kLvdtVoltsPerCount + 0.001);
}
}  // namespace

std::int32_t LvdtTableWord(std::int32_t j) { return InvertedSineWord(j, kTableLength); }

float LvdtHalfVolts(float sum) { return (sum / kSumSamples - 32768.0f) * 2.5f / 32768.0f / 2.0f; }

namespace {

// One excitation table of the monitor loops: the words sent after wire::kCellOff, the code
// that starts the readings after the table (E1's code, the cell-on code in the other monitor
// loops), and how a reading becomes a distance.
struct MonitorVariant {
  std::vector<std::int32_t> table;
  std::uint32_t start = wire::kSetE1;
  float voltsPerCount = kLvdtVoltsPerCount;
  std::int32_t avgCount = 1;
  float micrometresPerVolt = kMicrometresPerVolt;
  bool rescale = true;  // the y axis follows the distance
};

std::vector<std::int32_t> InvertedSine(std::int32_t length) {
  std::vector<std::int32_t> t(static_cast<size_t>(length));
  for (std::int32_t j = 0; j < length; ++j) t[static_cast<size_t>(j)] = InvertedSineWord(j, length);
  return t;
}

// The readings of every LVDT loop after its start: two sums per reading (or the quarter sums
// of the quadrature loop, reduced by `read`), V0 and the distance from the first reading.
void ReadDistances(CRun& r, RunRecorder& rec, platform::DrawContext* dc, std::int32_t points, float factor, bool rescale,
                   const std::function<bool(float& v0)>& read) {
  MarkStart(r);
  r.m_iNN = 0;
  const std::int32_t half = r.m_maxPoints / 2;
  const float interval = r.m_period;
  Silence silence(r, interval);  // a reading every interval
  float reference = 0;
  for (std::int32_t k = 0; k < points; ++k) {
    float v0 = 0;
    if (!read(v0)) break;
    if (k == 0) reference = v0;
    const float distance = (v0 - reference) * factor;
    const float t = static_cast<float>(k + 1) * interval;
    r.m_x[k] = t;
    r.m_y[k] = distance;
    r.m_y[half + k] = v0;
    rec.Values(t, distance, v0);
    if (dc && rescale) rec.GrowY(distance);
    rec.StatusF("time = %+.1fs  distance = %.1fum   V0 = %+.6fV    ", t, distance, v0);
    if (dc) rec.Plot(t, distance);
    r.m_iNN = k + 1;
    if (r.CheckStop(dc)) break;
    rec.EndPoint();
  }
  if (r.m_linkOk == 1) SendStopBytes(r);
  FollowWithChannel2(r, r.m_iNN);
}

std::int32_t ReadingCount(const CRun& r) {
  const double n = r.m_period > 0 ? static_cast<double>(r.m_runTime) / r.m_period + 0.001 : 0.0;
  return static_cast<std::int32_t>(std::clamp(n, 0.0, static_cast<double>(r.m_maxPoints / 2)));
}

void RunMonitor(CRun& r, platform::DrawContext* dc, const MonitorVariant& v) {
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory}})) return;
  RunRecorder rec(r, dc);
  r.m_voltsPerCount = v.voltsPerCount;
  r.m_avgCount = v.avgCount;
  r.SendCommand(wire::kCellOff);
  if (r.m_linkOk != 1) {
    r.ShowRunError(kRunErrorLinkFailed);
    return;
  }
  for (std::int32_t w : v.table) r.SendWord(w);
  r.m_port.ReadByte();
  if (r.ReplyFailed()) {
    r.ShowRunError(kRunErrorLinkFailed);
    return;
  }
  rec.Status(r.m_statusY1 + 100, std::string(56, ' '));
  const std::int32_t points = ReadingCount(r);
  r.m_wPointsTotal = points;
  r.m_yRange = 10000;
  rec.Frame(0, r.m_runTime);
  r.m_expectedDuration = r.m_runTime;
  r.SendCommand(v.start);
  if (r.m_linkOk != 1) {
    r.ShowRunError(kRunErrorLinkFailed);
    return;
  }
  ReadDistances(r, rec, dc, points, v.micrometresPerVolt, v.rescale, [&r, dc](float& v0) {
    const float s1 = r.ReadValueWait5(dc);
    if (r.m_abortState) return false;
    const float s2 = r.m_port.ReadLE40();
    if (r.ReplyFailed()) return false;
    v0 = LvdtHalfVolts(s1) - LvdtHalfVolts(s2);
    return true;
  });
}

// The sine-table loops of the technique switch: a 1.414 V excitation uploaded with command 23
// (500 samples, then two words 32768 at 65535), the sample timer at the reading interval and
// the sums over what one reading leaves after ten bytes.
constexpr float kSineExcitation = 1.414f;
constexpr std::int32_t kSineLength = 500;
constexpr float kByteSeconds = 10.0f / 19200;  // one byte of the link

bool LoadLvdtSine(CRun& r, RunRecorder& rec, float& sumDivisor) {
  r.SetAcAmplitudeRange(kSineExcitation);
  if (r.m_linkOk != 1) {
    r.ShowRunError(kRunErrorLinkFailed);
    return false;
  }
  r.SleepMs(3);
  r.m_wAc3 = static_cast<std::int32_t>(static_cast<double>(kSineExcitation) * 1000 + 0.1);
  if (r.SineTableHeld(r.m_wAc3) < 0) {  // the reply is read, not compared
    r.ShowRunError(kRunErrorLinkFailed);
    return false;
  }
  std::int32_t result =
      r.SendTable(kSineLength + 100, 0, [&r](std::int32_t j) { return r.SineTableWord(j, kSineLength, kSineExcitation); });
  if (result == 0) result = r.SendTable(2, 65535, [](std::int32_t) { return 32768; });
  if (result != 0) {
    r.ShowRunError(kRunErrorLinkFailed);
    return false;
  }
  r.m_wStage2 = 216;
  r.m_avgCount = 50;
  SetSampleTimer(r, r.m_period);
  r.m_wStartTail[1] = 10;
  const float f = r.m_freq;
  sumDivisor = static_cast<float>(LvdtSumCount(r.m_period, f) * 50);
  r.m_yRange = std::max(r.m_yRange, 1.0f);
  rec.Frame(0, r.m_runTime);
  r.CellOn();
  r.SetImpedanceSensitivity(r.m_sensIndex, f);
  return true;
}

// Loads the sine table and sends the start code of a sine-table loop: the reading count,
// or -1 when the table was refused or the instrument did not take the start.
std::int32_t StartSineLoop(CRun& r, RunRecorder& rec, std::uint32_t start, float& sumDivisor) {
  if (!LoadLvdtSine(r, rec, sumDivisor)) return -1;
  const std::int32_t points = ReadingCount(r);
  r.m_wPointsTotal = points;
  r.m_expectedDuration = r.m_runTime;
  r.SendCommand(start);
  if (r.m_linkOk != 1) {
    r.ShowRunError(kRunErrorLinkFailed);
    return -1;
  }
  return points;
}

}  // namespace

std::int32_t LvdtSumCount(float interval, float frequency) {
  return static_cast<std::int32_t>((interval - 10 * kByteSeconds) * frequency) - 10;
}

float LvdtSineMicrometresPerVolt(float amplitude) { return amplitude == 4.0f ? 13200.0f : 20000.0f; }

void RunLvdtMonitor(CRun& r, platform::DrawContext* dc) {
  MonitorVariant v;
  v.table = InvertedSine(kTableLength);
  RunMonitor(r, dc, v);
}

void RunLvdtRawTable(CRun& r, platform::DrawContext* dc) {
  MonitorVariant v;
  for (std::int32_t j = 0; j < 128; ++j)
    v.table.push_back(static_cast<std::int32_t>(
        static_cast<double>(std::sin(static_cast<float>(2.0 * 3.141592653589793 * j / 64))) * 1500 + 2298));
  v.start = wire::kCellOn;
  v.voltsPerCount = 0.000245f;
  v.avgCount = 32;
  v.micrometresPerVolt = 20000;
  v.rescale = false;
  RunMonitor(r, dc, v);
}

void RunLvdtMonitorAlt(CRun& r, platform::DrawContext* dc) {
  MonitorVariant v;
  v.table = InvertedSine(200);
  v.start = wire::kCellOn;
  v.avgCount = 100;
  v.micrometresPerVolt = 64000;
  RunMonitor(r, dc, v);
}

void RunLvdt(CRun& r, platform::DrawContext* dc) {
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory}})) return;
  RunRecorder rec(r, dc);
  float sumDivisor = 1;
  const std::int32_t points = StartSineLoop(r, rec, wire::kStartLvdt, sumDivisor);
  if (points < 0) return;
  const float half = r.m_adcFullScale1 / 2;
  ReadDistances(r, rec, dc, points, LvdtSineMicrometresPerVolt(r.m_amplitude), true, [&r, dc, half, sumDivisor](float& v0) {
    const float s1 = r.ReadValueWait5(dc);
    if (r.m_abortState) return false;
    const float s2 = r.m_port.ReadLE40();
    if (r.ReplyFailed()) return false;
    auto volts = [&](float s) { return (s / sumDivisor - 32768.0f) * half / 32768.0f; };
    v0 = volts(s1) - volts(s2);
    return true;
  });
}

void RunLvdtQuadrature(CRun& r, platform::DrawContext* dc) {
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory}})) return;
  RunRecorder rec(r, dc);
  r.SetFilters(1, 0, 1);
  if (r.m_linkOk != 1) {
    r.ShowRunError(kRunErrorLinkFailed);
    return;
  }
  float sumDivisor = 1;
  const std::int32_t points = StartSineLoop(r, rec, wire::kStartAcv, sumDivisor);
  if (points < 0) return;
  std::int32_t k = 0;
  r.m_overflow = 0;
  ReadDistances(r, rec, dc, points, LvdtSineMicrometresPerVolt(r.m_amplitude), true, [&r, &rec, dc, &k, sumDivisor](float& v0) {
    float q[4];
    q[0] = r.ReadValueWait5(dc);
    if (r.m_abortState) return false;
    for (int j = 1; j < 4; ++j) q[j] = r.m_port.ReadLE40();
    const float fmax = (r.m_port.ReadLE16() - 32768.0f) * r.m_adcFullScale1 / 32768.0f;
    const float fmin = (r.m_port.ReadLE16() - 32768.0f) * r.m_adcFullScale1 / 32768.0f;
    if (r.ReplyFailed()) return false;
    r.m_port.WriteByte(0);  // go on
    for (float& x : q) x = (x / sumDivisor - 32768.0f) * r.m_adcFullScale1 / 32768.0f / 4;
    v0 = q[0] + q[1] - q[2] - q[3];  // the in-phase part of the transformer's output
    const float over = std::max(fmax, -fmin);
    if (over > r.m_adcOverflow1)
      CheckOverflow(r, rec, over,
                    platform::Format("Point %d Overflow!  fMax=%.3f  fMin=%.3f  adcov=%.3f ", k, static_cast<double>(fmax),
                                     static_cast<double>(fmin), static_cast<double>(r.m_adcOverflow1))
                        .c_str());
    ++k;
    return r.CheckAbortLevel(fmax * r.m_sensScale) == 0;
  });
}

}  // namespace acq
