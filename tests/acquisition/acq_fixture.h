// The fixture of the acquisition tests: a simulated instrument on a
// pseudo-terminal, a temporary program folder, the loops registered.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "acquisition/acquisition.h"
#include "base/frameflags.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/paths.h"
#include "sim_fixture.h"

class AcqTest : public RunnerSimTest {
 protected:
  void SetUp() override {
    RunnerSimTest::SetUp();
    RegisterAcquisitionLoops();
  }
  static void Common(CRun& r, int technique) {
    r.m_technique = technique;
    r.m_sensIndex = 4, r.m_sensitivity = 1e-5f;  // index i is 10^-(i+1) A/V
    r.m_quietTime = 0.0f;
    r.m_checkConnBeforeRun = 0;
    r.m_calibBeforeRun = 0;
  }
};
