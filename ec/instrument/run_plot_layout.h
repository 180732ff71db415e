// Geometry of the live plot's panes and the layout the redraw chooses for the
// running technique. The redraw selects its panes through the CRun pane
// operations, which take their rectangles from here, so the plan describes the
// picture exactly.
#pragma once
#include <vector>

class CRun;

// A pane in device pixels: the viewport origin (the pane's lower-left corner,
// logical (0, 0)) and the extent; logical y grows upwards.
struct LivePaneRect {
  int x0 = 0, y0 = 0, width = 0, height = 0;
  bool operator==(const LivePaneRect&) const = default;
};

LivePaneRect FullClientRect(int w, int h);
// The area the panes share: the client less a band at the bottom for the status lines and one
// at the top for the countdown, each given in the client's logical units (10000 its height).
LivePaneRect PlotAreaRect(int w, int h, int bottomBand, int topBand);
// The panes within an area (with the whole client as the area: w x h).
// side 0: the left pane of the side-by-side layout, 1: the right pane.
LivePaneRect SideBySideRect(const LivePaneRect& area, int side);
// Full-width stacked pane index 0 (lowest) ... 2 for n = 2 or 3 panes.
LivePaneRect StackedPaneRect(const LivePaneRect& area, int n, int index);
// Two-column pane 1 ... 6 (1-3 channel 1 on the left, 4-6 channel 2 on the right).
LivePaneRect DualPaneRect(const LivePaneRect& area, int n, int pane);
inline LivePaneRect SideBySideRect(int w, int h, int side) { return SideBySideRect(FullClientRect(w, h), side); }
inline LivePaneRect StackedPaneRect(int w, int h, int n, int index) {
  return StackedPaneRect(FullClientRect(w, h), n, index);
}
inline LivePaneRect DualPaneRect(int w, int h, int n, int pane) { return DualPaneRect(FullClientRect(w, h), n, pane); }

enum class LivePlotLayout { kFull, kSideBySide, kStacked, kDualColumns };

struct LivePlotPlan {
  LivePlotLayout layout = LivePlotLayout::kFull;
  std::vector<LivePaneRect> panes;  // in the order the redraw draws their frames
};

// The layout that CRun::DrawRunFrame draws for the runner's present fields and client size.
LivePlotPlan PlanLivePlot(const CRun& run);
