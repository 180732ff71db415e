// The fixture of the impedance tests: a simulated instrument on a pseudo-terminal,
// a temporary program folder, the impedance loops registered, and the simulated
// cell's analytic impedance to compare with.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "impedance/impedance.h"
#include "instrument/retrieve.h"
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
  // Runs r with Stop asked once `after` points are stored: the run ends after the
  // point or band being measured, its points laid out as Z' then Z'' (x repeated)
  // with their retrieve values (x, Z', Z''). The points kept.
  int RunStoppedAfter(CRun& r, int after) {
    host_->onPump = [&r, after] {
      if (r.m_iNN >= after) r.m_runControl.stopRequested = 1;
    };
    const std::int32_t ran = r.Run(nullptr);
    host_->onPump = nullptr;
    EXPECT_EQ(ran, 1) << host_->LastBoxText();
    const int n = r.m_iNN;
    for (int k = 0; k < n; ++k) EXPECT_EQ(r.m_x[n + k], r.m_x[k]);
    EXPECT_EQ(RetrieveBytes().size(), retrieve::kHeaderBytes + 12u * static_cast<unsigned>(n));
    return n;
  }
  // Packets of a command code that the instrument has seen.
  int Count(int code) const {
    int n = 0;
    for (const auto& p : sim_->Packets()) n += p.code == code;
    return n;
  }
  // The simulated cell's impedance at its formal potential (both species at half the
  // bulk concentration at the surface).
  static std::complex<double> Analytic(double f) {
    qevsim::Cell cell;
    const double c = cell.params().concentration / 2;
    return cell.ImpedanceAt(2 * M_PI * f, c, c);
  }
};
