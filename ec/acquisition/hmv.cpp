// Hydrodynamic modulation voltammetry: a potential staircase while the rotation
// rate of the disk electrode follows a sine in its square root; each point is half
// the difference of the current summed over the two halves of the modulation.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/wire.h"
#include "platform/ui.h"

namespace acq {

std::int32_t HmvTableWord(std::int32_t j, float amplitudeRpm, float rotationRpm, float dacScale) {
  const float a = std::sqrt(std::max(0.0f, amplitudeRpm)), b = std::sqrt(std::max(0.0f, rotationRpm));
  const float u = static_cast<float>(a * std::sin(2.0 * 3.141592653589793 * j / 200.0) + b);
  const float rpm = u * u;
  const double w = static_cast<double>(rpm) * 32767 / 10000 / dacScale + 32768 + 0.001;
  return static_cast<std::int32_t>(std::clamp(w, 0.0, 65535.0));
}

// The bytes of one point on the line: the sums over the two halves of the modulation, and a
// status (1: the converter overflowed).
constexpr int kHmvSumBytes = 5;
constexpr int kHmvPointBytes = 2 * kHmvSumBytes + 1;

void RunHmv(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory},
                   {r.m_incrE > 0, kRunErrorNoIncrement},
                   {r.m_freq > 0, kRunErrorNoFrequency}}))
    return;
  const long long n = static_cast<long long>(std::fabs((r.m_finalE - r.m_initE) / r.m_incrE) + 0.001);
  const std::int32_t points = static_cast<std::int32_t>(std::clamp<long long>(n, 0, r.m_maxPoints));
  r.m_wPointsTotal = points;
  const bool up = !(r.m_finalE < r.m_initE);
  r.m_si = up ? r.m_incrE : -r.m_incrE;
  // The modulation table: 200 rotation DAC words over one modulation period.
  r.SendCommand(wire::kHmvSetup);
  if (r.m_linkOk != 1) return;
  for (std::int32_t j = 1; j <= 200; ++j) r.SendWord(HmvTableWord(j, r.m_amplitude, r.m_rotationRate, r.m_dacGain));
  r.m_port.ReadByte();
  if (r.ReplyFailed()) return;
  const float t = 1.0f / r.m_freq / 200.0f;
  SetSampleTimer(r, t);
  r.m_wStartA = static_cast<std::int32_t>(r.m_segments + 0.001f);
  r.m_avgCount = std::clamp(static_cast<std::int32_t>((t - 0.00001f) / r.m_baseSamplePeriod), 1, 65535);
  const float sumDivisor = static_cast<float>(r.m_avgCount) * 100.0f * std::max(1.0f, std::trunc(r.m_segments + 0.001f));
  r.SetIncrementWordsScaled(r.m_si);
  rec.Frame(std::min(r.m_initE, r.m_finalE), std::max(r.m_initE, r.m_finalE));
  r.CellOn();
  if (r.Precondition(dc) == 1 || r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  r.SendCommand(wire::kStartHmv);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);
  r.m_iNN = 0, r.m_overflow = 0;
  // The points stream whole until the count. Its framing cannot be followed: a point's status byte
  // breaks the readings' width, and a sum misframed by a lost byte can pass for a sum (its top byte
  // from a low byte that happens to be small) for as many points as the signal leaves it so. A loss
  // seen in the data keeps no point; a stream that ends short of whole points lost bytes.
  r.BeginReadingStream(kHmvPointBytes, 1, 1, false);
  // A point lasts its modulation cycles; the instrument is silent meanwhile.
  Silence silence(r, std::max(1.0f, r.m_segments) / r.m_freq);
  const float fs = r.m_adcFullScale1 / 32768.0f;
  for (std::int32_t k = 0; k < points; ++k) {
    const float x = r.m_initE + static_cast<float>(k + 1) * r.m_si;
    r.m_x[k] = x;
    const float s1 = r.MeanReading(r.ReadValueWaitBytes(dc, kHmvSumBytes), sumDivisor);
    if (r.Ended()) break;
    const float s2 = r.MeanReading(r.ReadValueWaitBytes(dc, kHmvSumBytes), sumDivisor);
    if (r.Ended()) break;
    const std::int32_t status = r.ReadValueWait1(dc);
    if (r.Ended()) break;
    if (status != 0 && status != 1) {
      r.FailDataUnplaced("a status byte the instrument does not send (bytes were lost or garbled)");
      break;
    }
    const float i1 = -((s1 - 32768.0f) * fs) * r.m_sensScale;
    const float i2 = -((s2 - 32768.0f) * fs) * r.m_sensScale;
    float i = (i1 - i2) / 2;
    if (r.m_cathodicPositive == 0) i = -i;
    r.m_y[k] = i;
    rec.Values(x, i);
    if (dc) rec.GrowY(i);
    if (status != 0) {
      if (r.m_overflow == 0) platform::Beep(platform::BeepKind::Default);
      r.m_overflow = 1;
      rec.Note("Overflow!");
    }
    rec.StatusF("E = %+.3fV  i = %+.3eA     ", x, i);
    if (dc) rec.Plot(x, i);
    if (!AfterPoint(r, rec, dc, k, i)) break;
  }
  if (r.m_iNN > 0) {
    float& last = r.m_x[r.m_iNN - 1];
    if (up ? last > r.m_finalE : last < r.m_finalE) last = r.m_finalE;
  }
}

}  // namespace acq
