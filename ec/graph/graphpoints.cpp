// Curves: mapping data points into the plot box and drawing them as a polyline,
// pixels or symbols.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "graph/graphdraw.h"
#include "platform/extremes.h"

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

namespace {
// PlotPoint's range test and mapping for a block of points, in one loop that the compiler
// vectorises: whether each lies in the range, and its offsets from the box's left and bottom
// (before a reversed axis turns them).
struct BlockMapping {
  float xLo, xHi, yLo, yHi, xMin, yMin, xr, yr, width, height;
  BlockMapping(const CGraphDraw& g) {
    xr = g.m_fXMax - g.m_fXMin, yr = g.m_fYMax - g.m_fYMin;
    const float t = std::fabs(xr) * 1e-6f, ty = std::fabs(yr) * 1e-6f;
    xLo = g.m_fXMin - t, xHi = g.m_fXMax + t, xMin = g.m_fXMin, yMin = g.m_fYMin, yLo = yMin - ty, yHi = g.m_fYMax + ty;
    width = static_cast<float>(g.m_nBoxRight - g.m_nBoxLeft), height = static_cast<float>(g.m_nBoxTop - g.m_nBoxBottom);
  }
  // TruncInt for the points in the range (within the box, far inside the int range); the
  // others' offsets are not used, only kept defined.
  static int Trunc(float v) {
    v = v == v ? v : 0.0f;
    return static_cast<int>(std::min(std::max(v, -2.0e9f), 2.0e9f));
  }
  // The offsets of one value (each a step of rounded arithmetic that never turns back as the
  // value grows, so the offsets of the least and greatest values bound all the others').
  int X(float xv) const { return Trunc(width * (xv - xMin) / xr); }
  int Y(float yv) const { return Trunc(height * (yv - yMin) / yr); }
  void operator()(const float* bx, const float* by, int count, int* inside, int* bpx, int* bpy) const {
    for (int j = 0; j < count; ++j) {
      const float xv = bx[j], yv = by[j];
      const bool finite = (xv - xv == 0.0f) & (yv - yv == 0.0f);
      inside[j] = finite & (xv >= xLo) & (xv <= xHi) & (yv >= yLo) & (yv <= yHi);
      bpx[j] = X(xv);
      bpy[j] = Y(yv);
    }
  }
};
constexpr int kBlock = 512;  // points mapped at a time
}  // namespace

bool CGraphDraw::s_everySegment = false;

