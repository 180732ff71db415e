// Curves: mapping data points into the plot box and drawing them as a polyline,
// pixels or symbols.
#include <algorithm>
#include <cmath>

#include "graph/graphdraw.h"

using platform::Point;

namespace {
int TruncInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

void CGraphDraw::ComputeSymbolShapes(DC& dc) {
  const int cx = std::max(1, m_cxViewport), cy = std::max(1, m_cyViewport);
  if (cx >= cy) {
    m_nSymbolHalfY = 15 * m_nSymbolSize;
    m_nSymbolHalfX = TruncInt(static_cast<double>(m_nSymbolHalfY) * cy / cx);
  } else {
    m_nSymbolHalfX = 15 * m_nSymbolSize;
    m_nSymbolHalfY = TruncInt(static_cast<double>(m_nSymbolHalfX) * cx / cy);
  }
  const int style = m_bSpectrum ? 0 : m_nSymbol;
  const double w = m_nSymbolHalfX, h = m_nSymbolHalfY;
  auto P = [&](double fx, double fy) { return Point{TruncInt(fx * w), TruncInt(fy * h)}; };
  switch (style) {
    case kStyleFrameTriangle: case kStyleSolidTriangle:
      m_ptShape[0] = P(-1, -0.57735);
      m_ptShape[1] = P(1, -0.57735);
      m_ptShape[2] = P(0, 1.1547);
      break;
    case kStyleFrameStar: {
      static const double k[10][2] = {{0, 1},           {-0.22875, 0.29375}, {-0.95625, 0.29375}, {-0.36625, -0.12875},
                                      {-0.5875, -0.8125}, {0, -0.39125},     {0.5875, -0.8125},   {0.36625, -0.12875},
                                      {0.95625, 0.29375}, {0.22875, 0.29375}};
      for (int i = 0; i < 10; ++i) m_ptShape[i] = P(k[i][0], k[i][1]);
      break;
    }
    case kStyleSolidStar: {
      static const double k[5][2] = {{0, 1}, {-0.5875, -0.8125}, {0.95625, 0.29375}, {-0.95625, 0.29375}, {0.5875, -0.8125}};
      for (int i = 0; i < 5; ++i) m_ptShape[i] = P(k[i][0], k[i][1]);
      break;
    }
    case kStyleAsterisk:
      m_ptShape[0] = P(-1, 0);
      m_ptShape[1] = P(1, 0);
      m_ptShape[2] = P(0.5, 0.866);
      m_ptShape[3] = P(-0.5, -0.866);
      m_ptShape[4] = P(-0.5, 0.866);
      m_ptShape[5] = P(0.5, -0.866);
      break;
    default: break;
  }
  dc.SetPen(style == kStyleLine ? m_penCurve : m_penSymbol);
  bool filled = style == kStyleSolidCircle || style == kStyleSolidSquare || style == kStyleSolidDiamond ||
                style == kStyleSolidTriangle || style == kStyleSolidStar;
  if (filled) {
    dc.SetBrush(m_brushCurve);
    dc.SetPolyFillMode(platform::FillMode::Winding);
  } else {
    dc.SetPolyFillMode(platform::FillMode::Alternate);
  }
  m_line.valid = false;
  m_havePrevSymbol = false;
}

void CGraphDraw::PlotPoint(DC& dc, float x, float y) {
  const float xr = m_fXMax - m_fXMin, yr = m_fYMax - m_fYMin;
  // Both axes take a point within a millionth of their span beyond an end: a value stored at an
  // axis end (a saturated current on its scale's full value) differs from the end only by rounding.
  const float t = std::fabs(xr) * 1e-6f, ty = std::fabs(yr) * 1e-6f;
  // Infinite or NaN values and a range without width are never drawn.
  bool outside = !std::isfinite(x) || !std::isfinite(y) || !(xr != 0.0f) || !(yr != 0.0f) || !std::isfinite(xr) ||
                 !std::isfinite(yr) || x < m_fXMin - t || x > m_fXMax + t || y < m_fYMin - ty || y > m_fYMax + ty;
  if (outside) {
    if (m_nSymbol == kStyleLine || m_bSpectrum) m_bPenUp = 1;
    return;
  }
  int px = TruncInt(static_cast<float>(m_nBoxRight - m_nBoxLeft) * (x - m_fXMin) / xr);
  px = m_bXReversed ? m_nBoxRight - px : m_nBoxLeft + px;
  int py = TruncInt(static_cast<float>(m_nBoxTop - m_nBoxBottom) * (y - m_fYMin) / yr);
  py = m_bYReversed ? m_nBoxTop - py : m_nBoxBottom + py;
  DrawPointAt(dc, px, py);
}

void CGraphDraw::PlotPoints(DC& dc, const float* x, const float* y, std::int64_t first, std::int64_t end, int step) {
  auto walk = [&](auto&& plot) { WalkRange(first, end, step, plot); };
  const float xr = m_fXMax - m_fXMin, yr = m_fYMax - m_fYMin;
  const bool line = !m_bSpectrum && m_nSymbol == kStyleLine && g_penSelect == 0;
  if (!line || !(xr != 0.0f) || !(yr != 0.0f) || !std::isfinite(xr) || !std::isfinite(yr)) {
    walk([&](std::int64_t i) { PlotPoint(dc, x[i], y[i]); });
    return;
  }
  // PlotPoint and the line style of DrawPointAt, with the mapping and the pen taken once. In the
  // column of the last point, the logical y values of the points mapped there span device rows
  // inside the drawn run (the mapping is monotonic): a point with the same logical x whose y lies
  // in that span only moves the position, as DrawPointAt would find, without being mapped.
  const float t = std::fabs(xr) * 1e-6f, ty = std::fabs(yr) * 1e-6f;
  const float xLo = m_fXMin - t, xHi = m_fXMax + t, xMin = m_fXMin, yMin = m_fYMin, yLo = yMin - ty, yHi = m_fYMax + ty;
  const float width = static_cast<float>(m_nBoxRight - m_nBoxLeft), height = static_cast<float>(m_nBoxTop - m_nBoxBottom);
  const platform::Mapping map = dc.GetMapping();
  const bool thin = dc.Rop() == platform::RasterOp::CopyPen && map.LengthToDevice(dc.CurrentPen().width) <= 1;
  int lastPx = 0, spanLo = 0, spanHi = -1;
  // The points a block at a time: their logical positions and whether they lie in the range,
  // worked out in one loop that the compiler vectorises (PlotPoint's arithmetic, point by point).
  constexpr int kBlock = 512;
  float bx[kBlock], by[kBlock];
  int bpx[kBlock], bpy[kBlock], inside[kBlock];
  int m = 0;
  // TruncInt for the points in the range (within the box, far inside the int range); the others'
  // positions are not used, only kept defined.
  auto trunc = [](float v) {
    v = v == v ? v : 0.0f;
    return static_cast<int>(std::min(std::max(v, -2.0e9f), 2.0e9f));
  };
  auto flush = [&] {
    const int count = m;
    for (int j = 0; j < count; ++j) {
      const float xv = bx[j], yv = by[j];
      const bool finite = (xv - xv == 0.0f) & (yv - yv == 0.0f);
      inside[j] = finite & (xv >= xLo) & (xv <= xHi) & (yv >= yLo) & (yv <= yHi);
      bpx[j] = trunc(width * (xv - xMin) / xr);
      bpy[j] = trunc(height * (yv - yMin) / yr);
    }
    for (int j = 0; j < count; ++j) {
      if (!inside[j]) {
        m_bPenUp = 1;
        continue;
      }
      const int px = m_bXReversed ? m_nBoxRight - bpx[j] : m_nBoxLeft + bpx[j];
      const int py = m_bYReversed ? m_nBoxTop - bpy[j] : m_nBoxBottom + bpy[j];
      if (m_bPenUp) {
        dc.MoveTo(px, py);
        m_bPenUp = 0;
        const Point d = map.ToDevice({px, py});
        m_line.valid = thin;
        m_line.lastLogical = {px, py};
        m_line.devX = d.x;
        m_line.devLo = m_line.devHi = d.y;
        lastPx = px, spanLo = spanHi = py;
        continue;
      }
      const bool cached = m_line.valid && dc.CurrentPosition() == m_line.lastLogical;
      if (cached && px == lastPx && py >= spanLo && py <= spanHi) {
        dc.MoveTo(px, py);
        m_line.lastLogical = {px, py};
        continue;
      }
      const Point d = map.ToDevice({px, py});
      if (cached && d.x == m_line.devX && d.y >= m_line.devLo && d.y <= m_line.devHi) {
        dc.MoveTo(px, py);
        spanLo = std::min(spanLo, py), spanHi = std::max(spanHi, py);
      } else {
        dc.LineTo(px, py);
        if (cached && d.x == m_line.devX) {
          m_line.devLo = std::min(m_line.devLo, d.y);
          m_line.devHi = std::max(m_line.devHi, d.y);
          spanLo = std::min(spanLo, py), spanHi = std::max(spanHi, py);
        } else {
          m_line.valid = thin;
          m_line.devX = d.x;
          m_line.devLo = m_line.devHi = d.y;
          spanLo = spanHi = py;
        }
      }
      m_line.lastLogical = {px, py};
      lastPx = px;
    }
    m = 0;
  };
  walk([&](std::int64_t i) {
    bx[m] = x[i], by[m] = y[i];
    if (++m == kBlock) flush();
  });
  flush();
}

void CGraphDraw::DrawPointAt(DC& dc, int x, int y) {
  if (g_penSelect == 1) {
    dc.MoveTo(x, y);
    return;
  }
  platform::Pen oldPen;
  const bool fitPen = g_penSelect == 2;
  if (fitPen) oldPen = dc.SetPen(platform::Pen{platform::PenStyle::Solid, 0, platform::Rgb(0, 63, 63)});
  const int w = m_nSymbolHalfX, h = m_nSymbolHalfY;
  const int style = m_bSpectrum ? 0 : m_nSymbol;
  auto Line = [&dc](int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
  };

  if (style == kStyleLine) {
    if (m_bPenUp) {
      dc.MoveTo(x, y);
      m_bPenUp = 0;
      Point d = dc.ToDevice({x, y});
      m_line.valid = dc.Rop() == platform::RasterOp::CopyPen &&
                     dc.GetMapping().LengthToDevice(dc.CurrentPen().width) <= 1;
      m_line.lastLogical = {x, y};
      m_line.devX = d.x;
      m_line.devLo = m_line.devHi = d.y;
    } else {
      // A one-pixel segment that stays inside the run of pixels already drawn in
      // its device column changes nothing: only the position moves.
      Point d = dc.ToDevice({x, y});
      bool cached = m_line.valid && dc.CurrentPosition() == m_line.lastLogical;
      if (cached && d.x == m_line.devX && d.y >= m_line.devLo && d.y <= m_line.devHi) {
        dc.MoveTo(x, y);
      } else {
        dc.LineTo(x, y);
        if (cached && d.x == m_line.devX) {
          m_line.devLo = std::min(m_line.devLo, d.y);
          m_line.devHi = std::max(m_line.devHi, d.y);
        } else {
          m_line.valid = dc.Rop() == platform::RasterOp::CopyPen &&
                         dc.GetMapping().LengthToDevice(dc.CurrentPen().width) <= 1;
          m_line.devX = d.x;
          m_line.devLo = m_line.devHi = d.y;
        }
      }
      m_line.lastLogical = {x, y};
    }
  } else if (style >= kStylePoint && style <= kStyleAsterisk) {
    // The same symbol drawn again on the same device spot right after itself changes nothing.
    Point d = dc.ToDevice({x, y});
    if (m_havePrevSymbol && d == m_prevSymbolDev && dc.Rop() == platform::RasterOp::CopyPen) {
      if (fitPen) dc.SetPen(oldPen);
      return;
    }
    m_havePrevSymbol = true;
    m_prevSymbolDev = d;
    const platform::Rect box{x - w, y - h, x + w, y + h};
    switch (style) {
      case kStylePoint: dc.SetPixel(x, y, m_crCurve); break;
      case kStyleFrameCircle: dc.Arc(box, {x - w, y}, {x - w, y}); break;
      case kStyleSolidCircle: dc.Ellipse(box); break;
      case kStyleFrameSquare:
        dc.MoveTo(x - w, y - h);
        dc.LineTo(x - w, y + h);
        dc.LineTo(x + w, y + h);
        dc.LineTo(x + w, y - h);
        dc.LineTo(x - w, y - h);
        break;
      case kStyleSolidSquare: dc.FillRect(box, m_brushCurve.color); break;
      case kStyleFrameDiamond:
        dc.MoveTo(x, y - h);
        dc.LineTo(x - w, y);
        dc.LineTo(x, y + h);
        dc.LineTo(x + w, y);
        dc.LineTo(x, y - h);
        break;
      case kStyleSolidDiamond: {
        Point p[4] = {{x, y - h}, {x - w, y}, {x, y + h}, {x + w, y}};
        dc.Polygon(p, 4);
        break;
      }
      case kStyleFrameTriangle: case kStyleFrameStar: {
        int n = style == kStyleFrameTriangle ? 3 : 10;
        dc.MoveTo(x + m_ptShape[0].x, y + m_ptShape[0].y);
        for (int i = 1; i <= n; ++i) dc.LineTo(x + m_ptShape[i % n].x, y + m_ptShape[i % n].y);
        break;
      }
      case kStyleSolidTriangle: case kStyleSolidStar: {
        int n = style == kStyleSolidTriangle ? 3 : 5;
        Point p[5];
        for (int i = 0; i < n; ++i) p[i] = {x + m_ptShape[i].x, y + m_ptShape[i].y};
        dc.Polygon(p, n);
        break;
      }
      case kStyleNormalCross:
        Line(x - w, y, x + w, y);
        Line(x, y + h, x, y - h);
        break;
      case kStyleDiagonalCross:
        Line(x + w, y + h, x - w, y - h);
        Line(x - w, y + h, x + w, y - h);
        break;
      case kStyleAsterisk:
        for (int i = 0; i < 6; i += 2)
          Line(x + m_ptShape[i].x, y + m_ptShape[i].y, x + m_ptShape[i + 1].x, y + m_ptShape[i + 1].y);
        break;
      default: break;
    }
  }
  if (fitPen) dc.SetPen(oldPen);
}
