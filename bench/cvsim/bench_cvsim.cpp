// Figures for the simulator run headless: a 2000-point reversible CV and an EC
// mechanism (1 mM, D 1e-5 cm2/s, 0.1 V/s, 1 mV steps); reported with the space
// boxes of the grid and the solver passes per point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cvsim/cvfit.h"
#include "cvsim/mechanism.h"
#include "cvsim/simengine.h"

namespace {

MechanismParams Mechanism(const char* text, float k2) {
  CSimMechanism m;
  m.m_silent = true;
  m.m_workingText = text;
  m.ParseMechanism();
  m.m_sweep.initE = 0.5f;
  m.m_mech.rate[1] = 1e4f;
  m.m_mech.rate[2] = k2;
  m.m_mech.second[2] = 1.0f;
  m.m_mech.conc[1] = 0.001f;
  m.m_mech.capacitance = 0.0f;
  m.CheckMechanismConstants();
  m.PrepareMechanism();
  return m.m_mech;
}

void Run(benchmark::State& state, const MechanismParams& mech) {
  SweepParams s;
  s.initE = s.highE = 0.5f;
  s.lowE = -0.5f;
  s.segments = s.sweepSegments = 2.0f;
  s.scanRate = 0.1f;
  s.sampleInterval = 0.001f;
  int points = 0, boxes = 0;
  double passes = 0;
  for (auto _ : state) {
    CSimEngine e;
    e.SetMechanism(mech);
    e.SetSweep(s);
    e.Simulate(nullptr);
    points = e.m_pointCount;
    boxes = e.m_boxCount;
    passes = e.m_sys.m_stepCount ? static_cast<double>(e.m_sys.m_passTotal) / e.m_sys.m_stepCount : 0;
    benchmark::DoNotOptimize(e.Y()[points / 2]);
  }
  state.counters["points"] = points;
  state.counters["boxes"] = boxes;
  state.counters["passes_per_point"] = passes;
}

void BM_ReversibleCv(benchmark::State& state) { Run(state, Mechanism("A + e = B\r\n", 0.0f)); }
BENCHMARK(BM_ReversibleCv)->Unit(benchmark::kMillisecond);

void BM_EcMechanism(benchmark::State& state) { Run(state, Mechanism("A + e = B\r\nB = C\r\n", 10.0f)); }
BENCHMARK(BM_EcMechanism)->Unit(benchmark::kMillisecond);

void BM_Dimerisation(benchmark::State& state) { Run(state, Mechanism("A + e = B\r\nB + B = C\r\n", 1e4f)); }
BENCHMARK(BM_Dimerisation)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A quasi-reversible CV (k0 2e-3 cm/s, alpha 0.4) with 1% noise, fitted from k0 a decade off.
void BM_FitKineticCv(benchmark::State& state) {
  CSimMechanism m;
  m.m_silent = true;
  m.m_workingText = "A + e = B\r\n";
  m.ParseMechanism();
  m.m_mech.rate[1] = 2e-3f;
  m.m_mech.alpha[1] = 0.4f;
  m.m_mech.conc[1] = 0.001f;
  m.m_mech.capacitance = 0.0f;
  m.m_mech.dimensionless = 0;
  SweepParams s;
  s.initE = s.highE = 0.5f;
  s.lowE = -0.5f;
  s.segments = s.sweepSegments = 2.0f;
  s.scanRate = 0.1f;
  s.sampleInterval = 0.001f;
  CSimEngine e;
  e.SetMechanism(m.m_mech);
  e.SetSweep(s);
  e.Simulate(nullptr);
  const int n = e.m_pointCount;
  float peak = 0;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(e.Y()[i]));
  std::uint32_t seed = 12345;
  auto noise = [&seed] {
    double sum = 0;
    for (int k = 0; k < 12; ++k) seed = seed * 1664525u + 1013904223u, sum += (seed >> 8) / 16777216.0;
    return sum - 6.0;
  };
  std::vector<float> y(e.Y(), e.Y() + n);
  for (float& v : y) v += static_cast<float>(0.01 * peak * noise());
  long evaluations = 0, simulations = 0;
  double error = 0;
  double k0 = 0, alpha = 0, e0 = 0;
  for (auto _ : state) {
    auto f = std::make_unique<CCvFitEngine>();
    f->m_system = 0, f->m_nR = 1, f->m_nS = 2;
    std::memcpy(f->m_letters, m.m_letters, sizeof m.m_letters);
    std::memcpy(f->m_texts, m.m_mech.equations, sizeof m.m_mech.equations);
    f->m_D[1] = f->m_D[2] = 1e-5;
    f->m_dimensionless = 0;
    f->m_initE = s.initE, f->m_highE = s.highE, f->m_lowE = s.lowE, f->m_initPN = 0;
    f->m_segments = f->m_sweepSegments = 2, f->m_scanRate = 0.1f, f->m_dE = 0.001f;
    f->m_N = n;
    std::copy(y.begin(), y.end(), f->m_measured);
    f->m_maxIndex = static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin());
    f->m_minIndex = static_cast<int>(std::min_element(y.begin(), y.end()) - y.begin());
    f->m_start[1][0] = 2e-4f, f->m_start[1][1] = 0.02f, f->m_start[1][2] = 0.5f;
    for (int c = 0; c < 3; ++c) f->m_mechK[1][c] = f->m_start[1][c];
    f->m_mechCap = f->m_startCap = 0.0f;
    g_cvFitSkip = static_cast<std::int32_t>(state.range(0));
    f->RunFit(nullptr);
    evaluations = f->m_evaluations;
    simulations = f->m_simulations;
    error = f->m_bestError;
    k0 = f->m_curK[1][0], alpha = f->m_curK[1][2], e0 = f->m_curK[1][1];
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["simulations"] = static_cast<double>(simulations);
  state.counters["error"] = error;
  state.counters["k0"] = k0;
  state.counters["alpha"] = alpha;
  state.counters["E0_mV"] = e0 * 1000;
}
BENCHMARK(BM_FitKineticCv)->Arg(0)->Arg(3)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
