// The plot view's part of the CV fit: the plot frame it hands the fitting engine
// before a fit, and the fitted curve, range, error and time it draws afterwards.
#include <algorithm>

#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "cvsim/cvfit.h"
#include "graph/graphdraw.h"
#include "view/ecview.h"

void CEcView::StoreCvFitFrame(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  if (!d.m_cvFit) return;
  CCvFitEngine& f = *d.m_cvFit;
  const bool xr = g.m_bXReversed != 0, yr = g.m_bYReversed != 0;
  f.m_xOrigin = xr ? g.m_fXMax : g.m_fXMin;
  f.m_xEnd = xr ? g.m_fXMin : g.m_fXMax;
  const float dx = f.m_xEnd - f.m_xOrigin;
  f.m_xScale = dx != 0.0f ? static_cast<float>(g.m_nBoxRight - g.m_nBoxLeft) / dx : 1.0f;
  const float bottom = yr ? g.m_fYMax : g.m_fYMin, top = yr ? g.m_fYMin : g.m_fYMax;
  f.m_yOrigin = bottom;
  f.m_yScale = top != bottom ? static_cast<float>(g.m_nBoxTop - g.m_nBoxBottom) / (top - bottom) : 1.0f;
  f.m_header = m_bShowHeader && !d.m_dataTexts.header.empty() ? 1 : 0;
  f.m_viewW = g_viewWidth, f.m_viewH = g_viewHeight;
  f.m_plotMapping = dc.GetMapping();
}

void CEcView::DrawCvFit(DC& dc, CGraphDraw& g) {
  CEcDoc& d = *GetDocument();
  CCvFitEngine& f = *d.m_cvFit;
  const std::int64_t N = d.m_pointCount;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_workX.size(), d.m_workY.size()));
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
