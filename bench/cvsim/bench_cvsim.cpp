// Figures for the simulator run headless: a 2000-point reversible CV and an EC
// mechanism (1 mM, D 1e-5 cm2/s, 0.1 V/s, 1 mV steps); reported with the space
// boxes of the grid and the solver passes per point.
#include <benchmark/benchmark.h>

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
