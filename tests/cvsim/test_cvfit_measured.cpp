// The CV fit on measured data: a CV run against the simulated instrument (a reversible couple
// at 0.25 V with double-layer charging, 100 ohm of solution resistance and noise) is fitted
// with "A + e = B" from a standard potential 60 mV off.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "cvsim/cvfit.h"
#include "cvsim/cvfitdlg.h"
#include "cvsim/simdlg.h"
#include "sim_fixture.h"
#include "support/own_run_control.h"

namespace {

class MeasuredFit : public RunnerSimTest {};

TEST_F(MeasuredFit, MeasuredCvGivesBackTheCellsStandardPotential) {
  qevsim::Options opt;
  opt.speed = 50;
  Start(opt);
  InstallRunnerHooks();
  TestDoc doc;
  ExperimentParams& p = doc.m_params;
  doc.m_technique = p.m_technique = 0;
  p.m_initE = p.m_highE = 0.6f;
  p.m_lowE = -0.1f;
  p.m_finalE = 0.6f;
  p.m_initPolarity = 0;
  p.m_scanRate = 0.1f;
  p.m_segments = p.m_sweepSegments = 2;
  p.m_si = 0.004f;
  p.m_quietTime = 0.0f;
  p.m_sensIndex = 3, p.m_sensitivity = 1e-4f;  // the peak is near 0.19 mA
  g_autoSmooth = 0;
  doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  doc.RunExperiment(nullptr);
  ASSERT_EQ(doc.m_snapshot.m_sourceExperiment, 1);
  ASSERT_EQ(doc.m_pointCount, 350);

  doc.m_mechanismText = "A + e = B\r\n";
  SimSettings& s = doc.m_simSettings;
  s.reactions[1][0] = 1e4f, s.reactions[1][1] = 0.19f, s.reactions[1][2] = 0.5f;
  s.species[1][0] = 0.001f, s.species[1][1] = s.species[2][1] = 1e-5f;
  s.values[2] = 1.0f;
  s.flags[2] = 0;
  // The mechanism dialog as it stands, then the fit with the rate constant and alpha fixed.
  host_->dialogScripts.push_back([](platform::Dialog&) {});
  host_->dialogScripts.push_back([](platform::Dialog& f) {
    EXPECT_EQ(f.TemplateId(), 783);
    f.SetCheck(CvFitRow(1).firstFix, 1);
    f.SetCheck(CvFitRow(1).alphaFix, 1);
  });
  doc.OnCommand(ID_SIM_CV_FITTING);
  doc.RunCvFit(nullptr);
  ASSERT_EQ(doc.m_cvFitResult, 1);
  EXPECT_NEAR(s.reactions[1][1], 0.25f, 0.005f);
  // What is left is the cell's own charging through its resistance: within 3% of the peak.
  EXPECT_LT(doc.m_cvFitError, 0.03);
  // The fitted curve stands behind the measured one, on its scale.
  const std::int32_t n = doc.m_pointCount;
  const float measured = *std::max_element(doc.m_workY.begin(), doc.m_workY.begin() + n);
  const float fitted = *std::max_element(doc.m_workY.begin() + n, doc.m_workY.begin() + 2 * n);
  EXPECT_NEAR(fitted / measured, 1.0f, 0.05f);
}

}  // namespace
