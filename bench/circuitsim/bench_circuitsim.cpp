// Figures for the equivalent-circuit fit by the engine alone: a Randles circuit with a constant
// phase element and a Warburg element fitted to 60 noisy points from the initial estimates
// alone, and one spectrum evaluation of that circuit. bench_circuit_window runs the same fit
// through the program's window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "randles_data.h"

using namespace circuit_test;

namespace {

void Prepare(CImpSimEngine& e, const Spectrum& s) {
  BuildFitCircuit(e);
  e.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
  e.PrepareFitData();
}

void BM_RandlesFit(benchmark::State& state) {
  const Spectrum s = NoisyRandles();
  // The data for a peer's fit of the same spectrum (bench/peers.py): frequency, Z', Z''.
  if (const char* path = std::getenv("QEV_RANDLES_CSV"))
    if (std::FILE* out = std::fopen(path, "w")) {
      for (size_t i = 0; i < s.f.size(); ++i) std::fprintf(out, "%.9g,%.9g,%.9g\n", s.f[i], s.re[i], s.im[i]);
      std::fclose(out);
    }
  std::int64_t evaluations = 0, cycles = 0;
  float error = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<CImpSimEngine>();
    Prepare(*e, s);
    state.ResumeTiming();
    e->RunFit(nullptr);
    evaluations = e->m_fitEvaluations;
    cycles = e->m_fitCycles;
    error = e->m_fitError;
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["cycles"] = static_cast<double>(cycles);
  state.counters["error"] = error;
}
BENCHMARK(BM_RandlesFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrumEvaluation(benchmark::State& state) {
  const Spectrum s = NoisyRandles();
  auto e = std::make_unique<CImpSimEngine>();
  Prepare(*e, s);
  for (auto _ : state) {
    e->ComputeSpectrum();
    benchmark::DoNotOptimize(e->FitError());
  }
}
BENCHMARK(BM_SpectrumEvaluation)->Unit(benchmark::kMicrosecond);

}  // namespace
