// Segment-table programmes: sweep-step functions (six sweeps and six steps in
// turn, each segment with its own timing, streamed or kept in the instrument and
// sent after the run), multi-potential steps (a table of steps repeated for a
// number of cycles) and the special steps. The instrument runs the whole
// programme from one 152-word block; the host follows it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "acquisition/acq_internal.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace acq {

void SetSweepSegmentTiming(CRun& r, float rate) {
  SetSampleTimer(r, r.m_voltsPerCount / rate);
  r.m_wStartA = static_cast<std::int32_t>(r.m_si / 0.001f + 0.001f);  // the interval in whole mV
  r.m_wStartC = r.m_voltsPerCount < 0.000101f ? 10 : 5;                 // DAC counts per mV
  // In single precision, as the parameters are held.
  auto sumPerMillivolt = [&](float bytes) {
    float n = (0.001f / rate - bytes * r.m_minInterval) / r.m_baseSamplePeriod;
    n = std::min(n, 65536.0f);
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(n / 10 + 0.001f));
  };
  if (r.m_auxRecord) {
    r.m_wDataMode = stepmode::kTwoReadings + stepmode::kSums4;
    sumPerMillivolt(6);
  } else if (rate > r.m_maxScanRateLimit) {
    r.m_wDataMode = stepmode::kFastWords;
    static constexpr struct { double upTo; std::int32_t count; } kLadder[] = {
        {0.78125, 7}, {1.5625, 6}, {3.125, 5}, {6.25, 4}, {12.5, 3}, {25.1, 2}, {50.1, 1}};
    for (const auto& step : kLadder)
      if (rate <= step.upTo) {
        r.m_avgCount = step.count;
        break;
      }
  } else if (rate > 0.2001) {
    r.m_wDataMode = stepmode::kWords;
    r.m_avgCount = 6;
  } else {
    r.m_wDataMode = stepmode::kSums4;
    sumPerMillivolt(0);
  }
}

void SetStepTiming(CRun& r) {
  const float t = r.m_runTime;
  SetSampleTimer(r, t);
  if (r.m_auxRecord) {
    r.m_wDataMode = stepmode::kTwoReadings + stepmode::kSums4;
    const float c = ((t - 6 * r.m_minInterval) / 2) / r.m_baseSamplePeriod + 0.001f;
    r.m_avgCount = static_cast<std::int32_t>(std::clamp(c, 1.0f, 65535.0f));
  } else if (t <= r.m_minSampleTime) {
    r.m_wDataMode = stepmode::kFastWords;
    SetAveragingCount(r, t);
    if (r.m_avgCount >= 256) r.m_avgShift = 8;
  } else {
    // Counts take the small epsilon of every conversion to a count.
    const float c = (t - 3 * r.m_minInterval) / r.m_baseSamplePeriod + 0.001f;
    if (c <= 255) {
      r.m_wDataMode = stepmode::kSums3;
      r.m_avgCount = std::max(1, static_cast<std::int32_t>(c));
    } else {
      r.m_wDataMode = stepmode::kSums4;
      const float c4 = (t - 4 * r.m_minInterval) / r.m_baseSamplePeriod + 0.001f;
      r.m_avgCount = static_cast<std::int32_t>(std::clamp(c4, 1.0f, 65535.0f));
    }
  }
}

