// An axis frame and a curve rendered offscreen into an image.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/settings.h"
#include "graph/graphdraw.h"
#include "platform/qt/qt_draw.h"

namespace {
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "test_graph_image";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

enum class Draw { PerPoint, Walk, EverySegment };

// The frame and a curve of n points; step > 1 walks every step-th point (and the last).
void Pass(platform::DrawContext& dc, int w, int h, int n, Draw how, int step = 1, float yMax = 1.5f) {
  dc.SetLogicalFrame(10000, 10000, {0, 0, w, h});
  CGraphDraw g;
  g.LoadGraphFonts();
  g.m_crAxis = g_axisColorRef();
  g.m_cxViewport = w;
  g.m_cyViewport = h;
  g.m_fXMin = 0;
  g.m_fXMax = 1;
  g.m_fYMin = -yMax;
  g.m_fYMax = yMax;
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  g.ClearBackground(dc);
  g.DrawXAxis(dc);
  g.DrawYAxis(dc);
  g.RebuildCurvePens(dc);
  g.ComputeSymbolShapes(dc);
  g.m_bPenUp = 1;
  std::vector<float> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(n);
    xs[static_cast<size_t>(i)] = x;
    ys[static_cast<size_t>(i)] = std::sin(40.0f * x) + 0.3f * std::sin(7919.0f * x * x);
  }
  if (how == Draw::Walk) {
    g.PlotPoints(dc, xs.data(), ys.data(), 0, n, step);
  } else if (how == Draw::PerPoint) {
    for (int i = 0; i < n;) {
      g.PlotPoint(dc, xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]);
      int next = i + step;
      if (next >= n && next < n + step - 1) next = n - 1;
      if (next <= i) break;
      i = next;
    }
  } else {
    // Every segment drawn, as the reference picture.
    for (int i = 0; i < n; ++i) {
      const float x = xs[static_cast<size_t>(i)], y = ys[static_cast<size_t>(i)];
      int px = g.m_nBoxLeft + static_cast<int>(static_cast<float>(g.m_nBoxRight - g.m_nBoxLeft) * (x - g.m_fXMin) /
                                              (g.m_fXMax - g.m_fXMin));
      int py = g.m_nBoxBottom + static_cast<int>(static_cast<float>(g.m_nBoxTop - g.m_nBoxBottom) *
                                                (y - g.m_fYMin) / (g.m_fYMax - g.m_fYMin));
      if (i == 0) dc.MoveTo(px, py);
      else dc.LineTo(px, py);
    }
  }
  g.DeletePensAndFonts(dc);
}
}  // namespace

TEST(GraphImage, AxisFrameRendersOffscreen) {
  App();
  ResetAllSettings();
  platform::ImageCanvas canvas(800, 500);
  Pass(canvas.dc(), 800, 500, 2000, Draw::PerPoint);
  QImage& img = canvas.Finish();
  if (const char* out = std::getenv("QEV_GRAPH_IMAGE")) img.save(out);
  EXPECT_EQ(img.width(), 800);
  EXPECT_EQ(img.height(), 500);
  long nonWhite = 0, axisColoured = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      if (p != qRgb(255, 255, 255)) ++nonWhite;
      if (p == qRgb(0, 0, 128)) ++axisColoured;
    }
  EXPECT_GT(nonWhite, 3000);
  EXPECT_GT(axisColoured, 1000);  // the frame and ticks in the axis colour
  // The plot box's lower left corner carries the frame.
  EXPECT_EQ(img.pixel(800 * 2000 / 10000, 500 - 500 * 2000 / 10000), qRgb(0, 0, 128));
}

// Skipping the segments that stay inside pixels already drawn leaves the picture unchanged,
// point by point and in the walk over a range (which leaves the points inside a column's run
// unmapped), with every point and with a step. Curves that leave the axis range (a narrower one)
// break and start again the same way.
TEST(GraphImage, DenseCurveLooksTheSameAsEverySegment) {
  App();
  ResetAllSettings();
  platform::ImageCanvas a(640, 400), b(640, 400), c(640, 400);
  Pass(a.dc(), 640, 400, 200000, Draw::PerPoint);
  Pass(b.dc(), 640, 400, 200000, Draw::EverySegment);
  Pass(c.dc(), 640, 400, 200000, Draw::Walk);
  const QImage& reference = b.Finish();
  EXPECT_TRUE(a.Finish() == reference);
  EXPECT_TRUE(c.Finish() == reference);
  const struct {
    int step;
    float yMax;
  } cases[] = {{1, 1.0f}, {3, 1.5f}, {64, 1.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.step);
    platform::ImageCanvas one(640, 400), walk(640, 400);
    Pass(one.dc(), 640, 400, 200001, Draw::PerPoint, k.step, k.yMax);
    Pass(walk.dc(), 640, 400, 200001, Draw::Walk, k.step, k.yMax);
    EXPECT_TRUE(one.Finish() == walk.Finish());
  }
}

// Marks drawn in the inverting modes show on a white plot whatever the pen (the zoom box and
// the markers use a black pen), and drawing them a second time takes them away.
TEST(GraphImage, InvertingMarksShowOnWhite) {
  App();
  struct Case {
    platform::RasterOp rop;
    platform::Color pen;
  };
  const Case cases[] = {{platform::RasterOp::Not, 0},
                        {platform::RasterOp::Not, platform::Rgb(255, 0, 0)},
                        {platform::RasterOp::NotXorPen, 0},
                        {platform::RasterOp::XorPen, platform::Rgb(255, 255, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rop));
    platform::ImageCanvas canvas(100, 100);
    platform::DrawContext& dc = canvas.dc();
    dc.FillRect({0, 0, 100, 100}, platform::Rgb(255, 255, 255));
    dc.SetPen({platform::PenStyle::Solid, 0, c.pen});
    dc.SetRop(c.rop);
    dc.MoveTo(10, 50);
    dc.LineTo(90, 50);
    QImage once = canvas.Finish().copy();
    EXPECT_EQ(once.pixel(50, 50), qRgb(0, 0, 0));
    EXPECT_EQ(once.pixel(50, 20), qRgb(255, 255, 255));
  }
  // Twice: the mark is gone.
  platform::ImageCanvas canvas(100, 100);
  platform::DrawContext& dc = canvas.dc();
  dc.FillRect({0, 0, 100, 100}, platform::Rgb(255, 255, 255));
  dc.SetPen({platform::PenStyle::Solid, 0, 0});
  dc.SetRop(platform::RasterOp::Not);
  for (int k = 0; k < 2; ++k) {
    dc.MoveTo(10, 50);
    dc.LineTo(90, 50);
  }
  EXPECT_EQ(canvas.Finish().pixel(50, 50), qRgb(255, 255, 255));
}
