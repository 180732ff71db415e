// The two view switches of the live plot (bulk electrolysis: charge or relative
// current; impedance: Bode panes or complex plane) and the SECM image frame.
#include <algorithm>
#include <cmath>

#include "base/frameflags.h"
#include "base/plotkind.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/draw.h"

namespace {

int PointsInHalf(const CRun& r) {
  const int stored = r.StoredPoints();
  // Each point uses two values, at i and at half the capacity + i, so only half the capacity
  // counts: 1001 allows 500 points. A negative capacity gives 0.
  return std::min(stored, std::max(r.m_maxPoints, 0) / 2);
}

// v rounded up to (m + 1) x 10^e with m = v brought into [1, 10.0001) and truncated.
float RoundUpBound(float v) {
  if (!(v > 0.0f) || !std::isfinite(v)) return 1.0f;  // no positive extreme: a unit bound
  int e = 0;
  float m = v;
  while (m >= 10.0001f && e < 60) m /= 10, ++e;
  while (m < 0.999999f && e > -60) m *= 10, --e;
  // Adding 1 after the cut puts the bound above the value even when it is already round: 370
  // becomes 3.7 x 10^2 and gives 400, 200 gives 300, and 0.025 gives 0.03.
  float u = static_cast<float>(static_cast<int>(m) + 1);
  for (int k = 0; k < e; ++k) u *= 10;
  for (int k = 0; k > e; --k) u /= 10;
  return u;
}

float LogMagnitude(float re, float im) {
  float mag = std::sqrt(re * re + im * im);
  // The negated test also catches a NaN magnitude, so both zero and NaN come out as -20.
  if (!(mag >= 1e-20f)) mag = 1e-20f;
  return std::log10(mag);
}

float NegatedPhase(float re, float im) {
  return re == 0.0f ? -90.0f : -std::atan2(im, re) * 180.0f / 3.1415927f;
}

}  // namespace

void CRun::ToggleAbsoluteCurrentPlot(platform::DrawContext* dc) {
  const int n = PointsInHalf(*this);
  if (!m_runControl.plotToggleRequested || n < 3) return;  // a request with fewer points stays pending
  m_runControl.plotToggleRequested = 0;
  m_bePlotCharge = !m_bePlotCharge;
  SetFullClientMapping(dc);
  // Start of the second block of m_y, which holds the values for the relative view; the first
  // block holds those for the charge view.
  const int h = m_maxPoints / 2;
  if (m_bePlotCharge) {
    const float q = std::fabs(m_charge);
    m_graph.m_fYMin = 0;
    m_graph.m_fYMax = q > 0.0f && std::isfinite(q) ? q : 1e-9f;  // no charge yet: a small range, not an empty one
    m_graph.m_nPlotKind = plotkind::kElectrolysisCharge;
  } else {
    m_graph.m_fYMax = 1.1f;
    // Keeps a lower limit that is still below the new top; otherwise, NaN included, the axis
    // starts at 0.
    if (!(m_graph.m_fYMin < 1.1f)) m_graph.m_fYMin = 0;
    m_graph.m_nPlotKind = plotkind::kElectrolysisRelativeCurrent;
  }
  // The ranges and plot kind are already switched here, so the new view is chosen even when
  // nothing can be drawn.
  if (!dc || !m_x || !m_y) return;
  m_graph.ClearBackground(*dc);
  m_graph.DrawAxisTitles();
  m_graph.DrawXAxis(*dc);
  m_graph.DrawYAxis(*dc);
  m_graph.m_bPenUp = 1;
  // Relative values are divided by the first one, so the curve starts at 1: a first value of 4 and
  // a later one of 1 plot as 0.25. A first value of zero gives a flat line at 0.
  const float first = m_y[h];
  for (int k = 0; k < n; ++k) {
    const float v = m_bePlotCharge ? std::fabs(m_y[k]) : (first != 0.0f ? m_y[h + k] / first : 0.0f);
    PlotFolded(dc, m_x[k], v);
  }
}

