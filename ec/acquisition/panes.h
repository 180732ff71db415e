// The live plot of the time-based loops that offer "Scales during Run" (i-t, the
// pulse amperometries, integrated pulsed amperometric detection): one plot, two
// plots side by side, or the same signal in 1-3 stacked panes per channel at ten
// times, once and a tenth of the sensitivity; the time axis that doubles when a
// point passes its end; the stored points drawn again after a change.
#pragma once
#include <cstdint>
#include <limits>

#include "acquisition/acq_internal.h"

namespace acq {

struct PanePlot {
  CRun& r;            // the stored points and the run's ranges
  RunRecorder& rec;    // the layout and the points go to the live plot through the loop's recorder
  bool dual = false;   // two channels: a second plot, or a second column of panes
  bool aux = false;    // the second channel is a voltage (its plot titled so)
  bool variant1Right = false;  // the right plot takes title variant 1 (double differential pulse)
  int scales = 1;      // panes per channel, 1-3
  float xStart = 0;    // start of the x axis (a potential axis starts elsewhere)
  float x0 = 1;        // end of the time axis at the start
  float xMax = 1;      // present end of the time axis
  float xLimit = std::numeric_limits<float>::infinity();  // the axis never grows beyond
  // Stored value of point k on channel c (0, 1), as the plot shows it.
  float (*value)(const RunData& r, int c, std::int32_t k) = nullptr;
};

// Stored values of the i-t layout: channel 1 at k, channel 2 at M/2 + k.
float StoredValue(const RunData& r, int c, std::int32_t k);

// Pane ranges: ten times, once and a tenth of s1 for channel 1's panes, of s2 for channel 2's.
void PaneRanges(RunPlotState& r, float s1, float s2);
// Pane k (0-based) of channel c: its mapping and y range.
void SelectPane(PanePlot& p, int c, int k);
// Every pane or plot of the layout over the x axis xStart ... xMax, in drawing order,
// cleared first when asked; ends with the whole-client mapping.
void DrawLayout(PanePlot& p, bool clear);
// The stored points 0 ... n-1 again, into every pane of their channel.
void ReplotStored(PanePlot& p, std::int32_t n);
// A value of each channel into every pane of its column, each folded into its pane's
// range (channel 1's pane k, then channel 2's); ends with the whole-client mapping.
void PlotInPanes(PanePlot& p, float t, float y1, float y2);
// A point in the layout: one plot (its axis widened when needed), two plots side by
// side (each widened), or every pane; ends with the whole-client mapping.
void PlotValues(PanePlot& p, float t, float y1, float y2);
// The time axis doubles (never beyond xLimit) when t passes its end; the layout is
// drawn again with the n stored points. True when it grew.
bool GrowTimeAxis(PanePlot& p, double t, std::int32_t n);

}  // namespace acq
