// Drawing a 1,000,000-point curve onto a 1600 x 1000 canvas.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/settings.h"
#include "graph/graphdraw.h"
#include "platform/qt/qt_draw.h"

namespace {
// The application is a function-local static, built on the first call and shared by later ones.
// QGuiApplication keeps references to argc and argv, so both must live as long as it does and are
// static too.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_graph";
  static char* argv[] = {name, nullptr};
  // The final 0 leaves a platform already set in the environment alone. This must come before the
  // constructor, which reads the variable.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(argc, argv);
  return app;
}

void BM_MillionPointCurve(benchmark::State& state) {
  App();
  const int n = 1000000;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {  // a noisy cyclic voltammogram: forward and back
    float t = static_cast<float>(i) / n;
    // x runs from -0.2 up to 1.0 at t = 0.5, where both branches meet, and back towards -0.2,
    // inside the axis limits set below.
    x[i] = t < 0.5f ? -0.2f + 2.4f * t : 1.0f - 2.4f * (t - 0.5f);
    y[i] = 1e-6f * (std::tanh(8 * x[i]) + 0.05f * std::sin(7919.0f * t * t));
  }
  platform::ImageCanvas canvas(1600, 1000);
  platform::DrawContext& dc = canvas.dc();
  dc.SetLogicalFrame(10000, 10000, {0, 0, 1600, 1000});
  CGraphDraw g;
  g.m_cxViewport = 1600;
  g.m_cyViewport = 1000;
  g.m_fXMin = -0.25f;
  g.m_fXMax = 1.05f;
  g.m_fYMin = -1.2e-6f;
  g.m_fYMax = 1.2e-6f;
  g.DrawAxisTitles();
  g.CreatePensAndFonts(dc);
  g.DrawXAxis(dc);
  g.DrawYAxis(dc);
  for (auto _ : state) {
    g.RebuildCurvePens(dc);
    g.ComputeSymbolShapes(dc);
    g.m_bPenUp = 1;
    for (int i = 0; i < n; ++i) g.PlotPoint(dc, x[i], y[i]);
  }
  g.DeletePensAndFonts(dc);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MillionPointCurve)->Unit(benchmark::kMillisecond);
}  // namespace
