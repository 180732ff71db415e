// The impedance points of the live plot: A.C. impedance in Bode panes or in the
// complex plane, impedance against time or potential in log |Z| and phase panes.
#include <algorithm>
#include <cmath>

#include "base/plotkind.h"
#include "instrument/run.h"
#include "base/techname.h"
#include "platform/draw.h"

namespace {

// log10 |Z| (|Z| of 0 counted as 1e-20) and the negated phase in degrees (-90 at Z' = 0).
float LogMagnitudeOf(float zr, float zi) {
  float mag = std::sqrt(zr * zr + zi * zi);
  // A zero magnitude is floored so that log10 gives -20 instead of minus infinity. A NaN passes
  // through, and the callers drop it with isfinite.
  if (mag == 0.0f) mag = 1e-20f;
  return std::log10(mag);
}

// zr = 1 with zi = -1 gives 45, so a negative Z'' with a positive Z' plots upwards.
float NegatedPhaseOf(float zr, float zi) { return zr == 0.0f ? -90.0f : -std::atan2(zi, zr) * 180.0f / 3.1415927f; }

// The log |Z| axis centred on a first value: one tenth above and below its tenth.
void CentreLogAxis(CGraphDraw& g, float y) {
  // Cutting to tenths moves y by less than 0.1 towards zero, so y stays inside the range: 2.37
  // gives c = 2.3 and an axis from 2.2 to 2.4.
  const float c = std::trunc(y * 10) / 10;
  g.m_fYMin = c - 0.1f, g.m_fYMax = c + 0.1f;
}

}  // namespace

void CRun::PlotImpedancePoint(platform::DrawContext* dc, float frequency, float zr, float zi) {
  const float L = LogMagnitudeOf(zr, zi), psi = NegatedPhaseOf(zr, zi);
  // Unusable points leave before the extremes and axes are touched, since an infinity taken into a
  // minimum or maximum would stay there. A frequency of zero or less has no logarithm to plot.
  if (!std::isfinite(L) || !std::isfinite(psi) || !std::isfinite(zr) || !std::isfinite(zi) || !(frequency > 0)) return;
  if (!m_impedancePlotReady) {
    m_plotAreaXY[0] = m_plotAreaXY[1] = zr, m_plotAreaXY[2] = m_plotAreaXY[3] = zi;
  } else {
    m_plotAreaXY[0] = std::min(m_plotAreaXY[0], zr), m_plotAreaXY[1] = std::max(m_plotAreaXY[1], zr);
    m_plotAreaXY[2] = std::min(m_plotAreaXY[2], zi), m_plotAreaXY[3] = std::max(m_plotAreaXY[3], zi);
  }
  // A pending switch flips m_frameOption and redraws the stored points, so it has to run before
  // that flag picks the branch below.
  ToggleImpedancePlot(dc);
  const float lf = std::log10(frequency);
  if (m_frameOption) {
    SetPlotMapping(dc);
    if (!m_impedancePlotReady) {
      m_graph.m_nPlotKind = plotkind::kImpLogZ;
      m_graph.DrawAxisTitles();
      if (dc) m_graph.ClearBackground(*dc);
      CentreLogAxis(m_graph, L);
      // The frequency range has to be in place before the axes are drawn and StoreRanges copies
      // the ranges to m_plotArea.
      UseBodeFrequencyRange();
      if (dc) m_graph.DrawXAxis(*dc), m_graph.DrawYAxis(*dc);
      m_graph.StoreRanges(m_plotArea);
    }
    RescaleYAxisLog(dc, L);
    RedrawPlotFrame2(dc);
    PlotFolded(dc, lf, L);
    SetPlotMappingHalf(dc);
    // Raised only after the left pane has its axes; from here on a switch request is honoured and
    // the first-point setup is skipped.
    m_impedancePlotReady = 1;
    RescaleYAxis2Log(dc, psi);
    RedrawPlotFrame3(dc);
    PlotFolded(dc, lf, psi);
  } else {
    SetFullClientMapping(dc);
    // The plane's ranges live in m_plotArea, where ToggleImpedancePlot puts them when it switches
    // to this view.
    m_graph.m_fXMin = m_plotArea[0], m_graph.m_fXMax = m_plotArea[1];
    m_graph.m_fYMin = m_plotArea[2], m_graph.m_fYMax = m_plotArea[3];
    RescaleXYAxes(dc, zr, -zi);
    RedrawPlotFrame2(dc);
    if (dc) m_graph.PlotPoint(*dc, zr, -zi);
  }
  SetFullClientMapping(dc);
}

