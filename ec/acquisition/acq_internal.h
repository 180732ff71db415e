// Shared pieces of the acquisition loops: the per-point pipeline (read, scale,
// overflow, plot, status), the pre-run sequence and the end of a run.
#pragma once
#include <cstdint>
#include <string>

#include "acquisition/acquisition.h"
#include "instrument/run.h"
#include "instrument/silence.h"

namespace acq {

// Bytes of one reading in a data mode (2, 3, 4 or 5).
int BytesOfMode(std::int32_t mode);
// One reading of the given width through the waiting readers; check r.m_abortState after.
float ReadRaw(CRun& r, platform::DrawContext* dc, int bytes);
// Volts at the converter of channel 1 (2) for a raw reading already divided by its sum count.
float Volts1(const CRun& r, float raw);
float Volts2(const CRun& r, float raw);
// Current from converter volts with the run's sign convention.
float Current(const CRun& r, float volts, float scale);
// Overflow test of one channel: beep at the first, text at every overflowing point.
void CheckOverflow(CRun& r, platform::DrawContext* dc, float volts, const char* text = "Overflow!");
// Channel 2's overflow test: beep at channel 2's first overflow (m_overflow2), the
// text at (5100, overflow row) at every overflowing point. Both channels are
// tested against channel 1's level.
void CheckOverflow2(CRun& r, platform::DrawContext* dc, float volts, const char* text = "Ch 2 Overflow!");
// Channel 2's value: a current on its own scale, or with the auxiliary signal the
// negated converter volts; the run's sign convention applies to both.
float Channel2Value(const CRun& r, float volts, bool voltage);
// The two-pane live plot: channel 1 on the left (y +-m_yRange), channel 2 on the
// right (y +-m_yRange2, voltage titles when voltage is set), both over x0..x1;
// axes drawn, pane ranges saved, then the whole-client mapping for the texts.
void DualFrame(CRun& r, platform::DrawContext* dc, float x0, float x1, bool voltage);
// One point in both panes (each axis widened when needed), then the whole-client mapping.
void PlotDual(CRun& r, platform::DrawContext* dc, float x, float y1, float y2);
// The layout handed back by the two-channel loops: channel 2 (kept at M/2 + k
// during the run) moved behind channel 1's n points, x repeated.
void FollowWithChannel2(CRun& r, std::int32_t n);
// Widen the y axis when needed, fold and plot one point.
void PlotPoint(CRun& r, platform::DrawContext* dc, float x, float y);
// The status line at its row.
void Status(CRun& r, platform::DrawContext* dc, const std::string& text);
// The status line formatted (printf-style, the program's number formats) into the
// runner's status text, whose buffer is reused: nothing is allocated per point.
void StatusF(CRun& r, platform::DrawContext* dc, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// The stop byte twice, the run's delay and then 100 ms apart.
void SendStopBytes(CRun& r);
// Mercury drops before the run.
void Drops(CRun& r);
// Cell on with preconditioning, deposition (when asked) and quiet time; false when
// a step was stopped or the link failed.
bool PreRun(CRun& r, platform::DrawContext* dc, bool deposit);
void Rotation(CRun& r);
// Frame of the live plot for an x range and the present y range.
void Frame(CRun& r, platform::DrawContext* dc, float x0, float x1);
// Lets the waiting readers wait as long as the instrument may be silent.
void AllowSilence(CRun& r, double seconds);
// How long the waiting readers accept the instrument's silence during the run.
using Silence = ReplySilence;
// The end of a stored point k: the count, the stop poll, a redraw and the abort
// level of the value given; false when the run ends here.
bool AfterPoint(CRun& r, platform::DrawContext* dc, std::int32_t k, float level);
// Summed readings: splits a sample count into the averaging words and sets the divisor.
void SplitCount(CRun& r, double n, float* divisor);
// Time since the start of acquisition (s).
float Elapsed(const CRun& r);
// The run's starting tick.
void MarkStart(CRun& r);

}  // namespace acq
