// Shared pieces of the acquisition loops: the per-point pipeline (read, scale,
// overflow, plot, status), the pre-run sequence and the end of a run.
#pragma once
#include <cstdint>
#include <string>

#include "acquisition/acquisition.h"
#include "instrument/recorder.h"
#include "instrument/run.h"
#include "instrument/silence.h"

namespace acq {

// Bytes of one reading in a data mode (2, 3, 4 or 5).
int BytesOfMode(std::int32_t mode);
// One reading of the given width through the waiting readers; check r.m_abortState after.
float ReadRaw(RunLink& r, platform::DrawContext* dc, int bytes);
// Volts at the converter of channel 1 (2) for a raw reading already divided by its sum count.
float Volts1(const CRun& r, float raw);
float Volts2(const CRun& r, float raw);
// Current from converter volts with the run's sign convention.
float Current(const CRun& r, float volts, float scale);
// Overflow test of one channel: beep at the first, text at every overflowing point.
void CheckOverflow(CRun& r, RunRecorder& rec, float volts, const char* text = "Overflow!");
// Channel 2's overflow test: beep at channel 2's first overflow (m_overflow2), the
// text at (5100, overflow row) at every overflowing point. Both channels are
// tested against channel 1's level.
void CheckOverflow2(CRun& r, RunRecorder& rec, float volts, const char* text = "Ch 2 Overflow!");
// Channel 2's value: a current on its own scale, or with the auxiliary signal the
// negated converter volts; the run's sign convention applies to both.
float Channel2Value(const CRun& r, float volts, bool voltage);
// One point in both panes (each axis widened when needed), then the whole-client mapping.
void PlotDual(RunRecorder& rec, float x, float y1, float y2);
// The layout handed back by the two-channel loops: channel 2 (kept at M/2 + k
// during the run) moved behind channel 1's n points, x repeated. The point cut by a fault in
// the data is dropped first (n is then at most the points kept).
void FollowWithChannel2(CRun& r, std::int32_t n);
// Widen the y axis when needed, fold and plot one point.
void PlotPoint(RunRecorder& rec, float x, float y);
// The stop byte twice, the run's delay and then 100 ms apart.
void SendStopBytes(RunLink& r);
// Mercury drops before the run.
void Drops(CRun& r);
// Cell on with preconditioning, deposition (when asked) and quiet time; false when
// a step was stopped or the link failed.
bool PreRun(CRun& r, platform::DrawContext* dc, bool deposit, bool rotate = true);
void Rotation(CRun& r);

// A data set of grouped readings: every f readings one stored point, the mean
// of the group; when the set is full, neighbouring points merge pairwise and
// the group size and the set's interval double.
struct Series {
  std::int32_t base = 0, cap = 0;  // where the set lives in the arrays and how many points it holds
  std::int32_t n = 0;              // points stored
  std::int32_t f = 1, inGroup = 0;
  double sum = 0;