void CRun::PlotImpedanceTrendPoint(platform::DrawContext* dc, float x, float zr, float zi) {
  const float y1 = LogMagnitudeOf(zr, zi), y2 = NegatedPhaseOf(zr, zi);
  if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(x)) return;
  const int M = std::max(m_maxPoints, 0), n = std::min(StoredPoints(), M / 2);
  // Impedance - time: a time beyond the axis doubles it (as often as it takes).
  if (m_technique == kTechImpt && x > m_plotArea[1] && m_plotArea[1] > 0) {
    float X = m_plotArea[1];
    // An axis end of 100 and a time of 350 give 200, then 400. The cap of 40 doublings bounds the
    // loop for a huge x.
    for (int k = 0; k < 40 && x > X; ++k) X *= 2;
    auto pane = [&](bool second) {
      if (second) SetPlotMappingHalf(dc);
      else SetPlotMapping(dc);
      m_graph.m_fXMax = X;
      m_graph.m_nPlotKind = second ? plotkind::kIqPhase : plotkind::kIqLogZ;
      m_graph.DrawAxisTitles();
      if (dc) m_graph.ClearBackground(*dc), m_graph.DrawXAxis(*dc), m_graph.DrawYAxis(*dc);
      (second ? m_plotAreaHalf : m_plotArea)[1] = X;
      if (second) RedrawPlotFrame3(dc);
      else RedrawPlotFrame2(dc);
      // The clear wiped the curve, so the stored points are replayed: Z' from the start of m_y,
      // Z'' from M/2 on, non-finite results left out.
      for (int i = 0; i < n && m_x && m_y; ++i) {
        const float re = m_y[i], im = m_y[M / 2 + i];
        const float v = second ? NegatedPhaseOf(re, im) : LogMagnitudeOf(re, im);
        if (std::isfinite(v)) PlotFolded(dc, m_x[i], v);
      }
    };
    pane(false);
    pane(true);
  }
  PlotLogMagnitudeAndPhase(dc, x, y1, y2, false);
}

void CRun::PlotProbeScanImpedancePoint(platform::DrawContext* dc, float distance, float zr, float zi) {
  const float y1 = LogMagnitudeOf(zr, zi), y2 = NegatedPhaseOf(zr, zi);
  if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(distance)) return;
  PlotLogMagnitudeAndPhase(dc, distance, y1, y2, true);
}

void CRun::PlotLogMagnitudeAndPhase(platform::DrawContext* dc, float x, float y1, float y2, bool probeScan) {
  SetPlotMapping(dc);
  if (!m_logAxisCentred) {
    // The probe scan's titles follow its signal kind (3: the impedance titles over "Distance").
    if (probeScan) m_graph.m_nScanMode = m_secmSignalKind;
    m_graph.m_nPlotKind = plotkind::kIqLogZ;
    m_graph.DrawAxisTitles();
    if (dc) m_graph.ClearBackground(*dc);
    CentreLogAxis(m_graph, y1);
    if (dc) m_graph.DrawXAxis(*dc), m_graph.DrawYAxis(*dc);
    m_graph.StoreRanges(m_plotArea);
  }
  RescaleYAxisLog(dc, y1);
  RedrawPlotFrame2(dc);
  PlotFolded(dc, x, y1);
  SetPlotMappingHalf(dc);
  if (!m_logAxisCentred) {
    // The flag is raised here and not in the left pane's block, because both panes test it to
    // recognise the first point.
    m_logAxisCentred = 1, m_graph.m_nPlotKind = plotkind::kIqPhase;
    if (probeScan) m_graph.m_nScanMode = m_secmSignalKind;
  }
  RescaleYAxis2Log(dc, y2);
  RedrawPlotFrame3(dc);
  PlotFolded(dc, x, y2);
  SetFullClientMapping(dc);
}

void CRun::UseBodeFrequencyRange() {
  const float* f = m_bodeFrequencyRange;
  // In another view or technique, or with an empty or reversed range, the graph keeps the x range
  // it has.
  if (m_technique == kTechImp && m_frameOption && f[1] > f[0]) m_graph.m_fXMin = f[0], m_graph.m_fXMax = f[1];
}

void CRun::DrawImpedanceFrame(platform::DrawContext* dc, float x0, float x1, std::int32_t firstKind) {
  // Kept for UseBodeFrequencyRange, which puts these limits back when the first point or a redraw
  // sets up the Bode panes.
  m_bodeFrequencyRange[0] = x0, m_bodeFrequencyRange[1] = x1;
  auto pane = [&](bool second) {
    float* store = second ? m_plotAreaHalf : m_plotArea;
    store[0] = x0, store[1] = x1, store[2] = second ? -5.0f : 0.0f, store[3] = second ? 45.0f : 2.0f;
    if (second) SetPlotMappingHalf(dc);
    else SetPlotMapping(dc);
    // The phase kind must directly follow the magnitude kind in numbering, whichever pair the
    // caller passes.
    m_graph.m_nPlotKind = second ? firstKind + 1 : firstKind;
    m_graph.DrawAxisTitles();
    if (dc) m_graph.DrawXAxis(*dc), m_graph.DrawYAxis(*dc);
    m_graph.StoreRanges(store);
  };
  pane(false);
  pane(true);
  SetFullClientMapping(dc);
}
