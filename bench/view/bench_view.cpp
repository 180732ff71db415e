// Paints of a CV with header, parameters and results onto a 1600 x 1000 image: the first paint of a
// new view, and every later one, at 1,000,000 points and at 16,777,216 (the largest data length);
// beside them one pass over the 16,777,216-point plot arrays, the yardstick of the first paint.
// The first document of a process fixes its data length: the 1,000,000-point benches and those of
// 16,777,216 points run in processes of their own (--benchmark_filter=16M and its complement).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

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

constexpr int kMillion = 1000000, kLargest = 16777216;

// The settings the benches paint with (arrays of 1,048,576 or 16,777,216 points, header,
// parameters, results).
void PaintSettings(int points) {
  ResetAllSettings();
  g_dataLengthIndex = points > 1048576 ? 6 : 2;
  g_showHeaderScreen = g_showParamScreen = g_showResultScreen = g_showBaselineScreen = 1;
  g_cathodicPositive = 0;
}

// A document holding a CV of the given number of points (two scans), its plot prepared; false when its arrays
// are too small.
bool FillCv(CEcDoc& d, int points) {
  if (d.m_workX.size() < static_cast<size_t>(points) || d.m_dataX.size() < static_cast<size_t>(points)) return false;
  const int per = points / 2;
  const float si = 1.0f / per;
  ExperimentParams& p = d.m_snapshot;
  d.m_technique = p.m_technique = 0;
  p.m_initE = 0, p.m_highE = 1, p.m_lowE = 0, p.m_initPolarity = 1, p.m_scanRate = 0.1f, p.m_si = si, p.m_segments = 2;
  p.m_segmentFrom = 1, p.m_segmentTo = 2, p.paramValue19 = 0.2f, p.paramValue20 = 1, p.paramValue21 = 1e-9f;
  d.m_pointCount = points;
  for (int i = 0; i < points; ++i) {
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
  return true;
}

// Every paint after the first of one view of one document.
void CvRepaint(benchmark::State& state, int points) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  PaintSettings(points);
  TestDoc d;
  if (!FillCv(d, points)) {
    state.SkipWithError("the document's arrays are too small (one data length per process)");
    return;
  }
  CEcView view;
  d.AddView(&view);
  platform::ImageCanvas canvas(1600, 1000);
  view.OnDraw(canvas.dc());  // the first paint, timed by BM_CvFirstPaint
  for (auto _ : state) view.OnDraw(canvas.dc());
  d.RemoveView(&view);
  state.SetItemsProcessed(state.iterations() * points);
}
void BM_CvRepaint(benchmark::State& state) { CvRepaint(state, kMillion); }
void BM_CvRepaint16M(benchmark::State& state) { CvRepaint(state, kLargest); }
BENCHMARK(BM_CvRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvRepaint16M)->Unit(benchmark::kMillisecond);

// The first paint of a new view of a new document, as after opening a file: each iteration
// makes the document, view and canvas afresh and gives back the engines' kept arrays outside
// the timing, and times only the first paint.
void CvFirstPaint(benchmark::State& state, int points) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  PaintSettings(points);
  for (auto _ : state) {
    state.PauseTiming();
    CDataProc::ReleaseArrayPool();
    auto d = std::make_unique<TestDoc>();
    if (!FillCv(*d, points)) {
      state.SkipWithError("the document's arrays are too small (one data length per process)");
      return;
    }
    auto view = std::make_unique<CEcView>();
    d->AddView(view.get());
    auto canvas = std::make_unique<platform::ImageCanvas>(1600, 1000);
    state.ResumeTiming();
    view->OnDraw(canvas->dc());
    state.PauseTiming();
    if (const char* out = std::getenv("QEV_FIRST_PAINT_IMAGE")) canvas->Finish().save(out);
    d->RemoveView(view.get());
    canvas.reset(), view.reset(), d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * points);
}
void BM_CvFirstPaint(benchmark::State& state) { CvFirstPaint(state, kMillion); }
void BM_CvFirstPaint16M(benchmark::State& state) { CvFirstPaint(state, kLargest); }
BENCHMARK(BM_CvFirstPaint)->Unit(benchmark::kMillisecond);
// A new document of 16,777,216 points takes about a second to fill outside the timing.
BENCHMARK(BM_CvFirstPaint16M)->Unit(benchmark::kMillisecond)->Iterations(5);

// The paint settings and the 16,777,216-point CV in the document; false (the bench skipped) when
// its arrays are too small.
bool LargestCv(benchmark::State& state, TestDoc& d) {
  PaintSettings(kLargest);
  if (FillCv(d, kLargest)) return true;
  state.SkipWithError("the document's arrays are too small (one data length per process)");
  return false;
}

// The preparation of the plot data of the 16,777,216-point CV (as after a run, a file load or a
// processing step): the plot arrays written from the data, and what is kept with them.
void BM_CvPrepare16M(benchmark::State& state) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  TestDoc d;
  if (!LargestCv(state, d)) return;
  for (auto _ : state) d.PreparePlotData();
  state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_CvPrepare16M)->Unit(benchmark::kMillisecond);

// One pass over the plotted arrays of the 16,777,216-point CV: every x and y read once, their
// least and greatest values taken (as an axis range is), in one loop the compiler vectorises.
void BM_ArrayPass16M(benchmark::State& state) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  TestDoc d;
  if (!LargestCv(state, d)) return;
  const float* x = std::as_const(d).m_dataX.data();
  const float* y = std::as_const(d).m_dataY.data();
  for (auto _ : state) {
    float lo[2] = {x[0], y[0]}, hi[2] = {x[0], y[0]};
    for (int i = 0; i < kLargest; ++i) {
      lo[0] = x[i] < lo[0] ? x[i] : lo[0], hi[0] = x[i] > hi[0] ? x[i] : hi[0];
      lo[1] = y[i] < lo[1] ? y[i] : lo[1], hi[1] = y[i] > hi[1] ? y[i] : hi[1];
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
  }
  state.SetItemsProcessed(state.iterations() * kLargest);
}
BENCHMARK(BM_ArrayPass16M)->Unit(benchmark::kMillisecond);
}  // namespace