namespace {

using table::kAvgCount;
using table::kDacWord;
using table::kDataMode;
using table::kOn;
using table::kPoints;
using table::kSweepUp;

// The segment's timer words from the last timing call, with its data mode and count.
void KeepTiming(RunRegisters& r, int s) {
  std::int32_t* tab = r.m_wStepTable;
  tab[table::kReload + s] = r.m_wTimerReload;
  tab[table::kMode + s] = r.m_wTimerMode;
  tab[table::kDivider + s] = r.m_wTimerDivider;
  tab[kDataMode + s] = r.m_wDataMode;
  tab[kAvgCount + s] = r.m_avgCount;
}

// Sweep k of the programme: its start and end potential and its rate.
float SweepInit(const CRun& r, int k) { return r.m_stepE2[k]; }
float SweepFinal(const CRun& r, int k) { return r.m_stepTime2[k]; }

// Frame of a segment: a sweep over its potentials, a step over its time; both
// plots with the auxiliary signal.
void SegmentFrame(CRun& r, RunRecorder& rec, int s, bool clear) {
  const int k = s / 2;
  const bool step = s % 2 == 1;
  float x0 = 0, x1 = r.m_stepTime[k];
  if (!step) {
    x0 = std::min(SweepInit(r, k), SweepFinal(r, k)), x1 = std::max(SweepInit(r, k), SweepFinal(r, k));
    r.m_lowE = x0, r.m_highE = x1;
  }
  if (!(x1 > x0)) x1 = x0 + 1;
  r.m_yRange = r.m_sensitivity;
  rec.SegmentFrame(x0, x1, step, clear, r.m_auxRecord != 0);
}

// Points of each segment as filled, moved together so that no unfilled slot stays
// between them; the segment end indices (cumulative) and m_iNN follow.
void CloseUpSegments(CRun& r, const std::int32_t* offset, const std::int32_t* filled, bool aux) {
  const std::int32_t half = r.m_maxPoints / 2;
  std::int32_t at = 0;
  for (int s = 0; s < 12; ++s) {
    const std::int32_t n = filled[s];
    if (n > 0 && offset[s] != at) {
      for (std::int32_t j = 0; j < n; ++j) {
        r.m_x[at + j] = r.m_x[offset[s] + j];
        r.m_y[at + j] = r.m_y[offset[s] + j];
        if (aux) r.m_y[half + at + j] = r.m_y[half + offset[s] + j];
      }
    }
    at += n;
    r.m_wStepTable[kPoints + s] = at;
    r.m_resultBlock[s] = at;
  }
  r.m_iNN = at;
}

}  // namespace

// ---------------------------------------------------------------- sweep-step functions

