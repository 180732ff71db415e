// Integrated pulsed amperometric detection: a six-step waveform (Start, Forward
// Scan, Reverse Scan, Hold, Oxidation, Reduction) repeated for a number of cycles.
// The instrument samples the current at a fixed tick from 10 ms before the end of
// the Start step, through both scans, to 10 ms into the Hold step, and sends per
// cycle the largest and smallest converter reading and the sum of the samples;
// the loop stores their mean, one point per cycle.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "acquisition/acq_internal.h"
#include "acquisition/panes.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {

namespace {
constexpr float kTick = 1.5259e-5f;  // s per sample of the integration window
constexpr float kEdge = 0.01f;       // s of the window in the Start and Hold steps

// A cycle's record on the line: the largest and the smallest converter code of the window's
// samples (2 bytes each), then the sum of its codes (4 bytes), each low byte first.
constexpr int kRecordBytes = 8;
using Record = std::array<std::uint8_t, kRecordBytes>;

struct RecordValues {
  double high, low, mean;
};

// The values of the 8 bytes from `at` on, over `first` and then `second`.
RecordValues ValuesAt(const Record& first, const Record& second, int at, double samples) {
  auto byte = [&](int k) {
    return static_cast<double>(at + k < kRecordBytes ? first[at + k] : second[at + k - kRecordBytes]);
  };
  const double sum = byte(4) + 256.0 * (byte(5) + 256.0 * (byte(6) + 256.0 * byte(7)));
  return {byte(0) + 256.0 * byte(1), byte(2) + 256.0 * byte(3), sum / samples};
}

// A record the converter can give: its extremes in order and the mean of its samples between
// them (by at most 1% of the range, as the other loops' records are judged).
bool Holds(const RecordValues& v) {
  constexpr double kMargin = 0.01 * 65536.0;
  return v.low <= v.high + kMargin && v.mean >= v.low - kMargin && v.mean <= v.high + kMargin;
}

// Where a byte lost on the way left the records misframed. Once bytes were lost before a
// record, the record that came whole after them lies at one of the seven other offsets into it
// and the next, and holds there: a record that holds while no other offset does lines up. Two
// such records in a row are known to line up (a second loss close after a first can spoil the
// other offsets' records of one), and a loss lies after the first of them. A signal whose
// records hold at other offsets too (a steady current) is known to line up nowhere: a fault
// then keeps no point.
class RecordFraming {
 public:
  explicit RecordFraming(double samples) : samples_(samples) {}
  // The next record, whole.
  void Take(const Record& rec) {
    if (taken_ > 0) {
      bool alone = Holds(ValuesAt(last_, rec, 0, samples_));
      for (int at = 1; at < kRecordBytes && alone; ++at) alone = !Holds(ValuesAt(last_, rec, at, samples_));
      if (alone && lastAlone_) firstDoubtful_ = taken_ - 1;
      lastAlone_ = alone;
    }
    last_ = rec;
    ++taken_;
  }
  // The first record (0-based) that may not line up.
  std::int64_t FirstDoubtful() const { return firstDoubtful_; }
  // The last record falls n bytes short (1-7) of the count the instrument sends: a loss of
  // 8 - n bytes leaves it so, and the record before it then holds n bytes further on, over
  // the n that came.
  bool ShortOfALoss(const Record& part, int n) const {
    return taken_ > 0 && n > 0 && n < kRecordBytes && Holds(ValuesAt(last_, part, n, samples_));
  }

 private:
  double samples_;
  Record last_{};
  std::int64_t taken_ = 0, firstDoubtful_ = 0;
  bool lastAlone_ = false;
};
}  // namespace

