// Figures for the engine's long paths: least-squares smoothing of the largest
// data set, the transform of 2^24 points and a peak search over a long CV.
#include <benchmark/benchmark.h>

#include <cmath>

#include "dataproc/dataproc.h"

namespace {

void BM_Smooth25(benchmark::State& state) {
  const std::int32_t n = 16777216;
  CDataProc e(n);
  for (std::int32_t i = 0; i < n; ++i) e.m_y[i] = std::sin(i * 1e-4f) + 0.01f * static_cast<float>((i % 101) * 37 % 101);
  e.m_smoothMode = 0;
  e.m_smoothPoints = 25;
  for (auto _ : state) {
    e.Smooth(0, n);
    benchmark::DoNotOptimize(e.m_y[n / 2]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Smooth25)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transform of 2^24 real values (half the length through the complex transform and a split
// pass), and the complex transform of the same values with a zero imaginary part.
void Fft2p24(benchmark::State& state, bool real) {
  const std::int32_t n = 16777216;
  CDataProc e(n);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::int32_t i = 0; i < n; ++i) {
      e.m_workA[i] = std::cos(i * 0.001f);
      e.m_workB[i] = 0.0f;
    }
    state.ResumeTiming();
    if (real) e.RealFft(n);
    else e.Fft(n);
    benchmark::DoNotOptimize(e.m_workA[1]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_Fft2p24(benchmark::State& state) { Fft2p24(state, true); }
void BM_ComplexFft2p24(benchmark::State& state) { Fft2p24(state, false); }
BENCHMARK(BM_Fft2p24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComplexFft2p24)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transform of 2^k real values for k from 16 to 24 (bench/peers.py fft times scipy.fft.rfft
// of the same lengths beside it, its first call untimed): one untimed first, the input written
// again outside the timing.
void BM_RealFft(benchmark::State& state) {
  const std::int32_t n = std::int32_t{1} << state.range(0);
  CDataProc e(n);
  auto input = [&] {
    for (std::int32_t i = 0; i < n; ++i) e.m_workA[i] = std::cos(static_cast<float>(i) * 0.001f);
  };
  input();
  e.RealFft(n);
  for (auto _ : state) {
    state.PauseTiming();
    input();
    state.ResumeTiming();
    e.RealFft(n);
    benchmark::DoNotOptimize(e.m_workA[1]);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealFft)->DenseRange(16, 24, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cyclic voltammogram of 1,000,000 points: 0 to 1 V and back at 2 uV steps,
// one oxidation peak on the way up and one reduction peak on the way down.
void BM_PeakSearchCv(benchmark::State& state) {
  const std::int32_t n = 1000000, half = n / 2;
  CDataProc e(n);
  const double step = 1.0 / half;
  for (std::int32_t i = 0; i < n; ++i) {
    const bool up = i < half;
    const double x = up ? i * step : (n - i) * step;
    const double peak = std::exp(-0.5 * std::pow((x - (up ? 0.55 : 0.45)) / 0.02, 2));
    e.m_x[i] = static_cast<float>(x);
    e.m_y[i] = static_cast<float>((up ? 1e-5 : -1e-5) * peak + 1e-6 * x);
  }
  std::int64_t found = 0;
  for (auto _ : state) {
    for (int segment = 0; segment < 2; ++segment) {
      e.m_sampleInterval = static_cast<float>(step);
      e.m_peakWidth = 0.1f;
      e.m_peakPolarity = static_cast<float>(segment);
      e.SearchPeaks(segment * half, (segment + 1) * half);
      found += e.m_peakCount;
    }
  }
  state.counters["peaks"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PeakSearchCv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