namespace {

// The first reading of a streamed segment whose last (highest) byte leapt from the last reading
// of its value. A byte lost in a stream of words moves a low byte into the high place: the
// reading that holds the loss leaps, by as much as the two bytes differ. When they differ
// little, the statistic of the framing (the change of the last byte less that of the first)
// hardly moves on that reading or on the misframed ones after it, and a second loss soon after
// puts the framing right again, every reading after it one reading late: nothing more shows
// that stretch. A good reading leaps only where the signal moves by a high byte's step at once.
struct LeapWatch {
  static constexpr int kLeap = ReadingFraming::kInOrder;
  int bytes = 2, lanes = 1;
  std::int64_t readings = 0, leapAt = -1;
  std::uint8_t prevLast[ReadingFraming::kMaxLanes] = {};
  void Begin(int b, int l) { *this = LeapWatch{}, bytes = b, lanes = l; }
  void Take(double value) {
    const auto lane = static_cast<std::size_t>(readings % lanes);
    const auto v = static_cast<std::uint64_t>(std::max(0.0, value));
    const auto last = static_cast<std::uint8_t>((v >> (8 * (bytes - 1))) & 0xFF);
    if (readings >= lanes && leapAt < 0) {
      const int d = std::abs(static_cast<int>(last) - static_cast<int>(prevLast[lane]));
      if (std::min(d, 256 - d) >= kLeap) leapAt = readings;
    }
    prevLast[lane] = last;
    ++readings;
  }
};

// One body for both loops: with the auxiliary signal every point carries a voltage
// on channel 2 beside the current, and nothing is kept in the instrument.
void SweepStep(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const bool aux = r.m_auxRecord != 0;
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 16), kRunErrorNoMemory},
                   {r.m_sampleInterval > 0, kRunErrorNoInterval},
                   {r.m_runTime > 0, kRunErrorNoInterval}}))
    return;
  std::int32_t* tab = r.m_wStepTable;
  r.m_wStartTail[7] = aux ? 1 : 0;
  float span[6];
  double spans = 0, times = 0;
  for (int k = 0; k < 6; ++k) {
    const float d = SweepFinal(r, k) - SweepInit(r, k);
    tab[kSweepUp + k] = d >= 0 ? 1 : 0;
    span[k] = std::fabs(d);
    const bool sweep = span[k] >= 0.01f && r.m_stepRate[k] > 0;
    if (!sweep) span[k] = 0;
    tab[kOn + 2 * k] = sweep ? 1 : 0;
    float& T = r.m_stepTime[k];
    const bool step = !(T < 3 * r.m_runTime || T < 0.0009999f);
    if (!step) T = 0;
    tab[kOn + 2 * k + 1] = step ? 1 : 0;
    while (T / r.m_runTime > 65535) r.m_runTime *= 2;
    spans += span[k], times += T;
  }
  // Streamed or kept: any sweep above the slow rates, or steps faster than the line.
  bool kept = false;
  for (int k = 0; k < 6; ++k) kept = kept || (tab[kOn + 2 * k] && r.m_stepRate[k] > r.m_maxScanRateLimit);
  kept = !aux && (kept || r.m_runTime < r.m_minSampleTime);
  const double capacity = aux ? M / 4 : kept ? r.m_pointLimit / 2 : M / 2;
  r.m_si = r.m_sampleInterval;
  while (spans / r.m_si > capacity) r.m_si *= 2;
  while (times / r.m_runTime > capacity) r.m_runTime *= 2;
  if (!aux)
    for (int k = 0; k < 6; ++k)
      while (span[k] / r.m_si > 65535) r.m_si *= 2;

  float emax = -10, emin = 10;
  auto take = [&](float e) { emax = std::max(emax, e), emin = std::min(emin, e); };
  take(r.m_initE);
  for (int k = 0; k < 6; ++k) take(SweepInit(r, k)), take(SweepFinal(r, k)), take(r.m_stepE[k]);
  if (!SpanAllowed(r, emax, emin)) return;
  const float shift = RangeShift(r, emax, emin, r.m_initE);
  if (r.m_voltsPerCount > 0.0001001f) r.SetPotentialRange(0);
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);

  std::int32_t count[12];
  for (int k = 0; k < 6; ++k) {
    count[2 * k] = static_cast<std::int32_t>(span[k] / r.m_si + 0.001f);
    tab[kDacWord + 2 * k] = r.EToDacWord(SweepInit(r, k) + shift);
    count[2 * k + 1] = static_cast<std::int32_t>(r.m_stepTime[k] / r.m_runTime + 0.001f);
    tab[kDacWord + 2 * k + 1] = r.EToDacWord(r.m_stepE[k] + shift);
  }
  for (int k = 0; k < 6; ++k) {
    const int s = 2 * k;
    if (tab[kOn + s] && count[s] > 0) {
      SetSweepSegmentTiming(r, r.m_stepRate[k]);
      KeepTiming(r, s);
    } else {
      tab[kDataMode + s] = stepmode::kSkipped, count[s] = 0;
    }
  }
  for (int k = 0; k < 6; ++k) {
    const int s = 2 * k + 1;
    if (tab[kOn + s] && count[s] > 0) {
      SetStepTiming(r);
      KeepTiming(r, s);
    } else {
      tab[kDataMode + s] = stepmode::kSkipped, count[s] = 0;
    }
  }
  std::int32_t offset[12];
  for (int s = 0, at = 0; s < 12; ++s) offset[s] = at, at += count[s];
  // Each segment's point count in the retrieve file; 0 for a segment the instrument keeps.
  for (int s = 0; s < 12; ++s) rec.HeaderValue(tab[kDataMode + s] == stepmode::kFastWords ? 0 : count[s]);
  // Frame of the first segment that runs; a programme without one has nothing to record.
  int first = -1;
  for (int s = 0; s < 12 && first < 0; ++s)
    if (tab[kOn + s] && tab[kDataMode + s] != stepmode::kSkipped) first = s;
  if (first < 0) {
    r.RaiseRunError(kRunErrorEmptySteps);
    return;
  }
  if (aux) r.m_yRange2 = 1e-5f;
  SegmentFrame(r, rec, first, false);

  if (!PreRun(r, dc, false, false)) return;
  // The block carries each sweep's span in whole millivolts.
  for (int s = 0; s < 12; ++s) tab[kPoints + s] = count[s];
  for (int k = 0; k < 6; ++k)
    if (count[2 * k] > 0) tab[kPoints + 2 * k] = static_cast<std::int32_t>(span[k] / 0.001f + 0.001f);
  r.SendCommand(wire::kStartSweepStep);
  for (int s = 0; s < 12; ++s) tab[kPoints + s] = count[s];
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0;
  MarkStart(r);

  // The segments in turn: kept ones are waited through, streamed ones followed point by point.
  const std::int32_t half = M / 2;
  std::int32_t filled[12] = {};
  // Each streamed segment's first doubtful point once bytes are known lost (-1: none seen).
  std::int32_t doubtful[12];
  std::fill(doubtful, doubtful + 12, -1);
  LeapWatch leaps;
  bool stopped = false;
  const std::int32_t stepsPerPoint = std::max(1, r.m_wStartC);
  r.m_overflow = 0;
  for (int s = 0; s < 12 && !stopped; ++s) {
    const std::int32_t mode = tab[kDataMode + s];
    if (!tab[kOn + s] || mode == stepmode::kSkipped) continue;
    const int k = s / 2;
    const bool step = s % 2 == 1;
    const double duration = step ? r.m_stepTime[k] : span[k] / r.m_stepRate[k];
    if (mode == stepmode::kFastWords) {  // kept in the instrument: its points come after the run
      rec.TextArea();
      rec.Clear(false);
      rec.StatusF(step ? "Segment %d:  Step" : "Segment %d:  Sweep", s + 1);
      // Nothing to read: the window stays alive, and a Stop (or a pause) is taken as it comes.
      r.WaitUnlessStopped(static_cast<std::uint32_t>(duration * 1000));
      if (r.CheckStop(dc)) {
        stopped = true;
        break;
      }
      continue;
    }
    SegmentFrame(r, rec, s, true);
    rec.ShowFrom(offset[s]);  // a redraw shows the present segment
    if (step) r.m_charge = 0;
    else r.m_scanDirection = tab[kSweepUp + k];
    // Readings per point: one per mV of a sweep, one per step interval.
    const int n = step ? 1 : std::max(1, static_cast<int>(r.m_si / 0.001f + 0.001f));
    const float divisor = aux ? tab[kAvgCount + s] * (step ? 1.0f : 10.0f)
                          : mode == stepmode::kSums4 && !step ? static_cast<float>(tab[kAvgCount + s]) * stepsPerPoint
                          : mode == stepmode::kWords ? 1.0f
                                                     : static_cast<float>(tab[kAvgCount + s]);
    const int bytes = mode == stepmode::kWords ? 2 : mode == stepmode::kSums3 ? 3 : 4;
    // Each streamed segment is a stream of its own form: the one before it is judged as it ends
    // (a stretch that stopped lining up lost bytes), and this one's readings are framed from its
    // first point on (with the auxiliary voltage, current and voltage take turns).
    r.FindMisframedStream();
    if (aux) r.BeginReadingStream(4, 2 * n, 2, true, offset[s]);
    else r.BeginReadingStream(bytes, n, 1, true, offset[s]);
    leaps.Begin(aux ? 4 : bytes, aux ? 2 : 1);
    const int perPoint = aux ? 2 * n : n;
    Silence silence(r, step ? r.m_runTime : r.m_si / r.m_stepRate[k]);
    float E = SweepInit(r, k);
    bool ended = false;
    for (std::int32_t j = 0; !ended; ++j) {
      const float x = step ? static_cast<float>(j + 1) * r.m_runTime : (E += tab[kSweepUp + k] ? r.m_si : -r.m_si);
      if (j == count[s]) break;
      r.m_x[offset[s] + j] = x;
      if (r.CheckStop(dc)) {
        stopped = true;
        break;
      }
      double sumI = 0, sumV = 0;
      for (int m = 0; m < n && !r.Ended(); ++m) {
        const float readI = ReadRaw(r, dc, aux ? 4 : bytes);
        sumI += readI;
        if (!r.Ended()) leaps.Take(readI);
        if (aux && !r.Ended()) {
          const float readV = r.ReadValueWait4(dc);
          sumV += readV;
          if (!r.Ended()) leaps.Take(readV);
        }
      }
      // The reading before the leap may hold the loss as well.
      if (leaps.leapAt >= 0 && doubtful[s] < 0)
        doubtful[s] =
            offset[s] + static_cast<std::int32_t>(std::max<std::int64_t>(0, leaps.leapAt - leaps.lanes) / perPoint);
      const float meanI = r.MeanReading(sumI, static_cast<double>(n) * divisor);
      const float meanV = aux ? r.MeanReading(sumV, static_cast<double>(n) * divisor) : 0.0f;
      if (r.Ended()) {
        stopped = true;
        break;
      }
      const float v = Volts1(r, meanI);
      CheckOverflow(r, rec, v);
      const float i = Current(r, v, r.m_sensScale);
      r.m_y[offset[s] + j] = i;
      float V = 0;
      if (aux) {
        V = -Volts2(r, meanV);
        r.m_y[half + offset[s] + j] = V;
      }
      rec.Values(x, i);
      if (step) r.m_charge += i * r.m_runTime;
      if (!aux) {
        rec.GrowY(i);
        if (step) rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %.4eC ", x, i, r.m_charge);
        else rec.StatusF("E = %+.3fV  i = %+.3eA ", x, i);
        rec.Plot(x, i);
      } else {
        if (step)
          rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %.4eC  V = %.4fV%37s", x, i, r.m_charge, V, "");
        else
          rec.StatusF("E = %+.3fV  i = %+.3eA  V = %.4fV%51s", x, i, V, "");
        rec.Select(LivePlot::Pane::kFirst);
        rec.GrowY(i);
        rec.Plot(x, i);
        rec.Select(LivePlot::Pane::kSecond);
        rec.GrowY(V);
        rec.Plot(x, V);
        rec.TextArea();
        r.PumpMessages();
      }
      filled[s] = j + 1;
      r.m_iNN = offset[s] + j + 1;
      rec.EndPoint();
      // An abort level sends the stop bytes: the instrument's programme ends here.
      if (r.CheckAbortLevel(i)) stopped = ended = true;
    }
  }

  // Post-run transfer of the kept segments. After a normal end the instrument sends
  // them right behind the last streamed reading, which the loop has read to the
  // last byte: they are read by count, one word per point, nothing is purged before.
  // A stopped programme sends nothing more.
  int firstKept = -1;
  if (!stopped && r.m_linkOk == 1) {
    // The words of the kept segments come by count (their faults: below).
    r.FindMisframedStream();
    r.BeginReadingStream(0, 1);
    Silence silence(r, 10);
    for (int s = 0; s < 12 && !r.Ended(); ++s) {
      if (!tab[kOn + s] || tab[kDataMode + s] != stepmode::kFastWords) continue;
      if (firstKept < 0) firstKept = s;
      const int k = s / 2;
      const bool step = s % 2 == 1;
      rec.TextArea();
      rec.Clear(false);
      r.m_statusText.clear();
      platform::AppendFormat(r.m_statusText, "Post-Run Data transfer: Segment %d - %s", s + 1, step ? "Step" : "Sweep");
      rec.Text(100, step ? r.m_statusY1 : r.m_statusY2, r.m_statusText);
      tab[kAvgCount + s] = 1;
      if (step) r.m_charge = 0;
      for (std::int32_t j = 0; j < count[s]; ++j) {
        const float x = step ? static_cast<float>(j) * r.m_runTime
                             : SweepInit(r, k) + (tab[kSweepUp + k] ? 1.0f : -1.0f) * static_cast<float>(j) * r.m_si;
        const float w = r.ReadValueWait2(dc);
        if (r.Ended()) break;
        const float i = Current(r, Volts1(r, w), r.m_sensScale);
        r.m_x[offset[s] + j] = x, r.m_y[offset[s] + j] = i;
        if (step) {
          r.m_charge += i * r.m_runTime;
          rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %.4eC ", x, i, r.m_charge);
        } else {
          rec.StatusF("E = %+.3fV  i = %+.3eA    ", x, i);
        }
        filled[s] = j + 1;
        r.m_iNN = std::max(r.m_iNN, offset[s] + j + 1);
      }
    }
  }
  // Bytes lost among the words sent after the run show only at their end (the last word never
  // comes whole: the wait for it runs out), and every word after the loss is read from the wrong
  // bytes: a transfer that failed keeps none of them.
  if (firstKept >= 0 && r.RunFailed())
    r.FailData(r.Outcome().What(), offset[firstKept], "the words sent after the run cannot be placed");
  // Bytes lost in a streamed segment show where its readings stop lining up, at its end (the
  // segment after it read from the wrong bytes) or not at all: a loss whose bytes differed little
  // from their neighbours, put right by a second loss, leaves only the leap of the reading that
  // held it. A fault placed in a streamed segment, or at the first point of the one after it,
  // may come from such a loss: the cut goes back to the segment's first leap.
  if (r.RunFailed() && r.Outcome().SeenInData()) {
    r.ApplyOutcomeCut();
    for (int s = 11; s >= 0; --s) {
      const std::int64_t cut = r.Outcome().FirstDoubtful();
      if (doubtful[s] < 0 || cut < offset[s] || cut > offset[s] + filled[s] || doubtful[s] >= cut) continue;
      r.FailData(r.Outcome().What(), doubtful[s],
                 platform::Format("segment %d: its readings may be framed from the wrong bytes from point %d", s + 1,
                                  static_cast<int>(doubtful[s] - offset[s] + 1)));
    }
  }
  // The outcome's cut first (what the instrument sent after a stop is read off by the run's end):
  // the points from the first doubtful one on, in the order of the arrays, are not kept. Then the
  // segments the run did not fill (after a stop or the cut) leave no gap between the others.
  r.DropPointCutByFault();
  for (int s = 0; s < 12; ++s) filled[s] = std::clamp(r.m_iNN - offset[s], 0, filled[s]);
  CloseUpSegments(r, offset, filled, aux);
  if (aux) FollowWithChannel2(r, r.m_iNN);
}

}  // namespace

