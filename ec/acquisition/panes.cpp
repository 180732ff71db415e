#include "acquisition/panes.h"

#include <algorithm>

#include "platform/draw.h"

namespace acq {
namespace {

// Titles, the pane cleared when asked, axes.
void PaneFrame(CRun& r, platform::DrawContext* dc, bool clear) {
  r.m_graph.DrawAxisTitles();
  if (!dc) return;
  if (clear) r.m_graph.ClearBackground(*dc);
  r.m_graph.DrawXAxis(*dc);
  r.m_graph.DrawYAxis(*dc);
}

int Columns(const PanePlot& p) { return p.dual ? 2 : 1; }

float Value(const PanePlot& p, int c, std::int32_t k) { return p.value ? p.value(p.r, c, k) : StoredValue(p.r, c, k); }

}  // namespace

float StoredValue(const CRun& r, int c, std::int32_t k) { return c == 0 ? r.m_y[k] : r.m_y[r.m_maxPoints / 2 + k]; }

void PaneRanges(CRun& r, float s1, float s2) {
  const float f[3] = {10.0f, 1.0f, 0.1f};
  for (int k = 0; k < 3; ++k) {
    r.m_paneYMin[k] = -f[k] * s1, r.m_paneYMax[k] = f[k] * s1;
    r.m_paneYMin[3 + k] = -f[k] * s2, r.m_paneYMax[3 + k] = f[k] * s2;
  }
}

void SelectPane(PanePlot& p, int c, int k) {
  if (p.dual) p.r.SetDualPane(p.dc, 1 + 3 * c + k);
  else if (k == 0) p.r.SetPane1(p.dc);
  else if (k == 1) p.r.SetPane2(p.dc);
  else p.r.SetPane3(p.dc);
}

void DrawLayout(PanePlot& p, bool clear) {
  CRun& r = p.r;
  CGraphDraw& g = r.m_graph;
  if (!p.dual && p.scales == 1) {
    if (clear) {
      Frame(r, nullptr, p.xStart, p.xMax);
      PaneFrame(r, p.dc, true);
    } else {
      Frame(r, p.dc, p.xStart, p.xMax);
    }
  } else if (p.dual && p.scales == 1) {
    // Two plots side by side: channel 1 left, channel 2 right.
    const float left[4] = {p.xStart, p.xMax, -r.m_yRange, r.m_yRange};
    const float right[4] = {p.xStart, p.xMax, -r.m_yRange2, r.m_yRange2};
    std::copy(left, left + 4, r.m_plotArea);
    std::copy(right, right + 4, r.m_plotAreaHalf);
    // Each plot's ranges are saved as its axes show them (the axes round to ticks).
    auto save = [&](float* area) {
      if (p.dc) area[0] = g.m_fXMin, area[1] = g.m_fXMax, area[2] = g.m_fYMin, area[3] = g.m_fYMax;
    };
    const std::int32_t kind = g.m_nPlotKind;
    r.SetPlotMapping(p.dc);
    g.m_bVoltageChannel = 0;
    PaneFrame(r, p.dc, clear);
    save(r.m_plotArea);
    r.SetPlotMappingHalf(p.dc);
    g.m_bVoltageChannel = p.aux ? 1 : 0;
    if (p.variant1Right) g.m_nPlotKind = 1;
    PaneFrame(r, p.dc, clear);
    save(r.m_plotAreaHalf);
    g.m_bVoltageChannel = 0;
    g.m_nPlotKind = kind;
  } else {
    g.m_fXMin = p.xStart, g.m_fXMax = p.xMax;
    for (int k = 0; k < p.scales; ++k)
      for (int c = 0; c < Columns(p); ++c) {
        SelectPane(p, c, k);
        PaneFrame(r, p.dc, clear);
      }
  }
  r.SetFullClientMapping(p.dc);
}

void ReplotStored(PanePlot& p, std::int32_t n) {
  CRun& r = p.r;
  if (!p.dc || !r.m_x || !r.m_y) return;
  auto series = [&](int c) {
    r.m_graph.m_bPenUp = 1;
    for (std::int32_t k = 0; k < n; ++k) p.rec.Plot(r.m_x[k], Value(p, c, k));
  };
  if (!p.dual && p.scales == 1) {
    series(0);
  } else if (p.dual && p.scales == 1) {
    r.SetPlotMapping(p.dc);
    series(0);
    r.SetPlotMappingHalf(p.dc);
    series(1);
  } else {
    for (int c = 0; c < Columns(p); ++c)
      for (int k = 0; k < p.scales; ++k) {
        SelectPane(p, c, k);
        series(c);
      }
  }
  r.SetFullClientMapping(p.dc);
}

void PlotInPanes(PanePlot& p, float t, float y1, float y2) {
  if (!p.dc) return;
  for (int k = 0; k < p.scales; ++k)
    for (int c = 0; c < Columns(p); ++c) {
      SelectPane(p, c, k);
      p.rec.Plot(t, c == 0 ? y1 : y2);
    }
  p.r.SetFullClientMapping(p.dc);
}

void PlotValues(PanePlot& p, float t, float y1, float y2) {
  if (!p.dc) return;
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
  p.xMax = std::min(p.xMax * 2, p.xLimit);
  DrawLayout(p, true);
  ReplotStored(p, n);
  return true;
}

}  // namespace acq