// Flips the view, measures the stored points afresh, sets the ranges of the new view from their
// extremes and then replays the points into it. The ranges also go to m_plotArea and
// m_plotAreaHalf, from which later points and redraws continue.
void CRun::ToggleImpedancePlot(platform::DrawContext* dc) {
  if (!m_runControl.plotToggleRequested || !m_impedancePlotReady) return;  // switched only after the first point
  m_runControl.plotToggleRequested = 0;
  m_frameOption = !m_frameOption;
  const int n = PointsInHalf(*this);
  const int h = m_maxPoints / 2;
  // Extremes of the points drawn so far.
  float reMin = 0, reMax = 0, imMin = 0, imMax = 0, lMin = 0, lMax = 0, pMin = 0, pMax = 0;
  for (int i = 0; i < n && m_y; ++i) {
    const float re = m_y[i], im = m_y[h + i];
    const float l = LogMagnitude(re, im), p = NegatedPhase(re, im);
    // The first point replaces the initial zeros, which would otherwise stretch every range to
    // include 0. Without points the zeros remain and the views get small default ranges.
    if (i == 0) {
      reMin = reMax = re, imMin = imMax = im, lMin = lMax = l, pMin = pMax = p;
      continue;
    }
    reMin = std::min(reMin, re), reMax = std::max(reMax, re);
    imMin = std::min(imMin, im), imMax = std::max(imMax, im);
    lMin = std::min(lMin, l), lMax = std::max(lMax, l);
    pMin = std::min(pMin, p), pMax = std::max(pMax, p);
  }
  m_plotAreaXY[0] = reMin, m_plotAreaXY[1] = reMax, m_plotAreaXY[2] = imMin, m_plotAreaXY[3] = imMax;
  SetFullClientMapping(dc);
  if (dc) m_graph.ClearBackground(*dc);
  FitPlotBox(dc);  // the other layout's panes

  if (m_frameOption) {
    // Bode: log |Z| on the left, the negated phase on the right, against log frequency.
    const bool freqOk = m_lowFreq > 0.0f && m_highFreq > 0.0f;
    // The sweep may run in either direction, so the limits are sorted: 100000 down to 1 gives 0 to
    // 5. If either is not positive, the stored x range stays.
    const float x0 = freqOk ? std::log10(std::min(m_lowFreq, m_highFreq)) : m_plotArea[0];
    const float x1 = freqOk ? std::log10(std::max(m_lowFreq, m_highFreq)) : m_plotArea[1];
    SetPlotMapping(dc);
    m_graph.m_fXMin = x0, m_graph.m_fXMax = x1;
    // One tenth of room beyond the cut extremes: 1.87 to 3.42 gives an axis from 1.7 to 3.5.
    m_graph.m_fYMin = std::trunc(10 * lMin) / 10 - 0.1f;
    m_graph.m_fYMax = std::trunc(10 * lMax) / 10 + 0.1f;
    m_graph.m_nPlotKind = plotkind::kImpLogZ;
    m_plotArea[0] = x0, m_plotArea[1] = x1, m_plotArea[2] = m_graph.m_fYMin, m_plotArea[3] = m_graph.m_fYMax;
    if (dc && m_x && m_y) {
      RedrawPane(dc);
      for (int i = 0; i < n; ++i) {
        RedrawPlotFrame2(dc);
        PlotFolded(dc, std::log10(m_x[i]), LogMagnitude(m_y[i], m_y[h + i]));
      }
    }
    SetPlotMappingHalf(dc);
    m_graph.m_fXMin = x0, m_graph.m_fXMax = x1;
    // The phase axis spans at least -5 to 45, as in DrawImpedanceFrame, and grows in steps of 5:
    // extremes of -12 and 62 give -15 to 65.
    m_graph.m_fYMin = pMin > -5 ? -5.0f : 5 * std::trunc(pMin / 5) - 5;
    m_graph.m_fYMax = pMax < 45 ? 45.0f : 5 * std::trunc(pMax / 5) + 5;
    m_graph.m_nPlotKind = plotkind::kImpPhase;
    m_plotAreaHalf[0] = x0, m_plotAreaHalf[1] = x1;
    m_plotAreaHalf[2] = m_graph.m_fYMin, m_plotAreaHalf[3] = m_graph.m_fYMax;
    if (dc && m_x && m_y) {
      RedrawPane(dc);
      for (int i = 0; i < n; ++i) {
        RedrawPlotFrame3(dc);
        PlotFolded(dc, std::log10(m_x[i]), NegatedPhase(m_y[i], m_y[h + i]));
      }
    }
    SetFullClientMapping(dc);
    return;
  }
  // Complex plane over the client area: -Z'' against Z' on axes of one range.
  const float upper = RoundUpBound(std::max(reMax, -imMin));
  // The vertical axis shows -Z'', so its lowest value is -imMax and its highest -imMin.
  const float lo = std::min(reMin, -imMax);
  // With nothing negative the axes start at 0; otherwise the bound is rounded away from zero, so
  // -37 gives -40.
  const float lower = lo >= 0.0f ? 0.0f : -RoundUpBound(-lo);
  m_graph.m_fXMin = m_graph.m_fYMin = lower;
  m_graph.m_fXMax = m_graph.m_fYMax = upper;
  m_graph.m_bXReversed = GetXAxisFlip(), m_graph.m_bYReversed = GetYAxisFlip();
  m_graph.m_nPlotKind = plotkind::kImpNyquist;
  // DrawRunFrame and PlotImpedancePoint load the plane's ranges from here.
  m_plotArea[0] = m_plotArea[2] = m_graph.m_fXMin;
  m_plotArea[1] = m_plotArea[3] = upper;
  if (!dc || !m_x || !m_y) return;
  RedrawPane(dc);
  RedrawPlotFrame2(dc);
  for (int i = 0; i < n; ++i) m_graph.PlotPoint(*dc, m_y[i], -m_y[h + i]);
}

