// Paints of a 1,000,000-point CV with header, parameters and results onto a 1600 x 1000 image: the
// first paint of a new view, and every later one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "dataproc/dataproc.h"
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

constexpr int kPer = 500000, kPoints = 2 * kPer;  // the two scans of the CV

// The settings both benches paint with (arrays of 1,048,576 points, header, parameters, results).
void PaintSettings() {
  ResetAllSettings();
  g_dataLengthIndex = 2;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showBaselineScreen = 1;
  g_cathodicPositive = 0;
}

// A document holding the CV, its plot prepared; false when its arrays are too small.
bool FillCv(CEcDoc& d) {
  if (d.m_workX.size() < static_cast<size_t>(kPoints) || d.m_dataX.size() < static_cast<size_t>(kPoints)) return false;
  const float si = 1.0f / kPer;
  ExperimentParams& p = d.m_snapshot;
  d.m_technique = p.m_technique = 0;
  p.m_initE = 0, p.m_highE = 1, p.m_lowE = 0, p.m_initPolarity = 1, p.m_scanRate = 0.1f, p.m_si = si, p.m_segments = 2;
  p.m_segmentFrom = 1, p.m_segmentTo = 2, p.paramValue19 = 0.2f, p.paramValue20 = 1, p.paramValue21 = 1e-9f;
  d.m_pointCount = kPoints;
  for (int i = 0; i < kPoints; ++i) {
    const bool fwd = i < kPer;
    const float e = fwd ? si * i : 1.0f - si * (i - kPer);
    const float g = std::exp(-((e - 0.5f) * (e - 0.5f)) / (2 * 0.04f * 0.04f));
    d.m_workX[i] = e;
    d.m_workY[i] = (fwd ? 1e-6f * g : -0.8e-6f * g) + 1e-9f * std::sin(7919.0f * i);
  }
  d.m_dataTexts.header = "Benchmark voltammogram";
  d.m_dataTexts.techName = "Cyclic Voltammetry";
  d.PreparePlotData();
  d.m_dataDrawn = 1;
  g_lastPaintTechnique = d.m_technique;
  g_lastPaintImpSimMode = d.m_circuitEditorOn;
  return true;
}

// Every paint after the first of one view of one document.
void BM_CvRepaint(benchmark::State& state) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  PaintSettings();
  TestDoc d;
  if (!FillCv(d)) {
    state.SkipWithError("the document's arrays are too small");
    return;
  }
  CEcView view;
  d.AddView(&view);
  platform::ImageCanvas canvas(1600, 1000);
  view.OnDraw(canvas.dc());  // the first paint, timed by BM_CvFirstPaint
  for (auto _ : state) view.OnDraw(canvas.dc());
  d.RemoveView(&view);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CvRepaint)->Unit(benchmark::kMillisecond);

// The first paint of a new view of a new document, as after opening a file: each iteration
// makes the document, view and canvas afresh and gives back the engines' kept arrays outside
// the timing, and times only the first paint.
void BM_CvFirstPaint(benchmark::State& state) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  PaintSettings();
  for (auto _ : state) {
    state.PauseTiming();
    CDataProc::ReleaseArrayPool();
    auto d = std::make_unique<TestDoc>();
    if (!FillCv(*d)) {
      state.SkipWithError("the document's arrays are too small");
      return;
    }
    auto view = std::make_unique<CEcView>();
    d->AddView(view.get());
    auto canvas = std::make_unique<platform::ImageCanvas>(1600, 1000);
    state.ResumeTiming();
    view->OnDraw(canvas->dc());
    state.PauseTiming();
    d->RemoveView(view.get());
    canvas.reset(), view.reset(), d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_CvFirstPaint)->Unit(benchmark::kMillisecond);
}  // namespace
