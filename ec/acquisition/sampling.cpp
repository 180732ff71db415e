// The sampling scheme: a sine from the generator on the cell and the input signal
// recorded at a fixed sample interval; and its diagnostic, which computes what a
// record of the sampling clock the generator's frequency would give, without an
// instrument.
#include <algorithm>
#include <cmath>
#include <vector>

#include "acquisition/acq_internal.h"
#include "instrument/acsignal.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {

namespace {

// The limits are tested from the highest down, so their order matters: 25000 fails the first,
// passes the second and gives 65516.
std::int32_t SettleWord(float f) { return f >= 100000 ? 65336 : f >= 10000 ? 65516 : 65526; }

}  // namespace

// The interval is counted in units of 10 ns and taken from 256: 1e-6 s is 100 units and gives 156.
// The 0.001 keeps the cast from dropping a unit, since 1e-6 held as a float comes to slightly
// under 100. The word reaches 0 at 2.56e-6 s.
std::int32_t SamplingIntervalWord(float si) { return 256 - static_cast<std::int32_t>(static_cast<double>(si) * 1e8 + 0.001); }

void RunSamplingScheme(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory}, {r.m_si > 0, kRunErrorNoInterval}})) return;
  r.SetFilters(r.m_eFilter, r.m_rcFilter, r.m_signalFilter);
  r.SetSensitivity(r.m_sensIndex);
  r.m_wGain[0] = r.m_smplGain[0], r.m_wGain[1] = r.m_smplGain[1], r.m_wGain[2] = r.m_smplGain[2];
  r.SetGains(r.m_wGain[0], r.m_wGain[1], r.m_wGain[2]);
  r.SendCommand(r.m_smplChannel == 1 ? wire::kPotentialReadBegin : wire::kPotentialReadEnd);
  r.CellOn();  // nothing with the internal dummy cell
  r.SleepMs(100);
  if (r.m_linkOk != 1) return;
  // At least one point, and no more than the arrays or 65535 allow: a request for 100000 with room
  // for 70000 gives 65535. std::clamp needs m_maxPoints to be at least 1 here.
  const std::int32_t points = std::clamp(r.m_pointCount, 1, std::min(r.m_maxPoints, 65535));
  r.m_wPointsTotal = points;
  // 1 for intervals below 1.9 microseconds: 1 microsecond gives 1, 2 microseconds gives 0.
  r.m_wSine99[2] = r.m_si < 0.0000019 ? 1 : 0;
  rec.TimeFrame(static_cast<float>(points) * r.m_si, -0.001f, 0.001f, true);
  r.m_yRange = 0.001f;
  r.SetAdcRanges(1, 1);
  r.SetSineGenerator();
  r.m_wCmd53 = SettleWord(r.m_freq);
  r.m_wSine99[0] = SamplingIntervalWord(r.m_si);
  r.m_wSine99[1] = 1;
  r.m_wDataMode = 2;
  r.m_wSineCycles = 256;
  r.SendCommand(wire::kStartSineRecord);
  if (r.m_linkOk != 1) return;
  MarkStart(r);
  r.m_iNN = 0;
  for (std::int32_t k = 0; k < points; ++k) {
    const float x = static_cast<float>(k) * r.m_si;
    const float raw = r.ReadValueWait3(dc);
    // Tested before anything is stored, so a wait that was cut short adds no point. It breaks
    // rather than returns, so that the closing command below is still sent.
    if (r.Ended()) break;
    const float v = Volts1(r, raw / 256.0f);
    r.m_x[k] = x;
    r.m_y[k] = v;
    rec.Values(x, v);
    // Without a draw context the points are still stored and recorded; only the scaling and
    // plotting are skipped.
    if (dc) rec.GrowY(v);
    rec.StatusF("t = %+.3fs  i = %+.3eA ", x, v);
    if (dc) rec.Plot(x, v);
    r.m_iNN = k + 1;
  }
  r.SendCommand(wire::kPotentialReadEnd);
}

// Computes 64 records of 2048 points at the chosen clock, folds them onto one record and leaves
// their mean in the arrays as the result.
void RunSamplingDiagnostic(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  if (!r.NeedsMet({{HasArrays(r, 1), kRunErrorNoMemory}})) return;
  // The sine below uses this returned frequency, not the requested m_freq.
  const float fg = r.SetSineGenerator();
  const ac::ClockChoice c = ac::ChooseClockDivider(fg, 50);
  r.m_bestClockDivider = c.divider;
  platform::MessageBox(platform::Format("error=%.8f  Best frequency divider=%.0f,  Total sample time (sec) =%.6f, "
                                        "Signal cycles=%.2f  input m_freq=%.7f f9834=%.7f  match freq=%.7f  ",
                                        c.ratio, c.divider, c.recordSeconds, c.cycles, r.m_freq, fg,
                                        r.m_freq / c.ratio),
                       "Inform", platform::Buttons::Ok, platform::Icon::None);
  // A divider of 100 gives an interval of 2e-6 s; without a positive divider, 50 stands in and
  // gives 1e-6 s.
  r.m_si = (c.divider > 0 ? c.divider : 50.0f) / 50000000.0f;
  rec.TimeFrame(2048 * r.m_si, -1, 1, true);
  r.m_yRange = 1;
  constexpr std::int32_t kRecord = 2048, kRecords = 64, kComputed = kRecord * kRecords;
  std::vector<double> folded(kRecord, 0.0);
  // The arrays may hold fewer than the 131072 computed points; the rest still enter the fold.
  const std::int32_t keep = std::min(kComputed, r.m_maxPoints);
  const float twoPi = static_cast<float>(2 * 3.141592653589793);
  for (std::int32_t k = 0; k < kComputed; ++k) {
    const float x = static_cast<float>(k) * r.m_si;
    const float y = std::sin(twoPi * fg * x + twoPi * r.m_phase / 360.0f);
    // Point 2049 adds to slot 1, for example. Records that each span a whole number of cycles
    // repeat and keep their full height in the mean; otherwise they partly cancel.
    folded[k % kRecord] += y;
    if (k < keep) r.m_x[k] = x, r.m_y[k] = y;
    if (k % kRecord == 0 || k + 1 == kComputed) rec.StatusF("t = %+.3fs  i = %+.3eA ", x, y);
    if (dc && k < kRecord) rec.Plot(x, y);
    // Once per record, so that the window stays responsive during the long computation.
    if (k % kRecord == kRecord - 1) r.PumpMessages();
  }
  const std::int32_t n = std::min(kRecord, r.m_maxPoints);
  // The mean record overwrites the start of the raw points. Raw points after it stay in the arrays
  // but lie beyond the final m_iNN.
  for (std::int32_t j = 0; j < n; ++j) {
    r.m_x[j] = static_cast<float>(j) * r.m_si;
    r.m_y[j] = static_cast<float>(folded[j] / kRecords);
    r.m_iNN = j;  // the record of point j
    rec.Values(r.m_x[j], r.m_y[j]);
  }
  r.m_iNN = n;
  platform::MessageBox(platform::Format("m_iNN=%d  freq=%.2f  phase=%.2f  point=%.0f  m_si=%.5e iCnt=%d  ", r.m_iNN,
                                        fg, r.m_phase, static_cast<float>(kRecord), r.m_si, kComputed),
                       "Inform", platform::Buttons::Ok, platform::Icon::None);
}

}  // namespace acq