void CRun::DrawSecmImageFrame(platform::DrawContext* dc) {
  m_runControl.redrawRequested = 0;
  if (g_viewWidth > 0 && g_viewHeight > 0) m_clientWidth = g_viewWidth, m_clientHeight = g_viewHeight;
  SetFullClientMapping(dc);
  if (!dc) return;
  ClearWholeClient(dc);
  m_graph.DrawSecmImageAxes(*dc);
  const float cell = m_graph.m_fCellSize;
  if (!m_image || !(cell > 0.0f)) return;
  const float cols = (m_graph.m_fXMax - m_graph.m_fXMin) / cell, rows = (m_graph.m_fYMax - m_graph.m_fYMin) / cell;
  // Checked before the casts to int, which need finite values, and because nx is a divisor below
  // and must be at least 1.
  if (!std::isfinite(cols) || !std::isfinite(rows) || cols < 1 || rows < 1) return;
  // The image holds 512 values per line; the points stored so far fill it line by line.
  const int nx = std::min(static_cast<int>(cols), 512), ny = std::min(static_cast<int>(rows), 512);
  const int stored = StoredPoints();
  // No more points than the visible grid has cells, so row stays below ny.
  const int count = static_cast<int>(std::min<long long>(stored, static_cast<long long>(nx) * ny));
  // Index of the first column in cells. For a negative increment the range is mirrored, so columns
  // still count upwards: 0 to 100 with a cell of 2 starts at -50.
  const int i0 = static_cast<int>(m_graph.m_fXIncrement > 0 ? m_graph.m_fXMin / cell : -m_graph.m_fXMax / cell);
  const int j0 = static_cast<int>(m_graph.m_fYIncrement > 0 ? m_graph.m_fYMin / cell : -m_graph.m_fYMax / cell);
  const bool impedance = m_secmMode == 3 || m_secmMode == 4;
  for (int k = 0; k < count; ++k) {
    // Points wrap after nx columns, but lines lie 512 apart in the image: with nx = 200, k = 403
    // is row 2, column 3, at 1027.
    const int row = k / nx, col = k % nx, at = row * 512 + col;
    float v = m_image[at];
    // In the two impedance modes the images hold the real and imaginary parts, and the cell shows
    // log |Z|, phase or, for other signals, plain |Z|. Without a second image the first is drawn
    // as it stands.
    if (impedance && m_image2) {
      const float re = m_image[at], im = m_image2[at];
      if (m_graph.m_nImpedanceSignal == plotkind::kSecmLogZ) v = LogMagnitude(re, im);
      else if (m_graph.m_nImpedanceSignal == plotkind::kSecmPhase) v = NegatedPhase(re, im);
      else v = std::sqrt(re * re + im * im);
    }
    m_graph.PlotSecmCell(*dc, i0 + col, j0 + row, v);
  }
}
