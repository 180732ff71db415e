// The fit of bench_circuitsim run as a user runs it: the program on the Qt host (offscreen), the
// measured spectrum as the present data, the circuit in the editor, the Fitting command, and
// the window's paint running the fit with its drawing and its message pump until it ends.
// window_ms: the same command with every value fixed (the fit ends at once), the window's share.
#include <benchmark/benchmark.h>

#include <QMainWindow>
#include <chrono>

#include "app/doccmds.h"
#include "randles_data.h"
#include "support/qt_test_program.h"

using namespace circuit_test;

namespace {

void BM_RandlesFitInWindow(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QtTestProgram p;
  platform::QtHost& host = p.host();
  if (!p.Start(1200, 780) || !p.Doc()) {
    state.SkipWithError("the program does not start");
    return;
  }
  CEcDoc& doc = *p.Doc();
  const Spectrum s = NoisyRandles();
  const int n = static_cast<int>(s.f.size());
  doc.m_technique = 14;
  for (int i = 0; i < n; ++i) {
    doc.m_workX[i] = s.f[static_cast<size_t>(i)];
    doc.m_workY[i] = s.re[static_cast<size_t>(i)];
    doc.m_workY[n + i] = s.im[static_cast<size_t>(i)];
  }
  doc.m_pointCount = n;
  doc.m_lastIndex = n;
  doc.CopyParamsToData();
  doc.PreparePlotData();
  doc.UpdateAllViews();
  host.PumpMessages();
  p.app.DispatchCommand(ID_SIM_MECHANISM);
  for (int i = 0; i < 5; ++i) host.PumpMessages();
  CImpSimEngine& e = doc.ImpSimEngine();
  std::int64_t evaluations = 0, cycles = 0;
  float error = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.ResetCircuit();
    BuildFitCircuit(e);
    for (int i = 0; i < 3; ++i) host.PumpMessages();
    state.ResumeTiming();
    p.app.DispatchCommand(ID_CIRCUIT_FITTING);
    for (int i = 0; i < 20 && (e.m_fitRequested || g_impFitMode || e.m_request); ++i) host.PumpMessages();
    evaluations = e.m_fitEvaluations;
    cycles = e.m_fitCycles;
    error = e.m_fitError;
  }
  if (e.m_fitRequested || g_impFitMode) state.SkipWithError("the fit did not end");
  // The window's own share: the same command with every value fixed (the fit ends at once).
  double share = 0;
  for (int round = 0; round < 5; ++round) {
    e.ResetCircuit();
    BuildFitCircuit(e);
    for (int k = 3; k <= e.LastElement(); ++k) {
      e.Element(k).freeCount = 0;
      for (auto& f : e.Element(k).fixed) f = 1;
    }
    for (int i = 0; i < 3; ++i) host.PumpMessages();
    const auto t0 = std::chrono::steady_clock::now();
    p.app.DispatchCommand(ID_CIRCUIT_FITTING);
    for (int i = 0; i < 20 && (e.m_fitRequested || g_impFitMode || e.m_request); ++i) host.PumpMessages();
    share += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 5;
  }
  state.counters["window_ms"] = share;
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["cycles"] = static_cast<double>(cycles);
  state.counters["error"] = error;
  doc.m_dataSaved = 1;
}
BENCHMARK(BM_RandlesFitInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
