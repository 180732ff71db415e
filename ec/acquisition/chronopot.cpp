// Chronopotentiometry: the instrument drives alternating constant currents and
// switches segments itself (on the potential limits or on time), optionally
// holding the potential at High E or Low E; the loop sends one start block and
// follows the stream of status bytes and readings.
//
// Status bytes: 0 and 1 the two current polarities (0 the one a negative
// initial polarity starts with), 2 a reading of the High E hold, 3 one of the
// Low E hold, 99 the end of the run.
#include <algorithm>
#include <cmath>

#include "acquisition/acq_internal.h"
#include "instrument/wire.h"
#include "platform/text.h"

namespace acq {
namespace {

constexpr std::int32_t kEndStatus = 99;
constexpr int kHoldStatusHigh = 2, kHoldStatusLow = 3;
// Title variants of the live plot: potential against time, the auxiliary
// loop's second channel, the hold currents.
constexpr std::int32_t kTitlePotential = 0, kTitleSecondChannel = 11, kTitleHoldCurrent = 12;
constexpr LivePlot::Pane kFirst = LivePlot::Pane::kFirst, kSecond = LivePlot::Pane::kSecond;

std::int32_t Samples(float time, float si) {
  double n = std::trunc(time / si + 0.001);
  return static_cast<std::int32_t>(std::clamp(n, 0.0, 2147483647.0));
}

// Readings of a segment pair and of the holds over the run's segments.
struct Totals {
  double samples = 0, holds = 0;
  std::int32_t firstStatus = 0;
  long segments = 0;  // as the instrument takes them from their 16-bit word
};

// m_si from the set interval, doubled until the segment counts fit 16 bits;
// the segment (and, when asked, hold) counts; the totals over the segments,
// alternating from the initial polarity.
Totals SegmentCounts(CRun& r, bool holds) {
  Totals tot;
  tot.firstStatus = static_cast<std::int32_t>(r.m_initPolarity);
  r.m_si = r.m_sampleInterval;
  r.m_wStartC = r.m_priority;
  r.m_wStartA = Samples(r.m_stepTime[0], r.m_si);
  while (r.m_wStartA > 65535) r.m_si *= 2, r.m_wStartA = Samples(r.m_stepTime[0], r.m_si);
  r.m_wStartB = Samples(r.m_stepTime[1], r.m_si);
  while (r.m_wStartB > 65535)
    r.m_si *= 2, r.m_wStartA = Samples(r.m_stepTime[0], r.m_si), r.m_wStartB = Samples(r.m_stepTime[1], r.m_si);
  std::int32_t highHold = 0, lowHold = 0;
  if (holds) {
    // The words hold 16 bits; a longer hold is cut rather than wrapped.
    highHold = r.m_wStart13 = std::min(65535, Samples(r.m_stepTime[2], r.m_si));
    lowHold = r.m_wStart14 = std::min(65535, Samples(r.m_stepTime[3], r.m_si));
  }
  r.m_wStartA = std::max(1, r.m_wStartA);
  r.m_wStartB = std::max(1, r.m_wStartB);
  const long segments = static_cast<long>(std::clamp(r.m_segments + 0.001f, 0.0f, 1e6f));
  tot.segments = segments & 0xFFFF;
  for (long s = 0; s < segments; ++s) {
    const bool cathodic = ((s % 2) == 0) == (tot.firstStatus == 0);
    tot.samples += cathodic ? r.m_wStartA : r.m_wStartB;
    tot.holds += cathodic ? highHold : lowHold;
  }
  r.m_expectedDuration = static_cast<float>(tot.samples * r.m_si);
  return tot;
}

// Time axis maximum: 1000 intervals, or the run when switching on time ends it sooner.
float TimeAxisMax(const CRun& r) {
  float x = 1000 * r.m_si;
  if (r.m_priority == 1 && r.m_expectedDuration > 0) x = std::min(r.m_expectedDuration, x);
  return x;
}

// The DAC words and ranges of both currents. With a shared range (the data
// modes whose readings carry no range) the current of larger magnitude keeps its
// range, on a tie the anodic one, and the other is set on it. m_wSens keeps the
// anodic current's own range.
void SetCurrents(CRun& r, bool share) {
  const bool booster = r.m_accessory == wire::kAccessoryBooster;
  std::int32_t range = r.m_wSens;  // a current that is not a number leaves the range as it was
  float vc = PickGalvanostatRange(r.m_current, booster, &range);
  std::int32_t rc = range;
  float va = PickGalvanostatRange(-r.m_current2, booster, &range);
  std::int32_t ra = range;
  r.m_wSens = range;
  if (share && rc != ra) {
    if (std::fabs(r.m_current) > std::fabs(r.m_current2))
      va = static_cast<float>(va * std::pow(10.0, rc - ra)), ra = rc;
    else
      vc = static_cast<float>(vc * std::pow(10.0, ra - rc)), rc = ra;
  }
  r.m_wEHigh = r.EToDacWord(vc), r.m_wStartTail[1] = rc;
  r.m_wELow = r.EToDacWord(va), r.m_wStartTail[2] = ra;
}

// Filters, quiet time, galvanostat on, rotation, timer, the start block; false
// when the link failed.
bool Start(CRun& r, platform::DrawContext* dc) {
  r.SetFilters(r.m_ieFilter, r.m_rcFilter, r.m_signalFilter);
  if (r.QuietTime(dc) == 1) return false;  // stopped: nothing is started
  r.SendCommand(wire::kGalvanostaticOn);
  Rotation(r);
  SetSampleTimer(r, r.m_si);
  r.SendCommand(wire::kStartPotentiometric);
  if (r.m_linkOk != 1) return false;
  r.WaitForTriggerAfterQuietTime(dc);
  return true;
}

// A change between the two current polarities starts the next segment; the
// hold statuses change neither.
void FollowSegments(std::int32_t status, std::int32_t* previous, long* segment) {
  if ((*previous == 0 && status == 1) || (*previous == 1 && status == 0)) ++*segment, *previous = status;
}

// The statuses the instrument can send as the run goes on: a polarity's readings up to its
// segment's count, a hold's up to the hold's count (none without the hold), a change of
// polarity that begins the next segment, and the end once the last segment has begun. A byte
// lost on the way frames the later readings from the wrong bytes, and a garbled status is one
// the run cannot have: either shows as a status out of turn, or as an end that never comes.
// A status read from a data byte may pass for as long as the signal stays flat, so a fault
// found here cannot be placed: the run keeps no point.
class StatusTurns {
 public:
  // counts and holds by polarity (0 the cathodic segments, 1 the anodic ones).
  StatusTurns(long segments, std::int32_t count0, std::int32_t count1, std::int32_t hold0, std::int32_t hold1)
      : segments_(segments), counts_{count0, count1}, holds_{hold0, hold1} {}
  // The status of the next reading: why it cannot come now, or null (it is counted).
  const char* Take(std::int32_t status) {
    if (status == 0 || status == 1) {
      hold_ = -1;  // a hold ends with the first reading of the current
      if (status != polarity_) {
        if (++begun_ > segments_) return "a segment more than the run has (bytes were lost or garbled)";
        polarity_ = status, inSegment_ = 0;
      }
      if (++inSegment_ > counts_[status]) return "more readings in a segment than it has (bytes were lost or garbled)";
      return nullptr;
    }
    if (status == kHoldStatusHigh || status == kHoldStatusLow) {
      const int h = status - kHoldStatusHigh;
      if (status != hold_) hold_ = status, inHold_ = 0;
      if (++inHold_ > holds_[h]) return "a hold reading the run does not have (bytes were lost or garbled)";
      return nullptr;
    }
    return "a status byte the instrument does not send (bytes were lost or garbled)";
  }
  // The end of the run: why it cannot come now, or null.
  const char* End() const {
    return begun_ < segments_ ? "the end of the run before its last segment (bytes were lost or garbled)" : nullptr;
  }
  // At most the last reading and the end remain to come: the instrument falling silent now
  // means that bytes lost earlier took the end into the readings.
  bool EndDue() const { return begun_ >= segments_ && polarity_ >= 0 && inSegment_ + 1 >= counts_[polarity_]; }

