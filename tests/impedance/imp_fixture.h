// The fixture of the impedance tests: a simulated instrument on a pseudo-terminal,
// a temporary program folder, the impedance loops registered, and the simulated
// cell's analytic impedance to compare with.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "impedance/impedance.h"
#include "instrument/run.h"
#include "sim_fixture.h"

class ImpTest : public RunnerSimTest {
 protected:
  void SetUp() override {
    RunnerSimTest::SetUp();
    RegisterImpedanceLoops();
  }
  void StartQuiet(double speed = 200) {
    qevsim::Options o;
    o.speed = speed;
    o.noise = 0;
    Start(o);
  }
  // An impedance run at the couple's formal potential with nothing else asked.
  static void Common(CRun& r, int technique) {
    r.m_technique = technique;
    r.m_sensIndex = 4, r.m_sensitivity = 1e-5f;
    r.m_quietTime = 0.0f;
    r.m_checkConnBeforeRun = 0;
    r.m_calibBeforeRun = 0;
    r.m_initE = 0.25f;
    r.m_amplitude = 0.005f;
    r.m_biasDc = 0;
    for (float& c : r.m_impCycles) c = 1;
    for (std::int32_t& s : r.m_impSensIndex) s = 0;
  }
  // The simulated cell's impedance at its formal potential (both species at half the
  // bulk concentration at the surface).
  static std::complex<double> Analytic(double f) {
    qevsim::Cell cell;
    const double c = cell.params().concentration / 2;
    return cell.ImpedanceAt(2 * M_PI * f, c, c);
  }
};
