// A full repaint of a 1,000,000-point CV with header, parameters and results onto a 1600 x 1000 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "platform/headless/headless_host.h"
#include "platform/qt/qt_draw.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"
#include "view/ecview.h"

namespace {
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_view";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(argc, argv);
  return app;
}

void BM_CvRepaint(benchmark::State& state) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  ResetAllSettings();
  g_dataLengthIndex = 2;  // 1,048,576 points per array
  TestDoc d;
  const int per = 500000, n = 2 * per;
  if (d.m_workX.size() < static_cast<size_t>(n) || d.m_dataX.size() < static_cast<size_t>(n)) {
    state.SkipWithError("the document's arrays are too small");
    return;
  }
  const float si = 1.0f / per;
  ExperimentParams& p = d.m_snapshot;
  d.m_technique = p.m_technique = 0;
  p.m_initE = 0, p.m_highE = 1, p.m_lowE = 0, p.m_initPolarity = 1, p.m_scanRate = 0.1f, p.m_si = si, p.m_segments = 2;
  p.m_segmentFrom = 1, p.m_segmentTo = 2, p.paramValue19 = 0.2f, p.paramValue20 = 1, p.paramValue21 = 1e-9f;
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const bool fwd = i < per;
    const float e = fwd ? si * i : 1.0f - si * (i - per);
    const float g = std::exp(-((e - 0.5f) * (e - 0.5f)) / (2 * 0.04f * 0.04f));
    d.m_workX[i] = e;
    d.m_workY[i] = (fwd ? 1e-6f * g : -0.8e-6f * g) + 1e-9f * std::sin(7919.0f * i);
  }
  d.m_dataTexts.header = "Benchmark voltammogram";
  d.m_dataTexts.techName = "Cyclic Voltammetry";
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showBaselineScreen = 1;
  g_cathodicPositive = 0;
  CEcView view;
  d.AddView(&view);
  g_lastPaintTechnique = d.m_technique;
  g_lastPaintImpSimMode = d.m_circuitEditorOn;
  platform::ImageCanvas canvas(1600, 1000);
  for (auto _ : state) view.OnDraw(canvas.dc());
  d.RemoveView(&view);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CvRepaint)->Unit(benchmark::kMillisecond);
}  // namespace