void CGraphDraw::PlotPoints(DC& dc, const float* x, const float* y, std::int64_t first, std::int64_t end, int step) {
  auto walk = [&](auto&& plot) { WalkRange(first, end, step, plot); };
  const float xr = m_fXMax - m_fXMin, yr = m_fYMax - m_fYMin;
  const bool line = !m_bSpectrum && m_nSymbol == kStyleLine && g_penSelect == 0 && !s_everySegment;
  if (!line || !(xr != 0.0f) || !(yr != 0.0f) || !std::isfinite(xr) || !std::isfinite(yr)) {
    walk([&](std::int64_t i) { PlotPoint(dc, x[i], y[i]); });
    return;
  }
  // PlotPoint and the line style of DrawPointAt, with the mapping and the pen taken once. In the
  // column of the last point, the logical y values of the points mapped there span device rows
  // inside the drawn run (the mapping is monotonic): a point with the same logical x whose y lies
  // in that span only moves the position, as DrawPointAt would find, without being mapped.
  const BlockMapping mapBlock(*this);
  const platform::Mapping map = dc.GetMapping();
  const bool thin = dc.Rop() == platform::RasterOp::CopyPen && map.LengthToDevice(dc.CurrentPen().width) <= 1;
  int lastPx = 0, spanLo = 0, spanHi = -1;
  // The points a block at a time.
  float bx[kBlock], by[kBlock];
  int bpx[kBlock], bpy[kBlock], inside[kBlock];
  int m = 0;
  auto flush = [&] {
    const int count = m;
    mapBlock(bx, by, count, inside, bpx, bpy);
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
        // Nothing drawn in the column yet: even a line to the same pixel draws it.
        m_line.valid = thin;
        m_line.lastLogical = {px, py};
        m_line.devX = d.x;
        m_line.devLo = d.y + 1, m_line.devHi = d.y;
        lastPx = px, spanLo = py + 1, spanHi = py;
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

bool CGraphDraw::CurveColumns::Key::operator==(const Key& o) const {
  const auto same = [](const platform::Mapping& a, const platform::Mapping& b) {
    return a.windowOrg == b.windowOrg && a.windowExt.cx == b.windowExt.cx && a.windowExt.cy == b.windowExt.cy &&
           a.viewportOrg == b.viewportOrg && a.viewportExt.cx == b.viewportExt.cx && a.viewportExt.cy == b.viewportExt.cy;
  };
  // The axis ranges compared as bits: a NaN range is then the same range.
  const auto bits = [](const Key& k) {
    std::uint32_t b[4];
    const float f[4] = {k.xMin, k.xMax, k.yMin, k.yMax};
    std::memcpy(b, f, sizeof b);
    return std::to_array(b);
  };
  return x == o.x && y == o.y && xGeneration == o.xGeneration && yGeneration == o.yGeneration && first == o.first &&
         end == o.end && step == o.step && bits(*this) == bits(o) && std::equal(box, box + 4, o.box) &&
         reversed[0] == o.reversed[0] && reversed[1] == o.reversed[1] && same(map, o.map);
}

void CGraphDraw::PlotPoints(DC& dc, const platform::Block<float>& xs, const platform::Block<float>& ys,
                            std::int64_t first, std::int64_t end, int step, CurveColumns& kept) {
  const float* x = xs.data();
  const float* y = ys.data();
  end = std::min<std::int64_t>(end, static_cast<std::int64_t>(std::min(xs.size(), ys.size())));
  const float xr = m_fXMax - m_fXMin, yr = m_fYMax - m_fYMin;
  const platform::Mapping& map = dc.GetMapping();
  // What the kept moves and lines stand for: PlotPoints' line style with a one-pixel pen that
  // overwrites the pixels, from the start of a curve.
  const bool columns = !m_bSpectrum && m_nSymbol == kStyleLine && g_penSelect == 0 && !s_everySegment &&
                       m_bPenUp != 0 && xr != 0.0f && yr != 0.0f && std::isfinite(xr) && std::isfinite(yr) &&
                       dc.Rop() == platform::RasterOp::CopyPen && map.LengthToDevice(dc.CurrentPen().width) <= 1;
  if (!columns || !x || !y) {
    kept.valid = false;
    if (x && y) PlotPoints(dc, x, y, first, end, step);
    return;
  }
  CurveColumns::Key key;
  key.x = x, key.y = y;
  key.xGeneration = xs.Generation(), key.yGeneration = ys.Generation();
  key.first = first, key.end = end, key.step = step;
  key.xMin = m_fXMin, key.xMax = m_fXMax, key.yMin = m_fYMin, key.yMax = m_fYMax;
  key.box[0] = m_nBoxLeft, key.box[1] = m_nBoxRight, key.box[2] = m_nBoxBottom, key.box[3] = m_nBoxTop;
  key.reversed[0] = m_bXReversed, key.reversed[1] = m_bYReversed;
  key.map = map;
  if (!kept.valid || !(kept.key == key)) {
    WorkOutColumns(map, x, y, first, end, step, kept);
    if (!kept.valid) {  // too many to keep
      PlotPoints(dc, x, y, first, end, step);
      return;
    }
    kept.key = key;
  }
  const std::size_t n = kept.points.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point p = kept.points[k];
    if (kept.lines[k]) dc.LineTo(p.x, p.y);
    else dc.MoveTo(p.x, p.y);
  }
  m_bPenUp = kept.penUpAfter;
  m_line = kept.lineAfter;
}

void CGraphDraw::WorkOutColumns(const platform::Mapping& map, const float* x, const float* y, std::int64_t first,
                                std::int64_t end, int step, CurveColumns& kept) {
  ++kept.builds;
  kept.valid = false;
  kept.points.clear();
  kept.lines.clear();
  bool overflow = false;
  // The moves and lines PlotPoints makes of a sequence of points (with a one-pixel pen).
  std::int32_t penUp = m_bPenUp;
  LineCache line = m_line;
  auto add = [&](Point p, bool lineTo) {
    if (!lineTo && !kept.lines.empty() && kept.lines.back() == 0) {
      kept.points.back() = p;  // a move after a move
      return;
    }
    if (kept.points.size() >= CurveColumns::kMostKept) {
      overflow = true;
      return;
    }
    kept.points.push_back(p);
    kept.lines.push_back(lineTo ? 1 : 0);
  };
  bool drawn = false;  // a line has been drawn since the last move
  auto emit = [&](Point p) {
    if (!penUp && drawn && p == line.lastLogical) return;  // where the line is already
    const Point d = map.ToDevice(p);
    if (penUp) {
      add(p, false);
      penUp = 0;
      drawn = false;
      // Nothing drawn in the column yet: even a line to the same pixel draws it.
      line.valid = true, line.devX = d.x, line.devLo = d.y + 1, line.devHi = d.y;
    } else if (line.valid && d.x == line.devX && d.y >= line.devLo && d.y <= line.devHi) {
      add(p, false);
    } else {
      add(p, true);
      drawn = true;
      if (line.valid && d.x == line.devX) {
        line.devLo = std::min(line.devLo, d.y), line.devHi = std::max(line.devHi, d.y);
      } else {
        line.valid = true, line.devX = d.x, line.devLo = line.devHi = d.y;
      }
    }
    line.lastLogical = p;
  };
  // The run of points in one device column: its first and last point, and a point of its
  // lowest and of its highest logical y (any of the points there: they map to the same device
  // point, the column's being the same). Emitted first, lowest, highest, last.
  bool open = false;
  int runDevX = 0;
  std::int64_t runPoints = 0;
  Point rFirst, rLast, rLow, rHigh;
  auto close = [&] {
    if (!open) return;
    emit(rFirst);
    if (runPoints > 1) emit(rLow), emit(rHigh), emit(rLast);  // (a lone point makes no segment)
    open = false;
  };
  auto point = [&](Point p, int devX) {
    if (open && devX == runDevX) {
      ++runPoints;
      rLast = p;
      if (p.y < rLow.y) rLow = p;
      if (p.y > rHigh.y) rHigh = p;
      return;
    }
    close();
    open = true, runDevX = devX, runPoints = 1;
    rFirst = rLast = rLow = rHigh = p;
  };
  int knownPx = 0, knownDevX = map.ToDevice({0, 0}).x;
  auto devXOf = [&](int px) {
    if (px != knownPx) knownPx = px, knownDevX = map.ToDevice({px, 0}).x;
    return knownDevX;
  };
  const BlockMapping mapBlock(*this);
  int bpx[kBlock], bpy[kBlock], inside[kBlock];
  const int left = m_nBoxLeft, right = m_nBoxRight, bottom = m_nBoxBottom, top = m_nBoxTop;
  const bool xRev = m_bXReversed != 0, yRev = m_bYReversed != 0;
  auto px = [&](int o) { return xRev ? right - o : left + o; };
  auto py = [&](int o) { return yRev ? top - o : bottom + o; };
  auto flush = [&](const float* bx, const float* by, int count) {
    if (count == 0) return;
    // A block whose least and greatest values lie in the range has all its points there; when
    // the offsets of its least and greatest x fall in one device column, so do all of its points,
    // and the block adds its first and last point and the offsets of its least and greatest y,
    // without a point mapped in between.
    const platform::Extremes ex = platform::ExtremesOf(bx, count), ey = platform::ExtremesOf(by, count);
    const bool finite = !ex.nan && !ey.nan && std::isfinite(ex.lo) && std::isfinite(ex.hi) && std::isfinite(ey.lo) &&
                        std::isfinite(ey.hi);
    if (finite && ex.lo >= mapBlock.xLo && ex.hi <= mapBlock.xHi && ey.lo >= mapBlock.yLo && ey.hi <= mapBlock.yHi) {
      const int x0 = mapBlock.X(ex.lo), x1 = mapBlock.X(ex.hi), y0 = mapBlock.Y(ey.lo), y1 = mapBlock.Y(ey.hi);
      const int a = px(std::min(x0, x1)), b = px(std::max(x0, x1));
      if (devXOf(a) == devXOf(b)) {
        const int devX = devXOf(a), yLo = std::min(y0, y1), yHi = std::max(y0, y1);
        const Point low{a, yRev ? py(yHi) : py(yLo)}, high{a, yRev ? py(yLo) : py(yHi)};
        point({px(mapBlock.X(bx[0])), py(mapBlock.Y(by[0]))}, devX);
        if (low.y < rLow.y) rLow = low;
        if (high.y > rHigh.y) rHigh = high;
        if (count > 1) point({px(mapBlock.X(bx[count - 1])), py(mapBlock.Y(by[count - 1]))}, devX);
        return;
      }
    }
    mapBlock(bx, by, count, inside, bpx, bpy);
    for (int j = 0; j < count; ++j) {
      if (!inside[j]) {
        close();
        penUp = 1;
        continue;
      }
      const Point p{px(bpx[j]), py(bpy[j])};
      point(p, devXOf(p.x));
    }
  };
  if (step <= 1) {
    // Every point: the blocks are read where they lie.
    for (std::int64_t i = first; i < end; i += kBlock)
      flush(x + i, y + i, static_cast<int>(std::min<std::int64_t>(kBlock, end - i)));
  } else {
    float bx[kBlock], by[kBlock];
    int m = 0;
    WalkRange(first, end, step, [&](std::int64_t i) {
      bx[m] = x[i], by[m] = y[i];
      if (++m == kBlock) flush(bx, by, m), m = 0;
    });
    flush(bx, by, m);
  }
  close();
  if (overflow) {
    kept.points.clear(), kept.lines.clear();
    kept.points.shrink_to_fit(), kept.lines.shrink_to_fit();
    return;
  }
  kept.penUpAfter = penUp;
  kept.lineAfter = line;
  kept.valid = true;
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
      m_line.devLo = d.y + 1, m_line.devHi = d.y;  // nothing drawn in the column yet
    } else {
      // A one-pixel segment that stays inside the run of pixels already drawn in
      // its device column changes nothing: only the position moves.
      Point d = dc.ToDevice({x, y});
      bool cached = !s_everySegment && m_line.valid && dc.CurrentPosition() == m_line.lastLogical;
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