 private:
  long segments_;
  std::int32_t counts_[2], holds_[2];
  long begun_ = 0;
  std::int32_t polarity_ = -1, hold_ = -1;
  std::int64_t inSegment_ = 0, inHold_ = 0;
};

// A stored point into a pane, its y axis widened first when needed.
void PlotStored(RunRecorder& rec, LivePlot::Pane pane, float x, float y) {
  rec.Select(pane);
  rec.GrowY(y);
  rec.Plot(x, y);
}

}  // namespace

// ---------------------------------------------------------------- shared with the galvanostatic loops

// A potential limit as the converter sum the instrument compares its readings
// with, split into the low and high 16 bits.
static void LimitWords(const CRun& r, float e, float g, float divisor, std::int32_t* lo, std::int32_t* hi) {
  float v = -e * g * r.m_adcScale1 + r.m_adcOffset1;
  v = std::clamp(v, -9.999f, 9.999f);
  double s = std::trunc((v * 32768.0 / r.m_adcFullScale1 + 32768.0) * divisor);
  auto S = static_cast<std::int64_t>(std::clamp(s, 0.0, 4294967295.0));
  *hi = static_cast<std::int32_t>(S >> 16);
  *lo = static_cast<std::int32_t>(S & 0xFFFF);
}

void SetLimits(CRun& r, float g, float divisor) {
  LimitWords(r, r.m_lowE, g, divisor, &r.m_wStartTail[4], &r.m_wStartTail[5]);
  LimitWords(r, r.m_highE, g, divisor, &r.m_wStartTail[6], &r.m_wStartTail[7]);
}

// Preconditioning, when asked, is the only time the loops switch the cell on;
// false when it was stopped.
bool PreconditionCellOff(CRun& r, platform::DrawContext* dc) {
  if (!r.m_preconditionOn ||
      !(r.m_preconditionTime[0] > 0 || r.m_preconditionTime[1] > 0 || r.m_preconditionTime[2] > 0))
    return true;
  r.CellOn();
  if (r.Precondition(dc) == 1) return false;
  r.CellOff();
  return true;
}

// The two-reading modes of 16-bit words: the two currents then share one range.
static bool WordPairs(std::int32_t mode) {
  using namespace stepmode;
  return mode == kTwoReadings + kFastWords || mode == kTwoReadings + kWords || mode == kSecondCurrent + kFastWords ||
         mode == kSecondCurrent + kWords;
}

// The modes with one 16-bit reading (or pair of them) per point, a spare byte behind the status.
static bool SingleWord(std::int32_t mode) {
  using namespace stepmode;
  return mode == kFastWords || mode == kTwoReadings + kFastWords || mode == kSecondCurrent + kFastWords;
}

// The spare byte behind the status in the single-word modes (it carries nothing); false when
// a stop or a fault ended the read.
static bool SkipSpareByte(CRun& r, platform::DrawContext* dc) {
  if (SingleWord(r.m_wDataMode)) r.ReadValueWaitBytes(dc, 1);
  return !r.m_abortState;
}

// The status byte and, in the single-word modes, the spare byte behind it; -1
// at the end of the run or on a stop.
std::int32_t ReadStatus(CRun& r, platform::DrawContext* dc) {
  const std::int32_t status = r.ReadValueWait1(dc);
  if (r.m_abortState || status == kEndStatus || !SkipSpareByte(r, dc)) return -1;
  return status;
}

// The bytes of one reading on the line: the status, the spare byte of the single-word modes
// and the values.
static int ReadingBytes(std::int32_t mode, int values) {
  return 1 + (SingleWord(mode) ? 1 : 0) + values * BytesOfMode(mode);
}

// The reading ended without its value or the next status: when the run's end was due, bytes
// were lost (see StatusTurns), else the fault stands as reported (a stop, a stall).
static void EndedInsideTheStream(CRun& r, const StatusTurns& turns) {
  if (r.RunFailed() && turns.EndDue())
    r.FailData("no end of the run after its last reading (bytes were lost)", 0,
               "a byte lost before the end framed the readings from the wrong bytes; where cannot be found");
}

// ReadStatus checked against the run's turns: also -1 on a status out of turn, an end before
// its time or a silence where only the end could come (reported here).
static std::int32_t ReadStatusInTurn(CRun& r, platform::DrawContext* dc, StatusTurns& turns) {
  const std::int32_t status = r.ReadValueWait1(dc);
  if (r.m_abortState) {
    EndedInsideTheStream(r, turns);
    return -1;
  }
  if (status == kEndStatus) {
    if (const char* why = turns.End()) {
      r.FailDataUnplaced(why);
    } else {
      // Nothing follows the end: the stream's count starts again, so that whatever the line
      // still holds after the loop must be whole readings.
      r.BeginReadingStream(r.m_readingBytes, 1, 1, false);
    }
    return -1;
  }
  if (const char* why = turns.Take(status)) {
    r.FailDataUnplaced(why);
    return -1;
  }
  if (!SkipSpareByte(r, dc)) {
    EndedInsideTheStream(r, turns);
    return -1;
  }
  return status;
}

// The potential gain by the larger limit magnitude (the 10 V converter range and
// no gain when fixed): gain stages and converter range sent; returns the gain.
float PotentialGain(CRun& r, bool fixed) {
  float g = 1;
  std::int32_t gains[3] = {0, 0, 0};
  r.m_adcRange1 = 1;
  if (!fixed) {
    const float m = std::max(std::fabs(r.m_highE), std::fabs(r.m_lowE));
    if (m >= 2.48) r.m_adcRange1 = 1;
    else if (m >= 0.98) r.m_adcRange1 = 0;
    else if (m >= 0.248) r.m_adcRange1 = 1, gains[2] = 1, g = 10;
    else if (m >= 0.098) r.m_adcRange1 = 0, gains[2] = 1, g = 10;
    else r.m_adcRange1 = 1, gains[1] = gains[2] = 1, g = 100;
  }
  std::copy(gains, gains + 3, r.m_wGain);
  r.SetGains(gains[0], gains[1], gains[2]);
  r.SetAdcRanges(r.m_adcRange1, 1);
  r.SleepMs(5);
  return g;
}

void RunChronopot(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t N = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 8), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  r.m_wStartTail[6] = 0;
  const Totals tot = SegmentCounts(r, true);
  std::int32_t prevStatus = tot.firstStatus;
  const bool holdPhases = tot.holds * r.m_si > 0;
  r.m_plotLayoutFlag = holdPhases ? 1 : 0;
  // Data mode: single words below the streaming interval, else sums of 3 or 4 bytes.
  float divisor = 1;
  if (r.m_si < r.m_minSampleTime) {
    r.m_wDataMode = stepmode::kFastWords;
    SetAveragingCount(r, r.m_si - 2e-6f);
  } else {
    double c = (r.m_si - 3 * r.m_minInterval) / r.m_baseSamplePeriod;
    r.m_wDataMode = stepmode::kSums3;
    if (c > 255) r.m_wDataMode = stepmode::kSums4, c = std::min(65535.0, static_cast<double>((r.m_si - 4 * r.m_minInterval) / r.m_baseSamplePeriod));
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(c));
    divisor = static_cast<float>(r.m_avgCount);
  }
  // Live plot: the potential against time; with hold phases the hold current
  // against its own time beside it.
  const float yLo = std::min(r.m_lowE, r.m_highE);
  const float yHi = r.m_highE > r.m_lowE ? r.m_highE : yLo + 0.1f;
  const float pane1[4] = {0, TimeAxisMax(r), yLo, yHi};
  rec.SetTitles({kTitlePotential, 0, 0});
  if (!holdPhases) {
    rec.WholeAxes(pane1);
  } else {
    float m = std::max(std::fabs(r.m_current), std::fabs(r.m_current2));
    if (!(m > 0)) m = 1e-9f;  // an axis needs a span
    const float pane2[4] = {0, std::min(static_cast<float>(tot.holds * r.m_si), 1000 * r.m_si), -m, m};
    rec.PaneAxes(kFirst, pane1);
    rec.SetTitles({kTitleHoldCurrent});
    rec.PaneAxes(kSecond, pane2);
    rec.TextArea();
  }
  // Pre-run steps.
  Drops(r);
  if (!PreconditionCellOff(r, dc)) return;
  r.SendCommand(wire::kPotentialReadBegin);
  r.SetPotentials(0, 0);
  r.m_wStartTail[3] = r.m_fourElectrode ? 1 : 0;
  SetCurrents(r, r.m_wDataMode == stepmode::kFastWords);
  if (holdPhases) {
    // High E and Low E on the auxiliary DACs.
    const double k = 32767.0 / 10.0 / r.m_dacGain;
    r.m_wE1 = static_cast<std::int32_t>(std::trunc(r.m_highE * k + 32768 + 0.1));
    r.m_wEBias = static_cast<std::int32_t>(std::trunc(r.m_lowE * k + 32768 + 0.1));
  }
  // Potential gain by the larger limit; with hold phases the 10 V range without gain.
  const float g = PotentialGain(r, r.m_auxRecord != 0 || holdPhases);
  SetLimits(r, g, divisor);
  if (!Start(r, dc)) return;

  // Acquisition: potentials in the first half of the arrays (all of them
  // without hold phases), hold currents in the second half.
  Series pot{0, holdPhases ? N / 2 : N};
  Series hold{N / 2, N / 2};
  std::int32_t nE = 0, nI = 0;
  long segment = 0;
  const float t0 = r.m_si;
  r.m_si2 = r.m_si;
  r.m_segmentStatus = prevStatus;
  r.m_iNN = 0;
  r.m_pointCount2 = 0;
  MarkStart(r);
  Silence silence(r, r.m_si);  // a reading's interval
  const int bytes = BytesOfMode(r.m_wDataMode);
  StatusTurns turns(tot.segments, r.m_wStartA, r.m_wStartB, r.m_wStart13, r.m_wStart14);
  r.BeginReadingStream(ReadingBytes(r.m_wDataMode, 1), 1, 1, false);
  for (;;) {
    const std::int32_t status = ReadStatusInTurn(r, dc, turns);
    if (status < 0) break;
    const float raw = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.m_abortState) {
      EndedInsideTheStream(r, turns);
      break;
    }
    if (r.m_wDataMode >= stepmode::kSums3) r.UpdateWhileWaiting(dc);
    FollowSegments(status, &prevStatus, &segment);
    r.m_segmentStatus = status;
    if (status == kHoldStatusHigh) r.m_sensScale = r.SensitivityScale(r.m_wStartTail[2]);
    if (status == kHoldStatusLow) r.m_sensScale = r.SensitivityScale(r.m_wStartTail[1]);
    const float v = Volts1(r, raw);
    rec.TextArea();
    if (status != kHoldStatusHigh && status != kHoldStatusLow) {
      ++nE;
      const float t = static_cast<float>(nE) * t0;
      const float e = v / -g;
      rec.Values(t, e);
      rec.StatusF("Seg = %ld  t = %+.2fs  E = %+.4f              ", segment + 1, t, e);
      if (!holdPhases) {
        // Every reading is drawn; the axes grow to take it.
        rec.GrowSteps(t, e, 0.1f);
        rec.Plot(t, e);
        if (pot.Add(e)) {
          pot.Store(r, t);
          pot.Advance(r, &r.m_si);
          r.m_iNN = pot.n;
        }
      } else {
        // Only stored points are drawn, each set in its pane.
        rec.WidenPane(kFirst, t, {kTitlePotential}, r.m_x, r.m_y, pot.n);
        if (pot.Add(e)) {
          const float y = pot.Store(r, t);
          rec.TextArea();
          PlotStored(rec, kFirst, t, y);
          pot.Advance(r, &r.m_si);
          r.m_iNN = pot.n;
        }
      }
    } else {
      ++nI;
      const float t = static_cast<float>(nI) * t0;
      const float i = Current(r, v, r.m_sensScale);
      rec.StatusF("Seg = %ld  t = %+.2fs  i = %+.3eA             ", segment + 1, t, i);
      if (holdPhases) {
        rec.WidenPane(kSecond, t, {kTitleHoldCurrent}, r.m_x + hold.base, r.m_y + hold.base, hold.n);
        if (hold.Add(i)) {
          const float y = hold.Store(r, t);
          PlotStored(rec, kSecond, t, y);
          hold.Advance(r, &r.m_si2);
          r.m_pointCount2 = hold.n;
        }
      }
    }
    rec.TextArea();
    rec.EndPoint();
  }
  if (r.m_linkOk == 1) {  // a broken link takes no more commands
    r.CellOff();
    r.SendCommand(wire::kGalvanostaticOff);
  }
  // The potentials, then the hold currents right behind them, each on its own time axis.
  r.DropPointCutByFault();
  if (r.RunFailed() && r.Outcome().FirstDoubtful() == 0) r.m_pointCount2 = 0;  // a fault that keeps no potential
  for (std::int32_t j = 0; j < r.m_iNN; ++j) r.m_x[j] = static_cast<float>(j + 1) * r.m_si;
  for (std::int32_t j = 0; j < r.m_pointCount2; ++j) {
    r.m_x[r.m_iNN + j] = static_cast<float>(j + 1) * r.m_si2;
    r.m_y[r.m_iNN + j] = r.m_y[hold.base + j];
  }
}

