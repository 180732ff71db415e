// The fixture of the acquisition tests: a simulated instrument on a
// pseudo-terminal, a temporary program folder, the loops registered.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "acquisition/acquisition.h"
#include "app/frameflags.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/paths.h"
#include "sim_fixture.h"

class AcqTest : public SimTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qevacqXXXXXX";
    home_ = mkdtemp(tmpl);
    setenv("QEV_HOME", home_.c_str(), 1);
    platform::ResetProgramDir();
    g_saveRetrieveDuringRun = 1;
    g_instrumentIdentified = 0;
    g_instrumentId.clear();
    for (int k = 0; k < 4; ++k) g_adcOffset[k] = 0, g_adcScale[k] = 1;
    g_viewWidth = 640, g_viewHeight = 480;
    ClearRunRequestFlags();
    CRun::ClearLoops();
    RegisterAcquisitionLoops();
  }
  void TearDown() override {
    CRun::ClearLoops();
    ClearRunRequestFlags();
    SimTest::TearDown();
  }
  static void Common(CRun& r, int technique) {
    r.m_technique = technique;
    r.m_sensIndex = 4, r.m_sensitivity = 1e-5f;  // index i is 10^-(i+1) A/V
    r.m_quietTime = 0.0f;
    r.m_checkConnBeforeRun = 0;
    r.m_calibBeforeRun = 0;
  }
  std::string home_;
};
