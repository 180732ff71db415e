// Figures for the simulator run headless: a 2000-point reversible CV and an EC
// mechanism (1 mM, D 1e-5 cm2/s, 0.1 V/s, 1 mV steps), reported with the space
// boxes of the grid and the solver passes per point; and the CV fit of a
// quasi-reversible CV with 1% noise from k0 a decade off, with its evaluations.
#include <benchmark/benchmark.h>

#include "cvsim/cvfit.h"
#include "cvsim/simengine.h"
#include "cvsim/cvsim_fixture.h"  // tests/cvsim

namespace {

MechanismParams Mechanism(const char* text, float k2) {
  CSimMechanism m = cvtest::Parsed(text);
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
  const SweepParams s = cvtest::Sweep(0.5f, -0.5f);
  int points = 0, boxes = 0;
  double passes = 0;
  for (auto _ : state) {
    RunControl control;
    CSimEngine e(control);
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

// k0 2e-3 cm/s, alpha 0.4, 2000 points of 1 mV with 1% noise; start k0 2e-4, E0 +20 mV, alpha 0.5.
// The argument is the skip choice of the dialog (0: every point, 3: every fourth during the search).
void BM_FitKineticCv(benchmark::State& state) {
  const cvtest::Measured data(2e-3f, 0.0f, 0.4f, 0.01, 0.001f);
  long evaluations = 0, simulations = 0;
  double error = 0, k0 = 0, alpha = 0, e0 = 0;
  for (auto _ : state) {
    auto f = data.Engine(2e-4f, 0.02f, 0.5f);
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
