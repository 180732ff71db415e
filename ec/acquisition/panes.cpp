/*
 * Routes live and stored points to the recorder's plots, choosing the layout by dual and scales.
 * PlotValues adds one new point, while GrowTimeAxis raises xMax and then has DrawLayout and
 * ReplotStored rebuild the picture from the run's arrays.
 */
#include "acquisition/panes.h"

#include <algorithm>

namespace acq {
namespace {

int Columns(const PanePlot& p) { return p.dual ? 2 : 1; }

// A null value function falls back to the i-t layout, so only loops that store differently need to
// set one.
float Value(const PanePlot& p, int c, std::int32_t k) { return p.value ? p.value(p.r, c, k) : StoredValue(p.r, c, k); }

}  // namespace

float StoredValue(const RunData& r, int c, std::int32_t k) { return c == 0 ? r.m_y[k] : r.m_y[r.m_maxPoints / 2 + k]; }

void PaneRanges(RunPlotState& r, float s1, float s2) {
  const float f[3] = {10.0f, 1.0f, 0.1f};
  for (int k = 0; k < 3; ++k) {
    // With s1 = 2, panes 0, 1 and 2 span ±20, ±2 and ±0.2; channel 2's entries start at 3 whatever
    // the number of scales.
    r.m_paneYMin[k] = -f[k] * s1, r.m_paneYMax[k] = f[k] * s1;
    r.m_paneYMin[3 + k] = -f[k] * s2, r.m_paneYMax[3 + k] = f[k] * s2;
  }
}

void SelectPane(PanePlot& p, int c, int k) { p.rec.StackPane(p.dual, c, k); }

void DrawLayout(PanePlot& p, bool clear) {
  LivePlot::Stack s;
  s.dual = p.dual, s.aux = p.aux, s.variant1Right = p.variant1Right, s.scales = p.scales;
  p.rec.Stacked(s, p.xStart, p.xMax, clear);
}

void ReplotStored(PanePlot& p, std::int32_t n) {
  CRun& r = p.r;
  if (!p.rec.Shown() || !r.m_x || !r.m_y) return;
  auto series = [&](int c) {
    p.rec.NewLine();
    for (std::int32_t k = 0; k < n; ++k) p.rec.Plot(r.m_x[k], Value(p, c, k));
  };
  if (!p.dual && p.scales == 1) {
    series(0);
  } else if (p.dual && p.scales == 1) {
    p.rec.Select(LivePlot::Pane::kFirst);
    series(0);
    p.rec.Select(LivePlot::Pane::kSecond);
    series(1);
  } else {
    for (int c = 0; c < Columns(p); ++c)
      for (int k = 0; k < p.scales; ++k) {
        SelectPane(p, c, k);
        series(c);
      }
  }
  p.rec.TextArea();
}

void PlotInPanes(PanePlot& p, float t, float y1, float y2) {
  if (!p.rec.Shown()) return;
  // Panes are the outer loop here, whereas ReplotStored finishes one channel's panes before the
  // next.
  for (int k = 0; k < p.scales; ++k)
    for (int c = 0; c < Columns(p); ++c) {
      SelectPane(p, c, k);
      p.rec.Plot(t, c == 0 ? y1 : y2);
    }
  p.rec.TextArea();
}

void PlotValues(PanePlot& p, float t, float y1, float y2) {
  if (!p.rec.Shown()) return;
  if (p.scales > 1) {
    PlotInPanes(p, t, y1, y2);
  } else if (p.dual) {
    PlotDual(p.rec, t, y1, y2);
  } else {
    PlotPoint(p.rec, t, y1);
  }
}

bool GrowTimeAxis(PanePlot& p, double t, std::int32_t n) {
  // A time that reaches the end only by rounding (n periods of a float) does not pass it.
  if (!(t > p.xMax * (1 + 1e-6))) return false;
  // With xMax 10 and xLimit 15 the end becomes 15, not 20.
  p.xMax = std::min(p.xMax * 2, p.xLimit);
  // Needs the new xMax, and its clearing is why the stored points must follow.
  DrawLayout(p, true);
  ReplotStored(p, n);
  return true;
}

}  // namespace acq
