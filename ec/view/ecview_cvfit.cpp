// The plot view's part of the CV fit: the plot frame it hands the fitting engine
// before a fit, and the fitted curve, range, error and time it draws afterwards.
#include <algorithm>

#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "cvsim/cvfit.h"
#include "graph/graphdraw.h"
#include "platform/text.h"
#include "view/ecview.h"

// Passes the plot's frame to the fitting engine before a CV fit and draws the outcome afterwards.
// The engine and the document hold the shared state: the frame goes into the engine, while the
// fitted points, constants and error are read from the document. The curve is replotted with the
// scales of the given graph, then the engine adds its range, error and time. Both drawing methods
// use m_cvFit without a null test, so a fit object must exist before they are called.
void CEcView::StoreCvFitFrame(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  if (!d.m_cvFit) return;
  CCvFitEngine& f = *d.m_cvFit;
  const bool xr = g.m_bXReversed != 0, yr = g.m_bYReversed != 0;
  f.m_xOrigin = xr ? g.m_fXMax : g.m_fXMin;
  f.m_xEnd = xr ? g.m_fXMin : g.m_fXMax;
  const float dx = f.m_xEnd - f.m_xOrigin;
  // A reversed axis swaps origin and end, which makes the scale negative. With a box from 1000 to
  // 9000 and X from 0.6 at the left to -0.2, it is 8000 / -0.8 = -10000 units per X unit. A zero
  // span takes 1 instead of dividing by zero.
  f.m_xScale = dx != 0.0f ? static_cast<float>(g.m_nBoxRight - g.m_nBoxLeft) / dx : 1.0f;
  const float bottom = yr ? g.m_fYMax : g.m_fYMin, top = yr ? g.m_fYMin : g.m_fYMax;
  f.m_yOrigin = bottom;
  f.m_yScale = top != bottom ? static_cast<float>(g.m_nBoxTop - g.m_nBoxBottom) / (top - bottom) : 1.0f;
  f.m_header = m_bShowHeader && !d.PlotTexts().header.empty() ? 1 : 0;
  f.m_viewW = g_viewWidth, f.m_viewH = g_viewHeight;
  f.m_plotMapping = dc.GetMapping();
}

void CEcView::DrawCvFit(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  CCvFitEngine& f = *d.m_cvFit;
  const std::int64_t N = d.m_pointCount;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_workX.size(), d.m_workY.size()));
  // The Y values drawn here lie in the second block of N entries of m_workY: with N = 1000 they
  // are entries 1000 to 1999. Shorter arrays draw nothing.
  if (2 * N > len) return;
  const float* x = d.m_workX.data();
  const float* y = d.m_workY.data() + N;
  const auto& pl = d.m_plotted;
  const float area = pl.density && pl.area != 0.0f ? pl.area : 1.0f;
  g.m_crCurve = f.m_textColor;
  g.m_nSymbol = kStyleLine;
  g.m_nSymbolSize = 1;
  g.RebuildCurvePens(dc);
  g.ComputeSymbolShapes(dc);
  g.m_bPenUp = 1;
  const std::int64_t start = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, N);
  const std::int64_t end = std::clamp<std::int64_t>(d.m_plotRangeEnd, start, N);
  for (std::int64_t p = start; p < end; ++p) g.PlotPoint(dc, x[p], y[p] / area);
  f.DrawFitRange(&dc);
  f.DrawErrorText(&dc, d.m_cvFitError);
  f.DrawElapsedTime(&dc, false);
}

bool CEcView::CvFitResultsShown() const {
  const CEcDoc& d = *GetDocument();
  const int tech = d.m_plotted.technique;
  // A NaN error fails both comparisons, so it hides the results just as a negative or huge one
  // does.
  return (tech == kTechCv || tech == kTechLsv) && d.m_cvFit && d.HasCvFitResult() && d.m_cvFitError >= 0.0 &&
         d.m_cvFitError < 1e40;
}

void CEcView::DrawCvFitResults(DC& dc) {
  CEcDoc& d = *GetDocument();
  const CCvFitEngine& f = *d.m_cvFit;
  // Columns from the present line down to 9000 units, the next one 1000 units to the right.
  float r = m_fTextLine;
  int x = m_nColumnX;
  auto line = [&](std::string text, bool fixed, bool trim) {
    if (trim) CCvFitEngine::TrimExponent(text);
    dc.SetTextColor(fixed ? d.m_fitFixedColor : d.m_fitTextColor);
    dc.TextOut(x, 9500 - static_cast<int>(static_cast<float>(m_nLineHeight) * r), text);
    r += 1.0f;
    if (static_cast<int>(static_cast<float>(m_nLineHeight) * r) > 9000) r = m_fTextLine, x += 1000;
  };
  auto value = [](const char* form, int k, double v) { return platform::Format(form, k, v); };
  // Entries count from 1 and stop at 13. Types below 3 print Ko, Eo and Alpha, the others Kf and
  // Kb without a third value.
  for (int k = 1; k <= std::min(f.m_nR, 13); ++k) {
    const bool transfer = f.m_type[k] < 3;
    const float* c = d.m_fittedConstants[k];
    const bool fix0 = f.m_fixed[k][0] != 0, fix1 = f.m_fixed[k][1] != 0, fix2 = f.m_fixed[k][2] != 0;
    line(value(transfer ? (fix0 ? "Ko%d fix= %.3g    " : "Ko%d = %.3g    ") : (fix0 ? "Kf%d fix= %.3g    " : "Kf%d = %.3g    "),
               k, c[0]),
         fix0, false);
    // An exact float match, so it works only while the marker value is stored unchanged.
    if (c[1] == 1e-8f) {
      line("DecideK    ", true, false);
    } else {
      line(value(transfer ? (fix1 ? "Eo%d fix= %.3g    " : "Eo%d = %.3g    ") : (fix1 ? "Kb%d fix= %.3g    " : "Kb%d = %.3g    "),
                 k, c[1]),
           fix1, true);
    }
    if (transfer) line(value(fix2 ? "Alpha%d fix= %.3g    " : "Alpha%d = %.3g    ", k, c[2]), fix2, true);
  }
  if (!f.m_dimensionless) {
    const bool fixed = f.m_capFixed != 0;
    line(platform::Format(fixed ? "C fix= %.3guF  " : "C = %.3guF  ", static_cast<double>(d.m_fittedCapacitance)), fixed,
         true);
  }
  dc.SetTextColor(g_graphFonts[kFontResults].color);
}