  // Adds a reading; true when it completes a group.
  bool Add(float v) {
    sum += v;
    return ++inGroup >= f;
  }
  // Stores the completed group at the next point (x = t) and restarts the sum.
  float Store(RunData& r, float t) {
    const float mean = static_cast<float>(sum / f);
    r.m_x[base + n] = t, r.m_y[base + n] = mean;
    sum = 0, inGroup = 0;
    return mean;
  }
  // Counts the stored point, merging first when it filled the set. A companion
  // set (the second channel at its own base) merges in step; its x is not kept.
  // keepLater: the set holds running totals (a charge), of which a merged point
  // keeps the later one, the one its time belongs to.
  void Advance(RunData& r, float* interval, std::int32_t companion = -1, bool keepLater = false) {
    if (n >= cap - 1) {
      for (std::int32_t j = 0; j < cap / 2; ++j) {
        r.m_x[base + j] = r.m_x[base + 2 * j + 1];
        r.m_y[base + j] = keepLater ? r.m_y[base + 2 * j + 1] : (r.m_y[base + 2 * j] + r.m_y[base + 2 * j + 1]) / 2;
        if (companion >= 0) r.m_y[companion + j] = (r.m_y[companion + 2 * j] + r.m_y[companion + 2 * j + 1]) / 2;
      }
      n = cap / 2 - 1, f *= 2, *interval *= 2;
    }
    ++n;
  }
};

// Where the segment and step tables of the 152-word block (commands 81, 82, 85,
// 88) live in the runner's table image m_wStepTable: the timer reload, mode and
// divider of each of the twelve phases, then per segment its data mode, averaging
// count, points, DAC word and on flag, and the six sweep directions.
namespace table {
constexpr int kReload = 0, kMode = 12, kDivider = 24;
constexpr int kDataMode = 60, kAvgCount = 72, kPoints = 84, kDacWord = 96, kOn = 108, kSweepUp = 120;
}  // namespace table

// The timer words of a period (SetSampleTimer) copied into timing phase k of the
// start blocks (phase tables of the pulse and segment blocks).
void PhaseTimer(RunRegisters& r, int k, float seconds);

// The potentials that the E1 DAC cannot reach go to the E bias DAC: when the run's
// highest potential lies above the E1 DAC's reach every potential moves down by the
// excess, when its lowest lies below it (tested last) up by the shortfall. Returns
// the shift to add to every potential of the run; sets the potential held before
// the run (q + shift) and the bias (base plus the negated shift) in m_eDacStart and
// m_eBiasStart.
float RangeShift(CRun& r, float highest, float lowest, float q);
// Summed readings over whole mains cycles of the line frequency (50 Hz, any other
// taken as 60 Hz): the window is the interval less the given byte times; above
// 65536 samples the wider sum (with its byte count) and data mode base + 1.
// Returns the data mode; the averaging words and the divisor are set.
std::int32_t MainsSum(CRun& r, int bytes, int widerBytes, std::int32_t base, float* divisor);
// An interval on the one-channel grid of the time-based loops (1 us steps below
// 10 us, 5 us below 100 us, 50 us below 1 ms, 100 us below 10 ms; above as it is).
float SnapIntervalOneChannel(float si);

// Galvanostatic loops (chronopotentiometry and those built like it):
// preconditioning, when asked, with the cell switched on for it alone (false when
// it was stopped); the potential gain by the limits (gain stages and converter
// range sent, the gain returned; fixed: no gain on the 10 V range); Low E and High
// E as the converter sums the instrument compares its readings with (block words
// 33-36); the status byte of a reading (and the spare byte of the single-word
// modes), -1 at the end of the run (99) or on a stop.
bool PreconditionCellOff(CRun& r, platform::DrawContext* dc);
float PotentialGain(CRun& r, bool fixed);
void SetLimits(CRun& r, float g, float divisor);
std::int32_t ReadStatus(CRun& r, platform::DrawContext* dc);

// Potential span of a run: above m_maxSpan the DAC takes 0.2 mV counts (range 0);
// above twice it the run is refused with run error 18 (false).
bool SpanAllowed(CRun& r, float highest, float lowest);
// How long the waiting readers accept the instrument's silence during the run.
using Silence = ReplySilence;
// The end of a stored point k: the count, the stop poll, the point's end for the
// recorder (a redraw asked for) and the abort level of the value given; false when
// the run ends here.
bool AfterPoint(CRun& r, RunRecorder& rec, platform::DrawContext* dc, std::int32_t k, float level);
// Summed readings streamed during the run: the converter samples that fit in one
// interval beside sending the readings (channels x 3, 4 or 5 bytes), in the
// narrowest reading that holds their sum (data mode firstMode, + 1, + 2). Returns
// the samples per reading.
float SummedMode(CRun& r, int channels, std::int32_t firstMode, float cap);
// Summed readings: splits a sample count into the averaging words and sets the divisor.
void SplitCount(RunRegisters& r, double n, float* divisor);
// Time since the start of acquisition (s).
float Elapsed(const CRun& r);
// The run's starting tick.
void MarkStart(CRun& r);

// The arrays hold at least `points` points.
bool HasArrays(const CRun& r, std::int32_t points);
// A waveform table's upload (CRun::LoadSineTable): true when loaded; a table the instrument
// did not take is said (a failed link is the runner's to report).
bool TableLoaded(CRun& r, std::int32_t result);

}  // namespace acq