void RunSweepStep(CRun& r, platform::DrawContext* dc) {
  r.m_auxRecord = 0;
  SweepStep(r, dc);
}

void RunSweepStepAux(CRun& r, platform::DrawContext* dc) {
  r.m_auxRecord = 1;
  SweepStep(r, dc);
}

// ---------------------------------------------------------------- multi-potential steps

void RunMultiStep(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t M = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 2), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  std::int32_t* tab = r.m_wStepTable;
  float total = 0;
  for (int j = 0; j < 12; ++j) total += r.m_stepTime[j];
  const float cycles = std::max(0.0f, r.m_segments);
  const double capacity = r.m_sampleInterval < r.m_minSampleTime - 1e-5f ? r.m_pointLimit : M;
  r.m_si = r.m_sampleInterval;
  while (total / r.m_si * cycles > capacity) r.m_si *= 2;
  for (int j = 0; j < 12; ++j)
    while (r.m_stepTime[j] / r.m_si > 65535) r.m_si *= 2;
  bool any = false;
  for (int j = 0; j < 12; ++j) {
    float& T = r.m_stepTime[j];
    const bool on = !(T < r.m_si || T < 0.0009999f);
    if (!on) T = 0;
    tab[kOn + j] = on ? 1 : 0;
    any = any || on;
  }
  if (!any) {
    r.RaiseRunError(kRunErrorEmptySteps);
    return;
  }
  float emax = -10, emin = 10;
  for (float e : {r.m_initE}) emax = std::max(emax, e), emin = std::min(emin, e);
  for (int j = 0; j < 12; ++j) emax = std::max(emax, r.m_stepE[j]), emin = std::min(emin, r.m_stepE[j]);
  if (!SpanAllowed(r, emax, emin)) return;
  const float shift = RangeShift(r, emax, emin, r.m_initE);
  if (r.m_voltsPerCount > 0.0001001f) r.SetPotentialRange(0);
  r.SetPotentials(r.m_eDacStart, r.m_eBiasStart);
  long long perCycle = 0;
  for (int j = 0; j < 12; ++j) {
    tab[kPoints + j] = tab[kOn + j] ? static_cast<std::int32_t>(r.m_stepTime[j] / r.m_si + 0.001f) : 0;
    tab[kDacWord + j] = r.EToDacWord(r.m_stepE[j] + shift);
    perCycle += tab[kPoints + j];
  }
  const auto wholeCycles = static_cast<long long>(cycles);
  // The arrays hold M points: the per-step rounding never takes the run past them.
  const long long points = std::min<long long>(perCycle * wholeCycles, M);
  r.m_wPointsTotal = static_cast<std::int32_t>(points);
  r.m_wStartTail[0] = static_cast<std::int32_t>(wholeCycles);
  r.m_expectedDuration = static_cast<float>(points) * r.m_si;
  r.m_runTime = r.m_si;
  SetStepTiming(r);

  const float X = total * cycles / r.m_si >= 500 ? r.m_si * 500 : std::max(total * cycles, r.m_si);
  rec.Frame(0, X);

  if (!PreRun(r, dc, false, false)) return;
  r.SendCommand(wire::kStartMultiStep);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.m_iNN = 0, r.m_charge = 0, r.m_overflow = 0;
  MarkStart(r);
  const std::int32_t mode = r.m_wDataMode;
  const int bytes = mode == stepmode::kSums3 ? 3 : mode == stepmode::kSums4 ? 4 : 2;
  if (mode == stepmode::kFastWords) r.m_avgCount = 1;
  const float divisor = mode == stepmode::kFastWords ? 1.0f : static_cast<float>(std::max(1, r.m_avgCount));
  // One reading a point until the instrument's count: framed, so that a fault found at one reading
  // (a sum beyond the converter's range) is placed where the readings stopped lining up, not only
  // at the point before it.
  r.BeginReadingStream(bytes, 1);
  Silence silence(r, r.m_si);
  for (long long i = 0; i < points; ++i) {
    const float x = static_cast<float>(i + 1) * r.m_si;
    r.m_x[i] = x;
    const float raw = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.Ended()) return;
    if (mode != stepmode::kFastWords) r.UpdateWhileWaiting(dc);
    rec.TextArea();
    const float v = Volts1(r, raw);
    CheckOverflow(r, rec, v);
    const float y = Current(r, v, r.m_sensScale);
    r.m_y[i] = y;
    r.m_charge += y * r.m_si;
    rec.Values(x, y);
    rec.StatusF("t = %+.3fs  i = %+.3eA  Q = %.4eC    ", x, y, r.m_charge);
    if (rec.GrowTime(x))
      for (long long k = 0; k < i; ++k) rec.Plot(r.m_x[k], r.m_y[k]);
    PlotPoint(rec, x, y);
    r.m_iNN = static_cast<std::int32_t>(i + 1);
    rec.EndPoint();
    if (r.CheckAbortLevel(y)) return;
  }
}

// The special steps have no programme on this instrument series: nothing is sent
// and nothing recorded.
void RunSpecialStep(CRun&, platform::DrawContext*) {}
void RunSpareStep(CRun&, platform::DrawContext*) {}

}  // namespace acq