void RunIpad(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 2), kRunErrorNoMemory}})) return;
  const float* E = r.m_stepE;
  const float* T = r.m_stepTime;
  float period = 0;
  for (int k = 0; k < 6; ++k) period += T[k];
  r.m_si = period;
  r.m_initE = E[0];
  float emax = -10, emin = 10;
  for (float e : {r.m_initE, E[0], E[1], E[2], E[3], E[4], E[5]}) emax = std::max(emax, e), emin = std::min(emin, e);
  if (!SpanAllowed(r, emax, emin)) return;
  // One point per cycle, without merging: the cycles must fit the arrays.
  const long long cycles = static_cast<long long>(std::max(0.0f, std::trunc(r.m_segments)));
  if (cycles > M) {
    r.RaiseRunError(kRunErrorTooManyCycles);
    return;
  }
  if (!r.NeedsMet({{period > 0, kRunErrorZeroStepTimes}, {T[1] > 0 && T[2] > 0, kRunErrorNoScanTime}})) return;
  // A wide span moves the E1 DAC to 0.2 mV counts; its range goes with the words.
  if (r.m_voltsPerCount > 0.0001001f) r.SetPotentialRange(0);
  const float shift = RangeShift(r, emax, emin, r.m_initE);
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);
  std::int32_t* tab = r.m_wStepTable;
  for (int k = 0; k < 6; ++k) tab[table::kDacWord + k] = r.EToDacWord(E[k] + shift);
  r.m_wPointsTotal = static_cast<std::int32_t>(cycles);

  // Timers and counts of the window: 10 ms, the forward and reverse scans in ticks
  // (each with its increment per tick), 10 ms.
  PhaseTimer(r, 0, T[0] - kEdge);
  const auto edge = static_cast<std::int32_t>(kEdge / kTick + 0.001f);
  tab[table::kPoints + 0] = edge;
  PhaseTimer(r, 1, kTick);
  const float n1 = T[1] / kTick, n2 = T[2] / kTick;
  tab[table::kPoints + 1] = static_cast<std::int32_t>(n1 + 0.001f);
  r.SetIncrementWords2((E[1] - E[0]) / n1);
  tab[table::kDataMode + 1] = r.m_wEHigh, tab[table::kAvgCount + 1] = r.m_wELow;
  tab[table::kPoints + 2] = static_cast<std::int32_t>(n2 + 0.001f);
  r.SetIncrementWords2((E[2] - E[1]) / n2);
  tab[table::kDataMode + 2] = r.m_wEHigh, tab[table::kAvgCount + 2] = r.m_wELow;
  tab[table::kPoints + 3] = edge;
  PhaseTimer(r, 3, T[3] - kEdge);
  PhaseTimer(r, 4, T[4]);
  PhaseTimer(r, 5, T[5]);
  const double samples = static_cast<double>(tab[table::kPoints]) + tab[table::kPoints + 1] +
                         tab[table::kPoints + 2] + tab[table::kPoints + 3];
  r.m_avgCount = static_cast<std::int32_t>(samples);

  // The live plot: one point per cycle against time.
  PanePlot plot{r, rec};
  plot.scales = std::clamp(r.m_scalesDuringRun, 1, 3);
  plot.x0 = plot.xMax = period * static_cast<float>(std::clamp<long long>(cycles, 1, 500));
  r.m_yRange = r.m_sensitivity;
  PaneRanges(r, r.m_sensitivity, r.m_sensitivity);
  DrawLayout(plot, false);

  if (!PreRun(r, dc, false, false)) return;
  r.SendCommand(wire::kStartIpad);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  MarkStart(r);

  Silence silence(r, period);
  r.m_iNN = 0, r.m_charge = 0, r.m_overflow = 0;
  const float fs = r.m_adcFullScale1;
  RecordFraming framing(samples);
  for (long long i = 0; i < cycles; ++i) {
    const float x = static_cast<float>(i + 1) * period;
    r.m_x[i] = x;
    // The cycle's record: the extremes of its samples, then their sum.
    Record bytes{};
    int got = 0;
    while (got < kRecordBytes) {
      const float b = r.ReadValueWaitBytes(dc, 1);
      if (r.Ended()) break;
      bytes[static_cast<std::size_t>(got++)] = static_cast<std::uint8_t>(b);
    }
    if (got < kRecordBytes) {
      // The instrument fell silent inside the last record, as it does when bytes were lost: the
      // records before it may have been read from the wrong bytes.
      if (r.RunFailed() && i + 1 == cycles && framing.ShortOfALoss(bytes, got))
        r.m_outcome.KeepBefore(
            framing.FirstDoubtful(),
            platform::Format("the last cycle's record came %d bytes short, as a loss leaves it: "
                             "the records may not line up from cycle %lld",
                             kRecordBytes - got, static_cast<long long>(framing.FirstDoubtful() + 1)));
      return;
    }
    const RecordValues values = ValuesAt(bytes, bytes, 0, samples);
    framing.Take(bytes);
    if (!Holds(values)) {
      r.FailData(platform::Format("a cycle's record whose mean lies outside its own extremes (mean %.0f, extremes "
                                  "%.0f to %.0f of 0-65535: bytes lost or garbled)",
                                  values.mean, values.low, values.high),
                 framing.FirstDoubtful(),
                 platform::Format("the records may not line up from cycle %lld",
                                  static_cast<long long>(framing.FirstDoubtful() + 1)));
      return;
    }
    // The extremes in converter volts (no calibration).
    const float hi = (static_cast<float>(values.high) - 32768.0f) * fs / 32768.0f;
    const float lo = (static_cast<float>(values.low) - 32768.0f) * fs / 32768.0f;
    rec.TextArea();
    if (hi > r.m_adcOverflow1 || lo < -r.m_adcOverflow1) {
      r.m_statusText.clear();
      platform::AppendFormat(r.m_statusText, "Point %d Overflow!  Max=%.0fV  Min=%.0fV", static_cast<int>(i + 1), hi, lo);
      rec.Note(r.m_statusText);
    }
    const float v = Volts1(r, static_cast<float>(values.mean));
    CheckOverflow(r, rec, v);
    const float y = Current(r, v, r.m_sensScale);
    r.m_y[i] = y;
    r.m_charge += y * period;
    rec.Values(x, y);
    if (plot.scales == 1) rec.GrowY(y);
    rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %+.3eC ", x, y, r.m_charge);
    if (plot.scales == 1) rec.Plot(x, y);
    else PlotInPanes(plot, x, y, 0);
    const auto stored = static_cast<std::int32_t>(i + 1);
    if (r.CheckAbortLevel(y)) {
      r.m_iNN = stored;
      return;
    }
    GrowTimeAxis(plot, x, stored);
    r.m_iNN = stored;
    rec.EndPoint();
  }
  SendStopBytes(r);
}

}  // namespace acq