void RunChronopotAux(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  const std::int32_t N = r.m_maxPoints;
  if (!r.NeedsMet({{HasArrays(r, 8), kRunErrorNoMemory}, {r.m_sampleInterval > 0, kRunErrorNoInterval}})) return;
  const bool current2 = r.m_twoChannelData != 0;
  r.m_plotLayoutFlag = 0;  // no hold phases here
  r.m_wStartTail[6] = 0;
  const Totals tot = SegmentCounts(r, false);
  std::int32_t prevStatus = tot.firstStatus;
  // Data mode on half the interval: each point carries two readings.
  float divisor = 1;
  const float half = r.m_si / 2;
  if (half < r.m_minSampleTime) {
    r.m_wDataMode = stepmode::kTwoReadings + stepmode::kFastWords;
    SetAveragingCount(r, half - 2e-6f);
  } else if (r.m_si < 0.006) {
    r.m_wDataMode = stepmode::kTwoReadings + stepmode::kSums3;
    r.m_avgCount = 255;
    divisor = 255;
  } else {
    const double c = std::min(65535.0, static_cast<double>((half - 4 * r.m_minInterval) / r.m_baseSamplePeriod));
    r.m_wDataMode = stepmode::kTwoReadings + stepmode::kSums4;
    r.m_avgCount = std::max(1, static_cast<std::int32_t>(c));
    divisor = static_cast<float>(r.m_avgCount);
  }
  if (current2) r.m_wDataMode += stepmode::kSecondCurrent - stepmode::kTwoReadings;
  // Two panes from the start: the potential, and the second channel over the same time.
  const float X = TimeAxisMax(r);
  const float yLo = std::min(r.m_lowE, r.m_highE);
  const float pane1[4] = {0, X, yLo, r.m_highE > r.m_lowE ? r.m_highE : yLo + 0.1f};
  float lo2 = -1e-5f, hi2 = 1e-5f;
  if (current2) {
    lo2 = r.m_cathodicPositive ? -1.1f * r.m_current2 : -1.1f * r.m_current;
    hi2 = r.m_cathodicPositive ? 1.1f * r.m_current : 1.1f * r.m_current2;
    if (!(hi2 > lo2)) lo2 = -1e-5f, hi2 = 1e-5f;  // currents of one sign or zero: an axis needs a span
  }
  const float pane2[4] = {0, X, lo2, hi2};
  rec.SetTitles({kTitlePotential, 0, 0});
  rec.PaneAxes(kFirst, pane1);
  rec.SetTitles({kTitleSecondChannel, 1, current2 ? 1 : 0});
  rec.PaneAxes(kSecond, pane2, !current2);
  rec.TextArea();
  // Pre-run steps.
  Drops(r);
  if (!PreconditionCellOff(r, dc)) return;
  r.SetPotentials(0, 0);
  r.m_wStartTail[3] = r.m_fourElectrode ? 1 : 0;
  const std::int32_t mode = r.m_wDataMode;
  SetCurrents(r, WordPairs(mode));
  // No potential gain; the converter ranges stay as they are.
  r.m_wGain[0] = r.m_wGain[1] = r.m_wGain[2] = 0;
  r.SetGains(0, 0, 0);
  r.SleepMs(5);
  SetLimits(r, 1, divisor);
  if (!Start(r, dc)) return;

  // Acquisition: the potential at k, the second channel at N/2 + k.
  Series pot{0, N / 2};
  const std::int32_t base2 = N / 2;
  std::int32_t nE = 0;
  long segment = 0;
  const float t0 = r.m_si;
  r.m_iNN = 0;
  MarkStart(r);
  Silence silence(r, r.m_si);  // a reading's interval
  const int bytes = BytesOfMode(mode);
  StatusTurns turns(tot.segments, r.m_wStartA, r.m_wStartB, 0, 0);
  r.BeginReadingStream(ReadingBytes(mode, 2), 1, 1, false);
  for (;;) {
    ++nE;
    const std::int32_t status = ReadStatusInTurn(r, dc, turns);
    if (status < 0) break;
    const float raw1 = r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    const float raw2 = r.m_abortState ? 0 : r.MeanReading(ReadRaw(r, dc, bytes), divisor);
    if (r.m_abortState) {
      EndedInsideTheStream(r, turns);
      break;
    }
    FollowSegments(status, &prevStatus, &segment);
    const float t = static_cast<float>(nE) * t0;
    const float e = -Volts1(r, raw1);
    // Channel 2: the auxiliary voltage as the converter gives it, or the second
    // electrode's current on channel 2's scale.
    const float volts2 = Volts2(r, raw2);
    const float v2 = current2 ? Channel2Value(r, volts2, false) : -volts2;
    rec.Values(t, e, v2);
    rec.TextArea();
    if (current2) rec.StatusF("Seg = %ld  t = %+.2fs  E = %+.4fV  i = %+.4eA ", segment + 1, t, e, v2);
    else rec.StatusF("Seg = %ld  t = %+.2fs  E = %+.4fV  V = %+.4fV ", segment + 1, t, e, v2);
    rec.WidenPanes(t, {-1, 0, 0}, {-1, 1, current2 ? 1 : 0}, r.m_x, r.m_y, r.m_y + base2, pot.n);
    if (pot.Add(e)) {
      // The group's mean potential and its last second-channel reading.
      const float y = pot.Store(r, t);
      r.m_y[base2 + pot.n] = v2;
      PlotStored(rec, kFirst, t, y);
      PlotStored(rec, kSecond, t, v2);
      rec.TextArea();
      pot.Advance(r, &r.m_si, base2);
      r.m_iNN = pot.n;
    }
    rec.EndPoint();
  }
  if (r.m_linkOk == 1) {
    r.CellOff();
    r.SendCommand(wire::kGalvanostaticOff);
    r.SleepMs(3);
    r.SendCommand(wire::kPotentialReadEnd);
  }
  for (std::int32_t j = 0; j < r.m_iNN; ++j) r.m_x[j] = static_cast<float>(j + 1) * r.m_si;
  FollowWithChannel2(r, r.m_iNN);
}

}  // namespace acq
