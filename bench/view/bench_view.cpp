// Paints of a CV with header, parameters and results onto a 1600 x 1000 image: the first paint of a
// new view, and every later one, at 1,000,000 points and at 16,777,216 (the largest data length);
// beside them one pass over the 16,777,216-point plot arrays, the yardstick of the first paint.
// The first document of a process fixes its data length: the 1,000,000-point benches and those of
// 16,777,216 points run in processes of their own (--benchmark_filter=16M and its complement).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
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

// Pixels in which two pictures of one size differ.
std::int64_t PixelsDiffering(const QImage& a, const QImage& b) {
  std::int64_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Every paint after the first of one view of one document. Each repaint starts on a canvas
// cleared to a colour the picture never has (outside the timing), so that a repaint that drew
// nothing would not pass for one; the last is compared with the first paint. Items are the
// moves and lines the kept pixel columns hand to the drawing, what a repaint draws of the curve.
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
  platform::ImageCanvas first(1600, 1000), canvas(1600, 1000);
  view.OnDraw(first.dc());  // the first paint, timed by BM_CvFirstPaint
  const platform::Rect whole{0, 0, 1600, 1000};
  for (auto _ : state) {
    state.PauseTiming();
    canvas.dc().SetMapping(platform::Mapping{});
    canvas.dc().FillRect(whole, platform::Rgb(255, 0, 255));
    state.ResumeTiming();
    view.OnDraw(canvas.dc());
  }
  const std::int64_t drawn = view.CurveColumnPoints();
  d.RemoveView(&view);
  const std::int64_t differ = PixelsDiffering(first.Finish(), canvas.Finish());
  state.counters["pixels_differing"] = static_cast<double>(differ);
  if (differ != 0) state.SkipWithError("a repaint differs from the first paint");
  state.SetItemsProcessed(state.iterations() * drawn);
}
void BM_CvRepaint(benchmark::State& state) { CvRepaint(state, kMillion); }
void BM_CvRepaint16M(benchmark::State& state) { CvRepaint(state, kLargest); }
BENCHMARK(BM_CvRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvRepaint16M)->Unit(benchmark::kMillisecond);

// Resident memory of the process in MB.
double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A new document holding the CV, a view of it and a canvas: a window as after opening a file.
struct Window {
  std::unique_ptr<TestDoc> doc = std::make_unique<TestDoc>();
  std::unique_ptr<CEcView> view = std::make_unique<CEcView>();
  platform::ImageCanvas canvas{1600, 1000};
  bool Open(int points) {
    if (!FillCv(*doc, points)) return false;
    doc->AddView(view.get());
    return true;
  }
  ~Window() { doc->RemoveView(view.get()); }
};

// The first paint of a new view of a new document, as after opening a file: each iteration
// opens a window afresh and times only its first paint. With emptyPool the engines' kept arrays
// are given back first (outside the timing); without, the memory is as the program leaves it
// when a window of a document of this size is closed and another opened (one untimed window
// opened, painted and closed before the first). MB: resident after the paint, at most.
void CvFirstPaint(benchmark::State& state, int points, bool emptyPool) {
  App();
  TempHome home;
  platform::ScopedHeadlessHost host;
  PaintSettings(points);
  if (!emptyPool) {
    Window w;
    if (w.Open(points)) w.view->OnDraw(w.canvas.dc());
  }
  double resident = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (emptyPool) CDataProc::ReleaseArrayPool();
    auto w = std::make_unique<Window>();
    if (!w->Open(points)) {
      state.SkipWithError("the document's arrays are too small (one data length per process)");
      return;
    }
    state.ResumeTiming();
    w->view->OnDraw(w->canvas.dc());
    state.PauseTiming();
    resident = std::max(resident, ResidentMB());
    if (const char* out = std::getenv("QEV_FIRST_PAINT_IMAGE")) w->canvas.Finish().save(out);
    w.reset();
    state.ResumeTiming();
  }
  state.counters["MB"] = resident;
  state.SetItemsProcessed(state.iterations() * points);
}
void BM_CvFirstPaint(benchmark::State& state) { CvFirstPaint(state, kMillion, true); }
void BM_CvFirstPaint16M(benchmark::State& state) { CvFirstPaint(state, kLargest, true); }
void BM_CvFirstPaintAgain16M(benchmark::State& state) { CvFirstPaint(state, kLargest, false); }
BENCHMARK(BM_CvFirstPaint)->Unit(benchmark::kMillisecond);
// A new document of 16,777,216 points takes about a second to fill outside the timing.
BENCHMARK(BM_CvFirstPaint16M)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CvFirstPaintAgain16M)->Unit(benchmark::kMillisecond)->Iterations(5);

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
