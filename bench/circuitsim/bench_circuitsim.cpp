// Figures for the equivalent-circuit fit: a Randles circuit with a constant phase element
// and a Warburg element fitted to 60 noisy points from the initial estimates alone, and one
// spectrum evaluation of that circuit.
#include <benchmark/benchmark.h>

#include <cmath>

#include "circuit_fixture.h"

using namespace circuit_test;

namespace {

Spectrum NoisyRandles() {
  Spectrum s;
  Noise noise(20240611);
  for (double f : LogFrequencies(1e5, 0.01, 60)) {
    const Complex z = RandlesZ(2 * M_PI * f, 100, 1000, 20e-6, 0.9, 150);
    s.f.push_back(static_cast<float>(f));
    s.re.push_back(static_cast<float>(z.real() * (1 + 0.01 * noise.Next())));
    s.im.push_back(static_cast<float>(z.imag() * (1 + 0.01 * noise.Next())));
  }
  return s;
}

void Prepare(CImpSimEngine& e, const Spectrum& s) {
  const Randles r = BuildRandles(e);
  e.Element(r.q).fixed[1] = 0;
  e.Element(r.q).freeCount = 2;
  e.SetMeasuredSpectrum(s.f.data(), s.re.data(), s.im.data(), 60);
  e.PrepareFitData();
}

void BM_RandlesFit(benchmark::State& state) {
  const Spectrum s = NoisyRandles();
  std::int64_t evaluations = 0, cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<CImpSimEngine>();
    Prepare(*e, s);
    state.ResumeTiming();
    e->RunFit(nullptr);
    evaluations = e->m_fitEvaluations;
    cycles = e->m_fitCycles;
    benchmark::DoNotOptimize(e->m_fitError);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["cycles"] = static_cast<double>(cycles);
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
